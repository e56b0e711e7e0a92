// What the headless player does on the status panel between two turns, as a player would now and then:
// looks into the shop and buys what it can afford, throws an illegal thing out of its belongings, and
// writes a letter home with a name it types, once a game; and on the purchase panel, when the turn opens
// it: watches a video for the prize when it is unlocked and buys a pack now and then. Each errand is a
// short script of presses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

class Errands {
 public:
  struct Counts {
    int purchases = 0;
    int removals = 0;
    int letters = 0;
    int prizes = 0;  // videos watched for a prize
    int packs = 0;   // packs bought in the store
  };

  // Draws from a generator of its own, so that the player's choices in the story go as without errands.
  explicit Errands(std::uint64_t seed) : random_(seed) {}

  // Called at each think of the player. True when an errand took this think (the player presses
  // nothing else); false when there is nothing to run, and the player goes on with the turn.
  bool Think();
  // A new game: counts and the letter start afresh.
  void NewGame();
  const Counts& counts() const { return counts_; }

 private:
  enum class Kind { None, Shop, Inventory, Letter, TopUp };

  void Start();
  void Finish() { kind_ = Kind::None; }
  bool Shop();
  bool Inventory();
  bool Letter();
  bool TopUp();
  bool Roll(int percent);

  std::mt19937_64 random_;
  Kind kind_ = Kind::None;
  int stage_ = 0;
  int thinks_ = 0;      // in the errand, to give up on one that cannot go on
  int panelStep_ = -1;  // the step at which the panel was last considered
  bool letterWritten_ = false;
  int before_ = 0;               // money or items before the press that should change them
  size_t typed_ = 0;             // the letter's length at the last look, to read it to its end
  const char* prize_ = nullptr;  // the prize button pressed
  bool boughtPack_ = false;      // in this run
  Counts counts_;
};
