/*
 * Moves the store's answers onto the main thread, where IAPManager handles purchases and the
 * started controller. The controller is also kept in controller_ under mutex_, so ProcessPurchase
 * can attach it to its task without waiting for the queued initialisation to run.
 */
#include "meta/StoreListener.h"

#include <string>

#include "ostrel/MainThreadInvoker.h"
#include "platform/log/Log.h"

void StoreListener::OnInitialized(std::shared_ptr<IStoreController> controller,
                                  std::shared_ptr<IExtensionProvider> extensions) {
  {
    const std::lock_guard lock(mutex_);
    controller_ = controller;
  }
  // Captures a copy of the reference, not `this`, so the task does not depend on the listener.
  // Without a live manager the controller and extensions go straight into IAPManager's static
  // accessors.
  MainThreadInvoker::InvokeInMainThread([iap = iap, controller, extensions] {
    if (iap) {
      iap->OnInitialized(controller, extensions);
    } else {
      IAPManager::storeController() = controller;
      IAPManager::extensionProvider() = extensions;
    }
  });
}

void StoreListener::OnInitializeFailed(InitializationFailureReason reason) {
  MainThreadInvoker::InvokeInMainThread(
      [reason] { Log::Warning("OnInitializeFailed InitializationFailureReason:" + std::string(ReasonName(reason))); });
}

PurchaseProcessingResult StoreListener::ProcessPurchase(const Product& purchase) {
  std::shared_ptr<IStoreController> controller;
  {
    // The lock covers just the copy of the shared pointer; that copy then keeps the controller
    // alive for the task.
    const std::lock_guard lock(mutex_);
    controller = controller_;
  }
  MainThreadInvoker::InvokeInMainThread([purchase, controller] { IAPManager::ProcessPurchase(purchase, controller); });
  // Complete once the grant is saved: the main thread confirms it then.
  return PurchaseProcessingResult::Pending;
}

void StoreListener::OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) {
  MainThreadInvoker::InvokeInMainThread([id = product.definition.id, reason] {
    Log::Warning("OnPurchaseFailed: FAIL. Product: '" + id +
                 "', PurchaseFailureReason: " + std::string(ReasonName(reason)));
  });
}
