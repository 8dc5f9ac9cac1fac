#include "sounds.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>

#include "wav.h"

namespace fa {

namespace {

constexpr size_t kLoopLength = 65536;  // about 2.97 s

// In-place iterative radix-2 FFT; `inverse` without the 1/N factor.
void fft(std::vector<std::complex<double>>& a, bool inverse) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = 2 * std::numbers::pi / static_cast<double>(len) * (inverse ? 1 : -1);
    const std::complex<double> wlen(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1);
      for (size_t j = 0; j < len / 2; ++j) {
        const auto u = a[i + j], v = a[i + j + len / 2] * w;
        a[i + j] = u + v;
        a[i + j + len / 2] = u - v;
        w *= wlen;
      }
    }
  }
}

uint32_t nextRandom(uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

void normalise(std::vector<float>& x, float peak) {
  float m = 0;
  for (float v : x) m = std::max(m, std::fabs(v));
  if (m > 0)
    for (float& v : x) v *= peak / m;
}

// A sine of `cycles` whole periods over the loop: repeats seamlessly with the loop.
float loopSine(size_t i, double cycles, double phase = 0) {
  return static_cast<float>(std::sin(2 * std::numbers::pi * cycles * static_cast<double>(i) / kLoopLength + phase));
}
// Whole cycles over the loop nearest to a frequency.
double cyclesFor(double hz) { return std::round(hz * kLoopLength / kSampleRate); }

float rumble(float f) { return f < 20 ? f / 20 : 1.0f / (1.0f + std::pow(f / 110.0f, 2.0f)); }
float turbineBand(float f) { return std::exp(-std::pow((f - 2200.0f) / 900.0f, 2.0f)) + 0.15f * rumble(f); }
float lowBand(float f) { return std::exp(-std::pow((f - 700.0f) / 500.0f, 2.0f)) + 0.3f * rumble(f); }
float roar(float f) { return f < 30 ? f / 30 : 1.0f / (1.0f + std::pow(f / 900.0f, 1.5f)); }
float hiss(float f) { return f < 60 ? f / 60 : 1.0f / (1.0f + std::pow(f / 3000.0f, 2.0f)); }
float thud(float f) { return f < 15 ? f / 15 : 1.0f / (1.0f + std::pow(f / 250.0f, 2.0f)); }

std::vector<float> engineLoop(unsigned seed, float (*band)(float), double whineHz, float whine) {
  auto x = periodicNoise(kLoopLength, seed, band);
  const double c = cyclesFor(whineHz);
  for (size_t i = 0; i < x.size(); ++i)
    x[i] = x[i] * (1 - whine) +
           whine * (0.6f * loopSine(i, c) + 0.3f * loopSine(i, 2 * c, 1.0) + 0.1f * loopSine(i, 3 * c, 2.0));
  normalise(x, 0.7f);
  return x;
}

std::vector<float> seconds(double s) { return std::vector<float>(static_cast<size_t>(s * kSampleRate), 0.0f); }

// The engine heard from afar: a low rumble with a slow swell.
std::vector<float> farLoop() {
  auto x = periodicNoise(kLoopLength, 1, rumble);
  for (size_t i = 0; i < x.size(); ++i) x[i] *= 0.8f + 0.2f * loopSine(i, 3);
  normalise(x, 0.8f);
  return x;
}

// The afterburner: a roar with a pulsing crackle.
std::vector<float> postCombustionLoop() {
  auto x = periodicNoise(kLoopLength, 4, roar);
  auto crackle = periodicNoise(kLoopLength, 5, hiss);
  for (size_t i = 0; i < x.size(); ++i) x[i] = 0.8f * x[i] + 0.2f * crackle[i] * (0.5f + 0.5f * loopSine(i, 37));
  normalise(x, 0.8f);
  return x;
}

// The boost: hiss and roar, pulsing.
std::vector<float> boostLoop() {
  auto x = periodicNoise(kLoopLength, 6, hiss);
  auto body = periodicNoise(kLoopLength, 7, roar);
  for (size_t i = 0; i < x.size(); ++i) x[i] = (0.5f * x[i] + 0.5f * body[i]) * (0.75f + 0.25f * loopSine(i, 24));
  normalise(x, 0.85f);
  return x;
}

// Engine start: a turbine spooling up from a low hum.
std::vector<float> engineStart() {
  auto x = seconds(3.0);
  auto noise = periodicNoise(kLoopLength * 2, 8, lowBand);
  double phase = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double f = 120 * std::pow(900.0 / 120.0, std::min(t / 2.5, 1.0));
    phase += 2 * std::numbers::pi * f / kSampleRate;
    const float env = static_cast<float>(std::min(t / 0.3, 1.0) * std::min((3.0 - t) / 0.5, 1.0));
    x[i] = env * (0.5f * static_cast<float>(std::sin(phase)) + 0.2f * static_cast<float>(std::sin(2 * phase)) +
                  0.3f * static_cast<float>(std::min(t / 2.0, 1.0)) * noise[i]);
  }
  normalise(x, 0.8f);
  return x;
}

// Sonic bang: the N-shaped pressure wave, then its rumble.
std::vector<float> sonicBang() {
  auto x = seconds(1.6);
  auto tail = periodicNoise(kLoopLength, 9, thud);
  const double n = 0.09;  // seconds between the two shocks
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    float v = 0;
    if (t < n) v = static_cast<float>(1 - 2 * t / n);
    v += static_cast<float>(std::exp(-t / 0.35)) * 0.6f * tail[i];
    x[i] = v * static_cast<float>(std::min((1.6 - t) / 0.1, 1.0));
  }
  normalise(x, 0.95f);
  return x;
}

// Crash: a thump, a burst of noise and ringing metal.
std::vector<float> crash() {
  auto x = seconds(2.2);
  auto burst = periodicNoise(kLoopLength, 10, roar);
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const float thump = static_cast<float>(std::sin(2 * std::numbers::pi * 55 * t) * std::exp(-t / 0.25));
    const float metal = static_cast<float>(
        (std::sin(2 * std::numbers::pi * 613 * t) + 0.7 * std::sin(2 * std::numbers::pi * 1487 * t)) *
        std::exp(-t / 0.5));
    x[i] = 0.6f * thump + static_cast<float>(std::exp(-t / 0.45)) * burst[i] + 0.15f * metal;
    x[i] *= static_cast<float>(std::min((2.2 - t) / 0.1, 1.0));
  }
  normalise(x, 0.95f);
  return x;
}

// Orb: a bright two-note chime.
std::vector<float> orbChime() {
  auto x = seconds(0.7);
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    auto bell = [&](double f, double start) {
      if (t < start) return 0.0;
      const double u = t - start;
      return (std::sin(2 * std::numbers::pi * f * u) + 0.4 * std::sin(2 * std::numbers::pi * 2.76 * f * u)) *
             std::exp(-u / 0.18) * std::min(u / 0.004, 1.0);
    };
    x[i] = static_cast<float>(bell(1046.5, 0) + bell(1568.0, 0.09));
  }
  normalise(x, 0.7f);
  return x;
}

// Stall warning: three short beeps.
std::vector<float> stallWarning() {
  auto x = seconds(0.75);
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double inBeep = std::fmod(t, 0.25);
    if (inBeep < 0.15) {
      const double env = std::min(inBeep / 0.005, 1.0) * std::min((0.15 - inBeep) / 0.005, 1.0);
      const double s = std::sin(2 * std::numbers::pi * 1100 * t);
      x[i] = static_cast<float>(env * (s + 0.3 * std::sin(3 * 2 * std::numbers::pi * 1100 * t)));
    }
  }
  normalise(x, 0.6f);
  return x;
}

}  // namespace

std::vector<float> periodicNoise(size_t length, unsigned seed, float (*shape)(float)) {
  std::vector<std::complex<double>> spectrum(length);
  uint32_t s = seed * 2654435761u + 1;
  for (size_t k = 1; k < length / 2; ++k) {
    const float f = static_cast<float>(k) * kSampleRate / static_cast<float>(length);
    const double phase = (nextRandom(s) & 0xFFFFFF) / double(0x1000000) * 2 * std::numbers::pi;
    spectrum[k] = std::polar(static_cast<double>(shape(f)), phase);
    spectrum[length - k] = std::conj(spectrum[k]);
  }
  fft(spectrum, true);
  std::vector<float> x(length);
  for (size_t i = 0; i < length; ++i) x[i] = static_cast<float>(spectrum[i].real());
  normalise(x, 1.0f);
  return x;
}

std::vector<Sound> buildSounds() {
  std::vector<Sound> out;
  // Loops: every component repeats exactly over the loop length.
  out.push_back({"far", true, farLoop()});
  out.push_back({"near", true, engineLoop(2, turbineBand, 1250, 0.35f)});
  out.push_back({"gaz", true, engineLoop(3, lowBand, 420, 0.45f)});
  out.push_back({"gazPostComb", true, postCombustionLoop()});
  out.push_back({"boost", true, boostLoop()});
  // One-shots.
  out.push_back({"start", false, engineStart()});
  out.push_back({"sonicBang", false, sonicBang()});
  out.push_back({"crash", false, crash()});
  out.push_back({"orb", false, orbChime()});
  out.push_back({"stall", false, stallWarning()});
  return out;
}

}  // namespace fa
