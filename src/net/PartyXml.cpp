/*
 * Turns parties, their players and their world settings into XML text and back, and builds a party
 * from the line-based text of a saved game. Writers append elements to a string, with small
 * helpers supplying the parts that the three party forms share; readers walk the children of a
 * pugixml node, skip names they do not know and leave the starting value where an element is
 * missing. Both player forms go through a VisitFields list, so writer and reader agree on names,
 * and values are gathered in a plain struct before they reach the Player. The saved-game reader is
 * strictly sequential: each line must be consumed in file order, even when its content is not
 * wanted. Numbers found out of range end the read with a FormatError.
 */
#include "net/PartyXml.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <type_traits>
#include <utility>

#include "model/GameData.h"
#include "model/Global.h"
#include "net/FieldXml.h"
#include "net/LobbyPlayerFields.h"
#include "rules/Player.h"
#include "rules/PlayerFields.h"
#include "rules/Spy.h"

namespace tarnwick::shared::net::Utils {

using game::GameData;
using game::Player;
using game::PlayerControlEnum;
using game::TechnologyTypeEnum;
using hex::HexWorldParam;
using vardo::Global;

namespace {

// Both bounds are allowed values. The error names the element and the number, so a refused record
// can be traced to its field.
int32_t IntInRange(const pugi::xml_node& node, int32_t min, int32_t max) {
  const int32_t value = xml::ParseInt(node);
  if (value < min || value > max)
    throw FormatError(std::string(node.name()) + " " + std::to_string(value) + " is out of range");
  return value;
}

int32_t Percent(const pugi::xml_node& node) { return IntInRange(node, 0, 100); }
int32_t Count(const pugi::xml_node& node) { return IntInRange(node, 0, INT32_MAX); }

// Each name is closed by ';', the last one too, so two technologies give "A;B;" and none gives an
// empty text. This is the form ReadTechnologies splits. Null entries leave no trace.
std::string TechnologyList(const std::vector<std::shared_ptr<game::TechnologyType>>& technologies) {
  std::string text;
  for (const auto& technology : technologies) {
    if (!technology) continue;
    text += ToString(technology->type);
    text += ';';
  }
  return text;
}

// Technology names each followed by ';'; skipped while no game data is loaded.
void ReadTechnologies(const pugi::xml_node& node, Player& player) {
  const std::string text = xml::Text(node);
  GameData* data = GameData::instance;
  // The element is passed over without an error here, and its names are not checked either.
  if (!data) return;
  // Names are appended to what the player already has, so a second Technologies element adds to
  // the list instead of replacing it.
  for (std::string_view name : xml::SplitTerminated(text, ';'))
    player.technologies.push_back(
        data->GetTechnologyType(xml::ParseEnum<TechnologyTypeEnum>(name, "Technologies")));
}

// 0 stands for a seat without a user, in line with the lobby fields, which treat a user id of 0 as
// no id.
int32_t UserIdOf(const Player& player) { return player.user ? player.user->id : 0; }

// The children all three party forms share, and their trailing rule options.
void PartyHead(std::string& out, const Party& party) {
  xml::Element(out, "Id", party.id);
  xml::ElementCData(out, "Name", party.name);
  xml::Element(out, "Size", party.size);
  xml::Element(out, "IsOpen", party.isOpen);
  xml::Element(out, "Visibility", party.visibility);
  xml::Element(out, "TurnTime", party.turnTime);
}

void PartyWorldParam(std::string& out, const Party& party) {
  if (party.worldParam) out += GenerateXMLFromWorldParam(*party.worldParam);
}

void PartyPlayers(std::string& out, const Party& party) {
  std::string players;
  // Seats keep their slot order, which is also the turn order. A null seat is dropped, so those
  // behind it move up in the record.
  for (const auto& player : party.players)
    if (player) players += GenerateXMLFromPlayer(*player);
  xml::ElementRaw(out, "Players", players);
}

// Free seats are counted only when `isConnected` is given.
void PartyCounts(std::string& out, const Party& party, const ConnectedSeat* isConnected) {
  // Counted afresh from the seats; the party's own num fields are not used. One IA seat, one
  // connected human and one unconnected human give ai 1, human 2 and free 1: a free seat is also
  // counted as human.
  int32_t ai = 0, human = 0, free = 0;
  for (const auto& player : party.players) {
    if (!player) continue;
    if (player->control == PlayerControlEnum::IA) ++ai;
    if (player->control == PlayerControlEnum::Human) {
      ++human;
      if (isConnected && !(*isConnected)(*player)) ++free;
    }
  }
  xml::Element(out, "NumAIPlayers", ai);
  xml::Element(out, "NumHumanPlayers", human);
  if (isConnected) xml::Element(out, "NumFreePlayers", free);
}

void PartyOptions(std::string& out, const Party& party) {
  // An option is written only when it lies above the value a new Party starts with (0 gold,
  // production 1, both flags off), so a reader that finds no element ends up with that default.
  if (party.hackGold > 0) xml::Element(out, "HackGold", party.hackGold);
  if (party.hackProduction > 1) xml::Element(out, "HackProduction", party.hackProduction);
  if (party.hackTechnology) xml::Element(out, "HackTechnology", true);
  if (party.hackWar) xml::Element(out, "HackWar", true);
}

}  // namespace

// World width and height are not part of this element. GetPartyFromXMLNode works them out again
// from the party's Size.
std::string GenerateXMLFromWorldParam(const HexWorldParam& param) {
  std::string body;
  xml::Element(body, "Climat", param.worldClimat());
  xml::Element(body, "Desert", param.desertPercent);
  xml::Element(body, "Forest", param.forestPercent);
  xml::Element(body, "Grass", param.grassPercent);
  xml::Element(body, "Jungle", param.junglePercent);
  xml::Element(body, "Lake", param.lakePercent);
  xml::Element(body, "Marsh", param.marshPercent);
  xml::Element(body, "Mountain", param.mountainPercent);
  xml::Element(body, "Tundra", param.tundraPercent);
  xml::Element(body, "VeryBigIslands", param.numExtraBigIslands);
  xml::Element(body, "BigIslands", param.numBigIslands);
  xml::Element(body, "MediumIslands", param.numMedIslands);
  xml::Element(body, "SmallIslands", param.numSmallIslands);
  xml::Element(body, "Island", param.isIsland);
  xml::Element(body, "Random", param.isRandom);
  xml::Element(body, "Plain", param.plainPercent);
  xml::Element(body, "ResourcesAmount", param.resourcesAmount);
  xml::Element(body, "FogOfWar", param.useFogOfWar);
  xml::Element(body, "Barbarians", param.withBarbarians);
  std::string rarities;
  // The tag itself is the resource type's name and the content its rarity, so the reader has to
  // parse the tag as an enum value.
  for (const auto& [type, rarity] : param.resourceRarity) xml::Element(rarities, ToString(type), rarity);
  xml::ElementRaw(body, "ResourcesRarity", rarities);
  std::string out;
  xml::ElementRaw(out, "WorldParam", body);
  return out;
}

// Elements it does not name are skipped: older records also carried the computers' level, the start
// era and the victory rules, which stay on each device.
std::shared_ptr<HexWorldParam> GetWorldParamFromXMLNode(const pugi::xml_node& node) {
  // Settings without an element keep what this constructor gave them.
  auto param = std::make_shared<HexWorldParam>(false);
  for (pugi::xml_node child : node.children()) {
    // Node lists also hold text and comments, which have no place among the settings.
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    if (name == "Climat")
      param->worldClimat(xml::ParseEnum<HexWorldParam::WorldClimatEnum>(child));
    else if (name == "Desert")
      param->desertPercent = Percent(child);
    else if (name == "Forest")
      param->forestPercent = Percent(child);
    else if (name == "Grass")
      param->grassPercent = Percent(child);
    else if (name == "Jungle")
      param->junglePercent = Percent(child);
    else if (name == "Lake")
      param->lakePercent = Percent(child);
    else if (name == "Marsh")
      param->marshPercent = Percent(child);
    else if (name == "Mountain")
      param->mountainPercent = Percent(child);
    else if (name == "Tundra")
      param->tundraPercent = Percent(child);
    else if (name == "Plain")
      param->plainPercent = Percent(child);
    else if (name == "VeryBigIslands")
      param->numExtraBigIslands = Count(child);
    else if (name == "BigIslands")
      param->numBigIslands = Count(child);
    else if (name == "MediumIslands")
      param->numMedIslands = Count(child);
    else if (name == "SmallIslands")
      param->numSmallIslands = Count(child);
    else if (name == "Island")
      param->isIsland = xml::ParseBool(child);
    else if (name == "Random")
      param->isRandom = xml::ParseBool(child);
    else if (name == "ResourcesAmount")
      param->resourcesAmount = Count(child);
    else if (name == "FogOfWar")
      param->useFogOfWar = xml::ParseBool(child);
    else if (name == "Barbarians")
      param->withBarbarians = xml::ParseBool(child);
    else if (name == "ResourcesRarity") {
      for (pugi::xml_node entry : child.children()) {
        if (entry.type() != pugi::node_element) continue;
        const auto type = xml::ParseEnum<game::ResourceTypeEnum>(entry.name(), "resource type");
        // Negative rarities are refused, and a type that appears twice keeps its last rarity.
        param->resourceRarity[type] = Count(entry);
      }
    }
  }
  return param;
}

std::string GenerateXMLFromPlayer(const Player& player) {
  std::string body;
  const auto values = game::ValuesOf<LobbyPlayerValues>(player);
  // The visitor needs only the field and its value, so the getter and setter go unused. The bit
  // test leaves out invitation, gold and gold per turn, which are marked kServiceOnly; an unset
  // optional, such as the user id of a free seat, adds nothing.
  VisitFields(values, [&](const game::RecordField& field, const auto& value, auto, auto) {
    if ((field.use & kServiceOnly) == 0) xml::FieldElement(body, field, value);
  });
  std::string out;
  xml::ElementRaw(out, "Player", body);
  return out;
}

std::shared_ptr<Player> GetPlayerFromXMLNode(const pugi::xml_node& node) {
  auto player =
      std::make_shared<Player>(std::string(), game::Race{}, glm::vec4(0, 0, 0, 1), PlayerControlEnum::Human);
  // User and civilization must exist before the values are applied: the lobby setters write
  // through both pointers without testing them.
  player->user = std::make_shared<game::User>();
  player->civilization = std::make_shared<game::Civilization>();
  // With None set before the values are taken, a record without a Civilization element yields
  // None.
  player->civilization->race = game::CivilizationEnum::None;
  // What the record does not hold keeps the new seat's value.
  LobbyPlayerValues values = game::ValuesOf<LobbyPlayerValues>(*player);
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    // Every child is compared with the whole field list, so the order of elements in the record
    // does not matter and unknown names fall through. Service-only fields are accepted here
    // although GenerateXMLFromPlayer leaves them out.
    VisitFields(values, [&](const game::RecordField& field, auto& value, auto, auto) {
      if (field.element != name) return;
      // A seat's element, when there, holds its value: an empty one is refused, not taken as none.
      using T = std::decay_t<decltype(value)>;
      // The optional is filled only after its plain value has been parsed.
      if constexpr (xml::kOptional<T>) {
        typename T::value_type read{};
        xml::ParseFieldElement(child, read);
        value = std::move(read);
      } else {
        xml::ParseFieldElement(child, value);
      }
    });
    // Technologies are not in the lobby field list, so they go straight to the player instead of
    // through `values`.
    if (name == "Technologies") ReadTechnologies(child, *player);
  }
  // The values are applied once the whole record is read, and the predicate lets every field
  // through, the service-only ones included.
  game::ApplyValues(*player, values, [](const game::RecordField&) { return true; });
  return player;
}

// The elements come back side by side with no enclosing party element. GetPartyFromXMLNode expects
// them as the children of the node it is given.
std::string GenerateXMLFromParty(const Party& party) {
  std::string out;
  PartyHead(out, party);
  if (party.invitationDate) xml::Element(out, "InvitationDate", xml::FormatDate(*party.invitationDate));
  PartyWorldParam(out, party);
  PartyPlayers(out, party);
  // With nobody in action the first player is named; a party without players names no one.
  const Player* inTurn = party.playerInAction
                             ? party.playerInAction.get()
                             : (party.players.empty() ? nullptr : party.players.front().get());
  // A player without a user is written as 0. GetPartyFromXMLNode does not read this element, so a
  // party read back has no playerInAction.
  if (inTurn) xml::Element(out, "PlayerTurn", UserIdOf(*inTurn));
  PartyOptions(out, party);
  return out;
}

std::string GenerateFullPartyDetails(const Party& party) {
  std::string out;
  PartyHead(out, party);
  PartyWorldParam(out, party);
  PartyPlayers(out, party);
  // The null predicate keeps NumFreePlayers out, since this form is not told who is connected.
  PartyCounts(out, party, nullptr);
  PartyOptions(out, party);
  return out;
}

std::string GenerateLitePartyDetails(const Party& party, const ConnectedSeat& isConnected) {
  // Held over the whole build so that counts and options describe one state. The mutex is
  // recursive, so a thread that already holds it may call this. `isConnected` runs under the lock
  // and must not wait for another thread that needs it.
  std::lock_guard lock(party.lockObject);
  std::string out;
  PartyHead(out, party);
  PartyWorldParam(out, party);
  PartyCounts(out, party, &isConnected);
  PartyOptions(out, party);
  return out;
}

// Reads any of the three party forms: what a form leaves out, such as the players in the lite one,
// keeps the value of a new Party.
std::shared_ptr<Party> GetPartyFromXMLNode(const pugi::xml_node& node) {
  auto party = std::make_shared<Party>();
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    if (name == "Id")
      party->id = xml::Text(child);
    else if (name == "Name")
      party->name = xml::Text(child);
    else if (name == "IsOpen")
      party->isOpen = xml::ParseBool(child);
    else if (name == "TurnTime")
      party->turnTime = Count(child);
    else if (name == "NumAIPlayers")
      party->numAIPlayers = Count(child);
    else if (name == "NumHumanPlayers")
      party->numHumanPlayers = Count(child);
    else if (name == "NumFreePlayers")
      party->numFreePlayers = Count(child);
    else if (name == "HackGold")
      party->hackGold = xml::ParseInt(child);
    else if (name == "HackProduction")
      party->hackProduction = xml::ParseInt(child);
    else if (name == "HackTechnology")
      party->hackTechnology = xml::ParseBool(child);
    else if (name == "HackWar")
      party->hackWar = xml::ParseBool(child);
    else if (name == "Size")
      party->size = xml::ParseEnum<WorldSizeEnum>(child);
    else if (name == "Visibility")
      party->visibility = xml::ParseEnum<PartyVisibilityEnum>(child);
    else if (name == "Turn")
      party->turn = xml::ParseInt(child);
    else if (name == "UpdateDate")
      party->updateDate = xml::ParseDate(xml::Text(child), name);
    else if (name == "InvitationDate")
      party->invitationDate = xml::ParseDate(xml::Text(child), name);
    else if (name == "WorldParam")
      party->worldParam = GetWorldParamFromXMLNode(child);
    else if (name == "Players") {
      // Any element inside Players is taken as a seat, whatever its tag, and seats are added in
      // document order.
      for (pugi::xml_node entry : child.children())
        if (entry.type() == pugi::node_element) party->players.push_back(GetPlayerFromXMLNode(entry));
    }
  }
  // Done after the loop because Size may come after WorldParam in the record; setting it inside
  // the WorldParam branch could use the default size.
  if (party->worldParam)
    party->worldParam->worldWidth = party->worldParam->worldHeight = CellsOfWorldSize(party->size);
  return party;
}

std::string GenerateXMLFromMap(const hex::IslandLine& map) {
  std::string body;
  xml::Element(body, "Id", static_cast<int32_t>(map.id));
  xml::Element(body, "TileS", map.hexSize);
  // Both coordinates share one element as "x;y".
  xml::ElementRaw(body, "Offset", xml::FormatDecimal(map.offset.x) + ";" + xml::FormatDecimal(map.offset.y));
  xml::Element(body, "HexOffset", map.hexOffset.ToSimpleString());
  xml::Element(body, "Seed", map.seed);
  xml::Element(body, "IslandSeed", map.islandSeed);
  xml::Element(body, "Shape", map.shape);
  xml::Element(body, "IslandFactor", map.islandFactor);
  xml::Element(body, "MapSize", map.size);
  xml::Element(body, "RandomBiome", map.randomBiome);
  std::string out;
  xml::ElementRaw(out, "Map", body);
  return out;
}

std::string GenerateXMLFromPlayerInParty(const Player& player) {
  namespace at = game::player_elements;
  // One slot per element position. A field's rank picks its slot, so the output order follows the
  // ranks and not the order in which fields are visited. Ranks of fields with an element name must
  // lie between 0 and kCount - 1, as the array does not check its index.
  std::array<std::string, at::kCount> elements;
  const game::PlayerValues values = game::ValuesOf(player);
  game::VisitFields(values, [&](const game::RecordField& field, const auto& value, auto, auto) {
    // A field without an element name has no XML form and is left out.
    if (!field.element.empty()) xml::FieldElement(elements[field.rank], field, value);
  });
  // Technologies and free spies are not written through the field list, so they are put into their
  // reserved slots by hand. Of the spies only the number is kept.
  xml::Element(elements[at::kTechnologies], "Technologies", TechnologyList(player.technologies));
  xml::Element(elements[at::kFreeSpies], "NbFreeSpies", static_cast<int32_t>(player.freeSpies.size()));
  std::string body;
  // A slot that received nothing is an empty string and adds nothing to the record.
  for (const std::string& element : elements) body += element;
  std::string out;
  xml::ElementRaw(out, "Player", body);
  return out;
}

std::shared_ptr<Player> GetPlayerInPartyFromXMLNode(const pugi::xml_node& node) {
  auto player = std::make_shared<Player>();
  // Needed by the end of this function, which writes the id through this pointer.
  player->user = std::make_shared<game::User>();
  // What the record does not hold keeps a new player's value.
  game::PlayerValues values = game::ValuesOf(*player);
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    game::VisitFields(values, [&](const game::RecordField& field, auto& value, auto, auto) {
      if (field.element.empty() || field.element != name) return;
      xml::ParseFieldElement(child, value);
    });
    if (name == "Technologies")
      ReadTechnologies(child, *player);
    else if (name == "NbFreeSpies") {
      // The limit is checked before the loop, so a bad number cannot make it create a huge list of
      // spies.
      const int32_t count = IntInRange(child, 0, kMaxSpies);
      // A repeated element replaces the spies of the earlier one, unlike Technologies, which adds
      // up.
      player->freeSpies.clear();
      for (int32_t i = 0; i < count; ++i) {
        auto spy = std::make_shared<game::Spy>();
        // The record holds only a count, so each spy is made new and tied to this player by a
        // plain pointer, which does not keep the player alive.
        spy->owner = player.get();
        player->freeSpies.push_back(std::move(spy));
      }
    }
  }
  // Only fields with an element name are applied; the others could not have come from the record
  // and stay as the Player constructor set them.
  game::ApplyValues(*player, values, [](const game::RecordField& field) { return !field.element.empty(); });
  player->user->id = values.userId;
  return player;
}

// Puts a text on a single line by turning each line break into "###". CR LF counts as one break,
// so "a", CR LF, "b", LF, "c" becomes "a###b###c".
std::string ToTransitForm(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "###";
      // Steps over the LF of a CR LF pair, which would otherwise produce a second marker.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "###";
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string ReadFileText(const std::filesystem::path& path) {
  // Binary mode keeps the line endings as stored; ToTransitForm and Lines deal with all three
  // kinds themselves.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  std::ostringstream content;
  content << in.rdbuf();
  std::string text = content.str();
  // Removes one byte-order mark at most. GetPartyFromSavedGame copes with a second one.
  if (text.starts_with(kBom)) text.erase(0, kBom.size());
  return text;
}

// The lines of a text, split at CR LF, CR and LF.
class Lines {
 public:
  explicit Lines(std::string text) : text_(std::move(text)) {}

  std::string_view Next() {
    if (at_ >= text_.size())
      throw FormatError("the saved game ends early, at line " + std::to_string(line_ + 1));
    const std::size_t end = text_.find_first_of("\r\n", at_);
    std::string_view line =
        std::string_view(text_).substr(at_, end == std::string::npos ? std::string::npos : end - at_);
    at_ = end == std::string::npos ? text_.size() : end + 1;
    // For "ab", CR, LF, "cd" the break is found at 2, the position moves to 3 and, on the LF
    // there, to 4. Without this step a CR LF would yield an extra empty line.
    if (end != std::string::npos && text_[end] == '\r' && at_ < text_.size() && text_[at_] == '\n') ++at_;
    ++line_;
    return line;
  }
  // Goes through Next, so a count larger than the file ends in an error at the end of the text.
  // The count is 64-bit because callers multiply a 32-bit count by the lines per entry.
  void Skip(int64_t count) {
    for (int64_t i = 0; i < count; ++i) Next();
  }
  int32_t NextInt(std::string_view what) { return xml::ParseInt(Next(), what); }
  int32_t NextCount(std::string_view what) {
    const int32_t count = NextInt(what);
    // Skip would treat a negative count as zero, and every later line would then be read as
    // something else.
    if (count < 0) throw FormatError(std::string(what) + " " + std::to_string(count) + " is out of range");
    return count;
  }

 private:
  std::string text_;
  std::size_t at_ = 0;
  int line_ = 0;
};

std::string_view DropFirstCharacter(std::string_view text) {
  // Counts one whole UTF-8 character: the first byte, then each continuation byte of the form
  // 10xxxxxx. For the byte-order mark EF BB BF the length grows from 1 to 3.
  std::size_t length = 1;
  while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) ++length;
  // An empty text has length 0 but the count starts at 1; without the minimum, substr would throw.
  return text.substr(std::min(length, text.size()));
}

// The margin absorbs rounding in parsed decimals: for 0.38 the limit is 0.379999, so 0.38 passes
// and 0.37 does not.
bool AtLeast(double version, double wanted) { return version >= wanted - 1e-6; }

// The columns of the network form's player line that a party reads: the line holds the player's
// listed fields in their order, a position taking two columns.
struct PlayerLineColumns {
  std::size_t userId, name, control, civilization;

  static const PlayerLineColumns& Get() {
    // Worked out once, on first use, from the field list, so a change in that list moves the
    // columns along with it.
    static const PlayerLineColumns columns = [] {
      game::PlayerValues values;
      std::vector<const void*> places;
      game::VisitFields(values, [&](const game::RecordField& field, const auto& value, auto, auto) {
        if (!field.onLine() && !field.lineTail()) return;
        // Fields are told apart by their address inside `values`, and an address's index is its
        // column. This works only while the visitor receives references to the members and not
        // copies.
        places.push_back(&value);
        // The empty entry holds the second column of a position. With a number, a position and a
        // name in the list, the name lands in column 3, not 2.
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, hex::HexPoint>) places.push_back(nullptr);
      });
      const auto column = [&](const void* field) {
        return static_cast<std::size_t>(std::ranges::find(places, field) - places.begin());
      };
      return PlayerLineColumns{column(&values.userId), column(&values.name), column(&values.control),
                               column(&values.civilization)};
    }();
    return columns;
  }
  // The smallest number of fields that makes all four columns readable: columns 0, 1, 4 and 7
  // would need 8.
  std::size_t Count() const { return std::max({userId, name, control, civilization}) + 1; }
};

}  // namespace

std::string GenerateStringFromNetGame(const std::filesystem::path& fileName) {
  return ToTransitForm(ReadFileText(fileName));
}

std::shared_ptr<Party> GetPartyFromSavedGame(const std::filesystem::path& savedGame) {
  auto party = std::make_shared<Party>();
  party->worldParam = std::make_shared<HexWorldParam>(false);
  HexWorldParam& param = *party->worldParam;
  Lines lines(ReadFileText(savedGame));

  double version;
  {
    const std::string_view first = lines.Next();
    try {
      version = xml::ParseDouble(first, "version");
    } catch (const FormatError&) {
      // ReadFileText has already removed one mark, so a failed parse is tried once more without
      // the first character. If that fails too, the error goes to the caller.
      version = xml::ParseDouble(DropFirstCharacter(first), "version");  // the text's own byte-order mark
    }
  }
  lines.Skip(1);
  const auto size = xml::Split(lines.Next(), ';');
  // Only the first piece is used; the world's height is later set equal to its width.
  const int32_t hexWidth = xml::ParseInt(size[0], "world width");
  if (hexWidth < 0) throw FormatError("world width " + std::to_string(hexWidth) + " is out of range");
  param.useFogOfWar = xml::ParseBool(lines.Next(), "fog of war");
  param.resourcesAmount = lines.NextCount("resources amount");
  int32_t percents[9];
  for (int32_t& percent : percents) {
    percent = lines.NextInt("terrain percentage");
    if (percent < 0 || percent > 100)
      throw FormatError("terrain percentage " + std::to_string(percent) + " is out of range");
  }
  lines.Skip(1);
  const int32_t playerCount = lines.NextCount("number of players");
  party->turnTime = lines.NextCount("turn time");
  param.worldClimat(xml::ParseEnum<HexWorldParam::WorldClimatEnum>(lines.Next(), "climate"));
  // The percentages have a fixed order in the file, plain first and tundra last, which differs
  // from the order of the XML elements.
  param.plainPercent = percents[0];
  param.grassPercent = percents[1];
  param.forestPercent = percents[2];
  param.desertPercent = percents[3];
  param.lakePercent = percents[4];
  param.junglePercent = percents[5];
  param.marshPercent = percents[6];
  param.mountainPercent = percents[7];
  param.tundraPercent = percents[8];
  // Saves from version 0.38 on carry two more lines here; skipping them for older ones would lose
  // the player in turn.
  if (AtLeast(version, 0.38)) lines.Skip(2);
  // This is a user id and not a slot number. It can only be matched once the players have been
  // read, at the end.
  const int32_t inTurn = lines.NextInt("player in turn");
  {
    auto pieces = xml::Split(lines.Next(), ';');
    // The closing ';' leaves an empty last piece. "A;2;B;5;" splits into five pieces, and dropping
    // the last leaves the pairs A, 2 and B, 5.
    if (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
    if (pieces.size() % 2 != 0) throw FormatError("the resource rarities are not in pairs");
    for (std::size_t i = 0; i < pieces.size(); i += 2) {
      const int32_t rarity = xml::ParseInt(pieces[i + 1], "resource rarity");
      param.resourceRarity[xml::ParseEnum<game::ResourceTypeEnum>(pieces[i], "resource type")] = rarity;
    }
  }
  // The file gives the width in hexes while the settings count cells of 8, so 80 becomes 10. A
  // remainder is dropped.
  param.worldWidth = param.worldHeight = hexWidth / 8;
  if (xml::ParseBool(lines.Next(), "custom map")) {
    lines.Skip(1);
    // A custom map takes two lines per island and a generated one a single line: three islands
    // skip six lines or three. The count's own line is consumed before the skip begins.
    lines.Skip(2 * static_cast<int64_t>(lines.NextCount("number of islands")));
  } else {
    lines.Skip(lines.NextCount("number of islands"));
  }
  lines.Skip(2);

  const PlayerLineColumns& column = PlayerLineColumns::Get();
  for (int32_t p = 0; p < playerCount; ++p) {
    const auto fields = xml::Split(lines.Next(), ';');
    // Checked before any column is used, since indexing the fields does no check of its own.
    // Longer lines are accepted.
    if (fields.size() < column.Count()) throw FormatError("a player line has too few fields");
    auto player = std::make_shared<Player>();
    player->user = std::make_shared<game::User>();
    player->user->id = xml::ParseInt(fields[column.userId], "user id");
    // The name goes on into the party records, which cannot carry a control character.
    const std::string_view name = fields[column.name];
    if (!xml::IsXmlText(name)) throw FormatError("a player's name holds a control character");
    player->user->name = player->name = std::string(name);
    player->control = xml::ParseEnum<PlayerControlEnum>(fields[column.control], "control");
    player->status = game::PlayerStatusEnum::None;
    // Stays null when the name is empty or matches no loaded civilization; that is not an error
    // here.
    player->civilization = nullptr;
    const std::string_view race = fields[column.civilization];
    for (const auto& civilization : Global::civilizations) {
      if (civilization && !race.empty() && ToString(civilization->race) == race) {
        // The player shares the entry of the global list, so a change made through this pointer
        // would show for everyone using it.
        player->civilization = civilization;
        break;
      }
    }
    party->players.push_back(player);

    // From here to the end of the loop the rest of the player's block is passed over, to land on
    // the next player's line. With fog, two abilities, two cities, five units, one attack plan and
    // no spies in version 0.36, that is 1 + 2 + 3 + 15 + 6 + 3 + 1 = 31 lines.
    if (param.useFogOfWar) lines.Skip(1);
    if (lines.NextCount("number of abilities") > 0) lines.Skip(1);
    lines.Skip(3);
    lines.Skip(7 * static_cast<int64_t>(lines.NextCount("number of cities")));
    lines.Skip(lines.NextCount("number of units"));
    lines.Skip(2 * static_cast<int64_t>(lines.NextCount("number of attack plans")));
    // The version test must come first: older saves have no spy count, and reading one would
    // consume the next player's line. The list line follows only when the count is above zero.
    if (AtLeast(version, 0.36) && lines.NextCount("number of spies") > 0) lines.Skip(1);
  }
  for (const auto& player : party->players) {
    // The first player with the id wins. Without a match playerInAction stays unset, and
    // GenerateXMLFromParty then names the first player.
    if (player->user->id == inTurn) {
      party->playerInAction = player;
      break;
    }
  }
  return party;
}

}  // namespace tarnwick::shared::net::Utils
