#pragma once
// The camera of a photograph as the panorama sees it: a pinhole at the observer, turned by yaw
// (the azimuth of the picture's centre, radians clockwise from north), pitch (the elevation of the
// picture's centre above the horizontal) and roll (the picture turned about its centre: a positive
// roll shows a level horizon falling to the right), with a horizontal field of view over the
// picture's width and square pixels. The same camera as the renderer's (its frame's yaw, its
// elevation as "roll" and its picture rotation as "pitch", its horizontal field of view), so a
// render made with a camera is that camera's photo.
//
// Picture points are pixels from the top-left corner of the picture, x right, y down; the centre
// of pixel (i, j) is (i + 0.5, j + 0.5).

namespace photo {

struct Direction {
  double azimuth = 0;    // radians clockwise from north
  double elevation = 0;  // radians above the horizontal
};

struct PicturePoint {
  double x = 0, y = 0;
};

class Camera {
 public:
  Camera() = default;
  Camera(double yaw, double pitch, double roll, double horizontalFov, int width, int height);

  double yaw() const { return yaw_; }
  double pitch() const { return pitch_; }
  double roll() const { return roll_; }
  double horizontalFov() const { return fov_; }
  // The vertical field of view that the same focal length gives over the picture's height.
  double verticalFov() const;
  int width() const { return width_; }
  int height() const { return height_; }
  // Pixels per unit of the image plane at distance 1 (the focal length in pixels).
  double focalPixels() const { return focal_; }

  // The direction seen at a picture point.
  Direction direction(PicturePoint p) const;
  // Where a direction shows on the picture; false when it lies behind the camera.
  bool project(Direction d, PicturePoint& out) const;

 private:
  void prepare();
  double yaw_ = 0, pitch_ = 0, roll_ = 0, fov_ = 1;
  int width_ = 1, height_ = 1;
  double focal_ = 1;
  // The camera's axes in the observer's frame (east, north, up): right, up and forward.
  double right_[3] = {1, 0, 0}, up_[3] = {0, 0, 1}, forward_[3] = {0, 1, 0};
};

// An angle brought into [0, 2π).
double wrapAngle(double radians);
// The signed difference a − b brought into [−π, π).
double angleDifference(double a, double b);

}  // namespace photo
