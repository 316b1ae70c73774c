/*
 * Holds one party's lock for the life of a room object, changes the party's seats, turn and
 * status, and collects the messages this causes. Broadcasts go through Tell into one mail list,
 * which the destructor hands to the members while the lock is still held. When a player leaves,
 * the turn has to pass before the seat is cleared, because the search for a successor starts from
 * the leaver's slot.
 */
#include "net/server/PartyRoom.h"

#include <algorithm>
#include <string>

#include "net/server/Seats.h"

namespace tarnwick::shared::net {

using game::Player;
using game::PlayerStatusEnum;

namespace {
// The list's memory is the thread's, kept from one message to the next.
thread_local std::vector<std::pair<Mail::Connection, Frame>> spareItems;
}  // namespace

Mail::Mail() { items_.swap(spareItems); }

Mail::~Mail() {
  // Cleared before the swap, so the parked list keeps its memory but holds no connection or frame
  // alive.
  items_.clear();
  if (spareItems.capacity() < items_.capacity()) spareItems.swap(items_);
}

// The lock goes through party_ because the parameter has already been moved from. This relies on
// party_ being declared before lock_, which also releases the mutex before the room's hold on the
// party ends.
PartyRoom::PartyRoom(Members& members, std::shared_ptr<Party> party)
    : members_(members), party_(std::move(party)), lock_(party_->lockObject) {}

PartyRoom::~PartyRoom() {
  mail_.Post([this](const Connection& cData, const Frame& message) { members_.Send(cData, message); });
}

void PartyRoom::ToOthers(const Player* sender, const Frame& message) {
  const bool senderHuman = !sender || seats::IsHuman(*sender);
  for (const auto& member : party_->players) {
    if (!member || !seats::IsHuman(*member)) continue;
    if (sender && (member.get() == sender || (!senderHuman && member == party_->creator))) continue;
    Tell(*member, message);
  }
}

void PartyRoom::Changed(const Player* excepted) {
  const Frame message = Frame::Encode({"<S04>", seats::FullDetails(*party_), "</S04>"});
  for (const auto& member : party_->players)
    if (member && member.get() != excepted && seats::IsHuman(*member)) Tell(*member, message);
}

void PartyRoom::Status() {
  std::string message = "<S09><Status>";
  message += ToString(party_->status);
  message += "</Status>";
  for (const auto& member : party_->players) {
    if (!member || !seats::IsHuman(*member)) continue;
    message += "<Player><Id>" + std::to_string(seats::UserId(*member)) + "</Id><Status>";
    message += ToString(seats::Status(*member));
    message += "</Status></Player>";
  }
  message += "</S09>";
  const Frame frame = Frame::Encode(message);
  // Human seats with user 0 are listed in the text above, but there is nobody behind them to tell.
  for (const auto& member : party_->players)
    if (member && seats::IsHuman(*member) && seats::UserId(*member) != 0) Tell(*member, frame);
}

void PartyRoom::CheckStatus() {
  const PartyStatusEnum old = party_->status;
  bool freeSeat = false;
  int users = 0, none = 0, ready = 0, loading = 0;
  for (const auto& member : party_->players) {
    if (!member || !seats::IsHuman(*member)) continue;
    if (!CanTakeTurn(*member) && seats::UserId(*member) != 0) continue;  // eliminated creator
    if (seats::UserId(*member) == 0) {
      freeSeat = true;
      continue;
    }
    ++users;
    switch (seats::Status(*member)) {
      case PlayerStatusEnum::None:
        ++none;
        break;
      case PlayerStatusEnum::Ready:
        ++ready;
        break;
      case PlayerStatusEnum::Loading:
        ++loading;
        break;
      default:
        break;
    }
  }
  // The first matching case wins: of three users, two Ready and one Loading give Initializing, two
  // Ready and one None give Paused. With no users counted, 0 == 0 gives Playing. A party that is
  // WaitingOnPlayers never leaves that status here, and a mix that fits no case keeps the old
  // status.
  PartyStatusEnum next = old;
  if (old == PartyStatusEnum::WaitingOnPlayers || freeSeat)
    next = PartyStatusEnum::WaitingOnPlayers;
  else if (loading > 0)
    next = PartyStatusEnum::Initializing;
  else if (ready == users)
    next = PartyStatusEnum::Playing;
  else if (none > 0)
    next = PartyStatusEnum::Paused;
  if (next != old) {
    party_->status = next;
    Status();
  }
}

bool PartyRoom::CanTakeTurn(const Player& player) const {
  if (seats::IsHuman(player) && seats::UserId(player) == 0) return false;
  return &player != party_->creator.get() || !members_.IsEliminated(player);
}

PartyRoom::PlayerPtr PartyRoom::NextInTurn(std::optional<std::size_t> from) const {
  const std::size_t n = party_->players.size();
  // Without a starting slot the search begins at the first one.
  const std::size_t start = from ? *from + 1 : 0;
  // A given starting slot is itself left out: with four slots and from = 2 the search tries 3, 0
  // and 1, and a lone slot yields no candidate.
  const std::size_t count = from ? n - 1 : n;
  for (std::size_t step = 0; step < count; ++step) {
    const PlayerPtr& candidate = party_->players[(start + step) % n];
    if (candidate && CanTakeTurn(*candidate)) return candidate;
  }
  return nullptr;
}

PartyRoom::PlayerPtr PartyRoom::PassTurnIfInAction(const Player& leaver) {
  if (party_->playerInAction.get() != &leaver) return nullptr;
  const auto seat = std::find_if(party_->players.begin(), party_->players.end(),
                                 [&](const PlayerPtr& p) { return p.get() == &leaver; });
  if (seat == party_->players.end()) return nullptr;
  PlayerPtr next = NextInTurn(static_cast<std::size_t>(seat - party_->players.begin()));
  // Without a successor, playerInAction still points at the leaver.
  if (next) party_->playerInAction = next;
  return next;
}

void PartyRoom::AnnounceTurn(const PlayerPtr& next) {
  if (next)
    ToOthers(nullptr,
             Frame::Encode({"<S25><Player>", std::to_string(seats::UserId(*next)), "</Player></S25>"}));
}

std::vector<PartyRoom::PlayerPtr>::iterator PartyRoom::FindSeat(int userId) {
  return std::find_if(party_->players.begin(), party_->players.end(),
                      [&](const PlayerPtr& p) { return p && seats::UserId(*p) == userId; });
}

void PartyRoom::ReplaceSeat(PlayerPtr& seat, PlayerPtr newcomer) {
  // Has to come before the move, which overwrites the old occupant and empties newcomer.
  if (party_->playerInAction == seat) party_->playerInAction = newcomer;
  seat = std::move(newcomer);
}

PartyRoom::PlayerPtr PartyRoom::SeatOf(const Party& party, int userId) {
  for (const auto& p : party.players)
    if (p && seats::UserId(*p) == userId) return p;
  return nullptr;
}

bool PartyRoom::HasRoomFor(const Party& party, const Player& newcomer) {
  int seatsTaken = 0, barbarians = 0;
  for (const auto& member : party.players) {
    if (!member) continue;
    if (seats::IsBarbarian(*member))
      ++barbarians;
    else
      ++seatsTaken;
  }
  // Human seats without a user were counted as taken too. With 14 seats taken another human or
  // computer player is refused, yet a first barbarian still fits.
  return seats::IsBarbarian(newcomer) ? barbarians < maxBarbarianSeats : seatsTaken < maxSeatsInParty;
}

}  // namespace tarnwick::shared::net
