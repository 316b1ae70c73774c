// In game: changes passed between the members, the turn, propositions and eliminations.
#include "net/server/VardoServer.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "engine/Log.h"
#include "net/server/Commands.h"

namespace tarnwick::shared::net {

using namespace commands;

// ---------------------------------------------------------------- in game

Frame VardoServer::Forward(const Context& ctx, std::string_view code) const {
  // Gives the forwarded text a frame of its own, for commands that are sent directly and not
  // queued in a relay run.
  std::string text;
  AppendForward(ctx, code, text);
  return Frame::Encode(text);
}

void VardoServer::AppendForward(const Context& ctx, std::string_view code, std::string& out) const {
  // A command whose root holds nothing but elements is passed on as it came,
  // renamed and without the root's attributes: the same children, not written again.
  const std::string_view text = ctx.text;
  const std::size_t n = ctx.code.size();
  const auto elementsOnly = [&] {
    // A sibling of the root would also lie in the text, and then the text's beginning and end
    // would no longer be those of the root element.
    if (ctx.root.previous_sibling() || ctx.root.next_sibling()) return false;  // one root only
    for (pugi::xml_node child = ctx.root.first_child(); child; child = child.next_sibling())
      if (child.type() != pugi::node_element) return false;
    return true;
  };
  std::size_t open = std::string_view::npos;  // the '>' that ends the root's start tag
  // The shortest text that fits, a start tag directly followed by its end tag, has 2n + 5
  // characters: with a three-letter code, 5 + 6 = 11. The character after the code must be '>' or
  // a blank, so that a longer name beginning with the same letters is not mistaken for it.
  if (code.size() == n && text.size() > 2 * n + 4 && text[0] == '<' && text.compare(1, n, ctx.code) == 0 &&
      (text[n + 1] == '>' || text[n + 1] == ' ')) {
    // A '>' inside a quoted attribute value does not end the tag, so quotes are followed and only
    // the same kind of quote closes them.
    char quote = 0;
    for (std::size_t i = n + 1; i < text.size(); ++i) {
      const char c = text[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        // A root that closes itself has no content to cut out; open stays unset and the command
        // takes the slower path.
        if (text[i - 1] != '/') open = i;
        break;
      }
    }
  }
  // For a very short text this unsigned subtraction wraps around, but open is then unset and is
  // tested first, so the value is not used.
  const std::size_t closeAt = text.size() - n - 3;
  // elementsOnly stands last because it walks through the children, which is needless once a
  // cheaper test has failed.
  const bool plain = open != std::string_view::npos && closeAt > open &&
                     text.compare(closeAt, 2, "</") == 0 && text.compare(closeAt + 2, n, ctx.code) == 0 &&
                     text.back() == '>' && elementsOnly();
  if (!plain) {
    out += CopyChildren(code, ctx.root);
    return;
  }
  out += '<';
  out += code;
  out += '>';
  // Cuts out what lies between the two root tags. For <C16 A="1"><X/></C16>, 21 characters long
  // with n = 3, open is 10 and closeAt 15, so 4 characters from position 11 are copied: <X/>.
  out += text.substr(open + 1, closeAt - open - 1);
  out += "</";
  out += code;
  out += '>';
}

// Prepares one command for the other members. Without text the forwarded form is made from the
// message itself; with text the caller has already composed it, including any sender attribute,
// and it goes out as given.
void VardoServer::Relay(Context& ctx, const std::string* text) {
  const Command& command = *ctx.command;
  std::optional<int> actor;
  if (command.actorPath) {
    const pugi::xml_node node = ctx.root.first_element_by_path(command.actorPath);
    // A missing or unreadable id leaves actor empty. It is not refused here but in SendRelays,
    // which turns down a command that has an actorPath and no actor.
    if (node) actor = xml::TryParseInt(xml::Text(node));
  }
  std::string forwarded;
  if (text)
    forwarded = *text;
  else
    AppendForward(ctx, command.relayAs, forwarded);
  // Whatever the sender wrote on the root was dropped above: the server's name of him stands alone.
  if (!text && command.namesSender && forwarded.size() > command.relayAs.size())
    forwarded.insert(1 + command.relayAs.size(), SenderAttribute(command, ctx.sender));
  // If the context brings a run, the command is only queued and leaves later with the others.
  // Otherwise a local run holds this one command and is sent at once.
  RelayRun single;
  RelayRun& run = ctx.run ? *ctx.run : single;
  QueueRelay(run, ctx.cData, ctx.sender, ctx.party, command, actor, {forwarded});
  if (&run == &single) SendRelays(run, ctx.cData, ctx.sender);
}

// Adds one command to the run and returns where its bytes start, or null when it was refused and
// answered right here. A run belongs to a single party, and each command in it ends with a zero
// byte.
char* VardoServer::QueueRelay(RelayRun& run, const Connection& cData, const PlayerPtr& sender,
                              const PartyPtr& party, const Command& command, std::optional<int> actor,
                              std::initializer_list<std::string_view> forwarded) {
  std::string_view refusal;
  if (!sender || seats::UserId(*sender) == 0)
    refusal = errors::NotInitialized;
  else if (!party)
    refusal = errors::NotInParty;
  // What is already queued goes out first, both before a refusal and before a change of party. The
  // replies thus keep the order of the commands, and no command is judged against another's party.
  if (!refusal.empty() || run.party != party) SendRelays(run, cData, sender);
  if (!refusal.empty()) {
    Send(cData, ErrorReply(command.code, refusal));
    return nullptr;
  }
  run.party = party;
  // One copy of the parts, straight into the run.
  std::size_t size = 1;
  // Size starts at 1 for the closing zero: parts of 4 and 6 bytes need 11.
  for (const std::string_view part : forwarded) size += part.size();
  char* const start = run.Extend(size);
  char* out = start;
  for (const std::string_view part : forwarded) {
    std::memcpy(out, part.data(), part.size());
    out += part.size();
  }
  *out = '\0';
  // Field by field: an item built aside and copied in stalls on its own stores.
  RelayRun::Item& item = run.items.emplace_back();
  // Only the end is kept, as an item begins where the previous one stopped. Items of 11 and 20
  // bytes have the ends 11 and 31, so the second covers bytes 11 to 30.
  item.end = run.size;
  // Only the address is stored, so the command description must outlive the run.
  item.command = &command;
  item.actor = actor;
  return start;
}

std::optional<int> VardoServer::ActorIdSlow(std::string_view text) { return xml::TryParseInt(text); }

// Judges each queued command under one stay in the room, sends the others all that pass as one
// frame, gathers the answers to the sender into another, and leaves the run empty for the next
// use.
void VardoServer::SendRelays(RelayRun& run, const Connection& cData, const PlayerPtr& sender) {
  if (run.items.empty()) return;
  PartyPtr party = std::move(run.party);
  // The run was queued for the party the sender sat in; a sender that has left it
  // since relays to the party it sits in now, if any.
  for (int attempt = 0; party && sender; ++attempt) {
    {
      // The first pass tries the party the run was queued for. If the sender is not seated there,
      // the second takes its present party and settles the matter even if it is not seated there
      // either, so there are at most two passes.
      PartyRoom room(*this, party);
      const bool seated =
          std::find(party->players.begin(), party->players.end(), sender) != party->players.end();
      if (seated || attempt > 0) {
        const bool running = party->status != PartyStatusEnum::WaitingOnPlayers;
        std::string replies;
        std::string kept;  // the frames that pass, when some do not
        bool allPass = true;
        std::size_t begin = 0;
        const std::string_view bytes = run.Bytes();
        // A read's moves mostly act for one player: judged once.
        std::optional<int> judged;
        bool judgedAllowed = false;
        for (const RelayRun::Item& item : run.items) {
          const std::string_view code = item.command->code;
          bool allowed = true;
          if (item.command->actorPath) {
            // A command that should name its player but carries no readable id acts for nobody the
            // sender could answer for.
            if (!item.actor) {
              allowed = false;
            } else if (item.actor == judged) {
              allowed = judgedAllowed;
            } else {
              allowed = MayActForLocked(*sender, *party, *item.actor);
              judged = item.actor;
              judgedAllowed = allowed;
            }
          }
          const bool pass = running && seated && allowed;
          // At the first command that fails, everything before it is copied to kept, and from then
          // on passing commands are appended one by one. With ends 10, 25 and 40 and the second
          // refused, kept holds bytes 0 to 9 and then 25 to 39.
          if (!pass && allPass) {
            kept.assign(bytes.substr(0, begin));
            allPass = false;
          }
          if (pass && !allPass) kept.append(bytes.substr(begin, item.end - begin));
          if (!pass) {
            if (seated && running && !allowed)
              engine::Log::Warning("server: refused " + std::string(code) + " from user " +
                                   std::to_string(seats::UserId(*sender)) +
                                   ": it acts for a player the sender does not play");
            // The reason is picked in a fixed order: not seated outweighs not running, and only
            // then does the right to act for the player count.
            replies += ErrorReply(code, !seated    ? errors::NotInParty
                                             : !running ? errors::PartyIsNotRunning
                                                        : errors::NotAllowed);
            replies.push_back('\0');
          } else if (item.command->reply) {
            replies += OkReply(code);
            replies.push_back('\0');
          }
          // Moves on for refused commands too, or the next one would start with the refused one's
          // bytes.
          begin = item.end;
        }
        // The run's bytes go out as they were queued: one copy from the read.
        if (allPass)
          room.ToOthers(sender.get(), run.Take());
        else if (!kept.empty())
          room.ToOthers(sender.get(), Frame::Whole(std::move(kept)));
        // The answers follow the order of the commands. Those that passed and ask for no reply
        // leave no trace in them.
        if (!replies.empty()) room.Tell(cData, Frame::Whole(replies));
        break;
      }
    }
    // Asked outside the inner block, when the first room has been left, so two parties are never
    // held at once.
    party = PartyOf(*sender);
  }
  // The sender sits in no party by now; each queued command still gets its own refusal, so none
  // goes unanswered.
  if (!party) {
    std::string replies;
    for (const RelayRun::Item& item : run.items) {
      replies += ErrorReply(item.command->code, errors::NotInParty);
      replies.push_back('\0');
    }
    Send(cData, Frame::Whole(replies));
  }
  run.Clear();
}

// Starts with a blank because it is put directly behind the tag name: for user 7, <S16> becomes
// <S16 Sender="7">. For commands that do not name their sender it is empty.
std::string VardoServer::SenderAttribute(const Command& command, const PlayerPtr& sender) {
  if (!command.namesSender || !sender) return {};
  return " Sender=\"" + std::to_string(seats::UserId(*sender)) + "\"";
}

void VardoServer::FC_Relay(Context& ctx) { Relay(ctx); }

void VardoServer::FC_UpdateUnit(Context& ctx) {
  const pugi::xml_attribute lastOwner = ctx.root.attribute("LastOwner");
  if (!lastOwner) return Relay(ctx);
  // LastOwner sits on the root, whose attributes an ordinary relay drops, so the start tag is
  // composed here. The value is escaped again because pugixml hands it out decoded, and the sender
  // is added here because Relay leaves a given text as it is.
  const std::string text = MarkupWithRoot("<S16 LastOwner=\"" + xml::Escape(lastOwner.value()) + "\"" +
                                              SenderAttribute(*ctx.command, ctx.sender) + " >",
                                          fs_UpdateUnit, ctx.root);
  Relay(ctx, &text);
}

void VardoServer::FC_SendWorldConfig(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx)) return;
  {
    PartyRoom room(*this, ctx.party);
    // Accepted only between FC_StartParty, which sets Initializing, and the moment the status
    // moves on, and only from the creator.
    if (ctx.party->status != PartyStatusEnum::Initializing || ctx.party->creator != ctx.sender) {
      room.Tell(ctx.cData, ErrorReply(ctx.code, errors::NotAllowed));
    } else {
      room.ToOthers(ctx.sender.get(), Forward(ctx, fs_WorldConfig));
      room.Tell(ctx.cData, OkReply(ctx.code));
    }
  }
}

void VardoServer::FC_EndOfTurn(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx) || !PartyIsRunning(ctx)) return;
  const int userId = xml::ParseInt(Attribute(ctx.root, "Player"), "number");
  // The turn need not be the sender's own; it is enough that the sender may act for the player
  // named.
  if (!MayActFor(ctx, userId)) return ReplyError(ctx, errors::NotAllowed);
  {
    PartyRoom room(*this, ctx.party);
    Party& party = *ctx.party;
    const auto seat = room.FindSeat(userId);
    const PlayerPtr ending = seat == party.players.end() ? nullptr : *seat;
    PlayerPtr next;
    // Only the player in action can end the turn. The comparison also holds when both are null,
    // that is, no seat has this id and nobody is in action; the search then begins without a
    // starting seat. In all other cases next stays null and the request is refused.
    if (ending == party.playerInAction && !party.players.empty()) {
      next = ending ? room.NextInTurn(static_cast<std::size_t>(seat - party.players.begin()))
                    : room.NextInTurn(std::nullopt);
      // A lone playable slot hands the turn back to itself.
      if (!next && ending && room.CanTakeTurn(*ending)) next = ending;
    }
    if (!next) {
      room.Tell(ctx.cData, ErrorReply(ctx.code, errors::NotAllowed));
    } else {
      party.playerInAction = next;
      room.AnnounceTurn(next);
    }
  }
}

// Common path of the diplomacy and trade commands. A proposal travels from From to To and its
// answer travels back, so answer decides both who must be allowed to speak and who receives the
// text.
void VardoServer::Proposition(Context& ctx, std::string_view message, bool answer) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx) || !PartyIsRunning(ctx)) return;
  const int fromId = xml::ParseInt(Attribute(ctx.root, "From"), "number");
  const int toId = xml::ParseInt(Attribute(ctx.root, "To"), "number");
  std::string text;
  if (answer) {
    // Accept is parsed and written anew, so the receiver always sees True or False in the same
    // spelling.
    const bool accept = xml::ParseBool(Attribute(ctx.root, "Accept"), "Accept");
    text = "<";
    text += message;
    text += " Accept=\"";
    text += accept ? "True" : "False";
    text += "\" From=\"" + std::to_string(fromId) + "\" To=\"" + std::to_string(toId) + "\" >";
    text = MarkupWithRoot(text, message, ctx.root);
  } else {
    text = CopyChildren(message, ctx.root);
  }
  Connection target;
  std::string_view refusal;
  ReplyForm form = ReplyForm::Tight;
  {
    // The lock covers finding the two seats and the target connection; the sending comes after it
    // has been released.
    std::lock_guard lock(ctx.party->lockObject);
    const PlayerPtr from = PartyRoom::SeatOf(*ctx.party, fromId);
    const PlayerPtr to = PartyRoom::SeatOf(*ctx.party, toId);
    if (!from || !to) {
      refusal = errors::UnknownPlayer;
      form = ReplyForm::Blank;
    } else if (!MayActFor(ctx, answer ? toId : fromId)) {
      // The proposer speaks for "From", the answering side for "To".
      refusal = errors::NotAllowed;
    } else {
      // With From 3 and To 5, a proposal needs the right to act for 3 and goes to 5; the answer
      // needs the right to act for 5 and goes to 3.
      const PlayerPtr& addressee = answer ? from : to;
      // A computer player has no device of its own, so its post goes to the creator, whose device
      // plays it. Without a creator there is no target.
      const bool computer = seats::Control(*addressee) == PlayerControlEnum::IA;
      target = computer ? (ctx.party->creator ? ConnectionOf(*ctx.party->creator) : nullptr)
                        : ConnectionOf(*addressee);
    }
  }
  if (!refusal.empty()) return ReplyError(ctx, refusal, form);
  // The sender gets an OK only if the text could be sent on to the target.
  Reply(ctx, Send(target, text) ? OkReply(ctx.code) : ErrorReply(ctx.code, errors::InternalError));
}

void VardoServer::FC_SendDiplomacyProposition(Context& ctx) {
  Proposition(ctx, fs_SendDiplomacyProposition, false);
}
void VardoServer::FC_AcceptRejectDiplomacyProposition(Context& ctx) {
  Proposition(ctx, fs_AcceptRejectDiplomacyProposition, true);
}
void VardoServer::FC_SendTradeProposition(Context& ctx) { Proposition(ctx, fs_SendTradeProposition, false); }
void VardoServer::FC_AcceptRejectTradeProposition(Context& ctx) {
  Proposition(ctx, fs_AcceptRejectTradeProposition, true);
}

void VardoServer::FC_SendNotification(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx) || !PartyIsRunning(ctx)) return;
  const pugi::xml_node from = ctx.root.child("From");
  // An absent From and an unreadable one come out alike, and both are refused.
  const std::optional<int> fromId = from ? xml::TryParseInt(xml::Text(from)) : std::nullopt;
  if (!fromId || !MayActFor(ctx, *fromId)) return ReplyError(ctx, errors::NotAllowed);
  std::optional<int> toId;
  // If there are several To elements, the last one counts. With none, toId stays empty and the
  // notification goes to all the others.
  for (const pugi::xml_node& to : ctx.root.children("To")) toId = xml::ParseInt(xml::Text(to), "number");
  const Frame message = Forward(ctx, fs_SendNotification);
  {
    PartyRoom room(*this, ctx.party);
    const PlayerPtr addressee = toId ? PartyRoom::SeatOf(*ctx.party, *toId) : nullptr;
    const Connection direct = addressee ? ConnectionOf(*addressee) : nullptr;
    if (addressee && !seats::IsHuman(*addressee)) {
      // Computer players hear of nothing.
    } else if (direct) {
      room.Tell(direct, message);
    } else {
      room.ToOthers(ctx.sender.get(), message);
    }
  }
  Reply(ctx, OkReply(ctx.code));
}

void VardoServer::FC_Eliminated(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx)) return;
  const int userId = xml::ParseInt(Attribute(ctx.root, "Player"), "number");
  // Only the player himself, or the creator, may declare a player eliminated.
  if (userId != seats::UserId(*ctx.sender) && !IsCreator(ctx)) return ReplyError(ctx, errors::NotAllowed);
  const PartyPtr party = ctx.party;
  {
    PartyRoom room(*this, party);
    // The sender is answered before the seat is touched, because it may be the eliminated player
    // who loses its place below.
    room.Tell(ctx.cData, OkReply(ctx.code));
    // With null no member is left out, and as the seat still exists at this point, the eliminated
    // player hears the news too.
    room.ToOthers(nullptr, Frame::Encode(EliminatedMessage(userId)));
    const auto seat = room.FindSeat(userId);
    if (seat != party->players.end()) {
      // Keeps the player alive and reachable after the erase below has removed the list's own
      // pointer.
      const PlayerPtr eliminated = *seat;
      // The turn moves only when it was the eliminated player's.
      const PlayerPtr next = room.PassTurnIfInAction(*eliminated);
      // If no other player could take the turn, it would still rest with the eliminated one; it is
      // cleared so that nobody is in action.
      if (party->playerInAction == eliminated) party->playerInAction = nullptr;
      seats::SetStatus(*eliminated, PlayerStatusEnum::None);
      if (eliminated == party->creator) {
        // The creator's device goes on playing the computer players.
        std::lock_guard bindings(bindingsMutex_);
        // The creator keeps both seat and party, as other commands depend on it; only its binding
        // records the elimination.
        const auto it = bindings_.find(eliminated.get());
        if (it != bindings_.end()) it->second.eliminated = true;
      } else {
        // Erased and not turned into a free seat: the party gets smaller, and the turn was passed
        // on before the positions shifted.
        party->players.erase(seat);
        SetParty(*eliminated, nullptr);
      }
      // Announced to those who stay in the party.
      room.AnnounceTurn(next);
    }
  }
}

}  // namespace tarnwick::shared::net
