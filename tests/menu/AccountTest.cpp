// The account screens against the web service's stand-in: automatic login, login, registration
// and password recovery, as the menu's buttons run them.
#include <gtest/gtest.h>

#include <algorithm>

#include "MenuFixture.h"
#include "WebApiStandIn.h"
#include "engine/PlayerPrefs.h"
#include "online/API.h"
#include "online/OnlineSettings.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

namespace {

using tarnwick::engine::PlayerPrefs;
using tarnwick::shared::ui::UIMainMenu;
using tarnwick::shared::ui::build::Tr;
using tarnwick::testing::WebApiStandIn;
using tarnwick::vardoapi::API;

// The stand-in as the menu's service, with one account, for the length of a test.
struct Online {
  // Must be built before StartMenu(), because the automatic login runs as the menu starts and
  // needs the preferences file, the service and the account in place. The API is reset before the
  // service is attached, so no login of an earlier test is carried over.
  explicit Online(const std::filesystem::path& folder) {
    PlayerPrefs::UseFile(folder / "PlayerPrefs.json");
    API::Reset();
    service.UseAsService();
    ann = service.AddUser("Ann", "ann@example.org", "pw");
  }
  // The API's login and the online settings are static and outlive this object, so both are
  // cleared here. Otherwise the next test would start logged in, or with settings left over from
  // this one.
  ~Online() {
    API::Reset();
    tarnwick::vardo::OnlineSettings::Use({});
  }
  // Counts the after-login steps of the menu.
  void Watch(UIMainMenu& menu) {
    // The listener keeps a pointer to this object, so it must live as long as the menu can still
    // log in. Logins that happen before Watch() are not counted.
    menu.onLoggedIn.AddListener([this] { ++afterLogins; });
  }
  WebApiStandIn service;
  WebApiStandIn::Account ann;
  int afterLogins = 0;
};

// The message shown, or empty; and whether it covers the screen.
std::string Shown(const UIMainMenu& menu) {
  // The visible flag is asked first, so a text left in a hidden box does not count as shown.
  return menu.messageBoxHelper->_isVisible ? menu.messageBoxHelper->txtMessage->text : std::string();
}
bool Blocking(const UIMainMenu& menu) {
  // A box without a background panel counts as not covering the screen.
  return menu.messageBoxHelper->panelBackground && menu.messageBoxHelper->panelBackground->activeSelf();
}

TEST_F(menu, StartUpLogsInWithTheStoredTokenOnceAndShowsNoMessage) {
  Online online(folder);
  PlayerPrefs::SetInt(API::storedKey_VardoApi_Id, online.ann.id);
  PlayerPrefs::SetString(API::storedKey_VardoApi_Token, online.ann.token);
  UIMainMenu& menu = StartMenu();
  // A copy of the list, so the checks below all look at the same requests.
  const auto requests = online.service.Requests();
  // One token login; the after-login steps then refill the friends and invitation lists.
  ASSERT_GE(requests.size(), 1u);
  // With id 7 and token "abc" the expected route would be "user/token/7/abc".
  EXPECT_EQ(requests[0].Route(), "user/token/" + std::to_string(online.ann.id) + "/" + online.ann.token);
  // rfind with position 0 can match at the very start only, which makes it a prefix test. Every
  // request is looked at, so a second token login among the later calls would be found too.
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                          [](const auto& r) { return r.Route().rfind("user/token/", 0) == 0; }),
            1);
  EXPECT_TRUE(API::user);
  EXPECT_EQ(menu.txtConnectedAs->text, Tr("Connected as : ") + "Ann");
  EXPECT_EQ(Shown(menu), "");
}

TEST_F(menu, StartUpWithoutAStoredTokenMakesNoCall) {
  Online online(folder);
  // The id is stored without its token; half of the pair must not lead to a call.
  PlayerPrefs::SetInt(API::storedKey_VardoApi_Id, online.ann.id);
  UIMainMenu& menu = StartMenu();
  scene.RunFrame();
  EXPECT_TRUE(online.service.Requests().empty());
  EXPECT_EQ(menu.txtConnectedAs->text, "");
  // A refused token shows nothing either.
  PlayerPrefs::SetString(API::storedKey_VardoApi_Token, "stale");
  // The id is still stored from above, so with the stale token the pair is complete. Loading the
  // scene again repeats the start-up with a new menu, which is why the menu is looked up afresh
  // below.
  scene.LoadScene("MainMenu");
  scene.RunFrame();
  UIMainMenu& again = *scene.FindObjectOfType<UIMainMenu>();
  // The refused token login itself and nothing more: no after-login request follows and no second
  // attempt is made.
  EXPECT_EQ(online.service.Requests().size(), 1u);
  EXPECT_EQ(Shown(again), "");
  EXPECT_FALSE(API::IsConnected());
}

TEST_F(menu, LoginPanelTakesTheLastEmailAndAlwaysEmptiesThePassword) {
  Online online(folder);
  UIMainMenu& menu = StartMenu();
  online.Watch(menu);
  // Set by hand here; ShowLogin() copies it into the e-mail field, so it has to be set before the
  // panel opens.
  API::lastEmail = "ann@example.org";
  menu.txtPassword->SetText("typed before");
  menu.ShowLogin();
  EXPECT_TRUE(menu.panLogin->activeSelf());
  EXPECT_EQ(menu.txtEmail->text(), "ann@example.org");
  EXPECT_EQ(menu.txtPassword->text(), "");

  // Empty fields: nothing is asked.
  menu.Login();
  // The e-mail is already filled in at this point, so one empty field is enough to hold the
  // request back.
  EXPECT_TRUE(online.service.Requests().empty());

  menu.txtPassword->SetText("wrong");
  menu.Login();
  EXPECT_EQ(Shown(menu), "Error");
  EXPECT_TRUE(Blocking(menu));
  // After a refusal the panel stays open for another try, and the after-login steps have not run.
  EXPECT_TRUE(menu.panLogin->activeSelf());
  EXPECT_EQ(online.afterLogins, 0);

  menu.txtPassword->SetText("pw");
  menu.Login();
  EXPECT_EQ(Shown(menu), Tr("Connected"));
  EXPECT_FALSE(menu.panLogin->activeSelf());
  EXPECT_EQ(menu.txtPassword->text(), "");
  EXPECT_EQ(menu.txtConnectedAs->text, Tr("Connected as : ") + "Ann");
  // Still one after two attempts: the refused login added nothing.
  EXPECT_EQ(online.afterLogins, 1);
  // Opened again after the login: the e-mail of that login, no password.
  menu.txtEmail->SetText("");
  // The field was emptied by hand, so the address can come only from what ShowLogin() fills in.
  menu.ShowLogin();
  EXPECT_EQ(menu.txtEmail->text(), "ann@example.org");
  EXPECT_EQ(menu.txtPassword->text(), "");
}

// Leaving a page by its back button: nothing is sent and its typed password is not kept.
TEST_F(menu, ClosedAccountPagesKeepNoPassword) {
  Online online(folder);
  UIMainMenu& menu = StartMenu();
  struct Case {
    const char* page;
    // A pointer to a member, so that one loop can reach a different password field of the same
    // menu in each case.
    tarnwick::engine::ui::InputField* UIMainMenu::*field;
    void (UIMainMenu::*open)();
    void (UIMainMenu::*close)();
  };
  // Each row ties a page to its own password field and to the calls that open and close it. The
  // page name serves the failure message only.
  const Case cases[] = {
      {"login", &UIMainMenu::txtPassword, &UIMainMenu::ShowLogin, &UIMainMenu::HideLogin},
      {"registration", &UIMainMenu::txtRegisterPassword, &UIMainMenu::ShowRegister,
       &UIMainMenu::CloseRegister},
      {"recovery", &UIMainMenu::txtRecoverPassword, &UIMainMenu::ShowRecoverPassword,
       &UIMainMenu::CloseRecoverPassword},
  };
  menu.txtEmail->SetText("ann@example.org");
  for (const Case& c : cases) {
    (menu.*c.open)();
    (menu.*c.field)->SetText("typed secret");
    (menu.*c.close)();
    EXPECT_EQ((menu.*c.field)->text(), "") << c.page;
  }
  EXPECT_TRUE(online.service.Requests().empty());
}

TEST_F(menu, RegistrationSendsTheFieldsAsTypedAndTellsAUsedName) {
  Online online(folder);
  UIMainMenu& menu = StartMenu();
  online.Watch(menu);
  // The login panel is opened underneath so that the test can see it stay after a refusal and
  // close together with the registration page after a success.
  menu.ShowLogin();
  menu.ShowRegister();
  menu.txtRegisterName->SetText("Ann");
  // Registration takes the address as it is typed, without asking for an @, and the account is
  // looked up by this very text further down.
  menu.txtRegisterEmail->SetText("no-at-sign");
  menu.Register();
  EXPECT_TRUE(online.service.Requests().empty()) << "no password yet";

  menu.txtRegisterPassword->SetText("secret");
  menu.cboRegisterCountry->SetValue(2);
  menu.Register();
  // Ann's account comes from Online. The name alone clashes, since the e-mail is a different one.
  EXPECT_EQ(Shown(menu), Tr("NameAlreadyUsed"));
  EXPECT_TRUE(menu.panRegister->activeSelf());
  EXPECT_TRUE(menu.panLogin->activeSelf());

  menu.txtRegisterName->SetText("Bob");
  // Only the name is changed: the refusal left the password in its field, or this call would send
  // nothing.
  menu.Register();
  EXPECT_EQ(Shown(menu), "Registered");
  EXPECT_FALSE(menu.panRegister->activeSelf());
  EXPECT_FALSE(menu.panLogin->activeSelf());
  const auto bob = online.service.FindUser("no-at-sign");
  ASSERT_TRUE(bob);
  // The country goes out as the text of the chosen option, not as its index 2.
  EXPECT_EQ(bob->country, menu.cboRegisterCountry->options[2].text);
  EXPECT_EQ(bob->language, "en");
  EXPECT_EQ(menu.txtConnectedAs->text, Tr("Connected as : ") + "Bob");
  EXPECT_EQ(online.afterLogins, 1);

  // The password field was emptied by the success.
  menu.txtRegisterPassword->SetText("secret");
  // Bob is a used name by now, so the queued 500 is what leads to the plain error instead of the
  // used-name message.
  online.service.ReplyNext(500);
  menu.Register();
  EXPECT_EQ(Shown(menu), "Error");
}

TEST_F(menu, RecoveryOpensForAWellFormedEmailAndTakesAWholeNumberCode) {
  Online online(folder);
  UIMainMenu& menu = StartMenu();
  online.Watch(menu);
  menu.ShowLogin();
  // No text, no @, and nothing after the @: each keeps the page shut.
  for (const char* bad : {"", "ann", "ann@"}) {
    menu.txtEmail->SetText(bad);
    menu.ShowRecoverPassword();
    EXPECT_FALSE(menu.panRecoverPassword->activeSelf()) << bad;
  }
  // Well formed but without an account: the page checks the form only, and the missing account
  // shows when the code is asked for.
  menu.txtEmail->SetText("nobody@example.org");
  menu.ShowRecoverPassword();
  EXPECT_TRUE(menu.panRecoverPassword->activeSelf());
  menu.GetCode();
  EXPECT_EQ(Shown(menu), Tr("Error"));
  EXPECT_FALSE(Blocking(menu));

  menu.txtEmail->SetText("ann@example.org");
  // The address is read from the login panel's field at each click, so the corrected one is used
  // without reopening the page.
  menu.GetCode();
  EXPECT_EQ(Shown(menu), Tr("EmailSentWithCode"));
  EXPECT_TRUE(Blocking(menu));
  // The code is read straight from the service. There is one only because GetCode() has just
  // succeeded.
  const int code = *online.service.ResetCodeOf("ann@example.org");

  menu.txtRecoverPassword->SetText("new");
  // The requests of the two GetCode() calls are dropped, so an empty list below means that
  // ChangePassword() sent nothing.
  online.service.ClearRequests();
  // Empty, a blank inside, letters, and a number above 2147483647, the largest 32-bit int.
  for (const std::string bad : {"", "12 34", "code", "99999999999"}) {
    menu.txtRecoverCode->SetText(bad);
    menu.ChangePassword();
  }
  EXPECT_TRUE(online.service.Requests().empty());

  // Blanks around the number are accepted: a code 1234 is typed here as "  1234 ".
  menu.txtRecoverCode->SetText("  " + std::to_string(code) + " ");
  menu.ChangePassword();
  EXPECT_EQ(Shown(menu), Tr("Connected"));
  EXPECT_FALSE(menu.panRecoverPassword->activeSelf());
  EXPECT_FALSE(menu.panLogin->activeSelf());
  EXPECT_EQ(online.service.FindUser("ann@example.org")->password, "new");
  // Changing the password also logs in with the new one, so the after-login steps run once.
  EXPECT_EQ(online.afterLogins, 1);
}

TEST_F(menu, NewPasswordRefusedAtTheFollowingLoginShowsError) {
  Online online(folder);
  UIMainMenu& menu = StartMenu();
  online.Watch(menu);
  menu.ShowLogin();
  menu.txtEmail->SetText("ann@example.org");
  menu.ShowRecoverPassword();
  menu.txtRecoverCode->SetText("5");
  menu.txtRecoverPassword->SetText("new");
  // The replies are used in order: 200 answers the password change, 401 the login that follows it.
  // As the answers are fixed, the code 5 need not be one the service gave out.
  online.service.ReplyNext(200);
  online.service.ReplyNext(401);
  menu.ChangePassword();
  EXPECT_EQ(Shown(menu), Tr("Error"));
  EXPECT_FALSE(Blocking(menu));
  // The page stays open although the change itself was accepted, because the login after it
  // failed.
  EXPECT_TRUE(menu.panRecoverPassword->activeSelf());
  EXPECT_FALSE(API::IsConnected());
  EXPECT_EQ(online.afterLogins, 0);
}

TEST_F(menu, WithoutAServiceTheLoginButtonSaysNotConnected) {
  Online online(folder);
  // Emptied after Online has set up its service and before the menu starts, so the menu finds no
  // service when it sets up its button.
  tarnwick::vardo::OnlineSettings::Use({});
  UIMainMenu& menu = StartMenu();
  EXPECT_EQ(tarnwick::shared::ui::build::Caption(*menu.btnLogin)->text, Tr("Not connected"));
  EXPECT_FALSE(menu.btnLogin->interactable);
}

}  // namespace
