/*
 * Builds widgets by creating objects under a given parent, adding components and filling in their
 * references, then handing back the component the caller drives later. Larger widgets are put
 * together from smaller ones: a character card lays out labels, badges and star bars, and a star
 * bar is two rows of stars with a clip over the second. Localized labels start empty and carry a
 * key for their text. Icons come from the content or from a tiny PNG encoded here. Fading is split
 * between a state machine and a component that turns its current state into alpha and tap
 * blocking.
 */
#include "scenes/GameWidgets.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/anim/AnimatorStates.h"
#include "platform/audio/AudioSource.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Reading.h"
#include "platform/ui/RectMask2D.h"
#include "presentation/SoundController.h"
#include "startup/LocalizationReading.h"
#include "startup/LocalizationText.h"
#include "turn/Profile.h"
#include "turn/ResultItem.h"
#include "turn/StarsSlider.h"

namespace kit {

namespace {

// Fills `row` with Theme::stars images of one colour and hands the row's layout back through
// `layout`, because the slider needs the layouts as well as the stars.
std::vector<Ref<GameObject>> StarRow(GameObject* row, Color color, HorizontalLayoutGroup*& layout) {
  layout = row->AddComponent<HorizontalLayoutGroup>();
  layout->spacing = Theme::starGap;
  layout->childControlWidth = layout->childControlHeight = true;
  layout->childForceExpandWidth = layout->childForceExpandHeight = true;
  std::vector<Ref<GameObject>> stars;
  for (int i = 0; i < Theme::stars; ++i) {
    GameObject* star = GameObject::Create("Star" + std::to_string(i + 1), row);
    RectTransform::Ensure(star);
    Image* image = star->AddComponent<Image>();
    image->color = color;
    // The stars are only drawn, so a tap on them goes to whatever lies behind.
    image->raycastTarget = false;
    stars.emplace_back(star);
  }
  return stars;
}

}  // namespace

SoundController* SceneSound(GameObject* parent, const char* theme) {
  GameObject* sound = GameObject::Create("Sound", parent);
  auto* controller = sound->AddComponent<SoundController>();
  controller->musicSource = GameObject::Create("Music", sound)->AddComponent<AudioSource>();
  controller->soundSource = GameObject::Create("Sounds", sound)->AddComponent<AudioSource>();
  controller->sceneTheme = theme;
  return controller;
}

// Covers only the buttons that exist at the time of the call, so it has to run after the widgets
// under `root` are built. `own` is matched against object names, not label texts.
void ButtonSounds(GameObject* root, SoundController* sound, std::initializer_list<std::string_view> own) {
  // The click handlers hold a Ref and test it on each press, so a button that outlives the
  // controller stays silent instead of calling a dead object.
  const Ref<SoundController> player(sound);
  for (Button* button : root->GetComponentsInChildren<Button>(true)) {
    const std::string& name = button->gameObject()->name;
    if (std::find(own.begin(), own.end(), name) != own.end()) continue;
    OnClick(button, [player] {
      if (player) player->PlaySound(Clips::button);
    });
  }
}

namespace {

// Puts the reading and its localization on the text's own object. `asWords` tells the two public
// variants apart: false keeps the figure inside the localized words, true lets the words stand for
// the symbol.
Reading* LocalizedReading(Text* text, std::string key, bool asWords) {
  GameObject* object = text->gameObject();
  Reading* reading = Reading::Ensure(object);
  auto* localized = object->AddComponent<LocalizationReading>();
  localized->key = std::move(key);
  localized->reading = reading;
  localized->asWords = asWords;
  return reading;
}

}  // namespace

Reading* ReadAs(Text* text, std::string key) { return LocalizedReading(text, std::move(key), false); }

Reading* ReadAsWords(Text* text, std::string key) { return LocalizedReading(text, std::move(key), true); }

// Lays a full row of filled stars over a full row of empty ones and shows the filled row through a
// clip. With a bar 420 wide, a clip 210 wide uncovers the left half of the filled row, two and a
// half stars out of five.
StarsSlider* StarBar(GameObject* parent, std::string name, const Place& place, Color color) {
  GameObject* bar = Node(parent, std::move(name), place);
  // The bar reads as its stars ("★★☆☆☆"), which the slider keeps up to date.
  bar->AddComponent<Reading>();
  auto* slider = bar->AddComponent<StarsSlider>();
  slider->self = RectTransform::Ensure(bar);
  slider->spacing = Theme::starGap;

  // Each StarRow call overwrites this pointer, so it is stored in `horizontals` before the next
  // call: first the empty row's layout, then the filled row's.
  HorizontalLayoutGroup* layout = nullptr;
  slider->bgStars = StarRow(Fill(bar, "Empty"), Palette::panelLight, layout);
  slider->horizontals.emplace_back(layout);

  // The clip grows from the left edge; the filled row inside it keeps the bar's whole width.
  GameObject* mask = GameObject::Create("Mask", bar);
  RectTransform* maskRect = RectTransform::Ensure(mask);
  maskRect->anchorMin = {0, 0};
  maskRect->anchorMax = {0, 1};
  maskRect->pivot = {0, 0.5f};
  // Both anchors sit on the left edge, so sizeDelta.x is the clip's whole width. It starts at
  // zero, and no filled star shows until the width is set.
  maskRect->sizeDelta = {0, 0};
  mask->AddComponent<RectMask2D>();
  slider->mask = maskRect;

  GameObject* active = GameObject::Create("Filled", mask);
  RectTransform* activeRect = RectTransform::Ensure(active);
  activeRect->anchorMin = {0, 0};
  activeRect->anchorMax = {0, 1};
  activeRect->pivot = {0, 0.5f};
  // The width is fixed from `place` and not stretched to the clip; stretched, the stars would
  // squeeze together as the clip narrows instead of being cut off.
  activeRect->sizeDelta = {place.size.x, 0};
  slider->active = activeRect;
  slider->activeStars = StarRow(active, color, layout);
  slider->horizontals.emplace_back(layout);
  return slider;
}

namespace {

// The lines of a card from the top, each as wide as the card less its inset; the cellmate's card has
// no age and no skills, so its description and perk move up.
struct ProfileLayout {
  struct Line {
    float y;
    float height;
    TextLook look;
  };
  float inset = 40;
  Line name{-36, 70, {50, TextAnchor::MiddleLeft, Palette::accent}};
  // The nickname and the rank share one row at -104, kept apart by their left and right alignment.
  Line nickName{-104, 50, {36, TextAnchor::MiddleLeft, Palette::textDim}};
  Line rank{-104, 50, {36, TextAnchor::MiddleRight, Palette::cold}};
  Line age{-160, 50, {36, TextAnchor::MiddleLeft}};
  Line description{-216, 210, {34, TextAnchor::UpperLeft}};
  Line perk{-430, 90, {34, TextAnchor::UpperLeft, Palette::good}};
  float cellmateDescriptionY = -160;
  float cellmatePerkY = -380;
  // The informer and debt badges in the top right corner.
  Place informer = Place::TopRight(-40, -36, 170, 54);
  // The informer badge takes 170 from an inset of 40, so it ends 210 from the right edge; starting
  // the debt badge at 220 leaves a gap of 10.
  Place debt = Place::TopRight(-220, -36, 150, 54);
  TextLook badge{28};
  float badgeMargin = 4;
  // The player's skills, each a label and a star bar on one row.
  int skills = 3;
  float firstSkillY = -540;
  float skillStep = 72;
  Place skillLabel = Place::TopLeft(40, 0, 300, 60);
  TextLook skillLook{34, TextAnchor::MiddleLeft};
  Place skillBar = Place::TopRight(-40, 0, 420, 60);
};
constexpr ProfileLayout kProfile{};

GameObject* Badge(GameObject* card, const char* name, const Place& place, Color color) {
  GameObject* badge = Node(card, name, place);
  badge->AddComponent<Image>()->color = color;
  return badge;
}

Text* BadgeLabel(GameObject* badge) {
  return FillLabel(badge, "Label", "", kProfile.badge.fontSize, kProfile.badge.alignment, kProfile.badgeMargin,
                   kProfile.badge.color);
}

}  // namespace

// A cellmate's card leaves `age` unset and `stats` and `statsLabels` empty, so code that fills a
// profile must allow for that. The text lines start empty, to be filled through the returned
// Profile.
Profile* ProfileCard(GameObject* parent, std::string name, const Place& place, bool cellmate) {
  const ProfileLayout& layout = kProfile;
  Image* card = Panel(parent, std::move(name), place, Palette::panel);
  GameObject* root = card->gameObject();
  auto* profile = root->AddComponent<Profile>();
  const float width = place.size.x - 2 * layout.inset;
  const auto line = [&](const char* lineName, const ProfileLayout::Line& at, float y) {
    return Label(root, lineName, "", {Place::Top(y, width, at.height), at.look});
  };

  profile->name = line("Name", layout.name, layout.name.y);
  profile->nickName = line("NickName", layout.nickName, layout.nickName.y);
  profile->status = line("Rank", layout.rank, layout.rank.y);
  if (!cellmate) profile->age = line("Age", layout.age, layout.age.y);
  profile->description =
      line("Description", layout.description, cellmate ? layout.cellmateDescriptionY : layout.description.y);
  profile->alt_description = line("Perk", layout.perk, cellmate ? layout.cellmatePerkY : layout.perk.y);

  GameObject* informer = Badge(root, "Informer", layout.informer, Palette::bad);
  BadgeLabel(informer)->gameObject()->AddComponent<LocalizationText>()->key = "badge_informer";
  // Both badges start switched off; the profile keeps their objects so that they can be shown when
  // they apply.
  informer->SetActive(false);
  profile->informer = informer;
  GameObject* debt = Badge(root, "Debt", layout.debt, Palette::accentDark);
  BadgeLabel(debt)->gameObject()->AddComponent<LocalizationText>()->key = "badge_debt";
  debt->SetActive(false);
  profile->debt = debt;

  if (!cellmate) {
    for (int i = 0; i < layout.skills; ++i) {
      // Rows go down from the first: -540, -612 and -684 for the three skills. Each is 60 high in
      // a step of 72, which leaves 12 between them.
      const float y = layout.firstSkillY - static_cast<float>(i) * layout.skillStep;
      profile->statsLabels.emplace_back(
          Label(root, "StatLabel" + std::to_string(i), "", {layout.skillLabel.ShiftedY(y), layout.skillLook}));
      profile->stats.emplace_back(StarBar(root, "Stat" + std::to_string(i), layout.skillBar.ShiftedY(y)));
    }
  }
  return profile;
}

// Nests the fill inside an inset area, so the track stays visible as a border around it. The
// slider moves the fill through `fillRect`; callers only set its value.
Slider* ValueBar(GameObject* parent, std::string name, const Place& place, Color fill) {
  Image* track = Panel(parent, std::move(name), place, Palette::panelLight);
  track->raycastTarget = false;
  GameObject* bar = track->gameObject();
  auto* slider = bar->AddComponent<Slider>();
  slider->interactable = false;
  GameObject* area = Fill(bar, "FillArea", Theme::valueBarInset);
  GameObject* filled = Fill(area, "Fill");
  Image* image = filled->AddComponent<Image>();
  image->color = fill;
  image->raycastTarget = false;
  slider->fillRect = RectTransform::Ensure(filled);
  return slider;
}

LocalizationText* LocalLabel(GameObject* parent, std::string name, std::string key, const Place& place, int fontSize,
                             TextAnchor alignment, Color color) {
  Text* label = Label(parent, std::move(name), "", place, fontSize, alignment, color);
  auto* localized = label->gameObject()->AddComponent<LocalizationText>();
  localized->key = std::move(key);
  return localized;
}

LocalizationText* LocalLabel(GameObject* parent, std::string name, std::string key, const LabelShape& shape) {
  return LocalLabel(parent, std::move(name), std::move(key), shape.place, shape.look.fontSize, shape.look.alignment,
                    shape.look.color);
}

LabeledButton LocalButton(GameObject* parent, std::string name, std::string key, const ButtonShape& shape) {
  LabeledButton made = MakeButton(parent, std::move(name), "", shape);
  made.label->gameObject()->AddComponent<LocalizationText>()->key = std::move(key);
  return made;
}

namespace {

// CRC-32 worked out bit by bit. The mask is all ones when the low bit is set and zero otherwise,
// which applies the polynomial without a branch. The result lacks the final inversion, which Chunk
// does.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0xFFFFFFFFu) {
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

// PNG and the zlib checksum store numbers with the highest byte first: 1 becomes 0, 0, 0, 1.
void PutBig(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Appends one PNG chunk: length, type, data, checksum. The length counts the data alone, while the
// checksum covers the type and the data. `type` must have at least four characters.
void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  PutBig(out, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  PutBig(out, Crc32(typed.data(), typed.size()) ^ 0xFFFFFFFFu);
}

// Adding a half before the cast rounds to the nearest step, so 0.5 gives 128. The clamp keeps
// colours outside 0..1 from overflowing the byte.
std::uint8_t Channel(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

std::shared_ptr<Sprite> SolidSprite(Color color, std::string name) {
  // One RGBA pixel behind a filter byte, in a stored (uncompressed) zlib block.
  const std::array<std::uint8_t, 5> row = {0, Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
  // Adler-32 over the uncompressed row, as zlib requires after the data. For opaque white the sums
  // end at a = 1021 and b = 2555.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : row) {
    a = (a + byte) % 65521u;
    b = (b + a) % 65521u;
  }
  // The zlib header, the mark of a last stored block, then the length 5 and its complement, low
  // byte first. A row of another size needs both length fields changed.
  std::vector<std::uint8_t> idat = {0x78, 0x01, 0x01, 0x05, 0x00, 0xFA, 0xFF};
  idat.insert(idat.end(), row.begin(), row.end());
  PutBig(idat, (b << 16) | a);

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> header;
  PutBig(header, 1);
  PutBig(header, 1);
  // Eight bits per channel, colour type RGBA, then the standard compression and filter methods and
  // no interlacing.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", idat);
  Chunk(png, "IEND", {});

  auto texture = std::make_shared<Texture>();
  texture->name = name;
  texture->width = texture->height = 1;
  texture->png = std::move(png);
  return Sprite::Create(std::move(texture), std::move(name));
}

// Either way the sprite carries the plain `name`, without the folder.
std::shared_ptr<Sprite> IconSprite(const std::string& name, Color fallback) {
  const std::string path = "Icons/" + name;
  auto texture = Services::Resources().LoadTexture(path);
  if (!texture || texture->width <= 0 || texture->height <= 0) return SolidSprite(fallback, name);
  return Sprite::Create(std::move(texture), name);
}

// Only the moves that follow a finished fade are wired here: ENABLE to SHOWN and DISABLE to GONE.
// Nothing leaves SHOWN by itself, so the caller has to start DISABLE.
Animator* FadeStates(GameObject* object, FadeLengths lengths, WhenGone whenGone) {
  if (!object->GetComponent<CanvasGroup>()) object->AddComponent<CanvasGroup>();
  auto* animator = object->AddComponent<Animator>();
  animator->AddState(AnimatorState::ENABLE, lengths.in);
  animator->AddState(AnimatorState::SHOWN, 0, true);
  animator->AddState(AnimatorState::DISABLE, lengths.out);
  animator->AddState(AnimatorState::GONE, 0, true);
  animator->AddTransition(AnimatorState::ENABLE, AnimatorState::SHOWN).WithExitTime(1);
  animator->AddTransition(AnimatorState::DISABLE, AnimatorState::GONE).WithExitTime(1);
  auto* fade = object->AddComponent<StateFade>();
  fade->whenGone = whenGone;
  fade->least = lengths.least;
  return animator;
}

// Sets alpha and tap blocking from the current state, then handles the end of the fade-out. With
// `least` at 0.2, halfway through ENABLE gives 0.2 + 0.8 * 0.5 = 0.6.
void StateFade::LateUpdate() {
  Animator* animator = Own(animator_);
  CanvasGroup* group = Own(group_);
  if (!animator || !group) return;
  const float t = std::clamp(animator->normalizedTime(), 0.0f, 1.0f);
  const bool gone = animator->IsInState(AnimatorState::GONE);
  if (animator->IsInState(AnimatorState::ENABLE)) {
    group->alpha = least + (1 - least) * t;
    group->blocksRaycasts = true;
  } else if (animator->IsInState(AnimatorState::SHOWN)) {
    group->alpha = 1;
    group->blocksRaycasts = true;
  } else if (animator->IsInState(AnimatorState::DISABLE)) {
    // The fade runs down to `least` and then drops straight to 0, so a piece with a raised `least`
    // does not linger half visible.
    group->alpha = t >= 1 ? 0 : least + (1 - least) * (1 - t);
    group->blocksRaycasts = false;
  } else if (gone) {
    group->alpha = 0;
    group->blocksRaycasts = false;
  }
  if (!gone) {
    // Any state but GONE arms the action again, so it runs once for each time the piece goes out.
    goneHandled_ = false;
    return;
  }
  if (goneHandled_) return;
  // Without this flag a piece that stays active in GONE would repeat its action every frame. The
  // flag also survives the switch-off, so waking while still in GONE does not switch the object
  // off again.
  goneHandled_ = true;
  if (whenGone == WhenGone::SwitchOff) {
    gameObject()->SetActive(false);
  } else if (whenGone == WhenGone::DisactivateRow) {
    if (auto* row = GetComponent<ResultItem>()) row->Disactivate();
  }
}

}  // namespace kit
