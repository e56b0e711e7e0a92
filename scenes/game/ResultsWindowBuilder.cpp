#include "scenes/game/ResultsWindowBuilder.h"

#include <array>
#include <cstddef>

#include "ostrel/ChildContentFitter.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorStates.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "presentation/CalendarParts.h"
#include "scenes/ControlNames.h"
#include "scenes/game/GameParts.h"
#include "scenes/game/SkillPicture.h"
#include "turn/ResultItem.h"
#include "turn/ResultWindowController.h"

namespace gamescene {

using namespace kit;

namespace {

using Row = ResultWindowController::Row;
using SubWindow = ResultWindowController::SubWindow;

// The page under the counters: its title, and the rows stacked under it in the window's order.
struct ResultsPageLayout {
  float height = 1480;
  Place page = Place::Top(Frame::belowHud, Frame::width, height);
  LabelShape title{Place::Top(-30, 900, 80), Looks::title};
  Place rows = Place::Top(-130, 920, height - 160);
  float rowGap = 8;
  float bottom = 40;  // the page's edge under its last row
  float leastHeight = 420;
};
constexpr ResultsPageLayout kResultsPage{};

// A row: its icon at the left and its value beside it; the term row also has its extra (a picture and
// a text) at the right; the description row is text only, a few lines high.
struct ResultRowLayout {
  float height = 92;
  float descriptionHeight = 200;
  Place icon = Place::Left(20, 0, 70, 70);
  LabelShape value{Place::Left(110, 0, 780, 80), {40, TextAnchor::MiddleLeft}};
  float valueWidthBesideExtra = 440;
  Place extraImage = Place::Right(-300, 0, 50, 50);
  LabelShape extraText{Place::Right(-20, 0, 270, 80), {36, TextAnchor::MiddleRight}};
  TextLook description{34, TextAnchor::MiddleLeft};
  float descriptionMargin = 24;
  Place skillBadge = Place::Left(60, -20, 40, 40);  // on the icon's lower corner
};
constexpr ResultRowLayout kResultRow{};

enum class RowKind {
  Plain,
  Extra,        // the term left, with the change of the sentence beside it
  Description,  // the outcome told in words
  SkillUp,      // the window's icon tells half a point from a whole one; a corner badge tells which skill
  Skill,        // the icon becomes the picture of the skill set
};

struct RowShape {
  Row row;
  const char* name;
  RowKind kind;
  const char* picture;       // the row's icon until the window sets its own; none for the description
  Color standIn;             // the one-colour icon when the drawing is missing
  const char* reading = "";  // the words around the row's figure where it is not seen
};

constexpr std::array<RowShape, 12> kRows = {{
    {ResultWindowController::MONEY_ROW, "MoneyRow", RowKind::Plain, "money", Palette::good, "read_money_change"},
    {ResultWindowController::KARMA_ROW, "KarmaRow", RowKind::Plain, "karma", Palette::cold, "read_karma_change"},
    {ResultWindowController::ADDED_ROW, "AddedRow", RowKind::Plain, "item", Color::white(), "read_item_added"},
    {ResultWindowController::REMOVED_ROW, "RemovedRow", RowKind::Plain, "item", Color::white(), "read_item_removed"},
    {ResultWindowController::DEBT_ROW, "DebtRow", RowKind::Plain, "debt", Palette::accentDark},
    {ResultWindowController::RANK_ROW, "RankRow", RowKind::Plain, "rank", Palette::accent, "read_rank_change"},
    {ResultWindowController::RELATIONS_ROW, "RelationsRow", RowKind::Plain, "rel_neutral", Color::white(),
     "read_relations"},
    {ResultWindowController::TERM_ROW, "TermRow", RowKind::Extra, "term", Palette::textDim, "read_term_left"},
    {ResultWindowController::INFORMER_ROW, "InformerRow", RowKind::Plain, "informer", Palette::bad},
    {ResultWindowController::DESCRIPTION_ROW, "DescriptionRow", RowKind::Description, "", Color::clear()},
    {ResultWindowController::SKILL_UP_ROW, "SkillUpRow", RowKind::SkillUp, "whole_skill", Color::white(),
     "read_skill_up"},
    {ResultWindowController::SKILL_ROW, "SkillRow", RowKind::Skill, "skill", Palette::accent},
}};

// A sub-window: a card over a shade with its title, a large picture and a caption under it. The quest
// window adds its prize, the new year window the two years; each has its own control at the card's foot.
struct SubWindowLayout {
  Place card = Place::At(0, 60, 900, 980);
  LabelShape title{Place::Top(-30, 840, 90), Looks::title};
  Place icon = Place::Top(-150, 340, 340);
  LabelShape caption{Place::Top(-505, 840, 160), {48}};
  LabelShape prizeAmount{Place::Top(-675, 400, 80), {54, TextAnchor::MiddleCenter, Palette::accent}};
  LabelShape oldYear{Place::Pinned({0.5f, 1}, -200, -670, 220, 100), {64, TextAnchor::MiddleCenter, Palette::textDim}};
  LabelShape newYear{Place::Pinned({0.5f, 1}, 200, -670, 220, 100), {72, TextAnchor::MiddleCenter, Palette::accent}};
  ButtonShape cardControl{Place::Bottom(40, 500, 130), Looks::primary};
};
constexpr SubWindowLayout kSubWindow{};

struct SubWindowShape {
  SubWindow window;
  const char* name;
  const char* title;    // none for the nickname and the location, whose caption says it all
  const char* picture;  // the card's picture until the window sets its own
  Color standIn;
};

// In the order they come.
constexpr std::array<SubWindowShape, 9> kSubWindows = {{
    {ResultWindowController::RANK_WINDOW, "RankWindow", "rank", "card_rank", Palette::accent},
    {ResultWindowController::NICKNAME_WINDOW, "NicknameWindow", "", "card_nickname", Palette::cold},
    {ResultWindowController::LOCATION_WINDOW, "LocationWindow", "", "card_location", Palette::textDim},
    {ResultWindowController::END_WINDOW, "EndWindow", "final_title", "card_end", Palette::bad},
    {ResultWindowController::CELLMATE_WINDOW, "CellmateWindow", "cellmate", "card_cellmate", Palette::cold},
    {ResultWindowController::SHOP_WINDOW, "ShopWindow", "shop", "card_shop", Palette::good},
    {ResultWindowController::QUEST_WINDOW, "QuestWindow", "quest_done", "card_quest", Palette::good},
    {ResultWindowController::NEW_YEAR_WINDOW, "NewYearWindow", "new_year", "card_new_year", Palette::accentDark},
    {ResultWindowController::RECORD_WINDOW, "RecordWindow", "new_record", "card_record", Palette::accent},
}};

// The window finds rows and sub-windows by their place in its lists, so the tables keep its order.
template <class Shapes, class Index>
constexpr bool InWindowOrder(const Shapes& shapes, Index index) {
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    if (static_cast<std::size_t>(index(shapes[i])) != i) return false;
  }
  return true;
}
static_assert(InWindowOrder(kRows, [](const RowShape& shape) { return shape.row; }));
static_assert(InWindowOrder(kSubWindows, [](const SubWindowShape& shape) { return shape.window; }));

// The pictures the window puts on its rows as the answer asks, with the colours of the term's change.
struct ResultPictures {
  Color extraTerm = Palette::bad;  // a longer sentence
  Color minusTerm = Palette::good;
};
constexpr ResultPictures kResultPictures{};

void BuildResultRow(ResultWindowController* results, GameObject* rows, const RowShape& shape) {
  const ResultRowLayout& layout = kResultRow;
  GameObject* row = GameObject::Create(shape.name, rows);
  RectTransform::Ensure(row);
  row->AddComponent<LayoutElement>()->preferredHeightValue =
      shape.kind == RowKind::Description ? layout.descriptionHeight : layout.height;
  auto* item = row->AddComponent<ResultItem>();
  GameObject* content = Fill(row, "Content");
  NoRaycast(content->AddComponent<Image>());
  content->GetComponent<Image>()->color = Palette::panelLight;
  if (shape.kind == RowKind::Description) {
    item->value = FillLabel(content, "Value", "", layout.description.fontSize, layout.description.alignment,
                            layout.descriptionMargin, layout.description.color);
  } else {
    Image* icon = Panel(content, "Icon", layout.icon, Color::white());
    icon->sprite = IconSprite(shape.picture, shape.standIn);
    NoRaycast(icon);
    item->icon = icon;
    LabelShape value = layout.value;
    if (shape.kind == RowKind::Extra) value.place.size.x = layout.valueWidthBesideExtra;
    item->value = Label(content, "Value", "", value);
    if (*shape.reading) ReadAs(item->value.get(), shape.reading);
  }
  if (shape.kind == RowKind::Extra) {
    Image* extra = Panel(content, "ExtraImage", layout.extraImage, Color::white());
    NoRaycast(extra);
    extra->gameObject()->SetActive(false);
    item->extraImage = extra;
    item->extraText = Label(content, "ExtraText", "", layout.extraText);
  } else if (shape.kind == RowKind::Skill) {
    auto* picture = row->AddComponent<SkillPicture>();
    picture->value = item->value;
    picture->target = item->icon;
    picture->otherwise = item->icon->sprite;
  } else if (shape.kind == RowKind::SkillUp) {
    Image* badge = Panel(content, "SkillBadge", layout.skillBadge, Color::white());
    NoRaycast(badge);
    badge->gameObject()->SetActive(false);
    auto* picture = row->AddComponent<SkillPicture>();
    picture->value = item->value;
    picture->target = badge;
    picture->badge = true;
  }
  content->SetActive(false);
  // Clone-safe: the window copies item rows, and a copy must fade and switch off itself.
  FadeStates(row, Fades::row, WhenGone::DisactivateRow);
  row->SetActive(false);
  results->items.emplace_back(item);
}

void BuildResultsPage(ResultWindowController* results, GameObject* window) {
  const ResultsPageLayout& layout = kResultsPage;
  Image* page = Panel(window, "ResultsPage", layout.page);
  NoRaycast(page);
  results->result = page->gameObject();
  LocalLabel(page->gameObject(), "Title", "results_title", layout.title);
  GameObject* rows = Node(page->gameObject(), "Rows", layout.rows);
  auto* stack = rows->AddComponent<VerticalLayoutGroup>();
  stack->spacing = layout.rowGap;
  stack->childControlWidth = stack->childControlHeight = true;
  stack->childForceExpandWidth = true;
  stack->childForceExpandHeight = false;
  results->mainResults = rows;
  // The page as tall as its rows, from a readable least.
  rows->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  auto* fit = page->gameObject()->AddComponent<Ostrel::ChildContentFitter>();
  fit->target = RectTransform::Ensure(rows);
  fit->Vertical = Ostrel::FitMode::WithOffsets;
  fit->top = -layout.rows.position.y;
  fit->bottom = layout.bottom;
  fit->minHeight = layout.leastHeight;
  for (const RowShape& shape : kRows) BuildResultRow(results, rows, shape);
}

struct SubWindowParts {
  GameObject* sub = nullptr;
  GameObject* card = nullptr;  // where the quest and the new year add their parts
};

SubWindowParts BuildSubWindowCard(ResultWindowController* results, GameObject* window, const SubWindowShape& shape) {
  const SubWindowLayout& layout = kSubWindow;
  GameObject* sub = WindowRoot(window, shape.name);
  Shade(sub);
  Image* card = Panel(sub, "Card", layout.card, Looks::card);
  GameObject* panel = card->gameObject();
  if (*shape.title) LocalLabel(panel, "Title", shape.title, layout.title);
  // White, so the picture given shows its own colours; each card starts with one of its own.
  Image* icon = Panel(panel, "Icon", layout.icon, Color::white());
  NoRaycast(icon);
  icon->sprite = IconSprite(shape.picture, shape.standIn);
  Text* caption = Label(panel, "Name", "", layout.caption);
  results->subWindowCards.push_back({icon, caption});
  return {sub, panel};
}

// The quest's prize amount and the control that takes it; one prize per quest shown, so the control
// goes when pressed and comes back as the next quest's window comes in.
void AddQuestPrize(ResultWindowController* results, GameObject* sub, GameObject* panel) {
  const SubWindowLayout& layout = kSubWindow;
  results->prizeText = Label(panel, "PrizeAmount", "", layout.prizeAmount);
  LabeledButton prize = LocalButton(panel, ControlName::PRIZE, "ok", layout.cardControl);
  const Ref<GameObject> prizeButton(prize.button->gameObject());
  OnClick(prize.button, [results, prizeButton] {
    if (prizeButton) prizeButton->SetActive(false);
    results->GetPrize();
  });
  Animator* fade = FadeStates(sub, Fades::subWindow, WhenGone::SwitchOff);
  fade->OnStateEnter(AnimatorState::ENABLE, [prizeButton] {
    if (prizeButton) prizeButton->SetActive(true);
  });
}

// The year gone and the year come, and the window's own way on to the next sub-window.
void AddNewYearCalendar(ResultWindowController* results, GameObject* sub, GameObject* panel) {
  const SubWindowLayout& layout = kSubWindow;
  auto* calendar = panel->AddComponent<CalendarParts>();
  calendar->oldYear = Label(panel, "OldYear", "", layout.oldYear);
  calendar->newYear = Label(panel, "NewYear", "", layout.newYear);
  LabeledButton next = LocalButton(panel, ControlName::NEW_YEAR_CONTINUE, "continue", layout.cardControl);
  OnClick(next.button, [results] { results->CheckAndShowSubWindows(); });
  FadeStates(sub, Fades::subWindow, WhenGone::SwitchOff);
}

void BuildSubWindows(ResultWindowController* results, GameObject* window) {
  for (const SubWindowShape& shape : kSubWindows) {
    const SubWindowParts parts = BuildSubWindowCard(results, window, shape);
    if (shape.window == ResultWindowController::QUEST_WINDOW) {
      AddQuestPrize(results, parts.sub, parts.card);
    } else if (shape.window == ResultWindowController::NEW_YEAR_WINDOW) {
      AddNewYearCalendar(results, parts.sub, parts.card);
    } else {
      FadeStates(parts.sub, Fades::subWindow, WhenGone::SwitchOff);
    }
    // The restocked shop's card leads to the shop; the scene binds the control to its window.
    if (shape.window == ResultWindowController::SHOP_WINDOW) {
      LocalButton(parts.card, ControlName::RESULTS_SHOP, "to_shop", kSubWindow.cardControl);
    }
    results->subWindows.emplace_back(parts.sub);
  }
}

void BuildResultsContinue(ResultWindowController* results, GameObject* window) {
  LabeledButton next = LocalButton(window, ControlName::RESULTS_CONTINUE, "continue", Frame::Foot());
  FadeStates(next.button->gameObject(), Fades::button);
  OnClick(next.button, [results] { results->CheckAndShowSubWindows(); });
  next.button->gameObject()->SetActive(false);
  results->continueClick = next.button->gameObject();
}

void SetResultPictures(ResultWindowController* results) {
  const ResultPictures& pictures = kResultPictures;
  results->cmIcons = {IconSprite("rel_negative", Palette::bad), IconSprite("rel_neutral", Palette::textDim),
                      IconSprite("rel_positive", Palette::good)};
  results->moneyIcon = IconSprite("money", Palette::good);
  results->karmaIcon = IconSprite("karma", Palette::cold);
  results->extraTerm = IconSprite("extra_term", pictures.extraTerm);
  results->minusTerm = IconSprite("minus_term", pictures.minusTerm);
  results->halfSkill = IconSprite("half_skill", Palette::accentDark);
  results->wholeSkill = IconSprite("whole_skill", Palette::accent);
  results->extraTermColor = pictures.extraTerm;
  results->minusTermColor = pictures.minusTerm;
}

}  // namespace

ResultWindowController* BuildResultsWindow(GameObject* root) {
  GameObject* window = WindowRoot(root, "ResultsWindow");
  auto* results = window->AddComponent<ResultWindowController>();
  Animator* animator = FadeStates(window, Fades::window);
  animator->AddEndEvent(AnimatorState::DISABLE, [results] { results->Hide(); });
  BuildResultsPage(results, window);
  BuildSubWindows(results, window);
  BuildResultsContinue(results, window);
  SetResultPictures(results);
  return results;
}

}  // namespace gamescene
