// The machine translation client against the stand-in.
#include <gtest/gtest.h>

#include "TranslationStandIn.h"
#include "online/GoogleTranslation.h"

namespace {

using tarnwick::shared::net::googleapi::Translation;

struct TranslationScope {
  TranslationScope() {
    service.Start();
    Translation::serviceUrl = service.Url();
    Translation::apiKey = service.key;
  }
  ~TranslationScope() { Translation::apiKey.clear(); }
  online_test::TranslationStandIn service;
};

TEST(online, TranslationSendsLowerCaseCodesAndTheTextIntact) {
  TranslationScope s;
  auto& service = s.service;
  auto r = Translation::Translate("FR", "EN", "Le café est prêt");
  ASSERT_EQ(r.status, 200);
  ASSERT_TRUE(r.data && r.data->data);
  ASSERT_FALSE(r.data->data->translations.empty());
  EXPECT_EQ(r.data->data->translations[0].translatedText, "The coffee is ready");
  const auto seen = service.Last();
  EXPECT_EQ(seen.method, "GET");
  EXPECT_EQ(seen.target, "/language/translate/v2?source=fr&target=en&q=Le+caf%C3%A9+est+pr%C3%AAt");
  // The key travels in its header only.
  EXPECT_EQ(seen.target.find(service.key), std::string::npos);
}

TEST(online, TranslationEveryFailureGives400WithoutData) {
  TranslationScope s;
  auto& service = s.service;
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"wrong key", [] { Translation::apiKey = "wrong"; }},
      {"reply that is no JSON", [&service] { service.garbled = true; }},
      {"no service", [] { Translation::serviceUrl = online_test::UnreachableUrl(); }},
  };
  for (const auto& [name, arrange] : cases) {
    SCOPED_TRACE(name);
    arrange();
    auto r = Translation::Translate("fr", "en", "Bonjour");
    EXPECT_EQ(r.status, 400);
    EXPECT_FALSE(r.data);
  }
}

}  // namespace
