/*
 * Builds a hidden panel holding a shadowed text and a ring drawn in code, then turns the ring by a
 * little on each Update. Create wires the parts together, and the caller sets the text and
 * activates the object when there is something to wait for.
 */
#include "ui/WaitingHelper.h"

#include <cmath>

#include "engine/Time.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using namespace build;

std::shared_ptr<engine::Texture2D> WaitingHelper::MakeSpinnerTexture(int size) {
  auto texture = std::make_shared<engine::Texture2D>(size, size);
  // The centre lies between pixels for even sizes: 64 gives 31.5, with the ring running from
  // radius 18.9 to 31.5.
  const float c = (static_cast<float>(size) - 1) / 2, outer = c, inner = c * 0.6f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = static_cast<float>(x) - c, dy = static_cast<float>(y) - c;
      const float r = std::sqrt(dx * dx + dy * dy);
      // The ring fades around its turn and leaves a quarter open.
      const float turn = (std::atan2(dy, dx) + 3.14159265f) / (2 * 3.14159265f);
      const bool on = r <= outer && r >= inner && turn > 0.25f;
      // Opacity climbs from 80 just past the gap to 255 at the end of the turn; halfway, at 0.625,
      // it is 167.
      const auto a = static_cast<uint8_t>(on ? 80 + 175 * (turn - 0.25f) / 0.75f : 0);
      texture->SetPixel32(x, y, {255, 226, 140, a});
    }
  texture->Apply();
  return texture;
}

WaitingHelper* WaitingHelper::Create(engine::GameObject& canvas) {
  auto* root = Add<eui::Panel>(canvas, "Waiting", {440, 610}, {400, 64});
  root->raycastTarget = false;
  engine::GameObject& object = root->gameObject();
  auto* self = object.AddComponent<WaitingHelper>();
  auto* image = Add<eui::Image>(object, "imgWaiting", {32, 32}, {44, 44});
  // A centred pivot makes the picture spin in place instead of swinging about a corner.
  image->pivot = {0.5f, 0.5f};
  image->texture = MakeSpinnerTexture(64);
  image->raycastTarget = false;
  self->imgWaiting = &image->gameObject();
  self->txtWaiting = AddShadowedLabel(object, "txtWaiting", {64, 20}, {326, 30}, 18, &self->txtWaitingShadow);
  object.SetActive(false);
  return self;
}

void WaitingHelper::SetText(const std::string& text) { SetShadowed(txtWaitingShadow, txtWaiting, text); }

// Scaling by the frame time keeps the speed independent of the frame rate: at 45 degrees a second
// a full turn takes eight seconds.
void WaitingHelper::Update() {
  if (rotateImage && imgWaiting)
    imgWaiting->transform().Rotate(_vecRotate, angle * engine::Time::deltaTime());
}

}  // namespace tarnwick::shared::ui
