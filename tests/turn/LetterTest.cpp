// The letter home: the two latest pieces, the letter made from the phrases, the pieces and the typed
// name, the share quest's reward paid once, and the picture handed to the share sheet.
#include <gtest/gtest.h>

#include <set>

#include "platform/anim/Animator.h"
#include "platform/graphics/IOffscreenRenderer.h"
#include "platform/services/FakeAppInfo.h"
#include "platform/services/MemoryFiles.h"
#include "platform/services/MemoryResources.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "presentation/OneItem.h"
#include "save/SaveManager.h"
#include "startup/LocalizationManager.h"
#include "tests/story/ClientFixture.h"
#include "turn/LetterController.h"
#include "turn/LetterRenderController.h"

namespace {

// Checks how the letter screen turns phrase lists, stored story pieces, the run's state and a
// typed name into one text, and what sharing that letter brings. The fixture writes the
// localization pack, the phrase lists and the state before it switches the screen on; a test then
// calls the controller directly and reads the widgets. The pieces and the save are statics that
// outlive a screen, so they are reset for a new test. The derived fixture adds the object that
// draws the picture and follows it through the file store to the share sheet.
class LetterTest : public ClientFixture {
 protected:
  GameObject* screen = nullptr;
  LetterController* letter = nullptr;
  int hidden = 0;

  LetterTest() {
    LetterController::lastEvents().reset();
    // An empty save has to exist, since adding a piece and paying a reward both write into it.
    SaveManager::data() = SaveData{};
    services.app().language = SystemLanguage::English;
    services.resources().AddText("Localizations/en", R"({
      "open": "Dear Name,\n\n", "middle": "I have {money} roubles.\n\n", "close": "Yours.",
      "twice": "Name, oh Name, my name is not Names.\n\n",
      "p1": "The first story.", "p2": "The second story.", "p3": "The third story.",
      "ivan": "Ivan", "sidorov": "Sidorov", "2b74ad59-191e-472d-b6b1-b9bccd533960": "Share a letter", "share_text": "I wrote home.",
      "letter_saved": "Saved as {0}", "letter_not_saved": "Not saved"
    })");
    // One key in each list leaves the random draw a single outcome, so the tests can compare whole
    // letters.
    Phrases({"open"}, {"middle"}, {"close"});
    // The first number is the money and the second the karma; the reward tests count from them, 10
    // + 20 = 30 karma and 100 + 50 = 150 money.
    State state = AliveState(100, 10);
    state.firstNameCode = "ivan";
    state.lastNameCode = "sidorov";
    state.term = 24;
    DataManager::state() = state;
    Build();
  }
  ~LetterTest() override { LetterController::lastEvents().reset(); }

  // Writes the three lists of phrase keys as JSON. The keys go in unescaped, so they must hold no
  // quotes or backslashes. As the lists hold keys and not texts, a file under RU still gives an
  // English letter here: the words come from the en pack.
  void Phrases(std::vector<std::string> first, std::vector<std::string> second, std::vector<std::string> last) {
    const auto list = [](const std::vector<std::string>& keys) {
      std::string out = "[";
      // The opening bracket alone makes a size of 1, so only the keys after the first get a comma:
      // open and middle become ["open","middle"].
      for (const auto& key : keys) out += (out.size() > 1 ? ",\"" : "\"") + key + "\"";
      return out + "]";
    };
    services.resources().AddText(
        "RU/letter", "{\"first\":" + list(first) + ",\"second\":" + list(second) + ",\"last\":" + list(last) + "}");
  }

  void Build() {
    screen = GameObject::Create("Letter");
    // The screen is off until the last line of Build, so whatever runs when it comes on finds its
    // widgets in place.
    screen->SetActive(false);
    letter = screen->AddComponent<LetterController>();
    letter->text = GameObject::Create("Text", screen)->AddComponent<::Text>();
    letter->text->gameObject()->AddComponent<ContentSizeFitter>();
    letter->nameText = GameObject::Create("Signature", screen)->AddComponent<::Text>();
    letter->renderText = GameObject::Create("Render", screen)->AddComponent<::Text>();
    GameObject* field = GameObject::Create("Name", screen);
    field->AddComponent<::Text>();
    letter->nameInput = field->AddComponent<InputField>();
    letter->nameInput->textComponent = field->GetComponent<::Text>();
    auto* anim = screen->AddComponent<Animator>();
    anim->AddState(LetterController::IDLE_STATE, 0, true);
    anim->AddState(LetterController::INIT_STATE, 0, true);
    letter->anim = anim;
    letter->continueClick = GameObject::Create("Share", screen);
    letter->continueClick->SetActive(false);
    GameObject* card = GameObject::Create("Reward", screen);
    letter->achievement = card->AddComponent<OneItem>();
    letter->achievement->Name = GameObject::Create("Quest", card)->AddComponent<::Text>();
    letter->achievement->Icon = GameObject::Create("Icon", card)->AddComponent<Image>();
    letter->achievement->Price = GameObject::Create("Price", card);
    GameObject::Create("PriceText", letter->achievement->Price.get())->AddComponent<::Text>();
    letter->moneyIcon = Sprite::Create(nullptr, "money");
    letter->karmaIcon = Sprite::Create(nullptr, "karma");
    letter->onHide.Add([this] { ++hidden; });
    screen->SetActive(true);
  }

  static void Pieces(std::initializer_list<const char*> pieces) {
    for (const char* piece : pieces) LetterController::AddLetterPiece("", piece);
  }

  static Quest ShareQuest(std::string prizeType = "karma", std::int32_t prize = 20) {
    Quest quest;
    quest.id = 10;
    quest.nameCode = LetterController::SHARE_QUEST;
    quest.prizeType = std::move(prizeType);
    quest.prize = prize;
    return quest;
  }
};

TEST_F(LetterTest, ANewPiecePushesTheOlderOnesOut) {
  // Newest first and at most two: p1 gives [p1], p2 gives [p2, p1], p3 gives [p3, p2] and p1 is
  // lost.
  Pieces({"p1", "p2", "p3"});
  const List<LetterData>& pieces = LetterController::lastEvents();
  ASSERT_TRUE(pieces);
  ASSERT_EQ(pieces->size(), 2u);
  EXPECT_EQ((*pieces)[0].descriptionCode, "p3");
  EXPECT_EQ((*pieces)[1].descriptionCode, "p2");
  ASSERT_TRUE(SaveManager::data()->letterData);
  EXPECT_EQ((*SaveManager::data()->letterData)[0].descriptionCode, "p3") << "the pieces go into the save";
}

// A name of one character or less, blanks around it not counted, makes nothing.
TEST_F(LetterTest, OnlyANameOfTwoCharactersOrMoreMakesALetter) {
  struct Case {
    const char* typed;
    const char* shown;  // the addressee in the letter; none when nothing is made
  };
  // The length counts characters, not bytes: the single Cyrillic letter takes two bytes in UTF-8
  // and must still be refused. Blanks go before the count, so an A typed with four blanks is
  // refused too, and Bo loses its blanks in the letter.
  for (const Case c : {Case{"  A  ", nullptr}, Case{"", nullptr}, Case{"Я", nullptr}, Case{"Al", "Al"},
                       Case{"  Bo  ", "Bo"}, Case{"Юля", "Юля"}}) {
    SCOPED_TRACE(c.typed);
    // An accepted name leaves its text, its share control and its animator state behind, so all
    // three are put back before the next case.
    letter->ResetToInit();
    letter->renderText->text.clear();
    letter->continueClick->SetActive(false);
    letter->CreateLetter(c.typed);
    if (!c.shown) {
      EXPECT_EQ(letter->renderText->text, "");
      EXPECT_FALSE(letter->continueClick->activeSelf());
      EXPECT_EQ(letter->anim->currentStateName(), LetterController::IDLE_STATE);
      continue;
    }
    EXPECT_EQ(letter->renderText->text.rfind(std::string("Dear ") + c.shown + ",", 0), 0u) << letter->renderText->text;
    EXPECT_TRUE(letter->continueClick->activeSelf());
    EXPECT_EQ(letter->anim->currentStateName(), LetterController::INIT_STATE);
    EXPECT_EQ(letter->nameText->text, "Ivan Sidorov");
  }
}

TEST_F(LetterTest, TheLetterHoldsTheMiddlePartFromTheThirdStepAndThePiecesOldestFirst) {
  struct Case {
    std::int32_t step;
    std::vector<const char*> pieces;
    const char* letter;
  };
  // Step 2 leaves the middle part out and step 3 brings it in. Pieces are stored newest first but
  // written oldest first: after p1, p2 and p3 the store is [p3, p2], and the letter tells the
  // second story, then the third.
  const Case cases[] = {
      {2, {}, "Dear Al,\n\nYours."},  // no piece yet: the letter goes without
      {3, {}, "Dear Al,\n\nI have 100 roubles.\n\nYours."},
      {2, {"p1"}, "Dear Al,\n\nThe first story.\n\nYours."},
      {3, {"p1", "p2", "p3"}, "Dear Al,\n\nI have 100 roubles.\n\nThe second story.\n\nThe third story.\n\nYours."},
  };
  services.resources().AddText("Localizations/en", R"({
    "open": "Dear Name,\n\n", "middle": "I have {money} roubles.\n\n", "close": "Yours.",
    "p1": "The first story.", "p2": "The second story.", "p3": "The third story.", "ivan": "Ivan", "sidorov": "Sidorov"
  })");
  // The pack read earlier may still be in the cache, and the new text would then not be seen.
  LocalizationManager::cache().clear();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    LetterController::lastEvents().reset();
    for (const char* piece : c.pieces) LetterController::AddLetterPiece("", piece);
    DataManager::state().step = c.step;
    letter->CreateLetter("Al");
    EXPECT_EQ(letter->renderText->text, c.letter);
    EXPECT_EQ(letter->text->text, std::string(c.letter) + "\n\n") << "the screen's letter ends in two breaks";
  }
}

TEST_F(LetterTest, EveryWholeWordNameIsTheAddresseeAndOtherSpellingsStay) {
  Phrases({"twice"}, {"middle"}, {"close"});
  DataManager::state().step = 0;
  letter->CreateLetter("Bo");
  EXPECT_EQ(letter->renderText->text, "Bo, oh Bo, my name is not Names.\n\nYours.");
  // An underscore counts as part of a word, so Name_x stays as it is, like xName.
  EXPECT_EQ(LetterController::ReplaceWord("Name_x xName Name", "Name", "Al"), "Name_x xName Al");
}

TEST_F(LetterTest, ThePhrasesAreDrawnFromTheRunsGenerator) {
  // Ten keys, o0 to o9, each with a text that carries its own number, so that different draws give
  // different letters.
  std::vector<std::string> keys;
  std::string pack = "{";
  for (int i = 0; i < 10; ++i) {
    keys.push_back("o" + std::to_string(i));
    pack += (i ? ",\"" : "\"") + keys.back() + "\":\"Opening " + std::to_string(i) + " Name.\"";
  }
  services.resources().AddText("Localizations/en", pack + "}");
  LocalizationManager::cache().clear();
  Phrases(keys, keys, keys);
  const auto letters = [this] {
    std::vector<std::string> made;
    for (int i = 0; i < 10; ++i) {
      letter->CreateLetter("Al");
      made.push_back(letter->renderText->text);
    }
    return made;
  };
  // The generator is seeded again before the second round; without that it would go on from where
  // the first ten letters left it.
  Run::Current().Random().seed(5);
  const std::vector<std::string> first = letters();
  Run::Current().Random().seed(5);
  EXPECT_EQ(letters(), first) << "a seed replays the same letters";
  EXPECT_GT(std::set<std::string>(first.begin(), first.end()).size(), 5u);
}

TEST_F(LetterTest, TheNameFieldIsFocusedAfterTheScreenHasSettled) {
  RunFor(0.5);
  EXPECT_FALSE(letter->nameInput->isFocused());
  RunFor(0.2);
  EXPECT_TRUE(letter->nameInput->isFocused());
  EXPECT_TRUE(log->Contains(LogLevel::Info, "InputField is focused true"));
}

TEST_F(LetterTest, TheLetterIsTypedOutWhole) {
  // The screen fitted its letter to the empty text when it came up.
  auto* fitter = letter->text->GetComponent<ContentSizeFitter>();
  fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  RectTransform* area = RectTransform::Ensure(letter->text->gameObject());
  area->sizeDelta = {300, 0};
  // Axis 1 is the vertical one: this fits the area to the text as it is now, so its height is too
  // small for the letter made below.
  fitter->SetLayoutAlong(1);
  DataManager::state().step = 0;
  letter->CreateLetter("Al");
  const std::string whole = letter->text->text;
  const float wholeHeight = letter->text->preferredHeight();
  letter->StartCoroutine(letter->TypeText());
  Frames(2);
  EXPECT_LT(letter->text->text.size(), whole.size());
  EXPECT_FALSE(fitter->enabled()) << "no fitting while typing";
  // With the fitter off the area does not grow by itself, so it has to be given the full height
  // before the first characters appear.
  EXPECT_GE(area->size().y, wholeHeight) << "the lines typed so far have no room to show in";
  RunFor(3);
  EXPECT_EQ(letter->text->text, whole);
  EXPECT_TRUE(letter->text->GetComponent<ContentSizeFitter>()->enabled());
}

TEST_F(LetterTest, HidingPaysTheShareRewardOnceAndOnlyAfterSharing) {
  DataManager::state().quests = std::vector<Quest>{ShareQuest("karma", 20)};
  // The cache gets the quest as well, so that the payment has a copy to mark as completed there.
  DataManager::Cache().State(DataManager::state());

  letter->Hide();
  EXPECT_EQ(hidden, 1) << "no share: the screen closes at once";
  EXPECT_EQ(DataManager::Karma(), 10);

  letter->Shared();
  // This Hide pays and shows the card but does not report hiding; HideAchievement does that,
  // between 0.4 and 0.6 s after its call.
  letter->Hide();
  EXPECT_EQ(hidden, 1) << "the reward card stays up instead";
  EXPECT_TRUE(letter->achievement->gameObject()->activeSelf());
  EXPECT_EQ(letter->achievement->Name->text, "Share a letter");
  EXPECT_EQ(letter->achievement->PriceText()->text, "20");
  EXPECT_EQ(letter->achievement->Icon->sprite, letter->karmaIcon);
  EXPECT_EQ(DataManager::Karma(), 30);
  EXPECT_TRUE((*DataManager::state().quests)[0].isComplited);
  const State cached = DataManager::Cache().State();
  EXPECT_EQ(cached.karma, 30);
  EXPECT_TRUE((*cached.quests)[0].isComplited) << "the next story request must not bring the quest back open";
  EXPECT_EQ(SaveManager::data()->state->karma, 30) << "saved at once";

  letter->HideAchievement();
  RunFor(0.4);
  EXPECT_EQ(hidden, 1);
  RunFor(0.2);
  EXPECT_EQ(hidden, 2);
  EXPECT_FALSE(letter->achievement->gameObject()->activeSelf());

  letter->Shared();
  // The completed mark from the first payment stops a second one, so the screen closes at once
  // again and the karma stays 30.
  letter->Hide();
  EXPECT_EQ(hidden, 3) << "a second share in the game pays nothing";
  EXPECT_EQ(DataManager::Karma(), 30);
}

TEST_F(LetterTest, AMoneyPrizeGoesToTheMoney) {
  DataManager::state().quests = std::vector<Quest>{ShareQuest("money", 50)};
  letter->Shared();
  letter->Hide();
  EXPECT_EQ(DataManager::Money(), 150);
  EXPECT_EQ(letter->achievement->Icon->sprite, letter->moneyIcon);
}

// Adds the object the picture is taken of, with its own camera, signature and notice. The store
// host comes from the settings, so the link in the shared text is built from the value set here.
class LetterShareTest : public LetterTest {
 protected:
  LetterRenderController* render = nullptr;

  LetterShareTest() {
    services.settings().Set("store.host", std::string("https://store.test"));
    GameObject* picture = GameObject::Create("LetterPicture");
    auto* camera = picture->AddComponent<Camera>();
    camera->isMainCamera = false;
    render = picture->AddComponent<LetterRenderController>();
    render->cam = camera;
    render->name = GameObject::Create("Signature", picture)->AddComponent<::Text>();
    render->notice = GameObject::Create("Notice", picture)->AddComponent<::Text>();
  }
};

TEST_F(LetterShareTest, SharingWritesThePictureAndHandsItWithTheStoreLinkToTheShareSheet) {
  // The fake hands these bytes back as the picture; four are enough, as the test only compares
  // what was drawn with what was written.
  services.pictures().picture = std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'};
  render->Screenshot();
  ASSERT_EQ(services.pictures().requests.size(), 1u);
  EXPECT_EQ(services.pictures().requests[0].root, "LetterPicture");
  EXPECT_EQ(render->name->text, "Ivan Sidorov");
  EXPECT_EQ(services.files().ReadAllBytes("/memory/cache/letter.png"), services.pictures().picture);
  ASSERT_EQ(services.app().shares.size(), 1u);
  EXPECT_EQ(services.app().shares[0].text,
            "I wrote home.\nhttps://store.test/store/apps/details?id=com.Kelvragames.Morvane");
  EXPECT_EQ(services.app().shares[0].imagePath, "/memory/cache/letter.png");
  EXPECT_EQ(render->notice->text, "Saved as /memory/cache/letter.png");
}

TEST_F(LetterShareTest, WithoutAPictureTheTextIsSharedAlone) {
  // No picture is set, so the drawing yields nothing: no file is written, the share gets an empty
  // path and the notice tells of it.
  render->Screenshot();
  ASSERT_EQ(services.app().shares.size(), 1u);
  EXPECT_EQ(services.app().shares[0].imagePath, "");
  EXPECT_FALSE(services.files().Exists("/memory/cache/letter.png"));
  EXPECT_EQ(render->notice->text, "Not saved");
}

}  // namespace
