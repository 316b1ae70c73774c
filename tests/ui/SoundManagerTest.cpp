// The scene's music and effects on the headless audio, which records what would play and lets
// a clip last its length in scene time: the music sequence, cross-fades, volumes and the
// clean-up of effect sources; and the data's sound table covers every sound the game names.
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/Audio.h"
#include "engine/Paths.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "model/GameData.h"
#include "model/HexWorldParam.h"
#include "ui/SoundManager.h"

using namespace tarnwick;
using shared::ui::Sound;
using shared::ui::SoundManager;
using vardo::Global;
using vardo::Session;

namespace {

// A manager with three short pieces and two effects, at the stored volumes given.
struct Stage {
  engine::Scene scene;
  SoundManager* manager = nullptr;
  engine::AudioSource* music = nullptr;

  explicit Stage(float musicVolume = 0.75f, float soundVolume = 0.7f) {
    engine::Audio::ClearPlayed();
    Session().worldParam = std::make_unique<shared::hex::HexWorldParam>(false);
    Session().worldParam->musicVolume = musicVolume;
    Session().worldParam->soundVolume = soundVolume;
    engine::GameObject* object = scene.CreateGameObject("Sound");
    music = object->AddComponent<engine::AudioSource>();
    manager = object->AddComponent<SoundManager>();
    manager->musics = {{"A", {"A", 3}, false}, {"B", {"B", 2}, false}, {"C", {"C", 4}, false}};
    manager->sounds = {{"Boom", {"Boom", 1}, false}, {"Button", {"Button", 0.1f}, false}};
  }
  ~Stage() { Session().worldParam.reset(); }

  void Seconds(double s) {
    const int frames = static_cast<int>(std::lround(s * engine::Time::targetFrameRate()));
    for (int i = 0; i < frames; ++i) scene.RunFrame();
  }
  std::vector<std::string> Played() const {
    std::vector<std::string> out;
    for (const auto& p : engine::Audio::played()) out.push_back(p.clip);
    return out;
  }
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(ui, MusicPlaysThePiecesInOrderAndWraps) {
  Stage s;
  s.scene.RunFrame();
  EXPECT_EQ(s.Played(), Names{"A"}) << "the first piece from the first frame";
  EXPECT_FLOAT_EQ(s.music->volume(), 0.75f);
  s.Seconds(3 + 2 + 4 + 0.5);
  EXPECT_EQ(s.Played(), (Names{"A", "B", "C", "A"}));

  // A piece started without a fade does not move the sequence: it goes on after A.
  s.manager->PlayMusic("C", false);
  s.Seconds(4.2);
  EXPECT_EQ(s.Played(), (Names{"A", "B", "C", "A", "C", "B"}));
  // Unknown names play nothing; a looping piece keeps the sequence on it.
  s.manager->PlayMusic("Nothing", false);
  s.manager->musics[2].loop = true;
  s.Seconds(2.2);
  s.Seconds(30);
  EXPECT_EQ(s.Played(), (Names{"A", "B", "C", "A", "C", "B", "C"}));
  EXPECT_TRUE(engine::Audio::played().back().loop);
}

TEST_F(ui, CrossFadeGoesDownSwitchesAndComesBackToTheSetVolume) {
  Stage s;
  for (Sound& piece : s.manager->musics) piece.file.length = 100;
  s.scene.RunFrame();
  s.manager->PlayMusic("B", true);
  // Down by a tenth of the frame's time each frame: from 0.75 to 0.1 in about 6.5 s.
  s.Seconds(1);
  EXPECT_NEAR(s.music->volume(), 0.65f, 0.005f);
  s.Seconds(5.3);
  EXPECT_EQ(s.Played(), Names{"A"});
  s.Seconds(0.4);
  EXPECT_EQ(s.Played(), (Names{"A", "B"})) << "switched once at 0.1";
  s.Seconds(6.0);
  EXPECT_TRUE(s.manager->_inTransition);
  s.Seconds(0.5);
  EXPECT_FALSE(s.manager->_inTransition);
  EXPECT_FLOAT_EQ(s.music->volume(), 0.75f) << "exactly the volume it left";

  // A second cross-fade half way down the first: the music comes back to the set volume, not
  // to the partly faded one.
  s.manager->PlayMusic("A", true);
  s.Seconds(3);
  ASSERT_LT(s.music->volume(), 0.5f);
  s.manager->PlayMusic("C", true);
  s.Seconds(30);
  EXPECT_FALSE(s.manager->_inTransition);
  EXPECT_FLOAT_EQ(s.music->volume(), 0.75f);
  EXPECT_EQ(s.Played().back(), "C");
}

TEST_F(ui, VolumesStayInsideTheAudioRange) {
  struct Case {
    float stored, played;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c : {Case{0.4f, 0.4f}, Case{70, 1}, Case{-2, 0}, Case{nan, 0}}) {
    Stage s(c.stored, c.stored);
    s.scene.RunFrame();
    EXPECT_FLOAT_EQ(s.music->volume(), c.played) << c.stored;
    engine::AudioSource* effect = s.manager->PlayEffect("Boom");
    ASSERT_NE(effect, nullptr);
    EXPECT_FLOAT_EQ(effect->volume(), c.played) << c.stored;
  }

  // A stored music volume above 1 still ends its cross-fade, at full volume.
  Stage loud(75);
  loud.manager->musics[0].file.length = 100;
  loud.manager->musics[1].file.length = 100;
  loud.scene.RunFrame();
  loud.manager->PlayMusic("B", true);
  loud.Seconds(25);
  EXPECT_FALSE(loud.manager->_inTransition);
  EXPECT_FLOAT_EQ(loud.music->volume(), 1);

  // Music at 0.1 or less switches in the first faded frame; a new setting during a fade is the
  // one it comes back to.
  Stage quiet(0.1f);
  quiet.manager->musics[0].file.length = 100;
  quiet.manager->musics[1].file.length = 100;
  quiet.scene.RunFrame();
  quiet.manager->PlayMusic("B", true);
  quiet.scene.RunFrame();
  EXPECT_EQ(quiet.Played(), (Names{"A", "B"}));
  Session().worldParam->musicVolume = 0.5f;
  quiet.manager->UpdateVolume();
  quiet.Seconds(10);
  EXPECT_FALSE(quiet.manager->_inTransition);
  EXPECT_FLOAT_EQ(quiet.music->volume(), 0.5f);
}

TEST_F(ui, EffectSourcesAreCleanedUpAfterTheyFinish) {
  Stage s;
  s.scene.RunFrame();
  engine::AudioSource* boom = s.manager->PlayEffect("Boom");
  s.manager->PlayButtonSound();
  EXPECT_EQ(s.manager->PlayEffect("NoSuchSound"), nullptr);
  EXPECT_EQ(s.manager->tempSources.size(), 2u);
  const Names played = s.Played();
  EXPECT_EQ(played, (Names{"A", "Boom", "Button"}));
  // A source the manager never made is left alone; its own stops.
  engine::AudioSource* other = s.scene.CreateGameObject("Other")->AddComponent<engine::AudioSource>();
  other->clip = {"Boom", 5};
  other->Play();
  s.manager->StopEffect(other);
  EXPECT_TRUE(other->isPlaying());
  engine::AudioSource* walking = s.manager->PlayEffect("Boom");
  s.manager->StopEffect(walking);
  EXPECT_FALSE(walking->isPlaying());

  // Every 10 s the finished sources go; one still playing stays.
  s.Seconds(8.5);
  engine::AudioSource* late = s.manager->PlayEffect("Boom");
  late->loop = true;
  late->Play();
  s.Seconds(1.6);
  ASSERT_EQ(s.manager->tempSources.size(), 1u);
  EXPECT_EQ(s.manager->tempSources.front().get(), late);
  EXPECT_EQ(s.manager->gameObject().GetComponents<engine::AudioSource>().size(), 2u)
      << "the music and the loop";
  // A source cleaned up already is ignored.
  s.manager->StopEffect(boom);
  EXPECT_TRUE(late->isPlaying());
}

TEST_F(ui, SoundTableHasEverySoundTheGameNames) {
  const shared::ui::SoundTable table = shared::ui::LoadSoundTable();
  ASSERT_FALSE(table.menuMusics.empty());
  ASSERT_GE(table.worldMusics.size(), 2u);
  std::set<std::string> effects;
  for (const Sound& s : table.sounds) effects.insert(s.name);
  std::set<std::string> named = {"Button", "Toggle"};
  auto data = shared::game::GameData::LoadFromFolder(engine::ResourcesFolder() / "Tables");
  for (const auto& u : data->unitTypes)
    if (u && !u->moveSound.empty()) named.insert(u->moveSound);
  for (const auto& w : data->weapons)
    if (w && !w->sound.empty()) named.insert(w->sound);
  for (const auto& e : data->explosions)
    if (e && !e->sound.empty()) named.insert(e->sound);
  for (const std::string& name : named) EXPECT_TRUE(effects.contains(name)) << name;
  for (const auto* list : {&table.menuMusics, &table.worldMusics, &table.sounds})
    for (const Sound& s : *list) {
      EXPECT_GT(s.file.length, 0) << s.name;
      EXPECT_TRUE(std::filesystem::is_regular_file(engine::ResourcesFolder() / "Sounds" / (s.name + ".ogg")))
          << s.name;
    }
  // Malformed lines are skipped.
  const auto parsed =
      shared::ui::ParseSoundTable("# c\nmenu M 2 loop\nworld\neffect E -1\neffect F x\nsong S 3\n");
  ASSERT_EQ(parsed.menuMusics.size(), 1u);
  EXPECT_TRUE(parsed.menuMusics[0].loop);
  EXPECT_TRUE(parsed.worldMusics.empty());
  EXPECT_TRUE(parsed.sounds.empty());
}
