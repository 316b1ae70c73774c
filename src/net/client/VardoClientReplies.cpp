// The receiving half of the game client: each message from the server is parsed, its handler
// is picked by the root's name, and what it read becomes one event.
#include <exception>
#include <string_view>
#include <unordered_map>

#include "engine/Log.h"
#include "model/Global.h"
#include "model/MainThreadDispatcher.h"
#include "net/GameObjectXml.h"
#include "net/GameParty.h"
#include "net/PartyXml.h"
#include "net/RecordShape.h"
#include "net/XmlText.h"
#include "net/client/VardoClient.h"
#include "rules/City.h"
#include "rules/DiplomacyProposition.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "rules/User.h"

namespace tarnwick::shared::net {

using vardo::Global;
using vardo::Session;

namespace {

using Raise = std::function<void()>;
using game::Player;

// Takes the first child whatever its name, so it suits roots that carry a single value. A root
// with no child gives pugixml's null node, which goes on to xml::Text like any other.
std::string FirstChildText(const pugi::xml_node& root) { return xml::Text(root.first_child()); }

// The text of a named child, or none.
std::optional<std::string> ChildText(const pugi::xml_node& root, const char* name) {
  // pugixml answers a missing child with a null node, not an error; testing it keeps "not sent"
  // apart from "sent but empty".
  const pugi::xml_node child = root.child(name);
  if (!child) return std::nullopt;
  return xml::Text(child);
}

// The default stands in only for a missing child; text that is there goes to xml::ParseInt, with
// the field's name for its message. With `absent` at -1, a root with no Id gives -1.
int32_t ChildInt(const pugi::xml_node& root, const char* name, int32_t absent) {
  const auto text = ChildText(root, name);
  return text ? xml::ParseInt(*text, name) : absent;
}

// The same rule as ChildInt for enums: `absent` is used when the child is missing, never to cover
// for text that was sent.
template <class E>
E ChildEnum(const pugi::xml_node& root, const char* name, E absent) {
  const auto text = ChildText(root, name);
  return text ? xml::ParseEnum<E>(*text, name) : absent;
}

// For attributes a message cannot do without. The FormatError leaves the handler before it returns
// an event, so Client_DataReceived logs the message as dropped and nothing is raised.
int32_t AttributeInt(const pugi::xml_node& root, const char* name) {
  const pugi::xml_attribute attribute = root.attribute(name);
  if (!attribute) throw FormatError(std::string("missing attribute ") + name);
  return xml::ParseInt(attribute.value(), name);
}

// A number the server may leave out; a malformed one is refused like any other.
std::optional<int32_t> OptionalAttributeInt(const pugi::xml_node& root, const char* name) {
  // An empty optional is kept apart from every number, so a listener can tell "no sender named"
  // from a sender whose id is 0.
  const pugi::xml_attribute attribute = root.attribute(name);
  if (!attribute) return std::nullopt;
  return xml::ParseInt(attribute.value(), name);
}

// Required like AttributeInt: a missing flag is an error and not a quiet false, since false would
// be read as a refusal by the handlers for accepted and rejected offers.
bool AttributeBool(const pugi::xml_node& root, const char* name) {
  const pugi::xml_attribute attribute = root.attribute(name);
  if (!attribute) throw FormatError(std::string("missing attribute ") + name);
  return xml::ParseBool(attribute.value(), name);
}

// The pointer is borrowed and can be null for an id this device does not know. A handler that
// needs the player must test it before use.
Player* FindPlayer(int32_t userId) { return Utils::FindPlayerByUserId(userId); }

// With `onlyNamed` null every child element is tried as a party; with a name the others are
// skipped. Text and comment nodes never count, and an element that yields no party is left out, so
// the list can be shorter than the number of children.
VardoClient::PartyList ReadParties(const pugi::xml_node& root, const char* onlyNamed) {
  VardoClient::PartyList parties;
  for (const pugi::xml_node& child : root.children()) {
    if (child.type() != pugi::node_element) continue;
    if (onlyNamed && std::string_view(child.name()) != onlyNamed) continue;
    if (auto party = Utils::GetPartyFromXMLNode(child)) parties.push_back(std::move(party));
  }
  return parties;
}

// The seat of `userId` in the party, first match; the party's lock is held by the caller.
game::Player* SeatOf(const Party& party, int32_t userId) {
  // A seat may be null or have no user, so both are tested before the id is read. The result
  // points into the party's own list and is for use while the caller still holds the lock.
  for (const auto& seat : party.players)
    if (seat && seat->user && seat->user->id == userId) return seat.get();
  return nullptr;
}

// Queues a main-menu action when there is a main menu and the menu installed it.
void OnMainMenu(const std::function<void()>& action) {
  // The flag and the hook are tested now, when the action is queued, and not again when it runs.
  if (VardoClient::menuShowing && action) utils::MainThreadDispatcher::Enqueue(action);
}

}  // namespace

// One function per code; each hands back the event to raise (nothing to raise: an empty
// function). They run on the main thread, which alone reads and changes the game and the party.
class VardoClient::Handlers {
 public:
  using Handler = Raise (*)(VardoClient&, const pugi::xml_document&, const pugi::xml_node&);
  // Client_DataReceived carries a pointer to an Entry from the reader thread to the main thread,
  // so an Entry must stay where it is once the table is built.
  struct Entry {
    Handler handler;
  };

  static const std::unordered_map<std::string_view, Entry>& Table();

 private:
  // Reply handlers: an error reply raises ErrorReceived with the command's code, nothing else.
  template <Raise (*OnOk)(VardoClient&, const pugi::xml_document&, const pugi::xml_node&)>
  static Raise Reply(VardoClient& c, const pugi::xml_document& doc, const pugi::xml_node& root) {
    // The verdict is the root's first attribute, whatever its name, and only the exact text OK
    // counts; with no attribute the value is empty and the reply is an error. A root X with first
    // attribute "KO" and text "full" raises ErrorReceived("X", "full"). Name and text are copied,
    // so the closure does not lean on the document.
    if (std::string_view(root.first_attribute().value()) != "OK") {
      return [&c, function = std::string(root.name()), message = FirstChildText(root)] {
        c.ErrorReceived.Raise(function, message);
      };
    }
    // OnOk makes its changes to the party or session during this call; the event it returns is
    // raised only afterwards, so listeners see the new state.
    return OnOk(c, doc, root);
  }

  // The empty function is tested by Client_DataReceived before it is called. Inside Reply this
  // handler still lets refusals through; alone in the table it silences the code altogether.
  static Raise Nothing(VardoClient&, const pugi::xml_document&, const pugi::xml_node&) { return {}; }

  // The list is read now and moved into the closure, so a fault in the XML shows before any
  // listener is called.
  static Raise GetOpenParties(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    return [&c, parties = ReadParties(root, "Party")] { c.PartiesReceived.Raise(parties); };
  }
  static Raise GetLostParty(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    return [&c, parties = ReadParties(root, "Party")] { c.PartyLostReceived.Raise(parties); };
  }
  // No name filter here, unlike the two handlers above: each child element is tried as a party.
  static Raise ContinueParty(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    return [&c, parties = ReadParties(root, nullptr)] { c.OnlinePartiesReceived.Raise(parties); };
  }

  // The root itself is read as the party. SetParty comes before the event, so a PartyJoined
  // listener that asks for the current party is not a step behind. If no party can be read, the
  // current one stays and nothing is raised.
  static Raise JoinParty(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    auto party = Utils::GetPartyFromXMLNode(root);
    if (!party) return {};
    c.SetParty(party);
    return [&c] { c.PartyJoined.Raise(); };
  }

  // Raises the same event as the server message handled by PartyStarted, but leaves the party's
  // status alone; only the message sets it to Initializing.
  static Raise StartParty(VardoClient& c, const pugi::xml_document&, const pugi::xml_node&) {
    return [&c] { c.PartyStarted.Raise(); };
  }

  // Client and session are given the same Party object, not two copies, so a change made through
  // one is seen through the other.
  static Raise CreateParty(VardoClient& c, const pugi::xml_document& doc, const pugi::xml_node& root) {
    auto party = Utils::GetPartyFromXMLNode(root);
    if (!party) return {};
    c.SetParty(party);
    PartyOfSession().party = party;
    // The document is captured by reference. That holds because the queued task in
    // Client_DataReceived owns it and raises the event before it ends; this closure must not be
    // kept or queued for later.
    return [&c, &doc] { c.PartyCreated.Raise(doc); };
  }

  static Raise InitPlayer(VardoClient& c, const pugi::xml_document&, const pugi::xml_node&) {
    return [&c] { c.ClientConnected.Raise(); };
  }

  // Lets go of the client's party without an event. The session's own party pointer is not touched
  // here.
  static Raise ExitParty(VardoClient& c, const pugi::xml_document&, const pugi::xml_node&) {
    c.SetParty(nullptr);
    return {};
  }

  // The id is parsed before the party is looked up or locked, so a malformed one changes nothing.
  static Raise RejectPlayer(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    const int32_t userId = xml::ParseInt(FirstChildText(root), "user id");
    if (auto party = c.CurrentParty()) {
      std::lock_guard lock(party->lockObject);
      // The seat stays in the list and only loses its user and name, so the other seats keep their
      // positions. With the user gone, SeatOf passes over it from now on. An id that matches no
      // seat is ignored.
      if (Player* seat = SeatOf(*party, userId)) {
        seat->user = nullptr;
        seat->name.clear();
      }
    }
    return {};
  }

  // The new player is only handed to the listeners; this handler does not seat him in the current
  // party.
  static Raise AddPlayerInParty(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    auto added = Utils::GetPlayerFromXMLNode(root.first_child());
    if (!added) return {};
    return [&c, added] { c.PlayerAdded.Raise(added); };
  }

  // Reported through the menu's hook instead of an event, so with no main menu showing an accepted
  // civilization has no effect here. A refusal still reaches ErrorReceived through Reply.
  static Raise SetPlayerCivilization(VardoClient& c, const pugi::xml_document&, const pugi::xml_node&) {
    OnMainMenu(c.hooks.civilizationAccepted);
    return {};
  }

  // The answer to this client's own request, without a player; ReconnectPartyMessage is the
  // server's word about a player, with his id.
  static Raise ReconnectParty(VardoClient& c, const pugi::xml_document&, const pugi::xml_node&) {
    return [&c] { c.PartyReconnected.Raise(); };
  }

  // The text is passed on unread; parsing the saved party is left to whoever listens.
  static Raise GetParty(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    return [&c, save = FirstChildText(root)] { c.OnlinePartyReceived.Raise(save); };
  }

  // Fills a separate PartyStatus and leaves the game and the current party as they are.
  // PartyStatusMessage reads similar fields but applies them.
  static Raise GetPartyStatus(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    PartyStatus status;
    for (const pugi::xml_node& child : root.children()) {
      const std::string_view name = child.name();
      if (name == "Status") {
        status.status = xml::ParseEnum<PartyStatusEnum>(child);
      } else if (name == "Player") {
        PlayerStatus entry;
        // The entry's own initial values serve as the defaults, so a field the server leaves out
        // keeps what PlayerStatus starts with.
        entry.id = ChildInt(child, "Id", entry.id);
        entry.status = ChildEnum(child, "Status", entry.status);
        if (const auto connected = ChildText(child, "IsConnected"))
          entry.isConnected = xml::ParseBool(*connected, "IsConnected");
        status.players.push_back(entry);
      }
    }
    return [&c, status = std::move(status)] { c.PartyStatusReceived.Raise(status); };
  }

  // Each field may be missing: the party id then becomes an empty string, while date and status
  // stay empty optionals. The event is raised in every case.
  static Raise SetPartyInvitation(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    std::string partyId = ChildText(root, "PartyId").value_or("");
    std::optional<DateTime> date;
    if (const auto text = ChildText(root, "InvitationDate")) date = xml::ParseDate(*text, "InvitationDate");
    std::optional<bool> status;
    if (const auto text = ChildText(root, "Status")) {
      // Three outcomes: "Accepted" gives true, "Rejected" gives false, and other text leaves the
      // optional empty, as a missing Status does.
      if (*text == "Accepted") status = true;
      if (*text == "Rejected") status = false;
    }
    return [&c, partyId = std::move(partyId), date, status] {
      c.PartyInvitationSet.Raise(partyId, date, status);
    };
  }

  static Raise GetPartyInvitation(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    pugi::xml_node last;
    // Each match overwrites the one before, so of several Party children the last counts.
    for (const pugi::xml_node& child : root.children("Party")) last = child;
    // With no Party child this stays null and the event is still raised: null tells the listener
    // there is no invitation to show.
    std::shared_ptr<Party> party = last ? Utils::GetPartyFromXMLNode(last) : nullptr;
    return [&c, party] { c.PartyInvitationReceived.Raise(party); };
  }

  // ---- Server messages ----

  static Raise ServerMessage(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    return [&c, text = FirstChildText(root)] { c.ServerMessageReceived.Raise(text); };
  }

  // Ignored when this client has no current party. Otherwise the party is let go first and the
  // listeners hear of it after.
  static Raise PartyClosed(VardoClient& c, const pugi::xml_document&, const pugi::xml_node&) {
    if (!c.CurrentParty()) return {};
    c.SetParty(nullptr);
    return [&c] { c.PartyClosed.Raise(); };
  }

  // The user id is the root's first attribute, whatever its name. PartyChanged is raised even when
  // no seat matched or there is no current party.
  static Raise PlayerExitParty(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    const int32_t userId = xml::ParseInt(root.first_attribute().value(), "user id");
    if (auto party = c.CurrentParty()) {
      std::lock_guard lock(party->lockObject);
      if (Player* seat = SeatOf(*party, userId)) {
        // The party's status decides what leaving means. In the lobby the seat is emptied for
        // someone else; once the party is past waiting, user, name and civilization are kept, so
        // SeatOf can still find the seat by the same id.
        if (party->status == PartyStatusEnum::WaitingOnPlayers) {
          // The user record is blanked in place and not dropped as in RejectPlayer, so the seat
          // still has a user object, with id 0.
          seat->user->id = 0;
          seat->user->name.clear();
          seat->name.clear();
          // A fresh record: the seat's civilization may be one the lobby shares.
          auto civilization = seat->civilization ? std::make_shared<game::Civilization>(*seat->civilization)
                                                 : std::make_shared<game::Civilization>();
          // Only the race is reset; the other fields keep the values copied from the seat's old
          // civilization, or the defaults if it had none.
          civilization->race = game::CivilizationEnum::None;
          seat->civilization = std::move(civilization);
        } else {
          seat->status = game::PlayerStatusEnum::None;  // the seat waits for a return
        }
      }
    }
    // By now the lock has been released at the end of its block, so a listener may lock the party
    // itself.
    return [&c] { c.PartyChanged.Raise(); };
  }

  // Refreshes the session's party from a full copy sent by the server. The client's own pointer is
  // not replaced, since SetParty is not called.
  static Raise PartyChanged(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    auto received = Utils::GetPartyFromXMLNode(root);
    if (!received) return {};
    // A session without a party adopts the received object. Otherwise the existing object is kept
    // and filled below, so code that holds a pointer to it sees the new contents.
    if (!PartyOfSession().party) PartyOfSession().party = received;
    const std::shared_ptr<Party> party = PartyOfSession().party;
    // Equal pointers mean the object was just adopted, and copying it into itself is skipped.
    if (party != received) {
      std::lock_guard seats(party->lockObject);
      party->InitFromParty(*received);
    }
    OnMainMenu(c.hooks.partyRefreshed);
    return [&c] { c.PartyChanged.Raise(); };
  }

  // The status is set before the event, so listeners already find Initializing. With no current
  // party the event is raised all the same.
  static Raise PartyStarted(VardoClient& c, const pugi::xml_document&, const pugi::xml_node&) {
    if (auto party = c.CurrentParty()) {
      std::lock_guard seats(party->lockObject);
      party->status = PartyStatusEnum::Initializing;
    }
    return [&c] { c.PartyStarted.Raise(); };
  }

  // Id is required: without it the message is dropped with a log line. An id that matches no
  // player ends quietly, with no event.
  static Raise PlayerDisconnected(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    Player* player = FindPlayer(AttributeInt(root, "Id"));
    if (!player) return {};
    return [&c, player] { c.PlayerDisconnected.Raise(player); };
  }

  static Raise PartyStatusMessage(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    PartyStatusEnum status = PartyStatusEnum::WaitingOnPlayers;
    // The players are gathered first and applied after the loop. If the third Player has a
    // malformed status, the parse throws while the first two are still unchanged, so a bad message
    // is not half applied.
    std::vector<std::pair<int32_t, game::PlayerStatusEnum>> players;
    for (const pugi::xml_node& child : root.children()) {
      const std::string_view name = child.name();
      if (name == "Status") {
        status = xml::ParseEnum<PartyStatusEnum>(child);
      } else if (name == "Player") {
        players.emplace_back(ChildInt(child, "Id", -1),
                             ChildEnum(child, "Status", game::PlayerStatusEnum::None));
      }
    }
    // An id this device does not know is skipped, and the rest are still applied.
    for (const auto& [id, playerStatus] : players)
      if (Player* player = FindPlayer(id)) player->status = playerStatus;
    // The session's party takes precedence; the client's own is the fallback when the session has
    // none.
    std::shared_ptr<Party> party = PartyOfSession().party;
    if (!party) party = c.CurrentParty();
    // Without a party there is no earlier status, and WaitingOnPlayers is reported as the old one.
    // With a party that was Initializing, a message carrying WaitingOnPlayers raises
    // (Initializing, WaitingOnPlayers). Equal values are raised too.
    PartyStatusEnum old = PartyStatusEnum::WaitingOnPlayers;
    if (party) {
      std::lock_guard seats(party->lockObject);
      old = party->status;
      party->status = status;
    }
    return [&c, old, status] { c.PartyStatusChanged.Raise(old, status); };
  }

  // Finds the unit and passes the path on; the unit's position is not changed here.
  static Raise MoveUnit(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    const int32_t id = ChildInt(root, "Id", -1);
    const int32_t owner = ChildInt(root, "Owner", -1);
    std::vector<hex::HexPoint> points;
    // A missing List is a null node with no children, so the path is then empty and the event is
    // still raised. The order of the points is the order of the elements.
    for (const pugi::xml_node& point : root.child("List").children())
      if (point.type() == pugi::node_element) points.push_back(xml::ParsePoint(xml::Text(point), "point"));
    Unit* unit = Utils::FindUnit(FindPlayer(owner), id);
    if (!unit) return {};
    return [&c, unit, points = std::move(points)] { c.UnitMoved.Raise(unit, points); };
  }

  static Raise CreateUnit(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    std::shared_ptr<Unit> unit = Utils::GetUnitFromXMLNode(root.first_child());
    if (!unit || !unit->owner) return {};
    // The owner's list takes shared ownership before the event goes out, which is what keeps the
    // raw pointer in the closure valid once the local pointer is gone. A unit without an owner has
    // no list to live in and is ignored.
    unit->owner->units.push_back(unit);
    return [&c, raw = unit.get()] { c.UnitCreated.Raise(raw); };
  }

  static Raise CreateCity(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    std::shared_ptr<City> city = Utils::GetCityFromXMLNode(root.first_child());
    if (!city || !city->owner) return {};
    // Same order as in CreateUnit: the owner's list must hold the city before its raw pointer is
    // handed out.
    city->owner->cities.push_back(city);
    return [&c, raw = city.get()] { c.CityCreated.Raise(raw); };
  }

  // The record goes to the listeners with its optional sender; the map itself is not written here.
  static Raise UpdateLand(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    auto hex = Utils::GetHexDataFromXMLNode(root.first_child());
    if (!hex) return {};
    const std::optional<int32_t> sender = OptionalAttributeInt(root, "Sender");
    return [&c, hex, sender] { c.HexDataUpdated.Raise(hex, sender); };
  }

  // The closure shares ownership of the city it read, so unlike CreateCity it needs no list to
  // keep it alive.
  static Raise UpdateCity(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    auto city = Utils::GetCityFromXMLNode(root.first_child());
    if (!city) return {};
    const std::optional<int32_t> sender = OptionalAttributeInt(root, "Sender");
    return [&c, city, sender] { c.CityUpdated.Raise(city, sender); };
  }

  static Raise UpdateUnit(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    auto unit = Utils::GetUnitFromXMLNode(root.first_child());
    if (!unit) return {};
    std::optional<int32_t> lastOwner;
    // Left empty when the attribute is missing, so listeners can tell "no earlier owner sent" from
    // an owner id; an attribute that is there must parse.
    if (root.attribute("LastOwner")) lastOwner = AttributeInt(root, "LastOwner");
    const std::optional<int32_t> sender = OptionalAttributeInt(root, "Sender");
    return [&c, unit, lastOwner, sender] { c.UnitUpdated.Raise(unit, lastOwner, sender); };
  }

  static Raise DeleteUnit(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    const int32_t id = ChildInt(root, "Id", 0), owner = ChildInt(root, "Owner", 0);
    // Zero stands for a missing child here, so either one at 0 ends the handler. Negative ids
    // pass: id -4 with owner 7 goes on to the lookup.
    if (id == 0 || owner == 0) return {};
    Unit* unit = Utils::FindUnit(FindPlayer(owner), id);
    if (!unit) return {};
    const std::optional<int32_t> sender = OptionalAttributeInt(root, "Sender");
    // The unit is still in its owner's list at this point; this handler does not take it out, so
    // the listeners receive a live pointer.
    return [&c, unit, sender] { c.UnitDeleted.Raise(unit, sender); };
  }

  static Raise DeleteCity(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    const int32_t id = ChildInt(root, "Id", 0), owner = ChildInt(root, "Owner", 0);
    // The same zero rule as DeleteUnit, and the city likewise stays in its owner's list while the
    // event is raised.
    if (id == 0 || owner == 0) return {};
    City* city = Utils::FindCity(FindPlayer(owner), id);
    if (!city) return {};
    const std::optional<int32_t> sender = OptionalAttributeInt(root, "Sender");
    return [&c, city, sender] { c.CityDeleted.Raise(city, sender); };
  }

  // Changes the player directly and raises nothing. The status is parsed before the player is
  // looked up, so malformed text drops the message even for an unknown id.
  static Raise PlayerStatusMessage(VardoClient&, const pugi::xml_document&, const pugi::xml_node& root) {
    const int32_t id = ChildInt(root, "Id", 0);
    const auto status = ChildEnum(root, "Status", game::PlayerStatusEnum::None);
    if (Player* player = FindPlayer(id)) player->status = status;
    return {};
  }

  static Raise PartyDetails(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    return [&c, save = FirstChildText(root)] { c.PartyDetailsReceived.Raise(save); };
  }

  // The id is the text of the root's first child, not an attribute as in Eliminated. An unknown
  // player raises no event.
  static Raise PlayerTurn(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    Player* player = FindPlayer(xml::ParseInt(FirstChildText(root), "user id"));
    if (!player) return {};
    return [&c, player] { c.NextPlayerTurn.Raise(player); };
  }

  // Both players must be found, or nothing is raised. A missing Diplomacy child is passed on as
  // Unknown, and the relation itself is not changed here.
  static Raise UpdateDiplomacy(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    Player* from = FindPlayer(ChildInt(root, "From", 0));
    Player* to = FindPlayer(ChildInt(root, "To", 0));
    const auto dipl = ChildEnum(root, "Diplomacy", game::DiplomacyTypeEnum::Unknown);
    if (!from || !to) return {};
    const std::optional<int32_t> sender = OptionalAttributeInt(root, "Sender");
    return [&c, from, to, dipl, sender] { c.DiplomacyUpdated.Raise(from, to, dipl, sender); };
  }

  // A side whose element is missing stays null, so a caller that needs both must ask
  // NamesBothPlayers.
  static std::shared_ptr<game::PlayersDiplomacyProposition> ReadOffers(const pugi::xml_node& root) {
    auto props = std::make_shared<game::PlayersDiplomacyProposition>();
    if (const auto from = root.child("FromPlayer"))
      props->player1 = Utils::GetDiplomacyPropositionFromXMLNode(from);
    if (const auto to = root.child("ToPlayer"))
      props->player2 = Utils::GetDiplomacyPropositionFromXMLNode(to);
    return props;
  }

  // Tests each pointer before the one behind it: first that the side was read, then that it names
  // a player.
  static bool NamesBothPlayers(const game::PlayersDiplomacyProposition& props) {
    return props.player1 && props.player1->player && props.player2 && props.player2->player;
  }

  static Raise SendDiplomacyProposition(VardoClient& c, const pugi::xml_document&,
                                        const pugi::xml_node& root) {
    auto props = ReadOffers(root);
    if (!NamesBothPlayers(*props)) return {};
    return [&c, props] { c.DiplomacyPropositionReceived.Raise(props); };
  }

  static Raise AcceptRejectDiplomacyProposition(VardoClient& c, const pugi::xml_document&,
                                                const pugi::xml_node& root) {
    // Decides how the rest is read, so it is required: an acceptance carries both offers as child
    // elements, a refusal only two player ids as attributes.
    const bool accept = AttributeBool(root, "Accept");
    std::shared_ptr<game::PlayersDiplomacyProposition> props;
    if (accept) {
      props = ReadOffers(root);
    } else {
      // A refusal is given the same shape as an acceptance, with player1 from From and player2
      // from To, so listeners read both alike. The propositions hold nothing more than the player
      // set here.
      props = std::make_shared<game::PlayersDiplomacyProposition>();
      props->player1 = std::make_shared<game::DiplomacyProposition>();
      props->player1->player = FindPlayer(AttributeInt(root, "From"));
      props->player2 = std::make_shared<game::DiplomacyProposition>();
      props->player2->player = FindPlayer(AttributeInt(root, "To"));
    }
    return [&c, accept, props] { c.DiplomacyPropositionAcceptedRejected.Raise(accept, props); };
  }

  // Gathers attacker, target and action in whatever order the children come, then raises one of
  // two events by the kind of target.
  static Raise InitBattle(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    Unit* attacker = nullptr;
    Unit* targetUnit = nullptr;
    City* targetCity = nullptr;
    auto action = game::UnitActionEnum::None;
    for (const pugi::xml_node& child : root.children()) {
      const std::string_view name = child.name();
      if (name == "Action") {
        action = xml::ParseEnum<game::UnitActionEnum>(child);
        continue;
      }
      if (name != "FromUnit" && name != "ToUnit" && name != "ToCity") continue;
      const int32_t id = ChildInt(child, "Id", 0);
      Player* owner = FindPlayer(ChildInt(child, "Owner", 0));
      // The barbarians' units and the villages count their ids below zero.
      if (!owner || id == 0) continue;
      if (name == "FromUnit") attacker = Utils::FindUnit(owner, id);
      if (name == "ToUnit") targetUnit = Utils::FindUnit(owner, id);
      if (name == "ToCity") targetCity = Utils::FindCity(owner, id);
    }
    // Without an attacker there is no battle to report. A unit target is tested before a city, so
    // if both were found the unit is the one attacked; with neither, nothing is raised.
    if (!attacker) return {};
    if (targetUnit)
      return [&c, attacker, targetUnit, action] { c.UnitAttacked.Raise(attacker, targetUnit, action); };
    if (targetCity)
      return [&c, attacker, targetCity, action] { c.CityAttacked.Raise(attacker, targetCity, action); };
    return {};
  }

  // Hands on the player as read from the message; the current party is not changed here.
  static Raise UpdatePlayerInParty(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    auto player = Utils::GetPlayerInPartyFromXMLNode(root.first_child());
    if (!player) return {};
    return [&c, player] { c.PlayerInPartyUpdated.Raise(player); };
  }

  static Raise SendTradeProposition(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    auto comm = Utils::GetCommercialExchangeFromXML(root.first_child());
    if (!comm) return {};
    return [&c, comm] { c.TradePropositionReceived.Raise(comm); };
  }

  static Raise AcceptRejectTradeProposition(VardoClient& c, const pugi::xml_document&,
                                            const pugi::xml_node& root) {
    // Read before the exchange, so a missing or malformed flag drops the message whatever else it
    // holds.
    const bool accept = AttributeBool(root, "Accept");
    auto comm = Utils::GetCommercialExchangeFromXML(root.first_child());
    if (!comm) return {};
    return [&c, accept, comm] { c.TradePropositionAcceptedRejected.Raise(accept, comm); };
  }

  // Passes the bare id without a lookup, so the event is raised even for a user this device has no
  // player for.
  static Raise ReconnectPartyMessage(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    return [&c, userId = AttributeInt(root, "UserId")] { c.PlayerReconnected.Raise(userId); };
  }

  static Raise SendNotification(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    // The sender is not required: an unknown or missing From gives a null player and the
    // notification is still raised, so listeners must allow for null.
    Player* from = FindPlayer(ChildInt(root, "From", 0));
    const auto type = ChildEnum(root, "Type", game::NotificationTypeEnum::None);
    const int32_t fromObjId = ChildInt(root, "FromObjId", 0);
    const int32_t toObjId = ChildInt(root, "ToObjId", 0);
    const int32_t objId = ChildInt(root, "ObjId", 0);
    // Keeps its default value when Pt is missing; the event has no separate sign for "no point".
    hex::HexPoint pt;
    if (const auto text = ChildText(root, "Pt")) pt = xml::ParsePoint(*text, "Pt");
    return [&c, type, from, fromObjId, toObjId, pt, objId] {
      c.NotificationReceived.Raise(type, from, fromObjId, toObjId, pt, objId);
    };
  }

  static Raise Eliminated(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    Player* player = FindPlayer(AttributeInt(root, "Player"));
    if (!player) return {};
    return [&c, player] { c.PlayerEliminated.Raise(player); };
  }

  // The sender must be a known player, since the event carries him beside the text; a message from
  // an unknown id is ignored.
  static Raise SendMessageToAll(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    Player* player = FindPlayer(AttributeInt(root, "fromPlayer"));
    if (!player) return {};
    return [&c, player, text = FirstChildText(root)] { c.MessageReceivedFromPlayer.Raise(player, text); };
  }

  static Raise SetCitySpy(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    const int32_t cityOwnerId = ChildInt(root, "CityOwner", 0);
    const int32_t cityId = ChildInt(root, "City", 0);
    const int32_t spiesOwnerId = ChildInt(root, "SpiesOwner", 0);
    // Accepted from 0 up to and including Utils::kMaxSpies. The range is tested before the ids
    // below, so a count outside it drops the whole message with a log line even when an id is
    // missing too.
    const int32_t nbSpies = ChildInt(root, "NbSpies", 0);
    // The count becomes as many new spies on this device.
    if (nbSpies < 0 || nbSpies > Utils::kMaxSpies)
      throw FormatError("NbSpies " + std::to_string(nbSpies) + " is out of range");
    const int32_t nbTurns = ChildInt(root, "NbTurns", 0);
    const auto action = ChildEnum(root, "Action", game::SpyActionEnum::Nothing);
    // Zero means the child was missing. All three ids are needed, and below both players and the
    // city must be found, since the event passes them as plain pointers.
    if (cityOwnerId == 0 || cityId == 0 || spiesOwnerId == 0) return {};
    Player* cityOwner = FindPlayer(cityOwnerId);
    Player* spiesOwner = FindPlayer(spiesOwnerId);
    City* city = cityOwner ? Utils::FindCity(cityOwner, cityId) : nullptr;
    if (!spiesOwner || !city) return {};
    return [&c, city, spiesOwner, nbSpies, action, nbTurns] {
      c.SpyCityReceived.Raise(city, spiesOwner, nbSpies, action, nbTurns);
    };
  }

  static Raise SendSpyResult(VardoClient& c, const pugi::xml_document&, const pugi::xml_node& root) {
    // FromXMLNode returns by value, so there is no null to test; the result is shared so the
    // closure can be copied cheaply.
    auto result = std::make_shared<game::SpyResult>(game::SpyResult::FromXMLNode(root.first_child()));
    return [&c, result] { c.SpyResultReceived.Raise(result); };
  }

  // The message's arrival is all that counts: its contents are not read, and only the session's
  // mode changes, with no event.
  static Raise ChangePartyCreator(VardoClient&, const pugi::xml_document&, const pugi::xml_node&) {
    PartyOfSession().partyMode = PartyMode::Created;
    return {};
  }
};

// Built on first use and constant from then on. C++ runs the initializer once even if threads meet
// here, so the reader thread can search without a lock. The keys are views, so the code names must
// outlive the table. A code assigned twice would keep the later handler.
const std::unordered_map<std::string_view, VardoClient::Handlers::Entry>& VardoClient::Handlers::Table() {
  static const std::unordered_map<std::string_view, Entry> table = [] {
    std::unordered_map<std::string_view, Entry> t;
    // Replies.
    t[fc_GetOpenParties] = {&Reply<&GetOpenParties>};
    t[fc_JoinParty] = {&Reply<&JoinParty>};
    t[fc_StartParty] = {&Reply<&StartParty>};
    t[fc_CreateParty] = {&Reply<&CreateParty>};
    t[fc_InitPlayer] = {&Reply<&InitPlayer>};
    t[fc_ExitParty] = {&Reply<&ExitParty>};
    t[fc_RejectPlayer] = {&Reply<&RejectPlayer>};
    t[fc_AddPlayerInParty] = {&Reply<&AddPlayerInParty>};
    t[fc_SetPlayerCivilization] = {&Reply<&SetPlayerCivilization>};
    t[fc_GetLostParty] = {&Reply<&GetLostParty>};
    t[fc_ReconnectParty] = {&Reply<&ReconnectParty>};
    t[fc_ContinueParty] = {&Reply<&ContinueParty>};
    t[fc_GetParty] = {&Reply<&GetParty>};
    t[fc_GetPartyStatus] = {&Reply<&GetPartyStatus>};
    t[fc_SetPartyInvitation] = {&Reply<&SetPartyInvitation>};
    t[fc_GetPartyInvitation] = {&Reply<&GetPartyInvitation>};
    // Only their refusals are reported.
    for (std::string_view code :
         {fc_SendWorldConfig, fc_CreateUnit, fc_SetPlayerStatus, fc_UpdateParty, fc_SendPartyDetails,
          fc_EndOfTurn, fc_UpdateDiplomacy, fc_SendDiplomacyProposition, fc_AcceptRejectDiplomacyProposition,
          fc_InitBattle, fc_UpdatePlayerInParty, fc_SendTradeProposition, fc_AcceptRejectTradeProposition,
          fc_SendNotification, fc_Eliminated, fc_SendMessageToAll, fc_SetCitySpy, fc_SendSpyResult})
      t[code] = {&Reply<&Nothing>};
    // Not even their refusals.
    for (std::string_view code : {fc_MoveUnit, fc_CreateCity, fc_UpdateLand, fc_UpdateCity, fc_UpdateUnit,
                                  fc_DeleteUnit, fc_DeleteCity, fs_WorldConfig})
      t[code] = {&Nothing};
    // Server messages.
    t[fs_ServerMessage] = {&ServerMessage};
    // These entries are not wrapped in Reply: a server message has no OK to test, and its first
    // attribute may be data, as in PlayerExitParty.
    t[fs_PartyClosed] = {&PartyClosed};
    t[fs_PlayerExitParty] = {&PlayerExitParty};
    t[fs_PartyChanged] = {&PartyChanged};
    t[fs_PartyStarted] = {&PartyStarted};
    t[fs_PlayerDisconnected] = {&PlayerDisconnected};
    t[fs_PartyStatus] = {&PartyStatusMessage};
    t[fs_MoveUnit] = {&MoveUnit};
    t[fs_CreateUnit] = {&CreateUnit};
    t[fs_CreateCity] = {&CreateCity};
    t[fs_UpdateLand] = {&UpdateLand};
    t[fs_UpdateCity] = {&UpdateCity};
    t[fs_UpdateUnit] = {&UpdateUnit};
    t[fs_DeleteUnit] = {&DeleteUnit};
    t[fs_DeleteCity] = {&DeleteCity};
    t[fs_PlayerStatus] = {&PlayerStatusMessage};
    t[fs_PartyDetails] = {&PartyDetails};
    t[fs_PlayerTurn] = {&PlayerTurn};
    t[fs_UpdateDiplomacy] = {&UpdateDiplomacy};
    t[fs_SendDiplomacyProposition] = {&SendDiplomacyProposition};
    t[fs_AcceptRejectDiplomacyProposition] = {&AcceptRejectDiplomacyProposition};
    t[fs_InitBattle] = {&InitBattle};
    t[fs_UpdatePlayerInParty] = {&UpdatePlayerInParty};
    t[fs_SendTradeProposition] = {&SendTradeProposition};
    t[fs_AcceptRejectTradeProposition] = {&AcceptRejectTradeProposition};
    t[fs_ReconnectParty] = {&ReconnectPartyMessage};
    t[fs_SendNotification] = {&SendNotification};
    t[fs_Eliminated] = {&Eliminated};
    t[fs_SendMessageToAll] = {&SendMessageToAll};
    t[fs_SetCitySpy] = {&SetCitySpy};
    t[fs_SendSpyResult] = {&SendSpyResult};
    t[fs_ChangePartyCreator] = {&ChangePartyCreator};
    return t;
  }();
  return table;
}

void VardoClient::Client_DataReceived(const std::string& message) {
  // The reader thread only reads the bytes and checks them; what the message looks up, changes
  // and raises happens on the main thread, in the order the messages came. A message that cannot
  // be read or handled is dropped; the next one is handled as usual.
  auto doc = std::make_shared<pugi::xml_document>();
  // Points into the static table, whose entries never move or change, so it stays valid until the
  // queued task runs.
  const Handlers::Entry* handler = nullptr;
  try {
    xml::Load(*doc, message);
    const auto& table = Handlers::Table();
    // A message that is well formed but has no entry is ignored without a log line, unlike one
    // that fails to load.
    const auto entry = table.find(doc->document_element().name());
    if (entry == table.end()) return;
    // Whatever the server checked, this device takes only what every reader reads alike (the
    // replies to its own commands carry no record).
    const pugi::xml_node root = doc->document_element();
    // Only roots whose name starts with S go through RecordFault; others get an empty view, which
    // counts as no fault. A root without a name is no problem for the index, as pugixml gives an
    // empty string and [0] is then its terminator.
    if (const std::string_view fault = root.name()[0] == 'S' ? RecordFault(root) : std::string_view();
        !fault.empty()) {
      engine::Log::Warning("network: refused " + std::string(root.name()) + " from the server: " +
                           std::string(fault));
      return;
    }
    handler = &entry->second;
  } catch (const std::exception& e) {
    // Nothing has been queued yet, so a message that fails here leaves no trace on the main thread
    // beyond the log.
    Dropped(e.what());
    return;
  } catch (...) {
    Dropped("");
    return;
  }
  // The task shares ownership of the document, which keeps the root and CreateParty's reference
  // valid while it runs. `alive` is a copy of its own, so it can be read even if the client is
  // gone.
  utils::MainThreadDispatcher::Enqueue([this, alive = alive_, doc, handler] {
    // Must come first: once the flag is false, `this` may not be touched, not even to log through
    // Dropped.
    if (!*alive) return;
    try {
      // Two steps in one try block: the handler reads and changes, then the event is raised. An
      // exception from a listener is caught as well, but changes the handler already made stay.
      const Raise raise = handler->handler(*this, *doc, doc->document_element());
      if (raise) raise();
    } catch (const std::exception& e) {
      Dropped(e.what());
    } catch (...) {
      Dropped("");
    }
  });
}

// Called from both the reader thread and the main thread. A reason of 300 characters is cut to its
// first 160; an empty one, used for exceptions of unknown type, leaves out the colon too.
void VardoClient::Dropped(const std::string& why) {
  // The reason only, and short: the message may carry a player's whole saved game.
  engine::Log::Warning("network: a message from the server was dropped" +
                       (why.empty() ? std::string() : ": " + why.substr(0, 160)));
}

void VardoClient::Client_ConnectionClosed() {
  // Behind the messages that came before the end.
  utils::MainThreadDispatcher::Enqueue([this, alive = alive_] {
    // The same guard as for messages: the client may have gone between queueing and running.
    if (*alive) ClientDisconnected.Raise();
  });
}

// Party and holder change together under partyMutex_, so the pair always matches. Without a player
// the call does nothing, even when it is meant to clear the party. A null party also records the
// current player as holder.
void VardoClient::SetParty(std::shared_ptr<Party> party) {
  std::lock_guard lock(partyMutex_);
  if (!player) return;
  party_ = std::move(party);
  partyHolder_ = player;
}

// Detaches the listeners event by event. The list is kept by hand, so a new event must be added
// here or its listeners outlive the reset. The menu's hooks are not events and stay installed.
void VardoClient::ResetEvents(bool withError) {
  PartiesReceived.Clear();
  PartyCreated.Clear();
  ClientConnected.Clear();
  ClientDisconnected.Clear();
  PlayerAdded.Clear();
  PartyChanged.Clear();
  PartyJoined.Clear();
  PartyClosed.Clear();
  PartyStarted.Clear();
  PartyDetailsReceived.Clear();
  // Kept unless asked for, so a caller can drop the game's listeners and still have refusals from
  // the server reported.
  if (withError) ErrorReceived.Clear();
  PartyStatusChanged.Clear();
  NextPlayerTurn.Clear();
  CityCreated.Clear();
  UnitCreated.Clear();
  UnitMoved.Clear();
  UnitDeleted.Clear();
  CityUpdated.Clear();
  CityDeleted.Clear();
  HexDataUpdated.Clear();
  UnitUpdated.Clear();
  DiplomacyUpdated.Clear();
  DiplomacyPropositionReceived.Clear();
  DiplomacyPropositionAcceptedRejected.Clear();
  UnitAttacked.Clear();
  CityAttacked.Clear();
  PlayerInPartyUpdated.Clear();
  TradePropositionReceived.Clear();
  TradePropositionAcceptedRejected.Clear();
  PlayerDisconnected.Clear();
  PartyLostReceived.Clear();
  PartyReconnected.Clear();
  PlayerReconnected.Clear();
  NotificationReceived.Clear();
  PlayerEliminated.Clear();
  OnlinePartiesReceived.Clear();
  ServerMessageReceived.Clear();
  OnlinePartyReceived.Clear();
  PartyStatusReceived.Clear();
  PartyInvitationSet.Clear();
  PartyInvitationReceived.Clear();
  MessageReceivedFromPlayer.Clear();
  SpyCityReceived.Clear();
  SpyResultReceived.Clear();
}

}  // namespace tarnwick::shared::net
