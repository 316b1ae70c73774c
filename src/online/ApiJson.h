#pragma once
// The JSON forms of the web API's records: bodies in declaration order, and lenient readers
// that match members by name (exactly, then without regard to case).
#include <string>
#include <string_view>
#include <vector>

#include "model/Global.h"
#include "net/Party.h"
#include "online/ApiRecords.h"

namespace tarnwick::vardoapi::json {

std::string Write(const User& user);
std::string Write(const Map& map);
std::string Write(const SavedGame& savedGame);
std::string Write(const vardo::ErrorLogAPI& errorLog);
std::string Write(const shared::net::WorldServer& server);
std::string Write(const std::vector<UserPartyStatus>& partyStatus);

// Each reads a whole reply into a fresh record; false, with the reason in `error`, when the text
// is not JSON of that shape.
bool Read(std::string_view text, TokenId& out, std::string& error);
bool Read(std::string_view text, User& out, std::string& error);
bool Read(std::string_view text, Map& out, std::string& error);
bool Read(std::string_view text, SavedGame& out, std::string& error);
bool Read(std::string_view text, std::vector<User>& out, std::string& error);
bool Read(std::string_view text, std::vector<Map>& out, std::string& error);
bool Read(std::string_view text, std::vector<SavedGame>& out, std::string& error);
bool Read(std::string_view text, std::vector<shared::net::WorldServer>& out, std::string& error);

std::string EncodeBase64(const std::vector<uint8_t>& bytes);
// False for text that is not base64.
bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out);

}  // namespace tarnwick::vardoapi::json
