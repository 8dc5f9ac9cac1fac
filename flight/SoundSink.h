#pragma once

namespace flight {

// Where the flight step sends its sounds: one-shot effects by key ("crash", "stall", "sonicBang",
// "orb", "start") and the per-frame retuning of the engine loops. The default does nothing, so the
// game runs silently without a sound player.
class SoundSink {
 public:
  virtual ~SoundSink() = default;
  virtual void playSound(const char* key) {}
  virtual void stopSound(const char* key) {}
  virtual void pauseAllSound() {}
  virtual void playSoundWithSpeed(float speed, bool negativ, float distance, float throttle, float boost,
                                  float attenuation) {}
};

}  // namespace flight
