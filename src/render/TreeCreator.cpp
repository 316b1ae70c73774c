/*
 * Builds one mesh holding all the trees of a hex as textured quads. CreateMixedForest clears the
 * occupied ground, prepares the mask and the picture atlas, then places trees at random or on a
 * grid and hands the lists to the object's mesh filter and renderer. The atlas places in rects
 * follow the order of forests, with the shadow last, and the tree loop relies on that. Random
 * placement tests spots with IsInsideMap and PlaceIsFree, which read the state set up by the same
 * call.
 */
#include "render/TreeCreator.h"

#include <cmath>

#include "engine/GameObject.h"
#include "render/TerrainCommon.h"
#include "worldgen/Random.h"

namespace tarnwick::shared::hex::generator {

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr int kAtlasSize = 2048;

struct TreeLists {
  std::vector<glm::vec3> vertices;
  std::vector<glm::vec2> uvs;
  std::vector<int> triangles;

  // Four vertices with the rectangle's corners (min, min), (max, min), (min, max), (max, max).
  int Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d, const Rect& r) {
    const int v = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    uvs.insert(uvs.end(),
               {{r.xMin(), r.yMin()}, {r.xMax(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}});
    return v;
  }
  void Triangle(int a, int b, int c) { triangles.insert(triangles.end(), {a, b, c}); }
};

}  // namespace

std::vector<engine::Color32>& TreeCreator::treeMapColor() {
  static std::vector<engine::Color32> pixels;
  return pixels;
}

// Must agree with the quads CreateMixedForest emits. A single billboard is one quad, while more
// need two each: 3 billboards with a shadow give 4 * 6 + 4 = 28.
int TreeCreator::VerticesPerTree(int nbBillBoards, bool createShadow) {
  const int quads = nbBillBoards == 1 ? 1 : std::max(0, 2 * nbBillBoards);
  return 4 * quads + (createShadow ? 4 : 0);
}

bool TreeCreator::IsInsideMap(float xPos, float zPos) const {
  if (!TreeMap) return false;
  // The ratios are mask pixels per unit, set in CreateMixedForest: a mask 64 pixels high over a
  // depth of 16 gives 4, so a point 2.5 above minZ falls in row 10.
  const int row = engine::SaturatingTrunc(std::fabs((zPos - minZ) * ratioYMap));
  if (row >= TreeMap->height()) return false;
  // A point on the far edge would spill into the next row of the mask: keep it in its own.
  const int column =
      std::min(engine::SaturatingTrunc(std::fabs((xPos - minX) * ratioXMap)), TreeMap->width() - 1);
  const auto& pixels = treeMapColor();
  const long long index = static_cast<long long>(column) + static_cast<long long>(row) * TreeMap->width();
  // The pixels are shared by all builders while the width comes from this builder's mask, so the
  // index is checked against the stored array.
  if (index < 0 || index >= static_cast<long long>(pixels.size())) return false;
  return pixels[static_cast<size_t>(index)].r != 0;
}

bool TreeCreator::PlaceIsFree(float xPos, float zPos) const {
  for (const Rect& r : treePositions)
    if (r.Contains(xPos, zPos)) return false;
  return true;
}

// Shelf packing without gaps; pictures that do not fit keep an empty place.
void TreeCreator::PackPictures() {
  std::vector<std::shared_ptr<engine::Texture2D>> pictures = forests;
  // The shadow goes last so that rects.back() finds it. Without a shadow texture createShadow is
  // switched off, since the back entry would then be a tree's place.
  if (createShadow && shadowTexture)
    pictures.push_back(shadowTexture);
  else
    createShadow = false;
  auto atlas = std::make_shared<engine::Texture2D>(kAtlasSize, kAtlasSize, "TreeAtlas");
  atlas->Fill(engine::Color::clear());
  rects.clear();
  int px = 0, py = 0, shelf = 0;
  for (const auto& picture : pictures) {
    const int w = picture ? picture->width() : 0;
    const int h = picture ? picture->height() : 0;
    // Pictures fill a shelf from left to right, and a new shelf starts above the tallest picture
    // of the last. Two pictures of 1024 by 512 fill the first shelf, and a third starts at (0,
    // 512).
    if (px + w > kAtlasSize) {
      px = 0;
      py += shelf;
      shelf = 0;
    }
    if (w == 0 || h == 0 || px + w > kAtlasSize || py + h > kAtlasSize) {
      // The empty entry keeps rects[m] matched to forests[m] for the pictures after it.
      rects.push_back({});
      continue;
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) atlas->SetPixel32(px + x, py + y, picture->GetPixel32(x, y));
    const float size = static_cast<float>(kAtlasSize);
    rects.push_back({px / size, py / size, w / size, h / size});
    px += w;
    shelf = std::max(shelf, h);
  }
  atlas->Apply();
  forestTexture = atlas;
}

int TreeCreator::CreateMixedForest() {
  treePositions.clear();
  if (TreeMap) {
    if (treeMapColor().empty()) treeMapColor() = TreeMap->pixels32();
    ratioXMap = static_cast<float>(TreeMap->width()) / (maxX - minX);
    ratioYMap = static_cast<float>(TreeMap->height()) / (maxZ - minZ);
  }
  // An atlas that is already set is reused, and rects must then still describe it.
  if (!forestTexture) PackPictures();

  float x = minX;
  float z = minZ;
  // The grid has c columns: 20 trees give c = 4 and so five rows, with steps of a quarter of the
  // extent.
  const int c = nbTrees > 0 ? static_cast<int>(std::sqrt(static_cast<double>(nbTrees))) : 0;
  const float stepX = c > 0 ? (maxX - minX) / static_cast<float>(c) : 0.0f;
  const float stepZ = c > 0 ? (maxZ - minZ) / static_cast<float>(c) : 0.0f;
  const int pictureCount =
      std::min(static_cast<int>(rects.size()) - (createShadow ? 1 : 0), static_cast<int>(forests.size()));
  TreeLists lists;
  // Never started at 0, where the stream would stay.
  utils::Random random(seed % 2147483646u + 1u);

  for (int handled = 0; handled < nbTrees && pictureCount > 0;) {
    // Drawn even when a single billboard leaves it unused; removing the draw would shift the later
    // numbers and change the trees a seed gives.
    const float theta = random.NextFloatRange(0.0f, 360.0f);
    const int m = static_cast<int>(random.NextUIntRange(0, pictureCount - 1));
    const auto& picture = forests[static_cast<size_t>(m)];
    // ratio1 is the picture size that maps to the full width: 128 pixels at ratio1 = 256 and width
    // 4 give a tree 2 wide.
    const float w = (static_cast<float>(picture ? picture->width() : 0) / ratio1) * width;
    const float h = (static_cast<float>(picture ? picture->height() : 0) / ratio1) * height;
    const float f = w * 0.5f;
    bool place = true;
    if (isRandom) {
      bool accepted = false;
      for (int attempt = 0; attempt < detectCollisionRetry && !accepted; ++attempt) {
        x = random.NextFloatRange(minX, maxX);
        z = random.NextFloatRange(minZ, maxZ);
        accepted = (!TreeMap || IsInsideMap(x, z)) && (!detectCollision || PlaceIsFree(x, z));
      }
      // One tree without a spot ends the placement, so a crowded hex gets fewer trees, and a retry
      // count of 0 places none in random mode.
      if (!accepted) break;
      if (detectCollision) {
        // A tree 2 wide with a minimum distance of 0.5 blocks a square reaching 1.5 to each side
        // of its foot. Only the foot of a later tree is tested against it, so pictures may still
        // overlap.
        const float half = w - minDistanceCollision;
        treePositions.push_back(Rect::MinMax(x - half, z - half, x + half, z + half));
      }
    } else if (TreeMap && !IsInsideMap(x, z)) {
      place = false;
    }
    if (place) {
      const Rect& r = rects[static_cast<size_t>(m)];
      if (nbBillBoards == 1) {
        const int v = lists.Quad({x + f, 0, z}, {x - f, 0, z}, {x + f, h, z}, {x - f, h, z}, r);
        lists.Triangle(v, v + 1, v + 2);
        lists.Triangle(v + 2, v + 1, v + 3);
      } else {
        // Quads q and q + nbBillBoards lie half a turn apart, in the same plane with opposite
        // winding, so each billboard has a front on both sides. Two billboards give theta plus 0,
        // 90, 180 and 270 degrees.
        const int quads = 2 * nbBillBoards;
        for (int q = 0; q < quads; ++q) {
          const float a = (theta + static_cast<float>(q) * 360.0f / static_cast<float>(quads)) * kDegToRad;
          const float dx = f * std::cos(a);
          const float dz = f * std::sin(a);
          const int v = lists.Quad({x + dx, 0, z + dz}, {x - dx, 0, z - dz}, {x + dx, h, z + dz},
                                   {x - dx, h, z - dz}, r);
          lists.Triangle(v, v + 1, v + 2);
          lists.Triangle(v + 2, v + 1, v + 3);
        }
      }
      if (createShadow) {
        // The shadow lies flat at height 0 and slants away from the foot: for w = 2 at the origin
        // its corners in x and z are (-1, 0), (1, 0), (-2, 1) and (0, 2).
        const int v =
            lists.Quad({x - f, 0, z}, {x + f, 0, z}, {x - w, 0, z + f}, {x, 0, z + w}, rects.back());
        lists.Triangle(v, v + 2, v + 1);
        lists.Triangle(v + 2, v + 3, v + 1);
      }
    }
    // Grid places rejected by the mask count too, so the grid keeps its spacing and the loop ends
    // after nbTrees places.
    ++handled;
    if (!isRandom) {
      if (handled % c == 0) {
        x = minX;
        z += stepZ;
      } else {
        x += stepX;
      }
    }
  }

  auto mesh = std::make_shared<engine::Mesh>();
  // Taken before the vertices are moved into the mesh, because the normals and the return value
  // still need it.
  const int count = static_cast<int>(lists.vertices.size());
  mesh->SetVertices(std::move(lists.vertices));
  mesh->SetTriangles(std::move(lists.triangles));
  mesh->SetUV(std::move(lists.uvs));
  mesh->SetNormals(std::vector<glm::vec3>(static_cast<size_t>(count), glm::vec3(0.0f, 1.0f, 0.0f)));
  auto* filter = gameObject().GetComponent<engine::MeshFilter>();
  if (!filter) filter = gameObject().AddComponent<engine::MeshFilter>();
  filter->mesh = mesh;
  auto* renderer = gameObject().GetComponent<engine::MeshRenderer>();
  if (!renderer) renderer = gameObject().AddComponent<engine::MeshRenderer>();
  renderer->SetMaterial(material);
  if (material) material->SetMainTexture(forestTexture);
  return count;
}

}  // namespace tarnwick::shared::hex::generator
