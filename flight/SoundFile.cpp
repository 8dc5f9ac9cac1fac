// Reading the raw 16-bit samples of a sound resource with libsndfile.
#include <sndfile.h>

#include <string>
#include <vector>

#include "flight/OpenALView.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace flight {

// Samples of the file as 16-bit values, channels interleaved as stored; false when the file is
// missing or not a sound file.
bool readSoundSamples(const std::string& name, std::vector<int16_t>& samples, std::string& path) {
  samples.clear();
  auto found = platform::Resources::find(name, "wav");
  path = found ? found->string() : name + ".wav";
  if (!found) {
    platform::warn("cannot openf file: %s", path.c_str());
    return false;
  }
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    platform::warn("cannot openf file: %s", path.c_str());
    return false;
  }
  const sf_count_t count = info.frames * info.channels;
  if (count <= 0) {
    platform::warn("cannot find file size");
    sf_close(file);
    return false;
  }
  samples.resize(static_cast<size_t>(count));
  const sf_count_t read = sf_read_short(file, samples.data(), count);
  samples.resize(static_cast<size_t>(read > 0 ? read : 0));
  sf_close(file);
  return !samples.empty();
}

std::vector<std::string> unreadableSoundFiles() {
  std::vector<std::string> bad;
  std::vector<int16_t> samples;
  std::string path;
  for (const auto& entry : OpenALView::soundTable())
    if (!readSoundSamples(entry.key, samples, path)) bad.push_back(path);
  return bad;
}

}  // namespace flight
