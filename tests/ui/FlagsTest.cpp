// Country flags: a listed code shows its picture, anything else shows the code; a picture that
// is missing or damaged counts as none.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "UiFixture.h"
#include "engine/Scene.h"
#include "engine/UILayout.h"
#include "ui/Flags.h"

using namespace tarnwick;
namespace eui = engine::ui;

// One plate serves the cases in turn, so "fr" straight after "FR" also proves that the previous
// sprite is cleared.
TEST_F(ui, FlagsShowTheListedCodesAndTheCodeOtherwise) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("vardo-flags-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::copy_file(shared::ui::FlagFolder() / "fr.png", folder / "fr.png", fs::copy_options::overwrite_existing);
  // The PNG signature is right but no image follows, so the file is found and then fails to
  // decode.
  std::ofstream(folder / "qz.png", std::ios::binary) << "\x89PNG\r\n\x1a\n not a picture";
  // FlagFolder() gives a reference to shared state; the old path is put back at the end for later
  // tests.
  const fs::path kept = shared::ui::FlagFolder();
  shared::ui::FlagFolder() = folder;
  // Sprites registered earlier from the real folder must not answer for this one.
  engine::ui::SpriteRegistry::Clear();

  engine::Scene scene;
  engine::GameObject& row = *scene.CreateGameObject("row");
  row.AddComponent<eui::Widget>();
  eui::Label* code = nullptr;
  eui::Image* plate = shared::ui::AddFlagPlate(row, {0, 0}, &code);
  struct Case {
    const char* country;
    bool flag;
    bool codeShown;
  };
  // fr.png exists, yet "fr" gets no flag: country codes count in capitals. "../fr" must not become
  // a path, and an empty code hides the plate.
  for (const Case& c : {Case{"FR", true, false}, Case{"fr", false, true}, Case{"QZ", false, true},
                        Case{"DE", false, true}, Case{"../fr", false, true}, Case{"", false, false}}) {
    SCOPED_TRACE(c.country);
    shared::ui::ShowCountry(plate, code, c.country);
    EXPECT_EQ(!plate->sprite.empty(), c.flag);
    if (c.flag) {
      EXPECT_TRUE(engine::ui::SpriteRegistry::Contains(plate->sprite));
    }
    EXPECT_EQ(plate->gameObject().activeSelf(), std::string(c.country) != "");
    EXPECT_EQ(code->text, c.country) << "the row keeps the code";
    EXPECT_EQ(code->gameObject().activeSelf(), c.codeShown);
  }
  // Language codes, unlike country codes, are in small letters.
  EXPECT_EQ(shared::ui::LanguageFlagSprite("fr"), shared::ui::FlagSprite("FR"));
  EXPECT_EQ(shared::ui::LanguageFlagSprite("xx"), "");

  shared::ui::FlagFolder() = kept;
  engine::ui::SpriteRegistry::Clear();
  fs::remove_all(folder);
}
