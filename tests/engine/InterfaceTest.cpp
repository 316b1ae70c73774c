// The interface model (layouts, sprites, world anchors, colour tags), input and gestures, audio
// and quality levels.
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/GUI.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/UILayout.h"

namespace tarnwick::engine {
namespace {

template <typename T>
T* AddWidget(Scene& scene, const char* name, GameObject* parent, glm::vec2 position = {0, 0},
             glm::vec2 size = {100, 30}) {
  // A null parent puts the object at the root of the scene. Position and size are set after the
  // component is added, so a test that needs other fields sets them on the returned widget.
  GameObject* object = scene.CreateGameObject(name, parent ? &parent->transform() : nullptr);
  T* widget = object->AddComponent<T>();
  widget->anchoredPosition = position;
  widget->size = size;
  return widget;
}

TEST(engine, ToggleGroupKeepsOneToggleOn) {
  Scene scene;
  GameObject* panel = scene.CreateGameObject("fog");
  auto* group = panel->AddComponent<ui::ToggleGroup>();
  std::vector<std::pair<std::string, bool>> changes;
  std::vector<ui::Toggle*> toggles;
  for (const char* name : {"Simple", "Cloud", "AnimatedCloud"}) {
    auto* t = AddWidget<ui::Toggle>(scene, name, panel);
    // The name is captured by value because the loop variable changes with each round; the list is
    // captured by reference so that the test sees what was added.
    t->onValueChanged.AddListener([&changes, name](bool on) { changes.emplace_back(name, on); });
    // The starting state is set silently and before joining, so the group begins with one toggle
    // on and no changes are recorded.
    t->SetIsOnWithoutNotify(std::string(name) == "Simple");
    t->SetGroup(group);
    toggles.push_back(t);
  }
  using C = std::vector<std::pair<std::string, bool>>;
  // Turning one on makes the group turn the other off, and the one going off is reported first.
  // Listeners that show and hide things depend on that order.
  toggles[1]->SetIsOn(true);
  EXPECT_EQ(changes, (C{{"Simple", false}, {"Cloud", true}}));
  EXPECT_EQ(group->ActiveToggles(), (std::vector<ui::Toggle*>{toggles[1]}));
  changes.clear();

  // The last one on cannot be turned off, and nothing fires.
  toggles[1]->SetIsOn(false);
  // A click flips the toggle, so here it asks for off just as the call above does, and the group
  // refuses it too.
  toggles[1]->OnPointerClick();
  EXPECT_TRUE(toggles[1]->isOn());
  EXPECT_TRUE(changes.empty());

  // Without notification the others still go off, silently.
  toggles[2]->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(group->ActiveToggles(), (std::vector<ui::Toggle*>{toggles[2]}));

  // With this set the group may be left with no toggle on, and the change is reported as usual.
  group->allowSwitchOff = true;
  toggles[2]->SetIsOn(false);
  EXPECT_FALSE(group->AnyTogglesOn());
  EXPECT_EQ(changes, (C{{"AnimatedCloud", false}}));

  // A copy of a member joins the group; a destroyed member leaves it.
  GameObject* copy = scene.Instantiate(toggles[0]->gameObject(), &panel->transform());
  EXPECT_EQ(copy->GetComponent<ui::Toggle>()->group(), group);
  // Three members and the copy.
  EXPECT_EQ(group->toggles().size(), 4u);
  scene.DestroyImmediate(&toggles[0]->gameObject());
  scene.DestroyImmediate(copy);
  // Both the first toggle and its copy are gone, which leaves two. A group that kept them would
  // hold pointers to destroyed toggles.
  EXPECT_EQ(group->toggles().size(), 2u);
}

TEST(engine, SettingAControlValueFiresItsListenerOnce) {
  Scene scene;
  auto* slider = AddWidget<ui::Slider>(scene, "sliderMusic", nullptr);
  std::vector<float> values;
  slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  slider->SetValue(0.75f);
  slider->SetValue(0.75f);  // unchanged: no call
  slider->SetValue(3);      // kept within [0, 1]
  slider->SetValueWithoutNotify(0.2f);
  // Of the four calls, two are heard: 0.75, and the 3 cut to 1. The repeated value and the silent
  // one are not.
  EXPECT_EQ(values, (std::vector<float>{0.75f, 1}));
  EXPECT_EQ(slider->value(), 0.2f);
  // The value 0.2 still lies within the wider range, so raising the maximum reports nothing. Whole
  // numbers then move it to 0, and 6.6 is rounded to 7.
  slider->SetMaxValue(10);
  slider->SetWholeNumbers(true);  // 0.2 rounds to 0 and says so
  slider->SetValue(6.6f);
  EXPECT_EQ(values, (std::vector<float>{0.75f, 1, 0, 7}));

  auto* caption = AddWidget<ui::Label>(scene, "caption", nullptr);
  auto* dropdown = AddWidget<ui::Dropdown>(scene, "cboLanguages", nullptr);
  dropdown->captionText = caption;
  std::vector<int> picks;
  dropdown->onValueChanged.AddListener([&](int v) { picks.push_back(v); });
  dropdown->AddOptions({"en", "fr", "de"});
  // Adding options to an empty list shows the first one in the caption but does not count as a
  // pick: the picks checked below hold just the 2.
  EXPECT_EQ(caption->text, "en");
  dropdown->SetValue(2);
  dropdown->SetValue(2);
  dropdown->SetValue(9);  // past the end: the last option, already chosen
  EXPECT_EQ(picks, (std::vector<int>{2}));
  EXPECT_EQ(caption->text, "de");

  auto* field = AddWidget<ui::InputField>(scene, "inputField", nullptr);
  field->characterLimit = 4;
  std::vector<std::string> texts, ended;
  field->onValueChanged.AddListener([&](const std::string& t) { texts.push_back(t); });
  field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
  field->SetText("h\u00e9llo");  // five characters, cut to four
  // This is what the field already holds after the cut, so it is no change and the listener is not
  // called again.
  field->SetText("h\u00e9ll");
  EXPECT_EQ(texts, (std::vector<std::string>{"h\u00e9ll"}));
  field->Backspace();
  // Limit and Backspace count characters, not bytes. In UTF-8 the accented letter takes two bytes,
  // so counting bytes would cut the text short or split a letter.
  EXPECT_EQ(field->text(), "h\u00e9l");
  field->EndEdit();
  // The end of editing is reported once, with the text as it stands then; the earlier changes to
  // the text did not report it.
  EXPECT_EQ(ended, (std::vector<std::string>{"h\u00e9l"}));

  field->SetTextWithoutNotify("");
  field->contentType = ui::ContentType::IntegerNumber;
  // Typed characters are judged one by one: the minus is taken at the front, 1 and 2 are digits,
  // the letter is dropped, and so is the second minus because it is no longer at the front.
  field->Type("-1a2-");
  EXPECT_EQ(field->text(), "-12");
  field->contentType = ui::ContentType::Password;
  // Just the shown text is masked, one star for each of the three characters in "-12".
  EXPECT_EQ(field->displayText(), "***");
}

TEST(engine, SnappingListReportsAndScrollsToPages) {
  Scene scene;
  auto* list = AddWidget<ui::ScrollView>(scene, "hourScroll", nullptr);
  GameObject* content = scene.CreateGameObject("hoursContent", &list->transform());
  list->content = content;
  // A list without children has no pages and still answers 0.
  EXPECT_EQ(list->currentPage(), 0);
  // Each child is a page, in sibling order. The hours are made from 23 down to 0, so hour h is
  // page 23 - h, and hour 7 is page 16.
  for (int hour = 23; hour >= 0; --hour) scene.CreateGameObject(std::to_string(hour), &content->transform());
  std::vector<glm::vec2> moves;
  list->onValueChanged.AddListener([&](glm::vec2 p) { moves.push_back(p); });
  list->GoToPage(23 - 7);
  EXPECT_EQ(list->currentPage(), 16);
  // A page past the end is cut to the last one, 23.
  list->GoToPage(99);
  EXPECT_EQ(list->currentPage(), 23);
  // The vertical position runs from 1 at the first page to 0 at the last.
  EXPECT_EQ(list->verticalNormalizedPosition(), 0);
  list->GoToPage(23);                          // already there: no report
  list->SetVerticalNormalizedPosition(0.98f);  // dragged close to the top
  // The position snaps to the nearest page: (1 - 0.98) x 23 = 0.46, which rounds to page 0.
  EXPECT_EQ(list->currentPage(), 0);
  // Three moves were reported: to page 16, to page 23 and the drag back to the top.
  EXPECT_EQ(moves.size(), 3u);
}

TEST(engine, ButtonListenersRunInOrderAndCanRemoveThemselves) {
  Scene scene;
  GameObject* box = scene.CreateGameObject("InputBox");
  auto* yes = AddWidget<ui::Button>(scene, "btnYes", box);
  auto* no = AddWidget<ui::Button>(scene, "btnNo", box);
  std::vector<std::string> order;
  yes->onClick.AddListener([&] { order.push_back("box"); });
  // The ids are declared ahead because the listener below needs both, and neither is known when it
  // is built. It captures them by reference and reads them when the click comes, by which time
  // they are set.
  ListenerId confirmed = 0, cancelled = 0;
  confirmed = yes->onClick.AddListener([&] {
    // The listener removes itself while the event is still calling its listeners, so the event
    // must bear a change of its list in the middle of a call.
    yes->onClick.RemoveListener(confirmed);
    no->onClick.RemoveListener(cancelled);
    order.push_back("confirmed");
  });
  cancelled = no->onClick.AddListener([&] { order.push_back("cancelled"); });
  yes->Click();
  yes->Click();
  no->Click();
  // The first click runs both listeners in the order they were added. The second finds just the
  // first one left, and the other button has lost its listener, so "cancelled" never appears.
  EXPECT_EQ(order, (std::vector<std::string>{"box", "confirmed", "box"}));

  // A hidden or non-interactable button (or one inside a non-interactable panel) is not pressed.
  order.clear();
  yes->interactable = false;
  yes->Click();
  yes->interactable = true;
  // Hiding the parent is enough: the button's own object was not switched off.
  box->SetActive(false);
  yes->Click();
  box->SetActive(true);
  yes->Click();
  // Of the three clicks, the last one alone finds the button both interactable and shown.
  EXPECT_EQ(order, (std::vector<std::string>{"box"}));

  EXPECT_EQ(ui::Find<ui::Button>(*box, "btnNo"), no);
  // A name that is not there gives null, so callers have to check before using the result.
  EXPECT_EQ(ui::Find<ui::Button>(*box, "btnOk"), nullptr);
}

TEST(engine, PointerOverInterfaceFollowsActivePanels) {
  Screen::SetSize(800, 600);
  Input::Reset();
  Scene scene;
  GameObject* canvasObject = scene.CreateGameObject("Canvas");
  auto* canvas = canvasObject->AddComponent<ui::Canvas>();
  canvas->size = {800, 600};
  canvas->scaleFactor = 2;
  auto* panel = AddWidget<ui::Panel>(scene, "unitActionPanel", canvasObject, {10, 20}, {100, 50});
  auto* button = AddWidget<ui::Button>(scene, "Move", &panel->gameObject(), {0, 10}, {40, 20});
  AddWidget<ui::Label>(scene, "label", canvasObject, {300, 0}, {50, 50});

  // Positions add up through the parents and are then scaled: x = (10 + 0) x 2 = 20, y = (20 + 10)
  // x 2 = 60, and the size 40 x 20 becomes 80 x 40. Here y is counted from the top.
  EXPECT_EQ(button->screenRect(), (ui::Rect{20, 60, 80, 40}));
  // Screen points come from the bottom left: y 600 - 70 is inside the button.
  std::vector<ui::RaycastResult> hits;
  ui::Raycast(*canvasObject, {50, 530}, hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].widget, button);  // topmost first
  EXPECT_EQ(hits[1].widget, panel);

  Input::BeginTouch(0, {50, 530});
  // The touch is taken up when a frame begins, so without this call there would be no finger 0 to
  // ask about.
  Input::BeginFrame();
  EXPECT_TRUE(Input::IsPointerOverUI(0));
  // The button goes with its panel, so nothing under the finger takes it any more. The answer
  // changes at once, with no new frame.
  panel->SetActive(false);
  EXPECT_FALSE(Input::IsPointerOverUI(0));
  // The point lies 10 below the top, inside the label's rectangle of 600 to 700 across and 0 to
  // 100 down.
  EXPECT_FALSE(ui::IsPointOverInterface({650, 590}));  // labels let the pointer through
  // The override answers in place of the widgets, which is why it says yes although the panel is
  // hidden.
  Input::SetPointerOverUIOverride(true);
  EXPECT_TRUE(Input::IsPointerOverUI(0));
  // The input state is shared by the whole program, so the touch and the override must not be left
  // for the next test.
  Input::Reset();
}

TEST(engine, TouchPhasesTapsAndPinch) {
  Time::Reset();
  Input::Reset();
  Scene scene;
  std::vector<float> pinches;
  int starts = 0, ups = 0;
  // The ids are kept to take the listeners off at the end. The lambdas refer to locals of this
  // test while the events outlive it, so a listener left behind would write to variables that are
  // gone.
  const ListenerId pinch =
      Input::onPinch().AddListener([&](const Gesture& g) { pinches.push_back(g.deltaPinch); });
  const ListenerId start = Input::onTouchStart().AddListener([&](const Gesture&) { ++starts; });
  const ListenerId up = Input::onTouchUp().AddListener([&](const Gesture&) { ++ups; });

  // A tap begun and ended between two frames shows Began, then Ended next frame.
  Input::BeginTouch(0, {100, 100});
  Input::EndTouch(0);
  scene.RunFrame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).tapCount, 1);
  scene.RunFrame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  scene.RunFrame();
  EXPECT_EQ(Input::touchCount(), 0);
  // The whole tap gave one start and one up, though it was over before the first frame ran.
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ups, 1);

  // A second tap soon after and close by counts as a double tap; a later one starts again.
  Input::BeginTouch(0, {105, 98});
  scene.RunFrame();
  EXPECT_EQ(Input::GetTouch(0).tapCount, 2);
  Input::MoveTouch(0, {110, 98});
  scene.RunFrame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // The finger went from x = 105 to x = 110. The next frame has no movement, so the phase turns to
  // Stationary.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(5, 0));
  scene.RunFrame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  Input::EndTouch(0);
  // These frames let enough time go by that the next touch, though at the same place, counts as a
  // first tap.
  scene.RunFrames(30);
  Input::BeginTouch(0, {105, 98});
  scene.RunFrame();
  EXPECT_EQ(Input::GetTouch(0).tapCount, 1);

  // Held still for half a second: one long press; a finger that wanders off never gives one.
  int longPresses = 0;
  const ListenerId hold = Input::onLongPress().AddListener([&](const Gesture&) { ++longPresses; });
  Input::EndTouch(0);
  scene.RunFrames(2);
  Input::BeginTouch(0, {300, 300});
  scene.RunFrames(15);
  // Fifteen frames are not yet enough. After thirty more there is one long press and not several,
  // so a finger that stays down does not repeat it.
  EXPECT_EQ(longPresses, 0);
  scene.RunFrames(30);
  EXPECT_EQ(longPresses, 1);
  Input::EndTouch(0);
  scene.RunFrames(2);
  Input::BeginTouch(0, {300, 300});
  scene.RunFrame();
  Input::MoveTouch(0, {330, 300});
  scene.RunFrames(30);
  // The finger moved 30 pixels away and then lay still for thirty frames; the count stays at the
  // one from before, since the move has ruled this touch out.
  EXPECT_EQ(longPresses, 1);
  // The touches that follow are about pinching, so the long press listener is taken off first.
  Input::onLongPress().RemoveListener(hold);
  Input::EndTouch(0);
  scene.RunFrames(2);
  Input::BeginTouch(0, {105, 98});
  scene.RunFrame();

  // Two fingers: opening them reports a positive change of distance, closing a negative one.
  Input::BeginTouch(1, {200, 98});
  scene.RunFrame();
  // The fingers were 200 - 105 = 95 apart and are now 220 - 105 = 115 apart, a change of 20.
  Input::MoveTouch(1, {220, 98});
  scene.RunFrame();
  // Moving the other finger counts just as well: 220 - 115 = 105 is 10 less than before. The frame
  // in which the second finger landed reported nothing.
  Input::MoveTouch(0, {115, 98});
  scene.RunFrame();
  EXPECT_EQ(pinches, (std::vector<float>{20, -10}));

  // Mouse: a click between two frames is pressed in one and released in the next.
  Input::SetMouseButton(0, true);
  Input::SetMouseButton(0, false);
  Input::AddScroll({0, 2});
  scene.RunFrame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // Scrolling is kept until the next frame, lasts for that one frame and is back at zero in the
  // following one.
  EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0, 2));
  scene.RunFrame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // In the frame of the release the button already counts as up, even while GetMouseButtonUp says
  // yes.
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0, 0));

  Input::onPinch().RemoveListener(pinch);
  Input::onTouchStart().RemoveListener(start);
  Input::onTouchUp().RemoveListener(up);
  Input::Reset();
  Time::Reset();
}

TEST(engine, AudioRecordsWhatWouldPlayHeadless) {
  Time::Reset();
  // The record of played clips is shared between tests, so it is emptied first; otherwise the
  // count and the places checked below would be off.
  Audio::ClearPlayed();
  Scene scene;
  GameObject* manager = scene.CreateGameObject("SoundManager");
  auto* music = manager->AddComponent<AudioSource>();
  music->clip = {"Theme", 2.0f};
  music->SetVolume(1.5f);
  music->Play();
  EXPECT_TRUE(music->isPlaying());
  // A volume above 1 is cut to 1.
  EXPECT_EQ(music->effectiveVolume(), 1.0f);
  // Sixty frames make up the clip's two seconds, a thirtieth of a second each, so after 59 it is
  // still playing.
  scene.RunFrames(59);
  EXPECT_TRUE(music->isPlaying());
  scene.RunFrame();
  EXPECT_FALSE(music->isPlaying());  // the clip has run its length

  auto* missing = manager->AddComponent<AudioSource>();
  // A clip of length 0 does not start and leaves no entry in the record, which is why two are
  // counted below and not three.
  missing->clip = {"NoSuchClip", 0};
  missing->Play();
  EXPECT_FALSE(missing->isPlaying());
  // This sound has no source object of its own; the record keeps the point it was played at.
  Audio::PlayClipAtPoint({"Explosion", 1}, {1, 2, 3}, 0.5f);

  ASSERT_EQ(Audio::played().size(), 2u);
  EXPECT_EQ(Audio::played()[0].clip, "Theme");
  EXPECT_EQ(Audio::played()[0].object, "SoundManager");
  EXPECT_EQ(Audio::played()[1].clip, "Explosion");
  EXPECT_EQ(Audio::played()[1].position, glm::vec3(1, 2, 3));
  // The theme's sixty frames have gone by, so the scene time noted for the explosion is 2 seconds.
  EXPECT_EQ(Audio::played()[1].time, 2.0);
  Audio::ClearPlayed();
  Time::Reset();
}

TEST(engine, QualityLevelsStepWithinTheirRange) {
  // The names set the range: three of them allow levels 0 to 2.
  QualitySettings::SetNames({"Low", "Medium", "High"});
  // The starting level is chosen before the listener is added, so it does not show up among the
  // changes.
  QualitySettings::SetQualityLevel(1);
  std::vector<int> changes;
  const ListenerId id =
      QualitySettings::onLevelChanged().AddListener([&](int level) { changes.push_back(level); });
  QualitySettings::IncreaseLevel();
  QualitySettings::IncreaseLevel();  // already the highest
  EXPECT_EQ(QualitySettings::levelName(), "High");
  // Below the range the level is cut to 0. That is a change from 2 and is reported; stepping down
  // from 0 afterwards is not.
  QualitySettings::SetQualityLevel(-5);
  QualitySettings::DecreaseLevel();
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  EXPECT_EQ(changes, (std::vector<int>{2, 0}));
  // The listener refers to a local list, so it has to go before the test ends.
  QualitySettings::onLevelChanged().RemoveListener(id);
}

// Draws a bar cut by a group to a share of its width, as a progress bar does.
struct Bar : Component {
  std::shared_ptr<Texture2D> full = std::make_shared<Texture2D>(4, 1, "full");
  float percent = 50;
  void OnGUI() override {
    // Coordinates inside the group start at its corner, so the texture drawn at (0, 0) lands at
    // (20, 680). At 50 percent the group is 1240 x 50 / 100 = 620 wide and cuts the texture there.
    GUI::BeginGroup({20, 680, 1240 * percent / 100, 20});
    GUI::DrawTexture({0, 0, 1240, 20}, full, ScaleMode::ScaleToFit);
    // Each BeginGroup needs its EndGroup. Without it the label would be placed and cut inside the
    // bar as well.
    GUI::EndGroup();
    GUI::Label({5, 5, 50, 15}, "50%");
  }
};

TEST(engine, ImmediateDrawingIsRecordedPerPass) {
  Screen::SetSize(1280, 720);
  Scene scene;
  auto* bar = scene.CreateGameObject("ProgressLoading")->AddComponent<Bar>();
  scene.DrawGUI();
  ASSERT_EQ(GUI::commands().size(), 2u);
  // This refers into the list of the current pass, which the next DrawGUI starts afresh, so it may
  // be used only up to then.
  const GuiCommand& texture = GUI::commands()[0];
  // The command keeps the full width of 1240, and the cut is held apart in its clip. Visible
  // brings the two together and gives 620.
  EXPECT_EQ(texture.rect, (ui::Rect{20, 680, 1240, 20}));
  EXPECT_EQ(GUI::Visible(texture), (ui::Rect{20, 680, 620, 20}));
  EXPECT_EQ(GUI::commands()[1].text, "50%");
  EXPECT_EQ(GUI::commands()[1].clip, (ui::Rect{0, 0, 1280, 720}));

  bar->percent = 0;
  scene.DrawGUI();  // a new pass starts from an empty list
  ASSERT_EQ(GUI::commands().size(), 2u);
  // At 0 percent the texture is still recorded, but nothing of it can be seen.
  EXPECT_EQ(GUI::Visible(GUI::commands()[0]).width, 0);
  bar->gameObject().SetActive(false);
  scene.DrawGUI();
  EXPECT_TRUE(GUI::commands().empty());
}

TEST(engine, LayoutGroupsPlaceActiveChildrenInSiblingOrder) {
  Scene scene;
  GameObject* canvas = scene.CreateGameObject("Canvas");
  canvas->AddComponent<ui::Canvas>();
  auto* column = AddWidget<ui::Panel>(scene, "Column", canvas, {10, 20}, {200, 10});
  auto* layout = column->gameObject().AddComponent<ui::VerticalLayoutGroup>();
  layout->spacing = 5;
  layout->paddingTop = 2;
  layout->paddingLeft = 3;
  layout->paddingBottom = 4;
  layout->fitContent = true;
  // The position given here is overwritten by the layout; the height of 20 counts.
  auto* a = AddWidget<ui::Label>(scene, "A", &column->gameObject(), {77, 77}, {50, 20});
  auto* hidden = AddWidget<ui::Label>(scene, "Hidden", &column->gameObject(), {0, 0}, {50, 100});
  hidden->SetActive(false);
  auto* b = AddWidget<ui::Label>(scene, "B", &column->gameObject(), {0, 0}, {80, 30});
  // The preferred height takes the place of the widget's own 30, and the layout writes it back
  // into the size.
  b->gameObject().AddComponent<ui::LayoutElement>()->preferredHeight = 40;
  // A row inside the column: inner groups are laid out first.
  auto* row = AddWidget<ui::Panel>(scene, "Row", &column->gameObject(), {0, 0}, {0, 0});
  auto* rowLayout = row->gameObject().AddComponent<ui::HorizontalLayoutGroup>();
  rowLayout->spacing = 10;
  rowLayout->fitContent = true;
  AddWidget<ui::Image>(scene, "R1", &row->gameObject(), {0, 0}, {30, 12});
  auto* r2 = AddWidget<ui::Image>(scene, "R2", &row->gameObject(), {0, 0}, {30, 16});

  // The positions are worked out here, not when the fields are set, so each change below needs
  // another call before it can be checked.
  ui::RebuildLayouts(*canvas);
  EXPECT_EQ(a->anchoredPosition, glm::vec2(3, 2));
  // Below A: 2 padding + 20 height + 5 spacing = 27. The hidden widget takes neither its 100 nor a
  // spacing.
  EXPECT_EQ(b->anchoredPosition, glm::vec2(3, 27));
  EXPECT_EQ(b->size, glm::vec2(80, 40));
  // The row fits its images: 30 + 10 + 30 = 70 wide and as high as the taller one, 16. The column
  // needs this size, hence the inner groups come first.
  EXPECT_EQ(row->size, glm::vec2(70, 16));
  // Below B: 27 + 40 + 5 = 72.
  EXPECT_EQ(row->anchoredPosition, glm::vec2(3, 72));
  EXPECT_EQ(r2->screenRect(), (ui::Rect{10 + 3 + 40, 20 + 72, 30, 16}));
  // The column is as wide as its left padding and its widest child, B with 80. Its height runs to
  // the end of the row plus the bottom padding, with no spacing after the last child.
  EXPECT_EQ(column->size, glm::vec2(3 + 80, 72 + 16 + 4));

  // Moving a child moves it in the flow.
  b->transform().SetSiblingIndex(0);
  ui::RebuildLayouts(*canvas);
  EXPECT_EQ(b->anchoredPosition, glm::vec2(3, 2));
  // A now follows B: 2 + 40 + 5 = 47.
  EXPECT_EQ(a->anchoredPosition, glm::vec2(3, 47));
}

TEST(engine, GridLayoutFillsRowsOfEqualCells) {
  Scene scene;
  GameObject* canvas = scene.CreateGameObject("Canvas");
  canvas->AddComponent<ui::Canvas>();
  auto* grid = AddWidget<ui::Panel>(scene, "Grid", canvas, {0, 0}, {230, 0});
  auto* layout = grid->gameObject().AddComponent<ui::GridLayoutGroup>();
  layout->cellSize = {50, 40};
  layout->spacing = 10;
  // The space between rows is set apart from the one between columns: rows start every 40 + 6 =
  // 46, columns every 50 + 10 = 60.
  layout->spacingY = 6;
  layout->fitContent = true;
  std::vector<ui::Image*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(AddWidget<ui::Image>(scene, "Cell", &grid->gameObject()));
  ui::RebuildLayouts(*canvas);
  // 230 wide holds exactly 4 columns of 50 with 10 between.
  const std::vector<glm::vec2> expected = {{0, 0}, {60, 0}, {120, 0}, {180, 0}, {0, 46}};
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(cells[i]->anchoredPosition, expected[i]) << i;
    EXPECT_EQ(cells[i]->size, glm::vec2(50, 40));
  }
  // Two rows: 40 + 6 + 40 = 86.
  EXPECT_EQ(grid->size.y, 86);
  // A fixed count of two columns takes over from the width, so five cells need three rows: 3 x 40
  // + 2 x 6 = 132.
  layout->constraintCount = 2;
  ui::RebuildLayouts(*canvas);
  EXPECT_EQ(cells[2]->anchoredPosition, glm::vec2(0, 46));
  EXPECT_EQ(cells[4]->anchoredPosition, glm::vec2(0, 92));
  EXPECT_EQ(grid->size.y, 132);
}

TEST(engine, ScaleAndPivotPlaceAWidgetAndItsChildren) {
  Scene scene;
  GameObject* canvasObject = scene.CreateGameObject("Canvas");
  canvasObject->AddComponent<ui::Canvas>()->scaleFactor = 2;
  auto* banner = AddWidget<ui::Panel>(scene, "Banner", canvasObject, {100, 50}, {40, 20});
  // The pivot is the point of the widget that sits at its position. As y runs down, 1 is the
  // bottom edge, so the banner stands on its point and grows up and to both sides.
  banner->pivot = {0.5f, 1};
  banner->scale = 1.5f;
  auto* text = AddWidget<ui::Label>(scene, "Text", &banner->gameObject(), {4, 2}, {10, 10});
  // On screen: 40 x 20 x 1.5 x 2 = 120 x 60, its bottom centre at (200, 100).
  EXPECT_EQ(banner->screenRect(), (ui::Rect{140, 40, 120, 60}));
  // The banner's scale passes on to its children: offset and size are multiplied by 1.5 x 2 = 3,
  // so (4, 2) becomes (12, 6) and 10 becomes 30.
  EXPECT_EQ(text->screenRect(), (ui::Rect{140 + 12, 40 + 6, 30, 30}));
}

TEST(engine, LinePointsFollowTheirWidgetOnScreen) {
  Scene scene;
  GameObject* canvasObject = scene.CreateGameObject("Canvas");
  canvasObject->AddComponent<ui::Canvas>()->scaleFactor = 2;
  auto* content = AddWidget<ui::Panel>(scene, "Content", canvasObject, {10, 20}, {400, 400});
  auto* line = AddWidget<ui::Line>(scene, "Line", &content->gameObject(), {5, 5}, {1, 1});
  line->points = {{0, 0}, {200, 100}};
  // Unless told otherwise a line does not catch the pointer, so widgets behind it can still be
  // pressed.
  EXPECT_FALSE(line->raycastTarget);
  // (10, 20) x 2 for the content, (5, 5) x 2 inside it, then the points x 2.
  const std::vector<glm::vec2> expected{{30, 50}, {430, 250}};
  // The points may reach far outside the line's own size of 1 x 1, which does not cut them: the
  // second comes to (10 + 5 + 200) x 2 = 430 across and (20 + 5 + 100) x 2 = 250 down.
  EXPECT_EQ(line->screenPoints(), expected);
}

TEST(engine, ImagesShowANamedSpriteAndTheirTextureRectangle) {
  // The registry is shared by the program, so it is emptied before and after to keep names of one
  // test out of another.
  ui::SpriteRegistry::Clear();
  auto atlas = std::make_shared<Texture2D>(200, 100);
  ui::SpriteRegistry::Register("Spy", atlas, {50, 25, 100, 50});
  // Without a rectangle the sprite takes in the whole texture.
  ui::SpriteRegistry::Register("Whole", atlas);
  Scene scene;
  auto* image = scene.CreateGameObject("Image")->AddComponent<ui::Image>();
  EXPECT_EQ(image->source().texture, nullptr);
  image->sprite = "Spy";
  EXPECT_EQ(image->source().texture, atlas);
  // The pixel rectangle is divided by the size of the atlas: 50 / 200, 25 / 100, 100 / 200 and 50
  // / 100.
  EXPECT_EQ(image->source().uv, (ui::Rect{0.25f, 0.25f, 0.5f, 0.5f}));
  // The texture rectangle is taken inside the sprite; beyond 1 it repeats.
  image->uvRect = {0.5f, 0, 3, 1};
  // The start is 0.25 + 0.5 x 0.5 = 0.5 and the width 0.5 x 3 = 1.5, both measured in the sprite's
  // half of the atlas. For the whole texture the rectangle passes through unchanged.
  EXPECT_EQ(image->source().uv, (ui::Rect{0.5f, 0.25f, 1.5f, 0.5f}));
  image->sprite = "Whole";
  EXPECT_EQ(image->source().uv, (ui::Rect{0.5f, 0, 3, 1}));
  image->sprite = "Missing";
  // An unknown name is no error: the image just has no texture, as when no name was set.
  EXPECT_EQ(image->source().texture, nullptr);
  // A texture made in code wins over the name.
  auto own = std::make_shared<Texture2D>(4, 4);
  image->sprite = "Spy";
  image->texture = own;
  EXPECT_EQ(image->source().texture, own);
  ui::SpriteRegistry::Clear();
}

TEST(engine, WorldAnchorFollowsItsPointThroughTheCamera) {
  Screen::SetSize(1280, 720);
  Scene scene;
  GameObject* cameraObject = scene.CreateGameObject("Camera");
  cameraObject->SetTag("MainCamera");
  cameraObject->transform().SetPosition({0, 0, -10});
  cameraObject->AddComponent<Camera>();
  GameObject* canvasObject = scene.CreateGameObject("Canvas");
  canvasObject->AddComponent<ui::Canvas>()->scaleFactor = 2;
  auto* banner = AddWidget<ui::Panel>(scene, "Banner", canvasObject, {0, 0}, {60, 20});
  banner->pivot = {0.5f, 1};
  auto* anchor = banner->gameObject().AddComponent<ui::WorldAnchor>();
  // The offset is in canvas units with y running down, so -5 lifts the banner by 5.
  anchor->SetScreenOffset({0, -5});

  ASSERT_TRUE(anchor->Place());  // the world origin: the middle of the screen
  // The middle of the screen, (640, 360), is divided by the canvas scale of 2.
  EXPECT_NEAR(banner->anchoredPosition.x, 320, 1e-3);
  EXPECT_NEAR(banner->anchoredPosition.y, 180 - 5, 1e-3);
  // The pivot is at the middle of the width, so the rectangle is centred on the point and does not
  // start there.
  EXPECT_NEAR(banner->screenRect().x + banner->screenRect().width / 2, 640, 1e-3);

  // Up in the world is up on screen; each frame places it again.
  anchor->SetWorldPosition({0, 2, 0});
  // No call to Place here: running a frame does it.
  scene.RunFrame();
  EXPECT_LT(banner->anchoredPosition.y, 175);
  EXPECT_TRUE(banner->enabled());

  anchor->SetWorldPosition({0, 0, -20});  // behind the camera
  EXPECT_FALSE(anchor->Place());
  // A point behind the camera would still give screen coordinates, so the widget is switched off
  // instead of being shown in a wrong place. It comes back as soon as the point is in front again.
  EXPECT_FALSE(banner->enabled());
  anchor->SetWorldPosition({0, 0, 5});
  EXPECT_TRUE(anchor->Place());
  EXPECT_TRUE(banner->enabled());

  // The camera's move takes the widget along in the next frame, the point staying where it was.
  const float x = banner->anchoredPosition.x;
  cameraObject->transform().SetPosition({2, 0, -10});
  scene.RunFrame();
  // The camera went to the right, so the fixed point, and the banner with it, moves left on the
  // screen.
  EXPECT_LT(banner->anchoredPosition.x, x - 10);
}

TEST(engine, ColorTagsSplitATextIntoColouredRuns) {
  using R = std::vector<ui::TextRun>;
  // The alpha byte 80 in hexadecimal is 128, hence 128 / 255 and not 0.5; the runs are compared
  // exactly.
  const Color red{1, 0, 0, 1}, half{0, 1, 0, 128.0f / 255};
  struct Case {
    const char* text;
    R runs;
  } cases[] = {
      {"plain", {{"plain", std::nullopt}}},
      {"a <color=#ff0000>b</color> c", {{"a ", std::nullopt}, {"b", red}, {" c", std::nullopt}}},
      {"<color=red>x<color=#00ff0080>y</color>z</color>", {{"x", red}, {"y", half}, {"z", red}}},
      // Not tags: shown as written.
      {"<color=#ff00>x</color>", {{"<color=#ff00>x</color>", std::nullopt}}},
      {"1 < 2 </color>", {{"1 < 2 </color>", std::nullopt}}},
      {"<b>bold</b>", {{"<b>bold</b>", std::nullopt}}},
      // An unclosed tag colours to the end.
      {"<color=red>+5", {{"+5", red}}},
  };
  // An empty colour in a run means that no tag applies there. In the nested case the z is red
  // again, because closing the inner tag returns to the outer colour.
  for (const Case& c : cases) EXPECT_EQ(ui::ParseColorTags(c.text), c.runs) << c.text;
  EXPECT_EQ(ui::StripColorTags("a <color=red>b</color>"), "a b");
  // The tag is written with eight digits, the alpha last, and parsing it gives back the same
  // colour and text.
  EXPECT_EQ(ui::ColorTag(red, "-3"), "<color=#ff0000ff>-3</color>");
  EXPECT_EQ(ui::ParseColorTags(ui::ColorTag(red, "-3")), (R{{"-3", red}}));
}

}  // namespace
}  // namespace tarnwick::engine
