// The donation store: the products and their store ids, the answers' messages, and the routing of
// purchases, failures, restores and the store channel's login against a fake purchase service.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "engine/Scene.h"
#include "menu/DonationStore.h"
#include "model/Global.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UiBuild.h"

using namespace tarnwick;
using namespace tarnwick::shared::ui;
namespace eui = engine::ui;

namespace {

// One object plays all three store roles: the service the manager initialises, the controller it
// buys through and the provider of restore extensions. It records requests and never completes a
// purchase itself; a test plays the store's reply by calling the listener's ProcessPurchase or
// OnPurchaseFailed by hand.
class FakeStore : public IPurchaseService, public IStoreController, public IExtensionProvider {
 public:
  std::string store = "GooglePlay";
  // Null until Initialize runs, which lets a test tell whether the manager has started the
  // purchase service yet. The fake does not own it.
  IStoreListener* listener = nullptr;
  StoreConfiguration configuration;
  // The transparent comparator lets GetProduct look up a string_view without building a string.
  // Map nodes do not move, so a pointer handed out by GetProduct stays valid while other products
  // are added.
  std::map<std::string, Product, std::less<>> products;
  std::vector<std::string> purchases;  // InitiatePurchase calls
  std::vector<std::string> restores;

  std::string currentStore() const override { return store; }
  // Only keeps the arguments. The listener hears nothing until Answer is called, so a test can
  // look at the page between the request and the store's reply.
  void Initialize(const StoreConfiguration& c, IStoreListener& l) override {
    configuration = c;
    listener = &l;
  }
  const Product* GetProduct(std::string_view id) const override {
    const auto it = products.find(id);
    return it == products.end() ? nullptr : &it->second;
  }
  void InitiatePurchase(const std::string& id) override { purchases.push_back(id); }
  // Calls back with success before returning, so the restore's message can be checked straight
  // after the call, without running a frame.
  void RestoreAppleTransactions(std::function<void(bool)> done) override {
    restores.push_back("Apple");
    done(true);
  }
  void RestoreMicrosoftTransactions() override { restores.push_back("Microsoft"); }
  void RestoreSamsungTransactions(std::function<void(bool)> done) override {
    restores.push_back("Samsung");
    done(true);
  }
  // The one restore here that reports failure; its test row checks that this extension was asked,
  // not what was shown.
  void RestoreCloudMoolahTransactions(std::function<void(bool)> done) override {
    restores.push_back("CloudMoolah");
    done(false);
  }

  // The store answers the initialisation with a price for every tier.
  void Answer() {
    // substr(6) cuts the leading "donate", so "donate5" is priced "5 EUR" and "donate20" is priced
    // "20 EUR". The last member, hasReceipt, starts false for every tier.
    for (const ProductDefinition& p : DonationProducts())
      products[p.id] = {p.id,           StoreSpecificId(store, p.id), "Title " + p.id,
                        "Gift " + p.id, p.id.substr(6) + " EUR",      false};
    // The receipt marks this tier as bought earlier. It has to be set before OnInitialized, so
    // that it is already there when the manager is told the products are ready.
    products["donate3"].hasReceipt = true;
    // The fake passes itself as both controller and extension provider. Initialize must have run
    // first, because the listener is dereferenced unchecked.
    listener->OnInitialized(*this, *this);
  }
};

// Records the calls and answers none of them. The kept handler lets a test decide when the channel
// is ready and whether a login succeeds.
class FakeChannel : public IStoreChannel {
 public:
  std::vector<std::string> calls;
  ChannelLoginHandler* handler = nullptr;
  void Init(const StoreChannelIdentity&, ChannelLoginHandler& h) override {
    calls.push_back("Init");
    handler = &h;
  }
  void Login(ChannelLoginHandler& h) override {
    calls.push_back("Login");
    handler = &h;
  }
};

// The store page on the fake store, in a scene of its own: the manager starts on the first frame
// and the buttons when the page is first shown.
struct StorePage {
  // Translations are loaded only if the session has none yet. The message box is created before
  // the page because the page is built around it.
  explicit StorePage(IPurchaseService& service, const std::string& platform = "Linux",
                     IStoreChannel* channel = nullptr) {
    if (!vardo::Session().translations) vardo::Global::LoadTranslations();
    auto* canvas = build::AddCanvas(scene, "Canvas", 0);
    box = UIMessageBoxHelper::Create(canvas->gameObject());
    page = BuildDonationStore(canvas->gameObject(), box, service);
    // Platform and channel must be set between building the page and the first frame, since the
    // manager starts on that frame and would otherwise start with its defaults.
    page->manager->platform = platform;
    page->manager->storeChannel = channel;
    scene.RunFrame();
    page->ShowStore();
    scene.RunFrame();
  }

  // Relies on panelDonate holding the tiers in the order of DonationProducts, so a product's index
  // is also its tier's index. An unknown id throws and fails the test instead of returning some
  // other tier.
  UIStoreDonateHelper& Tier(const std::string& id) {
    const auto& products = DonationProducts();
    for (size_t i = 0; i < products.size(); ++i)
      if (products[i].id == id) return *page->manager->panelDonate[i];
    throw std::runtime_error("no tier " + id);
  }
  // A hidden box reads as an empty string even if its label still holds an older text, so "" means
  // that nothing is being shown.
  std::string Message() const { return box->gameObject().activeSelf() ? box->txtMessage->text : ""; }

  engine::Scene scene;
  UIMessageBoxHelper* box = nullptr;
  DonationStore* page = nullptr;
};

}  // namespace

TEST_F(menu, EightNonConsumableProductsEachWithItsIdInTheFourStores) {
  const std::vector<std::string> ids{"donate1", "donate2",  "donate3",  "donate5",
                                     "donate7", "donate10", "donate15", "donate20"};
  const auto& products = DonationProducts();
  ASSERT_EQ(products.size(), ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(products[i].id, ids[i]);
    EXPECT_EQ(products[i].type, ProductType::NonConsumable);
    // The comparison covers the order of the pairs as well as their values. Google Play and Amazon
    // share one prefix, while the Apple and Xiaomi ids each have their own.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"GooglePlay", "com.tarnwick.vardoalpha." + ids[i]},
        {"AmazonApps", "com.tarnwick.vardoalpha." + ids[i]},
        {"AppleAppStore", "com.tarnwick.vardo." + ids[i]},
        {"XiaomiMiPay", "com.tarnwick.qel." + ids[i]}};
    EXPECT_EQ(products[i].storeIds, expected);
  }
  // A store without an entry gives an empty id; it does not fall back to another store's id.
  EXPECT_EQ(StoreSpecificId("SamsungApps", "donate1"), "");
}

TEST_F(menu, EveryAnswerHasItsMessageAndTheStoresOwnFailuresAreShownAsWritten) {
  // An empty optional stands for a purchase that succeeded; a reason stands for one that failed.
  const std::vector<std::pair<std::optional<PurchaseFailureReason>, std::string>> cases{
      {std::nullopt, "Thank you for your donation"},
      {PurchaseFailureReason::PurchasingUnavailable, "Error: Purchasing Unavailable"},
      {PurchaseFailureReason::ExistingPurchasePending, "Error: Existing Purchase Pending"},
      {PurchaseFailureReason::ProductUnavailable, "Error: Product Unavailable"},
      {PurchaseFailureReason::SignatureInvalid, "Error: Signature Invalid"},
      {PurchaseFailureReason::UserCancelled, "Error: Cancelled"},
      {PurchaseFailureReason::PaymentDeclined, "Error: Payment Declined"},
      {PurchaseFailureReason::Unknown, "Purchase Error"},
  };
  if (!vardo::Session().translations) vardo::Global::LoadTranslations();
  for (const auto& [reason, text] : cases) EXPECT_EQ(PurchaseMessage(reason), text);
  // In French the thank-you is translated, the store's own failures are not.
  vardo::Session().worldParam = std::make_unique<shared::hex::HexWorldParam>();
  // Set only after the table has been checked, because its first row expects the untranslated
  // thank-you.
  vardo::Session().worldParam->language = "fr";
  EXPECT_NE(PurchaseMessage(std::nullopt), "Thank you for your donation");
  EXPECT_EQ(PurchaseMessage(PurchaseFailureReason::UserCancelled), "Error: Cancelled");
}

TEST_F(menu, WithoutAStoreEveryPurchaseReportsPurchasingUnavailable) {
  StorePage s(UnavailablePurchaseService::Instance());  // this platform's own service
  EXPECT_FALSE(s.page->manager->IsInitialized());
  s.Tier("donate10").btnPurchase->Click();
  EXPECT_EQ(s.Message(), "Error: Purchasing Unavailable");
  // The tiers keep their layout texts.
  EXPECT_EQ(s.Tier("donate10").iapButton->priceText->text, "-");
  eui::Find<eui::Button>(*s.page->panel, "btnRestorePurchases")->Click();
  EXPECT_EQ(s.Message(), "Error: In-App Purchase not initialized!");
}

TEST_F(menu, TheStoresAnswersFillTheTiersAndReachTheButtonOfTheirProduct) {
  FakeStore fake;
  StorePage s(fake);
  // Fatal on purpose: Answer would dereference a null listener.
  ASSERT_NE(fake.listener, nullptr);
  EXPECT_FALSE(fake.configuration.fetchReceiptPayloadOnPurchase);
  EXPECT_EQ(fake.configuration.products.size(), 8u);
  fake.Answer();
  EXPECT_TRUE(s.page->manager->IsInitialized());
  EXPECT_EQ(s.Tier("donate5").iapButton->priceText->text, "5 EUR");
  EXPECT_EQ(s.Tier("donate5").txtDescription->text, "Gift donate5");
  EXPECT_TRUE(s.Tier("donate5").btnPurchase->interactable);
  // A tier bought before: its button is off and it thanks the user.
  EXPECT_FALSE(s.Tier("donate3").btnPurchase->interactable);
  EXPECT_EQ(s.Tier("donate3").txtDescription->text, "Already bought. Thank you");

  s.Tier("donate5").btnPurchase->Click();
  // The press only asks the store, under the product's own id and not the store-specific one. The
  // thanks come with ProcessPurchase below.
  EXPECT_EQ(fake.purchases, std::vector<std::string>{"donate5"});
  EXPECT_EQ(fake.listener->ProcessPurchase(fake.products["donate5"]), PurchaseProcessingResult::Complete);
  EXPECT_EQ(s.Message(), "Thank you for your donation");

  // A button that keeps its purchase pending still thanks.
  s.box->Hide();
  // This flag on the tier's button decides the result given to the store: tier 5, left as built,
  // returned Complete, and tier 7 now returns Pending.
  s.Tier("donate7").iapButton->consumePurchase = false;
  EXPECT_EQ(fake.listener->ProcessPurchase(fake.products["donate7"]), PurchaseProcessingResult::Pending);
  EXPECT_EQ(s.Message(), "Thank you for your donation");

  // An answer no button carries: pending, nothing shown.
  s.box->Hide();
  EXPECT_EQ(fake.listener->ProcessPurchase(Product{"donate99", "x.donate99", "", "", "", false}),
            PurchaseProcessingResult::Pending);
  // A failure may arrive without a product. No button can be matched then, so the box, hidden
  // above, must stay hidden.
  fake.listener->OnPurchaseFailed(nullptr, PurchaseFailureReason::UserCancelled);
  EXPECT_EQ(s.Message(), "");

  // Tier 20 was never pressed. The answer finds its button by product and not by the last press.
  fake.listener->OnPurchaseFailed(&fake.products["donate20"], PurchaseFailureReason::PaymentDeclined);
  EXPECT_EQ(s.Message(), "Error: Payment Declined");
}

TEST_F(menu, RestoringShowsItsProgressOnlyWhereTheAppleStoreRestores) {
  struct Case {
    std::string platform;
    std::string store;
    std::string message;                    // of the store page's restore
    std::vector<std::string> pageRestores;  // extensions the page's restore used
    std::vector<std::string> buttonRestores;
  };
  // The last two columns differ because the page's own restore acts only on the Apple row, while a
  // restore button picks the extension from the platform and store. Google Play has nothing to
  // restore in either way.
  const std::vector<Case> cases{
      {"IPhonePlayer", "AppleAppStore", "Restore completed", {"Apple"}, {"Apple"}},
      {"Android", "GooglePlay", "", {}, {}},
      {"Android", "SamsungApps", "", {}, {"Samsung"}},
      {"Android", "MoolahAppStore", "", {}, {"CloudMoolah"}},
      {"WSAPlayerX64", "", "", {}, {"Microsoft"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.platform + " " + c.store);
    FakeStore fake;
    fake.store = c.store;
    StorePage s(fake, c.platform);
    fake.Answer();
    s.page->manager->RestorePurchases();
    EXPECT_EQ(s.Message(), c.message);
    EXPECT_EQ(fake.restores, c.pageRestores);
    // Cleared so that the button's calls are counted apart from the page's.
    fake.restores.clear();
    // Added by hand, so its type and manager must be set before Restore is called; no frame is run
    // in between.
    auto* restore = s.page->panel->AddComponent<UIStoreButton>();
    restore->buttonType = UIStoreButton::ButtonType::Restore;
    restore->manager = s.page->manager;
    restore->Restore();
    EXPECT_EQ(fake.restores, c.buttonRestores);
  }
}

TEST_F(menu, TheHandsetStoresChannelLogsInBeforeAnyPurchase) {
  FakeChannel channel;
  FakeStore fake;
  fake.store = "XiaomiMiPay";
  StorePage s(fake, "Android", &channel);
  EXPECT_TRUE(s.page->manager->m_IsChannelSelected);
  EXPECT_EQ(channel.calls, std::vector<std::string>{"Init"});
  // With a channel selected, starting the manager initialises the channel alone.
  EXPECT_EQ(fake.listener, nullptr);  // the purchase service waits for the channel
  channel.handler->OnInitialized();
  EXPECT_EQ(channel.calls, (std::vector<std::string>{"Init", "Login"}));
  // The purchase service starts once the channel is initialised. It does not wait for the login,
  // which has only been requested at this point.
  ASSERT_NE(fake.listener, nullptr);
  fake.Answer();
  channel.handler->OnLoginFailed("no network");
  // Not logged in: the press logs in again and buys nothing.
  s.Tier("donate1").btnPurchase->Click();
  EXPECT_TRUE(fake.purchases.empty());
  EXPECT_EQ(channel.calls.back(), "Login");
  channel.handler->OnLogin({"mi", "42", "token"});
  s.Tier("donate1").btnPurchase->Click();
  // Exactly one purchase: the press made while logged out is not kept and replayed after the
  // login.
  EXPECT_EQ(fake.purchases, std::vector<std::string>{"donate1"});
}

TEST_F(menu, TheStoreStaysShutWhileItsOwnerSaysSo) {
  FakeStore fake;
  StorePage s(fake);
  // StorePage leaves the page open, so it has to be closed before a refusal to open can be seen.
  s.page->CloseStore();
  bool turnEnding = true;
  // Captures the flag by reference, so changing turnEnding changes the answer of the next
  // ShowStore without setting the callback again.
  s.page->canOpen = [&] { return !turnEnding; };
  s.page->ShowStore();
  EXPECT_FALSE(s.page->panel->activeSelf());
  turnEnding = false;
  s.page->ShowStore();
  EXPECT_TRUE(s.page->panel->activeSelf());
}
