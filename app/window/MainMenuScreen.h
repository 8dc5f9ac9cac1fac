#pragma once
// The main menu in Dear ImGui: the start at the located position with the accuracy indicator,
// fast mode, search by name, help and about, and the alerts; it hands the panorama to open to the
// window and takes over again when that panorama goes back.
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/DataSources.h"
#include "app/shell/MainMenu.h"
#include "app/window/MapScreen.h"
#include "app/window/PhotosScreen.h"
#include "app/window/SettingsScreen.h"
#include "app/window/UserPlacesScreen.h"
#include "pickers/EveryKindSearch.h"
#include "platform/Sensors.h"
#include "settings/Manager.h"

namespace app {

class MainMenuScreen {
 public:
  enum class Screen { Menu, Search, Help, About, Settings, UserPlaces, Map, Photos, Tracks, Games };

  // `location`: the location service the menu runs until a fix of 10 m (none: no service).
  MainMenuScreen(settings::Manager& manager, std::unique_ptr<platform::LocationService> location);
  ~MainMenuScreen();

  // Draws the menu, or its open child screen, over the whole window (`now`: run-loop seconds).
  void draw(int width, int height, double now);
  // The panorama to open, once (the window then hides the menu).
  std::optional<PanoramaRequest> takePanorama();
  // A photo whose summits the photo picker asked to name, once (the window then opens its screen
  // and comes back to the picker after it).
  std::optional<std::filesystem::path> takePhotoNames();
  // The panorama went back: the menu takes over and the location service runs again.
  void panoramaEnded();
  // The panorama ended by asking for a new one at a position (a restart, or the 360° menu's
  // reload): the next one opens there, with the present moment.
  void panoramaRestart(double latitude, double longitude);
  // The panorama abandoned its loading for lack of memory: the menu takes over with "memory".
  void panoramaMemoryWarning();
  // A performance-test panorama ended: the settings screen shows the result.
  void performanceTestFinished(bool passed);
  // The folder the photo picker lists (default: the user's pictures folder).
  void setPhotosFolder(std::filesystem::path folder) { photosFolder_ = std::move(folder); }
  // An alert over the menu (the window's own failures).
  void showAlert(const MenuAlert& alert) { alerts_.push_back(alert); }
  // Escape: the alert or the open child screen closes; in the menu itself the program asks
  // whether to end (Escape again stays).
  void escape();
  bool quitRequested() const { return quit_; }
  // Work of real time in progress (the photo picker reading its folder): a script on the manual
  // clock waits for it.
  bool working() const { return photos_ && !photos_->complete(); }
  Screen screen() const { return screen_; }
  // The menu's state as one JSON object (screen, indicator, modes, alert shown).
  nlohmann::ordered_json state() const;

  // Button layout (view points): the column's centre and the centre of entry `row`.
  // Menu rows of the flight game: the mode switch, and the track choice in place of "share position".
  static constexpr int kPlaneModeRow = 9, kTrackRow = 6;
  static constexpr float kButtonWidth = 420, kButtonHeight = 44, kButtonStep = 52, kFirstButtonTop = 150;

 private:
  void restartLocalization();
  void downloadUserPlaces();
  // The explanation of a screen the first time it opens (`flag`: its one-time user default).
  void showOnce(const char* flag, const MenuAlert& alert);
  // The current screen, and the screens that open a panorama from their pick.
  void drawScreen(int width, int height);
  void drawSettings(int width, int height);
  void drawMap(int width, int height);
  void drawPhotos(int width, int height);
  // The menu's panorama request: the location service stops, the settings take the fast mode and
  // the request's plane game, and the request waits for takePanorama.
  void launch(const PanoramaRequest& request);
  void drawMenu(int width, int height);
  void openMap(int width, int height);
  void openUserPlaces();
  void drawQuitQuestion(int width, int height);
  void drawSearch(int width, int height);
  // The result rows; the row chosen this frame.
  std::optional<size_t> drawSearchResults(float left, float listWidth, float height);
  void drawAboutActions();
  void drawText(int width, int height, const char* titleKey, const std::string& text, bool about);
  // The about screen's list of the data set's sources (its ATTRIBUTION), read when it first opens.
  void drawDataSources();
  void drawAlert(int width, int height);
  void drawTracks(int width, int height);
  // The flight game's choice after a start in plane game mode: the orb quiz or free flight.
  void drawGames(int width, int height);
  void chooseTrack(int index);
  void openSearch();
  void show(const std::optional<MenuAlert>& alert);

  settings::Manager& manager_;
  MainMenu menu_;
  LocationState location_;
  std::unique_ptr<platform::LocationService> service_;
  AccuracyIndicator indicator_;
  std::deque<MenuAlert> alerts_;
  int alertFrame_ = -1;  // the frame the first alert was first drawn
  Screen screen_ = Screen::Menu;
  std::optional<std::vector<DataSource>> dataSources_;
  bool quit_ = false, firstFrame_ = true, focusSearch_ = false;
  bool quitAsked_ = false, focusMenu_ = false;  // Escape in the menu asked whether to leave
  std::unique_ptr<pickers::EveryKindSearch> search_;
  std::unique_ptr<SettingsScreen> settings_;
  std::unique_ptr<UserPlacesScreen> places_;
  std::unique_ptr<MapScreen> map_;
  std::unique_ptr<PhotosScreen> photos_;
  std::filesystem::path photosFolder_;
  std::optional<std::filesystem::path> photoNames_;
  char searchText_[128] = {};
  std::string searchedText_;
  std::optional<PanoramaRequest> ready_;
  bool userPlacesDownloaded_ = false;  // the service's places replaced the catalogue
};

}  // namespace app
