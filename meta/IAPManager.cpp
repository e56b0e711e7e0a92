/*
 * Runs the purchases of the game's packs, from starting the store to paying out.
 * InitializePurchasing registers the pack ids, and OnInitialized keeps the controller that the
 * price labels and BuyProduct need. Buying merely starts a purchase; the karma or money is given
 * in ProcessPurchase, when the store delivers it. That method saves the grant before it confirms
 * the purchase, and a stored list of transactions keeps a repeated delivery from paying twice.
 */
#include "meta/IAPManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <exception>

#include "meta/StoreListener.h"
#include "platform/log/Log.h"
#include "platform/outside/OutsideServices.h"
#include "platform/services/Services.h"
#include "save/SaveManager.h"
#include "story/state/DataManager.h"

namespace {

// A row's position is its pack index, so the rows must stay in the same order as iapIds.
constexpr std::array<IAPManager::Grant, IAPManager::PACKS> kPacks = {{
    {0, 1000},
    {0, 6000},
    {0, 13000},
    {0, 28000},
    {50, 0},
    {300, 0},
    {700, 0},
    {1500, 0},
}};

// The purchase goes to Amplitude alone, straight to the service; its failure costs nothing but the event.
void LogPurchase(const std::string& productId) {
  // ProcessPurchase confirms the purchase after this call, so an exception escaping here would
  // leave a paid-out purchase unconfirmed.
  try {
    OutsideServices::Analytics(AnalyticsServiceId::Amplitude).LogEvent("In-App", {{"productId", productId}});
  } catch (const std::exception& e) {
    Log::Error(std::string("Amplitude: ") + e.what());
  }
}

bool Reachable() { return Services::App().InternetReachability() != NetworkReachability::NotReachable; }

}  // namespace

void IAPManager::RemapReferences(const ObjectRemap& remap) {
  for (auto& price : prices) remap.Map(price);
}

// An index outside the table gives no grant, which ProcessPurchase treats as an unknown product.
std::optional<IAPManager::Grant> IAPManager::PackGrant(int index) {
  if (index < 0 || index >= PACKS) return std::nullopt;
  return kPacks[static_cast<std::size_t>(index)];
}

// Gives an empty id when the index lies outside this component's list.
std::string IAPManager::CurrentID() const {
  const int i = index();
  return i >= 0 && i < static_cast<int>(iapIds.size()) ? iapIds[static_cast<std::size_t>(i)] : std::string();
}

bool IAPManager::StoreRuns() {
  const IAppInfo& app = Services::App();
  return !app.IsDevelopmentEnvironment() && app.Platform() != RuntimePlatform::WebGL;
}

void IAPManager::StartStore() {
  if (!StoreRuns() || IsInitialized()) return;
  // OnInitialized reads this flag later; cleared, it makes an ordinary start skip the restoring of
  // purchases.
  restore = false;
  InitializePurchasing();
}

void IAPManager::OnEnable() {
  if (!StoreRuns()) return;
  // With the store not ready yet there are no prices to show; OnInitialized fills them in once it
  // is.
  if (!IsInitialized()) {
    restore = false;
    InitializePurchasing();
    return;
  }
  ShowPrices();
}

void IAPManager::ShowPrices() {
  if (prices.empty() || !storeController()) return;
  // The two lists may differ in length, so only pairs that have both a label and an id are filled.
  // A product the store doesn't know leaves its label as it was.
  const std::size_t shown = std::min(prices.size(), iapIds.size());
  for (std::size_t i = 0; i < shown; ++i) {
    const Product* product = storeController()->WithID(iapIds[i]);
    if (product && prices[i]) prices[i]->text = product->localizedPriceString;
  }
}

void IAPManager::InitializePurchasing() {
  ConfigurationBuilder builder;
  for (const std::string& id : iapIds) {
    builder.AddProduct(id, ProductType::Consumable, {{ConfigurationBuilder::GOOGLE_PLAY, id}});
  }
  // Noted for the run before the store starts, so that ProcessPurchase can turn a delivered
  // product id into a pack index even if a purchase arrives during the start.
  Part().productIds = iapIds;
  Log::Info("initializing");
  OutsideServices::PurchasingStore().Initialize(std::make_shared<StoreListener>(this), std::move(builder));
}

void IAPManager::OnInitialized(std::shared_ptr<IStoreController> controller,
                               std::shared_ptr<IExtensionProvider> extensions) {
  // Stored first, because ShowPrices below reads the controller from here.
  storeController() = std::move(controller);
  extensionProvider() = std::move(extensions);
  // A panel open as the store became ready shows the prices now, not only at its next opening.
  if (isActiveAndEnabled()) ShowPrices();
  if (restore && extensionProvider()) {
    extensionProvider()->GooglePlay().RestoreTransactions([](bool success) {
      if (!success) Log::Warning("Restoring the purchases failed");
    });
  }
}

void IAPManager::Restore() {
  if (!Reachable()) return;
  // Set before the store is initialized again, even if it already runs: the request to restore is
  // made in OnInitialized.
  restore = true;
  InitializePurchasing();
}

void IAPManager::BuyProduct(int i) {
  if (!Reachable()) return;
  // Checked before the index is stored, so a bad number leaves the earlier choice in place.
  if (i < 0 || i >= static_cast<int>(iapIds.size())) {
    Log::Error("BuyProduct: no pack " + std::to_string(i));
    return;
  }
  index() = i;
  BuyProductID(iapIds[static_cast<std::size_t>(i)]);
}

void IAPManager::BuyProductID(const std::string& productId) {
  // This check must come before the controller is used below.
  if (!IsInitialized()) {
    Log::Info("BuyProductID FAIL. Not initialized.");
    return;
  }
  const Product* product = storeController()->WithID(productId);
  if (!product || !product->availableToPurchase) {
    Log::Info("BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
    return;
  }
  Log::Info("Purchasing product asychronously: '" + product->definition.id + "'");
  storeController()->InitiatePurchase(*product);
}

std::vector<std::string> IAPManager::GrantedTransactions() {
  std::vector<std::string> granted;
  // Parsing with exceptions switched off turns damaged text into a discarded value, which is no
  // array, so the result is an empty list.
  const auto json = nlohmann::json::parse(Services::Prefs().GetString(GRANTED_KEY, "[]"), nullptr, false);
  if (!json.is_array()) return granted;
  for (const auto& id : json) {
    if (id.is_string()) granted.push_back(id.get<std::string>());
  }
  return granted;
}

void IAPManager::ProcessPurchase(const Product& purchase, const std::shared_ptr<IStoreController>& controller) {
  const std::string& productId = purchase.definition.id;
  std::vector<std::string> granted = GrantedTransactions();
  const std::string& transaction = purchase.transactionID;
  // The store delivers a purchase again when it wasn't confirmed, for instance if the game stopped
  // between saving and confirming. It is then confirmed without a second payment.
  if (!transaction.empty() && std::find(granted.begin(), granted.end(), transaction) != granted.end()) {
    Log::Info("The purchase " + transaction + " was granted before; the store is told it is complete");
    if (controller) controller->ConfirmPendingPurchase(purchase);
    return;
  }
  const std::vector<std::string>& ids = Part().productIds;
  const auto found = std::find(ids.begin(), ids.end(), productId);
  const std::optional<Grant> grant =
      found == ids.end() ? std::nullopt : PackGrant(static_cast<int>(found - ids.begin()));
  // Left pending with the store, so nothing paid for is lost: it comes again at the next start.
  if (!grant) {
    Log::Error("The store delivered '" + productId + "', which is no pack of this game; it stays pending");
    return;
  }
  // Checked before any balance changes, so a purchase left pending has had no effect.
  if (!SaveManager::data()) {
    Log::Warning("The purchase of '" + productId + "' waits for a saved game; it stays pending");
    return;
  }

  // The balances are read before the grant, and the difference afterwards is what gets reported,
  // so the report matches what the setters really stored.
  const std::int32_t karmaBefore = DataManager::Karma();
  const std::int32_t moneyBefore = DataManager::Money();
  if (grant->money != 0) DataManager::Money(moneyBefore + grant->money);
  if (grant->karma != 0) DataManager::Karma(karmaBefore + grant->karma);
  if (!transaction.empty()) {
    granted.push_back(transaction);
    // New transactions go to the end, so going over the limit drops the oldest ones from the
    // front.
    if (granted.size() > GRANTED_KEPT) granted.erase(granted.begin(), granted.end() - GRANTED_KEPT);
  }
  // The grant and its transaction land together: after a crash either both are there or neither.
  IPrefs& prefs = Services::Prefs();
  prefs.WriteTogether([&] {
    SaveManager::ReportDelta(DataManager::Karma() - karmaBefore, DataManager::Money() - moneyBefore);
    SaveManager::SaveState(DataManager::state(), true);
    prefs.SetString(GRANTED_KEY, nlohmann::json(granted).dump());
  });
  LogPurchase(productId);
  PurchaseGranted().Raise(productId);
  // Confirming comes last, once the grant is written. Done earlier, a crash in between could lose
  // a paid purchase, as the store would not deliver it again.
  if (controller) controller->ConfirmPendingPurchase(purchase);
}
