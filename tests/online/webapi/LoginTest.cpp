// The web API client's login state: stored entries, token and credential logins, registrations.
#include <gtest/gtest.h>

#include "ApiFixture.h"
#include "engine/PlayerPrefs.h"

namespace {

using tarnwick::engine::PlayerPrefs;
using tarnwick::vardoapi::API;
using tarnwick::vardoapi::User;

TEST_F(online, IsConnectedNeedsAnIdAndAToken) {
  struct Case {
    int id;
    const char* token;
    bool connected;
  };
  // The id has to be above zero, not merely different from it: -3 with a token is still not
  // connected.
  for (const Case& c : {Case{5, "", false}, Case{0, "t", false}, Case{-3, "t", false}, Case{5, "t", true}}) {
    API::tokenId.id = c.id;
    API::tokenId.token = c.token;
    EXPECT_EQ(API::IsConnected(), c.connected) << c.id << " " << c.token;
  }
  API::Reset();
}

TEST_F(online, StoredEntriesLoadTheEmailThenTheIdThenTheToken) {
  EXPECT_FALSE(API::InitFromStoredEntries());
  EXPECT_EQ(API::tokenId.id, 0);

  PlayerPrefs::SetString(API::storedKey_VardoApi_LastEmail, "ann@example.org");
  PlayerPrefs::SetInt(API::storedKey_VardoApi_Id, 7);
  // The result is false, yet the e-mail and id are loaded. After a false return, judge the login
  // by IsConnected and not by the id.
  EXPECT_FALSE(API::InitFromStoredEntries());
  EXPECT_EQ(API::lastEmail, "ann@example.org");
  EXPECT_EQ(API::tokenId.id, 7);
  EXPECT_TRUE(API::tokenId.token.empty());

  PlayerPrefs::SetString(API::storedKey_VardoApi_Token, "tok");
  EXPECT_TRUE(API::InitFromStoredEntries());
  EXPECT_EQ(API::tokenId.token, "tok");
  EXPECT_TRUE(API::IsConnected());
}

TEST_F(online, TokenLoginTakesTheUserAndRewritesTheStoredEntries) {
  const auto& ann = service.AddUser("Ann", "ann@example.org", "pw");
  // Sets only the id and token, so the user and last e-mail checked below have to come from the
  // login's reply.
  LogInAs(ann);
  const auto result = API::ConnectWithToken();
  EXPECT_EQ(result.status, 200);
  EXPECT_TRUE(result.data);
  ASSERT_TRUE(API::user);
  EXPECT_EQ(API::user->name, "Ann");
  EXPECT_EQ(API::lastEmail, "ann@example.org");
  // Written to the file at once, so the next start finds them.
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt(API::storedKey_VardoApi_Id), ann.id);
  EXPECT_EQ(PlayerPrefs::GetString(API::storedKey_VardoApi_Token), ann.token);
  EXPECT_EQ(PlayerPrefs::GetString(API::storedKey_VardoApi_LastEmail), "ann@example.org");
  // The file holding the token is the user's alone.
  const auto perms = std::filesystem::status(dir_ / "PlayerPrefs.json").permissions();
  // The mask keeps the group and other bits, so a single read, write or execute bit for anyone but
  // the owner fails the check.
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
}

TEST_F(online, RefusedTokenLoginLogsOutButKeepsTheStoredEntries) {
  PlayerPrefs::SetInt(API::storedKey_VardoApi_Id, 4);
  PlayerPrefs::SetString(API::storedKey_VardoApi_Token, "old");
  ASSERT_TRUE(API::InitFromStoredEntries());
  struct Case {
    int status;
    const char* body;
    bool loggedOutAfter;
  };
  // A 200 without body changes nothing; one that does not decode logs out like a refusal.
  for (const Case& c :
       {Case{401, "", true}, Case{200, "", false}, Case{200, "{not json", true}, Case{500, "{}", true}}) {
    API::tokenId = {4, "old"};
    service.ReplyNext(c.status, c.body);
    const auto result = API::ConnectWithToken();
    EXPECT_EQ(result.status, c.status) << c.body;
    EXPECT_FALSE(result.data) << c.status << c.body;
    EXPECT_EQ(!API::IsConnected(), c.loggedOutAfter) << c.status << c.body;
    EXPECT_EQ(PlayerPrefs::GetString(API::storedKey_VardoApi_Token), "old");
  }
  // No reply at all logs out too.
  API::tokenId = {4, "old"};
  tarnwick::vardo::OnlineSettings unreachable;
  unreachable.webApiAddress = "http://127.0.0.1:1";
  unreachable.webApiKey = "k";
  tarnwick::vardo::OnlineSettings::Use(unreachable);
  EXPECT_EQ(API::ConnectWithToken().status, 503);
  EXPECT_FALSE(API::IsConnected());
  EXPECT_EQ(PlayerPrefs::GetInt(API::storedKey_VardoApi_Id), 4);
}

TEST_F(online, RefusedCredentialLoginKeepsAnEarlierLogin) {
  const auto& ann = service.AddUser("Ann", "ann@example.org", "pw");
  User u;
  u.email = "ann@example.org";
  u.password = "pw";
  ASSERT_TRUE(API::ConnectWithCredential(u).data);
  u.password = "wrong";
  // Unlike a refused token login, this one leaves the id, token and user of the earlier login as
  // they were.
  const auto refused = API::ConnectWithCredential(u);
  EXPECT_EQ(refused.status, 401);
  EXPECT_FALSE(refused.data);
  EXPECT_EQ(API::tokenId.id, ann.id);
  EXPECT_TRUE(API::IsConnected());
  // The reply's user is kept without any password.
  EXPECT_TRUE(API::user->password.empty());
}

TEST_F(online, RegistrationLogsInWithTheRepliedTokenAndKeepsNoPassword) {
  User u;
  u.name = "Bob";
  // Registration and login go through with this text as the e-mail, but lastEmail keeps its
  // earlier value and no stored entry is written for it.
  u.email = "bob-without-at-sign";
  u.password = "secret";
  API::lastEmail = "earlier@example.org";
  const auto result = API::CreateUser(u);
  ASSERT_EQ(result.status, 200);
  ASSERT_TRUE(result.data);
  const auto bob = service.FindUser("bob-without-at-sign");
  ASSERT_TRUE(bob);
  // CreateUser writes the new id and token back into the caller's record, not only into the
  // client's own state.
  EXPECT_EQ(u.id, bob->id);
  EXPECT_EQ(u.token, bob->token);
  EXPECT_EQ(API::tokenId.id, bob->id);
  EXPECT_EQ(API::user->name, "Bob");
  EXPECT_TRUE(API::user->password.empty());
  EXPECT_EQ(API::lastEmail, "earlier@example.org");
  EXPECT_EQ(PlayerPrefs::GetString(API::storedKey_VardoApi_Token), bob->token);
  EXPECT_FALSE(PlayerPrefs::HasKey(API::storedKey_VardoApi_LastEmail));
}

TEST_F(online, RegistrationWithAUsedNameChangesNothing) {
  service.AddUser("Bob", "bob@example.org", "pw");
  // The login is set directly, without a user or stored entries. The checks below can therefore
  // show that the refused registration neither replaced the login nor wrote anything of its own.
  API::tokenId = {9, "mine"};
  User u;
  u.name = "Bob";
  u.email = "other@example.org";
  u.password = "x";
  const auto result = API::CreateUser(u);
  EXPECT_EQ(result.status, 409);
  EXPECT_FALSE(result.data);
  EXPECT_EQ(API::tokenId.id, 9);
  EXPECT_EQ(API::tokenId.token, "mine");
  EXPECT_FALSE(API::user);
  EXPECT_EQ(u.id, 0);
  EXPECT_TRUE(u.token.empty());
  EXPECT_FALSE(PlayerPrefs::HasKey(API::storedKey_VardoApi_Id));
}

TEST_F(online, PasswordResetThenLoginWithTheNewPassword) {
  service.AddUser("Ann", "ann@example.org", "old");
  User u;
  u.email = "ann@example.org";
  EXPECT_TRUE(API::ResetPassword(u).data);
  const auto code = service.ResetCodeOf("ann@example.org");
  ASSERT_TRUE(code);
  u.password = "new";
  // One more than the real code is sure to be wrong. The refusal does not use the code up, as the
  // next line still succeeds with the right one.
  EXPECT_FALSE(API::ChangePassword(*code + 1, u).data);
  EXPECT_TRUE(API::ChangePassword(*code, u).data);
  EXPECT_TRUE(API::ConnectWithCredential(u).data);
}

TEST_F(online, FriendInvitationsAndUserPagesThroughTheService) {
  const auto ann = service.AddUser("Ann", "ann@example.org", "pw");
  const auto bob = service.AddUser("Bob", "bob@example.org", "pw");
  service.AddUser("Cy", "cy@example.org", "pw");
  LogInAs(ann);
  EXPECT_TRUE(API::InviteUser(bob.id).data);
  LogInAs(bob);
  const auto invitations = API::GetInvitations();
  ASSERT_TRUE(invitations.data);
  ASSERT_EQ(invitations.data->size(), 1u);
  EXPECT_EQ(invitations.data->front().name, "Ann");
  // Accepting takes the id of the user who sent the invitation, so Bob passes Ann's.
  EXPECT_TRUE(API::AcceptFriend(ann.id).data);
  const auto relations = API::GetRelations();
  ASSERT_TRUE(relations.data);
  ASSERT_EQ(relations.data->size(), 1u);
  EXPECT_EQ(relations.data->front().relationStatus, tarnwick::vardoapi::UserRelationEnum::Friend);
  // A short page is the last one.
  EXPECT_EQ(API::GetUsers(0, 2).data->size(), 2u);
  // The first argument is an offset in users, not a page number: of three accounts, two come from
  // offset 0 and one from offset 2. The caller's own account is among them.
  EXPECT_EQ(API::GetUsers(2, 2).data->size(), 1u);
  // All three accounts have the default country FR, so only the name filters. A lower-case b finds
  // Bob, which shows that case is ignored.
  EXPECT_EQ(API::GetUsersFromCountryAndName("FR", "b", 0, 10).data->size(), 1u);
  // Without a login the service refuses.
  API::tokenId = {};
  EXPECT_EQ(API::GetRelations().status, 401);
}

}  // namespace
