/*
 * Pins down the helpers for rounding, error text, address checks, list sorting and rotation, then
 * the defaults, climate presets and language choice of HexWorldParam. The helpers are tried on
 * fixed inputs with results worked out by hand. The last two tests steer what normally comes from
 * outside, the random source and the LC_ALL variable, so that the outcome can be predicted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/PlatformRandom.h"
#include "model/HexWorldParam.h"
#include "model/Utils.h"

using tarnwick::shared::hex::HexDataProductionInfo;
using tarnwick::shared::hex::HexWorldParam;
using tarnwick::shared::utils::Utils;

// Ties go to the even neighbour: 0.125 at two places is 12.5 hundredths and gives 0.12, while
// 0.375 is 37.5 and gives 0.38. The float 1.005f is no tie, as it lies slightly below 1.005, so it
// gives 1.0.
TEST(model, UtilsRoundHalfToEven) {
  struct Case {
    float value;
    int dec;
    float expected;
  } cases[] = {{2.5f, 0, 2.0f},
               {3.5f, 0, 4.0f},
               {-2.5f, 0, -2.0f},
               {1.005f, 2, 1.0f},
               {0.125f, 2, 0.12f},
               {0.375f, 2, 0.38f},
               {17.320507f, 2, 17.32f},
               {-3.14159f, 3, -3.142f},
               // Small negatives round up to +0; only -0 itself keeps its sign.
               {-0.004f, 2, 0.0f},
               {-0.5f, 0, 0.0f},
               {-0.0f, 2, -0.0f},
               {0.004f, 2, 0.0f}};
  for (const auto& c : cases) {
    const float r = Utils::Round(c.value, c.dec);
    EXPECT_FLOAT_EQ(r, c.expected) << c.value << " " << c.dec;
    // The check above takes +0 and -0 as equal, so the sign needs its own.
    EXPECT_EQ(std::signbit(r), std::signbit(c.expected)) << c.value << " " << c.dec;
  }
}

TEST(model, UtilsExceptionMessageJoinsTheChain) {
  try {
    try {
      try {
        throw std::runtime_error("inner");
      } catch (...) {
        // Must run inside a handler: it attaches the exception being handled to the new one, which
        // builds the chain that the message walks from the outside in.
        std::throw_with_nested(std::runtime_error("middle"));
      }
    } catch (...) {
      std::throw_with_nested(std::logic_error("outer"));
    }
  } catch (const std::exception& e) {
    EXPECT_EQ(Utils::GetExceptionMessage(e), "outer\r\nmiddle\r\ninner");
  }
  EXPECT_EQ(Utils::GetExceptionMessage(std::runtime_error("alone")), "alone");
}

TEST(model, UtilsValidateEmail) {
  for (const char* ok :
       {"a@b.co", "first.last+tag@mail.example.org", "x_y%z@host-1.info", "a@b..c.de", "a@-.com"})
    EXPECT_TRUE(Utils::ValidateEmail(ok)) << ok;
  // The last part must be letters only: two ("co") or four ("info") pass, one or six don't. An
  // underscore is accepted before the @ but not after it.
  for (const char* bad : {"", "a@b", "a@b.c", "a@b.museum", "a@b.c0m", "a b@c.com", "@b.com", "a@b.com ",
                          "a@@b.com", "a@.com", "a@b.c-m", "a!@b.com", "a@b_c.com"})
    EXPECT_FALSE(Utils::ValidateEmail(bad)) << bad;
}

TEST(model, UtilsListsAndSorts) {
  using R = tarnwick::shared::game::ResourceTypeEnum;
  EXPECT_EQ(Utils::Distinct(std::vector<R>{R::Wheat, R::Iron, R::Wheat}),
            (std::vector<R>{R::Wheat, R::Iron}));
  std::vector<int> src = {3, 1, 2};
  auto copy = Utils::ToNewList(src);
  copy[0] = 9;
  EXPECT_EQ(src[0], 3);

  // food, gold, prod
  std::vector<HexDataProductionInfo> infos = {{nullptr, 2, 1, 0, 0},
                                              {nullptr, 2, 1, 3, 0},
                                              {nullptr, 1, 5, 1, 0},
                                              {nullptr, 2, 0, 9, 0},
                                              {nullptr, 0, 5, 2, 0}};
  // Turns a sorted list back into positions in infos by matching the three yields. This works
  // because no two records share all three; a duplicate would add extra positions.
  auto order = [&](const std::vector<HexDataProductionInfo>& sorted) {
    std::vector<int> idx;
    for (const auto& s : sorted)
      for (size_t i = 0; i < infos.size(); ++i)
        if (s.food == infos[i].food && s.gold == infos[i].gold && s.prod == infos[i].prod)
          idx.push_back(static_cast<int>(i));
    return idx;
  };
  // Food 2 puts records 0, 1 and 3 in front, gold 1 puts 0 and 1 before 3, and production 3 puts 1
  // before 0.
  EXPECT_EQ(order(Utils::SortDescendingFoodGoldProd(infos)), (std::vector<int>{1, 0, 3, 2, 4}));
  EXPECT_EQ(order(Utils::SortDescendingGoldFoodProd(infos)), (std::vector<int>{2, 4, 1, 0, 3}));
  EXPECT_EQ(order(Utils::SortDescendingFoodProdGold(infos)), (std::vector<int>{3, 1, 0, 2, 4}));
  // The production values 9, 3, 2, 1 and 0 all differ, so the later keys never decide, and both
  // orders led by production come out alike.
  EXPECT_EQ(order(Utils::SortDescendingProdFoodGold(infos)), (std::vector<int>{3, 1, 4, 2, 0}));
  EXPECT_EQ(order(Utils::SortDescendingGoldProdFood(infos)), (std::vector<int>{4, 2, 1, 0, 3}));
  EXPECT_EQ(order(Utils::SortDescendingProdGoldFood(infos)), (std::vector<int>{3, 1, 4, 2, 0}));
  EXPECT_EQ(infos[0].food, 2);  // the source is left as it was
}

TEST(model, UtilsRotateAroundPivot) {
  // Relative to the pivot the point is (1, 0, 0). A turn of 90 degrees about y makes that (0, 0,
  // -1), and adding the pivot back gives (1, 0, 0).
  glm::vec3 r = Utils::RotateAroundPivot({2, 0, 1}, {1, 0, 1}, {0, 90, 0});
  EXPECT_NEAR(r.x, 1.0f, 1e-5f);
  EXPECT_NEAR(r.z, 0.0f, 1e-5f);
}

TEST(model, WorldParamDefaultsAndLanguages) {
  HexWorldParam a(false), b(false);
  EXPECT_EQ(a.language, "en");
  EXPECT_EQ(a.victoryTurns, 2147483647);
  EXPECT_EQ(a.victories.size(), 4u);
  EXPECT_FLOAT_EQ(a.soundVolume, 70.0f);
  EXPECT_FLOAT_EQ(a.musicVolume, 0.75f);
  EXPECT_EQ(a.resourceRarity.size(), 22u);
  EXPECT_EQ(a.resourceRarity.at(tarnwick::shared::game::ResourceTypeEnum::Uranium), 10);
  EXPECT_EQ(a.resourceRarity.count(tarnwick::shared::game::ResourceTypeEnum::None), 0u);
  a.victories.pop_back();
  a.resourceRarity.clear();
  EXPECT_EQ(b.victories.size(), 4u);  // records never share their lists
  EXPECT_EQ(b.resourceRarity.size(), 22u);
  // Init leaves the name and the barbarian amount alone.
  a.playerName = "Ada";
  a.barbarianQuantity = 9;
  // The rarity table was emptied above, so finding 22 entries afterwards shows that Init fills it
  // again.
  a.Init(false);
  EXPECT_EQ(a.playerName, "Ada");
  EXPECT_EQ(a.barbarianQuantity, 9);
  EXPECT_EQ(a.resourceRarity.size(), 22u);

  EXPECT_EQ(HexWorldParam::LanguageCodeFromSystemLanguage("Portuguese"), "pt");
  EXPECT_EQ(HexWorldParam::LanguageCodeFromSystemLanguage("ChineseTraditional"), "zh");
  EXPECT_EQ(HexWorldParam::LanguageCodeFromSystemLanguage("Norwegian"), "en");
}

TEST(model, WorldParamClimatePresets) {
  using C = HexWorldParam::WorldClimatEnum;
  HexWorldParam p(false);
  p.worldClimat(C::Wet);
  EXPECT_EQ(p.marshPercent, 20);
  EXPECT_EQ(p.junglePercent, 25);
  // Custom changes the stored choice but no percentages, so the marsh value from Wet remains.
  p.worldClimat(C::Custom);
  EXPECT_EQ(p.marshPercent, 20);
  EXPECT_EQ(p.worldClimat(), C::Custom);
  p.worldClimat(C::Barren);
  EXPECT_EQ(p.desertPercent, 30);
  EXPECT_EQ(p.tundraPercent, 25);

  // Two calls with Random use nine draws each, desert first, then lake eighth and marsh ninth. The
  // second call therefore starts at 29, and an extra or missing draw would shift its values or
  // leave the script unfinished.
  tarnwick::engine::ScriptedRandom script({1, 2, 3, 4, 5, 6, 7, 8, 9, 29, 28, 27, 26, 25, 24, 23, 22, 21});
  tarnwick::engine::ScopedRandomSource scope(script);
  p.worldClimat(C::Random);
  EXPECT_EQ(p.desertPercent, 1);
  EXPECT_EQ(p.marshPercent, 9);
  p.worldClimat(C::Random);
  EXPECT_EQ(p.desertPercent, 29);
  EXPECT_EQ(p.lakePercent, 22);
  EXPECT_EQ(p.marshPercent, 21);
  EXPECT_TRUE(script.Exhausted());
}

TEST(model, WorldParamLanguageFromTheDevice) {
  const char* saved = std::getenv("LC_ALL");
  // Copied before the first setenv, which may invalidate the pointer; after that, saved is tested
  // for null and not read.
  std::string keep = saved ? saved : "";
  struct Case {
    const char* locale;
    const char* code;
  } cases[] = {{"pt_BR.UTF-8", "pt"}, {"de_DE.UTF-8", "de"}, {"nb_NO.UTF-8", "en"}, {"zh_TW.UTF-8", "zh"}};
  for (const auto& c : cases) {
    ::setenv("LC_ALL", c.locale, 1);
    // The default constructor takes its language from the device's locale, and one without a
    // match, such as Norwegian, falls back to English. Passing false ignores the device.
    EXPECT_EQ(HexWorldParam().language, c.code) << c.locale;
    EXPECT_EQ(HexWorldParam(false).language, "en");
  }
  // A variable that was absent is removed again, since setting it to an empty string would leave
  // it defined.
  if (saved)
    ::setenv("LC_ALL", keep.c_str(), 1);
  else
    ::unsetenv("LC_ALL");
}
