#include "app/window/QuizUi.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/window/PanoramaSession.h"
#include "engine/PanoramaContent.h"
#include "platform/Localization.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"

namespace app {

namespace {
constexpr float kMarkerRadius = 11.0f;   // points
constexpr float kMarkerHitRadius = 20.0f;
constexpr float kBarWidth = 620.0f;
constexpr double kPopupSeconds = 2.0;  // the score pop-up grows to full size over this time
constexpr ImGuiWindowFlags kPanelFlags =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;
}  // namespace

QuizWindow::QuizWindow(PanoramaSession& session) : session_(session), miniature_(glm::mat4(1.0f)) {}

QuizWindow::~QuizWindow() = default;

void QuizWindow::start() {
  auto& controller = session_.controller();
  auto* content = controller.content();
  if (!content || !content->places() || !controller.heightMap() || active()) return;
  link_.reset();
  game_ = std::make_unique<flight::QuizGame>(platform::RunLoop::main(), miniature_);
  connectQuizToPlaces(*game_, *content->places(), *controller.heightMap(), controller.heightMap()->myAltitude());
  game_->nearestCity = controller.nearestCity;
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
  link_ = std::make_unique<QuizScoreLink>(*game_);
  game_->gameButtonPressed();
}

void QuizWindow::draw(ImFont* labelFont) {
  if (!game_) return;
  if (game_->gameMode) {
    drawMarkers(labelFont);
    drawBar();
  }
  drawAlert();
}

void QuizWindow::drawMarkers(ImFont* labelFont) {
  auto* overlay = session_.overlay();
  if (!overlay) return;
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  const ImGuiIO& io = ImGui::GetIO();
  const bool click = ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !io.WantCaptureMouse;
  for (int i = 0; i < flight::kQuizQuestions; ++i) {
    const auto s = static_cast<size_t>(i);
    if (game_->markers[s].visibility <= 0) continue;
    float x = 0, y = 0;
    if (!overlay->projectPoint(game_->target_ar_x[s], game_->target_ar_y[s], game_->target_ar_z[s], x, y)) continue;
    const ImVec2 centre(x, y);
    const ImU32 colour = game_->showCorrectTarget ? IM_COL32(120, 255, 120, 255) : IM_COL32(255, 255, 255, 255);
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
    const float dx = io.MousePos.x - x, dy = io.MousePos.y - y;
    if (click && dx * dx + dy * dy <= kMarkerHitRadius * kMarkerHitRadius) game_->markerTapped(i);
  }
}

void QuizWindow::drawBar() {
  const auto& bar = game_->bar;
  if (!bar.visible) return;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImVec2 size = viewport->WorkSize;
  ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x + size.x / 2, viewport->WorkPos.y + size.y - 12), ImGuiCond_Always,
                          ImVec2(0.5f, 1.0f));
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
  ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x + viewport->WorkSize.x / 2,
                                 viewport->WorkPos.y + viewport->WorkSize.y / 2),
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
  if (!ok) return;
  auto onOk = std::move(alerts_.front().onOk);
  alerts_.pop_front();
  if (onOk) onOk();
}

}  // namespace app
