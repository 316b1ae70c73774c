#pragma once
// One party while its lock is held: its seats, its turn and its status, and
// the messages its changes cause, queued to the members before the lock goes.

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "net/Framing.h"
#include "net/Party.h"
#include "net/Transport.h"
#include "rules/Player.h"

namespace tarnwick::shared::net {

// Messages collected while a party's lock is held and sent before it is
// released: the members then hear of the party's changes in the order they
// were made. Sends only queue the message, so a slow peer holds up nobody.
class Mail {
 public:
  using Connection = std::shared_ptr<ClientData>;

  Mail();
  ~Mail();
  Mail(const Mail&) = delete;
  Mail& operator=(const Mail&) = delete;

  void Add(Connection cData, std::string_view message) {
    if (cData) items_.emplace_back(std::move(cData), Frame::Encode(message));
  }
  void Add(Connection cData, const Frame& message) {
    if (cData) items_.emplace_back(std::move(cData), message);
  }
  // Hands every message to `send`, in order.
  template <class Send>
  void Post(Send&& send) {
    for (auto& [cData, message] : items_) send(cData, message);
    items_.clear();
  }

 private:
  std::vector<std::pair<Connection, Frame>> items_;
};

class PartyRoom {
 public:
  using PlayerPtr = std::shared_ptr<game::Player>;
  using Connection = std::shared_ptr<ClientData>;

  // What the room needs of the server: the members' connections and bindings.
  class Members {
   public:
    virtual Connection ConnectionOf(const game::Player& player) const = 0;
    // A creator eliminated earlier keeps its seat but never plays again.
    virtual bool IsEliminated(const game::Player& player) const = 0;
    virtual bool Send(const Connection& cData, const Frame& message) = 0;

   protected:
    ~Members() = default;
  };

  // Humans and computer players of one party; barbarians come on top.
  static constexpr int maxSeatsInParty = 14;
  static constexpr int maxBarbarianSeats = 1;

  // Takes the party's lock; the destructor sends what was queued, then releases it.
  PartyRoom(Members& members, std::shared_ptr<Party> party);
  ~PartyRoom();
  PartyRoom(const PartyRoom&) = delete;
  PartyRoom& operator=(const PartyRoom&) = delete;

  Party& party() const { return *party_; }
  Party* operator->() const { return party_.get(); }

  // Queues a message to one connection, or to one member's connection.
  void Tell(const Connection& cData, std::string_view message) { mail_.Add(cData, message); }
  void Tell(const Connection& cData, const Frame& message) { mail_.Add(cData, message); }
  void Tell(const game::Player& member, const Frame& message) {
    mail_.Add(members_.ConnectionOf(member), message);
  }
  void Tell(const game::Player& member, std::string_view message) {
    mail_.Add(members_.ConnectionOf(member), message);
  }
  Connection ConnectionOf(const game::Player& member) const { return members_.ConnectionOf(member); }

  // To every human member except `sender` (and except the creator when the sender
  // is one of its computer players); without sender, to every human member.
  void ToOthers(const game::Player* sender, const Frame& message);
  // "S04" with the party's details, to every human member but `excepted`.
  void Changed(const game::Player* excepted);
  // "S09" with the party's status, to every human member with a user.
  void Status();
  // Works the party's status out of its members' and announces a change.
  void CheckStatus();

  bool CanTakeTurn(const game::Player& player) const;
  // The slot that plays after `from` (an index of the slot list; none: from the
  // first slot on), skipping seats that cannot play; none when no other slot can.
  PlayerPtr NextInTurn(std::optional<std::size_t> from) const;
  // Passes the turn on when `leaver` (still in the list) is in action and returns
  // the new player in action, to be announced once the leaver's seat has gone;
  // none when the turn did not move.
  PlayerPtr PassTurnIfInAction(const game::Player& leaver);
  // "S25" naming `next`, to every human member; nothing without one.
  void AnnounceTurn(const PlayerPtr& next);

  // The first slot holding `userId`, or the end.
  std::vector<PlayerPtr>::iterator FindSeat(int userId);
  PlayerPtr SeatOf(int userId) const { return SeatOf(*party_, userId); }
  // Puts `newcomer` in the slot; a turn held by the seat stays with the seat.
  void ReplaceSeat(PlayerPtr& seat, PlayerPtr newcomer);

  // For a party not yet shared, or one whose lock is held.
  static PlayerPtr SeatOf(const Party& party, int userId);
  static bool HasRoomFor(const Party& party, const game::Player& newcomer);

 private:
  Members& members_;
  std::shared_ptr<Party> party_;
  std::unique_lock<std::recursive_mutex> lock_;
  Mail mail_;  // posted before the lock goes
};

}  // namespace tarnwick::shared::net
