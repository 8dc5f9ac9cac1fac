#pragma once
// One panorama with the GL renderer, as the window and the snapshot command run it: the
// controller's loading pipeline with the renderer on the given surface, the render mode, and the
// view control that every input goes through (desktop events → gestures → view control →
// renderer; the time of day → the panorama's sky → renderer).
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/window/Basic360Screen.h"
#include "engine/EngineViewController.h"
#include "info/DescribedPoint.h"
#include "labels/LabelOverlay.h"
#include "pickers/PanoramaNavigation.h"
#include "pickers/PlaceSearch.h"
#include "platform/CivilTime.h"
#include "platform/RunLoop.h"
#include "platform/Sensors.h"
#include "render/GlSurface.h"
#include "render/OpenGLView.h"
#include "render/RenderModes.h"
#include "view/DesktopInput.h"
#include "view/ViewControl.h"

namespace app {

class PanoramaSession {
 public:
  // `width` × `height`: the view in points; `resolution` overrides the profile's scale when set.
  PanoramaSession(std::shared_ptr<render::GlSurface> surface, int width, int height,
                  std::optional<float> resolution = std::nullopt);
  ~PanoramaSession();

  // Creates the controller (its start runs 0.2 s later on the main run loop).
  // `trueLocalization`: the position is the user's own (located, or stated as theirs), where AR's
  // overlay may show the camera picture.
  void open(float latitude, float longitude, std::optional<platform::Instant> date, bool trueLocalization = false,
            bool isPerformanceTest = false);
  bool trueLocalization() const { return controller_ && controller_->opening().isTrueLocalization; }
  engine::EngineViewController& controller() { return *controller_; }
  const engine::EngineViewController& controller() const { return *controller_; }
  bool ready() const { return controller_ && controller_->ready; }
  bool ended() const { return !controller_ || controller_->ended(); }
  // The renderer once the pipeline made it, until the panorama ends (the controller deletes it).
  render::OpenGLView* view() { return ended() ? nullptr : view_; }
  // What the panorama's frames show (its parts write it; the renderer reads it once a frame).
  scene::SceneModel& scene() { return controller_->scene(); }
  render::RenderModes* modes() { return modes_.get(); }
  // The view's size in points.
  int width() const { return width_; }
  int height() const { return height_; }
  // A new view size (the window was resized): the renderer's targets, the vertical field of view
  // (the horizontal one stays), the view control's strips and the labels' layout follow.
  void resize(int width, int height);
  view::ViewControl& control() { return control_; }
  const view::ViewControl& control() const { return control_; }

  // After "Ready": render mode (0 real, 1 design, 2 night design), the sky and light of the
  // panorama's time, the view direction the controller chose, a field of view that fits the
  // picture's shape, and the view control bound to the renderer.
  void prepareView(int startingDisplayMode);
  // Starts the sensors and the motion updates (the window; a snapshot draws one fixed frame).
  void startViewControl(platform::Sensors sensors);
  bool motionAvailable() const { return sensors_.motion && sensors_.motion->available(); }
  // Time of day of the view (minutes since midnight).
  int minutesOfDay() const;
  // Camera at once, without filtering: azimuth clockwise from north and elevation above the
  // horizontal, radians.
  void look(float yaw, float elevation, float pictureRotation = 0);
  // Desktop input (mouse, keys, fingers) as gestures.
  void handleInput(const view::InputEvent& event);
  // Per window tick: follows the controller's gesture lock, applies the start mode once the
  // view starts, ends a resting wheel zoom.
  void tick(double now);
  // The last action label text and when it was shown (run-loop seconds).
  const std::string& actionText() const { return actionText_; }
  double actionTime() const { return actionTime_; }
  // The label overlay of the panorama (null before the places exist) and the values one of its
  // updates reads.
  labels::LabelOverlay* overlay();
  labels::ViewState labelViewState() const;
  // The label layout (the setting's at the start): the key `l` and the window's button switch it
  // and store the choice in the settings; shows the action label.
  labels::LabelLayout labelLayout() const { return labelLayout_; }
  void switchLabelLayout();
  // Hides the panorama's labels and ignores taps on them (while the quiz shows its own markers).
  void setLabelsHidden(bool hidden) { labelsHidden_ = hidden; }
  // The name of the place of the last label tapped (empty when none).
  const std::string& lastTappedLabel() const { return lastTapped_; }
  // The panorama's state as one JSON object (camera, zoom, altitude, time, mode, place kind).
  nlohmann::ordered_json state() const;
  // Ends the panorama (every GL object of the renderer deleted).
  void close();

  // ---- camera flights (PanoramaSessionFlights.cpp) ----------------------------------------------
  // The bottom bar's visit: flies to the point and opens the 360° view around it.
  void visitPoint(const info::DescribedPoint& point);
  // Flies to the point and leaves the observer standing there, facing back.
  void moveToPoint(const info::DescribedPoint& point);
  // The 360° view's back button.
  void back360();
  // The 360° menu's move: the observer stands at the position (nothing for −1).
  void moveObserverTo(float latitude, float longitude);
  // The terrain point at the screen centre as a described point; nothing when the centre ray
  // meets no terrain.
  std::optional<info::DescribedPoint> centrePoint();
  // Headless runs: starts the view as the click does and runs the descent on the run loop until
  // it stands on the observer (or, with `untilStep`, until that step of it is shown).
  void landDescent(int untilStep = 0);
  // The screen furniture the flights switch (the detail view's once it is there).
  void setTarget360Screen(animation::Target360Screen* screen);
  const Basic360Screen& basic360Screen() const { return basic360_; }
  // Detail view wiring (empty: ignored): a tap that opens a label's detail (its slot), a tap on
  // the centre cursor, and the bottom bar's text for the state JSON.
  std::function<void(int slot)> labelDetailRequested;
  std::function<void()> centreDetailRequested;
  std::function<std::string()> bottomBarText;

  // ---- search and the map inside the panorama (PanoramaSessionSearch.cpp) ---------------------------
  // Search mode: the searched place is the only label, with an arrow pointing towards it.
  bool searchMode() const;
  bool mapOpen() const { return mapOpen_; }
  // The search button (`quiz`: the quiz runs): leaves search mode when it is on, else returns the
  // search over the current neighbours (terrain kinds) or over the sky file with the planets of the
  // panorama's date (stars); nothing when the button is ignored or search mode was left.
  std::unique_ptr<pickers::PlaceSearch> searchButtonPressed(bool quiz);
  // A place chosen by its catalogue index: it becomes the place in focus, labelled alone.
  void enterSearchMode(int index);
  void disableSearchMode();
  // The map button: the observer rises to look over the whole area and the map's markers are
  // made; false when the button is ignored.
  bool openMap(bool quiz);
  const std::vector<pickers::MapMarker>& mapMarkers() const { return mapMarkers_; }
  // A tap on the map turns the view towards the point and gathers the places on that heading.
  void mapTapped(double latitude, double longitude);
  // A place marker chosen: the map closes and search mode shows that place.
  void mapMarkerChosen(int index);
  // The map closes: the view comes back as it was (altitude, labels, search mode).
  void closeMap();

  // ---- how the panorama ends (PanoramaSessionEnding.cpp) ------------------------------------------
  // What the panorama asked of its owner when it ended by itself.
  struct Ending {
    enum class Kind { Finished, MemoryWarning, Restart, PerformanceTest };
    Kind kind = Kind::Finished;
    float latitude = 0, longitude = 0;  // Restart: where the next panorama opens
    bool passed = false;                // PerformanceTest: no memory warning came
  };
  // Nothing while the panorama runs or when it was closed from outside.
  const std::optional<Ending>& ending() const { return ending_; }
  // The 360° menu's "reload": this panorama ends and asks for a new one at the point.
  void restartAt(float latitude, float longitude);
  // The memory-pressure readings of the panorama opened next, five a second (a script's; empty:
  // the system's, once a second).
  void setMemoryPressureSource(std::function<bool()> source) { memorySource_ = std::move(source); }

  // Terrain levels of detail of the renderer made by open(): on unless set off before it loads.
  bool levelsOfDetail = true;
  float levelOfDetailTolerance = 8.0f;         // pixels of height error a coarser level may make
  float levelOfDetailSkylineTolerance = 1.0f;  // the same where the terrain may reach the skyline
  bool occlusionCulling = true;                // terrain hidden behind nearer terrain left out

 private:
  void bindViewControl();
  // The view's size where the panorama's parts read it (after the parts exist).
  void applyViewSize();
  void applySky(const scene::SkyUpdate& sky);
  void layoutLabels();
  void reselectLabels();
  void tapLabels(view::Point p);
  void bindAnimations();
  void prepareAnimation();
  void animationState(nlohmann::ordered_json& j) const;
  void searchState(nlohmann::ordered_json& j) const;
  void bindEnding();
  void bindSearch();
  pickers::PanoramaModes pickerModes(bool quiz) const;
  void rebuildMapMarkers(bool onlyFirst);

  // The controller's calls to its owner, kept for the window to act on after the tick.
  class EndingDelegate : public engine::EngineViewControllerDelegate {
   public:
    explicit EndingDelegate(std::optional<Ending>& out) : out_(out) {}
    void engineViewControllerDidFinish() override { out_ = Ending{Ending::Kind::Finished}; }
    void engineViewControllerMemoryWarning() override { out_ = Ending{Ending::Kind::MemoryWarning}; }
    void engineViewControllerRestartWithLat(float latitude, float longitude, bool) override {
      out_ = Ending{Ending::Kind::Restart, latitude, longitude};
    }
    void engineViewControllerPerformanceTestFinished(bool passed, float) override {
      out_ = Ending{Ending::Kind::PerformanceTest, 0, 0, passed};
    }

   private:
    std::optional<Ending>& out_;
  };
  std::optional<Ending> ending_;
  EndingDelegate endingDelegate_{ending_};
  std::function<bool()> memorySource_;

  std::shared_ptr<render::GlSurface> surface_;
  int width_, height_;
  std::optional<float> resolution_;
  std::unique_ptr<engine::EngineViewController> controller_;
  render::OpenGLView* view_ = nullptr;
  std::unique_ptr<render::RenderModes> modes_;
  view::ViewControl control_;
  view::ViewControlTarget target_{control_};
  std::unique_ptr<view::DesktopInput> input_;
  platform::Sensors sensors_;
  platform::RunLoop::TimerId motionTimer_ = 0;
  bool started_ = false;
  bool labelsHidden_ = false;
  labels::LabelLayout labelLayout_ = labels::LabelLayout::kFocus;
  std::string actionText_, lastTapped_;
  double actionTime_ = -1;
  // Search and the map: the map's markers, the place file they are placed from, and the label
  // count before the map's taps enlarged it (0: not enlarged).
  bool mapOpen_ = false;
  std::vector<pickers::MapMarker> mapMarkers_;
  std::optional<pickers::PlaceCatalogue> mapCatalogue_;
  int labelCountBeforeMap_ = 0;
  // Camera flights: the control mode the descent's end asked for, and the plain 360° screen.
  std::optional<int> descentStartMode_;
  Basic360Screen basic360_;
};

}  // namespace app
