/*
 * Decides what a computer player proposes to another player, how it answers a proposal, and moves
 * the agreed goods once one is accepted. Data travels in a PlayersDiplomacyProposition, where
 * player1 is the proposer and each side lists what its own player gives. DiplomacyAnalyse fills
 * it, ReceiveDiplomacyProposition turns it into a result carrying the new relation, and
 * AcceptDiplomacyProposition applies both. Offers may age in between, so holdings are checked
 * again before anything moves. Draws come from PlatformRandom, so the same situation can end
 * differently.
 */
#include "rules/Diplomacy.h"

#include <algorithm>
#include <limits>

#include "engine/PlatformRandom.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "model/TranslationManager.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/RulesHooks.h"
#include "rules/RulesMath.h"
#include "rules/Unit.h"
#include "rules/WorldRules.h"

namespace tarnwick::shared::game {

using engine::PlatformRandom;
using vardo::Global;
using vardo::Session;

namespace {

// Callers index containers with R(0, size), so the upper bound b must stay excluded from the draw.
int R(int a, int b) { return PlatformRandom::Range(a, b); }

// A zero denominator makes the ratio larger than every threshold.
float Ratio(int num, int den) {
  if (den == 0) return std::numeric_limits<float>::infinity();
  // Converting before dividing keeps the fraction: 3 to 2 gives 1.5, not 1.
  return static_cast<float>(num) / static_cast<float>(den);
}

bool Lacks(const Player& p, TechnologyTypeEnum tech) { return !p.KnowsTechnology(tech); }

// The first technology of giver (in discovery order) that receiver lacks and side does not list.
bool AddFirstMissingTechnology(DiplomacyProposition& side, const Player& giver, const Player& receiver) {
  for (const auto& t : giver.technologies) {
    if (!t || !Lacks(receiver, t->type)) continue;
    // Skipping what the side already lists lets a second call on the same side add the next
    // missing technology instead of the same one.
    if (std::find(side.technologies.begin(), side.technologies.end(), t->type) != side.technologies.end())
      continue;
    return side.AddTechnology(t->type);
  }
  return false;
}

bool IsNoneOrUnknown(DiplomacyTypeEnum d) {
  return d == DiplomacyTypeEnum::None || d == DiplomacyTypeEnum::Unknown;
}

// Builds a trade between c and x in which at most one side pays gold. A c without income, or with
// less than half of x's gold, asks for a share of x's: with 100 against 300 and a draw of 10 it
// asks for 30. Otherwise c may pay when x has no income or less gold. Each side then adds one
// technology the other lacks, if there is one.
void MutualExchange(const Player& c, const Player& x, DiplomacyProposition& n1, DiplomacyProposition& n2) {
  if (c.goldPerTurn < 1 || 2 * c.gold < x.gold) {
    n2.SetGold(x.gold / R(5, 20));
  } else if (c.gold > 0 && (x.goldPerTurn < 1 || x.gold < c.gold)) {
    n1.SetGold(c.gold / R(5, 20));
  }
  AddFirstMissingTechnology(n1, c, x);
  AddFirstMissingTechnology(n2, x, c);
}

std::string Translate(std::string_view key) {
  // A key without a translation is shown as it stands.
  return ui::TranslationManager{}.GetTranslation(key).value_or(std::string(key));
}

// The relation given here takes precedence over the proposed treaty when the proposition is
// carried out.
DiplomacyPropositionResult Accepted(DiplomacyTypeEnum relation) {
  return {Translate("Accepted"), true, relation};
}

DiplomacyPropositionResult Rejected() { return {Translate("Rejected"), false, std::nullopt}; }

// True when every asked city is among the owner's (asked + 1) smallest, ties in list order.
bool AskedCitiesAreSmallest(const Player& owner, const std::vector<City*>& asked) {
  std::vector<City*> bySize;
  // Sorting a list of plain pointers leaves the order of the owner's own cities untouched.
  for (const auto& c : owner.cities) bySize.push_back(c.get());
  std::stable_sort(bySize.begin(), bySize.end(),
                   [](const City* a, const City* b) { return a->size < b->size; });
  // With one city asked and sizes 3, 5, 5, 8, two are allowed: the 3 and the first 5 pass, the
  // second 5 does not. The minimum keeps the range within the list.
  const size_t allowed = std::min(bySize.size(), asked.size() + 1);
  for (const City* city : asked)
    if (std::find(bySize.begin(), bySize.begin() + static_cast<std::ptrdiff_t>(allowed), city) ==
        bySize.begin() + static_cast<std::ptrdiff_t>(allowed))
      return false;
  return true;
}

}  // namespace

// Returns null when c has no record of x, when they communicated too recently, when the draw
// fails, or when c would gain nothing from a trade. The branches depend on power and war: a
// stronger or equal c trades or demands tribute, a much weaker c at war buys peace, and a weaker c
// at peace trades and sweetens its offer.
std::shared_ptr<PlayersDiplomacyProposition> DiplomacyAnalyse(Player& c, Player& x) {
  PlayerDiplomacy* d = c.GetPlayerDiplomacy(&x);
  if (!d) return nullptr;
  if (Session().turnNumber - d->lastCommunication < 10) return nullptr;
  // Only draws of 90 or more go on, about one call in ten.
  if (R(0, 100) < 90) return nullptr;

  const DiplomacyProposition emptySide;
  const PlayersDiplomacyProposition* prev = d->lastProposition.get();
  // The empty side stands in for a missing earlier offer, so the peace offer below needs no null
  // checks.
  const DiplomacyProposition& prev1 = prev && prev->player1 ? *prev->player1 : emptySide;
  const bool prevRejected = prev && !d->lastPropositionResult.result;

  auto n = std::make_shared<PlayersDiplomacyProposition>();
  n->player1 = std::make_shared<DiplomacyProposition>();
  n->player2 = std::make_shared<DiplomacyProposition>();
  DiplomacyProposition& n1 = *n->player1;
  DiplomacyProposition& n2 = *n->player2;
  n1.player = &c;
  n2.player = &x;

  const int pc = c.GetPower();
  const int px = x.GetPower();
  const bool atWar = d->diplomacy == DiplomacyTypeEnum::War;

  if (pc >= px) {
    if (!atWar) {
      // Offered on about a quarter of the draws, and only while borders are still closed.
      if (!d->openBorders && R(0, 100) > 75) n1.openBorders = true;
      const float q = Ratio(pc, px);
      if (q < 2.0f) {
        MutualExchange(c, x, n1, n2);
        // When x would give less than c, c asks for one more technology to even the exchange.
        if (n2.point < n1.point) AddFirstMissingTechnology(n2, x, c);
        if (IsNoneOrUnknown(d->diplomacy)) n1.treaty = DiplomacyTypeEnum::Friend;
      } else if (q < 10.0f) {
        const int armyC = c.GetArmyPower();
        const int armyX = x.GetArmyPower();
        // Tribute needs more than twice x's army, not just more power. It asks for a half to about
        // a tenth of x's gold.
        if (2 * armyX < armyC) {
          n2.SetGold(x.gold / R(2, 10));
          std::vector<TechnologyTypeEnum> missing;
          for (const auto& t : x.technologies)
            if (t && Lacks(c, t->type)) missing.push_back(t->type);
          // Against an army of 100, an army of 40 costs x one technology and an army of 9 costs it
          // two.
          int k = 10 * armyX < armyC ? 2 : 1;
          while (k-- > 0 && !missing.empty()) {
            const int i = R(0, static_cast<int>(missing.size()));
            n2.AddTechnology(missing[static_cast<size_t>(i)]);
            // Removing the drawn entry keeps the second draw from choosing the same technology.
            missing.erase(missing.begin() + i);
          }
          n1.treaty = DiplomacyTypeEnum::Friend;
        }
      }
      // A power ratio of 10 or more, or too small an army lead, has asked for nothing by now, so
      // no proposition is made even if open borders were drawn above.
      if (!n2.IsOfferingSomething()) {
        n1.ClearProposition();
        return nullptr;
      }
    }
  } else if (atWar) {
    const float q = Ratio(px, pc);
    if (q >= 2.0f) {
      if (c.gold > 0) {
        int g = c.gold;
        // Each new peace offer raises the earlier one by up to about a tenth of c's gold: after
        // 50, with 200 held and a draw of 12, it is 62. Once the earlier offer reaches what c
        // holds, c offers everything.
        if (prev1.gold < g) g = std::min(c.gold, prev1.gold + R(1, c.gold / 10));
        n1.SetGold(g);
      }
      if (prevRejected) {
        // A refused offer is repeated without the technologies x has learned since. One repeated
        // technology becomes two, while two or more stay as they are.
        for (TechnologyTypeEnum t : prev1.technologies)
          if (Lacks(x, t)) n1.AddTechnology(t);
        if (n1.technologies.size() <= 1) AddFirstMissingTechnology(n1, c, x);
      } else {
        AddFirstMissingTechnology(n1, c, x);
      }
      // At ten times c's power units are added to the offer, and at twenty times a city as well.
      if (q >= 10.0f && !c.units.empty()) {
        const int count = static_cast<int>(c.units.size());
        const int wanted = R(1, 3);
        if (wanted < count) {
          for (int i = 0; i < wanted; ++i) n1.AddUnit(c.units[static_cast<size_t>(R(0, count))].get());
        } else {
          for (const auto& u : c.units) n1.AddUnit(u.get());
        }
        if (q >= 20.0f && c.cities.size() > 1) {
          City* smallest = nullptr;
          for (const auto& city : c.cities)
            if (!smallest || city->size < smallest->size) smallest = city.get();
          // When the smallest city is the capital no city is offered; the next smallest does not
          // take its place.
          if (smallest && !smallest->isCapital) n1.AddCity(smallest);
        }
      }
      n1.treaty = DiplomacyTypeEnum::Friend;
    }
  } else {
    MutualExchange(c, x, n1, n2);
    // An offer worth less than what c asks is raised with gold first. The points are compared
    // again afterwards, and a technology follows only if the offer still falls short.
    if (n1.point < n2.point) {
      if (n1.gold < c.gold) n1.SetGold(R(n1.gold, c.gold));
      if (n1.point < n2.point) AddFirstMissingTechnology(n1, c, x);
    }
    if (IsNoneOrUnknown(d->diplomacy)) n1.treaty = DiplomacyTypeEnum::Friend;
    // A trade that brings c nothing is dropped, even if c had something to give.
    if (!n2.IsOfferingSomething()) {
      n1.ClearProposition();
      return nullptr;
    }
  }

  // Gold both ways cancels out; the proposer's value is kept as it was.
  if (n1.gold > 0 && n2.gold > 0) n1.gold = 0;

  std::vector<Player*> candidates;
  for (const auto& entry : c.diplomacy) {
    Player* other = entry ? entry->player : nullptr;
    if (!other || other == &c || other == &x || entry->diplomacy != DiplomacyTypeEnum::War) continue;
    const DiplomacyTypeEnum seen = x.GetDiplomacy(other);
    // Keeps c's enemies whom x knows and is not yet fighting, since only those can be asked for as
    // a new war.
    if (seen != DiplomacyTypeEnum::Unknown && seen != DiplomacyTypeEnum::War) candidates.push_back(other);
  }
  if (!candidates.empty() && R(0, 100) >= 50)
    n2.declareWarOnPlayer = candidates[static_cast<size_t>(R(0, static_cast<int>(candidates.size())))];
  return n;
}

// Here c is the one asked: s1 is what it gets and s2 what it gives. Fixed refusals come first
// (cities, borders, a requested war), then the points of both sides and the current relation set
// the odds of a draw.
DiplomacyPropositionResult ReceiveDiplomacyProposition(Player& c, PlayersDiplomacyProposition& prop) {
  if (!prop.player1 || !prop.player2 || !prop.player1->player) return Rejected();
  DiplomacyProposition& s1 = *prop.player1;
  DiplomacyProposition& s2 = *prop.player2;
  Player& p = *s1.player;

  // War needs no consent, so the answer is positive at once. The goods are emptied first so that
  // carrying it out transfers nothing.
  if (s1.treaty == DiplomacyTypeEnum::War) {
    for (DiplomacyProposition* side : {&s1, &s2}) {
      side->gold = 0;
      side->technologies.clear();
      side->cities.clear();
      side->units.clear();
      side->resources.clear();
      side->declareWarOnPlayer = nullptr;
    }
    return {std::string(), true, DiplomacyTypeEnum::War};
  }

  const size_t askedCities = s2.cities.size();
  if (askedCities > 2) return Rejected();
  // To give one city c must own at least three, to give two at least five, and they must be among
  // its smallest.
  if (askedCities >= 1 && !(c.cities.size() > 2 * askedCities && AskedCitiesAreSmallest(c, s2.cities)))
    return Rejected();

  // With power 40 against 100, c refuses to open its borders; with 50 it goes on.
  if (s1.openBorders && static_cast<float>(c.GetPower()) < static_cast<float>(p.GetPower()) / 2.0f)
    return Rejected();

  const int give = GeneratePointsFromProposition(s2);
  const int get = GeneratePointsFromProposition(s1);

  if (Player* w = s2.declareWarOnPlayer) {
    const DiplomacyTypeEnum toW = c.GetDiplomacy(w);
    if (toW == DiplomacyTypeEnum::Unknown || toW == DiplomacyTypeEnum::Ally) return Rejected();
    const int g = c.GetArmyPower();
    // Three quarters of the enemy's army is enough: against 200, h is 150. An army of 100 fails
    // alone but passes together with 60 from a proposer already at war with w.
    const int h = SaturatingTrunc(0.75 * static_cast<double>(w->GetArmyPower()));
    const int l = p.GetArmyPower();
    bool acceptable = g >= h;
    if (!acceptable) {
      if (!s1.declareWarOnPlayer)
        acceptable = p.GetDiplomacy(w) == DiplomacyTypeEnum::War && g + l >= h;
      else
        acceptable = g + l >= h || s1.declareWarOnPlayer != w;
    }
    // Strength is not enough: the proposer must also give at least 50 points more than it asks.
    if (!acceptable || get - give < 50) return Rejected();
  }

  const DiplomacyTypeEnum relation = c.GetDiplomacy(&p);
  if (get < give) {
    // For a bad deal the draw must exceed a bar that grows with v. Giving 150 for 100 makes v 1.5
    // and the bar 30 for an ally, 52.5 for a friend and 75 for a stranger. At v 2 a stranger's bar
    // is 100, which no draw exceeds. At war a bad deal is refused outright.
    const float v = Ratio(give, get);
    switch (relation) {
      case DiplomacyTypeEnum::Friend:
        return v * 35.0f < static_cast<float>(R(0, 100)) ? Accepted(DiplomacyTypeEnum::Friend) : Rejected();
      case DiplomacyTypeEnum::Ally:
        return v * 20.0f < static_cast<float>(R(0, 100)) ? Accepted(DiplomacyTypeEnum::Ally) : Rejected();
      case DiplomacyTypeEnum::None:
      case DiplomacyTypeEnum::Unknown:
        return v * 50.0f < static_cast<float>(R(0, 100)) ? Accepted(DiplomacyTypeEnum::Friend) : Rejected();
      default:
        return Rejected();
    }
  }

  // The better the deal, the lower the bar: 200 for 100 gives k 50, while an even exchange gives k
  // 100, which no draw exceeds.
  const int k = SaturatingTrunc(100.0 / static_cast<double>(Ratio(get, give)));
  // Giving nothing needs no draw.
  auto agrees = [&] { return give == 1 || R(0, 100) > k; };
  switch (relation) {
    case DiplomacyTypeEnum::None:
    case DiplomacyTypeEnum::Unknown:
    case DiplomacyTypeEnum::Friend:
      if (!agrees()) return Rejected();
      // Strangers become friends by any accepted deal, but an alliance has to be asked for in the
      // treaty.
      return Accepted(s1.treaty == DiplomacyTypeEnum::Ally ? DiplomacyTypeEnum::Ally
                                                           : DiplomacyTypeEnum::Friend);
    case DiplomacyTypeEnum::Ally:
      return agrees() ? Accepted(DiplomacyTypeEnum::Ally) : Rejected();
    case DiplomacyTypeEnum::War: {
      if (s1.treaty && *s1.treaty != DiplomacyTypeEnum::Friend && *s1.treaty != DiplomacyTypeEnum::Ally)
        return Rejected();
      const float pcPower = static_cast<float>(c.GetPower());
      const float ppPower = static_cast<float>(p.GetPower());
      // The stronger c is, the less it wants peace. With c at 100 and p at 50 the bar is 75, the
      // other way round it is 25. Acceptance ends the war with relation None, whatever treaty was
      // proposed.
      const float t = ppPower < pcPower ? 100.0f - 50.0f * ppPower / pcPower : 50.0f * pcPower / ppPower;
      return PlatformRandom::Range(0.0f, 100.0f) >= t ? Accepted(DiplomacyTypeEnum::None) : Rejected();
    }
  }
  return Rejected();
}

namespace {

// The null test matters when there is no user player, since a null p would otherwise match.
bool IsUser(const Player* p) { return p && p == Session().userPlayer; }

void RevealOwnedCells(const City* city) {
  hex::HexWorld* world = hex::HexWorld::instance;
  for (hex::HexData* h : city->ownedTerrains) {
    // Without a world only the big map is updated.
    if (world)
      world->sceneHooks()->SetMapVisibility(h->worldPosition.x, h->worldPosition.y,
                                            hex::HexVisibility::Visible, 0);
    RulesHooks().UpdateBigMap(h);
  }
}

void GiveCitiesToUser(const std::vector<City*>& cities, Player* user) {
  for (City* city : cities) {
    // The owner changes before the cells are revealed, so the map is refreshed with the new owner
    // in place.
    WorldRules::SetCityOwner(city, user, false);
    RevealOwnedCells(city);
  }
}

void GiveUnitsToUser(const std::vector<Unit*>& units, Player* user) {
  hex::HexWorld* world = hex::HexWorld::instance;
  for (Unit* unit : units) {
    WorldRules::SetUnitOwner(unit, user, false);
    if (world)
      world->sceneHooks()->SetMapVisibility(unit->position.x, unit->position.y, hex::HexVisibility::Visible,
                                            unit->distanceVisibility);
    // Orders from the former owner are dropped, as their targets served his plans. Improvement
    // work under way continues.
    if (unit->currentAction() != UnitActionEnum::Improve) {
      unit->currentAction(UnitActionEnum::None);
      unit->targetCity = nullptr;
      unit->targetUnit = nullptr;
      unit->targetPosition.reset();
    }
    if (unit->unitHexData) RulesHooks().UpdateBigMap(unit->unitHexData);
  }
}

// Shows viewer the surroundings of everything on one side's lists. It reads the proposition rather
// than the players' holdings, so it works whether or not an item has already changed hands.
void MarkSeenForParty(const DiplomacyProposition& side, Player* viewer) {
  hex::HexWorld* world = hex::HexWorld::instance;
  if (!world) return;
  for (const City* city : side.cities)
    for (const hex::HexData* h : city->ownedTerrains)
      world->sceneHooks()->SetMapVisibilityForParty(h->worldPosition.x, h->worldPosition.y, true, 0, viewer);
  for (const Unit* unit : side.units)
    world->sceneHooks()->SetMapVisibilityForParty(unit->position.x, unit->position.y, true,
                                                  unit->distanceVisibility, viewer);
}

void GiveGold(DiplomacyProposition& side, Player* from, Player* to) {
  // A negative amount would otherwise move gold from the receiver to the giver.
  if (side.gold <= 0) return;
  from->gold -= side.gold;
  to->gold += side.gold;
}

void GiveTechnologies(const DiplomacyProposition& side, Player* to) {
  for (TechnologyTypeEnum tech : side.technologies) {
    to->EarnTechnology(tech);
    // Research on a technology just received has no purpose left, so it is reset and its points
    // are lost.
    if (to->currentSearch && to->currentSearch->type == tech) {
      auto none =
          GameData::instance ? GameData::instance->GetTechnologyType(TechnologyTypeEnum::None) : nullptr;
      to->currentSearch = none;
      to->searchPoint = 0;
    }
  }
}

// Attack plans of planner aimed at a city or unit of target.
void CancelTacticsAgainst(Player* planner, const Player* target) {
  // The copy keeps the loop valid, and each plan alive, if cancelling removes plans from the
  // planner's own list.
  const std::vector<std::shared_ptr<Tactical>> plans = planner->tacticals;
  for (const auto& tac : plans) {
    if (!tac) continue;
    const bool aimed = (tac->targetCity && tac->targetCity->owner == target) ||
                       (tac->targetUnit && tac->targetUnit->owner == target);
    if (aimed) DiplomacyHooks().CancelTactic(planner, tac.get());
  }
}

}  // namespace

// A proposition made earlier gives no more than its player holds when it is accepted.
void KeepWhatIsOwned(DiplomacyProposition& side) {
  const Player* giver = side.player;
  if (!giver) return;
  if (side.declareWarOnPlayer && !InGame(side.declareWarOnPlayer)) side.declareWarOnPlayer = nullptr;
  // The inner max keeps the upper limit from dropping below 0, which std::clamp requires: a giver
  // with -5 gold who offered 30 gives 0.
  side.gold = std::clamp(side.gold, 0, std::max(giver->gold, 0));
  std::erase_if(side.technologies, [giver](TechnologyTypeEnum t) { return !giver->KnowsTechnology(t); });
  // The listed pointers are only compared, not followed, so a city that no longer exists can still
  // be sorted out here. The units below work the same way.
  std::erase_if(side.cities, [giver](const City* c) {
    return std::none_of(giver->cities.begin(), giver->cities.end(),
                        [c](const auto& own) { return own.get() == c; });
  });
  std::erase_if(side.units, [giver](const Unit* u) {
    return std::none_of(giver->units.begin(), giver->units.end(),
                        [u](const auto& own) { return own.get() == u; });
  });
}

void WorldDiplomacy::AcceptDiplomacyProposition(PlayersDiplomacyProposition& prop,
                                                const DiplomacyPropositionResult& result) {
  if (!prop.player1 || !prop.player2) return;
  DiplomacyProposition& s1 = *prop.player1;
  DiplomacyProposition& s2 = *prop.player2;
  Player* a = s1.player;
  Player* b = s2.player;
  // A player who has left the game gives and receives nothing.
  if (!a || !b || !InGame(a) || !InGame(b)) return;
  // Both sides are trimmed before anything moves, so neither can pay with what it is about to
  // receive. If b holds 20 and promised 50, it gives 20 whatever a pays.
  KeepWhatIsOwned(s1);
  KeepWhatIsOwned(s2);

  GiveGold(s1, a, b);
  GiveTechnologies(s1, b);

  // Items going to the user take this path first because they also need their cells revealed and
  // their orders cleared, which the plain loops further down do not do.
  if (IsUser(b))
    GiveCitiesToUser(s1.cities, b);
  else if (IsUser(a))
    GiveCitiesToUser(s2.cities, a);

  if (IsUser(b)) {
    GiveUnitsToUser(s1.units, b);
  } else if (IsUser(a)) {
    GiveUnitsToUser(s2.units, a);
  } else {
    for (Unit* unit : s1.units) WorldRules::SetUnitOwner(unit, b, false);
  }

  if (IsNetworkGame()) {
    MarkSeenForParty(s1, b);
    MarkSeenForParty(s2, a);
  }

  GiveGold(s2, b, a);
  GiveTechnologies(s2, a);

  // These loops cover both lists in full, including items already handed to the user above, so
  // setting an owner who is already in place has to be harmless.
  for (City* city : s1.cities) WorldRules::SetCityOwner(city, b, false);
  for (City* city : s2.cities) WorldRules::SetCityOwner(city, a, false);
  for (Unit* unit : s1.units) WorldRules::SetUnitOwner(unit, b, false);
  for (Unit* unit : s2.units) WorldRules::SetUnitOwner(unit, a, false);

  if ((IsUser(a) || IsUser(b)) && hex::HexWorld::instance)
    hex::HexWorld::instance->sceneHooks()->UpdateResources();

  // The answer's relation wins: an alliance proposed during war and answered with None ends the
  // war without an alliance. Only a result without a relation falls back to the treaty.
  std::optional<DiplomacyTypeEnum> applied = result.diplomacyResult ? result.diplomacyResult : s1.treaty;
  if (applied) {
    a->SetDiplomacy(b, *applied, false);
    if (*applied != DiplomacyTypeEnum::War) {
      // Plans made during the war would otherwise go on against a player now at peace. This comes
      // after the transfers, so targets are judged by their new owners.
      CancelTacticsAgainst(a, b);
      CancelTacticsAgainst(b, a);
    }
  }

  // Checked after the relation is set, so that a declaration of war opens no borders. Both
  // players' records are updated because each holds its own flag.
  if (s1.openBorders && a->GetDiplomacy(b) != DiplomacyTypeEnum::War) {
    if (PlayerDiplomacy* ab = a->GetPlayerDiplomacy(b)) ab->openBorders = true;
    if (PlayerDiplomacy* ba = b->GetPlayerDiplomacy(a)) ba->openBorders = true;
  }

  if (s1.declareWarOnPlayer) a->SetDiplomacy(s1.declareWarOnPlayer, DiplomacyTypeEnum::War, false);
  if (s2.declareWarOnPlayer) b->SetDiplomacy(s2.declareWarOnPlayer, DiplomacyTypeEnum::War, false);
}

// Opens the screen for two players. The unit panel and selection are cleared before the diplomacy
// panel is shown, and the state changes last.
void WorldDiplomacy::ShowDiplomacy(Player* player1, Player* player2) {
  if (Session().hackWar) return;
  if (hex::HexWorld* world = hex::HexWorld::instance)
    world->sceneHooks()->HideUnitActionPanel(true, true, true, true, true);
  DiplomacyHooks().ClearSelectedUnit();
  DiplomacyHooks().InitDiplomacy(player1, player2);
  DiplomacyHooks().ShowDiplomacyPanel();
  Session().gameState = Global::GameStateEnum::Diplomacy;
}

void WorldDiplomacy::ShowDiplomacy(PlayersDiplomacyProposition& prop) {
  DiplomacyHooks().InitDiplomacy(prop);
  DiplomacyHooks().ShowDiplomacyPanel();
  const hex::HexWorld* world = hex::HexWorld::instance;
  // The running world's parameters come first, the session's serve when it has none.
  const hex::HexWorldParam* param =
      world && world->worldParam ? world->worldParam.get() : Session().worldParam.get();
  // With computer players only, nobody can answer, so the proposition is refused and the screen
  // closed at once.
  if (param && param->onlyAI) {
    DiplomacyHooks().RefuseProposition();
    HideDiplomacy();
  }
}

void WorldDiplomacy::HideDiplomacy() {
  DiplomacyHooks().HideDiplomacyPanel();
  // Play resumes in the World state, whichever state was active before.
  Session().gameState = Global::GameStateEnum::World;
}

}  // namespace tarnwick::shared::game
