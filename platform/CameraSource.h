#pragma once
// Camera pictures for AR mode, as the camera pass draws them: a full-size luma plane and a
// half-size plane of interleaved chroma (Cb, Cr), full-range BT.601. Sources: a still image and a
// V4L2 webcam or a Motion-JPEG video. Failures (no device, a busy device, an unreadable file, a format that cannot be
// converted) come back as a message, never as an exception.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/CameraFrame.h"

namespace platform {

// Full-range BT.601 (the inverse of the camera pass's conversion).
struct YCbCr {
  uint8_t y, cb, cr;
};
YCbCr rgbToYCbCr(uint8_t r, uint8_t g, uint8_t b);

// Pixels of `channels` bytes (3: RGB, 4: RGBA) to the two planes; each chroma sample averages a
// 2 × 2 block (the last row or column alone on odd sizes).
CameraFrame cameraFrameFromRgb(const uint8_t* pixels, int width, int height, int channels);

// A picture, or the reason there is none.
struct CameraCapture {
  std::shared_ptr<const CameraFrame> frame;
  std::string error;
  explicit operator bool() const { return frame != nullptr; }
};

class CameraSource {
 public:
  virtual ~CameraSource() = default;
  // The file or device the pictures come from.
  virtual std::string description() const = 0;
  // The newest picture.
  virtual CameraCapture capture() = 0;
};

struct CameraOpening {
  std::unique_ptr<CameraSource> source;
  std::string error;
  explicit operator bool() const { return source != nullptr; }
};

// The same picture every time (JPEG, PNG or TIFF).
CameraOpening openStillImageCamera(const std::filesystem::path& path);
// A Motion-JPEG video (JPEG pictures one after the other, as IP cameras and "ffmpeg -f mjpeg"
// write them) played at `framesPerSecond` on the main run loop's clock from the first capture,
// and from its start again at its end.
CameraOpening openMotionJpegCamera(const std::filesystem::path& path, double framesPerSecond = 25);
// A camera file: a Motion-JPEG video by its extension (.mjpeg, .mjpg), else a still image.
CameraOpening openCameraFile(const std::filesystem::path& path);
// A V4L2 capture device through libv4l2 (which converts YUYV, MJPEG and others to RGB);
// an empty `device` takes the first /dev/video* that can capture.
CameraOpening openV4l2Camera(const std::string& device);

}  // namespace platform
