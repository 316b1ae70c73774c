#pragma once
// Best-first search over the neighbour links with priority = cost so far + hex distance to
// the goal. Ten variants differ in which hexes may be entered, what a step costs and where
// the search stops. Searches run on the main thread and change no game state.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "model/HexData.h"
#include "model/HexPath.h"
#include "model/PriorityQueue.h"

namespace tarnwick::shared::hex::pathfinding {

using PathPtr = HexPath<HexData>::Ptr;

class HexPathFinder {
public:
    // Plain variants: step cost 1, terrain only.
    static PathPtr FindPath(HexData* start, HexData* destination);
    static PathPtr FindLandPath(HexData* start, HexData* destination);
    static PathPtr FindConnectedLandPath(HexData* start, HexData* destination);
    static PathPtr FindWaterPath(HexData* start, HexData* destination);

    // defined in rules/HexPathFinderUnits.cpp: they read the unit's owner, treaties and transports.
    static PathPtr FindLandPath(HexData* start, HexData* destination, game::Unit* unit);
    static std::optional<std::vector<HexData*>> FindLandPathToEnnemyCity(HexData* start, game::City* city,
                                                                         game::Unit* unit);
    static PathPtr FindLandPathToNearestCoast(HexData* start, HexData* destination, game::Unit* unit);
    static PathPtr FindWaterPath(HexData* start, HexData* destination, game::Unit* unit);
    static std::optional<std::vector<HexData*>> FindWaterPathToEnnemyCity(HexData* start, game::City* city,
                                                                          game::Unit* unit);
    static PathPtr FindWaterPathToNearestCoast(HexData* start, HexData* destination, game::Unit* unit);

    // The land path cost of `to`'s biome, divided by its road or railroad ratio; `from` is not read.
    static double land_distance(const HexData* from, const HexData* to);
    // True when a hex of the path is Ocean (a Lake does not count).
    static bool PathTraverseOcean(const PathPtr& path);
    static bool PathTraverseOcean(const HexPath<HexData>& path);
};

namespace detail {

// Reused between searches so the hot loop allocates nothing: nodes live in one growing
// array and closed/open marks carry the search's generation instead of being cleared.
class SearchScratch {
public:
    struct Node {
        HexData* hex;
        int32_t previous;
        double cost;
    };

    void Begin();
    // Slot of a hex in the mark arrays.
    int32_t Slot(const HexData* hex) {
        const HexPoint& p = hex->worldPosition;
        if (p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_) return p.y * width_ + p.x;
        return ExtraSlot(hex);
    }
    bool IsClosed(int32_t slot) const { return closed_[slot] == generation_; }
    void Close(int32_t slot) { closed_[slot] = generation_; }
    // False when an open entry of the hex already costs no more: the new one would come out
    // after it and be dropped, so it is not enqueued at all.
    bool Improves(int32_t slot, double cost) {
        if (open_[slot] == generation_ && best_[slot] <= cost) return false;
        open_[slot] = generation_;
        best_[slot] = cost;
        return true;
    }

    std::vector<Node> nodes;
    PriorityQueue<double, int32_t> queue;

private:
    int32_t ExtraSlot(const HexData* hex);
    void Grow(std::size_t n);

    uint32_t generation_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> closed_;
    std::vector<uint32_t> open_;
    std::vector<double> best_;
    // Hexes outside the world grid (or any hex when there is no world).
    std::unordered_map<const HexData*, int32_t> extra_;
};

SearchScratch& Scratch();

// Rebuilds the found node chain as a path.
PathPtr MakePath(const SearchScratch& scratch, int32_t node);

// The shared search. `enter(n, cost)` says whether neighbour n may be entered and at what
// cost; it is never asked about `start`. Returns the node of the goal, or -1.
template <class Enter>
int32_t Search(HexData* start, HexData* goal, Enter&& enter) {
    SearchScratch& s = Scratch();
    s.Begin();
    if (!start || !goal) return -1;
    s.nodes.push_back({start, -1, 0.0});
    s.Improves(s.Slot(start), 0.0);
    s.queue.Enqueue(0.0, 0);
    const HexPoint goalPos = goal->worldPosition;
    while (!s.queue.IsEmpty()) {
        const int32_t index = s.queue.Dequeue();
        HexData* hex = s.nodes[index].hex;
        const int32_t slot = s.Slot(hex);
        if (s.IsClosed(slot)) continue;
        if (hex == goal) return index;
        s.Close(slot);
        const double costSoFar = s.nodes[index].cost;
        for (HexData* n : hex->neighbors) {
            if (!n) continue;
            const int32_t nSlot = s.Slot(n);
            if (s.IsClosed(nSlot)) continue;  // it would be dropped when it came out
            double stepCost = 0.0;
            if (!enter(n, stepCost)) continue;
            const double total = costSoFar + stepCost;
            if (!s.Improves(nSlot, total)) continue;
            const int32_t nodeIndex = static_cast<int32_t>(s.nodes.size());
            s.nodes.push_back({n, index, total});
            s.queue.Enqueue(total + n->worldPosition.DistanceTo(goalPos), nodeIndex);
        }
    }
    return -1;
}

template <class Enter>
PathPtr FindPathWith(HexData* start, HexData* goal, Enter&& enter) {
    const int32_t node = Search(start, goal, enter);
    if (node < 0) return nullptr;
    return MakePath(Scratch(), node);
}

}  // namespace detail
}  // namespace tarnwick::shared::hex::pathfinding
