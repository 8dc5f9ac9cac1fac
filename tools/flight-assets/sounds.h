// The flight game's ten sounds, synthesised from noise and oscillators at 22050 Hz.
#pragma once
#include <string>
#include <vector>

namespace fa {

struct Sound {
  std::string key;  // file name without ".wav"
  bool loop;        // played as a seamless loop
  std::vector<float> samples;
};

// "far", "near", "gaz", "gazPostComb", "boost" (loops), "start", "sonicBang", "crash", "orb", "stall".
std::vector<Sound> buildSounds();

// Noise whose spectrum follows `shape(frequency in Hz)` and which repeats exactly every
// `length` samples (a power of two), so it loops without a seam. Peak normalised to 1.
std::vector<float> periodicNoise(size_t length, unsigned seed, float (*shape)(float));

}  // namespace fa
