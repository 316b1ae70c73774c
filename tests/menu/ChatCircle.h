#pragma once
// What the chat panel's tests share: the stand-in chat server with Ann (1) and her friends Bob (2),
// Cid (3, no country) and Dan (4), Ann's room with Bob and one with Cid and Dan, the online
// settings pointing at it; the web login and the chat are undone at the end.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../online/ChatServerStandIn.h"
#include "menu/MainMenuChat.h"
#include "online/API.h"
#include "online/OnlineSettings.h"
#include "online/VardoChatClient.h"

namespace chat_test {

struct ChatCircle {
  using Messages = std::vector<ChatServerStandIn::StoredMessage>;

  ChatCircle(Messages withBob, Messages trio) {
    server.AddAccount({1, "Ann", "FR", "t-ann", {2, 3, 4}});
    server.AddAccount({2, "Bob", "DE", "t-bob", {1}});
    server.AddAccount({3, "Cid", "", "t-cid", {1}});
    server.AddAccount({4, "Dan", "IT", "t-dan", {1}});
    server.AddRoom({"AnnBob", {1, 2}, std::move(withBob)});
    server.AddRoom({"Trio", {1, 3, 4}, std::move(trio)});
    EXPECT_TRUE(server.Start());
    tarnwick::vardo::OnlineSettings settings;
    settings.chatServerAddress = "127.0.0.1";
    tarnwick::vardo::OnlineSettings::Use(settings);
    net::VardoChatClient::Instance().port = server.Port();
  }
  ~ChatCircle() {
    tarnwick::shared::ui::UIMainMenuChat::DropChatClient();
    net::VardoChatClient::Instance().user.reset();
    tarnwick::vardoapi::API::Reset();
    tarnwick::vardo::OnlineSettings::Use({});
  }

  static void LogIn(int32_t id, const std::string& token) {
    using tarnwick::vardoapi::API;
    API::tokenId.id = id;
    API::tokenId.token = token;
    API::user.emplace();
    API::user->id = id;
    API::user->token = token;
  }
  // Another member writes in a room Ann is in.
  void Say(int32_t userId, const std::string& name, const std::string& room, const std::string& text) {
    EXPECT_TRUE(server.SendRaw(1, "<S04 ChatRoomId=\"" + room + "\"><Message><UserId>" +
                                      std::to_string(userId) + "</UserId><Name>" + name +
                                      "</Name><Date>2026-12-28T06:30:00Z</Date><Message>" + text +
                                      "</Message></Message></S04>"));
  }

  ChatServerStandIn server;
};

}  // namespace chat_test
