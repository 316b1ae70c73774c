/*
 * Draws the technologies as a scrollable chart of cards joined by lines and coloured by what the
 * user knows. Create builds the hidden screen with one card and one line as templates. The first
 * Show that finds game data runs Init, which copies a card per technology and then a line per
 * link; later ones keep those objects and only recolour them through UpdateTree. Tapping a card
 * hands its background to the shared colour animation, and the card tapped before it turns black.
 */
#include "ui/UITechTreeHelper.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "rules/Player.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using namespace build;
using game::TechnologyType;
using game::TechnologyTypeEnum;
using vardo::Global;
using vardo::Session;

namespace {

constexpr glm::vec2 kScreen{1280, 720};
constexpr float kSlotTop = 46, kSlotHeight = 37;

// Without a user nothing counts as known, so every card takes the colour for undiscovered
// technologies.
bool UserKnows(TechnologyTypeEnum t) { return Session().userPlayer && Session().userPlayer->KnowsTechnology(t); }

engine::Color CardColor(TechnologyTypeEnum t) {
  return UserKnows(t) ? UITechTreeHelper::kKnown : UITechTreeHelper::kUnknown;
}

// A card: its colour under everything, its name as the button, four slots of icon and name.
engine::GameObject* MakeCardTemplate(engine::GameObject& holder) {
  auto* card =
      Add<eui::Widget>(holder, "TechPanel", {0, 0}, {UITechTreeHelper::kCard, UITechTreeHelper::kCard});
  // The card, its pictures and its slots ignore the pointer, which leaves the name button as the
  // part to tap.
  card->raycastTarget = false;
  engine::GameObject& o = card->gameObject();
  Add<eui::Image>(o, "imgColor", {0, 0}, card->size)->raycastTarget = false;
  // Covers the card from 4 to 196 across and from 42 to 196 down, so the card's colour remains
  // visible as a rim and behind the name.
  auto* face = Add<eui::Image>(o, "Face", {4, 42}, {192, 154});
  face->color = {0.08f, 0.1f, 0.14f, 0.9f};
  face->raycastTarget = false;
  auto* name = Caption(*AddButton(o, "btnTech", {4, 4}, {192, 34}));
  name->fontSize = 17;
  name->color = kTitleColor;
  for (int i = 1; i <= 4; ++i) {
    const std::string n = std::to_string(i);
    // Slot 1 starts at 46 and slot 4 at 46 + 3 * 37 = 157, ending at 191, just inside the face.
    auto* slot = Add<eui::Widget>(o, "Earn" + n, {10, kSlotTop + (i - 1) * kSlotHeight}, {180, 34});
    slot->raycastTarget = false;
    auto* image = Add<eui::Image>(slot->gameObject(), "imgEarn" + n, {0, 3}, {28, 28});
    image->preserveAspect = true;
    image->raycastTarget = false;
    AddLabel(slot->gameObject(), "txtEarn" + n, {36, 0}, {146, 34}, 15);
  }
  // The children must exist by now, because Bind finds them by name.
  o.AddComponent<UITechPanelHelper>()->Bind();
  o.SetActive(false);
  return &o;
}

// Whether a building takes a slot on the user's card: wonders always; a building of one
// civilization only for it; another only when the user's civilization does not replace it.
bool ShowsBuilding(const game::BuildingType& b) {
  if (b.isUniqueInCivilization || b.isUniqueInWorld) return true;
  const game::Civilization* civ = Session().userPlayer && Session().userPlayer->civilization
                                      ? Session().userPlayer->civilization.get()
                                      : nullptr;
  // A user without a civilization never sees a building reserved for one.
  if (b.isOnlyForCivilization) return civ && civ->race == b.forCivilization;
  // With no civilization there are no replacements to look for, so the ordinary building is shown.
  if (!civ) return true;
  return std::none_of(civ->uniqueBuildings.begin(), civ->uniqueBuildings.end(),
                      [&](const auto& u) { return u && u->replaceBuilding == b.type; });
}

}  // namespace

// ---- A card ----

void UITechPanelHelper::Bind() {
  const engine::GameObject& o = gameObject();
  imgColor = eui::Find<eui::Image>(o, "imgColor");
  btnTech = eui::Find<eui::Button>(o, "btnTech");
  txtTechName = Caption(*btnTech);
  // Addresses of the fields, so that the loop can assign the four numbered members by index: i = 0
  // fills txtEarn1 and imgEarn1.
  eui::Label** labels[] = {&txtEarn1, &txtEarn2, &txtEarn3, &txtEarn4};
  eui::Image** images[] = {&imgEarn1, &imgEarn2, &imgEarn3, &imgEarn4};
  for (int i = 0; i < 4; ++i) {
    *labels[i] = eui::Find<eui::Label>(o, "txtEarn" + std::to_string(i + 1));
    *images[i] = eui::Find<eui::Image>(o, "imgEarn" + std::to_string(i + 1));
  }
}

// Fills the card from a technology and destroys the slots it does not need. Bind must have run on
// this copy first, or the template's own slots would be changed.
void UITechPanelHelper::InitFromTech(const TechnologyType& tech) {
  techType = tech.type;
  txtTechName->text = tech.name;
  const auto* data = game::GameData::instance;
  struct Entry {
    std::string name, icon;
  };
  // Units come first, then buildings, then improvements. The order matters because only the first
  // four entries get a slot.
  std::vector<Entry> entries;
  // Without game data the list stays empty and all four slots are removed.
  if (data) {
    for (auto u : tech.units)
      if (auto t = data->GetUnitType(u)) entries.push_back({t->name, t->icon});
    for (auto b : tech.buildings)
      if (auto t = data->GetBuildingType(b); t && ShowsBuilding(*t)) entries.push_back({t->name, t->icon});
    for (auto i : tech.improvements)
      if (auto t = data->GetTerrainImprovement(i)) entries.push_back({t->name, t->icon});
  }
  eui::Label** labels[] = {&txtEarn1, &txtEarn2, &txtEarn3, &txtEarn4};
  eui::Image** images[] = {&imgEarn1, &imgEarn2, &imgEarn3, &imgEarn4};
  // Two units and one building fill slots 1 to 3 and remove slot 4; of six entries the last two do
  // not appear.
  for (size_t i = 0; i < 4; ++i) {
    // Null means an earlier call already destroyed this slot; it is not built again.
    if (!*labels[i]) continue;
    if (i < entries.size()) {
      (*labels[i])->text = entries[i].name;
      (*images[i])->sprite = entries[i].icon;
      continue;
    }
    // The slot's object holds its label and image.
    engine::GameObject* slot = &(*labels[i])->transform().parent()->gameObject();
    *labels[i] = nullptr;
    *images[i] = nullptr;
    // Comes last: the slot is reached through its label, and both fields are null before the
    // widgets vanish, which is also what SlotCount relies on.
    slot->scene().DestroyImmediate(slot);
  }
}

int UITechPanelHelper::SlotCount() const {
  return (txtEarn1 != nullptr) + (txtEarn2 != nullptr) + (txtEarn3 != nullptr) + (txtEarn4 != nullptr);
}

// ---- The chart ----

UITechTreeHelper* UITechTreeHelper::Create(engine::GameObject& canvas) {
  auto* root = Add<eui::Image>(canvas, "TechTree", {0, 0}, kScreen);
  root->color = {0.05f, 0.07f, 0.1f, 1};
  engine::GameObject& o = root->gameObject();
  auto* tree = o.AddComponent<UITechTreeHelper>();
  AddLabel(o, "txtTitle", {24, 12}, {600, 36}, 26, kTitleColor)->text = Tr("Technology tree");
  tree->btnClose = AddButton(o, "btnClose", {kScreen.x - 164, 12}, {140, 38}, Tr("Close"));
  tree->btnClose->onClick.AddListener([tree] { tree->Close(); });
  auto* legendKnown = Add<eui::Image>(o, "KnownColor", {660, 22}, {18, 18});
  legendKnown->color = kKnown;
  AddLabel(o, "txtKnown", {684, 14}, {150, 34}, 16)->text = Tr("Known");
  auto* legendUnknown = Add<eui::Image>(o, "UnknownColor", {840, 22}, {18, 18});
  legendUnknown->color = kUnknown;
  AddLabel(o, "txtUnknown", {864, 14}, {200, 34}, 16)->text = Tr("To discover");
  tree->scrollView = Add<eui::ScrollView>(o, "ScrollView", {16, 60}, {kScreen.x - 32, kScreen.y - 76});
  tree->scrollView->horizontal = tree->scrollView->vertical = true;
  tree->scrollViewContent = Add<eui::Widget>(tree->scrollView->gameObject(), "Content", {0, 0}, {0, 0});
  tree->scrollViewContent->raycastTarget = false;
  tree->scrollView->content = engine::ObjectRef<engine::GameObject>(&tree->scrollViewContent->gameObject());
  // Added before Init puts any card into the same content, which keeps the lines beneath the
  // cards.
  tree->lines =
      &Add<eui::Widget>(tree->scrollViewContent->gameObject(), "Lines", {0, 0}, {1, 1})->gameObject();
  tree->lines->GetComponent<eui::Widget>()->raycastTarget = false;
  // Templates live hidden under the screen itself.
  auto* templates = Add<eui::Widget>(o, "Templates", {0, 0}, {1, 1});
  templates->raycastTarget = false;
  templates->gameObject().SetActive(false);
  tree->cardTemplate = MakeCardTemplate(templates->gameObject());
  auto* line = Add<eui::Line>(templates->gameObject(), "Line", {0, 0}, {1, 1});
  line->color = {0.75f, 0.7f, 0.5f, 0.9f};
  line->thickness = 3;
  tree->lineTemplate = &line->gameObject();
  // The chosen card blinks from gold to brown and back, in eight steps each way.
  tree->animateColor = o.AddComponent<AnimateColor>();
  tree->animateColor->color1 = {0.95f, 0.75f, 0.2f, 1};
  tree->animateColor->color2 = {0.55f, 0.35f, 0.05f, 1};
  tree->animateColor->step = 8;
  tree->animateColor->speed = 0.05f;
  o.SetActive(false);
  return tree;
}

void UITechTreeHelper::Show() {
  // Recolouring on each later opening picks up technologies learned while the chart was closed.
  if (isInitialized)
    UpdateTree();
  else
    Init();
  gameObject().SetActive(true);
}

void UITechTreeHelper::Init() {
  const auto* data = game::GameData::instance;
  // isInitialized stays false here, so the next Show tries again.
  if (!data) return;
  engine::Scene& scene = gameObject().scene();
  float maxX = 0, maxRow = 0;
  std::vector<std::pair<const TechnologyType*, UITechPanelHelper*>> placed;
  for (const auto& tech : data->technologyTypes) {
    if (!tech || tech->type == TechnologyTypeEnum::None) continue;
    engine::GameObject* card = scene.Instantiate(*cardTemplate, &scrollViewContent->transform());
    card->SetActive(true);
    auto* panel = card->GetComponent<UITechPanelHelper>();
    // Must precede InitFromTech, which writes through the fields that Bind sets.
    panel->Bind();
    panels.push_back(panel);
    panel->InitFromTech(*tech);
    panel->imgColor->color = CardColor(tech->type);
    // Passes a reference that yields null if the card is gone; SelectTechPanel accepts that.
    panel->btnTech->onClick.AddListener(
        [this, ref = engine::ObjectRef<UITechPanelHelper>(panel)] { SelectTechPanel(ref.get()); });
    // Column 2, row 1 gives x = 600 and a row offset of 250, so chartPosition becomes {600, -250}
    // while the widget sits at {600, 250}.
    const float x = tech->techTreePos.x * kColumn, row = tech->techTreePos.y;
    panel->chartPosition = {x, -(row * kRow)};
    // The screen's y grows downwards.
    card->GetComponent<eui::Widget>()->anchoredPosition = {x, row * kRow};
    maxX = std::max(maxX, x);
    maxRow = std::max(maxRow, row);
    placed.emplace_back(tech.get(), panel);
  }
  // The maxima are left and top edges, so one card is added: with the farthest card at {600, 250}
  // the content measures 800 by 450.
  scrollViewContent->size = {maxX + kCard, maxRow * kRow + kCard};
  auto find = [&](TechnologyTypeEnum t) -> UITechPanelHelper* {
    for (auto& [tech, panel] : placed)
      if (tech->type == t) return panel;
    return nullptr;
  };
  // A second pass, since a technology may lead to one whose card is created later in the first.
  for (auto& [tech, from] : placed)
    for (TechnologyTypeEnum next : tech->leadsTo) {
      const UITechPanelHelper* to = find(next);
      // A link to a technology that got no card is left out.
      if (!to) continue;
      engine::GameObject* object = scene.Instantiate(*lineTemplate, &lines->transform());
      auto* line = object->GetComponent<eui::Line>();
      // From the middle of one card's right edge to the middle of the other's left edge.
      const glm::vec2 a = from->chartPosition + glm::vec2(kCard, -kCard / 2);
      const glm::vec2 b = to->chartPosition + glm::vec2(0, -kCard / 2);
      // Back to y downwards: from a card at {0, 0} to one at column 1, row 1 the line runs from
      // {200, 100} to {300, 350}.
      line->points = {{a.x, -a.y}, {b.x, -b.y}};
      links.push_back(line);
    }
  isInitialized = true;
}

// Also returns cards blackened by earlier taps to their known or unknown colour.
void UITechTreeHelper::UpdateTree() {
  for (UITechPanelHelper* panel : panels) panel->imgColor->color = CardColor(panel->techType);
}

void UITechTreeHelper::SelectTechPanel(UITechPanelHelper* panel) {
  if (!panel) return;
  // Stopped while it still points at the old card, so that it cannot paint over the black set
  // next.
  animateColor->Stop();
  // Tapping the same card again blackens it for a moment, then the animation restarts on it.
  if (techPanelSelected) techPanelSelected->imgColor->color = kTappedBefore;
  techPanelSelected = panel;
  animateColor->img = panel->imgColor;
  animateColor->Play();
}

// Hides the screen but keeps the cards, links and selection for the next Show.
void UITechTreeHelper::Close() { gameObject().SetActive(false); }

}  // namespace tarnwick::shared::ui
