// The game's listener for the purchasing store. The store answers on a thread of its own: every answer
// is handed to the main thread, and a delivered purchase stays pending with the store until the main
// thread has saved its grant and confirmed it.
#pragma once

#include <memory>
#include <mutex>

#include "meta/IAPManager.h"
#include "platform/store/IPurchasingStore.h"

class StoreListener final : public IStoreListener {
 public:
  explicit StoreListener(IAPManager* iap) : iap(iap) {}

  // The manager that started the store; it may be gone (another scene) by the time the store answers.
  Ref<IAPManager> iap;

  void OnInitialized(std::shared_ptr<IStoreController> controller,
                     std::shared_ptr<IExtensionProvider> extensions) override;
  void OnInitializeFailed(InitializationFailureReason reason) override;
  PurchaseProcessingResult ProcessPurchase(const Product& purchase) override;
  void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) override;

 private:
  // The controller the store started with: a purchase is confirmed through it whatever order the main
  // thread runs the store's answers in.
  std::mutex mutex_;
  std::shared_ptr<IStoreController> controller_;
};
