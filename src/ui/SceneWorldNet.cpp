// The world screen's side of a network party: its message and question boxes, the big map and
// the trade dialog on the party's news, and the user's propositions and answers to the party.
#include "net/client/VardoClient.h"
#include "rules/City.h"
#include "rules/CommercialExchange.h"
#include "rules/DiplomacyProposition.h"
#include "scene/UnitNet.h"
#include "ui/SceneWorldUi.h"

namespace tarnwick::shared::ui {

using vardo::Global;
using vardo::Session;
using vardo::NetClient;

// The caller decides whether the message blocks the input, and `end` is handed on to the box to
// run when the message is over.
void SceneWorldUi::ShowPartyMessage(const std::string& text, float seconds, bool blocking,
                                    std::function<void()> end) {
  messageBoxHelper->ShowMessage(text, seconds, blocking, std::move(end));
}

void SceneWorldUi::HidePartyMessage() { messageBoxHelper->Hide(); }

void SceneWorldUi::AskParty(const std::string& text, std::function<void()> yes, std::function<void()> no) {
  using Type = UIInputBoxHelper::InputBoxTypeEnum;
  // An empty `no` means there is nothing to refuse: the box has a single OK button and `yes` goes
  // in the first callback, the one for OK. With a `no`, the two answers take the last two places,
  // for Yes and No, and the OK place stays empty.
  if (!no)
    inputBoxHelper->Show(text, false, Type::Ok, "", Session().gameState, "", std::move(yes), {}, {}, {});
  else
    inputBoxHelper->Show(text, false, Type::YesNo, "", Session().gameState, "", {}, {}, std::move(yes),
                         std::move(no));
}

void SceneWorldUi::UpdateWholeBigMap() { miniMapHelper->UpdateBigMap(); }

void SceneWorldUi::ShowTradeFromNet(std::shared_ptr<game::CommercialExchange> comm) {
  // The pointer is moved, so this share in the exchange passes to the dialog.
  uiTrade->InitFromNet(std::move(comm));
}

void SceneWorldUi::SetCitySpy(game::City* city) {
  // Outside a party there is no client and the call does nothing. The city is tested too because
  // the client takes a reference. The senders below keep the same rule for the client.
  if (auto* client = NetClient(); client && city) client->SetCitySpy(*city);
}

void SceneWorldUi::SendDiplomacyProposition(game::PlayersDiplomacyProposition& prop) {
  if (auto* client = NetClient()) client->SendDiplomacyProposition(prop);
}

void SceneWorldUi::SendResponseForDiplomacyProposition(bool accept, game::PlayersDiplomacyProposition& prop) {
  // A refusal is sent as well as an acceptance, so the other side gets an answer in both cases.
  if (auto* client = NetClient()) client->SendResponseForDiplomacyProposition(accept, prop);
}

void SceneWorldUi::SendTradeProposition(game::CommercialExchange& comm) {
  if (auto* client = NetClient()) client->SendTradeProposition(comm);
}

void SceneWorldUi::SendResponseForTradeProposition(bool accept, game::CommercialExchange& comm) {
  if (auto* client = NetClient()) client->SendResponseForTradeProposition(accept, comm);
}

}  // namespace tarnwick::shared::ui
