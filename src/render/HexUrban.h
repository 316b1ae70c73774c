#pragma once
// Road and railroad tiles drawn over the hexes that carry them.

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "model/GameEnums.h"
#include "model/HexData.h"

namespace tarnwick::vardo {
class UrbanHelper;
}

namespace tarnwick::shared::hex {

// One flat mesh of road or railroad tiles: six vertices per improved hex, whose texture coordinates
// pick the cell of an 8 x 8 atlas given by the hex's connected neighbours. Works on the world of
// HexWorld::instance, which must exist by the first AddUrban.
class HexUrban : public engine::Component {
 public:
  game::UrbanImprovementTypeEnum urbanType = game::UrbanImprovementTypeEnum::None;
  // Refreshes the tiles of the other kinds next to a change; none: they are not refreshed.
  vardo::UrbanHelper* urbanHelper = nullptr;
  // Receives the mesh at first use; none: this object's own holder (added when missing).
  engine::MeshFilter* meshFilter = nullptr;

  // Adds the world hex at (x, y) when it carries an improvement of this kind and is not drawn yet;
  // anything else (off the world, no improvement, another kind, already drawn) is ignored.
  void AddUrban(int x, int y);
  // Removes the hex's block and clears its urban improvement. Throws std::out_of_range when the
  // hex, or a same-kind neighbour to refresh, is not in this mesh; nothing is changed then.
  void RemoveUrban(HexData& hex);
  // Re-picks the atlas cells of the listed hexes; throws std::out_of_range, changing nothing,
  // when one is not in this mesh.
  void UpdateUrban(const std::vector<HexData*>& hexesToUpdate);

  // Bit k set when neighbour k carries an urban improvement of any kind but None.
  static int GetValueFromHexData(const HexData& hex);
  // Lower-left corner of the atlas cell of a mask 0..63; throws std::out_of_range otherwise.
  static glm::vec2 GetUVFromValue(int value);

  const std::shared_ptr<engine::Mesh>& mesh() const { return _mesh; }
  // The hexes in block order: hex i owns vertices 6i..6i+5 and triangle entries 12i..12i+11.
  const std::vector<HexData*>& hexVertices() const { return _hexVertices; }

 private:
  void Init();
  using OtherKinds = std::vector<std::pair<game::UrbanImprovementTypeEnum, std::vector<HexData*>>>;
  static int BlockOf(const std::vector<HexData*>& blocks, const HexData* hex);
  void WriteUVs(std::vector<glm::vec2>& uvs, int block, const HexData& hex) const;
  // Re-picks the cells of same-kind neighbours (blocks in `blocks`) and gathers the others per kind.
  void RefreshNeighbours(const HexData& hex, const std::vector<HexData*>& blocks, std::vector<glm::vec2>& uvs,
                         OtherKinds& others) const;
  void NotifyOthers(const OtherKinds& others);

  float _tile_s = 0;
  float _tile_w = 0;
  float _tile_w_med = 0;
  float _tile_s_med = 0;
  static constexpr float _fullUV = 0.125f;
  static constexpr float _halfUV = 0.0625f;
  static constexpr float _qutUV = 0.03125f;
  static constexpr float _height = 0.2f;
  glm::vec2 _uv[6]{};
  bool _initialised = false;
  std::shared_ptr<engine::Mesh> _mesh;
  std::vector<std::vector<HexData*>> _hexes;  // [x][y]
  std::vector<HexData*> _hexVertices;
};

}  // namespace tarnwick::shared::hex
