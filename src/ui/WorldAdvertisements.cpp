/*
 * Runs a reward video from request to payment. ShowVideoAdvertisement saves the game state,
 * switches it to Advertisement and, in a network game, pauses the party's timer; the service's
 * callback then passes the outcome to OnAdvertisementPlayed, which restores the state, pays the
 * user player and restarts the timer. The two steps share oldGameState, so the second relies on
 * the first having run. Starting the service is separate and goes through AdsServicesInitializer.
 */
#include "ui/WorldAdvertisements.h"

#include "engine/Log.h"
#include "model/GameData.h"
#include "rules/Player.h"
#include "scene/WorldUiGame.h"
#include "ui/WorldHud.h"

namespace tarnwick::shared::ui {

using vardo::Global;
using vardo::Session;

// A null service falls back to the member platform_. Only its address is taken here, which is
// valid although platform_ is constructed after ads_.
WorldAdvertisements::WorldAdvertisements(WorldHud* hud, IAdsService* ads)
    : hud_(hud), ads_(ads ? ads : &platform_) {}

void WorldAdvertisements::ShowVideoAdvertisement(const std::string& rewardName, int value) {
  const std::string placement = rewardName.empty() ? Global::adsPlacementFull : Global::adsPlacementReward;
  oldGameState = Session().gameState;
  if (!ads_->IsReady(placement)) {
    // As a video not watched; the party's timer was never paused.
    Session().gameState = oldGameState;
    return;
  }
  Session().gameState = GameStateEnum::Advertisement;
  if (Session().netGameLocation != net::NetGameLocationEnum::Standalone && pausePartyTimer)
    pausePartyTimer("Paused");
  // The callback holds this, so the object must live until the video ends; the reward name is
  // copied because the caller's string may be gone by then.
  ads_->Show(placement, [this, rewardName, value](engine::ShowResult result) {
    switch (result) {
      case engine::ShowResult::Finished:
        OnAdvertisementPlayed(true, rewardName, value);
        break;
      case engine::ShowResult::Skipped:
      case engine::ShowResult::Failed:
        OnAdvertisementPlayed(false, rewardName, value);
        break;
    }
  });
}

void WorldAdvertisements::OnAdvertisementPlayed(bool success, const std::string& rewardName, int /*value*/) {
  Session().gameState = oldGameState;
  game::Player* user = Session().userPlayer;
  if (success && user) {
    if (rewardName == "Gold") {
      user->gold += kGoldReward;
      if (hud_) hud_->UpdateResources();
    } else if (rewardName == "Search" && user->currentSearch &&
               user->currentSearch->type != game::TechnologyTypeEnum::None) {
      // The reward itself can complete the research: with 80 points and a cost of 100, the 30
      // added give 110, the technology is earned and 10 points stay for the next one.
      user->searchPoint += kSearchReward;
      const std::shared_ptr<game::TechnologyType> search = user->currentSearch;
      if (user->searchPoint >= search->cost) {
        const auto* data = game::GameData::instance;
        // Queued for the advisor, as the turn's research does.
        auto advise = [&](const char* key) {
          auto event = data ? data->GetAdvisorEventType(game::AdvisorTypeEnum::Scientist, key) : nullptr;
          if (event && hud_ && hud_->game()) hud_->game()->QueueAdvisorEvent(event);
        };
        if (search->type == game::TechnologyTypeEnum::Sailing) advise("SailingDisovered");
        if (search->type == game::TechnologyTypeEnum::Guilds) advise("CanHireSpy");
        user->searchPoint -= search->cost;
        user->EarnTechnology(search->type);
        // Both outcomes, the None entry and null without game data, count as no research in the
        // check above and in WorldHud::SearchText.
        user->currentSearch = data ? data->GetTechnologyType(game::TechnologyTypeEnum::None) : nullptr;
        if (hud_) hud_->OpenTechnologyUI();
      }
      if (hud_) hud_->UpdateResources();
    }
  }
  // Reached after skipped and failed videos too, so the pause is undone whatever the result.
  if (Session().netGameLocation != net::NetGameLocationEnum::Standalone && restartPartyTimer)
    restartPartyTimer();
}

void WorldAdvertisements::InitAdsServices(IAdsService& ads) {
  if (!ads.IsSupported()) {
    engine::Log::Info("Advertisement not supported");
    return;
  }
  ads.Initialize(Global::GetAdsGameId(), false);
  if (!ads.IsInitialized()) engine::Log::Info("Advertisement not initialized");
}

void AdsServicesInitializer::Start() {
  IAdsService platform;
  WorldAdvertisements::InitAdsServices(platform);
}

}  // namespace tarnwick::shared::ui
