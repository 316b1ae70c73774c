// The saved-games page: the local saved games listed in the index's order, a version newer than
// this program's refused, a chosen game handed to the world scene, and a deletion.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "ui/UIInputBoxHelper.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

using namespace tarnwick;
using vardo::Global;
namespace eui = engine::ui;
namespace build = shared::ui::build;

namespace {

// A saved game's head: its title, then its version; the rest is not read by the page.
void WriteSave(const std::string& name, const std::string& title, const std::string& version) {
  std::filesystem::create_directories(Global::savedGameFolder);
  std::ofstream(Global::savedGameFolder + name, std::ios::binary) << title << "\r\n" << version << "\r\n";
}

}  // namespace

TEST_F(menu, AnEmptySavedGamesFolderListsNothingAndLoadsNothing) {
  auto& m = StartMenu();
  Widget<eui::Button>("btnContinue").Click();
  EXPECT_TRUE(m.panContinue->activeSelf());
  EXPECT_EQ(m.lstSavedGamesObject->transform().childCount(), 0);
  EXPECT_EQ(m.dropBoxLog->text, "Folder is empty");
  EXPECT_FALSE(m.buttonLoadGame->interactable);
  m.LoadGame();
  scene.RunFrame();
  EXPECT_EQ(worldLoads, 0);
  Widget<eui::Button>("btnReturnFromContinue").Click();
  EXPECT_TRUE(m.panMain->activeSelf());
}

TEST_F(menu, ASavedGameIsLoadedUnlessItsVersionIsNewerThanThisProgram) {
  struct Case {
    std::string version;
    bool loads;
  };
  const std::vector<Case> cases{
      {"0.38", true}, {"0.2", true}, {"0,38", true}, {"0.39", false}, {"abc", false}};
  for (size_t i = 0; i < cases.size(); ++i)
    WriteSave("game" + std::to_string(i) + ".vardo", "Game " + cases[i].version, cases[i].version);
  WriteSave("Autosave.vardo", "Autosave 2026 Turn 3", "0.38");
  auto& m = StartMenu();
  m.ShowContinueMenu();
  std::vector<std::string> titles;
  for (auto* row : m.lstSavedGamesObject->transform().children())
    titles.push_back(build::Caption(*eui::Find<eui::Button>(row->gameObject(), "btnSavedGame"))->text);
  // The autosave first, then the files by name.
  EXPECT_EQ(titles, (std::vector<std::string>{"Autosave 2026 Turn 3", "Game 0.38", "Game 0.2", "Game 0,38",
                                              "Game 0.39", "Game abc"}));

  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].version);
    m.messageBoxHelper->Hide();
    auto* row = m.lstSavedGamesObject->transform().children()[i + 1];
    eui::Find<eui::Button>(row->gameObject(), "btnSavedGame")->Click();
    EXPECT_TRUE(eui::Find<eui::Toggle>(row->gameObject(), "toggleSavedGame")->isOn());
    EXPECT_EQ(m.dropBoxLog->text, "Game " + cases[i].version);
    EXPECT_TRUE(m.buttonLoadGame->interactable);
    EXPECT_EQ(Global::savedGameSelected, m.savedGameSelected);
    if (cases[i].loads) continue;
    m.buttonLoadGame->Click();
    EXPECT_TRUE(m.messageBoxHelper->gameObject().activeSelf());
    EXPECT_EQ(m.messageBoxHelper->txtMessage->text, build::Tr("SavedGameNewer"));
    scene.RunFrame();
    EXPECT_EQ(worldLoads, 0);
  }
  std::ifstream log(Global::errorLogFile);
  const std::string logged((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(logged.find("CheckSavedGameFileVersion Error with " + Global::savedGameFolder + "game4.vardo"),
            std::string::npos);

  eui::Find<eui::Button>(m.lstSavedGamesObject->transform().children()[1]->gameObject(), "btnSavedGame")
      ->Click();
  m.buttonLoadGame->Click();
  EXPECT_EQ(Global::savedGameToLoad, Global::savedGameFolder + "game0.vardo");
  EXPECT_TRUE(m.panLoading->activeSelf());
  scene.RunFrame();
  EXPECT_EQ(worldLoads, 1);
}

TEST_F(menu, DeletingASavedGameAsksFirstAndKeepsTheOthersInOrder) {
  for (const char* name : {"a", "b", "c"}) WriteSave(std::string(name) + ".vardo", name, "0.38");
  auto& m = StartMenu();
  m.ShowContinueMenu();
  auto first = [&]() -> engine::GameObject& {
    return m.lstSavedGamesObject->transform().children().front()->gameObject();
  };
  eui::Find<eui::Button>(first(), "btnSavedGame")->Click();
  m.buttonDeleteGame->Click();
  ASSERT_TRUE(m.inputBox->gameObject().activeSelf());
  EXPECT_EQ(m.inputBox->txtMessage->text, "Are you sure you want to delete the filea ?");
  m.inputBox->No();
  EXPECT_TRUE(std::filesystem::exists(Global::savedGameFolder + "a.vardo"));
  m.buttonDeleteGame->Click();
  m.inputBox->Yes();
  EXPECT_FALSE(std::filesystem::exists(Global::savedGameFolder + "a.vardo"));
  ASSERT_EQ(Global::savedGames.size(), 2u);
  EXPECT_EQ(Global::savedGames[0]->title, "b");
  EXPECT_EQ(Global::savedGames[1]->title, "c");
  EXPECT_EQ(m.lstSavedGamesObject->transform().childCount(), 2);
  EXPECT_EQ(build::Caption(*eui::Find<eui::Button>(first(), "btnSavedGame"))->text, "b");
  EXPECT_EQ(m.savedGameSelected, nullptr);
  EXPECT_FALSE(m.buttonLoadGame->interactable);
  EXPECT_TRUE(m.dropBoxLog->text.empty());
}
