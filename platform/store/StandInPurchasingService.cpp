/*
 * Plays a purchasing store against a local ledger: a purchase is paid for, delivered and
 * confirmed, and stays in the ledger until that last step. Start, Purchase and Restore all lead to
 * Deliver, which hands the product to the listener; Confirm then strikes the entry, either because
 * the listener answered Complete or because the game confirmed later through the controller.
 * Initialize has to come first, since without a listener Purchase and Deliver return early. mutex_
 * guards the product list, the purchasing flag and the record of calls.
 */
#include "platform/store/StandInPurchasingService.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>

#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "platform/services/Ticks.h"

namespace {

constexpr const char* OWED_KEY = "owed";
constexpr const char* PENDING_KEY = "pendingPayments";
// The prices of a product by its place in the configuration, where the settings name none.
constexpr std::array<const char*, 4> STAND_IN_PRICES = {"$0.99", "$4.99", "$9.99", "$19.99"};

double AnswerSeconds() {
  const double seconds = Services::GetSettings().GetDouble("store.answer_seconds", 0.5);
  // A negative setting falls back to the default: -2 gives 0.5, while 0 is kept and means no wait.
  return seconds >= 0 ? seconds : 0.5;
}

}  // namespace

// Points back weakly because the store owns this object through controller_; a strong pointer
// would keep both alive for ever. Once the store is gone, lookups give null and the other calls do
// nothing.
class StandInPurchasingService::Controller final : public IStoreController {
 public:
  explicit Controller(std::weak_ptr<StandInPurchasingService> store) : store_(std::move(store)) {}

  // The result points into the store's own list, so it holds only until Start replaces that list.
  const Product* WithID(std::string_view productId) const override {
    const auto store = store_.lock();
    if (!store) return nullptr;
    const std::lock_guard lock(store->mutex_);
    for (const Product& product : store->products_) {
      if (product.definition.id == productId) return &product;
    }
    return nullptr;
  }
  void InitiatePurchase(const Product& product) override {
    if (const auto store = store_.lock()) store->Purchase(product.definition.id);
  }
  void ConfirmPendingPurchase(const Product& purchase) override {
    // Only the transaction id counts. Deliver puts it on the copy given to ProcessPurchase; the
    // listed products are not given one.
    if (const auto store = store_.lock()) store->Confirm(purchase.transactionID);
  }

 private:
  std::weak_ptr<StandInPurchasingService> store_;
};

class StandInPurchasingService::Extensions final : public IExtensionProvider, public IGooglePlayStoreExtensions {
 public:
  explicit Extensions(std::weak_ptr<StandInPurchasingService> store) : store_(std::move(store)) {}
  IGooglePlayStoreExtensions& GooglePlay() override { return *this; }
  void RestoreTransactions(std::function<void(bool success)> done) override {
    // If the store is gone, `done` is dropped without being called.
    if (const auto store = store_.lock()) store->Restore(std::move(done));
  }

 private:
  std::weak_ptr<StandInPurchasingService> store_;
};

StandInPurchasingService::StandInPurchasingService(std::shared_ptr<IPrefs> ledger) : ledger_(std::move(ledger)) {}

void StandInPurchasingService::Initialize(std::shared_ptr<IStoreListener> listener,
                                          ConfigurationBuilder configuration) {
  Record("initialize");
  {
    const std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
  }
  // A weak pointer, so a waiting answer does not keep the store alive. The store must be owned by
  // a shared_ptr, or this is empty and Start never runs.
  std::weak_ptr<StandInPurchasingService> self = weak_from_this();
  schedule_.OnMainAfter(AnswerSeconds(), [self, configuration = std::move(configuration)]() mutable {
    if (const auto store = self.lock()) store->Start(std::move(configuration));
  });
}

void StandInPurchasingService::Start(ConfigurationBuilder configuration) {
  const auto listener = listener_;
  if (!listener) return;
  // Leaves before the ledger is touched, so pending payments stay pending for a later start.
  if (Services::GetSettings().GetBool("store.initialize_fails", false)) {
    schedule_.After(0,
                    [listener] { listener->OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable); });
    return;
  }
  const auto unavailable = Services::GetSettings().GetStringList("store.unavailable");
  std::vector<Product> products;
  for (std::size_t i = 0; i < configuration.products.size(); ++i) {
    Product product;
    product.definition = configuration.products[i];
    product.availableToPurchase =
        std::find(unavailable.begin(), unavailable.end(), product.definition.id) == unavailable.end();
    // Default prices repeat after the fourth product: index 4 gives 4 % 4 = 0, "$0.99" again.
    product.localizedPriceString = Services::GetSettings().GetString("store.prices." + product.definition.id,
                                                                     STAND_IN_PRICES[i % STAND_IN_PRICES.size()]);
    products.push_back(std::move(product));
  }
  {
    const std::lock_guard lock(mutex_);
    products_ = std::move(products);
    purchasing_ = false;
    // Made once and kept over later starts, so a controller the game already holds goes on working
    // with the new product list.
    if (!controller_) {
      controller_ = std::make_shared<Controller>(weak_from_this());
      extensions_ = std::make_shared<Extensions>(weak_from_this());
    }
  }
  // Payments that went through since the last start are purchases now.
  std::vector<Owed> owed = ReadOwed();
  const std::vector<std::string> paid = ReadPending();
  for (const std::string& productId : paid) owed.push_back({NewTransactionID(), productId});
  if (!paid.empty()) {
    // Owed is written before pending is cleared: a stop between the two leaves a payment in both
    // lists rather than in neither.
    WriteOwed(owed);
    WritePending({});
  }
  const auto controller = controller_;
  const auto extensions = extensions_;
  schedule_.After(0, [listener, controller, extensions] { listener->OnInitialized(controller, extensions); });
  // Covers old entries as well as the newly paid ones, so a listener can meet the same transaction
  // id again after a restart.
  for (const Owed& purchase : owed) Deliver(purchase);
}

void StandInPurchasingService::Purchase(const std::string& productId) {
  Record("purchase " + productId);
  const auto listener = listener_;
  if (!listener) return;
  // A copy taken now; the answer judges availability by it, even if the product list changes
  // during the wait.
  const Product product = ProductOf(productId);
  {
    const std::lock_guard lock(mutex_);
    // One purchase at a time: a second one fails at once and the first goes on. Test and set share
    // one lock, so two callers cannot both pass.
    if (purchasing_) {
      schedule_.After(0, [listener, product] {
        listener->OnPurchaseFailed(product, PurchaseFailureReason::ExistingPurchasePending);
      });
      return;
    }
    purchasing_ = true;
  }
  std::weak_ptr<StandInPurchasingService> self = weak_from_this();
  schedule_.OnMainAfter(AnswerSeconds(), [self, listener, product] {
    const auto store = self.lock();
    if (!store) return;
    {
      // Cleared before the outcome is settled, so the early returns below leave the store free for
      // the next purchase.
      const std::lock_guard lock(store->mutex_);
      store->purchasing_ = false;
    }
    const auto fail = [store, listener, product](PurchaseFailureReason reason) {
      store->schedule_.After(0, [listener, product, reason] { listener->OnPurchaseFailed(product, reason); });
    };
    if (!product.availableToPurchase) return fail(PurchaseFailureReason::ProductUnavailable);
    // Read when the answer is due, so a change during the wait counts. Text other than the three
    // names below is treated as success.
    const std::string outcome = Services::GetSettings().GetString("store.outcome", "success");
    if (outcome == "cancel") return fail(PurchaseFailureReason::UserCancelled);
    if (outcome == "failure") return fail(PurchaseFailureReason::PaymentDeclined);
    if (outcome == "pending") {
      std::vector<std::string> pending = store->ReadPending();
      // Duplicates are kept: the same product pending twice becomes two purchases at the next
      // start. The listener hears nothing for now.
      pending.push_back(product.definition.id);
      store->WritePending(pending);
      Log::Info("Store: the payment for " + product.definition.id + " is pending; it arrives at the next start");
      return;
    }
    // Paid: the store owes the purchase before it tells anyone of it.
    const Owed purchase{store->NewTransactionID(), product.definition.id};
    std::vector<Owed> owed = store->ReadOwed();
    owed.push_back(purchase);
    store->WriteOwed(owed);
    store->Deliver(purchase);
  });
}

void StandInPurchasingService::Deliver(const Owed& owed) {
  const auto listener = listener_;
  if (!listener) return;
  Product product = ProductOf(owed.productId);
  product.transactionID = owed.transactionID;
  std::weak_ptr<StandInPurchasingService> self = weak_from_this();
  schedule_.After(0, [self, listener, product] {
    // Any other answer leaves the entry owed, to be confirmed through the controller or delivered
    // again by Restore or the next start.
    if (listener->ProcessPurchase(product) != PurchaseProcessingResult::Complete) return;
    if (const auto store = self.lock()) {
      store->schedule_.OnMainAfter(0, [self, id = product.transactionID] {
        if (const auto again = self.lock()) again->Confirm(id);
      });
    }
  });
}

void StandInPurchasingService::Confirm(const std::string& transactionID) {
  Record("confirm " + transactionID);
  std::vector<Owed> owed = ReadOwed();
  const auto kept = std::remove_if(owed.begin(), owed.end(),
                                   [&](const Owed& purchase) { return purchase.transactionID == transactionID; });
  // An unknown or already confirmed id changes nothing, so confirming twice does no harm.
  if (kept == owed.end()) return;
  owed.erase(kept, owed.end());
  WriteOwed(owed);
}

void StandInPurchasingService::Restore(std::function<void(bool)> done) {
  Record("restore");
  std::weak_ptr<StandInPurchasingService> self = weak_from_this();
  schedule_.OnMainAfter(AnswerSeconds(), [self, done = std::move(done)] {
    const auto store = self.lock();
    if (!store) return;
    // Delivers without removing anything; entries leave only through Confirm. `done` gets true
    // even when nothing was owed.
    for (const Owed& purchase : store->ReadOwed()) store->Deliver(purchase);
    if (done) store->schedule_.After(0, [done] { done(true); });
  });
}

std::string StandInPurchasingService::NewTransactionID() {
  // Unique across runs and across a cleared ledger: the game keeps the ids it has granted.
  static std::atomic<int> counter{0};
  // The counter tells apart ids made within one tick: at tick 500 the first two would be GPA.500-0
  // and GPA.500-1.
  return fmt::format("GPA.{}-{}", DateTimeTicks::UtcNow(), counter.fetch_add(1));
}

Product StandInPurchasingService::ProductOf(const std::string& productId) const {
  const std::lock_guard lock(mutex_);
  for (const Product& product : products_) {
    if (product.definition.id == productId) return product;
  }
  // An id missing from the list still gives a product carrying that id, so an owed purchase can be
  // delivered after its product left the configuration.
  Product unknown;
  unknown.definition.id = productId;
  return unknown;
}

std::vector<StandInPurchasingService::Owed> StandInPurchasingService::ReadOwed() const {
  std::vector<Owed> owed;
  // Parsing does not throw here: broken text gives a discarded value, which is no array and so
  // reads as an empty list.
  const auto json = nlohmann::json::parse(ledger_->GetString(OWED_KEY, "[]"), nullptr, false);
  if (!json.is_array()) return owed;
  for (const auto& entry : json) {
    // is_object has to be asked first, because value() throws on anything else.
    if (entry.is_object() && entry.value("transactionID", nlohmann::json()).is_string() &&
        entry.value("productId", nlohmann::json()).is_string()) {
      owed.push_back({entry["transactionID"].get<std::string>(), entry["productId"].get<std::string>()});
    }
  }
  return owed;
}

void StandInPurchasingService::WriteOwed(const std::vector<Owed>& owed) {
  // Starts as an array so that an empty list is stored as [] and not as null.
  nlohmann::json json = nlohmann::json::array();
  for (const Owed& purchase : owed)
    json.push_back({{"transactionID", purchase.transactionID}, {"productId", purchase.productId}});
  ledger_->SetString(OWED_KEY, json.dump());
}

std::vector<std::string> StandInPurchasingService::ReadPending() const {
  std::vector<std::string> pending;
  const auto json = nlohmann::json::parse(ledger_->GetString(PENDING_KEY, "[]"), nullptr, false);
  if (!json.is_array()) return pending;
  for (const auto& entry : json) {
    // Entries that are not strings are skipped: ["a", 3] reads as "a" alone.
    if (entry.is_string()) pending.push_back(entry.get<std::string>());
  }
  return pending;
}

void StandInPurchasingService::WritePending(const std::vector<std::string>& pending) {
  ledger_->SetString(PENDING_KEY, nlohmann::json(pending).dump());
}

std::vector<std::string> StandInPurchasingService::Calls() const {
  const std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<StandInPurchasingService::Owed> StandInPurchasingService::OwedPurchases() const { return ReadOwed(); }
std::vector<std::string> StandInPurchasingService::PendingPayments() const { return ReadPending(); }

void StandInPurchasingService::Record(std::string call) {
  // Takes the lock itself, so callers must not hold mutex_, which is not recursive.
  const std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}
