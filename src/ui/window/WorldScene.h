#pragma once
// The world scene as the window shows it: the map camera, the world controller with the
// templates and generated art it builds islands from, and the loading display over it all.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/Physics.h"
#include "engine/Scene.h"
#include "render/TreeCreator.h"
#include "scene/CameraHelper.h"
#include "scene/WorldBuilder.h"
#include "ui/ProgressLoading.h"

namespace tarnwick::vardo {
class HexWorld;
}

namespace tarnwick::vardo::window {

// Object templates live in a scene of their own that never runs frames, so they are never
// started or drawn; it must outlive the scenes that copy them and be made before them.
struct WorldTemplates : IconAtlas {
  engine::Scene scene;
  engine::GameObject* island = nullptr;
  engine::GameObject* ocean = nullptr;
  engine::GameObject* forest = nullptr;
  engine::GameObject* jungle = nullptr;
  engine::GameObject* mountain = nullptr;
  engine::GameObject* river = nullptr;
  engine::GameObject* loading = nullptr;
  engine::GameObject* selector = nullptr;
  // The piece the coast-piece builder lines each coast edge of a water hex with.
  engine::GameObject* coast = nullptr;
  std::shared_ptr<engine::Material> terrain;
  std::vector<std::shared_ptr<engine::Texture2D>> forests, jungles;
  std::shared_ptr<engine::Texture2D> mountainHeight, hillHeight;
  // The clouds of the fog's cloud styles.
  std::shared_ptr<engine::Texture2D> fogClouds;
  // The resource overlay's material and the places of its sprites in the icon atlas.
  std::shared_ptr<engine::Material> resourceIcons;
  std::map<std::string, shared::hex::generator::Rect, std::less<>> resourceIconPlaces;
  shared::hex::generator::Rect Place(const shared::game::Sprite& sprite) const override;

  // extent: the world's width on the plane, which sets how often the sea texture repeats;
  // screenWidth: the loading bar's pictures span the screen, as the bar fits them unstretched.
  WorldTemplates(float extent, int screenWidth);
};

struct WorldSceneObjects {
  engine::Camera* camera = nullptr;
  CameraHelper* cameraHelper = nullptr;
  // The world scene, for the program that runs it; the interface reaches it through its parts.
  HexWorld* world = nullptr;
};

// The world's width on the plane for a world of this many cells a side.
float WorldExtentOfCells(int cells);

// Fills the (current) scene; the world starts building on the first frame. Session().worldParam
// gives the world; a seed makes it again.
WorldSceneObjects BuildWorldScene(engine::Scene& scene, const WorldTemplates& templates,
                                  std::optional<uint32_t> seed = std::nullopt);

}  // namespace tarnwick::vardo::window
