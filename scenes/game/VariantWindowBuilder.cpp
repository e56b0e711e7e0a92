/*
 * Builds the window that tells an event's text and offers its variants, and wires both to one
 * DialogWindowController. The window's fade is hooked to the controller first, then the text card
 * is set up, and last a stack at the canvas's foot is filled with tappable entries followed by
 * locked ones. Both kinds share one face and label and start switched off; the controller receives
 * them in separate lists, `buttons` and `blocked`.
 */
#include "scenes/game/VariantWindowBuilder.h"

#include <array>
#include <string>
#include <utility>

#include "ostrel/ChildContentFitter.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorStates.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "scenes/ControlNames.h"
#include "scenes/game/GameParts.h"
#include "scenes/game/PurchasePanelBuilder.h"
#include "startup/LocalizationText.h"
#include "turn/DialogButton.h"
#include "turn/DialogWindowController.h"

namespace gamescene {

using namespace kit;

namespace {

// The story on a panel under the counters; the entries stack upwards from the canvas's foot, each as
// tall as its wrapped text asks, its icon (a price, a lock) at its left.
struct VariantWindowLayout {
  Place text = Place::Top(Frame::belowHud, Frame::width, 760);
  float textMargin = 40;
  float leastTextHeight = 300;  // the card's height for a line or two
  float symbolsPerSecond = 60;
  float btnEnable = 0.15f;  // seconds between two entries coming in
  // Height 0 is only a start: the list's ContentSizeFitter sets it from the entries, so the stack
  // grows with them.
  Place entries = Place::Bottom(60, Frame::width, 0);
  float entryGap = 22;
  float entryMinHeight = 130;
  Place icon = Place::Left(40, 0, 80, 80);
  float iconGap = 20;  // between the icon and the text
  // The left padding clears the icon: 40 + 80 + 20 = 140. Default initialisers run in declaration
  // order, so `icon` and `iconGap` must stay above this field.
  RectOffset entryPadding{icon.position.x + icon.size.x + iconGap, 40, 28, 28};
  int entryFont = 38;
  // The entries of locked variants, after the buttons.
  std::array<const char*, 3> locked = {"Locked1", "Locked2", "Locked3"};
};
constexpr VariantWindowLayout kVariantWindow{};

// One entry of the stack: its face and its label, for a button or a locked variant.
std::pair<GameObject*, Text*> Entry(GameObject* list, const std::string& name, Color color) {
  const VariantWindowLayout& layout = kVariantWindow;
  GameObject* object = GameObject::Create(name, list);
  RectTransform::Ensure(object);
  Image* image = object->AddComponent<Image>();
  image->color = color;
  object->AddComponent<LayoutElement>()->minHeightValue = layout.entryMinHeight;
  auto* inner = object->AddComponent<VerticalLayoutGroup>();
  inner->padding = layout.entryPadding;
  // The group sizes the label, so the text wraps within the entry's width less its padding, and
  // the wrapped height plus 28 above and below becomes the entry's own, with `entryMinHeight` as
  // the floor.
  inner->childControlWidth = inner->childControlHeight = true;
  inner->childForceExpandWidth = true;
  inner->childForceExpandHeight = false;
  inner->childAlignment = TextAnchor::MiddleLeft;
  Text* label = GameObject::Create("Label", object)->AddComponent<Text>();
  RectTransform::Ensure(label->gameObject());
  label->fontSize = layout.entryFont;
  label->alignment = TextAnchor::MiddleLeft;
  // Taps pass the label and land on the face behind it, which is the button's target graphic.
  label->raycastTarget = false;
  return {object, label};
}

Image* EntryIcon(GameObject* entry, const char* name, Color color) {
  Image* icon = Panel(entry, name, kVariantWindow.icon, color);
  NoRaycast(icon);
  // Without this the entry's vertical group would stack the icon with the label and override its
  // place at the left.
  icon->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
  return icon;
}

void AddVariantButton(DialogWindowController* dialog, GameObject* list, int slot) {
  auto [object, label] = Entry(list, ControlName::VARIANTS[slot], Palette::accent);
  label->color = Palette::backdrop;
  auto* button = object->AddComponent<Button>();
  button->targetGraphic = Ref<Graphic>(object->GetComponent<Image>());
  auto* entry = object->AddComponent<DialogButton>();
  entry->label = label;
  Image* icon = EntryIcon(object, "Icon", Color::white());
  icon->gameObject()->SetActive(false);
  entry->icon = icon;
  Animator* fade = FadeStates(object, Fades::button);
  entry->animator = fade;
  const Ref<Button> press(button);
  // Taps count from the moment the fade-in starts and stop as soon as the fade-out starts, so an
  // entry on its way out cannot be chosen.
  fade->OnStateEnter(AnimatorState::ENABLE, [press] {
    if (press) press->interactable = true;
  });
  fade->OnStateEnter(AnimatorState::DISABLE, [press] {
    if (press) press->interactable = false;
  });
  // `slot` is the index into VARIANTS and, because the builder adds the buttons in rising order,
  // also the place in `dialog->buttons`; another order would break that match.
  OnClick(button, [dialog, slot] { dialog->ChooseVariant(slot); });
  object->SetActive(false);
  dialog->buttons.emplace_back(entry);
}

// There is no Button here, so a tap chooses nothing, and the entry goes into `blocked`, which
// leaves the slot numbers of `buttons` untouched.
void AddLockedEntry(DialogWindowController* dialog, GameObject* list, const char* name) {
  // Told in full (the lock says it cannot be chosen), so it reads while it comes in too.
  auto [object, label] = Entry(list, name, Palette::panelLight);
  label->color = Palette::text;
  label->gameObject()->AddComponent<LocalizationText>();
  EntryIcon(object, "Lock", Palette::accentDark);
  FadeStates(object, Fades::button);
  object->SetActive(false);
  dialog->blocked.emplace_back(object);
}

}  // namespace

DialogWindowController* BuildVariantWindow(GameObject* root, const PurchaseParts& purchase) {
  const VariantWindowLayout& layout = kVariantWindow;
  GameObject* window = WindowRoot(root, "VariantWindow");
  auto* dialog = window->AddComponent<DialogWindowController>();
  Animator* animator = FadeStates(window, Fades::window);
  // The entries are hidden as the window's fade-out begins, while Hide waits for its end, so the
  // fade plays out first.
  animator->OnStateEnter(AnimatorState::DISABLE, [dialog] { dialog->HideAllActiveButtons(); });
  animator->AddEndEvent(AnimatorState::DISABLE, [dialog] { dialog->Hide(); });

  Image* textPanel = Panel(window, "TextPanel", layout.text);
  NoRaycast(textPanel);
  // The card as tall as the event's text, never less than a readable least.
  Text* text =
      Label(textPanel->gameObject(), "Text", "",
            {Place::Top(-layout.textMargin, layout.text.size.x - 2 * layout.textMargin, layout.leastTextHeight),
             {Frame::storyFont, TextAnchor::UpperLeft, Color::clear()}});
  // The text's height follows its wrapped lines at a fixed width, and the card's fitter below then
  // measures this rect, so the two work as a chain.
  text->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  auto* fit = textPanel->gameObject()->AddComponent<Ostrel::ChildContentFitter>();
  fit->target = text->rectTransform();
  fit->Vertical = Ostrel::FitMode::WithOffsets;
  fit->top = fit->bottom = layout.textMargin;
  fit->minHeight = layout.leastTextHeight;
  dialog->text = text;
  dialog->lText = text->gameObject()->AddComponent<LocalizationText>();
  dialog->SymbolsPerSecond = layout.symbolsPerSecond;
  dialog->textFadingSpeed = Typing::textFade;
  dialog->textColor = Typing::text;
  dialog->BtnEnable = {"BtnEnable", layout.btnEnable};
  dialog->billetEnable = {"billetEnable", Typing::billetEnable};

  GameObject* list = Node(window, "Variants", layout.entries);
  auto* stack = list->AddComponent<VerticalLayoutGroup>();
  stack->spacing = layout.entryGap;
  stack->childAlignment = TextAnchor::LowerCenter;
  stack->childControlWidth = stack->childControlHeight = true;
  stack->childForceExpandWidth = true;
  stack->childForceExpandHeight = false;
  list->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;

  for (int slot = 0; slot < static_cast<int>(ControlName::VARIANTS.size()); ++slot) {
    AddVariantButton(dialog, list, slot);
  }
  for (const char* name : layout.locked) AddLockedEntry(dialog, list, name);
  // The purchase panel comes in ready-made, so it must be built before this window.
  dialog->IAP = purchase.panel;
  dialog->IAPFolder = purchase.folder;
  return dialog;
}

}  // namespace gamescene
