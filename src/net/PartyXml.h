#pragma once
// The party-level records of the game protocol: world parameters, lobby and
// in-game players, the three party forms, the island map, and the saved game
// in transit. Readers throw FormatError and return nothing on a bad value.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "model/HexWorldParam.h"
#include "model/IslandLine.h"
#include "net/Party.h"

namespace tarnwick::shared::game {
class Player;
}

namespace tarnwick::shared::net::Utils {

std::string GenerateXMLFromWorldParam(const hex::HexWorldParam& param);
std::shared_ptr<hex::HexWorldParam> GetWorldParamFromXMLNode(const pugi::xml_node& node);

// The lobby's player record, root "Player".
std::string GenerateXMLFromPlayer(const game::Player& player);
std::shared_ptr<game::Player> GetPlayerFromXMLNode(const pugi::xml_node& node);

// The party forms have no root: their children go into the carrying element.
std::string GenerateXMLFromParty(const Party& party);
std::string GenerateFullPartyDetails(const Party& party);
// Whether a seat's player is connected to the server: a human seat without one is free.
using ConnectedSeat = std::function<bool(const game::Player&)>;
// Holds the party's lock while it writes.
std::string GenerateLitePartyDetails(const Party& party, const ConnectedSeat& isConnected);
// Reads any of the three forms, and the online server's party records.
std::shared_ptr<Party> GetPartyFromXMLNode(const pugi::xml_node& node);

// The island of a map, from its line (hex::IslandLineOf gives a generated map's).
std::string GenerateXMLFromMap(const hex::IslandLine& map);

// The spies of one player that a record or message may count; far above any real game, a count
// past it is a broken or hostile record.
inline constexpr int32_t kMaxSpies = 10000;

// The in-game player record, root "Player".
std::string GenerateXMLFromPlayerInParty(const game::Player& player);
// A detached player; the caller copies what it needs.
std::shared_ptr<game::Player> GetPlayerInPartyFromXMLNode(const pugi::xml_node& node);

// The saved game's text as one line: every CR LF, CR and LF becomes "###".
std::string ToTransitForm(std::string_view text);
// The file's text (its byte-order mark dropped) in the one-line form.
std::string GenerateStringFromNetGame(const std::filesystem::path& fileName);

// The party of a network saved game, from the head of the file and each player's line.
std::shared_ptr<Party> GetPartyFromSavedGame(const std::filesystem::path& savedGame);

}  // namespace tarnwick::shared::net::Utils
