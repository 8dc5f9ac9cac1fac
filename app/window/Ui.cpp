#include "app/window/Ui.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/Fonts.h"

namespace app::ui {

namespace {

float g_scale = 1;

// What the frame laid out: the texts with their boxes, and the widgets that take the focus in the
// order they were drawn.
struct TextEntry {
  std::string text, window;
  ImRect box, frame;
};
struct Focusable {
  ImGuiID id = 0;
  ImGuiWindow* root = nullptr;
  std::string name;
  ImRect box;
};
struct FrameRecord {
  std::vector<TextEntry> texts;
  std::vector<Focusable> focusables;
};
FrameRecord g_current, g_last;
ImGuiID g_pendingFocus = 0;  // the widget the focus ring moves to this frame
bool g_focusNext = false;    // the next widget drawn takes the focus
bool g_returnWasDown = false, g_returnPressed = false;

// Return pressed this frame on the widget just drawn: it has the visible focus in the focused window.
bool returnPressesItem() {
  ImGuiContext& g = *GImGui;
  const ImGuiWindow* window = g.CurrentWindow;
  if (!g_returnPressed || g.NavDisableHighlight || g.NavId == 0 || g.NavId != g.LastItemData.ID || !g.NavWindow ||
      !window || g.NavWindow->RootWindow != window->RootWindow)
    return false;
  g_returnPressed = false;
  return true;
}

constexpr const char* kFontFamily = "DejaVu Sans";
constexpr const char* kFontFallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Latin with its supplements and extension A (œ, ł), punctuation (dashes, quotes, no-break
// spaces), arrows, mathematical signs and the circled marker of the quiz.
const ImWchar kGlyphRanges[] = {0x0020, 0x017F, 0x2000, 0x206F, 0x2190, 0x21FF, 0x2200, 0x22FF, 0x2980, 0x29FF, 0};

std::string windowName(const ImGuiWindow* window) {
  if (!window) return "";
  std::string name = window->RootWindow ? window->RootWindow->Name : window->Name;
  const auto hashes = name.find("###");
  if (hashes != std::string::npos) name = name.substr(hashes + 3);
  while (!name.empty() && name[0] == '#') name.erase(0, 1);
  return name;
}

void record(const std::string& text, const ImRect& box, const ImRect& frame) {
  if (text.empty()) return;
  g_current.texts.push_back({text, windowName(ImGui::GetCurrentWindowRead()), box, frame});
}

// The box a label takes inside a frame, aligned as Dear ImGui aligns it (RenderTextClipped).
ImRect alignedBox(const ImRect& inner, ImVec2 size, ImVec2 align) {
  ImVec2 at = inner.Min;
  if (align.x > 0) at.x = std::max(at.x, at.x + (inner.GetWidth() - size.x) * align.x);
  if (align.y > 0) at.y = std::max(at.y, at.y + (inner.GetHeight() - size.y) * align.y);
  return ImRect(at, ImVec2(at.x + size.x, at.y + size.y));
}

// The widget just drawn joins the focus ring; it takes the focus when the ring moves to it.
void focusable(std::string name) {
  std::replace(name.begin(), name.end(), ' ', '_');  // one word, as a script names it
  ImGuiContext& g = *GImGui;
  const ImGuiID id = g.LastItemData.ID;
  ImGuiWindow* window = g.CurrentWindow;
  g_current.focusables.push_back({id, window ? window->RootWindow : nullptr, name, g.LastItemData.Rect});
  if (g_focusNext || (g_pendingFocus != 0 && g_pendingFocus == id)) {
    ImGui::SetFocusID(id, window);
    g.NavDisableHighlight = false;
    g.NavDisableMouseHover = true;
    ImGui::SetScrollHereY(0.5f);
    g_pendingFocus = 0;
    g_focusNext = false;
  }
}

std::optional<std::filesystem::path> findInterfaceFont() {
  return platform::findFont("DejaVu Sans:style=Book", kFontFamily, kFontFallback);
}

}  // namespace

// ---- scale ----------------------------------------------------------------------------------------

float scaleFromEnvironment(float displayDpi) {
  auto clamp = [](float s) { return std::clamp(s, 1.0f, 3.0f); };
  if (const char* chosen = std::getenv("PANORAMA_UI_SCALE"); chosen && *chosen) {
    const float s = std::strtof(chosen, nullptr);
    if (std::isfinite(s) && s > 0) return clamp(s);
  }
  if (const char* gdk = std::getenv("GDK_SCALE"); gdk && *gdk) {
    const float s = std::strtof(gdk, nullptr);
    if (std::isfinite(s) && s > 0) return clamp(s);
  }
  if (!(displayDpi > 0) || !std::isfinite(displayDpi)) return 1;
  return clamp(std::round(displayDpi / 96.0f * 4) / 4);
}

void setScale(float s) { g_scale = std::isfinite(s) && s > 0 ? s : 1; }
float scale() { return g_scale; }

// ---- look -----------------------------------------------------------------------------------------

void applyTheme() {
  ImGuiStyle style;
  ImGui::StyleColorsDark(&style);
  style.WindowRounding = 8;
  style.ChildRounding = 6;
  style.FrameRounding = 6;
  style.PopupRounding = 6;
  style.GrabRounding = 6;
  style.ScrollbarRounding = 6;
  style.WindowPadding = ImVec2(16, 14);
  style.FramePadding = ImVec2(10, 7);
  style.ItemSpacing = ImVec2(10, 8);
  style.ItemInnerSpacing = ImVec2(8, 6);
  style.ScrollbarSize = 16;
  style.WindowBorderSize = 0;
  ImVec4* c = style.Colors;
  c[ImGuiCol_WindowBg] = ImVec4(0.07f, 0.09f, 0.13f, 1);
  c[ImGuiCol_ChildBg] = ImVec4(0.10f, 0.12f, 0.17f, 1);
  c[ImGuiCol_PopupBg] = ImVec4(0.10f, 0.12f, 0.17f, 0.98f);
  c[ImGuiCol_Button] = ImVec4(0.18f, 0.27f, 0.40f, 1);
  c[ImGuiCol_ButtonHovered] = ImVec4(0.25f, 0.38f, 0.56f, 1);
  c[ImGuiCol_ButtonActive] = ImVec4(0.20f, 0.50f, 0.85f, 1);
  c[ImGuiCol_Header] = ImVec4(0.18f, 0.27f, 0.40f, 1);
  c[ImGuiCol_HeaderHovered] = ImVec4(0.25f, 0.38f, 0.56f, 1);
  c[ImGuiCol_HeaderActive] = ImVec4(0.20f, 0.50f, 0.85f, 1);
  c[ImGuiCol_FrameBg] = ImVec4(0.14f, 0.17f, 0.24f, 1);
  c[ImGuiCol_NavHighlight] = ImVec4(1.0f, 0.78f, 0.25f, 1);  // the keyboard's focus, seen on any colour
  c[ImGuiCol_Text] = ImVec4(0.95f, 0.96f, 0.98f, 1);
  c[ImGuiCol_TextDisabled] = ImVec4(0.62f, 0.66f, 0.72f, 1);
  style.ScaleAllSizes(g_scale);
  ImGui::GetStyle() = style;
}

ImFont* addInterfaceFont(float pixelSize, std::string& error) {
  const auto path = findInterfaceFont();
  if (!path) {
    error = "the interface font DejaVu Sans was not found: install the Debian package fonts-dejavu-core";
    return nullptr;
  }
  ImFontConfig config;
  config.OversampleH = 2;
  ImFont* font = ImGui::GetIO().Fonts->AddFontFromFileTTF(path->c_str(), pixelSize, &config, kGlyphRanges);
  if (!font) error = "the interface font " + path->string() + " could not be read";
  return font;
}

// ---- the frame ------------------------------------------------------------------------------------

void beforeFrame(int tabStep) {
  ImGuiIO& io = ImGui::GetIO();
  ImGuiContext& g = *GImGui;
  // Tab is the focus ring's, over every widget (Dear ImGui's own Tab visits text fields only).
  if (io.KeyMap[ImGuiKey_Tab] >= 0) io.KeysDown[io.KeyMap[ImGuiKey_Tab]] = false;
  if (tabStep != 0 && !g_last.focusables.empty()) {
    // The ring of the window in front: the focused one, else the one drawn last.
    ImGuiWindow* root = g.NavWindow ? g.NavWindow->RootWindow : g_last.focusables.back().root;
    std::vector<const Focusable*> ring;
    for (const auto& f : g_last.focusables)
      if (f.root == root) ring.push_back(&f);
    if (ring.empty())
      for (const auto& f : g_last.focusables) ring.push_back(&f);
    const ImGuiID current = g.ActiveId ? g.ActiveId : g.NavId;
    int at = -1;
    for (size_t i = 0; i < ring.size(); ++i)
      if (ring[i]->id == current) at = static_cast<int>(i);
    const int n = static_cast<int>(ring.size());
    const int next = at < 0 ? (tabStep > 0 ? 0 : n - 1) : ((at + tabStep) % n + n) % n;
    g_pendingFocus = ring[static_cast<size_t>(next)]->id;
    if (g.ActiveId && g.ActiveId != g_pendingFocus) ImGui::ClearActiveID();  // a text field lets go
  }
  // A new press of Return presses the focused button, as Space does (outside text fields, where it
  // is theirs); a Return held since an earlier frame (the one that opened a dialog) does not.
  // Dear ImGui's own Return is its text fields' only.
  const int enter = io.KeyMap[ImGuiKey_Enter], keypadEnter = io.KeyMap[ImGuiKey_KeyPadEnter];
  const bool returnDown = (enter >= 0 && io.KeysDown[enter]) || (keypadEnter >= 0 && io.KeysDown[keypadEnter]);
  g_returnPressed = returnDown && !g_returnWasDown && !io.WantTextInput;
  g_returnWasDown = returnDown;
  g_current = {};
}

void afterFrame() {
  g_last = std::move(g_current);
  g_current = {};
}

nlohmann::ordered_json textsState() {
  auto texts = nlohmann::ordered_json::array();
  auto box = [](const ImRect& r) {
    return nlohmann::ordered_json::array({std::round(r.Min.x * 10) / 10, std::round(r.Min.y * 10) / 10,
                                          std::round(r.GetWidth() * 10) / 10, std::round(r.GetHeight() * 10) / 10});
  };
  for (const auto& t : g_last.texts)
    texts.push_back({{"text", t.text}, {"window", t.window}, {"box", box(t.box)}, {"widget", box(t.frame)}});
  return texts;
}

std::string focusedWidget() {
  ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g || g->NavDisableHighlight) return "";
  const ImGuiID id = g->ActiveId ? g->ActiveId : g->NavId;
  for (const auto& f : g_last.focusables)
    if (f.id == id) return f.name;
  return "";
}

std::optional<ImVec2> widgetCentre(const std::string& id) {
  // The last one drawn with that id: a dialog's widget is drawn after the screen beneath it.
  for (auto it = g_last.focusables.rbegin(); it != g_last.focusables.rend(); ++it)
    if (it->name == id) return it->box.GetCenter();
  return std::nullopt;
}

void recordText(const std::string& text, const ImVec4& box, const ImVec4& frame, const char* window) {
  if (text.empty()) return;
  g_current.texts.push_back({text, window, ImRect(box.x, box.y, box.x + box.z, box.y + box.w),
                             ImRect(frame.x, frame.y, frame.x + frame.z, frame.y + frame.w)});
}

// ---- dialogs --------------------------------------------------------------------------------------

void beginDialog(const char* id, float width, int screenWidth, int screenHeight) {
  ImGui::SetNextWindowPos(ImVec2(screenWidth / 2.0f, screenHeight / 2.0f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(std::min(px(width), screenWidth - px(40)), 0));
  ImGui::SetNextWindowFocus();
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.15f, 0.19f, 0.27f, 0.98f));
  ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.45f, 0.55f, 0.70f, 1));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, std::max(1.0f, px(1)));
  ImGui::Begin(id, nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_AlwaysAutoResize);
  if (ImGui::IsWindowAppearing()) focusNext();
}

void endDialog() {
  ImGui::End();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(2);
}

// ---- widgets --------------------------------------------------------------------------------------

float buttonWidth(const std::string& label) {
  return ImGui::CalcTextSize(label.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x;
}

bool button(const std::string& label, const std::string& id, ImVec2 size) {
  const std::string full = label + "###" + id;
  const bool pressed = ImGui::Button(full.c_str(), size) || returnPressesItem();
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImRect bb(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  const ImRect inner(ImVec2(bb.Min.x + style.FramePadding.x, bb.Min.y + style.FramePadding.y),
                     ImVec2(bb.Max.x - style.FramePadding.x, bb.Max.y - style.FramePadding.y));
  record(label, alignedBox(inner, ImGui::CalcTextSize(label.c_str()), style.ButtonTextAlign), inner);
  focusable(id);
  return pressed;
}

bool toggleButton(const std::string& label, const std::string& id, bool on, ImVec2 size) {
  if (on) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
  const bool pressed = button(label, id, size);
  if (on) ImGui::PopStyleColor();
  return pressed;
}

namespace {
void recordItemText(const std::string& shown) {
  const ImRect box(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  const ImGuiWindow* window = ImGui::GetCurrentWindowRead();
  record(shown, box, window ? window->ClipRect : box);
}
}  // namespace

void text(const std::string& s) {
  ImGui::TextUnformatted(s.c_str());
  recordItemText(s);
}

void textDisabled(const std::string& s) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  text(s);
  ImGui::PopStyleColor();
}

void textColoured(const ImVec4& colour, const std::string& s) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  text(s);
  ImGui::PopStyleColor();
}

void textWrapped(const std::string& s, float wrapWidth) {
  ImGui::PushTextWrapPos(wrapWidth > 0 ? ImGui::GetCursorPosX() + wrapWidth : 0.0f);
  ImGui::TextUnformatted(s.c_str());
  ImGui::PopTextWrapPos();
  recordItemText(s);
}

void textCentred(const std::string& s) {
  const float width = ImGui::CalcTextSize(s.c_str()).x;
  ImGui::SetCursorPosX(std::max(ImGui::GetStyle().WindowPadding.x, (ImGui::GetWindowWidth() - width) / 2));
  text(s);
}

bool selectable(const std::string& label, const std::string& id, bool selected) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const bool pressed = ImGui::Selectable((label + "###" + id).c_str(), selected) || returnPressesItem();
  const ImVec2 size = ImGui::CalcTextSize(label.c_str());
  const ImRect bb(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  ImRect frame = bb;
  if (const ImGuiWindow* window = ImGui::GetCurrentWindowRead()) frame.ClipWithFull(window->ClipRect);
  record(label, ImRect(at, ImVec2(at.x + size.x, at.y + size.y)), frame);
  focusable(id);
  return pressed;
}

bool inputText(const std::string& id, const std::string& hint, char* buffer, size_t size, ImGuiInputTextFlags flags,
               ImGuiInputTextCallback callback, void* user) {
  const std::string label = "###" + id;
  const ImGuiID widget = ImGui::GetID(label.c_str());
  if (g_focusNext || (g_pendingFocus != 0 && g_pendingFocus == widget)) {
    ImGui::SetKeyboardFocusHere();
    GImGui->NavDisableHighlight = false;
    g_pendingFocus = 0;
    g_focusNext = false;
  }
  const bool entered = ImGui::InputTextWithHint(label.c_str(), hint.c_str(), buffer, size, flags, callback, user);
  if (buffer[0] == '\0') {
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImRect bb(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    const ImRect inner(ImVec2(bb.Min.x + style.FramePadding.x, bb.Min.y + style.FramePadding.y),
                       ImVec2(bb.Max.x - style.FramePadding.x, bb.Max.y - style.FramePadding.y));
    record(hint, alignedBox(inner, ImGui::CalcTextSize(hint.c_str()), ImVec2(0, 0)), inner);
  }
  g_current.focusables.push_back({widget, ImGui::GetCurrentWindowRead()->RootWindow, id,
                                  ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax())});
  return entered;
}

void focusNext() { g_focusNext = true; }

}  // namespace app::ui
