#pragma once
// Labels over the landscape: on every motion update the overlay picks the places around the
// distance of the terrain at the screen centre (auto focus), projects them with the renderer's
// camera matrices and lays them out as a fan of rotated texts, each pointing at its place with a
// hand sign. Also the focus cursor, the search arrow, the hit test of a touch, the tap on a
// label, the transient action label and the slide-in panels, all as data that a drawing layer
// (labels/LabelDrawing.h) or a test reads. UI-free: no GL, SDL or ImGui here.
//
// Use, once per motion update after the camera angles are written to the renderer:
//   overlay.setCamera(renderer.state());
//   overlay.autoFocus(viewState);
//   if (viewState.displayTarget) overlay.draw(viewState);
// then draw `overlay.widgets()` (and the cursor, arrow and action label); route a tap that is not
// a drag to `detectWhichLabelHasBeenTouched` and `targetButtonPressed`.
//
// Two layouts: the focus fan above (the default), and the skyline (labels/SkylineLayout.h), which
// names every notable place of the kind seen in the frame. With the skyline the label records
// hold the labelled places in the skyline's order, so a tap and the detail view read them as they
// read the fan's; search mode, the map, the quiz and the sky kinds keep the fan.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "labels/SkylineLayout.h"
#include "scene/CameraMatrices.h"
#include "scene/FrameState.h"

namespace places {
class NeighborSelection;
}
namespace info {
class PointInformation;
}

namespace labels {

// Screen position of a label record that is not on the screen.
inline constexpr float kOffScreen = 999999.0f;
// The hand signs written with the place's name.
inline constexpr const char* kHandLeft = "\xE2\x98\x9A";   // ☚, the label runs right of the place
inline constexpr const char* kHandRight = "\xE2\x98\x9B";  // ☛, the label runs left of the place

// Sizes of the labels and the drag sensitivities of the device class. The desktop counts as a
// tablet.
struct LabelMetrics {
  float labelGrowSize = 0.2f;
  float sizeTargetButton = 44;   // points
  float widthTargetLabel = 648;  // points
  float targetLabelFontSize = 30.6f;
  float sensibilityFactor = 1.2f, panSensibilityFactor = 1;

  static LabelMetrics forDevice(bool phoneIdiom, bool bigText);
};

// The panorama controller's values that one update reads; the motion handler fills it.
struct ViewState {
  float yaw = 0;            // radians clockwise from north
  float roll = 1.5707964f;  // radians from straight down (π/2 horizontal)
  float zoomScale = 1;
  int targetRefreshCount = 0;  // motion updates modulo 10: candidates rebuilt at 0
  bool displayTarget = true;   // labels are drawn
  bool ready = true;           // loading finished (and no map picker open)
  bool disableGesture = false;
  bool zooming = false;
  bool searchMode = false;
  bool mapOpen = false;
  bool view360 = false;
  bool quiz = false;
  bool useLight = true;  // the torch light follows the centre point
  bool calibrating = false;
};

// One label widget of the pool as drawn: the button at the place's point and the rotated text.
struct LabelWidget {
  int slot = 0;
  std::string name;
  std::string text;                      // "☚ name " or " name ☛"
  bool handFirst = true;                 // the hand leads the text (label runs right or up of the place)
  float x = kOffScreen, y = kOffScreen;  // the place's point, points from the top-left
  float angle = 0;                       // fan angle, radians on screen (y down): −π/2 points straight up
  float scale = 0;                       // size factor s (1 at the screen centre)
  float textWidth = 0;                   // width of `text` in the label font, points, unscaled
  float alpha = 0;                       // of the button and the label
  float buttonSize = 44;
  float labelWidth = 648, labelHeight = 44;  // the label's frame, unscaled
  // Label-local point (u along the frame from its left edge, v down from its top) to screen:
  // x' = m[0] u + m[2] v + m[4], y' = m[1] u + m[3] v + m[5].
  std::array<float, 6> transform{1, 0, 0, 1, 0, 0};

  std::array<float, 2> apply(float u, float v) const {
    return {transform[0] * u + transform[2] * v + transform[4], transform[1] * u + transform[3] * v + transform[5]};
  }
};

// The centre cursor: where it is drawn and how opaque the button and the image are.
struct FocusCursor {
  float x = 0, y = 0;  // centre, points
  float buttonAlpha = 0, imageAlpha = 1;
  float focusFactor = 0;  // the renderer's torch-light focus
};

struct SearchArrow {
  bool visible = false;
  float angle = 0;  // rotation, radians
};

// The transient one-line status text.
struct ActionLabel {
  std::string text;
  bool visible = false;
  float alpha = 0;
  double fadeStart = 0;  // the fade in or out began (run-loop seconds)
  bool fadingOut = false;
  double hideAt = -1;  // the hide timer fires (−1: none)
};

// A bottom or side panel that slides in and out in 0.15 s.
struct Panel {
  bool shown = false;
  bool animating = false;
  double animationStart = 0;
  float offset = 1;  // 0 in place … 1 moved out by its own size
};

enum class TapOutcome {
  kIgnored,      // gestures off, place too far outside search mode, or no slot
  kOpenDetail,   // open the detailed place view for the slot
  kReloadAlert,  // the place lies beyond the visibility distance: alert "move" / "reload off zone"
  kQuizAnswer,   // the quiz compares the slot's catalogue index
};
struct TapResult {
  TapOutcome outcome = TapOutcome::kIgnored;
  int slot = -1;
  int catalogueIndex = 0;
};

enum class LabelLayout { kFocus, kSkyline };
// "focus" or "skyline"; nothing for any other text.
std::optional<LabelLayout> labelLayoutFromName(std::string_view name);
const char* labelLayoutName(LabelLayout layout);

// The skyline's sizes for the label metrics of the device, on a view of width × height points.
SkylineMetrics skylineMetrics(const LabelMetrics& metrics, float width, float height);

class LabelOverlay {
 public:
  // Width in points of a text at a font size; the drawing layer installs the real font's.
  using MeasureText = std::function<float(const std::string& text, float fontSize)>;

  // Reads and writes the label records of `places` (the only copy of them) and the centre ray
  // of `point`.
  LabelOverlay(places::NeighborSelection& places, info::PointInformation& point, LabelMetrics metrics);

  // View size in points; sets the screen centre and `maxScreenDist`.
  void setScreenSize(float width, float height);
  // The renderer's frame state after the motion handler wrote the camera angles.
  void setCamera(const scene::FrameState& state);
  // `font` names the measure's font: installing the same one again (every frame) keeps the widths
  // the skyline measured with it.
  void setMeasureText(MeasureText measure, const void* font = nullptr);
  // Localised texts ("here" in the quiz, the action label's own texts); the catalogues by default.
  void setTranslate(std::function<std::string(const std::string&)> tr) { tr_ = std::move(tr); }
  // The torch light for a lit terrain point (elevation in metres, latitude, longitude); returns
  // the focus point relative to the observer (metres east, up, south). Without it the cursor
  // stays at the screen centre.
  using TorchLight = std::function<std::array<float, 3>(float elevation, float latitude, float longitude)>;
  void setTorchLight(TorchLight torch) { torch_ = std::move(torch); }

  // ---- per motion update ----------------------------------------------------------------------
  void autoFocus(const ViewState& state);
  // Projects label record `slot` to target_x, target_y (kOffScreen when behind the camera).
  void getTargetScreenCoordinates(int slot);
  // Lays out every slot (slot 0 and the arrow in search mode); nothing in the dynamic kind.
  void draw(const ViewState& state);
  void drawTarget(int slot);
  void drawArrows(const ViewState& state);
  void hideSearchArrow() { arrow_.visible = false; }
  void updateFocusCircleCoordinates();

  // ---- the layout --------------------------------------------------------------------------------
  void setLabelLayout(LabelLayout layout) { layout_ = layout; }
  LabelLayout labelLayout() const { return layout_; }
  // The last draw laid the labels out as a skyline.
  bool skylineShown() const { return skylineShown_; }
  const std::vector<SkylineLabel>& skylineLabels() const { return skyline_.labels(); }
  // Alpha of skyline label i, its tap fade included.
  float skylineAlpha(size_t i) const;
  const SkylineMetrics& skylineMetrics() const { return skylineMetrics_; }
  // The fan label's text on the view: the box around its turned text, points from the top-left.
  std::array<float, 4> textBox(const LabelWidget& widget) const;

  // ---- touches -----------------------------------------------------------------------------------
  // The slot whose label line passes nearest the touch (within a button width), or −1.
  int detectWhichLabelHasBeenTouched(float x, float y) const;
  TapResult targetButtonPressed(int slot, const ViewState& state);

  // ---- widgets -----------------------------------------------------------------------------------
  void setNullAlphaTargets(bool all);
  void cleanTargets();
  void showActionInformationLabel(const std::string& text, double now, const ViewState& state);
  void hideActionInformationLabel(double now, const ViewState& state);
  void showViewDefault(Panel& panel, double now);
  void hideViewDefault(Panel& panel, double now);
  // The functionality panel slides in from the right edge; out animated, or hides at once.
  void showFunctionalityView(double now) { showViewDefault(functionalityPanel, now); }
  void hideFunctionalityView(bool animated, double now);
  // Advances fades, timers and panel slides to `now` (run-loop seconds).
  void tick(double now, const ViewState& state);

  const std::vector<LabelWidget>& widgets() const { return widgets_; }
  const FocusCursor& focusCursor() const { return cursor_; }
  const SearchArrow& searchArrow() const { return arrow_; }
  const ActionLabel& actionLabel() const { return action_; }
  Panel bottomPanel, functionalityPanel;
  const LabelMetrics& metrics() const { return metrics_; }
  const scene::CameraMatrices& camera() const { return camera_; }
  // The dynamic kind's bottom panel title (centre point and view direction), set by autoFocus.
  const std::string& dynamicTitle() const { return dynamicTitle_; }
  // Writes the torch-light focus factor of the last update into the renderer's frame state.
  void applyToRenderer(scene::FrameState& state) const { state.focusFactor = cursor_.focusFactor; }

  // Projects a direction point (metres east, up, south of the observer) to points on the view;
  // false when it lies behind the camera or gives no number.
  bool projectPoint(float east, float up, float south, float& x, float& y, bool inFrontTest = true) const;

  // ---- focus state (read by the point information and the detail view) -------------------------
  float distanceToTarget = -1, oldDistanceToTarget = -1;
  float focusFOV = 0;
  int targetDistanceIndex = 0, oldTargetDistanceIndex = 0, starElevationIndex = 0;
  float lightFocusX = 0, lightFocusY = 0, lightFocusZ = 0;
  float screenWidth = 0, screenHeight = 0, screenWidthCenter = 0, screenHeightCenter = 0, maxScreenDist = 0;
  int targetAnimationAlphaIndex = -1;
  float visibilityDistance = 0;
  float my_altitude = 0;  // eye altitude, metres (for the centre point's height)

 private:
  places::NeighborSelection& places_;
  info::PointInformation& point_;
  LabelMetrics metrics_;
  scene::CameraMatrices camera_{};
  MeasureText measure_;
  std::function<std::string(const std::string&)> tr_;
  TorchLight torch_;
  std::string dynamicTitle_;
  double tapAnimationStart_ = -1;
  float tapAnimationAlpha_ = 0;
  void fillFrom(int index);
  void focusCentre(const ViewState& state);
  float focusWindow(const ViewState& state);
  void fillLabels(const ViewState& state, float margin);
  void dynamicPanelTitle(const ViewState& state);
  bool skylineApplies(const ViewState& state) const;
  void layoutSkyline(const ViewState& state);
  int recordCount() const;
  std::string tr(const std::string& key) const;
  std::vector<LabelWidget> widgets_;
  FocusCursor cursor_;
  SearchArrow arrow_;
  ActionLabel action_;
  float zoomScale_ = 1;
  LabelLayout layout_ = LabelLayout::kFocus;
  SkylineLayout skyline_;
  SkylineMetrics skylineMetrics_;
  bool skylineShown_ = false;
  int skylineKind_ = -1;                      // the kind the skyline last laid out
  std::vector<SkylineCandidate> candidates_;  // this frame's, and the neighbour entry of each
  std::vector<int> candidateEntries_;
  float cullAngle_ = 3.2f;  // half the view's diagonal field and a margin, radians
  float tapPhase_ = 1;      // the tapped label's fade
  const void* measureFont_ = nullptr;
};

// Fan angle of slot `i` among `n` labels: −π/2 + (2i − (n − 1)) × 10°.
float fanAngle(int slot, int count);
// Size factor of a label at (x, y): 1 at the centre, 0 at maxScreenDist.
float labelScale(float x, float y, float centreX, float centreY, float zoomScale, float growSize, float maxScreenDist);
// Alpha of a label: visibility − 0.3 for the largest size classes (≥ 7).
float labelAlpha(float visibility, float size);

}  // namespace labels
