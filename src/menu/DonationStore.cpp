/*
 * Runs the in-game donation store, from the product list to the player's answer message.
 * IAPManager::Start builds the configuration and hands it to a purchase service, directly or after
 * a store channel has initialised, and the service reports back through the IStoreListener
 * methods. A click goes from UIStoreButton to the manager and on to the store controller. The
 * answer returns through the manager to the button with the matching product id, whose events end
 * in DonationStore's message box. The buttons and the manager share the controller pointers and
 * the catalogue, so the manager has to start before the buttons do. BuildDonationStore creates the
 * objects and wires them together.
 */
#include "menu/DonationStore.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Log.h"
#include "model/Global.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using build::Tr;
using vardo::Global;

namespace {

// Compared with the service's currentStore() to choose the channel set-up, and used to pick an id
// prefix. DonationProducts spells the same name out in its store list, so the two must stay
// identical or that store's id comes out empty.
constexpr std::string_view kChannelStore = "XiaomiMiPay";

// Gives fixed, untranslated names for the log; PurchaseMessage makes the text the player reads.
std::string_view ReasonName(PurchaseFailureReason reason) {
  switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable:
      return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending:
      return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable:
      return "ProductUnavailable";
    case PurchaseFailureReason::SignatureInvalid:
      return "SignatureInvalid";
    case PurchaseFailureReason::UserCancelled:
      return "UserCancelled";
    case PurchaseFailureReason::PaymentDeclined:
      return "PaymentDeclined";
    // Leaves the switch for the return below, which also covers a value outside the enumerators.
    // With no default case, a compiler can warn when a new reason is not handled here.
    case PurchaseFailureReason::Unknown:
      break;
  }
  return "Unknown";
}

bool IsApple(std::string_view platform) {
  return platform == "IPhonePlayer" || platform == "OSXPlayer" || platform == "tvOS";
}

}  // namespace

// ---- The products ----

const std::vector<ProductDefinition>& DonationProducts() {
  // Built on the first call and kept for the rest of the program, so callers may hold the
  // reference. The order matters: IAPManager::panelDonate and the rows of the page are matched to
  // the products by index.
  static const std::vector<ProductDefinition> products = [] {
    std::vector<ProductDefinition> out;
    for (const char* id :
         {"donate1", "donate2", "donate3", "donate5", "donate7", "donate10", "donate15", "donate20"}) {
      ProductDefinition product{id, ProductType::NonConsumable, {}};
      for (const char* store : {"GooglePlay", "AmazonApps", "AppleAppStore", "XiaomiMiPay"})
        product.storeIds.emplace_back(store, StoreSpecificId(store, id));
      out.push_back(std::move(product));
    }
    return out;
  }();
  return products;
}

// Joins a per-store prefix to the product id, matching the store name exactly, case included. For
// example, "AppleAppStore" with "donate5" gives "com.tarnwick.vardo.donate5".
std::string StoreSpecificId(std::string_view store, std::string_view productId) {
  std::string_view prefix;
  if (store == "GooglePlay" || store == "AmazonApps")
    prefix = "com.tarnwick.vardoalpha.";
  else if (store == "AppleAppStore")
    prefix = "com.tarnwick.vardo.";
  else if (store == kChannelStore)
    prefix = "com.tarnwick.qel.";
  else
    return {};
  return std::string(prefix) + std::string(productId);
}

// An empty optional means success. The thanks and the general error go through translation, and
// Unknown reaches the general error by leaving the switch.
std::string PurchaseMessage(std::optional<PurchaseFailureReason> failure) {
  if (!failure) return Tr("Thank you for your donation");
  // The store's own failures are shown as written.
  switch (*failure) {
    case PurchaseFailureReason::PurchasingUnavailable:
      return "Error: Purchasing Unavailable";
    case PurchaseFailureReason::ExistingPurchasePending:
      return "Error: Existing Purchase Pending";
    case PurchaseFailureReason::ProductUnavailable:
      return "Error: Product Unavailable";
    case PurchaseFailureReason::SignatureInvalid:
      return "Error: Signature Invalid";
    case PurchaseFailureReason::UserCancelled:
      return "Error: Cancelled";
    case PurchaseFailureReason::PaymentDeclined:
      return "Error: Payment Declined";
    case PurchaseFailureReason::Unknown:
      break;
  }
  return Tr("Purchase Error");
}

// ---- The platform ----

void UnavailablePurchaseService::Initialize(const StoreConfiguration&, IStoreListener& listener) {
  // Answers before Initialize returns, so the manager hears of the failure while still inside its
  // own Start. Its storeController stays null, which later sends InitiatePurchase to its failure
  // branch.
  listener.OnInitializeFailed("PurchasingUnavailable");
}

UnavailablePurchaseService& UnavailablePurchaseService::Instance() {
  static UnavailablePurchaseService service;
  return service;
}

// Like the three methods after it, forwards only when an action is set, because calling an empty
// std::function throws.
void ChannelLoginHandler::OnInitialized() const {
  if (initializeSucceededAction) initializeSucceededAction();
}
void ChannelLoginHandler::OnInitializeFailed(const std::string& message) const {
  if (initializeFailedAction) initializeFailedAction(message);
}
void ChannelLoginHandler::OnLogin(const StoreUserInfo& user) const {
  if (loginSucceededAction) loginSucceededAction(user);
}
void ChannelLoginHandler::OnLoginFailed(const std::string& message) const {
  if (loginFailedAction) loginFailedAction(message);
}

// ---- The manager ----

void IAPManager::Start() {
  instance = this;
  // Set before the service is initialised, since a service may answer within that call and
  // OnInitialized then fills the tiers with this text. It keeps the language in use at this
  // moment.
  strAlreadyBought = Tr("Already bought. Thank you");
  // A platform set beforehand is kept.
  if (platform.empty()) platform = engine::Application::platform();
  // Builder and catalogue are both emptied first, so running Start again would not list the
  // products twice.
  _builder = {};
  catalog.clear();
  for (const ProductDefinition& product : DonationProducts()) {
    catalog.push_back(product.id);
    _builder.products.push_back(product);
  }
  // The channel path needs all three: Android, a purchase service, and that service reporting the
  // channel's store.
  m_IsChannelSelected =
      platform == "Android" && purchaseService && purchaseService->currentStore() == kChannelStore;
  _builder.fetchReceiptPayloadOnPurchase = false;
  if (m_IsChannelSelected) {
    engine::Log::Info("The store channel is selected");
    Global::WriteLog("IAPManager : the store channel is selected");
    // The service is not initialised here on this path. InitChannel does that once the channel
    // reports success, and _isLoggedIn waits for the login.
    InitChannel();
    return;
  }
  if (purchaseService) purchaseService->Initialize(_builder, *this);
  // Without a channel there is no login step, so the flag that InitiatePurchase checks is simply
  // set.
  _isLoggedIn = true;
}

void IAPManager::OnDestroy() {
  // Clears the shared pointer only if it still names this manager, so one that started later stays
  // registered.
  if (instance == this) instance = nullptr;
}

// Sets all four actions before touching the channel, because Init may answer at once. The normal
// sequence is channel Init, purchase service Initialize, then Login, whose success sets
// _isLoggedIn.
void IAPManager::InitChannel() {
  channelLoginHandler = std::make_unique<ChannelLoginHandler>();
  channelLoginHandler->loginSucceededAction = [this](const StoreUserInfo& user) {
    _isLoggedIn = true;
    const std::string line = "Store channel login : " + user.channel + " user " + user.userId;
    engine::Log::Info(line);
    Global::WriteLog(line);
  };
  channelLoginHandler->loginFailedAction = [this](const std::string& message) {
    // The store controller is left as it is, so the next press of a buy button can try the login
    // again.
    _isLoggedIn = false;
    engine::Log::Error("Store channel login failed : " + message);
    Global::WriteLog("Store channel login failed : " + message);
  };
  channelLoginHandler->initializeFailedAction = [](const std::string& message) {
    engine::Log::Error("Store channel initialisation and login failed : " + message);
    Global::WriteLog("Store channel initialisation and login failed : " + message);
  };
  // The service is initialised before the login, so there can be a controller while nobody is
  // logged in. InitiatePurchase has a branch for exactly that state.
  channelLoginHandler->initializeSucceededAction = [this] {
    if (purchaseService) purchaseService->Initialize(_builder, *this);
    if (!_isLoggedIn && storeChannel) storeChannel->Login(*channelLoginHandler);
  };
  if (!storeChannel) {
    // Goes through the handler so the failure is logged like any other. The purchase service is
    // then never initialised on this path, and purchases end as unavailable.
    channelLoginHandler->OnInitializeFailed("no store channel on this device");
    return;
  }
  storeChannel->Init(channelIdentity, *channelLoginHandler);
}

bool IAPManager::HasProductInCatalog(std::string_view productId) const {
  return std::find(catalog.begin(), catalog.end(), productId) != catalog.end();
}

// Null until OnInitialized has delivered a controller, and for an empty id. Callers test for null
// and leave their placeholder texts in place.
const Product* IAPManager::GetProduct(std::string_view productId) const {
  if (!storeController || productId.empty()) return nullptr;
  return storeController->GetProduct(productId);
}

// The list holds plain pointers without owning the buttons; each button takes itself out in its
// OnDestroy. Adding the same one twice has no effect.
void IAPManager::AddButton(UIStoreButton& button) {
  if (std::find(activeButtons.begin(), activeButtons.end(), &button) == activeButtons.end())
    activeButtons.push_back(&button);
}

void IAPManager::RemoveButton(UIStoreButton& button) { std::erase(activeButtons, &button); }

// There is one listener slot, used when no button matches a product. Registering the current
// listener again gives no warning.
void IAPManager::AddListener(IStoreListener& listener) {
  if (m_Listener && m_Listener != &listener)
    engine::Log::Warning("IAPManager : a second listener replaces the first");
  m_Listener = &listener;
}

// Ignores a listener that has already been replaced, so the newer one stays.
void IAPManager::RemoveListener(IStoreListener& listener) {
  if (m_Listener == &listener) m_Listener = nullptr;
}

// Has three outcomes: with a controller and a login the purchase starts; with a controller alone a
// login is tried and the purchase is not queued; with no controller the matching buttons are told
// that purchasing is unavailable.
void IAPManager::InitiatePurchase(const std::string& productId) {
  if (storeController && _isLoggedIn) {
    storeController->InitiatePurchase(productId);
    return;
  }
  if (storeController) {
    // The user presses the button again once the login has succeeded.
    if (storeChannel && channelLoginHandler) storeChannel->Login(*channelLoginHandler);
    return;
  }
  engine::Log::Error("IAPManager : purchasing " + productId + " before the store is initialised");
  // Works on a copy because a button's failure handlers may add or remove buttons, which would
  // invalidate iterators into activeButtons.
  const std::vector<UIStoreButton*> buttons = activeButtons;
  for (UIStoreButton* button : buttons)
    if (button->productId == productId)
      button->OnPurchaseFailed(nullptr, PurchaseFailureReason::PurchasingUnavailable);
}

// Pairs product i with panel i and stops at the shorter of the two lists. A tier whose product the
// store does not report keeps the texts it was built with.
void IAPManager::RefreshStoreUI() {
  const auto& products = DonationProducts();
  for (size_t i = 0; i < products.size() && i < panelDonate.size(); ++i) {
    UIStoreDonateHelper* panel = panelDonate[i];
    const Product* product = GetProduct(products[i].id);
    if (!panel || !product) continue;
    if (panel->iapButton && panel->iapButton->priceText)
      panel->iapButton->priceText->text = product->localizedPriceString;
    // An owned product can't be bought again: its button is disabled and the thanks replace the
    // description. Nothing in this method enables the button again.
    if (product->hasReceipt) {
      if (panel->btnPurchase) panel->btnPurchase->interactable = false;
      if (panel->txtDescription) panel->txtDescription->text = strAlreadyBought;
    } else if (panel->txtDescription) {
      panel->txtDescription->text = product->localizedDescription;
    }
  }
}

void IAPManager::RestorePurchases() {
  // Needs the extension provider as well as the controller, since the provider is dereferenced
  // below without another check.
  if (!IsInitialized()) {
    if (messageBox) messageBox->ShowMessage("Error: In-App Purchase not initialized!", 2, false, nullptr);
    return;
  }
  if (platform != "IPhonePlayer" && platform != "OSXPlayer") {
    engine::Log::Info("IAPManager : restoring purchases is not supported on " + platform);
    return;
  }
  if (messageBox) messageBox->ShowMessage(Tr("Restoring ..."), 5, true, nullptr);
  // The callback captures nothing, so it can run at any later time, even after the manager is
  // gone.
  extensionProvider->RestoreAppleTransactions([](bool result) {
    engine::Log::Info(std::string("IAPManager : restore ") + (result ? "succeeded" : "failed"));
  });
  // The store's answer is not waited for.
  if (messageBox) messageBox->ShowMessage(Tr("Restore completed"), 2, false, nullptr);
  RefreshStoreUI();
}

void IAPManager::OnInitialized(IStoreController& controller, IExtensionProvider& extensions) {
  // Keeps plain pointers, so both objects must outlive their use by the manager and its buttons.
  storeController = &controller;
  extensionProvider = &extensions;
  RefreshStoreUI();
}

// Only logs. With storeController still null, the player learns of it on pressing a buy button.
void IAPManager::OnInitializeFailed(const std::string& reason) {
  engine::Log::Info("IAPManager : the store did not initialise : " + reason);
}

// The first active button with the product's id decides the result, then the listener. With
// neither, the answer is Pending, as nobody has handled the purchase.
PurchaseProcessingResult IAPManager::ProcessPurchase(const Product& purchase) {
  for (UIStoreButton* button : activeButtons)
    if (button->productId == purchase.id) return button->ProcessPurchase(purchase);
  if (m_Listener) return m_Listener->ProcessPurchase(purchase);
  engine::Log::Warning("IAPManager : no button takes the purchase of " + purchase.id);
  return PurchaseProcessingResult::Pending;
}

void IAPManager::OnPurchaseFailed(const Product* product, PurchaseFailureReason reason) {
  // The product may be null; no button can be matched then, and the failure goes straight to the
  // listener or the log.
  if (product)
    for (UIStoreButton* button : activeButtons)
      if (button->productId == product->id) {
        button->OnPurchaseFailed(product, reason);
        return;
      }
  if (m_Listener) {
    m_Listener->OnPurchaseFailed(product, reason);
    return;
  }
  const std::string line = "IAPManager : the purchase of " +
                           (product ? product->storeSpecificId : std::string("?")) +
                           " failed : " + std::string(ReasonName(reason));
  engine::Log::Info(line);
  Global::WriteLog(line);
}

// ---- The buttons ----

void UIStoreButton::Start() {
  // Falls back to the shared manager, which is set only once an IAPManager has started.
  if (!manager) manager = IAPManager::instance;
  if (buttonType == ButtonType::Restore) {
    if (button) button->onClick.AddListener([this] { Restore(); });
    // A restore button never joins the manager's list, as it has no product whose answers it could
    // receive.
    return;
  }
  if (button) button->onClick.AddListener([this] { PurchaseProduct(); });
  if (productId.empty())
    engine::Log::Error("UIStoreButton : a purchase button has no product id");
  else if (manager && !manager->HasProductInCatalog(productId))
    engine::Log::Warning("UIStoreButton : the catalogue has no product " + productId);
  // From here on the manager routes this product's answers to this button.
  if (manager) manager->AddButton(*this);
  UpdateText();
}

void UIStoreButton::OnDestroy() {
  if (manager) manager->RemoveButton(*this);
}

// Does nothing until the store is initialised and knows the product, so placeholders remain until
// then.
void UIStoreButton::UpdateText() {
  const Product* product = manager ? manager->GetProduct(productId) : nullptr;
  if (!product) return;
  if (titleText) titleText->text = product->localizedTitle;
  if (descriptionText) descriptionText->text = product->localizedDescription;
  if (priceText) priceText->text = product->localizedPriceString;
}

void UIStoreButton::PurchaseProduct() {
  if (buttonType != ButtonType::Purchase) return;
  engine::Log::Info("UIStoreButton : buying " + productId);
  if (manager) manager->InitiatePurchase(productId);
}

// Picks the restore call by platform, and on Android by store as well: "SamsungApps" goes to the
// Samsung call, while "GooglePlay" falls through to the warning. With a supported platform but no
// extension provider, nothing happens.
void UIStoreButton::Restore() {
  IExtensionProvider* extensions = manager ? manager->extensionProvider : nullptr;
  const std::string platform = manager ? manager->platform : engine::Application::platform();
  const std::string store =
      manager && manager->purchaseService ? manager->purchaseService->currentStore() : std::string();
  auto answer = [this](bool success) { OnTransactionsRestored(success); };
  if (platform == "WSAPlayerX86" || platform == "WSAPlayerX64" || platform == "WSAPlayerARM") {
    // This call takes no callback, so OnTransactionsRestored is not reached on these platforms.
    if (extensions) extensions->RestoreMicrosoftTransactions();
  } else if (IsApple(platform)) {
    if (extensions) extensions->RestoreAppleTransactions(answer);
  } else if (platform == "Android" && store == "SamsungApps") {
    if (extensions) extensions->RestoreSamsungTransactions(answer);
  } else if (platform == "Android" && store == "MoolahAppStore") {
    if (extensions) extensions->RestoreCloudMoolahTransactions(answer);
  } else {
    engine::Log::Warning("UIStoreButton : restoring purchases is not supported on " + platform);
  }
}

void UIStoreButton::OnTransactionsRestored(bool success) {
  engine::Log::Info(std::string("UIStoreButton : restore ") + (success ? "succeeded" : "failed"));
}

PurchaseProcessingResult UIStoreButton::ProcessPurchase(const Product& purchase) {
  engine::Log::Info("UIStoreButton : purchase of " + purchase.id + " complete");
  // The handlers run before the result is returned, so the service gets its answer after the game
  // has reacted.
  onPurchaseComplete.Invoke(purchase);
  return consumePurchase ? PurchaseProcessingResult::Complete : PurchaseProcessingResult::Pending;
}

void UIStoreButton::OnPurchaseFailed(const Product* product, PurchaseFailureReason reason) {
  // Falls back to the button's own id when no product is given. The null is still passed on, so
  // handlers of onPurchaseFailed must accept it.
  engine::Log::Info("UIStoreButton : purchase of " + (product ? product->id : productId) +
                    " failed : " + std::string(ReasonName(reason)));
  onPurchaseFailed.Invoke(product, reason);
}

// ---- The store page ----

void DonationStore::ShowStore() {
  if (canOpen && !canOpen()) return;
  if (panel) panel->SetActive(true);
}

void DonationStore::CloseStore() {
  if (panel) panel->SetActive(false);
  // Runs even when there is no panel to hide.
  if (onClosed) onClosed();
}

void DonationStore::OnPurchaseSucceeded(const Product&) {
  if (messageBox) messageBox->ShowMessage(PurchaseMessage(std::nullopt), 2, false, nullptr);
}

void DonationStore::OnPurchaseFailed(const Product*, PurchaseFailureReason reason) {
  if (messageBox) messageBox->ShowMessage(PurchaseMessage(reason), 2, false, nullptr);
}

DonationStore* BuildDonationStore(engine::GameObject& canvas, UIMessageBoxHelper* messageBox,
                                  IPurchaseService& service) {
  namespace eui = engine::ui;
  // Centres the page: (1280 - 720) / 2 = 280 and (720 - 600) / 2 = 60.
  constexpr glm::vec2 kScreen{1280, 720}, kPage{720, 600};
  constexpr float kRow = 52;
  auto* page = build::Add<eui::Image>(canvas, "panStore", (kScreen - kPage) * 0.5f, kPage);
  page->color = build::kPanelColor;
  engine::GameObject& root = page->gameObject();
  build::AddLabel(root, "panStoreTitle", {30, 16}, {kPage.x - 60, 40}, 26, build::kTitleColor)->text =
      Tr("Donate");
  build::AddLabel(root, "txtStoreInfo", {30, 56}, {kPage.x - 60, 24}, 15)->text =
      Tr("Donations unlock nothing; they help the game go on.");

  // The manager starts with the scene; the tiers' buttons join it when the page first opens.
  engine::GameObject* owner = canvas.scene().CreateGameObject("IAPManager", &canvas.transform());
  auto* manager = owner->AddComponent<IAPManager>();
  // Set before the manager starts, because Start reads the service to choose its path.
  manager->purchaseService = &service;
  manager->messageBox = messageBox;
  auto* store = owner->AddComponent<DonationStore>();
  store->manager = manager;
  store->messageBox = messageBox;
  store->panel = &root;

  float y = 90;
  const auto& products = DonationProducts();
  // Rows are 52 apart and 46 high, so the eight run from y = 90 to 454 + 46 = 500, clear of the
  // foot buttons at 534.
  for (size_t i = 0; i < products.size(); ++i, y += kRow) {
    const std::string& id = products[i].id;
    auto* row = build::Add<eui::Image>(root, "panel" + id, {30, y}, {kPage.x - 60, kRow - 6});
    row->color = build::kRowColor;
    engine::GameObject& tier = row->gameObject();
    auto* helper = tier.AddComponent<UIStoreDonateHelper>();
    auto* title = build::AddLabel(tier, "txtTitle", {12, 12}, {150, 24}, 17);
    // Numbers the tiers by position, not by the id: the fourth row reads "Donation 4" and sells
    // "donate5".
    title->text = Tr("Donation") + " " + std::to_string(i + 1);
    helper->txtDescription = build::AddLabel(tier, "txtDescription", {170, 12}, {290, 24}, 15);
    helper->txtDescription->text = Tr("Price set by the store");
    auto* price = build::AddLabel(tier, "txtPrice", {470, 12}, {80, 24}, 17, build::kTitleColor);
    price->text = "-";
    helper->btnPurchase =
        build::AddButton(tier, "btnPurchase", {kPage.x - 60 - 104, 5}, {96, 36}, Tr("Donate"));
    auto* button = tier.AddComponent<UIStoreButton>();
    button->productId = id;
    button->manager = manager;
    button->button = helper->btnPurchase;
    button->titleText = title;
    // The same label as the helper's, so either UpdateText or RefreshStoreUI can replace the
    // placeholder with the store's description.
    button->descriptionText = helper->txtDescription;
    button->priceText = price;
    button->onPurchaseComplete.AddListener([store](const Product& p) { store->OnPurchaseSucceeded(p); });
    button->onPurchaseFailed.AddListener(
        [store](const Product* p, PurchaseFailureReason reason) { store->OnPurchaseFailed(p, reason); });
    helper->iapButton = button;
    // The array has eight places, one per product. Adding a product means enlarging it too, as
    // this write is not bounds-checked.
    manager->panelDonate[i] = helper;
  }
  const float foot = kPage.y - 66;
  build::AddButton(root, "btnRestorePurchases", {30, foot}, {220, 44}, Tr("Restore purchases"))
      ->onClick.AddListener([manager] { manager->RestorePurchases(); });
  build::AddButton(root, "btnCloseStore", {kPage.x - 230, foot}, {200, 44}, Tr("Close"))
      ->onClick.AddListener([store] { store->CloseStore(); });
  // Hidden until ShowStore. The manager sits under the canvas rather than under this page, so
  // hiding the page does not deactivate it.
  page->SetActive(false);
  return store;
}

}  // namespace tarnwick::shared::ui
