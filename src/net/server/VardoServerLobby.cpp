// The lobby: players introduce themselves, create, find, join and leave parties.
#include "net/server/VardoServer.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/Log.h"
#include "net/server/Commands.h"

namespace tarnwick::shared::net {

using namespace commands;

// ---------------------------------------------------------------- lobby

void VardoServer::FC_InitPlayer(Context& ctx) {
  // The optional keeps a missing Id apart from a written 0. Both are refused below, since user id
  // 0 stands elsewhere for a free seat and for a sender that has not introduced itself.
  std::optional<int> id;
  std::string name;
  bool readable = true;
  for (const pugi::xml_node& child : ctx.root.children()) {
    const std::string_view tag = child.name();
    if (tag == "Id") {
      id = xml::TryParseInt(xml::Text(child));
      // One unreadable Id spoils the whole message, even if a later Id element parses; among
      // readable ones the last wins.
      if (!id) readable = false;
    } else if (tag == "Name") {
      name = xml::Text(child);
    }
  }
  if (!readable || !id || *id == 0 || name.empty()) return ReplyError(ctx, errors::SyntaxError);
  // One identity per connection: a second hand-shake would leave the first
  // identity registered with nobody to remove it.
  if ((ctx.sender && seats::UserId(*ctx.sender) != 0) || seats::Find(players_, *id))
    return ReplyError(ctx, errors::AlreadyConnected);
  PlayerPtr player = seats::NewUser(*id, name);
  // The Find above and this Add are separate steps, so Add has the last word. When it fails, the
  // connection has not been bound yet and the sender stays without an identity.
  if (!seats::Add(players_, *id, player)) return ReplyError(ctx, errors::InternalError);
  Bind(ctx.cData, player);
  sink_.Introduced(ctx.cData);
  // Answered last, so a client that reads the OK is already registered and bound to its
  // connection.
  Reply(ctx, OkReply(ctx.code));
}

// Builds the party from the message first and enters it in parties_ only once the whole message
// has been read, so nobody can find a half-filled party and a message that fails to parse leaves
// none behind.
void VardoServer::FC_CreateParty(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !CheckPlayerParty(ctx)) return;
  PartyPtr party = seats::NewParty();
  PlayerPtr inAction;
  const int senderId = seats::UserId(*ctx.sender);
  try {
    for (const pugi::xml_node& child : ctx.root.children()) {
      const std::string_view tag = child.name();
      const std::string text = xml::Text(child);
      // The empty branch is intended: true means the tag was a setting that ReadPartySetting has
      // already dealt with, so the tags below must not be tried.
      if (ReadPartySetting(*party, child, text)) {
      } else if (tag == "Id") {
        party->id = text;
      } else if (tag == "HackGold") {
        party->hackGold = xml::ParseInt(text, "number");
      } else if (tag == "HackProduction") {
        party->hackProduction = xml::ParseInt(text, "number");
      } else if (tag == "HackTechnology") {
        party->hackTechnology = xml::ParseBool(text, "boolean");
      } else if (tag == "HackWar") {
        party->hackWar = xml::ParseBool(text, "boolean");
      } else if (tag == "Players") {
        for (const pugi::xml_node& entry : child.children("Player")) {
          PlayerPtr record = seats::ReadLobbyPlayer(entry);
          PlayerPtr seat = record;
          // The sender's own entry becomes the live player object, not the record just read, with
          // only the race taken over. Other commands compare players by pointer, as in member !=
          // ctx.sender, and a copy with the same id would not match. With sender 12 and entries 12
          // and 0, the first seat holds ctx.sender and the second the record.
          if (seats::UserId(*record) == senderId) {
            seat = ctx.sender;
            seats::SetRace(*seat, seats::Race(*record));
          }
          // Tested before the push, so the list never grows beyond what HasRoomFor grants; one
          // entry too many gives up the whole party.
          if (!PartyRoom::HasRoomFor(*party, *seat)) throw FormatError("more seats than a party holds");
          party->players.push_back(seat);
        }
      } else if (tag == "PlayerTurn") {
        // Looks among the seats read so far, so PlayerTurn has to follow Players in the message.
        // If it comes first, the list is still empty and nobody is in action.
        inAction = PartyRoom::SeatOf(*party, xml::ParseInt(text, "number"));
      }
    }
  } catch (const std::exception&) {
    return ReplyError(ctx, errors::SyntaxError);
  }
  // Set after the loop, so nothing the message holds can override the creator or the opening
  // status.
  party->creator = ctx.sender;
  party->status = PartyStatusEnum::WaitingOnPlayers;
  party->playerInAction = inAction;
  // Held from the moment the party can be found, so that its creator hears of
  // it before anyone can join it.
  std::lock_guard lock(party->lockObject);
  // If the party cannot be entered, it is dropped here, before SetParty, and the sender remains
  // without a party.
  if (!seats::Add(parties_, party->id, party)) return ReplyError(ctx, errors::InternalError);
  SetParty(*ctx.sender, party);
  // When the creator cannot be reached the party is taken out again, or it would stay in parties_
  // with a creator who never heard of it.
  if (!Send(ctx.cData, "<C04 Status=\"OK\">" + seats::FullDetails(*party) + "</C04>")) DeleteParty(party);
}

void VardoServer::FC_GetOpenParties(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !CheckPlayerParty(ctx)) return;
  std::string reply = "<C00 Status=\"OK\">";
  int listed = 0;
  seats::ForEach(parties_, [&](const PartyPtr& party) {
    // ForEach is not stopped from here, so once the limit is reached the remaining parties are
    // passed over at once, without taking their locks.
    if (listed >= maxOpenPartiesListed) return;
    std::lock_guard lock(party->lockObject);
    if (party->status != PartyStatusEnum::WaitingOnPlayers) return;
    // A seat is free when it is human and carries user id 0. Human seats 12 and 0 put the party on
    // the list; human seats 12 and 40 do not, and neither do 12 and a computer seat, whatever its
    // id.
    const bool freeSeat = std::any_of(party->players.begin(), party->players.end(), [](const PlayerPtr& p) {
      return p && seats::IsHuman(*p) && seats::UserId(*p) == 0;
    });
    if (!freeSeat) return;
    reply += "<Party>" + LiteDetails(*party) + "</Party>";
    ++listed;
  });
  reply += "</C00>";
  // Sent after the walk, when no party's lock is held by this method any more.
  Reply(ctx, reply);
}

// Looks for a party that still has a seat under the sender's user id. The id is the link because
// FC_InitPlayer makes a new player object for every introduction, so a returning player cannot be
// recognised by pointer.
void VardoServer::FC_GetLostParties(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !CheckPlayerParty(ctx)) return;
  std::string reply = "<C33 Status=\"OK\">";
  const int senderId = seats::UserId(*ctx.sender);
  bool found = false;
  seats::ForEach(parties_, [&](const PartyPtr& party) {
    // At most one party is reported, the first one met. If there is none, the reply is still OK,
    // with nothing inside.
    if (found) return;
    std::lock_guard lock(party->lockObject);
    if (!PartyRoom::SeatOf(*party, senderId)) return;
    reply += "<Party>" + LiteDetails(*party) + "</Party>";
    found = true;
  });
  reply += "</C33>";
  Reply(ctx, reply);
}

// Puts the sender's new player object into the seat that still carries its user id. The party's
// own pointers to the earlier object have to follow, and the others are told last.
void VardoServer::FC_ReconnectParty(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !CheckPlayerParty(ctx)) return;
  const PartyPtr party = seats::Find(parties_, Attribute(ctx.root, "Id"));
  if (!party) return ReplyError(ctx, errors::SyntaxError);
  const int senderId = seats::UserId(*ctx.sender);
  {
    PartyRoom room(*this, party);
    const auto seat = room.FindSeat(senderId);
    if (seat == party->players.end()) {
      room.Tell(ctx.cData, ErrorReply(ctx.code, errors::NotAllowed));
    } else {
      room.Tell(ctx.cData, "<C34 Status=\"OK\" />");
      // The seat is replaced, not added, so the player returns to the same place in the turn
      // order.
      room.ReplaceSeat(*seat, ctx.sender);
      SetParty(*ctx.sender, party);
      // playerInAction may still point to the object that just left the seat. FC_EndOfTurn
      // compares it by pointer with the seat's player, so without this step the returning player
      // could not end the turn.
      if (party->playerInAction && seats::UserId(*party->playerInAction) == senderId)
        party->playerInAction = ctx.sender;
      room.ToOthers(ctx.sender.get(), Frame::Encode("<S34 UserId=\"" + std::to_string(senderId) + "\" />"));
    }
  }
}

void VardoServer::FC_GetPartyDetails(Context& ctx) {
  if (!CheckUserInitialized(ctx)) return;
  // The party id may be wrapped in an element or stand as bare text: <Id>7</Id> and a plain 7 both
  // give "7". With no child at all, pugixml's null node has an empty value, so the id is empty.
  const pugi::xml_node first = ctx.root.first_child();
  const PartyPtr party =
      CheckPartyId(ctx, first.type() == pugi::node_element ? xml::Text(first) : std::string(first.value()));
  if (!party) return;
  // An existing id is not enough; details go only to someone sitting in that very party.
  if (ctx.party != party) return ReplyError(ctx, errors::NotAllowed);
  std::string reply;
  {
    // The text is made under the lock, so the details belong to one moment, and sent after the
    // lock is released.
    std::lock_guard lock(party->lockObject);
    reply = "<C01 Status=\"OK\" >" + seats::FullDetails(*party) + "</C01>";
  }
  Reply(ctx, reply);
}

void VardoServer::FC_JoinParty(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !CheckPlayerParty(ctx)) return;
  const std::string id = Attribute(ctx.root, "Id");
  if (id.empty()) return ReplyError(ctx, errors::SyntaxError);
  const PartyPtr party = CheckPartyId(ctx, id);
  if (!party) return;
  const int senderId = seats::UserId(*ctx.sender);
  {
    PartyRoom room(*this, party);
    // Status is judged inside the room, because the party could have started between the lookup
    // above and this point.
    if (party->status != PartyStatusEnum::WaitingOnPlayers) {
      room.Tell(ctx.cData, ErrorReply(ctx.code, errors::NotAllowed));
    } else {
      // Openness only decides how the party is shown; a free seat takes whoever asks for it.
      const auto seat = std::find_if(party->players.begin(), party->players.end(), [&](const PlayerPtr& p) {
        // The first match in seat order is taken. With human seats 12, 0, 0 and sender 40, the
        // second seat goes to 40 and the third stays free. Computer seats are passed over even
        // when their id is 0.
        return p && seats::IsHuman(*p) && (seats::UserId(*p) == 0 || seats::UserId(*p) == senderId);
      });
      if (seat == party->players.end()) {
        room.Tell(ctx.cData, ErrorReply(ctx.code, errors::PartyFull));
      } else {
        // The seat is filled before FullDetails is written, so the joiner finds itself in the
        // party it receives.
        room.ReplaceSeat(*seat, ctx.sender);
        SetParty(*ctx.sender, party);
        room.Tell(ctx.cData, "<C02 Status=\"OK\">" + seats::FullDetails(*party) + "</C02>");
        room.Changed(ctx.sender.get());
      }
    }
  }
}

// Members leave one by one, but a creator who leaves takes the whole party along through
// DeleteParty. For the others the order is: tell the rest, pass the turn on, free the seat, then
// announce the turn.
void VardoServer::FC_ExitParty(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx)) return;
  const PartyPtr party = ctx.party;
  if (IsCreator(ctx)) return DeleteParty(party);
  const int senderId = seats::UserId(*ctx.sender);
  {
    PartyRoom room(*this, party);
    const Frame message = Frame::Encode(PlayerIdMessage(fs_PlayerExitParty, senderId));
    for (const auto& member : party->players)
      if (member && member != ctx.sender) room.Tell(*member, message);
    // Must run while the leaver still has its seat, since the next player is sought from that
    // position. The announcement waits until the seat has been freed.
    const PlayerPtr next = room.PassTurnIfInAction(*ctx.sender);
    const auto seat = std::find(party->players.begin(), party->players.end(), ctx.sender);
    // The seat is turned into a free one, not erased: the other members keep their positions and
    // FC_JoinParty can fill it again.
    if (seat != party->players.end()) room.ReplaceSeat(*seat, seats::NewFreeSeat());
    SetParty(*ctx.sender, nullptr);
    room.AnnounceTurn(next);
    room.Tell(ctx.cData, "<C07 Status=\"OK\" />");
  }
}

// What a rejection does depends on the status. In a paused party the seat disappears and the turn
// may move; in a party still waiting the seat becomes free for someone else; in any other status
// the request is refused.
void VardoServer::FC_RejectPlayer(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx)) return;
  if (!IsCreator(ctx)) return ReplyError(ctx, errors::NotAllowed);
  // The user id is taken from whichever attribute comes first; its name is not looked at.
  const pugi::xml_attribute first = ctx.root.first_attribute();
  const int userId = xml::ParseInt(first.value(), "number");
  const PartyPtr party = ctx.party;
  // The creator cannot reject itself: the party would be left with no one to delete it.
  if (userId == seats::UserId(*ctx.sender)) return ReplyError(ctx, errors::NotAllowed);
  const std::string ok = "<C08 Status=\"OK\"><Id>" + std::to_string(userId) + "</Id></C08>";
  {
    PartyRoom room(*this, party);
    const auto seat = room.FindSeat(userId);
    if (party->status == PartyStatusEnum::Paused) {
      const bool found = seat != party->players.end();
      if (found) {
        // Held in a pointer of its own, because erase below destroys the list's entry and makes
        // the iterator invalid while the player is still needed.
        const PlayerPtr rejected = *seat;
        // Before the erase, because afterwards the player has no position from which to find the
        // next one.
        const PlayerPtr next = room.PassTurnIfInAction(*rejected);
        party->players.erase(seat);
        // Still true if nobody could take over the turn. Clearing it keeps the party from naming a
        // player in action who no longer sits in it.
        if (party->playerInAction == rejected) party->playerInAction = nullptr;
        SetParty(*rejected, nullptr);
        // The seat is gone first: the news is for those who stay.
        room.ToOthers(nullptr, Frame::Encode(EliminatedMessage(userId)));
        room.AnnounceTurn(next);
      }
      room.CheckStatus();
      room.Tell(ctx.cData, found ? ok : ErrorReply(ctx.code, errors::UnknownPlayerLower));
    } else if (party->status == PartyStatusEnum::WaitingOnPlayers) {
      if (seat == party->players.end()) {
        room.Tell(ctx.cData, ErrorReply(ctx.code, errors::UnknownPlayerLower));
      } else {
        // Copied out first, since ReplaceSeat overwrites the very slot the iterator points to, and
        // the rejected player still has to be told.
        const PlayerPtr rejected = *seat;
        room.ReplaceSeat(*seat, seats::NewFreeSeat());
        room.Tell(*rejected, "<S02/>");
        SetParty(*rejected, nullptr);
        const Frame message = Frame::Encode(PlayerIdMessage(fs_PlayerExitParty, userId));
        const int creatorId = party->creator ? seats::UserId(*party->creator) : 0;
        // The rejected player is no longer in the list here and so gets only the S02 above. The
        // creator is skipped because its answer is the C08 below.
        for (const auto& member : party->players)
          if (member && seats::IsHuman(*member) && seats::UserId(*member) != creatorId)
            room.Tell(*member, message);
        room.Tell(ctx.cData, ok);
      }
    } else {
      room.Tell(ctx.cData, ErrorReply(ctx.code, errors::NotAllowed));
    }
  }
}

void VardoServer::FC_SetPartySettings(Context& ctx) {
  if (!CheckUserInitialized(ctx)) return;
  if (!ctx.party) return ReplyError(ctx, errors::NotInParty, ReplyForm::Blank);
  if (!IsCreator(ctx)) return ReplyError(ctx, errors::NotAllowed, ReplyForm::Blank);
  const PartyPtr party = ctx.party;
  std::string reply;
  {
    // The lock covers the status test and the changes together, so the party cannot start in
    // between. The reply is only stored here and sent once the lock is gone.
    std::lock_guard lock(party->lockObject);
    if (party->status != PartyStatusEnum::WaitingOnPlayers) {
      reply = ErrorReply(ctx.code, errors::CannotChangeSettings, ReplyForm::Blank);
    } else {
      try {
        // Values are applied as they are read. A good Size followed by an unreadable IsOpen leaves
        // the new size in place, although the answer is a syntax error.
        for (const pugi::xml_node& child : ctx.root.children()) {
          const std::string_view tag = child.name();
          if (tag == "Size")
            party->size = seats::RequiredSize(xml::Text(child));
          else if (tag == "IsOpen")
            party->isOpen = xml::ParseBool(xml::Text(child), "boolean");
        }
        // Reports the party's present values, not the ones received, so a message with only a Size
        // gets the current IsOpen back as well.
        reply = "<C05 Status=\"OK\" ><Size>";
        reply += ToString(party->size);
        reply += "</Size><IsOpen>";
        reply += party->isOpen ? "True" : "False";
        reply += "</IsOpen></C05>";
      } catch (const std::exception&) {
        reply = ErrorReply(ctx.code, errors::SyntaxError);
      }
    }
  }
  Reply(ctx, reply);
}

void VardoServer::FC_StartParty(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx)) return;
  const PartyPtr party = ctx.party;
  {
    PartyRoom room(*this, party);
    if (party->creator != ctx.sender || party->status != PartyStatusEnum::WaitingOnPlayers) {
      room.Tell(ctx.cData, ErrorReply(ctx.code, errors::NotAllowed));
    } else if (std::any_of(party->players.begin(), party->players.end(), [&](const PlayerPtr& p) {
                 // One human seat without a connection is enough to hold up the start; computer
                 // seats are not asked for one.
                 return p && seats::IsHuman(*p) && !ConnectionOf(*p);
               })) {
      room.Tell(ctx.cData, ErrorReply(ctx.code, errors::WaitingOnPlayers));
    } else {
      // Leaving WaitingOnPlayers shuts the party to joining, to new settings and to a second
      // start. It is set before the members are told, and FC_SendWorldConfig accepts the creator's
      // configuration only in this state.
      party->status = PartyStatusEnum::Initializing;
      for (const auto& member : party->players)
        if (member && member != party->creator && seats::IsHuman(*member)) room.Tell(*member, "<S05/>");
      room.Tell(ctx.cData, OkReply(ctx.code));
    }
  }
}

void VardoServer::FC_SetPlayerStatus(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx) || !PartyIsRunning(ctx)) return;
  PlayerStatusEnum status{};
  // An unreadable status is dropped without an answer and changes nothing.
  if (!Parse(xml::Text(ctx.root.first_child()), status)) return;
  {
    PartyRoom room(*this, ctx.party);
    // The status is set before CheckStatus, which would otherwise judge the party by the player's
    // previous one.
    seats::SetStatus(*ctx.sender, status);
    room.CheckStatus();
  }
}

void VardoServer::FC_AddPlayerInParty(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx)) return;
  if (!IsCreator(ctx)) return ReplyError(ctx, errors::NotAllowed);
  PlayerPtr record;
  try {
    // Read before the room is entered, so a malformed entry is answered without touching the
    // party.
    record = seats::ReadLobbyPlayer(ctx.root.first_child());
  } catch (const std::exception&) {
    return ReplyError(ctx, errors::SyntaxError);
  }
  const PartyPtr party = ctx.party;
  {
    PartyRoom room(*this, party);
    if (!PartyRoom::HasRoomFor(*party, *record)) {
      room.Tell(ctx.cData, ErrorReply(ctx.code, errors::NotAllowed));
    } else {
      party->players.push_back(record);
      room.Changed(ctx.sender.get());
      // The creator gets back the entry written from the stored record, that is, as the server
      // understood it.
      room.Tell(ctx.cData, "<C20 Status=\"OK\">" + seats::WriteLobbyPlayer(*record) + "</C20>");
    }
  }
}

// Brings the creator's picture of the party into the live one, entry by entry: the position in
// Players decides which seat is meant. A seat is then updated in place, handed to a new record, or
// appended when the list is longer than the party.
void VardoServer::FC_UpdateParty(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx)) return;
  if (!IsCreator(ctx)) return ReplyError(ctx, errors::NotAllowed);
  const PartyPtr party = ctx.party;
  {
    PartyRoom room(*this, party);
    try {
      for (const pugi::xml_node& child : ctx.root.children()) {
        const std::string_view tag = child.name();
        const std::string text = xml::Text(child);
        if (ReadPartySetting(*party, child, text)) {
        } else if (tag == "Players") {
          std::size_t k = 0;
          for (const pugi::xml_node& entry : child.children()) {
            // Counts every child, also those that are not Player, so position in the message and
            // seat index stay in step. Children Player, Note, Player have the indexes 0, 1 and 2,
            // and the second Player speaks for the third seat.
            const std::size_t index = k++;
            if (std::string_view(entry.name()) != "Player") continue;
            PlayerPtr record = seats::ReadLobbyPlayer(entry);
            // The entry lies beyond the last seat: with two seats, index 2 gives 2 < 3 and the
            // record is appended, provided there is room.
            if (party->players.size() < index + 1) {
              if (!PartyRoom::HasRoomFor(*party, *record)) throw Refusal{errors::NotAllowed};
              party->players.push_back(record);
              continue;
            }
            // A reference into the vector, used only on paths that add no seat; a push_back could
            // move the elements and leave it dangling.
            PlayerPtr& seat = party->players[index];
            if (seat && seats::IsTheSameNetworkPlayer(*seat, *record)) {
              // The same player stays in the seat as the same object and only takes new lobby
              // values, so pointers held by the party and by the connection remain good.
              seats::TakeLobbyFields(*seat, *record);
              continue;
            }
            // The party would be left with a creator outside it, which nobody could delete.
            if (seat == party->creator) throw Refusal{errors::NotAllowed};
            // User id 0 means nobody is behind the seat, so there is no one to dismiss. This has
            // to come before ReplaceSeat: seat refers to the slot itself and would afterwards name
            // the newcomer.
            if (seat && seats::UserId(*seat) != 0) {
              room.Tell(*seat, "<S02/>");
              SetParty(*seat, nullptr);
            }
            // The seat takes the record, so no slot is left holding a player
            // that no longer belongs to the party.
            room.ReplaceSeat(seat, record);
          }
        }
      }
    } catch (const Refusal& refusal) {
      // Changes made before stay, and so do the notices of the seats already given away.
      room.Tell(ctx.cData, ErrorReply(ctx.code, refusal.text));
      return;
    } catch (const std::exception&) {
      room.Tell(ctx.cData, ErrorReply(ctx.code, errors::SyntaxError));
      return;
    }
    room.Changed(ctx.sender.get());
    room.Tell(ctx.cData, OkReply(ctx.code));
  }
}

void VardoServer::FC_UpdatePlayer(Context& ctx) {
  if (!CheckUserInitialized(ctx)) return;
  // Empty means the tag was absent, so a message that carries only a Status leaves the name and
  // the civilization alone.
  std::optional<std::string> name;
  std::optional<PlayerStatusEnum> status;
  std::optional<CivilizationEnum> civilization;
  bool readable = true;
  try {
    for (const pugi::xml_node& child : ctx.root.children()) {
      const std::string_view tag = child.name();
      if (tag == "Name")
        name = xml::Text(child);
      else if (tag == "Status")
        status = xml::ParseEnum<PlayerStatusEnum>(child);
      else if (tag == "Civilization")
        civilization = xml::ParseEnum<CivilizationEnum>(child);
    }
  } catch (const FormatError&) {
    readable = false;
  }
  // What was read before a bad value stays applied.
  auto applyNameAndStatus = [&] {
    if (name) seats::SetUserName(*ctx.sender, *name);
    if (status) seats::SetStatus(*ctx.sender, *status);
  };
  // Outside a party only name and status count. A civilization is ignored, as there are no other
  // members to compare it with.
  if (!ctx.party) {
    applyNameAndStatus();
    return Reply(ctx, readable ? OkReply(ctx.code) : ErrorReply(ctx.code, errors::SyntaxError));
  }
  const PartyPtr party = ctx.party;
  {
    PartyRoom room(*this, party);
    applyNameAndStatus();
    if (!readable) {
      room.Tell(ctx.cData, ErrorReply(ctx.code, errors::SyntaxError));
    } else if (civilization && *civilization != CivilizationEnum::None &&
               *civilization != seats::Race(*ctx.sender)) {
      // The sender's own race was found to differ just above, so a match here can only be another
      // member's. Say the sender has A and asks for B: any seat with B refuses it.
      const bool used = std::any_of(party->players.begin(), party->players.end(), [&](const PlayerPtr& p) {
        return p && seats::Race(*p) == *civilization;
      });
      if (used) {
        room.Tell(ctx.cData, ErrorReply(ctx.code, errors::CivilizationAlreadyUsedUpper));
      } else {
        seats::SetRace(*ctx.sender, *civilization);
        room.Changed(ctx.sender.get());
        room.Tell(ctx.cData, OkReply(ctx.code));
      }
    }
  }
}

void VardoServer::FC_SendPartyDetails(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx)) return;
  if (!IsCreator(ctx)) return ReplyError(ctx, errors::NotAllowed);
  // Answered before the target is read or looked up, so the OK confirms the request and not a
  // delivery.
  Reply(ctx, "<C23 Status=\"OK\" />");
  const Frame message = Forward(ctx, fs_PartyDetails);
  const int target = xml::ParseInt(Attribute(ctx.root, "Player"), "number");
  const PartyPtr party = ctx.party;
  {
    PartyRoom room(*this, party);
    // Target 0 addresses every human member except the creator, who sent it. Any other number
    // means one seat, and if nobody holds that id the message goes nowhere.
    if (target == 0) {
      for (const auto& member : party->players)
        if (member && member != party->creator && seats::IsHuman(*member)) room.Tell(*member, message);
    } else if (const PlayerPtr member = PartyRoom::SeatOf(*party, target)) {
      room.Tell(*member, message);
    }
  }
}

void VardoServer::FC_SetPlayerCivilization(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx)) return;
  CivilizationEnum civilization{};
  if (!Parse(xml::Text(ctx.root.first_child()), civilization)) return ReplyError(ctx, errors::SyntaxError);
  const PartyPtr party = ctx.party;
  {
    PartyRoom room(*this, party);
    // The test and SetRace share one stay in the room; apart, two members asking at the same
    // moment could both be given the same civilization.
    const bool used = std::any_of(party->players.begin(), party->players.end(),
                                  [&](const PlayerPtr& p) { return p && seats::Race(*p) == civilization; });
    if (used) {
      room.Tell(ctx.cData, ErrorReply(ctx.code, errors::CivilizationAlreadyUsedLower));
    } else {
      seats::SetRace(*ctx.sender, civilization);
      std::string reply = "<C24 Status=\"OK\"><Civilization>";
      reply += ToString(civilization);
      reply += "</Civilization></C24>";
      room.Tell(ctx.cData, reply);
      room.Changed(ctx.sender.get());
    }
  }
}

}  // namespace tarnwick::shared::net
