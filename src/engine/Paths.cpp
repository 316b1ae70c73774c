#include "engine/Paths.h"

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/Log.h"

namespace tarnwick::engine {
namespace fs = std::filesystem;

namespace {

const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// A resource path is relative and stays inside the resources folder.
std::optional<fs::path> SafeRelative(std::string_view path) {
  fs::path relative{std::string(path)};
  if (path.empty() || relative.is_absolute() || relative.has_root_name()) return std::nullopt;
  for (const auto& part : relative)
    if (part == "..") return std::nullopt;
  return relative;
}

fs::path ExecutableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path(ec) : exe.parent_path();
}

}  // namespace

fs::path DataFolder() {
  fs::path folder;
  if (const char* dir = Env("VARDO_DATA_DIR"))
    folder = dir;
  else if (const char* xdg = Env("XDG_DATA_HOME"))
    folder = fs::path(xdg) / "vardo";
  else if (const char* home = Env("HOME"))
    folder = fs::path(home) / ".local" / "share" / "vardo";
  else
    folder = fs::temp_directory_path() / "vardo";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) Log::Error("Cannot create the data folder " + folder.string() + ": " + ec.message());
  return folder;
}

fs::path ResourcesFolder() {
  if (const char* dir = Env("VARDO_RESOURCES")) return dir;
  fs::path base = ExecutableFolder();
  std::error_code ec;
  // Installed (cmake --install): PREFIX/bin/vardo reads PREFIX/share/vardo.
  if (const fs::path installed = base.parent_path() / "share" / "vardo";
      fs::is_directory(installed / "Tables", ec))
    return installed;
  // Beside the program; in a build tree (build/apps/vardo/, where the build folder links to the
  // source's data/ wherever it is): up to three levels up.
  for (int up = 0; up <= 3; ++up) {
    if (fs::is_directory(base / "data", ec)) return base / "data";
    if (!base.has_parent_path() || base.parent_path() == base) break;
    base = base.parent_path();
  }
  return ExecutableFolder() / "data";
}

std::optional<std::string> ReadTextFile(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

bool WriteFileAtomically(const fs::path& file, std::string_view contents, bool ownerOnly) {
  // Unique per process and call, so two writers never share a temporary file.
  static std::atomic<unsigned> counter{0};
  fs::path temp = file;
  temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    if (ownerOnly) {
      std::error_code ec;
      fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write, ec);
    }
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      fs::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, file, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return false;
  }
  return true;
}

std::optional<std::string> LoadTextResource(std::string_view path) {
  auto relative = SafeRelative(path);
  if (!relative) {
    Log::Error("Refused resource path " + std::string(path));
    return std::nullopt;
  }
  const fs::path base = ResourcesFolder() / *relative;
  for (const char* extension : {"", ".xml", ".txt", ".json"}) {
    fs::path candidate = base;
    candidate += extension;
    if (auto text = ReadTextFile(candidate)) return text;
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> LoadTextResources(std::string_view folder) {
  std::vector<std::pair<std::string, std::string>> files;
  auto relative = SafeRelative(folder);
  if (!relative) {
    Log::Error("Refused resource path " + std::string(folder));
    return files;
  }
  std::error_code ec;
  for (fs::directory_iterator it(ResourcesFolder() / *relative, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    if (auto text = ReadTextFile(it->path())) files.emplace_back(it->path().stem().string(), *text);
  }
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return files;
}

}  // namespace tarnwick::engine
