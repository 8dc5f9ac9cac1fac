// 16-bit mono PCM WAV files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace fa {

inline constexpr int kSampleRate = 22050;

// Samples in −1 … 1, clipped, written as 16-bit mono at kSampleRate.
bool writeWav(const std::string& path, const std::vector<float>& samples, std::string& error);
std::vector<int16_t> toPcm16(const std::vector<float>& samples);

}  // namespace fa
