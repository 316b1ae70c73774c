// In game: changes passed between the members, the turn, propositions and eliminations.
#include "net/server/VardoServer.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/Log.h"
#include "net/server/Commands.h"

namespace tarnwick::shared::net {

using namespace commands;

// ---------------------------------------------------------------- in game

Frame VardoServer::Forward(const Context& ctx, std::string_view code) const {
  // A command whose root holds nothing but elements is passed on as it came,
  // renamed and without the root's attributes: the same children, not written again.
  const std::string_view text = ctx.text;
  const std::size_t n = ctx.code.size();
  const auto elementsOnly = [&] {
    if (ctx.root.previous_sibling() || ctx.root.next_sibling()) return false;  // one root only
    return std::all_of(ctx.root.begin(), ctx.root.end(),
                       [](const pugi::xml_node& child) { return child.type() == pugi::node_element; });
  };
  std::size_t open = std::string_view::npos;  // the '>' that ends the root's start tag
  if (code.size() == n && text.size() > 2 * n + 4 && text[0] == '<' && text.compare(1, n, ctx.code) == 0 &&
      (text[n + 1] == '>' || text[n + 1] == ' ')) {
    char quote = 0;
    for (std::size_t i = n + 1; i < text.size(); ++i) {
      const char c = text[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        if (text[i - 1] != '/') open = i;
        break;
      }
    }
  }
  const std::size_t closeAt = text.size() - n - 3;
  const bool plain = open != std::string_view::npos && closeAt > open &&
                     text.compare(closeAt, 2, "</") == 0 && text.compare(closeAt + 2, n, ctx.code) == 0 &&
                     text.back() == '>' && elementsOnly();
  if (!plain) return Frame::Encode(CopyChildren(code, ctx.root));
  return Frame::Encode({"<", code, ">", text.substr(open + 1, closeAt - open - 1), "</", code, ">"});
}

void VardoServer::Relay(Context& ctx, const Frame& message, bool reply, const char* actorPath) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx)) return;
  std::optional<int> actorId;
  if (actorPath) {
    const pugi::xml_node actor = ctx.root.first_element_by_path(actorPath);
    if (actor) actorId = xml::TryParseInt(xml::Text(actor));
  }
  // One lock for the guards and the relay: the relay is the hot path of a game.
  std::string_view refusal;
  {
    PartyRoom room(*this, ctx.party);
    if (ctx.party->status == PartyStatusEnum::WaitingOnPlayers) {
      refusal = errors::PartyIsNotRunning;
    } else if (actorPath && (!actorId || !MayActForLocked(ctx, *actorId))) {
      refusal = errors::NotAllowed;
    } else {
      room.ToOthers(ctx.sender.get(), message);
    }
  }
  if (!refusal.empty()) return ReplyError(ctx, refusal);
  if (reply) Reply(ctx, OkReply(ctx.code));
}

void VardoServer::FC_MoveUnit(Context& ctx) { Relay(ctx, Forward(ctx, fs_MoveUnit), false, "Owner"); }
void VardoServer::FC_CreateUnit(Context& ctx) { Relay(ctx, Forward(ctx, fs_CreateUnit), true, nullptr); }
void VardoServer::FC_CreateCity(Context& ctx) { Relay(ctx, Forward(ctx, fs_CreateCity), true, nullptr); }
void VardoServer::FC_UpdateLand(Context& ctx) { Relay(ctx, Forward(ctx, fs_UpdateLand), true, nullptr); }
void VardoServer::FC_UpdateCity(Context& ctx) { Relay(ctx, Forward(ctx, fs_UpdateCity), true, nullptr); }
void VardoServer::FC_DeleteUnit(Context& ctx) { Relay(ctx, Forward(ctx, fs_DeleteUnit), true, nullptr); }
void VardoServer::FC_DeleteCity(Context& ctx) { Relay(ctx, Forward(ctx, fs_DeleteCity), true, nullptr); }
void VardoServer::FC_UpdateDiplomacy(Context& ctx) {
  Relay(ctx, Forward(ctx, fs_UpdateDiplomacy), true, nullptr);
}
void VardoServer::FC_InitBattle(Context& ctx) {
  Relay(ctx, Forward(ctx, fs_InitBattle), true, "FromUnit/Owner");
}
void VardoServer::FC_UpdatePlayerInParty(Context& ctx) {
  Relay(ctx, Forward(ctx, fs_UpdatePlayerInParty), true, "Player/Id");
}
void VardoServer::FC_SetCitySpy(Context& ctx) {
  Relay(ctx, Forward(ctx, fs_SetCitySpy), false, "SpiesOwner");
}
void VardoServer::FC_SendSpyResult(Context& ctx) {
  Relay(ctx, Forward(ctx, fs_SendSpyResult), false, nullptr);
}

void VardoServer::FC_UpdateUnit(Context& ctx) {
  const pugi::xml_attribute lastOwner = ctx.root.attribute("LastOwner");
  const std::string open =
      lastOwner ? "<S16 LastOwner=\"" + xml::Escape(lastOwner.value()) + "\" >" : std::string("<S16>");
  Relay(
      ctx,
      lastOwner ? Frame::Encode(MarkupWithRoot(open, fs_UpdateUnit, ctx.root)) : Forward(ctx, fs_UpdateUnit),
      true, nullptr);
}

void VardoServer::FC_SendWorldConfig(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx)) return;
  {
    PartyRoom room(*this, ctx.party);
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
  if (!MayActFor(ctx, userId)) return ReplyError(ctx, errors::NotAllowed);
  {
    PartyRoom room(*this, ctx.party);
    Party& party = *ctx.party;
    const auto seat = room.FindSeat(userId);
    const PlayerPtr ending = seat == party.players.end() ? nullptr : *seat;
    PlayerPtr next;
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

void VardoServer::Proposition(Context& ctx, std::string_view message, bool answer) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx) || !PartyIsRunning(ctx)) return;
  const int fromId = xml::ParseInt(Attribute(ctx.root, "From"), "number");
  const int toId = xml::ParseInt(Attribute(ctx.root, "To"), "number");
  std::string text;
  if (answer) {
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
      const PlayerPtr& addressee = answer ? from : to;
      const bool computer = seats::Control(*addressee) == PlayerControlEnum::IA;
      target = computer ? (ctx.party->creator ? ConnectionOf(*ctx.party->creator) : nullptr)
                        : ConnectionOf(*addressee);
    }
  }
  if (!refusal.empty()) return ReplyError(ctx, refusal, form);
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
  const std::optional<int> fromId = from ? xml::TryParseInt(xml::Text(from)) : std::nullopt;
  if (!fromId || !MayActFor(ctx, *fromId)) return ReplyError(ctx, errors::NotAllowed);
  std::optional<int> toId;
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
    room.Tell(ctx.cData, OkReply(ctx.code));
    room.ToOthers(nullptr, Frame::Encode(EliminatedMessage(userId)));
    const auto seat = room.FindSeat(userId);
    if (seat != party->players.end()) {
      const PlayerPtr eliminated = *seat;
      // The turn moves only when it was the eliminated player's.
      const PlayerPtr next = room.PassTurnIfInAction(*eliminated);
      if (party->playerInAction == eliminated) party->playerInAction = nullptr;
      seats::SetStatus(*eliminated, PlayerStatusEnum::None);
      if (eliminated == party->creator) {
        // The creator's device goes on playing the computer players.
        std::lock_guard bindings(bindingsMutex_);
        const auto it = bindings_.find(eliminated.get());
        if (it != bindings_.end()) it->second.eliminated = true;
      } else {
        party->players.erase(seat);
        SetParty(*eliminated, nullptr);
      }
      // Announced to those who stay in the party.
      room.AnnounceTurn(next);
    }
  }
}

}  // namespace tarnwick::shared::net
