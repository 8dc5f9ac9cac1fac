#pragma once
// The window's shell: one screen at a time — the main menu, a panorama with the screens over it,
// the flight game — each with an input router, a tick, an overlay and a state line of its own, in
// a small state machine; the shell runs the window's ticks on the main run loop, plays a script's
// steps, prints its state lines and captures the window.
#include <SDL2/SDL.h>
#include <imgui.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/IdleFrames.h"
#include "app/shell/MainMenu.h"
#include "app/window/AppWindow.h"
#include "app/window/MainMenuScreen.h"
#include "app/window/ScriptRunner.h"
#include "app/window/WindowAr.h"
#include "platform/RunLoop.h"
#include "platform/Sensors.h"
#include "settings/Manager.h"

namespace app {

// What the screens of the window share.
struct ShellContext {
  AppWindow& window;
  int width = 0, height = 0;
  ImFont* labelFont = nullptr;  // none: the labels are not drawn
  settings::Manager& manager;
  MainMenuScreen& menu;
  WindowAr& ar;
  platform::RunLoop& loop;
  ScriptRunner* runner = nullptr;  // none without a script
  std::shared_ptr<const platform::SensorRecording> recording;
  bool scriptMemoryPressure = false;  // a script's memory pressure, read by every panorama it opens
};

// Where the shell goes after a screen's tick.
struct ShellTransition {
  // kStay: on with the tick; kSkip: nothing more this tick; kMenu: the screen ended (the menu has
  // been told), nothing more this tick.
  enum class To { kStay, kSkip, kMenu };
  To to = To::kStay;
};

// One screen of the window.
class ShellScreen {
 public:
  virtual ~ShellScreen() = default;
  // One event of the window (after Dear ImGui saw it).
  virtual void route(const SDL_Event& event) = 0;
  // Whether the screen has ended (during its events, for instance by Escape); the menu knows.
  virtual bool ended() const = 0;
  // The tick after the events: its work, then where the shell goes.
  virtual ShellTransition tick(double now) = 0;
  // Inside the window's Dear ImGui frame.
  virtual void drawOverlay(double now) = 0;
  // The state line of a script's `state` step; nothing when the screen prints none this tick.
  virtual std::optional<nlohmann::ordered_json> state() const = 0;
  // Shows the tick's frame where the screen's renderer does not (`frameWanted`: a script's step
  // needs one).
  virtual void present(bool frameWanted) = 0;
  // After the frame: where the shell goes when the screen ended by itself.
  virtual ShellTransition afterFrame() = 0;
  // The window's new size in points (the context already holds it).
  virtual void resized(int width, int height) {}
  // Work of real time in progress (a worker thread's): a script on the manual clock waits for it.
  virtual bool working() const { return false; }
};

class WindowShell {
 public:
  // `openAt`: a panorama to open at once (its "back" leads to the menu); none: the menu.
  WindowShell(ShellContext& context, std::optional<PanoramaRequest> openAt);
  ~WindowShell();
  WindowShell(const WindowShell&) = delete;
  WindowShell& operator=(const WindowShell&) = delete;

  // Runs the window's ticks until the window closes or the script ends; the exit status.
  int run();

  // The script's actions (the runner is made with them).
  void capture(const std::string& file) { pendingCaptures_.push_back(file); }
  void printState() { statePending_ = true; }
  void quit() { quit_ = true; }

 private:
  static constexpr double kTickSeconds = 1.0 / 60;  // the window's ticks while it draws

  void tick();
  void advanceScript();
  void pollEvents();
  // The menu's share of a tick: the panorama or game it asks for, or leaving.
  void menuTick();
  void open(const PanoramaRequest& request);
  void printStateLine();
  // The window's events that are the shell's own: a new size, F11 (full screen), Tab.
  void windowEvent(const SDL_Event& event);
  void resized();
  // The window's size, state and focus, and the open screen's texts, for every state line.
  nlohmann::ordered_json windowState() const;
  // Whether this tick draws: always without a script; with one, around its steps, for a capture
  // and while it waits for work of real time (ScriptRunner::idle), so that the manual clock's
  // waits cost no real time.
  bool frameWanted() const;
  // Without a script, whether the menu's tick draws: after an input, a change of the menu's state
  // or while work runs (IdleFrames); otherwise the tick waits for the window's next event.
  bool menuFrameWanted(double now);
  void waitForEvents(double now);
  void drawOverlay();
  void writeCaptures();

  ShellContext& c_;
  std::unique_ptr<ShellScreen> screen_;  // none: the menu
  std::vector<std::string> pendingCaptures_;
  bool statePending_ = false, quit_ = false, menuAwaitsWork_ = false;
  int exitStatus_ = 0;
  double started_ = 0;
  int tabStep_ = 0;  // the focus ring's step for the next interface frame
  platform::RunLoop::TimerId tickTimer_ = 0;
  IdleFrames idle_;
  std::string menuFingerprint_;  // the menu's state line when last compared
  Uint32 wakeEvent_ = 0;         // the event a task posted to the run loop pushes, to end a wait
  WindowPlacement normal_;       // the size of the ordinary window (neither maximised nor full screen)
  // A script's pointer: SDL's mouse state does not follow pushed events, so Dear ImGui takes the
  // position from the script's own mouse events.
  std::optional<ImVec2> scriptPointer_;
};

}  // namespace app
