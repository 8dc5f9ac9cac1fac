#include "labels/LabelOverlay.h"

#include <algorithm>
#include <cmath>

#include "info/PointInformation.h"
#include "places/CatalogueRecord.h"
#include "places/NeighborSelection.h"
#include "platform/Localization.h"
#include "platform/Math.h"

namespace labels {

namespace {

constexpr float kDegrees = 180.0f / math::kPiF;
constexpr float kTenDegrees = 0.17453292f;
constexpr float kArrowTolerance = 0.034906585f;  // 2°
constexpr double kFade = 0.15;                   // action label and panels, seconds
constexpr double kTapFade = 0.2;                 // a tapped label fades out and back, each way
constexpr double kActionLabelShown = 2.0;

constexpr int kStarKind = 3, kConstellationKind = 4, kUserKind = 5, kCityAllKind = 1, kDynamicKind = 9;

// Rough width of a text without a font: 0.55 em per character (UTF-8 lead bytes counted).
float approximateWidth(const std::string& text, float fontSize) {
  int characters = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++characters;
  return 0.55f * fontSize * static_cast<float>(characters);
}

void multiply(const float* m, const float in[4], float out[4]) {
  for (int r = 0; r < 4; ++r) out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
}

}  // namespace

std::optional<LabelLayout> labelLayoutFromName(std::string_view name) {
  if (name == "focus") return LabelLayout::kFocus;
  if (name == "skyline") return LabelLayout::kSkyline;
  return std::nullopt;
}

const char* labelLayoutName(LabelLayout layout) { return layout == LabelLayout::kSkyline ? "skyline" : "focus"; }

SkylineMetrics skylineMetrics(const LabelMetrics& metrics, float width, float height) {
  // Smaller than the fan's text (many labels share the frame), never below 13 points.
  SkylineMetrics m;
  m.width = width;
  m.height = height;
  m.fontSize = std::max(13.0f, 0.6f * metrics.targetLabelFontSize);
  m.lineHeight = std::round(1.3f * m.fontSize);
  m.padding = std::round(0.3f * m.fontSize);
  m.rowGap = std::round(0.15f * m.fontSize);
  m.leaderMin = std::round(0.7f * m.fontSize);
  return m;
}

LabelMetrics LabelMetrics::forDevice(bool phoneIdiom, bool bigText) {
  LabelMetrics m;
  const float phoneFont = bigText ? 22.0f : 18.0f;
  if (phoneIdiom) {
    m.labelGrowSize = 0.4f;
    m.sizeTargetButton = 22;
    m.widthTargetLabel = 360;
    m.targetLabelFontSize = phoneFont;
    m.sensibilityFactor = 0.95f;
    m.panSensibilityFactor = 2;
  } else {
    m.labelGrowSize = 0.2f;
    m.sizeTargetButton = 44;
    m.widthTargetLabel = 648;
    m.targetLabelFontSize = 1.7f * phoneFont;
    m.sensibilityFactor = 1.2f;
    m.panSensibilityFactor = 1;
  }
  return m;
}

float fanAngle(int slot, int count) {
  return -math::kHalfPiF + static_cast<float>(2 * slot - (count - 1)) * kTenDegrees;
}

float labelScale(float x, float y, float centreX, float centreY, float zoomScale, float growSize, float maxScreenDist) {
  const float zoom = (11 - std::min(1.5f * zoomScale, 10.0f)) / 10;
  const float q = ((x - centreX) * (x - centreX) * 0.8f + (y - centreY) * (y - centreY) * 0.2f) * zoom * zoom;
  return (maxScreenDist - std::pow(q, growSize)) / maxScreenDist;
}

float labelAlpha(float visibility, float size) {
  const float k = std::floor(std::min(size, 7.0f) / 7.0f) * 0.3f;
  return visibility - k;
}

LabelOverlay::LabelOverlay(places::NeighborSelection& places, info::PointInformation& point, LabelMetrics metrics)
    : places_(places), point_(point), metrics_(metrics) {
  places_.hooks.getTargetScreenCoordinates = [this](int slot) { getTargetScreenCoordinates(slot); };
  scene::FrameState neutral;
  camera_ = scene::computeCameraMatrices(neutral);
}

void LabelOverlay::setScreenSize(float width, float height) {
  screenWidth = width;
  screenHeight = height;
  screenWidthCenter = std::floor(width) / 2;
  screenHeightCenter = std::floor(height) / 2;
  maxScreenDist =
      std::pow(screenWidthCenter * screenWidthCenter + screenHeightCenter * screenHeightCenter, metrics_.labelGrowSize);
  cursor_.x = screenWidthCenter;
  cursor_.y = screenHeightCenter;
}

void LabelOverlay::setCamera(const scene::FrameState& state) {
  camera_ = scene::computeCameraMatrices(state);
  // The azimuths the frame can show: half its diagonal, widened by the tilt of the view (looking
  // up or down, a frame spans more azimuth); near the zenith or nadir, all.
  const float halfDiagonal = std::atan(std::hypot(std::tan(state.fovx / 2), std::tan(state.fovy / 2)));
  const float tilt = std::fabs(state.roll) + halfDiagonal;
  cullAngle_ = tilt < 1.3f ? std::atan(std::tan(halfDiagonal) / std::cos(tilt)) + 0.05f : 4.0f;
}

void LabelOverlay::setMeasureText(MeasureText measure, const void* font) {
  if (font && font == measureFont_) return;
  measureFont_ = font;
  measure_ = std::move(measure);
  if (!measure_) {
    skyline_.setMeasureText(nullptr);
    return;
  }
  skyline_.setMeasureText(
      [this](std::string_view text, float fontSize) { return measure_(std::string(text), fontSize); });
}

bool LabelOverlay::projectPoint(float east, float up, float south, float& x, float& y, bool inFrontTest) const {
  const float p[4] = {east, up, south, 1};
  float eye[4], clip[4];
  multiply(camera_.originModelView, p, eye);
  multiply(camera_.projection, eye, clip);
  if (inFrontTest && !(clip[3] > 0)) return false;
  x = screenWidth / 2 + clip[0] / clip[3] * screenWidth / 2;
  y = screenHeight / 2 - clip[1] / clip[3] * screenHeight / 2;
  return !std::isnan(x) && !std::isnan(y) && !std::isnan(clip[2]);
}

void LabelOverlay::getTargetScreenCoordinates(int slot) {
  const auto s = static_cast<size_t>(slot);
  const float a = places_.target_angle[s];
  const float e = places_.target_vert_angle[s] - math::kHalfPiF;
  const float distance = places_.mode.starMode ? visibilityDistance - 20 : places_.target_dist[s];
  float x = kOffScreen, y = kOffScreen;
  if (!projectPoint(distance * std::cos(e) * std::sin(a), distance * std::sin(e), -distance * std::cos(e) * std::cos(a),
                    x, y)) {
    x = y = kOffScreen;
  }
  places_.target_x[s] = x;
  places_.target_y[s] = y;
}

// ---- auto focus -------------------------------------------------------------------------------

std::string LabelOverlay::tr(const std::string& key) const { return tr_ ? tr_(key) : platform::tr(key); }

void LabelOverlay::fillFrom(int index) { places_.findTargetInArray(index); }

void LabelOverlay::autoFocus(const ViewState& state) {
  zoomScale_ = state.zoomScale;
  places_.allocateTargets();
  const int kind = places_.mode.targetMode;
  places_.view.searchMode = state.searchMode;
  places_.view.mapOpen = state.mapOpen;

  if (state.quiz) {
    for (int i = 0; i < places_.mode.nbreTarget; ++i) {
      const auto s = static_cast<size_t>(i);
      if (!places_.target_name[s].empty()) places_.target_name[s] = tr("here");
      getTargetScreenCoordinates(i);
    }
    return;
  }
  if (!state.ready || state.mapOpen) return;

  focusCentre(state);
  const float margin = focusWindow(state);
  fillLabels(state, margin);
  if (kind == kDynamicKind && !state.disableGesture) dynamicPanelTitle(state);
}

// The terrain point at the screen centre, the torch light and the cursor.
void LabelOverlay::focusCentre(const ViewState& state) {
  if (!state.view360) {
    point_.computeCenterScreenInformation(state.yaw, state.roll);
    distanceToTarget = point_.findDistanceClicked();
    point_.distanceToTarget = distanceToTarget;
    if (state.useLight) {
      const auto latLong = point_.findLatLongClicked();
      const float elevation = places_.heightMap().returnElevation(latLong[0], latLong[1]);
      if (torch_) {
        const auto focus = torch_(elevation, latLong[0], latLong[1]);
        lightFocusX = focus[0];
        lightFocusY = focus[1];
        lightFocusZ = focus[2];
      }
      if (state.zooming || state.disableGesture || state.searchMode) {
        cursor_.focusFactor = 0;
        cursor_.buttonAlpha = cursor_.imageAlpha = 0;
      } else if (distanceToTarget == -1 || !torch_) {
        cursor_.x = screenWidthCenter;
        cursor_.y = screenHeightCenter;
        cursor_.focusFactor = 0;
        cursor_.buttonAlpha = 0;
        cursor_.imageAlpha = 1;
      } else {
        updateFocusCircleCoordinates();
        cursor_.focusFactor = 1;
        cursor_.buttonAlpha = cursor_.imageAlpha = 1;
      }
    }
  } else {
    cursor_.focusFactor = 0;
    cursor_.buttonAlpha = cursor_.imageAlpha = 0;
  }
}

// The azimuth window of the candidates; returns the depth margin.
float LabelOverlay::focusWindow(const ViewState& state) {
  const int kind = places_.mode.targetMode;
  const float d = distanceToTarget / (1.04f * visibilityDistance);
  focusFOV = (1 - d * d) * places_.mode.defaultFocusFOV * std::max((10 - (state.zoomScale - 1)) / 10, 0.3f);
  if (kind == kStarKind)
    focusFOV *= 0.2f;
  else if (kind == kUserKind)
    focusFOV *= 1.5f;
  else if (kind == kCityAllKind)
    focusFOV *= 0.6f;
  return kind == kCityAllKind ? 600.0f : 2000.0f;
}

// The labels: from the first candidate around the centre distance (the skyline picks its own
// when it lays them out).
void LabelOverlay::fillLabels(const ViewState& state, float margin) {
  const int kind = places_.mode.targetMode;
  places_.findTargetInArrayDone = false;
  const bool sky = kind == kStarKind || kind == kConstellationKind;
  if (skylineApplies(state)) {
    // nothing to fill
  } else if (state.searchMode) {
    fillFrom(0);
  } else {
    bool filled = false;
    if (state.targetRefreshCount == 0) {
      places_.view.yaw = state.yaw;
      places_.view.focusFOV = focusFOV;
      places_.findheadingTarget(state.yaw);
      const int count = places_.headingArrayLength;
      if (sky) {
        for (int j = 0; j < count; ++j) {
          const int entry = places_.headingTargetIndex[static_cast<size_t>(j)];
          if (places_.neighbor_vertAngleArray[static_cast<size_t>(entry)] > state.roll) {
            starElevationIndex = std::max(0, j - places_.mode.nbreTarget / 2);
            fillFrom(starElevationIndex);
            filled = true;
            break;
          }
        }
      } else {
        float depth = distanceToTarget;
        if (distanceToTarget == -1)
          depth = oldDistanceToTarget;
        else
          oldDistanceToTarget = distanceToTarget;
        for (int j = 0; j < count; ++j) {
          const int entry = places_.headingTargetIndex[static_cast<size_t>(j)];
          if (places_.neighbor_distanceArray[static_cast<size_t>(entry)] > depth - margin) {
            targetDistanceIndex = j;
            if (distanceToTarget != -1) oldTargetDistanceIndex = j;
            fillFrom(targetDistanceIndex);
            filled = true;
            break;
          }
        }
      }
    }
    if (!filled) fillFrom(sky ? starElevationIndex : oldTargetDistanceIndex);
  }
}

// The dynamic kind's panel title: the centre point and the view direction.
void LabelOverlay::dynamicPanelTitle(const ViewState& state) {
  const double yawDegrees = state.yaw * kDegrees, elevationDegrees = (state.roll - math::kHalfPiF) * kDegrees;
  std::string title;
  if (distanceToTarget == -1) {
    title = platform::format("\xE2\x86\x92%.1f\xC2\xB0 \xE2\x86\x91%.1f\xC2\xB0", yawDegrees, elevationDegrees);
  } else {
    const auto latLong = point_.latLongClicked;
    const float altitude = places_.heightMap().returnElevation(latLong[0], latLong[1]);
    title = platform::format(
        "%.3f\xC2\xB0-%.3f\xC2\xB0 (%0.0f m - %0.1f km) \xE2\x86\x92%.1f\xC2\xB0 \xE2\x86\x91%.1f\xC2\xB0",
        static_cast<double>(latLong[0]), static_cast<double>(latLong[1]), static_cast<double>(altitude),
        static_cast<double>(distanceToTarget / 1000), yawDegrees, elevationDegrees);
    places_.detail_latitude = latLong[0];
    places_.detail_longitude = latLong[1];
    places_.detail_altitude = altitude;
  }
  for (auto& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  dynamicTitle_ = title;
}

// ---- layout -------------------------------------------------------------------------------------

void LabelOverlay::draw(const ViewState& state) {
  zoomScale_ = state.zoomScale;
  const int pool = std::max(places_.mode.nbreTarget, static_cast<int>(widgets_.size()));
  widgets_.resize(static_cast<size_t>(pool));
  skylineShown_ = skylineApplies(state);
  if (!skylineShown_) skyline_.hide();
  if (places_.mode.targetMode == kDynamicKind) return;
  if (skylineShown_) {
    for (auto& w : widgets_) {
      w.alpha = 0;
      w.x = w.y = kOffScreen;
      w.name.clear();
      w.text.clear();
    }
    layoutSkyline(state);
    return;
  }
  if (state.searchMode) {
    drawTarget(0);
    drawArrows(state);
    return;
  }
  for (int i = 0; i < places_.mode.nbreTarget; ++i) drawTarget(i);
}

void LabelOverlay::drawTarget(int slot) {
  const auto s = static_cast<size_t>(slot);
  if (widgets_.size() <= s) widgets_.resize(s + 1);
  LabelWidget& w = widgets_[s];
  w.slot = slot;
  w.buttonSize = metrics_.sizeTargetButton;
  w.labelWidth = metrics_.widthTargetLabel;
  w.labelHeight = metrics_.sizeTargetButton;
  const float x = places_.target_x[s], y = places_.target_y[s];
  if (x == kOffScreen || places_.target_name[s].empty()) {
    w.alpha = 0;
    w.x = w.y = kOffScreen;
    w.name.clear();
    w.text.clear();
    return;
  }
  w.x = x;
  w.y = y;
  w.name = places_.target_name[s];
  w.scale = labelScale(x, y, screenWidthCenter, screenHeightCenter, zoomScale_, metrics_.labelGrowSize, maxScreenDist);
  w.angle = fanAngle(slot, places_.visible_target_number);
  w.handFirst = std::fabs(w.angle) <= math::kHalfPiF;
  w.text = w.handFirst ? std::string(kHandLeft) + " " + w.name + " " : " " + w.name + " " + kHandRight;
  w.textWidth = measure_ ? measure_(w.text, metrics_.targetLabelFontSize)
                         : approximateWidth(w.text, metrics_.targetLabelFontSize);

  const float c = std::cos(w.angle), sn = std::sin(w.angle), sc = w.scale;
  const float L = metrics_.widthTargetLabel, S = metrics_.sizeTargetButton;
  if (w.handFirst) {
    // Scale by s, rotate by J, anchor (1 % of the width left of the frame, mid-height) to the place.
    const float ax = -0.01f * L, ay = S / 2;
    w.transform = {sc * c, sc * sn, -sc * sn, sc * c, 0, 0};
    w.transform[4] = x - (w.transform[0] * ax + w.transform[2] * ay);
    w.transform[5] = y - (w.transform[1] * ax + w.transform[3] * ay);
  } else {
    // Scale by −s (half a turn, reading upright), move by s × min(text width, L) along the
    // label's direction, rotate by J: the text ends at the place.
    const float ax = 0.01f * L, ay = S / 2;
    const float shift = sc * std::min(w.textWidth, L);
    w.transform = {-sc * c, -sc * sn, sc * sn, -sc * c, 0, 0};
    w.transform[4] = x + c * shift - (w.transform[0] * ax + w.transform[2] * ay);
    w.transform[5] = y + sn * shift - (w.transform[1] * ax + w.transform[3] * ay);
  }
  if (targetAnimationAlphaIndex != slot) w.alpha = labelAlpha(places_.target_visibility[s], places_.target_size[s]);
}

void LabelOverlay::drawArrows(const ViewState& state) {
  const float b = places_.target_angle[0], f = places_.target_vert_angle[0];
  float y = state.yaw;
  if (y - b > math::kPiF)
    y -= math::kTwoPiF;
  else if (b - y > math::kPiF)
    y += math::kTwoPiF;
  const float r = state.roll;
  if (std::fabs(b - y) <= kArrowTolerance && std::fabs(f - r) <= kArrowTolerance) {
    arrow_.visible = false;
    return;
  }
  arrow_.visible = true;
  arrow_.angle = std::atan2(b - y, f - r);
}

void LabelOverlay::updateFocusCircleCoordinates() {
  float x = 0, y = 0;
  projectPoint(lightFocusX, lightFocusY, lightFocusZ, x, y, false);
  if (!std::isnan(x) && !std::isnan(y)) {
    cursor_.x = screenWidthCenter + (x - screenWidth / 2);
    cursor_.y = screenHeightCenter + (y - screenHeight / 2);
  }
}

// ---- the skyline ----------------------------------------------------------------------------------

bool LabelOverlay::skylineApplies(const ViewState& state) const {
  const int kind = places_.mode.targetMode;
  // The map's places on a heading and the searched place are the fan's records.
  return layout_ == LabelLayout::kSkyline && !state.searchMode && !state.quiz && !state.mapOpen && kind != kStarKind &&
         kind != kConstellationKind && kind != kDynamicKind;
}

int LabelOverlay::recordCount() const {
  return skylineShown_ ? static_cast<int>(skyline_.labels().size()) : places_.mode.nbreTarget;
}

void LabelOverlay::layoutSkyline(const ViewState& state) {
  if (places_.mode.targetMode != skylineKind_) {
    skyline_.reset();
    skylineKind_ = places_.mode.targetMode;
  }
  // Every visible place of the kind in the frame, projected as the label records are.
  candidates_.clear();
  candidateEntries_.clear();
  const auto at = [](const auto& values, size_t i, float fallback) { return i < values.size() ? values[i] : fallback; };
  for (int j = 0; j < places_.arrayLength; ++j) {
    const auto e = static_cast<size_t>(j);
    const float visibility = places_.neighbor_visibilityArray[e];
    if (!(visibility > 0)) continue;
    const float a = places_.neighbor_horizAngleArray[e];
    float off = std::fabs(a - state.yaw);
    if (off > math::kPiF) off = math::kTwoPiF - off;
    if (off > cullAngle_) continue;
    const float v = places_.neighbor_vertAngleArray[e] - math::kHalfPiF, d = places_.neighbor_distanceArray[e];
    float x = 0, y = 0;
    if (!projectPoint(d * std::cos(v) * std::sin(a), d * std::sin(v), -d * std::cos(v) * std::cos(a), x, y)) continue;
    if (x < 0 || y < 0 || x > screenWidth || y > screenHeight) continue;
    SkylineCandidate c;
    c.id = places_.neighbor_indexArray[e];
    c.name = places_.neighbor_nameArray[e];
    c.x = x;
    c.y = y;
    c.distance = d;
    c.altitude = at(places_.neighbor_altitudeArray, e, 0.0f);
    c.prominence = at(places_.neighbor_prominenceArray, e, places::kUnknownProminence);
    c.size = places_.neighbor_sizeArray[e];
    c.visibility = visibility;
    candidates_.push_back(c);
    candidateEntries_.push_back(j);
  }
  skylineMetrics_ = labels::skylineMetrics(metrics_, screenWidth, screenHeight);
  const auto& labels = skyline_.layout(candidates_, skylineMetrics_);

  // The label records: the labelled places in the skyline's order, then empty ones.
  const int count = static_cast<int>(labels.size());
  const int previous = std::max(places_.visible_target_number, places_.mode.nbreTarget);
  for (int i = 0; i < count; ++i) {
    const auto& label = labels[static_cast<size_t>(i)];
    places_.setRecordFromEntry(i, candidateEntries_[static_cast<size_t>(label.candidate)]);
    places_.target_x[static_cast<size_t>(i)] = label.summitX;
    places_.target_y[static_cast<size_t>(i)] = label.summitY;
  }
  for (int i = count; i < previous && static_cast<size_t>(i) < places_.target_name.size(); ++i) {
    const auto s = static_cast<size_t>(i);
    places_.target_name[s].clear();
    places_.target_x[s] = places_.target_y[s] = kOffScreen;
  }
  places_.visible_target_number = count;
  places_.findTargetInArrayDone = true;
}

float LabelOverlay::skylineAlpha(size_t i) const {
  const auto& labels = skyline_.labels();
  if (i >= labels.size()) return 0;
  // Every skyline label was chosen for its place's importance: only a place partly hidden by the
  // terrain before it is drawn fainter.
  const float alpha = std::clamp(labels[i].visibility, 0.0f, 1.0f);
  return targetAnimationAlphaIndex == static_cast<int>(i) ? alpha * tapPhase_ : alpha;
}

std::array<float, 4> LabelOverlay::textBox(const LabelWidget& w) const {
  // The text's line in the label's frame (labels/LabelDrawing.cpp draws it there), turned.
  const float v0 = (w.labelHeight - metrics_.targetLabelFontSize) / 2, v1 = v0 + metrics_.targetLabelFontSize;
  std::array<float, 4> box{kOffScreen, kOffScreen, -kOffScreen, -kOffScreen};
  for (float u : {0.0f, w.textWidth})
    for (float v : {v0, v1}) {
      const auto p = w.apply(u, v);
      box = {std::min(box[0], p[0]), std::min(box[1], p[1]), std::max(box[2], p[0]), std::max(box[3], p[1])};
    }
  return box;
}

// ---- touches ------------------------------------------------------------------------------------

int LabelOverlay::detectWhichLabelHasBeenTouched(float x, float y) const {
  int best = -1;
  float bestDistance = 0;
  if (skylineShown_) {
    // The nearest label box or leader within half a button.
    const auto& labels = skyline_.labels();
    for (size_t i = 0; i < labels.size(); ++i) {
      const auto& l = labels[i];
      if (skylineAlpha(i) <= 0) continue;
      const float dx = std::max({l.box[0] - x, 0.0f, x - l.box[2]}), dy = std::max({l.box[1] - y, 0.0f, y - l.box[3]});
      const float toBox = std::hypot(dx, dy);
      const float toLeader = std::hypot(x - l.summitX, std::max({l.box[3] - y, 0.0f, y - l.summitY}));
      const float distance = std::min(toBox, toLeader);
      if (distance <= metrics_.sizeTargetButton / 2 && (best < 0 || distance < bestDistance)) {
        best = static_cast<int>(i);
        bestDistance = distance;
      }
    }
    return best;
  }
  for (const LabelWidget& w : widgets_) {
    if (w.alpha == 0 || w.x == kOffScreen) continue;
    const float length = w.textWidth * std::fabs(w.scale);
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
      const float sx = w.x + t * length * std::cos(w.angle), sy = w.y + t * length * std::sin(w.angle);
      const float distance = std::hypot(sx - x, sy - y);
      if (distance < w.buttonSize && (best < 0 || distance < bestDistance)) {
        best = w.slot;
        bestDistance = distance;
      }
    }
  }
  return best;
}

TapResult LabelOverlay::targetButtonPressed(int slot, const ViewState& state) {
  TapResult result;
  if (state.disableGesture || slot < 0 || slot >= recordCount()) return result;
  const auto s = static_cast<size_t>(slot);
  result.slot = slot;
  result.catalogueIndex = places_.target_index[s];
  const bool sky = places_.mode.starMode;
  const bool far = places_.target_dist[s] >= visibilityDistance;
  if (!state.quiz && !sky && far && !state.searchMode) {
    result.slot = -1;
    return result;
  }
  targetAnimationAlphaIndex = slot;
  tapAnimationStart_ = -1;  // starts at the next tick
  tapAnimationAlpha_ = s < widgets_.size() ? widgets_[s].alpha : 0;
  if (state.quiz)
    result.outcome = TapOutcome::kQuizAnswer;
  else if (!sky && far)
    result.outcome = TapOutcome::kReloadAlert;
  else
    result.outcome = TapOutcome::kOpenDetail;
  return result;
}

// ---- widgets ------------------------------------------------------------------------------------

void LabelOverlay::setNullAlphaTargets(bool all) {
  skyline_.hide();
  const size_t count = all ? widgets_.size() : std::min(widgets_.size(), static_cast<size_t>(places_.mode.nbreTarget));
  for (size_t i = 0; i < count; ++i) widgets_[i].alpha = 0;
}

void LabelOverlay::cleanTargets() { places_.cleanTargets(); }

void LabelOverlay::showActionInformationLabel(const std::string& text, double now, const ViewState& state) {
  if (!action_.visible) {
    action_.alpha = 0;
    action_.visible = true;
    action_.fadingOut = false;
    action_.fadeStart = now;
  }
  action_.text = text;
  action_.hideAt = -1;
  if (!(state.searchMode && text == tr("search mode"))) action_.hideAt = now + kActionLabelShown;
  if (state.calibrating && text == tr("calibration")) action_.hideAt = -1;
}

void LabelOverlay::hideActionInformationLabel(double now, const ViewState& state) {
  const std::string hidden = action_.text;
  action_.fadingOut = true;
  action_.fadeStart = now;
  action_.hideAt = -1;
  if (state.searchMode && !state.view360 && !state.quiz && hidden != tr("search mode"))
    showActionInformationLabel(tr("search mode"), now, state);
}

void LabelOverlay::showViewDefault(Panel& panel, double now) {
  panel.shown = true;
  panel.animating = true;
  panel.animationStart = now;
  panel.offset = 1;
}

void LabelOverlay::hideViewDefault(Panel& panel, double now) {
  panel.animating = true;
  panel.animationStart = now;
  panel.offset = 0;
  panel.shown = false;
}

void LabelOverlay::hideFunctionalityView(bool animated, double now) {
  if (animated) {
    hideViewDefault(functionalityPanel, now);
    return;
  }
  functionalityPanel.shown = functionalityPanel.animating = false;
  functionalityPanel.offset = 1;
}

void LabelOverlay::tick(double now, const ViewState& state) {
  // Action label: fades and the hide timer.
  if (action_.visible) {
    const float t = static_cast<float>(std::clamp((now - action_.fadeStart) / kFade, 0.0, 1.0));
    if (action_.fadingOut) {
      action_.alpha = 1 - t;
      if (t >= 1) {
        action_.visible = false;
        action_.fadingOut = false;
      }
    } else {
      action_.alpha = t;
    }
    if (action_.hideAt >= 0 && now >= action_.hideAt) hideActionInformationLabel(now, state);
  }
  // Panels slide by their own size.
  for (Panel* panel : {&bottomPanel, &functionalityPanel}) {
    if (!panel->animating) continue;
    const float t = static_cast<float>(std::clamp((now - panel->animationStart) / kFade, 0.0, 1.0));
    panel->offset = panel->shown ? 1 - t : t;
    if (t >= 1) panel->animating = false;
  }
  // A tapped label fades out and back.
  if (targetAnimationAlphaIndex >= 0) {
    if (tapAnimationStart_ < 0) tapAnimationStart_ = now;
    const double t = now - tapAnimationStart_;
    const auto s = static_cast<size_t>(targetAnimationAlphaIndex);
    // The fan's widget fades; a skyline label reads the phase (skylineAlpha).
    tapPhase_ = static_cast<float>(t < kTapFade ? 1 - t / kTapFade : std::min(1.0, (t - kTapFade) / kTapFade));
    if (s < widgets_.size()) widgets_[s].alpha = tapAnimationAlpha_ * tapPhase_;
    if (t >= 2 * kTapFade) {
      if (s < widgets_.size()) widgets_[s].alpha = tapAnimationAlpha_;
      targetAnimationAlphaIndex = -1;
      tapPhase_ = 1;
    }
  }
}

}  // namespace labels
