#include "wav.h"

#include <algorithm>
#include <cmath>

#include "output_file.h"

namespace fa {

namespace {
void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
}  // namespace

std::vector<int16_t> toPcm16(const std::vector<float>& samples) {
  std::vector<int16_t> pcm(samples.size());
  for (size_t i = 0; i < samples.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
  return pcm;
}

bool writeWav(const std::string& path, const std::vector<float>& samples, std::string& error) {
  const auto pcm = toPcm16(samples);
  const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
  std::string h = "RIFF";
  put32(h, 36 + dataBytes);
  h += "WAVEfmt ";
  put32(h, 16);
  put16(h, 1);  // PCM
  put16(h, 1);  // mono
  put32(h, kSampleRate);
  put32(h, kSampleRate * 2);
  put16(h, 2);
  put16(h, 16);
  h += "data";
  put32(h, dataBytes);
  h.reserve(h.size() + dataBytes);
  for (int16_t s : pcm) {
    h += static_cast<char>(s & 0xFF);
    h += static_cast<char>((static_cast<uint16_t>(s) >> 8) & 0xFF);
  }
  std::string why;
  if (pd::writeFileAtomic(path, h.data(), h.size(), &why)) return true;
  error = "cannot write " + path + ": " + why;
  return false;
}

}  // namespace fa
