#pragma once
// The scripted tutorial: a list of steps over a prepared game, each shown as a bubble on the
// interface or a marker over a unit or city, each waiting for what it asks of the user. Some
// steps are known by their place in the list. A failure inside a step's test saves the game as
// a crash save, asks whether to send a report, and ends the tutorial.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/UI.h"
#include "model/GameEnums.h"
#include "model/GameRecords.h"
#include "model/HexPoint.h"

namespace tarnwick::shared::ui {

namespace eui = engine::ui;

VARDO_ENUM(TutorialActionEnum, SelectUnit, ShowUnitsAvailableInCity, ShowBuildingsAvailableInCity,
           ConstructUnit, ConstructBuilding, ClickTechnologyButton, ChooseTechnology, SelectUnitAction,
           AttackUnit, BombardUnit, EndOfTurn, EndOfTurnWaitCreation, ShowMessage, ClickOnNotification)
VARDO_ENUM(IconVisibilityEnum, None, Left, Right, Top, Bottom)

struct TutorialStep {
  TutorialActionEnum action = TutorialActionEnum::ShowMessage;
  int fromUnitId = 0;
  int fromCityId = 0;
  game::UnitActionEnum unitAction = game::UnitActionEnum::None;
  game::UnitTypeEnum unitToConstruct = game::UnitTypeEnum::None;
  game::BuildingTypeEnum buildingToConstruct = game::BuildingTypeEnum::None;
  game::TechnologyTypeEnum chooseTechnology = game::TechnologyTypeEnum::None;
  bool canMoveCamera = true;
  std::string message{};
  float timeToWait = 0;
  game::Unit* targetUnit = nullptr;
  game::City* targetCity = nullptr;
  game::Unit* fromUnit = nullptr;
  game::City* fromCity = nullptr;
  // The name of the interface element the bubble points at; empty for none.
  std::string position2D{};
  IconVisibilityEnum messageDirection = IconVisibilityEnum::None;
};

// The bubble.
class UITutorial2DHelper : public engine::Component {
 public:
  eui::Label* txtMessage = nullptr;
  eui::Image *imgIconLeft = nullptr, *imgIconRight = nullptr, *imgIconTop = nullptr, *imgIconBottom = nullptr;
  engine::GameObject* panel = nullptr;
  engine::GameObject* panelBackground = nullptr;
  eui::Widget* rectTransform = nullptr;
  // The way on and back for steps that wait on nothing the user can still do.
  eui::Button *btnNext = nullptr, *btnPrevious = nullptr;
  bool isAnimated = false;
  IconVisibilityEnum iconVisibility = IconVisibilityEnum::None;
  float startTime = 0;

  static UITutorial2DHelper* Create(engine::GameObject& canvas);
  // At an anchored position (top left, in layout units).
  void Show(const std::string& message, glm::vec2 position, IconVisibilityEnum icons, bool blockBackground,
            bool isAnimated, bool bigger);
  // Pointing at an interface element.
  void Show(const std::string& message, const eui::Widget& destRect, IconVisibilityEnum icons,
            bool blockBackground, bool isAnimated, bool bigger);
  void Hide();
  bool shown() const { return panel && panel->activeSelf(); }
  void Update() override;

 private:
  void Init(const std::string& message, IconVisibilityEnum icons, bool blockBackground, bool animated,
            bool bigger);
};

// A golden arrow pointing that way (None: down), drawn in code.
std::shared_ptr<engine::Texture2D> TutorialArrow(IconVisibilityEnum towards, int size = 32);

// The marker over a unit or city.
class UITutorial3DHelper : public engine::Component {
 public:
  eui::Label* txtMessage = nullptr;
  eui::Image* imgIconDown = nullptr;
  static UITutorial3DHelper* Create(engine::GameObject& canvas);
  void ShowAtPosition(const std::string& message, bool showIconDown, const glm::vec3& position);
  void Hide() { gameObject().SetActive(false); }
  bool shown() const { return gameObject().activeSelf(); }
  glm::vec3 position() const;
};

// What the tutorial asks of the world scene; the world screen fills it, tests script it.
struct TutorialWorld {
  std::function<game::Unit*()> unitSelected;
  std::function<bool()> technologyShown;
  std::function<std::shared_ptr<game::TechnologyType>()> selectedSearch;
  // The city of the open city screen; null while it is closed.
  std::function<game::City*()> cityScreen;
  std::function<bool()> buildingListChosen, unitListChosen;
  std::function<game::BuildingTypeEnum()> buildingListSelected;
  std::function<game::UnitTypeEnum()> unitListSelected;
  std::function<bool()> improvementListShown;
  // A move or a landing destination is being chosen.
  std::function<bool()> moveStart, embarkStart;
  std::function<bool()> endOfTurn;
  // Whether the unit's model is still in the world (a settler's goes when it founds a city).
  std::function<bool(const game::Unit*)> unitModelExists;
  std::function<glm::vec3(hex::HexPoint)> worldPosition;
  // The shown button of the unit action panel of that name; null when hidden.
  std::function<const eui::Widget*(const std::string&)> actionButton;
  // An interface element by object name; null when there is none or it is hidden.
  std::function<const eui::Widget*(const std::string&)> element;
  // The first queue-empty notification of a city with that building (or unit on its hex).
  std::function<const eui::Widget*(game::BuildingTypeEnum, game::UnitTypeEnum)> queueNotification;
  // Writes the game to that path with that title and returns its transit text.
  std::function<std::string(const std::string& path, const std::string& title)> saveCrash;
  // The yes/no question of the crash report.
  std::function<void(const std::string& message)> askSendReport;
  // Takes the camera from the ordinary map camera (its gestures off), and gives it back.
  std::function<void()> takeCamera;
  std::function<void()> releaseCamera;
  // The farthest the camera may pan along x and z.
  std::function<glm::vec2()> cameraLimits;
  // A tap on the ground at (x, z); whether it was taken.
  std::function<bool(float x, float z)> clickAt;
  std::function<void(float screenX, float screenY, const glm::vec3& hit)> showHexTooltip;
  std::function<void()> hideTooltip;
  // Whether one of the scene's shown panels lies under the mouse.
  std::function<bool()> rayCastAllUI;
};

// The driver of the steps and, while they run, the world camera in place of the map camera: it
// glides to what a step shows, pans with one finger and keeps within the world.
class CameraTutorialHelper : public engine::Component {
 public:
  using TouchActionDelegate = std::function<bool(const engine::Touch&)>;
  using MouseActionDelegate = std::function<bool()>;
  static inline CameraTutorialHelper* instance = nullptr;

  int scrollMultiplier = 5;
  int minimumHeight = 15, maximumHeight = 100;
  glm::vec3 _velocity{0};
  bool _isMoving = false;
  glm::vec3 _destination{0};
  float _time = 0;
  float _speed = 0;
  float maxX = 0, maxZ = 0, minX = 0, minZ = 0;
  float _lastClickTime = 0;
  glm::vec3 world_startpoint{0}, newPos{0}, world_delta{0};
  bool _longPressed = false, _newTouch = false;
  bool capEnabled = true;
  TouchActionDelegate TouchDown, TouchDouble, TouchLongPressed, TouchUp;
  MouseActionDelegate MouseLeftDown, MouseLeftUp, MouseRightDown, MouseRightUp, MouseDoubleClick;
  bool clicked = false;
  engine::GameObject *fogOfWarCamera = nullptr, *unitCamera = nullptr;
  std::vector<TutorialStep> tutorialSteps;
  TutorialStep* currentTutorialStep = nullptr;
  int currentTutorialId = 0;
  UITutorial2DHelper* uiTutorial2DHelper = nullptr;
  UITutorial3DHelper* uiTutorial3DHelper = nullptr;
  bool canMoveCamera = true;
  float startTime = 0;
  bool tutorialCrashed = false;
  TutorialWorld world;
  // A test of the steps that stands in for one of the world's (tests make it fail).
  std::function<void(int id)> checkHook;

  // The driver with its bubble and marker, off until InitTutorial; the bubble's Next and Previous
  // go on and back.
  static CameraTutorialHelper* Create(engine::GameObject& holder, engine::GameObject& panelCanvas,
                                      engine::GameObject& worldCanvas);
  void Awake() override { instance = this; }
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  void InitTutorial();
  void RunNextTutorialStep();
  void RunPrevTutorialStep();
  void RunTutorialStep();
  void CheckTutorial();
  void EndTutorial();
  void UpdateTranslations();
  bool running() const { return currentTutorialStep != nullptr; }

  // The camera: each keeps its height and pitch and aims it at the point.
  void MoveToPosition(const glm::vec3& position);
  static void MoveToPosition(engine::GameObject& obj, const glm::vec3& position);
  void MovePositionToObject(const engine::GameObject& obj);
  void MoveToPositionSlowly(const glm::vec3& position, float speed);
  void MovePositionToObjectSlowly(const engine::GameObject& obj, float speed);
  glm::vec3 GetWorldPoint(const glm::vec3& screenPoint) const;
  void CapCamera();
  glm::vec2 FixTouchDelta(const engine::Touch& touch) const;
  void TranslateTargetPosition(const glm::vec3& moveBy);
  bool TouchDownAction(const engine::Touch& touch);
  bool TouchDoubleAction(const engine::Touch& touch);
  bool TouchLongPressedAction(const engine::Touch& touch);
  bool MouseLeftDownAction();
  bool MouseDoubleClickAction();
  bool MouseRightDownAction();

 private:
  void Next() { RunNextTutorialStep(); }
  void Back() { RunPrevTutorialStep(); }
  void Jump(int id);
  void MarkAbove(const std::string& message, const glm::vec3& at);
  void ShowBubble(const TutorialStep& step);
  void Crash(const std::string& what);
  // A bubble whose element was hidden when its step began points at it once it shows.
  void RefreshBubble();
  void DriveCamera();
  void HandleTouch();
  game::Unit* StepUnit(TutorialStep& step) const;
  bool bubbleOnElement_ = false;
  game::Unit* UserUnit(int id) const;
  game::City* UserCity(int id) const;
  game::City* FirstCity() const;
};

}  // namespace tarnwick::shared::ui
