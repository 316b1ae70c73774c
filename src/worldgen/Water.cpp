/*
 * Turns the coast loops of the maps into white strokes on a square mask texture, and works out how
 * far the map camera may move. Foam takes two steps: the loops are copied out as plain world
 * positions, then successive positions are joined by curves, so drawing never touches a map.
 * DrawFoam does this on the calling thread and FoamPainter on one worker fed through a locked
 * queue, both with the same helpers. For the painter, each Add must come before Finish, which lets
 * the queue run empty and joins the worker. The camera functions share no state with the foam.
 */
#include "worldgen/Water.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Saturating.h"
#include "model/HexWorld.h"
#include "worldgen/Curves.h"
#include "worldgen/HexMap.h"

namespace tarnwick::shared::hex {

namespace {
int Trunc(float v) { return engine::SaturatingTrunc(v); }
}  // namespace

int FoamPixel(int x, int worldHexCount) {
  if (worldHexCount <= 0) return 0;
  const float f = worldHexCount == 96 ? 0.66f : 0.0f;
  // The division is whole: for 96 hexes it gives 10, so column 95 lands on trunc(62.7) + 950 =
  // 1012, while for 64 hexes it gives 16 and f adds nothing.
  return static_cast<int>(f * static_cast<float>(x)) + x * (kFoamMaskSize / worldHexCount);
}

glm::vec2 FoamPoint(const HexPoint& p, int worldHexWidth, int worldHexHeight) {
  return {static_cast<float>(FoamPixel(p.x, worldHexWidth) + 4),
          static_cast<float>(FoamPixel(p.y, worldHexHeight) + 4)};
}

namespace {

void AppendLoops(const HexMap& map, std::vector<std::vector<HexPoint>>& loops) {
  for (const auto& loop : map.lstBorders) {
    std::vector<HexPoint>& out = loops.emplace_back();
    out.reserve(loop.size());
    // A missing hex keeps its slot, so DrawLoops leaves a gap there instead of joining the hexes
    // on either side of it.
    for (const HexData* h : loop) out.push_back(h ? h->worldPosition : kMissingHex);
  }
}

}  // namespace

std::vector<std::vector<HexPoint>> FoamLoops(const std::vector<HexMap*>& maps) {
  std::vector<std::vector<HexPoint>> loops;
  for (const HexMap* map : maps)
    if (map) AppendLoops(*map, loops);
  return loops;
}

namespace {

void DrawLoops(geom::PixelCanvas& mask, const std::vector<std::vector<HexPoint>>& loops, int worldHexWidth,
               int worldHexHeight) {
  for (const auto& loop : loops) {
    for (size_t i = 0; i < loop.size(); ++i) {
      const HexPoint& a = loop[i];
      // The remainder joins the last hex back to the first. An empty loop never gets here, so
      // there is no division by zero.
      const HexPoint& b = loop[(i + 1) % loop.size()];
      if (a == kMissingHex || b == kMissingHex) continue;
      const glm::vec2 p0 = FoamPoint(a, worldHexWidth, worldHexHeight);
      const glm::vec2 p3 = FoamPoint(b, worldHexWidth, worldHexHeight);
      const float sx = p3.x > p0.x ? 1.0f : -1.0f;
      const float sy = p3.y > p0.y ? 1.0f : -1.0f;
      // From (4, 4) to (20, 20) the control points are (6, 22) and (18, 18). Equal coordinates
      // count as a step of -1.
      const glm::vec2 c1{p0.x + 2.0f * sx, p3.y + 2.0f * sy};
      const glm::vec2 c2{p3.x - 2.0f * sx, p3.y - 2.0f * sy};
      geom::Bezier::DrawBezier(3, mask, p0, c1, c2, p3, engine::Color::white(), 16);
    }
  }
}

geom::PixelCanvas ClearMask() {
  return geom::PixelCanvas(kFoamMaskSize, kFoamMaskSize, engine::Color32::From(engine::Color::clear()));
}

std::shared_ptr<engine::Texture2D> MaskTexture(geom::PixelCanvas&& canvas) {
  auto mask =
      std::make_shared<engine::Texture2D>(canvas.width, canvas.height, std::move(canvas.pixels), "ShoreGray");
  mask->Apply();
  return mask;
}

}  // namespace

std::shared_ptr<engine::Texture2D> DrawFoam(const std::vector<std::vector<HexPoint>>& loops,
                                            int worldHexWidth, int worldHexHeight) {
  geom::PixelCanvas mask = ClearMask();
  DrawLoops(mask, loops, worldHexWidth, worldHexHeight);
  return MaskTexture(std::move(mask));
}

// The worker may enter Work before this constructor returns. It can do so because worker_ is
// declared last in the class, so the mutex, the queue, the flag and the sizes already exist; keep
// it last.
FoamPainter::FoamPainter(int worldHexWidth, int worldHexHeight)
    : width_(worldHexWidth), height_(worldHexHeight), worker_([this] { Work(); }) {}

// Without a Finish before it, this still waits until the queued loops are drawn; after Finish
// there is nothing left to join.
FoamPainter::~FoamPainter() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void FoamPainter::Add(const HexMap& map) {
  std::vector<std::vector<HexPoint>> loops;
  AppendLoops(map, loops);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(loops));
  }
  wake_.notify_all();
}

void FoamPainter::Work() {
  geom::PixelCanvas mask = ClearMask();
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return finishing_ || !queue_.empty(); });
    // The queue is tested, not finishing_, so loops still waiting when the end is announced are
    // drawn first.
    if (queue_.empty()) break;
    const auto loops = std::move(queue_.front());
    queue_.pop_front();
    // The canvas belongs to this thread alone, so Add can queue more loops while a stroke is being
    // drawn.
    lock.unlock();
    DrawLoops(mask, loops, width_, height_);
    lock.lock();
  }
  mask_ = MaskTexture(std::move(mask));
}

std::shared_ptr<engine::Texture2D> FoamPainter::Finish() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  // The join puts the worker's write of mask_ before this read, so no lock is needed. A second
  // call returns the same texture.
  return mask_;
}

std::shared_ptr<engine::Texture2D> GenerateMapFoam(const std::vector<HexMap*>& maps, int worldHexWidth,
                                                   int worldHexHeight) {
  return DrawFoam(FoamLoops(maps), worldHexWidth, worldHexHeight);
}

void SetMinMaxCamera(const HexWorld& world, CameraBounds& bounds) {
  bounds.maxX = world._tile_w * static_cast<float>(world.worldHexWidth());
  bounds.maxZ = world._tile_h + world._tile_h_75 * static_cast<float>(world.worldHexHeight() - 1);
}

CameraBounds UpdateCameraMinMax(const HexWorld& world, float cameraHeight, float screenWidth,
                                float screenHeight, const ExploredArea& e) {
  const float y = cameraHeight;
  const float q = screenHeight / screenWidth;
  // Columns get 4 hexes of slack on each side, held within the world; rows get none.
  float c = e.maxX + 4.0f;
  const float last = static_cast<float>(world.worldHexWidth() - 1);
  if (c > last) c = last;
  const float lo = std::max(e.minX - 4.0f, 0.0f);
  const glm::vec3 A = world.HexToPixel3(Trunc(lo), Trunc(e.minY));
  const glm::vec3 B = world.HexToPixel3(Trunc(c), Trunc(e.maxY));
  const float d = y / 0.81915206f;
  const float a = (y / 0.42261824f - d) * q * 0.5f;
  CameraBounds b;
  b.minX = A.x + a;
  b.maxX = B.x - a;
  if (b.minX > b.maxX) {
    // The margins have crossed, so x is pinned to the middle explored column: for columns 10 to
    // 13, k is 1 and the column is 11.
    const int k = Trunc(e.maxX - e.minX) / 2;
    b.minX = b.maxX = world.HexToPixel3(Trunc(e.minX + static_cast<float>(k)), Trunc(e.minY)).x;
  }
  b.minZ = A.z - d;
  b.maxZ = B.z - d;
  // Both ends moved by the same d, so they cross only when B.z was already below A.z.
  if (b.minZ > b.maxZ) {
    const int k = Trunc(e.maxY - e.minY) / 2;
    b.minZ = b.maxZ = world.HexToPixel3(Trunc(lo), Trunc(e.minY + static_cast<float>(k))).z - d;
  }
  return b;
}

glm::vec2 WorldExtent(const HexWorld& world) {
  const glm::vec2 last = world.HexToPixel(world.worldHexWidth() - 1, world.worldHexHeight() - 1);
  return {last.x + world._tile_w_med, last.y + world._tile_s};
}

}  // namespace tarnwick::shared::hex
