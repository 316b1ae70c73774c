#pragma once
// Videos that pay a small reward in the game, and the start of the advertisement service. This
// platform has no advertisement service: no video is ever ready, so nothing is ever paid. (The
// donation store and its answers are the menus' DonationStore.)
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "model/GameRecords.h"
#include "model/Global.h"

namespace tarnwick::shared::ui {

class WorldHud;

// The advertisement service the game asks; the platform's by default, a fake in tests.
struct IAdsService {
  virtual ~IAdsService() = default;
  virtual bool IsSupported() { return engine::Advertisement::isSupported(); }
  virtual bool IsInitialized() { return engine::Advertisement::isInitialized(); }
  virtual void Initialize(const std::string& gameId, bool testMode) {
    engine::Advertisement::Initialize(gameId, testMode);
  }
  virtual bool IsReady(const std::string& placement) { return engine::Advertisement::IsReady(placement); }
  virtual void Show(const std::string& placement, std::function<void(engine::ShowResult)> done) {
    engine::Advertisement::Show(placement, done);
  }
};

class WorldAdvertisements {
 public:
  using GameStateEnum = vardo::Global::GameStateEnum;

  // The reward names and what they pay.
  static constexpr int kGoldReward = 50;
  static constexpr int kSearchReward = 30;

  explicit WorldAdvertisements(WorldHud* hud, IAdsService* ads = nullptr);

  void ShowFullAdvertisement(const std::string& earn) { ShowVideoAdvertisement(earn, kGoldReward); }
  void ShowVideoAdvertisement(const std::string& rewardName, int value);
  void OnAdvertisementPlayed(bool success, const std::string& rewardName, int value);

  // Starts the service: writes why to the diagnostic log when it is unsupported or does not
  // start; the user is not told and nothing is retried.
  static void InitAdsServices(IAdsService& ads);

  GameStateEnum oldGameState = GameStateEnum::Nothing;
  // The party's turn timer, paused while a video shows in a network game.
  std::function<void(const std::string& message)> pausePartyTimer;
  std::function<void()> restartPartyTimer;

 private:
  WorldHud* hud_;
  IAdsService* ads_;
  IAdsService platform_;
};

// Runs InitAdsServices with the platform's service when its scene starts.
class AdsServicesInitializer : public engine::Component {
 public:
  void Start() override;
};

}  // namespace tarnwick::shared::ui
