// Webcam pictures through libv4l2, which converts the device's own formats (YUYV, MJPEG, …) to RGB24.
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>

#include "platform/CameraSource.h"
#include "platform/Image.h"
#include "platform/RunLoop.h"

namespace platform {

namespace {

std::string systemError(int error) { return std::strerror(error); }

int xioctl(int fd, unsigned long request, void* arg) {
  int r;
  do r = v4l2_ioctl(fd, request, arg);
  while (r == -1 && errno == EINTR);
  return r;
}

bool canCapture(const v4l2_capability& cap) {
  const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
  return (caps & V4L2_CAP_VIDEO_CAPTURE) != 0;
}

class V4l2Camera : public CameraSource {
 public:
  V4l2Camera(std::string device, int fd, int width, int height)
      : device_(std::move(device)), fd_(fd), width_(width), height_(height) {
    buffer_.resize(static_cast<size_t>(width) * height * 3);
  }
  ~V4l2Camera() override { v4l2_close(fd_); }
  std::string description() const override { return device_; }

  CameraCapture capture() override {
    for (int attempt = 0; attempt < 50; ++attempt) {
      fd_set set;
      FD_ZERO(&set);
      FD_SET(fd_, &set);
      timeval timeout{2, 0};
      const int ready = select(fd_ + 1, &set, nullptr, nullptr, &timeout);
      if (ready == -1 && errno == EINTR) continue;
      if (ready == 0) return {nullptr, "camera " + device_ + " sent no picture within 2 s"};
      if (ready < 0) return {nullptr, "camera " + device_ + ": " + systemError(errno)};
      const ssize_t n = v4l2_read(fd_, buffer_.data(), buffer_.size());
      if (n == -1 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n < 0) return {nullptr, "camera " + device_ + " cannot be read: " + systemError(errno)};
      if (static_cast<size_t>(n) < buffer_.size())
        return {nullptr, "camera " + device_ + " sent a short picture (" + std::to_string(n) + " bytes)"};
      try {
        auto frame = std::make_shared<CameraFrame>(cameraFrameFromRgb(buffer_.data(), width_, height_, 3));
        frame->timestamp = RunLoop::main().now();
        return {std::move(frame), {}};
      } catch (const std::bad_alloc&) {
        return {nullptr, "not enough memory for a picture of camera " + device_};
      }
    }
    return {nullptr, "camera " + device_ + " keeps returning no picture"};
  }

 private:
  std::string device_;
  int fd_;
  int width_, height_;
  std::vector<uint8_t> buffer_;
};

CameraOpening openDevice(const std::string& device) {
  const int fd = v4l2_open(device.c_str(), O_RDWR | O_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    if (error == EBUSY) return {nullptr, "camera " + device + " is busy (used by another program)"};
    if (error == ENOTTY) return {nullptr, device + " is not a V4L2 device"};
    return {nullptr, "cannot open camera " + device + ": " + systemError(error)};
  }
  auto fail = [&](std::string message) {
    v4l2_close(fd);
    return CameraOpening{nullptr, std::move(message)};
  };
  v4l2_capability cap{};
  if (xioctl(fd, VIDIOC_QUERYCAP, &cap) == -1) return fail(device + " is not a V4L2 device: " + systemError(errno));
  if (!canCapture(cap)) return fail(device + " cannot capture video");
  v4l2_format format{};
  format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  format.fmt.pix.width = 1280;
  format.fmt.pix.height = 720;
  format.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
  format.fmt.pix.field = V4L2_FIELD_ANY;
  if (xioctl(fd, VIDIOC_S_FMT, &format) == -1) {
    if (errno == EBUSY) return fail("camera " + device + " is busy (used by another program)");
    return fail("camera " + device + " refuses a picture format: " + systemError(errno));
  }
  if (format.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24 || format.fmt.pix.width == 0 || format.fmt.pix.height == 0)
    return fail("camera " + device + " gives a picture format that cannot be converted");
  // The driver's size is held to the readers' size limit before a picture buffer is allocated.
  if (auto why = ImageSizeLimit().refusal(format.fmt.pix.width, format.fmt.pix.height))
    return fail("camera " + device + " " + *why);
  const int width = static_cast<int>(format.fmt.pix.width), height = static_cast<int>(format.fmt.pix.height);
  try {
    return {std::make_unique<V4l2Camera>(device, fd, width, height), {}};
  } catch (const std::bad_alloc&) {
    return fail("not enough memory for the pictures of camera " + device);
  }
}

}  // namespace

CameraOpening openV4l2Camera(const std::string& device) {
  if (!device.empty()) return openDevice(device);
  std::string firstError;
  for (int i = 0; i < 64; ++i) {
    const std::string path = "/dev/video" + std::to_string(i);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    CameraOpening opened = openDevice(path);
    if (opened) return opened;
    if (firstError.empty()) firstError = opened.error;
  }
  return {nullptr, firstError.empty() ? "no camera found (no /dev/video* capture device)" : firstError};
}

}  // namespace platform
