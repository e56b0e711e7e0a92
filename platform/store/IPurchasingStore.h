// The in-app purchasing store as the game reaches it: a configuration of products, a start with a
// listener that hears every answer, products with their localized prices, purchases and their
// completion, and the Google Play extension's restore. Answers may come on a thread of the store's own.
//
// A purchase is delivered to `ProcessPurchase` until the game says it is complete: a purchase answered
// `Pending` stays owed and is delivered again (at the latest at the next start) until
// `ConfirmPendingPurchase` names its transaction.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class ProductType { Consumable, NonConsumable, Subscription };

struct ProductDefinition {
  std::string id;
  ProductType type = ProductType::Consumable;
  std::map<std::string, std::string> storeSpecificIds;  // store name ("GooglePlay") → that store's id
};

class ConfigurationBuilder {
 public:
  static constexpr const char* GOOGLE_PLAY = "GooglePlay";

  ConfigurationBuilder& AddProduct(std::string id, ProductType type, std::map<std::string, std::string> storeIds) {
    products.push_back({std::move(id), type, std::move(storeIds)});
    return *this;
  }
  std::vector<ProductDefinition> products;
};

struct Product {
  ProductDefinition definition;
  bool availableToPurchase = false;
  std::string localizedPriceString;  // "0,99 €" as the store shows it
  // Set on a delivered purchase: the store's own id of that one transaction.
  std::string transactionID;
};

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
enum class PurchaseFailureReason {
  PurchasingUnavailable,
  ExistingPurchasePending,
  ProductUnavailable,
  SignatureInvalid,
  UserCancelled,
  PaymentDeclined,
  DuplicateTransaction,
  Unknown
};
enum class PurchaseProcessingResult { Complete, Pending };

std::string_view ReasonName(InitializationFailureReason reason);
std::string_view ReasonName(PurchaseFailureReason reason);

class IStoreController {
 public:
  virtual ~IStoreController() = default;
  // The product of that id, or none.
  virtual const Product* WithID(std::string_view productId) const = 0;
  virtual void InitiatePurchase(const Product& product) = 0;
  // The game has kept what the transaction bought: the store stops delivering it.
  virtual void ConfirmPendingPurchase(const Product& purchase) = 0;
};

class IGooglePlayStoreExtensions {
 public:
  virtual ~IGooglePlayStoreExtensions() = default;
  // Delivers again every purchase the store still holds; `done` learns whether the restore ran.
  virtual void RestoreTransactions(std::function<void(bool success)> done) = 0;
};

class IExtensionProvider {
 public:
  virtual ~IExtensionProvider() = default;
  virtual IGooglePlayStoreExtensions& GooglePlay() = 0;
};

class IStoreListener {
 public:
  virtual ~IStoreListener() = default;
  virtual void OnInitialized(std::shared_ptr<IStoreController> controller,
                             std::shared_ptr<IExtensionProvider> extensions) = 0;
  virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
  virtual PurchaseProcessingResult ProcessPurchase(const Product& purchase) = 0;
  virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

class IPurchasingService {
 public:
  virtual ~IPurchasingService() = default;
  // Starts the store with the products of `configuration`; every answer goes to `listener`, which the
  // store keeps.
  virtual void Initialize(std::shared_ptr<IStoreListener> listener, ConfigurationBuilder configuration) = 0;
};
