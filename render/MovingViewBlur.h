#pragma once
// How much of the depth blur a frame gets when the view may move. A software renderer spends up to
// a third of a moving frame on the blur, where it goes by too fast to be seen: the blur is left out
// while the camera moves and faded back in over a quarter of a second once it rests, so the still
// picture is the full one.
#include <array>
#include <optional>

namespace render {

class MovingViewBlur {
 public:
  static constexpr double kFadeSeconds = 0.25;

  // The share of the blur, 0 … 1, for a frame drawn at `now` seconds with this camera (projection
  // and model-view matrices, 16 values each): 0 when the camera differs from the last frame's,
  // rising to 1 over kFadeSeconds after its last move, 1 for a first frame.
  float blurWeight(const float* projection, const float* modelView, double now);
  // The view jumped to a new place or direction: the next frame is a still one, with the whole blur.
  void forget();
  // Whether the camera of the last blurWeight call differed from the frame's before (a first frame
  // and a frame after a jump count as still).
  bool moved() const { return moved_; }

 private:
  std::optional<std::array<float, 32>> camera_;
  std::optional<double> lastMove_;
  bool moved_ = false;
};

}  // namespace render
