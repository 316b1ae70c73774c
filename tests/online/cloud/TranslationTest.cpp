// The machine translation client against the stand-in.
#include <gtest/gtest.h>

#include "TranslationStandIn.h"
#include "online/GoogleTranslation.h"
#include "online/OnlineSettings.h"

namespace {

using tarnwick::shared::net::googleapi::Translation;
using tarnwick::vardo::OnlineSettings;

struct TranslationScope {
  TranslationScope() {
    service.Start();
    Use(service.Url(), service.key);
  }
  ~TranslationScope() { OnlineSettings::Use({}); }
  static void Use(const std::string& address, const std::string& key) {
    OnlineSettings settings = OnlineSettings::Current();
    settings.translationAddress = address;
    settings.translationKey = key;
    OnlineSettings::Use(settings);
  }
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
      {"wrong key", [&] { TranslationScope::Use(service.Url(), "wrong"); }},
      {"reply that is no JSON",
       [&] {
         TranslationScope::Use(service.Url(), service.key);
         service.garbled = true;
       }},
      {"no service", [&] { TranslationScope::Use(online_test::UnreachableUrl(), service.key); }},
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
