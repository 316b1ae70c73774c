// What each web API call sends: verb, path, headers and body, and how its reply is read.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>

#include "ApiFixture.h"
#include "engine/Log.h"

namespace {

using tarnwick::testing::WebApiStandIn;
using tarnwick::vardoapi::API;
using tarnwick::vardoapi::Map;
using tarnwick::vardoapi::SavedGame;
using tarnwick::vardoapi::User;
using tarnwick::vardoapi::UserPartyStatus;
using tarnwick::vardoapi::UserPartyStatusEnum;
namespace chrono = std::chrono;

// The UTF-8 byte order mark. JSON bodies must begin with these three bytes, which is why tests
// drop them with substr(3) before comparing or parsing the text.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// How a call identifies its caller. Key expects the service key in Authorization and no token
// header; Login expects the id and token headers and no Authorization.
enum class Auth { Key, Login };
// None and Empty both mean that no body bytes arrive; Empty also demands an explicit
// Content-Length of 0. Json means a byte order mark followed by text that parses.
enum class Body { None, Empty, Json };

// One row of the table: a call with its arguments already bound, and the request it has to
// produce. One test compares the request, another reads only the returned status.
struct Endpoint {
  const char* name;
  std::function<int()> call;  // the status it returned
  const char* method;
  std::string target;  // after "/api/v1/", escaped
  Auth auth;
  Body body;
};

// The single-digit month and day and the afternoon hour make padding and the 24-hour clock
// visible: the query has to carry 2024-03-05 14:07, with the space as %20 and the colon as %3A.
tarnwick::vardoapi::DateTime March5At1407() {
  return chrono::sys_days{chrono::year{2024} / 3 / 5} + chrono::hours{14} + chrono::minutes{7};
}

std::vector<Endpoint> Endpoints() {
  // These records are static because the row lambdas name them without capturing them and run
  // after this function has returned. Every table built shares them, so whatever a call writes
  // into one is still there for later rows and tests.
  static User u;
  static Map map;
  static SavedGame game;
  static tarnwick::shared::net::WorldServer server;
  // Calls that take a whole record build their path from its id: UpdateMap has to reach map/12 and
  // UpdateSavedGame savedgame/13.
  map.id = 12;
  game.id = 13;
  // The calls return different result types, so a generic lambda picks the status out of each. It
  // holds no state, and each row keeps its own copy.
  auto s = [](auto r) { return r.status; };
  // The ConnectWithToken row holds only if the login is id 3 with token tok/en, because both go
  // into its path. The slash inside the token must arrive as %2F, or it would split the path into
  // one more segment.
  return {
      {"SaveErrorLog",
       [] {
         // The row reports a fixed 0 instead of a status, so the 503 test has to skip it by name.
         API::SaveErrorLog({});
         return 0;
       },
       "POST", "error", Auth::Key, Body::Json},
      {"CreateUser", [s] { return s(API::CreateUser(u)); }, "POST", "user", Auth::Key, Body::Json},
      {"CreateXiaomiUser", [s] { return s(API::CreateXiaomiUser(u)); }, "POST", "miuser", Auth::Key,
       Body::Json},
      {"CreateMap", [s] { return s(API::CreateMap(map)); }, "POST", "map", Auth::Login, Body::Json},
      {"GetMap", [s] { return s(API::GetMap(12)); }, "GET", "map/12", Auth::Login, Body::None},
      {"DeleteMap", [s] { return s(API::DeleteMap(12)); }, "DELETE", "map/12", Auth::Login, Body::None},
      {"CreateSavedGame", [s] { return s(API::CreateSavedGame(game)); }, "POST", "savedgame", Auth::Login,
       Body::Json},
      {"UpdateSavedGame", [s] { return s(API::UpdateSavedGame(game)); }, "PUT", "savedgame/13", Auth::Login,
       Body::Json},
      {"DeleteSavedGame", [s] { return s(API::DeleteSavedGame(13)); }, "DELETE", "savedgame/13", Auth::Login,
       Body::None},
      {"ConnectWithToken", [s] { return s(API::ConnectWithToken()); }, "GET", "user/token/3/tok%2Fen",
       Auth::Login, Body::None},
      {"ConnectWithMiUser", [s] { return s(API::ConnectWithMiUser("mi 1")); }, "GET", "miuser/mi%201",
       Auth::Key, Body::None},
      {"ConnectWithCredential", [s] { return s(API::ConnectWithCredential(u)); }, "POST", "user/connect",
       Auth::Key, Body::Json},
      {"GetUserMaps", [s] { return s(API::GetUserMaps()); }, "GET", "user/map", Auth::Login, Body::None},
      {"SearchFreeMaps", [s] { return s(API::SearchFreeMaps(20, 10)); }, "GET", "map/free/20/10", Auth::Login,
       Body::None},
      {"SearchFreeMapsWithName", [s] { return s(API::SearchFreeMapsWithName("big isle/2", 0, 10)); }, "GET",
       "map/name/big%20isle%2F2/free/0/10", Auth::Login, Body::None},
      {"GetUserMap", [s] { return s(API::GetUserMap(12)); }, "GET", "user/map/12", Auth::Login, Body::None},
      {"GetUsersFromCountry", [s] { return s(API::GetUsersFromCountry("FR", 10, 10)); }, "GET",
       "user/country/FR/10/10", Auth::Login, Body::None},
      {"GetUsersFromCountryAndName", [s] { return s(API::GetUsersFromCountryAndName("FR", "A&B", 0, 5)); },
       "GET", "user/country/FR/0/5?name=A%26B", Auth::Login, Body::None},
      {"GetUsersFromName", [s] { return s(API::GetUsersFromName("Jo Ann?", 0, 10)); }, "GET",
       "user/0/10?name=Jo%20Ann%3F", Auth::Login, Body::None},
      {"GetUsers", [s] { return s(API::GetUsers(0, 10)); }, "GET", "user/0/10", Auth::Login, Body::None},
      {"InviteUser", [s] { return s(API::InviteUser(8)); }, "POST", "user/invite/8", Auth::Login,
       Body::Empty},
      {"AcceptFriend", [s] { return s(API::AcceptFriend(8)); }, "POST", "user/accept/8", Auth::Login,
       Body::Empty},
      {"GetRelations", [s] { return s(API::GetRelations()); }, "GET", "user/relation", Auth::Login,
       Body::None},
      {"GetInvitations", [s] { return s(API::GetInvitations()); }, "GET", "user/invitation", Auth::Login,
       Body::None},
      {"GetSavedGames", [s] { return s(API::GetSavedGames()); }, "GET", "user/savedgame", Auth::Login,
       Body::None},
      {"GetSavedGame", [s] { return s(API::GetSavedGame(13)); }, "GET", "user/savedgame/13", Auth::Login,
       Body::None},
      {"PatchMap", [s] { return s(API::PatchMap(map)); }, "PATCH", "map/12", Auth::Login, Body::Json},
      {"UpdateMap", [s] { return s(API::UpdateMap(map)); }, "PUT", "map/12", Auth::Login, Body::Json},
      {"ResetPassword", [s] { return s(API::ResetPassword(u)); }, "POST", "user/resetpassword", Auth::Key,
       Body::Json},
      {"ChangePassword", [s] { return s(API::ChangePassword(-42, u)); }, "POST", "user/resetpassword/-42",
       Auth::Key, Body::Json},
      {"GetServers", [s] { return s(API::GetServers()); }, "GET", "server", Auth::Login, Body::None},
      {"UpdateServer", [s] { return s(API::UpdateServer(server)); }, "PUT", "server", Auth::Key, Body::Json},
      {"SendPartyInvitation",
       [s] { return s(API::SendPartyInvitation("My party", "Ann", March5At1407(), {})); }, "POST",
       "party/invitation?partyName=My%20party&fromPlayerName=Ann&dateTime=2024-03-05%2014%3A07", Auth::Key,
       Body::Json},
      {"SendPartyUpdated", [s] { return s(API::SendPartyUpdated("P", March5At1407(), {})); }, "POST",
       "party/updated?partyName=P&dateTime=2024-03-05%2014%3A07", Auth::Key, Body::Json},
  };
}

TEST_F(online, EveryCallSendsItsVerbPathHeadersAndBody) {
  for (const Endpoint& e : Endpoints()) {
    // Set again for each row, because a refused ConnectWithToken logs out and would leave the rows
    // after it without the id and token they must send.
    API::tokenId = {3, "tok/en"};
    // With the record emptied, LastRequest can only return what this row sent. A call that sends
    // nothing then stops at the ASSERT instead of being compared with the previous row's request.
    service.ClearRequests();
    service.ReplyNext(404);
    e.call();
    const auto sent = service.LastRequest();
    ASSERT_TRUE(sent) << e.name;
    EXPECT_EQ(sent->method, e.method) << e.name;
    // The target is compared in its escaped form, so a slash inside a value, as in big%20isle%2F2,
    // can be told apart from a path separator.
    EXPECT_EQ(sent->target, "/api/v1/" + e.target) << e.name;
    EXPECT_EQ(sent->Header("Connection"), "close") << e.name;
    EXPECT_EQ(sent->Header("Content-Type"), "application/json") << e.name;
    if (e.auth == Auth::Key) {
      EXPECT_EQ(sent->Header("Authorization"), WebApiStandIn::kServiceKey) << e.name;
      EXPECT_EQ(sent->headers.count("token"), 0u) << e.name;
    } else {
      EXPECT_EQ(sent->Header("id"), "3") << e.name;
      EXPECT_EQ(sent->Header("token"), "tok/en") << e.name;
      // Header names are recorded in lower case, so the count must ask in lower case too. Asking
      // for "Authorization" would give 0 whatever was sent, and the check would prove nothing.
      EXPECT_EQ(sent->headers.count("authorization"), 0u) << e.name;
    }
    switch (e.body) {
      case Body::None:
        EXPECT_TRUE(sent->body.empty()) << e.name;
        break;
      case Body::Empty:
        EXPECT_TRUE(sent->body.empty()) << e.name;
        EXPECT_EQ(sent->Header("Content-Length"), "0") << e.name;
        break;
      case Body::Json:
        // This is an ASSERT because substr(3) on the next line throws for a body shorter than
        // three bytes. A failure here also ends the test for the remaining rows.
        ASSERT_EQ(sent->body.substr(0, 3), kBom) << e.name;
        // With its last argument false, parse returns a discarded value for malformed text instead
        // of throwing, so a bad body fails only this check and the loop goes on.
        EXPECT_FALSE(nlohmann::json::parse(sent->body.substr(3), nullptr, false).is_discarded()) << e.name;
        break;
    }
  }
}

TEST_F(online, EveryCallAnswers503AtOnceWithoutAServiceOrAReply) {
  for (const char* address : {"", "http://127.0.0.1:1"}) {
    tarnwick::vardo::OnlineSettings none;
    none.webApiAddress = address;
    tarnwick::vardo::OnlineSettings::Use(none);
    // *address is 0 only when the string is empty, so HasService is expected to tell whether an
    // address is configured, not whether anything answers there.
    EXPECT_EQ(API::HasService(), *address != 0);
    for (const Endpoint& e : Endpoints()) {
      if (std::string_view(e.name) == "SaveErrorLog") continue;
      const auto start = chrono::steady_clock::now();
      EXPECT_EQ(e.call(), 503) << e.name << " " << address;
      // The bound applies to each call on its own. It leaves room for a slow machine and still
      // fails if a call waits long for a connection that cannot open.
      EXPECT_LT(chrono::steady_clock::now() - start, chrono::seconds(5)) << e.name;
    }
  }
  // The fixture's service keeps running during the test, so an empty record shows that no call
  // still went to the address set before.
  EXPECT_TRUE(service.Requests().empty());
}

// Bodies are compared as whole strings, so member order, missing spaces and left-out members all
// count. Comparing parsed JSON would accept any order.
TEST_F(online, BodiesHoldTheRecordsMembersInOrder) {
  // Reads the newest request without its byte order mark. The optional is dereferenced unchecked,
  // so use this only after a call that has reached the service with a body.
  auto sentBody = [&] { return service.LastRequest()->body.substr(3); };
  User u;
  u.email = "ann@example.org";
  // The list is made non-empty so that the missing chatRooms member in the expected text shows it
  // is left out even when it has content.
  u.chatRooms.resize(1);
  API::ResetPassword(u);
  EXPECT_EQ(sentBody(),
            R"({"id":0,"name":"","email":"ann@example.org","password":"","country":"","language":"",)"
            R"("token":"","xiaomi_Id":"","relationStatus":0,"friends":[],"isConnected":false})");

  // A map whose visibility was never chosen goes with 0.
  Map map;
  map.name = "Isles";
  map.value = "a###b###";
  API::CreateMap(map);
  EXPECT_EQ(sentBody(), R"({"id":0,"name":"Isles","value":"a###b###","visibility":0,"username":""})");

  // Dates are the service's to set.
  SavedGame game;
  game.name = "G";
  game.game = "x";
  game.saveDate = chrono::system_clock::now();
  API::CreateSavedGame(game);
  EXPECT_EQ(sentBody(), R"({"id":0,"name":"G","game":"x"})");

  // An empty list of statuses still has to go out as an empty JSON array, not as null or as no
  // body.
  API::SendPartyInvitation("P", "Ann", March5At1407(), {});
  EXPECT_EQ(sentBody(), "[]");
  // Statuses travel as numbers, Accepted as 1 and Rejected as 2. The party name and date are not
  // repeated here, since they go in the query.
  API::SendPartyUpdated("P", March5At1407(),
                        {{5, UserPartyStatusEnum::Accepted}, {6, UserPartyStatusEnum::Rejected}});
  EXPECT_EQ(sentBody(), R"([{"userId":5,"status":1},{"userId":6,"status":2}])");

  // The two optional selections are never sent.
  tarnwick::vardo::ErrorLogAPI report;
  report.message = "boom";
  // One selection gets a value and citySelected keeps its default, so the checks below cover both
  // a chosen and an untouched selection.
  report.unitSelected = 3;
  API::SaveErrorLog(report);
  const auto sent = nlohmann::json::parse(sentBody());
  EXPECT_EQ(sent["message"], "boom");
  EXPECT_FALSE(sent.contains("unitSelected"));
  EXPECT_FALSE(sent.contains("citySelected"));
  // The count pins the whole set of members: one added to the sent report fails here even though
  // no check mentions its name.
  EXPECT_EQ(sent.size(), 11u);
}

// Which calls convert matters to whoever sends the text back: GetMap and GetSavedGame turn each
// ### into a line break, while GetUserMap and the reply to CreateSavedGame keep the marks as
// stored.
TEST_F(online, LineMarksBecomeLineBreaksOnlyInDownloadedMapsAndGames) {
  const auto& ann = service.AddUser("Ann", "ann@example.org", "pw");
  const auto& map = service.AddMap(ann.id, "Two lines", "first###second###", 3);
  LogInAs(ann);
  const auto got = API::GetMap(map.id);
  ASSERT_TRUE(got.data);
  // Each mark becomes one CR LF, the trailing one included: first###second### holds two marks and
  // gives two breaks.
  EXPECT_EQ(got.data->value, "first\r\nsecond\r\n");
  EXPECT_EQ(API::GetUserMap(map.id).data->value, "first###second###");

  SavedGame game;
  game.name = "Save";
  game.game = "1###N###";
  const auto stored = API::CreateSavedGame(game);
  ASSERT_TRUE(stored.data);
  EXPECT_EQ(stored.data->game, "1###N###");
  EXPECT_EQ(API::GetSavedGame(stored.data->id).data->game, "1\r\nN\r\n");

  // An empty reply is no map, though the status says success.
  service.ReplyNext(200, "");
  const auto empty = API::GetMap(map.id);
  // Status and data answer different questions, so a caller has to test data before reading it,
  // even after a 200.
  EXPECT_EQ(empty.status, 200);
  EXPECT_FALSE(empty.data);
}

TEST_F(online, RepliesAreMatchedByNameLeniently) {
  struct Case {
    const char* reply;
    bool decoded;
  };
  // In the second reply the exact "name" wins over the later "NAME". The refused ones each break
  // one rule: a string where the id must be a number, an array where an object is due, and
  // 4294967296, which is 2^32 and would turn into 0 if cut to 32 bits.
  const Case cases[] = {
      // Exact names first, then any case; unknown members and nulls change nothing; a BOM is skipped.
      {"\xEF\xBB\xBF{\"ID\":4,\"Name\":\"Isles\",\"extra\":[1],\"username\":null,\"visibility\":3}", true},
      {"{\"id\":4,\"name\":\"Isles\",\"NAME\":\"other\",\"visibility\":3}", true},
      {"{\"id\":\"four\"}", false},
      {"[1,2]", false},
      {"{\"id\":4294967296}", false},
  };
  for (const Case& c : cases) {
    service.ReplyNext(200, c.reply);
    const auto got = API::GetUserMap(4);
    // A reply that cannot be decoded keeps its status of 200; only the missing data shows the
    // failure.
    EXPECT_EQ(got.status, 200) << c.reply;
    ASSERT_EQ(got.data.has_value(), c.decoded) << c.reply;
    if (!c.decoded) continue;
    EXPECT_EQ(got.data->id, 4);
    EXPECT_EQ(got.data->name, "Isles");
    EXPECT_EQ(got.data->username, "");
    EXPECT_EQ(got.data->visibility, tarnwick::vardoapi::MapVisibilityEnum::Free);
  }

  // The null element is dropped, so the list ends up with one user and not two. The chatRooms
  // string has the wrong type for a list, yet it does not spoil the decoding, because that member
  // is not read.
  service.ReplyNext(200, R"([{"id":2,"name":"Bo","lastConnection":"2026-12-01T10:00:00Z","relationStatus":3,
                             "friends":[{"id":5,"name":"Cy"}],"chatRooms":"not read"}, null])");
  const auto relations = API::GetRelations();
  ASSERT_TRUE(relations.data);
  ASSERT_EQ(relations.data->size(), 1u);
  const User& bo = relations.data->front();
  EXPECT_EQ(bo.relationStatus, tarnwick::vardoapi::UserRelationEnum::Friend);
  ASSERT_TRUE(bo.lastConnection);
  // The trailing Z is read as UTC: midnight of 1 December plus ten hours, with no local offset
  // applied.
  EXPECT_EQ(*bo.lastConnection, chrono::sys_days{chrono::year{2026} / 12 / 1} + chrono::hours{10});
  ASSERT_EQ(bo.friends.size(), 1u);
  EXPECT_EQ(bo.friends[0].name, "Cy");
}

TEST_F(online, ServerListCarriesItsIconAsBase64) {
  service.AddUser("Ann", "ann@example.org", "pw");
  LogInAs(*service.FindUser("ann@example.org"));
  service.AddServerJson(R"({"id":1,"name":"Europe","dnsName":"eu.example.org","status":1,"loadLevel":200,
                            "icon":"iVBORw==","message":"Welcome"})");
  const auto servers = API::GetServers();
  ASSERT_TRUE(servers.data);
  ASSERT_EQ(servers.data->size(), 1u);
  const auto& eu = servers.data->front();
  EXPECT_EQ(eu.status, tarnwick::shared::net::ServerStatus::Up);
  EXPECT_EQ(eu.loadLevel, 200);
  // The text decodes in two groups: iVBO gives 0x89, P and N, and the padded Rw== gives the single
  // byte G.
  EXPECT_EQ(eu.icon, (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));

  API::UpdateServer(eu);
  // Sending the decoded record back has to restore the same base64 text, padding included.
  EXPECT_EQ(nlohmann::json::parse(service.LastRequest()->body.substr(3))["icon"], "iVBORw==");
}

// For these calls data is the answer itself and not a decoded body. Even 204, a success in HTTP,
// counts as no, and the unparsable body does not turn the 200 into a failure.
TEST_F(online, YesNoCallsSucceedOnlyOn200) {
  for (int status : {200, 204, 409}) {
    service.ReplyNext(status, "not json at all");
    const auto result = API::DeleteMap(1);
    EXPECT_EQ(result.status, status);
    EXPECT_EQ(result.data, status == 200);
  }
}

TEST_F(online, NoLoggedLineCarriesATokenOrTheServiceKey) {
  std::string logged;
  // The hook writes into a local string by reference, so it must be removed before that string
  // goes away. An ASSERT placed between adding and removing it could return early and leave it
  // behind for later tests.
  const int hook = tarnwick::engine::Log::AddHook([&](tarnwick::engine::LogLevel, std::string_view m,
                                                      std::string_view) { logged += std::string(m) + "\n"; });
  API::tokenId = {3, "SECRET-TOKEN"};
  // The bare token makes the reply invalid JSON right where the parser stops, so a parser message
  // that quoted its input would carry the token.
  service.ReplyNext(200, "{\"id\":SECRET-TOKEN}");
  API::ConnectWithToken();
  // The login is restored because the undecodable reply has just logged the client out.
  API::tokenId = {3, "SECRET-TOKEN"};
  // This reply is valid JSON with a string where the id needs a number, so it fails while the
  // members are read and not while the text is parsed.
  service.ReplyNext(200, "{\"id\":\"SECRET-TOKEN\"}");
  API::GetUserMap(1);
  tarnwick::vardo::OnlineSettings dead;
  dead.webApiAddress = "http://127.0.0.1:1";
  // The real key is kept for the unreachable address, because SaveErrorLog sends it. Without it
  // the last check would have nothing to find.
  dead.webApiKey = WebApiStandIn::kServiceKey;
  tarnwick::vardo::OnlineSettings::Use(dead);
  API::ConnectWithToken();
  API::SaveErrorLog({});
  tarnwick::engine::Log::RemoveHook(hook);
  // This guards the two checks after it, which would pass trivially if nothing had been logged.
  EXPECT_NE(logged.find("Api Error : "), std::string::npos);
  EXPECT_EQ(logged.find("SECRET-TOKEN"), std::string::npos) << logged;
  EXPECT_EQ(logged.find(WebApiStandIn::kServiceKey), std::string::npos) << logged;
}

TEST_F(online, LoginHeadersStayOnTheServiceWhenARedirectionLeavesIt) {
  WebApiStandIn elsewhere;
  for (const auto* target : {&service, &elsewhere}) {
    API::tokenId = {3, "tok"};
    // Only one reply is canned, so when the redirection points back to the service, the second
    // request gets its ordinary answer and there is no loop.
    service.ReplyNext(307, "", target->Address() + "/api/v1/user/relation");
    API::GetRelations();
    const auto arrived = target->LastRequest();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->target, "/api/v1/user/relation");
    EXPECT_EQ(arrived->headers.count("token"), target == &service ? 1u : 0u);
    // The id header is dropped together with the token, so another host does not learn whose login
    // it was.
    EXPECT_EQ(arrived->headers.count("id"), target == &service ? 1u : 0u);
  }
}

}  // namespace

namespace {

// An error reply is a failure like a missing one: the diagnostic log tells which, without its body.
TEST_F(online, ErrorRepliesAreLoggedByTheirStatusLine) {
  struct Case {
    const char* what;
    int status;
    std::function<void()> call;
  };
  const std::vector<Case> cases = {
      {"crash report", 500, [] { API::SaveErrorLog({}); }},
      {"login", 401, [] { API::ConnectWithCredential(User{}); }},
      {"yes/no", 404, [] { API::DeleteMap(1); }},
  };
  for (const Case& c : cases) {
    std::string logged;
    // The hook is added and removed for each case, so the string holds only the lines logged by
    // that case's own call.
    const int hook =
        tarnwick::engine::Log::AddHook([&](tarnwick::engine::LogLevel, std::string_view m, std::string_view) {
          logged += std::string(m) + "\n";
        });
    service.ReplyNext(c.status, "echoed secret-password");
    c.call();
    tarnwick::engine::Log::RemoveHook(hook);
    // The text searched for ends at the closing parenthesis, such as "(401)", so the wording that
    // follows the number on the line is left open.
    EXPECT_NE(
        logged.find("Api Error : The remote server returned an error: (" + std::to_string(c.status) + ")"),
        std::string::npos)
        << c.what << ": " << logged;
    EXPECT_EQ(logged.find("secret-password"), std::string::npos) << c.what << ": " << logged;
  }
}

}  // namespace
