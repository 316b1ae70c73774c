/*
 * Feeds the record readers malformed or awkward input, some from the bad-input fixture folder and
 * some written inline, and checks the form each refusal takes. The hex, unit, party and date
 * readers throw FormatError, the city reader returns null, and a reference that matches nothing
 * becomes a null pointer or an empty list. Icons that cannot be decoded leave the sprite unset.
 * The players and the Root parser come from the net fixture, and the cities a test gives a player
 * are what the id lookups search.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "NetFixture.h"

#include "engine/Mesh.h"
#include "net/GameObjectXml.h"
#include "net/Party.h"
#include "net/PartyXml.h"
#include "rules/City.h"
#include "rules/DiplomacyProposition.h"
#include "rules/Unit.h"

namespace nu = tarnwick::shared::net::Utils;
namespace xml = tarnwick::shared::net::xml;
using tarnwick::shared::net::FormatError;
using namespace tarnwick::shared::game;

namespace {

std::filesystem::path BadInput(const std::string& name) {
  return std::filesystem::path(VARDO_FIXTURES_DIR) / "bad-input" / name;
}

// Binary mode keeps carriage returns and other control bytes as they are on disk. A missing or
// empty file fails the test by name, though the caller still goes on with the empty text.
std::string ReadBadInput(const std::string& name) {
  std::ifstream in(BadInput(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_FALSE(text.str().empty()) << name;
  return text.str();
}

// The owner's list holds the city, so the returned pointer is only good while that entry stays.
// Only the id and owner are set, as the lookups tested here need no position.
City* AddCity(Player* owner, int id) {
  auto city = std::make_shared<City>();
  city->id = id;
  city->owner = owner;
  owner->cities.push_back(city);
  return city.get();
}

}  // namespace

TEST_F(net, PositionsBeyondAnyWorldAreRefused) {
  EXPECT_THROW(nu::GetHexDataFromXMLNode(Root(ReadBadInput("hex/point-int32-min-negation"))), FormatError);
  const std::string records[] = {
      "<HexData><Position>0;2147483647</Position></HexData>",
      "<Unit><Type>Warrior</Type><Position>-2147483648;-2147483648</Position></Unit>",
      "<Unit><Type>Warrior</Type><Position>2000000;1</Position></Unit>",
  };
  EXPECT_THROW(nu::GetHexDataFromXMLNode(Root(records[0])), FormatError);
  // Starts at 1 because records[0] is a hex record and went through the other reader above.
  for (std::size_t i = 1; i < std::size(records); ++i)
    EXPECT_THROW(nu::GetUnitFromXMLNode(Root(records[i])), FormatError) << records[i];
  // The city reader refuses the record as a whole, and logs it.
  for (const char* city :
       {"<City><Position>-2147483648;0</Position></City>",
        "<City><Terrains><OwnedTerrains>1;1;-2147483648;0</OwnedTerrains></Terrains></City>"})
    EXPECT_EQ(nu::GetCityFromXMLNode(Root(city)), nullptr) << city;
}

TEST_F(net, DatesTheClockCannotHoldAreRefused) {
  EXPECT_THROW(nu::GetPartyFromXMLNode(Root(ReadBadInput("party/date-after-2262-overflow"))), FormatError);
  // A signed 64-bit count of nanoseconds around 1970 runs from 1677-09-21 to 2262-04-11, and these
  // dates fall just outside it or far beyond.
  for (const char* late : {"2262-04-12", "9999-12-31T23:59:59Z", "1677-09-20"})
    EXPECT_THROW(xml::ParseDate(late, "UpdateDate"), FormatError) << late;
  const auto last = xml::ParseDate("2262-04-10T12:00:00Z", "UpdateDate");
  EXPECT_EQ(xml::FormatDate(last), "2262-04-10T12:00:00Z");
  // The offset is taken off to reach UTC, so 14:07:30.5 at +01:00 is written as 13:07:30Z. The
  // half second is dropped, and a space may stand in for the T.
  EXPECT_EQ(xml::FormatDate(xml::ParseDate("2024-03-05 14:07:30.5+01:00", "d")), "2024-03-05T13:07:30Z");
}

TEST_F(net, PlayerNamesKeepACarriageReturn) {
  const auto read = nu::GetPlayerFromXMLNode(Root(ReadBadInput("lobby_player/cr-in-name-becomes-lf")));
  ASSERT_EQ(read->name, "a\rb");
  // XML parsers turn a raw CR into LF, so the name survives this second trip only if the writer
  // protects the CR.
  const auto again = nu::GetPlayerFromXMLNode(Root(nu::GenerateXMLFromPlayer(*read)));
  EXPECT_EQ(again->name, "a\rb");
  EXPECT_EQ(again->user->name, "a\rb");
  // The game server relays a name's CR raw.
  EXPECT_EQ(nu::GetPlayerFromXMLNode(Root("<Player><Name><![CDATA[a\rb]]></Name></Player>"))->name, "a\rb");
}

TEST_F(net, SavedGameWithAControlCharacterInANameIsRefused) {
  // The name would cut the party record's CDATA at the NUL.
  EXPECT_THROW(nu::GetPartyFromSavedGame(BadInput("saved_game/nul-in-player-name")), FormatError);
}

TEST_F(net, ReferencesAreResolvedAfterTheWholeRecord) {
  // Bob has a city 4, so an empty city list below shows that the lookup did not fall back on him.
  AddCity(bob, 4);
  const auto offer = nu::GetDiplomacyPropositionFromXMLNode(
      Root(ReadBadInput("diplomacy/later-id-keeps-other-players-cities")));
  EXPECT_EQ(offer->player, nullptr);  // nobody is user 99
  EXPECT_TRUE(offer->cities.empty());
  // Bob's city 4 is no home of Ann's unit; Ann's own city 4 is.
  const std::string unit = ReadBadInput("unit/origin-of-another-players-city");
  EXPECT_EQ(nu::GetUnitFromXMLNode(Root(unit))->origin, nullptr);
  // The same text is read twice and only Ann's list changes in between, so the new origin can come
  // from nowhere else.
  City* annsFour = AddCity(ann, 4);
  EXPECT_EQ(nu::GetUnitFromXMLNode(Root(unit))->origin, annsFour);
}

TEST_F(net, UntrustedIconsDecodeWithinLimits) {
  const auto load = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    tarnwick::shared::net::WorldServer server;
    server.icon.assign(std::istreambuf_iterator<char>(in), {});
    // An unreadable file would also leave the sprite unset, and the bad icons would then seem to
    // be refused without ever being decoded.
    EXPECT_FALSE(server.icon.empty()) << file;
    server.LoadIcon();
    return server.sprite;
  };
  // Each broke the old decoder: a write past an array, a 1.6 GB allocation, a copy from a null pointer.
  for (const char* bad : {"icon/jpeg-dht-huffman-oob-write", "icon/png-idat-1.6gb-allocation",
                          "icon/png-empty-idat-memcpy-null"})
    EXPECT_FALSE(load(BadInput(bad))) << bad;

  // Left half red, right half green; rows counted from the bottom, as in every texture.
  const auto jpeg = load(std::filesystem::path(VARDO_FIXTURES_DIR) / "net" / "icon-16x8.jpg");
  ASSERT_TRUE(jpeg);
  const auto& texture = *jpeg->texture;
  EXPECT_EQ(texture.width(), 16);
  EXPECT_EQ(texture.height(), 8);
  // JPEG is lossy, so the colours are checked against thresholds. Columns 2 and 13 lie well inside
  // the two 8-pixel halves, away from the blurred edge between them.
  const auto left = texture.GetPixel32(2, 1), right = texture.GetPixel32(13, 6);
  EXPECT_GT(left.r, 200);
  EXPECT_LT(left.g, 60);
  EXPECT_GT(right.g, 200);
  EXPECT_LT(right.r, 60);
  EXPECT_EQ(right.a, 255);
}
