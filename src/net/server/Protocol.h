#pragma once

// Error texts and reply forms of the game protocol as the local server speaks it.

#include <pugixml.hpp>

#include <string>
#include <string_view>

#include "net/ProtocolCodes.h"

namespace tarnwick::shared::net {

// Declared codes; replies carry the texts below instead.
inline constexpr std::string_view err_PartyAlreadyCreated = "E01";
inline constexpr std::string_view err_AlreadyJoinedParty = "E02";
inline constexpr std::string_view err_PlayerNotInitialized = "E03";

// Texts of the Error child of an error reply.
namespace errors {
inline constexpr std::string_view NotInitialized = "Not initialized";
inline constexpr std::string_view AlreadyJoinedInParty = "Already joined in party";
inline constexpr std::string_view NotInParty = "Not in party";
inline constexpr std::string_view PartyIsNotRunning = "Party is not running";
inline constexpr std::string_view NotAllowed = "Not allowed";
inline constexpr std::string_view SyntaxError = "Syntax error";
inline constexpr std::string_view InternalError = "Internal error";
inline constexpr std::string_view UnknownParty = "Unknown Party";
inline constexpr std::string_view PartyFull = "Party full";
inline constexpr std::string_view WaitingOnPlayers = "Waiting on Players";
inline constexpr std::string_view CannotChangeSettings = "Cannot change settings when party is running";
inline constexpr std::string_view AlreadyConnected = "Already connected";
inline constexpr std::string_view UnknownPlayerLower = "Unknown player";                       // C08
inline constexpr std::string_view CivilizationAlreadyUsedUpper = "Civilization Already Used";  // C22
inline constexpr std::string_view CivilizationAlreadyUsedLower = "Civilization already used";  // C24
inline constexpr std::string_view UnknownPlayer = "Unknown Player";        // C27, C28, C31, C32
inline constexpr std::string_view IncorrectVersion = "Incorrect Version";  // online servers only
}  // namespace errors

// The protocol version this program speaks.
inline constexpr std::string_view kProtocolVersion = "1.20";

// Whether the opening tag of an error reply has a blank before its '>'.
enum class ReplyForm { Tight, Blank };

// <Cnn Status="ERR"><Error>text</Error></Cnn>, or with a blank before the first '>'.
std::string ErrorReply(std::string_view code, std::string_view text, ReplyForm form = ReplyForm::Tight);

// <Cnn Status="OK"/>.
std::string OkReply(std::string_view code);

// Parses one message. No DTD is read and no entity is expanded; text is kept as sent.
bool ParseMessage(std::string_view text, pugi::xml_document& doc);

// The complete markup of every child element of `root`, in document order, as one line.
std::string ChildrenMarkup(const pugi::xml_node& root);

// <code>children of root</code>.
std::string CopyChildren(std::string_view code, const pugi::xml_node& root);

}  // namespace tarnwick::shared::net
