// The cloud storage client against the stand-in: linking, listing, upload, download, delete, and
// the local paths it refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DropBoxStandIn.h"
#include "engine/PlayerPrefs.h"
#include "model/Global.h"
#include "online/DropBoxClient.h"
#include "online/OnlineSettings.h"
#include "online/WebAPI.h"

namespace {

namespace fs = std::filesystem;
using namespace tarnwick::shared::net::dropbox;
using tarnwick::engine::PlayerPrefs;
using tarnwick::vardo::Global;
using tarnwick::vardo::OnlineSettings;

// Reads in binary, so the tests compare exact bytes. A file that can't be opened gives an empty
// string, not an error.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
// The temporary stream closes at the end of the statement, so the text is written out before the
// next line runs. An existing file is replaced. The parent folder must exist, since a failed open
// goes unreported.
void WriteAll(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// What an operation reported: which callback ran, how often, and with what.
struct Outcome {
  int successes = 0;
  int failures = 0;
  std::optional<std::string> error;
  // The returned callback points at this Outcome, which must therefore stay at the same address
  // until the operation has reported. The tests read the counts right after each call, so they
  // rely on the callback having run by then.
  auto Failure() {
    return [this](const std::optional<std::string>& e) {
      ++failures;
      error = e;
    };
  }
  // Holds for a single report of either kind; one success plus one failure makes 2 and fails. The
  // counts add up over calls, so this tells something only of an Outcome used for one operation.
  bool Once() const { return successes + failures == 1; }
};

// A data folder, stored entries and a linked-to-nothing client of their own, against a fresh stand-in.
struct DropBoxScope {
  // The client, its settings and the stored entries are static state shared by all tests in the
  // process, so each is set anew here. The order matters: InitPaths comes before the exchange
  // folder is read from Global, and the entries file is switched before Init, which takes up a
  // token stored there.
  DropBoxScope() {
    // The process id keeps test programs running side by side apart, and the test name does the
    // same for tests within one program.
    dir = fs::temp_directory_path() / ("vardo-dropbox-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    Global::InitPaths(dir);
    fs::create_directories(Global::savedGameTempDropBoxFolder);
    exchange = Global::savedGameTempDropBoxFolder;
    PlayerPrefs::UseFile(dir / "PlayerPrefs.json");
    store.Start();
    PointAt(store.Url());
    DropBoxClient::token.clear();
    DropBoxClient::Init(store.appKey, store.appSecret);
  }
  // Undoes the static state so that the next test does not inherit it. openBrowser may hold a
  // lambda that refers to a test's local variables, so it must not outlive that test.
  ~DropBoxScope() {
    store.Stop();
    DropBoxClient::token.clear();
    DropBoxClient::openBrowser = nullptr;
    OnlineSettings::Use({});
    fs::remove_all(dir);
  }
  static void PointAt(const std::string& url) {
    OnlineSettings settings = OnlineSettings::Current();
    settings.dropBoxApiHost = settings.dropBoxContentHost = settings.dropBoxWebHost = url;
    OnlineSettings::Use(settings);
  }
  void Link() {
    store.tokens.insert("linked-token");
    DropBoxClient::token = "linked-token";
  }
  // `stored` is written on success alone; after a failure it keeps what it held before.
  Outcome Upload(const fs::path& local, const std::string& remote, Metadata* stored = nullptr) {
    Outcome o;
    DropBoxClient::Upload(
        local.string(), remote,
        [&](const Metadata& m) {
          ++o.successes;
          if (stored) *stored = m;
        },
        o.Failure());
    return o;
  }
  Outcome Download(const std::string& remote, const fs::path& local) {
    Outcome o;
    DropBoxClient::Download(
        remote, local.string(), false, [&](const std::string&) { ++o.successes; }, o.Failure());
    return o;
  }
  // The outcome comes in by reference because the listing is the return value. A failed call
  // returns an empty listing, so `o` is what tells a failure from an empty folder.
  ListFolderResult List(const std::string& path, Outcome& o) {
    ListFolderResult listed;
    DropBoxClient::ListFolder(
        path, false, false, false,
        [&](const ListFolderResult& r, const std::string& asked) {
          ++o.successes;
          listed = r;
          EXPECT_EQ(asked, path);
        },
        o.Failure());
    return listed;
  }

  fs::path dir;
  // The folder the client may read local files from and write them to; paths that lead out of it
  // are refused.
  fs::path exchange;
  online_test::DropBoxStandIn store;
};

TEST(online, DropBoxLinkingStoresTheTokenAndKeepsSecretsOutOfAddresses) {
  DropBoxScope s;
  std::string opened;
  DropBoxClient::openBrowser = [&](const std::string& url) {
    opened = url;
    return true;
  };
  DropBoxClient::Authorize();
  // The whole address is compared, so the app key is in it and nothing else, such as the app
  // secret, can slip in.
  EXPECT_EQ(opened, s.store.Url() + "/oauth2/authorize?response_type=code&client_id=" + s.store.appKey +
                        "&disable_signup=false");
  // Opening the page links nothing by itself; the token comes with GetToken.
  EXPECT_FALSE(DropBoxClient::IsAuthorized());

  Outcome o;
  DropBoxToken got;
  DropBoxClient::GetToken(
      "good-code",
      [&](const DropBoxToken& t) {
        ++o.successes;
        got = t;
      },
      o.Failure());
  ASSERT_EQ(o.successes, 1) << o.error.value_or("");
  EXPECT_TRUE(o.Once());
  EXPECT_EQ(got.access_token, s.store.issuedToken);
  EXPECT_EQ(got.account_id, "dbid:AAA");
  EXPECT_EQ(DropBoxClient::token, s.store.issuedToken);
  EXPECT_TRUE(DropBoxClient::IsAuthorized());

  // The last request seen is the token exchange. The secret and the code must be missing from its
  // target, and the application identifies itself in a Basic authorization header instead.
  const auto seen = s.store.Last();
  EXPECT_EQ(seen.target, "/oauth2/token");
  for (const std::string& secret : {s.store.appSecret, std::string("good-code")})
    EXPECT_EQ(seen.target.find(secret), std::string::npos);
  EXPECT_EQ(seen.Header("Authorization").rfind("Basic ", 0), 0u);

  // The token is kept in the stored entries and comes back at the next start.
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetString(DropBoxClient::tokenKey), s.store.issuedToken);
  // With the copy in memory gone, the token can come back only from the stored entries, through
  // Init.
  DropBoxClient::token.clear();
  DropBoxClient::Init(s.store.appKey, s.store.appSecret);
  EXPECT_EQ(DropBoxClient::token, s.store.issuedToken);
}

TEST(online, DropBoxARefusedCodeLeavesTheAccountUnlinked) {
  DropBoxScope s;
  // Each try gets its own Outcome, so Once() judges that try alone.
  const auto tryCode = [&](const char* code) {
    Outcome o;
    DropBoxClient::GetToken(
        code, [&](const DropBoxToken&) { ++o.successes; }, o.Failure());
    EXPECT_TRUE(o.Once());
    return o;
  };
  // A refusal must bring the status and the service's reason, without the app secret in the text,
  // and must leave no token in memory or in the stored entries. The ASSERT ends just this lambda;
  // it guards the reads of `error` after it.
  const auto expectRefused = [&](const Outcome& o) {
    EXPECT_EQ(o.failures, 1);
    ASSERT_TRUE(o.error);
    EXPECT_NE(o.error->find("(400)"), std::string::npos);
    EXPECT_NE(o.error->find("invalid_grant"), std::string::npos);
    EXPECT_EQ(o.error->find(s.store.appSecret), std::string::npos);
    EXPECT_TRUE(DropBoxClient::token.empty());
    EXPECT_FALSE(PlayerPrefs::HasKey(DropBoxClient::tokenKey));
  };
  expectRefused(tryCode("wrong-code"));
  // A code works once: used again, it is refused and changes nothing.
  ASSERT_EQ(tryCode("good-code").successes, 1);
  // The successful try linked the account. Both copies of the token go, or expectRefused would
  // find them and fail although the second try was refused.
  DropBoxClient::token.clear();
  PlayerPrefs::DeleteKey(DropBoxClient::tokenKey);
  expectRefused(tryCode("good-code"));
  // Another application's secret.
  s.store.codes.insert("fresh-code");
  // The code is unused and the key is right, so the secret is the one thing left to refuse.
  DropBoxClient::Init(s.store.appKey, "another-secret0");
  expectRefused(tryCode("fresh-code"));
}

TEST(online, DropBoxUploadListDownloadDelete) {
  DropBoxScope s;
  s.Link();
  const fs::path local = s.exchange / "game.vardo";
  WriteAll(local, "first version");
  Metadata stored;
  Outcome up = s.Upload(local, "/Saves/Café.vardo", &stored);
  ASSERT_EQ(up.successes, 1) << up.error.value_or("");
  EXPECT_EQ(stored.tag, "file");
  // "first version" is 13 bytes long.
  EXPECT_EQ(stored.size, 13u);
  // The header argument is plain ASCII, the letter é as its escape.
  const std::string arg = s.store.Last().Header("Dropbox-API-Arg");
  EXPECT_EQ(arg,
            "{\"path\":\"/Saves/Caf\\u00e9.vardo\",\"mode\":\"overwrite\",\"autorename\":true,"
            "\"client_modified\":null,\"mute\":false}");

  // A second upload to the same path replaces the file.
  WriteAll(local, "second, longer version");
  // The path differs from the first upload in the case of its folder, yet it names the same entry:
  // the revision goes to 2 and the root still lists one folder.
  ASSERT_EQ(s.Upload(local, "/saves/Café.vardo", &stored).successes, 1);
  EXPECT_EQ(stored.size, 22u);
  EXPECT_EQ(stored.rev, "2");

  Outcome o;
  // The root is asked for as the empty path. It shows the folder, which came into being with the
  // upload, and not the file inside it.
  ListFolderResult root = s.List("", o);
  ASSERT_EQ(o.successes, 1) << o.error.value_or("");
  EXPECT_EQ(s.store.Last().body,
            "{\"path\":\"\",\"recursive\":false,\"include_media_info\":false,\"include_deleted\":false,"
            "\"include_has_explicit_shared_members\":false}");
  ASSERT_EQ(root.entries.size(), 1u);
  EXPECT_EQ(root.entries[0].tag, "folder");
  EXPECT_EQ(root.entries[0].path_lower, "/saves");
  // `o` now counts two successes, so Once() would no longer hold for it.
  ListFolderResult saves = s.List("/Saves", o);
  ASSERT_EQ(saves.entries.size(), 1u);
  EXPECT_EQ(saves.entries[0].name, "Café.vardo");
  EXPECT_EQ(saves.entries[0].path_lower, "/saves/café.vardo");
  EXPECT_EQ(s.store.Last().Header("Authorization"), "Bearer linked-token");

  // A download creates the missing folders, and over an existing file it replaces it.
  const fs::path target = s.exchange / "from" / "cloud" / "game.vardo";
  ASSERT_EQ(s.Download(saves.entries[0].path_lower, target).successes, 1);
  EXPECT_EQ(ReadAll(target), "second, longer version");
  // Compared as text, so spacing counts: this argument has a space after its brace, unlike the
  // upload's.
  EXPECT_EQ(s.store.Last().Header("Dropbox-API-Arg"), "{ \"path\": \"/saves/caf\\u00e9.vardo\"}");
  // These 47 bytes are more than the 22 to come. A download that wrote over the file without
  // cutting it would leave 25 old bytes at its end.
  WriteAll(target, "a local text that is longer than the cloud file");
  ASSERT_EQ(s.Download("/Saves/Café.vardo", target).successes, 1);
  EXPECT_EQ(ReadAll(target), "second, longer version");

  Outcome gone;
  Metadata deleted;
  DropBoxClient::Delete(
      "/Saves/Café.vardo",
      [&](const Metadata& m) {
        ++gone.successes;
        deleted = m;
      },
      gone.Failure());
  ASSERT_EQ(gone.successes, 1);
  EXPECT_EQ(deleted.name, "Café.vardo");
  EXPECT_TRUE(s.List("/saves", o).entries.empty());

  // An entry that is not there: the service's refusal reaches the caller.
  Outcome missing = s.Download("/Saves/Café.vardo", target);
  EXPECT_EQ(missing.failures, 1);
  EXPECT_NE(missing.error.value_or("").find("not_found"), std::string::npos);
  // A refused download leaves the file already there as it was, so the target must not be emptied
  // before the reply is known to be good.
  EXPECT_EQ(ReadAll(target), "second, longer version");
}

TEST(online, DropBoxAListingHandsOverItsFirstBatchOnly) {
  DropBoxScope s;
  s.Link();
  s.store.pageSize = 2;
  for (const char* name : {"/a.vardo", "/b.vardo", "/c.vardo"}) s.store.Put(name, "x");
  // The entry reports 3221225472 bytes without holding them, a size beyond the 2147483647 that a
  // signed 32-bit number can hold.
  s.store.Put("/huge.vardo", "", 3221225472ull);
  Outcome o;
  ListFolderResult r = s.List("", o);
  ASSERT_EQ(o.successes, 1);
  EXPECT_TRUE(o.Once());
  EXPECT_EQ(r.entries.size(), 2u);
  EXPECT_TRUE(r.has_more);
  EXPECT_EQ(r.cursor, "cursor-1");
  EXPECT_EQ(s.store.Count(), 1u);  // the cursor is not followed

  // All four entries now fit in one batch, so the huge one must be among them.
  s.store.pageSize = 10;
  r = s.List("", o);
  const auto huge = std::find_if(r.entries.begin(), r.entries.end(),
                                 [](const Metadata& m) { return m.name == "huge.vardo"; });
  ASSERT_NE(huge, r.entries.end());
  EXPECT_EQ(huge->size, 3221225472ull);
}

TEST(online, DropBoxAListingGoesOnFromItsCursorToTheLastBatch) {
  DropBoxScope s;
  s.Link();
  s.store.pageSize = 2;
  for (const char* name : {"/a.vardo", "/b.vardo", "/c.vardo", "/d.vardo", "/e.vardo"})
    s.store.Put(name, "x");
  Outcome o;
  ListFolderResult batch = s.List("", o);
  std::vector<std::string> names;
  for (const Metadata& m : batch.entries) names.push_back(m.name);
  int batches = 1;
  // The bound on batches ends the loop even if has_more stayed true.
  while (batch.has_more && batches < 10) {
    // A copy, because the callback overwrites `batch` and the old cursor is still needed to check
    // the request body.
    const std::string cursor = batch.cursor;
    Outcome next;
    DropBoxClient::ListFolderContinue(
        cursor,
        [&](const ListFolderResult& r) {
          ++next.successes;
          batch = r;
        },
        next.Failure());
    ASSERT_EQ(next.successes, 1) << next.error.value_or("");
    ASSERT_TRUE(next.Once());
    EXPECT_EQ(s.store.Last().body, "{\"cursor\":\"" + cursor + "\"}");
    EXPECT_EQ(s.store.Last().Header("Authorization"), "Bearer linked-token");
    for (const Metadata& m : batch.entries) names.push_back(m.name);
    ++batches;
  }
  // Five entries at two a batch come as 2, 2 and 1. The names then show that none was lost,
  // repeated or moved between batches.
  EXPECT_EQ(batches, 3);
  EXPECT_EQ(names, (std::vector<std::string>{"a.vardo", "b.vardo", "c.vardo", "d.vardo", "e.vardo"}));

  // A cursor the service does not know fails once, with its error.
  Outcome unknown;
  DropBoxClient::ListFolderContinue(
      "no-such-cursor", [&](const ListFolderResult&) { ++unknown.successes; }, unknown.Failure());
  EXPECT_EQ(unknown.failures, 1);
  EXPECT_TRUE(unknown.Once());
  EXPECT_NE(unknown.error.value_or("").find("reset"), std::string::npos);
}

TEST(online, DropBoxLocalPathsOutsideTheExchangeFolderAreRefused) {
  DropBoxScope s;
  s.Link();
  s.store.Put("/game.vardo", "cloud bytes");
  const fs::path outside = s.dir / "outside";
  fs::create_directories(outside);
  // A path through this link lies inside the exchange folder as written but leads outside it, so
  // comparing path texts alone would let it pass.
  fs::create_symlink(outside, s.exchange / "link");
  WriteAll(outside / "secret.txt", "private");
  const std::vector<std::pair<const char*, fs::path>> cases = {
      {"climbs out", s.exchange / ".." / "Config.dat"},
      {"elsewhere", outside / "game.vardo"},
      {"through a link", s.exchange / "link" / "game.vardo"},
      {"the folder itself", s.exchange},
  };
  for (const auto& [name, path] : cases) {
    SCOPED_TRACE(name);
    const size_t before = s.store.Count();
    Outcome down = s.Download("/game.vardo", path);
    EXPECT_EQ(down.failures, 1);
    EXPECT_TRUE(down.Once());
    // The outside file exists, so its upload can't fail merely for want of a file. The last case
    // offers the folder itself.
    Outcome up = s.Upload(path == s.exchange ? path : outside / "secret.txt", "/stolen.txt");
    EXPECT_EQ(up.failures, 1);
    EXPECT_EQ(s.store.Count(), before);  // nothing was asked of the service
  }
  // Two of the cases, the direct path and the one through the link, would have created this very
  // file.
  EXPECT_FALSE(fs::exists(outside / "game.vardo"));
  EXPECT_FALSE(s.store.entries.contains("/stolen.txt"));
}

TEST(online, DropBoxFailuresReachTheCallerOnceAndChangeNothing) {
  DropBoxScope s;
  s.Link();
  // A local file that does not exist: nothing is stored.
  Outcome missing = s.Upload(s.exchange / "none.vardo", "/none.vardo");
  EXPECT_EQ(missing.failures, 1);
  EXPECT_NE(missing.error.value_or("").find("none.vardo"), std::string::npos);
  EXPECT_TRUE(s.store.entries.empty());

  // A token the service no longer takes stays, and the call fails with the service's status.
  DropBoxClient::token = "revoked";
  Outcome o;
  s.List("", o);
  EXPECT_EQ(o.failures, 1);
  EXPECT_NE(o.error.value_or("").find("(401)"), std::string::npos);
  // The client keeps the refused token; it does not unlink the account by itself.
  EXPECT_EQ(DropBoxClient::token, "revoked");

  // A 204 reply is no success, and it carries no error text.
  s.Link();
  s.store.forcedStatus = 204;
  Outcome empty;
  DropBoxClient::Delete(
      "/x", [&](const Metadata&) { ++empty.successes; }, empty.Failure());
  EXPECT_EQ(empty.failures, 1);
  EXPECT_FALSE(empty.error);
  s.store.forcedStatus = 0;

  // With no service at all, every operation fails once.
  s.PointAt(online_test::UnreachableUrl());
  // The file must exist, or the upload below would fail for the missing file instead of the
  // missing service.
  WriteAll(s.exchange / "game.vardo", "x");
  // Sized beforehand because the callbacks point at the elements, which a growing vector would
  // move.
  std::vector<Outcome> outcomes(6);
  DropBoxClient::GetToken(
      "good-code", [&](const DropBoxToken&) { ++outcomes[0].successes; }, outcomes[0].Failure());
  s.List("", outcomes[1]);
  DropBoxClient::CreateFolder(
      "/f", [&](const Metadata&) { ++outcomes[2].successes; }, outcomes[2].Failure());
  DropBoxClient::Delete(
      "/f", [&](const Metadata&) { ++outcomes[3].successes; }, outcomes[3].Failure());
  outcomes[4] = s.Download("/game.vardo", s.exchange / "back.vardo");
  outcomes[5] = s.Upload(s.exchange / "game.vardo", "/game.vardo");
  for (size_t i = 0; i < outcomes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(outcomes[i].failures, 1);
    EXPECT_TRUE(outcomes[i].Once());
    EXPECT_TRUE(outcomes[i].error && !outcomes[i].error->empty());
  }
  // Not even the failed GetToken touches the token that was there.
  EXPECT_EQ(DropBoxClient::token, "linked-token");
}

TEST(online, DropBoxRecordsReadByName) {
  ListFolderResult r;
  // Member names match whatever their case, as "Name" and "PATH_LOWER" show, and a member the
  // record does not know is skipped. The first size is the largest 64-bit value, which a reading
  // through a double would round.
  ReadJson(R"({"entries": [{".tag": "file", "Name": "Map.vdxmap", "PATH_LOWER": "/map.vdxmap",
      "size": 18446744073709551615, "server_modified": "2024-03-05T14:07:00Z", "unknown": [1, 2],
      "media_info": {"pending": false, "metadata": {"photo": {"dimensions": {"height": 4, "width": 3}}}},
      "property_groups": [{"template_id": "ptid:1", "fields": [{"name": "n", "value": "v"}]}]},
      {".tag": "folder", "name": "Saves", "path_lower": "/saves", "size": null}],
      "cursor": "c", "has_more": false})",
           r);
  ASSERT_EQ(r.entries.size(), 2u);
  const Metadata& m = r.entries[0];
  EXPECT_EQ(m.tag, "file");
  EXPECT_EQ(m.name, "Map.vdxmap");
  EXPECT_EQ(m.path_lower, "/map.vdxmap");
  EXPECT_EQ(m.size, UINT64_MAX);
  ASSERT_TRUE(m.media_info && m.media_info->metadata && m.media_info->metadata->photo);
  EXPECT_EQ(m.media_info->metadata->photo->dimensions->height, 4u);
  EXPECT_EQ(m.property_groups.at(0).fields.at(0).value, "v");
  ASSERT_TRUE(m.ServerLocalTime());
  // A null size reads as 0, and an entry without server_modified has no local time.
  EXPECT_EQ(r.entries[1].size, 0u);
  EXPECT_FALSE(r.entries[1].ServerLocalTime());
  EXPECT_NE(m.ToString().find("\".tag\": \"file\""), std::string::npos);

  // A member of the wrong kind is a malformed reply.
  for (const char* bad : {R"({"entries": [{"size": "big"}]})", R"({"entries": [{"size": -1}]})",
                          R"({"entries": {"a": 1}})", "[1]", "{"}) {
    // The cases are text for a number, a negative for an unsigned one, an object for a list, a
    // list for the whole record, and a text that breaks off.
    ListFolderResult ignored;
    EXPECT_ANY_THROW(ReadJson(bad, ignored)) << bad;
  }
}

}  // namespace
