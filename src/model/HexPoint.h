#pragma once
// Hex coordinates (offset and cube), neighbours, distances and their text form.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace tarnwick::shared::hex {

class HexData;

// Odd-row offset position with its cube coordinates cached for cheap distances.
struct HexPoint {
  struct iVector3 {
    int32_t x = 0, y = 0, z = 0;
    iVector3() = default;
    iVector3(int32_t x_, int32_t y_, int32_t z_) : x(x_), y(y_), z(z_) {}
  };

  iVector3 cube;
  int32_t x = 0;
  int32_t y = 0;

  // Bound of a coordinate read from text: far beyond any world, small enough that cube coordinates
  // and distances never overflow.
  static constexpr int32_t kMaxCoordinate = 1 << 20;

  HexPoint() = default;
  HexPoint(int32_t x_, int32_t y_) : x(x_), y(y_) { RecalculateVector3(); }

  // x and y may be assigned directly; cube is stale until this runs.
  void RecalculateVector3();

  bool IsEqualTo(const HexPoint& o) const { return x == o.x && y == o.y; }
  bool operator==(const HexPoint& o) const { return IsEqualTo(o); }
  bool operator!=(const HexPoint& o) const { return !IsEqualTo(o); }
  int32_t GetHashCode() const {
    return static_cast<int32_t>(static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u);
  }

  // Neighbour steps between the two stored cube positions.
  int DistanceTo(const HexPoint& o) const { return CubeDistance(cube, o.cube); }

  // "col;row", the form of a hex position in network records.
  std::string ToSimpleString() const;
  // "X: col / Y: row", for display and logs.
  std::string ToString() const;
  // Reads "col;row"; nothing when the text is not two decimal integers within kMaxCoordinate.
  static std::optional<HexPoint> FromSimpleString(std::string_view text);

  static int CubeDistance(const iVector3& a, const iVector3& b);
};

// (column, row, 0), the explicit conversion of a point to a vector.
inline glm::vec3 ToVector3(const HexPoint& p) {
  return {static_cast<float>(p.x), static_cast<float>(p.y), 0.0f};
}

// The hex a corner belongs to, as a list of none or one: corners are never shared, and a map has
// tens of thousands of them, so the entry is kept in line instead of in a heap block of its own.
class VertexParents {
 public:
  VertexParents() = default;
  explicit VertexParents(HexData* parent) : one_(parent) {}
  bool empty() const { return one_ == nullptr; }
  std::size_t size() const { return one_ ? 1 : 0; }
  HexData* front() const { return one_; }
  HexData* operator[](std::size_t) const { return one_; }
  HexData* const* begin() const { return &one_; }
  HexData* const* end() const { return &one_ + size(); }

 private:
  HexData* one_ = nullptr;
};

// A corner of one hex record; corners are never shared between hexes.
class HexVertex {
 public:
  HexVertex() = default;  // an unbuilt slot of HexCorners
  HexVertex(glm::vec3 position, HexData* parent);

  std::vector<HexVertex*> connectedVertices;
  VertexParents parents;
  glm::vec3 position{0.0f};  // each coordinate reduced to 2 decimals
  HexVertex* nextInside = nullptr;
  HexVertex* nextOutside = nullptr;

  bool IsEqualTo(const HexVertex& o) const { return position == o.position; }
};

// The 6 or 7 corners of one hex, held in the record itself: a load makes tens of thousands of hex
// records, and a heap block per corner made the allocator the island workers' busiest part. Read
// as a list of corner pointers, null until built; a corner keeps its address while its record lives.
class HexCorners {
 public:
  static constexpr std::size_t kMost = 7;

  explicit HexCorners(std::size_t count) : count_(static_cast<uint8_t>(count < kMost ? count : kMost)) {}
  HexCorners(const HexCorners&) = delete;
  HexCorners& operator=(const HexCorners&) = delete;
  ~HexCorners() {
    for (std::size_t k = 0; k < count_; ++k)
      if (Built(k)) std::destroy_at(&slots_[k].vertex);
  }

  std::size_t size() const { return count_; }
  HexVertex* operator[](std::size_t k) { return Built(k) ? &slots_[k].vertex : nullptr; }
  const HexVertex* operator[](std::size_t k) const { return Built(k) ? &slots_[k].vertex : nullptr; }
  // Corner k made afresh (unlinked) at `position`, owned by `parent`; nothing past size().
  HexVertex* Make(std::size_t k, glm::vec3 position, HexData* parent) {
    if (k >= count_) return nullptr;
    if (Built(k)) {
      slots_[k].vertex = HexVertex(position, parent);
    } else {
      std::construct_at(&slots_[k].vertex, position, parent);
      built_ = static_cast<uint8_t>(built_ | 1u << k);
    }
    return &slots_[k].vertex;
  }

  template <class Corners, class Pointer>
  class Iterator {
   public:
    Iterator(Corners* corners, std::size_t k) : corners_(corners), k_(k) {}
    Pointer operator*() const { return (*corners_)[k_]; }
    Iterator& operator++() {
      ++k_;
      return *this;
    }
    bool operator==(const Iterator& o) const { return k_ == o.k_; }

   private:
    Corners* corners_;
    std::size_t k_;
  };
  Iterator<HexCorners, HexVertex*> begin() { return {this, 0}; }
  Iterator<HexCorners, HexVertex*> end() { return {this, count_}; }
  Iterator<const HexCorners, const HexVertex*> begin() const { return {this, 0}; }
  Iterator<const HexCorners, const HexVertex*> end() const { return {this, count_}; }

 private:
  bool Built(std::size_t k) const { return k < count_ && (built_ >> k & 1u) != 0; }

  // A slot is left unmade until its corner is: a record's corners are most of its size and are
  // made in a later pass, so a new record writes only its first lines.
  union Slot {
    Slot() {}
    ~Slot() {}
    HexVertex vertex;
  };
  uint8_t count_;
  uint8_t built_ = 0;
  std::array<Slot, kMost> slots_;
};

}  // namespace tarnwick::shared::hex
