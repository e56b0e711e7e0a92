// The eight packs of money and karma sold through the purchasing store. The store starts with the game
// scene, so that a purchase it still owes (paid in an earlier run, or a payment that was pending) arrives
// without the player opening the panel; the prices show once the store is ready and the panel open.
//
// A delivered purchase is granted by its product id, on the main thread, and the store hears that it is
// complete only once the grant is saved. The transaction ids granted are kept with the save in one
// preference transaction, so a purchase delivered again (after a crash before the store heard of it, or
// by a restore) is confirmed without being granted twice.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Notification.h"
#include "platform/engine/Run.h"
#include "platform/store/IPurchasingStore.h"
#include "platform/ui/Text.h"

class IAPManager : public Component {
 public:
  COMPONENT_CLONE(IAPManager)
  void RemapReferences(const ObjectRemap& remap) override;

  struct Grant {
    int karma = 0;
    int money = 0;
    bool operator==(const Grant&) const = default;
  };
  static constexpr int PACKS = 8;
  // What pack `index` adds; none outside 0 to 7.
  static std::optional<Grant> PackGrant(int index);

  // The preference holding the transaction ids already granted (the latest GRANTED_KEPT of them).
  static constexpr const char* GRANTED_KEY = "grantedPurchases";
  static constexpr std::size_t GRANTED_KEPT = 64;

  std::vector<Ref<Text>> prices;    // none, or one price label per product
  std::vector<std::string> iapIds;  // the store's product ids, pack 0 first
  bool restore = false;

  // The pack the player is buying; -1 until one is chosen in this run.
  static int& index() { return Part().index; }
  // iapIds[index], or empty while no pack is chosen.
  std::string CurrentID() const;

  // The store's controller and extensions; null until the store has started.
  static std::shared_ptr<IStoreController>& storeController() { return Part().storeController; }
  static std::shared_ptr<IExtensionProvider>& extensionProvider() { return Part().extensionProvider; }
  static bool IsInitialized() { return storeController() && extensionProvider(); }

  // Raised on the main thread with the product id once a purchase's grant is saved.
  static Notification<const std::string&>& PurchaseGranted() { return Part().PurchaseGranted; }

  // Starts the store unless it has started, the game runs in the development environment or in a page.
  void StartStore();
  void BuyProduct(int i);
  void Restore();
  void InitializePurchasing();
  void BuyProductID(const std::string& productId);
  // The store's start, on the main thread.
  void OnInitialized(std::shared_ptr<IStoreController> controller, std::shared_ptr<IExtensionProvider> extensions);

  // A purchase the store delivered, on the main thread: granted unless its transaction was, then
  // confirmed to the store through `controller`.
  static void ProcessPurchase(const Product& purchase, const std::shared_ptr<IStoreController>& controller);

 protected:
  void OnEnable() override;

 private:
  static bool StoreRuns();
  void ShowPrices();
  static std::vector<std::string> GrantedTransactions();

  struct RunPart {
    int index = -1;
    std::shared_ptr<IStoreController> storeController;
    std::shared_ptr<IExtensionProvider> extensionProvider;
    // The product ids of the latest configuration: the grant finds a delivered product's pack here.
    std::vector<std::string> productIds;
    Notification<const std::string&> PurchaseGranted;
  };
  static RunPart& Part() { return Run::Current().Get<RunPart>(); }
};
