// The texts the local turn leaves for the user, in each language of the game.
#include "TurnFixture.h"

#include <string>

#include "model/Global.h"
#include "model/TranslationManager.h"
#include "turn/LocalTurn.h"
#include "turn/TurnText.h"

namespace turn_test {

// Looks up the elimination text in English, French and German, fills in a player's name and
// compares the whole sentence, then checks the autosave title.
TEST_F(turn, TurnTextsInEveryLanguage) {
  // The session outlives a single test, so translations already loaded are kept.
  if (!tarnwick::vardo::Session().translations) tarnwick::vardo::Global::LoadTranslations();
  tarnwick::shared::ui::TranslationManager manager;
  const struct {
    const char* lang;
    const char* eliminated;
  } cases[] = {
      {"en", "Rome has been eliminated"}, {"fr", "Rome a été éliminé"}, {"de", "Rome wurde ausgelöscht"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    const auto pattern = manager.GetTranslation(c.lang, "PlayerEliminated");
    // Stops here if the key is absent, since the pattern is dereferenced next.
    ASSERT_TRUE(pattern);
    EXPECT_EQ(FormatText(*pattern, {"Rome"}), c.eliminated);
  }
  EXPECT_EQ(AutosaveTitle("2026-12-27", 12), "Autosave 2026-12-27 Turn 12");
}

}  // namespace turn_test
