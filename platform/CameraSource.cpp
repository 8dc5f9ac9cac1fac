#include "platform/CameraSource.h"

#include <algorithm>
#include <cmath>

#include "platform/Image.h"
#include "platform/RunLoop.h"

namespace platform {

namespace {

uint8_t toByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

class StillImageCamera : public CameraSource {
 public:
  StillImageCamera(std::filesystem::path path, CameraFrame frame)
      : path_(std::move(path)), frame_(std::make_shared<CameraFrame>(std::move(frame))) {}
  std::string description() const override { return path_.string(); }
  CameraCapture capture() override {
    auto frame = std::make_shared<CameraFrame>(*frame_);
    frame->timestamp = RunLoop::main().now();
    return {std::move(frame), {}};
  }

 private:
  std::filesystem::path path_;
  std::shared_ptr<const CameraFrame> frame_;
};

}  // namespace

YCbCr rgbToYCbCr(uint8_t r, uint8_t g, uint8_t b) {
  const double y = 0.299 * r + 0.587 * g + 0.114 * b;
  return {toByte(y), toByte(128 + (b - y) / 1.772), toByte(128 + (r - y) / 1.402)};
}

CameraFrame cameraFrameFromRgb(const uint8_t* pixels, int width, int height, int channels) {
  CameraFrame f;
  f.width = width;
  f.height = height;
  f.chromaWidth = (width + 1) / 2;
  f.chromaHeight = (height + 1) / 2;
  f.luma.resize(static_cast<size_t>(width) * height);
  f.chroma.resize(static_cast<size_t>(f.chromaWidth) * f.chromaHeight * 2);
  const size_t stride = static_cast<size_t>(width) * channels;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pixels + y * stride;
    uint8_t* out = f.luma.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      // 0.299, 0.587, 0.114 in 16-bit fixed point (summing to 65536), rounded.
      const uint8_t* p = row + x * channels;
      out[x] = static_cast<uint8_t>((19595 * p[0] + 38470 * p[1] + 7471 * p[2] + 32768) >> 16);
    }
  }
  for (int cy = 0; cy < f.chromaHeight; ++cy) {
    for (int cx = 0; cx < f.chromaWidth; ++cx) {
      double r = 0, g = 0, b = 0;
      int n = 0;
      for (int y = 2 * cy; y < std::min(2 * cy + 2, height); ++y)
        for (int x = 2 * cx; x < std::min(2 * cx + 2, width); ++x) {
          const uint8_t* p = pixels + y * stride + x * channels;
          r += p[0], g += p[1], b += p[2];
          ++n;
        }
      r /= n, g /= n, b /= n;
      const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
      uint8_t* out = f.chroma.data() + (static_cast<size_t>(cy) * f.chromaWidth + cx) * 2;
      out[0] = toByte(128 + (b - luma) / 1.772);
      out[1] = toByte(128 + (r - luma) / 1.402);
    }
  }
  return f;
}

CameraOpening openStillImageCamera(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    return {nullptr, "camera image " + path.string() + " does not exist or is not a file"};
  auto image = decodeImageFile(path, PixelFormat::RGBA);
  if (!image || image->width <= 0 || image->height <= 0)
    return {nullptr, "camera image " + path.string() + " cannot be read (JPEG, PNG or TIFF expected)"};
  CameraFrame frame = cameraFrameFromRgb(image->pixels.data(), image->width, image->height, 4);
  return {std::make_unique<StillImageCamera>(path, std::move(frame)), {}};
}

}  // namespace platform
