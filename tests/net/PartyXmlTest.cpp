/*
 * Pins the text of the network records for world settings, lobby players, parties, in-game players
 * and island maps, and checks what the readers make of such text. Most tests build an object,
 * compare the written string literally, then parse it through the fixture's Root or Wrapped and
 * compare fields or write the object again. Further tests feed hand-written XML, saved games from
 * the fixtures folder and icon bytes to the loading side. Element order, letter case and number
 * format are therefore part of what is checked. Some tests set the shared HexWorld::instance and
 * GameData::instance to null, so the order of steps inside them matters.
 */
#include <gtest/gtest.h>

#include "NetFixture.h"

#include <climits>
#include <filesystem>
#include <fstream>

#include "engine/Mesh.h"
#include "net/Party.h"
#include "net/PartyXml.h"
#include "net/Transport.h"
#include "rules/Spy.h"

namespace nu = tarnwick::shared::net::Utils;
using tarnwick::shared::net::FormatError;
using tarnwick::shared::net::Party;
using tarnwick::shared::net::PartyStatusEnum;
using tarnwick::shared::net::PartyVisibilityEnum;
using tarnwick::shared::net::WorldSizeEnum;
using namespace tarnwick::shared::game;
using tarnwick::shared::hex::HexPoint;
using tarnwick::shared::hex::HexWorld;
using tarnwick::shared::hex::HexWorldParam;
using tarnwick::vardo::Global;

namespace {

// Builds the settings behind kSampleWorldParam, which several tests expect as exact text; a value
// that is written to the record has to change in both places.
HexWorldParam SampleWorldParam() {
  HexWorldParam param(false);
  // The climate must be set before the percentages, because setting it loads presets: done after
  // the next line, it would replace the desert value of 17.
  param.worldClimat(HexWorldParam::WorldClimatEnum::Normal);
  param.desertPercent = 17;
  param.numExtraBigIslands = 1;
  param.numBigIslands = 2;
  param.numMedIslands = 3;
  param.numSmallIslands = 4;
  param.isRandom = true;
  param.resourcesAmount = 47;
  param.useFogOfWar = false;
  // Gold is listed first here, yet the expected text has Wheat first, so the order in the record
  // does not follow this list.
  param.resourceRarity = {{ResourceTypeEnum::Gold, 20}, {ResourceTypeEnum::Wheat, 100}};
  param.difficultyLevel = tarnwick::shared::game::AIDifficultyLevelEnum::Hard;
  param.startAge = tarnwick::shared::game::CivilizationAgeEnum::Medieval;
  param.victories = {tarnwick::shared::game::VictoryConditionEnum::Score,
                     tarnwick::shared::game::VictoryConditionEnum::Discovery};
  param.victoryTurns = 600;
  return param;
}

// Forest, Grass, Island, Barbarians and the other values that SampleWorldParam does not assign
// come from the constructor or the climate presets, so changing those defaults changes this text
// too. Booleans are written capitalised, as True and False.
const std::string kSampleWorldParam =
    "<WorldParam><Climat>Normal</Climat><Desert>17</Desert><Forest>20</Forest><Grass>10</Grass>"
    "<Jungle>10</Jungle><Lake>5</Lake><Marsh>5</Marsh><Mountain>10</Mountain><Tundra>10</Tundra>"
    "<VeryBigIslands>1</VeryBigIslands><BigIslands>2</BigIslands><MediumIslands>3</MediumIslands>"
    "<SmallIslands>4</SmallIslands><Island>True</Island><Random>True</Random><Plain>20</Plain>"
    "<ResourcesAmount>47</ResourcesAmount><FogOfWar>False</FogOfWar><Barbarians>True</Barbarians>"
    "<ResourcesRarity><Wheat>100</Wheat><Gold>20</Gold></ResourcesRarity></WorldParam>";

// Fills just the id, name and control. The name goes to the user and not to the player's own name
// field, because the lobby record is written from the user's name.
std::shared_ptr<Player> LobbyPlayer(int32_t id, const std::string& name, PlayerControlEnum control) {
  auto player = std::make_shared<Player>();
  player->user->id = id;
  player->user->name = name;
  player->control = control;
  return player;
}

}  // namespace

// The record holds the world alone: the computers' level, the start era and the victory rules the
// sample sets stay on the device.
TEST_F(net, WorldParamRecordWritesAndReadsBack) {
  const std::string text = nu::GenerateXMLFromWorldParam(SampleWorldParam());
  EXPECT_EQ(text, kSampleWorldParam);

  const auto read = nu::GetWorldParamFromXMLNode(Root(text));
  // The climate comes first, so the percentages after it win over its presets.
  EXPECT_EQ(read->worldClimat(), HexWorldParam::WorldClimatEnum::Normal);
  EXPECT_EQ(read->desertPercent, 17);
  EXPECT_EQ(read->numMedIslands, 3);
  EXPECT_TRUE(read->isRandom);
  EXPECT_FALSE(read->useFogOfWar);
  EXPECT_EQ(read->resourcesAmount, 47);
  EXPECT_EQ(read->resourceRarity.at(ResourceTypeEnum::Wheat), 100);
  EXPECT_EQ(read->resourceRarity.at(ResourceTypeEnum::Gold), 20);
  // The reader starts from the default rarities: the rest of the record reads back as written.
  const std::string again = nu::GenerateXMLFromWorldParam(*read);
  // Both texts are cut just before the rarities, so every element from the climate to the
  // barbarians is compared. Should one text lack the tag, find gives npos, substr keeps that whole
  // text and the comparison fails.
  EXPECT_EQ(again.substr(0, again.find("<ResourcesRarity>")), text.substr(0, text.find("<ResourcesRarity>")));
}

// Records of older parties carried the rules too, some with values no reader knows: they load, and
// the rules keep the device's defaults.
TEST_F(net, WorldParamSkipsTheRulesOlderRecordsCarried) {
  using namespace tarnwick::shared::game;
  const auto older = nu::GetWorldParamFromXMLNode(
      Root("<WorldParam><Desert>3</Desert><Difficulty>Hard</Difficulty><StartAge>Future</StartAge>"
           "<Victories>Score;Glory;</Victories><VictoryTurns>-5</VictoryTurns></WorldParam>"));
  EXPECT_EQ(older->desertPercent, 3);
  // Hard is a level the game knows, so reading Normal here shows that the element is skipped, not
  // that its value was unreadable.
  EXPECT_EQ(older->difficultyLevel, AIDifficultyLevelEnum::Normal);
  EXPECT_EQ(older->startAge, CivilizationAgeEnum::Ancient);
  EXPECT_EQ(older->victories, HexWorldParam(false).victories);
  EXPECT_EQ(older->victoryTurns, INT_MAX);
}

TEST_F(net, RecordReadersRefuseBadValues) {
  using Reader = std::function<void(const pugi::xml_node&)>;
  // The lambdas drop the returned object, so that readers with different result types fit one
  // function type and can share the table below.
  const Reader worldParam = [](const pugi::xml_node& n) { nu::GetWorldParamFromXMLNode(n); };
  const Reader player = [](const pugi::xml_node& n) { nu::GetPlayerFromXMLNode(n); };
  const Reader party = [](const pugi::xml_node& n) { nu::GetPartyFromXMLNode(n); };
  const Reader inGame = [](const pugi::xml_node& n) { nu::GetPlayerInPartyFromXMLNode(n); };
  // Each record carries one bad value: a word where a number belongs, an unknown name, a number
  // out of range or a list of the wrong length. 101 is just past a full percentage, and
  // 99999999999 does not fit 32 bits. 2000000000 does fit, so the spy count needs an upper limit
  // of its own; without one the reader would try to create that many spies.
  const struct {
    const char* xml;
    Reader read;
  } cases[] = {
      {"<WorldParam><Desert>abc</Desert></WorldParam>", worldParam},
      {"<WorldParam><Desert>101</Desert></WorldParam>", worldParam},
      {"<WorldParam><Climat>Dry</Climat></WorldParam>", worldParam},
      {"<WorldParam><FogOfWar>yes</FogOfWar></WorldParam>", worldParam},
      {"<WorldParam><ResourcesRarity><Diamonds>1</Diamonds></ResourcesRarity></WorldParam>", worldParam},
      {"<WorldParam><SmallIslands>-1</SmallIslands></WorldParam>", worldParam},
      {"<Player><Id>99999999999</Id></Player>", player},
      {"<Player><Control>Robot</Control></Player>", player},
      {"<Player><Civilization>Atlantean</Civilization></Player>", player},
      // A seat's element, when there, holds its value: an empty one names no civilization.
      {"<Player><Civilization></Civilization></Player>", player},
      {"<Party><Players><Player><Civilization/></Player></Players></Party>", party},
      {"<Player><Invitation>maybe</Invitation></Player>", player},
      {"<Player><Technologies>Agriculture;Alchemy;</Technologies></Player>", player},
      {"<Party><Size>Huge</Size></Party>", party},
      {"<Party><Visibility>None</Visibility></Party>", party},
      {"<Party><UpdateDate>yesterday</UpdateDate></Party>", party},
      {"<Party><Players><Player><Status>Asleep</Status></Player></Players></Party>", party},
      {"<Player><CameraPosition>1/2</CameraPosition></Player>", inGame},
      {"<Player><CameraPosition>1/2/x</CameraPosition></Player>", inGame},
      {"<Player><NbFreeSpies>-1</NbFreeSpies></Player>", inGame},
      {"<Player><NbFreeSpies>2000000000</NbFreeSpies></Player>", inGame},
  };
  // The exception has to be a FormatError, as any other type fails the case. The record is printed
  // on failure because the loop gives no other hint of which one it was.
  for (const auto& c : cases) EXPECT_THROW(c.read(Root(c.xml)), FormatError) << c.xml;
  // Text that is not well-formed XML is refused by Root itself, before a reader sees a node, and
  // with the same exception type as a bad value.
  EXPECT_THROW(Root("<Player><Id>1</Player>"), FormatError);
}

TEST_F(net, LobbyPlayerRecordOmitsWhatIsUnset) {
  Player bare;
  // A new Player already owns a civilization, as the second half of this test relies on, so it has
  // to be cleared to show that the element is left out.
  bare.civilization = nullptr;
  const std::string bareText = nu::GenerateXMLFromPlayer(bare);
  EXPECT_EQ(
      bareText,
      "<Player><UnitId>0</UnitId><CityId>0</CityId><Control>Human</Control><Status>None</Status></Player>");
  const auto bareRead = nu::GetPlayerFromXMLNode(Root(bareText));
  EXPECT_EQ(bareRead->user->id, 0);
  // The reader supplies a civilization with race None when the element is absent, so code using a
  // lobby player read this way can follow the pointer without a null check.
  EXPECT_EQ(bareRead->civilization->race, CivilizationEnum::None);

  Player full;
  full.user->id = 11;
  // The sequence ]]> would end a CDATA section early. The writer splits it over two sections: the
  // first holds Ann]] and the second holds >&<, and the parser joins them into the original name.
  full.user->name = "Ann]]>&<";
  full.user->country = "FR";
  full.civilization->race = CivilizationEnum::French;
  full.unitId = 3;
  full.cityId = 2;
  full.control = PlayerControlEnum::IA;
  full.status = PlayerStatusEnum::Ready;
  const std::string text = nu::GenerateXMLFromPlayer(full);
  EXPECT_EQ(text,
            "<Player><Id>11</Id><Name><![CDATA[Ann]]]]><![CDATA[>&<]]></Name><Country>FR</Country>"
            "<Civilization>French</Civilization><UnitId>3</UnitId><CityId>2</CityId><Control>IA</Control>"
            "<Status>Ready</Status></Player>");
  const auto read = nu::GetPlayerFromXMLNode(Root(text));
  EXPECT_EQ(read->user->id, 11);
  // One Name element fills both the player's own name and the user's name, although only the
  // user's name was set before writing.
  EXPECT_EQ(read->name, "Ann]]>&<");
  EXPECT_EQ(read->user->name, "Ann]]>&<");
  EXPECT_EQ(read->user->country, "FR");
  EXPECT_EQ(read->civilization->race, CivilizationEnum::French);
  EXPECT_EQ(read->unitId, 3);
  EXPECT_EQ(read->cityId, 2);
  EXPECT_EQ(read->control, PlayerControlEnum::IA);
  EXPECT_EQ(read->status, PlayerStatusEnum::Ready);
  // Writing the read player again must give the same text, which also catches a field that is read
  // into the wrong place.
  EXPECT_EQ(nu::GenerateXMLFromPlayer(*read), text);
}

TEST_F(net, LobbyPlayerReadsTheOnlineServerExtras) {
  HexWorld::instance = nullptr;  // the lobby: no world scene
  const auto read = nu::GetPlayerFromXMLNode(
      Root("<Player><Invitation>false</Invitation><Gold>120</Gold><GoldPerTurn>-3</GoldPerTurn>"
           "<Technologies>Agriculture;Pottery;</Technologies></Player>"));
  // The invitation is optional: an absent element and an explicit false are different answers, so
  // presence is checked before the value.
  ASSERT_TRUE(read->invitation.has_value());
  EXPECT_FALSE(*read->invitation);
  EXPECT_EQ(read->gold, 120);
  EXPECT_EQ(read->goldPerTurn, -3);
  ASSERT_EQ(read->technologies.size(), 2u);
  EXPECT_EQ(read->technologies[1]->type, TechnologyTypeEnum::Pottery);

  // The last piece is always dropped, so a list without its final ';' loses its last name.
  EXPECT_EQ(
      nu::GetPlayerFromXMLNode(Root("<Player><Technologies>Agriculture;Pottery</Technologies></Player>"))
          ->technologies.size(),
      1u);
  // Technology names are resolved through GameData::instance. Without it the list stays empty and
  // nothing is thrown, so this must come after the reads above that expect technologies.
  GameData::instance = nullptr;  // in the main menu
  EXPECT_TRUE(nu::GetPlayerFromXMLNode(Root("<Player><Technologies>Agriculture;</Technologies></Player>"))
                  ->technologies.empty());
}

// The three forms share the head and the world record and differ in what follows. The client form
// lists the players and the turn holder, the full form the players and two counts, and the lite
// form three counts without the players.
TEST_F(net, PartyFormsCarryTheirOwnElements) {
  Party party;
  party.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  party.name = "Friday <night>";
  party.size = WorldSizeEnum::Small;
  party.turnTime = 90;
  party.worldParam = std::make_shared<HexWorldParam>(SampleWorldParam());
  auto first = LobbyPlayer(11, "Ann", PlayerControlEnum::Human);
  auto second = LobbyPlayer(22, "Bob", PlayerControlEnum::Human);
  // Connected players are recognised by address, not by id, which works because the party holds
  // the same objects as first and second.
  const auto connected = [&](const Player& p) { return &p == first.get() || &p == second.get(); };
  party.players = {first,
                   second,
                   LobbyPlayer(33, "", PlayerControlEnum::Human),
                   LobbyPlayer(-1, "", PlayerControlEnum::IA),
                   LobbyPlayer(-2, "", PlayerControlEnum::IA),
                   LobbyPlayer(-100, "", PlayerControlEnum::Barbarian)};
  std::string players;
  for (const auto& p : party.players) players += nu::GenerateXMLFromPlayer(*p);
  const std::string head =
      "<Id>0f8fad5b-d9cb-469f-a165-70867728950e</Id><Name><![CDATA[Friday <night>]]></Name><Size>Small</Size>"
      "<IsOpen>True</IsOpen><Visibility>Open</Visibility><TurnTime>90</TurnTime>";

  // No player in action has been set yet, so the turn holder falls back to the first player, 11.
  // Once second is set further down, the record names 22.
  EXPECT_EQ(nu::GenerateXMLFromParty(party),
            head + kSampleWorldParam + "<Players>" + players + "</Players><PlayerTurn>11</PlayerTurn>");
  EXPECT_EQ(nu::GenerateFullPartyDetails(party),
            head + kSampleWorldParam + "<Players>" + players +
                "</Players><NumAIPlayers>2</NumAIPlayers><NumHumanPlayers>3</NumHumanPlayers>");
  // Players 11, 22 and 33 are the three humans, and -1 and -2 the two computers; the barbarian
  // counts as neither. Of the humans only 33 is not connected, which leaves one free seat.
  EXPECT_EQ(nu::GenerateLitePartyDetails(party, connected), head + kSampleWorldParam +
                                                     "<NumAIPlayers>2</NumAIPlayers><NumHumanPlayers>3</"
                                                     "NumHumanPlayers><NumFreePlayers>1</NumFreePlayers>");

  // Rule options appear only away from their defaults.
  party.hackProduction = 2;
  party.hackWar = true;
  party.playerInAction = second;
  party.invitationDate = tarnwick::shared::net::xml::ParseDate("2024-03-05T14:07:00Z", "date");
  const std::string client = nu::GenerateXMLFromParty(party);
  // The invitation date has a fixed place between the turn time and the world record, and appears
  // only when it is set: the texts above, written without one, have no such element.
  EXPECT_NE(
      client.find("<TurnTime>90</TurnTime><InvitationDate>2024-03-05T14:07:00Z</InvitationDate><WorldParam>"),
      std::string::npos);
  EXPECT_TRUE(client.ends_with(
      "<PlayerTurn>22</PlayerTurn><HackProduction>2</HackProduction><HackWar>True</HackWar>"));
  EXPECT_TRUE(nu::GenerateLitePartyDetails(party, connected).ends_with(
      "<HackProduction>2</HackProduction><HackWar>True</HackWar>"));

  // Read back: the world takes the size of the party, and the turn holder is not read.
  const auto read = nu::GetPartyFromXMLNode(Wrapped(client));
  EXPECT_EQ(read->id, party.id);
  EXPECT_EQ(read->name, party.name);
  EXPECT_EQ(read->size, WorldSizeEnum::Small);
  EXPECT_EQ(read->turnTime, 90);
  EXPECT_EQ(read->invitationDate, party.invitationDate);
  ASSERT_EQ(read->players.size(), 6u);
  EXPECT_EQ(read->players[5]->control, PlayerControlEnum::Barbarian);
  EXPECT_EQ(read->playerInAction, nullptr);
  EXPECT_EQ(read->hackProduction, 2);
  EXPECT_TRUE(read->hackWar);
  ASSERT_TRUE(read->worldParam);
  // The world record has no element for its dimensions. The reader derives them from the party's
  // size, 8 by 8 for Small and 12 by 12 for Medium, so a new size needs its dimensions as well.
  EXPECT_EQ(read->worldParam->worldWidth, 8);
  EXPECT_EQ(read->worldParam->worldHeight, 8);

  // A party without anybody names no turn holder.
  Party empty;
  EXPECT_EQ(nu::GenerateXMLFromParty(empty).find("PlayerTurn"), std::string::npos);
}

// The party record of the lobby (client form), byte for byte; regenerated on request
// (VARDO_WRITE_FIXTURES=1) and then reviewed.
TEST_F(net, PartyRecordGolden) {
  Party party;
  party.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  party.name = "Friday <night>";
  party.size = WorldSizeEnum::Small;
  party.turnTime = 90;
  party.hackGold = 20000;
  party.hackWar = true;
  party.worldParam = std::make_shared<HexWorldParam>(SampleWorldParam());
  // This local hides the fixture's ann, which the in-game record test uses.
  auto ann = LobbyPlayer(11, "Ann", PlayerControlEnum::Human);
  ann->civilization = std::make_shared<Civilization>();
  ann->civilization->race = CivilizationEnum::French;
  party.players = {ann, LobbyPlayer(0, "", PlayerControlEnum::Human), LobbyPlayer(-1, "AI", PlayerControlEnum::IA),
                   LobbyPlayer(-100, "Barbarians", PlayerControlEnum::Barbarian)};
  // The line break belongs to the kept file and not to the record, so it is cut off again before
  // the text is parsed.
  const std::string text = nu::GenerateXMLFromParty(party) + "\n";
  const auto golden = std::filesystem::path(VARDO_FIXTURES_DIR) / "net" / "party-record.xml";
  // Only the presence of the variable counts, so even the value 0 rewrites the file. The temporary
  // stream is closed at the end of this statement, before the file is opened for reading; such a
  // run compares the text with itself and proves nothing until the file has been looked at.
  if (std::getenv("VARDO_WRITE_FIXTURES")) std::ofstream(golden, std::ios::binary) << text;
  std::ifstream in(golden, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. A missing file gives an empty string, and the comparison then fails.
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, kept);
  // And read back as written.
  const auto read = nu::GetPartyFromXMLNode(Wrapped(text.substr(0, text.size() - 1)));
  ASSERT_TRUE(read->worldParam);
  EXPECT_EQ(read->worldParam->desertPercent, 17);
  EXPECT_EQ(read->worldParam->resourceRarity.at(ResourceTypeEnum::Gold), 20);
  ASSERT_EQ(read->players.size(), 4u);
  EXPECT_EQ(nu::GenerateXMLFromPlayer(*read->players[0]), nu::GenerateXMLFromPlayer(*ann));
}

TEST_F(net, PartyReaderTakesTheOnlineServerRecord) {
  // The reader is lenient about structure: a child of Players may have another name than Player,
  // here Seat, and an unknown element is ignored. The record has no single root element, so it
  // goes through Wrapped instead of Root.
  const auto read = nu::GetPartyFromXMLNode(Wrapped(
      "<Id>abc</Id><Size>Medium</Size><Turn>12</Turn><UpdateDate>2024-03-05 14:07:30</UpdateDate>"
      "<NumAIPlayers>2</NumAIPlayers><NumHumanPlayers>3</NumHumanPlayers><NumFreePlayers>1</NumFreePlayers>"
      "<Players><Seat><Id>5</Id></Seat></Players><WorldParam><Desert>3</Desert></WorldParam><Unknown>x</"
      "Unknown>"));
  EXPECT_EQ(read->turn, 12);
  // The server's form, with a space and no zone, is taken as UTC: 14:07:30 comes back as
  // 14:07:30Z, without a shift to local time.
  EXPECT_EQ(tarnwick::shared::net::xml::FormatDate(read->updateDate), "2024-03-05T14:07:30Z");
  EXPECT_EQ(read->numAIPlayers, 2);
  EXPECT_EQ(read->numHumanPlayers, 3);
  EXPECT_EQ(read->numFreePlayers, 1);
  ASSERT_EQ(read->players.size(), 1u);
  EXPECT_EQ(read->players[0]->user->id, 5);
  EXPECT_EQ(read->worldParam->worldWidth, 12);
  EXPECT_EQ(read->worldParam->worldHeight, 12);
  EXPECT_EQ(read->worldParam->desertPercent, 3);

  const auto noWorld = nu::GetPartyFromXMLNode(Wrapped("<Size>Medium</Size>"));
  // A size alone does not create world settings, so users of a read party must expect a null
  // worldParam.
  EXPECT_EQ(noWorld->worldParam, nullptr);
}

TEST_F(net, InitFromPartyKeepsTheLocalSettings) {
  Party mine;
  // The turn time and visibility differ from those in the received party, so a kept value can be
  // told from a copied one.
  mine.turnTime = 45;
  mine.visibility = PartyVisibilityEnum::Secret;
  mine.players = {LobbyPlayer(1, "old", PlayerControlEnum::Human)};
  const auto* list = &mine.players;

  Party received;
  received.id = "new";
  received.name = "New name";
  received.turnTime = 120;
  received.visibility = PartyVisibilityEnum::Private;
  received.status = PartyStatusEnum::Playing;
  received.hackGold = 50;
  received.players = {LobbyPlayer(2, "a", PlayerControlEnum::Human),
                      LobbyPlayer(3, "b", PlayerControlEnum::IA)};

  // Takes over the id, name, status, rule options such as the gold, and the players, but leaves
  // the turn time and visibility as they were on this device.
  mine.InitFromParty(received);
  EXPECT_EQ(mine.id, "new");
  EXPECT_EQ(mine.name, "New name");
  EXPECT_EQ(mine.status, PartyStatusEnum::Playing);
  EXPECT_EQ(mine.hackGold, 50);
  EXPECT_EQ(mine.turnTime, 45);
  EXPECT_EQ(mine.visibility, PartyVisibilityEnum::Secret);
  EXPECT_EQ(&mine.players, list);
  ASSERT_EQ(mine.players.size(), 2u);
  // These compare pointers: both parties now share the same Player objects, so a change made
  // through one shows in the other.
  EXPECT_EQ(mine.players[0], received.players[0]);
  EXPECT_EQ(mine.players[1], received.players[1]);
}

TEST_F(net, InGamePlayerRecordWritesAndReadsBack) {
  ann->gold = 120;
  ann->goldPerTurn = 7;
  ann->technologies = {data.GetTechnologyType(TechnologyTypeEnum::Agriculture),
                       data.GetTechnologyType(TechnologyTypeEnum::Pottery)};
  ann->unitId = 9;
  ann->cityId = 4;
  ann->currentSearch = data.GetTechnologyType(TechnologyTypeEnum::Mining);
  ann->searchPoint = 33;
  ann->cameraPosition = {1.5f, 20.0f, -3.25f};
  // Only the number of free spies travels. The reader creates that many new ones and makes the
  // read player their owner, so nothing else about a spy survives the trip.
  ann->freeSpies = {std::make_shared<Spy>(), std::make_shared<Spy>()};
  const std::string text = nu::GenerateXMLFromPlayerInParty(*ann);
  // The camera position is joined with slashes and whole numbers lose their fraction, so 20.0
  // becomes 20. The technologies end with a semicolon, which the reader needs in order to keep the
  // last name.
  EXPECT_EQ(text,
            "<Player><Id>11</Id><Gold>120</Gold><GoldPerTurn>7</GoldPerTurn>"
            "<Technologies>Agriculture;Pottery;</Technologies><UnitId>9</UnitId><CityId>4</CityId>"
            "<CurrentSearch>Mining</CurrentSearch><SearchPoint>33</SearchPoint>"
            "<CameraPosition>1.5/20/-3.25</CameraPosition><NbFreeSpies>2</NbFreeSpies></Player>");

  const auto read = nu::GetPlayerInPartyFromXMLNode(Root(text));
  EXPECT_EQ(read->user->id, 11);
  EXPECT_EQ(read->technologies.size(), 2u);
  EXPECT_EQ(read->currentSearch->type, TechnologyTypeEnum::Mining);
  EXPECT_EQ(read->cameraPosition, ann->cameraPosition);
  ASSERT_EQ(read->freeSpies.size(), 2u);
  EXPECT_EQ(read->freeSpies[0]->owner, read.get());
  EXPECT_EQ(nu::GenerateXMLFromPlayerInParty(*read), text);

  Player idle;
  // Unlike the lobby record, this one keeps its elements when there is nothing to say: an empty
  // list stays as an empty element, and no current search is written as None.
  EXPECT_NE(nu::GenerateXMLFromPlayerInParty(idle).find("<Technologies></Technologies>"), std::string::npos);
  EXPECT_NE(nu::GenerateXMLFromPlayerInParty(idle).find("<CurrentSearch>None</CurrentSearch>"),
            std::string::npos);
}

TEST_F(net, IslandMapRecordCarriesTheTenValues) {
  tarnwick::shared::hex::IslandLine map;
  map.id = 3;
  map.hexSize = 1.5f;
  map.offset = {10.25f, -4.0f};
  map.hexOffset = HexPoint(8, 16);
  // This seed is above 2147483647, so it must be written as unsigned; through a signed 32-bit
  // integer it would come out as -294967296.
  map.seed = 4000000000u;
  map.islandSeed = 17;
  map.shape = tarnwick::shared::hex::HexMapShapeEnum::Radial;
  // Must be written as 0.1. Widened to double and printed in full, the same float would read
  // 0.10000000149011612.
  map.islandFactor = 0.1f;
  map.size = tarnwick::shared::hex::HexMapSizeEnum::Medium;
  map.randomBiome = true;
  EXPECT_EQ(nu::GenerateXMLFromMap(map),
            "<Map><Id>3</Id><TileS>1.5</TileS><Offset>10.25;-4</Offset><HexOffset>8;16</HexOffset>"
            "<Seed>4000000000</Seed><IslandSeed>17</IslandSeed><Shape>Radial</Shape><IslandFactor>0.1</"
            "IslandFactor>"
            "<MapSize>Medium</MapSize><RandomBiome>True</RandomBiome></Map>");
}

TEST_F(net, SavedGameTravelsAsOneLine) {
  EXPECT_EQ(nu::ToTransitForm("a\r\nb\rc\nd"), "a###b###c###d");
  // A carriage return directly followed by a line feed counts as one break, and a lone one of
  // either kind also as one. This text therefore splits into three breaks, which makes nine signs.
  EXPECT_EQ(nu::ToTransitForm("\n\r\r\n"), "#########");

  // The process id keeps test runs going on at the same time from using the same file.
  const auto path =
      std::filesystem::temp_directory_path() / ("vardo-transit-" + std::to_string(::getpid()) + ".vdxn");
  {
    // The stream lives in its own block so that it is flushed and closed before the file is read
    // below.
    std::ofstream out(path, std::ios::binary);
    // The literal is split after the marks because a hex escape takes in all hex digits that
    // follow: joined to the version, the last mark byte would swallow the 0.
    out << "\xEF\xBB\xBF\xEF\xBB\xBF"
           "0.38\r\nN\r\n";
  }
  // The file's own mark is dropped; the text's mark stays in front of the version.
  EXPECT_EQ(nu::GenerateStringFromNetGame(path),
            "\xEF\xBB\xBF"
            "0.38###N###");
  std::filesystem::remove(path);
}

TEST_F(net, PartyFromNetworkSavedGames) {
  const std::filesystem::path folder = std::filesystem::path(VARDO_FIXTURES_DIR) / "net";
  const struct {
    const char* file;
    int32_t turnTime;
    HexWorldParam::WorldClimatEnum climate;
  } cases[] = {
      {"SavedGame-0.38.vdxn", 90, HexWorldParam::WorldClimatEnum::Wet},
      {"SavedGame-0.36.vdxn", 60, HexWorldParam::WorldClimatEnum::Barren},
      {"SavedGame-0.35.vdxn", 30, HexWorldParam::WorldClimatEnum::Normal},
      // Built on a custom map: two lines per island.
      {"SavedGame-custom-map.vdxn", 90, HexWorldParam::WorldClimatEnum::Wet},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto party = nu::GetPartyFromSavedGame(folder / c.file);
    // The size is asserted, not just expected, because the checks below index the players and
    // would run past the end of a shorter list.
    ASSERT_EQ(party->players.size(), 3u);
    EXPECT_EQ(party->turnTime, c.turnTime);
    const auto& ids = party->players;
    EXPECT_EQ(ids[0]->user->id, 11);
    EXPECT_EQ(ids[0]->name, "Ann");
    EXPECT_EQ(ids[0]->user->name, "Ann");
    EXPECT_EQ(ids[0]->control, PlayerControlEnum::Human);
    EXPECT_EQ(ids[0]->status, PlayerStatusEnum::None);
    ASSERT_TRUE(ids[0]->civilization);
    EXPECT_EQ(ids[0]->civilization->race, CivilizationEnum::French);
    EXPECT_EQ(ids[1]->user->id, 22);
    EXPECT_EQ(ids[1]->control, PlayerControlEnum::IA);
    // Compares pointers: the saved game's computer player shares the entry of the global
    // civilization table instead of having a copy.
    EXPECT_EQ(ids[1]->civilization, Global::civilizations[1]);
    EXPECT_EQ(ids[2]->user->id, -100);
    EXPECT_EQ(ids[2]->control, PlayerControlEnum::Barbarian);
    // The barbarian has no civilization object at all here, whereas the XML player reader supplies
    // one with race None. Code that handles both sources must check for null.
    EXPECT_EQ(ids[2]->civilization, nullptr);
    // A saved game does restore the player in action, as the same object that is in the list,
    // while the XML party reader leaves it null.
    EXPECT_EQ(party->playerInAction, ids[1]);

    const HexWorldParam& param = *party->worldParam;
    EXPECT_TRUE(param.useFogOfWar);
    EXPECT_EQ(param.resourcesAmount, 12);
    // The file's percentages win over the climate's presets.
    EXPECT_EQ(param.worldClimat(), c.climate);
    EXPECT_EQ(param.plainPercent, 21);
    EXPECT_EQ(param.tundraPercent, 8);
    EXPECT_EQ(param.desertPercent, 9);
    EXPECT_EQ(param.resourceRarity.at(ResourceTypeEnum::Gold), 20);
    EXPECT_EQ(param.worldWidth, 8);
    EXPECT_EQ(param.worldHeight, 8);
  }
}

TEST_F(net, PartyFromSavedGameRefusesABrokenFile) {
  const std::filesystem::path folder = std::filesystem::path(VARDO_FIXTURES_DIR) / "net";
  // A missing file has to raise some exception, of whatever type; a file that opens but ends too
  // early has to raise FormatError.
  EXPECT_ANY_THROW(nu::GetPartyFromSavedGame(folder / "missing.vdxn"));
  // Cut in the middle of the second player.
  EXPECT_THROW(nu::GetPartyFromSavedGame(folder / "SavedGame-truncated.vdxn"), FormatError);
}

TEST_F(net, WorldServerIconBecomesASprite) {
  tarnwick::shared::net::WorldServer server;
  server.LoadIcon();
  EXPECT_FALSE(server.sprite);  // no icon bytes

  // Bytes that do not decode as an image leave the sprite empty and throw nothing, so users of the
  // icon must check the sprite before they draw it.
  server.icon = {0x01, 0x02, 0x03};
  server.LoadIcon();
  EXPECT_FALSE(server.sprite);  // not an image

  // 2 x 2: red, green on the top row; blue, white below.
  server.icon = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
                 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72,
                 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
                 0xcf, 0xc0, 0xf0, 0x1f, 0x0c, 0x81, 0x34, 0x18, 0x00, 0x00, 0x49, 0xc8, 0x09, 0xf7, 0xf9,
                 0xab, 0xb6, 0x0d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  server.LoadIcon();
  ASSERT_TRUE(server.sprite);
  const auto& texture = *server.sprite->texture;
  EXPECT_EQ(texture.width(), 2);
  EXPECT_EQ(texture.height(), 2);
  EXPECT_EQ(server.sprite->width, 2.0f);
  EXPECT_EQ(server.sprite->pivotX, 0.5f);
  // Textures count rows from the bottom.
  EXPECT_EQ(texture.GetPixel32(0, 0), (tarnwick::engine::Color32{0, 0, 255, 255}));
  // Column 1 of row 1 is the top right pixel, green. With rows counted from the top it would be
  // white, and the pixel at 0, 0 would be red instead of blue.
  EXPECT_EQ(texture.GetPixel32(1, 1), (tarnwick::engine::Color32{0, 255, 0, 255}));
}
