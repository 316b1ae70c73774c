// The loading display over the world builders' loading state, read through its drawing commands.
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/GUI.h"
#include "engine/Scene.h"
#include "scene/LoadingDisplay.h"
#include "ui/ProgressLoading.h"

using namespace tarnwick;
using engine::GUI;
using engine::GuiCommand;
using shared::anim::ProgressLoading;
using vardo::LoadingDisplay;

namespace {

std::shared_ptr<engine::Texture2D> Blank(int w, int h) { return std::make_shared<engine::Texture2D>(w, h); }

// One ProgressLoading on a scene of its own, with textures of known size and a clock the test sets
// by hand. The clock lambda holds this, so a stage must stay where it was built: a copied or moved
// one would leave the display reading the old object's seconds.
struct LoadingStage {
  engine::Scene scene;
  ProgressLoading* display = nullptr;
  double seconds = 0;

  LoadingStage() {
    engine::GameObject* object = scene.CreateGameObject("ProgressLoading");
    display = object->AddComponent<ProgressLoading>();
    display->background = Blank(300, 100);
    display->animationPercentage = Blank(256, 128);  // 4 x 2 frames of 64
    display->loadingAnimation1TileX = 4;
    display->loadingAnimation1TileY = 2;
    display->animationPositionX = 10;
    display->animationPositionY = 20;
    display->drawTextPercent = true;
    display->progressBarEmpty = Blank(512, 16);
    display->progressBarFull = Blank(512, 16);
    display->clock = [this] { return seconds; };
    scene.RunFrame();
  }
  // Returns the commands by value, so each call gives the caller its own list to keep across later
  // draws.
  std::vector<GuiCommand> Draw() {
    scene.DrawGUI();
    return GUI::commands();
  }
  // The textures are compared as pointers, not by size, which keeps the empty and the full bar
  // apart although both are 512 x 16. The result points into the caller's vector: keep that vector
  // in a variable, since a pointer into a temporary would dangle.
  const GuiCommand* Find(const std::vector<GuiCommand>& commands,
                         const std::shared_ptr<engine::Texture2D>& t) {
    for (const GuiCommand& c : commands)
      if (c.texture == t) return &c;
    return nullptr;
  }
  // Keeps the order of drawing, so a text drawn twice appears twice, the one underneath first.
  std::vector<std::string> Texts(const std::vector<GuiCommand>& commands) {
    std::vector<std::string> out;
    for (const GuiCommand& c : commands)
      if (c.kind == GuiCommand::Kind::Label) out.push_back(c.text);
    return out;
  }
};

}  // namespace

TEST_F(ui, LoadingSharesTheWorldBuildersStateAndCompletesOnEveryHundred) {
  LoadingStage stage;
  // The stage adds no LoadingDisplay itself; the one found here came with the ProgressLoading.
  LoadingDisplay* state = stage.display->gameObject().GetComponent<LoadingDisplay>();
  ASSERT_NE(state, nullptr);
  int completions = 0;
  stage.display->ProgressCompleted.AddListener([&](ProgressLoading* sender) {
    EXPECT_EQ(sender, stage.display);
    ++completions;
  });
  stage.display->Show(0.0f);
  // The builders drive the state; the display reads it.
  state->SetPercent(30);
  EXPECT_FLOAT_EQ(stage.display->percent(), 30);
  EXPECT_TRUE(stage.display->isActive());
  state->SetPercent(100);
  EXPECT_FALSE(stage.display->isActive());
  stage.display->SetPercent(100);
  // One completion came from the state set directly, the other from the display when the
  // percentage already stood at 100 and the display was inactive. The event follows each setting
  // to 100, not a change of value.
  EXPECT_EQ(completions, 2);
  EXPECT_FLOAT_EQ(state->percent, 100);
  EXPECT_TRUE(stage.Draw().empty());
}

TEST_F(ui, LoadingShowAndHideKeepThePercentage) {
  LoadingStage stage;
  int completions = 0;
  stage.display->ProgressCompleted.AddListener([&](ProgressLoading*) { ++completions; });
  stage.display->Show(10.0f);
  stage.display->SetPercent(40);
  stage.display->Hide();
  EXPECT_FALSE(stage.display->isActive());
  EXPECT_TRUE(stage.Draw().empty());
  // Without an argument Show keeps the 40 set before Hide; with one, as above, it starts from the
  // number given.
  stage.display->Show();
  EXPECT_FLOAT_EQ(stage.display->percent(), 40);
  // The text cuts the fraction off: 99.9 reads 99%, and neither closes the display nor raises the
  // completion as a rounded 100 would.
  stage.display->SetPercent(99.9f);
  EXPECT_TRUE(stage.display->isActive());
  const auto texts = stage.Texts(stage.Draw());
  EXPECT_EQ(texts, (std::vector<std::string>{"99%", "99%"}));  // shadow, then the text
  EXPECT_EQ(completions, 0);
}

TEST_F(ui, LoadingTextOfAPercentageBeyondAnyCountStopsAtTheLargest) {
  LoadingStage stage;
  // A float outside the range of int has no defined conversion in C++, so the text must be limited
  // first: 1e12 ends at 2147483647, -1e12 at -2147483648. Show with a value past 100 still leaves
  // the display drawing.
  stage.display->Show(1e12f);
  EXPECT_EQ(stage.Texts(stage.Draw()), (std::vector<std::string>{"2147483647%", "2147483647%"}));
  stage.display->Show(-1e12f);
  EXPECT_EQ(stage.Texts(stage.Draw()), (std::vector<std::string>{"-2147483648%", "-2147483648%"}));
}

TEST_F(ui, LoadingBarFillsFromTheLeft) {
  LoadingStage stage;
  stage.display->Show(0.0f);
  const engine::ui::Rect bar = stage.display->_progressBarRect;
  // On a 1280 x 720 screen with 20 left free at the sides and below: x 20, y 684, width 1240,
  // height 16.
  EXPECT_EQ(bar, (engine::ui::Rect{20, 720 - 20 - 16, 1280 - 40, 16}));
  struct Case {
    float percent;
    float visibleWidth;  // of the full bar; negative when it is not drawn
  };
  // Half of 1240 shows 620. The last case stays just under 100, because reaching 100 would close
  // the display and leave no bar to measure.
  for (const Case c : {Case{0, -1}, Case{50, bar.width * 0.5f}, Case{100 - 1e-3f, bar.width * (1 - 1e-5f)}}) {
    SCOPED_TRACE(c.percent);
    stage.display->SetPercent(c.percent);
    const auto commands = stage.Draw();
    ASSERT_NE(stage.Find(commands, stage.display->progressBarEmpty), nullptr);
    const GuiCommand* full = stage.Find(commands, stage.display->progressBarFull);
    if (c.visibleWidth < 0) {
      EXPECT_EQ(full, nullptr);
      continue;
    }
    ASSERT_NE(full, nullptr);
    // Drawn at its whole width, cut by its group.
    EXPECT_FLOAT_EQ(full->rect.width, bar.width);
    EXPECT_NEAR(GUI::Visible(*full).width, c.visibleWidth, 0.05f);
    EXPECT_FLOAT_EQ(GUI::Visible(*full).x, bar.x);
  }
}

TEST_F(ui, LoadingAnimationRunsThroughTheSheetAtThirtyFrames) {
  LoadingStage stage;
  stage.display->Show(5.0f);
  struct Case {
    int frame;
    float u, v;  // bottom-left of the frame in the sheet
  };
  // Row 0 is the top row: frames 0-3, then 4-7, then again.
  for (const Case c :
       {Case{0, 0, 0.5f}, Case{3, 0.75f, 0.5f}, Case{5, 0.25f, 0}, Case{7, 0.75f, 0}, Case{8, 0, 0.5f}}) {
    SCOPED_TRACE(c.frame);
    // Half a frame past the boundary, so rounding cannot tip the time into the neighbouring frame:
    // for frame 3 it is 3.5 / 30 s, which times 30 is 3.5 and cuts to 3. Frame 8 wraps to 0 on the
    // sheet of 8.
    stage.seconds = (c.frame + 0.5) / 30.0;
    const GuiCommand* frame = nullptr;
    const auto commands = stage.Draw();
    frame = stage.Find(commands, stage.display->animationPercentage);
    ASSERT_NE(frame, nullptr);
    // Texture coordinates start at the bottom, the rows at the top. Frame 5 is column 1 of row 1,
    // so u is 1 / 4 and v is 0, while the top row has v 0.5.
    EXPECT_FLOAT_EQ(frame->texCoords.x, c.u);
    EXPECT_FLOAT_EQ(frame->texCoords.y, c.v);
    EXPECT_FLOAT_EQ(frame->texCoords.width, 0.25f);
    EXPECT_FLOAT_EQ(frame->texCoords.height, 0.5f);
  }
}

TEST_F(ui, LoadingAnimationFollowsTheScreenButTheBarKeepsItsSetUp) {
  LoadingStage stage;
  stage.display->Show(20.0f);
  // Taken by value before the screen changes, to compare with the bar afterwards.
  const engine::ui::Rect bar = stage.display->_progressBarRect;
  engine::Screen::SetSize(800, 600);
  const auto commands = stage.Draw();
  const GuiCommand* background = stage.Find(commands, stage.display->background);
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->rect, (engine::ui::Rect{(800 - 300) * 0.5f, 600 - 100 - 100, 300, 100}));
  const GuiCommand* frame = stage.Find(commands, stage.display->animationPercentage);
  ASSERT_NE(frame, nullptr);
  // The animation is placed from the background's corner, here (250, 400), so it moves along with
  // it to (260, 420).
  EXPECT_EQ(frame->rect, (engine::ui::Rect{250 + 10, 400 + 20, 64, 64}));
  EXPECT_EQ(stage.display->_progressBarRect, bar);
}

TEST_F(ui, LoadingCopiedFromATemplateRaisesItsOwnCompletion) {
  engine::Scene templates;
  engine::GameObject* original = templates.CreateGameObject("ProgressLoading");
  auto* templateDisplay = original->AddComponent<ProgressLoading>();
  templateDisplay->state();  // a template bound to its own state before it is copied
  engine::Scene scene;
  engine::GameObject* copy = scene.Instantiate(*original);
  auto* display = copy->GetComponent<ProgressLoading>();
  int mine = 0, theirs = 0;
  // Counts only calls whose sender is the copy, so an event raised in the template's name would
  // leave mine at 0.
  display->ProgressCompleted.AddListener([&](ProgressLoading* sender) { mine += sender == display; });
  templateDisplay->ProgressCompleted.AddListener([&](ProgressLoading*) { ++theirs; });
  scene.RunFrame();
  // As the world scene does: the copy's state, found on the object, is driven directly.
  copy->GetComponent<LoadingDisplay>()->SetPercent(100);
  EXPECT_EQ(mine, 1);
  EXPECT_EQ(theirs, 0);
  EXPECT_NE(&display->state(), &templateDisplay->state());
}
