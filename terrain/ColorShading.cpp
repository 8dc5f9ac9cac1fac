#include "terrain/ColorShading.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "terrain/TileGrid.h"

namespace terrain {

namespace {

constexpr float kMetresPerPixel = 37.7323f;
// Height difference in metres over two pixels at which the slope value reaches 1.
constexpr float kFullSlopeRise = 113.1969f;

float pixelDistance(const HeightMap& map, int row, int column) {
  float dy = map.myYCoord - static_cast<float>(row);
  float dx = map.myXCoord - static_cast<float>(column);
  return std::sqrt(dy * dy + dx * dx);
}

// Applies `paint` to every pixel of the square of half-size `reach` around texture pixel (row,
// column) that lies inside the image.
template <typename Paint>
void paintSquare(const TextureImageView& image, int row, int column, int reach, Paint paint) {
  int top = std::max(row - reach, 0), bottom = std::min(row + reach, image.height - 1);
  int left = std::max(column - reach, 0), right = std::min(column + reach, image.width - 1);
  for (int i = top; i <= bottom; ++i)
    for (int j = left; j <= right; ++j) paint(image.at(i, j));
}

}  // namespace

float dayLightSampleLatitude(const HeightMap& map, int row) {
  return static_cast<float>((static_cast<double>(map.yOffset) + row) * -0.00033895503 + 47.85);
}

float dayLightSampleLongitude(const HeightMap& map, int column) {
  return static_cast<float>((static_cast<double>(map.xOffset) + column) * 0.00048625792 + 5.9);
}

void applyDayLightShading(const HeightMap& map, const TextureRect& rect, const TextureImageView& image,
                          const DayLightSamplerFactory& factory, int workers) {
  const int r0 = rect.firstRow * static_cast<int>(map.height0);
  const int q0 = rect.firstColumn * static_cast<int>(map.width0);
  const int rowEnd = r0 + rect.rows * static_cast<int>(map.height0) + 3;
  const int columnEnd = q0 + rect.columns * static_cast<int>(map.width0) + 3;
  const float reach = map.visibilityDistance * 0.5f / kMetresPerPixel;
  const bool alpha = image.bytesPerPixel >= 4;

  std::vector<int> sampleRows;
  for (int r = r0; r < rowEnd; r += 5) sampleRows.push_back(r);

  workers = std::max(workers, 1);
  std::vector<std::unique_ptr<DayLightSampler>> samplers;
  for (int w = 0; w < workers; ++w) {
    auto sampler = factory ? factory() : nullptr;
    if (!sampler) break;
    samplers.push_back(std::move(sampler));
  }
  if (samplers.empty()) {
    platform::warn("day-light shading without a sun computation: ground within reach left grey");
    return;
  }

  // Sample rows paint disjoint bands of texture rows, so the workers need no lock.
  std::atomic<size_t> next{0};
  auto work = [&](DayLightSampler& sampler) {
    for (size_t n = next++; n < sampleRows.size(); n = next++) {
      const int r = sampleRows[n];
      const float latitude = dayLightSampleLatitude(map, r);
      for (int q = q0; q < columnEnd; q += 5) {
        float s = 0;
        if (pixelDistance(map, r, q) < reach) s = sampler.dayShare(latitude, dayLightSampleLongitude(map, q));
        paintSquare(image, 3 * (r - r0), 3 * (q - q0), 7, [&](uint8_t* p) {
          p[0] = static_cast<uint8_t>(s * p[0]);
          p[1] = 0;
          p[2] = static_cast<uint8_t>((1.0f - s) * p[2]);
          if (alpha) p[3] = 255;
        });
      }
    }
  };
  std::vector<std::thread> threads;
  for (size_t w = 1; w < samplers.size(); ++w) threads.emplace_back(work, std::ref(*samplers[w]));
  work(*samplers[0]);
  for (auto& thread : threads) thread.join();
}

float slopeValue(const HeightMap& map, int r, int q) {
  const int width = static_cast<int>(map.width), height = static_cast<int>(map.height);
  if (!(pixelDistance(map, r, q) < map.visibilityDistance / kMetresPerPixel)) return 0;
  if (r < 1 || r >= height - 1 || q < 1 || q >= width - 1) return 0;
  float dy = std::fabs(map.h(q, r - 1) * kHeightScale - map.h(q, r + 1) * kHeightScale) / kFullSlopeRise;
  float dx = std::fabs(map.h(q - 1, r) * kHeightScale - map.h(q + 1, r) * kHeightScale) / kFullSlopeRise;
  return std::min(std::sqrt(dx * dx + dy * dy), 1.0f);
}

void applySlopeShading(const HeightMap& map, const TextureRect& rect, const TextureImageView& image) {
  const int r0 = rect.firstRow * static_cast<int>(map.height0);
  const int q0 = rect.firstColumn * static_cast<int>(map.width0);
  const int rowLast = r0 + rect.rows * static_cast<int>(map.height0) + 1;
  const int columnLast = q0 + rect.columns * static_cast<int>(map.width0) + 1;
  const bool alpha = image.bytesPerPixel >= 4;
  for (int r = r0; r <= rowLast; ++r) {
    for (int q = q0; q <= columnLast; ++q) {
      const float u = slopeValue(map, r, q);
      paintSquare(image, 3 * (r - r0), 3 * (q - q0), 1, [&](uint8_t* p) {
        p[0] = static_cast<uint8_t>(u * p[0]);
        p[1] = static_cast<uint8_t>((1.0f - u) * p[1]);
        p[2] = 0;
        if (alpha) p[3] = 255;
      });
    }
  }
}

}  // namespace terrain
