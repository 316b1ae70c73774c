/*
 * Tests the lookup of texts by id and language, with English as the fallback, and its use on data
 * names, interface strings and scene labels. The lookups read the table and the language held by
 * the session, so the tests swap those in before they call anything and put the old values back at
 * the end. Some tests use the small table below; the others load the shipped tables and check them
 * for missing ids, lost placeholders and names that can't be told apart.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/Scene.h"
#include "engine/UI.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/TranslationManager.h"
#include "model/Utils.h"

using namespace tarnwick::shared;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;

namespace {

// Shaped for the lookups below: "Hello" has two entries with different English texts, "OnlyFrench"
// has no English to fall back on, and "Wheat" has a German text that differs from its id.
const char* kTable = R"(<?xml version="1.0" encoding="utf-8"?>
<ArrayOfKey>
  <Key><value>Hello</value><translations>
    <Translation><lang>en</lang><value>Hello</value></Translation>
    <Translation><lang>fr</lang><value>Bonjour</value></Translation>
  </translations></Key>
  <Key><value>OnlyFrench</value><translations>
    <Translation><lang>fr</lang><value>Seulement</value></Translation>
  </translations></Key>
  <Key><value>Hello</value><translations>
    <Translation><lang>en</lang><value>Second</value></Translation>
  </translations></Key>
  <Key><value>Wheat</value><translations>
    <Translation><lang>en</lang><value>Wheat</value></Translation>
    <Translation><lang>de</lang><value>Weizen</value></Translation>
  </translations></Key>
</ArrayOfKey>)";

// Installs a table and a language for one test.
struct TableScope {
  // Moves the session's own table and settings aside until the destructor puts them back, so one
  // test's language can't reach the next. HexWorldParam(false) starts at "en" whatever the device
  // uses, and the wanted language is then set over it.
  explicit TableScope(const char* lang) {
    saved = std::move(Session().translations);
    savedParam = std::move(Session().worldParam);
    Session().translations =
        std::make_unique<std::vector<ui::Key>>(*utils::Utils::Deserialize<std::vector<ui::Key>>(kTable));
    Session().worldParam = std::make_unique<hex::HexWorldParam>(false);
    Session().worldParam->language = lang;
  }
  ~TableScope() {
    Session().translations = std::move(saved);
    Session().worldParam = std::move(savedParam);
  }
  std::unique_ptr<std::vector<ui::Key>> saved;
  std::unique_ptr<hex::HexWorldParam> savedParam;
};

}  // namespace

TEST(model, TranslationLookUpWithEnglishFallback) {
  TableScope scope("de");
  ui::TranslationManager tm;
  EXPECT_EQ(tm.GetTranslation("Hello"), "Hello");  // no German: English
  EXPECT_EQ(tm.GetTranslation("fr", "Hello"), "Bonjour");
  EXPECT_EQ(tm.GetTranslation("de", "OnlyFrench"), std::nullopt);  // neither German nor English
  EXPECT_EQ(tm.GetTranslation("hello"), std::nullopt);             // exact ids
  EXPECT_EQ(tm.GetTranslation("Missing"), std::nullopt);
  // The later "Hello" entry says "Second" in English, so this result shows that the search stops
  // at the first entry with the id.
  EXPECT_EQ(tm.GetTranslation("en", "Hello"), "Hello");  // the first entry answers
  tm.flags = {{"fr", "Flags/fr"}};
  EXPECT_EQ(tm.GetFlag("fr"), "Flags/fr");
  EXPECT_EQ(tm.GetFlag("de"), std::nullopt);
}

TEST(model, TranslationTableReaderRejectsBrokenText) {
  using utils::Utils;
  EXPECT_FALSE(Utils::Deserialize<std::vector<ui::Key>>(""));
  EXPECT_FALSE(Utils::Deserialize<std::vector<ui::Key>>("<ArrayOfKey><Key>"));
  EXPECT_FALSE(Utils::Deserialize<std::vector<ui::Key>>("<Other/>"));
  // No entity expansion: a DTD is not honoured.
  auto keys = Utils::Deserialize<std::vector<ui::Key>>(
      "<!DOCTYPE a [<!ENTITY e \"boom\">]><ArrayOfKey><Key><value>&e;</value></Key></ArrayOfKey>");
  // Refusing the text is fine, and so is keeping the entity unexpanded; the one wrong outcome is
  // the expanded word.
  if (keys) {
    ASSERT_EQ(keys->size(), 1u);
    EXPECT_NE((*keys)[0].value, "boom");
  }
}

TEST(model, TranslationInPlaceOfDataNamesAndInterfaceTexts) {
  for (const char* lang : {"de", "en"}) {
    TableScope scope(lang);
    game::GameData data;
    auto wheat = std::make_shared<game::Resource>();
    wheat->name = "Wheat";
    data.resources.push_back(wheat);
    auto military = std::make_shared<game::Advisor>();
    military->type = game::AdvisorTypeEnum::Military;
    data.advisors.push_back(military);
    std::string label = "FirstNaval", plain = "not an id", hello = "Hello";
    // An id found only in the military advisor's table.
    military->translations = {{"FirstNaval", {{"en", "Ships explore"}}}};
    // The text exists in English alone, so both rounds expect it: the German one by fallback, the
    // English one directly.
    auto t = data.TranslateInterfaceText(label);
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, "Ships explore");
    EXPECT_FALSE(data.TranslateInterfaceText(plain));
    // Data names change only away from English.
    game::GameData fresh;
    // A copy of the record, so renaming it inside fresh leaves the original wheat as it was.
    fresh.resources.push_back(std::make_shared<game::Resource>(*wheat));
    // The strings go in by pointer so that a translation can be written into them. Both stay the
    // same here: "Hello" has no German text and falls back to the same English word, and "not an
    // id" has no entry.
    fresh.InitTranslation({&hello, &plain});
    EXPECT_EQ(fresh.resources[0]->name, std::string(lang) == "de" ? "Weizen" : "Wheat");
    EXPECT_EQ(hello, "Hello");
    EXPECT_EQ(plain, "not an id");
  }
}

TEST(model, ShippedTranslationTablesLoad) {
  auto saved = std::move(Session().translations);
  Global::LoadTranslations();
  ASSERT_TRUE(Session().translations);
  ui::TranslationManager tm;
  EXPECT_EQ(tm.GetTranslation("fr", "Load"), "Charger");
  EXPECT_EQ(tm.GetTranslation("de", "Cancel"), "Abbrechen");
  EXPECT_TRUE(tm.GetTranslation("en", "TechnologyStolen"));
  EXPECT_TRUE(tm.GetTranslation("en", "Are you sure you want to delete this unit ?"));
  // Every data name is an id of the table.
  auto data = game::GameData::LoadFromFolder(std::string(VARDO_SOURCE_DIR) + "/data/Tables");
  for (const auto& u : data->unitTypes) EXPECT_TRUE(tm.GetTranslation("en", u->name)) << u->name;
  for (const auto& b : data->buildingTypes) EXPECT_TRUE(tm.GetTranslation("en", b->name)) << b->name;
  // Each advisor event's text is in its advisor's table.
  game::GameData::instance = data.get();
  data->LoadTranslations();
  for (const auto& e : data->advisorEvents)
    EXPECT_TRUE(data->GetAdvisor(e->advisor)->GetTranslation("en", e->keyDico)) << e->name;
  // Cleared while data is still alive, so the global pointer doesn't outlast the tables it leads
  // to.
  game::GameData::instance = nullptr;
  Session().translations = std::move(saved);
}

// Every text of the shipped table keeps the numbered places of its English text, and no two
// data names of one kind read the same in any language.
TEST(model, ShippedTranslationsKeepTheirPlacesAndTellDataNamesApart) {
  auto saved = std::move(Session().translations);
  Global::LoadTranslations();
  ASSERT_TRUE(Session().translations);
  // Collects marks such as {0} and {10}: the closing brace may be at most three characters after
  // the opening one, so longer braced text is ignored. A multiset lets a translation reorder its
  // marks, as in "{1} of {0}" for "{0} of {1}", but losing or repeating one makes the sets differ.
  auto places = [](const std::string& text) {
    std::multiset<std::string> found;
    for (size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1))
      if (size_t end = text.find('}', at); end != std::string::npos && end - at <= 3)
        found.insert(text.substr(at, end - at + 1));
    return found;
  };
  for (const ui::Key& key : *Session().translations) {
    const ui::Translation* en = nullptr;
    for (const ui::Translation& t : key.translations)
      if (t.lang == "en") en = &t;
    // Without an English text there is nothing to compare with, and the loop below would read
    // through a null pointer.
    ASSERT_NE(en, nullptr) << key.value;
    for (const ui::Translation& t : key.translations)
      EXPECT_EQ(places(t.value), places(en->value)) << key.value << " in " << t.lang;
  }
  auto data = game::GameData::LoadFromFolder(std::string(VARDO_SOURCE_DIR) + "/data/Tables");
  ASSERT_TRUE(data);
  ui::TranslationManager tm;
  for (const char* lang : {"en", "fr", "de"}) {
    // Maps each shown name to the id that first produced it. When emplace finds the name taken, it
    // still points at the earlier record, so the message can name both. An id without a
    // translation stands for itself. Each call starts an empty map, so a unit and a building may
    // share a name.
    auto distinct = [&](const auto& records, const char* kind) {
      std::map<std::string, std::string> shown;
      for (const auto& r : records) {
        const std::string name = tm.GetTranslation(lang, r->name).value_or(r->name);
        const auto [it, fresh] = shown.emplace(name, r->name);
        EXPECT_TRUE(fresh) << kind << " " << r->name << " and " << it->second << " both read " << name
                           << " in " << lang;
      }
    };
    distinct(data->technologyTypes, "technologies");
    distinct(data->unitTypes, "units");
    distinct(data->buildingTypes, "buildings");
  }
  Session().translations = std::move(saved);
}

TEST(model, TranslationOfSceneLabels) {
  TableScope scope("fr");
  tarnwick::engine::Scene scene;
  auto* shown = scene.CreateGameObject("shown")->AddComponent<tarnwick::engine::ui::Label>();
  auto* hiddenObject = scene.CreateGameObject("hidden");
  auto* hidden = hiddenObject->AddComponent<tarnwick::engine::ui::Label>();
  // Switched off before the translation runs: labels on inactive objects must be translated too,
  // or they would show the bare id once activated.
  hiddenObject->SetActive(false);
  shown->text = "Hello";
  hidden->text = "Hello";
  game::GameData data;
  data.InitTranslation(scene);
  EXPECT_EQ(shown->text, "Bonjour");
  EXPECT_EQ(hidden->text, "Bonjour");
}
