#pragma once
// Draws the label overlay with Dear ImGui draw lists: each fan label's text is laid out at the
// label's font size and its vertices are turned by the label's transform (ImGui has no rotated
// text); the place's button as a ring, the centre cursor as a circle with a dot, the search arrow
// and the action label; the skyline's labels as text over a shadow with a leader line down to a
// dot on the summit. Works in the window and on any current GL context (headless snapshots)
// through ImGui's OpenGL3 backend.
#include <filesystem>
#include <optional>
#include <string>

struct ImDrawList;
struct ImFont;

namespace labels {

class LabelOverlay;

// The label font file: fontconfig's match for the DejaVu sans face, else the fixed Debian path.
// Returns nothing when neither exists; `error` then says what to install.
std::optional<std::filesystem::path> findLabelFont(std::string& error);

// Loads the label font into the current ImGui context's atlas at `pixelSize` (with the hand
// signs); returns null and sets `error` when the font is missing. Call it before the renderer
// backend makes its font texture (before the first ImGui_ImplOpenGL3_NewFrame), or make that
// texture again afterwards (ImGui_ImplOpenGL3_DestroyFontsTexture, ImGui_ImplOpenGL3_CreateFontsTexture).
ImFont* loadLabelFont(float pixelSize, std::string& error);

// Installs the font's measure in the overlay (text widths for the layout and the hit test); again
// with the same font, nothing.
void useFontForLayout(LabelOverlay& overlay, ImFont* font);

// Draws the overlay's labels, cursor, arrow and action label into `list`.
void drawLabelOverlay(ImDrawList* list, ImFont* font, const LabelOverlay& overlay);

}  // namespace labels
