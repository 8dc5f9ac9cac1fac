#include "app/window/DetailViewUi.h"

#include <SDL2/SDL.h>
#include <imgui.h>

#include <cmath>

#include "app/window/PanoramaSession.h"
#include "astro/DayLight.h"
#include "astro/Illumination.h"
#include "astro/MoonPhase.h"
#include "engine/PanoramaContent.h"
#include "info/DetailGraphs.h"
#include "net/Reachability.h"
#include "places/NeighborSelection.h"
#include "places/PlaceKinds.h"
#include "platform/Localization.h"
#include "platform/OpenUrl.h"
#include "settings/Manager.h"
#include "terrain/HeightMap.h"

namespace app {

namespace {
using platform::tr;
constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;
constexpr float kFontScale = 0.55f;  // of the label font
constexpr int kGraphWidth = 900, kGraphHeight = 480;

// The bar's text without the visit icon's code, which the window draws as a marker.
std::string withoutIcon(const std::string& title, bool& visit) {
  const std::string prefix = info::titleWithIcon(info::kVisitIcon, "");
  visit = title.rfind(prefix, 0) == 0;
  return visit ? title.substr(prefix.size()) : title;
}
}  // namespace

DetailViewUi::DetailViewUi(Panorama panorama, Services services)
    : pano_(std::move(panorama)), services_(std::move(services)) {
  if (pano_.point && pano_.map) detail_ = std::make_unique<info::DetailView>(*pano_.point, *pano_.map);
  if (!services_.networkAvailable) services_.networkAvailable = [] { return net::checkNetworkConnection(); };
  if (!services_.openUrl)
    services_.openUrl = [](const std::string& url, std::string& error) {
      const auto result = platform::openUrl(url);
      error = result.error;
      return result.started;
    };
  if (!services_.setClipboard)
    services_.setClipboard = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };
}

DetailViewUi::~DetailViewUi() = default;

// ---- the bottom bar --------------------------------------------------------------------------

void DetailViewUi::displayLabel(int slot) {
  auto* places = pano_.places;
  if (!detail_ || !places || slot < 0 || slot >= static_cast<int>(places->target_index.size())) return;
  const auto s = static_cast<size_t>(slot);
  places->getInfoTargetInIndex(places->target_index[s]);
  const int kind = places->mode.targetMode;
  info::LabelFacts label;
  using Kind = info::LabelFacts::Kind;
  label.kind = kind == places::kConstellation ? Kind::kConstellation
               : kind == places::kStar        ? Kind::kStar
               : kind == places::kUser        ? Kind::kUserPlace
                                              : Kind::kPlace;
  label.name = places->detail_name.empty() ? places->target_name[s] : places->detail_name;
  label.description = places->detail_description;
  label.distance = places->target_dist[s];
  label.azimuth = places->target_angle[s];
  label.vertAngle = places->target_vert_angle[s];
  label.visibility = places->target_visibility[s];
  label.latitude = places->detail_latitude;
  label.longitude = places->detail_longitude;
  label.altitude = places->detail_altitude;
  label_ = label;
  described_ = detail_->displayLabel(slot, label);
  bottomBar_ = true;
}

void DetailViewUi::displayCentre(float yaw, float roll, const std::string& focusTitle) {
  if (!detail_) return;
  described_ = detail_->displayCentre(yaw, roll, focusTitle);
  label_ = {};
  bottomBar_ = true;
}

void DetailViewUi::displayOwnPosition(float latitude, float longitude) {
  if (!detail_) return;
  described_ = detail_->displayOwnPosition(latitude, longitude);
  label_ = {};
  bottomBar_ = true;
}

bool DetailViewUi::bottomViewMoreInfoViewButtonPressed() {
  if (!bottomBar_ || !info::bottomViewMoreInfoViewButtonPressed(described_.title, tr("hidden"))) return false;
  if (!handlers.visit) return false;
  handlers.visit(described_);
  return true;
}

// ---- the 360° menu ---------------------------------------------------------------------------

info::MoreInfoInput DetailViewUi::moreInfoInput() const {
  auto& manager = settings::Manager::sharedInstance();
  info::MoreInfoInput in;
  using Kind = info::LabelFacts::Kind;
  in.targetMode = described_.starMode ? (label_.kind == Kind::kConstellation ? places::kConstellation : places::kStar)
                                      : places::kPeak;
  in.labelDistance = label_.distance;
  in.labelAzimuth = label_.azimuth;
  in.labelVertAngle = label_.vertAngle;
  in.myPositionMode = described_.myPositionMode;
  in.visibilityDistance = pano_.visibilityDistance;
  in.openingAltitude = pano_.openingAltitude;
  in.detail_latitude = described_.detail_latitude;
  in.detail_longitude = described_.detail_longitude;
  in.detail_altitude = described_.detail_altitude;
  in.detail_azimut = described_.detail_azimut;
  terrain::HeightMap* map = pano_.map;
  in.computeIlluminationDay = [map](float latitude, float longitude, info::SkyFacts& facts) {
    astro::Illumination illumination(*map);
    const auto day = astro::dayLightFigures(
        illumination.findSunIlluminationAllDay(settings::Manager::sharedInstance().dateInstant(), latitude, longitude));
    facts.sunUpTime = day.sunUpTime;
    facts.sunDownTime = day.sunDownTime;
    facts.sunTotalTime = day.sunTotalTime;
  };
  if (map) {
    astro::Illumination illumination(*map);
    const auto sun = illumination.getSunLight(manager.dateInstant(), pano_.openingLatitude, pano_.openingLongitude);
    const auto moon =
        illumination.getMoonPositionSizeAndPhase(manager.dateInstant(), pano_.openingLatitude, pano_.openingLongitude);
    in.sky.sunElevation = sun[0];
    in.sky.sunAzimut = sun[1];
    in.sky.moonElevation = moon[0];
    in.sky.moonAzimut = moon[1];
    in.sky.moonPhase = astro::getMoonPhaseText(moon[2]);
  }
  in.sky.userSharedNumber = pano_.userSharedNumber;
  return in;
}

void DetailViewUi::menu360ViewInformationButtonPressed() {
  panel_ = Panel::kInformation;
  exportText_.clear();
  rows_.clear();
  if (!pano_.point || !pano_.map) return;
  auto in = moreInfoInput();
  if (described_.myPositionMode) {
    rows_ = pano_.point->currentPositionInformation(in);
    return;
  }
  // The ray of the tapped direction (the focus logic moves the point information's ray each frame).
  if (!described_.starMode) {
    pano_.point->computeCenterScreenInformation(described_.targetClickYaw, described_.targetClickRoll);
    pano_.point->distanceToTarget = pano_.point->findDistanceClicked();
  }
  rows_ = pano_.point->computeMoreInfoInformationValue(in);
}

void DetailViewUi::menu360ViewProfileButtonPressed() {
  panel_ = Panel::kProfile;
  exportText_.clear();
  if (!pano_.map || described_.starMode || described_.detail_latitude == -1) {
    graphImage_.reset();
    graphInput_.reset();
    return;
  }
  terrain::TerrainQueries queries(*pano_.map);
  const float mx = pano_.point ? pano_.point->distXPixel : 0, my = pano_.point ? pano_.point->distYPixel : 0;
  float distance = described_.distanceToTarget;
  if (distance < 0) {  // no ray measured (the own position): the straight distance
    const float* offset = pano_.map->returnPixelValue(described_.detail_latitude, described_.detail_longitude, mx, my);
    distance = std::hypot(offset[0], offset[1]);
  }
  const auto profile =
      info::elevationProfile(queries, described_.detail_latitude, described_.detail_longitude, distance, mx, my);
  setGraph(info::profileGraph(profile, kGraphWidth, kGraphHeight));
}

void DetailViewUi::menu360ViewIlluminationPressed() {
  panel_ = Panel::kIllumination;
  if (!pano_.map || described_.starMode || described_.detail_latitude == -1) {
    graphImage_.reset();
    graphInput_.reset();
    exportText_.clear();
    return;
  }
  astro::Illumination illumination(*pano_.map);
  const float latitude = described_.detail_latitude, longitude = described_.detail_longitude;
  const auto sun = info::yearSunFromCurve(
      illumination.findSunIlluminationAllYear(settings::Manager::sharedInstance().myYear, latitude, longitude));
  const bool atOpening = latitude == pano_.openingLatitude && longitude == pano_.openingLongitude;
  exportText_ = info::yearSunExportText(sun, latitude, longitude, atOpening, pano_.nearestCity);
  setGraph(info::yearSunGraph(sun, kGraphWidth, kGraphHeight));
}

void DetailViewUi::setGraph(const info::LineGraph& graph) {
  graphInput_ = graph;
  graphImage_ = info::drawMoreInfoGraph(graph);
  textureStale_ = true;
}

std::optional<std::string> DetailViewUi::saveGraph(const std::string& path) const {
  if (!graphImage_) return std::string("no graph is shown");
  return info::writeGraphPng(*graphImage_, path);
}

void DetailViewUi::moreInfoCopiedValueButtonPressed() {
  if (exportText_.empty()) return;
  services_.setClipboard(exportText_);
  showAlert(tr("day light export"), tr("copied in pasteboard"), {tr("OK")});
}

void DetailViewUi::menu360ViewMapButtonPressed() {
  const auto outcome =
      info::openMapLink(info::mapAddress(services_.mapService, described_.detail_latitude, described_.detail_longitude),
                        services_.networkAvailable, services_.openUrl);
  if (!outcome.opened) showAlert(outcome.alertTitle, outcome.alertMessage, {tr("OK")});
}

void DetailViewUi::menu360ViewRouteButtonPressed() {
  const auto outcome =
      info::openMapLink(info::routeAddress(services_.mapService, pano_.openingLatitude, pano_.openingLongitude,
                                           described_.detail_latitude, described_.detail_longitude),
                        services_.networkAvailable, services_.openUrl);
  if (!outcome.opened) showAlert(outcome.alertTitle, outcome.alertMessage, {tr("OK")});
}

void DetailViewUi::menu360ViewMoveButtonPressed() {
  if (described_.starMode) {
    showAlert(tr("no route"), tr("detail no route"), {tr("OK")});
    return;
  }
  const float latitude = described_.detail_latitude, longitude = described_.detail_longitude;
  showAlert(tr("move"), tr("reload move"), {tr("move"), tr("reload")}, [this, latitude, longitude](int button) {
    if (latitude == -1 || longitude == -1) return;
    if (button == 0 && handlers.move) handlers.move(latitude, longitude);
    if (button == 1 && handlers.restart) handlers.restart(latitude, longitude);
  });
}

void DetailViewUi::bottom360BackButtonPressed() {
  if (handlers.back)
    handlers.back();
  else
    hideTargetCamera360View();
}

void DetailViewUi::showAlert(std::string title, std::string message, std::vector<std::string> buttons,
                             std::function<void(int)> pressed) {
  alert_ = Alert{std::move(title), std::move(message), std::move(buttons), std::move(pressed)};
}

void DetailViewUi::pressAlertButton(int button) {
  if (!alert_) return;
  auto pressed = std::move(alert_->pressed);
  alert_.reset();
  if (pressed) pressed(button);
}

// ---- animation::Target360Screen -------------------------------------------------------------------

void DetailViewUi::showTargetCamera360View(const std::string& nameLabel) {
  target360_ = true;
  nameLabel360_ = nameLabel;
  bottomBar_ = false;
  menu360_ = false;
}
void DetailViewUi::showMenu360View() { menu360_ = true; }
void DetailViewUi::hideMenu360View() { menu360_ = false; }
void DetailViewUi::showInformationList() { menu360ViewInformationButtonPressed(); }
void DetailViewUi::hideTargetCamera360View() {
  target360_ = false;
  menu360_ = false;
  panel_ = Panel::kNone;
}
void DetailViewUi::hideBottomBar() { bottomBar_ = false; }
void DetailViewUi::showCentreBottomBar() {
  if (!centreDirection) return;
  if (auto direction = centreDirection())
    displayCentre(std::get<0>(*direction), std::get<1>(*direction), std::get<2>(*direction));
}

// ---- drawing ---------------------------------------------------------------------------------

void DetailViewUi::uploadGraphTexture() {
  if (!textureStale_ || !graphImage_) return;
  textureStale_ = false;
  texture_.upload(graphImage_->pixels.data(), graphImage_->width, graphImage_->height);
}

void DetailViewUi::scaleFont() {
  if (font_) ImGui::SetWindowFontScale(kFontScale);
}

void DetailViewUi::drawMyPositionButton(float width, float height) {
  ImGui::SetNextWindowPos(ImVec2(width - 12, height - 12), ImGuiCond_Always, ImVec2(1, 1));
  ImGui::SetNextWindowBgAlpha(0.5f);
  if (ImGui::Begin("##myposition", nullptr, kPanelFlags | ImGuiWindowFlags_AlwaysAutoResize)) {
    scaleFont();
    if (ImGui::Button(tr("my position").c_str())) {
      const auto [latitude, longitude] = observerPosition();
      displayOwnPosition(latitude, longitude);
    }
  }
  ImGui::End();
}

void DetailViewUi::drawBottomBar(float width, float height) {
  ImGui::SetNextWindowPos(ImVec2(width * 0.1f, height - 64), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(width * 0.8f, 52), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.7f);
  if (ImGui::Begin("##bottombar", nullptr, kPanelFlags)) {
    scaleFont();
    bool visit = false;
    const std::string text = withoutIcon(described_.title, visit);
    const std::string button = (visit ? std::string("\xE2\x86\x92 ") : std::string()) + text;
    if (ImGui::Button(button.c_str(), ImVec2(width * 0.8f - 60, 36))) bottomViewMoreInfoViewButtonPressed();
    ImGui::SameLine();
    if (ImGui::Button("x", ImVec2(36, 36))) hideBottomBar();
  }
  ImGui::End();
}

void DetailViewUi::drawMenu360(float width, float height) {
  ImGui::SetNextWindowPos(ImVec2(width / 2, 12), ImGuiCond_Always, ImVec2(0.5f, 0));
  ImGui::SetNextWindowBgAlpha(0.6f);
  if (ImGui::Begin("##name360", nullptr, kPanelFlags | ImGuiWindowFlags_AlwaysAutoResize)) {
    scaleFont();
    ImGui::TextUnformatted(nameLabel360_.c_str());
  }
  ImGui::End();
  ImGui::SetNextWindowPos(ImVec2(width / 2, height - 12), ImGuiCond_Always, ImVec2(0.5f, 1));
  ImGui::SetNextWindowBgAlpha(0.7f);
  if (ImGui::Begin("##menu360", nullptr, kPanelFlags | ImGuiWindowFlags_AlwaysAutoResize)) {
    scaleFont();
    if (ImGui::Button(menu360_ ? "v" : "^")) menu360_ ? hideMenu360View() : showMenu360View();
    if (menu360_) {
      ImGui::SameLine();
      if (ImGui::Button(tr("information").c_str())) menu360ViewInformationButtonPressed();
      ImGui::SameLine();
      if (ImGui::Button(tr("profile").c_str())) menu360ViewProfileButtonPressed();
      ImGui::SameLine();
      if (ImGui::Button(tr("illumination").c_str())) menu360ViewIlluminationPressed();
      ImGui::SameLine();
      if (ImGui::Button(tr("map").c_str())) menu360ViewMapButtonPressed();
      ImGui::SameLine();
      if (ImGui::Button(tr("route").c_str())) menu360ViewRouteButtonPressed();
      ImGui::SameLine();
      if (ImGui::Button(tr("move").c_str())) menu360ViewMoveButtonPressed();
    }
    ImGui::SameLine();
    if (ImGui::Button(tr("back").c_str())) bottom360BackButtonPressed();
  }
  ImGui::End();
}

void DetailViewUi::drawInformationRows() {
  if (ImGui::BeginTable("##rows", 2)) {
    for (const auto& row : rows_) {
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      ImGui::TextUnformatted(row.title.c_str());
      ImGui::TableSetColumnIndex(1);
      ImGui::TextUnformatted(row.value.c_str());
    }
    ImGui::EndTable();
  }
}

void DetailViewUi::drawGraphPanel() {
  uploadGraphTexture();
  const ImVec2 room = ImGui::GetContentRegionAvail();
  const float aspect = static_cast<float>(graphImage_->height) / static_cast<float>(graphImage_->width);
  float w = room.x, h = room.x * aspect;
  if (h > room.y - 40) {
    h = room.y - 40;
    w = h / aspect;
  }
  ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture_.id())), ImVec2(w, h));
  if (panel_ == Panel::kIllumination && !exportText_.empty()) {
    if (ImGui::Button(tr("copy").c_str())) moreInfoCopiedValueButtonPressed();
    ImGui::SameLine();
  }
  if (ImGui::Button(tr("save png").c_str())) {
    const std::string file = panel_ == Panel::kProfile ? "panorama-profile.png" : "panorama-year-sun.png";
    if (auto error = saveGraph(file))
      showAlert(tr("information"), *error, {tr("OK")});
    else
      showAlert(tr("information"), tr("graph saved") + ": " + file, {tr("OK")});
  }
}

void DetailViewUi::drawMoreInfoPanel(float width, float height) {
  ImGui::SetNextWindowPos(ImVec2(width * 0.1f, height * 0.1f), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(width * 0.8f, height * 0.7f), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.8f);
  if (ImGui::Begin("##moreinfo", nullptr, kPanelFlags)) {
    scaleFont();
    if (panel_ == Panel::kInformation)
      drawInformationRows();
    else if (graphImage_)
      drawGraphPanel();
  }
  ImGui::End();
}

void DetailViewUi::drawAlert(float width, float height) {
  ImGui::SetNextWindowPos(ImVec2(width / 2, height / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowBgAlpha(0.95f);
  if (ImGui::Begin("##alert", nullptr,
                   (kPanelFlags & ~ImGuiWindowFlags_NoFocusOnAppearing) | ImGuiWindowFlags_AlwaysAutoResize)) {
    scaleFont();
    ImGui::TextUnformatted(alert_->title.c_str());
    ImGui::Separator();
    ImGui::TextWrapped("%s", alert_->message.c_str());
    int pressed = -1;
    for (size_t i = 0; i < alert_->buttons.size(); ++i) {
      if (i > 0) ImGui::SameLine();
      if (ImGui::Button(alert_->buttons[i].c_str())) pressed = static_cast<int>(i);
    }
    if (pressed >= 0) pressAlertButton(pressed);
  }
  ImGui::End();
}

void DetailViewUi::draw(float width, float height) {
  if (font_) ImGui::PushFont(font_);
  if (!bottomBar_ && !target360_ && observerPosition) drawMyPositionButton(width, height);
  if (bottomBar_) drawBottomBar(width, height);
  if (target360_) drawMenu360(width, height);
  if (target360_ && panel_ != Panel::kNone) drawMoreInfoPanel(width, height);
  if (alert_) drawAlert(width, height);
  if (font_) ImGui::PopFont();
}

std::unique_ptr<DetailViewUi> attachDetailView(PanoramaSession& session, ImFont* font) {
  auto& controller = session.controller();
  auto* content = controller.content();
  if (!content || !content->ensurePlaces() || !content->pointInformation() || !controller.heightMap()) return nullptr;
  DetailViewUi::Panorama p;
  p.point = content->pointInformation();
  p.map = controller.heightMap();
  p.places = content->places();
  p.openingLatitude = controller.my_init_latitude;
  p.openingLongitude = controller.my_init_longitude;
  p.openingAltitude = controller.my_init_altitude;
  p.visibilityDistance = controller.opening().visibilityDistance;
  p.nearestCity = controller.loadingTexts().nearestCity;
  p.userSharedNumber = controller.loadingTexts().userPlaces;
  DetailViewUi::Services services;
  services.mapService = info::mapServiceFrom(settings::Manager::sharedInstance().settingDictionary);
  auto ui = std::make_unique<DetailViewUi>(std::move(p), std::move(services));
  ui->setFont(font);
  DetailViewUi* detail = ui.get();
  places::NeighborSelection* places = content->places();
  ui->centreDirection = [&session, places]() -> std::optional<std::tuple<float, float, std::string>> {
    // The focus logic titles the centre in the dynamic kind; elsewhere the bar composes its own.
    auto* overlay = session.overlay();
    const bool dynamic = places && places->mode.targetMode == places::kDynamic;
    return std::tuple{session.control().yaw, session.control().roll,
                      overlay && dynamic ? overlay->dynamicTitle() : std::string()};
  };
  ui->observerPosition = [&session] {
    return std::pair{session.control().my_latitude, session.control().my_longitude};
  };
  session.labelDetailRequested = [detail](int slot) { detail->displayLabel(slot); };
  session.centreDetailRequested = [detail] { detail->showCentreBottomBar(); };
  session.bottomBarText = [detail] { return detail->bottomBarShown() ? detail->described().title : std::string(); };
  return ui;
}

}  // namespace app
