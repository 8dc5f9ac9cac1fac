// panorama-flight-assets --out DIR: writes the flight game's plane model "F-18.obj", its texture
// "F-18.png", the cockpit picture "cockpit.png" and the ten sounds "<key>.wav", and adds their
// lines to DIR/ATTRIBUTION (all made here from geometry, noise and oscillators).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "output_file.h"
#include "plane_model.h"
#include "sounds.h"
#include "textures.h"
#include "wav.h"

namespace fs = std::filesystem;

namespace {

const char* kAttributionMarker = "Flight game model, textures and sounds";

bool writeWhole(const fs::path& file, const std::string& text) {
  std::string why;
  if (pd::writeFileAtomic(file.string(), text.data(), text.size(), &why)) return true;
  std::fprintf(stderr, "error: cannot write %s: %s\n", file.c_str(), why.c_str());
  return false;
}

bool addAttribution(const fs::path& dir) {
  const fs::path file = dir / "ATTRIBUTION";
  std::string text;
  if (std::ifstream in{file}) {
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  if (text.find(kAttributionMarker) != std::string::npos) return true;
  text += std::string("\n") + kAttributionMarker +
          " (F-18.obj, F-18.png, cockpit.png, far.wav, near.wav, gaz.wav,\n"
          "gazPostComb.wav, boost.wav, start.wav, sonicBang.wav, crash.wav, orb.wav, stall.wav):\n"
          "made by this project's tools/flight-assets from geometry, noise and oscillators; our own work,\n"
          "under the project's licence. Nothing in them is taken from elsewhere.\n";
  return writeWhole(file, text);
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: panorama-flight-assets --out DIR\n");
    return 2;
  }
  std::error_code ec;
  fs::create_directories(out, ec);
  std::string error;
  const auto jet = fa::buildJet();
  if (!writeWhole(out / "F-18.obj", fa::toObj(jet))) return 1;
  if (!fa::writePng((out / "F-18.png").string(), fa::jetTexture(), error) ||
      !fa::writePng((out / "cockpit.png").string(), fa::cockpitTexture(), error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }
  for (const auto& sound : fa::buildSounds()) {
    if (!fa::writeWav((out / (sound.key + ".wav")).string(), sound.samples, error)) {
      std::fprintf(stderr, "error: %s\n", error.c_str());
      return 1;
    }
  }
  if (!addAttribution(out)) return 1;
  std::printf("[flight assets] F-18.obj (%zu triangles), F-18.png, cockpit.png, 10 sounds\n", jet.size());
  return 0;
}
