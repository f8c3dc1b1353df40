// The oscillator page on the real editor core and window: drum-key titles,
// the wave line and its information text, visibility by voice type, mode,
// tempo sync and routing, the routing arrows, the pitch envelope spotlight,
// the wave library request and the page before it has its memory.
#include "ElementTestSupport.h"

#include "addons/maineditor/shell/tests/CaptionStateCheck.h"

#include "addons/maineditor/tree/LibraryPopups.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/SimpleNotifier.h"
#include "widgets/Express.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QMetaObject>
#include <QMouseEvent>

using namespace element_test;

namespace {

// Fixture that gives a test a new oscillator page for part 0, element 0 with a normal voice, in
// mode 1, bound to the shared editor. Values written to the core outlive the page, so tests that
// change a voice or a limit put it back themselves.
class ElementOscillatorPitchPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }

    void SetUp() override {
        setMode(1);
        page = makeElementPage<ElementOscillatorPitch>(0, 0, false);
    }
    void TearDown() override {
        // The page goes first, so that it no longer reacts when the mode is switched and the
        // pending events are run.
        page.reset();
        setMode(1);
        settle();
    }

    static maineditor_test::EditorCore& editor() { return *shared().editor; }
    // The model's name lookups are not part of the general interface, hence the cast. It gives
    // null if the core is of another class.
    static const VornIMemAPI_tollan* core() { return dynamic_cast<const VornIMemAPI_tollan*>(editor().core); }

    // sendEvent delivers at once and does not take ownership, so the event may live on the stack
    // and the caller can check the result without settling.
    static void enter(QWidget* widget, bool in) {
        QEvent event(in ? QEvent::Enter : QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }
    static QString firstLine(const QString& text) { return text.section(QLatin1Char('\n'), 0, 0); }

    std::unique_ptr<ElementOscillatorPitch> page;
};

} // namespace

TEST(ElementOscillatorPitchTitles, DrumKeysAndElementsAreNamedByModeAndVoiceType) {
    struct Case {
        bool voice;
        bool drum;
        int part;
        int element;
        const char* title;
    };
    // Part and element count from zero and the titles from one: part 15, element 7 reads Part16 -
    // Element8. In a voice the part is left out, as with part 4. A drum key's note is its
    // remainder by 12 and its octave the quotient: key 24 is C2, key 11 is B0.
    const Case cases[] = {
        {true, true, 0, 0, "Drum Key C0"},
        {true, true, 0, 1, "Drum Key C#0"},
        {true, true, 0, 11, "Drum Key B0"},
        {true, true, 0, 12, "Drum Key C1"},
        {true, true, 0, 72, "Drum Key C6"},
        {false, false, 15, 7, "Part16 - Element8"},
        {true, true, 3, 24, "Drum Key C2"},
        {false, true, 0, 36, "Part1 - Drum Key C3"},
        {true, false, 4, 0, "Element1"},
        // Outside the 73 keys there is no note to name.
        {true, true, 0, 73, "Drum Key "},
        {true, true, 0, -1, "Drum Key "},
        {false, true, 1, 1000, "Part2 - Drum Key "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(elementTitleLine(c.voice, c.drum, c.part, c.element), QString::fromLatin1(c.title));
    }
    EXPECT_EQ(elementDrumKeyNote(13), QStringLiteral("C#1"));
    // The remainder of -12 by 12 is 0, which would name a C if the range were not looked at first.
    EXPECT_TRUE(elementDrumKeyNote(-12).isEmpty());
}

TEST(ElementOscillatorPitchWaveName, TheLastFieldIsTheNameAndTheFirstTheCategoryCode) {
    struct Case {
        const char* full;
        const char* name;
        bool hasCode;
        unsigned code;
    };
    // The first colon ends the code and the last one begins the name, so the middle field of
    // "32:extra:Split Name" is dropped. A first field that is no number still counts as a code,
    // with the value 0. Only a text without a colon has none, and the two cases lead to different
    // category texts.
    const Case cases[] = {
        {"16:Grand Stretch Sw St", "Grand Stretch Sw St", true, 16},
        {"Grand Stretch", "Grand Stretch", false, 0},
        {"32:extra:Split Name", "Split Name", true, 32},
        {"ab:Named", "Named", true, 0},
        {"288:Far", "Far", true, 288},
        {"", "", false, 0},
        {":Only", "Only", true, 0},
        {"17:", "", true, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        const ElementWaveNameParts parts = elementSplitWaveName(QString::fromLatin1(c.full));
        EXPECT_EQ(parts.name, QString::fromLatin1(c.name));
        EXPECT_EQ(parts.hasCode, c.hasCode);
        EXPECT_EQ(parts.code, c.code);
    }
    // The code is not the category number itself: code 16 belongs to category 1.
    EXPECT_EQ(elementSplitWaveName(QStringLiteral("16:x")).category(), 1u);
    // Without a code there is nothing to look up, so the dashes come back even when no core is
    // given.
    EXPECT_EQ(elementWaveCategoryText(elementSplitWaveName(QStringLiteral("x")), nullptr), QStringLiteral("--"));
}

TEST_F(ElementOscillatorPitchPageTest, CategoryTextsComeFromTheModel) {
    QString one;
    ASSERT_TRUE(SUCCEEDED(core()->MAPI_getWaveCategoryName(1, &one)));
    ASSERT_FALSE(one.isEmpty());
    QString zero;
    ASSERT_TRUE(SUCCEEDED(core()->MAPI_getWaveCategoryName(0, &zero)));
    struct Case {
        const char* full;
        QString category;
    };
    // Three outcomes that must stay apart: a known category gives the model's text, a missing code
    // gives dashes, and a code beyond the model's categories, here 288, gives an empty text.
    // "x:Named" has code 0 and so takes the text of category 0.
    const Case cases[] = {
        {"16:Grand", one},
        {"nocolon", QStringLiteral("--")},
        {"x:Named", zero},
        {"288:Far", QString()},
        {"", QStringLiteral("--")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        EXPECT_EQ(elementWaveCategoryText(elementSplitWaveName(QString::fromLatin1(c.full)), core()), c.category);
    }
}

TEST_F(ElementOscillatorPitchPageTest, WaveLineShowsTheModelsWaveAndItsInformationText) {
    // A wave of the core's own list, past the first.
    QMap<unsigned, QMap<unsigned, QString>> waves;
    ASSERT_EQ(core()->MAPI_getWaveList(waves), S_OK);
    // Two entries are needed, because the next line steps past the first and reads a key there.
    ASSERT_GE(waves[0].size(), 2);
    const unsigned number = std::next(waves[0].cbegin()).key();
    // The bank is written along with the number because the same number may name another wave in
    // another bank. The lookups below use bank 0 too.
    writeBound(page->waveSelectNotifier, 0);
    writeBound(page->waveNumberNotifier, int(number));
    // Makes sure the core kept the number as written, before the labels are compared with it.
    ASSERT_EQ(page->waveNumberNotifier->getValue(), int(number));
    QString bank;
    QString full;
    ASSERT_TRUE(SUCCEEDED(core()->MAPI_getWaveBankName(0, &bank)));
    ASSERT_TRUE(SUCCEEDED(core()->MAPI_getWaveName(0, number, &full)));
    // With an empty name the label checks below could pass on a page that shows nothing.
    ASSERT_FALSE(full.isEmpty());
    const ElementWaveNameParts parts = elementSplitWaveName(full);
    const QString category = elementWaveCategoryText(parts, core());
    EXPECT_EQ(page->labelWaveBank->text(), bank);
    EXPECT_EQ(page->labelCategory->text(), category);
    EXPECT_EQ(page->labelWaveNumber->text(), QString::number(number));
    EXPECT_EQ(page->labelWaveName->text(), parts.name);
    // The text is the title, then three lines indented by two blanks: the category, the bank and
    // number joined by " : ", and the name without its code. It ends in a line break.
    EXPECT_EQ(page->waveInfoText(), QStringLiteral("Part1 - Element1\n  ") + category + QStringLiteral("\n  ") + bank +
                                        QStringLiteral(" : ") + QString::number(number) + QStringLiteral("\n  ") + parts.name + QStringLiteral("\n"));
    // Another element brings its own title at once.
    page->setPartElement(2, 5);
    settle();
    EXPECT_EQ(firstLine(page->waveInfoText()), QStringLiteral("Part3 - Element6"));
}

namespace {

// One state of the page and what it must show. The voice flag picks the editor mode, 0 for a voice
// and 1 for a multi, and the other numbers are written through the page's own bound controls and
// notifiers.
struct ElementVisibilityCase {
    const char* name;
    bool drum;
    bool voice;
    int partOutput;
    int routing; // the element's insertion routing: 0 thru, 1 A, 2 B
    int keyOutput;
    int insertionSwitch;
    bool tempoSync;
    // sends, key output select, key-on delay knob, tempo pop-up, limits, routing buttons
    bool shown[6];
};

} // namespace

TEST_F(ElementOscillatorPitchPageTest, ControlsFollowVoiceTypeModeTempoSyncAndRouting) {
    // In a multi, the part's output and the insertion switch decide as well. With output 25 and
    // routing to B, switch 1 hides the sends and the key output, while switch 0 makes the key
    // count as thru and shows both. A voice ignores the part's output: with 2 the sends stay,
    // where a multi hides them. Key output 1 hides the sends but not the select that set it.
    const ElementVisibilityCase cases[] = {
        {"normal voice", false, true, 0, 0, 0, 1, false, {false, false, true, false, true, false}},
        {"normal voice tempo sync", false, true, 0, 0, 0, 1, true, {false, false, false, true, true, false}},
        {"normal multi", false, false, 0, 0, 0, 1, false, {false, false, true, false, true, false}},
        {"drum voice thru key 0", true, true, 0, 0, 0, 1, false, {true, true, false, false, false, true}},
        {"drum voice thru key 1", true, true, 0, 0, 1, 1, false, {false, true, false, false, false, true}},
        {"drum voice to A", true, true, 0, 1, 0, 1, false, {false, false, false, false, false, true}},
        {"drum multi out 0 thru", true, false, 0, 0, 0, 1, false, {true, false, false, false, false, true}},
        {"drum multi out 0 to A on", true, false, 0, 1, 0, 1, false, {false, false, false, false, false, true}},
        {"drum multi out 0 to A off", true, false, 0, 1, 0, 0, false, {true, false, false, false, false, true}},
        {"drum multi out 25 thru", true, false, 25, 0, 0, 1, false, {true, true, false, false, false, true}},
        {"drum multi out 25 key 1", true, false, 25, 0, 1, 1, false, {false, true, false, false, false, true}},
        {"drum multi out 25 to B on", true, false, 25, 2, 0, 1, false, {false, false, false, false, false, true}},
        {"drum multi out 25 to B off", true, false, 25, 2, 0, 0, false, {true, true, false, false, false, true}},
        {"drum multi out 2 thru", true, false, 2, 0, 0, 1, false, {false, false, false, false, false, true}},
        {"drum voice out 2 thru", true, true, 2, 0, 0, 1, false, {true, true, false, false, false, true}},
    };
    // The first part holds a normal voice in both modes until a drum case picks
    // a drum voice there, as a user does from the voice library; both are put back.
    PartVoiceChoice saved[2];
    bool drumPicked[2] = {false, false};
    for (int mode = 0; mode < 2; ++mode) {
        setMode(mode);
        saved[mode] = partVoiceOf(0);
    }
    for (const ElementVisibilityCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int mode = c.voice ? 0 : 1;
        setMode(mode);
        ASSERT_EQ(page->voiceMode(), c.voice);
        // The drum voice is picked once for a mode and stays for the later cases in it.
        if (c.drum && !drumPicked[mode]) {
            pickDrumVoice(0);
            drumPicked[mode] = true;
        }
        // Holds the table to its order: within a mode the normal cases have to come before the
        // first drum case, since no normal voice is put back until the loop is over.
        ASSERT_EQ(drumPicked[mode], c.drum);
        page->setVoiceTypeFlag(c.drum);
        // Index 30 is a drum key, F#2 by the title rule, and lies beyond the elements of a normal
        // voice.
        page->setPartElement(0, c.drum ? 30 : 0);
        // A drum key routes to any of the 25 outputs; a normal element only to the part's.
        ASSERT_EQ(page->outputSelect->minimum(), 0);
        ASSERT_EQ(page->outputSelect->maximum(), c.drum ? 24 : 0);
        writeBound(page->partOutputNotifier, c.partOutput);
        writeBound(page->elementOutNotifier, c.routing);
        writeBound(page->insertionSwitchNotifier, c.insertionSwitch);
        // Comes after setPartElement, which sets the range of the select. For a normal element
        // that range is only 0, so the normal rows must ask for key output 0.
        writeBound(page->outputSelect, c.keyOutput);
        // A drum key has no tempo sync to write.
        if (!c.drum) writeBound(page->tempoSyncButton, c.tempoSync ? 1 : 0);
        // Holds for drum keys too, although nothing was written for them: the button must then
        // show unchecked, even after the tempo sync case.
        ASSERT_EQ(page->tempoSyncButton->isChecked(), c.tempoSync);
        ASSERT_EQ(page->outputSelect->value(), c.keyOutput);
        QWidget* const widgets[6] = {page->dialChorusSend, page->outputSelect, page->keyOnDelay,
                                     page->tempoPopup,     page->noteLimit,    page->elementOutBtnGroup};
        // A second widget that has to come and go with the first, such as the tempo picture with
        // the tempo pop-up. The key output select has none, hence the null.
        QWidget* const partners[6] = {page->textReverbSend, nullptr, page->textKeyonDelay, page->pixmapTempo,
                                      page->PEGFrame,       page->assignMode};
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(widgets[i]->objectName().toStdString());
            // isHidden tells whether the widget itself was hidden. isVisible would also depend on
            // its parents and be false for the whole of a page that is not on screen.
            EXPECT_EQ(!widgets[i]->isHidden(), c.shown[i]);
            if (partners[i]) {
                EXPECT_EQ(!partners[i]->isHidden(), c.shown[i]);
            }
        }
        // The picture behind them names what is shown, and nothing hidden.
        EXPECT_EQ(caption_state::report(*page, "ElementOscillatorPitch"), "");
        // A drum key's three insertion switches each say which they are, readable below them.
        if (c.drum) {
            const QImage drawn = page->grab().toImage();
            for (QWidget* button : {static_cast<QWidget*>(page->btnElementOutA), static_cast<QWidget*>(page->btnElementOutB),
                                    static_cast<QWidget*>(page->btnElementOutThru)}) {
                // The button's rectangle in page coordinates, since the picture is of the whole
                // page. QRect's bottom is the last row inside, so the strip begins after one free
                // row, is 10 high and reaches 2 pixels past the button on both sides.
                const QRect own(button->mapTo(page.get(), QPoint(0, 0)), button->size());
                EXPECT_GE(tollan_test::textContrast(drawn, QRect(own.left() - 2, own.bottom() + 2, own.width() + 4, 10)), 4.5)
                    << button->objectName().toStdString();
            }
        }
        // Never touched by the rules.
        EXPECT_FALSE(page->coarseTune->isHidden());
        EXPECT_FALSE(page->labelWaveLibrary->isHidden());
    }
    // Has to happen while the page is still on a drum key. Once the normal voice is back, the
    // select's range is 0 to 0.
    writeBound(page->outputSelect, 0);
    for (int mode = 0; mode < 2; ++mode) {
        setMode(mode);
        if (drumPicked[mode]) pickVoice(0, saved[mode]);
        page->setPartElement(0, 0);
        // A maximum of 0 proves that the normal voice is back, because with a drum voice it would
        // be 24.
        EXPECT_EQ(page->outputSelect->maximum(), 0) << "mode " << mode;
    }
    writeBound(page->tempoSyncButton, 0);
    page->setVoiceTypeFlag(false);
}

TEST_F(ElementOscillatorPitchPageTest, DrumBackgroundLoadsUnderTheNameWithoutTheSlash) {
    // A drum key's picture, whichever of its routing's states it shows.
    QList<QImage> drum;
    // The endings name the four pictures: neither the sends nor the key output, one of them, or
    // both. The empty ending gives the plain drum picture.
    for (const char* state : {"", "_sends", "_out", "_sends_out"}) {
        drum << QImage(QStringLiteral(":/img/editor/nbqe_bak_pitch_osc_drum%1.png").arg(QLatin1String(state)));
        // A picture that failed to load would be a null image and make the comparisons below
        // worthless.
        ASSERT_FALSE(drum.last().isNull()) << state;
    }
    const QImage normal(QStringLiteral(":/img/editor/nbqe_bak_pitch_osc.png"));
    ASSERT_FALSE(drum.contains(normal));
    page->setVoiceTypeFlag(true);
    // QImage treats images of different formats as unequal even when they look the same, so the
    // page's picture is first brought to the format of the normal one.
    EXPECT_TRUE(drum.contains(page->backgroundPixmap().toImage().convertToFormat(normal.format())));
    page->setVoiceTypeFlag(false);
    EXPECT_EQ(page->backgroundPixmap().toImage().convertToFormat(normal.format()), normal);
}

TEST_F(ElementOscillatorPitchPageTest, RoutingArrowsLightWhileTheElementIsOn) {
    writeBound(page->elementSwitchNotifier, 0);
    // Compares cache keys, not pixels: the button must hold the very pixmap the page keeps for
    // that state. The arrays are in the order A, B, thru.
    auto lit = [this](bool on) {
        const std::array<QPixmap, 3>& want = on ? page->outArrowOn : page->outArrowOff;
        return page->btnElementOutA->combinedImage().cacheKey() == want[0].cacheKey() &&
               page->btnElementOutB->combinedImage().cacheKey() == want[1].cacheKey() &&
               page->btnElementOutThru->combinedImage().cacheKey() == want[2].cacheKey();
    };
    EXPECT_TRUE(lit(false));
    writeBound(page->elementSwitchNotifier, 1);
    EXPECT_TRUE(lit(true));
    EXPECT_TRUE(page->elementSwitchOn);
    // The switch is not a plain yes or no: 2 must light the arrows just as 1 does.
    writeBound(page->elementSwitchNotifier, 2);
    EXPECT_TRUE(lit(true));
    writeBound(page->elementSwitchNotifier, 0);
    EXPECT_TRUE(lit(false));
    // Null pixmaps share one cache key, and equal pictures would look the same to the user. These
    // two checks keep the lit and unlit results above meaningful.
    EXPECT_FALSE(page->outArrowOn[0].isNull());
    EXPECT_NE(page->outArrowOn[0].toImage(), page->outArrowOff[0].toImage());
}

TEST_F(ElementOscillatorPitchPageTest, SpotlightFollowsHoverAndOpenPopups) {
    // -1 stands for no point. The other values are points of the pitch envelope, with attack as 1,
    // first decay as 2 and release as 4.
    EXPECT_EQ(page->spotlight, -1);
    enter(page->textAttackTime, true);
    EXPECT_EQ(page->spotlight, 1);
    EXPECT_EQ(page->pitchEG->spotlight(), 1);
    // Called by name through the meta-object. The page lives in this thread, so the slot has run
    // by the time the call returns.
    QMetaObject::invokeMethod(page.get(), "targetPopupOpened", Q_ARG(CPopupDial*, page->pegReleaseTime));
    EXPECT_EQ(page->spotlight, 4);
    // An open pop-up outranks the pointer.
    enter(page->textPegHoldLevel, true);
    EXPECT_EQ(page->spotlight, 4);
    enter(page->textPegHoldLevel, false);
    // With two pop-ups open the one opened last wins, so the spotlight goes from 4 to 2. Closing
    // it falls back to the release dial, which is still open, and not straight to the pointer.
    QMetaObject::invokeMethod(page.get(), "targetPopupOpened", Q_ARG(CPopupDial*, page->pegDecay1Level));
    EXPECT_EQ(page->spotlight, 2);
    QMetaObject::invokeMethod(page.get(), "targetPopupClosed", Q_ARG(CPopupDial*, page->pegDecay1Level));
    EXPECT_EQ(page->spotlight, 4);
    QMetaObject::invokeMethod(page.get(), "targetPopupClosed", Q_ARG(CPopupDial*, page->pegReleaseTime));
    // With no pop-up open the pointer counts again. The attack text was never left, so it still
    // holds the spotlight although another text was entered and left meanwhile.
    EXPECT_EQ(page->spotlight, 1);
    // A dial that is no target changes nothing.
    QMetaObject::invokeMethod(page.get(), "targetPopupOpened", Q_ARG(CPopupDial*, page->coarseTune));
    EXPECT_EQ(page->spotlight, 1);
    enter(page->textAttackTime, false);
    EXPECT_EQ(page->spotlight, -1);
    EXPECT_EQ(page->pitchEG->spotlight(), -1);
    // Dials and their texts are both targets, for times as well as for levels. A target added to
    // or dropped from the page changes this number.
    EXPECT_EQ(page->spotlightTargets.size(), 20);
}

TEST_F(ElementOscillatorPitchPageTest, AClickOnTheWaveLineAsksForTheWaveLibraryOfTheElement) {
    setMode(0);
    page->setVoiceTypeFlag(true);
    // Key 37 is past the elements of a normal voice, so the number in the pop-up can only come
    // from the page's drum key.
    page->setPartElement(0, 37);
    settle();
    QMetaObject::invokeMethod(page->labelWaveLibrary, "clicked");
    settle();
    // Null both when no pop-up is open and when it is of another kind, so the assertion below
    // covers the two.
    auto* popup = qobject_cast<LibraryWave*>(Access::libraryWavePopup(*shared().window));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->element(), 37);
    Access::libraryOpenMarkOff(*shared().window);
    // The window is shared, so the library must be closed here or it would still be open in the
    // next test.
    shared().window->cancelLibrary();
    settle();
    page->setVoiceTypeFlag(false);
}

TEST_F(ElementOscillatorPitchPageTest, APasteLeavesOnlyTheKeysOutputAlone) {
    // The key's output is the one address a paste must not overwrite, while a copy still takes it
    // along, as the empty list below shows.
    EXPECT_EQ(page->pasteExcludeList(), QStringList{QStringLiteral("FCkVoiceElementParam8/kOutputSelect")});
    EXPECT_TRUE(page->copyExcludeList().isEmpty());
}

TEST_F(ElementOscillatorPitchPageTest, BeforeItsMemoryThePageDoesNothing) {
    // Built directly and never given its memory, unlike the fixture's page, so its notifiers are
    // not bound to anything.
    ElementOscillatorPitch bare(shared().window.get());
    bare.setVoiceTypeFlag(true);
    bare.refresh();
    // invokeMethod returns false for a slot that does not exist, so this also catches a renamed
    // slot and not just a crash.
    for (const char* slot : {"widgetShowHide", "updateMode", "updateWave"})
        EXPECT_TRUE(QMetaObject::invokeMethod(&bare, slot)) << slot;
    // Switching on is the telling value: on a bound page it sets elementSwitchOn, which must stay
    // false here.
    QMetaObject::invokeMethod(&bare, "elementSwChanged", Q_ARG(int, 1));
    QMetaObject::invokeMethod(&bare, "partOutputSelectChanged", Q_ARG(int, 25));
    EXPECT_TRUE(bare.labelWaveName->text().isEmpty());
    EXPECT_TRUE(bare.waveInfoText().isEmpty());
    EXPECT_FALSE(bare.elementSwitchOn);
    // Nothing was laid out for a drum key yet.
    EXPECT_FALSE(bare.PEGFrame->isHidden());
}

TEST_F(ElementOscillatorPitchPageTest, NoteNamesTypedIntoTheLimitsSelectTheirNote) {
    writeBound(page->textLowNoteLimit, 0);
    struct Case {
        const char* typed;
        int value; // what the field holds afterwards
    };
    // The cases run in order on one field. A note is (octave + 2) * 12 plus its place in the
    // octave, so c3 gives 60 and c#-2 gives 1. "H9" and the empty text are refused and leave what
    // the case before them set, 60 and 1.
    const Case cases[] = {{"c3", 60}, {"C 3", 60}, {"H9", 60}, {"c#-2", 1}, {"", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // An entry starts with a double click, as it does for a user, and the text is then handed
        // over as if typed.
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(page->textLowNoteLimit, &click);
        page->textLowNoteLimit->acceptStr(QString::fromLatin1(c.typed));
        settle();
        EXPECT_EQ(page->textLowNoteLimit->value(), c.value);
        // Read from the core at the field's own address, to show that the note was stored and not
        // merely displayed.
        EXPECT_EQ(editor().read(page->textLowNoteLimit->block, page->textLowNoteLimit->parameter,
                                page->textLowNoteLimit->channel),
                  c.value);
    }
    writeBound(page->textLowNoteLimit, 60);
    EXPECT_EQ(page->textLowNoteLimit->stringForValue(60), QStringLiteral("C  3"));

    // An undo point only for an entry that changes the value.
    auto* undo = dynamic_cast<VornIMemAPI_tollan*>(editor().core);
    ASSERT_NE(undo, nullptr);
    // The entries above left undo points. They must be gone before the count starts, which the
    // assertion after the settling confirms.
    ASSERT_EQ(editor().core->MAPI_flushUndoBuffers(), S_OK);
    settle();
    ASSERT_NE(undo->MAPI_canUndoRedo(true), S_OK);
    const auto type = [this](const char* text) {
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(page->textLowNoteLimit, &click);
        page->textLowNoteLimit->acceptStr(QString::fromLatin1(text));
        settle();
    };
    // "c 3" is a valid note but equals the 60 already held, and "H9" is no note, so neither may
    // leave an undo point. D3 is 62, a real change, and must leave one.
    type("c 3");
    type("H9");
    EXPECT_NE(undo->MAPI_canUndoRedo(true), S_OK);
    type("D3");
    EXPECT_EQ(page->textLowNoteLimit->value(), 62);
    EXPECT_EQ(undo->MAPI_canUndoRedo(true), S_OK);
    ASSERT_EQ(editor().core->MAPI_flushUndoBuffers(), S_OK);
    writeBound(page->textLowNoteLimit, 0);
}

TEST_F(ElementOscillatorPitchPageTest, AmplitudeEnvelopeBindsNinePointsAndTheHalfDamperSwitchesItsKind) {
    EXPECT_EQ(page->voiceAmplitude->notifierList().size(), 9);
    EXPECT_EQ(page->pitchEG->notifierList().size(), 10);
    // Only the amplitude envelope has a notifier for its kind. The pitch envelope keeps one shape
    // and returns null.
    CSimpleNotifier_tollan* kind = page->voiceAmplitude->kindNotifier();
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(page->pitchEG->kindNotifier(), nullptr);
    writeBound(kind, 1);
    EXPECT_EQ(page->voiceAmplitude->envelopeType(), CEnvelopeEdit_tollan::kAmplitudeHold);
    // Tests the way back as well, and leaves the value in the core at 0 for the tests that follow.
    writeBound(kind, 0);
    EXPECT_EQ(page->voiceAmplitude->envelopeType(), CEnvelopeEdit_tollan::kAmplitude);
}

TEST_F(ElementOscillatorPitchPageTest, AClosedKeyOutputListStaysClosedOnAnotherKey) {
    Window& window = *shared().window;
    // Puts the page into the window, so that its list can really become visible.
    window.edit(page.get());
    page->setVoiceTypeFlag(true);
    page->setPartElement(0, 30);
    page->outputSelect->show();
    settle();
    page->outputSelect->popupOpen(false, false);
    settle();
    CVPopupPrivatePopup_tollan* list = page->outputSelect->listWindow();
    ASSERT_NE(list, nullptr);
    // Without a list that was truly open, the checks for a closed one below would pass for
    // nothing.
    ASSERT_TRUE(list->isVisible());
    list->hide();
    settle();
    ASSERT_FALSE(page->outputSelect->isOpen());
    // The tree moves the page to another key and another part.
    page->setPartElement(0, 31);
    settle();
    EXPECT_FALSE(list->isVisible());
    page->setPartElement(1, 31);
    settle();
    EXPECT_FALSE(list->isVisible());
    // Takes the page out of the window while it still exists, because TearDown destroys it.
    window.edit(nullptr);
    page->setVoiceTypeFlag(false);
    settle();
}
