#include "app/window/UserPlacesScreen.h"

#include <imgui.h>

#include <cstring>

#include "app/shell/TextLimit.h"
#include "net/ServiceRequests.h"
#include "platform/Localization.h"
#include "settings/Manager.h"

namespace app {

namespace {
using platform::tr;

constexpr ImGuiWindowFlags kScreenFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;

// Keeps a field's text within its width in the current font: a change that would need more is
// undone as a whole (a shorter text is always accepted).
int limitCallback(ImGuiInputTextCallbackData* data) {
  auto* limit = static_cast<UserPlacesScreen::FieldLimit*>(data->UserData);
  const std::string after(data->Buf, data->BufTextLen);
  const auto measure = [](const std::string& text) { return ImGui::CalcTextSize(text.c_str()).x; };
  if (acceptsTextChange(limit->before, after, limit->width, measure)) {
    limit->before = after;
    return 0;
  }
  data->DeleteChars(0, data->BufTextLen);
  data->InsertChars(0, limit->before.c_str());
  return 0;
}

std::string stateText(const std::string& action) {
  if (action == "OK") return tr("shared");
  if (action == "TO_DELETE") return tr("to delete");
  return tr("to share");
}
}  // namespace

UserPlacesScreen::UserPlacesScreen(net::UserTargetStore::PositionSource position) {
  auto& requests = net::ServiceRequests::shared();
  requests.checkNetworkConnection();
  auto& m = settings::Manager::sharedInstance();
  store_ = std::make_unique<net::UserTargetStore>(requests, net::UserTargetStore::Places{m.targetArray, m.targetPath},
                                                  std::move(position));
  store_->onAlert = [this](const net::UserTargetAlert& alert) { alerts_.push_back(alert); };
  store_->onActivity = [this](bool running) { busy_ = running; };
  store_->checkTargetToUpload();
}

UserPlacesScreen::~UserPlacesScreen() = default;

int UserPlacesScreen::placeCount() { return store_->count(); }

void UserPlacesScreen::openPanel(bool edit) {
  panelOpen_ = true;
  focusName_ = true;
  name_[0] = description_[0] = '\0';
  if (edit) {
    const auto& record = store_->targetArray()[static_cast<size_t>(store_->targetIndex)];
    std::snprintf(name_, sizeof name_, "%s", record["name"].stringValue().c_str());
    std::snprintf(description_, sizeof description_, "%s", record["description"].stringValue().c_str());
  }
  nameLimit_ = {kPlaceNameWidth, name_};
  descriptionLimit_ = {kPlaceDescriptionWidth, description_};
}

void UserPlacesScreen::dismissAlert() {
  const auto alert = alerts_.front();
  alerts_.pop_front();
  alertFrame_ = -1;
  if (alert.runsUploadAlertOK) {
    store_->uploadAlertOK();
    panelOpen_ = false;
  }
}

void UserPlacesScreen::escape() {
  if (!alerts_.empty())
    dismissAlert();
  else if (panelOpen_)
    panelOpen_ = false;
  else
    finished_ = true;
}

void UserPlacesScreen::draw(int width, int height) {
  drawList(width, height);
  if (panelOpen_) drawPanel(width, height);
  if (!alerts_.empty()) drawAlert(width, height);
}

void UserPlacesScreen::drawList(int width, int height) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(height)));
  ImGui::SetNextWindowBgAlpha(1.0f);
  ImGui::Begin("###userplaces", nullptr, kScreenFlags);
  const float left = (width - kListWidth) / 2;
  const bool free = alerts_.empty() && !panelOpen_;
  ImGui::SetCursorPos(ImVec2(left, kTop));
  if (ImGui::Button((tr("back") + "###placesback").c_str(), ImVec2(100, 36)) && free) finished_ = true;
  ImGui::SameLine();
  if (ImGui::Button((tr("add") + " (" + tr("was here") + ")###placesadd").c_str(), ImVec2(300, 36)) && free) {
    if (auto refusal = store_->addButtonPressed())
      alerts_.push_back(*refusal);
    else
      openPanel(false);
  }
  if (busy_) {
    ImGui::SameLine();
    ImGui::TextUnformatted("...");
  }
  ImGui::SetCursorPos(ImVec2(left, kTop + 56));
  ImGui::BeginChild("###placelist", ImVec2(kListWidth, height - kTop - 80), true);
  auto& list = store_->targetArray();
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& record = list[i];
    const std::string row = record["name"].stringValue() + "   [" + stateText(record[net::kActionKey].stringValue()) +
                            "]###place" + std::to_string(i);
    if (ImGui::Selectable(row.c_str(), false) && free && store_->selectTarget(static_cast<int>(i))) openPanel(true);
    ImGui::TextDisabled("%s", record["description"].stringValue().c_str());
  }
  ImGui::EndChild();
  ImGui::End();
}

void UserPlacesScreen::drawPanel(int width, int height) {
  ImGui::SetNextWindowPos(ImVec2(width / 2.0f, height / 2.0f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::Begin("###placepanel", nullptr, kPanelFlags);
  if (focusName_ && alerts_.empty()) {
    ImGui::SetKeyboardFocusHere();
    focusName_ = false;
  }
  ImGui::SetNextItemWidth(kPlaceNameWidth + 16);
  const bool nameReturn = ImGui::InputTextWithHint(
      "###placename", tr("place name").c_str(), name_, sizeof name_,
      ImGuiInputTextFlags_CallbackEdit | ImGuiInputTextFlags_EnterReturnsTrue, limitCallback, &nameLimit_);
  ImGui::SetNextItemWidth(kPlaceDescriptionWidth + 16);
  const bool descriptionReturn = ImGui::InputTextWithHint(
      "###placedescription", tr("place description").c_str(), description_, sizeof description_,
      ImGuiInputTextFlags_CallbackEdit | ImGuiInputTextFlags_EnterReturnsTrue, limitCallback, &descriptionLimit_);
  const bool validate = ImGui::Button((tr("validate") + "###placevalidate").c_str(), ImVec2(160, 0));
  bool remove = false;
  if (store_->editMode) {
    ImGui::SameLine();
    remove = ImGui::Button((tr("remove") + "###placeremove").c_str(), ImVec2(160, 0));
  }
  ImGui::SameLine();
  const bool back = ImGui::Button((tr("back") + "###placepanelback").c_str(), ImVec2(120, 0));
  ImGui::End();
  if (!alerts_.empty() || store_->requestInFlight) return;
  if (validate || nameReturn || descriptionReturn)
    store_->editTargetValidateButtonPressed(name_, description_);
  else if (remove)
    store_->editTargetRemoveButtonPressed();
  else if (back)
    panelOpen_ = false;
}

void UserPlacesScreen::drawAlert(int width, int height) {
  const auto& alert = alerts_.front();
  ImGui::SetNextWindowPos(ImVec2(width / 2.0f, height / 2.0f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(520, 0));
  ImGui::SetNextWindowFocus();
  ImGui::Begin("###placealert", nullptr, kPanelFlags);
  ImGui::TextUnformatted(alert.title.c_str());
  ImGui::Separator();
  ImGui::PushTextWrapPos(500);
  ImGui::TextUnformatted(alert.message.c_str());
  ImGui::PopTextWrapPos();
  if (alertFrame_ < 0) alertFrame_ = ImGui::GetFrameCount();
  const bool ok =
      ImGui::Button((tr("OK") + "###placeok").c_str(), ImVec2(120, 0)) ||
      (ImGui::GetFrameCount() > alertFrame_ && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false));
  ImGui::End();
  if (ok) dismissAlert();
}

}  // namespace app
