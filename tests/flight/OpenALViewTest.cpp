/*
 * Runs the sound view against real OpenAL calls with short generated tones and reads source states
 * and gains back from the library. The fixture writes one tone per entry of the sound table and
 * points the resource search path at them, which has to happen before a view is built. The tests
 * then cover looping and one-shot sounds, pausing, unusable files and teardown.
 */
#include <AL/al.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "flight/OpenALView.h"
#include "tests/support/TileFixture.h"

namespace {

// Writes a mono 16-bit sine; the 2205 samples used here last a tenth of a second. A failed
// assertion leaves this helper but not the calling test.
void writeTone(const std::filesystem::path& file, int samples) {
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  std::vector<short> s(static_cast<size_t>(samples));
  for (int i = 0; i < samples; ++i) s[static_cast<size_t>(i)] = static_cast<short>(8000 * std::sin(i * 0.1));
  sf_write_short(f, s.data(), samples);
  sf_close(f);
}

class OpenALViewTest : public testing::Test {
 protected:
  // The driver variable is set without overwriting, so a driver already chosen in the environment
  // wins.
  void SetUp() override {
    ::setenv("ALSOFT_DRIVERS", "null", 0);  // no loudspeaker needed
    for (const auto& e : flight::OpenALView::soundTable()) writeTone(dir_.path() / (std::string(e.key) + ".wav"), 2205);
    platform::Resources::setSearchPath({dir_.path()});
  }
  // The search path is shared by the whole process, so it is put back for the tests that follow.
  void TearDown() override { platform::Resources::resetSearchPath(); }

  static float gainOf(const flight::OpenALView& view, const char* key) {
    // Starts at -1, which is no valid gain, so a query that fails cannot pass for silence.
    ALfloat g = -1;
    alGetSourcef(view.sourceFor(key), AL_GAIN, &g);
    return g;
  }

  testsupport::TempDir dir_;
};

TEST_F(OpenALViewTest, TheTenSoundsGetSourcesAndTheLoopsFollowThePlane) {
  flight::OpenALView view;
  ASSERT_TRUE(view.hasDevice());
  EXPECT_TRUE(view.unreadableFiles().empty());
  for (const auto& e : flight::OpenALView::soundTable()) EXPECT_NE(view.sourceFor(e.key), 0u) << e.key;
  EXPECT_EQ(view.sourceFor("nothing"), 0u);

  for (const char* key : {"gaz", "gazPostComb", "near", "far", "boost"}) view.initSound(key);
  ALint state = 0;
  alGetSourcei(view.sourceFor("far"), AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);
  ALint looping = 0;
  alGetSourcei(view.sourceFor("far"), AL_LOOPING, &looping);
  EXPECT_EQ(looping, AL_TRUE);
  alGetSourcei(view.sourceFor("orb"), AL_LOOPING, &looping);
  EXPECT_EQ(looping, AL_FALSE);

  view.playSoundWithSpeed(0, false, 0, 0, 0, 1);
  EXPECT_NEAR(gainOf(view, "gaz"), 0.105f, 1e-5);
  EXPECT_EQ(gainOf(view, "near"), 0);
  view.playSoundWithSpeed(0, false, 500, 1, 1, 1);
  EXPECT_GT(gainOf(view, "near"), 0);
  // Pausing takes the loops to gain 0 and does not end them, which is why the next speed update
  // alone makes them audible.
  view.pauseAllSound();
  for (const char* key : {"gaz", "gazPostComb", "near", "far", "boost"}) EXPECT_EQ(gainOf(view, key), 0) << key;
  view.playSoundWithSpeed(0, false, 500, 1, 1, 1);  // audible again without a restart
  EXPECT_GT(gainOf(view, "near"), 0);
  EXPECT_GT(gainOf(view, "far"), 0);

  view.playSound("orb");
  EXPECT_EQ(gainOf(view, "orb"), 2.0f);
  view.playSound("unknown");  // ignored
}

TEST_F(OpenALViewTest, MissingOrBrokenFilesAreNamedAndPlayAsSilence) {
  std::filesystem::remove(dir_.path() / "orb.wav");
  std::ofstream(dir_.path() / "crash.wav") << "not a sound";
  auto bad = flight::unreadableSoundFiles();
  // The checks below rely on the order of this list, with crash before orb.
  ASSERT_EQ(bad.size(), 2u);
  EXPECT_NE(bad[0].find("crash.wav"), std::string::npos) << bad[0];
  EXPECT_NE(bad[1].find("orb.wav"), std::string::npos) << bad[1];

  flight::OpenALView view;
  EXPECT_EQ(view.unreadableFiles().size(), 2u);
  // A sound without a usable file still gets a source, so playing it needs no special case in the
  // caller.
  EXPECT_NE(view.sourceFor("orb"), 0u);
  view.playSound("orb");
  view.playSound("crash");
  view.cleanUpOpenAL();
  EXPECT_EQ(view.sourceFor("orb"), 0u);
  view.playSound("orb");  // after teardown: nothing
}

}  // namespace
