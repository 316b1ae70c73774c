/*
 * Draws the loading picture, its percentage text and the progress bar in the immediate-mode pass,
 * from a LoadingDisplay component on the same object. The calls that change progress go through
 * state(), which finds or creates that component on first use and forwards its completion event to
 * this display's listeners. SetUp works out the sizes that stay fixed, and OnGUI places and draws
 * the rest on each pass while the state is shown. The order of Start and the first pass doesn't
 * matter, as either one can run the set-up.
 */
#include "ui/ProgressLoading.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/Saturating.h"
#include "engine/Screen.h"
#include "engine/Time.h"

namespace tarnwick::shared::anim {

using engine::GUI;
using engine::ScaleMode;
using engine::ui::Rect;

namespace {

constexpr double kAnimationFramesPerSecond = 30;

// A missing texture counts as size 0, so the layout can be computed without it.
float WidthOf(const std::shared_ptr<engine::Texture2D>& t) {
  return t ? static_cast<float>(t->width()) : 0.0f;
}
float HeightOf(const std::shared_ptr<engine::Texture2D>& t) {
  return t ? static_cast<float>(t->height()) : 0.0f;
}

}  // namespace

vardo::LoadingDisplay& ProgressLoading::state() {
  if (vardo::LoadingDisplay* bound = link_.display.get()) return *bound;
  // A component already on the object is taken over, so progress recorded before this display
  // bound to it is kept.
  vardo::LoadingDisplay* display = GetComponent<vardo::LoadingDisplay>();
  if (!display) display = gameObject().AddComponent<vardo::LoadingDisplay>();
  link_.display = display;
  // Whoever raises the state's completion, this display's listeners hear it. A copy of the
  // state carries this listener too, so it answers only its own state, and never once gone.
  link_.forwarder = display->ProgressCompleted.AddListener(
      [self = engine::ObjectRef<ProgressLoading>(this)](vardo::LoadingDisplay* sender) {
        ProgressLoading* me = self.get();
        if (me && me->link_.display.get() == sender) me->ProgressCompleted.Invoke(me);
      });
  return *display;
}

// Reads without binding: before state() has run it looks the component up, and it reports 0
// instead of creating one.
float ProgressLoading::percent() const {
  if (const vardo::LoadingDisplay* d = link_.display.get()) return d->percent;
  const vardo::LoadingDisplay* d = GetComponent<vardo::LoadingDisplay>();
  return d ? d->percent : 0.0f;
}

bool ProgressLoading::isActive() const {
  if (const vardo::LoadingDisplay* d = link_.display.get()) return d->shown;
  const vardo::LoadingDisplay* d = GetComponent<vardo::LoadingDisplay>();
  return d && d->shown;
}

void ProgressLoading::Show(std::optional<float> value, const std::string& message) {
  state().Show(value, message);
}

void ProgressLoading::SetPercent(float value, const std::string& message) {
  state().SetPercent(value, message);
}

// Clears the visibility alone; the percentage stays as it was.
void ProgressLoading::Hide() { state().shown = false; }

void ProgressLoading::Start() {
  // Binds even if nobody has called Show yet, so a completion raised directly on the component is
  // forwarded from here on.
  state();
  SetUp();
}

void ProgressLoading::OnDestroy() {
  // The component can outlive this display, so the listener is taken off it; if it has already
  // gone there is nothing to remove.
  if (vardo::LoadingDisplay* d = link_.display.get()) d->ProgressCompleted.RemoveListener(link_.forwarder);
  link_.display = nullptr;
}

// Textures, tile counts and font size are read here, so they must be set before Start or the first
// drawn pass. Changing them later leaves the stored rectangles as they were.
void ProgressLoading::SetUp() {
  link_.setUp = true;
  // Tile counts below 1 are taken as 1, which keeps the divisions below valid. DrawAnimation
  // applies the same rule and must agree with this one.
  const int columns = loadingAnimation1TileX > 0 ? loadingAnimation1TileX : 1;
  const int rows = loadingAnimation1TileY > 0 ? loadingAnimation1TileY : 1;
  _loadingAnimation1TexSize = {1.0f / static_cast<float>(columns), 1.0f / static_cast<float>(rows)};
  const float bw = WidthOf(background), bh = HeightOf(background);
  _backgroundTexCoord.width = bw;
  _backgroundTexCoord.height = bh;
  _backgroundTexSize = {0, 0, bw, bh};
  _texCoord.width = _loadingAnimation1TexSize.x;
  _texCoord.height = _loadingAnimation1TexSize.y;
  const int sheetW = animationPercentage ? animationPercentage->width() : 0;
  const int sheetH = animationPercentage ? animationPercentage->height() : 0;
  _animationPosition = {animationPositionX, animationPositionY, static_cast<float>(sheetW / columns),
                        static_cast<float>(sheetH / rows)};
  // The height centres one line of text on the frame: a frame 100 high with font size 15 puts it
  // 42.5 below the frame's top. DrawAnimation replaces x on each pass because it depends on the
  // text's length.
  _textPosition = {_animationPosition.x + _animationPosition.width * 0.5f,
                   _animationPosition.y + (_animationPosition.height - static_cast<float>(fontSize)) * 0.5f,
                   50.0f, static_cast<float>(fontSize)};
  _textStyle = engine::GuiStyle{fontSize, font, engine::Color::white()};
  // The bar keeps the screen size of the set-up; the animation follows the screen each pass.
  if (progressBarEmpty && progressBarFull) {
    // The first texture present, in the order background, shadow, empty, gives the bar its height.
    const auto& base = progressBarBackground ? progressBarBackground
                                             : (progressBarShadow ? progressBarShadow : progressBarEmpty);
    const float h = HeightOf(base);
    const float sw = static_cast<float>(engine::Screen::width()),
                sh = static_cast<float>(engine::Screen::height());
    // A margin of 20 at the left, right and bottom: on a 1280 by 720 screen a bar 30 high becomes
    // {20, 670, 1240, 30}.
    _progressBarRect = {20.0f, sh - 20.0f - h, sw - 40.0f, h};
  }
}

void ProgressLoading::OnGUI() {
  if (!isActive()) return;
  // An interface pass can come before the first frame has started the display.
  if (!link_.setUp) SetUp();
  const float bw = _backgroundTexSize.width, bh = _backgroundTexSize.height;
  // Centred, with its lower edge 100 above the screen's bottom: a 400 by 200 background on a 1280
  // by 720 screen lands at (440, 420).
  _backgroundTexCoord.x = (static_cast<float>(engine::Screen::width()) - bw) * 0.5f;
  _backgroundTexCoord.y = static_cast<float>(engine::Screen::height()) - bh - 100.0f;
  if (window) {
    GUI::BeginGroup(_backgroundTexCoord);
    GUI::DrawTexture({0, 0, bw, bh}, window, ScaleMode::ScaleToFit);
    // The window's group already carries the offset, so the animation is drawn at its origin;
    // without a window it needs the screen position itself.
    DrawAnimation(0, 0);
    GUI::EndGroup();
  } else {
    DrawAnimation(_backgroundTexCoord.x, _backgroundTexCoord.y);
  }
  if (progressBarEmpty && progressBarFull) DrawBar();
}

void ProgressLoading::DrawAnimation(float x, float y) {
  const float bw = _backgroundTexSize.width, bh = _backgroundTexSize.height;
  GUI::BeginGroup({x, y, bw, bh});
  if (background) GUI::DrawTexture({0, 0, bw, bh}, background);
  const int columns = loadingAnimation1TileX > 0 ? loadingAnimation1TileX : 1;
  const int rows = loadingAnimation1TileY > 0 ? loadingAnimation1TileY : 1;
  const double seconds = clock ? clock() : engine::Time::timeAsDouble();
  // Negative time is raised to 0, as a negative remainder would give a negative column. The 64-bit
  // count keeps long run times from overflowing before the remainder is taken.
  const int64_t frame = static_cast<int64_t>(std::floor(std::max(0.0, seconds) * kAnimationFramesPerSecond));
  const int f = static_cast<int>(frame % (columns * rows));
  const int column = f % columns, row = f / columns;
  const float fw = _loadingAnimation1TexSize.x, fh = _loadingAnimation1TexSize.y;
  _texCoord.x = fw * static_cast<float>(column);
  // Texture coordinates run upward while rows count from the top. On a sheet of 4 columns and 2
  // rows, 0.5 s is frame 15, so f is 7, column 3, row 1, and the corner is (0.75, 0).
  _texCoord.y = 1.0f - fh - fh * static_cast<float>(row);
  if (animationPercentage)
    GUI::DrawTextureWithTexCoords(_animationPosition, animationPercentage, _texCoord, animationTransparent);
  if (drawTextPercent) {
    const std::string text = std::to_string(engine::SaturatingTrunc(percent())) + "%";
    const float length = static_cast<float>(text.size());
    // Estimates the text's width as fontSize per character, then moves right one pixel per
    // character: "45%" at size 15 starts 19.5 left of the frame's centre.
    _textPosition.x = _animationPosition.x + _animationPosition.width * 0.5f -
                      length * static_cast<float>(fontSize) * 0.5f + length;
    // The grey copy sits one pixel right and down and is drawn first, so the white text covers it.
    engine::GuiStyle shadow = _textStyle;
    shadow.textColor = engine::Color(0.5f, 0.5f, 0.5f, 1.0f);
    GUI::Label({_textPosition.x + 1, _textPosition.y + 1, _textPosition.width, _textPosition.height}, text,
               shadow);
    GUI::Label(_textPosition, text, _textStyle);
  }
  GUI::EndGroup();
}

void ProgressLoading::DrawBar() {
  const Rect& bar = _progressBarRect;
  // Drawn from back to front; the optional layers are skipped when unset.
  for (const auto& layer : {progressBarBackground, progressBarShadow, progressBarEmpty})
    if (layer) GUI::DrawTexture(bar, layer, ScaleMode::ScaleToFit, true);
  const float p = percent();
  if (p <= 0) return;
  // The group's width does the filling, while the picture inside keeps the bar's full size and so
  // is cut off, not squeezed. At 25 percent a bar 1240 wide shows 310; above 100 the picture still
  // ends at the bar's width.
  GUI::BeginGroup({bar.x, bar.y, bar.width * p / 100.0f, bar.height});
  GUI::DrawTexture({0, 0, bar.width, bar.height}, progressBarFull, ScaleMode::ScaleToFit, true);
  GUI::EndGroup();
}

}  // namespace tarnwick::shared::anim
