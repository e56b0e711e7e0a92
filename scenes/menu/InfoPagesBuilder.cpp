// Each page is a box over a shade that fades in when switched on and switches itself off once faded out;
// its close control fades it out and lets the controller open the next page due.
#include "scenes/menu/InfoPagesBuilder.h"

#include "meta/InfoPagesController.h"
#include "meta/RatePageController.h"
#include "platform/anim/AnimatorStates.h"
#include "scenes/ControlNames.h"
#include "scenes/GameWidgets.h"
#include "scenes/SceneKit.h"
#include "startup/LocalizationText.h"

namespace menuscene {

using namespace kit;

namespace {

// Each box as tall as what it holds: the title, up to four lines of text, the rating page's stars, and the
// close control at the foot. The rating page's box is the taller of the two.
struct PageLayout {
  float boxWidth = 920;
  float endlessHeight = 660;
  float rateHeight = 840;
  LabelShape title{Place::Top(-60, 820, 140), {54, TextAnchor::MiddleCenter, Palette::accent}};
  LabelShape body{Place::Top(-220, 800, 240), {40, TextAnchor::UpperCenter}};
  // The rating page's five stars in a row under its text.
  float starsY = -480;
  float starSize = 130;
  float starStep = 150;
  int starFontSize = 80;
  ButtonShape close{Place::Bottom(50, 420, 120), {Palette::panelLight, Palette::text, 44}};
  FadeLengths fade{0.3f, 0.3f};
};
constexpr PageLayout kPage{};

struct PageParts {
  GameObject* page = nullptr;
  GameObject* box = nullptr;
};

// The page's shade and box, its fade and its close control.
PageParts Page(GameObject* canvas, const char* name, float height, const char* titleKey, const char* bodyKey,
               const char* closeName, InfoPagesController* pages) {
  const PageLayout& layout = kPage;
  GameObject* page = Fill(canvas, name);
  page->AddComponent<Image>()->color = Palette::shade;
  GameObject* box = Panel(page, "Box", Place::At(0, 0, layout.boxWidth, height))->gameObject();
  LocalLabel(box, "Title", titleKey, layout.title);
  LocalLabel(box, "Body", bodyKey, layout.body);
  Animator* fade = FadeStates(page, layout.fade, WhenGone::SwitchOff);
  auto close = LocalButton(box, closeName, "close", layout.close);
  OnClick(close.button, [fade, pages] {
    fade->Play(AnimatorState::DISABLE);
    pages->ClosePage();
  });
  page->SetActive(false);
  return {page, box};
}

void Stars(GameObject* box, RatePageController* rate) {
  const PageLayout& layout = kPage;
  rate->filled = SolidSprite(Palette::accent, "star_filled");
  rate->empty = SolidSprite(Palette::panelLight, "star_empty");
  for (int i = 0; i < RatePageController::MAX_STARS; ++i) {
    const float x = (static_cast<float>(i) - (RatePageController::MAX_STARS - 1) / 2.0f) * layout.starStep;
    const ButtonShape shape{Place::Top(layout.starsY, layout.starSize, layout.starSize).ShiftedX(x),
                            {Color::white(), Palette::text, layout.starFontSize}};
    LabeledButton star = MakeButton(box, ControlName::RATE_STARS[static_cast<std::size_t>(i)], "★", shape);
    star.image->sprite = rate->empty;
    rate->stars.emplace_back(star.image);
    OnClick(star.button, [rate, r = i + 1] { rate->Rate(r); });
  }
}

}  // namespace

InfoPagesController* BuildInfoPages(GameObject* canvas) {
  GameObject* holder = Fill(canvas, "InfoPages");
  auto* pages = holder->AddComponent<InfoPagesController>();
  // The endless introduction lies under the rating request, whose taller box hides it whole when both are
  // due: one page at a time, the rating first.
  pages->endlessPage =
      Page(holder, "EndlessPage", kPage.endlessHeight, "endless_page_title", "endless_page_body",
           ControlName::CLOSE_ENDLESS_PAGE, pages)
          .page;
  const PageParts rate =
      Page(holder, "RatePage", kPage.rateHeight, "rate_title", "rate_body", ControlName::CLOSE_RATE_PAGE, pages);
  auto* rating = rate.page->AddComponent<RatePageController>();
  rating->ratePage = rate.page;
  Stars(rate.box, rating);
  pages->ratePage = rate.page;
  return pages;
}

}  // namespace menuscene
