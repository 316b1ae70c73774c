/*
 * Reads and changes the player and party records on behalf of the server, and turns them to and
 * from XML through Utils. The setters replace or create the sub-records a player points to, so
 * callers need not check for missing ones. Readers throw FormatError where Utils returns null, and
 * callers never get a null record from them.
 */
#include "net/server/Seats.h"

#include <glm/vec4.hpp>

namespace tarnwick::shared::net::seats {

using game::CivilizationEnum;
using game::Player;

CivilizationEnum Race(const Player& p) {
  return p.civilization ? p.civilization->race : CivilizationEnum::None;
}

// Copies the old record, changes the copy and then swaps the pointer, so other holders of the old
// record see no change.
void SetRace(Player& p, CivilizationEnum race) {
  // A record of its own: civilization records may be shared with other players.
  auto civilization = p.civilization ? std::make_shared<game::Civilization>(*p.civilization)
                                     : std::make_shared<game::Civilization>();
  civilization->race = race;
  // Only a nameless record takes the race's text as its name; a copied record keeps the name it
  // had.
  if (civilization->name.empty() && race != CivilizationEnum::None)
    civilization->name = std::string(ToString(race));
  p.civilization = std::move(civilization);
}

void SetUserName(Player& p, const std::string& name) {
  p.name = name;
  // The name lives in both the player and its user, and the user is created here if the player has
  // none.
  if (!p.user) p.user = std::make_shared<game::User>();
  p.user->name = name;
}

// The seat's user, color and status stay as they were; the civilization goes through SetRace, so
// the two players do not share one.
void TakeLobbyFields(Player& seat, const Player& record) {
  seat.name = record.name;
  seat.control = record.control;
  SetRace(seat, Race(record));
}

std::shared_ptr<Player> NewFreeSeat() {
  auto p = std::make_shared<Player>();
  p->user = std::make_shared<game::User>();
  p->civilization = std::make_shared<game::Civilization>();
  p->color = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
  p->control = game::PlayerControlEnum::Human;
  p->status = game::PlayerStatusEnum::None;
  return p;
}

std::shared_ptr<Player> NewUser(int id, const std::string& name) {
  auto p = NewFreeSeat();
  p->user->id = id;
  SetUserName(*p, name);
  return p;
}

}  // namespace tarnwick::shared::net::seats

namespace tarnwick::shared::net::seats {

std::shared_ptr<game::Player> ReadLobbyPlayer(const pugi::xml_node& node) {
  std::shared_ptr<game::Player> p = Utils::GetPlayerFromXMLNode(node);
  if (!p) throw FormatError("unreadable player record");
  return p;
}

std::string WriteLobbyPlayer(const game::Player& p) { return Utils::GenerateXMLFromPlayer(p); }

std::shared_ptr<Party> NewParty() {
  auto party = std::make_shared<Party>();
  party->worldParam = std::make_shared<hex::HexWorldParam>(false);
  return party;
}

void ReadWorldParam(Party& party, const pugi::xml_node& node) {
  std::shared_ptr<hex::HexWorldParam> param = Utils::GetWorldParamFromXMLNode(node);
  if (!param) throw FormatError("unreadable world parameters");
  // Assigned only after the null check, so an unreadable node leaves the party's old parameters in
  // place.
  party.worldParam = std::move(param);
}

std::string FullDetails(const Party& party) { return Utils::GenerateFullPartyDetails(party); }

std::string LiteDetails(const Party& party, const Utils::ConnectedSeat& isConnected) {
  return Utils::GenerateLitePartyDetails(party, isConnected);
}

WorldSizeEnum RequiredSize(std::string_view text) { return xml::ParseEnum<WorldSizeEnum>(text, "Size"); }

}  // namespace tarnwick::shared::net::seats
