/*
 * Checks how a byte stream is cut into messages that each end with a zero byte, whatever the sizes
 * of the reads. Each chunk goes to Feed, which hands out the messages it completes and keeps the
 * unfinished rest for the next call. A message over the limit makes Feed return false, and the
 * assembler then stays failed. The last test covers the separate step that replaces invalid UTF-8.
 */
#include <gtest/gtest.h>

#include "NetFixture.h"

#include <string>
#include <vector>

#include "net/Framing.h"

using namespace std::string_literals;
using tarnwick::shared::net::EncodeFrame;
using tarnwick::shared::net::FrameAssembler;
using tarnwick::shared::net::SanitizeUtf8;

namespace {

// One stream and what should come of it. The delivered list has one entry per chunk, empty where a
// chunk completes nothing.
struct FramingCase {
  const char* name;
  // Counts the bytes of a message without its zero byte, so "abcd" passes a limit of 4.
  std::size_t limit;
  std::vector<std::string> chunks;
  // Messages handed out after each chunk.
  std::vector<std::vector<std::string>> delivered;
  // Feed must succeed for the earlier chunks in either case, so a failure that comes too soon is
  // caught as well.
  bool failsAtLastChunk;
};

}  // namespace

TEST_F(net, FramingAssemblesMessagesAcrossReads) {
  // The s suffix keeps the zero bytes inside the literals, where a plain literal would end at the
  // first one. In the case of "ab" then "cde", 5 pending bytes already exceed 4, so the failure
  // does not wait for the end of the message.
  const std::vector<FramingCase> cases = {
      {"two back to back in one read", 100, {"<A/>\0<B/>\0"s}, {{"<A/>", "<B/>"}}, false},
      {"whole message and half of the next", 100, {"one\0tw"s, "o\0"s}, {{"one"}, {"two"}}, false},
      {"one message over three reads", 100, {"ab"s, "cd"s, "ef\0"s}, {{}, {}, {"abcdef"}}, false},
      {"lone zero byte", 100, {"\0"s}, {{""}}, false},
      {"two zero bytes in a row", 100, {"x\0\0"s}, {{"x", ""}}, false},
      {"zero byte at the start of a read ends the pending message",
       100,
       {"abc"s, "\0d\0"s},
       {{}, {"abc", "d"}},
       false},
      {"a message of exactly the limit", 4, {"abcd\0"s}, {{"abcd"}}, false},
      {"over the limit in one read", 4, {"abcde\0"s}, {{}}, true},
      {"over the limit before its zero byte arrives", 4, {"ab"s, "cde"s}, {{}, {}}, true},
      {"messages before the oversized one still arrive", 4, {"ok\0toolong"s}, {{"ok"}}, true},
  };
  for (const FramingCase& c : cases) {
    SCOPED_TRACE(c.name);
    FrameAssembler assembler(c.limit);
    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
      std::vector<std::string> out;
      const bool ok = assembler.Feed(c.chunks[i], out);
      // Checked even when Feed fails, because messages completed before the oversized one are
      // still delivered.
      EXPECT_EQ(out, c.delivered[i]) << "after chunk " << i;
      const bool last = i + 1 == c.chunks.size();
      EXPECT_EQ(ok, !(last && c.failsAtLastChunk)) << "after chunk " << i;
    }
  }
}

TEST_F(net, FramingRefusesInputAfterOverflow) {
  FrameAssembler assembler(3);
  std::vector<std::string> out;
  EXPECT_FALSE(assembler.Feed("abcd", out));
  EXPECT_TRUE(assembler.Failed());
  // This message would fit the limit of 3, but the place where the next message starts is lost
  // after an overflow.
  EXPECT_FALSE(assembler.Feed("a\0"s, out));
  EXPECT_TRUE(out.empty());
}

TEST_F(net, FramingEveryByteSplitGivesTheSameMessages) {
  // A stream cut at every possible pair of points must give the same messages.
  const std::string stream =
      EncodeFrame("<C06 Version=\"1.20\" />") + EncodeFrame("") + EncodeFrame("h\xC3\xA9llo");
  const std::vector<std::string> expected = {"<C06 Version=\"1.20\" />", "", "h\xC3\xA9llo"};
  // Both cuts run from 0 to the full length, so empty chunks occur at the start, in the middle and
  // at the end. Some cuts also fall between the two bytes of the accented letter, which must come
  // out whole.
  for (std::size_t a = 0; a <= stream.size(); ++a) {
    for (std::size_t b = a; b <= stream.size(); ++b) {
      FrameAssembler assembler;
      std::vector<std::string> out;
      ASSERT_TRUE(assembler.Feed(std::string_view(stream).substr(0, a), out));
      ASSERT_TRUE(assembler.Feed(std::string_view(stream).substr(a, b - a), out));
      ASSERT_TRUE(assembler.Feed(std::string_view(stream).substr(b), out));
      ASSERT_EQ(out, expected) << a << "," << b;
      EXPECT_EQ(assembler.PendingSize(), 0u);

      // Without copies: each chunk's views are taken before the next chunk comes.
      FrameAssembler viewer;
      std::vector<std::string> seen;
      for (const std::string_view chunk :
           {std::string_view(stream).substr(0, a), std::string_view(stream).substr(a, b - a),
            std::string_view(stream).substr(b)}) {
        std::vector<std::string_view> views;
        ASSERT_TRUE(viewer.Feed(chunk, views));
        // Copies the views into strings of their own, since they need not stay valid once the next
        // chunk is fed.
        seen.insert(seen.end(), views.begin(), views.end());
      }
      ASSERT_EQ(seen, expected) << a << "," << b;
    }
  }
}

// Each byte of a bad sequence gets a replacement character of its own: the cut E2 82 gives two and
// the surrogate ED A0 80 gives three. The literal after FF is split because the b would otherwise
// be read as part of the hex escape.
TEST_F(net, FramingDecodesBadUtf8WithReplacementCharacters) {
  const std::string replacement = "\xEF\xBF\xBD";
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain <Text/>", "plain <Text/>"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a" + replacement + "b"},
      {"cut \xE2\x82", "cut " + replacement + replacement},
      {"\xED\xA0\x80", replacement + replacement + replacement},  // a surrogate
      {"\xC0\xAF", replacement + replacement},                    // overlong
  };
  for (const auto& c : cases) EXPECT_EQ(SanitizeUtf8(c.in), c.out) << c.in;
}
