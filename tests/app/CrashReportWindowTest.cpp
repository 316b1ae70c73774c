// An error thrown by a frame of a running game, answered through the window: "Yes" sends the
// error report to the web service's stand-in, "No" sends nothing, and either answer writes the
// crash save and says so. Pictures beside the test.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "GameRig.h"
#include "WebApiStandIn.h"
#include "menu/OnlinePlaces.h"
#include "online/API.h"
#include "online/OnlineSettings.h"
#include "saves/SaveFiles.h"
#include "scene/WorldSources.h"
#include "ui/UIInputBoxHelper.h"

using namespace tarnwick;
namespace fs = std::filesystem;
using app_test::Rig;
using vardo::Global;
using vardo::Session;

namespace {

// Throws from its first frame, as a broken piece of the game would.
struct Faulty : engine::Component {
  bool thrown = false;
  void Update() override {
    if (!std::exchange(thrown, true)) throw std::runtime_error("a broken frame");
  }
};

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(app, CrashReportGoesOutOnlyOnYesAndEitherAnswerWritesTheCrashSave) {
  struct Case {
    const char* answer;
    bool sent;
  };
  for (const Case& c : {Case{"btnYes", true}, Case{"btnNo", false}}) {
    SCOPED_TRACE(c.answer);
    Rig rig("crash-report-");
    if (!rig.window) GTEST_SKIP() << "no OpenGL 3.3 context";
    tarnwick::testing::WebApiStandIn web;
    web.UseAsService();
    vardoapi::API::Reset();
    vardo::menu::RegisterOnlineServices();

    vardo::HexWorld* world = rig.StartGame();
    ASSERT_NE(world, nullptr);
    const std::string crashSave = saves::CrashSavePath();
    fs::remove(crashSave);
    web.ClearRequests();
    rig.scene->CreateGameObject("Faulty")->AddComponent<Faulty>();
    rig.player->Frame();
    rig.player->Frame();
    ASSERT_TRUE(world->bGameCrashed);
    shared::ui::UIInputBoxHelper& box = *rig.ui(*world).inputBoxHelper;
    ASSERT_TRUE(box.btnYes->gameObject().activeInHierarchy()) << "the report question";
    EXPECT_TRUE(web.Requests().empty()) << "nothing leaves before the answer";
    ASSERT_TRUE(fs::exists(crashSave)) << "written as the game stopped";
    // What the answer writes, apart from what the crash itself wrote.
    fs::remove(crashSave);
    rig.player->Picture(std::string("question-") + c.answer);

    rig.player->Click(c.answer);
    ASSERT_TRUE(fs::exists(crashSave)) << "the answer's crash save";
    EXPECT_TRUE(box.btnOk->gameObject().activeInHierarchy()) << "the notice that the game was saved";
    rig.player->Picture(std::string("saved-") + c.answer);

    const auto requests = web.Requests();
    ASSERT_EQ(requests.size(), c.sent ? 1u : 0u);
    if (c.sent) {
      EXPECT_EQ(requests[0].method, "POST");
      EXPECT_EQ(requests[0].Route(), "error");
      const auto report = nlohmann::json::parse(requests[0].body, nullptr, false);
      ASSERT_TRUE(report.is_object()) << requests[0].body;
      EXPECT_NE(report.value("message", "").find("a broken frame"), std::string::npos);
      EXPECT_EQ(report.value("version", ""), Global::ApplicationVersion());
      EXPECT_EQ(report.value("className", ""), "HexWorld");
      // The game as it stopped, in the form the service keeps saved games in.
      EXPECT_EQ(report.value("savedGame", ""), saves::GetSavedGameContent(crashSave));
      EXPECT_FALSE(ReadAll(crashSave).empty());
    }
    shared::ui::RemotePlaces::current = nullptr;
    vardo::Sources().errorReports = nullptr;
    vardoapi::API::Reset();
    vardo::OnlineSettings::Use({});
    Global::errorLog.reset();
    Session().gameCrashed = false;
  }
}

#endif
