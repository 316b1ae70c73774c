// The chat panel as widgets: the list of friends or conversations on the left, the open
// conversation on the right, the line to write under it; the main page's chat button and counter.
#include <string>

#include "menu/MainMenu.h"
#include "menu/MainMenuChat.h"
#include "menu/MenuWidgets.h"
#include "ui/Flags.h"

namespace tarnwick::vardo::menu {

namespace {

using namespace widgets;
using shared::ui::UIChatHelper;
using shared::ui::UIChatMessageHelper;
using shared::ui::UIFriendChatHelper;
using shared::ui::UIMainMenu;

// Builds the chat panel and hands the menu what its chat handlers work on: the labels, the two
// list columns, the input field and three functions that make rows. A row is made empty, with its
// component and buttons wired together; the handlers then fill it through Init. So the look of a
// row is settled here and its content in the handlers. The panel starts hidden, and its buttons
// keep the menu by reference, so the menu must outlive them.
constexpr glm::vec2 kChatPage{1120, 620};
constexpr float kListWidth = 420;
constexpr glm::vec2 kFriendRow{kListWidth, 48};
constexpr glm::vec2 kRoomRow{kListWidth, 50};
constexpr float kRoomsX = 490;
// 1120 - 490 - 30 = 600: the right-hand column ends 30 before the panel's edge, the same margin as
// on the left.
constexpr float kRoomsWidth = kChatPage.x - kRoomsX - 30;
// 580 wide, 20 less than the list around it.
constexpr glm::vec2 kMessageRow{kRoomsWidth - 20, 62};

// Positions are relative to the row. Name, flag and the two buttons follow one another up to 410
// of the 420 width, so widening one means moving those after it.
UIFriendChatHelper* AddFriendRow(engine::GameObject& list) {
  auto* face = build::Add<eui::Image>(list, "friendChatRow", {0, 0}, kFriendRow);
  face->color = build::kRowColor;
  engine::GameObject& o = face->gameObject();
  auto* row = o.AddComponent<UIFriendChatHelper>();
  // 17 above, 14 for the mark and 17 below make up the row's height of 48.
  row->imgStatus = build::Add<eui::Image>(o, "imgStatus", {14, 17}, {14, 14});
  row->txtName = build::AddLabel(o, "txtName", {38, 12}, {190, 26}, 18);
  row->imgFlag = shared::ui::AddFlagPlate(o, {230, 10}, &row->txtFlag);
  auto* chat = build::AddButton(o, "btnChatWith", {282, 7}, {70, 34}, "Chat");
  // The listener keeps a plain pointer to the row, whose component sits on the object that the
  // button is a child of.
  chat->onClick.AddListener([row] { row->ChatWith(); });
  auto* add = build::AddButton(o, "btnAddToChat", {358, 7}, {52, 34}, "Add");
  add->onClick.AddListener([row] { row->AddToChat(); });
  return row;
}

UIChatHelper* AddRoomRow(engine::GameObject& list) {
  // A plain widget without a picture of its own is enough, as the button below covers the whole
  // row.
  auto* box = build::Add<eui::Widget>(list, "chatRow", {0, 0}, kRoomRow);
  engine::GameObject& o = box->gameObject();
  auto* row = o.AddComponent<UIChatHelper>();
  // The whole row opens its conversation; the texts lie over the button.
  auto* select = build::AddButton(o, "btnSelectChat", {0, 0}, kRoomRow);
  select->onClick.AddListener([row] { row->Select(); });
  // The names end at 354 and the counter starts at 364, so the two do not overlap.
  row->txtUsers = build::AddLabel(o, "txtUsers", {14, 12}, {kRoomRow.x - 80, 26}, 17);
  row->txtUnreadMessages =
      build::AddLabel(o, "txtUnreadMessages", {kRoomRow.x - 56, 12}, {44, 26}, 18, build::kTitleColor);
  row->txtUnreadMessages->alignment = eui::TextAlignment::MiddleCenter;
  return row;
}

// The component must sit on the same object as the Image: UIChatMessageHelper::Init looks the
// Image up there to make it grow with a long message.
UIChatMessageHelper* AddMessageRow(engine::GameObject& list) {
  auto* face = build::Add<eui::Image>(list, "chatMessageRow", {0, 0}, kMessageRow);
  face->color = build::kRowColor;
  engine::GameObject& o = face->gameObject();
  auto* row = o.AddComponent<UIChatMessageHelper>();
  row->txtUser = build::AddLabel(o, "txtUser", {12, 6}, {320, 22}, 16, build::kTitleColor);
  row->txtDate =
      build::AddLabel(o, "txtDate", {kMessageRow.x - 190, 6}, {180, 22}, 14, {0.75f, 0.78f, 0.82f, 1});
  // One line fits as built: 30 + 28 leaves 4 under the text in a row of 62. Text and background
  // grow alike, so that margin stays.
  row->txtMessage = build::AddLabel(o, "txtMessage", {12, 30}, {kMessageRow.x - 24, 28}, 17);
  return row;
}

// Gives back two things: the view, which sets the scroll position, and through column the object
// inside it that rows must be added to. Clearing the list empties that column and leaves the view
// in place.
eui::ScrollView* AddList(engine::GameObject& page, const std::string& name, glm::vec2 at, glm::vec2 size,
                         engine::GameObject*& column) {
  // The well is added before the view, at the same place and size, as its background.
  build::AddWell(page, name + "Well", at, size);
  auto* view = build::Add<eui::ScrollView>(page, name, at, size);
  auto* content = build::AddColumn(view->gameObject(), name + "Content", {0, 0}, size.x, 4);
  view->content = &content->gameObject();
  column = &content->gameObject();
  return view;
}

}  // namespace

void BuildChatPage(UIMainMenu& menu, engine::GameObject& canvas) {
  // Half of what the screen has left over on each axis centres the panel.
  auto* face = build::Add<eui::Image>(canvas, "panChat", (kScreen - kChatPage) * 0.5f, kChatPage);
  face->color = build::kPanelColor;
  face->color.a = 1;
  engine::GameObject& page = face->gameObject();
  menu.panChat = &page;
  build::AddLabel(page, "panChatTitle", {30, 16}, {300, 40}, 26, build::kTitleColor)->text = "Chat";

  AddButton(page, "btnChatFriends", {30, 64}, "Friends", [&menu] { menu.ShowChatFriends(); }, {200, 40});
  AddButton(page, "btnChatRooms", {250, 64}, "Conversations", [&menu] { menu.ShowChatRooms(); }, {200, 40});
  menu.txtChatList =
      build::AddLabel(page, "txtChatList", {30, 114}, {kListWidth, 30}, 20, build::kTitleColor);
  // The returned view is not kept, since no handler scrolls this list; only its column goes to the
  // menu.
  AddList(page, "chatList", {30, 150}, {kListWidth, 380}, menu.chatListObj);
  // The friends and the conversations share one column, so both kinds of row are kListWidth wide,
  // and the handlers clear it before changing from one to the other.
  menu.friendChatRowTemplate = [](engine::GameObject& list) { return AddFriendRow(list); };
  menu.chatRowTemplate = [](engine::GameObject& list) { return AddRoomRow(list); };

  menu.txtUsersInChat = build::AddLabel(page, "txtUsersInChat", {kRoomsX, 70}, {kRoomsWidth, 30}, 18);
  // This view is kept, because the handlers scroll to the newest message after adding rows.
  menu.chatMessageScrollbar =
      AddList(page, "chatMessageList", {kRoomsX, 110}, {kRoomsWidth, 410}, menu.chatMessageListObj);
  menu.chatMessageRowTemplate = [](engine::GameObject& list) { return AddMessageRow(list); };
  menu.txtChatMessage =
      build::Add<eui::InputField>(page, "txtChatMessage", {kRoomsX, 534}, {kRoomsWidth - 140, 40});
  menu.txtChatMessage->characterLimit = 1000;
  AddButton(page, "btnSendChatMessage", {kChatPage.x - 160, 532}, "Send", [&menu] { menu.SendChatMessage(); },
            {130, 44});
  AddButton(page, "btnCloseChat", {30, 546}, "Back", [&menu] { menu.HideChat(); }, {200, 44});
  // Shown by ShowChat or VardoChatClient_Initialized, which also hide the main page.
  page.SetActive(false);

  // On the main page, under the login: the button that opens the chat and the count of unread messages.
  if (menu.panMain) {
    AddButton(*menu.panMain, "btnChat", {kScreen.x - 250, 112}, "Chat", [&menu] { menu.ShowChat(); },
              {220, 44});
    // Added after the button and lying within its right end: from 72 to 32 before the screen's
    // edge, while the button runs from 250 to 30.
    menu.txtUnreadMessages = build::AddLabel(*menu.panMain, "txtUnreadMessages", {kScreen.x - 72, 120},
                                             {40, 28}, 18, build::kTitleColor);
    menu.txtUnreadMessages->alignment = eui::TextAlignment::MiddleCenter;
    // The total starts as a visible "0", unlike a row's counter, which is blank at zero. Later
    // values come from ShowUnreadTotal.
    menu.txtUnreadMessages->text = "0";
  }
}

}  // namespace tarnwick::vardo::menu
