/*
 * Defines the fixed text codes that tell the messages of the game protocol apart, one set for each
 * direction. A code is three characters: C for what a client sends or S for what the server sends,
 * then two digits. The letter is part of the value, so C10 and S10 are different codes although
 * they share a number. Both ends must be built with the same values, since a changed string still
 * compiles but no longer matches at a peer that has the old one. The constants are views of string
 * literals, so they stay valid for the whole run and compare by content.
 */
#pragma once
// Command and server-message codes of the game protocol, shared by the server and the client.

#include <string_view>

namespace tarnwick::shared::net {

// Client commands.
inline constexpr std::string_view fc_GetOpenParties = "C00";
inline constexpr std::string_view fc_GetPartyDetails = "C01";
inline constexpr std::string_view fc_JoinParty = "C02";
inline constexpr std::string_view fc_StartParty = "C03";
inline constexpr std::string_view fc_CreateParty = "C04";
inline constexpr std::string_view fc_SetPartySettings = "C05";
inline constexpr std::string_view fc_InitPlayer = "C06";
inline constexpr std::string_view fc_ExitParty = "C07";
inline constexpr std::string_view fc_RejectPlayer = "C08";
inline constexpr std::string_view fc_SetPartyStatus = "C09";
// From here to C19 the server set has a code with the same digits for each command, such as C10
// and S10 for MoveUnit. Renumbering one side alone would break that correspondence.
inline constexpr std::string_view fc_MoveUnit = "C10";
inline constexpr std::string_view fc_SendWorldConfig = "C11";
inline constexpr std::string_view fc_CreateUnit = "C12";
inline constexpr std::string_view fc_CreateCity = "C13";
inline constexpr std::string_view fc_UpdateLand = "C14";
inline constexpr std::string_view fc_UpdateCity = "C15";
inline constexpr std::string_view fc_UpdateUnit = "C16";
inline constexpr std::string_view fc_DeleteUnit = "C17";
inline constexpr std::string_view fc_DeleteCity = "C18";
inline constexpr std::string_view fc_SetPlayerStatus = "C19";
// C20 to C22 have no server code with the same digits, so an S code can't be derived by swapping
// the letter.
inline constexpr std::string_view fc_AddPlayerInParty = "C20";
inline constexpr std::string_view fc_UpdateParty = "C21";
inline constexpr std::string_view fc_UpdatePlayer = "C22";
inline constexpr std::string_view fc_SendPartyDetails = "C23";
inline constexpr std::string_view fc_SetPlayerCivilization = "C24";
// The counterpart by number is S25, which has a different name, fs_PlayerTurn.
inline constexpr std::string_view fc_EndOfTurn = "C25";
inline constexpr std::string_view fc_UpdateDiplomacy = "C26";
inline constexpr std::string_view fc_SendDiplomacyProposition = "C27";
inline constexpr std::string_view fc_AcceptRejectDiplomacyProposition = "C28";
inline constexpr std::string_view fc_InitBattle = "C29";
inline constexpr std::string_view fc_UpdatePlayerInParty = "C30";
inline constexpr std::string_view fc_SendTradeProposition = "C31";
inline constexpr std::string_view fc_AcceptRejectTradeProposition = "C32";
inline constexpr std::string_view fc_GetLostParty = "C33";
inline constexpr std::string_view fc_ReconnectParty = "C34";
inline constexpr std::string_view fc_SendNotification = "C35";
inline constexpr std::string_view fc_Eliminated = "C36";
// C37 to C41 have no server code of the same number either; the pairs resume at C42.
inline constexpr std::string_view fc_ContinueParty = "C37";
inline constexpr std::string_view fc_GetParty = "C38";
inline constexpr std::string_view fc_GetPartyStatus = "C39";
inline constexpr std::string_view fc_SetPartyInvitation = "C40";
inline constexpr std::string_view fc_GetPartyInvitation = "C41";
inline constexpr std::string_view fc_SendMessageToAll = "C42";
inline constexpr std::string_view fc_SetCitySpy = "C43";
inline constexpr std::string_view fc_SendSpyResult = "C44";

// Server messages.
inline constexpr std::string_view fs_ServerMessage = "S00";
// The numbers up to S06 don't mirror the commands: S03 is PlayerExitParty, while C03 is StartParty
// and ExitParty is C07. Look codes up by constant, not by number.
inline constexpr std::string_view fs_PlayerJoinParty = "S01";
inline constexpr std::string_view fs_PartyClosed = "S02";
inline constexpr std::string_view fs_PlayerExitParty = "S03";
inline constexpr std::string_view fs_PartyChanged = "S04";
inline constexpr std::string_view fs_PartyStarted = "S05";
inline constexpr std::string_view fs_PlayerDisconnected = "S06";
// The numbering jumps from S06 to S09, which lines up with fc_SetPartyStatus, C09.
inline constexpr std::string_view fs_PartyStatus = "S09";
inline constexpr std::string_view fs_MoveUnit = "S10";
inline constexpr std::string_view fs_WorldConfig = "S11";
inline constexpr std::string_view fs_CreateUnit = "S12";
inline constexpr std::string_view fs_CreateCity = "S13";
inline constexpr std::string_view fs_UpdateLand = "S14";
inline constexpr std::string_view fs_UpdateCity = "S15";
inline constexpr std::string_view fs_UpdateUnit = "S16";
inline constexpr std::string_view fs_DeleteUnit = "S17";
inline constexpr std::string_view fs_DeleteCity = "S18";
inline constexpr std::string_view fs_PlayerStatus = "S19";
inline constexpr std::string_view fs_PartyDetails = "S23";
inline constexpr std::string_view fs_PlayerTurn = "S25";
inline constexpr std::string_view fs_UpdateDiplomacy = "S26";
inline constexpr std::string_view fs_SendDiplomacyProposition = "S27";
inline constexpr std::string_view fs_AcceptRejectDiplomacyProposition = "S28";
inline constexpr std::string_view fs_InitBattle = "S29";
inline constexpr std::string_view fs_UpdatePlayerInParty = "S30";
inline constexpr std::string_view fs_SendTradeProposition = "S31";
inline constexpr std::string_view fs_AcceptRejectTradeProposition = "S32";
inline constexpr std::string_view fs_ReconnectParty = "S34";
inline constexpr std::string_view fs_SendNotification = "S35";
inline constexpr std::string_view fs_Eliminated = "S36";
inline constexpr std::string_view fs_SendMessageToAll = "S42";
inline constexpr std::string_view fs_SetCitySpy = "S43";
inline constexpr std::string_view fs_SendSpyResult = "S44";
// Has no command of the same number, as the client codes end at C44.
inline constexpr std::string_view fs_ChangePartyCreator = "S50";

}  // namespace tarnwick::shared::net
