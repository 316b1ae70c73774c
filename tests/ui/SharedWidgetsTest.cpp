// The message box, the question box, the busy indicator, the drop-down and the small widgets.
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "ui/UIDropDownHelper.h"
#include "ui/UIInputBoxHelper.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"
#include "ui/WaitingHelper.h"

using namespace tarnwick;
using shared::ui::UIInputBoxHelper;
using shared::ui::UIMessageBoxHelper;
using vardo::Global;
using vardo::Session;
using Box = UIInputBoxHelper::InputBoxTypeEnum;
using State = Global::GameStateEnum;

namespace {

// Members are initialised in declaration order, so scene has to stay above canvas, whose
// initialiser already adds an object to it.
struct Stage {
  engine::Scene scene;
  engine::GameObject* canvas = &shared::ui::build::AddCanvas(scene, "Canvas", 0)->gameObject();
};

}  // namespace

TEST_F(ui, MessageBoxCountsDownOnlyWhileShownAndRunsItsLastAction) {
  Stage s;
  UIMessageBoxHelper* box = UIMessageBoxHelper::Create(*s.canvas);
  std::vector<std::string> ran;
  box->ShowMessage("first", 2, true, [&] { ran.push_back("first"); });
  EXPECT_TRUE(box->gameObject().activeSelf());
  EXPECT_TRUE(box->panelBackground->activeSelf());
  // A second message replaces text, time and action; without blocking the backdrop goes.
  box->ShowMessage("second", 1, false, [&] { ran.push_back("second"); });
  EXPECT_EQ(box->txtMessage->text, "second");
  EXPECT_EQ(box->txtMessageShadow->text, "second");
  EXPECT_FALSE(box->panelBackground->activeSelf());
  // One frame of 0.6 leaves the 1 second message up; the second brings the sum to 1.2 and ends it.
  // The list then holds just "second", which shows that the replaced message's action was dropped,
  // not queued.
  s.scene.RunFrame(0.6);
  EXPECT_TRUE(ran.empty());
  s.scene.RunFrame(0.6);
  EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
  EXPECT_FALSE(box->gameObject().activeSelf());
  EXPECT_FALSE(box->_isVisible);
  // Further frames after expiry must not run the action again.
  s.scene.RunFrames(5);
  EXPECT_EQ(ran.size(), 1u);

  // Hide drops the action.
  box->ShowMessage("hidden", 1, true, [&] { ran.push_back("hidden"); });
  box->Hide();
  // The frame is longer than the message's 1 second, so an action that had survived Hide would
  // have run here.
  s.scene.RunFrame(2.0);
  EXPECT_EQ(ran.size(), 1u);

  // A time of 0 shows for one frame.
  box->ShowMessage("now", 0, false, [&] { ran.push_back("now"); });
  s.scene.RunFrame(0.001);
  EXPECT_EQ(ran.back(), "now");

  // Filled but never activated: never counts.
  box->SetMessage("set", 0.1f, false, [&] { ran.push_back("set"); });
  // SetMessage fills the box without activating it. A full second against a time of 0.1 would have
  // fired the action if an inactive box counted; after SetActive the same frame length does fire
  // it.
  s.scene.RunFrame(1.0);
  EXPECT_EQ(ran.back(), "now");
  box->gameObject().SetActive(true);
  s.scene.RunFrame(1.0);
  EXPECT_EQ(ran.back(), "set");
}

TEST_F(ui, MessageBoxActionMayPutUpItsOwnMessage) {
  Stage s;
  UIMessageBoxHelper* box = UIMessageBoxHelper::Create(*s.canvas);
  // The action reopens the box from inside its own expiry, so the box has to be hidden before the
  // action runs; hiding it afterwards would close "Error" at once.
  box->ShowMessage("Connecting ...", 1, true, [box] { box->ShowMessage("Error", 3, true, nullptr); });
  s.scene.RunFrame(1.5);
  EXPECT_EQ(box->txtMessage->text, "Error");
  EXPECT_TRUE(box->gameObject().activeSelf());
  // The first frame overran its 1 second by 0.5. If that were carried over, 0.5 + 2.5 would use up
  // the 3 seconds and close the box here; the next frame takes the count to 3.5 and does close it.
  s.scene.RunFrame(2.5);
  EXPECT_TRUE(box->gameObject().activeSelf());  // its full time
  s.scene.RunFrame(1.0);
  EXPECT_FALSE(box->gameObject().activeSelf());
}

TEST_F(ui, QuestionBoxLayoutsShowTheirButtonsAtTheirPlaces) {
  Stage s;
  UIInputBoxHelper* box = UIInputBoxHelper::Create(*s.canvas);
  struct Case {
    Box type;
    // Each button expected in the layout, with its x position.
    std::vector<std::pair<engine::ui::Button*, float>> shown;
  } cases[] = {
      {Box::YesNoCancel, {{box->btnYes, 180}, {box->btnNo, 380}, {box->btnCancel, 550}}},
      {Box::YesNo, {{box->btnYes, 220}, {box->btnNo, 460}}},
      {Box::OkCancel, {{box->btnOk, 260}, {box->btnCancel, 400}}},
      {Box::Ok, {{box->btnOk, 338}}},
  };
  // The expected y is the box height less kButtonY less the button's height. The height is read
  // from btnOk but compared for all four buttons, so they must share it.
  const float top = box->gameObject().GetComponent<engine::ui::Widget>()->size.y -
                    UIInputBoxHelper::kButtonY - box->btnOk->size.y;
  for (const Case& c : cases) {
    box->Show("?", false, c.type, "", State::World, "", nullptr, nullptr, nullptr, nullptr);
    int active = 0;
    // Adding the bools counts the visible buttons, which catches an extra one that the check of
    // the expected buttons below would miss.
    for (auto* b : {box->btnOk, box->btnCancel, box->btnYes, box->btnNo}) active += b->active();
    EXPECT_EQ(active, static_cast<int>(c.shown.size())) << ToString(c.type);
    for (auto [button, x] : c.shown) {
      EXPECT_TRUE(button->active()) << ToString(c.type);
      EXPECT_EQ(button->anchoredPosition, glm::vec2(x, top)) << ToString(c.type);
    }
    // Answered: every button hidden again, so the next layout shows only its own.
    box->Cancel();
  }
  // A value outside the layouts shows no button.
  box->Show("?", false, static_cast<Box>(7), "", State::World, "", nullptr, nullptr, nullptr, nullptr);
  // The last Cancel had hidden all four, so this holds as long as Show turns none on for an
  // unknown value.
  for (auto* b : {box->btnOk, box->btnCancel, box->btnYes, box->btnNo}) EXPECT_FALSE(b->active());
}

TEST_F(ui, QuestionBoxClosesRestoresTheStateThenRunsTheActionAndListeners) {
  Stage s;
  UIInputBoxHelper* box = UIInputBoxHelper::Create(*s.canvas);
  std::vector<std::string> order;
  Session().gameState = State::InCity;
  box->Show(
      "Enter a name :", true, Box::YesNo, "name", State::InCity, "Rome", nullptr, nullptr,
      [&] {
        // Records what the action sees when it runs: the state, whether the box is open, and the
        // typed text. "yes:InCity:closed:Romea" means the state was restored and the box closed
        // first, with the answer still readable.
        order.push_back("yes:" + std::string(ToString(Session().gameState)) + ":" +
                        std::string(box->gameObject().activeSelf() ? "open" : "closed") + ":" +
                        box->inputField->text());
      },
      nullptr);
  EXPECT_TRUE(box->inputField->gameObject().activeSelf());
  EXPECT_EQ(box->inputField->placeholder.get()->text, "name");
  EXPECT_EQ(box->inputField->text(), "Rome");
  // The state now differs from the InCity given to Show, so finding InCity in the action proves
  // that the box put it back.
  Session().gameState = State::InputBox;  // as the game scene sets it after Show
  box->inputField->Type("a");
  // A caller's pair of listeners, added after the box's own handler: they run after it, and
  // the state one of them sets is not overwritten.
  engine::ListenerId yes = 0, no = 0;
  // The ids are captured by reference because AddListener returns them after the lambda is made.
  // Whichever answer comes, the pair has to go together, or the unused "no" listener would react
  // to a later question.
  yes = box->btnYes->onClick.AddListener([&] {
    box->btnYes->onClick.RemoveListener(yes);
    box->btnNo->onClick.RemoveListener(no);
    order.push_back("listener:" + std::string(ToString(Session().gameState)));
    Session().gameState = State::World;
  });
  no = box->btnNo->onClick.AddListener([&] { order.push_back("wrong"); });
  box->btnYes->Click();
  EXPECT_EQ(order, (std::vector<std::string>{"yes:InCity:closed:Romea", "listener:InCity"}));
  EXPECT_EQ(Session().gameState, State::World);
  EXPECT_EQ(box->inputField->text(), "Romea");
  EXPECT_FALSE(box->inputField->gameObject().activeSelf());
  // The one listener left on each button is the box's own handler.
  EXPECT_EQ(box->btnYes->onClick.listenerCount(), 1u);
  EXPECT_EQ(box->btnNo->onClick.listenerCount(), 1u);

  // Without an input field the old answer stays, hidden; a null action only closes.
  Session().gameState = State::Diplomacy;
  box->Show("Sure ?", false, Box::Ok, "", State::World, "", nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(box->inputField->gameObject().activeSelf());
  EXPECT_EQ(box->inputField->text(), "Romea");
  // Neither Diplomacy, set before Show, nor Battle, set while the box is open, comes back: the
  // click restores the World passed to Show.
  Session().gameState = State::Battle;
  box->btnOk->Click();
  EXPECT_EQ(Session().gameState, State::World);
  EXPECT_FALSE(box->gameObject().activeSelf());

  // A "no" that asks a second question leaves the second one open.
  box->Show("Delete ?", false, Box::YesNo, "", State::World, "", nullptr, nullptr, nullptr, [box] {
    // This works because the box closes before it runs the action. In the reverse order the
    // closing would take the second question down with the first.
    box->Show("Really ?", false, Box::OkCancel, "", State::World, "", nullptr, nullptr, nullptr, nullptr);
  });
  box->btnNo->Click();
  EXPECT_TRUE(box->gameObject().activeSelf());
  EXPECT_EQ(box->txtMessage->text, "Really ?");
  EXPECT_TRUE(box->btnOk->active());
  EXPECT_FALSE(box->btnNo->active());
}

TEST_F(ui, BusyIndicatorTurnsItsPictureAndShowsItsText) {
  Stage s;
  auto* waiting = shared::ui::WaitingHelper::Create(*s.canvas);
  waiting->SetText("AI is playing, please wait ...");
  EXPECT_EQ(waiting->txtWaitingShadow->text, "AI is playing, please wait ...");
  EXPECT_EQ(waiting->txtWaiting->text, "AI is playing, please wait ...");
  waiting->gameObject().SetActive(true);
  s.scene.RunFrame(1.0);
  s.scene.RunFrame(1.0);
  EXPECT_NEAR(waiting->imgWaiting->transform().eulerAngles().z, 90, 1e-3);
  // Clearing the flag stops the turning but keeps the angle reached, so a third frame leaves z at
  // 90.
  waiting->rotateImage = false;
  s.scene.RunFrame(1.0);
  EXPECT_NEAR(waiting->imgWaiting->transform().eulerAngles().z, 90, 1e-3);
}

namespace {

// A chooser of a number of turns, as the trade panel specialises the list.
class TurnsDropDown : public shared::ui::UIDropDownHelper {
 public:
  // No item can produce -1, since the lowest choice is 10, so it marks that nothing was chosen
  // yet.
  int chosen = -1;
  void ItemSelected(engine::GameObject* item) override {
    // The base runs first so that the text written below is the one that stays.
    UIDropDownHelper::ItemSelected(item);
    // The position in the list gives the number: index 0 is 10, index 1 is 20.
    chosen = item->transform().GetSiblingIndex() * 10 + 10;
    txtDropDown->text = std::to_string(chosen);
  }
};

}  // namespace

TEST_F(ui, DropDownClearsAddsAndSelectsThroughTheSpecialisation) {
  Stage s;
  auto* list = shared::ui::UIDropDownHelper::Create<TurnsDropDown>(*s.canvas, {10, 10}, {160, 30});
  engine::GameObject* item = shared::ui::UIDropDownHelper::MakeItemTemplate(s.scene, {160, 30});
  // These three give ClearList something to remove. The later count is 2, not 5, with no frame run
  // in between, so cleared items must leave the grid at once.
  for (int i = 0; i < 3; ++i) list->AddItem(*item);
  list->btnDropDown->Click();
  EXPECT_TRUE(list->lstDropDown->activeSelf());
  list->ClearList();
  engine::GameObject* first = list->AddItem(*item);
  list->AddItem(*item);
  ASSERT_EQ(list->gridDropDown->transform().childCount(), 2);
  EXPECT_EQ(first->GetComponent<engine::ui::LayoutElement>()->preferredWidth, 160);
  // With two items the valid indexes are 0 and 1; the values just outside select nothing and leave
  // the list open.
  for (int outside : {-1, 2}) {
    list->SelectItem(outside);
    EXPECT_EQ(list->objectSelected.get(), nullptr);
    EXPECT_TRUE(list->lstDropDown->activeSelf());
  }
  list->SelectItem(0);
  EXPECT_EQ(list->objectSelected.get(), first);
  EXPECT_FALSE(list->lstDropDown->activeSelf());
  // A click on an item runs the override, not only the base.
  list->OpenDropDown();
  list->gridDropDown->transform().children()[1]->gameObject().GetComponent<engine::ui::Button>()->Click();
  EXPECT_EQ(list->chosen, 20);
  EXPECT_EQ(list->txtDropDown->text, "20");
  EXPECT_FALSE(list->lstDropDown->activeSelf());
}

TEST_F(ui, HourPickerBuildsItsRowsOnceAndReadsPages) {
  Stage s;
  auto* picker = shared::ui::UIHourPicker::Create(*s.canvas);
  std::tm at{};
  at.tm_hour = 7;
  at.tm_min = 45;
  // Set before Show, which decides from it whether the backdrop appears.
  picker->isModal = false;
  picker->Show(at);
  EXPECT_FALSE(picker->panelBackground->activeSelf());
  ASSERT_EQ(picker->hoursContent->transform().childCount(), 24);
  ASSERT_EQ(picker->minutesContent->transform().childCount(), 60);
  // Reads the text of the row at a page, counting the content's children from 0.
  auto rowText = [](engine::GameObject* content, int page) {
    return engine::ui::Find<engine::ui::Label>(
               content->transform().children()[static_cast<size_t>(page)]->gameObject(), "Text")
        ->text;
  };
  EXPECT_EQ(rowText(picker->hoursContent, 0), "23");
  // Rows run from the highest value down, so hour h is on page 23 - h and minute m on page 59 - m:
  // 7 is on page 16, 45 on page 14. Text has two digits, "07".
  EXPECT_EQ(rowText(picker->hoursContent, 23 - 7), "07");
  EXPECT_EQ(rowText(picker->minutesContent, 59), "00");
  s.scene.RunFrame();  // the lists move at the end of the frame
  EXPECT_EQ(picker->hour, 7);
  EXPECT_EQ(picker->minute, 45);
  EXPECT_EQ(picker->hourScroll->currentPage(), 16);
  EXPECT_EQ(picker->minuteScroll->currentPage(), 14);
  // Moving the list changes the hour at once, without a frame.
  picker->hourScroll->GoToPage(0);
  EXPECT_EQ(picker->hour, 23);
  picker->isModal = true;
  picker->Show(at);
  EXPECT_TRUE(picker->panelBackground->activeSelf());
  // A second Show reuses the rows; building them again would make 48.
  EXPECT_EQ(picker->hoursContent->transform().childCount(), 24);
}

TEST_F(ui, SwapButtonDragThresholdScrollPressAndDebugText) {
  Stage s;
  auto* swap = shared::ui::build::Add<shared::ui::UISwapButton>(*s.canvas, "Swap", {0, 0}, {40, 40});
  swap->imageButton =
      shared::ui::build::Add<engine::ui::Image>(swap->gameObject(), "Image", {0, 0}, {40, 40});
  swap->spriteOn = "On";
  swap->spriteOff = "Off";
  std::vector<bool> raised;
  swap->SwapButtonClicked.AddListener([&](bool on) { raised.push_back(on); });
  // Setting the value from code updates the picture without raising the event; a click flips the
  // value and raises it with the new one.
  swap->IsOn(false);
  EXPECT_EQ(swap->imageButton->sprite, "Off");
  EXPECT_TRUE(raised.empty());
  swap->OnPointerClick();
  EXPECT_EQ(swap->imageButton->sprite, "On");
  EXPECT_EQ(raised, (std::vector<bool>{true}));
  // A disabled button ignores both click and submit, so it stays on and raises nothing more.
  swap->interactable = false;
  swap->OnPointerClick();
  swap->OnSubmit();
  EXPECT_TRUE(swap->IsOn());
  EXPECT_EQ(raised.size(), 1u);

  auto* drag = s.canvas->AddComponent<shared::ui::AdaptiveEventSystemDrag>();
  // The thresholds follow dpi times 0.08 without the fraction: 326 gives 26.08, so 26, and 440
  // gives 35.2, so 35. A dpi of 0 gives 0. The first entry names std::pair so that the braced ones
  // after it take its type.
  for (auto [dpi, pixels] :
       {std::pair{100.0f, 8}, {150.0f, 12}, {326.0f, 26}, {440.0f, 35}, {0.0f, 0}, {81.25f, 6}}) {
    drag->UpdatePixelDrag(dpi);
    EXPECT_EQ(engine::ui::EventSystem::pixelDragThreshold(), pixels) << dpi;  // 6.5 goes to 6
  }

  auto* scroll =
      shared::ui::build::Add<shared::ui::CustomScrollRect>(*s.canvas, "Scroll", {0, 0}, {100, 100});
  auto* row = shared::ui::build::AddButton(*s.canvas, "Row", {0, 0}, {100, 30});
  int pressed = 0;
  row->onClick.AddListener([&] { ++pressed; });
  // The first call comes before the row is selected, the second after; the single press counted
  // belongs to the second.
  scroll->OnInitializePotentialDrag();
  engine::ui::EventSystem::SetSelectedGameObject(&row->gameObject());
  scroll->OnInitializePotentialDrag();
  // The selection is static and outlives the scene, so it is cleared before the row goes away.
  engine::ui::EventSystem::SetSelectedGameObject(nullptr);
  EXPECT_EQ(pressed, 1);

  auto* debug = s.canvas->AddComponent<shared::ui::UIDebugHelper>();
  debug->txtDebug = shared::ui::build::AddLabel(*s.canvas, "Debug", {0, 0}, {300, 40});
  // Four messages go in and the last two remain, older first, so C and D push out A and B.
  for (const char* m : {"A", "B", "C", "D"}) debug->SetMessage(m);
  EXPECT_EQ(debug->txtDebug->text, "C\r\nD");
}
