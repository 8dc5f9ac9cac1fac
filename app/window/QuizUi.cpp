#include "app/window/QuizUi.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/window/PanoramaSession.h"
#include "engine/PanoramaContent.h"
#include "platform/Localization.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"

namespace app {

namespace {
constexpr float kMarkerRadius = 11.0f;  // points
constexpr float kMarkerHitRadius = 20.0f;
constexpr float kBarWidth = 620.0f;
constexpr float kBarAboveBottom = 60.0f;  // points; leaves the key help line free
constexpr float kEdgeInset = 28.0f;       // points; hints of markers outside the view
constexpr double kPopupSeconds = 2.0;     // the score pop-up grows to full size over this time
constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoFocusOnAppearing;
// A marker outside the view: a small ring at the edge of the view in its direction from the
// centre (a point behind the camera projects mirrored through the centre).
void drawEdgeHint(ImDrawList* list, ImVec2 screen, float x, float y, bool behind, ImU32 colour) {
  const float cx = screen.x / 2, cy = screen.y / 2;
  float dx = x - cx, dy = y - cy;
  if (behind) {
    dx = -dx;
    dy = -dy;
  }
  if (dx == 0 && dy == 0) dy = 1;
  const float sx = dx != 0 ? (cx - kEdgeInset) / std::abs(dx) : 1e9f;
  const float sy = dy != 0 ? (cy - kEdgeInset) / std::abs(dy) : 1e9f;
  const float scale = std::min(sx, sy);
  const ImVec2 at(cx + dx * scale, cy + dy * scale);
  list->AddCircle(at, kMarkerRadius * 0.6f, colour & 0x99FFFFFF, 16, 2.0f);
  const float length = std::sqrt(dx * dx + dy * dy);
  const ImVec2 tip(at.x + dx / length * kMarkerRadius * 1.4f, at.y + dy / length * kMarkerRadius * 1.4f);
  list->AddLine(at, tip, colour & 0x99FFFFFF, 2.0f);
}
}  // namespace

QuizWindow::QuizWindow(PanoramaSession& session, WindowAr* ar) : session_(session), ar_(ar), miniature_(ar) {}

QuizWindow::~QuizWindow() = default;

void QuizWindow::start() {
  auto& controller = session_.controller();
  auto* content = controller.content();
  if (!content || !content->places() || !controller.heightMap() || active()) return;
  link_.reset();
  game_ = std::make_unique<flight::QuizGame>(platform::RunLoop::main(), miniature_);
  connectQuizToPlaces(*game_, *content->places(), *controller.heightMap(), controller.my_init_altitude);
  game_->nearestCity = controller.loadingTexts().nearestCity;
  game_->showAlert = [this](const std::string& title, const std::string& message, std::function<void()> onOk) {
    alerts_.push_back({title, message, std::move(onOk)});
  };
  game_->takeFirstGameIntroduction = [] {
    auto& defaults = platform::UserDefaults::standard();
    if (!defaults.boolForKey("firstGameARMode")) return false;
    defaults.setBool("firstGameARMode", false);
    defaults.synchronize();
    return true;
  };
  onTable_ = false;
  game_->startArPlanMode = [this] {
    session_.setLabelsHidden(true);
    if (!ar_ || !ar_->available()) {
      game_->objectPlaced();  // no camera: the quiz is played on the panorama itself
      return;
    }
    const std::string shown = ar_->enterTable(session_, [this] {
      onTable_ = true;
      tableModel_ = ar_->miniatureModel();
      game_->objectPlaced();
    });
    if (shown.empty()) {
      alerts_.push_back({platform::tr("ar unavailable"), platform::tr("ar unavailable detail"), {}});
      game_->resetAfterGameMode(true);
    }
  };
  game_->quizLeft = [this] { session_.setLabelsHidden(false); };
  link_ = std::make_unique<QuizScoreLink>(*game_);
  game_->gameButtonPressed();
}

nlohmann::ordered_json QuizWindow::state() const {
  nlohmann::ordered_json j;
  j["active"] = active();
  j["alert"] = alerts_.empty() ? nlohmann::ordered_json(nullptr)
                               : nlohmann::ordered_json(alerts_.front().title + ": " + alerts_.front().message);
  if (game_) {
    j["question"] = game_->gamePositionRun;
    j["score"] = game_->gameScore;
    j["seconds_left"] = game_->gameTime;
    j["open"] = game_->questionOpen();
    j["text"] = game_->bar.gameLabel;
    j["on_table"] = onTable_;
    j["markers"] = nlohmann::ordered_json::array();
    for (const auto& m : onScreen_)
      j["markers"].push_back(m.shown ? nlohmann::ordered_json{{"x", std::round(m.x)}, {"y", std::round(m.y)}}
                                     : nlohmann::ordered_json(nullptr));
  }
  return j;
}

void QuizWindow::draw(ImFont* labelFont) {
  for (auto& m : onScreen_) m.shown = false;
  if (!game_) return;
  followTable();
  if (game_->gameMode) {
    drawMarkers(labelFont);
    drawBar();
  }
  drawAlert();
}

void QuizWindow::followTable() {
  if (!onTable_) return;
  if (!ar_->tablePlaced()) {
    onTable_ = false;
    if (game_->gameMode) game_->stopGame();
    return;
  }
  const glm::mat4 model = ar_->miniatureModel();
  if (model == tableModel_) return;
  tableModel_ = model;
  game_->followMiniature();
}

void QuizWindow::drawMarkers(ImFont* labelFont) {
  auto* overlay = session_.overlay();
  if (!overlay) return;
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  for (int i = 0; i < flight::kQuizQuestions; ++i) {
    const auto s = static_cast<size_t>(i);
    onScreen_[s].shown = false;
    if (game_->markers[s].visibility <= 0) continue;
    float x = 0, y = 0;
    bool inFront = false;
    if (onTable_) {
      const auto at = ar_->projectArPoint({game_->target_ar_x[s], game_->target_ar_y[s], game_->target_ar_z[s]});
      if (!at) continue;  // behind the camera
      inFront = true;
      x = at->x;
      y = at->y;
    } else {
      inFront = overlay->projectPoint(game_->target_ar_x[s], game_->target_ar_y[s], game_->target_ar_z[s], x, y, true);
      if (!inFront)
        overlay->projectPoint(game_->target_ar_x[s], game_->target_ar_y[s], game_->target_ar_z[s], x, y, false);
    }
    const ImU32 colour = game_->showCorrectTarget ? IM_COL32(120, 255, 120, 255) : IM_COL32(255, 255, 255, 255);
    const ImVec2 screen = ImGui::GetMainViewport()->Size;
    if (!inFront || x < 0 || y < 0 || x > screen.x || y > screen.y) {
      drawEdgeHint(list, screen, x, y, !inFront, colour);
      continue;
    }
    const ImVec2 centre(x, y);
    onScreen_[s] = {true, x, y};
    list->AddCircle(centre, kMarkerRadius, colour, 24, 2.5f);
    list->AddCircleFilled(centre, kMarkerRadius * 0.35f, colour, 12);
    const std::string text = game_->markerText(i);
    if (!text.empty()) {
      ImFont* font = labelFont ? labelFont : ImGui::GetFont();
      const float size = labelFont ? labelFont->FontSize : ImGui::GetFontSize();
      const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, text.c_str());
      const ImVec2 at(x - extent.x / 2, y - kMarkerRadius - 4 - extent.y);
      list->AddRectFilled(ImVec2(at.x - 4, at.y - 2), ImVec2(at.x + extent.x + 4, at.y + extent.y + 2),
                          IM_COL32(0, 0, 0, 140), 4.0f);
      list->AddText(font, size, at, colour, text.c_str());
    }
  }
}

void QuizWindow::drawBar() {
  const auto& bar = game_->bar;
  if (!bar.visible) return;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImVec2 size = viewport->WorkSize;
  ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x + size.x / 2, viewport->WorkPos.y + size.y - kBarAboveBottom),
                          ImGuiCond_Always, ImVec2(0.5f, 1.0f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(kBarWidth, 0), ImVec2(kBarWidth, 400));
  if (ImGui::Begin("##quizbar", nullptr, kPanelFlags)) {
    if (bar.gameLabelShown) ImGui::TextWrapped("%s", bar.gameLabel.c_str());
    if (bar.continueLabelShown) {
      const auto& c = bar.continueColour;
      ImGui::TextColored(ImVec4(c.r, c.g, c.b, c.a), "%s", bar.continueLabel.c_str());
    }
    bool pressedContinue = false, pressedRetry = false, pressedStop = false;
    if (bar.continueButtonShown) {
      pressedContinue = ImGui::Button(platform::tr("continue").c_str());
      ImGui::SameLine();
    }
    if (bar.retryButtonShown) {
      pressedRetry = ImGui::Button(platform::tr("retry").c_str());
      ImGui::SameLine();
    }
    if (bar.stopButtonShown) pressedStop = ImGui::Button(platform::tr("stop").c_str());
    if (pressedContinue) game_->continueButtonPressed();
    if (pressedRetry) game_->retryButtonPressed();
    if (pressedStop) game_->stopButtonPressed();
  }
  ImGui::End();

  if (game_->gameMode && bar.scorePopupShown) {
    const double age = platform::RunLoop::main().now() - bar.scorePopupStart;
    const float grow = static_cast<float>(std::clamp(age / kPopupSeconds, 0.0, 1.0));
    const float fontSize = ImGui::GetFontSize() * (1.0f + 3.0f * grow);
    ImFont* font = ImGui::GetFont();
    const ImVec2 extent = font->CalcTextSizeA(fontSize, 1e9f, 0, bar.scorePopup.c_str());
    const ImVec2 at(viewport->WorkPos.x + (size.x - extent.x) / 2, viewport->WorkPos.y + size.y * 0.4f - extent.y / 2);
    const ImU32 colour = bar.scorePopup[0] == '+' ? IM_COL32(120, 255, 120, 255) : IM_COL32(255, 110, 90, 255);
    ImGui::GetForegroundDrawList()->AddText(font, fontSize, at, colour, bar.scorePopup.c_str());
  }
}

void QuizWindow::drawAlert() {
  if (alerts_.empty()) return;
  const Alert& alert = alerts_.front();
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(
      ImVec2(viewport->WorkPos.x + viewport->WorkSize.x / 2, viewport->WorkPos.y + viewport->WorkSize.y / 2),
      ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(280, 0), ImVec2(420, 400));
  bool ok = false;
  if (ImGui::Begin("##quizalert", nullptr, kPanelFlags)) {
    ImGui::TextUnformatted(alert.title.c_str());
    ImGui::Separator();
    ImGui::TextWrapped("%s", alert.message.c_str());
    ok = ImGui::Button(platform::tr("OK").c_str());
  }
  ImGui::End();
  if (ok) confirmAlert();
}

bool QuizWindow::confirmAlert() {
  if (alerts_.empty()) return false;
  auto onOk = std::move(alerts_.front().onOk);
  alerts_.pop_front();
  if (onOk) onOk();
  return true;
}

bool QuizWindow::click(float x, float y) {
  if (!active()) return false;
  for (int i = 0; i < flight::kQuizQuestions; ++i) {
    const auto& m = onScreen_[static_cast<size_t>(i)];
    const float dx = x - m.x, dy = y - m.y;
    if (m.shown && dx * dx + dy * dy <= kMarkerHitRadius * kMarkerHitRadius) return game_->markerTapped(i);
  }
  return false;
}

}  // namespace app
