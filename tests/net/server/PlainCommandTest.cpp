#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "ServerHarness.h"
#include "net/RecordShape.h"
#include "net/XmlText.h"
#include "net/server/PlainCommand.h"

namespace tarnwick::shared::net::testing {
namespace {

// What the full parser makes of a text the quick reading took: the same root, the same
// children as written, and at every element's path the same first element and text.
void ExpectAsTheParserReadsIt(const std::string& text, const PlainCommand& plain) {
  pugi::xml_document doc;
  ASSERT_TRUE(ParseMessage(text, doc)) << text;
  const pugi::xml_node root = doc.document_element();
  EXPECT_EQ(plain.Name(), root.name()) << text;
  EXPECT_FALSE(root.first_attribute()) << text;
  EXPECT_EQ("<" + std::string(plain.Name()) + ">" + std::string(plain.Children()) + "</" +
                std::string(plain.Name()) + ">",
            text);
  // Elements hold elements or text, never both; the root holds elements.
  std::function<void(const pugi::xml_node&, const std::string&)> visit = [&](const pugi::xml_node& node,
                                                                             const std::string& path) {
    const bool holdsElements = node == root || node.find_child([](const pugi::xml_node& n) {
      return n.type() == pugi::node_element;
    });
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      EXPECT_EQ(child.type(), holdsElements ? pugi::node_element : pugi::node_pcdata) << text;
      if (child.type() != pugi::node_element) continue;
      const std::string at = path.empty() ? child.name() : path + "/" + child.name();
      std::string_view found;
      ASSERT_TRUE(plain.Find(at.c_str(), found)) << text << " at " << at;
      EXPECT_EQ(found, xml::Text(root.first_element_by_path(at.c_str()))) << text << " at " << at;
      visit(child, at);
    }
  };
  visit(root, "");
  std::string_view none;
  EXPECT_FALSE(plain.Find("Missing", none));
}

// The seed with one byte taken out, put in or changed, at every place, and the seed itself.
template <std::size_t N>
std::vector<std::string> OneByteVariants(const std::string& seed, const char (&bytes)[N]) {
  std::vector<std::string> variants{seed};
  for (std::size_t at = 0; at <= seed.size(); ++at) {
    if (at < seed.size()) variants.push_back(seed.substr(0, at) + seed.substr(at + 1));
    for (const char c : bytes) {
      variants.push_back(seed.substr(0, at) + c + seed.substr(at));
      if (at < seed.size()) variants.push_back(seed.substr(0, at) + c + seed.substr(at + 1));
    }
  }
  return variants;
}

TEST_F(net, PlainCommandReadsWhatTheParserReads) {
  const std::string taken[] = {
      "<C10><Id>4</Id><Owner>2</Owner><List><Point>1;2</Point><Point>2;2</Point></List></C10>",
      "<C10></C10>",
      "<C12>\n  <Unit><Id> 4 </Id><Name>a > b ]]></Name><Flag/></Unit>\r\n</C12>",
      "<C29><FromUnit><Id>4</Id></FromUnit><FromUnit><Id>5</Id><Owner>3</Owner></FromUnit></C29>",
      "<C30><Player><Id>  </Id><Gold>120</Gold></Player><x.y-z_:1>h\xC3\xA9</x.y-z_:1></C30>",
  };
  PlainCommand plain;
  for (const std::string& text : taken) {
    ASSERT_TRUE(plain.Read(text)) << text;
    ExpectAsTheParserReadsIt(text, plain);
  }
  // The second FromUnit is the first to hold an Owner, as the parser's search finds it.
  ASSERT_TRUE(plain.Read(taken[3]));
  std::string_view owner;
  ASSERT_TRUE(plain.Find("FromUnit/Owner", owner));
  EXPECT_EQ(owner, "3");
}

TEST_F(net, PlainCommandLeavesEverythingElseToTheParser) {
  const std::string left[] = {
      "<C12 Junk=\"1\"><Unit/></C12>",              // attributes
      "<C12><Unit Id='1'/></C12>",                  //
      "<C12 ><Unit/></C12>",                        // white space in a tag
      "<C12><Unit/ ></C12>",                        //
      "<C12><Unit></Unit ></C12>",                  //
      "<C12/>",                                     // an empty root
      " <C12><Unit/></C12>",                        // something around the root
      "<C12><Unit/></C12> ",                        //
      "<C12><Unit/></C12><C12/>",                   //
      "<?xml version=\"1.0\"?><C12><Unit/></C12>",  //
      "<C12><!-- a note --><Unit/></C12>",          // comments, CDATA, references
      "<C12><Name><![CDATA[a]]></Name></C12>",      //
      "<C12><Name>Tar &amp; wick</Name></C12>",     //
      "<C12>stray<Unit/></C12>",                    // text beside elements
      "<C12><Unit/>stray</C12>",                    //
      "<C12><Unit><Id>1</Id>4</Unit></C12>",        //
      "<C12><Unit></C12></Unit>",                   // not well formed
      "<C12><Unit></Units></C12>",                  //
      "<C12><Unit></Uni></C12>",                    //
      "<C12><Unit></Unix></C12>",                   //
      "<C12><Unit>",                                //
      "<C12><1/></C12>",                            //
      "<C12><Na\xC3\xAFve/></C12>",                 // names beyond ASCII
      "<C12>< Unit/></C12>",                        //
      "",
  };
  PlainCommand plain;
  for (const std::string& text : left) EXPECT_FALSE(plain.Read(text)) << text;
  std::string deep;
  for (int i = 0; i < 100; ++i) deep += "<A>";
  for (int i = 0; i < 100; ++i) deep += "</A>";
  EXPECT_FALSE(plain.Read("<C12>" + deep + "</C12>"));
}

// Whatever a byte more, less or changed does to a command, the quick reading takes it only
// when the parser reads it the same.
TEST_F(net, PlainCommandNeverTakesWhatTheParserReadsOtherwise) {
  const std::string seeds[] = {
      "<C10><Id>4</Id><Owner>2</Owner><List><Point>1;2</Point></List></C10>",
      "<C29><FromUnit><Owner>2</Owner><X/></FromUnit></C29>",
  };
  const char inserts[] = {'<', '>', '/', '&', ' ', '\n', 'A', '1', '!', '?', '"', '='};
  PlainCommand plain;
  long taken = 0;
  for (const std::string& seed : seeds) {
    for (const std::string& text : OneByteVariants(seed, inserts)) {
      if (!plain.Read(text)) continue;
      ++taken;
      ExpectAsTheParserReadsIt(text, plain);
    }
  }
  EXPECT_GT(taken, 0);
}

// The reading checks the record shape in its own pass: it finds what the check of the parser's
// document finds, for every variant of sound and misshapen commands it takes.
TEST_F(net, PlainCommandFindsTheShapeFaultsOfTheParsedDocument) {
  const std::string seeds[] = {
      "<C10><Id>4</Id><Owner>2</Owner><List><Point>1;2</Point><Point>1;3</Point></List></C10>",
      "<C10><Id>4</Id><Owner>2</Owner><Owner>3</Owner></C10>",
      "<C12><Unit><Id>4</Id><Owner>2</Owner></Unit></C12>",
      "<C12></C12>",
      "<C15><City><Trades><Trade/><Trade/></Trades><Id>1</Id><Id>1</Id></City></C15>",
      // A root without a rule holds anything, even what reads like a command of its own.
      "<C04><A/><C10><Id/><Id/></C10></C04>",
  };
  const char inserts[] = {'<', '>', '/', 'd', 'I', 'C', 'U'};
  PlainCommand plain;
  long faults = 0, sound = 0;
  for (const std::string& seed : seeds) {
    for (const std::string& text : OneByteVariants(seed, inserts)) {
      if (!plain.Read(text)) continue;
      pugi::xml_document doc;
      ASSERT_TRUE(ParseMessage(text, doc)) << text;
      EXPECT_EQ(plain.Fault(), RecordFault(doc.document_element())) << text;
      ++(plain.Fault().empty() ? sound : faults);
    }
  }
  EXPECT_GT(faults, 50);
  EXPECT_GT(sound, 50);
}

// A read's messages written alike are read as the first was, each with its own texts.
TEST_F(net, PlainCommandReadsMessagesWrittenAlike) {
  const auto move = [](const std::string& id, const std::string& point) {
    return "<C10><Id>" + id + "</Id><Owner>2</Owner><List><Point>" + point + "</Point></List></C10>";
  };
  PlainCommand plain;
  for (const std::string& text : {move("4", "1;2"), move("123456", " "), move("", "7;7"), move("\xC3\xA9", "a>b")}) {
    ASSERT_TRUE(plain.Read(text)) << text;
    ExpectAsTheParserReadsIt(text, plain);
    EXPECT_TRUE(plain.Fault().empty()) << text;
  }
  // Alike but for what only the full reading refuses.
  for (const std::string& text : {move("&amp;", "1"), move("4", "1") + " ", move("<X/>", "1")})
    EXPECT_EQ(plain.Read(text), text == move("<X/>", "1")) << text;
  ASSERT_TRUE(plain.Read(move("<X/>", "1")));
  EXPECT_FALSE(plain.Read("<C10><Id><X/>4</Id><Owner>2</Owner><List><Point>1</Point></List></C10>"));
}

// Messages written like one of a few read before, in any order: each is read with its own
// texts and places, and a layout read again keeps its value; one read long ago is read anew.
TEST_F(net, PlainCommandReadsMessagesWrittenLikeEarlierOnes) {
  const auto move = [](int id, int points) {
    std::string list;
    for (int k = 0; k < points; ++k) list += "<Point>" + std::to_string(k) + ";" + std::to_string(id) + "</Point>";
    return "<C10><Id>" + std::to_string(id) + "</Id><Owner>2</Owner><List>" + list + "</List></C10>";
  };
  const std::string unit = "<C16><Unit><Id>5</Id><Owner>3</Owner></Unit></C16>";
  PlainCommand plain;
  std::map<std::string, std::uint64_t> layouts;  // by what sets the tags: the points, or the unit
  const auto read = [&](const std::string& text, const std::string& kind) {
    ASSERT_TRUE(plain.Read(text)) << text;
    ExpectAsTheParserReadsIt(text, plain);
    EXPECT_TRUE(plain.Fault().empty()) << text;
    const auto [at, added] = layouts.emplace(kind, plain.Layout());
    if (!added) {
      EXPECT_EQ(at->second, plain.Layout()) << text;
    }
  };
  for (int id = 0; id < 40; ++id) {
    read(move(id, id % 5), "points " + std::to_string(id % 5));
    if (id % 7 == 0) read(unit, "unit");
  }
  EXPECT_EQ(layouts.size(), 6u);
  std::set<std::uint64_t> distinct;
  for (const auto& [kind, layout] : layouts) distinct.insert(layout);
  EXPECT_EQ(distinct.size(), layouts.size());
  // More layouts than are kept: the first ones are read in full again, as new ones.
  for (int points = 5; points < 20; ++points) read(move(points, points), "points " + std::to_string(points));
  // The reading points into its text, which must outlive it.
  const std::string again = move(1, 1);
  ASSERT_TRUE(plain.Read(again));
  ExpectAsTheParserReadsIt(again, plain);
  EXPECT_NE(plain.Layout(), layouts["points 1"]);
  // One that reads as none of them and is no plain markup tells nothing of the others.
  EXPECT_FALSE(plain.Read("<C10><Id>1</Id><Owner a=\"1\">2</Owner><List></List></C10>"));
  const std::string after = move(2, 1);
  ASSERT_TRUE(plain.Read(after));
  ExpectAsTheParserReadsIt(after, plain);
}

// Whichever reader takes a command, the others get the same bytes: the quick reading takes a
// command only without attributes on its root, which are never relayed, so a command and the
// same command with an attribute on its root must relay alike, through all their variants.
TEST_F(net, BothReadersRelayTheSameBytesForEveryCommand) {
  const std::string seeds[] = {
      "<C12>hello<Unit><Owner>2</Owner></Unit></C12>",                         // root text
      "<C10><Id>4</Id><Owner>2</Owner><List><Point>1;2</Point></List></C10>",  // plain markup
      "<C16 LastOwner=\"3\"><Unit><Id>4</Id><Owner>2</Owner></Unit></C16>",    // attributes
      "<C12><!-- a note --><Unit><Id>4</Id><Owner>2</Owner></Unit></C12>",     // a comment
      "<C13><City><Owner>2</Owner><Name><![CDATA[Tar & ]]]]><![CDATA[>wick]]></Name></City></C13>",  // CDATA
      "<C14><HexData><Name>a &amp; b &#233;</Name><Territory>7</Territory></HexData></C14>",  // entities
  };
  const char bytes[] = {'<', '>', '/', '&', ' ', '\n', 'A', '1', '!', '?', '"', '=', '[', ']', '-', ';',
                        'x', '\x8E'};
  Lobby game = MakeGame({{1}, {2}});
  const Conn& sender = game.guests[2];
  // What the other player and the sender get for a command.
  const auto relayed = [&](const std::string& text) {
    Say(sender, text);
    std::string out;
    for (const std::string& m : Take(game.creator)) out += "[" + m + "]";
    out += " back:";
    for (const std::string& m : Take(sender)) out += "[" + m + "]";
    return out;
  };
  // The command with an attribute on its root, where one can go.
  const auto withAttribute = [](const std::string& text) -> std::optional<std::string> {
    if (text.size() < 5 || (text[4] != '>' && text[4] != ' ' && text[4] != '/')) return std::nullopt;
    return text.substr(0, 4) + " x=\"1\"" + text.substr(4);
  };
  PlainCommand plain;
  long compared = 0, quick = 0;
  for (const std::string& seed : seeds) {
    const std::string code = seed.substr(1, 3);
    for (const std::string& text : OneByteVariants(seed, bytes)) {
      // Only the seed's own command: another one could end the game under the test.
      pugi::xml_document doc;
      if (!ParseMessage(text, doc) || doc.document_element().name() != code) continue;
      const auto other = withAttribute(text);
      if (!other) continue;
      quick += plain.Read(text);
      ++compared;
      EXPECT_EQ(relayed(text), relayed(*other)) << text;
    }
  }
  EXPECT_GT(quick, 100);
  EXPECT_GT(compared, 1000);
  // Text right under the root is no child element, whatever bytes it holds.
  const std::string unit = "<Unit><Owner>2</Owner></Unit>";
  for (const std::string& text : {"<C12>hello" + unit + "</C12>", "<C12>\x8E" + unit + "</C12>",
                                  "<C12 x=\"1\">hello" + unit + "</C12>"})
    EXPECT_EQ(relayed(text), "[<S12>" + unit + "</S12>] back:[<C12 Status=\"OK\"/>]") << text;
}

}  // namespace
}  // namespace tarnwick::shared::net::testing
