#pragma once
// The window's interface toolkit over Dear ImGui: the scale (the display's scale factor), the
// theme and the proportional interface font, and the widgets every screen draws with. Each widget
// records the text it shows with the text's box and its widget's box, so that the window's state
// line can tell whether a text fits its widget (nothing clipped) and whether texts overlap; the
// widgets form the keyboard's focus ring (Tab, Shift+Tab), and Return presses the focused button.
#include <imgui.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace app::ui {

// ---- scale ----------------------------------------------------------------------------------------
// The interface's scale: 1 on an ordinary display, 2 on a HiDPI one (PANORAMA_UI_SCALE, GDK_SCALE,
// else the display's dots per inch over 96, in quarter steps from 1 to 3).
float scaleFromEnvironment(float displayDpi);
void setScale(float scale);
float scale();
// Points of the layout at the scale.
inline float px(float points) { return points * scale(); }

// ---- look -----------------------------------------------------------------------------------------
// The theme (colours, rounding, spacing and the focus frame) at the scale.
void applyTheme();
// The interface font (DejaVu Sans, found through fontconfig) at `pixelSize`, with the Latin letters,
// punctuation and arrows the catalogues use; null (and `error`) when it cannot be read.
ImFont* addInterfaceFont(float pixelSize, std::string& error);
// The interface font's size in points at scale 1.
constexpr float kFontPoints = 17;

// ---- the frame's texts and widgets ------------------------------------------------------------------
// Called by the window around each Dear ImGui frame: before NewFrame (the focus ring's step and
// Return as the focused button's press; `tabStep` is +1, -1 or 0), and after EndFrame.
void beforeFrame(int tabStep);
void afterFrame();
// The texts laid out by the last frame: each with its box and its widget's (or window's) box, in
// points from the window's top-left, and the window it lies in.
nlohmann::ordered_json textsState();
// The widget with the keyboard focus (its id), or "" when none has it.
std::string focusedWidget();
// The centre of the widget `id` as the last frame laid it out (points), if it was drawn.
std::optional<ImVec2> widgetCentre(const std::string& id);
// Records a text drawn straight into a draw list at `box`, inside the frame `frame`.
void recordText(const std::string& text, const ImVec4& box, const ImVec4& frame, const char* window);

// ---- dialogs --------------------------------------------------------------------------------------
// A dialog centred over a screen of width × height points, at most `width` points wide (less on a
// narrow window), with its own lighter backing and a frame; it takes the keyboard's focus.
// Every beginDialog is closed by endDialog.
void beginDialog(const char* id, float width, int screenWidth, int screenHeight);
void endDialog();

// ---- widgets --------------------------------------------------------------------------------------
// A button with `label` (the text shown) and a stable `id`; `size` 0 means the text's own size.
bool button(const std::string& label, const std::string& id, ImVec2 size = ImVec2(0, 0));
// A button drawn as selected (a segment of a segmented control that is on).
bool toggleButton(const std::string& label, const std::string& id, bool on, ImVec2 size = ImVec2(0, 0));
// Text on one line, and text wrapped at the window's right edge (or at `wrapWidth` points from the
// cursor when given).
void text(const std::string& text);
void textDisabled(const std::string& text);
void textColoured(const ImVec4& colour, const std::string& text);
void textWrapped(const std::string& text, float wrapWidth = 0);
// One line centred in the current window at its y.
void textCentred(const std::string& text);
bool selectable(const std::string& label, const std::string& id, bool selected = false);
// A one-line text field; true when Return was pressed in it (with EnterReturnsTrue).
bool inputText(const std::string& id, const std::string& hint, char* buffer, size_t size, ImGuiInputTextFlags flags = 0,
               ImGuiInputTextCallback callback = nullptr, void* user = nullptr);
// Puts the keyboard focus on the next widget drawn (the first of a screen that opens).
void focusNext();
// The width `label` needs as a button's text (its text and the frame's padding).
float buttonWidth(const std::string& label);

}  // namespace app::ui
