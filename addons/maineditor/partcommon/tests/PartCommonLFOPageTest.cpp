// The common LFO page on the real editor core and window: what it shows and
// hides by voice type, step count, destinations and sync, how it feeds the LFO
// graph, re-reads the destinations when an insertion effect type changes,
// lights the graph handles and rewrites the user steps from the templates.
#include "PartCommonGeneralTestSupport.h"

#include "addons/maineditor/shell/tests/CaptionStateCheck.h"

#include "addons/maineditor/partcommon/PartCommonLFO.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/SimpleNotifier.h"

#include <gtest/gtest.h>

#include <QEvent>

using namespace partcommon_test;

namespace {

// Each test gets a fresh page for part 3, but the editor core and the window are shared by the
// suite. Values written to the model therefore outlive the page, which is why many tests write
// them back at the end. Most tests write through a page control's address with writeBound() and
// then look at what the page shows.
class PartCommonLFOPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }

    void SetUp() override {
        page_test::setMode(0);
        page = makeLfoPage(kPart, false);
    }
    void TearDown() override {
        // The page has the window as parent, but the unique_ptr deletes it first. Qt then takes it
        // out of the window's children, so it is not deleted twice.
        page.reset();
        settle();
    }

    static maineditor_test::EditorCore& editor() { return *shared().editor; }

    // The page gets the model, then the part, then the voice type, and is returned only after
    // settle(), so a test starts with the rules for that part already applied.
    static std::unique_ptr<PartCommonLFO> makeLfoPage(int part, bool drum) {
        auto made = std::make_unique<PartCommonLFO>(shared().window.get());
        made->setMemAPI(shared().editor->core);
        made->setPart(part);
        made->setVoiceTypeFlag(drum);
        settle();
        return made;
    }
    // The event goes straight to the widget and is handled before the call returns, so no real
    // mouse pointer is involved.
    static void enter(QWidget* widget, bool in) {
        QEvent event(in ? QEvent::Enter : QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }
    // The values of the 16 steps in the model, at the page's part.
    QList<int> modelSteps() const {
        // Reads the core at each notifier's own address and not the sliders, so a test can tell a
        // changed display from a changed model.
        QList<int> values;
        for (CSimpleNotifier_tollan* step : page->userLfo->notifiers())
            values << editor().read(step->block, step->parameter, step->channel);
        return values;
    }
    // The limit is asked for the first step and used for all sixteen.
    int stepMaximum() const {
        const CSimpleNotifier_tollan* step = page->userLfo->notifiers().at(0);
        return editor().core->MAPI_getIndParamMax(step->block, step->parameter, step->channel, nullptr);
    }
    int stepMinimum() const {
        const CSimpleNotifier_tollan* step = page->userLfo->notifiers().at(0);
        return editor().core->MAPI_getIndParamMin(step->block, step->parameter, step->channel, nullptr);
    }
    int shownStepTexts() const {
        int shown = 0;
        // isHidden() tells whether the text itself was hidden. isVisible() would also be false
        // whenever a parent is not shown, and would hide the effect of the step rules.
        for (CTextSlider_tollan* text : page->stepTexts)
            shown += text->isHidden() ? 0 : 1;
        return shown;
    }
    // Finds the page's own notifier by its address: '1' looks for
    // FE01kVoiceInsertionBlockParam16/kTypeIndex. Only direct children of the page are searched.
    // The result is null if none matches, so callers assert it before use.
    CSimpleNotifier_tollan* insertionType(char instance) const {
        for (CSimpleNotifier_tollan* notifier :
             page->findChildren<CSimpleNotifier_tollan*>(Qt::FindDirectChildrenOnly))
            if (notifier->namedAddress() ==
                QStringLiteral("FE0%1kVoiceInsertionBlockParam16/kTypeIndex").arg(QLatin1Char(instance)))
                return notifier;
        return nullptr;
    }

    static constexpr int kPart = 3;
    std::unique_ptr<PartCommonLFO> page;
};

} // namespace

TEST_F(PartCommonLFOPageTest, ADrumVoiceEmptiesThePageAndANormalVoiceBringsItBackWithThePartsRules) {
    // Both values leave a mark to look for later: step count 0 shows two texts, and destination 40
    // opens the second box's element row.
    writeBound(page->lfoTotalStep, 0);
    writeBound(page->lfoBox2Destination, 40);
    page->setVoiceTypeFlag(true);
    EXPECT_TRUE(page->partCommonLFODrum->isHidden());
    // The rules of the part hold while the frame is hidden and when it comes back.
    page->setVoiceTypeFlag(false);
    // Only the content frame was hidden, so the widgets inside must come back with their own
    // hidden states unchanged.
    EXPECT_FALSE(page->partCommonLFODrum->isHidden());
    EXPECT_EQ(shownStepTexts(), 2);
    EXPECT_FALSE(page->frameLFO2ElementSwMod->isHidden());
    EXPECT_FALSE(page->lfoGraph->isHidden());
    writeBound(page->lfoBox2Destination, 0);
}

TEST_F(PartCommonLFOPageTest, TheStepCountShowsThatManyStepTexts) {
    struct Case {
        int value;
        int shown;
    };
    // The model's step counts.
    for (const Case& c : {Case{0, 2}, Case{1, 3}, Case{2, 4}, Case{3, 6}, Case{4, 8}, Case{5, 12}}) {
        SCOPED_TRACE(c.value);
        writeBound(page->lfoTotalStep, c.value);
        ASSERT_EQ(page->lfoTotalStep->value(), c.value);
        EXPECT_EQ(shownStepTexts(), c.shown);
        // The count alone would accept any two texts. This checks that the shown ones are the
        // first: value 3 shows indexes 0 to 5 and hides 6 to 15.
        for (int i = 0; i < PartCommonLFO::kStepCount; ++i)
            EXPECT_EQ(page->stepTexts.at(i)->isHidden(), i >= c.shown) << i;
    }
    // A value no model gives falls to all sixteen: an unbound page takes it. (The
    // pop-up keeps its value at 0 or above, so a negative one never reaches the rules.)
    PartCommonLFO unbound(shared().window.get());
    // No model sets the range on this page, so it is widened by hand to let the pop-up take 6.
    unbound.lfoTotalStep->setRange(-1, 6);
    // 6 comes first and last, so sixteen texts are reached once from the fresh page and once from
    // twelve.
    for (const Case& c : {Case{6, 16}, Case{0, 2}, Case{5, 12}, Case{6, 16}}) {
        SCOPED_TRACE(c.value);
        unbound.lfoTotalStep->setValue(c.value);
        ASSERT_EQ(unbound.lfoTotalStep->value(), c.value) << unbound.lfoTotalStep->minimum();
        // Counted here because shownStepTexts() looks at the fixture's page, not at this one.
        int shown = 0;
        for (CTextSlider_tollan* text : unbound.stepTexts)
            shown += text->isHidden() ? 0 : 1;
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(PartCommonLFOPageTest, EachDestinationShowsItsElementRowOnlyForElementDestinations) {
    CVPopup_tollan* const destinations[3] = {page->lfoBox1Destination, page->lfoBox2Destination,
                                             page->lfoBox3Destination};
    QFrame* const rows[3] = {page->frameLFO1ElementSwMod, page->frameLFO2ElementSwMod,
                             page->frameLFO3ElementSwMod};
    // All three start from a common destination, so that a row can only open through the write
    // under test.
    for (CVPopup_tollan* destination : destinations)
        writeBound(destination, 0);
    for (int set = 0; set < 3; ++set) {
        SCOPED_TRACE(set + 1);
        writeBound(destinations[set], 32);
        ASSERT_EQ(destinations[set]->value(), 32);
        // All three rows are checked each time, so a destination wired to another box's row fails.
        for (int other = 0; other < 3; ++other)
            EXPECT_EQ(rows[other]->isHidden(), other != set) << other;
        // 31 and 32 are the two sides of the border: the highest value without an element row and
        // the lowest with one.
        writeBound(destinations[set], 31);
        for (int other = 0; other < 3; ++other)
            EXPECT_TRUE(rows[other]->isHidden()) << other;
    }
    for (CVPopup_tollan* destination : destinations)
        writeBound(destination, 0);
}

TEST_F(PartCommonLFOPageTest, TempoSyncSwapsTheSpeedControlsAndGivesTheGraphItsPeriod) {
    writeBound(page->lfoSync, 0);
    // The two speeds give different periods, 37 against 4, so the graph's interval tells which of
    // them it uses.
    writeBound(page->lfoSpeed, 37);
    writeBound(page->tempoSpeed, 12);
    EXPECT_TRUE(page->tempoSpeed->isHidden());
    for (QWidget* speed :
         {static_cast<QWidget*>(page->lfoSpeed), static_cast<QWidget*>(page->textLFOSpeed),
          static_cast<QWidget*>(page->randomSpeed), static_cast<QWidget*>(page->textRandomSpeed)})
        EXPECT_FALSE(speed->isHidden()) << speed->objectName().toStdString();
    EXPECT_FLOAT_EQ(page->lfoGraph->interval(), 37.0f);

    writeBound(page->lfoSync, 1);
    ASSERT_TRUE(page->lfoSync->isChecked());
    EXPECT_FALSE(page->tempoSpeed->isHidden());
    for (QWidget* speed :
         {static_cast<QWidget*>(page->lfoSpeed), static_cast<QWidget*>(page->textLFOSpeed),
          static_cast<QWidget*>(page->randomSpeed), static_cast<QWidget*>(page->textRandomSpeed)})
        EXPECT_TRUE(speed->isHidden()) << speed->objectName().toStdString();
    // The tempo speed, then the period it gives: 32 / (12 - 4).
    EXPECT_EQ(page->lfoGraph->tempoSpeed(), 12);
    EXPECT_FLOAT_EQ(page->lfoGraph->interval(), 4.0f);

    // Back off: the free speed's period again.
    writeBound(page->lfoSync, 0);
    ASSERT_FALSE(page->lfoSync->isChecked());
    // The free speed kept its value while sync was on, so no change of speed follows here.
    // Switching sync off must itself give the graph the period of 37 again.
    ASSERT_EQ(page->lfoSpeed->value(), 37);
    EXPECT_TRUE(page->tempoSpeed->isHidden());
    EXPECT_FLOAT_EQ(page->lfoGraph->interval(), 37.0f);
}

TEST_F(PartCommonLFOPageTest, ThePictureNamesTheSpeedAndTheElementRowsEachStateShows) {
    CVPopup_tollan* const destinations[3] = {page->lfoBox1Destination, page->lfoBox2Destination,
                                             page->lfoBox3Destination};
    // Sync on and off, each box's destination a common one (31) or an element one (32).
    for (int state = 0; state < 16; ++state) {
        // Bit 0 of the state is the sync and bits 1 to 3 are the boxes. State 11, binary 1011, has
        // sync on, boxes 1 and 3 at 32 and box 2 at 31.
        SCOPED_TRACE(state);
        writeBound(page->lfoSync, state & 1);
        for (int box = 0; box < 3; ++box)
            writeBound(destinations[box], (state >> (box + 1)) & 1 ? 32 : 31);
        ASSERT_EQ(page->lfoSync->isChecked(), (state & 1) != 0);
        EXPECT_EQ(caption_state::report(*page, "PartCommonLFO"), "");
    }
    writeBound(page->lfoSync, 0);
    for (CVPopup_tollan* destination : destinations)
        writeBound(destination, 0);
    EXPECT_EQ(caption_state::shownPicture(*page, "PartCommonLFO"), QStringLiteral("editor/nbqe_bak_lfo.png"));
}

TEST_F(PartCommonLFOPageTest, AnInsertionTypeChangeMakesOnlyTheThreeDestinationsReadAgain) {
    CSimpleNotifier_tollan* typeB = insertionType('1');
    ASSERT_NE(typeB, nullptr);
    ASSERT_NE(insertionType('0'), nullptr);
    // The notifier must listen on the page's part, or the writes to part 3 and part 4 below would
    // prove nothing.
    ASSERT_EQ(typeB->channel, kPart);
    CVPopup_tollan* const destinations[3] = {page->lfoBox1Destination, page->lfoBox2Destination,
                                             page->lfoBox3Destination};
    CVPopup_tollan* const others[6] = {page->tempoSpeed, page->keyReset,     page->playMode,
                                       page->lfoWave,    page->lfoTotalStep, page->lfoSlope};
    // How often each pop-up read its value and text again.
    int read[3] = {0, 0, 0};
    // These pop-ups don't depend on the insertion type. Counting them shows that the page reads
    // only the three destinations again and not everything.
    int untouched[6] = {0, 0, 0, 0, 0, 0};
    QList<QMetaObject::Connection> counters;
    for (int i = 0; i < 3; ++i)
        counters << QObject::connect(destinations[i],
                                     qOverload<const QString&>(&CVPopup_tollan::valueChanged), page.get(),
                                     [&read, i] { ++read[i]; });
    for (int i = 0; i < 6; ++i)
        counters << QObject::connect(others[i], qOverload<const QString&>(&CVPopup_tollan::valueChanged),
                                     page.get(), [&untouched, i] { ++untouched[i]; });
    const int before = editor().read(typeB->block, typeB->parameter, typeB->channel);
    // The write has to be a real change, so the value differs from the present one: 0 becomes 1,
    // anything else becomes 0.
    const int other = before == 0 ? 1 : 0;

    // Another part's insertion effect is not this page's.
    ASSERT_EQ(editor().write(typeB->block, typeB->parameter, kPart + 1, other), S_OK);
    settle();
    for (int count : read)
        EXPECT_EQ(count, 0);

    ASSERT_EQ(editor().write(typeB->block, typeB->parameter, typeB->channel, other), S_OK);
    settle();
    // Exactly one: zero would mean the change was missed, and two that the pop-up was read again
    // twice.
    for (int count : read)
        EXPECT_EQ(count, 1);
    for (int count : untouched)
        EXPECT_EQ(count, 0);
    // The lambdas hold references to the local counters, while the page lives on until TearDown.
    // They must be gone before the counters are, and before the writes below make the pop-ups read
    // again.
    for (const QMetaObject::Connection& connection : counters)
        QObject::disconnect(connection);
    ASSERT_EQ(editor().write(typeB->block, typeB->parameter, typeB->channel, before), S_OK);
    ASSERT_EQ(editor().write(typeB->block, typeB->parameter, kPart + 1, before), S_OK);
    settle();
}

TEST_F(PartCommonLFOPageTest, ANewPartGivesGraphAndSlidersItsStepsEvenWhenTheyAreTheSame) {
    writeBound(page->lfoTotalStep, 3);
    ASSERT_EQ(page->lfoGraph->userStepCount(), 6);
    ASSERT_EQ(page->userLfo->activeSliders(), 6);
    const QList<int> steps = modelSteps();
    // Graph and sliders drift from the model while the values stay.
    QList<int> junk(PartCommonLFO::kStepCount, 1);
    // These calls change only the widgets. The model still says six steps, while graph and sliders
    // now work with two.
    page->lfoGraph->userValues(junk);
    page->lfoGraph->userStep(0);
    page->userLfo->sliderStepChange(0);
    ASSERT_EQ(page->userLfo->activeSliders(), 2);

    ASSERT_EQ(page->lfoGraph->userStepCount(), 2);

    // The part is the same as before, so no parameter value changes. The page must feed the graph
    // and the sliders itself and not wait for a change to be reported.
    page->setPart(kPart);
    EXPECT_EQ(page->lfoGraph->userStepCount(), 6);
    EXPECT_EQ(page->userLfo->activeSliders(), 6);
    EXPECT_EQ(page->userLfo->values(), steps);
    // As a graph given the model's steps shows them.
    CCommonLFO_tollan reference;
    QList<int> fed = steps;
    reference.userValues(fed);
    // Compared with a second graph that was fed the same steps, so the test doesn't depend on how
    // a graph keeps its values.
    EXPECT_EQ(page->lfoGraph->userValueList(), reference.userValueList());
    writeBound(page->lfoTotalStep, 5);
}

TEST_F(PartCommonLFOPageTest, TheTimeControlsLightTheirGraphHandleAndAnOpenPopUpWins) {
    // The spotlight is the index of a graph handle, with -1 for none. This test meets 0 for the
    // delay, 2 for the hold and 3 for the fade-out. The page and the graph each keep the number,
    // so both are checked.
    enter(page->textHold, true);
    EXPECT_EQ(page->spotlight, 2);
    EXPECT_EQ(page->lfoGraph->spotlight(), 2);
    enter(page->textHold, false);
    EXPECT_EQ(page->spotlight, -1);
    EXPECT_EQ(page->lfoGraph->spotlight(), -1);

    page->lfoDelay->popupAction(true);
    settle();
    EXPECT_EQ(page->spotlight, 0);
    // The pointer is now over the fade-out while the delay's pop-up is open: the handle stays 0,
    // but the hover is remembered. When the pop-up closes, the light moves to 3 without a new
    // enter event.
    enter(page->textFadeout, true);
    EXPECT_EQ(page->spotlight, 0);
    page->lfoDelay->popupAction(false);
    settle();
    EXPECT_EQ(page->spotlight, 3);
    EXPECT_EQ(page->lfoGraph->spotlight(), 3);
    enter(page->textFadeout, false);

    // Entered twice, left once: gone.
    enter(page->textFadein, true);
    enter(page->textFadein, true);
    // A control is held once however often it is entered. With a second entry, the single leave
    // below would keep the handle lit.
    EXPECT_EQ(page->hovered.size(), 1);
    enter(page->textFadein, false);
    EXPECT_TRUE(page->hovered.isEmpty());
    EXPECT_EQ(page->spotlight, -1);
    // Controls off the graph light nothing.
    enter(page->textLFOSpeed, true);
    EXPECT_EQ(page->spotlight, -1);
    enter(page->textLFOSpeed, false);
}

TEST_F(PartCommonLFOPageTest, EachTemplateRewritesAllSixteenStepsInOneUndoStep) {
    // The undo query is made through the concrete class, so the core pointer is cast and checked
    // first.
    auto* undo = dynamic_cast<VornIMemAPI_tollan*>(editor().core);
    ASSERT_NE(undo, nullptr);
    const int maximum = stepMaximum();
    const int minimum = stepMinimum();
    const auto& sawUp = CPluralSliders_tollan::sawUpTable();
    const auto& sawDown = CPluralSliders_tollan::sawDownTable();
    struct Case {
        const char* name;
        COnOffButton_tollan* button;
        // Gets the step's index from 0 and the number of active sliders, which only the saw
        // templates use.
        std::function<int(int step, int sliders)> expected; // nullptr: random
    };
    // The names count from -64 to 63, while the step sliders run from 0 to 127. The template
    // called all 0 therefore writes 64, the middle, and the other two write the model's limits.
    const Case cases[] = {
        {"all 63", page->templateAll63, [&](int, int) { return maximum; }},
        {"all -64", page->templateAllMinus64, [&](int, int) { return minimum; }},
        {"all 0", page->templateAll0, [](int, int) { return 64; }},
        {"saw up", page->templateSawup,
         [&](int step, int sliders) {
             // The slider count picks the table's row and the step picks the entry. The row is
             // read for all sixteen steps, also those beyond the active sliders.
             return sawUp[std::size_t(CPluralSliders_tollan::arrayNoAcquiredFromSliderCount(sliders))]
                         [std::size_t(step)];
         }},
        {"saw down", page->templateSawdown,
         [&](int step, int sliders) {
             return sawDown[std::size_t(CPluralSliders_tollan::arrayNoAcquiredFromSliderCount(sliders))]
                           [std::size_t(step)];
         }},
        {"even step", page->templateEvenstep,
         [&](int step, int) { return step % 2 == 0 ? maximum : minimum; }},
        {"odd step", page->templateOddstep, [&](int step, int) { return step % 2 == 0 ? minimum : maximum; }},
        {"random", page->templateRandom, nullptr},
    };
    // A template must fill all sixteen steps whatever the step count, so the loop tries several
    // counts and still compares every step.
    for (int stepCount : {0, 3, 6}) {
        writeBound(page->lfoTotalStep, stepCount);
        const int sliders = CPluralSliders_tollan::getSliderCount(stepCount);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at step count " + std::to_string(stepCount));
            // A known start the template must leave.
            for (CSimpleNotifier_tollan* step : page->userLfo->notifiers())
                ASSERT_EQ(editor().write(step->block, step->parameter, step->channel, 1), S_OK);
            settle();
            // Drops the sixteen start writes from the undo history. Otherwise undo could go back
            // past the template's own step.
            ASSERT_EQ(editor().core->MAPI_flushUndoBuffers(), S_OK);
            writeBound(page->lfoSlope, 0);
            // Writing the slope is an edit too, so the history is emptied again; after this only
            // the click can fill it.
            ASSERT_EQ(editor().core->MAPI_flushUndoBuffers(), S_OK);
            // A fixed seed makes the random template give the same steps on each run.
            page->userLfo->setRandomSeed(7);
            c.button->click();
            settle();
            const QList<int> after = modelSteps();
            ASSERT_EQ(after.size(), PartCommonLFO::kStepCount);
            for (int step = 0; step < PartCommonLFO::kStepCount; ++step) {
                if (c.expected)
                    EXPECT_EQ(after[step], c.expected(step, sliders)) << step;
                else
                    EXPECT_TRUE(after[step] >= minimum && after[step] <= maximum) << step;
            }
            // The sliders must show what the model holds, not merely have sent it.
            EXPECT_EQ(page->userLfo->values(), after);
            if (!c.expected) {
                // The random slope reaches the slope pop-up and the model.
                EXPECT_EQ(page->lfoSlope->value(), int(page->userLfo->sliderSlope()));
                EXPECT_EQ(
                    editor().read(page->lfoSlope->block, page->lfoSlope->parameter, page->lfoSlope->channel),
                    int(page->userLfo->sliderSlope()));
                // Not all sixteen may be equal, which also rules out the start value of 1 having
                // stayed everywhere.
                EXPECT_NE(after, QList<int>(PartCommonLFO::kStepCount, after[0]));
                // The random template also writes the slope, and the undo check below covers only
                // the fixed templates.
                continue;
            }
            // One undo step takes all sixteen back.
            ASSERT_EQ(undo->MAPI_canUndoRedo(true), S_OK);
            ASSERT_EQ(editor().core->MAPI_performUndoRedo(true), S_OK);
            settle();
            EXPECT_EQ(modelSteps(), QList<int>(PartCommonLFO::kStepCount, 1));
            // After one undo nothing is left to take back, so the click made exactly one undo step
            // and not one for each slider.
            EXPECT_NE(undo->MAPI_canUndoRedo(true), S_OK);
        }
    }
    // The core is shared, so the undo steps of this test must not be there for the next one.
    ASSERT_EQ(editor().core->MAPI_flushUndoBuffers(), S_OK);
    writeBound(page->lfoTotalStep, 5);
}

TEST_F(PartCommonLFOPageTest, TheTemplatesNameThemselvesInTheInformationPanelUntilThePageGoes) {
    Window& window = *shared().window;
    const QList<QPair<COnOffButton_tollan*, const char*>> expected = {
        {page->templateAll0, "User LFO Template\n  all 0"},
        {page->templateAllMinus64, "User LFO Template\n  all -64"},
        {page->templateAll63, "User LFO Template\n  all 63"},
        {page->templateSawup, "User LFO Template\n  saw Up"},
        {page->templateSawdown, "User LFO Template\n  saw down"},
        {page->templateEvenstep, "User LFO Template\n  even step"},
        {page->templateOddstep, "User LFO Template\n  odd step"},
        {page->templateRandom, "User LFO Template\n  random"},
    };
    // The pointers are converted while the buttons still exist. After the page is gone they serve
    // only as keys to look up and must not be followed.
    QList<TMemProxy_tollan*> buttons;
    for (const auto& [button, text] : expected) {
        EXPECT_EQ(Access::paramInfoText(window, button).toStdString(), text);
        buttons << button;
    }
    page.reset();
    // An entry left behind would keep the address of a deleted button, and a later widget at that
    // address could be given its text.
    for (TMemProxy_tollan* button : buttons)
        EXPECT_FALSE(Access::paramInfoTexts(window).contains(button));
}

// A slot called by name is looked up as text while the program runs, so a renamed slot or a
// changed parameter type would still compile. This test pins the exact signatures, with CPopupDial
// written as the meta-object knows it.
TEST_F(PartCommonLFOPageTest, ItsSlotsAreTheOnesTheNotifiersAndDialsCallByName) {
    const QMetaObject* meta = page->metaObject();
    EXPECT_STREQ(meta->className(), "PartCommonLFO");
    for (const char* slot : {"widgetShowHide()", "updateVoiceType()", "updateInsertionParam()",
                             "targetPopupOpened(CPopupDial*)", "targetPopupClosed(CPopupDial*)"})
        EXPECT_GE(meta->indexOfSlot(slot), meta->methodOffset()) << slot;
    EXPECT_LT(meta->indexOfSlot("updateInsertionParam()"),
              meta->indexOfSlot("targetPopupOpened(CPopupDial*)"));
    // The five names above are all the signals, slots and invokable methods the class adds; a
    // sixth would fail here.
    EXPECT_EQ(meta->methodCount() - meta->methodOffset(), 5);
    EXPECT_TRUE(page->keepOnReplace());
    EXPECT_TRUE(page->copyExcludeList().isEmpty());
    EXPECT_TRUE(page->pasteExcludeList().isEmpty());
}
