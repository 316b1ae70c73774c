#pragma once
// The main menu on a data folder of its own, against the web service's stand-in, with a world
// scene that only stands for the game; for the menu's window tests.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "../engine/window/support/WindowRig.h"
#include "WebApiStandIn.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "menu/MainMenu.h"
#include "model/Global.h"
#include "online/API.h"
#include "online/OnlineSettings.h"

namespace app_test {

struct MenuWindowRig {
  explicit MenuWindowRig(const std::string& name) {
    namespace fs = std::filesystem;
    using tarnwick::engine::Scene;
    folder = fs::temp_directory_path() / ("vardo-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::create_directories("pictures");
    tarnwick::vardo::Global::InitPaths(folder);
    tarnwick::engine::PlayerPrefs::UseFile(folder / "PlayerPrefs.json");
    tarnwick::engine::Time::Reset();
    tarnwick::vardoapi::API::Reset();
    service.UseAsService();
    Scene::RegisterScene("MainMenu", [](Scene& s) { tarnwick::vardo::menu::BuildMainMenu(s); });
    Scene::RegisterScene("World", [](Scene&) {});
  }
  ~MenuWindowRig() {
    for (const char* name : {"MainMenu", "World"}) tarnwick::engine::Scene::UnregisterScene(name);
    tarnwick::vardoapi::API::Reset();
    tarnwick::vardo::OnlineSettings::Use({});
    tarnwick::vardo::Session().worldParam.reset();
    tarnwick::shared::ui::UIMainMenu::current = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  // Loads the menu scene; its start-up runs with the next frame.
  tarnwick::shared::ui::UIMainMenu& Menu() {
    scene.LoadScene("MainMenu");
    auto* menu = scene.FindObjectOfType<tarnwick::shared::ui::UIMainMenu>();
    EXPECT_NE(menu, nullptr);
    return *menu;
  }
  std::filesystem::path folder;
  tarnwick::testing::WebApiStandIn service;
  tarnwick::engine::Scene scene;
};

// The menu rig's scene shown in a test window, which outlives the scene.
struct ShownMenu : WindowRig, MenuWindowRig {
  ShownMenu(tarnwick::engine::window::Window& window, const std::string& name)
      : WindowRig(window), MenuWindowRig(name) {
    Show(scene);
  }
};

}  // namespace app_test
