// The account pages as widgets: the login button on the main page, then the login, registration
// and password recovery pages, each a column of fields over its buttons.
#include <sstream>

#include "engine/Paths.h"
#include "menu/MainMenu.h"
#include "menu/MainMenuAccount.h"
#include "menu/MenuWidgets.h"
#include "online/API.h"
#include "ui/UiBuild.h"

namespace tarnwick::vardo::menu {

namespace {

using namespace widgets;
using shared::ui::UIMainMenu;

// Builds the widgets of the account flow once and stores pointers to them in the menu, whose own
// methods later read the fields and run the requests. BuildAccountPages is the entry: it adds the
// login button and label if there is a main page, then one builder per page puts fields and
// buttons down a column by a running y. The buttons hold the menu by reference, so the menu must
// outlive them. CountryCodes feeds the country dropdown from a text resource read on first use.
constexpr float kFieldWidth = kControlWidth + 80;

// An account page hides what lies under it: they open over one another.
engine::GameObject& AddAccountPage(engine::GameObject& canvas, std::string name, std::string_view title) {
  engine::GameObject& page = *AddPage(canvas, std::move(name), title);
  // The Image is used unchecked, so AddPage has to put one on the page it returns.
  page.GetComponent<eui::Image>()->color.a = 1;
  return page;
}

eui::InputField* AddField(engine::GameObject& page, const std::string& name, float y, std::string_view key,
                          eui::ContentType type, int limit) {
  // The caption sits 2 lower than the 34-high field, and both take the row's y, so a caller moves
  // a whole row by one number.
  AddKey(page, name, y + 2, key);
  auto* field = build::Add<eui::InputField>(page, name, {40 + kKeyWidth, y}, {kFieldWidth, 34});
  field->contentType = type;
  field->characterLimit = limit;
  return field;
}

// The column runs y = 100, 156, 226, 326, 386. Each call changes y in at most one argument and
// reads it in no other, which matters because C++ leaves the order of evaluating arguments open.
void BuildLoginPage(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& page = AddAccountPage(canvas, "panLogin", "Log in");
  menu.panLogin = &page;
  float y = 100;
  menu.txtEmail = AddField(page, "txtEmail", y, "E-mail", eui::ContentType::EmailAddress, 254);
  menu.txtPassword = AddField(page, "txtPassword", y += 56, "Password", eui::ContentType::Password, 128);
  AddButton(page, "btnLoginConfirm", {40 + kKeyWidth, y += 70}, "Log in", [&menu] { menu.Login(); });
  y += 100;
  AddKey(page, "lblNoAccount", y + 8, "No account yet?");
  AddButton(page, "btnShowRegister", {40 + kKeyWidth, y}, "Register", [&menu] { menu.ShowRegister(); });
  // The sum in brackets moves y to 386 for good, while the 8 shifts this caption alone; the button
  // on the next line then uses the plain 386.
  AddKey(page, "lblForgotten", (y += 60) + 8, "Password forgotten?");
  AddButton(page, "btnShowRecoverPassword", {40 + kKeyWidth, y}, "New password",
            [&menu] { menu.ShowRecoverPassword(); });
  AddButton(page, "btnHideLogin", {30, kFootY}, "Back", [&menu] { menu.HideLogin(); });
}

void BuildRegisterPage(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& page = AddAccountPage(canvas, "panRegister", "Register");
  menu.panRegister = &page;
  float y = 90;
  menu.txtRegisterName = AddField(page, "txtRegisterName", y, "Name", eui::ContentType::Standard, 32);
  menu.txtRegisterEmail =
      AddField(page, "txtRegisterEmail", y += 52, "E-mail", eui::ContentType::EmailAddress, 254);
  menu.txtRegisterPassword =
      AddField(page, "txtRegisterPassword", y += 52, "Password", eui::ContentType::Password, 128);
  // Here too y keeps its new value, 246, for the dropdown below, and only the caption gets the
  // extra 2.
  AddKey(page, "cboRegisterCountry", (y += 52) + 2, "Country");
  menu.cboRegisterCountry =
      build::Add<eui::Dropdown>(page, "cboRegisterCountry", {40 + kKeyWidth, y}, {120, 32});
  // The options stand in the order of the resource's lines, so an option's index is also an index
  // into CountryCodes().
  menu.cboRegisterCountry->AddOptions(CountryCodes());
  AddButton(page, "btnRegister", {40 + kKeyWidth, y += 80}, "Register", [&menu] { menu.Register(); });
  AddButton(page, "btnCloseRegister", {30, kFootY}, "Back", [&menu] { menu.CloseRegister(); });
}

void BuildRecoverPage(UIMainMenu& menu, engine::GameObject& canvas) {
  engine::GameObject& page = AddAccountPage(canvas, "panRecoverPassword", "New password");
  menu.panRecoverPassword = &page;
  auto* hint = build::AddLabel(page, "lblRecoverHint", {30, 80}, {kPage.x - 60, 30}, 17);
  hint->text = "A code is sent to the e-mail of the login.";
  // The code is asked for above the fields that need it: this button stands at 124, the code and
  // new password fields at 220 and 276.
  AddButton(page, "btnGetCode", {40 + kKeyWidth, 124}, "Send code", [&menu] { menu.GetCode(); });
  float y = 220;
  menu.txtRecoverCode = AddField(page, "txtRecoverCode", y, "Code", eui::ContentType::Standard, 16);
  menu.txtRecoverPassword =
      AddField(page, "txtRecoverPassword", y += 56, "New password", eui::ContentType::Password, 128);
  AddButton(page, "btnChangePassword", {40 + kKeyWidth, y += 70}, "Change password",
            [&menu] { menu.ChangePassword(); });
  AddButton(page, "btnCloseRecoverPassword", {30, kFootY}, "Back", [&menu] { menu.CloseRecoverPassword(); });
}

}  // namespace

const std::vector<std::string>& CountryCodes() {
  // The list is read once, at the first call, and lives until the program ends, so the returned
  // reference stays valid. A missing resource gives an empty list, and that result is kept as
  // well.
  static const std::vector<std::string> codes = [] {
    std::vector<std::string> out;
    std::istringstream lines(engine::LoadTextResource("Countries").value_or(""));
    for (std::string line; std::getline(lines, line);) {
      // getline leaves the carriage return of a CRLF file on the line; without this "NO\r" would
      // count three characters and be dropped below.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Only the length is checked: blank lines and longer ones are skipped, duplicates are kept.
      if (line.size() == 2) out.push_back(line);
    }
    return out;
  }();
  return codes;
}

void BuildAccountPages(UIMainMenu& menu, engine::GameObject& canvas) {
  // A menu without a main page still gets its three account pages.
  if (menu.panMain) {
    // Without a configured service the button only tells so.
    const bool online = vardoapi::API::HasService();
    // Button and label both end 30 short of the screen's right edge: -250 + 220 and -450 + 420.
    menu.btnLogin = AddButton(*menu.panMain, "btnLogin", {kScreen.x - 250, 24},
                              online ? "Log in" : "Not connected", [&menu] { menu.ShowLogin(); }, {220, 44});
    menu.btnLogin->interactable = online;
    menu.txtConnectedAs =
        build::AddLabel(*menu.panMain, "txtConnectedAs", {kScreen.x - 450, 76}, {420, 30}, 17);
  }
  BuildLoginPage(menu, canvas);
  BuildRegisterPage(menu, canvas);
  BuildRecoverPage(menu, canvas);
}

}  // namespace tarnwick::vardo::menu
