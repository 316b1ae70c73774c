/*
 * Turns listings from the cloud account and the online service into rows for the lists of games
 * and maps. Each row builder sorts its own copy by name, then makes one SaveGameInfo per entry and
 * marks the place it came from. A cloud row keeps the remote path in its path field, an online row
 * keeps the service's id there as decimal text, and OnlineId turns that text back into a number.
 */
#include "ui/RemotePlaces.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tarnwick::shared::ui {

using game::FilePlaceEnum;
using game::SaveGameInfo;

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // The character goes in as unsigned char because std::tolower is undefined for negative values,
  // which the bytes of accented letters can be.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Names as a reader orders them: letters without regard to case, then the exact text.
bool NameBefore(const std::string& a, const std::string& b) {
  const std::string la = Lower(a), lb = Lower(b);
  // The second comparison settles names that differ only by case: "Alpha" comes before "alpha",
  // since 'A' is 65 and 'a' is 97.
  return la != lb ? la < lb : a < b;
}

bool KeptFile(const CloudEntry& entry, std::string_view extension) {
  const std::string path = Lower(entry.pathLower);
  const auto dot = path.rfind('.');
  // Only the text after the last dot counts: "/maps/isles.v2.txt" is tested as "txt". A path that
  // is nothing but ".txt" has its dot at 0 and is refused.
  return dot != std::string::npos && dot > 0 && path.substr(dot + 1) == extension;
}

}  // namespace

std::vector<std::shared_ptr<SaveGameInfo>> CloudRows(const std::vector<CloudEntry>& entries,
                                                     std::string_view extension) {
  std::vector<CloudEntry> sorted = entries;
  std::stable_sort(sorted.begin(), sorted.end(), [](const CloudEntry& a, const CloudEntry& b) {
    const bool af = a.tag == "folder", bf = b.tag == "folder";
    // When just one of the two is a folder, that one goes first; names decide only within the same
    // group.
    if (af != bf) return af;
    return NameBefore(a.name, b.name);
  });
  std::vector<std::shared_ptr<SaveGameInfo>> rows;
  for (const CloudEntry& entry : sorted) {
    if (entry.tag == "file" && !KeptFile(entry, extension)) continue;
    auto info = std::make_shared<SaveGameInfo>(entry.name, entry.name);
    info->path = entry.pathLower;
    info->filePlace = FilePlaceEnum::DropBox;
    info->isFolder = entry.tag == "folder";
    rows.push_back(std::move(info));
  }
  return rows;
}

std::vector<std::shared_ptr<SaveGameInfo>> OnlineRows(std::vector<OnlineSavedGame> games) {
  // The vector was taken by value, so sorting leaves the caller's order alone.
  std::stable_sort(games.begin(), games.end(),
                   [](const OnlineSavedGame& a, const OnlineSavedGame& b) { return NameBefore(a.name, b.name); });
  std::vector<std::shared_ptr<SaveGameInfo>> rows;
  for (const OnlineSavedGame& g : games) {
    auto info = std::make_shared<SaveGameInfo>(g.name, g.name);
    info->path = std::to_string(g.id);
    info->filePlace = FilePlaceEnum::Tarnwick;
    rows.push_back(std::move(info));
  }
  return rows;
}

std::vector<std::shared_ptr<SaveGameInfo>> OnlineMapRows(std::vector<OnlineMap> maps) {
  std::stable_sort(maps.begin(), maps.end(),
                   [](const OnlineMap& a, const OnlineMap& b) { return NameBefore(a.name, b.name); });
  std::vector<std::shared_ptr<SaveGameInfo>> rows;
  for (const OnlineMap& m : maps) {
    static constexpr const char* kVisibility[] = {"Private", "Shared", "Free"};
    // Visibility 2 reads index 1, "Shared". A value outside 1 to 3 is written as its number, so 0
    // gives "Isles(0)".
    const std::string visibility =
        m.visibility >= 1 && m.visibility <= 3 ? kVisibility[m.visibility - 1] : std::to_string(m.visibility);
    auto info = std::make_shared<SaveGameInfo>(m.name, m.name + "(" + visibility + ")");
    info->path = std::to_string(m.id);
    info->filePlace = FilePlaceEnum::Tarnwick;
    rows.push_back(std::move(info));
  }
  return rows;
}

std::string PlaceButtonText(bool offered, std::string_view name) {
  return offered ? std::string(name) : std::string("Not connected");
}

std::optional<int32_t> OnlineId(const SaveGameInfo& info) {
  int32_t id = 0;
  const char* end = info.path.data() + info.path.size();
  const auto [at, ec] = std::from_chars(info.path.data(), end, id);
  // The whole text must be the number: "42" gives 42, while "42x" stops before the end and gives
  // none. A number too large for int32_t sets ec.
  if (ec != std::errc() || at != end || info.path.empty()) return std::nullopt;
  return id;
}

}  // namespace tarnwick::shared::ui
