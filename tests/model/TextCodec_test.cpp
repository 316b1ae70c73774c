/*
 * Covers the text codec in both directions: parsing numbers and booleans, writing decimals, and
 * writing XML elements that a parser reads back. The TryParse functions return an empty result for
 * bad text, while the Parse functions throw a FormatError. Neither may depend on the process
 * locale.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "model/TextCodec.h"

namespace text = tarnwick::shared::text;

TEST(model, TextCodecReadsNumbersCultureFree) {
  EXPECT_EQ(text::TryParseInt(" +42\r\n"), 42);
  EXPECT_EQ(text::TryParseInt("-2147483648"), INT32_MIN);
  EXPECT_EQ(text::TryParseUInt("4294967295"), 4294967295u);
  EXPECT_EQ(text::TryParseInt64("-9000000000"), -9000000000LL);
  EXPECT_EQ(text::TryParseFloat("0,25"), 0.25f);
  EXPECT_EQ(text::TryParseDouble("1.5e3"), 1500.0);
  // Compared with false on purpose: a parsed false is a value, whereas the EXPECT_FALSE checks
  // below ask for an empty result.
  EXPECT_EQ(text::TryParseBool("fALSE"), false);
  EXPECT_EQ(text::TryParseBool("True"), true);
  for (const char* bad : {"", " ", "+", "1 2", "0x10", "2147483648", "1.0", "12a", "١"})
    EXPECT_FALSE(text::TryParseInt(bad)) << bad;
  EXPECT_FALSE(text::TryParseUInt("-1"));
  EXPECT_FALSE(text::TryParseUInt("4294967296"));
  // "1e39" is well formed but lies beyond the float range of about 3.4e38, so it is refused
  // instead of becoming infinity.
  for (const char* bad : {"", "nan", "inf", "-inf", "1e39", "1.2.3", "1,000.5", "0x1p3"})
    EXPECT_FALSE(text::TryParseFloat(bad)) << bad;
  for (const char* bad : {"", "1", "yes", "Truee"}) EXPECT_FALSE(text::TryParseBool(bad)) << bad;
}

TEST(model, TextCodecThrowsNamingTheValue) {
  try {
    text::ParseInt("x7", "Gold");
    FAIL();
  } catch (const text::FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("Gold"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("x7"), std::string::npos);
  }
  EXPECT_THROW(text::ParseFloat("", "MP"), text::FormatError);
  EXPECT_THROW(text::ParseBool("1", "Open"), text::FormatError);
}

TEST(model, TextCodecWritesDecimalsThatReadBack) {
  // A locale with "," as its separator must not leak into files.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, since the next setlocale call may overwrite the string that the pointer leads
  // to.
  const std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  const std::pair<float, const char*> shortest[] = {
      {0.1f, "0.1"}, {-3.5f, "-3.5"}, {70.0f, "70"}, {1.0e-7f, "1e-07"}};
  for (const auto& [value, written] : shortest) {
    EXPECT_EQ(text::FormatDecimal(value), written);
    EXPECT_EQ(text::TryParseFloat(text::FormatDecimal(value)), value);
  }
  // With seven significant digits 554.25622 is cut to "554.2562", which still reads back as the
  // same float. Negative zero loses its sign in writing, and the check holds because 0 == -0.
  const std::pair<float, const char*> sevenDigits[] = {
      {20.0f, "20"}, {1.07f, "1.07"}, {554.25622f, "554.2562"}, {277.12811f, "277.1281"}, {0.35f, "0.35"},
      {0.0f, "0"},   {-0.0f, "0"},    {-3.5f, "-3.5"}};
  for (const auto& [value, written] : sevenDigits) {
    EXPECT_EQ(text::FormatDecimal(value, 7), written);
    EXPECT_EQ(text::TryParseFloat(written), value) << written;
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(model, TextCodecElementsReadBackThroughTheParser) {
  // Hard cases for both writers: "]]>" would end a CDATA section early, and XML readers turn a
  // bare "\r\n" or "\r" into "\n", so the line ends need protection to come back unchanged.
  const std::string name = "a<b>&\"c'd]]>e\r\nf\r";
  std::string out;
  text::Element(out, "Plain", name);
  text::ElementCData(out, "Name", name);
  text::Element(out, "N", int32_t{-7});
  text::Element(out, "F", 0.5f);
  text::Element(out, "B", true);
  pugi::xml_document doc;
  text::Load(doc, "<R>" + out + "</R>");
  const pugi::xml_node root = doc.child("R");
  EXPECT_EQ(text::Text(root.child("Plain")), name);
  EXPECT_EQ(text::Text(root.child("Name")), name);
  EXPECT_EQ(text::ParseInt(root.child("N")), -7);
  EXPECT_EQ(text::ParseFloat(text::Text(root.child("F")), "F"), 0.5f);
  EXPECT_TRUE(text::ParseBool(root.child("B")));
  EXPECT_THROW(text::Load(doc, "<R><A></R>"), text::FormatError);
}
