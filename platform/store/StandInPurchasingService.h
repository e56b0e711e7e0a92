// The purchasing store of this machine. It keeps what a real store keeps on its servers (the purchases
// paid for and not yet confirmed by the game, payments still pending) in a ledger of its own, so they
// survive the game's restarts, and answers on a thread of its own, tuned by the settings [store]:
//
//   store.outcome           what a purchase comes to: "success" (default), "cancel", "failure" or
//                           "pending" (paid later: delivered at the next start)
//   store.prices.<id>       the localized price text of a product (a price of its place by default)
//   store.unavailable       product ids the store knows but does not sell now
//   store.initialize_fails  the start fails (default false)
//   store.answer_seconds    how long each answer takes (default 0.5)
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/outside/StandInSchedule.h"
#include "platform/services/IPrefs.h"
#include "platform/store/IPurchasingStore.h"

class StandInPurchasingService final : public IPurchasingService,
                                       public std::enable_shared_from_this<StandInPurchasingService> {
 public:
  // A purchase the store has been paid for and the game has not confirmed.
  struct Owed {
    std::string transactionID;
    std::string productId;
  };

  // The ledger's own preference store (never the game's: resetting the game's progress keeps the
  // purchases the store owes).
  explicit StandInPurchasingService(std::shared_ptr<IPrefs> ledger);

  void Initialize(std::shared_ptr<IStoreListener> listener, ConfigurationBuilder configuration) override;

  std::vector<Owed> OwedPurchases() const;
  // Payments that are still pending; they become purchases at the next start.
  std::vector<std::string> PendingPayments() const;
  // What the store was asked for, in order: "initialize", "purchase <id>", "confirm <transaction>",
  // "restore".
  std::vector<std::string> Calls() const;

  StandInSchedule& schedule() { return schedule_; }

 private:
  class Controller;
  class Extensions;

  void Record(std::string call);
  void Start(ConfigurationBuilder configuration);
  void Purchase(const std::string& productId);
  void Confirm(const std::string& transactionID);
  void Restore(std::function<void(bool)> done);
  // Hands one owed purchase to the listener; a purchase answered `Complete` leaves the ledger.
  void Deliver(const Owed& owed);
  std::string NewTransactionID();
  Product ProductOf(const std::string& productId) const;

  std::vector<Owed> ReadOwed() const;
  void WriteOwed(const std::vector<Owed>& owed);
  std::vector<std::string> ReadPending() const;
  void WritePending(const std::vector<std::string>& pending);

  std::shared_ptr<IPrefs> ledger_;
  mutable std::mutex mutex_;
  std::shared_ptr<IStoreListener> listener_;
  std::shared_ptr<Controller> controller_;
  std::shared_ptr<Extensions> extensions_;
  std::vector<Product> products_;
  bool purchasing_ = false;
  std::vector<std::string> calls_;
  StandInSchedule schedule_;
};
