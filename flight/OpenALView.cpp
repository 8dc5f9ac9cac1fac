#include "flight/OpenALView.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "platform/Log.h"

namespace flight {

bool readSoundSamples(const std::string& name, std::vector<int16_t>& samples, std::string& path);

namespace {
constexpr ALsizei kSampleRate = 22050;
const char* const kEngineLoops[] = {"gaz", "gazPostComb", "near", "far", "boost"};
}  // namespace

const std::vector<OpenALView::SoundEntry>& OpenALView::soundTable() {
  static const std::vector<SoundEntry> table = {
      {"far", true},    {"near", true},       {"gaz", true},    {"gazPostComb", true}, {"boost", true},
      {"start", false}, {"sonicBang", false}, {"crash", false}, {"orb", false},        {"stall", false}};
  return table;
}

OpenALView::OpenALView() {
  mDevice = alcOpenDevice(nullptr);
  if (mDevice) {
    mContext = alcCreateContext(mDevice, nullptr);
    if (mContext) {
      alcMakeContextCurrent(mContext);
    } else {
      alcCloseDevice(mDevice);
      mDevice = nullptr;
    }
  }
  if (!mDevice) platform::warn("no audio device: the flight game is silent");
  for (const auto& entry : soundTable()) bufferFileSound(entry.key, entry.key, entry.loop);
}

OpenALView::~OpenALView() { cleanUpOpenAL(); }

void OpenALView::bufferFileSound(const std::string& name, const std::string& key, bool loop) {
  std::vector<int16_t> samples;
  std::string path;
  if (!readSoundSamples(name, samples, path)) unreadable_.push_back(path);
  if (!mDevice) return;
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO16, samples.empty() ? nullptr : samples.data(),
               static_cast<ALsizei>(samples.size() * sizeof(int16_t)), kSampleRate);
  bufferStorageArray.push_back(buffer);
  ALuint source = 0;
  alGenSources(1, &source);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcef(source, AL_PITCH, 1.0f);
  alSourcef(source, AL_GAIN, 1.0f);
  if (loop) alSourcei(source, AL_LOOPING, AL_TRUE);
  soundDictionary[key] = source;
}

uint32_t OpenALView::sourceFor(const std::string& key) const {
  auto it = soundDictionary.find(key);
  return it == soundDictionary.end() ? 0 : it->second;
}

void OpenALView::playSound(const char* key) {
  if (ALuint s = sourceFor(key)) {
    alSourcePlay(s);
    alSourcef(s, AL_GAIN, 2.0f);
  }
}

void OpenALView::initSound(const char* key) {
  if (ALuint s = sourceFor(key)) {
    alSourcePlay(s);
    alSourcef(s, AL_GAIN, 0.0f);
  }
}

void OpenALView::stopSound(const char* key) {
  if (ALuint s = sourceFor(key)) alSourceStop(s);
}

void OpenALView::pauseAllSound() {
  for (const char* key : kEngineLoops)
    if (ALuint s = sourceFor(key)) alSourcef(s, AL_GAIN, 0.0f);
}

void OpenALView::playSoundWithSpeed(float speed, bool negativ, float distance, float throttle, float boost,
                                    float attenuation) {
  const EngineMix m = mix_.update(speed, negativ, distance, throttle, boost, attenuation);
  auto set = [&](const char* key, const LoopSetting& loop) {
    if (ALuint s = sourceFor(key)) {
      alSourcef(s, AL_PITCH, loop.pitch);
      alSourcef(s, AL_GAIN, loop.gain);
    }
  };
  set("gaz", m.gaz);
  set("gazPostComb", m.gazPostComb);
  set("near", m.near);
  set("far", m.far);
  set("boost", m.boost);
}

void OpenALView::cleanUpOpenAL() {
  for (const auto& [key, source] : soundDictionary) {
    ALuint s = source;
    alDeleteSources(1, &s);
  }
  soundDictionary.clear();
  for (ALuint b : bufferStorageArray) alDeleteBuffers(1, &b);
  bufferStorageArray.clear();
  if (mContext) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(mContext);
    mContext = nullptr;
  }
  if (mDevice) {
    alcCloseDevice(mDevice);
    mDevice = nullptr;
  }
}

}  // namespace flight
