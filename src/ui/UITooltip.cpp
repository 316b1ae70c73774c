/*
 * Shows advisor hints in two forms: a box on the screen with an arrow, and a small one tied to a
 * point in the world. Both Create methods first register painted arrow and advisor pictures under
 * the sprite names used later. For the screen form, each Show fills the box through Init, works
 * out its lower left corner with y up, and lets SetPosition turn that into layout coordinates
 * counted from the top. A positive display time starts a countdown in Update that ends in Close;
 * otherwise the box stays until it is closed.
 */
#include "ui/UITooltip.h"

#include <cmath>

#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/UILayout.h"
#include "model/GameData.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using namespace build;
using game::AdvisorScreenPosEnum;

namespace {

constexpr glm::vec2 kLayout{1280, 720};
constexpr glm::vec2 kTooltip{480, 150};
// Centred in the layout, this rectangle starts at {540, 300}.
constexpr glm::vec2 kBackgroundRect{200, 120};
constexpr float kArrow = 28;

// Registration and the arrow images both take the name from here, so the two agree.
std::string ArrowSprite(TooltipArrow a) { return "Tooltip/Arrow" + std::string(ToString(a)); }

// A triangle pointing along a direction (y up), in the tooltip's gold.
std::shared_ptr<engine::Texture2D> ArrowPicture(glm::vec2 dir) {
  constexpr int n = 32;
  auto t = std::make_shared<engine::Texture2D>(n, n);
  t->Fill({0, 0, 0, 0});
  // Diagonal directions such as {1, 1} are longer than 1; at unit length all eight arrows come out
  // the same size.
  dir = glm::normalize(dir);
  const glm::vec2 side{-dir.y, dir.x};
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Pixel centres mapped to the range -1 to 1: x = 0 gives 0.5 / 32 * 2 - 1, about -0.97.
      const glm::vec2 p{(x + 0.5f) / n * 2 - 1, (y + 0.5f) / n * 2 - 1};
      const float along = glm::dot(p, dir), across = std::abs(glm::dot(p, side));
      // The half width shrinks towards the tip: about 0.94 at the base (along = -0.8), 0.5 in the
      // middle and 0 at along = 0.9.
      if (along > -0.8f && along < 0.9f && across < (0.9f - along) * 0.55f)
        t->SetPixel32(x, y, {250, 215, 110, 255});
    }
  t->Apply();
  return t;
}

// A face in the advisor's colour: a round head over shoulders.
std::shared_ptr<engine::Texture2D> AdvisorPicture(engine::Color32 coat) {
  constexpr int n = 64;
  auto t = std::make_shared<engine::Texture2D>(n, n);
  t->Fill({0, 0, 0, 0});
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float u = (x + 0.5f) / n * 2 - 1, v = (y + 0.5f) / n * 2 - 1;
      // The head is a circle of radius 0.4 around {0, 0.3}. The shoulders are an ellipse centred
      // on the lower edge, cut off at v = -0.15, so a small gap stays below the head, which ends
      // at -0.1.
      if (u * u + (v - 0.3f) * (v - 0.3f) < 0.16f)
        t->SetPixel32(x, y, {235, 200, 165, 255});
      else if (v < -0.15f && u * u / 0.7f + (v + 1) * (v + 1) / 0.75f < 1)
        t->SetPixel32(x, y, coat);
    }
  t->Apply();
  return t;
}

// For decoration: the picture keeps its proportions and lets the pointer through.
eui::Image* AddPicture(engine::GameObject& parent, const char* name, glm::vec2 at, glm::vec2 size) {
  auto* image = Add<eui::Image>(parent, name, at, size);
  image->preserveAspect = true;
  image->raycastTarget = false;
  return image;
}

}  // namespace

// Runs once for each kind of tooltip created, so it has to cope with names that are already
// registered.
void RegisterAdvisorPictures() {
  auto put = [](const std::string& name, std::shared_ptr<engine::Texture2D> picture) {
    // A picture already registered under the name is kept, which makes a second run harmless.
    // Advisors without a sprite name are skipped.
    if (!name.empty() && !engine::ui::SpriteRegistry::Contains(name))
      engine::ui::SpriteRegistry::Register(name, std::move(picture));
  };
  const std::pair<TooltipArrow, glm::vec2> arrows[] = {
      {TooltipArrow::Left, {-1, 0}},        {TooltipArrow::Right, {1, 0}},
      {TooltipArrow::Top, {0, 1}},          {TooltipArrow::Bottom, {0, -1}},
      {TooltipArrow::TopLeft, {-1, 1}},     {TooltipArrow::TopRight, {1, 1}},
      {TooltipArrow::BottomLeft, {-1, -1}}, {TooltipArrow::BottomRight, {1, -1}}};
  for (auto [arrow, dir] : arrows) put(ArrowSprite(arrow), ArrowPicture(dir));
  const auto* data = game::GameData::instance;
  // The arrows are registered by now, so they work even without game data.
  if (!data) return;
  const engine::Color32 coats[] = {
      {70, 120, 200, 255}, {220, 180, 50, 255}, {190, 60, 55, 255}, {120, 80, 190, 255}};
  // Counts only advisors that exist: the fifth one gets the first coat again, and a null entry
  // uses up none.
  int i = 0;
  for (const auto& advisor : data->advisors)
    if (advisor) put(advisor->sprite, AdvisorPicture(coats[i++ % 4]));
}

// ---- 2D ----

UITooltip2D* UITooltip2D::Create(engine::GameObject& canvas) {
  RegisterAdvisorPictures();
  auto* holder = Add<eui::Widget>(canvas, "UITooltip2D", {0, 0}, {1, 1});
  holder->raycastTarget = false;
  engine::GameObject& o = holder->gameObject();
  auto* t = o.AddComponent<UITooltip2D>();
  // Added before the box, so the blocker lies beneath it and the close button can still be
  // reached.
  t->backgroundObj = AddBlocker(o, "backgroundObj");
  t->backgroundObj->gameObject().SetActive(false);
  // The middle of the screen stands for a tooltip about no element.
  t->backgroundRect =
      Add<eui::Widget>(o, "BackgroundRect", (kLayout - kBackgroundRect) / 2.0f, kBackgroundRect);
  t->backgroundRect->raycastTarget = false;
  auto* face = Add<eui::Image>(o, "Tooltip", {0, 0}, kTooltip);
  face->color = {0.12f, 0.1f, 0.07f, 0.96f};
  t->rectTransform = face;
  engine::GameObject& f = face->gameObject();
  auto* rim = Add<eui::Image>(f, "Rim", {3, 3}, kTooltip - glm::vec2(6));
  rim->color = {0.2f, 0.17f, 0.12f, 1};
  rim->raycastTarget = false;
  t->imgAdvisor = AddPicture(f, "imgAdvisor", {12, 25}, {100, 100});
  // 272 wide, from 124 to 396: clear of the advisor on the left and of the target picture, which
  // starts at 404.
  t->text = AddLabel(f, "text", {124, 12}, {kTooltip.x - 124 - 84, kTooltip.y - 24}, 17);
  t->text->alignment = eui::TextAlignment::MiddleLeft;
  t->imgTarget = AddPicture(f, "imgTarget", {kTooltip.x - 76, (kTooltip.y - 64) / 2}, {64, 64});
  auto* close = AddButton(f, "btnClose", {kTooltip.x - 30, 4}, {26, 26}, "x");
  close->onClick.AddListener([t] { t->Close(); });
  // The arrows sit outside the box and touch its edge or corner: the left one is at x = -28 and y
  // = (150 - 28) / 2 = 61.
  const float w = kTooltip.x, h = kTooltip.y, a = kArrow;
  const std::tuple<eui::Image**, TooltipArrow, glm::vec2> arrows[] = {
      {&t->imgLeft, TooltipArrow::Left, {-a, (h - a) / 2}},
      {&t->imgRight, TooltipArrow::Right, {w, (h - a) / 2}},
      {&t->imgTop, TooltipArrow::Top, {(w - a) / 2, -a}},
      {&t->imgDown, TooltipArrow::Bottom, {(w - a) / 2, h}},
      {&t->imgTopLeft, TooltipArrow::TopLeft, {-a, -a}},
      {&t->imgTopRight, TooltipArrow::TopRight, {w, -a}},
      {&t->imgBottomLeft, TooltipArrow::BottomLeft, {-a, h}},
      {&t->imgBottomRight, TooltipArrow::BottomRight, {w, h}}};
  for (auto [field, arrow, at] : arrows) {
    *field = AddPicture(f, ("img" + std::string(ToString(arrow))).c_str(), at, {a, a});
    (*field)->sprite = ArrowSprite(arrow);
    (*field)->gameObject().SetActive(false);
  }
  // Hides the box alone; the holder carrying this component stays active.
  f.SetActive(false);
  return t;
}

// The part common to all Show variants: contents, arrow, blocker and waiting time. Position and
// the start of the countdown are left to the caller.
void UITooltip2D::Init(const std::string& sprite, const std::string& message, TooltipArrow arrow,
                       const std::string& target, float timeToDisplay, bool blockBackground) {
  imgAdvisor->sprite = sprite;
  text->text = message;
  imgTarget->sprite = target;
  _timeToWait = timeToDisplay;
  backgroundObj->gameObject().SetActive(blockBackground);
  const std::pair<TooltipArrow, eui::Image*> arrows[] = {{TooltipArrow::Left, imgLeft},
                                                         {TooltipArrow::Top, imgTop},
                                                         {TooltipArrow::Right, imgRight},
                                                         {TooltipArrow::Bottom, imgDown},
                                                         {TooltipArrow::TopLeft, imgTopLeft},
                                                         {TooltipArrow::TopRight, imgTopRight},
                                                         {TooltipArrow::BottomLeft, imgBottomLeft},
                                                         {TooltipArrow::BottomRight, imgBottomRight}};
  // At most one arrow remains visible, and the arrow of an earlier message is switched off by the
  // same loop.
  for (auto [kind, image] : arrows) image->gameObject().SetActive(kind == arrow);
  // An empty name hides the picture, so nothing from the previous message shows through.
  imgTarget->gameObject().SetActive(!target.empty());
  imgAdvisor->gameObject().SetActive(!sprite.empty());
  rectTransform->gameObject().SetActive(true);
}

// Returns the lower left corner of a box of size w beside an element of size r centred at c, with
// y up. The position names where the element lies as seen from the box: for UpRight the box goes
// to the left of it and below.
glm::vec2 UITooltip2D::Place(AdvisorScreenPosEnum screenPos, glm::vec2 c, glm::vec2 w, glm::vec2 r) {
  const float m = kMargin;
  switch (screenPos) {
    case AdvisorScreenPosEnum::Center:
      return {c.x - w.x / 2, c.y - w.y / 2};
    case AdvisorScreenPosEnum::UpRight:
      return {c.x - w.x - r.x / 2 - m, c.y - w.y - r.y / 2 - m};
    case AdvisorScreenPosEnum::UpLeft:
      return {c.x + r.x / 2 + m, c.y - w.y - r.y / 2 - m};
    case AdvisorScreenPosEnum::Left:
      // The box starts one margin past the element's right edge and is centred on its height: for
      // c.y = 400 and a height of 150 its lower edge is at 325.
      return {c.x + r.x / 2 + m, c.y - w.y / 2};
    case AdvisorScreenPosEnum::Right:
      return {c.x - w.x - r.x / 2 - m, c.y - w.y / 2};
    case AdvisorScreenPosEnum::DownRight:
      return {c.x - w.x - r.x / 2 - m, c.y + r.y / 2 + m};
    case AdvisorScreenPosEnum::DownLeft:
      return {c.x + r.x / 2 + m, c.y + r.y / 2 + m};
    case AdvisorScreenPosEnum::CenterUp:
      return {c.x - w.x / 2, c.y - w.y - r.y / 2 - m};
    case AdvisorScreenPosEnum::CenterDown:
      return {c.x - w.x / 2, c.y + r.y / 2 + m};
  }
  // A value outside the cases puts the corner on the centre itself.
  return c;
}

// A lower edge at 100 with a height of 150 becomes 720 - 100 - 150 = 470 from the top.
void UITooltip2D::SetPosition(glm::vec2 lowerLeft) {
  // The model's rectangles count from the top left.
  rectTransform->anchoredPosition = {lowerLeft.x, kLayout.y - lowerLeft.y - rectTransform->size.y};
}

// The exact reverse of SetPosition, so a position set there reads back unchanged.
glm::vec2 UITooltip2D::position() const {
  return {rectTransform->anchoredPosition.x,
          kLayout.y - rectTransform->anchoredPosition.y - rectTransform->size.y};
}

void UITooltip2D::PlaceAround(AdvisorScreenPosEnum screenPos, const eui::Rect& r) {
  // Screen pixels to layout units, y up.
  const float scale = static_cast<float>(engine::Screen::height()) / kLayout.y;
  // Only the height sets the scale: 1440 pixels give 2. A height of zero falls back to 1, which
  // avoids dividing by zero.
  const float s = scale > 0 ? scale : 1;
  // At scale 2 a rectangle at {200, 100} sized 80 by 40 has its centre at x = 240 / 2 = 120 and y
  // = 720 - 120 / 2 = 660.
  const glm::vec2 centre{(r.x + r.width / 2) / s, kLayout.y - (r.y + r.height / 2) / s};
  SetPosition(Place(screenPos, centre, rectTransform->size, {r.width / s, r.height / s}));
}

void UITooltip2D::Show(const std::string& sprite, const std::string& message, AdvisorScreenPosEnum screenPos,
                       TooltipArrow arrow, const std::string& target, float timeToDisplay,
                       bool blockBackground) {
  Init(sprite, message, arrow, target, timeToDisplay, blockBackground);
  // No element is given, so the invisible rectangle in the middle serves as one.
  PlaceAround(screenPos, backgroundRect->screenRect());
  // Despite its name the flag only tells Update to count down: with a time of 0 the box is on
  // screen while the flag is false.
  _isVisible = timeToDisplay > 0;
}

void UITooltip2D::Show(const std::string& sprite, const std::string& message, AdvisorScreenPosEnum screenPos,
                       TooltipArrow arrow, const eui::Widget& destRect, const std::string& target,
                       float timeToDisplay, bool blockBackground) {
  Init(sprite, message, arrow, target, timeToDisplay, blockBackground);
  // Reads the element's rectangle once; the box does not follow if the element moves later.
  PlaceAround(screenPos, destRect.screenRect());
  _isVisible = timeToDisplay > 0;
}

void UITooltip2D::Show(const std::string& sprite, const std::string& message, TooltipArrow arrow,
                       glm::vec2 destPos, const std::string& target, float timeToDisplay,
                       bool blockBackground) {
  Init(sprite, message, arrow, target, timeToDisplay, blockBackground);
  // Taken as the lower left corner in layout units with y up, without scaling or margin.
  SetPosition(destPos);
  _isVisible = timeToDisplay > 0;
}

// Serves the button and the countdown alike. The blocker must go too, or it would stay active with
// no box to close.
void UITooltip2D::Close() {
  _isVisible = false;
  rectTransform->gameObject().SetActive(false);
  backgroundObj->gameObject().SetActive(false);
}

void UITooltip2D::Update() {
  if (!_isVisible) return;
  // A time of 3 with frames of 0.5 closes the box on the sixth update.
  _timeToWait -= engine::Time::deltaTime();
  if (_timeToWait <= 0) Close();
}

// ---- 3D ----

UITooltip3D* UITooltip3D::Create(engine::GameObject& canvas) {
  RegisterAdvisorPictures();
  auto* face = Add<eui::Image>(canvas, "UITooltip3D", {0, 0}, {150, 80});
  face->color = {0.12f, 0.1f, 0.07f, 0.9f};
  face->pivot = {0.5f, 1};
  // The pointer passes through the box to whatever is behind it.
  face->raycastTarget = false;
  engine::GameObject& o = face->gameObject();
  auto* t = o.AddComponent<UITooltip3D>();
  // Show fetches this component to position the box, so it must be on the same object.
  o.AddComponent<eui::WorldAnchor>();
  t->imgAdvisor = AddPicture(o, "imgAdvisor", {6, 6}, {68, 68});
  t->imgTarget = AddPicture(o, "imgTarget", {78, 10}, {60, 60});
  t->text = AddLabel(o, "text", {0, 0}, {0, 0}, 14);
  o.SetActive(false);
  return t;
}

// Has no countdown: the box stays until Close or until another Show refills it.
void UITooltip3D::Show(const std::string& advisor, const std::string& target, const glm::vec3& position) {
  imgAdvisor->sprite = advisor;
  imgTarget->sprite = target;
  imgAdvisor->gameObject().SetActive(!advisor.empty());
  imgTarget->gameObject().SetActive(!target.empty());
  auto* anchor = GetComponent<eui::WorldAnchor>();
  anchor->SetWorldPosition(position);
  anchor->SetScreenOffset({0, -10});
  gameObject().SetActive(true);
  // Called after the position and offset are set, so the box is placed for the new point right
  // away.
  anchor->Place();
}

void UITooltip3D::Close() { gameObject().SetActive(false); }

}  // namespace tarnwick::shared::ui
