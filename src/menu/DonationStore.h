#pragma once
// The donation store: the eight donation products and their ids in each application store, the
// purchase service they are bought through, the store's buttons and the messages of its answers.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/UI.h"

namespace tarnwick::shared::ui {

class UIMessageBoxHelper;

// ---- What the program needs of the platform's in-app purchase service ----

enum class ProductType { Consumable, NonConsumable, Subscription };
enum class PurchaseProcessingResult { Complete, Pending };
enum class PurchaseFailureReason {
  PurchasingUnavailable,
  ExistingPurchasePending,
  ProductUnavailable,
  SignatureInvalid,
  UserCancelled,
  PaymentDeclined,
  Unknown,
};

struct ProductDefinition {
  std::string id;
  ProductType type = ProductType::NonConsumable;
  std::vector<std::pair<std::string, std::string>> storeIds;  // store name, id in that store
};

// What the purchase service is initialised with.
struct StoreConfiguration {
  std::vector<ProductDefinition> products;
  // The handset maker's channel: whether the receipt payload is fetched on purchase.
  bool fetchReceiptPayloadOnPurchase = true;
};

// One product as the store reports it.
struct Product {
  std::string id;
  std::string storeSpecificId;
  std::string localizedTitle;
  std::string localizedDescription;
  std::string localizedPriceString;
  bool hasReceipt = false;
};

class IStoreController {
 public:
  virtual ~IStoreController() = default;
  virtual const Product* GetProduct(std::string_view id) const = 0;
  virtual void InitiatePurchase(const std::string& productId) = 0;
};

// The platform extensions that restore earlier transactions; each answers whether it worked.
class IExtensionProvider {
 public:
  virtual ~IExtensionProvider() = default;
  virtual void RestoreAppleTransactions(std::function<void(bool)> done) = 0;
  virtual void RestoreMicrosoftTransactions() = 0;
  virtual void RestoreSamsungTransactions(std::function<void(bool)> done) = 0;
  // CloudMoolah answers with its restore state: true unless it failed or is not recognised.
  virtual void RestoreCloudMoolahTransactions(std::function<void(bool)> done) = 0;
};

class IStoreListener {
 public:
  virtual ~IStoreListener() = default;
  virtual void OnInitialized(IStoreController& controller, IExtensionProvider& extensions) = 0;
  virtual void OnInitializeFailed(const std::string& reason) = 0;
  virtual PurchaseProcessingResult ProcessPurchase(const Product& purchase) = 0;
  virtual void OnPurchaseFailed(const Product* product, PurchaseFailureReason reason) = 0;
};

class IPurchaseService {
 public:
  virtual ~IPurchaseService() = default;
  // The store the service reaches ("GooglePlay", "XiaomiMiPay", ...; empty when none).
  virtual std::string currentStore() const = 0;
  virtual void Initialize(const StoreConfiguration& configuration, IStoreListener& listener) = 0;
};

// This platform has no application store: initialising fails, so every purchase reports
// purchasing unavailable.
class UnavailablePurchaseService : public IPurchaseService {
 public:
  std::string currentStore() const override { return {}; }
  void Initialize(const StoreConfiguration& configuration, IStoreListener& listener) override;
  static UnavailablePurchaseService& Instance();
};

// The handset maker's store channel.
struct StoreUserInfo {
  std::string channel;
  std::string userId;
  std::string loginToken;
};

class ChannelLoginHandler {
 public:
  std::function<void()> initializeSucceededAction;
  std::function<void(const std::string&)> initializeFailedAction;
  std::function<void(const StoreUserInfo&)> loginSucceededAction;
  std::function<void(const std::string&)> loginFailedAction;
  void OnInitialized() const;
  void OnInitializeFailed(const std::string& message) const;
  void OnLogin(const StoreUserInfo& user) const;
  void OnLoginFailed(const std::string& message) const;
};

// The application's identity in the handset maker's store: configuration of the build, given
// at run time and never written to a log.
struct StoreChannelIdentity {
  std::string appId;
  std::string appKey;
  std::string clientId;
  std::string clientKey;
  bool debug = false;
};

class IStoreChannel {
 public:
  virtual ~IStoreChannel() = default;
  virtual void Init(const StoreChannelIdentity& identity, ChannelLoginHandler& handler) = 0;
  virtual void Login(ChannelLoginHandler& handler) = 0;
};

// ---- The products ----

// The eight donations, in the order of the store's tiers; each non-consumable with its id in
// each of the four stores.
const std::vector<ProductDefinition>& DonationProducts();
// The product's id in that store ("" for a store the program does not sell through).
std::string StoreSpecificId(std::string_view store, std::string_view productId);

// What the game shows for a purchase's answer: the thank-you (no reason) or the failure's text.
std::string PurchaseMessage(std::optional<PurchaseFailureReason> failure);

// ---- The buttons and tier panels ----

class IAPManager;

class UIStoreButton : public engine::Component {
 public:
  enum class ButtonType { Purchase, Restore };
  std::string productId;
  ButtonType buttonType = ButtonType::Purchase;
  bool consumePurchase = true;
  engine::Event<const Product&> onPurchaseComplete;
  engine::Event<const Product*, PurchaseFailureReason> onPurchaseFailed;
  engine::ui::Label* titleText = nullptr;
  engine::ui::Label* descriptionText = nullptr;
  engine::ui::Label* priceText = nullptr;
  engine::ui::Button* button = nullptr;  // the button it wires its click to
  IAPManager* manager = nullptr;         // set by the manager that made it

  void Start() override;
  void OnDestroy() override;
  void UpdateText();
  void PurchaseProduct();
  void Restore();
  void OnTransactionsRestored(bool success);
  PurchaseProcessingResult ProcessPurchase(const Product& purchase);
  void OnPurchaseFailed(const Product* product, PurchaseFailureReason reason);
};

// One tier of the store.
class UIStoreDonateHelper : public engine::Component {
 public:
  UIStoreButton* iapButton = nullptr;
  engine::ui::Image* imgEarn = nullptr;
  engine::ui::Button* btnPurchase = nullptr;
  engine::ui::Label* txtDescription = nullptr;
};

// Sets up the products with the purchase service, fills the tiers, starts purchases and routes
// the service's answers to the buttons.
class IAPManager : public engine::Component, public IStoreListener {
 public:
  static inline IAPManager* instance = nullptr;
  IStoreController* storeController = nullptr;
  IExtensionProvider* extensionProvider = nullptr;
  std::unique_ptr<ChannelLoginHandler> channelLoginHandler;
  // The ids of the default catalogue; only used to warn about buttons that name another.
  std::vector<std::string> catalog;
  std::vector<UIStoreButton*> activeButtons;
  IStoreListener* m_Listener = nullptr;
  bool m_IsChannelSelected = false;
  bool _isLoggedIn = false;
  StoreConfiguration _builder;
  // panelDonate1 ... panelDonate20, in the order of the products.
  std::array<UIStoreDonateHelper*, 8> panelDonate{};
  std::string strAlreadyBought;

  // The platform: set before the manager starts.
  IPurchaseService* purchaseService = &UnavailablePurchaseService::Instance();
  IStoreChannel* storeChannel = nullptr;
  StoreChannelIdentity channelIdentity;
  std::string platform;  // engine::Application::platform() unless a test says otherwise
  UIMessageBoxHelper* messageBox = nullptr;

  // The set-up runs once, when the manager starts with its scene.
  void Start() override;
  void OnDestroy() override;
  void InitChannel();
  bool HasProductInCatalog(std::string_view productId) const;
  const Product* GetProduct(std::string_view productId) const;
  void AddButton(UIStoreButton& button);
  void RemoveButton(UIStoreButton& button);
  void AddListener(IStoreListener& listener);
  void RemoveListener(IStoreListener& listener);
  void InitiatePurchase(const std::string& productId);
  bool IsInitialized() const { return storeController && extensionProvider; }
  void RefreshStoreUI();
  void RestorePurchases();

  void OnInitialized(IStoreController& controller, IExtensionProvider& extensions) override;
  void OnInitializeFailed(const std::string& reason) override;
  PurchaseProcessingResult ProcessPurchase(const Product& purchase) override;
  void OnPurchaseFailed(const Product* product, PurchaseFailureReason reason) override;
};

// The store page: a tier row per product with its price, description and buy button, a restore
// button and a close button. Purchases are answered in the message box for 2 seconds; `canOpen`
// (none: always) holds the page shut, as while a turn is ending.
class DonationStore : public engine::Component {
 public:
  IAPManager* manager = nullptr;
  UIMessageBoxHelper* messageBox = nullptr;
  engine::GameObject* panel = nullptr;
  std::function<bool()> canOpen;
  std::function<void()> onClosed;

  void ShowStore();
  void CloseStore();
  void OnPurchaseSucceeded(const Product& product);
  void OnPurchaseFailed(const Product* product, PurchaseFailureReason reason);
};

// Builds the store page, hidden, under the canvas; the manager starts with the scene's next
// frame on the given purchase service.
DonationStore* BuildDonationStore(engine::GameObject& canvas, UIMessageBoxHelper* messageBox,
                                  IPurchaseService& service = UnavailablePurchaseService::Instance());

}  // namespace tarnwick::shared::ui
