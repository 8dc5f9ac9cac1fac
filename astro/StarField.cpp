#include "astro/StarField.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "astro/LightValues.h"
#include "astro/PlanetsPositions.h"
#include "astro/SkyCoordinates.h"
#include "platform/Paths.h"

namespace astro {

float starPointSize(float magnitude, int qualityResolution) {
  const float cap = 0.7f;
  float size = magnitude > 0 ? std::min(std::pow(1.0f / magnitude, 1.2f), cap) : cap;
  return size * 25.0f * static_cast<float>(qualityResolution);
}

StarField::Files StarField::Files::standard(const std::string& starCatalogue) {
  Files f;
  f.starCoord = starCatalogue;
  if (f.starCoord.empty())
    if (auto p = platform::Resources::find("starCoord.txt")) f.starCoord = p->string();
  if (auto p = platform::Resources::find("linkedStarMesh.txt")) f.linkedStarMesh = p->string();
  if (auto p = platform::Resources::find("constellationImage.txt")) f.constellationImage = p->string();
  return f;
}

StarField::StarField(Files files) : files_(std::move(files)) {}

namespace {

// The sky-sphere point of a catalogue position (right ascension h m, declination ° ′) at the
// local sidereal time mst.
void placeOnSky(const SkyParameters& p, float mst, float raH, float raM, float decD, float decM, float* xyz) {
  auto h = findAltitudeAndAzimut(mst, p.latitude, raH, raM, decD, decM);
  skyPosition(h.elevation, h.azimuth, p.radius, xyz[0], xyz[1], xyz[2]);
}

// The sun and the orb after the n stars and planets of out.starVertices.
void placeSunAndOrb(const SkyParameters& p, int n, SkyArrays& out) {
  float* sun = &out.starVertices[static_cast<size_t>(n) * 4];
  sun[0] = p.lightX;
  sun[1] = p.lightY;
  sun[2] = p.lightZ;
  sun[3] = 500.0f * p.qualityResolution;

  if (p.planeGameMode) {
    out.orbX = p.orbX;
    out.orbY = p.orbY;
    out.orbZ = p.orbZ;
  } else {
    out.orbX = 0;
    out.orbY = p.openingAltitude + 50.0f;
    out.orbZ = 0;
  }
  float* orb = &out.starVertices[static_cast<size_t>(n + 1) * 4];
  orb[0] = out.orbX;
  orb[1] = out.orbY;
  orb[2] = out.orbZ;
  orb[3] = 400.0f * p.qualityResolution;
  out.starSize = n + 2;
}

}  // namespace

SkyFileError StarField::placeStars(const SkyParameters& p, SkyArrays& out) {
  // The planets are placed for the view's civil date and time.
  const auto civil = platform::swissCivilFromInstant(p.time);
  auto planetLines = PlanetsPositions::computeWithDay(civil.day, civil.month, civil.year, civil.hour, civil.minute, 0);
  if (!stars_) stars_ = readStarFile(files_.starCoord);
  if (!stars_) {
    std::fprintf(stderr, "Can't open output star file!\n");
    return SkyFileError::StarFile;
  }

  const int n = static_cast<int>(stars_->size() + planetLines.size());
  out.starVertices.assign(static_cast<size_t>(n + 2) * 4, 0.0f);
  auto addStar = [&](int i, const StarRecord& r) {
    float* v = &out.starVertices[static_cast<size_t>(i) * 4];
    placeOnSky(p, out.mst, r.raHours, r.raMinutes, r.decDegrees, r.decMinutes, v);
    v[3] = starPointSize(r.magnitude, p.qualityResolution);
  };
  int i = 0;
  for (const auto& r : *stars_) addStar(i++, r);
  for (const auto& line : planetLines) addStar(i++, parseStarLine(line));
  placeSunAndOrb(p, n, out);
  return SkyFileError::None;
}

SkyFileError StarField::placeConstellationLines(const SkyParameters& p, SkyArrays& out) {
  if (!linked_) linked_ = readLinkedStarFile(files_.linkedStarMesh);
  if (!linked_) {
    std::fprintf(stderr, "Can't open output linked star file!\n");
    return SkyFileError::LinkedStarFile;
  }
  const int count = static_cast<int>(linked_->size());
  std::vector<float> work(static_cast<size_t>(count) * 3);
  for (int k = 0; k < count; ++k) {
    const auto& s = (*linked_)[k];
    placeOnSky(p, out.mst, s.raHours, s.raMinutes, s.decDegrees, s.decMinutes, &work[static_cast<size_t>(k) * 3]);
  }
  for (int k = 0; k < count; ++k) {
    const int link = (*linked_)[k].link;
    // A link outside the file is a data error: such a segment is left out.
    if (link < 1 || link > count) continue;
    for (int c = 0; c < 3; ++c) out.starLinkedVertices.push_back(work[static_cast<size_t>(k) * 3 + c]);
    for (int c = 0; c < 3; ++c) out.starLinkedVertices.push_back(work[static_cast<size_t>(link - 1) * 3 + c]);
  }
  out.linkedStarSize = static_cast<int>(out.starLinkedVertices.size() / 3);
  return SkyFileError::None;
}

SkyFileError StarField::placeConstellationDrawings(const SkyParameters& p, SkyArrays& out) {
  if (!drawings_) drawings_ = readConstellationImageFile(files_.constellationImage);
  if (!drawings_) {
    std::fprintf(stderr, "Can't open output constellation image file!\n");
    return SkyFileError::ConstellationImageFile;
  }
  out.constellationImage.resize(drawings_->size() * 5);
  for (size_t k = 0; k < drawings_->size(); ++k) {
    const auto& d = (*drawings_)[k];
    float* v = &out.constellationImage[k * 5];
    placeOnSky(p, out.mst, d.raHours, d.raMinutes, d.decDegrees, d.decMinutes, v);
    v[3] = d.u;
    v[4] = d.v;
  }
  out.constellationImageSize = static_cast<int>(drawings_->size());
  return SkyFileError::None;
}

SkyFileError StarField::findStarsPosition(const SkyParameters& p, SkyArrays& out) {
  out = SkyArrays{};
  out.mst = computeMST(p.time, p.longitude);
  if (const auto error = placeStars(p, out); error != SkyFileError::None) return error;
  if (p.planeGameMode) return SkyFileError::None;
  if (const auto error = placeConstellationLines(p, out); error != SkyFileError::None) return error;
  return placeConstellationDrawings(p, out);
}

}  // namespace astro
