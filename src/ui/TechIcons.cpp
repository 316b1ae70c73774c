/*
 * Draws 32 by 32 icons in memory and hands them to the sprite registry under the icon names found
 * in the game data. RegisterTechnologyIcons gives each outline as a test on a point, Picture runs
 * that test per pixel, and Register stores the result. A technology gets a picture of its own,
 * while units, buildings and improvements share one picture per kind.
 */
#include "ui/TechIcons.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include "engine/UILayout.h"

namespace tarnwick::shared::ui {

namespace {

constexpr int kSize = 32;
using Shape = std::function<bool(float x, float y)>;  // x, y in -1..1, y up

std::shared_ptr<engine::Texture2D> Picture(const Shape& inside, engine::Color32 fill) {
  auto texture = std::make_shared<engine::Texture2D>(kSize, kSize);
  texture->Fill({0, 0, 0, 0});
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Samples at pixel centres: x = 0 gives u = -0.97 and x = 31 gives 0.97, so the outline
      // stays symmetric about 0.
      const float u = (x + 0.5f) / kSize * 2 - 1, v = (y + 0.5f) / kSize * 2 - 1;
      if (!inside(u, v)) continue;
      // A lighter rim shows the shape on any card colour.
      const bool rim = !inside(u * 1.15f, v * 1.15f);
      // Scaling the point by 1.15 tests a shrunken shape: for the disc the rim is the ring between
      // radius 0.78 and 0.89.
      texture->SetPixel32(x, y, rim ? engine::Color32{240, 240, 240, 255} : fill);
    }
  texture->Apply();
  return texture;
}

void Register(const std::string& name, const std::shared_ptr<engine::Texture2D>& picture) {
  if (!name.empty() && !engine::ui::SpriteRegistry::Contains(name))
    engine::ui::SpriteRegistry::Register(name, picture);
}

engine::Color32 CategoryColor(game::TechnologyCategoryEnum c) {
  switch (c) {
    case game::TechnologyCategoryEnum::Health:
      return {70, 180, 90, 255};
    case game::TechnologyCategoryEnum::Army:
      return {200, 70, 60, 255};
    case game::TechnologyCategoryEnum::Money:
      return {220, 180, 50, 255};
    case game::TechnologyCategoryEnum::Culture:
      return {170, 90, 200, 255};
    case game::TechnologyCategoryEnum::Search:
      return {70, 130, 220, 255};
    case game::TechnologyCategoryEnum::Expansion:
      return {220, 130, 60, 255};
  }
  // A value outside the cases above gets grey.
  return {150, 150, 150, 255};
}

}  // namespace

void RegisterTechnologyIcons(const game::GameData& data) {
  const Shape disc = [](float x, float y) { return x * x + y * y < 0.8f; };
  const Shape shield = [](float x, float y) {
    // The half width is 0.75 in the upper part and shrinks below the middle, to 0.75 - 0.54 = 0.21
    // near y = -0.9.
    return y < 0.8f && y > -0.9f && std::abs(x) < 0.75f - (y < 0 ? -y * 0.6f : 0);
  };
  const Shape house = [](float x, float y) {
    return (y < 0.15f && y > -0.85f && std::abs(x) < 0.6f) ||
           (y >= 0.15f && y < 0.85f && std::abs(x) < 0.85f - y);
  };
  const Shape field = [](float x, float y) { return std::abs(x) + std::abs(y) < 0.9f; };
  for (const auto& t : data.technologyTypes)
    if (t) Register(t->icon, Picture(disc, CategoryColor(t->category)));
  const auto unit = Picture(shield, {190, 60, 55, 255});
  for (const auto& u : data.unitTypes)
    if (u) Register(u->icon, unit);
  const auto building = Picture(house, {70, 120, 200, 255});
  for (const auto& b : data.buildingTypes)
    if (b) Register(b->icon, building);
  const auto improvement = Picture(field, {160, 120, 60, 255});
  for (const auto& i : data.terrainImprovements)
    if (i) Register(i->icon, improvement);
}

}  // namespace tarnwick::shared::ui
