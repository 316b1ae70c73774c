// Sound on the mixer's dummy device, and the silent fallback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "GlFixture.h"
#include "engine/Audio.h"
#include "engine/Time.h"
#include "engine/window/MixerAudio.h"

namespace eng = tarnwick::engine;
namespace win = tarnwick::engine::window;

namespace {

// SDL_AUDIODRIVER for one test, restored after it.
class AudioDriver {
 public:
  explicit AudioDriver(const char* driver) {
    // The value is copied into a std::string before setenv runs, because the pointer from getenv
    // may no longer be valid once the variable changes.
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) previous_ = old;
    setenv("SDL_AUDIODRIVER", driver, 1);
  }
  ~AudioDriver() {
    // An empty optional means the variable was not set at all, which differs from set but empty,
    // so it is removed rather than set to "".
    if (previous_)
      setenv("SDL_AUDIODRIVER", previous_->c_str(), 1);
    else
      unsetenv("SDL_AUDIODRIVER");
  }

 private:
  std::optional<std::string> previous_;
};

// A mono 16-bit WAV of a quiet tone.
void WriteTone(const std::filesystem::path& file, float seconds, int rate = 22050) {
  // Two bytes a sample: 0.5 s at 22050 Hz gives 11025 samples and 22050 bytes.
  const uint32_t samples = static_cast<uint32_t>(seconds * rate), bytes = samples * 2;
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36, so the half-second tone writes 22086.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (uint32_t i = 0; i < samples; ++i)
    u16(static_cast<uint16_t>(static_cast<int16_t>(2000 * std::sin(i * 0.1))));
}

// The process id in the name keeps test programs running at the same time out of each other's
// folder.
struct SoundFolder {
  SoundFolder()
      : path(std::filesystem::temp_directory_path() / ("vardo-window-sounds-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
    WriteTone(path / "Beep.wav", 0.5f);
  }
  ~SoundFolder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

}  // namespace

TEST_F(engine, MixerPlaysNamedClipsFromTheSoundFolder) {
  // The driver is chosen before the mixer is built, and locals die in reverse order, so the mixer
  // goes before its folder and the variable.
  AudioDriver driver("dummy");
  SoundFolder sounds;
  win::MixerAudio audio(sounds.path);
  ASSERT_FALSE(audio.silent());
  EXPECT_NEAR(audio.ClipLength("Beep"), 0.5f, 0.01f);
  EXPECT_EQ(audio.ClipLength("Missing"), 0.0f);
  // This path leads back to the existing Beep.wav, so a length of 0 shows the name was refused,
  // not that the file was absent.
  EXPECT_EQ(audio.ClipLength("../" + sounds.path.filename().string() + "/Beep"),
            0.0f);  // names stay inside the folder

  eng::Audio::SetBackend(&audio);
  eng::Scene scene;
  auto* source = scene.CreateGameObject("Music")->AddComponent<eng::AudioSource>();
  source->clip = {"Beep", audio.ClipLength("Beep")};
  source->loop = true;
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  source->SetVolume(0.3f);
  EXPECT_TRUE(source->isPlaying());
  source->Stop();
  EXPECT_FALSE(source->isPlaying());

  source->clip = {"Missing", 0};
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  eng::Audio::PlayClipAtPoint({"Beep", 0.5f}, {0, 0, 0});
  eng::Audio::PlayClipAtPoint({"Missing", 0}, {0, 0, 0});
  // The back end is a local, so the static pointer to it is cleared before it is destroyed.
  eng::Audio::SetBackend(nullptr);
}

TEST_F(engine, NoAudioDeviceMeansSilence) {
  AudioDriver driver("no-such-audio-driver");
  SoundFolder sounds;
  win::MixerAudio audio(sounds.path);
  EXPECT_TRUE(audio.silent());
  EXPECT_EQ(audio.ClipLength("Beep"), 0.0f);

  eng::Time::Reset();
  eng::Audio::SetBackend(&audio);
  eng::Scene scene;
  auto* source = scene.CreateGameObject("Effect")->AddComponent<eng::AudioSource>();
  // The length given here is what counts: the silent back end reports 0 for Beep, yet the source
  // plays for 1 s and has ended at 1.5 s.
  source->clip = {"Beep", 1.0f};
  source->Play();
  EXPECT_TRUE(source->isPlaying());  // it lasts its length in scene time
  eng::Time::AdvanceBy(1.5);
  EXPECT_FALSE(source->isPlaying());
  eng::Audio::SetBackend(nullptr);
  // Nothing is recorded as headless play would: the back end took the sounds.
  EXPECT_TRUE(eng::Audio::played().empty());
  eng::Time::Reset();
}
