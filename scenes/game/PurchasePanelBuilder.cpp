#include "scenes/game/PurchasePanelBuilder.h"

#include <string>

#include "meta/AdsPrizeCounter.h"
#include "meta/IAPManager.h"
#include "platform/services/Services.h"
#include "presentation/FolderSwitch.h"
#include "scenes/ControlNames.h"
#include "scenes/game/GameParts.h"
#include "turn/DialogInvoke.h"

namespace gamescene {

using namespace kit;

namespace {

// A card with two tabs along its top (money on the left, karma on the right). Each tab holds what is
// short, the prize for a video and four packs in two rows; the restore and close controls are at the
// card's foot, under both tabs.
struct PurchasePanelLayout {
  Place card = Place::At(0, -40, 920, 1420);
  ButtonShape leftTab{Place::TopLeft(30, -30, 420, 110), Looks::secondary};
  ButtonShape rightTab{Place::TopRight(-30, -30, 420, 110), Looks::secondary};
  Place content = Place::Top(-160, 860, 960);
  LabelShape text{Place::Top(0, 820, 100), {44}};
  // The prize button, and the cover with its countdown while it is locked.
  ButtonShape prize{Place::Top(-120, 820, 170), Looks::primary};
  Place prizeIcon = Place::Left(40, 0, 90, 90);
  LabelShape prizeLabel{Place::Left(150, 28, 440, 70), {42, TextAnchor::MiddleLeft, Palette::backdrop}};
  LabelShape prizeAmount{Place::Left(150, -34, 440, 60), {40, TextAnchor::MiddleLeft, Palette::backdrop}};
  LabelShape lockedLabel{Place::At(0, 30, 780, 60), {36, TextAnchor::MiddleCenter, Palette::textDim}};
  LabelShape countdown{Place::At(0, -34, 780, 70), {56, TextAnchor::MiddleCenter, Palette::accent}};
  // The packs: two columns, two rows.
  Vector2 packSize{400, 220};
  float packColumn = 210;  // the columns' centres either side of the middle
  float firstPackRow = -320;
  float packRowStep = -240;
  Place packIcon = Place::Top(-24, 70, 70);
  LabelShape packAmount{Place::Top(-100, 380, 60), {46, TextAnchor::MiddleCenter, Palette::text}};
  LabelShape packPrice{Place::Bottom(14, 380, 50), {34, TextAnchor::MiddleCenter, Palette::accent}};
  ButtonShape shop{Place::Top(-830, 500, 120), Looks::primary};  // on the money tab
  ButtonShape restore{Place::Bottom(210, 520, 90), {Palette::panel, Palette::textDim, 32}};
  ButtonShape close = Frame::Foot(40);
};
constexpr PurchasePanelLayout kPurchasePanel{};

// The prizes for a watched video.
struct Prizes {
  int money = 300;
  int karma = 15;
};
constexpr Prizes kPrizes{};

// The store's product ids, pack 0 first, where the settings name none.
const std::vector<std::string> kProductIds = {"money_1000", "money_6000", "money_13000", "money_28000",
                                              "karma_50",   "karma_300",  "karma_700",   "karma_1500"};

// "+13 000": the digits in groups of three, as the counters show money.
std::string Amount(int value) {
  const std::string digits = std::to_string(value);
  std::string grouped = "+";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
    grouped += digits[i];
  }
  return grouped;
}

AdsPrizeCounter* PrizeButton(GameObject* tab, bool isKarma, const PurchasePanelLayout& layout) {
  const char* name = isKarma ? ControlName::PRIZE_KARMA : ControlName::PRIZE_MONEY;
  LabeledButton button = MakeButton(tab, name, "", layout.prize);
  GameObject* face = button.button->gameObject();
  button.label->gameObject()->SetActive(false);
  Image* icon = Panel(face, "Icon", layout.prizeIcon, Color::white());
  icon->sprite = IconSprite(isKarma ? "karma" : "money", isKarma ? Palette::cold : Palette::good);
  NoRaycast(icon);
  LocalLabel(face, "Label", "watch_ad", layout.prizeLabel);
  Label(face, "Amount", Amount(isKarma ? kPrizes.karma : kPrizes.money), layout.prizeAmount);

  // The cover takes the taps while the prize is locked.
  Image* block =
      Panel(face, "Locked", Place::At(0, 0, layout.prize.place.size.x, layout.prize.place.size.y), Palette::panelLight);
  LocalLabel(block->gameObject(), "Label", "prize_locked", layout.lockedLabel);
  auto* counter = face->AddComponent<AdsPrizeCounter>();
  counter->text = Label(block->gameObject(), "Countdown", "", layout.countdown);
  counter->button = button.button;
  counter->buttonBlock = block->gameObject();
  counter->isKarma = isKarma;
  counter->amount = isKarma ? kPrizes.karma : kPrizes.money;
  block->gameObject()->SetActive(false);
  const Ref<AdsPrizeCounter> prize(counter);
  OnClick(button.button, [prize] {
    if (prize) prize->ShowAdForPrize();
  });
  return counter;
}

void Packs(GameObject* tab, IAPManager* iap, int first, bool karma, const PurchasePanelLayout& layout) {
  for (int n = 0; n < 4; ++n) {
    const int pack = first + n;
    const IAPManager::Grant grant = *IAPManager::PackGrant(pack);
    const float x = n % 2 == 0 ? -layout.packColumn : layout.packColumn;
    const float y = layout.firstPackRow + layout.packRowStep * static_cast<float>(n / 2);
    const ButtonShape shape{Place::Pinned({0.5f, 1}, x, y, layout.packSize.x, layout.packSize.y),
                            {Palette::panelLight, Palette::text, 40}};
    LabeledButton button = MakeButton(tab, ControlName::IAP_PACKS[static_cast<std::size_t>(pack)], "", shape);
    GameObject* face = button.button->gameObject();
    button.label->gameObject()->SetActive(false);
    Image* icon = Panel(face, "Icon", layout.packIcon, Color::white());
    icon->sprite = IconSprite(karma ? "karma" : "money", karma ? Palette::cold : Palette::good);
    NoRaycast(icon);
    Label(face, "Amount", Amount(karma ? grant.karma : grant.money), layout.packAmount);
    iap->prices[static_cast<std::size_t>(pack)] = Label(face, "Price", "", layout.packPrice);
    const Ref<IAPManager> manager(iap);
    OnClick(button.button, [manager, pack] {
      if (manager) manager->BuyProduct(pack);
    });
  }
}

}  // namespace

PurchaseParts BuildPurchasePanel(GameObject* root) {
  const PurchasePanelLayout& layout = kPurchasePanel;
  PurchaseParts parts;
  GameObject* window = WindowRoot(root, "IAP");
  Shade(window);
  FadeStates(window, Fades::window);
  // The store's manager opens with the panel: the prices show each time the panel opens.
  auto* iap = window->AddComponent<IAPManager>();
  iap->iapIds = Services::GetSettings().GetStringList("store.product_ids", kProductIds);
  iap->prices.resize(iap->iapIds.size());
  Image* card = Panel(window, "Card", layout.card, Looks::card);
  GameObject* panel = card->gameObject();
  auto* folder = panel->AddComponent<FolderSwitch>();
  LabeledButton left = LocalButton(panel, ControlName::IAP_TAB_LEFT, "money", layout.leftTab);
  LabeledButton right = LocalButton(panel, ControlName::IAP_TAB_RIGHT, "karma", layout.rightTab);
  folder->leftTab = left.button;
  folder->rightTab = right.button;

  GameObject* leftContent = Node(panel, "MoneyTab", layout.content);
  LocalLabel(leftContent, "Text", "not_enough_money", layout.text);
  parts.moneyPrize = PrizeButton(leftContent, false, layout);
  if (iap->iapIds.size() == IAPManager::PACKS) Packs(leftContent, iap, 0, false, layout);
  parts.shop = LocalButton(leftContent, ControlName::IAP_SHOP, "shop", layout.shop).button;
  GameObject* rightContent = Node(panel, "KarmaTab", layout.content);
  LocalLabel(rightContent, "Text", "not_enough_karma", layout.text);
  parts.karmaPrize = PrizeButton(rightContent, true, layout);
  if (iap->iapIds.size() == IAPManager::PACKS) Packs(rightContent, iap, 4, true, layout);
  folder->leftContent = leftContent;
  folder->rightContent = rightContent;
  OnClick(left.button, [folder] { folder->Activate(false); });
  OnClick(right.button, [folder] { folder->Activate(true); });
  folder->Activate(false);

  LabeledButton restore = LocalButton(panel, ControlName::IAP_RESTORE, "restore_purchases", layout.restore);
  OnClick(restore.button, [manager = Ref<IAPManager>(iap)] {
    if (manager) manager->Restore();
  });
  LabeledButton close = LocalButton(panel, ControlName::CLOSE_IAP, "close", layout.close);
  auto* closer = close.button->gameObject()->AddComponent<DialogInvoke>();
  closer->target = window;
  OnClick(close.button, [closer] { closer->SetTargetActive(0); });
  // What the store still owes arrives as the game scene opens, not only once the panel is.
  iap->StartStore();
  parts.panel = window;
  parts.folder = folder;
  parts.iap = iap;
  return parts;
}

}  // namespace gamescene
