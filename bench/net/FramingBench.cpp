/*
 * Times the reassembly of framed messages from fixed-size reads, and the sanitizing of a UTF-8
 * text. Both inputs are built before the timed loop, and throughput is reported in bytes of that
 * input.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "net/Framing.h"

using namespace tarnwick::shared::net;

// A stream of messages of the given size, cut into reads of the transport's size.
static void BM_FramingThroughput(benchmark::State& state) {
  const auto messageSize = static_cast<std::size_t>(state.range(0));
  std::string stream;
  while (stream.size() < 4u * 1024u * 1024u) stream += EncodeFrame(std::string(messageSize, 'x'));
  std::vector<std::string> out;
  for (auto _ : state) {
    FrameAssembler assembler;
    // Cuts fall without regard to frame borders, so one assembler must see the whole stream in
    // order. The last read may be shorter, as substr stops at the end.
    for (std::size_t at = 0; at < stream.size(); at += kReadSize) {
      out.clear();
      assembler.Feed(std::string_view(stream).substr(at, kReadSize), out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_FramingThroughput)->Arg(64)->Arg(1024)->Arg(64 * 1024)->Arg(1024 * 1024);

// The text mixes ASCII with two-byte and three-byte sequences.
static void BM_SanitizeUtf8(benchmark::State& state) {
  std::string text;
  while (text.size() < 1024 * 1024) text += "<Name><![CDATA[Caf\xC3\xA9 \xE2\x82\xAC]]></Name>";
  for (auto _ : state) benchmark::DoNotOptimize(SanitizeUtf8(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SanitizeUtf8);
