// The city screen's layout at 1280 x 720: the numbers on the left, the construction on the right,
// the heading on top and the map with its markers in the middle; the queue, the building card,
// the trade routes and the rename box open over the map.
#include <cmath>

#include "engine/UILayout.h"
#include "ui/InCityUIHelper.h"
#include "ui/UITradeHelper.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using namespace build;

namespace {

// Pale grey for the name part of a name and value pair, so the value next to it, left in the
// default label colour, stands out. The number column, the building card and the info panels share
// it.
constexpr engine::Color kKeyColor{0.78f, 0.8f, 0.85f, 1};

// Yield and toggle pictures drawn in code: a disc of the yield's colour with one pip per point
// (a ring for five and more), a ticked and an empty toggle.
std::shared_ptr<engine::Texture2D> Disc(engine::Color32 fill, int pips, bool ring) {
  // With 24 pixels a side the centre falls between pixels, at 11.5, so the disc comes out
  // symmetric. A pixel at distance 10.7 lies within the radius of 11.5 but beyond 10, so it takes
  // the dark rim; one at 9 takes the fill.
  constexpr int kSize = 24;
  auto t = std::make_shared<engine::Texture2D>(kSize, kSize);
  // Pixels outside the radius are not written again, so this clear is what leaves the corners of
  // the square transparent.
  t->Fill({0, 0, 0, 0});
  const float c = (kSize - 1) / 2.0f;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float d = std::hypot(x - c, y - c);
      if (d <= c) t->SetPixel32(x, y, d > c - 1.5f ? engine::Color32{20, 20, 20, 255} : fill);
      // The ring is drawn after the fill and overwrites it, as a white band from 4.5 to 7.5 pixels
      // off the centre. It stays clear of the dark rim, which starts beyond 10.
      if (ring && d <= c - 4 && d >= c - 7) t->SetPixel32(x, y, {255, 255, 255, 255});
    }
  // Pips on a 2 x 2 grid, the first ones in the middle rows for 1 and 2.
  static const int kPips[4][4][2] = {
      {{10, 10}}, {{6, 10}, {14, 10}}, {{6, 14}, {14, 14}, {10, 5}}, {{6, 6}, {14, 6}, {6, 14}, {14, 14}}};
  // The table is indexed with pips - 1, so this check also guards the lookup: 0 or a count above 4
  // draws no pips. Each entry is the top left corner of a 4 x 4 square; the single pip at 10
  // covers 10 to 13, which is centred on 11.5.
  if (pips >= 1 && pips <= 4)
    for (int p = 0; p < pips; ++p)
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx)
          t->SetPixel32(kPips[pips - 1][p][0] + dx, kPips[pips - 1][p][1] + dy, {255, 255, 255, 255});
  // Comes after the last pixel write, so the texture handed out includes the fill, the ring and
  // the pips.
  t->Apply();
  return t;
}

// Fills the sprite registry with the pictures used for yields and for worked or unworked tiles.
// The names for yields come from WorkingTerrainHelper::YieldSprite, so registration and lookup
// agree as long as both go through that function.
void RegisterCityScreenIcons() {
  // One name stands for the whole set: it is registered after the yields, so finding it means they
  // are there too. Creating the screen a second time then draws nothing again.
  if (eui::SpriteRegistry::Contains("CityScreen/working")) return;
  const struct {
    const char* kind;
    engine::Color32 colour;
  } kinds[] = {
      {"food", {70, 190, 60, 255}}, {"production", {200, 120, 50, 255}}, {"gold", {235, 200, 30, 255}}};
  for (const auto& k : kinds) {
    for (int v = 1; v <= 4; ++v)
      eui::SpriteRegistry::Register(WorkingTerrainHelper::YieldSprite(k.kind, v), Disc(k.colour, v, false));
    // Value 5 gets the ring and no pips, as the pip table ends at 4. A yield of 7, for example,
    // has no picture of its own and has to be looked up as 5.
    eui::SpriteRegistry::Register(WorkingTerrainHelper::YieldSprite(k.kind, 5), Disc(k.colour, 0, true));
  }
  eui::SpriteRegistry::Register("CityScreen/working", Disc({60, 200, 90, 255}, 1, true));
  // The empty toggle is a plain grey disc with an alpha of 200, so the map shows through it a
  // little, while the ticked one is opaque and carries a ring and a pip.
  eui::SpriteRegistry::Register("CityScreen/nonWorking", Disc({90, 90, 90, 200}, 0, false));
}

// A line of the numbers: its name on the left, its value on the right.
eui::Label* NumberLine(engine::GameObject& panel, const char* name, const char* key, float y) {
  AddLabel(panel, std::string(name) + "Key", {14, y}, {170, 24}, 16, kKeyColor)->text = Tr(key);
  // The value label starts without text and is returned for the caller to keep; only the name is
  // translated and set here. The name ends at x 184 and the value starts at 190, so the two don't
  // touch.
  auto* value = AddLabel(panel, name, {190, y}, {96, 24}, 18);
  return value;
}

// The object is named "Title" wherever this is used. A panel that needs to tell its headings apart
// renames the returned label's object, as the building list does.
eui::Label* Title(engine::GameObject& panel, const char* key, glm::vec2 at, float width) {
  auto* l = AddLabel(panel, "Title", at, {width, 26}, 19, kTitleColor);
  l->text = Tr(key);
  return l;
}

// Builds a scroll view with a column inside it and gives back both: the view as the result, for
// showing and hiding, and the column through the out parameter, as the parent for rows. The out
// pointer is written without a check, so it must not be null.
eui::Widget* ScrolledColumn(engine::GameObject& panel, const char* name, glm::vec2 at, glm::vec2 size,
                            engine::GameObject** column, float spacing = 3) {
  auto* view = Add<eui::ScrollView>(panel, name, at, size);
  // The column is 14 narrower than the view, which keeps the rows off its right edge.
  auto* content = AddColumn(view->gameObject(), std::string(name) + "Content", {0, 0}, size.x - 14, spacing);
  // The view has to be told which object it scrolls; being its child is not what this code relies
  // on.
  view->content = &content->gameObject();
  *column = &content->gameObject();
  return view;
}

// A popup over the map: a panel with its title and a close button.
engine::GameObject& Popup(engine::GameObject& parent, const char* name, const char* title, glm::vec2 at,
                          glm::vec2 size, eui::Button** close) {
  // The panel's listener is left to the caller: the close button comes back through the out
  // parameter with nothing attached, because each popup closes through a different method.
  auto* panel = Add<eui::Panel>(parent, name, at, size);
  engine::GameObject& object = panel->gameObject();
  AddFace(object, size);
  // The title stops 14 short of the close button: for a width of 600 it runs from 16 to 476 and
  // the button starts at 490.
  Title(object, title, {16, 12}, size.x - 140);
  *close = AddButton(object, "btnClose", {size.x - 110, 10}, {96, 32}, Tr("Close"));
  // Popups start hidden one by one, so showing the screen later doesn't open them along with it.
  object.SetActive(false);
  return object;
}

}  // namespace

// Builds the building card as a hidden popup and returns the component that sits on it. The labels
// are stored in the component's fields and stay empty here, apart from the translated names beside
// them.
UIBuildingBoardInfo* UIBuildingBoardInfo::Create(engine::GameObject& parent) {
  eui::Button* close = nullptr;
  engine::GameObject& card =
      Popup(parent, "buildingBoardInfoObject", "Building", {340, 76}, {600, 560}, &close);
  auto* self = card.AddComponent<UIBuildingBoardInfo>();
  // The raw pointer is captured because button and component belong together: the button is a
  // child of the object that carries the component.
  close->onClick.AddListener([self] { self->Close(); });
  self->imgIcon = Add<eui::Image>(card, "imgIcon", {20, 50}, {64, 64});
  self->imgIcon->preserveAspect = true;
  // Two labels are made for one name, the second returned through the last argument. Both need the
  // same text and alignment, or the shadow would no longer sit behind the name.
  self->txtName = AddShadowedLabel(card, "txtName", {96, 62}, {480, 36}, 26, &self->txtNameShadow);
  self->txtName->alignment = eui::TextAlignment::MiddleLeft;
  self->txtNameShadow->alignment = eui::TextAlignment::MiddleLeft;
  // Pairs the address of a field with its translation key, so a loop can create the label and
  // store it straight into the component. The key also builds the object names, for example
  // "FoodKey" and "FoodValue", so it should be unique within the card.
  struct Line {
    eui::Label** field;
    const char* key;
  };
  const Line left[] = {{&self->txtFoodValue, "Food"},
                       {&self->txtProductionValue, "Production"},
                       {&self->txtGoldValue, "Gold"},
                       {&self->txtSearchValue, "Science"},
                       {&self->txtHappyValue, "Happiness"},
                       {&self->txtCultureValue, "Culture"},
                       {&self->txtDefenseValue, "Defense"},
                       {&self->txtHPValue, "Hit points"},
                       {&self->txtMaintenanceValue, "Maintenance"}};
  const Line right[] = {{&self->txtUnitBonusValue, "Unit bonus"},
                        {&self->txtProdBonusValue, "Production bonus"},
                        {&self->txtUniqueValue, "Unique"},
                        {&self->txtWWValue, "World wonder"},
                        {&self->txtSpyProtectionValue, "Spy protection"},
                        {&self->txtImpReqValue, "Improvement required"},
                        {&self->txtResReqValue, "Resources required"},
                        {&self->txtBuildReqValue, "Building required"}};
  // Nine rows of 30 starting at 130 put the last one at 370, ending at 396, just above the special
  // text at 410. A tenth row on the left would run into that text.
  float y = 130;
  for (const Line& l : left) {
    AddLabel(card, std::string(l.key) + "Key", {20, y}, {150, 26}, 16, kKeyColor)->text = Tr(l.key);
    *l.field = AddLabel(card, std::string(l.key) + "Value", {170, y}, {100, 26}, 17);
    y += 30;
  }
  // The right column starts again at the same height, so its rows line up with those on the left.
  y = 130;
  for (const Line& l : right) {
    AddLabel(card, std::string(l.key) + "Key", {290, y}, {170, 26}, 16, kKeyColor)->text = Tr(l.key);
    *l.field = AddLabel(card, std::string(l.key) + "Value", {460, y}, {130, 26}, 16);
    y += 30;
  }
  self->txtSpecial = AddLabel(card, "txtSpecial", {20, 410}, {560, 130}, 16);
  self->txtSpecial->alignment = eui::TextAlignment::UpperLeft;
  return self;
}

// Builds the whole screen once, hidden, and returns the helper that drives it. Widgets are created
// parent first, and the helper's fields are filled along the way, so its methods can count on them
// only after this returns.
InCityUIHelper* InCityUIHelper::Create(engine::GameObject& panelCanvas, engine::GameObject& worldCanvas) {
  // Comes first so that the pictures are registered before a marker can ask for them by name.
  RegisterCityScreenIcons();
  auto* root = Add<eui::Widget>(panelCanvas, "InCityUI", {0, 0}, {1280, 720});
  // The root covers all of 1280 x 720. If it took part in hit tests, it would catch clicks meant
  // for the map in the middle.
  root->raycastTarget = false;
  engine::GameObject& screen = root->gameObject();
  auto* self = screen.AddComponent<InCityUIHelper>();
  // Listeners hold this reference instead of the bare pointer and look it up at each call, so a
  // click that arrives after the helper is gone does nothing.
  const engine::ObjectRef<InCityUIHelper> ref(self);
  // Attaches a helper method to a button and returns the button, so creation and binding fit in
  // one expression. The outer lambda borrows ref, but the listener takes its own copy, because ref
  // is a local that ends with this function while the listener lives on.
  auto bind = [&ref](eui::Button* button, void (InCityUIHelper::*handler)()) {
    button->onClick.AddListener([ref, handler] {
      if (InCityUIHelper* s = ref.get()) (s->*handler)();
    });
    return button;
  };
  // The markers hang under the world canvas, not under the screen, so switching the screen on or
  // off doesn't reach them; they have to be shown and hidden through this field.
  auto* markers = Add<eui::Widget>(worldCanvas, "uiWorkingTerrainsObject", {0, 0}, {0, 0});
  markers->raycastTarget = false;
  self->uiWorkingTerrainsObject = &markers->gameObject();

  // ---- Heading ----
  auto* top = Add<eui::Panel>(screen, "panelHeading", {320, 8}, {640, 60});
  engine::GameObject& head = top->gameObject();
  self->imgColor = Add<eui::Image>(head, "imgColor", {6, 6}, {48, 48});
  // The size is a child of the colour square and fills it, so the number stays centred on the
  // square wherever that is placed.
  self->txtCitySize = AddLabel(self->imgColor->gameObject(), "txtCitySize", {0, 0}, {48, 48}, 24);
  self->txtCitySize->alignment = eui::TextAlignment::MiddleCenter;
  self->txtCitySize->color = {0, 0, 0, 1};
  self->txtCityName = AddLabel(head, "txtCityName", {62, 10}, {220, 40}, 24, kTitleColor);
  bind(AddButton(head, "btnPrev", {286, 12}, {36, 36}, "<"), &InCityUIHelper::GoPrevCity);
  bind(AddButton(head, "btnNext", {326, 12}, {36, 36}, ">"), &InCityUIHelper::GoNextCity);
  bind(AddButton(head, "btnRename", {368, 12}, {92, 36}, Tr("Rename")), &InCityUIHelper::ChangeCityName);
  bind(AddButton(head, "btnRaze", {464, 12}, {80, 36}, Tr("Raze")), &InCityUIHelper::RazeCity);
  bind(AddButton(head, "btnClose", {548, 12}, {86, 36}, Tr("Close")), &InCityUIHelper::Close);

  // ---- Numbers, management, current construction, buildings ----
  auto* leftPanel = Add<eui::Panel>(screen, "panelNumbers", {10, 8}, {300, 704});
  engine::GameObject& left = leftPanel->gameObject();
  float y = 10;
  // Captures y by reference and moves it down 26 for each line, so the order of the calls below is
  // the order on screen. Eleven lines take y from 10 to 296, and what follows is placed relative
  // to that.
  auto line = [&](const char* name, const char* key) {
    eui::Label* l = NumberLine(left, name, key, y);
    y += 26;
    return l;
  };
  self->txtFood = line("txtFood", "Food");
  self->txtProduction = line("txtProduction", "Production");
  self->txtGold = line("txtGold", "Gold");
  self->txtSearch = line("txtSearch", "Science");
  self->txtHappy = line("txtHappy", "Happiness");
  self->txtCulture = line("txtCulture", "Culture");
  self->txtCityGrowth = line("txtCityGrowth", "Growth");
  self->txtCultureGrowth = line("txtCultureGrowth", "Border growth");
  self->txtCityHealth = line("txtCityHealth", "Health");
  self->txtCityDefense = line("txtCityDefense", "Defense");
  self->txtWorkers = line("txtWorkers", "Workers");

  y += 8;
  // The shadow is created before the text and offset by one pixel right and down, so the text lies
  // on top of it. Both labels need the same string.
  self->txtInConstructionShadow =
      AddLabel(left, "txtInConstructionShadow", {15, y + 1}, {272, 26}, 17, {0, 0, 0, 0.8f});
  self->txtInConstruction = AddLabel(left, "txtInConstruction", {14, y}, {272, 26}, 17, kTitleColor);
  y += 28;
  // The stored production: the slider holds the numbers, a bar of its own shows them.
  auto* progress = Add<eui::Widget>(left, "sliderInConstructionObject", {14, y}, {272, 22});
  progress->raycastTarget = false;
  self->sliderInConstructionObject = &progress->gameObject();
  // Creation order gives the layers: the dark back, then the green bar, then the progress text on
  // top of it. The bar starts at the full 272 width, which is the width that stands for a finished
  // item.
  Add<eui::Image>(progress->gameObject(), "Back", {0, 0}, {272, 22})->color = {0.05f, 0.06f, 0.09f, 1};
  self->imgInConstruction = Add<eui::Image>(progress->gameObject(), "imgInConstruction", {0, 0}, {272, 22});
  self->imgInConstruction->color = {0.25f, 0.62f, 0.32f, 1};
  self->txtProgress = AddLabel(progress->gameObject(), "txtProgress", {0, 0}, {272, 22}, 15);
  self->txtProgress->alignment = eui::TextAlignment::MiddleCenter;
  self->sliderInConstruction =
      Add<eui::Slider>(progress->gameObject(), "sliderInConstruction", {0, 0}, {272, 22});
  self->sliderInConstruction->SetWholeNumbers(true);
  // Disabled because the stored production is something to read, not something the player sets by
  // dragging.
  self->sliderInConstruction->SetEnabled(false);
  y += 34;

  // Leaves 56 for the management label and its button, which are created further down but sit
  // above this heading. With y at 366 the heading lands at 422 and the button ends at 420.
  Title(left, "Buildings", {14, y + 56}, 272)->gameObject().SetName("lblBuildings");
  // The height is what remains of the 704 panel after the start of the list and 60 for the trade
  // button: with y at 366 the list starts at 450 and is 194 high, ending at 644, 10 above the
  // button.
  ScrolledColumn(left, "scrollBuildings", {14, y + 84}, {276, 704 - (y + 84) - 60}, &self->gridBuildings);
  bind(AddButton(left, "btnTrade", {14, 704 - 50}, {272, 38}, Tr("Trade Routes")),
       &InCityUIHelper::ShowTrade);

  // The mode drop-down last, so its open list lies over the buildings.
  AddLabel(left, "lblManage", {14, y}, {272, 22}, 16, kKeyColor)->text = Tr("Management");
  auto* expansionButton = AddButton(left, "btnExpansionDropDown", {14, y + 22}, {272, 32});
  // The drop-down logic sits on the button's own object and gets a pointer back to the city
  // helper, while the city helper keeps one to it.
  auto* expansion = expansionButton->gameObject().AddComponent<UIExpansionHelper>();
  self->expansionHelper = expansion;
  expansion->cityHelper = self;
  expansion->txtManage = Caption(*expansionButton);
  expansionButton->onClick.AddListener([e = engine::ObjectRef<UIExpansionHelper>(expansion)] {
    if (UIExpansionHelper* h = e.get()) h->OpenCloseDropDown();
  });
  // The list opens upward, over the numbers: nothing scrolls there to hide it.
  constexpr float kListHeight = 5 * 34 + 6;
  // The list is a child of the button, so its position is relative to it: from -178 to -2, which
  // ends 2 above the button's top edge.
  auto* list = Add<eui::Panel>(expansionButton->gameObject(), "panelDropDown", {0, -kListHeight - 2},
                               {272, kListHeight});
  expansion->panelDropDown = &list->gameObject();
  // The group ties the five toggles together, so ticking one mode unticks the one before.
  auto* group = list->gameObject().AddComponent<eui::ToggleGroup>();
  const struct {
    UIManageButtonHelper** field;
    CityManageEnum manage;
    const char* key;
  } modes[] = {{&expansion->btnExpansion, CityManageEnum::Expansion, "Expansion"},
               {&expansion->btnProduction, CityManageEnum::Production, "Production"},
               {&expansion->btnBalanced, CityManageEnum::Balanced, "Balanced"},
               {&expansion->btnCustom, CityManageEnum::Custom, "Custom"},
               {&expansion->btnGold, CityManageEnum::Gold, "Gold"}};
  float rowY = 4;
  for (const auto& m : modes) {
    auto* row = AddButton(list->gameObject(), std::string("btn") + m.key, {4, rowY}, {264, 32}, Tr(m.key));
    auto* helper = row->gameObject().AddComponent<UIManageButtonHelper>();
    helper->manage = m.manage;
    helper->txtManage = Caption(*row);
    helper->expansionHelper = expansion;
    helper->toggle = Add<eui::Toggle>(row->gameObject(), "toggle", {8, 6}, {20, 20});
    // The toggle lies on top of the row's button; without this it would take the clicks on its 20
    // x 20 area itself. As it is, the whole row reacts as one button.
    helper->toggle->raycastTarget = false;
    helper->toggle->SetGroup(group);
    const engine::ObjectRef<UIManageButtonHelper> h(helper);
    row->onClick.AddListener([h] {
      if (UIManageButtonHelper* r = h.get()) r->SetToggle();
    });
    helper->toggle->onValueChanged.AddListener([h](bool on) {
      // Only the change to on is passed along. When the group unticks the previous mode, that
      // toggle reports off, and acting on it would select the mode just left.
      if (UIManageButtonHelper* r = h.get(); r && on) r->SetToggle();
    });
    *m.field = helper;
    rowY += 34;
  }
  // Hidden only once the rows are in place; OpenCloseDropDown brings it up from the button.
  list->gameObject().SetActive(false);

  // ---- Construction ----
  auto* rightPanel = Add<eui::Panel>(screen, "panelConstruction", {970, 8}, {300, 704});
  engine::GameObject& right = rightPanel->gameObject();
  auto* tabs = right.AddComponent<eui::ToggleGroup>();
  auto tab = [&](const char* name, const char* key, float x) {
    auto* t = Add<eui::Toggle>(right, name, {x, 10}, {136, 34});
    AddLabel(t->gameObject(), std::string(name) + "Text", {0, 0}, {136, 34}, 17)->text = Tr(key);
    t->SetGroup(tabs);
    return t;
  };
  self->toggleUnitConstruction = tab("toggleUnitConstruction", "Units", 10);
  self->toggleBuildingConstruction = tab("toggleBuildingConstruction", "Buildings", 154);
  // The unit list is the one shown first: its tab says so.
  self->toggleUnitConstruction->SetIsOnWithoutNotify(true);
  self->toggleUnitConstruction->onValueChanged.AddListener([ref](bool v) {
    if (InCityUIHelper* s = ref.get()) s->ShowUnitConstruction(v);
  });
  self->toggleBuildingConstruction->onValueChanged.AddListener([ref](bool v) {
    if (InCityUIHelper* s = ref.get()) s->ShowBuildingConstruction(v);
  });
  // Two results of one call are kept: the view's object, to switch the tab's list as a whole, and
  // the column, to put rows in. Both lists use the same rectangle, so only one should be visible
  // at a time.
  self->scrollUnitConstruction =
      &ScrolledColumn(right, "scrollUnitConstruction", {10, 52}, {284, 330}, &self->gridUnitConstruction)
           ->gameObject();
  self->scrollBuildingConstruction = &ScrolledColumn(right, "scrollBuildingConstruction", {10, 52},
                                                     {284, 330}, &self->gridBuildingConstruction)
                                          ->gameObject();
  self->scrollBuildingConstruction->SetActive(false);

  // The information part of each tab: two columns of values.
  auto infoPanel = [&](const char* name) {
    auto* p = Add<eui::Widget>(right, name, {10, 390}, {280, 176});
    p->raycastTarget = false;
    return &p->gameObject();
  };
  auto info = [&](engine::GameObject& panel, const char* name, const char* key, int slot) {
    // Even slots go left and odd ones right, with a new row after every two. Slot 5 gives x 144
    // and, since 5 / 2 is 2 in whole numbers, a height of 34 + 52 = 86.
    const float x = slot % 2 == 0 ? 4 : 144, yy = 34 + 26 * static_cast<float>(slot / 2);
    AddLabel(panel, std::string(name) + "Key", {x, yy}, {100, 24}, 15, kKeyColor)->text = Tr(key);
    return AddLabel(panel, name, {x + 100, yy}, {38, 24}, 16);
  };
  self->panelUnitInfo = infoPanel("panelUnitInfo");
  self->txtUnitInfo = AddLabel(*self->panelUnitInfo, "txtUnitInfo", {4, 2}, {272, 28}, 19, kTitleColor);
  self->txtUnitAttack = info(*self->panelUnitInfo, "txtUnitAttack", "Attack", 0);
  self->txtUnitDefense = info(*self->panelUnitInfo, "txtUnitDefense", "Defense", 1);
  self->txtUnitBombarde = info(*self->panelUnitInfo, "txtUnitBombarde", "Ranged attack", 2);
  self->txtUnitAttackDistance = info(*self->panelUnitInfo, "txtUnitAttackDistance", "Range", 3);
  self->txtUnitMovement = info(*self->panelUnitInfo, "txtUnitMovement", "Movement", 4);
  self->txtUnitVisibility = info(*self->panelUnitInfo, "txtUnitVisibility", "Sight", 5);
  self->panelBuildingInfo = infoPanel("panelBuildingInfo");
  self->txtBuildingInfo =
      AddLabel(*self->panelBuildingInfo, "txtBuildingInfo", {4, 2}, {272, 28}, 19, kTitleColor);
  self->txtBuildingFood = info(*self->panelBuildingInfo, "txtBuildingFood", "Food", 0);
  self->txtBuildingProd = info(*self->panelBuildingInfo, "txtBuildingProd", "Production", 1);
  self->txtBuildingGold = info(*self->panelBuildingInfo, "txtBuildingGold", "Gold", 2);
  self->txtBuildingSearch = info(*self->panelBuildingInfo, "txtBuildingSearch", "Science", 3);
  self->txtBuildingHappy = info(*self->panelBuildingInfo, "txtBuildingHappy", "Happiness", 4);
  self->txtBuildingCulture = info(*self->panelBuildingInfo, "txtBuildingCulture", "Culture", 5);
  self->txtBuildingMaintenanceCost =
      info(*self->panelBuildingInfo, "txtBuildingMaintenanceCost", "Maintenance", 6);
  self->txtBuildingDefense = info(*self->panelBuildingInfo, "txtBuildingDefense", "Defense", 7);
  // Starts hidden like the building list, as it lies exactly over the unit information.
  self->panelBuildingInfo->SetActive(false);

  auto* construct = bind(AddButton(right, "btnConstruct", {10, 572}, {136, 38}, Tr("Construct")),
                         &InCityUIHelper::StartConstruction);
  self->btnConstructObject = &construct->gameObject();
  bind(AddButton(right, "btnCard", {154, 572}, {136, 38}, Tr("Card")), &InCityUIHelper::ShowCard);
  // Created without a caption; its label is kept in txtBuy so the text can be filled in later.
  self->btnBuy = bind(AddButton(right, "btnBuy", {10, 616}, {280, 38}), &InCityUIHelper::BuyConstruction);
  self->txtBuy = Caption(*self->btnBuy);
  self->txtBuy->color = {1, 0.922f, 0.016f, 1};
  bind(AddButton(right, "btnAddToQueue", {10, 660}, {136, 38}, Tr("Add to queue")),
       &InCityUIHelper::AddToConstructionQueue);
  bind(AddButton(right, "btnQueue", {154, 660}, {136, 38}, Tr("Construction queue")),
       &InCityUIHelper::ShowConstructionQueue);

  // ---- Popups over the map ----
  eui::Button* close = nullptr;
  engine::GameObject& queue =
      Popup(screen, "uiConstructionQueueObject", "Construction queue", {360, 110}, {560, 440}, &close);
  bind(close, &InCityUIHelper::CloseConstructionQueue);
  self->uiConstructionQueueObject = &queue;
  // A plain column without a scroll view, so rows beyond the panel's 440 height are not scrolled
  // into reach.
  self->lstConstructionQueue = &AddColumn(queue, "lstConstructionQueue", {60, 56}, 440, 4)->gameObject();

  engine::GameObject& trade = Popup(screen, "panelTrade", "Trade Routes", {260, 300}, {770, 380}, &close);
  bind(close, &InCityUIHelper::HideTrade);
  self->tradeHelper = trade.AddComponent<InCityUITradeHelper>();
  self->tradeHelper->tradeTemplate = UICommInfoHelper::MakeTemplate(trade);
  // ScrolledColumn writes through a pointer to a plain GameObject pointer, so the column passes
  // through this local before the trade helper gets it.
  engine::GameObject* trades = nullptr;
  ScrolledColumn(trade, "scrollTrades", {10, 54}, {754, 314}, &trades);
  self->tradeHelper->lstTrades = trades;

  engine::GameObject& rename = Popup(screen, "panelChangeCityName", "Rename", {390, 250}, {500, 170}, &close);
  // The corner button and Cancel share one handler, so closing the box drops the typed name just
  // as cancelling does.
  bind(close, &InCityUIHelper::ChangeCityName_Cancelled);
  self->panelChangeCityName = &rename;
  self->txtNewCityName = Add<eui::InputField>(rename, "txtNewCityName", {30, 62}, {440, 32});
  self->txtNewCityName->characterLimit = 40;
  // The placeholder is a child of the input field, inset by 6 at the sides and 4 above and below.
  // It must also be assigned to the field, which is what links the two.
  self->txtNewCityNamePlaceholder =
      AddLabel(self->txtNewCityName->gameObject(), "Placeholder", {6, 4}, {428, 24}, 15);
  self->txtNewCityName->placeholder = self->txtNewCityNamePlaceholder;
  bind(AddButton(rename, "btnAccept", {130, 114}, {110, 38}, Tr("Ok")),
       &InCityUIHelper::ChangeCityName_Accepted);
  bind(AddButton(rename, "btnCancel", {260, 114}, {110, 38}, Tr("Cancel")),
       &InCityUIHelper::ChangeCityName_Cancelled);

  // Created last among the popups, so the card lies over the others when they are open together.
  self->buildingBoardInfo = UIBuildingBoardInfo::Create(screen);
  self->buildingBoardInfoObject = &self->buildingBoardInfo->gameObject();

  // Hidden only after everything is built and wired, so the caller gets a complete screen that it
  // can show when a city is opened.
  screen.SetActive(false);
  return self;
}

}  // namespace tarnwick::shared::ui
