// The interface tree drawn through Dear ImGui over the 3-D frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>

#include "GlFixture.h"
#include "engine/GUI.h"
#include "engine/Screen.h"
#include "engine/UI.h"
#include "engine/window/FramePainter.h"
#include "engine/window/Image.h"
#include "engine/window/PointerInput.h"

namespace eng = tarnwick::engine;
namespace win = tarnwick::engine::window;
namespace ui = tarnwick::engine::ui;

namespace {

template <typename T>
T* AddWidget(eng::Scene& scene, eng::GameObject* parent, const char* name, glm::vec2 at, glm::vec2 size) {
  eng::GameObject* object = scene.CreateGameObject(name, parent ? &parent->transform() : nullptr);
  T* widget = object->AddComponent<T>();
  widget->anchoredPosition = at;
  widget->size = size;
  return widget;
}

// Pixels of the rectangle that differ clearly from the colour.
int Differing(const win::Image& frame, const ui::Rect& r, win::Rgba8 colour) {
  int count = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      const win::Rgba8 p = frame.At(x, y);
      if (std::abs(p.r - colour.r) + std::abs(p.g - colour.g) + std::abs(p.b - colour.b) > 30) ++count;
    }
  return count;
}

// Left column red over blue (row 0 is the bottom), right column green.
std::shared_ptr<eng::Texture2D> Quadrants() {
  auto texture = std::make_shared<eng::Texture2D>(2, 2);
  texture->filterMode = eng::FilterMode::Point;
  texture->wrapMode = eng::TextureWrapMode::Clamp;
  texture->SetPixel32(0, 1, {255, 0, 0, 255});
  texture->SetPixel32(0, 0, {0, 0, 255, 255});
  texture->SetPixel32(1, 1, {0, 255, 0, 255});
  texture->SetPixel32(1, 0, {0, 255, 0, 255});
  texture->Apply();
  return texture;
}

// One frame: the window's events read, the interface painted.
void PaintFrame(win::Window& window, win::FramePainter& painter, eng::Scene& scene) {
  window.PollEvents();
  eng::Screen::SetSize(window.logicalWidth(), window.logicalHeight());
  painter.Paint(scene);
}

// A mouse click at the point, a frame for each of its events.
void ClickAt(win::Window& window, win::FramePainter& painter, eng::Scene& scene, glm::vec2 at) {
  using Kind = win::PointerEvent::Kind;
  for (Kind kind : {Kind::MouseMove, Kind::MouseDown, Kind::MouseUp}) {
    window.PostMouseEvent({.kind = kind, .position = at});
    PaintFrame(window, painter, scene);
  }
}

}  // namespace

TEST_F(engine, InterfaceDrawsEveryShownWidget) {
  REQUIRE_GL();
  eng::Scene scene;
  eng::GameObject* canvas = scene.CreateGameObject("Canvas");
  canvas->AddComponent<ui::Canvas>();
  auto* panel = AddWidget<ui::Panel>(scene, canvas, "Panel", {10, 10}, {600, 330});
  eng::GameObject* p = &panel->gameObject();
  std::map<std::string, ui::Widget*> shown;
  auto* label = AddWidget<ui::Label>(scene, p, "Label", {10, 10}, {280, 30});
  label->text = "Kraków Αθήνα Москва";
  label->fontSize = 20;
  shown["label"] = label;
  auto* button = AddWidget<ui::Button>(scene, p, "Button", {10, 50}, {200, 34});
  AddWidget<ui::Label>(scene, &button->gameObject(), "Text", {0, 0}, {200, 34})->text = "Play";
  shown["button"] = button;
  auto* toggle = AddWidget<ui::Toggle>(scene, p, "Toggle", {10, 95}, {30, 30});
  toggle->SetIsOn(true);
  shown["toggle"] = toggle;
  auto* slider = AddWidget<ui::Slider>(scene, p, "Slider", {10, 135}, {260, 24});
  slider->SetValue(0.5f);
  shown["slider"] = slider;
  auto* dropdown = AddWidget<ui::Dropdown>(scene, p, "Dropdown", {10, 170}, {260, 24});
  dropdown->AddOptions({"Small", "Large"});
  shown["dropdown"] = dropdown;
  auto* field = AddWidget<ui::InputField>(scene, p, "Field", {10, 205}, {260, 24});
  field->SetText("Name");
  shown["field"] = field;
  auto* image = AddWidget<ui::Image>(scene, p, "Image", {300, 10}, {120, 60});
  image->color = {1, 0, 0, 1};
  shown["image"] = image;
  auto* scroll = AddWidget<ui::ScrollView>(scene, p, "Scroll", {300, 90}, {200, 100});
  auto* content = AddWidget<ui::Panel>(scene, &scroll->gameObject(), "Content", {0, 0}, {200, 400});
  scroll->content = &content->gameObject();
  AddWidget<ui::Image>(scene, &content->gameObject(), "Row", {10, 10}, {150, 30})->color = {0, 1, 0, 1};
  shown["scroll"] = scroll;
  auto* hidden = AddWidget<ui::Image>(scene, p, "Hidden", {300, 220}, {120, 60});
  hidden->color = {1, 1, 0, 1};
  hidden->SetActive(false);

  win::FramePainter painter(gl());
  painter.sceneRenderer().clearColor = {1, 1, 1, 1};
  painter.Paint(scene);
  const win::Image frame = gl().ReadPixels();

  // The panel's own colour, sampled where no child lies.
  const win::Rgba8 background = frame.At(590, 320);
  EXPECT_GT(Differing(frame, {0, 0, 5, 5}, background), 0) << "the panel is not drawn over the cleared frame";
  for (const auto& [name, widget] : shown)
    EXPECT_GT(Differing(frame, widget->screenRect(), background), 10) << name << " not drawn";
  EXPECT_EQ(Differing(frame, hidden->screenRect(), background), 0);
  EXPECT_EQ(frame.At(360, 40), (win::Rgba8{255, 0, 0, 255}));
}

// A line too long for its label wraps below it, unless the label shrinks its text to fit: then
// nothing is drawn outside the rectangle and the text is still there.
TEST_F(engine, ShrinkingLabelsKeepTheirTextWithinTheirRectangle) {
  REQUIRE_GL();
  eng::Scene scene;
  eng::GameObject* canvas = scene.CreateGameObject("Canvas");
  canvas->AddComponent<ui::Canvas>();
  auto* panel = AddWidget<ui::Panel>(scene, canvas, "Panel", {10, 10}, {600, 330});
  ui::Label* labels[2];
  for (int i = 0; i < 2; ++i) {
    labels[i] = AddWidget<ui::Label>(scene, &panel->gameObject(), "Line", {20, 20 + 80.0f * i}, {150, 14});
    labels[i]->text = "Floating Gardens replaces Water Mill";
    labels[i]->fontSize = 14;
  }
  labels[1]->shrinkToFit = true;

  win::FramePainter painter(gl());
  painter.Paint(scene);
  const win::Image frame = gl().ReadPixels();
  const win::Rgba8 background = frame.At(590, 320);
  for (int i = 0; i < 2; ++i) {
    const ui::Rect r = labels[i]->screenRect();
    const ui::Rect below{r.x, r.y + r.height + 1, r.width + 60, 40};
    const ui::Rect beside{r.x + r.width + 1, r.y, 60, r.height};
    EXPECT_GT(Differing(frame, r, background), 10) << i;
    const int outside = Differing(frame, below, background) + Differing(frame, beside, background);
    if (labels[i]->shrinkToFit)
      EXPECT_EQ(outside, 0);
    else
      EXPECT_GT(outside, 10) << "the text is short enough to fit without shrinking";
  }
}

TEST_F(engine, InterfaceFontCoversLatinGreekAndCyrillic) {
  REQUIRE_GL();
  if (win::FindInterfaceFont().empty()) GTEST_SKIP() << "neither Noto Sans nor DejaVu Sans is installed";
  for (char32_t c : {U'A', U'z', U'é', U'ł', U'ő', U'Ω', U'λ', U'Ж', U'ё', U'€', U'…'})
    EXPECT_TRUE(gl().HasGlyph(c)) << static_cast<uint32_t>(c);
  EXPECT_FALSE(gl().HasGlyph(U'中'));  // no CJK: it would only bloat the atlas
}

TEST_F(engine, InterfaceImagesShowTheirTextureUprightAndFilled) {
  REQUIRE_GL();
  eng::Scene scene;
  eng::GameObject* canvas = scene.CreateGameObject("Canvas");
  canvas->AddComponent<ui::Canvas>();
  const auto texture = Quadrants();
  auto* whole = AddWidget<ui::Image>(scene, canvas, "Whole", {20, 20}, {100, 100});
  whole->texture = texture;
  auto* half = AddWidget<ui::Image>(scene, canvas, "Half", {200, 20}, {100, 100});
  half->texture = texture;
  half->fillAmount = 0.5f;

  win::FramePainter painter(gl());
  painter.sceneRenderer().clearColor = {1, 1, 1, 1};
  painter.Paint(scene);
  const win::Image frame = gl().ReadPixels();
  EXPECT_EQ(frame.At(40, 40), (win::Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(frame.At(40, 100), (win::Rgba8{0, 0, 255, 255}));
  EXPECT_EQ(frame.At(100, 40), (win::Rgba8{0, 255, 0, 255}));
  EXPECT_EQ(frame.At(220, 40), (win::Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(frame.At(280, 40), (win::Rgba8{255, 255, 255, 255}));  // beyond the filled half
}

namespace {

// Draws through the immediate-mode interface from its OnGUI, as the loading display does.
class Painter : public eng::Component {
 public:
  std::function<void()> paint;
  void OnGUI() override { paint(); }
};

}  // namespace

TEST_F(engine, ImmediateDrawingShowsFramesOfASheetCutByGroups) {
  REQUIRE_GL();
  eng::Screen::SetSize(gl().logicalWidth(), gl().logicalHeight());
  eng::Scene scene;
  const auto sheet = Quadrants();
  auto wide = std::make_shared<eng::Texture2D>(2, 1);
  wide->Fill({1, 0, 1, 1});
  wide->Apply();
  scene.CreateGameObject("Loading")->AddComponent<Painter>()->paint = [&] {
    // The right column of the sheet, then its top-left cell.
    eng::GUI::DrawTextureWithTexCoords({20, 20, 60, 60}, sheet, {0.5f, 0, 0.5f, 1});
    eng::GUI::DrawTextureWithTexCoords({100, 20, 60, 60}, sheet, {0, 0.5f, 0.5f, 0.5f});
    // A group shows only its own area of what is drawn inside it.
    eng::GUI::BeginGroup({200, 20, 30, 60});
    eng::GUI::DrawTexture({0, 0, 60, 60}, sheet);
    eng::GUI::EndGroup();
    // A wide picture fitted into a square keeps its shape.
    eng::GUI::DrawTexture({300, 20, 60, 60}, wide, eng::ScaleMode::ScaleToFit);
    eng::GuiStyle style;
    style.fontSize = 30;
    style.textColor = eng::Color::black();
    eng::GUI::Label({20, 120, 200, 40}, "42%", style);
  };
  win::FramePainter painter(gl());
  painter.sceneRenderer().clearColor = {1, 1, 1, 1};
  painter.Paint(scene);
  const win::Image frame = gl().ReadPixels();
  const win::Rgba8 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
      white{255, 255, 255, 255};
  EXPECT_EQ(frame.At(30, 30), green);
  EXPECT_EQ(frame.At(30, 70), green);
  EXPECT_EQ(frame.At(110, 30), red);
  EXPECT_EQ(frame.At(150, 70), red);
  EXPECT_EQ(frame.At(210, 30), red);
  EXPECT_EQ(frame.At(210, 70), blue);
  EXPECT_EQ(frame.At(240, 30), white);  // the sheet's right half is outside the group
  EXPECT_EQ(frame.At(330, 30), white);  // above the fitted picture
  EXPECT_EQ(frame.At(330, 50), (win::Rgba8{255, 0, 255, 255}));
  int inked = 0;
  for (int y = 120; y < 160; ++y)
    for (int x = 20; x < 80; ++x) inked += frame.At(x, y).r < 128;
  EXPECT_GT(inked, 40);
}

// A toggle takes a click anywhere on it, its word as well as its box, as a player expects of a
// tab; a mark inside a row lets the click through to the row; a disabled one takes none.
TEST_F(engine, TogglesTakeClicksOnTheirWordAndMarksInRowsLetThemThrough) {
  REQUIRE_GL();
  eng::Scene scene;
  eng::GameObject* canvas = scene.CreateGameObject("Canvas");
  canvas->AddComponent<ui::Canvas>();
  auto* panel = AddWidget<ui::Panel>(scene, canvas, "Panel", {10, 10}, {420, 200});
  eng::GameObject* p = &panel->gameObject();
  auto* group = p->AddComponent<ui::ToggleGroup>();
  auto tab = [&](const char* name, float x) {
    auto* t = AddWidget<ui::Toggle>(scene, p, name, {x, 10}, {180, 34});
    auto* word = AddWidget<ui::Label>(scene, &t->gameObject(), "Text", {0, 0}, {180, 34});
    word->text = name;
    word->fontSize = 17;
    t->SetGroup(group);
    return t;
  };
  ui::Toggle* units = tab("Units", 10);
  ui::Toggle* buildings = tab("Buildings", 200);
  units->SetIsOn(true);
  auto* row = AddWidget<ui::Button>(scene, p, "Row", {10, 60}, {260, 32});
  int rowClicks = 0;
  row->onClick.AddListener([&] { ++rowClicks; });
  auto* mark = AddWidget<ui::Toggle>(scene, &row->gameObject(), "Mark", {8, 6}, {20, 20});
  mark->raycastTarget = false;
  auto* off = AddWidget<ui::Toggle>(scene, p, "Off", {10, 110}, {180, 34});
  AddWidget<ui::Label>(scene, &off->gameObject(), "Text", {0, 0}, {180, 34})->text = "Disabled";
  off->interactable = false;

  win::FramePainter painter(gl());
  auto click = [&](glm::vec2 at) {
    ClickAt(gl(), painter, scene, at);
    PaintFrame(gl(), painter, scene);
  };
  auto wordOf = [](const ui::Widget& w) {
    const ui::Rect r = w.screenRect();
    return glm::vec2(r.x + r.width * 0.7f, r.y + r.height / 2);
  };
  click(wordOf(*buildings));
  EXPECT_TRUE(buildings->isOn()) << "a click on the word of a tab does not switch it";
  EXPECT_FALSE(units->isOn());
  const ui::Rect box = units->screenRect();
  click({box.x + 12, box.y + box.height / 2});
  EXPECT_TRUE(units->isOn()) << "a click on the box does not switch it";
  const ui::Rect m = mark->screenRect();
  click({m.x + m.width / 2, m.y + m.height / 2});
  EXPECT_EQ(rowClicks, 1) << "the mark took the row's click";
  EXPECT_FALSE(mark->isOn());
  click(wordOf(*off));
  EXPECT_FALSE(off->isOn());

  const auto file = std::filesystem::current_path() / "engine-toggles.png";
  EXPECT_TRUE(win::WritePng(file, gl().ReadPixels())) << file;
}

// A press on a scroll view selects the button it lands on and tells the view before any drag; a
// press held and moved past the drag threshold scrolls the content and clicks nothing; a short
// move is still a click.
TEST_F(engine, AHeldPressDragsAScrollViewPastTheThresholdAndIsNoClickThen) {
  REQUIRE_GL();
  struct Watched : ui::ScrollView {
    std::vector<std::string> pressedOn;
    void OnInitializePotentialDrag() override {
      const eng::GameObject* selected = ui::EventSystem::currentSelectedGameObject();
      pressedOn.push_back(selected ? selected->name() : "nothing");
    }
  };
  eng::Scene scene;
  eng::GameObject* canvas = scene.CreateGameObject("Canvas");
  canvas->AddComponent<ui::Canvas>();
  auto* panel = AddWidget<ui::Panel>(scene, canvas, "Panel", {40, 40}, {300, 330});
  auto* view = AddWidget<Watched>(scene, &panel->gameObject(), "View", {10, 10}, {280, 300});
  auto* content = AddWidget<ui::Widget>(scene, &view->gameObject(), "Content", {0, 0}, {280, 1200});
  view->content = &content->gameObject();
  std::vector<int> clicks(20, 0);
  std::vector<ui::Button*> rows;
  for (int i = 0; i < 20; ++i) {
    auto* row = AddWidget<ui::Button>(scene, &content->gameObject(), ("Row" + std::to_string(i)).c_str(),
                                      {0, 60.0f * i}, {280, 50});
    AddWidget<ui::Label>(scene, &row->gameObject(), "Text", {10, 0}, {260, 50})->text = "Row " + std::to_string(i);
    row->onClick.AddListener([&clicks, i] { ++clicks[i]; });
    rows.push_back(row);
  }
  const int threshold = ui::EventSystem::pixelDragThreshold();
  ui::EventSystem::SetPixelDragThreshold(12);
  win::FramePainter painter(gl());
  auto frame = [&] {
    gl().PollEvents();
    eng::Screen::SetSize(gl().logicalWidth(), gl().logicalHeight());
    scene.RunFrame();
    painter.Paint(scene);
  };
  using Kind = win::PointerEvent::Kind;
  auto post = [&](Kind kind, glm::vec2 at) {
    gl().PostMouseEvent({.kind = kind, .position = at});
    frame();
  };
  frame();
  const ui::Rect r = rows[2]->screenRect();
  const glm::vec2 on{r.x + r.width / 2, r.y + r.height / 2};
  // A short move: a click on the row.
  post(Kind::MouseMove, on);
  post(Kind::MouseDown, on);
  EXPECT_EQ(view->pressedOn, std::vector<std::string>{"Row2"}) << "the press reached the view first";
  post(Kind::MouseMove, on + glm::vec2(0, -6));
  post(Kind::MouseUp, on + glm::vec2(0, -6));
  frame();
  EXPECT_EQ(clicks[2], 1);
  EXPECT_NEAR(view->verticalNormalizedPosition(), 1.0f, 1e-4f) << "a short move scrolled";
  // A drag up by 240 pixels: the content follows, and the row under the release is not clicked.
  post(Kind::MouseDown, on);
  for (int step = 1; step <= 8; ++step) post(Kind::MouseMove, on + glm::vec2(0, -30.0f * step));
  post(Kind::MouseUp, on + glm::vec2(0, -240));
  frame();
  EXPECT_EQ(view->pressedOn.size(), 2u);
  EXPECT_EQ(std::accumulate(clicks.begin(), clicks.end(), 0), 1) << "the drag clicked a row";
  const float range = 1200 - 300;
  EXPECT_NEAR(view->verticalNormalizedPosition(), 1 - 240 / range, 0.02f);
  const auto file = std::filesystem::current_path() / "engine-scroll-drag.png";
  EXPECT_TRUE(win::WritePng(file, gl().ReadPixels())) << file;
  ui::EventSystem::SetPixelDragThreshold(threshold);
}

// A modal window that opens while a field beneath it is being typed into (a question that comes by
// itself, not by a click) takes the keys too: the field beneath keeps its text.
TEST_F(engine, AModalWindowTakesTheKeysOfAFieldBeingTypedInto) {
  REQUIRE_GL();
  eng::Scene scene;
  eng::GameObject* canvas = scene.CreateGameObject("Canvas");
  canvas->AddComponent<ui::Canvas>();
  auto* panel = AddWidget<ui::Panel>(scene, canvas, "Panel", {10, 10}, {420, 200});
  auto* field = AddWidget<ui::InputField>(scene, &panel->gameObject(), "Field", {10, 10}, {260, 30});
  auto* box = AddWidget<ui::Panel>(scene, canvas, "Box", {100, 250}, {300, 120});
  auto* yes = AddWidget<ui::Button>(scene, &box->gameObject(), "Yes", {10, 70}, {120, 34});
  ui::SetLayer(box->gameObject(), ui::Layer::Modal, yes);
  box->gameObject().SetActive(false);

  win::FramePainter painter(gl());
  auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) PaintFrame(gl(), painter, scene);
  };
  const ui::Rect f = field->screenRect();
  ClickAt(gl(), painter, scene, {f.x + 20, f.y + f.height / 2});
  gl().PostTyping("ab");
  frames(8);
  ASSERT_EQ(field->text(), "ab") << "the field took no keys before the box came";

  box->gameObject().SetActive(true);
  frames(1);
  gl().PostTyping("cd");
  frames(8);
  EXPECT_EQ(field->text(), "ab") << "keys went to the field beneath the modal window";
}

// A drop-down list left open when a modal window comes up by itself closes: it would lie over the
// window and take its clicks.
TEST_F(engine, AModalWindowClosesADropDownListOpenBeneathIt) {
  REQUIRE_GL();
  eng::Scene scene;
  eng::GameObject* canvas = scene.CreateGameObject("Canvas");
  canvas->AddComponent<ui::Canvas>();
  auto* panel = AddWidget<ui::Panel>(scene, canvas, "Panel", {10, 10}, {420, 100});
  auto* dropdown = AddWidget<ui::Dropdown>(scene, &panel->gameObject(), "Dropdown", {10, 10}, {300, 30});
  std::vector<std::string> options;
  for (int i = 0; i < 12; ++i) options.push_back("Option " + std::to_string(i));
  dropdown->AddOptions(options);
  auto* box = AddWidget<ui::Panel>(scene, canvas, "Box", {10, 60}, {420, 300});
  auto* yes = AddWidget<ui::Button>(scene, &box->gameObject(), "Yes", {10, 200}, {120, 34});
  int yesClicks = 0;
  yes->onClick.AddListener([&] { ++yesClicks; });
  ui::SetLayer(box->gameObject(), ui::Layer::Modal, yes);
  box->gameObject().SetActive(false);

  win::FramePainter painter(gl());
  const ui::Rect d = dropdown->screenRect();
  ClickAt(gl(), painter, scene, {d.x + 20, d.y + d.height / 2});
  PaintFrame(gl(), painter, scene);
  ASSERT_TRUE(dropdown->expanded) << "the list did not open";

  box->gameObject().SetActive(true);
  PaintFrame(gl(), painter, scene);
  PaintFrame(gl(), painter, scene);
  EXPECT_FALSE(dropdown->expanded) << "the list stays open over the modal window";
  // Where the list lay over the box, a click changes nothing beneath.
  const ui::Rect b = box->screenRect();
  ClickAt(gl(), painter, scene, {d.x + 40, b.y + 60});
  PaintFrame(gl(), painter, scene);
  EXPECT_EQ(dropdown->value(), 0) << "an option of the list beneath the modal window was chosen";
  const ui::Rect y = yes->screenRect();
  ClickAt(gl(), painter, scene, {y.x + y.width / 2, y.y + y.height / 2});
  PaintFrame(gl(), painter, scene);
  EXPECT_EQ(yesClicks, 1) << "the modal window's button took no click";
}
