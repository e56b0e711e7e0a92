#include "scenes/GameScene.h"

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorStates.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "presentation/Activator.h"
#include "presentation/SoundController.h"
#include "scenes/ControlNames.h"
#include "scenes/KeyCommands.h"
#include "scenes/game/ConsequencesWindowBuilder.h"
#include "scenes/game/EndPagesBuilder.h"
#include "scenes/game/GameParts.h"
#include "scenes/game/HistoryWindowBuilder.h"
#include "scenes/game/LetterScreenBuilder.h"
#include "scenes/game/LuckWindowBuilder.h"
#include "scenes/game/PurchasePanelBuilder.h"
#include "scenes/game/ResultsWindowBuilder.h"
#include "scenes/game/ShopWindowsBuilder.h"
#include "scenes/game/StatusPanelBuilder.h"
#include "scenes/game/VariantWindowBuilder.h"
#include "startup/BGSwitch.h"
#include "turn/ConsequensesWindowController.h"
#include "turn/CounterController.h"
#include "turn/DialogWindowController.h"
#include "turn/FinalEndlessPage.h"
#include "turn/FinalPageController.h"
#include "turn/GameManager.h"
#include "turn/HistoryController.h"
#include "turn/IncrLuckController.h"
#include "turn/IncrLuckWithStats.h"
#include "turn/InfoController.h"
#include "turn/ResultWindowController.h"
#include "turn/StatusStrip.h"

using namespace kit;
using namespace gamescene;

namespace {

// The location's picture behind every window, dimmed a little so the texts stay readable over it.
struct BackgroundLayout {
  Color tint{0.55f, 0.55f, 0.58f, 1};
  float fade = 0.6f;  // seconds from one location's picture to the next
};
constexpr BackgroundLayout kBackground{};

// The money and karma counters in the strip at the top, one in each corner.
struct CounterShape {
  const char* name;
  Place place;
  bool karma;
  const char* picture;
  Color standIn;
  const char* reading;  // the words around the figure where it is not seen
};
struct CountersLayout {
  Place strip = Place::Top(0, kCanvasWidth, Frame::hudHeight);
  CounterShape money{"MoneyCounter", Place::TopLeft(40, -24, CounterController::NARROW_BG, 90),
                     false,          "money",
                     Palette::good,  "read_money"};
  CounterShape karma{"KarmaCounter", Place::TopRight(-40, -24, CounterController::NARROW_BG, 90),
                     true,           "karma",
                     Palette::cold,  "read_karma"};
  Place icon = Place::Left(14, 0, 60, 60);
  // Rank and term between the counters, each a line with a thin bar under it.
  Place band = Place::Top(-4, 620, 122);
  LabelShape rank{Place::Top(-8, 600, 40), {32, TextAnchor::MiddleCenter}};
  Place rankBar = Place::Top(-50, 560, 10);
  LabelShape term{Place::Top(-64, 600, 40), {32, TextAnchor::MiddleCenter}};
  Place termBar = Place::Top(-106, 560, 10);
  LabelShape value{Place::Right(-16, 0, CounterController::NARROW_TEXT, 80), {34, TextAnchor::MiddleRight}};
};
constexpr CountersLayout kCounters{};

// The explanation and birthday panel: a card of text over a shade, its close control under the card.
struct DescriptionLayout {
  Place card = Place::At(0, 80, 920, 760);
  TextLook text{44};
  float textMargin = 50;
  ButtonShape close{Place::At(0, -420, 560, 150), Looks::primary};
};
constexpr DescriptionLayout kDescription{};

BGSwitch* BuildBackground(GameObject* root) {
  NoRaycast(Backdrop(root, "Backdrop"));
  GameObject* holder = Fill(root, "Background");
  auto* background = holder->AddComponent<BGSwitch>();
  Image* picture = Fill(holder, "Picture")->AddComponent<Image>();
  picture->color = kBackground.tint;
  NoRaycast(picture);
  Image* fade = Fill(holder, "Fade")->AddComponent<Image>();
  fade->color = Color{1, 1, 1, 0};
  NoRaycast(fade);
  background->BG = picture;
  background->fade = fade;
  background->fadeTime = kBackground.fade;
  return background;
}

void BuildCounter(GameObject* strip, const CounterShape& shape) {
  const CountersLayout& layout = kCounters;
  Image* bg = Panel(strip, shape.name, shape.place);
  NoRaycast(bg);
  auto* counter = bg->gameObject()->AddComponent<CounterController>();
  counter->isKarma = shape.karma;
  counter->bg = RectTransform::Ensure(bg->gameObject());
  Image* icon = Panel(bg->gameObject(), "Icon", layout.icon, Color::white());
  icon->sprite = IconSprite(shape.picture, shape.standIn);
  NoRaycast(icon);
  counter->counter = Label(bg->gameObject(), "Value", "", layout.value);
  ReadAs(counter->counter.get(), shape.reading);
  // The controller sizes the text for its digits; a line never breaks inside a number.
  counter->counter->wrap = false;
}

// The band between the counters, which the status panel's slide takes away: the panel says all
// the band says, so the band fades out as the panel comes in and back as it leaves.
CanvasGroup* BuildCounters(GameObject* root) {
  const CountersLayout& layout = kCounters;
  GameObject* strip = Node(root, "Counters", layout.strip);
  BuildCounter(strip, layout.money);
  BuildCounter(strip, layout.karma);
  // On a band of its own: the location's picture may be anything under it.
  Image* band = Panel(strip, "Standing", layout.band, Palette::panel);
  NoRaycast(band);
  GameObject* standing = band->gameObject();
  auto* status = standing->AddComponent<StatusStrip>();
  status->rankText = Label(standing, "StripRank", "", layout.rank);
  status->rankSlider = ValueBar(standing, "StripRankBar", layout.rankBar, Palette::accent);
  status->termText = Label(standing, "StripTerm", "", layout.term);
  status->termSlider = ValueBar(standing, "StripTermBar", layout.termBar, Palette::cold);
  return standing->AddComponent<CanvasGroup>();
}

void GiveWayToThePanel(CanvasGroup* band, const StatusParts& status) {
  using namespace AnimatorState;
  auto* slide = status.info->GetComponent<Animator>();
  const auto show = [group = Ref<CanvasGroup>(band)](float panelIn) {
    if (group) group->alpha = 1 - panelIn;
  };
  slide->OnStateUpdate(HIDDEN, [show](float) { show(0); });
  slide->OnStateUpdate(ENABLE, [show](float t) { show(t); });
  slide->OnStateUpdate(SHOWN, [show](float) { show(1); });
  slide->OnStateUpdate(DISABLE, [show](float t) { show(1 - t); });
}

GameObject* BuildDescription(GameObject* root, GameManager* game) {
  const DescriptionLayout& layout = kDescription;
  GameObject* window = WindowRoot(root, "DescriptionPanel");
  Shade(window);
  FadeStates(window, Fades::window);
  Image* card = Panel(window, "Card", layout.card, Looks::card);
  NoRaycast(card);
  Text* text = FillLabel(card->gameObject(), "Text", "", layout.text.fontSize, layout.text.alignment, layout.textMargin,
                         layout.text.color);
  game->description = window;
  game->descriptionText = text;
  LabeledButton close = LocalButton(window, ControlName::CLOSE_DESCRIPTION, "ok", layout.close);
  const Ref<GameManager> turn(game);
  const Ref<GameObject> self(window);
  OnClick(close.button, [turn, self] {
    // Past the explanation or alert, the turn decides again where to go.
    if (self) self->SetActive(false);
    if (turn) turn->OnResultsHide();
  });
  return window;
}

// The shop opens from the status panel, the restocked shop's card of the results and the purchase
// panel's money tab; the belongings from the status panel.
void BindShopWindows(const ShopWindows& shop, const StatusParts& status, const PurchaseParts& purchase,
                     ResultWindowController* results) {
  const Ref<GameObject> shopWindow(shop.shop), inventoryWindow(shop.inventory);
  const auto openShop = [shopWindow] { OpenOnTop(shopWindow.get()); };
  OnClick(status.shop, openShop);
  OnClick(purchase.shop, openShop);
  if (auto* fromResults = results->gameObject()->FindDescendant<Button>(ControlName::RESULTS_SHOP)) {
    OnClick(fromResults, openShop);
  }
  OnClick(status.inventory, [inventoryWindow] { OpenOnTop(inventoryWindow.get()); });
}

}  // namespace

void BuildGameScene() {
  GameObject* root = CanvasRoot("GameCanvas");
  root->SetActive(false);
  auto* game = root->AddComponent<GameManager>();

  BGSwitch* background = BuildBackground(root);
  // The location's picture spreads under notches and rounded corners; every window keeps clear of them.
  GameObject* safe = SafeArea(root);
  // The file window and the purchase panel are made early, for the controls that open them, and
  // moved above everything else at the end.
  GameObject* characterFile = BuildCharacterFile(safe);
  const StatusParts status = BuildStatusPanel(safe, characterFile);
  const PurchaseParts purchase = BuildPurchasePanel(safe);

  DialogWindowController* dialog = BuildVariantWindow(safe, purchase);
  IncrLuckController* luck = BuildLuckWindow(safe, purchase);
  IncrLuckWithStats* luckWithStats = BuildLuckStatsWindow(safe, purchase);
  ConsequensesWindowController* conse = BuildConsequencesWindow(safe);
  ResultWindowController* results = BuildResultsWindow(safe);
  FinalPageController* finalPage = BuildFinalPage(safe);
  FinalEndlessPage* finalEndlessPage = BuildFinalEndlessPage(safe);
  GiveWayToThePanel(BuildCounters(safe), status);
  BuildDescription(safe, game);
  HistoryController* history = BuildHistoryWindow(safe);
  OnClick(status.history, [history] { history->Show(); });
  SoundController* sound = SceneSound(root, Clips::gameTheme);
  for (const auto& slot : dialog->buttons) {
    if (auto* button = slot->GetComponent<Button>()) {
      OnClick(button, [sound] { sound->PlaySound(Clips::choice); });
    }
  }
  const ShopWindows shop = BuildShopWindows(safe, sound);
  BindShopWindows(shop, status, purchase, results);

  characterFile->SetAsLastSibling();
  purchase.panel->SetAsLastSibling();
  shop.inventory->SetAsLastSibling();
  shop.shop->SetAsLastSibling();
  history->gameObject()->SetAsLastSibling();
  GameObject* letter = BuildLetterScreen(safe);
  OnClick(status.letter, [screen = Ref<GameObject>(letter)] { OpenOnTop(screen.get()); });

  // The results page reveals its rows once the window has shown it.
  // The listener lives and dies with the window's own notification, so it needs no unsubscribing.
  results->WindowShowed.Add([window = Ref<ResultWindowController>(results)] {
    if (window) window->StartCoroutine(window->ShowResults());
  });

  game->goForward = status.forward;
  OnClick(status.forward, [game] { game->NewEvent(); });
  game->questFolder = Ref<Component>(status.questFolder);
  game->BGSwitch = background;
  game->finalPage = finalPage;
  game->finalEndlessPage = finalEndlessPage;
  game->infoPanel = status.info;
  game->dialogWindow = dialog;
  game->IncrLuck = luck;
  game->IncrLuckWithStat = luckWithStats;
  game->conse = conse;
  game->results = results;

  // The answers, the prize and the purchases sound their own way; every other button clicks.
  const Ref<SoundController> player(sound);
  results->WindowShowed.Add([player] {
    if (player) player->PlaySound(Clips::results);
  });
  for (WindowController* page : std::initializer_list<WindowController*>{finalPage, finalEndlessPage}) {
    page->WindowShowed.Add([player] {
      if (player) player->PlayMusic(Clips::endTheme);
    });
  }
  for (const char* name : {ControlName::PRIZE, ControlName::PRIZE_MONEY, ControlName::PRIZE_KARMA}) {
    if (auto* prize = root->FindDescendant<Button>(name)) {
      OnClick(prize, [player] {
        if (player) player->PlaySound(Clips::prize);
      });
    }
  }
  ButtonSounds(root, sound,
               {ControlName::VARIANTS[0], ControlName::VARIANTS[1], ControlName::VARIANTS[2], ControlName::VARIANTS[3],
                ControlName::VARIANTS[4], ControlName::PRIZE, ControlName::PRIZE_MONEY, ControlName::PRIZE_KARMA,
                ControlName::BUY});
  KeyCommands::AddHints(root);
  root->SetActive(true);
}
