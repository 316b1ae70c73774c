#pragma once
// The rows of the main menu's online lists: friends, invitations, found users and published maps,
// and the pages that hold them.
#include <chrono>
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "online/ApiRecords.h"

namespace tarnwick::shared::ui {

class UIMainMenu;

// Names in the order a reader of the device's language expects: letters before their accented
// forms and case set aside first, so "émile" sorts between "Daniel" and "Fred".
bool NameLess(std::string_view a, std::string_view b);

// Where a map downloaded from the web API is kept for the new game: a name of ours in the cloud
// exchange folder, whatever the map is called.
std::string OnlineMapPath();

// " {0}d, {1}h, {2}m" filled with the days, hours and minutes of a time span (none below 0).
std::string DaysHoursMinutes(std::chrono::system_clock::duration span);

class UIFriendHelper : public engine::Component {
 public:
  vardoapi::User user;
  engine::ui::Label* txtName = nullptr;
  engine::ui::Label* txtLastConnection = nullptr;
  UIMainMenu* mainMenu = nullptr;

  void Init(const vardoapi::User& u, UIMainMenu* mm);
  // The service has no call to remove a friend; the row shows no button for it.
  void Reject() {}
};

class UIInvitationHelper : public engine::Component {
 public:
  vardoapi::User user;
  engine::ui::Label* txtName = nullptr;
  engine::ui::Image* imgCountry = nullptr;
  engine::ui::Label* txtCountry = nullptr;
  engine::ui::Label* lblLanguage = nullptr;
  engine::ui::Label* txtLanguage = nullptr;
  engine::ui::Label* txtReceivedSent = nullptr;  // the button's caption
  engine::ui::Button* btnReceivedSent = nullptr;
  UIMainMenu* mainMenu = nullptr;
  vardoapi::UserRelationEnum relation = vardoapi::UserRelationEnum::Unknown;

  void Init(const vardoapi::User& u, UIMainMenu* mm, vardoapi::UserRelationEnum r);
  void Accept();
  // The service has no call to refuse an invitation; the row shows no button for it.
  void Reject() {}
};

class UIInviteUserHelper : public engine::Component {
 public:
  vardoapi::User user;
  UIMainMenu* mainMenu = nullptr;
  engine::ui::Label* txtUserName = nullptr;
  engine::ui::Image* imgCountry = nullptr;
  engine::ui::Label* txtCountry = nullptr;
  engine::ui::Label* txtLanguage = nullptr;

  void Init(const vardoapi::User& u, UIMainMenu* mm);
  void Invite();
};

class UIFreeMapHelper : public engine::Component {
 public:
  engine::ui::Label* txtName = nullptr;
  engine::ui::Button* btnOk = nullptr;
  vardoapi::Map map;
  UIMainMenu* mainMenu = nullptr;
  engine::ui::Label* txtUserName = nullptr;

  void InitWithMap(const vardoapi::Map& m, UIMainMenu* menu);
};

}  // namespace tarnwick::shared::ui

namespace tarnwick::vardo::menu {

// The friends page with its invitations, the user search over it, and the published maps' search
// reached from the new-game set-up; their row templates.
void BuildFriendsPages(shared::ui::UIMainMenu& menu, engine::GameObject& canvas);

}  // namespace tarnwick::vardo::menu
