#include "engine/Paths.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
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

namespace {

constexpr std::string_view kTemporaryMark = ".tmp";
std::atomic<WriteStepHook> g_writeStepHook{nullptr};
// The temporary files this process is writing. A process of another run may have had
// our pid (a sandbox gives the game the same one every time), so our pid alone does
// not tell a live file from one left by a kill.
std::mutex g_liveMutex;
std::set<std::string> g_live;

// Keeps the file name (unique in this process) listed while its write lasts.
struct LiveTemporary {
  std::string name;
  explicit LiveTemporary(std::string n) : name(std::move(n)) {
    std::lock_guard lock(g_liveMutex);
    g_live.insert(name);
  }
  ~LiveTemporary() {
    std::lock_guard lock(g_liveMutex);
    g_live.erase(name);
  }
  LiveTemporary(const LiveTemporary&) = delete;
  LiveTemporary& operator=(const LiveTemporary&) = delete;
};

void Step(WriteStep step, const fs::path& temporary) {
  if (WriteStepHook hook = g_writeStepHook.load()) hook(step, temporary);
}

bool WriteAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t n = ::write(fd, contents.data(), contents.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    contents.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool Sync(int fd) {
  while (::fsync(fd) != 0)
    if (errno != EINTR) return false;
  return true;
}

// "<name>.tmp<pid>-<n>": the pid of the writer, or nothing when the name is no temporary one.
std::optional<long> TemporaryWriter(std::string_view name) {
  const size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string_view::npos || mark == 0) return std::nullopt;
  const std::string_view rest = name.substr(mark + kTemporaryMark.size());
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return std::nullopt;
  const auto digits = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)) || dash > 9) return std::nullopt;
  return std::stol(std::string(rest.substr(0, dash)));
}

}  // namespace

void SetWriteStepHook(WriteStepHook hook) { g_writeStepHook = hook; }

bool IsTemporaryFileName(std::string_view name) { return TemporaryWriter(name).has_value(); }

bool WriteFileAtomically(const fs::path& file, std::string_view contents, bool ownerOnly) {
  // Unique per process and call, so two writers never share a temporary file.
  static std::atomic<unsigned> counter{0};
  fs::path temp;
  std::optional<LiveTemporary> live;
  int fd = -1;
  // A name taken by a file an earlier run with our pid left is passed over.
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = file;
    temp += std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    live.emplace(temp.filename().string());
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  const auto fail = [&](int fd, const char* what) {
    const std::string reason = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    Log::Warning("Cannot " + std::string(what) + " " + file.string() + ": " + reason);
    return false;
  };
  if (fd < 0) {
    Log::Warning("Cannot write " + file.string() + ": " + std::strerror(errno));
    return false;
  }
  Step(WriteStep::Created, temp);
  if (!WriteAll(fd, contents)) return fail(fd, "write");
  Step(WriteStep::Written, temp);
  // On disk before the rename: a power loss must not leave the new name on an empty file.
  if (!Sync(fd)) return fail(fd, "flush");
  Step(WriteStep::Flushed, temp);
  if (::close(fd) != 0) return fail(-1, "write");
  if (::rename(temp.c_str(), file.c_str()) != 0) return fail(-1, "replace");
  Step(WriteStep::Renamed, temp);
  // The rename itself lasts only once the folder is on disk.
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || !Sync(dir))
    Log::Warning("Cannot flush the folder of " + file.string() + ": " + std::strerror(errno));
  if (dir >= 0) ::close(dir);
  Step(WriteStep::FolderFlushed, temp);
  return true;
}

int RemoveStaleTemporaryFiles(const fs::path& folder) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto writer = TemporaryWriter(it->path().filename().string());
    if (!writer || !it->is_regular_file(ec)) continue;
    std::error_code gone;
    if (*writer == ::getpid()) {
      // Ours only while we write it; otherwise a run before us with the same pid left it.
      std::lock_guard lock(g_liveMutex);
      if (!g_live.count(it->path().filename().string()) && fs::remove(it->path(), gone)) ++removed;
      continue;
    }
    // A writer still running may be about to rename its file.
    if (*writer > 0 && (::kill(static_cast<pid_t>(*writer), 0) == 0 || errno == EPERM)) continue;
    if (fs::remove(it->path(), gone)) ++removed;
  }
  if (removed) Log::Info("Removed " + std::to_string(removed) + " unfinished file(s) in " + folder.string());
  return removed;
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
