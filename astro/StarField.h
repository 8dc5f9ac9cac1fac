#pragma once
#include <optional>
#include <string>
#include <vector>

#include "astro/StarCatalog.h"
#include "platform/CivilTime.h"

namespace astro {

// What the sky placement needs from the view.
struct SkyParameters {
  platform::Instant time = 0;         // of the view (to the whole minute)
  float latitude = 0, longitude = 0;  // observer
  float radius = 0;                   // sky sphere: visibility distance − 3000 m
  int qualityResolution = 1;
  float lightX = 0, lightY = 0, lightZ = 0;  // sun position in the scene
  bool planeGameMode = false;
  float openingAltitude = 0;           // observer altitude when the view opened
  float orbX = 0, orbY = 0, orbZ = 0;  // flight game orb (kept in the game)
};

// Vertex arrays of the sky for the renderer.
struct SkyArrays {
  std::vector<float> starVertices;  // x, y, z, point size: stars, planets, sun, orb
  int starSize = 0;
  std::vector<float> starLinkedVertices;  // x, y, z; two per constellation segment
  int linkedStarSize = 0;
  std::vector<float> constellationImage;  // x, y, z, u, v; three per triangle
  int constellationImageSize = 0;
  float orbX = 0, orbY = 0, orbZ = 0;  // the orb position given to the renderer
  float mst = 0;                       // local sidereal time used, degrees
};

enum class SkyFileError { None, StarFile, LinkedStarFile, ConstellationImageFile };

// Point-sprite size of a star of the given magnitude: min((1/mag)^1.2, 0.7)·25·quality, the cap
// for magnitudes of 0 and below.
float starPointSize(float magnitude, int qualityResolution);

// The night sky of one view: catalogue stars, planets, sun and orb as point sprites, the
// constellation figures as segments and the constellation drawings as triangles. The catalogue
// files are read once and kept; positions are computed anew at every call.
class StarField {
 public:
  struct Files {
    std::string starCoord, linkedStarMesh, constellationImage;
    // The star catalogue given (the settings' copy), else "starCoord.txt" of the resources; the
    // other two from the resources.
    static Files standard(const std::string& starCatalogue = {});
  };

  explicit StarField(Files files);

  // Builds the arrays for the parameters. A file that cannot be opened writes its line to the
  // standard error stream and stops the build there (the arrays built so far are kept).
  SkyFileError findStarsPosition(const SkyParameters& parameters, SkyArrays& out);

 private:
  // The parts of findStarsPosition (out.mst set): the catalogue stars, the planets, the sun and
  // the orb; the constellation figures; the constellation drawings.
  SkyFileError placeStars(const SkyParameters& parameters, SkyArrays& out);
  SkyFileError placeConstellationLines(const SkyParameters& parameters, SkyArrays& out);
  SkyFileError placeConstellationDrawings(const SkyParameters& parameters, SkyArrays& out);

  Files files_;
  std::optional<std::vector<StarRecord>> stars_;
  std::optional<std::vector<LinkedStar>> linked_;
  std::optional<std::vector<ConstellationVertex>> drawings_;
};

}  // namespace astro
