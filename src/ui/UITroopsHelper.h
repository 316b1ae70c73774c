#pragma once
// The user's forces in two lists (troops: type, hit points, order; cities: name, construction,
// turns) and the banner that stands over every city on the map.
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ObjectTable.h"
#include "engine/UI.h"
#include "model/SceneHandles.h"
#include "rules/RulesHooks.h"

namespace tarnwick::shared::ui {

class UITroopsHelper;
class UICitiesHelper;
class CityBanners;

class UITroopInfoHelper : public engine::Component {
 public:
  game::Unit* unit = nullptr;
  engine::ObjectRef<UITroopsHelper> list;
  engine::ui::Label* txtHealth = nullptr;
  engine::ui::Label* txtName = nullptr;
  engine::ui::Label* txtAction = nullptr;
  engine::ui::Button* buttonSelectUnit = nullptr;

  void Bind();
  void UpdateInfo();
  void SelectUnit();
  void OnDestroy() override;

 private:
  friend class UITroopsHelper;
  void ShowInfo();
};

class UITroopsHelper : public engine::Component {
 public:
  const engine::GameObject* troopInfoObject = nullptr;
  engine::GameObject* gridTroops = nullptr;

  static UITroopsHelper* Create(engine::GameObject& canvas);
  UITroopInfoHelper* AddUnitHelper(game::Unit* unit);
  // Takes the row of a unit that is removed or changes owner.
  void RemoveUnit(game::Unit* unit);
  std::vector<UITroopInfoHelper*> rows() const;
  void Update() override;
  // The row of each unit listed; a row that goes takes its entry.
  engine::ObjectTable<game::Unit, UITroopInfoHelper> rowsByUnit;

 private:
  uint64_t checkedAt_ = 0;
};

class UICityInfoHelper : public engine::Component {
 public:
  game::City* city = nullptr;
  engine::ObjectRef<UICitiesHelper> list;
  engine::ui::Label* txtName = nullptr;
  engine::ui::Label* txtConstruction = nullptr;
  engine::ui::Label* txtNbTurns = nullptr;
  engine::ui::Button* btnSelectCity = nullptr;

  void Bind();
  void UpdateInfo();
  void SelectCity();
  void OnDestroy() override;
};

class UICitiesHelper : public engine::Component {
 public:
  const engine::GameObject* cityInfoObject = nullptr;
  engine::GameObject* gridCities = nullptr;

  static UICitiesHelper* Create(engine::GameObject& canvas);
  UICityInfoHelper* AddCityHelper(game::City* city);
  void RemoveCity(game::City* city);
  std::vector<UICityInfoHelper*> rows() const;
  void Update() override;
  // The row of each city listed; a row that goes takes its entry.
  engine::ObjectTable<game::City, UICityInfoHelper> rowsByCity;

 private:
  uint64_t checkedAt_ = 0;
};

// The banner over a city: a plate in its owner's colour with the name, the size, a health bar
// and the defence; a click opens the city. It follows its hex through the camera.
class CityUIHelper : public engine::Component {
 public:
  engine::ui::Image* imgColor = nullptr;
  engine::ui::Label* txtCityName = nullptr;
  engine::ui::Label* txtCitySize = nullptr;
  engine::GameObject* cityInfoObject = nullptr;
  engine::GameObject* citySizeObject = nullptr;
  game::City* city = nullptr;
  engine::ui::Button* btnCity = nullptr;
  engine::ui::Image* healthScroll = nullptr;
  engine::ui::Label* txtCityDefense = nullptr;
  engine::ObjectRef<CityBanners> banners;

  // A banner for the city under the canvas of world widgets, filled and standing over its hex.
  static CityUIHelper* Create(engine::GameObject& canvas, game::City* city);
  // The banner's form of a name: over 10 characters, the first 8 and "...".
  static std::string ShortName(const std::string& name);

  void Start() override;
  void OnDestroy() override;
  void SetColor(const engine::Color& color);
  void SetCityName(const std::string& name);
  void SetCitySize(int size);
  void HideCityInfo();
  void ShowCityInfo();
  void UpdateHealthBar();
  void UpdateDefense();

 private:
  bool bound_ = false;
};

// The banners of one canvas by city. A city gone from the game takes its banner with it; the
// banners themselves cost the frame nothing.
class CityBanners : public engine::Component {
 public:
  // The canvas's table, made with its first banner.
  static CityBanners& On(engine::GameObject& canvas);
  engine::ObjectTable<game::City, CityUIHelper> byCity;
  void Update() override;

 private:
  uint64_t checkedAt_ = 0;
};

// The world interface's row and banner of a record (WorldUi's lists), or null.
UITroopInfoHelper* TroopRowOf(const game::Unit* unit);
UICityInfoHelper* CityRowOf(const game::City* city);
CityUIHelper* BannerOf(const game::City* city);

// The interface refreshes the rules ask for, forwarded to the rows and banners of the world
// interface's lists; the world interface hands the scene's refreshes to it.
class InterfaceRulesHooks : public game::IRulesHooks {
 public:
  void CityNameChanged(game::City*) override;
  void CityDefenseChanged(game::City*) override;
  void CityHealthChanged(game::City*) override;
  void CityInfoChanged(game::City*) override;
  void UnitInfoChanged(game::Unit*) override;
  void PlayerInfoChanged(game::Player*) override;
};

}  // namespace tarnwick::shared::ui
