// A new game on the world: the players, their start places and units, and the barbarians.
#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/PlatformRandom.h"
#include "engine/Time.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "net/client/VardoClient.h"
#include "render/art/MapModels.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/CameraHelper.h"
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"
#include "scene/WorldPlay.h"
#include "scene/WorldSources.h"

namespace tarnwick::vardo {

using namespace shared::game;
using namespace shared::hex;
using engine::PlatformRandom;
using shared::net::PartyOfSession;

namespace {

bool IsAny(BiomeEnum biome, std::initializer_list<BiomeEnum> list) {
  return std::find(list.begin(), list.end(), biome) != list.end();
}

// The computer players' and network players' start rule: no unit within 2.
bool UnitNear(const HexWorld& world, HexPoint pt, int radius) {
  for (const HexData* h : world.GetHexDataInRadius(pt, radius))
    if (h && !h->units.empty()) return true;
  return false;
}

// Nothing here looks at the hex itself, so each caller fetches it with GetHexData and treats a
// null result as one more refused draw.
HexPoint DrawHex(const HexWorld& world) {
  const int x = PlatformRandom::Range(0, world.worldHexWidth());
  const int y = PlatformRandom::Range(0, world.worldHexHeight());
  return {x, y};
}

// The None entry of the technology table is a placeholder for "no technology" and is left out.
// Without game data the player keeps what he has.
void EarnAll(Player& player) {
  if (!GameData::instance) return;
  for (const auto& t : GameData::instance->technologyTypes)
    if (t && t->type != TechnologyTypeEnum::None) player.EarnTechnology(t->type);
}

// The match is by race, not by pointer, so a civilization held in a different object still takes
// its counterpart out of the list. A null civ or a race already gone leaves the list as it is.
void RemoveCivilization(std::vector<std::shared_ptr<Civilization>>& civs,
                        const std::shared_ptr<Civilization>& civ) {
  if (!civ) return;
  auto it = std::find_if(civs.begin(), civs.end(), [&](const auto& c) { return c && c->race == civ->race; });
  if (it != civs.end()) civs.erase(it);
}

// Adds to the list instead of replacing it, so it has to run once per player, and after the
// civilization is final: an earlier call would copy the wrong abilities or none.
void AppendAbilities(Player& player) {
  if (player.civilization)
    player.abilities.insert(player.abilities.end(), player.civilization->abilities.begin(),
                            player.civilization->abilities.end());
}

}  // namespace

// Ages add up: a later start earns every technology of the ages before it plus one of its own. An
// Industrial start, for example, earns all Ancient and Medieval technologies and Archeology, sets
// gold to 5000 and returns before the Industrial ones. An Ancient start changes nothing. Gold is
// assigned here, not added to.
void HexWorld::SetStartTechnologiesForPlayer(Player* pl) {
  if (!pl || !GameData::instance) return;
  const CivilizationAgeEnum age = worldParam->startAge;
  if (age == CivilizationAgeEnum::Ancient) return;
  auto earnAge = [&](CivilizationAgeEnum a) {
    for (const auto& t : GameData::instance->technologyTypes)
      if (t && t->type != TechnologyTypeEnum::None && t->civilizationAge == a) pl->EarnTechnology(t->type);
  };
  earnAge(CivilizationAgeEnum::Ancient);
  if (age == CivilizationAgeEnum::Medieval) {
    pl->EarnTechnology(TechnologyTypeEnum::Theology);
    pl->gold = 1000;
    return;
  }
  earnAge(CivilizationAgeEnum::Medieval);
  if (age == CivilizationAgeEnum::Industrial) {
    pl->EarnTechnology(TechnologyTypeEnum::Archeology);
    pl->gold = 5000;
    return;
  }
  // Reached for any start age that is not Ancient, Medieval or Industrial, so this is also the
  // branch an age added to the enum would fall into.
  earnAge(CivilizationAgeEnum::Industrial);
  pl->EarnTechnology(TechnologyTypeEnum::Penicillin);
  pl->gold = 10000;
}

// Two limits end the search: refusals counts missing hexes and unsuitable biomes, while draw
// counts every attempt. A hex that is suitable but has a unit nearby uses up a draw without being
// a refusal, so a crowded map gets more tries than one without land. Callers must handle nullopt.
std::optional<HexPoint> HexWorld::GetRandomStartPlace() {
  // Drawn like the computer players' search, with a bound so a world without land cannot hang.
  int refusals = 0;
  for (int draw = 0; draw < kStartPlaceDraws && refusals < kStartPlaceRefusals; ++draw) {
    const HexPoint pt = DrawHex(*this);
    const HexData* hex = GetHexData(pt);
    if (!hex || IsAny(hex->biome, {BiomeEnum::Ocean, BiomeEnum::Lake, BiomeEnum::Mountain})) {
      ++refusals;
      continue;
    }
    if (!UnitNear(*this, pt, 2)) return pt;
  }
  return std::nullopt;
}

void HexWorld::InitPlayers() {
  // Both lists are copies. The set-up erases entries as players take them, and the global lists
  // must stay whole for the next game.
  auto civs = Global::civilizations;
  auto colors = Global::playerColors;
  const bool network = Session().netGameLocation != shared::net::NetGameLocationEnum::Standalone;
  // Every failure path returns right after this, so FinishPlayers does not run on a half-filled
  // player list; the coroutine shows the message and then quits.
  auto fail = [&] {
    startFailure = "no start place";
    StartCoroutine(NoPlaceAfterMessage());
  };
  if (network) {
    if (!InitPartyPlayers(civs, colors)) {
      fail();
      return;
    }
  } else if (!InitLocalPlayers(civs, colors)) {
    fail();
    return;
  }
  FinishPlayers(network);
}

// Seats the user first, then the computers, each taking a civilization and a colour the earlier
// ones left. False means somebody found no start place; the players added up to then stay in the
// session.
bool HexWorld::InitLocalPlayers(std::vector<std::shared_ptr<Civilization>>& civs,
                                std::vector<glm::vec4>& colors) {
  // The user.
  auto user = std::make_shared<Player>("Human", Race{}, Session().playerColor, PlayerControlEnum::Human);
  // The user is id 0 and the computers are numbered from 1 in the loop below, so ids match
  // positions in the session's player list.
  user->user->id = 0;
  user->difficultyLevel = AIDifficultyLevelEnum::Normal;
  Session().players.push_back(user);
  // A plain pointer; the shared pointer pushed to the list just before is what keeps the player
  // alive.
  Session().userPlayer = user.get();
  user->civilization = Session().civSelected;
  if (!user->civilization && !civs.empty()) {
    // No civilization chosen in the set-up: one at random, the name stays the user's.
    user->ChooseRandomCivilization(civs);
    user->name = "Human";
  }
  if (worldParam->startAge != CivilizationAgeEnum::Ancient) SetStartTechnologiesForPlayer(user.get());
  // Must come before the computers draw theirs, or one of them could get the user's race.
  RemoveCivilization(civs, user->civilization);
  // The start age assigns gold outright, so this addition has to follow it. A Medieval start with
  // 500 extra ends at 500 above the 1000 set there.
  user->gold += Session().hackGold;
  if (Session().abilities)
    for (const CivilizationAbility& a : *Session().abilities)
      if (a.value > 0) user->abilities.push_back(a);
  AppendAbilities(*user);
  // Takes the user's colour out of the computers' choice. A colour that is not in the list removes
  // nothing.
  if (auto it = std::find(colors.begin(), colors.end(), user->color); it != colors.end()) colors.erase(it);
  if (Session().hackTechnology) EarnAll(*user);

  std::optional<HexPoint> userPlace;
  // The user's search is pickier than the others, refusing marsh and desert too. It has no test
  // for nearby units because no player has been placed before him. Each failed draw is also a
  // refusal here, so the smaller of the two limits decides.
  for (int draw = 0, refusals = 0; draw < kStartPlaceDraws && refusals < kStartPlaceRefusals; ++draw) {
    const HexPoint pt = DrawHex(*this);
    const HexData* hex = GetHexData(pt);
    if (hex && !IsAny(hex->biome, {BiomeEnum::Ocean, BiomeEnum::Marsh, BiomeEnum::Lake, BiomeEnum::Mountain,
                                   BiomeEnum::Desert})) {
      userPlace = pt;
      break;
    }
    ++refusals;
  }
  if (!userPlace) return false;
  PlaceUnit(UnitTypeEnum::Settler, *userPlace, user.get(), nullptr, false);
  PlaceUnit(UnitTypeEnum::Warrior, *userPlace, user.get(), nullptr, false);
  SetMapVisibility(userPlace->x, userPlace->y, HexVisibility::Visible, 1);

  // The computer players; no more than there are colours and civilizations left for them.
  int nbAI = worldParam->nbAI;
  // Each computer needs one colour and one civilization, so the shorter list sets the limit: with
  // 7 colours and 5 civilizations left, a request for 6 is cut to 5. This also keeps the index
  // into colors in range.
  const int room = static_cast<int>(std::min(colors.size(), civs.size()));
  if (nbAI > room) {
    engine::Log::Warning("New game: " + std::to_string(nbAI) + " computer players asked, " +
                         std::to_string(room) + " colours and civilizations left");
    nbAI = room;
  }
  for (int g = 1; g <= nbAI; ++g) {
    // Colours are read by position and not erased in this loop, so computer 1 gets the first one
    // left, computer 2 the second.
    auto ai = std::make_shared<Player>("IA " + std::to_string(g), Race{}, colors[static_cast<size_t>(g - 1)],
                                       PlayerControlEnum::IA);
    ai->difficultyLevel = worldParam->difficultyLevel;
    ai->ChooseRandomAbilities();
    ai->user->id = g;
    // The choice comes before AppendAbilities, which reads the chosen civilization, and the
    // removal keeps the next computer from drawing the same race.
    RemoveCivilization(civs, ai->ChooseRandomCivilization(civs));
    AppendAbilities(*ai);
    ai->gold += Session().hackGold;
    if (Session().hackTechnology) EarnAll(*ai);
    if (worldParam->startAge != CivilizationAgeEnum::Ancient) SetStartTechnologiesForPlayer(ai.get());
    Session().players.push_back(ai);

    // The 1000th refusal for the biome ends the set-up; refusals for nearby units do not count
    // toward it, but the draws are bounded all the same.
    std::optional<HexPoint> place;
    for (int draw = 0, refusals = 0; draw < kStartPlaceDraws && refusals < kStartPlaceRefusals; ++draw) {
      const HexPoint pt = DrawHex(*this);
      const HexData* hex = GetHexData(pt);
      if (!hex || IsAny(hex->biome, {BiomeEnum::Ocean, BiomeEnum::Lake, BiomeEnum::Mountain})) {
        ++refusals;
        continue;
      }
      if (!UnitNear(*this, pt, 2)) {
        place = pt;
        break;
      }
    }
    // One computer without a place fails the whole new game; it is not simply left out.
    if (!place) return false;
    PlaceUnit(UnitTypeEnum::Settler, *place, ai.get(), nullptr, false);
    PlaceUnit(UnitTypeEnum::Scout, *place, ai.get(), nullptr, false);
    GiveDifficultyHeadStart(*ai, *place, false);
  }
  return true;
}

// Extras on top of the two units the caller has already placed: a VeryHard computer starts with
// five units and a Hard one with three, all on the same hex. Other levels get nothing. The init
// flag is passed on to PlaceUnit unchanged, false from the local set-up and true from the party's.
void HexWorld::GiveDifficultyHeadStart(Player& ai, HexPoint place, bool init) {
  if (ai.difficultyLevel == AIDifficultyLevelEnum::VeryHard) {
    for (auto t : {TechnologyTypeEnum::Pottery, TechnologyTypeEnum::Animal_Husbandry, TechnologyTypeEnum::Mining,
                   TechnologyTypeEnum::Archery, TechnologyTypeEnum::The_Wheel})
      ai.EarnTechnology(t);
    for (auto u : {UnitTypeEnum::Warrior, UnitTypeEnum::Archer, UnitTypeEnum::Settler})
      PlaceUnit(u, place, &ai, nullptr, init);
  } else if (ai.difficultyLevel == AIDifficultyLevelEnum::Hard) {
    for (auto t : {TechnologyTypeEnum::Pottery, TechnologyTypeEnum::Animal_Husbandry, TechnologyTypeEnum::Mining})
      ai.EarnTechnology(t);
    PlaceUnit(UnitTypeEnum::Warrior, place, &ai, nullptr, init);
  }
}

// Runs once all human and computer players have their places. Relations are created first, then
// changed by the rules, and the barbarians join last because they write their own relations. A
// network game leaves through the party start, a local one through the name prompt.
void HexWorld::FinishPlayers(bool network) {
  if (sceneInterface)
    for (const auto& p : Session().players)
      if (p->control != PlayerControlEnum::Barbarian) sceneInterface->PlayerAdded(p.get());
  // Everybody starts unknown to everybody, themselves included.
  for (const auto& a : Session().players) {
    if (a->control == PlayerControlEnum::Barbarian) continue;
    for (const auto& b : Session().players) {
      if (b->control == PlayerControlEnum::Barbarian) continue;
      auto entry = std::make_shared<PlayerDiplomacy>();
      entry->player = b.get();
      entry->diplomacy = DiplomacyTypeEnum::Unknown;
      a->diplomacy.push_back(entry);
    }
  }
  UpdateResources();
  // withSelf is true for lifting the fog, where a player's entry for himself must change from
  // Unknown as well, and false for war, so that nobody is put at war with himself.
  auto pairs = [&](DiplomacyTypeEnum relation, bool withSelf) {
    for (const auto& a : Session().players)
      for (const auto& b : Session().players)
        if (a->control != PlayerControlEnum::Barbarian && b->control != PlayerControlEnum::Barbarian &&
            (withSelf || a != b))
          a->SetDiplomacy(b.get(), relation, true);
  };
  if (!worldParam->useFogOfWar) pairs(DiplomacyTypeEnum::None, true);
  // Comes after the fog rule on purpose: with both settings on, the relation set last between two
  // different players is War.
  if (Session().hackWar) pairs(DiplomacyTypeEnum::War, false);  // the party's, in a network game
  if (worldParam->withBarbarians) InitBarbarians();
  if (worldParam->testPerformances) {
    if (DeveloperFills* fills = Sources().developerFills)
      fills->TestPerformances(*this);
    else
      engine::Log::Warning("New game: no performance test is installed");
  }
  if (isDebug) PlaceAllUnits();

  if (network) {
    // The party's server hands the game to the others and reports when everyone is ready.
    builder().UpdateCameraMinMax();
    // The position was worked out from the player's settler in InitPartyPlayers; here it is
    // applied to this device's camera.
    if (_camHelper && Session().userPlayer)
      _camHelper->transform().SetPosition(Session().userPlayer->cameraPosition);
    isEndOfTurn = true;
    if (Session().userPlayer) Session().userPlayer->status = PlayerStatusEnum::Ready;
    Play().StartNetworkParty(*this);
    return;
  }
  // The name prompt.
  const std::string message =
      translationManager.GetTranslation("Please, enter your name :").value_or("Please, enter your name :");
  // With nobody listening for events there is no one to answer the prompt, so the default name is
  // entered directly and the start still completes.
  if (events)
    events->NameRequested(message, "Player1");
  else
    UserNameEntered("Player1");
}

// Surrounding blanks are cut off: two spaces, "Player1" and one space give first 2 and last 8, so
// 7 characters are kept. Text that is empty or all blanks asks again and returns false, leaving
// the name, camera and timer untouched. The camera is placed only once a name is accepted.
bool HexWorld::UserNameEntered(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) {
    const std::string message =
        translationManager.GetTranslation("Please, enter your name :").value_or("Please, enter your name :");
    if (events) events->NameRequested(message, "");
    return false;
  }
  const auto last = text.find_last_not_of(" \t\r\n");
  if (Session().userPlayer) Session().userPlayer->name = text.substr(first, last - first + 1);
  LookAtFirstUnit();
  builder().UpdateCameraMinMax();
  if (worldParam->onlyAI) onlyAIStartTime = engine::Time::time();
  return true;
}

// Brings a party seat to the state of a new player. The civilization must already be final, since
// its abilities are appended here, and units must be placed afterwards, since the id base is set
// at the end.
void HexWorld::PreparePartyPlayer(Player& p, int slot) {
  AppendAbilities(p);
  p.EarnTechnology(TechnologyTypeEnum::Agriculture);
  if (GameData::instance) {
    p.currentSearch = GameData::instance->GetTechnologyType(TechnologyTypeEnum::None);
    p.civilizationAge = GameData::instance->GetCivilizationAge(CivilizationAgeEnum::Ancient);
  }
  // One column per x, each with one flag per y, all false. Any visibility from before is
  // discarded.
  p.hexVisibility.assign(static_cast<size_t>(worldHexWidth()),
                         std::vector<bool>(static_cast<size_t>(worldHexHeight()), false));
  if (p.unitSymbols.empty()) p.InitUnitSymbols();
  // Gives every slot its own block of ids, the same on each device: slot 0 counts from 0, slot 3
  // from 3000000. Blocks stay apart while a player uses fewer than a million ids. The slot must
  // stay small, as 2147 is the largest that fits a 32-bit int.
  p.unitId = p.cityId = slot * 1000000;
}

// Each link from the client to its user may be null, for instance with no client at all; the
// global player id then stands in.
int32_t HexWorld::PartyUserId() {
  const auto* client = shared::net::VardoClient::current;
  return client && client->player && client->player->user ? client->player->user->id : Global::playerId;
}

// Fills the session from the party's seats. Humans go first because their civilizations were
// chosen beforehand, and the computers then draw from what remains. False means an empty party or
// a player without a start place.
bool HexWorld::InitPartyPlayers(std::vector<std::shared_ptr<Civilization>>& civs,
                                std::vector<glm::vec4>& colors) {
  const auto& party = PartyOfSession().party;
  if (!party || party->players.empty()) {
    engine::Log::Error("New network game: the party has no players");
    return false;
  }
  // The party's settings overwrite the session's, so later steps such as the war rule in
  // FinishPlayers can read the session in both kinds of game.
  Session().hackProduction = party->hackProduction;
  Session().hackWar = party->hackWar;
  // This device plays the seat the server gave its user, which is not the first one when the
  // service handed the party over to a joiner (S50).
  const int32_t localId = PartyUserId();
  // The first seat is the fallback when no human seat carries the local id. An id of 0 counts as
  // unknown and matches nobody.
  Session().userPlayer = party->players.front().get();
  for (const auto& p : party->players)
    if (p && p->control == PlayerControlEnum::Human && p->UserId() == localId && localId != 0) {
      Session().userPlayer = p.get();
      break;
    }
  // The party's rules: the computers' level and the era every player starts in.
  const AIDifficultyLevelEnum level = worldParam->difficultyLevel;
  const bool laterEra = worldParam->startAge != CivilizationAgeEnum::Ancient;
  // Colours go out in list order, one per seat. Once the list is empty a player keeps the colour
  // he came with.
  auto takeColour = [&](Player& p) {
    if (colors.empty()) return;
    p.color = colors.front();
    colors.erase(colors.begin());
  };
  // Every player's first view is taken from the height the game starts at, as this device's is;
  // the camera stands on the ground until the world is shown.
  if (_camHelper) {
    const glm::vec3 at = _camHelper->transform().position();
    _camHelper->transform().SetPosition({at.x, CameraHelper::kStartHeight, at.z});
  }
  // Order matters twice: the settler must exist before a camera position can be taken from it, and
  // the era assigns gold, so the party's extra gold is added after it. A Medieval start with 500
  // extra gives 1500.
  auto startUnits = [&](Player& p) {
    const auto place = GetRandomStartPlace();
    if (!place) return false;
    Unit* settler = PlaceUnit(UnitTypeEnum::Settler, *place, &p, nullptr, true);
    PlaceUnit(UnitTypeEnum::Warrior, *place, &p, nullptr, true);
    if (p.control == PlayerControlEnum::IA) GiveDifficultyHeadStart(p, *place, true);
    if (settler && settler->sceneObject && _camHelper)
      p.cameraPosition = _camHelper->GetCameraPositionForObject(settler->sceneObject);
    if (laterEra) SetStartTechnologiesForPlayer(&p);
    if (party->hackTechnology) EarnAll(p);
    p.gold += party->hackGold;
    return true;
  };
  // The humans in slot order, then the computers.
  for (int slot = 0; slot < static_cast<int>(party->players.size()); ++slot) {
    const auto& p = party->players[static_cast<size_t>(slot)];
    if (!p || p->control != PlayerControlEnum::Human) continue;
    takeColour(*p);
    p->difficultyLevel = AIDifficultyLevelEnum::Normal;
    Session().players.push_back(p);
    // The seat's civilization is swapped for the list's own object of the same race. If an earlier
    // human already took that race, nothing is found and the player keeps the object he brought.
    auto civ = std::find_if(civs.begin(), civs.end(), [&](const auto& c) {
      return c && p->civilization && c->race == p->civilization->race;
    });
    if (civ != civs.end()) {
      p->civilization = *civ;
      civs.erase(civ);
    }
    p->status = PlayerStatusEnum::Loading;
    if (p->user && !p->user->name.empty()) p->name = p->user->name;
    if (GameData::instance)
      if (auto palace = GameData::instance->GetBuildingType(BuildingTypeEnum::Palace))
        p->availableBuildings.push_back(palace);
    // The slot is the index in the party's list, not the order of joining the session, so skipped
    // seats do not shift anyone's ids.
    PreparePartyPlayer(*p, slot);
    if (!startUnits(*p)) return false;
  }
  for (int slot = 1; slot < static_cast<int>(party->players.size()); ++slot) {
    const auto& p = party->players[static_cast<size_t>(slot)];
    if (!p || p->control != PlayerControlEnum::IA) continue;
    takeColour(*p);
    p->difficultyLevel = level;
    p->status = PlayerStatusEnum::Ready;
    Session().players.push_back(p);
    // Drawn before PreparePartyPlayer, which appends the abilities of whatever civilization is set
    // by then.
    RemoveCivilization(civs, p->ChooseRandomCivilization(civs));
    PreparePartyPlayer(*p, slot);
    if (!startUnits(*p)) return false;
  }
  return true;
}

// Leaves the camera where it is when there is no user, no unit, no camera helper, or no object for
// the first unit.
void HexWorld::LookAtFirstUnit() {
  if (!Session().userPlayer || Session().userPlayer->units.empty() || !_camHelper) return;
  if (engine::GameObject* obj = Session().userPlayer->units.front()->mainObject)
    _camHelper->MovePositionToObject(obj);
}

// Uses the party's barbarian seat if a network game has one, otherwise creates the player. The
// barbarians join the session's list at the very end, so the loops here see only the other
// players.
void HexWorld::InitBarbarians() {
  std::shared_ptr<Player> barbarian;
  const bool network = Session().netGameLocation != shared::net::NetGameLocationEnum::Standalone;
  if (network && PartyOfSession().party)
    for (const auto& p : PartyOfSession().party->players)
      if (p && p->control == PlayerControlEnum::Barbarian) {
        barbarian = p;
        break;
      }
  if (barbarian) {
    // The party's seat has no name; every device shows the barbarians' own.
    if (barbarian->name.empty()) barbarian->name = "Barbarian";
    barbarian->color = glm::vec4(1, 0, 0, 1);
    PreparePartyPlayer(*barbarian, barbarian->UserId());
  } else {
    barbarian =
        std::make_shared<Player>("Barbarian", Race{}, glm::vec4(1, 0, 0, 1), PlayerControlEnum::Barbarian);
  }
  barbarian->difficultyLevel = AIDifficultyLevelEnum::Normal;
  barbarianPlayer = barbarian.get();
  // Villages are scattered once per player: with 3 players and a quantity of 2, up to 6 are
  // placed. They are not tied to the player whose turn in the loop it is.
  for (const auto& p : std::vector<std::shared_ptr<Player>>(Session().players)) {
    if (p.get() == barbarianPlayer) continue;
    auto toward = std::make_shared<PlayerDiplomacy>();
    // The two directions differ: players hold None toward the barbarians, while the barbarians
    // hold War toward every player.
    toward->player = barbarianPlayer;
    toward->diplomacy = DiplomacyTypeEnum::None;
    p->diplomacy.push_back(toward);
    auto from = std::make_shared<PlayerDiplomacy>();
    from->player = p.get();
    from->diplomacy = DiplomacyTypeEnum::War;
    barbarianPlayer->diplomacy.push_back(from);

    for (int v = 0; v < worldParam->barbarianQuantity; ++v) {
      // A village that finds no hex within its draws is simply left out; unlike a missing start
      // place, this does not end the game.
      for (int draw = 0; draw < kVillageDraws; ++draw) {
        const HexPoint pt = DrawHex(*this);
        const HexData* hex = GetHexData(pt);
        if (!hex || IsAny(hex->biome, {BiomeEnum::Ocean, BiomeEnum::Lake, BiomeEnum::Mountain}) ||
            !hex->units.empty())
          continue;
        // Distance is measured to each player's first unit, not to all of them: 5 hexes is
        // accepted, 4 refused. A player without units does not block anything. The barbarians are
        // not in the list yet, so villages may stand close to each other.
        const bool farFromEveryone =
            std::all_of(Session().players.begin(), Session().players.end(), [&](const auto& q) {
              return q->units.empty() || q->units.front()->position.DistanceTo(pt) >= 5;
            });
        if (!farFromEveryone) continue;
        City* village = PlaceBarbarianVillage(HexToPixel3(pt.x, pt.y), pt, CivilizationAgeEnum::Ancient, 0,
                                              "Village", barbarianPlayer);
        PlaceUnit(UnitTypeEnum::Barbarian, pt, barbarianPlayer, village, true);
        break;
      }
    }
  }
  auto self = std::make_shared<PlayerDiplomacy>();
  self->player = barbarianPlayer;
  self->diplomacy = DiplomacyTypeEnum::None;
  barbarianPlayer->diplomacy.push_back(self);
  // Hands ownership to the session, which keeps barbarianPlayer valid after the local shared
  // pointer goes. Adding it earlier would include the barbarians in the distance test above.
  Session().players.push_back(barbarian);
}

// The hex is stripped of forest, resource and former territory before the city takes it as its
// whole territory. Returns null, with nothing changed, when the hex or the owner is missing.
City* HexWorld::PlaceBarbarianVillage(glm::vec3 place, HexPoint pt, CivilizationAgeEnum, int citySize,
                                      const std::string& cityName, Player* owner) {
  HexData* hex = GetHexData(pt);
  if (!hex || !owner) return nullptr;
  ClearForestToPlain(hex);
  RemoveResource(hex);
  LeaveTerritory(hex);
  auto village =
      std::make_shared<City>(cityName, owner, citySize, pt, nullptr, std::vector<HexPoint>{pt}, nullptr);
  City* city = village.get();
  // The owner's list now holds the city, so the plain pointers returned and stored in the hex
  // outlive the local shared pointer.
  owner->AddCity(village);
  city->hpMax(0);
  city->hp(0);
  hex->SetCity(city);
  PlaceBarbarianVillageFromCity(city);
  // The object's position can be set only after the call above, and only if an object came out of
  // it.
  if (city->cityObject) city->cityObject->transform().SetPosition(place);
  return city;
}

// Lays out one unit of each type except Spy in a near-square block from hex 30,30. With 20 types
// the row length is 4, the root rounded down, so five rows are filled.
void HexWorld::PlaceAllUnits() {
  if (!GameData::instance || !Session().userPlayer) return;
  std::vector<std::shared_ptr<UnitType>> types;
  for (const auto& t : GameData::instance->unitTypes)
    if (t && t->type != UnitTypeEnum::Spy) types.push_back(t);
  const int perRow = static_cast<int>(std::sqrt(static_cast<double>(types.size())));
  size_t next = 0;
  for (int y = 30; y < 100 && next < types.size(); ++y)
    for (int x = 30; x < 30 + perRow && next < types.size(); ++x)
      if (GetHexData(x, y)) PlaceUnit(types[next++]->type, {x, y}, Session().userPlayer, nullptr, false);
}

engine::Task HexWorld::NoPlaceAfterMessage() {
  ShowMessageBox("Sorry, your map is crashing. Please contact support at " + supportAddress + ". Thanks",
                 5.0f);
  // Waits as long as the message is shown, so the user can read it before the game quits.
  co_await engine::WaitSeconds(5.0f);
  NoLandPlacePlayers();
}

void HexWorld::NoLandPlacePlayers() {
  // The save has to come before QuitGame, while the world is still there to write. Without
  // installed writers the game just quits.
  if (GameWriters* writers = Sources().writers) writers->SaveNoPlaceGame(*this);
  QuitGame();
}

}  // namespace tarnwick::vardo
