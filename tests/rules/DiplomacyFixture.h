/*
 * Swaps test objects in for the two hook interfaces the diplomacy rules call out to. Most calls
 * are merely counted or appended to a list, but some take real effect because later rules read the
 * outcome: routes are added and removed through WorldTrade, and a cancelled plan leaves its
 * player's list. DiplomacyScope installs both objects and must stay alive while the rules under
 * test run, since its destructor takes them out again.
 */
#pragma once
// Hooks for diplomacy and trade tests: what the screens, the client and the turn engine are
// asked is recorded.
#include <set>
#include <vector>

#include "RulesFixture.h"
#include "rules/CommercialExchange.h"
#include "rules/Diplomacy.h"
#include "rules/DiplomacyHooks.h"

namespace rules_test {

struct DiplomacyRecordingHooks : IRulesHooks {
  int citiesSent = 0;
  void SendUpdateCity(City*) override { ++citiesSent; }
  // Routes run in the world's list.
  void AddCommercialExchange(CommercialExchange* c, bool fromNet) override {
    WorldTrade::AddCommercialExchange(c, fromNet);
  }
  void RemoveCommercialExchange(CommercialExchange* c, bool fromNet) override {
    WorldTrade::RemoveCommercialExchange(c, fromNet);
  }
  std::vector<std::pair<Player*, Player*>> met;
  std::vector<DiplomacyTypeEnum> diplomacySent;
  void PlayerMet(Player* user, Player* other) override { met.emplace_back(user, other); }
  void SendUpdateDiplomacy(Player*, Player*, DiplomacyTypeEnum d) override { diplomacySent.push_back(d); }
};

struct RecordingDiplomacyHooks : IDiplomacyHooks {
  std::vector<Tactical*> cancelled;
  std::vector<Unit*> deleted;
  std::vector<CommercialExchange*> rowsAdded, rowsUpdated, rowsDestroyed;
  std::set<const CommercialExchange*> onBoard;  // the routes with a row on the board
  int refused = 0, shown = 0, hidden = 0, initialised = 0;
  // The pointer is recorded before the erase, which may drop the last reference to the plan. A
  // test that looks at the plan afterwards must hold its own shared_ptr; otherwise the pointer
  // serves for comparison only.
  void CancelTactic(Player* p, Tactical* t) override {
    cancelled.push_back(t);
    auto& list = p->tacticals;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& x) { return x.get() == t; }),
               list.end());
  }
  void DeleteUnit(Unit* u, bool) override { deleted.push_back(u); }
  void AddCommercial(CommercialExchange* c) override {
    rowsAdded.push_back(c);
    onBoard.insert(c);
  }
  bool ShowsCommInfo(const CommercialExchange* c) override { return onBoard.contains(c); }
  void UpdateCommInfo(CommercialExchange* c) override { rowsUpdated.push_back(c); }
  void DestroyCommInfo(CommercialExchange* c) override {
    rowsDestroyed.push_back(c);
    onBoard.erase(c);
  }
  void RefuseProposition() override { ++refused; }
  void ShowDiplomacyPanel() override { ++shown; }
  void HideDiplomacyPanel() override { ++hidden; }
  void InitDiplomacy(Player*, Player*) override { ++initialised; }
  void InitDiplomacy(PlayersDiplomacyProposition&) override { ++initialised; }
};

// Installs both sets of hooks for one test.
struct DiplomacyScope {
  DiplomacyRecordingHooks rulesHooks;
  RecordingDiplomacyHooks diplomacyHooks;
  DiplomacyScope() {
    SetRulesHooks(&rulesHooks);
    SetDiplomacyHooks(&diplomacyHooks);
  }
  // Tests also change the session's game location and war flag, so both are reset here to keep
  // them from leaking into the next test or loop pass.
  ~DiplomacyScope() {
    SetDiplomacyHooks(nullptr);
    SetRulesHooks(nullptr);
    tarnwick::vardo::Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Standalone;
    tarnwick::vardo::Session().hackWar = false;
  }
};

// A route between two cities giving the listed goods.
inline std::shared_ptr<CommercialExchange> Route(City* from, City* to, int turns) {
  // Only the ends and the duration are set; the test fills in goods such as fromCity.food
  // afterwards. The caller must keep the returned pointer, because the world and city lists hold
  // raw pointers.
  auto c = std::make_shared<CommercialExchange>();
  c->fromCity.city = from;
  c->toCity.city = to;
  c->nbTurns = turns;
  return c;
}

}  // namespace rules_test
