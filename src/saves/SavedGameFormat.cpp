/*
 * Turns a SavedGame into text and back, in a local form and a network form that share most of
 * their lines. The two writers put the lines in one fixed order and always write the newest
 * version; the two readers check the version, derive a Layout from it and then call the Reader
 * steps in that same order, so a line added on one side needs its twin on the other. Lines carry
 * no names before the closing record, so position alone gives them meaning. A failed check throws,
 * and the caller gets either a complete SavedGame or an exception.
 */
#include "saves/SavedGameFormat.h"

#include <algorithm>

#include "model/TextCodec.h"
#include "worldgen/IslandLine.h"

namespace tarnwick::saves {

namespace {

// The largest world the game builds: 16 blocks of 8 hexes a side. A larger one would have every
// device that loads the file build a grid no game plays on.
constexpr int kMaxWorldSide = 128;
// Caps both the player count that Head accepts and the length of each player's diplomacy list in
// PlayerBody.
constexpr int kMaxPlayers = 64;

// Which records a file holds, from its form and version.
struct Layout {
  bool network = false;
  bool notificationPosition = true;  // 0.21
  bool tacticals = true;             // 0.22
  bool diplomacyResults = true;      // 0.23
  bool manage = true;                // 0.24
  bool civilization = true;          // 0.25: player field 11 and the abilities lines
  bool tradeRoutes = true;           // 0.26
  bool openBorders = true;           // 0.27
  bool rarity = true;                // 0.28
  bool climate = true;               // 0.29
  bool queue = true;                 // 0.3
  bool customFlag = true;            // 0.31
  bool urban = true;                 // 0.32
  bool difficulty = true;            // 0.33: player field 12 and the carried list in unit field 29
  bool advisors = true;              // 0.34
  bool victory = true;               // 0.35
  bool spies = true;                 // 0.36
  bool hacks = true;                 // 0.38

  // Needs the version and the network flag of the game to be set already, since both decide the
  // result. The flags start as true, which describes the newest version, and an older local file
  // switches some of them off. A local file of 0.3, for example, has queues but no custom-map
  // flag, no spies and no hack values.
  static Layout For(const SavedGame& game) {
    Layout l;
    l.network = game.network;
    const auto at = [&](float v) { return game.AtLeast(v); };
    l.spies = at(0.36f);
    l.hacks = at(0.38f);
    // In the network form just the spies and the hack values depend on the version; returning here
    // leaves the other records switched on.
    if (game.network) return l;
    // A version is compared as the float it reads as; the five-field notification of 0.2 only at 0.2.
    l.notificationPosition = game.version != 0.2f;
    l.tacticals = at(0.22f);
    l.diplomacyResults = at(0.23f);
    l.manage = at(0.24f);
    l.civilization = at(0.25f);
    l.tradeRoutes = at(0.26f);
    l.openBorders = at(0.27f);
    l.rarity = at(0.28f);
    l.climate = at(0.29f);
    l.queue = at(0.3f);
    l.customFlag = at(0.31f);
    l.urban = at(0.32f);
    l.difficulty = at(0.33f);
    l.advisors = at(0.34f);
    l.victory = at(0.35f);
    return l;
  }
};

// The callback may add several fields per item, and nothing marks where an item ends, so the
// reader has to divide the line by the same fixed number of fields. An empty list gives an empty
// line, which Reader::List turns back into no items.
template <class T, class F>
std::string Join(const std::vector<T>& items, F&& each) {
  Fields f;
  for (const T& item : items) each(f, item);
  return f.str();
}

// The hexes (3, 4) and (5, 6) become 3;4;5;6, which Reader::Points takes back in pairs.
std::string PointsLine(const std::vector<HexPoint>& points) {
  return Join(points, [](Fields& f, const HexPoint& p) { f.Int(p.x).Int(p.y); });
}

// Grid lines always hold one cell per hex of the world; missing cells are written empty or 0.
size_t Cells(const SavedGame& g) { return static_cast<size_t>(g.width) * static_cast<size_t>(g.height); }

// A negative cell and a cell past the end of the vector both become an empty field. With a count
// of 3, the cells -1 and 4 give ";4;;". The separator after the last cell is part of the form:
// Reader::Grid expects terminated items, and without it the cell count would not come out right.
std::string GridLine(const std::vector<int8_t>& cells, size_t count) {
  std::string out;
  out.reserve(count * 3);
  for (size_t i = 0; i < count; ++i) {
    if (i < cells.size() && cells[i] >= 0) out += std::to_string(cells[i]);
    out += ';';
  }
  return out;
}

// Writes one character per cell, so the values have to lie between 0 and 9; the fog grid uses 0 to
// 2 and the visibility grid 0 and 1. Missing cells become 0: the cells 1 and 2 with a count of 3
// give "1;2;0;".
std::string FlagGridLine(const std::vector<uint8_t>& cells, size_t count) {
  std::string out;
  out.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    out += static_cast<char>('0' + (i < cells.size() ? cells[i] : 0));
    out += ';';
  }
  return out;
}

std::string Vec3Field(const glm::vec3& c) {
  return FormatFloat(c.x) + "/" + FormatFloat(c.y) + "/" + FormatFloat(c.z);
}

// A record's field on its line; a position takes two columns.
struct LineField {
  // The overloads decide how many columns a value takes, and LineFieldReader must take the same
  // number for the same type. A plain HexPoint fills two columns, while an optional one fills a
  // single column as x/y, or leaves it empty, so that the columns after it do not shift when the
  // point is absent.
  Fields& f;
  void operator()(int v) { f.Int(v); }
  void operator()(float v) { f.Float(v); }
  void operator()(bool v) { f.Bool(v); }
  void operator()(const std::string& v) { f.Add(SanitizeName(v)); }
  void operator()(const HexPoint& p) { f.Int(p.x).Int(p.y); }
  void operator()(const glm::vec3& v) { f.Add(Vec3Field(v)); }
  void operator()(const std::optional<int>& v) { f.OptionalInt(v); }
  void operator()(const std::optional<HexPoint>& p) {
    f.Add(p ? std::to_string(p->x) + "/" + std::to_string(p->y) : "");
  }
  template <class E>
  requires std::is_enum_v<E>
  void operator()(E v) { f.Enum(v); }
  template <class E>
  requires std::is_enum_v<E>
  void operator()(const std::optional<E>& v) { f.Add(v ? ToString(*v) : ""); }
};

// Writes seven lines for every city, even when lists are empty, because Reader::City reads the
// same seven without asking whether a list has items. The management mode comes after the visited
// fields, as the last column of the first line.
void WriteCity(LineWriter& w, const CityRecord& c) {
  Fields f;
  VisitFields(c, [&](const RecordField& field, const auto& value, auto, auto) {
    if (field.onLine()) LineField{f}(value);
  });
  f.Enum(c.manage);
  w.Line(f.str());
  w.Line(PointsLine(c.owned));
  w.Line(PointsLine(c.worked));
  w.Int(static_cast<int64_t>(c.buildings.size()));
  w.Line(Join(c.buildings, [](Fields& g, BuildingTypeEnum b) { g.Enum(b); }));
  // The stored count is written and not the size of the queue, because it may be larger: entries
  // of no kind are counted but have no text of their own.
  w.Int(c.queueCount);
  w.Line(Join(c.queue, [](Fields& g, const CityRecord::QueueEntry& e) {
    g.Add(std::string(ToString(e.type)) + "/" + e.name);
  }));
}

// The visited fields come first, then the number of carried units, the urban improvement and, for
// a carrying unit, one more column with the ids. Fields marked as line tail are skipped in the
// visit because they are placed by hand here.
void WriteUnit(LineWriter& w, const UnitRecord& u) {
  Fields f;
  VisitFields(u, [&](const UnitField& field, const auto& value, auto, auto) {
    if (!field.lineTail()) LineField{f}(value);
  });
  f.Int(static_cast<int64_t>(u.carried.size())).Enum(u.urbanImprovement);
  if (!u.carried.empty()) {
    // The ids share one column, so they need a separator other than that of the line: the units 5
    // and 9 are written as 5/9.
    Fields ids('/');
    for (int id : u.carried) ids.Int(id);
    f.Add(ids.str());
  }
  w.Line(f.str());
}

// The local line leaves out the fields of the network form's own.
std::string PlayerLine(const PlayerRecord& p, bool network) {
  Fields f;
  VisitFields(p, [&](const RecordField& field, const auto& value, auto, auto) {
    // The tail fields are included here, so the civilization and the difficulty follow in visiting
    // order. Fields flagged for the network line are dropped from the local form, which is why the
    // two readers expect 12 and 16 columns.
    if ((field.onLine() || field.lineTail()) && (network || (field.use & kNetworkLine) == 0)) LineField{f}(value);
  });
  return f.str();
}

// The player block after its player line (and visibility line), the same in both forms.
void WritePlayerBody(LineWriter& w, const PlayerRecord& p) {
  // The line of abilities exists only when the count is above 0, and the reader skips it under the
  // same condition. The diplomacy, relations and technology lines that follow have no count and
  // are written even when empty.
  w.Int(static_cast<int64_t>(p.abilities.size()));
  if (!p.abilities.empty())
    w.Line(
        Join(p.abilities, [](Fields& f, const CivilizationAbility& a) { f.Enum(a.ability).Int(a.value); }));
  w.Line(Join(p.diplomacy, [](Fields& f, DiplomacyTypeEnum d) { f.Enum(d); }));
  w.Line(Join(p.diplomacyResults, [](Fields& f, const DiplomacyResultRecord& r) {
    f.Int(r.lastCommunication).Bool(r.lastResult).Bool(r.openBorders);
  }));
  w.Line(Join(p.technologies, [](Fields& f, TechnologyTypeEnum t) { f.Enum(t); }));
  w.Int(static_cast<int64_t>(p.cities.size()));
  for (const CityRecord& c : p.cities) WriteCity(w, c);
  w.Int(static_cast<int64_t>(p.units.size()));
  for (const UnitRecord& u : p.units) WriteUnit(w, u);
  w.Int(static_cast<int64_t>(p.tacticals.size()));
  for (const TacticalRecord& t : p.tacticals) {
    w.Line(Fields()
               .Enum(t.action)
               .Int(t.constructionCity)
               .Int(t.currentPower)
               .Int(t.targetCity)
               .Int(t.targetPower)
               .Int(t.targetUnit)
               .Int(static_cast<int64_t>(t.units.size()))
               .str());
    // This line is written for a plan without units too, because the reader takes a second line
    // for every plan.
    w.Line(Join(t.units, [](Fields& f, int id) { f.Int(id); }));
  }
  // As with the abilities, a count of 0 has no line after it; writing an empty one would shift all
  // that follows by a line.
  w.Int(static_cast<int64_t>(p.spies.size()));
  if (!p.spies.empty())
    w.Line(Join(p.spies, [](Fields& f, const SpyRecord& s) {
      f.Int(s.cityId).Int(s.level).Int(s.nbTurns).Enum(s.action);
    }));
}

// Shared by both forms. The player count stands here, far ahead of the players themselves, so the
// reader has to remember it until it reaches them.
void WriteHead(LineWriter& w, const SavedGame& g) {
  w.Line(std::to_string(g.width) + ";" + std::to_string(g.height));
  w.Bool(g.useFogOfWar);
  w.Int(g.resourcesAmount);
  for (int p : g.percents) w.Int(p);
  w.Int(g.turnNumber);
  w.Int(static_cast<int64_t>(g.players.size()));
}

void WriteRarityAndIslands(LineWriter& w, const SavedGame& g) {
  // A game without rarities gets an empty line, since this version always has the line and the
  // reader would otherwise take the custom-map flag for it.
  w.Line(Join(g.rarities ? *g.rarities : std::vector<std::pair<ResourceTypeEnum, int>>{},
              [](Fields& f, const std::pair<ResourceTypeEnum, int>& r) { f.Enum(r.first).Int(r.second); }));
  w.Bool(g.customMap);
  // The flag just written selects which of the two island layouts follows, and Reader::Islands
  // branches on the same flag. A custom map has a version line and two lines per island; the other
  // layout has one line per island.
  if (g.customMap) {
    w.Line("1.0");
    w.Int(static_cast<int64_t>(g.customIslands.size()));
    for (const CustomIslandRecord& island : g.customIslands) {
      w.Line(Fields().Int(island.id).Int(island.seed).Int(island.islandSeed).str());
      w.Line(Join(island.tiles, [](Fields& f, const std::string& t) { f.Add(SanitizeName(t)); }));
    }
  } else {
    w.Int(static_cast<int64_t>(g.islands.size()));
    for (const IslandLine& island : g.islands) w.Line(island.ToString());
  }
}

// Ends the part that both forms have in common: the local writer goes on with advisors and
// tutorial flags, the network writer goes straight to the optional closing record.
void WriteTail(LineWriter& w, const SavedGame& g) {
  w.Int(static_cast<int64_t>(g.notifications.size()));
  for (const NotificationRecord& n : g.notifications) {
    Fields f;
    f.Enum(n.type)
        .OptionalInt(n.unitId)
        .OptionalInt(n.cityId)
        .Add(SanitizeName(n.fromPlayer))
        .Add(SanitizeName(n.toPlayer));
    // The empty field keeps the notification at six columns when it has no position.
    if (n.position)
      f.Point(*n.position);
    else
      f.Add("");
    w.Line(f.str());
  }
  w.Int(static_cast<int64_t>(g.tradeRoutes.size()));
  for (const TradeRouteRecord& r : g.tradeRoutes) {
    w.Int(r.nbTurns);
    for (const TradeSideRecord* side : {&r.from, &r.to}) {
      w.Line(Fields()
                 .Int(side->cityId)
                 .Int(side->food)
                 .Int(side->production)
                 .Int(side->gold)
                 .Int(side->search)
                 .str());
      // The names follow on their own line only when the count is above 0, which the reader relies
      // on when it decides whether to read another line.
      w.Int(static_cast<int64_t>(side->resources.size()));
      if (!side->resources.empty())
        w.Line(Join(side->resources, [](Fields& f, ResourceTypeEnum t) { f.Enum(t); }));
    }
  }
}

// The record after the tutorial flags (after the trade routes in the network form): one line of
// city maxima, one of unit counters and one of relations per player, in the file's order.
constexpr std::string_view kMoreMarker = "Vardo.More;1";

// Then, in files that hold them, the play's random source and the terrain changed in play.
constexpr std::string_view kRandomMarker = "Vardo.Random";
// Unlike the first marker, which is compared with a whole line, these names are compared with the
// first field of a line, so data can follow them on the same line.
constexpr std::string_view kPlainsMarker = "Vardo.Plains";
constexpr std::string_view kNoResourceMarker = "Vardo.NoResource";
constexpr std::string_view kOfferMarker = "Vardo.Offer";

// A side of the waiting offer: gold/open borders/treaty/war on/technologies/cities/units/resources,
// each list joined by ",".
template <class T, class Add>
std::string Listed(const std::vector<T>& items, Add add) {
  // The comma is the third level of separators: semicolons divide the line, slashes divide a side
  // of the offer and commas divide a list within that side.
  Fields f(',');
  for (const T& item : items) add(f, item);
  return f.str();
}

// Writes eight fields whether or not they hold something, because ReadOfferSide goes by position.
// A side with 50 gold and nothing else has its two filled fields first and six empty ones after
// them.
std::string OfferSide(const OfferSideRecord& side) {
  Fields e('/');
  e.Int(side.gold).Bool(side.openBorders);
  if (side.treaty)
    e.Enum(*side.treaty);
  else
    e.Add("");
  e.OptionalInt(side.declareWarOn);
  e.Add(Listed(side.technologies, [](Fields& f, TechnologyTypeEnum t) { f.Enum(t); }));
  e.Add(Listed(side.cities, [](Fields& f, int id) { f.Int(id); }));
  e.Add(Listed(side.units, [](Fields& f, int id) { f.Int(id); }));
  e.Add(Listed(side.resources, [](Fields& f, ResourceTypeEnum r) { f.Enum(r); }));
  return e.str();
}

// Decides whether the closing record is written at all. A new value stored by WriteMore has to be
// tested here too, or a game in which it is the only such value would lose it on saving.
bool HasMore(const SavedGame& g) {
  if (!g.randomState.empty() || !g.clearedToPlain.empty() || !g.resourcesRemoved.empty() || g.pendingOffer)
    return true;
  for (const PlayerRecord& p : g.players) {
    for (const CityRecord& c : p.cities)
      if (c.hpMax) return true;
    for (const UnitRecord& u : p.units)
      if (u.nbTurnDefending != 0 || u.nbTimesFindingNoPlace != 0 || u.stackIndex) return true;
    for (const DiplomacyResultRecord& r : p.diplomacyResults)
      if (r.nbSame != 0 || r.preparingAttack || r.lastProposition) return true;
  }
  return false;
}

// Once the record is written, each player gets three lines, also a player with nothing to tell.
// The entries carry no ids: the reader matches them by position with the cities, units and
// relations read earlier, so they must be in the order WritePlayerBody used.
void WriteMore(LineWriter& w, const SavedGame& g) {
  w.Line(kMoreMarker);
  for (const PlayerRecord& p : g.players) {
    w.Line(Join(p.cities, [](Fields& f, const CityRecord& c) { f.OptionalInt(c.hpMax); }));
    w.Line(Join(p.units, [](Fields& f, const UnitRecord& u) {
      // A unit that defended for 3 turns, never missed a place and stands at stack index 2 gives
      // 3/0/2; without a stack index the entry ends in an empty third field, 3/0/.
      f.Add(Fields('/').Int(u.nbTurnDefending).Int(u.nbTimesFindingNoPlace).OptionalInt(u.stackIndex).str());
    }));
    w.Line(Join(p.diplomacyResults, [](Fields& f, const DiplomacyResultRecord& r) {
      Fields e('/');
      // The third field tells whether an offer follows. If so, the gold comes next and the
      // technologies fill the rest of the entry; they need no count because the entry ends with
      // them.
      e.Int(r.nbSame).Bool(r.preparingAttack).Bool(r.lastProposition.has_value());
      if (r.lastProposition) {
        e.Int(r.lastProposition->gold);
        for (TechnologyTypeEnum t : r.lastProposition->technologies) e.Enum(t);
      }
      f.Add(e.str());
    }));
  }
  if (!g.randomState.empty()) w.Line(std::string(kRandomMarker) + ";" + g.randomState);
  // Both hex lists have the same form, the marker followed by one x/y field per hex. An empty list
  // gets no line, which the reader takes as an empty list.
  for (const auto& [marker, points] : {std::pair{kPlainsMarker, &g.clearedToPlain},
                                       std::pair{kNoResourceMarker, &g.resourcesRemoved}}) {
    if (points->empty()) continue;
    Fields f;
    f.Add(std::string(marker));
    for (const HexPoint& p : *points) f.Add(Fields('/').Int(p.x).Int(p.y).str());
    w.Line(f.str());
  }
  if (const auto& offer = g.pendingOffer) {
    Fields f;
    // Five fields in all: the marker, the two player indices and the two sides.
    f.Add(kOfferMarker).Int(offer->from).Int(offer->to).Add(OfferSide(offer->offered)).Add(OfferSide(offer->asked));
    w.Line(f.str());
  }
}

// ---- reading ----

class Reader {
 public:
  // Keeps references, so the LineReader and the game must outlive this object. The caller reads
  // some lines itself from the same LineReader between the steps, which works because the position
  // in the text is kept there.
  Reader(LineReader& in, SavedGame& game) : in_(in), g_(game) {}

  // Must run before the grids and the players: it sets the width and height that Grid checks
  // against, the fog flag that decides whether fog or visibility lines exist, and the player count
  // that Players loops over.
  void Head() {
    const auto size = in_.Split("world size");
    if (size.size() != 2) in_.Fail("the world size does not hold a width and a height");
    g_.width = in_.ToInt(size[0], "world width");
    g_.height = in_.ToInt(size[1], "world height");
    // With both sides between 1 and 128 a grid has at most 16384 cells, so the products of width
    // and height further on cannot overflow.
    if (g_.width < 1 || g_.height < 1 || g_.width > kMaxWorldSide || g_.height > kMaxWorldSide)
      in_.Fail("a world of " + std::to_string(g_.width) + " x " + std::to_string(g_.height) + " hexes");
    g_.useFogOfWar = in_.Bool("fog of war");
    g_.resourcesAmount = in_.Int("resource amount");
    for (int& p : g_.percents) {
      p = in_.Int("terrain percentage");
      if (p < 0 || p > 100) in_.Fail("terrain percentage " + std::to_string(p) + " is out of range");
    }
    g_.turnNumber = in_.Int("turn number");
    players_ = in_.Count("number of players", kMaxPlayers);
  }

  void Climate() { g_.climate = in_.Enum<HexWorldParam::WorldClimatEnum>("climate"); }
  void Hacks() {
    g_.hackProduction = in_.Int("production multiplier");
    g_.hackWar = in_.Bool("no-diplomacy flag");
  }

  void Rarity() {
    auto parts = in_.Split("resource rarities");
    // An empty line splits into one empty part and means no rarities. A trailing separator is
    // accepted as well: a;1;b;2; splits into five parts, and dropping the empty last one leaves
    // two pairs.
    if (parts.size() == 1 && parts[0].empty()) parts.clear();
    if (!parts.empty() && parts.back().empty()) parts.pop_back();
    if (parts.size() % 2 != 0) in_.Fail("the resource rarities are not in pairs");
    std::vector<std::pair<ResourceTypeEnum, int>> rarities;
    for (size_t i = 0; i < parts.size(); i += 2)
      rarities.emplace_back(in_.ToEnum<ResourceTypeEnum>(parts[i], "resource"),
                            in_.ToInt(parts[i + 1], "rarity"));
    // Set even when the list is empty, so an empty line can be told from a version that has no
    // such line.
    g_.rarities = std::move(rarities);
  }

  void Islands() {
    if (g_.customMap) {
      // The map version is read to move past its line; its value is not looked at.
      in_.Line("map version");
      const int n = in_.Count("number of islands");
      for (int i = 0; i < n; ++i) {
        const auto key = in_.Split("island key");
        if (key.size() != 3) in_.Fail("an island key holds a map id and two seeds");
        CustomIslandRecord island;
        island.id = in_.ToInt(key[0], "map id");
        island.seed = in_.ToUInt(key[1], "seed");
        island.islandSeed = in_.ToUInt(key[2], "island seed");
        for (std::string_view tile : in_.Split("island tiles")) island.tiles.emplace_back(tile);
        g_.customIslands.push_back(std::move(island));
      }
      return;
    }
    const int n = in_.Count("number of islands");
    // ReadIslandSection gets the count line together with the island lines, so the count is put
    // back in front as text.
    std::vector<std::string> section{std::to_string(n)};
    // The count line was just read, so the next line is the first island. It is remembered now
    // because the reader will stand behind the whole section when an error turns up, and the
    // message should point at where the section begins.
    const int first = in_.lineNumber() + 1;
    for (int i = 0; i < n; ++i) section.emplace_back(in_.Line("island line"));
    std::string error;
    auto lines = shared::hex::ReadIslandSection(section, g_.width, g_.height, error);
    if (!lines) throw SaveFormatError(first, error);
    g_.islands = std::move(*lines);
  }

  std::vector<std::string_view> Grid(std::string_view what) {
    // The returned views point into the text of the file and are to be parsed while that text is
    // alive. An exact match with the world size is required, so later code can index the grid by
    // row and column.
    auto cells = in_.SplitTerminated(what);
    if (static_cast<int64_t>(cells.size()) != static_cast<int64_t>(g_.width) * g_.height)
      in_.Fail(std::string(what) + " holds " + std::to_string(cells.size()) + " hexes, not " +
               std::to_string(static_cast<int64_t>(g_.width) * g_.height));
    return cells;
  }

  // The limit is part of the call: the fog grid passes 2. The check comes before the cast to a
  // byte, because a value such as 256 would otherwise turn into 0.
  std::vector<uint8_t> FlagGrid(std::string_view what, int max) {
    const auto cells = Grid(what);
    std::vector<uint8_t> out(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
      const int v = in_.ToInt(cells[i], what);
      if (v < 0 || v > max) in_.Fail(std::string(what) + ": " + std::to_string(v) + " is out of range");
      out[i] = static_cast<uint8_t>(v);
    }
    return out;
  }

  template <class E>
  std::vector<int8_t> ImprovementGrid(std::string_view what) {
    const auto cells = Grid(what);
    // Starting from -1 lets an empty cell stay as it is, the value GridLine writes back as empty.
    std::vector<int8_t> out(cells.size(), -1);
    for (size_t i = 0; i < cells.size(); ++i) {
      if (cells[i].empty()) continue;
      const int v = in_.ToInt(cells[i], what);
      // The number must name a member of the enum. It is kept in an int8_t, so the enum may not
      // grow beyond 128 members without a wider type.
      if (v < 0 || v >= EnumCount(E{}))
        in_.Fail(std::string(what) + ": " + std::to_string(v) + " is no improvement");
      out[i] = static_cast<int8_t>(v);
    }
    return out;
  }

  void Improvements() {
    g_.terrainImprovements = ImprovementGrid<TerrainImprovementTypeEnum>("terrain improvements");
    g_.urbanImprovements = ImprovementGrid<UrbanImprovementTypeEnum>("urban improvements");
  }

  void Players() {
    for (int i = 0; i < players_; ++i) {
      PlayerRecord p;
      if (layout_.network)
        NetPlayerLine(p);
      else
        PlayerLine(p);
      PlayerBody(p);
      g_.players.push_back(std::move(p));
    }
  }

  void Tail() {
    // From here on a file may simply end: missing counts read as 0 and missing flags as false, so
    // an older or shorter file still loads. The lines before this point have to be there.
    in_.SetLenient(true);
    const int notifications = in_.Count("number of notifications");
    for (int i = 0; i < notifications; ++i) {
      const auto f = in_.Split("notification");
      // The sixth field is the position, which files of 0.2 do not have; f[5] may only be touched
      // under the same condition.
      ExpectFields(in_, f, layout_.notificationPosition ? 6 : 5, "a notification");
      NotificationRecord n;
      n.type = in_.ToEnum<NotificationTypeEnum>(f[0], "notification type");
      n.unitId = in_.ToOptionalInt(f[1], "unit id");
      n.cityId = in_.ToOptionalInt(f[2], "city id");
      n.fromPlayer = f[3];
      n.toPlayer = f[4];
      if (layout_.notificationPosition && !f[5].empty())
        n.position = in_.ToPoint(f[5], "notification position");
      g_.notifications.push_back(std::move(n));
    }
    if (layout_.tradeRoutes) {
      const int routes = in_.Count("number of trade routes");
      for (int i = 0; i < routes; ++i) {
        TradeRouteRecord r;
        r.nbTurns = in_.Int("trade-route turns");
        for (TradeSideRecord* side : {&r.from, &r.to}) {
          const auto f = in_.Split("trade-route side");
          ExpectFields(in_, f, 5, "a trade-route side");
          side->cityId = in_.ToInt(f[0], "city id");
          side->food = in_.ToInt(f[1], "food");
          side->production = in_.ToInt(f[2], "production");
          side->gold = in_.ToInt(f[3], "gold");
          side->search = in_.ToInt(f[4], "research");
          // The resources share one line, so the number of lines left says nothing about them and
          // a fixed limit is used instead. Names beyond the count are ignored.
          const int n = in_.Count("number of resources", kMaxListItems);
          if (n > 0) {
            const auto names = in_.Split("resources");
            if (static_cast<int>(names.size()) < n) in_.Fail("fewer resources than their count");
            for (int k = 0; k < n; ++k)
              side->resources.push_back(in_.ToEnum<ResourceTypeEnum>(names[k], "resource"));
          }
        }
        g_.tradeRoutes.push_back(std::move(r));
      }
    }
    if (layout_.network) {
      // Other readers stop after the trade routes: the record that follows is ours alone.
      if (layout_.hacks)
        if (const auto line = in_.TryLine(); line && *line == kMoreMarker) More();
      return;
    }
    if (!layout_.advisors) return;
    std::vector<AdvisorRecord> advisors;
    const int nAdvisors = in_.Count("number of advisors");
    for (int i = 0; i < nAdvisors; ++i) {
      const auto f = in_.Split("advisor");
      ExpectFields(in_, f, 2, "an advisor");
      advisors.push_back({in_.ToEnum<AdvisorTypeEnum>(f[0], "advisor"), in_.ToBool(f[1], "activated")});
    }
    // Assigned once the version is known to have advisors, so an absent value means an older file
    // and an empty list means a file without advisors.
    g_.advisors = std::move(advisors);
    std::vector<AdvisorEventRecord> events;
    const int nEvents = in_.Count("number of advisor events");
    for (int i = 0; i < nEvents; ++i) {
      const auto f = in_.Split("advisor event");
      ExpectFields(in_, f, 7, "an advisor event");
      AdvisorEventRecord e;
      e.advisor = in_.ToEnum<AdvisorTypeEnum>(f[0], "advisor");
      e.name = f[1];
      e.alreadyDisplayed = in_.ToBool(f[2], "already displayed");
      e.lastCity = in_.ToOptionalInt(f[3], "last city");
      e.lastPlayer = in_.ToOptionalInt(f[4], "last player");
      e.lastTurn = in_.ToInt(f[5], "last turn");
      e.lastUnit = in_.ToOptionalInt(f[6], "last unit");
      events.push_back(std::move(e));
    }
    g_.advisorEvents = std::move(events);
    // Flags past the end of the file read as false.
    const int flags = layout_.spies ? kTutorialFlags : 9;
    // Files from before 0.36 have nine flags. The last two then stay unset in the array, which
    // differs from being read as false.
    for (int i = 0; i < flags; ++i) g_.tutorial[static_cast<size_t>(i)] = in_.Bool("tutorial flag");
    // Anything else after the flags is no record of ours and is left unread.
    if (layout_.hacks)
      if (const auto line = in_.TryLine(); line && *line == kMoreMarker) More();
  }

  // Indexes the players already read, so it may run only after Players.
  int OfferPlayer(std::string_view field) const {
    const int i = in_.ToInt(field, "offer player");
    if (i < 0 || static_cast<size_t>(i) >= g_.players.size()) in_.Fail("the waiting offer names no player of the file");
    return i;
  }

  // Takes the eight fields in the order in which OfferSide writes them. The treaty and the war
  // target stay unset when their field is empty.
  OfferSideRecord ReadOfferSide(std::string_view text) const {
    const auto f = SplitFields(text, '/');
    if (f.size() != 8) in_.Fail("a side of the waiting offer does not hold eight fields");
    // Splitting an empty text gives one empty item, which would fail to parse as a name or number;
    // an empty list is therefore skipped before the split.
    const auto each = [](std::string_view list, auto read) {
      if (!list.empty())
        for (std::string_view item : SplitFields(list, ',')) read(item);
    };
    OfferSideRecord side;
    side.gold = in_.ToInt(f[0], "offered gold");
    if (side.gold < 0) in_.Fail("the waiting offer holds gold below 0");
    side.openBorders = in_.ToBool(f[1], "open borders");
    if (!f[2].empty()) side.treaty = in_.ToEnum<DiplomacyTypeEnum>(f[2], "treaty");
    if (!f[3].empty()) side.declareWarOn = OfferPlayer(f[3]);
    each(f[4], [&](std::string_view t) { side.technologies.push_back(in_.ToEnum<TechnologyTypeEnum>(t, "technology")); });
    each(f[5], [&](std::string_view c) { side.cities.push_back(in_.ToInt(c, "offered city")); });
    each(f[6], [&](std::string_view u) { side.units.push_back(in_.ToInt(u, "offered unit")); });
    each(f[7], [&](std::string_view r) { side.resources.push_back(in_.ToEnum<ResourceTypeEnum>(r, "resource")); });
    return side;
  }

  // Reads what WriteMore writes, after the marker line has been taken by the caller. It runs last
  // because it fills in the cities, units and relations of players already read and checks hexes
  // and indices against the world.
  void More() {
    constexpr int kMaxCounter = 1000000;
    // Accepts 0 to 1000000 and refuses the rest, so negative counters do not reach the game.
    const auto counter = [&](std::string_view field, std::string_view what) {
      const int v = in_.ToInt(field, what);
      if (v < 0 || v > kMaxCounter)
        in_.Fail(std::string(what) + " " + std::to_string(v) + " is out of range");
      return v;
    };
    for (PlayerRecord& p : g_.players) {
      // A city line of one empty field stands for one city.
      auto cities = in_.Split("city hit points");
      // An empty line is ambiguous: it can mean no cities or one city without a maximum. The
      // number of cities already read settles it. Two cities without maxima give a single
      // separator, which splits into two empty fields and needs no special case.
      if (p.cities.empty() && cities.size() == 1 && cities[0].empty()) cities.clear();
      if (cities.size() != p.cities.size()) in_.Fail("the city hit points do not match the player's cities");
      for (size_t i = 0; i < cities.size(); ++i)
        if (!cities[i].empty()) p.cities[i].hpMax = counter(cities[i], "maximum hit points");
      // List suits this line because a unit's entry always contains slashes, so an empty line can
      // only mean that there are no units. The same holds for the relations below.
      const auto units = List("unit counters");
      if (units.size() != p.units.size()) in_.Fail("the unit counters do not match the player's units");
      for (size_t i = 0; i < units.size(); ++i) {
        const auto f = SplitFields(units[i], '/');
        if (f.size() != 3) in_.Fail("a unit's counters are not three numbers");
        p.units[i].nbTurnDefending = counter(f[0], "turns defending");
        p.units[i].nbTimesFindingNoPlace = counter(f[1], "searches without a place");
        if (!f[2].empty()) p.units[i].stackIndex = counter(f[2], "place in the stack");
      }
      const auto relations = List("relations");
      if (relations.size() != p.diplomacyResults.size())
        in_.Fail("the relations do not match the player's diplomacy results");
      for (size_t i = 0; i < relations.size(); ++i) {
        const auto f = SplitFields(relations[i], '/');
        DiplomacyResultRecord& r = p.diplomacyResults[i];
        if (f.size() < 3) in_.Fail("a relation holds fewer than three fields");
        r.nbSame = counter(f[0], "same answers");
        r.preparingAttack = in_.ToBool(f[1], "preparing an attack");
        if (!in_.ToBool(f[2], "last offer")) {
          // The flag and the number of fields must agree: 3 without an offer, at least 4 with one.
          if (f.size() != 3) in_.Fail("a relation without an offer holds more fields");
          continue;
        }
        if (f.size() < 4) in_.Fail("an offer without its gold");
        PropositionRecord offer;
        offer.gold = in_.ToInt(f[3], "offered gold");
        for (size_t k = 4; k < f.size(); ++k)
          offer.technologies.push_back(in_.ToEnum<TechnologyTypeEnum>(f[k], "offered technology"));
        r.lastProposition = std::move(offer);
      }
    }
    // The lines that follow, each named by its first field; anything else ends the record.
    while (const auto line = in_.TryLine()) {
      const auto f = SplitFields(*line, ';');
      if (f.empty()) break;
      if (f[0] == kRandomMarker) {
        // The marker has 12 characters and the separator one, so the state begins at index 13. The
        // size is tested first because substr throws when its start lies beyond the end, as it
        // would for a line holding the bare marker. A missing state is then refused like one with
        // other characters than digits and slashes.
        g_.randomState = line->size() > kRandomMarker.size() ? std::string(line->substr(kRandomMarker.size() + 1))
                                                             : std::string();
        if (g_.randomState.empty() || g_.randomState.find_first_not_of("0123456789/") != std::string::npos)
          in_.Fail("the random source's state is not a list of numbers");
      } else if (f[0] == kPlainsMarker || f[0] == kNoResourceMarker) {
        // Hexes are appended, so a second line with the same marker adds to the first.
        auto& points = f[0] == kPlainsMarker ? g_.clearedToPlain : g_.resourcesRemoved;
        for (size_t i = 1; i < f.size(); ++i) {
          const auto xy = SplitFields(f[i], '/');
          if (xy.size() != 2) in_.Fail("a hex of the changed terrain is not a column and a row");
          const HexPoint p(in_.ToInt(xy[0], "column"), in_.ToInt(xy[1], "row"));
          // The hexes must lie inside the world that Head read: in a world 40 wide, columns 0 to
          // 39 pass.
          if (p.x < 0 || p.y < 0 || p.x >= g_.width || p.y >= g_.height)
            in_.Fail("a hex of the changed terrain lies outside the world");
          points.push_back(p);
        }
      } else if (f[0] == kOfferMarker) {
        if (f.size() != 5) in_.Fail("the waiting offer is not two players and two sides");
        PendingOfferRecord offer;
        offer.from = OfferPlayer(f[1]);
        offer.to = OfferPlayer(f[2]);
        offer.offered = ReadOfferSide(f[3]);
        offer.asked = ReadOfferSide(f[4]);
        // Assigned after both sides have been read and checked; a second offer line would replace
        // the first.
        g_.pendingOffer = std::move(offer);
      } else {
        break;
      }
    }
  }

  // Has to be set after construction and before Players and Tail, which choose lines and columns
  // by it. Left alone, it describes the newest local form.
  Layout layout_;

 private:
  // Limits counts whose items share one line, 1048576 at most. Counts of items with lines of their
  // own are checked against the lines left instead.
  static constexpr int64_t kMaxListItems = 1 << 20;

  void PlayerLine(PlayerRecord& p) {
    const auto f = in_.Split("player line");
    // The newest line has 12 columns; the civilization came with 0.25 and the difficulty with
    // 0.33, so older lines have 11 or 10.
    ExpectFields(in_, f, layout_.difficulty ? 12 : layout_.civilization ? 11 : 10, "a player line");
    LineFieldReader columns{in_, f};
    VisitFields(p, [&](const RecordField& field, auto& value, auto, auto) {
      // The tail fields are left out of this visit because older lines lack them. After it, the
      // column index stands on the civilization, with the difficulty one further.
      if (field.onLine() && (field.use & kNetworkLine) == 0) columns(field.what, value);
    });
    // The civilization and the difficulty, as the version has them.
    p.hasCivilizationField = layout_.civilization;
    if (layout_.civilization && !f[columns.at].empty())
      p.civilization = in_.ToEnum<CivilizationEnum>(f[columns.at], "civilization");
    if (layout_.difficulty) p.difficulty = in_.ToEnum<AIDifficultyLevelEnum>(f[columns.at + 1], "difficulty");
  }

  void NetPlayerLine(PlayerRecord& p) {
    const auto f = in_.Split("player line");
    ExpectFields(in_, f, 16, "a network player line");
    LineFieldReader columns{in_, f};
    VisitFields(p, [&](const RecordField& field, auto& value, auto, auto) {
      // The network line has the same 16 columns in every version, so the tail fields can be read
      // in the visit itself.
      if (field.onLine() || field.lineTail()) columns(field.what, value);
    });
    // The visibility line exists only with fog of war, under the same condition as in
    // WriteNetSavedGame.
    if (g_.useFogOfWar) {
      const auto cells = Grid("player visibility");
      p.visibility.resize(cells.size());
      for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] != "0" && cells[i] != "1")
          in_.Fail("player visibility holds '" + LineReader::Clip(cells[i]) + "'");
        p.visibility[i] = cells[i] == "1";
      }
    }
  }

  // Splitting an empty line yields one empty part; it is removed here so that the line counts as
  // an empty list and its part is not parsed as an item.
  std::vector<std::string_view> List(std::string_view what) {
    auto parts = in_.Split(what);
    if (parts.size() == 1 && parts[0].empty()) parts.clear();
    return parts;
  }

  // An odd number of fields is refused before the loop, which reads two at a time.
  std::vector<HexPoint> Points(std::string_view what) {
    const auto parts = List(what);
    if (parts.size() % 2 != 0) in_.Fail(std::string(what) + " are not in pairs");
    std::vector<HexPoint> points;
    points.reserve(parts.size() / 2);
    for (size_t i = 0; i < parts.size(); i += 2)
      points.emplace_back(in_.ToInt(parts[i], what), in_.ToInt(parts[i + 1], what));
    return points;
  }

  void PlayerBody(PlayerRecord& p) {
    // Reads the lines in the order of WritePlayerBody and leaves out the records the version does
    // not have. The blocks cannot be reordered, as nothing in the text names them.
    if (layout_.civilization) {
      const int n = in_.Count("number of abilities", kMaxListItems);
      if (n > 0) {
        const auto f = in_.Split("abilities");
        // Each ability takes two columns, a name and a value, so 3 abilities need at least 6
        // fields. The spies further down work alike with four columns each.
        if (static_cast<int64_t>(f.size()) < 2 * static_cast<int64_t>(n))
          in_.Fail("fewer abilities than their count");
        for (int i = 0; i < n; ++i)
          p.abilities.push_back({in_.ToEnum<CivilizationAbilityEnum>(f[2 * i], "ability"),
                                 in_.ToInt(f[2 * i + 1], "ability value")});
      }
    }
    for (std::string_view d : List("diplomacy"))
      p.diplomacy.push_back(in_.ToEnum<DiplomacyTypeEnum>(d, "diplomacy"));
    if (p.diplomacy.size() > static_cast<size_t>(kMaxPlayers)) in_.Fail("diplomacy toward too many players");
    if (layout_.diplomacyResults) {
      const auto f = List("diplomacy results");
      // A relation has three fields from 0.27 and two before it. Eight fields are thus four
      // relations in an older file and an error in a newer one.
      const size_t per = layout_.openBorders ? 3 : 2;
      if (f.size() % per != 0) in_.Fail("the diplomacy results are incomplete");
      for (size_t i = 0; i < f.size(); i += per) {
        DiplomacyResultRecord r;
        r.lastCommunication = in_.ToInt(f[i], "last communication");
        r.lastResult = in_.ToBool(f[i + 1], "last result");
        if (per == 3) r.openBorders = in_.ToBool(f[i + 2], "open borders");
        p.diplomacyResults.push_back(r);
      }
    }
    for (std::string_view t : List("technologies"))
      p.technologies.push_back(in_.ToEnum<TechnologyTypeEnum>(t, "technology"));

    const int cities = in_.Count("number of cities");
    for (int i = 0; i < cities; ++i) p.cities.push_back(City());
    const int units = in_.Count("number of units");
    for (int i = 0; i < units; ++i) p.units.push_back(Unit());
    if (layout_.tacticals) {
      const int tacticals = in_.Count("number of attack plans");
      for (int i = 0; i < tacticals; ++i) {
        const auto f = in_.Split("attack plan");
        ExpectFields(in_, f, 7, "an attack plan");
        TacticalRecord t;
        t.action = in_.ToEnum<UnitActionEnum>(f[0], "attack plan order");
        t.constructionCity = in_.ToInt(f[1], "city in construction");
        t.currentPower = in_.ToInt(f[2], "current power");
        t.targetCity = in_.ToInt(f[3], "target city");
        t.targetPower = in_.ToInt(f[4], "target power");
        t.targetUnit = in_.ToInt(f[5], "target unit");
        // The count sits in the plan's own line and the ids in the next one. It is a plain number,
        // so the sign is checked below, before the loop uses it as an index limit.
        const int n = in_.ToInt(f[6], "number of units");
        const auto ids = List("attack plan units");
        if (n < 0 || static_cast<int>(ids.size()) < n)
          in_.Fail("an attack plan lists fewer units than its count");
        for (int k = 0; k < n; ++k) t.units.push_back(in_.ToInt(ids[k], "unit id"));
        p.tacticals.push_back(std::move(t));
      }
    }
    if (layout_.spies) {
      const int n = in_.Count("number of spies", kMaxListItems);
      if (n > 0) {
        const auto f = in_.Split("spies");
        if (static_cast<int64_t>(f.size()) < 4 * static_cast<int64_t>(n))
          in_.Fail("fewer spies than their count");
        for (int i = 0; i < n; ++i)
          p.spies.push_back({in_.ToInt(f[4 * i], "spy city"), in_.ToInt(f[4 * i + 1], "spy level"),
                             in_.ToInt(f[4 * i + 2], "spy turns"),
                             in_.ToEnum<SpyActionEnum>(f[4 * i + 3], "spy mission")});
      }
    }
  }

  CityRecord City() {
    const auto f = in_.Split("city line");
    // The column added in 0.24 is the management mode, at the end of the line; without it the city
    // keeps its default.
    ExpectFields(in_, f, layout_.manage ? 17 : 16, "a city line");
    CityRecord c;
    LineFieldReader columns{in_, f};
    VisitFields(c, [&](const RecordField& field, auto& value, auto, auto) {
      if (field.onLine()) columns(field.what, value);
    });
    if (c.size < 0 || c.size > 1000) in_.Fail("city size " + std::to_string(c.size) + " is out of range");
    if (layout_.manage) c.manage = in_.ToEnum<CityManageEnum>(f[columns.at], "management");
    c.owned = Points("owned hexes");
    c.worked = Points("worked hexes");
    const int nBuildings = in_.Count("number of buildings", kMaxListItems);
    const auto names = List("buildings");
    // Fewer names than announced is an error; further names are ignored, as the loop stops at the
    // count.
    if (static_cast<int>(names.size()) < nBuildings) in_.Fail("fewer buildings than their count");
    for (int i = 0; i < nBuildings; ++i)
      c.buildings.push_back(in_.ToEnum<BuildingTypeEnum>(names[i], "building"));
    if (layout_.queue) {
      c.queueCount = in_.Count("queue length", kMaxListItems);
      for (std::string_view entry : List("construction queue")) {
        const auto parts = SplitFields(entry, '/');
        if (parts.size() != 2) in_.Fail("a queue entry is not a kind and a name");
        CityRecord::QueueEntry e{in_.ToEnum<ConstructTypeEnum>(parts[0], "queue kind"),
                                 std::string(parts[1])};
        // The name stays text in the record, since its enum depends on the kind. Parsing it here
        // and dropping the result refuses an unknown name while the line number is still at hand.
        if (e.type == ConstructTypeEnum::Unit)
          (void)in_.ToEnum<UnitTypeEnum>(parts[1], "queued unit");
        else if (e.type == ConstructTypeEnum::Building)
          (void)in_.ToEnum<BuildingTypeEnum>(parts[1], "queued building");
        else
          in_.Fail("a queue entry is neither a unit nor a building");
        c.queue.push_back(std::move(e));
      }
      // The count may exceed the entries, because entries of no kind are counted but not written;
      // the reverse cannot be right.
      if (static_cast<int>(c.queue.size()) > c.queueCount) in_.Fail("more queue entries than their count");
    }
    return c;
  }

  // The inverse of the joined ids in WriteUnit: 5/9 gives the units 5 and 9. An empty field is not
  // an empty list here, so callers use it only for a carrying unit.
  std::vector<int> Ids(std::string_view field) {
    std::vector<int> ids;
    for (std::string_view id : SplitFields(field, '/')) ids.push_back(in_.ToInt(id, "carried unit"));
    return ids;
  }

  // Reads a record's fields from a line, column by column.
  struct LineFieldReader {
    const LineReader& in;
    const std::vector<std::string_view>& f;
    // The next column to read. The calls below index the fields without checking the range, so the
    // number of fields must be checked before the visit. Callers also use the final value to find
    // the columns that they read by hand.
    size_t at = 0;
    void operator()(std::string_view what, int& v) { v = in.ToInt(f[at++], what); }
    void operator()(std::string_view what, float& v) { v = in.ToFloat(f[at++], what); }
    void operator()(std::string_view what, bool& v) { v = in.ToBool(f[at++], what); }
    void operator()(std::string_view, std::string& v) { v = f[at++]; }
    void operator()(std::string_view what, HexPoint& v) {
      // Made whole: the constructor works out the point's cube coordinates.
      const int x = in.ToInt(f[at++], what);
      v = HexPoint(x, in.ToInt(f[at++], what));
    }
    void operator()(std::string_view what, glm::vec3& v) { v = in.ToVec3(f[at++], '/', what); }
    void operator()(std::string_view what, std::optional<int>& v) { v = in.ToOptionalInt(f[at++], what); }
    void operator()(std::string_view what, std::optional<HexPoint>& v) {
      // One column, unlike the plain point above. It is stepped over even when empty, so the
      // following fields stay in line.
      if (!f[at].empty()) v = in.ToPoint(f[at], what);
      ++at;
    }
    template <class E>
    requires std::is_enum_v<E>
    void operator()(std::string_view what, E& v) { v = in.ToEnum<E>(f[at++], what); }
    template <class E>
    requires std::is_enum_v<E>
    void operator()(std::string_view what, std::optional<E>& v) {
      if (!f[at].empty()) v = in.ToEnum<E>(f[at], what);
      ++at;
    }
  };

  // The visited columns are the same in all versions, but what follows them is not: before 0.32
  // the count and perhaps the ids, from 0.33 the count, the urban improvement and perhaps the ids,
  // and in 0.32 a mixture that has to be told apart by content.
  UnitRecord Unit() {
    const auto f = in_.Split("unit line");
    ExpectFields(in_, f, layout_.urban ? 28 : 27, "a unit line");
    UnitRecord u;
    LineFieldReader columns{in_, f};
    VisitFields(u, [&](const UnitField& field, auto& value, auto, auto) {
      if (!field.lineTail()) columns(field.what, value);
    });
    // The number of carried units, then the urban improvement and the carried list as the version has them.
    const size_t tail = columns.at;
    const int carried = in_.ToInt(f[tail], "number of carried units");
    if (carried < 0) in_.Fail("a negative number of carried units");
    if (layout_.difficulty) {
      u.urbanImprovement = in_.ToEnum<UrbanImprovementTypeEnum>(f[tail + 1], "urban improvement");
      if (carried > 0) {
        // The general check asks for 28 columns; a carrying unit needs a 29th for its ids, so the
        // count is checked again before that column is read.
        ExpectFields(in_, f, 29, "a carrying unit's line");
        u.carried = Ids(f[tail + 2]);
      }
    } else if (layout_.urban) {
      // 0.32 put either the urban improvement or the carried list in field 28.
      if (carried > 0 && f.size() >= 29) {
        // With 29 columns both values are present, in the same places as in newer files.
        u.urbanImprovement = in_.ToEnum<UrbanImprovementTypeEnum>(f[tail + 1], "urban improvement");
        u.carried = Ids(f[tail + 2]);
      } else if (carried > 0 && !ParseEnum<UrbanImprovementTypeEnum>(f[tail + 1])) {
        // Only one column is left for two possible values. A text such as 5/9 is no name of an
        // urban improvement, so it is taken as the list of ids and the improvement keeps its
        // default.
        u.carried = Ids(f[tail + 1]);
      } else {
        u.urbanImprovement = in_.ToEnum<UrbanImprovementTypeEnum>(f[tail + 1], "urban improvement");
      }
    } else if (carried > 0) {
      ExpectFields(in_, f, 28, "a carrying unit's line");
      u.carried = Ids(f[tail + 1]);
    }
    // Compares the announced number with the ids found. It also refuses a 0.32 line that announces
    // units but has only an improvement in its last column, since its list is still empty here.
    if (static_cast<int>(u.carried.size()) != carried && carried > 0)
      in_.Fail("a unit carries " + std::to_string(u.carried.size()) + " units, not " +
               std::to_string(carried));
    return u;
  }

  LineReader& in_;
  SavedGame& g_;
  int players_ = 0;
};

// Removes one mark at most; a second one is left in the first line, where NetVersionField deals
// with it.
std::string_view DropBom(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
  return bytes;
}

float CheckVersion(const LineReader& in, float v) {
  // Compared as floats, like every version test of the readers.
  if (!(v >= kOldestSaveGameVersion && v <= kSaveGameVersion))
    in.Fail("version " + FormatFloat(v) + " is not supported");
  // The test above is written as a negated range so that a value that is not a number fails it
  // too, as every comparison with it is false.
  return v;
}

// The first line of the network form: the version, perhaps behind the text's own U+FEFF.
std::optional<float> NetVersionField(std::string_view line) {
  // The plain reading is tried first, so a line without a leading mark loses nothing.
  if (auto v = shared::text::TryParseFloat(line)) return v;
  // An empty line has no first character to drop, and cutting it at 1 would throw.
  if (line.empty()) return std::nullopt;
  // Finds the length of the first UTF-8 character: bytes of the pattern 10xxxxxx continue a
  // character. For EF BB BF the length grows from 1 to 3, and the number is parsed from there. A
  // single character is skipped, whichever it is.
  size_t length = 1;
  while (length < line.size() && (static_cast<unsigned char>(line[length]) & 0xC0) == 0x80) ++length;
  return shared::text::TryParseFloat(line.substr(length));
}

}  // namespace

// The order of these lines is the local file format, and ReadSavedGame follows it step by step.
// Anything inserted here needs its reading at the same place and a version flag that keeps older
// files readable.
std::string WriteSavedGame(const SavedGame& g) {
  LineWriter w;
  w.text() = kUtf8Bom;
  w.Line(SanitizeTitle(g.title));
  // The game's own version is not used: a game loaded from an older file is written in the newest
  // form, so all of that form's lines have to be present below.
  w.Float(kSaveGameVersion);
  w.Line(Fields().Float(g.camera.x).Float(g.camera.y).Float(g.camera.z).str());
  WriteHead(w, g);
  w.Int(g.lastCityId);
  w.Int(g.lastUnitId);
  // The climate and the two hack values are unset in a game from an older file. The lines may not
  // be missing, so neutral values are written: the Normal climate, a multiplier of 1 and false.
  w.Line(ToString(g.climate.value_or(HexWorldParam::WorldClimatEnum::Normal)));
  w.Int(g.hackProduction.value_or(1));
  w.Bool(g.hackWar.value_or(false));
  w.Int(g.victoryTurns);
  w.Int(static_cast<int64_t>(g.victories.size()));
  if (!g.victories.empty()) {
    std::string line;
    // Every name ends with a separator, the last one too, because the reader uses SplitTerminated
    // for this line.
    for (VictoryConditionEnum v : g.victories) line += std::string(ToString(v)) + ";";
    w.Line(line);
  }
  WriteRarityAndIslands(w, g);
  if (g.useFogOfWar) w.Line(FlagGridLine(g.fog, Cells(g)));
  w.Line(GridLine(g.terrainImprovements, Cells(g)));
  w.Line(GridLine(g.urbanImprovements, Cells(g)));
  for (const PlayerRecord& p : g.players) {
    w.Line(PlayerLine(p, false));
    WritePlayerBody(w, p);
  }
  WriteTail(w, g);
  const std::vector<AdvisorRecord> noAdvisors;
  const std::vector<AdvisorEventRecord> noEvents;
  const auto& advisors = g.advisors ? *g.advisors : noAdvisors;
  w.Int(static_cast<int64_t>(advisors.size()));
  for (const AdvisorRecord& a : advisors) w.Line(Fields().Enum(a.type).Bool(a.activated).str());
  const auto& events = g.advisorEvents ? *g.advisorEvents : noEvents;
  w.Int(static_cast<int64_t>(events.size()));
  for (const AdvisorEventRecord& e : events)
    w.Line(Fields()
               .Enum(e.advisor)
               .Add(SanitizeName(e.name))
               .Bool(e.alreadyDisplayed)
               .OptionalInt(e.lastCity)
               .OptionalInt(e.lastPlayer)
               .Int(e.lastTurn)
               .OptionalInt(e.lastUnit)
               .str());
  // Writes all eleven flags; one that was unset becomes false in the new file.
  for (const auto& flag : g.tutorial) w.Bool(flag.value_or(false));
  if (HasMore(g)) WriteMore(w, g);
  return std::move(w.text());
}

// Throws SaveFormatError through the line reader when a check fails, so a partly filled game is
// never returned.
SavedGame ReadSavedGame(std::string_view bytes) {
  LineReader in(DropBom(bytes));
  SavedGame g;
  g.title = in.Line("title");
  g.version = CheckVersion(in, in.Float("version"));
  const auto camera = in.Split("camera");
  if (camera.size() != 3) in.Fail("the camera line does not hold three numbers");
  g.camera = {in.ToFloat(camera[0], "camera"), in.ToFloat(camera[1], "camera"),
              in.ToFloat(camera[2], "camera")};
  Reader r(in, g);
  // The network flag is still false and the version was checked above, which is all that the
  // layout depends on.
  r.layout_ = Layout::For(g);
  const Layout& l = r.layout_;
  r.Head();
  g.lastCityId = in.Int("last city id");
  g.lastUnitId = in.Int("last unit id");
  if (l.climate) r.Climate();
  if (l.hacks) r.Hacks();
  if (l.victory) {
    g.victoryTurns = in.Int("turn limit");
    const int n = in.Count("number of victory conditions", EnumCount(VictoryConditionEnum{}));
    // The record starts with a default condition, which older files keep. From 0.35 the file
    // decides, so the default is removed before the names are added, even when the count is 0.
    g.victories.clear();
    if (n > 0) {
      const auto names = in.SplitTerminated("victory conditions");
      if (static_cast<int>(names.size()) < n) in.Fail("fewer victory conditions than their count");
      for (int i = 0; i < n; ++i)
        g.victories.push_back(in.ToEnum<VictoryConditionEnum>(names[i], "victory condition"));
    }
  }
  if (l.rarity) r.Rarity();
  // Has to come before the islands, whose layout depends on the flag. Older files keep it false
  // and so use the plain island lines.
  if (l.customFlag) g.customMap = in.Bool("custom-map flag");
  r.Islands();
  if (g.useFogOfWar) g.fog = r.FlagGrid("fog of war", 2);
  r.Improvements();
  r.Players();
  r.Tail();
  return g;
}

// Differs from the local form in its beginning and its end: there is no title, camera, victory or
// advisor part, the marker N stands on the second line, and visibility is written per player
// instead of one fog grid.
std::string WriteNetSavedGame(const SavedGame& g) {
  LineWriter w;
  w.text() = kUtf8Bom;  // the text's own U+FEFF
  w.Float(kSaveGameVersion);
  w.Line("N");
  WriteHead(w, g);
  w.Int(g.turnTime);
  w.Line(ToString(g.climate.value_or(HexWorldParam::WorldClimatEnum::Normal)));
  w.Int(g.hackProduction.value_or(1));
  w.Bool(g.hackWar.value_or(false));
  w.Int(g.playerTurn);
  WriteRarityAndIslands(w, g);
  w.Line(GridLine(g.terrainImprovements, Cells(g)));
  w.Line(GridLine(g.urbanImprovements, Cells(g)));
  for (const PlayerRecord& p : g.players) {
    w.Line(PlayerLine(p, true));
    if (g.useFogOfWar) w.Line(FlagGridLine(p.visibility, Cells(g)));
    WritePlayerBody(w, p);
  }
  WriteTail(w, g);
  // The same record as the local form's, so that every device of a party keeps the same game.
  if (HasMore(g)) WriteMore(w, g);
  return std::move(w.text());
}

// The climate, the rarities and the custom-map flag are read without a version test, in keeping
// with the early return in Layout::For; only the hack values are conditional here.
SavedGame ReadNetSavedGame(std::string_view bytes) {
  LineReader in(DropBom(bytes));
  SavedGame g;
  g.network = true;
  {
    const std::string_view first = in.Line("version");
    // The plain float parser of the line reader would not do, because the line may still begin
    // with a mark after DropBom removed the first one.
    const auto v = NetVersionField(first);
    if (!v) in.Fail("version '" + LineReader::Clip(first) + "' is not a number");
    g.version = CheckVersion(in, *v);
  }
  if (in.Line("network marker") != "N") in.Fail("this is no network saved game");
  Reader r(in, g);
  r.layout_ = Layout::For(g);
  r.Head();
  g.turnTime = in.Int("turn time");
  r.Climate();
  if (r.layout_.hacks) r.Hacks();
  g.playerTurn = in.Int("player in turn");
  r.Rarity();
  g.customMap = in.Bool("custom-map flag");
  r.Islands();
  r.Improvements();
  r.Players();
  r.Tail();
  return g;
}

// Restores line breaks that travel as three number signs. Scanning goes from the left without
// overlap, so four signs in a row become a line break followed by one sign. Three characters turn
// into two, so the reserved size is enough.
std::string FromTransit(std::string_view transit) {
  std::string out;
  out.reserve(transit.size());
  for (size_t i = 0; i < transit.size();) {
    // Near the end compare sees fewer than three characters and reports a difference, so one or
    // two closing signs are copied as they are.
    if (transit.compare(i, 3, "###") == 0) {
      out += "\r\n";
      i += 3;
    } else {
      out += transit[i++];
    }
  }
  return out;
}

// Reads two lines and does not check the range, so it can also report a version that the readers
// refuse. Text with fewer than two lines gives no version.
std::optional<float> ReadSavedGameVersion(std::string_view bytes) {
  LineReader in(DropBom(bytes));
  const auto first = in.TryLine();
  if (!first) return std::nullopt;
  const auto second = in.TryLine();
  // The second line tells the forms apart: in the local form it is the version number and cannot
  // be N, while in the network form the version stands on the line before.
  if (second && *second == "N") return NetVersionField(*first);
  if (!second) return std::nullopt;
  return shared::text::TryParseFloat(*second);
}

// Looks at the marker alone; a text that passes can still fail in ReadNetSavedGame.
bool IsNetSavedGameText(std::string_view bytes) {
  LineReader in(DropBom(bytes));
  if (!in.TryLine()) return false;
  const auto second = in.TryLine();
  return second && *second == "N";
}

}  // namespace tarnwick::saves
