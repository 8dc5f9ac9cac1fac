#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "flight/EngineSoundMix.h"
#include "flight/SoundSink.h"

// OpenAL's handles, without its headers.
struct ALCdevice_struct;
struct ALCcontext_struct;

namespace flight {

// The flight game's sound player: ten sounds loaded once, one source each; one-shot effects, a
// silent pause of the engine loops, and the per-frame retuning of the five loops. Without an
// audio device every call does nothing and the game runs silently.
class OpenALView : public SoundSink {
 public:
  // The ten sounds: key, looping.
  struct SoundEntry {
    const char* key;
    bool loop;
  };
  static const std::vector<SoundEntry>& soundTable();

  // init: opens the default device and loads the ten sounds from the resources.
  OpenALView();
  ~OpenALView() override;
  OpenALView(const OpenALView&) = delete;
  OpenALView& operator=(const OpenALView&) = delete;

  void bufferFileSound(const std::string& name, const std::string& key, bool loop);
  void playSound(const char* key) override;
  void initSound(const char* key);
  void stopSound(const char* key) override;
  void pauseAllSound() override;
  void playSoundWithSpeed(float speed, bool negativ, float distance, float throttle, float boost,
                          float attenuation) override;
  void cleanUpOpenAL();

  bool hasDevice() const { return mDevice != nullptr; }
  // Sound files that were missing or unreadable (each plays as silence).
  const std::vector<std::string>& unreadableFiles() const { return unreadable_; }
  // The source of a key, 0 when unknown.
  uint32_t sourceFor(const std::string& key) const;
  const EngineSoundMix& mix() const { return mix_; }

 private:
  ALCcontext_struct* mContext = nullptr;
  ALCdevice_struct* mDevice = nullptr;
  EngineSoundMix mix_;
  std::map<std::string, uint32_t> soundDictionary;
  std::vector<uint32_t> bufferStorageArray;
  std::vector<std::string> unreadable_;
};

// Checks that every one of the ten sound files can be read; returns the names of those that
// cannot (for the headless run and the game start, which refuse to start without them).
std::vector<std::string> unreadableSoundFiles();

}  // namespace flight
