#pragma once

namespace flight {

// Pitch and gain of the five engine loops for one frame.
struct LoopSetting {
  float pitch = 1;
  float gain = 0;
};
struct EngineMix {
  LoopSetting gaz, gazPostComb, near, far, boost;
};

// The engine loops' retuning from the plane's speed (m/s), whether it approaches the listener,
// its distance (m), the slow throttle, the smoothed boost and the view's attenuation. Keeps the
// pitch factor of the previous frame: the Doppler-like shift is eased over frames.
class EngineSoundMix {
 public:
  EngineMix update(float speed, bool negativ, float distance, float throttle, float boost, float attenuation);
  void reset() { oldFreq = 0; }

  float oldFreq = 0;
  float freq = 0;
  float gain = 0;
};

}  // namespace flight
