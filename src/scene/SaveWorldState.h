#pragma once
// What a saved game takes from the world scene besides the model's records, and gives back: the
// camera's place and the first-time flags the world and its selection hold. Reached with
// SaveStateOf.
#include <memory>
#include <optional>

#include <glm/vec3.hpp>

namespace tarnwick::shared::hex {
class HexWorld;
}

namespace tarnwick::vardo {

class HexWorld;
struct WorldSelection;

struct SaveWorldState {
  virtual ~SaveWorldState() = default;
  // Expires when the scene destroys the world.
  virtual std::weak_ptr<void> Life() const = 0;
  // The world's hexes, islands and parameters.
  virtual shared::hex::HexWorld& Map() = 0;
  virtual const shared::hex::HexWorld& Map() const = 0;
  // Where the camera's object stands; none without one.
  virtual std::optional<glm::vec3> CameraPosition() const = 0;
  // The first-time flags: the selection's, the first city's and the first spy's.
  virtual WorldSelection& Selection() = 0;
  virtual bool& FirstCityConstructed() = 0;
  virtual bool& FirstSpyCreated() = 0;
};

SaveWorldState& SaveStateOf(HexWorld& world);
const SaveWorldState& SaveStateOf(const HexWorld& world);

}  // namespace tarnwick::vardo
