// The account pages drawn in an offscreen window and used by taps against the web service's
// stand-in: login refused then accepted, registration, password recovery; pictures under pictures/.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "../ui/window/WindowFixture.h"
#include "MenuWindowRig.h"
#include "WebApiStandIn.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/window/FramePainter.h"
#include "engine/window/Image.h"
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

struct AccountRig : app_test::MenuWindowRig {
  AccountRig() : MenuWindowRig("account-window") { service.AddUser("Ann", "ann@example.org", "pw"); }
};

struct Drawn {
  Drawn(Scene& scene, win::Window& w) : scene(scene), window(w), painter(w) {
    std::filesystem::create_directories("pictures");
  }
  void Frame() {
    window.PollEvents();
    scene.RunFrame();
    painter.Paint(scene);
    window.Present();
  }
  void Shot(const std::string& name) {
    Frame();
    scene.RunFrame();
    painter.Paint(scene);
    EXPECT_TRUE(win::WritePng("pictures/" + name + ".png", window.ReadPixels()));
    window.Present();
  }
  void Click(const eui::Widget& widget) {
    Frame();
    PressTopmostAt(scene, widget);
    Frame();
  }
  void Click(const std::string& name) {
    for (auto* button : scene.FindObjectsOfType<eui::Button>())
      if (button->gameObject().name() == name && button->gameObject().activeInHierarchy())
        return Click(*button);
    ADD_FAILURE() << "no button " << name << " shown";
  }
  // Taps the field, then types into it as the keyboard would.
  void Type(eui::InputField& field, const std::string& text) {
    Click(field);
    field.SetText("");
    field.Type(text);
    field.EndEdit();
  }
  // Lets the message box run out.
  void WaitMessage(UIMainMenu& menu) {
    for (int i = 0; i < 400 && menu.messageBoxHelper->_isVisible; ++i) Frame();
  }
  Scene& scene;
  win::Window& window;
  win::FramePainter painter;
};

std::unique_ptr<win::Window> OpenWindow(std::string& error) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  auto window = OpenTestWindow(error);
  if (window) tarnwick::engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
  return window;
}

TEST(app, AccountWindowLogsInRegistersAndRecoversAPassword) {
  std::string error;
  auto window = OpenWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  AccountRig t;
  Drawn d(t.scene, *window);
  t.scene.LoadScene("MainMenu");
  d.Frame();
  UIMainMenu& menu = *t.scene.FindObjectOfType<UIMainMenu>();
  d.Shot("account-main-page");

  d.Click("btnLogin");
  ASSERT_TRUE(menu.panLogin->activeSelf());
  d.Type(*menu.txtEmail, "ann@example.org");
  d.Type(*menu.txtPassword, "wrong");
  d.Shot("account-login");
  d.Click("btnLoginConfirm");
  EXPECT_EQ(menu.messageBoxHelper->txtMessage->text, "Error");
  d.Shot("account-login-refused");
  d.WaitMessage(menu);
  EXPECT_TRUE(menu.panLogin->activeSelf());

  d.Type(*menu.txtPassword, "pw");
  d.Click("btnLoginConfirm");
  EXPECT_FALSE(menu.panLogin->activeSelf());
  EXPECT_EQ(menu.txtConnectedAs->text, Tr("Connected as : ") + "Ann");
  d.WaitMessage(menu);
  d.Shot("account-logged-in");

  d.Click("btnLogin");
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
  EXPECT_EQ(menu.txtConnectedAs->text, Tr("Connected as : ") + "Bob");

  d.Click("btnLogin");
  d.Type(*menu.txtEmail, "ann@example.org");
  d.Click("btnShowRecoverPassword");
  ASSERT_TRUE(menu.panRecoverPassword->activeSelf());
  d.Click("btnGetCode");
  EXPECT_EQ(menu.messageBoxHelper->txtMessage->text, Tr("EmailSentWithCode"));
  d.WaitMessage(menu);
  const auto code = t.service.ResetCodeOf("ann@example.org");
  ASSERT_TRUE(code);
  d.Type(*menu.txtRecoverCode, std::to_string(*code));
  d.Type(*menu.txtRecoverPassword, "new");
  d.Shot("account-new-password");
  d.Click("btnChangePassword");
  EXPECT_FALSE(menu.panRecoverPassword->activeSelf());
  EXPECT_FALSE(menu.panLogin->activeSelf());
  EXPECT_EQ(menu.txtConnectedAs->text, Tr("Connected as : ") + "Ann");
}

}  // namespace
#endif
