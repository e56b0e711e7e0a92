/*
 * Builds the letter screen: a sheet with a name field and the letter, a reward card over it, and a
 * separate picture for sharing. The parts are wired to one LetterController. Ending the edit of
 * the name calls CreateLetter and starts the typing; the share button calls Screenshot on the
 * picture's controller and then Shared; close calls Hide, and an onHide listener turns the window
 * off. The callbacks hold Ref handles and test them before use, since they may run after an object
 * is gone.
 */
#include "scenes/game/LetterScreenBuilder.h"

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorStates.h"
#include "platform/camera/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/InputField.h"
#include "presentation/OneItem.h"
#include "scenes/ControlNames.h"
#include "scenes/game/GameParts.h"
#include "startup/LocalizationText.h"
#include "turn/LetterController.h"
#include "turn/LetterRenderController.h"

namespace gamescene {

using namespace kit;

namespace {

struct LetterLook {
  static constexpr Color paper{0.91f, 0.88f, 0.8f, 1};
  static constexpr Color ink{0.13f, 0.14f, 0.2f, 1};
  static constexpr Color faded{0.42f, 0.4f, 0.38f, 1};
  static constexpr Color field{0.98f, 0.97f, 0.93f, 1};
};

// The sheet under the counters: the title, the addressee's line, the letter growing down from under it,
// the signature, the share and close controls at its foot.
struct LetterScreenLayout {
  Place sheet = Place::Top(Frame::belowHud - 10, Frame::width, 1560);
  LabelShape title{Place::Top(-20, 900, 80), {50, TextAnchor::MiddleCenter, LetterLook::ink}};
  LabelShape to{Place::TopLeft(40, -120, 170, 100), {40, TextAnchor::MiddleLeft, LetterLook::ink}};
  // Starts where the addressee's label ends, 40 + 170 = 210, and runs to 940, which leaves the
  // same margin of 40 at the right of the 980 wide sheet.
  Place field = Place::TopLeft(210, -120, 730, 100);
  float fieldMargin = 20;
  int fieldFont = 42;
  int nameLimit = 24;
  Place letter = Place::Top(-250, 900, 900);
  TextLook letterLook{34, TextAnchor::UpperLeft, LetterLook::ink};
  LabelShape signature{Place::BottomRight(-40, 300, 640, 70), {38, TextAnchor::MiddleRight, LetterLook::ink}};
  LabelShape notice{Place::Bottom(190, 900, 90), {28, TextAnchor::MiddleCenter, LetterLook::faded}};
  // Share covers 40 to 470 and close 510 to 940 of the sheet's 980, so widening either eats into
  // the 40 between them.
  ButtonShape share{Place::BottomLeft(40, 40, 430, 130), Looks::primary};
  ButtonShape close{Place::BottomRight(-40, 40, 430, 130), Looks::secondary};
  float typing = 45;  // characters a second
  float init = 0.4f;  // the sheet settles as the letter is made
};

// The share quest's reward: a card over the sheet with the quest, its prize and the control that takes it.
struct RewardLayout {
  Place card = Place::At(0, 0, 800, 640);
  LabelShape title{Place::Top(-30, 740, 80), Looks::title};
  LabelShape quest{Place::Top(-130, 740, 160), {40}};
  Place prize = Place::Top(-310, 320, 110);
  Place prizeIcon = Place::Left(0, 0, 100, 100);
  LabelShape prizeText{Place::Right(0, 0, 200, 100), {60, TextAnchor::MiddleRight, Palette::accent}};
  ButtonShape take{Place::Bottom(40, 420, 130), Looks::primary};
};

// The picture that is shared: the letter on paper over the whole canvas, signed at its foot.
struct PictureLayout {
  Place text = Place::Top(-120, 940, 1500);
  TextLook look{40, TextAnchor::UpperLeft, LetterLook::ink};
  LabelShape signature{Place::BottomRight(-70, 150, 800, 80), {46, TextAnchor::MiddleRight, LetterLook::ink}};
};

constexpr LetterScreenLayout kLetter{};
constexpr RewardLayout kReward{};
constexpr PictureLayout kPicture{};

// The panel's image is both the background and the target graphic of the field. The typed text and
// the hint lie over it with the same margin, so the hint sits where typing will appear, and
// neither takes raycasts.
InputField* NameField(GameObject* sheet) {
  const LetterScreenLayout& layout = kLetter;
  Image* back = Panel(sheet, ControlName::LETTER_NAME, layout.field, LetterLook::field);
  GameObject* object = back->gameObject();
  Text* typed =
      FillLabel(object, "Text", "", layout.fieldFont, TextAnchor::MiddleLeft, layout.fieldMargin, LetterLook::ink);
  typed->raycastTarget = false;
  // The zero-size place is only a filler: StretchIn below sets the label's rectangle from its
  // parent and the margin.
  LocalizationText* hint = LocalLabel(object, "Placeholder", "letter_name_hint", Place::At(0, 0, 0, 0),
                                      layout.fieldFont, TextAnchor::MiddleLeft, LetterLook::faded);
  StretchIn(RectTransform::Ensure(hint->gameObject()), layout.fieldMargin);
  auto* hintText = hint->GetComponent<Text>();
  hintText->raycastTarget = false;
  auto* field = object->AddComponent<InputField>();
  field->textComponent = typed;
  field->placeholder = hintText;
  field->characterLimit = layout.nameLimit;
  field->targetGraphic = back;
  return field;
}

// Returns the card's OneItem with its labels still empty; the prize's holder, not the PrizeText
// label, goes into Price. The take button hides itself when pressed and entering the ENABLE state
// brings it back, so a card shown again can be taken again.
OneItem* RewardCard(GameObject* window, LetterController* letter) {
  const RewardLayout& layout = kReward;
  Image* card = Panel(window, "Reward", layout.card, Looks::card);
  GameObject* panel = card->gameObject();
  LocalLabel(panel, "Title", "quest_done", layout.title);
  auto* item = panel->AddComponent<OneItem>();
  item->Name = Label(panel, "Quest", "", layout.quest);
  GameObject* prize = Node(panel, "Price", layout.prize);
  Image* icon = Panel(prize, "PrizeIcon", layout.prizeIcon, Color::white());
  NoRaycast(icon);
  item->Icon = icon;
  Label(prize, "PrizeText", "", layout.prizeText);
  item->Price = prize;
  LabeledButton take = LocalButton(panel, ControlName::LETTER_REWARD, "ok", layout.take);
  const Ref<LetterController> self(letter);
  const Ref<GameObject> control(take.button->gameObject());
  OnClick(take.button, [self, control] {
    // Taken once: the card goes with the screen half a second later.
    if (control) control->SetActive(false);
    if (self) self->HideAchievement();
  });
  Animator* fade = FadeStates(panel, Fades::subWindow);
  fade->OnStateEnter(AnimatorState::ENABLE, [control] {
    if (control) control->SetActive(true);
  });
  panel->SetActive(false);
  return item;
}

// The letter's picture: a canvas the screen never shows, drawn by its own camera when shared.
LetterRenderController* BuildPicture(GameObject* root, LetterController* letter) {
  const PictureLayout& layout = kPicture;
  // Hangs from root, not from the letter window, so switching the window off does not switch this
  // off with it.
  GameObject* picture = Fill(root, "LetterPicture");
  picture->AddComponent<Canvas>()->offscreen = true;
  auto* camera = picture->AddComponent<Camera>();
  camera->isMainCamera = false;
  auto* render = picture->AddComponent<LetterRenderController>();
  render->cam = camera;
  Image* bg = Backdrop(picture, "Paper", LetterLook::paper);
  render->bg = bg;
  Text* text =
      Label(picture, "Letter", "", layout.text, layout.look.fontSize, layout.look.alignment, layout.look.color);
  // The letter has two labels, this one at size 40 for the picture and the sheet's at 34. Both are
  // held by the LetterController, and a change to the letter's text has to reach both.
  letter->renderText = text;
  render->name = Label(picture, "Signature", "", layout.signature);
  return render;
}

}  // namespace

GameObject* BuildLetterScreen(GameObject* root) {
  const LetterScreenLayout& layout = kLetter;
  GameObject* window = WindowRoot(root, "LetterScreen");
  window->AddComponent<Image>()->color = Palette::shade;
  auto* letter = window->AddComponent<LetterController>();
  auto* anim = window->AddComponent<Animator>();
  // No transition set up here leads out of IDLE_STATE, so INIT_STATE has to be started explicitly;
  // from there the one transition goes on to SHOWN.
  anim->AddState(LetterController::IDLE_STATE, 0, true);
  anim->AddState(LetterController::INIT_STATE, layout.init);
  anim->AddState(AnimatorState::SHOWN, 0, true);
  anim->AddTransition(LetterController::INIT_STATE, AnimatorState::SHOWN).WithExitTime(1);
  anim->SetDefaultState(LetterController::IDLE_STATE);
  letter->anim = anim;
  letter->SymbolsPerSecond = layout.typing;
  letter->textColor = layout.letterLook.color;

  Image* sheet = Panel(window, "Sheet", layout.sheet, LetterLook::paper);
  GameObject* paper = sheet->gameObject();
  LocalLabel(paper, "Title", "letter", layout.title);
  LocalLabel(paper, "To", "letter_to", layout.to);
  letter->nameInput = NameField(paper);
  Text* text = Label(paper, "Letter", "", layout.letter, layout.letterLook.fontSize, layout.letterLook.alignment,
                     layout.letterLook.color);
  // The fitter resizes around the pivot. With the pivot on the top edge a long letter grows
  // downwards only; a centred one would push half of the growth up over the name field.
  RectTransform::Ensure(text->gameObject())->pivot = {0.5f, 1};
  text->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  letter->text = text;
  letter->nameText = Label(paper, "Signature", "", layout.signature);

  LetterRenderController* render = BuildPicture(root, letter);
  // Has to be set before the onHide listener's handle is made from render->notice further down, or
  // that handle would be empty.
  render->notice = Label(paper, "Notice", "", layout.notice);
  LabeledButton share = LocalButton(paper, ControlName::LETTER_SHARE, "share", layout.share);
  // This builder only turns the share control off, so the controller is given it to turn on.
  letter->continueClick = share.button->gameObject();
  const Ref<LetterController> self(letter);
  const Ref<LetterRenderController> picture(render);
  OnClick(share.button, [self, picture] {
    if (picture) picture->Screenshot();
    if (self) self->Shared();
  });
  LabeledButton close = LocalButton(paper, ControlName::CLOSE_LETTER, "close", layout.close);
  OnClick(close.button, [self] {
    if (self) self->Hide();
  });

  // The name's end of editing makes the letter and types it out.
  letter->nameInput->onEndEdit.Add([self](const std::string& name) {
    if (!self) return;
    self->CreateLetter(name);
    // CreateLetter leaves its result in text; if that is empty there is nothing to type and no
    // coroutine starts.
    if (self->text && !self->text->text.empty()) self->StartCoroutine(self->TypeText());
  });
  letter->achievement = RewardCard(window, letter);
  letter->moneyIcon = IconSprite("money", Palette::good);
  letter->karmaIcon = IconSprite("karma", Palette::cold);

  const Ref<GameObject> screen(window);
  const Ref<Text> notice(render->notice);
  // The notice lies on the sheet and would still be there at the next opening, so it is cleared as
  // the window goes off.
  letter->onHide.Add([screen, notice] {
    if (notice) notice->text.clear();
    if (screen) screen->SetActive(false);
  });
  // Each visit starts with a fresh sheet: no share control until a letter is made.
  anim->OnStateEnter(LetterController::IDLE_STATE, [share = Ref<GameObject>(share.button->gameObject())] {
    if (share) share->SetActive(false);
  });
  return window;
}

}  // namespace gamescene
