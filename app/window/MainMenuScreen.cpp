#include "app/window/MainMenuScreen.h"

#include <imgui.h>

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "app/window/Ui.h"
#include "flight/FlightGame.h"
#include "flight/PlaneTrack.h"
#include "flight/TrackTable.h"
#include "net/NotificationNames.h"
#include "net/ServiceAnswer.h"
#include "net/ServiceRequests.h"
#include "net/ServiceSettings.h"
#include "pickers/PhotoLibrary.h"
#include "places/PlaceKinds.h"
#include "platform/LocaleText.h"
#include "platform/Localization.h"
#include "platform/Notifications.h"
#include "platform/OpenUrl.h"
#include "terrain/TileGrid.h"

#ifndef PANORAMA_VERSION_STRING
#define PANORAMA_VERSION_STRING "0"
#endif

namespace app {

namespace {
using platform::tr;

constexpr ImGuiWindowFlags kScreenFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
// Where the about screen's mail goes.
constexpr const char* kContactAddress = "panorama@users.noreply.invalid";
// Distances of the search are measured from the located position, else from the country's middle.
constexpr float kMiddleLatitude = 46.8f, kMiddleLongitude = 8.2f;
// The kinds the menu's search finds, in the order of equal matches.
constexpr int kSearchedKinds[] = {places::kCityAll, places::kPeak,     places::kPass, places::kGlacier,
                                  places::kSee,     places::kBuilding, places::kUser};

const char* kindResultKey(int kind) {
  switch (kind) {
    case places::kPeak:
      return "result peak";
    case places::kPass:
      return "result pass";
    case places::kGlacier:
      return "result glacier";
    case places::kSee:
      return "result lake";
    case places::kBuilding:
      return "result building";
    case places::kUser:
      return "result user";
    case -1:
      return "result position";
    default:
      return "result city";
  }
}

// "This position lies outside the covered area (45.8°–47.85° N, 5.9°–10.5° E)."
std::string outsideAreaText() {
  std::string text = tr("outside area %@");
  const std::string area = platform::formatDecimal(terrain::kMinLatitude, 1) + "°–" +
                           platform::formatDecimal(terrain::kMaxLatitude, 2) + "° N, " +
                           platform::formatDecimal(terrain::kMinLongitude, 1) + "°–" +
                           platform::formatDecimal(terrain::kMaxLongitude, 1) + "° E";
  if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, area);
  return text;
}

std::string upper(const std::string& text) { return platform::upperCase(text); }

bool enterPressed() { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false); }

void beginScreen(const char* id, int width, int height) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(height)));
  ImGui::SetNextWindowBgAlpha(1.0f);
  ImGui::Begin(id, nullptr, kScreenFlags);
}

void centredText(const std::string& text, float y) {
  ImGui::SetCursorPosY(y);
  ui::textCentred(text);
}

// The column of the menu's buttons: 52-point steps from 150 down at scale 1, closer together when
// the window is too low for them all.
struct Column {
  float top, step, height, width;
};
Column menuColumn(int width, int height, int rows) {
  const float margin = ui::px(4);
  float top = ui::px(MainMenuScreen::kFirstButtonTop), step = ui::px(MainMenuScreen::kButtonStep);
  if (top + (rows - 1) * step + ui::px(MainMenuScreen::kButtonHeight) > height - margin) {
    top = std::max(ui::px(110), height * 0.2f);
    step = std::max(ui::px(30), (height - margin - top) / std::max(rows, 1));
  }
  const float w = std::min(ui::px(MainMenuScreen::kButtonWidth), width - 2 * ui::px(20));
  return Column{top, step, std::min(ui::px(MainMenuScreen::kButtonHeight), step - ui::px(6)), w};
}

bool rowButton(const Column& column, const std::string& label, const char* id, int row, int width) {
  ImGui::SetCursorPos(ImVec2((width - column.width) / 2, column.top + row * column.step));
  return ui::button(label, id, ImVec2(column.width, column.height));
}
}  // namespace

MainMenuScreen::MainMenuScreen(settings::Manager& manager, std::unique_ptr<platform::LocationService> location)
    : manager_(manager), menu_(manager.defaults()), service_(std::move(location)) {
  for (const auto& alert : menu_.firstAppearanceMessages(manager_.myMonth, manager_.myDay, manager_.errorFileNotFound))
    alerts_.push_back(alert);
  if (!alerts_.empty()) alertFrame_ = ImGui::GetFrameCount();  // up before the first frame
  restartLocalization();
  downloadUserPlaces();
}

MainMenuScreen::~MainMenuScreen() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (service_) service_->stop();
}

// The places all users share, asked of the service the settings name when the menu opens with a
// network: an "OK" answer replaces the user place catalogue; any other answer or no answer leaves
// it as it was and says why.
void MainMenuScreen::downloadUserPlaces() {
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, net::kNotificationUserDownloadSuccess, [this](const platform::Notification& n) {
    const auto data = n.userInfo.find("data");
    const std::string bytes = data == n.userInfo.end() ? std::string() : data->second;
    switch (net::writeUserPlacesAnswer(bytes, manager_.coordinatePath(places::kUser))) {
      case net::UserPlacesDownload::ServerError:
        show(MenuAlert{"server error", "", "", bytes});
        break;
      case net::UserPlacesDownload::WriteFailed:
        show(MenuAlert{"file error", "file error detail", ""});
        break;
      case net::UserPlacesDownload::Written:
        userPlacesDownloaded_ = true;
        break;
      case net::UserPlacesDownload::Ignored:
        break;
    }
  });
  center.addObserver(this, net::kNotificationUserDownloadError, [this](const platform::Notification& n) {
    // An answer refused by the client (too long) is the service's fault: its reason is shown.
    if (const auto refused = n.userInfo.find("error"); refused != n.userInfo.end()) {
      show(MenuAlert{"server error", "", "", refused->second});
      return;
    }
    show(MenuAlert{"connection status", "no server connection", ""});
  });
  // Only a service the settings name is asked (the built-in address is a local placeholder).
  const platform::PlistValue& settings = manager_.settingDictionary;
  if (!settings.contains(net::kServiceHostKey) || settings[net::kServiceHostKey].stringValue().empty()) return;
  auto& requests = net::ServiceRequests::shared();
  requests.checkNetworkConnection();
  requests.downloadUserTargets();  // nothing without a network
}

void MainMenuScreen::restartLocalization() {
  const bool allowed = service_ && service_->available();
  if (service_) service_->stop();
  location_.restart(allowed);
  indicator_ = AccuracyIndicator::forAccuracy(location_.localizationAccuracy);
  if (!allowed) return;
  service_->start(
      [this](const platform::LocationFix& fix, const std::optional<platform::LocationFix>&) {
        if (location_.addFix(fix)) service_->stop();
      },
      [](const platform::Heading&) {});
}

void MainMenuScreen::showOnce(const char* flag, const MenuAlert& alert) {
  auto& defaults = manager_.defaults();
  if (!defaults.boolForKey(flag)) return;
  defaults.setBool(flag, false);
  defaults.synchronize();
  show(alert);
}

void MainMenuScreen::show(const std::optional<MenuAlert>& alert) {
  if (alert) alerts_.push_back(*alert);
}

std::optional<PanoramaRequest> MainMenuScreen::takePanorama() {
  auto request = std::move(ready_);
  ready_.reset();
  return request;
}

void MainMenuScreen::panoramaEnded() {
  menu_.panoramaEnded();
  manager_.planeGameMode = false;
  if (manager_.fastMode) {
    manager_.setFastMode(false);
    manager_.disableFastMode();
  }
  manager_.checkDate(std::nullopt);
  screen_ = Screen::Menu;
  restartLocalization();
}

void MainMenuScreen::panoramaRestart(double latitude, double longitude) {
  // The new panorama follows the device only when it opens where the old one did.
  const bool samePlace =
      std::abs(latitude - menu_.startLatitude) < 1e-5 && std::abs(longitude - menu_.startLongitude) < 1e-5;
  screen_ = Screen::Menu;
  show(menu_.startAt(latitude, longitude, std::nullopt, samePlace && menu_.startedWithTrueLocalization));
}

void MainMenuScreen::performanceTestFinished(bool passed) {
  menu_.inMenu = true;
  restartLocalization();
  if (!settings_) return;
  screen_ = Screen::Settings;
  settings_->performanceTestResult(passed);
}

void MainMenuScreen::panoramaMemoryWarning() {
  menu_.inMenu = true;
  manager_.planeGameMode = false;
  screen_ = Screen::Menu;
  restartLocalization();
  show(MenuAlert{"memory", "low memory", ""});
}

void MainMenuScreen::escape() {
  if (!alerts_.empty()) {
    alerts_.pop_front();
    alertFrame_ = -1;
  } else if (screen_ == Screen::Settings) {
    settings_->escape();
  } else if (screen_ == Screen::UserPlaces) {
    places_->escape();
  } else if (screen_ == Screen::Map) {
    map_->close();
  } else if (screen_ == Screen::Photos) {
    photos_->close();
  } else if (screen_ == Screen::Games) {
    menu_.cancelGameChoice();
    screen_ = Screen::Menu;
  } else if (screen_ != Screen::Menu) {
    screen_ = Screen::Menu;
    focusMenu_ = true;
  } else {
    // Asked once; Escape on the question is its "cancel".
    quitAsked_ = !quitAsked_;
    if (!quitAsked_) focusMenu_ = true;
  }
}

nlohmann::ordered_json MainMenuScreen::state() const {
  nlohmann::ordered_json j;
  static const char* names[] = {"menu",        "search", "help",   "about",  "settings",
                                "user places", "map",    "photos", "tracks", "plane games"};
  j["screen"] = names[static_cast<int>(screen_)];
  if (settings_ && screen_ == Screen::Settings) {
    j["settings_page"] = static_cast<int>(settings_->page());
    j["settings_alert"] = settings_->alertTitle();
  }
  j["gps"] = indicator_.title;
  j["gps_progress"] = indicator_.progress;
  j["fast_mode"] = menu_.fastMode();
  j["plane_game_mode"] = menu_.planeGameMode();
  j["start"] = menu_.startTitleKey();
  j["alert"] = alerts_.empty() ? (quitAsked_ ? "quit question" : "") : alerts_.front().title;
  j["user_places_downloaded"] = userPlacesDownloaded_;
  j["alert_message"] = alerts_.empty()                             ? ""
                       : !alerts_.front().localizedMessage.empty() ? alerts_.front().localizedMessage
                                                                   : alerts_.front().message;
  if (search_ && screen_ == Screen::Search) {
    j["results"] = search_->results().size();
    auto found = nlohmann::ordered_json::array();
    for (const auto& r : search_->results()) found.push_back({{"name", r.name}, {"kind", tr(kindResultKey(r.kind))}});
    j["found"] = found;
    j["outside_area"] = search_->positionOutsideArea();
  }
  if (screen_ == Screen::About && dataSources_) {
    j["data_sources"] = nlohmann::ordered_json::array();
    for (const auto& source : *dataSources_) j["data_sources"].push_back(source.heading + ": " + source.notice);
  }
  if (photos_ && screen_ == Screen::Photos) {
    j["photos"] = photos_->listed();
    j["photos_complete"] = photos_->complete();
  }
  if (map_ && screen_ == Screen::Map) {
    j["map_zoom"] = map_->zoom();
    j["map_centre"] = map_->centreLabel();
  }
  if (places_ && screen_ == Screen::UserPlaces) {
    j["places"] = places_->placeCount();
    j["place_panel"] = places_->editPanelOpen();
    j["place_alert"] = places_->alertTitle();
  }
  // The stored choices, as the next panorama reads them.
  nlohmann::ordered_json stored;
  for (const char* key : {"FOV", "QUALITY", "IMAGE_NUMBER", "FAST_MODE_ADD", "START_TARGET", "START_RENDER",
                          "START_MODE", "TARGET_NUMBER", "PERFORMANCES", "WINTER"})
    stored[key] = manager_.settingDictionary[key].intValue();
  for (const char* key : {"DAY_LIGHT", "SLOPE", "DAY_SELECTION"})
    stored[key] = manager_.settingDictionary[key].boolValue();
  stored["SELECTED_DAY"] = manager_.settingDictionary["SELECTED_DAY"].stringValue();
  j["settings"] = stored;
  return j;
}

void MainMenuScreen::draw(int width, int height, double now) {
  // The indicator follows the accuracy until the first good fix stops it.
  if (!indicator_.stopTimer) indicator_ = AccuracyIndicator::forAccuracy(location_.localizationAccuracy);
  drawScreen(width, height);
  if (!alerts_.empty()) {
    drawAlert(width, height);
  } else if (auto alert = menu_.launchAlert()) {
    show(alert);
  } else if (auto request = menu_.takeLaunch()) {
    launch(*request);
  } else if (menu_.gameChoicePending() && screen_ != Screen::Games) {
    screen_ = Screen::Games;  // a start in plane game mode: which game?
  }
  firstFrame_ = false;
}

void MainMenuScreen::drawScreen(int width, int height) {
  switch (screen_) {
    case Screen::Menu:
      drawMenu(width, height);
      break;
    case Screen::Search:
      drawSearch(width, height);
      break;
    case Screen::Help:
      drawText(width, height, "help", tr("help detail"), false);
      break;
    case Screen::About:
      drawText(width, height, "about", tr("about detail"), true);
      break;
    case Screen::Settings:
      drawSettings(width, height);
      break;
    case Screen::Map:
      drawMap(width, height);
      break;
    case Screen::Photos:
      drawPhotos(width, height);
      break;
    case Screen::Tracks:
      drawTracks(width, height);
      break;
    case Screen::Games:
      drawGames(width, height);
      break;
    case Screen::UserPlaces:
      places_->draw(width, height);
      if (places_->finished()) {
        places_.reset();
        screen_ = Screen::Menu;
      }
      break;
  }
}

void MainMenuScreen::drawSettings(int width, int height) {
  settings_->draw(width, height);
  // The test panorama opens at the current start position, over the settings screen.
  if (settings_->takeTestRequest()) {
    menu_.doPerformanceTest = true;
    if (auto refusal = menu_.startAt(menu_.startLatitude, menu_.startLongitude, std::nullopt)) {
      menu_.doPerformanceTest = false;
      show(refusal);
    }
  }
  if (settings_->requireReload()) {
    settings_ = std::make_unique<SettingsScreen>(manager_, manager_.getTotalMemory());
    settings_->showPage(SettingsScreen::Page::Graphic);
  } else if (settings_->finished()) {
    settings_.reset();
    screen_ = Screen::Menu;
  }
}

void MainMenuScreen::drawMap(int width, int height) {
  map_->draw(width, height);
  if (auto pick = map_->takePick()) {
    if (auto refusal = menu_.startAt(pick->first, pick->second, std::nullopt)) {
      show(refusal);
    } else {
      map_.reset();
      screen_ = Screen::Menu;
    }
  } else if (map_->finished()) {
    map_.reset();
    screen_ = Screen::Menu;
  }
}

std::optional<std::filesystem::path> MainMenuScreen::takePhotoNames() {
  auto photo = std::move(photoNames_);
  photoNames_.reset();
  return photo;
}

void MainMenuScreen::drawPhotos(int width, int height) {
  photos_->draw(width, height);
  if (auto names = photos_->takeNamesPick()) {
    photoNames_ = std::move(names);
  } else if (auto pick = photos_->takePick()) {
    if (auto refusal = menu_.startAt(pick->latitude, pick->longitude, pick->date)) {
      show(refusal);
    } else {
      photos_.reset();
      screen_ = Screen::Menu;
    }
  } else if (photos_->finished()) {
    photos_.reset();
    screen_ = Screen::Menu;
  }
}

void MainMenuScreen::launch(const PanoramaRequest& request) {
  if (service_) service_->stop();
  if (menu_.fastMode()) {
    manager_.setFastMode(true);
    manager_.enableFastMode();
    manager_.setFOVAndUpdateMotion();
  }
  if (request.planeGame) {
    manager_.planeGameMode = true;
    manager_.planeGame = *request.planeGame;
    if (request.planeTrack) manager_.planeTrack = *request.planeTrack;
  }
  manager_.checkVisibilityForPlaneGameModeAndDayLight();
  ready_ = request;
}

void MainMenuScreen::drawMenu(int width, int height) {
  beginScreen("###menu", width, height);
  const bool planeMode = menu_.planeGameMode();
  const Column column = menuColumn(width, height, 11);
  ImGui::SetWindowFontScale(1.6f);
  centredText("PANORAMA", std::min(ui::px(50), column.top * 0.3f));
  ImGui::SetWindowFontScale(1.0f);
  std::string gps = indicator_.title;
  if (indicator_.barVisible) gps = platform::labelled(tr("GPS accuracy"), indicator_.title);
  centredText(gps, std::min(ui::px(100), column.top * 0.62f));
  if (indicator_.barVisible) {
    ImGui::SetCursorPos(ImVec2((width - column.width) / 2, std::min(ui::px(125), column.top * 0.85f)));
    ImGui::ProgressBar(indicator_.progress, ImVec2(column.width, ui::px(8)), "");
  }
  const bool modal = !alerts_.empty() || quitAsked_;
  if (firstFrame_ || focusMenu_) {
    ui::focusNext();
    focusMenu_ = false;
  }
  int row = 0;
  auto entry = [&](const std::string& key, const char* id) {
    return rowButton(column, upper(tr(key)), id, row++, width) && !modal;
  };
  // In plane game mode the located position then waits for the game's choice.
  if (entry(menu_.startTitleKey(), "start")) show(menu_.startMyPosition(location_));
  if (entry("choose search position", "search")) openSearch();
  if (entry("choose map position", "map")) openMap(width, height);
  if (entry("choose photo position", "photos")) {
    photos_ = std::make_unique<PhotosScreen>(photosFolder_.empty() ? pickers::picturesFolder() : photosFolder_);
    screen_ = Screen::Photos;
    showOnce("firstPhotoMode", MenuAlert{"choose photo position", "photo explain", ""});
  }
  const std::string fast = upper(tr("fast mode")) + (menu_.fastMode() ? "  [x]" : "  [ ]");
  if (rowButton(column, fast, "fast", row++, width) && !modal) show(menu_.setFastMode(!menu_.fastMode()));
  if (entry("setting", "setting")) {
    settings_ = std::make_unique<SettingsScreen>(manager_, manager_.getTotalMemory());
    screen_ = Screen::Settings;
  }
  if (planeMode) {
    if (entry("plane select track", "tracks")) screen_ = Screen::Tracks;
  } else if (entry("share position", "places")) {
    openUserPlaces();
  }
  if (entry("help", "help")) screen_ = Screen::Help;
  if (entry("about", "about")) screen_ = Screen::About;
  const std::string plane = upper(tr("plane game mode")) + (planeMode ? "  [x]" : "  [ ]");
  if (rowButton(column, plane, "plane", row++, width) && !modal) show(menu_.setPlaneGameMode(!planeMode));
  if (entry("quit", "quit")) quit_ = true;
  ImGui::End();
  if (quitAsked_) drawQuitQuestion(width, height);
}

void MainMenuScreen::openMap(int width, int height) {
  map_ = std::make_unique<MapScreen>(width, height);
  if (map_->loaded()) {
    screen_ = Screen::Map;
  } else {
    map_.reset();
    show(MenuAlert{"file error", "file error detail", ""});
  }
}

void MainMenuScreen::openUserPlaces() {
  places_ = std::make_unique<UserPlacesScreen>([this] {
    return net::ObserverPosition{location_.myLatitude, location_.myLongitude, static_cast<int>(location_.myAltitude),
                                 location_.isLocalizationAllowed, location_.localizationFounded};
  });
  screen_ = Screen::UserPlaces;
  showOnce("firstUserView", MenuAlert{"share position", "user places explain", ""});
}

// Escape in the menu itself asks once before the program ends; Escape again, or "cancel", stays.
void MainMenuScreen::drawQuitQuestion(int width, int height) {
  ui::beginDialog("###quitquestion", 460, width, height);
  ui::textWrapped(tr("quit question"));
  const bool quit = ui::button(tr("quit"), "quityes");
  ImGui::SameLine();
  const bool stay = ui::button(tr("cancel"), "quitno");
  ui::endDialog();
  if (quit) quit_ = true;
  if (quit || stay) {
    quitAsked_ = false;
    focusMenu_ = true;
  }
}

void MainMenuScreen::drawTracks(int width, int height) {
  beginScreen("###tracks", width, height);
  const auto tracks = flight::builtInTracks();
  const Column column = menuColumn(width, height, static_cast<int>(tracks.size()) + 1);
  centredText(upper(tr("plane select track")), std::min(ui::px(100), column.top * 0.6f));
  if (ImGui::IsWindowAppearing()) ui::focusNext();
  std::optional<int> chosen;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const std::string label = tracks[i].name + "  (" + std::to_string(tracks[i].distance) + " km)";
    if (rowButton(column, label, ("track" + std::to_string(i)).c_str(), static_cast<int>(i), width))
      chosen = static_cast<int>(i);
  }
  if (rowButton(column, upper(tr("back")), "tracksback", static_cast<int>(tracks.size()), width) && alerts_.empty())
    screen_ = Screen::Menu;
  ImGui::End();
  if (chosen && alerts_.empty()) chooseTrack(*chosen);
}

// A track whose orbs lie beyond the visibility of the settings is refused with the distance it needs.
void MainMenuScreen::chooseTrack(int index) {
  const auto track = flight::trackWithID(index);
  if (!track) return;
  const auto choice = flight::trackSelected(*track, manager_.visibilityDistance);
  if (!choice.accepted) {
    alerts_.push_back(MenuAlert{"information", "plane track request distance %d", "", choice.alertMessage});
    return;
  }
  screen_ = Screen::Menu;
  menu_.chooseGame(flight::kGameTrack, track->ID);
  if (auto refusal = menu_.startAt(track->centerCoordinate.latitude, track->centerCoordinate.longitude, std::nullopt)) {
    menu_.cancelGameChoice();
    show(refusal);
  }
}

void MainMenuScreen::drawGames(int width, int height) {
  beginScreen("###games", width, height);
  const Column column = menuColumn(width, height, 3);
  centredText(upper(tr("plane game mode")), std::min(ui::px(100), column.top * 0.6f));
  if (ImGui::IsWindowAppearing()) ui::focusNext();
  std::optional<int> chosen;
  if (rowButton(column, upper(tr("plane quizz")), "quizz", 0, width)) chosen = flight::kGameQuiz;
  if (rowButton(column, upper(tr("plane free")), "free", 1, width)) chosen = flight::kGameFree;
  const bool back = rowButton(column, upper(tr("back")), "gamesback", 2, width);
  ImGui::End();
  if (!alerts_.empty()) return;
  if (chosen) {
    menu_.chooseGame(*chosen);
    screen_ = Screen::Menu;
  } else if (back) {
    menu_.cancelGameChoice();
    screen_ = Screen::Menu;
  }
}

void MainMenuScreen::openSearch() {
  if (!search_) {
    const std::string language = platform::Localization::shared().language();
    pickers::NameFolder folder(language);
    std::vector<pickers::PlaceCatalogue> catalogues;
    for (const int kind : kSearchedKinds) {
      auto catalogue = pickers::PlaceCatalogue::load(manager_.coordinatePath(kind), kind, folder);
      // Only the town list is needed; a kind whose catalogue is missing is left out.
      if (!catalogue && kind == places::kCityAll) {
        show(MenuAlert{"file error", "file error detail", ""});
        return;
      }
      if (catalogue) catalogues.push_back(std::move(*catalogue));
    }
    const bool located = location_.localizationFounded;
    search_ = std::make_unique<pickers::EveryKindSearch>(
        std::move(catalogues), std::move(folder), located ? static_cast<float>(location_.myLatitude) : kMiddleLatitude,
        located ? static_cast<float>(location_.myLongitude) : kMiddleLongitude);
  }
  searchText_[0] = '\0';
  searchedText_.clear();
  search_->doSearch("");
  focusSearch_ = true;
  screen_ = Screen::Search;
}

void MainMenuScreen::drawSearch(int width, int height) {
  beginScreen("###search", width, height);
  const float listWidth = std::min(ui::px(720), width - 2 * ui::px(20));
  const float left = (width - listWidth) / 2;
  ImGui::SetCursorPos(ImVec2(left, ui::px(24)));
  if (ui::button(tr("back"), "searchback")) screen_ = Screen::Menu;
  ImGui::SetCursorPosX(left);
  ImGui::SetNextItemWidth(listWidth);
  if (focusSearch_ && alerts_.empty()) {
    ui::focusNext();
    focusSearch_ = false;
  }
  const bool entered = ui::inputText("searchtext", tr("search place"), searchText_, sizeof searchText_,
                                     ImGuiInputTextFlags_EnterReturnsTrue);
  if (searchedText_ != searchText_) {
    searchedText_ = searchText_;
    search_->doSearch(searchedText_);
  }
  std::optional<size_t> chosenRow = drawSearchResults(left, listWidth, static_cast<float>(height));
  ImGui::End();
  if (!alerts_.empty()) return;
  const auto& results = search_->results();
  if (entered && !chosenRow) {
    if (!results.empty()) chosenRow = 0;
    focusSearch_ = results.empty();
  }
  if (!chosenRow || *chosenRow >= results.size()) return;
  const auto& r = results[*chosenRow];
  screen_ = Screen::Menu;
  show(menu_.startAt(r.latitude, r.longitude, std::nullopt));
}

// The results, one row each: the name, its kind and its distance; or why there is none.
std::optional<size_t> MainMenuScreen::drawSearchResults(float left, float listWidth, float height) {
  std::optional<size_t> chosen;
  ImGui::SetCursorPosX(left);
  const float top = ImGui::GetCursorPosY();
  ImGui::BeginChild("###results", ImVec2(listWidth, std::max(ui::px(80), height - top - ui::px(20))), true);
  const auto& results = search_->results();
  if (!results.empty() && ImGui::BeginTable("###resulttable", 3, ImGuiTableFlags_SizingStretchProp)) {
    ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthStretch, 3);
    ImGui::TableSetupColumn("kind", ImGuiTableColumnFlags_WidthStretch, 1.4f);
    ImGui::TableSetupColumn("distance", ImGuiTableColumnFlags_WidthStretch, 1);
    for (size_t i = 0; i < results.size(); ++i) {
      const auto& r = results[i];
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0, 0));
      const std::string name =
          r.kind < 0 ? platform::formatDecimal(r.latitude, 4) + ", " + platform::formatDecimal(r.longitude, 4) : r.name;
      if (ui::selectable(name, "r" + std::to_string(i), false)) chosen = i;
      ImGui::PopStyleVar();
      ImGui::TableSetColumnIndex(1);
      ui::textDisabled(tr(kindResultKey(r.kind)));
      ImGui::TableSetColumnIndex(2);
      ui::textDisabled(platform::formatQuantity(r.distanceMetres / 1000.0, 1, "km"));
    }
    ImGui::EndTable();
  }
  if (search_->positionOutsideArea()) {
    ui::textWrapped(outsideAreaText());
  } else if (results.empty() && !searchedText_.empty()) {
    ui::text(tr("no result"));
  }
  ImGui::EndChild();
  return chosen;
}

void MainMenuScreen::drawText(int width, int height, const char* titleKey, const std::string& text, bool about) {
  beginScreen(about ? "###about" : "###help", width, height);
  const float textWidth = std::min(ui::px(760), width - 2 * ui::px(24));
  const float left = (width - textWidth) / 2;
  ImGui::SetCursorPos(ImVec2(left, ui::px(24)));
  if (ImGui::IsWindowAppearing()) ui::focusNext();
  if (ui::button(tr("back"), "textback")) screen_ = Screen::Menu;
  ImGui::SetCursorPos(ImVec2(left, ImGui::GetCursorPosY() + ui::px(12)));
  ImGui::SetWindowFontScale(1.4f);
  ui::text(upper(tr(titleKey)));
  ImGui::SetWindowFontScale(1.0f);
  ImGui::SetCursorPosX(left);
  ImGui::BeginChild("###textbody",
                    ImVec2(textWidth, std::max(ui::px(80), height - ImGui::GetCursorPosY() - ui::px(20))), false);
  if (about) ui::text(tr("version") + " " + PANORAMA_VERSION_STRING);
  ui::textWrapped(text);
  if (about) drawDataSources();
  if (about) drawAboutActions();
  ImGui::EndChild();
  ImGui::End();
}

void MainMenuScreen::drawAboutActions() {
  ImGui::Spacing();
  if (ui::button(tr("email"), "mail"))
    platform::openUrl(platform::mailtoAddress(kContactAddress, std::string("Panorama ") + PANORAMA_VERSION_STRING));
  ImGui::SameLine();
  if (ui::button(tr("share"), "share")) ImGui::SetClipboardText(tr("share text").c_str());
}

// The data set's sources and their licences (its ATTRIBUTION), in the about page's scrolled body.
void MainMenuScreen::drawDataSources() {
  if (!dataSources_) dataSources_ = dataSources(readAttribution().value_or(""));
  if (dataSources_->empty()) return;
  ImGui::Spacing();
  ui::text(tr("data sources"));
  for (const auto& source : *dataSources_) ui::textWrapped(source.heading + ": " + source.notice);
}

void MainMenuScreen::drawAlert(int width, int height) {
  const MenuAlert& alert = alerts_.front();
  std::string message = alert.localizedMessage.empty() ? tr(alert.message) : alert.localizedMessage;
  if (!alert.messageArgument.empty())
    if (auto at = message.find("%@"); at != std::string::npos) message.replace(at, 2, tr(alert.messageArgument));
  ui::beginDialog("###alert", 540, width, height);
  ui::text(tr(alert.title));
  ImGui::Separator();
  ui::textWrapped(message);
  // Return answers an alert from its second frame on (the Return that raised it is not its answer).
  if (alertFrame_ < 0) {
    alertFrame_ = ImGui::GetFrameCount();
    ui::focusNext();
  }
  const bool ok = ui::button(tr("OK"), "alertok", ImVec2(std::max(ui::px(120), ui::buttonWidth(tr("OK"))), 0)) ||
                  (ImGui::GetFrameCount() > alertFrame_ && enterPressed());
  ui::endDialog();
  if (!ok) return;
  alerts_.pop_front();
  alertFrame_ = -1;
}

}  // namespace app
