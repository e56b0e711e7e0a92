// The localized text and reading widgets, the fixed argument, and the language switcher, on the headless engine.
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/ui/Reading.h"
#include "platform/ui/Text.h"
#include "startup/LanguageSelect.h"
#include "startup/LocalizationReading.h"
#include "startup/LocalizationText.h"
#include "startup/TextArgsInitilizer.h"
#include "tests/startup/LocalizationTestSupport.h"
#include "tests/support/EngineFixture.h"

namespace {

// The server script sits beside the services, so a language switch in these tests goes no further
// than its checks and pulls lists. Each test decides when, and with what, a waiting request is
// answered.
class LocalizationTextTest : public EngineFixture {
 protected:
  ScopedServices services;
  ScriptedPackServer server;

  LocalizationTextTest() {
    server.Install();
    services.app().language = SystemLanguage::English;
    // Only years carries a {0} placeholder. ru_word keeps Cyrillic in the en pack, so the case
    // test can run without switching language.
    services.resources().AddText("Localizations/en",
                                 R"({"title": "Cell block", "years": "{0} years", "ru_word": "ёлка и Щи"})");
    services.resources().AddText("Localizations/ru", R"({"title": "Барак", "years": "{0} лет"})");
  }

  // A text widget with a localized text on it, made inactive so the test can set fields first.
  LocalizationText* Make(const std::string& key) {
    GameObject* object = GameObject::Create("caption");
    object->SetActive(false);
    object->AddComponent<Text>();
    auto* localized = object->AddComponent<LocalizationText>();
    localized->key = key;
    return localized;
  }
  // Dereferences without a check, so it only suits objects from Make, which puts a Text beside the
  // localized text.
  static Text& Widget(LocalizationText* localized) { return *localized->gameObject()->GetComponent<Text>(); }
};

TEST_F(LocalizationTextTest, TranslatesWhenEnabledAndFollowsLanguageSwitchesOnlyWhileEnabled) {
  LocalizationText* caption = Make("title");
  caption->gameObject()->SetActive(true);
  EXPECT_EQ(Widget(caption).text, "Cell block");

  // A switch sends the check first and asks for the pack only after its answer, so the two answers
  // must come in this order. The pulled pack is empty, which means Барак can only be the built-in
  // ru text.
  LocalizationManager::SetLanguage("ru", nullptr);
  server.AnswerCheck("2000-01-01T00:00:00Z");
  server.AnswerPull("{}");
  EXPECT_EQ(Widget(caption).text, "Барак");

  caption->gameObject()->SetActive(false);
  LocalizationManager::SetLanguage("en", nullptr);
  server.AnswerCheck("2000-01-01T00:00:00Z");
  server.AnswerPull("{}");
  EXPECT_EQ(Widget(caption).text, "Барак") << "a disabled text does not listen";
  // The caption is the sole text here, so one listener left on the manager's shared event would
  // mean that disabling did not unsubscribe it.
  EXPECT_FALSE(LocalizationManager::LanguageChange().HasListeners());
  // Enabling has to make up for the switch that was missed while the text was off.
  caption->gameObject()->SetActive(true);
  EXPECT_EQ(Widget(caption).text, "Cell block");
}

TEST_F(LocalizationTextTest, KeysAndArgumentsCanBeChangedFromCode) {
  LocalizationText* caption = Make("title");
  caption->gameObject()->SetActive(true);
  // Sets key and arguments together and translates at once: {0} filled with 3 gives 3 years.
  caption->SetTranslationKey("years", LocalizationArgs{3});
  EXPECT_EQ(Widget(caption).text, "3 years");
  caption->SetData(LocalizationArgs{12});
  EXPECT_EQ(Widget(caption).text, "12 years");
  // Without a second parameter just the key is replaced, so the 12 from SetData still fills {0}.
  caption->SetTranslationKey("years");
  EXPECT_EQ(Widget(caption).text, "12 years") << "the arguments are kept";
  // Dropping the arguments fills {0} with nothing rather than showing the placeholder; the space
  // after it stays, hence the leading blank.
  caption->SetData(std::nullopt);
  EXPECT_EQ(Widget(caption).text, " years");
}

TEST_F(LocalizationTextTest, UpperCaseWinsOverLowerCaseAndHandlesCyrillic) {
  LocalizationText* caption = Make("ru_word");
  caption->ToUpper = true;
  caption->ToLower = true;
  caption->gameObject()->SetActive(true);
  EXPECT_EQ(Widget(caption).text, "ЁЛКА И ЩИ");
  // ToLower is still set from above and takes effect once ToUpper is off. Changing the flag does
  // not redraw the widget, so Translate must be called.
  caption->ToUpper = false;
  caption->Translate();
  EXPECT_EQ(Widget(caption).text, "ёлка и щи");
}

// A text shown again keeps what its last translation gave only while nothing that made it has changed.
TEST_F(LocalizationTextTest, AnEnablingTranslatesAgainWhateverChangedSinceTheLastOne) {
  // Takes the place of the fixture's en pack, so title has to be given again next to the new keys.
  services.resources().AddText("Localizations/en", R"({"title": "Cell block", "price": "{0} roubles",
                                                      "dear": "Dear {firstName}", "plain": "Kitchen"})");
  std::string firstName = "Ivan";
  // Reads firstName by reference, so a case can change the character between two enablings without
  // touching the text component. The 11 is the length of {firstName} with its braces.
  LocalizationManager::replaceKeys() = [&](std::string_view text) {
    std::string out(text);
    if (const size_t at = out.find("{firstName}"); at != std::string::npos) out.replace(at, 11, firstName);
    return out;
  };
  // Each row changes one thing that a translation depends on. A text that reused its last result
  // without checking that input would fail on its row, and what names the row in the failure
  // message.
  struct Case {
    const char* what;
    const char* key;
    std::optional<LocalizationArgs> args;
    std::function<void(LocalizationText*)> change;  // while the text is off
    const char* shown;
  };
  // The culture row keeps key, arguments and language as they are: 2.5 is first written with a
  // point under en-US and must come back as 2,5 under ru-RU.
  const std::vector<Case> cases{
      {"nothing", "title", std::nullopt, [](LocalizationText*) {}, "Cell block"},
      {"the widget written over", "title", std::nullopt, [](LocalizationText* t) { Widget(t).text = "typed"; },
       "Cell block"},
      {"the key", "title", std::nullopt, [](LocalizationText* t) { t->key = "plain"; }, "Kitchen"},
      {"the arguments", "price", LocalizationArgs{std::string("ten")},
       [](LocalizationText* t) { t->args = LocalizationArgs{std::string("five")}; }, "five roubles"},
      {"the case", "title", std::nullopt, [](LocalizationText* t) { t->ToUpper = true; }, "CELL BLOCK"},
      {"the culture of a number", "price", LocalizationArgs{2.5},
       [this](LocalizationText*) { services.app().culture = "ru-RU"; }, "2,5 roubles"},
      {"the character a key names", "dear", std::nullopt, [&](LocalizationText*) { firstName = "Oleg"; }, "Dear Oleg"},
      {"the translations dropped", "title", std::nullopt,
       [](LocalizationText*) {
         // Both calls happen while the text is off, so the enabling that follows must find the ru
         // pack by itself.
         LocalizationManager::ForgetTranslations();
         LocalizationManager::Language("ru");
       },
       "Барак"},
  };
  for (const Case& c : cases) {
    // Undoes what earlier rows leave behind, such as the ru-RU culture or the name Oleg, so that
    // no row depends on its place in the list.
    services.app().culture = "en-US";
    firstName = "Ivan";
    LocalizationManager::Language("en");
    LocalizationManager::ForgetTranslations();
    LocalizationText* caption = Make(c.key);
    caption->args = c.args;
    // The first enabling gives the text a result it could reuse; only the second one, after the
    // change, is judged.
    caption->gameObject()->SetActive(true);
    caption->gameObject()->SetActive(false);
    c.change(caption);
    caption->gameObject()->SetActive(true);
    EXPECT_EQ(Widget(caption).text, c.shown) << c.what;
  }
}

TEST_F(LocalizationTextTest, AReadingShownAgainIsTranslatedAgainWhenItOrTheTranslationsChanged) {
  GameObject* object = GameObject::Create("counter");
  object->SetActive(false);
  auto* reading = object->AddComponent<Reading>();
  auto* localized = object->AddComponent<LocalizationReading>();
  localized->key = "years";
  object->SetActive(true);
  // The pattern reaches the reading with {0} still in it, unlike a localized text, which fills the
  // placeholder itself.
  EXPECT_EQ(reading->format, "{0} years");
  object->SetActive(false);
  reading->format = "spoken over";
  object->SetActive(true);
  EXPECT_EQ(reading->format, "{0} years") << "a reading written over is translated again";
  object->SetActive(false);
  LocalizationManager::ForgetTranslations();
  LocalizationManager::Language("ru");
  object->SetActive(true);
  EXPECT_EQ(reading->format, "{0} лет") << "the translations were dropped";
  object->SetActive(false);
  // With asWords set the translation goes to words instead of format, so the key is changed to one
  // without a placeholder.
  localized->asWords = true;
  localized->key = "title";
  object->SetActive(true);
  EXPECT_EQ(reading->words, "Барак");
}

TEST(CaseMapping, CoversTheAlphabetsOfThePacks) {
  // Under tr-TR the letters pair as i with İ and ı with I, while elsewhere i pairs with I. The ß
  // row expects ß to stay as it is among capitals, so no letter grows into two.
  const struct {
    const char* text;
    const char* culture;
    const char* upper;
    const char* lower;
  } cases[] = {
      {"Вор в законе", "ru-RU", "ВОР В ЗАКОНЕ", "вор в законе"},
      {"Ёжик, їжак, ґанок, ўсё", "uk-UA", "ЁЖИК, ЇЖАК, ҐАНОК, ЎСЁ", "ёжик, їжак, ґанок, ўсё"},
      {"Shot caller 600", "en-US", "SHOT CALLER 600", "shot caller 600"},
      {"Ça déjà vu", "fr-FR", "ÇA DÉJÀ VU", "ça déjà vu"},
      {"straße ÿ", "de-DE", "STRAßE Ÿ", "straße ÿ"},
      {"İstanbul ılık", "tr-TR", "İSTANBUL ILIK", "istanbul ılık"},
      {"içerde", "tr-TR", "İÇERDE", "içerde"},
      {"Ωμέγα", "", "ΩΜΈΓΑ", "ωμέγα"},
      {"łódź", "pl-PL", "ŁÓDŹ", "łódź"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LocalizationText::UpperCase(c.text, c.culture), c.upper) << c.text;
    // Starts from the expected capitals, not from text, so a row checks the way back as well: ILIK
    // must give ılık under tr-TR.
    EXPECT_EQ(LocalizationText::LowerCase(c.upper, c.culture), c.lower) << c.text;
  }
  // Outside Turkish the dotless i is an ordinary I.
  EXPECT_EQ(LocalizationText::UpperCase("in", "en-US"), "IN");
  EXPECT_EQ(LocalizationText::LowerCase("IN", "en-US"), "in");
  // Broken UTF-8 passes through unchanged around the letters that can be mapped.
  EXPECT_EQ(LocalizationText::UpperCase("a\xff\xd0", "ru-RU"), "A\xff\xd0");
}

TEST_F(LocalizationTextTest, TextArgsInitilizerGivesOneArgumentOfItsType) {
  const struct {
    ArgType type;
    const char* expected;
  } cases[] = {
      {ArgType::Int, "7 years"},
      {ArgType::String, "many years"},
      {ArgType::Float, "2.5 years"},
      {static_cast<ArgType>(9), "{0} years"},
  };
  for (const auto& c : cases) {
    LocalizationText* caption = Make("years");
    caption->args = LocalizationArgs{std::string("{0}")};
    // Added while the caption is still inactive, so the type and values below are in place before
    // the enabling that uses them.
    auto* initializer = caption->gameObject()->AddComponent<TextArgsInitilizer>();
    initializer->argType = c.type;
    // All three values are set whatever the type, so picking the wrong one shows up as a wrong
    // text.
    initializer->intArg = 7;
    initializer->stringArg = "many";
    initializer->floatArg = 2.5f;
    caption->gameObject()->SetActive(true);
    // An unknown type leaves the text's own argument in place.
    if (c.type == static_cast<ArgType>(9)) {
      EXPECT_EQ(Widget(caption).text, " years");
    } else {
      EXPECT_EQ(Widget(caption).text, c.expected);
    }
  }
}

// Adds a switcher to the packs and scripted server of the base fixture. The list puts ru first, so
// English, the system language here, is at index 1.
class LanguageSelectTest : public LocalizationTextTest {
 protected:
  LanguageSelect* select = nullptr;
  Text* name = nullptr;
  GameObject* block = nullptr;

  LanguageSelectTest() {
    GameObject* object = GameObject::Create("switcher");
    // Stays inactive until a test enables it, so the stored language and the list can still be
    // changed before the switcher reads them.
    object->SetActive(false);
    name = GameObject::Create("name", object)->AddComponent<Text>();
    block = GameObject::Create("block", object);
    // Starts off, so a block found on later was turned on by a switch.
    block->SetActive(false);
    select = object->AddComponent<LanguageSelect>();
    select->languages = {"ru", "en"};
    select->lang = name;
    select->inputBlock = block;
  }
  // Needs a switch in progress, since AnswerCheck asserts that a check is open. Afterwards input
  // must be free again.
  void FinishSwitch() {
    server.AnswerCheck("2000-01-01T00:00:00Z");
    // A language whose pack was pulled before is up to date the second time.
    if (!server.pulls.empty()) server.AnswerPull("{}");
    EXPECT_FALSE(block->activeSelf());
  }
};

TEST_F(LanguageSelectTest, ShowsTheCurrentLanguageWhenEnabled) {
  select->gameObject()->SetActive(true);
  EXPECT_EQ(select->index, 1);
  EXPECT_EQ(name->text, "English");
}

TEST_F(LanguageSelectTest, PrevWrapsAroundBothEnds) {
  // The stored language wins over the English system language, which puts the switcher at index 0.
  services.prefs().SetString("language", "ru");
  select->gameObject()->SetActive(true);
  EXPECT_EQ(select->index, 0);
  const char* expected[] = {"en", "ru", "en"};
  for (const char* code : expected) {
    // From index 0 the first step back wraps to 1, the second returns to 0 and the third wraps
    // again.
    select->Prev();
    EXPECT_EQ(LocalizationManager::Language(), code);
    EXPECT_EQ(select->languages.at(static_cast<size_t>(select->index)), code);
    FinishSwitch();
  }
  // Next covers the other end: from index 1, the last, it goes to 0.
  select->Next();
  EXPECT_EQ(LocalizationManager::Language(), "ru");
  EXPECT_EQ(name->text, "Русский");
}

TEST_F(LanguageSelectTest, InputIsBlockedUntilThePackIsReady) {
  select->gameObject()->SetActive(true);
  select->Next();
  EXPECT_EQ(name->text, "Русский") << "the name changes at once";
  EXPECT_TRUE(block->activeSelf());
  // The answered check leads to a pull, so the block has to last through both steps and go only
  // with the second answer.
  server.AnswerCheck("2030-01-01T00:00:00Z");
  EXPECT_TRUE(block->activeSelf()) << "still loading the pack";
  server.AnswerPull(R"({"x": "y"})");
  EXPECT_FALSE(block->activeSelf());
}

TEST_F(LanguageSelectTest, AnEmptyListDoesNothing) {
  select->languages.clear();
  select->gameObject()->SetActive(true);
  select->Next();
  select->Prev();
  // With no entries there is no index to move to, so neither button may start a switch; an open
  // check would show that one did.
  EXPECT_TRUE(server.checks.empty());
  EXPECT_FALSE(block->activeSelf());
}

}  // namespace
