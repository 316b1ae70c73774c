// The account pages drawn in an offscreen window and used by taps against the web service's
// stand-in: login refused then accepted, registration, password recovery; pictures under pictures/.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "../engine/window/support/WindowRig.h"
#include "MenuWindowRig.h"
#include "WebApiStandIn.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/window/Window.h"
#include "menu/MainMenu.h"
#include "model/Global.h"
#include "online/API.h"
#include "online/OnlineSettings.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

namespace {

namespace win = tarnwick::engine::window;
namespace eui = tarnwick::engine::ui;
using tarnwick::engine::Scene;
using tarnwick::shared::ui::UIMainMenu;
using tarnwick::shared::ui::build::Tr;
using tarnwick::testing::WebApiStandIn;
using tarnwick::vardo::Global;
using tarnwick::vardoapi::API;

// Gives the service one known account before the menu scene loads, for the login and recovery
// steps to use.
struct AccountRig : app_test::MenuWindowRig {
  AccountRig() : MenuWindowRig("account-window") { service.AddUser("Ann", "ann@example.org", "pw"); }
};

struct Drawn : WindowRig {
  using WindowRig::WindowRig;
  // Types into the field, and leaves it as the keyboard's Enter would.
  void Type(eui::InputField& field, const std::string& text) {
    // The qualified name matters: this Type hides the base one, and a plain call would recurse.
    WindowRig::Type(field, text);
    field.EndEdit();
  }
  // Lets the message box run out.
  void WaitMessage(UIMainMenu& menu) {
    // The limit of 400 frames keeps a box that stays visible from hanging the test.
    for (int i = 0; i < 400 && menu.messageBoxHelper->_isVisible; ++i) Frame();
  }
};

// Runs login, registration and recovery in one scene, in that order. Each part starts from the
// fields and the connected user left by the one before, so the steps cannot be reordered freely.
TEST(app, AccountWindowLogsInRegistersAndRecoversAPassword) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  AccountRig t;
  Drawn d(*window, t.scene);
  t.scene.LoadScene("MainMenu");
  d.Frame();
  UIMainMenu& menu = *t.scene.FindObjectOfType<UIMainMenu>();
  d.Shot("account-main-page");

  d.Click("btnLogin");
  // Asserted rather than expected, since the typing that follows needs this page open.
  ASSERT_TRUE(menu.panLogin->activeSelf());
  d.Type(*menu.txtEmail, "ann@example.org");
  d.Type(*menu.txtPassword, "wrong");
  d.Shot("account-login");
  d.Click("btnLoginConfirm");
  EXPECT_EQ(menu.messageBoxHelper->txtMessage->text, "Error");
  d.Shot("account-login-refused");
  d.WaitMessage(menu);
  EXPECT_TRUE(menu.panLogin->activeSelf());

  // Only the password is typed again. The login succeeds as Ann, so the address survived the
  // refused attempt.
  d.Type(*menu.txtPassword, "pw");
  d.Click("btnLoginConfirm");
  EXPECT_FALSE(menu.panLogin->activeSelf());
  EXPECT_EQ(menu.txtConnectedAs->text, Tr("Connected as : ") + "Ann");
  d.WaitMessage(menu);
  d.Shot("account-logged-in");

  d.Click("btnLogin");
  // Opening the page again after a login keeps the address but empties the password.
  EXPECT_EQ(menu.txtEmail->text(), "ann@example.org");
  EXPECT_EQ(menu.txtPassword->text(), "");
  d.Click("btnShowRegister");
  ASSERT_TRUE(menu.panRegister->activeSelf());
  d.Type(*menu.txtRegisterName, "Bob");
  d.Type(*menu.txtRegisterEmail, "bob@example.org");
  d.Type(*menu.txtRegisterPassword, "secret");
  d.Shot("account-register");
  d.Click("btnRegister");
  EXPECT_EQ(menu.messageBoxHelper->txtMessage->text, "Registered");
  d.Shot("account-registered");
  d.WaitMessage(menu);
  EXPECT_FALSE(menu.panRegister->activeSelf());
  // Registering also connects the new user: the label moves from Ann to Bob without a separate
  // login.
  EXPECT_EQ(menu.txtConnectedAs->text, Tr("Connected as : ") + "Bob");

  d.Click("btnLogin");
  // The address is typed on the login page only. The recovery page is given none, yet the code
  // below is found under Ann's address, so it was carried over.
  d.Type(*menu.txtEmail, "ann@example.org");
  d.Click("btnShowRecoverPassword");
  ASSERT_TRUE(menu.panRecoverPassword->activeSelf());
  d.Click("btnGetCode");
  EXPECT_EQ(menu.messageBoxHelper->txtMessage->text, Tr("EmailSentWithCode"));
  d.WaitMessage(menu);
  // The code is read straight from the service, as no mail is opened here. The assert guards the
  // dereference that follows.
  const auto code = t.service.ResetCodeOf("ann@example.org");
  ASSERT_TRUE(code);
  d.Type(*menu.txtRecoverCode, std::to_string(*code));
  d.Type(*menu.txtRecoverPassword, "new");
  d.Shot("account-new-password");
  d.Click("btnChangePassword");
  // Changing the password closes both pages and connects its owner, so the label goes from Bob
  // back to Ann.
  EXPECT_FALSE(menu.panRecoverPassword->activeSelf());
  EXPECT_FALSE(menu.panLogin->activeSelf());
  EXPECT_EQ(menu.txtConnectedAs->text, Tr("Connected as : ") + "Ann");
}

}  // namespace
#endif
