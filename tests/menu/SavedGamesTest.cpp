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
using vardo::Session;
namespace eui = engine::ui;
namespace build = shared::ui::build;

namespace {

// A saved game's head: its title, then its version; the rest is not read by the page.
void WriteSave(const std::string& name, const std::string& title, const std::string& version) {
  // The folder may not exist yet, as saves are written before the menu starts. Binary mode keeps
  // the "\r\n" line ends as written on any platform.
  std::filesystem::create_directories(Global::savedGameFolder);
  std::ofstream(Global::savedGameFolder + name, std::ios::binary) << title << "\r\n" << version << "\r\n";
}

}  // namespace

// With no file in the folder there is nothing to choose, so the load button is off. LoadGame is
// then called directly to show that it does nothing without a chosen game.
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

// Six files are written and listed once. The refusals are tried first, one after another in the
// same menu, since none of them leaves it; the two games that load follow, each in a newly started
// menu.
TEST_F(menu, ASavedGameIsLoadedUnlessItsVersionIsNewerOrItCannotBeRead) {
  enum class Outcome { Loads, Newer, Damaged };
  struct Case {
    // For a head this becomes the title in the file. For a fixture it is only the label of the
    // trace, as the file brings its own title, "Sample".
    std::string title;
    std::string fixture;  // a whole saved game, else only a head of this version
    std::string version;
    Outcome outcome;
  };
  // "abc" is no number and is refused like a newer version, with an entry in the error log. "0,38"
  // passes the version check despite its comma, so that case fails only later, on the missing rest
  // of the file.
  const std::vector<Case> cases{
      {"Game 0.38", "sample.vardo", "", Outcome::Loads},
      {"Game 0.2", "v0.2.vardo", "", Outcome::Loads},
      {"Game 0.39", "", "0.39", Outcome::Newer},
      {"Game abc", "", "abc", Outcome::Newer},
      // The right version, but nothing after it.
      {"Game head", "", "0,38", Outcome::Damaged},
  };
  std::filesystem::create_directories(Global::savedGameFolder);
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string name = "game" + std::to_string(i) + ".vardo";
    if (cases[i].fixture.empty()) {
      WriteSave(name, cases[i].title, cases[i].version);
    } else {
      std::filesystem::copy_file(std::string(VARDO_FIXTURES_DIR) + "/saves/" + cases[i].fixture,
                                 Global::savedGameFolder + name);
    }
  }
  // The autosave takes row 0, so case i is found in row i + 1 from here on.
  WriteSave("Autosave.vardo", "Autosave 2026 Turn 3", "0.38");
  auto& m = StartMenu();
  m.ShowContinueMenu();
  // The row is looked up at each call, so no reference to an earlier state of the list is kept.
  auto row = [&](size_t i) -> engine::GameObject& {
    return m.lstSavedGamesObject->transform().children()[i]->gameObject();
  };
  std::vector<std::string> titles;
  for (size_t i = 0; i < Global::savedGames.size(); ++i)
    titles.push_back(build::Caption(*eui::Find<eui::Button>(row(i), "btnSavedGame"))->text);
  // The autosave first, then the files by name.
  EXPECT_EQ(titles, (std::vector<std::string>{"Autosave 2026 Turn 3", "Sample", "Sample", "Game 0.39",
                                              "Game abc", "Game head"}));

  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].title);
    // The box is hidden first, so a message from the case before cannot pass for this one's.
    m.messageBoxHelper->Hide();
    eui::Find<eui::Button>(row(i + 1), "btnSavedGame")->Click();
    EXPECT_TRUE(eui::Find<eui::Toggle>(row(i + 1), "toggleSavedGame")->isOn());
    EXPECT_EQ(m.dropBoxLog->text, titles[i + 1]);
    EXPECT_TRUE(m.buttonLoadGame->interactable);
    EXPECT_EQ(Session().savedGameSelected, m.savedGameSelected);
    // Games that load are only chosen here; loading one would bring up the world and end the run
    // through the other rows.
    if (cases[i].outcome == Outcome::Loads) continue;
    m.buttonLoadGame->Click();
    EXPECT_TRUE(m.messageBoxHelper->gameObject().activeSelf());
    // A damaged game must not be reported as a newer one, though its exact message is left open.
    if (cases[i].outcome == Outcome::Newer)
      EXPECT_EQ(m.messageBoxHelper->txtMessage->text, build::Tr("SavedGameNewer"));
    else
      EXPECT_NE(m.messageBoxHelper->txtMessage->text, build::Tr("SavedGameNewer"));
    // A refusal must not leave the loading panel covering the menu, and the frame below gives a
    // wrongly requested scene load the chance to be counted.
    EXPECT_FALSE(m.panLoading->activeSelf());
    scene.RunFrame();
    EXPECT_EQ(worldLoads, 0);
  }
  std::ifstream log(Global::errorLogFile);
  const std::string logged((std::istreambuf_iterator<char>(log)), {});
  // game3.vardo is the case with version "abc".
  EXPECT_NE(logged.find("CheckSavedGameFileVersion Error with " + Global::savedGameFolder + "game3.vardo"),
            std::string::npos);

  // These are rows, not cases: row 1 is game0.vardo and row 2 is game1.vardo, hence the i - 1 for
  // the case and the file name.
  for (size_t i : {1u, 2u}) {
    SCOPED_TRACE(cases[i - 1].title);
    // Set back to zero, so that each round expects exactly its own one load.
    worldLoads = 0;
    StartMenu().ShowContinueMenu();
    // StartMenu has loaded the scene anew, so the menu is taken from there and m and its rows are
    // no longer used.
    auto& menu = *tarnwick::shared::ui::UIMainMenu::current;
    eui::Find<eui::Button>(menu.lstSavedGamesObject->transform().children()[i]->gameObject(), "btnSavedGame")
        ->Click();
    menu.buttonLoadGame->Click();
    EXPECT_EQ(Session().savedGameToLoad, Global::savedGameFolder + "game" + std::to_string(i - 1) + ".vardo");
    EXPECT_TRUE(menu.panLoading->activeSelf());
    scene.RunFrame();
    EXPECT_EQ(worldLoads, 1);
  }
}

// The same game is put up for deletion twice, answered first with No and then with Yes. Only the
// second answer may touch the file, the index and the list.
TEST_F(menu, DeletingASavedGameAsksFirstAndKeepsTheOthersInOrder) {
  for (const char* name : {"a", "b", "c"}) WriteSave(std::string(name) + ".vardo", name, "0.38");
  auto& m = StartMenu();
  m.ShowContinueMenu();
  // Looked up again at each call, because a deletion changes the list: the same call gives "a"
  // before it and "b" after it.
  auto first = [&]() -> engine::GameObject& {
    return m.lstSavedGamesObject->transform().children().front()->gameObject();
  };
  eui::Find<eui::Button>(first(), "btnSavedGame")->Click();
  m.buttonDeleteGame->Click();
  ASSERT_TRUE(m.inputBox->gameObject().activeSelf());
  EXPECT_EQ(m.inputBox->txtMessage->text, "Are you sure you want to delete the filea ?");
  m.inputBox->No();
  EXPECT_TRUE(std::filesystem::exists(Global::savedGameFolder + "a.vardo"));
  // Delete is pressed again without choosing a row, so the choice has to survive the No.
  m.buttonDeleteGame->Click();
  m.inputBox->Yes();
  EXPECT_FALSE(std::filesystem::exists(Global::savedGameFolder + "a.vardo"));
  // The size is asserted first, as the two entries are read by index next.
  ASSERT_EQ(Global::savedGames.size(), 2u);
  EXPECT_EQ(Global::savedGames[0]->title, "b");
  EXPECT_EQ(Global::savedGames[1]->title, "c");
  EXPECT_EQ(m.lstSavedGamesObject->transform().childCount(), 2);
  EXPECT_EQ(build::Caption(*eui::Find<eui::Button>(first(), "btnSavedGame"))->text, "b");
  // The choice is dropped with its file, so the load button has nothing left to act on.
  EXPECT_EQ(m.savedGameSelected, nullptr);
  EXPECT_FALSE(m.buttonLoadGame->interactable);
  EXPECT_TRUE(m.dropBoxLog->text.empty());
}
