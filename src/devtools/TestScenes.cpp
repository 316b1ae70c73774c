/*
 * Builds the development scenes and keeps the table that finds them by name. A builder starts with
 * a Frame, which lays out the canvas, title, log and button row, then adds its own objects, fills
 * in their fields and wires the buttons to them. The Frame is a local that ends with the builder,
 * so button handlers capture pointers to components held by the scene and not the Frame itself. A
 * scene found through FindTestScene is built by passing an engine::Scene to its build function.
 */
#include "devtools/TestScenes.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "devtools/LogFeed.h"
#include "devtools/TestMissileLauncher.h"
#include "devtools/TestRoads.h"
#include "devtools/TestTasks.h"
#include "devtools/TestTerritory.h"
#include "devtools/TestWidgets.h"
#include "devtools/UIFPS.h"
#include "engine/Image.h"
#include "engine/Mesh.h"
#include "engine/Paths.h"
#include "engine/Physics.h"
#include "engine/Screen.h"
#include "render/art/ProceduralArt.h"
#include "ui/UiBuild.h"

namespace tarnwick::vardo::devtools {

namespace build = shared::ui::build;
namespace eui = engine::ui;
using engine::GameObject;
using engine::Material;

namespace {

// Positions and sizes given to the canvas elements below are in these units, whatever the window's
// size; an element placed past 1280 x 720 falls outside the fitted area.
constexpr glm::vec2 kLayout{1280, 720};

// Fits the 1280 x 720 layout into the window, centred, its proportions kept.
class FitLayout : public engine::Component {
 public:
  void Update() override {
    auto* canvas = gameObject().GetComponent<eui::Canvas>();
    const glm::vec2 screen{static_cast<float>(engine::Screen::width()),
                           static_cast<float>(engine::Screen::height())};
    // A window with no area would give a scale of 0; returning early leaves the previous placement
    // as it was.
    if (!canvas || screen.x <= 0 || screen.y <= 0) return;
    // The smaller ratio wins, so neither side overflows: a 1920 x 1200 window gives min(1.5, 1.67)
    // = 1.5.
    canvas->scaleFactor = std::min(screen.x / kLayout.x, screen.y / kLayout.y);
    // Half of the space left over goes before the layout: at 1920 x 1200 it covers 1920 x 1080, so
    // the offset is (0, 60).
    canvas->anchoredPosition = (screen - kLayout * canvas->scaleFactor) * 0.5f;
  }
};

// The last lines of the development log, newest at the bottom.
class LogLines : public engine::Component {
 public:
  eui::Label* label = nullptr;
  size_t keep = 8;
  void Update() override {
    // Lines are collected even while no label is set, so the latest ones are ready once it is.
    for (std::string& line : feed_.Take()) lines_.push_back(std::move(line));
    // The oldest lines stand first, so the cut is made at the front: with 11 held and keep at 8,
    // the first three go. Without the size test the subtraction would point before the beginning
    // of a shorter list.
    if (lines_.size() > keep) lines_.erase(lines_.begin(), lines_.end() - static_cast<std::ptrdiff_t>(keep));
    if (!label) return;
    label->text.clear();
    for (const std::string& line : lines_) label->text += line + "\n";
  }

 private:
  LogFeed feed_{8};
  std::vector<std::string> lines_;
};

// What every development scene has: a camera, its title, the frame rate, the log and a row of
// buttons along the foot.
struct Frame {
  GameObject* canvas = nullptr;
  // Left edge of the next button. Buttons are 180 wide with a gap of 16, so they start at 20, 216,
  // 412 and so on; six fit in the layout, the sixth ending at 1180.
  float buttonX = 20;

  Frame(engine::Scene& scene, const std::string& title, const std::string& hint) {
    auto* c = build::AddCanvas(scene, "Canvas", 10);
    c->gameObject().AddComponent<FitLayout>();
    canvas = &c->gameObject();
    auto* head = build::Add<eui::Image>(*canvas, "panTitle", {0, 0}, {kLayout.x, 64});
    head->color = build::kPanelColor;
    // The panel is only a backing and should not take the pointer.
    head->raycastTarget = false;
    build::AddLabel(*canvas, "txtTitle", {20, 8}, {700, 30}, 24, build::kTitleColor)->text = title;
    build::AddLabel(*canvas, "txtHint", {20, 38}, {900, 22}, 15)->text = hint;
    auto* fpsLabel = build::AddLabel(*canvas, "txtFPS", {1120, 20}, {150, 24}, 18);
    fpsLabel->gameObject().AddComponent<tarnwick::ui::UIFPS>()->txtFPS = fpsLabel;
    // The development log, in the corner above the buttons.
    auto* well = build::Add<eui::Image>(*canvas, "panLog", {860, 470}, {400, 170});
    well->color = build::kPanelColor;
    well->raycastTarget = false;
    build::AddLabel(well->gameObject(), "txtLogTitle", {10, 6}, {380, 20}, 14, build::kTitleColor)->text =
        "Log";
    // Positions inside the panel count from its corner: the text begins 28 down and ends at 164 of
    // the panel's 170 units.
    auto* log = build::AddLabel(well->gameObject(), "txtLog", {10, 28}, {380, 136}, 15);
    well->gameObject().AddComponent<LogLines>()->label = log;
  }

  // The order of calls is the order of the buttons from left to right. The handler is kept by the
  // button and runs on a later press, after the builder has returned, so it must not refer to the
  // builder's locals.
  eui::Button* Button(const std::string& name, const std::string& caption, std::function<void()> press) {
    auto* button = build::AddButton(*canvas, name, {buttonX, 660}, {180, 40}, caption);
    button->onClick.AddListener(std::move(press));
    buttonX += 196;
    return button;
  }
};

engine::Camera* AddCamera(engine::Scene& scene, glm::vec3 position, glm::vec3 lookAt) {
  GameObject* object = scene.CreateGameObject("Camera");
  object->SetTag("MainCamera");
  object->transform().SetPosition(position);
  // The object must stand in its place before it turns, since the direction to lookAt depends on
  // where it is.
  object->transform().LookAt(lookAt);
  auto* camera = object->AddComponent<engine::Camera>();
  camera->farClipPlane = 5000;
  return camera;
}

// The mesh filter starts without a mesh: the caller sets one, or a component on the object fills
// it, as TestHexGrid does.
GameObject* AddMeshObject(engine::Scene& scene, const std::string& name, std::shared_ptr<Material> material) {
  GameObject* object = scene.CreateGameObject(name);
  object->AddComponent<engine::MeshFilter>();
  object->AddComponent<engine::MeshRenderer>()->SetMaterial(std::move(material));
  return object;
}

std::shared_ptr<Material> Plain(engine::Color colour) {
  auto material = std::make_shared<Material>("Unlit");
  material->SetColor(colour);
  return material;
}

// A flat square of the side at height y, centred on (x, z).
std::shared_ptr<engine::Mesh> Square(glm::vec3 centre, float side) {
  const float h = side / 2;
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->SetVertices({centre + glm::vec3(-h, 0, -h), centre + glm::vec3(-h, 0, h), centre + glm::vec3(h, 0, h),
                     centre + glm::vec3(h, 0, -h)});
  mesh->SetNormals(std::vector<glm::vec3>(4, glm::vec3(0, 1, 0)));
  // Both triangles wind the same way: the edges from corner 0 to 1 and from 0 to 2 have a cross
  // product along +y, like the normals. Swapping two indices would turn that half of the square
  // over.
  mesh->SetTriangles({0, 1, 2, 2, 3, 0});
  mesh->RecalculateBounds();
  return mesh;
}

void BuildRoads(engine::Scene& scene) {
  Frame frame(scene, "Road mesh",
              "Each hex shows the atlas tile of its road; cells without a road show tile 0.");
  // The atlas's empty parts let the ground through.
  auto material = std::make_shared<Material>("UnlitCutout");
  material->SetMainTexture(engine::MakeTexture(art::RoadAtlas(false), "RoadAtlas"));
  GameObject* ground = AddMeshObject(scene, "Ground", Plain({0.36f, 0.52f, 0.27f, 1}));
  // Half a unit below height 0, so the ground is apart in depth from what is laid at 0. With a
  // side of 320 it runs from -48 to 272 in x and from -95 to 225 in z.
  ground->GetComponent<engine::MeshFilter>()->mesh = Square({112, -0.5f, 65}, 320);
  GameObject* object = AddMeshObject(scene, "Roads", material);
  auto* roads = object->AddComponent<TestRoads>();
  // A road running across the box, with a branch, on a 6 x 4 box of hexes.
  roads->roads = {{0, 1, 18}, {1, 1, 18}, {2, 1, 22}, {3, 1, 18}, {4, 1, 18},
                  {5, 1, 16}, {2, 2, 36}, {2, 3, 4},  {5, 3, 9},  {4, 0, 63}};
  // Generate works from the road list, so the list is filled first; calling it here shows the mesh
  // without a press. Ten of the 6 x 4 = 24 cells hold a road, which leaves 14 showing tile 0.
  roads->Generate();
  frame.Button("btnGenerate", "Generate", [roads] { roads->Generate(); });
  AddCamera(scene, {112, 150, -40}, {112, 0, 62});
}

void BuildCityTerritory(engine::Scene& scene) {
  Frame frame(scene, "City border",
              "The border round the hexes listed in TestTerritory.txt, one \"x;y\" a line.");
  // Stands like a city's border: under a root at the origin, which sets where the shape is laid.
  GameObject* root = scene.CreateGameObject("City");
  GameObject* border = AddMeshObject(scene, "Border", std::make_shared<Material>("UnlitTransparent"));
  border->transform().SetParent(&root->transform());
  auto* helper = border->AddComponent<CityTerritoryHelper>();
  helper->splineShape()->outlineWidth = 1.5f;
  helper->SetOutlineColor({1, 0.85f, 0.2f, 0.9f});
  auto* territory = scene.CreateGameObject("Territory")->AddComponent<TestCityTerritory>();
  territory->helper = helper;
  // TestCityTerritory reads the file in Start and nowhere else, so the path must be set before
  // that runs. The button redraws from the points already held and does not pick up later edits to
  // the file.
  territory->file = engine::ResourcesFolder() / "TestTerritory.txt";
  frame.Button("btnUpdateTerritory", "Update territory", [territory] { territory->UpdateTerritory(); });
  AddCamera(scene, {190, 190, 40}, {190, 0, 160});
}

void BuildHexGrid(engine::Scene& scene) {
  Frame frame(scene, "Outline fill",
              "The hexes' outline filled from its middle: listed points, a radius, or twenty cells.");
  GameObject* object = AddMeshObject(scene, "Outline", Plain({0.25f, 0.6f, 0.85f, 1}));
  auto* grid = object->AddComponent<shared::hex::TestHexGrid>();
  grid->points = {{2, 2}, {3, 2}, {3, 3}, {4, 3}, {8, 8}};
  grid->centerPoint = {9, 6};
  grid->radius = 2;
  // The scene opens on the twenty cells; the points, the centre and the radius set above matter
  // only to the other two buttons. Each of the three calls makes its own grid, so they can be
  // pressed in any order.
  grid->GenerateCustom();
  frame.Button("btnGenerate", "Points", [grid] { grid->Generate(); });
  frame.Button("btnGenerateRadius", "Radius", [grid] { grid->GenerateRadius(); });
  frame.Button("btnGenerateCustom", "Twenty cells", [grid] { grid->GenerateCustom(); });
  AddCamera(scene, {180, 330, -60}, {180, 0, 150});
}

void BuildMissile(engine::Scene& scene) {
  Frame frame(scene, "Missile", "Space: launch at the target (red), or pick a new target when asked to.");
  GameObject* ground = AddMeshObject(scene, "Ground", Plain({0.22f, 0.42f, 0.22f, 1}));
  ground->GetComponent<engine::MeshFilter>()->mesh = Square({0, 0, 0}, 200);
  GameObject* target = AddMeshObject(scene, "Target", Plain({0.9f, 0.15f, 0.1f, 1}));
  // The lift of 0.05 is in the mesh, not in the object's position: the square shows above the
  // ground while the target's transform stays at height 0.
  target->GetComponent<engine::MeshFilter>()->mesh = Square({0, 0.05f, 0}, 6);
  target->transform().SetPosition({40, 0, 0});
  GameObject* missile = scene.CreateGameObject("Launcher");
  missile->AddComponent<engine::MeshFilter>()->mesh =
      art::UnitShape(art::UnitShapeKind::Air, {0.9f, 0.9f, 0.95f, 1});
  missile->AddComponent<engine::MeshRenderer>()->SetMaterial(std::make_shared<Material>("Unlit"));
  missile->transform().SetPosition({-40, 0, 0});
  missile->transform().SetLocalScale(5);
  auto* launcher = missile->AddComponent<TestMissileLauncher>();
  // Heavy, so that the push toward the target's place barely bends the throw.
  auto* body = missile->AddComponent<BallisticBody>();
  body->mass = 60;
  launcher->rigidBody = body;
  // The launcher refers to the body and the target by plain pointers, so both must live as long as
  // it does. Launcher and target stand 80 apart, at x -40 and x 40.
  launcher->targetTransform = &target->transform();
  launcher->targetRange = 40;
  launcher->angle = 50;
  frame.Button("btnLaunch", "Launch", [launcher] { launcher->Launch(); });
  frame.Button("btnAim", "Face the target", [launcher] { launcher->Launch1(); });
  frame.Button("btnAcquire", "New target", [launcher] { launcher->AcquireTarget(); });
  // From the side, so the arc shows.
  AddCamera(scene, {0, 30, -95}, {0, 14, 0});
}

// Works on the canvas alone, so no camera is added.
void Build3Dto2D(engine::Scene& scene) {
  Frame frame(scene, "Beside an element", "Puts the blue box against the left edge of the orange one.");
  auto* target = build::Add<eui::Image>(*frame.canvas, "objTarget", {700, 300}, {200, 120});
  target->color = {0.95f, 0.6f, 0.2f, 1};
  auto* moving = build::Add<eui::Image>(*frame.canvas, "uiToMove", {120, 120}, {120, 60});
  moving->color = {0.3f, 0.5f, 0.95f, 1};
  auto* note = build::AddLabel(*frame.canvas, "txtPlaced", {560, 440}, {400, 24}, 16);
  note->text = "Placed beside the target";
  auto* script = note->gameObject().AddComponent<Test3Dto2D>();
  script->objTarget = target;
  script->uiToMove = moving;
  // The caption starts hidden. The script sits on this same object and UpdateUIMove switches it
  // on, so a press both moves the box and reveals the text. The handler calls the script directly
  // and does not need the object to be active.
  note->gameObject().SetActive(false);
  frame.Button("btnUpdateUIMove", "Move beside", [script] { script->UpdateUIMove(); });
}

void BuildVectors(engine::Scene& scene) {
  Frame frame(scene, "Vectors",
              "Interpolations of (1, 0, 0) and (0, 0, 2) half-way, and their cross product.");
  auto* helper = scene.CreateGameObject("Vectors")->AddComponent<Vector3Helper>();
  helper->vec1 = {1, 0, 0};
  helper->vec2 = {0, 0, 2};
  helper->value = 0.5f;
  // With these values the log gets Lerp (0.5, 0.0, 1.0), SLerp (1.1, 0.0, 1.1), a vector of length
  // 1.5, and Cross (0.0, -2.0, 0.0).
  frame.Button("btnAction", "Action", [helper] { helper->Action(); });
}

// Shows the tasks' tick counter.
class TickLabel : public engine::Component {
 public:
  TestTasks* tasks = nullptr;
  eui::Label* label = nullptr;
  void Update() override {
    // Both pointers are set only after the component has been added, so an update before that must
    // do nothing.
    if (!tasks || !label) return;
    label->text = "Ticks of 0.1 s: " + std::to_string(tasks->index);
    // The status starts at 0, so nothing is appended until a request has stored another value.
    if (tasks->lastTranslationStatus != 0)
      label->text += "    translation service: status " + std::to_string(tasks->lastTranslationStatus);
  }
};

void BuildTasks(engine::Scene& scene) {
  Frame frame(scene, "Tasks and translation",
              "A counter of 0.1-second ticks; Translate asks the service for English.");
  GameObject* object = scene.CreateGameObject("Tasks");
  auto* tasks = object->AddComponent<TestTasks>();
  auto* ticks = object->AddComponent<TickLabel>();
  ticks->tasks = tasks;
  ticks->label = build::AddLabel(*frame.canvas, "txtTicks", {20, 100}, {1000, 36}, 24);
  frame.Button("btnTranslate", "Translate", [tasks] { tasks->TestTranslation(); });
}

}  // namespace

// The table is made on the first call and lasts until the program ends, so the reference returned
// here and the pointers from FindTestScene stay valid.
const std::vector<TestScene>& TestScenes() {
  static const std::vector<TestScene> scenes = {
      {"TestRoads", BuildRoads},     {"TestCityTerritory", BuildCityTerritory},
      {"TestHexGrid", BuildHexGrid}, {"TestMissile", BuildMissile},
      {"Test3Dto2D", Build3Dto2D},   {"TestVectors", BuildVectors},
      {"TestTasks", BuildTasks},
  };
  return scenes;
}

// The comparison is exact, capitals included. An unknown name gives null, which the caller must
// check before using build.
const TestScene* FindTestScene(std::string_view name) {
  for (const TestScene& s : TestScenes())
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace tarnwick::vardo::devtools
