#include "ui/CityIcons.h"

#include <algorithm>

#include "engine/UILayout.h"

namespace tarnwick::shared::ui {

std::shared_ptr<engine::Texture2D> MakeCityIcon(int sizeStep, int age) {
  constexpr int kSize = 64;
  auto texture = std::make_shared<engine::Texture2D>(kSize, kSize);
  texture->Fill({0, 0, 0, 0});
  const int houses = std::clamp(sizeStep + 1, 1, 4);
  const int wall = 20 + 4 * std::clamp(age, 0, 4);  // rows from the bottom
  // Houses side by side on a common ground, the middle ones taller.
  for (int h = 0; h < houses; ++h) {
    // Houses keep their width: a bigger town is wider, centred.
    const int width = 14;
    const int left = (kSize - houses * (width + 2)) / 2 + h * (width + 2);
    const int height = wall + ((h == houses / 2) ? 6 : 0);
    const int base = 6;
    for (int y = base; y < base + height; ++y)
      for (int x = left; x < left + width; ++x) {
        // Windows are left darker.
        const bool window =
            (y - base) % 6 >= 2 && (y - base) % 6 < 4 && (x - left) % 5 >= 1 && (x - left) % 5 < 3;
        const uint8_t v = window ? 120 : 235;
        texture->SetPixel32(x, y, {v, v, v, 255});
      }
    // A roof over each house.
    for (int r = 0; r <= width / 2; ++r)
      for (int x = left + r; x < left + width - r; ++x)
        texture->SetPixel32(x, base + height + r, {200, 200, 200, 255});
  }
  for (int x = 2; x < kSize - 2; ++x)
    for (int y = 3; y < 6; ++y) texture->SetPixel32(x, y, {150, 150, 150, 255});
  texture->Apply();
  return texture;
}

void RegisterCityIcons(const game::GameData& data) {
  for (const auto& age : data.ages) {
    if (!age) continue;
    for (size_t i = 0; i < age->cities.size(); ++i) {
      const std::string& name = age->cities[i].icon;
      if (!name.empty() && !engine::ui::SpriteRegistry::Contains(name))
        engine::ui::SpriteRegistry::Register(name,
                                             MakeCityIcon(static_cast<int>(i), static_cast<int>(age->age)));
    }
  }
}

}  // namespace tarnwick::shared::ui
