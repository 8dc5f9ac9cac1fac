#include "platform/CameraSource.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>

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
    try {
      auto frame = std::make_shared<CameraFrame>(*frame_);
      frame->timestamp = RunLoop::main().now();
      return {std::move(frame), {}};
    } catch (const std::bad_alloc&) {
      return {nullptr, "not enough memory for the picture of " + path_.string()};
    }
  }

 private:
  std::filesystem::path path_;
  std::shared_ptr<const CameraFrame> frame_;
};

class MotionJpegCamera : public CameraSource {
 public:
  MotionJpegCamera(std::filesystem::path path, std::string bytes, std::vector<std::pair<size_t, size_t>> pictures,
                   double framesPerSecond)
      : path_(std::move(path)), bytes_(std::move(bytes)), pictures_(std::move(pictures)), fps_(framesPerSecond) {}
  std::string description() const override { return path_.string(); }
  CameraCapture capture() override {
    try {
      return show(RunLoop::main().now());
    } catch (const std::bad_alloc&) {
      return {nullptr, "not enough memory for the pictures of " + path_.string()};
    }
  }

 private:
  CameraCapture show(double now) {
    if (!start_) start_ = now;
    const auto index = static_cast<size_t>(std::max(0.0, std::floor((now - *start_) * fps_))) % pictures_.size();
    if (index != shownIndex_ || !shown_) {
      const auto [from, length] = pictures_[index];
      std::string why;
      auto image = decodeImage(bytes_.substr(from, length), PixelFormat::RGBA, {}, &why);
      if (!image)
        return {nullptr,
                "picture " + std::to_string(index + 1) + " of " + path_.string() + " cannot be decoded (" + why + ")"};
      shown_ = std::make_shared<CameraFrame>(cameraFrameFromRgb(image->pixels.data(), image->width, image->height, 4));
      shownIndex_ = index;
    }
    auto frame = std::make_shared<CameraFrame>(*shown_);
    frame->timestamp = now;
    return {std::move(frame), {}};
  }

  std::filesystem::path path_;
  std::string bytes_;
  std::vector<std::pair<size_t, size_t>> pictures_;  // offset and length of each JPEG picture
  double fps_;
  std::optional<double> start_;
  size_t shownIndex_ = 0;
  std::shared_ptr<const CameraFrame> shown_;
};

// The JPEG pictures of a Motion-JPEG stream: each from its start marker (FF D8 FF), at the file's
// start or right after the previous picture's end marker (FF D9), to the next such start.
std::vector<std::pair<size_t, size_t>> splitMotionJpeg(const std::string& bytes) {
  std::vector<size_t> starts;
  for (size_t i = 0; i + 2 < bytes.size(); ++i) {
    if (static_cast<uint8_t>(bytes[i]) != 0xFF || static_cast<uint8_t>(bytes[i + 1]) != 0xD8 ||
        static_cast<uint8_t>(bytes[i + 2]) != 0xFF)
      continue;
    const bool afterEnd =
        i == 0 || (i >= 2 && static_cast<uint8_t>(bytes[i - 2]) == 0xFF && static_cast<uint8_t>(bytes[i - 1]) == 0xD9);
    if (afterEnd) starts.push_back(i);
  }
  std::vector<std::pair<size_t, size_t>> pictures;
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t end = k + 1 < starts.size() ? starts[k + 1] : bytes.size();
    pictures.emplace_back(starts[k], end - starts[k]);
  }
  return pictures;
}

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
  std::string why;
  auto image = decodeImageFile(path, PixelFormat::RGBA, {}, &why);
  if (!image) return {nullptr, "camera image " + path.string() + " cannot be read (" + why + ")"};
  try {
    CameraFrame frame = cameraFrameFromRgb(image->pixels.data(), image->width, image->height, 4);
    return {std::make_unique<StillImageCamera>(path, std::move(frame)), {}};
  } catch (const std::bad_alloc&) {
    return {nullptr, "not enough memory for the picture of camera image " + path.string()};
  }
}

CameraOpening openMotionJpegCamera(const std::filesystem::path& path, double framesPerSecond) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    return {nullptr, "camera video " + path.string() + " does not exist or is not a file"};
  try {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto pictures = splitMotionJpeg(bytes);
    if (pictures.empty() || !(framesPerSecond > 0))
      return {nullptr, "camera video " + path.string() + " holds no JPEG picture (Motion-JPEG expected)"};
    // The first picture must decode: a file that is no Motion-JPEG at all is refused at once.
    std::string why;
    if (!decodeImage(bytes.substr(pictures[0].first, pictures[0].second), PixelFormat::RGBA, {}, &why))
      return {nullptr, "camera video " + path.string() + " cannot be read (Motion-JPEG expected; " + why + ")"};
    return {std::make_unique<MotionJpegCamera>(path, std::move(bytes), std::move(pictures), framesPerSecond), {}};
  } catch (const std::bad_alloc&) {
    return {nullptr, "not enough memory to read camera video " + path.string()};
  }
}

CameraOpening openCameraFile(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".mjpeg" || extension == ".mjpg") return openMotionJpegCamera(path);
  return openStillImageCamera(path);
}

}  // namespace platform
