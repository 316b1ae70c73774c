#include "app/CommandLine.h"

#include <charconv>
#include <functional>
#include <string_view>

namespace tarnwick::vardo::app {
namespace {

// The modes an option belongs to; Help and Version take any option that parses.
enum ModeBit : unsigned { kWindow = 1u << 0, kHeadlessNewWorld = 1u << 1, kAnyMode = ~0u };

unsigned BitOf(Mode mode) {
  switch (mode) {
    case Mode::Window:
      return kWindow;
    case Mode::HeadlessNewWorld:
      return kHeadlessNewWorld;
    case Mode::Help:
    case Mode::Version:
      break;
  }
  return kAnyMode;
}

// What the flags seen so far ask for, before the mode is settled.
struct Reading {
  Options options;
  bool help = false, version = false, headless = false, newWorld = false;
};

template <class T>
bool ReadNumber(std::string_view text, T low, T high, T& out) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  out = value;
  return true;
}

// An empty string when the value is taken, else why not.
using Apply = std::function<std::string(Reading&, std::string_view value)>;

Apply IslandCount(std::optional<int> WorldOptions::*count) {
  return [count](Reading& r, std::string_view value) -> std::string {
    int n = 0;
    if (!ReadNumber(value, 0, 10000, n)) return "bad island count " + std::string(value) + " (0 to 10000)";
    r.options.world.*count = n;
    return {};
  };
}

Apply Flag(bool Reading::*flag) {
  return [flag](Reading& r, std::string_view) -> std::string {
    r.*flag = true;
    return {};
  };
}

struct OptionSpec {
  std::string_view name;
  std::string_view value;  // the value's name in the usage; empty for a flag
  unsigned modes;
  Apply apply;
};

const std::vector<OptionSpec>& Table() {
  static const std::vector<OptionSpec> table = {
      {"--help", "", kAnyMode, Flag(&Reading::help)},
      {"--version", "", kAnyMode, Flag(&Reading::version)},
      {"--headless", "", kHeadlessNewWorld, Flag(&Reading::headless)},
      {"--new-world", "", kHeadlessNewWorld, Flag(&Reading::newWorld)},
      {"--size", "8|12|16", kWindow | kHeadlessNewWorld,
       [](Reading& r, std::string_view value) -> std::string {
         int n = 0;
         if (!ReadNumber(value, 8, 16, n) || (n != 8 && n != 12 && n != 16))
           return "a world is 8, 12 or 16 cells a side, not " + std::string(value);
         r.options.world.cells = n;
         return {};
       }},
      {"--seed", "S", kWindow | kHeadlessNewWorld,
       [](Reading& r, std::string_view value) -> std::string {
         uint32_t seed = 0;
         if (!ReadNumber<uint32_t>(value, 0u, 0xffffffffu, seed)) return "bad seed " + std::string(value);
         r.options.world.seed = seed;
         return {};
       }},
      {"--extra-large", "N", kWindow | kHeadlessNewWorld, IslandCount(&WorldOptions::extraLarge)},
      {"--large", "N", kWindow | kHeadlessNewWorld, IslandCount(&WorldOptions::large)},
      {"--medium", "N", kWindow | kHeadlessNewWorld, IslandCount(&WorldOptions::medium)},
      {"--small", "N", kWindow | kHeadlessNewWorld, IslandCount(&WorldOptions::small)},
      {"--random-biome", "", kHeadlessNewWorld,
       [](Reading& r, std::string_view) -> std::string {
         r.options.world.randomBiome = true;
         return {};
       }},
      {"--screenshot", "FILE.png", kWindow,
       [](Reading& r, std::string_view value) -> std::string {
         if (value.empty()) return "--screenshot needs a file name";
         r.options.screenshot = std::filesystem::path(value);
         return {};
       }},
  };
  return table;
}

const OptionSpec* Find(std::string_view name) {
  for (const OptionSpec& spec : Table())
    if (spec.name == name) return &spec;
  return nullptr;
}

std::string_view NameOf(Mode mode) {
  return mode == Mode::HeadlessNewWorld ? "--headless --new-world" : "the game window";
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  Reading reading;
  std::vector<const OptionSpec*> seen;
  for (size_t i = 0; i < args.size(); ++i) {
    const OptionSpec* spec = Find(args[i]);
    if (!spec) return {std::nullopt, "unknown option " + args[i]};
    std::string_view value;
    if (!spec->value.empty()) {
      if (i + 1 >= args.size()) return {std::nullopt, args[i] + " needs a value"};
      value = args[++i];
    }
    if (std::string error = spec->apply(reading, value); !error.empty()) return {std::nullopt, error};
    seen.push_back(spec);
  }

  Options& options = reading.options;
  if (reading.help)
    options.mode = Mode::Help;
  else if (reading.version)
    options.mode = Mode::Version;
  else if (reading.headless && reading.newWorld)
    options.mode = Mode::HeadlessNewWorld;
  else if (reading.headless)
    return {std::nullopt, "--headless needs --new-world"};
  else if (reading.newWorld)
    return {std::nullopt, "--new-world needs --headless"};
  else
    options.mode = Mode::Window;
  for (const OptionSpec* spec : seen)
    if (!(spec->modes & BitOf(options.mode)))
      return {std::nullopt,
              std::string(spec->name) + " is not an option of " + std::string(NameOf(options.mode))};
  return {options, {}};
}

const std::string& Usage() {
  static const std::string text =
      "usage: vardo [--size 8|12|16] [--seed S] [--extra-large N] [--large N] [--medium N] [--small N]\n"
      "             [--screenshot FILE.png]\n"
      "       vardo --headless --new-world [world options] [--random-biome]\n"
      "                                      generate a world and print its summary\n"
      "       vardo --version\n";
  return text;
}

}  // namespace tarnwick::vardo::app
