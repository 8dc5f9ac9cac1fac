#include "ar/DesktopArProvider.h"

#include <cmath>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>

#include "ar/ArGeometry.h"
#include "platform/Log.h"

namespace ar {

namespace {

// Feature points of a picture: cells of a 16-pixel grid whose luma changes sharply across them.
int countFeaturePoints(const platform::CameraFrame& f) {
  int count = 0;
  for (int y = 8; y + 8 < f.height; y += 16)
    for (int x = 8; x + 8 < f.width; x += 16) {
      const uint8_t* row = f.luma.data() + static_cast<size_t>(y) * f.width;
      const int dx = std::abs(row[x + 4] - row[x - 4]);
      const int dy = std::abs(row[x + 4 * f.width] - row[x - 4 * f.width]);
      if (dx + dy > 24) ++count;
    }
  return count;
}

}  // namespace

DesktopArProvider::DesktopArProvider(std::unique_ptr<platform::CameraSource> camera,
                                     std::function<glm::mat4()> cameraTransform, DesktopArSettings settings,
                                     platform::RunLoop& loop)
    : camera_(std::move(camera)), cameraTransform_(std::move(cameraTransform)), settings_(settings), loop_(loop) {}

DesktopArProvider::~DesktopArProvider() { pause(); }

bool DesktopArProvider::run(ArConfiguration configuration) {
  if (!supports(configuration)) return false;
  pause();
  configuration_ = configuration;
  frameTimer_ = loop_.scheduleRepeating(settings_.frameInterval, [this] { deliverFrame(); });
  const bool hasSurface = std::any_of(anchors_.begin(), anchors_.end(), [](const ArAnchor& a) { return a.isPlane; });
  if (configuration == ArConfiguration::WorldTracking && !hasSurface)
    searchTimer_ = loop_.schedule(settings_.searchSeconds, [this] {
      searchTimer_ = 0;
      detectSurface();
    });
  return true;
}

void DesktopArProvider::pause() {
  if (frameTimer_) loop_.cancel(frameTimer_);
  if (searchTimer_) loop_.cancel(searchTimer_);
  frameTimer_ = searchTimer_ = 0;
}

glm::vec2 DesktopArProvider::pictureSize() const {
  if (lastPicture_) return {static_cast<float>(lastPicture_->width), static_cast<float>(lastPicture_->height)};
  return {16, 9};
}

glm::mat4 DesktopArProvider::projectionMatrix(int orientation, glm::vec2 viewportSize, float zNear, float zFar) const {
  return cameraProjection(settings_.horizontalFieldOfView, pictureSize(), viewportSize, zNear, zFar);
}

DisplayTransform DesktopArProvider::displayTransform(int orientation, glm::vec2 viewportSize) const {
  // The picture aspect-filled in the viewport: x' = a x + tx, y' = d y + ty.
  const glm::vec2 picture = pictureSize();
  const float d = std::max(viewportSize.x / picture.x, viewportSize.y / picture.y);
  DisplayTransform t;
  t.a = picture.x * d / viewportSize.x;
  t.d = picture.y * d / viewportSize.y;
  t.tx = (1 - t.a) / 2;
  t.ty = (1 - t.d) / 2;
  return t;
}

std::optional<HitResult> DesktopArProvider::hitTest(glm::vec2 point) const {
  const glm::vec2 picture = pictureSize();
  const float tanX = std::tan(settings_.horizontalFieldOfView / 2), tanY = tanX * picture.y / picture.x;
  const glm::vec4 rayCamera((2 * point.x - 1) * tanX, (1 - 2 * point.y) * tanY, -1, 0);
  const glm::vec3 origin(lastCamera_[3]);
  const glm::vec3 ray(lastCamera_ * rayCamera);
  for (const ArAnchor& a : anchors_) {
    if (!a.isPlane) continue;
    // Into the surface's own axes, where it lies at y = 0 around its centre.
    const glm::mat4 toLocal = glm::inverse(a.transform);
    const glm::vec3 o(toLocal * glm::vec4(origin, 1)), r(toLocal * glm::vec4(ray, 0));
    if (std::fabs(r.y) < 1e-6f) continue;
    const float t = (a.center.y - o.y) / r.y;
    if (t <= 0) continue;
    const glm::vec3 p = o + t * r;
    if (std::fabs(p.x - a.center.x) > a.extent.x / 2 || std::fabs(p.z - a.center.z) > a.extent.z / 2) continue;
    return HitResult{glm::translate(a.transform, p), a.identifier};
  }
  return std::nullopt;
}

void DesktopArProvider::addAnchor(const glm::mat4& transform) {
  ArAnchor anchor;
  anchor.identifier = nextAnchor_++;
  anchor.transform = transform;
  anchors_.push_back(anchor);
  if (delegate_) delegate_->sessionDidAddAnchors({anchor});
}

void DesktopArProvider::detectSurface() {
  // Level, in front of the camera's current heading.
  const glm::vec3 forward(lastCamera_ * glm::vec4(0, 0, -1, 0));
  const float heading = std::atan2(-forward.x, -forward.z);
  const glm::vec3 origin(lastCamera_[3]);
  const glm::vec3 centre = origin + glm::vec3(-std::sin(heading), 0, -std::cos(heading)) * settings_.tableDistance -
                           glm::vec3(0, settings_.tableDrop, 0);
  ArAnchor plane;
  plane.identifier = nextAnchor_++;
  plane.isPlane = true;
  plane.transform = glm::rotate(glm::translate(glm::mat4(1.0f), centre), heading, glm::vec3(0, 1, 0));
  plane.extent = glm::vec3(settings_.tableWidth, 0, settings_.tableDepth);
  anchors_.push_back(plane);
  platform::log("ar: horizontal surface %.2f × %.2f m, %.2f m ahead and %.2f m below", settings_.tableWidth,
                settings_.tableDepth, settings_.tableDistance, settings_.tableDrop);
  if (delegate_) delegate_->sessionDidAddAnchors({plane});
}

void DesktopArProvider::deliverFrame() {
  ArFrame frame;
  if (cameraTransform_) lastCamera_ = cameraTransform_();
  frame.cameraTransform = lastCamera_;
  platform::CameraCapture capture = camera_ ? camera_->capture() : platform::CameraCapture{nullptr, "no camera"};
  if (capture) {
    lastError_.clear();
    lastPicture_ = capture.frame;
    frame.capturedImage = capture.frame;
    frame.timestamp = capture.frame->timestamp;
    frame.rawFeaturePoints = countFeaturePoints(*capture.frame);
  } else {
    if (lastError_ != capture.error) platform::warn("ar: %s", capture.error.c_str());
    lastError_ = capture.error;
    frame.timestamp = loop_.now();
  }
  frame.anchors = anchors_;
  if (delegate_) delegate_->sessionDidUpdateFrame(frame);
}

}  // namespace ar
