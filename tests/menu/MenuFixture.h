/*
 * SetUp points Global's paths at a new folder and resets the clock and screen size, but builds no
 * menu yet. That waits for StartMenu, so a test can first write files or session state for the
 * menu to find. Loading the "World" scene only raises worldLoads, which is how a test sees that a
 * game would have begun. TearDown undoes the registrations and clears the session's world
 * parameters and the current menu; other session state a test changes is the test's own to put
 * back.
 */
#pragma once
// The menu tests' fixture: a fresh data folder per test, the menu scene built headless, and the
// shared state put back afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "menu/MainMenu.h"
#include "model/Global.h"

namespace tarnwick::vardo::testing {

class MenuFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    // The process id separates test programs running side by side, the counter separates the tests
    // within one.
    folder = std::filesystem::temp_directory_path() /
             ("vardo-menu-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Global::InitPaths(folder);
    engine::Time::Reset();
    engine::Screen::SetSize(1280, 720);
    engine::Scene::RegisterScene("MainMenu", [](engine::Scene& s) { menu::BuildMainMenu(s); });
    // The callback holds this fixture's address, so TearDown must unregister it before the fixture
    // is gone.
    engine::Scene::RegisterScene("World", [this](engine::Scene&) { ++worldLoads; });
  }
  void TearDown() override {
    engine::Scene::UnregisterScene("MainMenu");
    engine::Scene::UnregisterScene("World");
    Session().worldParam.reset();
    tarnwick::shared::ui::UIMainMenu::current = nullptr;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // Loads the menu scene and runs its start-up.
  shared::ui::UIMainMenu& StartMenu() {
    scene.LoadScene("MainMenu");
    scene.RunFrame();
    auto* menu = scene.FindObjectOfType<shared::ui::UIMainMenu>();
    EXPECT_NE(menu, nullptr);
    return *menu;
  }

  template <typename T>
  T& Widget(std::string_view name) {
    for (T* widget : scene.FindObjectsOfType<T>(true))
      if (widget->gameObject().name() == name) return *widget;
    ADD_FAILURE() << "no widget " << name;
    // There is no widget to return a reference to, so the throw ends the test after the name has
    // been reported.
    throw std::runtime_error("no widget");
  }

  std::string ConfigText() const {
    std::ifstream in(Global::savedGameConfig);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path folder;
  engine::Scene scene;
  int worldLoads = 0;
};

}  // namespace tarnwick::vardo::testing

using menu = tarnwick::vardo::testing::MenuFixture;
