// The account screens' handlers: automatic login, login, registration, password recovery.
#include "engine/Log.h"
#include "menu/MainMenu.h"
#include "model/TextCodec.h"
#include "model/Utils.h"
#include "online/API.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using build::Tr;
using vardoapi::API;
using vardoapi::User;

namespace {

// The text on show wins over the option list: a dropdown with a caption label returns that label's
// text, even when it is empty. Without a label the chosen option is looked up, and an index
// outside the list, such as -1 or 3 of 3 options, gives an empty string, as does a null dropdown.
std::string Caption(const engine::ui::Dropdown* dropdown) {
  if (!dropdown) return {};
  if (const engine::ui::Label* caption = dropdown->captionText.get()) return caption->text;
  const int chosen = dropdown->value();
  return chosen >= 0 && chosen < static_cast<int>(dropdown->options.size()) ? dropdown->options[chosen].text
                                                                            : std::string();
}

std::string TextOf(const engine::ui::InputField* field) { return field ? field->text() : std::string(); }

void Clear(engine::ui::InputField* field) {
  if (field) field->SetTextWithoutNotify("");
}

void SetActive(engine::GameObject* page, bool on) {
  if (page) page->SetActive(on);
}

}  // namespace

// Runs as a coroutine. The token is tried only when stored entries were found, and a failed
// attempt shows no message: the menu just stays logged out.
engine::Task UIMainMenu::InitConnection() {
  // The menu is drawn once before the network call blocks the frame.
  co_await engine::WaitForEndOfFrame();
  if (API::InitFromStoredEntries() && API::ConnectWithToken().data) AfterLogin();
}

// Shared end of the automatic login, the manual login, the registration and the password change.
// The event comes last, so its listeners find the label and the buttons already updated.
void UIMainMenu::AfterLogin() {
  if (txtConnectedAs) txtConnectedAs->text = Tr("Connected as : ") + (API::user ? API::user->name : "");
  for (engine::ui::Button* button : {btnTarnwickSavedGames, btnWorldConfigSearchFreeMaps})
    if (button) button->interactable = true;
  onLoggedIn.Invoke();
}

void UIMainMenu::ShowLogin() {
  if (vardo::Global::buildForXiaomi) return;  // no store connector in this build
  // With no remembered address, whatever the field already holds is kept.
  if (!API::lastEmail.empty() && txtEmail) txtEmail->SetTextWithoutNotify(API::lastEmail);
  Clear(txtPassword);
  // The account pages stand in for the main page while they are open.
  SetActive(panMain, false);
  SetActive(panLogin, true);
}

void UIMainMenu::HideLogin() {
  Clear(txtPassword);
  SetActive(panLogin, false);
  SetActive(panMain, true);
}

// An empty field ends the attempt silently, before any call. A refused login leaves the page open
// with its entries, so the user can correct them.
void UIMainMenu::Login() {
  if (TextOf(txtEmail).empty() || TextOf(txtPassword).empty()) return;
  User u;
  u.email = TextOf(txtEmail);
  u.password = TextOf(txtPassword);
  if (!API::ConnectWithCredential(u).data) {
    if (messageBoxHelper) messageBoxHelper->ShowMessage("Error", 3, true, nullptr);
    return;
  }
  if (messageBoxHelper) messageBoxHelper->ShowMessage(Tr("Connected"), 3, true, nullptr);
  HideLogin();
  AfterLogin();
}

void UIMainMenu::ShowRegister() { SetActive(panRegister, true); }

// A page left without its call keeps no password in its hidden field.
void UIMainMenu::CloseRegister() {
  Clear(txtRegisterPassword);
  SetActive(panRegister, false);
}

void UIMainMenu::Register() {
  if (TextOf(txtRegisterName).empty() || TextOf(txtRegisterEmail).empty() ||
      TextOf(txtRegisterPassword).empty())
    return;
  User u;
  u.name = TextOf(txtRegisterName);
  u.email = TextOf(txtRegisterEmail);
  u.password = TextOf(txtRegisterPassword);
  // Country and language are sent as the text their dropdowns show, not as option indexes.
  u.country = Caption(cboRegisterCountry);
  u.language = Caption(cboLanguages);
  const auto result = API::CreateUser(u);
  if (result.data) {
    if (messageBoxHelper) messageBoxHelper->ShowMessage("Registered", 3, true, nullptr);
    // The registration page opens without hiding the login page, so both are closed here;
    // HideLogin also brings the main page back.
    HideLogin();
    CloseRegister();
    AfterLogin();
    return;
  }
  // Status 409 (conflict) has its own message. After any failure the page stays open with its
  // entries.
  if (messageBoxHelper)
    messageBoxHelper->ShowMessage(result.status == 409 ? Tr("NameAlreadyUsed") : std::string("Error"), 2,
                                  true, nullptr);
}

// The address comes from the login page's field, which GetCode and ChangePassword read again
// later. An empty or invalid one leaves the page closed, without a message.
void UIMainMenu::ShowRecoverPassword() {
  const std::string email = TextOf(txtEmail);
  if (!email.empty() && utils::Utils::ValidateEmail(email)) SetActive(panRecoverPassword, true);
}

void UIMainMenu::CloseRecoverPassword() {
  Clear(txtRecoverPassword);
  SetActive(panRecoverPassword, false);
}

void UIMainMenu::GetCode() {
  User u;
  u.email = TextOf(txtEmail);
  const auto result = API::ResetPassword(u);
  // The request has already been sent by now; without a message box only its outcome goes unshown.
  if (!messageBoxHelper) return;
  if (result.status == 200 && result.data)
    messageBoxHelper->ShowMessage(Tr("EmailSentWithCode"), 5, true, nullptr);
  else
    messageBoxHelper->ShowMessage(Tr("Error"), 2, false, nullptr);
}

// A code that does not parse as an integer ends here, before any call. Otherwise the same user
// record first sets the new password, then logs in with it; if either step fails, control falls
// through to the error message and the page stays open.
void UIMainMenu::ChangePassword() {
  const auto code = text::TryParseInt(TextOf(txtRecoverCode));
  if (!code) return;
  User u;
  u.email = TextOf(txtEmail);
  u.password = TextOf(txtRecoverPassword);
  const auto changed = API::ChangePassword(*code, u);
  if (changed.status == 200 && changed.data) {
    const auto login = API::ConnectWithCredential(u);
    if (login.status == 200 && login.data) {
      // CloseRecoverPassword clears only the password field, so the used code is cleared
      // separately.
      Clear(txtRecoverCode);
      CloseRecoverPassword();
      HideLogin();
      if (messageBoxHelper) messageBoxHelper->ShowMessage(Tr("Connected"), 2, true, nullptr);
      AfterLogin();
      return;
    }
  }
  if (messageBoxHelper) messageBoxHelper->ShowMessage(Tr("Error"), 2, false, nullptr);
}

}  // namespace tarnwick::shared::ui
