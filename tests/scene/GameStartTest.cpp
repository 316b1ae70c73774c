// The world scene's start-up, its world sources, its frame work and a new game's players.
#include <set>

#include "TestWorld.h"
#include "engine/Time.h"
#include "model/MainThreadDispatcher.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "net/client/VardoClient.h"
#include "scene/CameraHelper.h"

using namespace scene_test;
using tarnwick::shared::net::PartyOfSession;

TEST_F(scene, StartUpStepsRunOneFrameApart) {
  param().worldWidth = param().worldHeight = 8;
  Scene stage;
  World* w = stage.CreateGameObject("World")->AddComponent<World>();
  w->builder().worldSeed = 5;
  w->play = &tarnwick::vardo::WorldAlone();
  w->hexSize = 10;  // so the metrics step shows
  // What each step leaves behind, in step order; each is first seen in its own frame.
  const std::vector<std::pair<const char*, std::function<bool()>>> steps = {
      {"instance and loading display", [&] { return World::instance == w && w->_progress; }},
      {"hex metrics", [&] { return w->_tile_s < 15; }},
      {"world parameters", [&] { return w->worldHexWidth() == 64; }},
      {"scene objects", [&] { return w->allUnitsObj != nullptr; }},
      {"vertices per mountain", [&] { return w->numVerticesPerMountain > 0; }},
      {"world source", [&] { return w->builder()._waterObj != nullptr; }},
  };
  const std::vector<int> frameOfStep = {1, 2, 3, 4, 6, 8};
  for (int frame = 1; frame <= 8; ++frame) {
    stage.RunFrame();
    for (size_t i = 0; i < steps.size(); ++i)
      EXPECT_EQ(steps[i].second(), frame >= frameOfStep[i]) << steps[i].first << " after frame " << frame;
  }
}

TEST_F(scene, WorldSourcesInOrder) {
  struct Case {
    const char* name;
    std::optional<std::string> netFile;
    std::string saved;
    bool savedIsNetwork;
    bool customMap;
    const char* loader;  // which registered loader runs; none: no loaders are registered
    bool newGame;        // the players are placed
    const char* reason = "";  // why the start fails without loaders
  };
  const std::vector<Case> cases = {
      {"network game before saved game", "party.vdxn", "local.vardo", false, true, "net", false},
      {"saved party game goes to the network loader", std::nullopt, "party.vardo", true, false, "net", false},
      {"local saved game", std::nullopt, "local.vardo", false, true, "world", false},
      {"custom map is a new game", std::nullopt, "", false, true, "map", true},
      // A source that is needed and not registered fails the start with its reason; without
      // loaders a saved game counts as local.
      {"no network loader", "party.vdxn", "", false, false, nullptr, false,
       "No loader for network saved games is registered"},
      {"no saved-game loader", std::nullopt, "party.vardo", true, false, nullptr, false,
       "No loader for saved games is registered"},
      {"no custom-map loader", std::nullopt, "", false, true, nullptr, false,
       "No loader for custom maps is registered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session().netFileGame = c.netFile;
    Session().savedGameToLoad = c.saved;
    if (c.customMap)
      Session().customMapSelected = "Map";
    else
      Session().customMapSelected.reset();
    NothingLoaders loaders;
    loaders.savedIsNetwork = c.savedIsNetwork;
    Registered registered(tarnwick::vardo::Sources().loaders, c.loader ? &loaders : nullptr);
    struct Players : tarnwick::vardo::WorldPlay {
      int placed = 0;
      void PlacePlayers(World&) override { ++placed; }
    } players;
    Scene stage;
    World* w = stage.CreateGameObject("World")->AddComponent<World>();
    w->play = &players;
    stage.RunUntil([&] { return w->isInitialized || w->generationFailed; }, 100);
    EXPECT_EQ(w->isInitialized, c.loader != nullptr);
    EXPECT_EQ(w->generationError, c.reason);
    EXPECT_EQ(loaders.ran, c.loader ? c.loader : "");
    EXPECT_EQ(players.placed, c.newGame ? 1 : 0);
    if (c.loader && c.savedIsNetwork) {
      EXPECT_EQ(Session().netFileGame, std::optional<std::string>(c.saved));
      EXPECT_TRUE(Session().savedGameToLoad.empty());
    } else {
      EXPECT_EQ(Session().savedGameToLoad, c.saved);
    }
    EXPECT_TRUE(w->builder().islands().empty());
  }
  Session().netFileGame.reset();
  Session().savedGameToLoad.clear();
  Session().customMapSelected.reset();
}

TEST_F(scene, ComputerOnlyGameEndsItsTurnOnTheClock) {
  param().onlyAI = true;
  param().fogOfWar = HexWorldParam::FogOfWarEnum::AnimatedCloud;
  Scene stage;
  World* w = Land(stage, 8, 8);
  w->fogMaterial = std::make_shared<tarnwick::engine::Material>("Fog");
  struct Turns : tarnwick::vardo::WorldPlay {
    std::vector<float> ends;
    void EndTurn(World& world) override {
      ends.push_back(tarnwick::engine::Time::time());
      world.onlyAIStartTime = tarnwick::engine::Time::time();  // as a finished local turn does
    }
  } turns;
  w->play = &turns;
  std::vector<float>& ends = turns.ends;
  const double dt = 0.05;
  auto runFor = [&](double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i) stage.RunFrame(dt);
  };
  runFor(dt);
  const float t0 = tarnwick::engine::Time::time();
  w->onlyAIStartTime = t0 + 60.0f;  // as start-up step 1 sets it
  w->isInitialized = true;
  runFor(61.5);
  EXPECT_TRUE(ends.empty());  // none in the first 62 s
  runFor(1.0);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_NEAR(ends[0] - t0, 62.0f, 0.11f);
  runFor(2.1);
  EXPECT_EQ(ends.size(), 2u);  // 2 s after the last one
  w->isEndOfTurn = true;
  runFor(5);
  EXPECT_EQ(ends.size(), 2u);  // never while a turn runs
  // The animated fog drifts 0.001 a step, a step once the clock is past 0.1 s after the last.
  const float steps = w->_fogOffset.x / 0.001f;
  EXPECT_GT(steps, 68.6f / 0.15f - 2);
  EXPECT_LT(steps, 68.6f / 0.1f + 2);
  EXPECT_EQ(w->fogMaterial->GetTextureOffset("_MainTex").x, w->_fogOffset.x);
  // Nothing at all while the game is marked crashed.
  w->isEndOfTurn = false;
  w->bGameCrashed = true;
  const float drift = w->_fogOffset.x;
  runFor(5);
  EXPECT_EQ(ends.size(), 2u);
  EXPECT_EQ(w->_fogOffset.x, drift);
}

TEST_F(scene, NewGamePlayersUnitsAndVillages) {
  struct Case {
    AIDifficultyLevelEnum difficulty;
    std::vector<UnitTypeEnum> aiUnits;
    std::vector<TechnologyTypeEnum> aiTechs;
  };
  using U = UnitTypeEnum;
  using T = TechnologyTypeEnum;
  const std::vector<Case> cases = {
      {AIDifficultyLevelEnum::Normal, {U::Settler, U::Scout}, {}},
      {AIDifficultyLevelEnum::Hard,
       {U::Settler, U::Scout, U::Warrior},
       {T::Pottery, T::Animal_Husbandry, T::Mining}},
      {AIDifficultyLevelEnum::VeryHard,
       {U::Settler, U::Scout, U::Warrior, U::Archer, U::Settler},
       {T::Pottery, T::Animal_Husbandry, T::Mining, T::Archery, T::The_Wheel}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.difficulty));
    SetUp();
    param().nbAI = 2;
    param().difficultyLevel = c.difficulty;
    param().withBarbarians = true;
    param().barbarianQuantity = 3;
    Scene stage;
    // Land with seas and mountains the start places must avoid.
    World* w = Make(stage, 40, 40, [](int x, int y) {
      if (x < 3 || y % 13 == 0) return BiomeEnum::Ocean;
      if ((x + y) % 7 == 0) return BiomeEnum::Mountain;
      if ((x * y) % 5 == 1) return BiomeEnum::Desert;
      return (x % 4 == 0) ? BiomeEnum::Forest : BiomeEnum::Grassland;
    });
    w->InitPlayers();
    ASSERT_TRUE(w->startFailure.empty());
    ASSERT_EQ(Session().players.size(), 4u);
    Player* user = Session().players[0].get();
    EXPECT_EQ(Session().userPlayer, user);
    EXPECT_EQ(user->control, PlayerControlEnum::Human);
    EXPECT_EQ(user->name, "Player1");  // no question box: the default answer
    EXPECT_EQ(Kinds(*user), (std::vector<UnitTypeEnum>{U::Settler, U::Warrior}));
    const BiomeEnum userBiome = w->GetHexData(user->units[0]->position)->biome;
    EXPECT_TRUE(userBiome == BiomeEnum::Grassland || userBiome == BiomeEnum::Forest);
    std::set<CivilizationEnum> civs;
    std::set<std::array<float, 4>> colours;
    for (int g = 1; g <= 2; ++g) {
      Player* ai = Session().players[static_cast<size_t>(g)].get();
      EXPECT_EQ(ai->control, PlayerControlEnum::IA);
      EXPECT_EQ(ai->difficultyLevel, c.difficulty);
      EXPECT_EQ(ai->UserId(), g);
      EXPECT_EQ(Kinds(*ai), c.aiUnits);
      for (T t : c.aiTechs) EXPECT_TRUE(ai->KnowsTechnology(t)) << ToString(t);
      EXPECT_TRUE(ai->KnowsTechnology(T::Agriculture));
      const BiomeEnum b = w->GetHexData(ai->units[0]->position)->biome;
      EXPECT_NE(b, BiomeEnum::Ocean);
      EXPECT_NE(b, BiomeEnum::Mountain);
      // No other player's unit within 2 of its start.
      for (const auto& other : Session().players)
        if (other.get() != ai && !other->units.empty() && other->control != PlayerControlEnum::Barbarian) {
          EXPECT_GT(other->units[0]->position.DistanceTo(ai->units[0]->position), 2);
        }
      ASSERT_NE(ai->civilization, nullptr);
      civs.insert(ai->civilization->race);
      colours.insert({ai->color.r, ai->color.g, ai->color.b, ai->color.a});
    }
    EXPECT_EQ(civs.size(), 2u);
    colours.insert({user->color.r, user->color.g, user->color.b, user->color.a});
    EXPECT_EQ(colours.size(), 3u);

    // Diplomacy: every pair unknown (a player with itself too), the barbarians at war with all.
    Player* barbarian = Session().players[3].get();
    EXPECT_EQ(w->barbarianPlayer, barbarian);
    EXPECT_EQ(barbarian->control, PlayerControlEnum::Barbarian);
    for (int a = 0; a < 3; ++a) {
      Player* pa = Session().players[static_cast<size_t>(a)].get();
      ASSERT_EQ(pa->diplomacy.size(), 4u);
      for (int b = 0; b < 3; ++b)
        EXPECT_EQ(pa->GetDiplomacy(Session().players[static_cast<size_t>(b)].get()),
                  DiplomacyTypeEnum::Unknown);
      EXPECT_EQ(pa->GetDiplomacy(barbarian), DiplomacyTypeEnum::None);
      EXPECT_EQ(barbarian->GetDiplomacy(pa), DiplomacyTypeEnum::War);
    }
    EXPECT_EQ(barbarian->GetDiplomacy(barbarian), DiplomacyTypeEnum::None);

    // Villages: up to 3 per player, each with a barbarian, at 5 or more from every first unit.
    EXPECT_GT(barbarian->cities.size(), 0u);
    EXPECT_LE(barbarian->cities.size(), 9u);
    EXPECT_EQ(barbarian->units.size(), barbarian->cities.size());
    for (const auto& village : barbarian->cities) {
      EXPECT_EQ(village->size, 0);
      EXPECT_EQ(village->hpMax(), 0);
      EXPECT_NE(village->cityObject, nullptr);
      for (int p = 0; p < 3; ++p)
        EXPECT_GE(Session().players[static_cast<size_t>(p)]->units[0]->position.DistanceTo(village->position),
                  5);
      const HexData* hex = w->GetHexData(village->position);
      EXPECT_NE(hex->biome, BiomeEnum::Forest);  // its forest was cleared
      ASSERT_EQ(hex->units.size(), 1u);
      EXPECT_EQ(hex->units[0]->origin, village.get());
    }
    // The user sees around the start, and nothing far away.
    const HexPoint start = user->units[0]->position;
    EXPECT_EQ(w->GetHexData(start)->visibility, HexVisibility::Visible);
    for (const auto& column : w->hexes())
      for (const auto& h : column)
        if (h->worldPosition.DistanceTo(start) > 3) {
          EXPECT_EQ(h->visibility, HexVisibility::Hidden);
        }
    ExpectConsistent(*w);
  }
}

TEST_F(scene, StartAgeGivesTechnologiesAndGold) {
  struct Case {
    CivilizationAgeEnum age;
    int hackGold;
    int userGold, aiGold;
    TechnologyTypeEnum marker;
  };
  const std::vector<Case> cases = {
      {CivilizationAgeEnum::Ancient, 0, 0, 0, TechnologyTypeEnum::Agriculture},
      {CivilizationAgeEnum::Medieval, 0, 1000, 1000, TechnologyTypeEnum::Theology},
      // The user's test gold is added after the start age's; a computer's is replaced by it.
      {CivilizationAgeEnum::Industrial, 30000, 35000, 5000, TechnologyTypeEnum::Archeology},
      {CivilizationAgeEnum::Modern, 0, 10000, 10000, TechnologyTypeEnum::Penicillin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.age));
    SetUp();
    param().nbAI = 1;
    param().startAge = c.age;
    Session().hackGold = c.hackGold;
    Scene stage;
    World* w = Land(stage);
    w->InitPlayers();
    ASSERT_EQ(Session().players.size(), 2u);
    EXPECT_EQ(Session().players[0]->gold, c.userGold);
    EXPECT_EQ(Session().players[1]->gold, c.aiGold);
    for (const auto& p : Session().players) {
      EXPECT_TRUE(p->KnowsTechnology(c.marker));
      // Every technology of the ages before the start age.
      for (const auto& t : GameData::instance->technologyTypes)
        if (t->type != TechnologyTypeEnum::None && t->civilizationAge < c.age) {
          EXPECT_TRUE(p->KnowsTechnology(t->type)) << ToString(t->type);
        }
    }
  }
}

TEST_F(scene, NoStartPlaceEndsTheGameInsteadOfLooping) {
  struct Case {
    const char* name;
    int landHexes;  // at the start of row 0
    int nbAI;
    size_t players;  // made before the search gave up
  };
  const std::vector<Case> cases = {
      {"water only", 0, 1, 1},
      {"land for the user only", 2, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    param().nbAI = c.nbAI;
    param().withBarbarians = true;
    Scene stage;
    World* w = Make(stage, 12, 12, [&](int x, int y) {
      return y == 0 && x < c.landHexes ? BiomeEnum::Grassland : BiomeEnum::Ocean;
    });
    struct Writers : tarnwick::vardo::GameWriters {
      int saved = 0;
      void SaveNoPlaceGame(World&) override { ++saved; }
    } writers;
    Registered registered(tarnwick::vardo::Sources().writers, &writers);
    int& saved = writers.saved;
    struct Messages : TestEvents {
      using TestEvents::TestEvents;
      void MessageRequested(const std::string& text, float) override { message = text; }
      std::string message;
    } messages(*w);
    w->InitPlayers();
    EXPECT_FALSE(w->startFailure.empty());
    EXPECT_EQ(Session().players.size(), c.players);  // no barbarians, no diplomacy after it
    EXPECT_EQ(Session().players[0]->diplomacy.size(), 0u);
    EXPECT_NE(messages.message.find("Sorry, your map is crashing"), std::string::npos);
    // The message stays 5 s, then the crash save is written and the game is left.
    for (int i = 0; i < 90; ++i) stage.RunFrame(0.05);
    EXPECT_EQ(saved, 0);
    for (int i = 0; i < 20; ++i) stage.RunFrame(0.05);
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(Session().players.empty());
    if (!GameData::instance) GameData::CreateInstance();
  }
}

TEST_F(scene, NamePromptAsksAgainOnABlankName) {
  Scene stage;
  World* w = Land(stage);
  struct Prompt : TestEvents {
    using TestEvents::TestEvents;
    void NameRequested(const std::string&, const std::string& text) override { defaults.push_back(text); }
    std::vector<std::string> defaults;
  } prompt(*w);
  w->InitPlayers();
  ASSERT_EQ(prompt.defaults, std::vector<std::string>{"Player1"});
  EXPECT_FALSE(w->UserNameEntered("   "));
  EXPECT_EQ(prompt.defaults.back(), "");
  EXPECT_TRUE(w->UserNameEntered("  Ada Lovelace "));
  EXPECT_EQ(Session().userPlayer->name, "Ada Lovelace");
}

TEST_F(scene, WithoutFogEveryoneHasMetEveryone) {
  param().useFogOfWar = false;
  param().nbAI = 2;
  Scene stage;
  World* w = Land(stage, 30, 30);
  w->InitPlayers();
  ASSERT_EQ(Session().players.size(), 3u);
  for (const auto& a : Session().players)
    for (const auto& b : Session().players) EXPECT_EQ(a->GetDiplomacy(b.get()), DiplomacyTypeEnum::None);
  EXPECT_EQ(w->_fogObj, nullptr);
}

namespace {
// A seat of the party, as the lobby hands it to the world scene.
Player* PartySeat(tarnwick::shared::net::Party& party, PlayerControlEnum control, int id, const std::string& name) {
  auto p = std::make_shared<Player>();
  p->control = control;
  p->user->id = id;
  p->user->name = name;
  party.players.push_back(p);
  return p.get();
}
}  // namespace

TEST_F(scene, NetworkGamePlayersComeFromTheParty) {
  param().withBarbarians = true;
  param().barbarianQuantity = 1;
  auto party = std::make_shared<tarnwick::shared::net::Party>();
  auto member = [&](PlayerControlEnum control, int id, const std::string& name) {
    return PartySeat(*party, control, id, name);
  };
  Player* host = member(PlayerControlEnum::Human, 11, "Host");
  Player* computer = member(PlayerControlEnum::IA, 12, "");
  Player* guest = member(PlayerControlEnum::Human, 13, "Guest");
  Player* barbarian = member(PlayerControlEnum::Barbarian, 14, "");
  party->hackGold = 100;
  PartyOfSession().party = party;
  Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Lan;
  Scene stage;
  World* w = Land(stage, 30, 30);
  // The world scene's camera, still on the ground while the world is built.
  auto* eye = stage.CreateGameObject("WorldCamera");
  eye->transform().SetRotation(tarnwick::engine::Euler({55, 0, 0}));
  eye->AddComponent<tarnwick::vardo::CameraHelper>();
  w->InitObjects();
  struct Party : tarnwick::vardo::WorldPlay {
    int handedOver = 0;
    void StartNetworkParty(World&) override { ++handedOver; }
  } handOver;
  w->play = &handOver;
  int& handedOver = handOver.handedOver;
  w->InitPlayers();
  Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Standalone;
  PartyOfSession().party.reset();

  // Humans in slot order, then computers, then the barbarians.
  ASSERT_EQ(Session().players.size(), 4u);
  EXPECT_EQ(Session().players[0].get(), host);
  EXPECT_EQ(Session().players[1].get(), guest);
  EXPECT_EQ(Session().players[2].get(), computer);
  EXPECT_EQ(Session().players[3].get(), barbarian);
  EXPECT_EQ(Session().userPlayer, host);
  EXPECT_EQ(host->name, "Host");
  EXPECT_EQ(host->status, PlayerStatusEnum::Ready);  // this device's player
  EXPECT_EQ(guest->status, PlayerStatusEnum::Loading);
  EXPECT_EQ(computer->status, PlayerStatusEnum::Ready);
  // Ids by slot, so the devices never hand out the same unit or city id.
  EXPECT_EQ(host->units[0]->id, 1);
  EXPECT_EQ(computer->units[1]->id, 1000002);
  EXPECT_EQ(computer->cityId, 1000000);
  EXPECT_EQ(guest->units[0]->id, 2000001);
  ASSERT_FALSE(barbarian->units.empty());
  EXPECT_EQ(barbarian->units[0]->id, 14000001);
  for (Player* p : {host, guest, computer}) {
    EXPECT_EQ(Kinds(*p), (std::vector<UnitTypeEnum>{UnitTypeEnum::Settler, UnitTypeEnum::Warrior}))
        << p->name;
    EXPECT_EQ(p->gold, 100);
    EXPECT_TRUE(p->KnowsTechnology(TechnologyTypeEnum::Agriculture));
    // Each device's view of the map starts around its own units.
    ASSERT_EQ(p->hexVisibility.size(), 30u);
    const HexPoint start = p->units[0]->position;
    EXPECT_TRUE(p->hexVisibility[static_cast<size_t>(start.x)][static_cast<size_t>(start.y)]);
  }
  // A human's first view looks at his settler from the height every game starts at, on the
  // device that hands him the world too.
  for (Player* p : {host, guest}) {
    ASSERT_NE(p->units[0]->sceneObject, nullptr);
    const glm::vec3 settler = p->units[0]->sceneObject->transform().position();
    const glm::vec3 view = p->cameraPosition;
    EXPECT_FLOAT_EQ(view.y, tarnwick::vardo::CameraHelper::kStartHeight) << p->name;
    EXPECT_NEAR(view.x, settler.x, 1e-3f) << p->name;
    EXPECT_NEAR(settler.z - view.z, view.y * std::tan(glm::radians(35.0f)), 1e-3f) << p->name;
  }
  EXPECT_EQ(barbarian->color, glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(barbarian->name, "Barbarian");  // the name the other devices wait on
  EXPECT_TRUE(w->isEndOfTurn);              // blocked until the party is ready
  EXPECT_EQ(handedOver, 1);
  ExpectConsistent(*w);
}

TEST_F(scene, StartUpEndsTheMainMenuAndItsChat) {
  param().worldWidth = param().worldHeight = 8;
  auto& hooks = tarnwick::shared::utils::MainThreadDispatcher::network;
  const auto kept = hooks.dropChatClient;
  int drops = 0;
  hooks.dropChatClient = [&drops] { ++drops; };  // the menu's: it ends the chat when there is one
  tarnwick::shared::net::VardoClient::menuShowing = true;
  Scene stage;
  World* w = stage.CreateGameObject("World")->AddComponent<World>();
  w->play = &tarnwick::vardo::WorldAlone();
  stage.RunFrame();
  EXPECT_EQ(drops, 1);
  // Replies no longer bring the menu's actions to a menu that is gone.
  EXPECT_FALSE(tarnwick::shared::net::VardoClient::menuShowing);
  hooks.dropChatClient = kept;
}

// The party's level and era reach its players, and this device plays the seat the server gave its
// user even when it is not the first (the service made a joiner the creator).
TEST_F(scene, NetworkGameTakesThePartysRulesAndTheServersSeat) {
  param().difficultyLevel = AIDifficultyLevelEnum::Hard;
  param().startAge = CivilizationAgeEnum::Medieval;
  auto party = std::make_shared<tarnwick::shared::net::Party>();
  auto member = [&](PlayerControlEnum control, int id, const std::string& name) {
    return PartySeat(*party, control, id, name);
  };
  Player* first = member(PlayerControlEnum::Human, 11, "First");
  Player* computer = member(PlayerControlEnum::IA, -1, "");
  Player* device = member(PlayerControlEnum::Human, 13, "Device");
  party->hackGold = 100;
  PartyOfSession().party = party;
  Global::playerId = 13;
  Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Lan;
  Scene stage;
  World* w = Land(stage, 30, 30);
  w->InitPlayers();
  Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Standalone;
  PartyOfSession().party.reset();

  EXPECT_EQ(Session().userPlayer, device);
  EXPECT_EQ(device->status, PlayerStatusEnum::Ready);
  EXPECT_EQ(first->status, PlayerStatusEnum::Loading);
  EXPECT_EQ(first->difficultyLevel, AIDifficultyLevelEnum::Normal);
  EXPECT_EQ(computer->difficultyLevel, AIDifficultyLevelEnum::Hard);
  // A Hard computer's head start: three technologies and a second warrior.
  EXPECT_TRUE(computer->KnowsTechnology(TechnologyTypeEnum::Mining));
  EXPECT_EQ(Kinds(*computer), (std::vector<UnitTypeEnum>{UnitTypeEnum::Settler, UnitTypeEnum::Warrior,
                                                         UnitTypeEnum::Warrior}));
  for (Player* p : {first, device, computer}) {
    EXPECT_TRUE(p->KnowsTechnology(TechnologyTypeEnum::Theology)) << p->name;
    EXPECT_EQ(p->gold, 1100) << p->name;  // the era's gold, then the party's
  }
  ExpectConsistent(*w);
}
