// The general page on the real editor core and window: what it shows and hides
// by voice type, mode and output select, the micro tuning list and name, the EQ
// band spotlight with its markers, and the lists a page paste leaves alone.
#include "PartCommonGeneralTestSupport.h"

#include "addons/maineditor/shell/tests/CaptionStateCheck.h"

#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
#include "framework/utilities/ValueInk.h"
#include "framework/utilities/tests/ContrastRatio.h"
#include "widgets/TextSlider.h"
#include "widgets/TwinSlider.h"
#include "widgets/NameEditor.h"
#include "widgets/Express.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QImage>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <string>

using namespace partcommon_test;

namespace {

// Gives each test a fresh page for part 0 in multi mode, on an editor core and window that the
// whole suite shares. What a test writes to the model therefore outlives its page, which is why
// tests that change a name put the old one back.
class PartCommonGeneralPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }

    void SetUp() override {
        // The mode comes first, so that the page is built on a model already in multi mode (1;
        // voice mode is 0).
        setMode(1);
        page = makePage(0, false);
    }
    void TearDown() override {
        // The page goes before the mode is written again, so the notifications of that switch meet
        // no page that is about to be destroyed.
        page.reset();
        setMode(1);
        settle();
    }

    static maineditor_test::EditorCore& editor() { return *shared().editor; }

    void setMode(int mode) {
        // A fatal assertion in a helper returns from the helper only; the calling test runs on,
        // with the failure recorded.
        ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateMode, 0, mode), S_OK);
        settle();
    }
    // Writes the parameter a bound widget of the page shows, at the page's part.
    void writeShown(TMemProxy_tollan* proxy, int value) {
        // Block, parameter and channel are read off the widget, so the write follows the form's
        // binding. It goes to the model and not to the widget: the page has to learn of it by
        // notification, and settling lets that arrive.
        ASSERT_EQ(editor().write(proxy->block, proxy->parameter, proxy->channel, value), S_OK);
        settle();
    }
    // The lowest value of the scale parameter. The tests count scales as offsets from it: 0 to 12
    // are the presets, 13 is User1 and 15 is User3.
    int scaleMinimum() const {
        const TMemProxy_tollan* scale = page->microTuning;
        return editor().core->MAPI_getIndParamMin(scale->block, scale->parameter, scale->channel, nullptr);
    }
    // The model's own text for a scale value, whether or not that scale is the chosen one.
    QString scaleText(int value) const {
        const TMemProxy_tollan* scale = page->microTuning;
        QString text;
        editor().core->MAPI_getDisplayStringForValue(short(page->part()), 0, &text, nullptr, value, 0,
                                                     scale->block, scale->parameter);
        return text;
    }
    void enter(QWidget* widget, bool in) {
        QEvent event(in ? QEvent::Enter : QEvent::Leave);
        // sendEvent delivers before it returns, so the callers can check the spotlight at once
        // without settling.
        QCoreApplication::sendEvent(widget, &event);
    }

    // Owned here so that a test can destroy the page halfway and look at what remains; the reset
    // in TearDown then does nothing.
    std::unique_ptr<PartCommonGeneral> page;
};

// One combination of drum flag, mode and output select with the visibility it must give. The order
// of shown has to match the widgets and partners arrays in the test.
struct VisibilityCase {
    const char* name;
    bool drum;
    bool voice;
    int output;
    // filter sustain, filter attack, receive channel, note shift, dry level, chorus send, micro tuning
    bool shown[7];
};

} // namespace

TEST_F(PartCommonGeneralPageTest, ControlsFollowVoiceTypeModeAndOutputSelect) {
    // Read by column: filter sustain needs a normal voice in multi mode, filter attack and micro
    // tuning a normal voice, and the receive channel multi mode. Note shift goes only for a drum
    // voice in voice mode. The dry level needs multi mode with output 0 or 25. The chorus send
    // goes only in multi mode with output 5 or 7, so in voice mode output 5 leaves it shown.
    const VisibilityCase cases[] = {
        {"normal multi out 0", false, false, 0, {true, true, true, true, true, true, true}},
        {"normal multi out 25", false, false, 25, {true, true, true, true, true, true, true}},
        {"normal multi out 5", false, false, 5, {true, true, true, true, false, false, true}},
        {"normal voice out 5", false, true, 5, {false, true, false, true, false, true, true}},
        {"normal voice out 0", false, true, 0, {false, true, false, true, false, true, true}},
        {"drum voice out 5", true, true, 5, {false, false, false, false, false, true, false}},
        {"drum multi out 0", true, false, 0, {false, false, true, true, true, true, false}},
        {"drum multi out 7", true, false, 7, {false, false, true, true, false, false, false}},
    };
    for (const VisibilityCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each mode has its own part settings: the mode first.
        setMode(c.voice ? 0 : 1);
        // The mode and the output are confirmed on the page first, so a wrong visibility below
        // cannot come from a write that has not arrived.
        ASSERT_EQ(page->voiceMode(), c.voice);
        writeShown(page->outputSelect, c.output);
        ASSERT_EQ(page->outputSelect->value(), c.output);
        page->setVoiceTypeFlag(c.drum);
        QWidget* const widgets[7] = {page->filterSustainLevel, page->filterAttackTime, page->rcvChannel,
                                     page->noteShift,          page->dryLevel,         page->choSend,
                                     page->microTuning};
        // The widget that must come and go with the one at the same index: mostly its value text,
        // for the chorus send the reverb send, for the tuning its name label. The receive channel
        // has none.
        QWidget* const partners[7] = {page->textFilterSustainLevel, page->textFilterAttackTime, nullptr,
                                      page->textNoteShift,          page->textDryLevel,         page->revSend,
                                      page->labelMicroTuningName};
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(widgets[i]->objectName().toStdString());
            // The page is not shown in this test, so isVisible() would be false for every child;
            // isHidden() reads the widget's own state.
            EXPECT_EQ(!widgets[i]->isHidden(), c.shown[i]);
            if (partners[i]) {
                EXPECT_EQ(!partners[i]->isHidden(), c.shown[i]);
            }
        }
        // Untouched by every rule.
        EXPECT_FALSE(page->filterCutoff->isHidden());
        EXPECT_FALSE(page->c3BandEqCurve->isHidden());
        // The limits frame depends on the mode alone, whatever the voice type and output.
        EXPECT_EQ(page->noteVelocityLimit->isHidden(), c.voice);
        // The picture behind them names what is shown, and nothing hidden.
        EXPECT_EQ(caption_state::report(*page, "PartCommonGeneral"), "");
    }
    page->setVoiceTypeFlag(false);
}

TEST_F(PartCommonGeneralPageTest, TheRootShowsOnlyForScalesThatHaveOne) {
    const int minimum = scaleMinimum();
    struct Case {
        int offset;
        bool shown;
    };
    // Offsets 3 and 12 are presets with a root, 0 and 6 presets without one, and 13 is the first
    // user scale. The order mixes them, so the root has to reappear after it was hidden.
    for (const Case c : {Case{3, true}, Case{6, false}, Case{12, true}, Case{13, false}, Case{0, false}}) {
        SCOPED_TRACE(c.offset);
        writeShown(page->microTuning, minimum + c.offset);
        ASSERT_EQ(page->microTuning->value(), minimum + c.offset);
        EXPECT_EQ(!page->microTuningRoot->isHidden(), c.shown);
        EXPECT_EQ(caption_state::report(*page, "PartCommonGeneral"), "");
    }
    // A drum voice has no tuning at all.
    writeShown(page->microTuning, minimum + 3);
    // Offset 3 has a root, so its disappearance here is the drum flag's doing; clearing the flag
    // must bring it back without a new write.
    page->setVoiceTypeFlag(true);
    EXPECT_TRUE(page->microTuningRoot->isHidden());
    EXPECT_EQ(caption_state::report(*page, "PartCommonGeneral"), "");
    page->setVoiceTypeFlag(false);
    EXPECT_FALSE(page->microTuningRoot->isHidden());
}

TEST_F(PartCommonGeneralPageTest, ThePresetScalesAreNumberedAndTheUserScalesKeepTheirNames) {
    // Builds the 21 labels the list must show: Pre1 to Pre13, then User1 to User8.
    QStringList expected;
    for (int i = 1; i <= 13; ++i)
        expected << QStringLiteral("Pre%1").arg(i);
    for (int i = 1; i <= 8; ++i)
        expected << QStringLiteral("User%1").arg(i);
    // The model's texts: thirteen preset names, then User1 to User8.
    const int minimum = scaleMinimum();
    for (int i = 0; i < 13; ++i)
        EXPECT_FALSE(scaleText(minimum + i).startsWith(QStringLiteral("User"))) << i;
    // Pins the border between the two groups: thirteen presets take offsets 0 to 12, so offset 13
    // is the first user scale.
    EXPECT_EQ(scaleText(minimum + 13).toStdString(), "User1");
    // The labels are one string joined by semicolons. The presets appear there by number, not
    // under the names the model has for them.
    EXPECT_EQ(page->microTuning->labels().toStdString(), expected.join(QLatin1Char(';')).toStdString());

    page->setVoiceTypeFlag(true);
    // A drum voice empties the list, and going back must rebuild the same one.
    EXPECT_TRUE(page->microTuning->labels().isEmpty());
    page->setVoiceTypeFlag(false);
    EXPECT_EQ(page->microTuning->labels().toStdString(), expected.join(QLatin1Char(';')).toStdString());
}

TEST_F(PartCommonGeneralPageTest, AUserScaleNamesItsTuningAndTheInfoTextFollows) {
    const int minimum = scaleMinimum();
    writeShown(page->microTuning, minimum + 13); // User1
    // Kept as the base: each user tuning has its name in a block of its own, so the notifier has
    // to move with the scale.
    const short firstBlock = page->microTuningNameNotifier->block;
    writeShown(page->microTuning, minimum + 15); // User3
    ASSERT_EQ(scaleText(minimum + 15).toStdString(), "User3");
    // From User1 to User3 is two tuning steps and so two blocks, here from 18 to 20.
    EXPECT_EQ(page->microTuningNameNotifier->block, firstBlock + 2);

    QString name;
    // Asks the model for the same name directly: user tuning index 2, block 20, parameter 1.
    editor().core->MAPI_getDisplayStringForValue(0, 0, &name, nullptr, 2, 0, 20, 1);
    EXPECT_EQ(page->labelMicroTuningName->text().toStdString(), name.toStdString());
    // The window keeps its info texts by widget, so the label's pointer is the key.
    const auto& texts = Access::paramInfoTexts(*shared().window);
    ASSERT_TRUE(texts.contains(page->labelMicroTuningName));
    EXPECT_EQ(texts.value(page->labelMicroTuningName).toStdString(),
              ("Micro Tuning Name\n  " + name).toStdString());

    // A preset scale shows its own text.
    writeShown(page->microTuning, minimum + 1);
    EXPECT_EQ(page->labelMicroTuningName->text().toStdString(), scaleText(minimum + 1).toStdString());

    // After the reset this pointer serves only as a key for the lookup and is not dereferenced.
    // The entry must be gone, or the window would keep a text for a destroyed label.
    TMemProxy_tollan* const label = page->labelMicroTuningName;
    page.reset();
    EXPECT_FALSE(Access::paramInfoTexts(*shared().window).contains(label));
}

TEST_F(PartCommonGeneralPageTest, TheChosenTuningsNameFollowsARenameItsUndoAndARefresh) {
    const int minimum = scaleMinimum();
    // The scale and the name are both remembered, since the core they live in is shared with the
    // other tests.
    const int scaleBefore = page->microTuning->value();
    writeShown(page->microTuning, minimum + 15); // User3: the name of block 20
    constexpr short kUser3NameBlock = 20;
    constexpr short kNameParameter = 1;
    VornIMemAPI_tollan* const core = editor().core;
    QString before;
    ASSERT_EQ(core->MAPI_getStringParam(kUser3NameBlock, kNameParameter, 0, before), S_OK);
    // The label and the window's info text must change together, so each step checks both.
    const auto expectShown = [&](const QString& name) {
        EXPECT_EQ(page->labelMicroTuningName->text().toStdString(), name.toStdString());
        EXPECT_EQ(Access::paramInfoTexts(*shared().window).value(page->labelMicroTuningName).toStdString(),
                  ("Micro Tuning Name\n  " + name).toStdString());
    };

    // A rename from the instrument or another page.
    ASSERT_EQ(core->MAPI_setStringParam(kUser3NameBlock, kNameParameter, 0, QStringLiteral("Werckmeister")), S_OK);
    settle();
    expectShown(QStringLiteral("Werckmeister"));

    // A rename the user makes, and its undo.
    core->MAPI_flushUndoBuffers();
    // A second name field on the same parameter plays the user's part: its edit goes through the
    // undo buffers, which were flushed just before, so this rename is the step that undo takes
    // back.
    CNameEditor_tollan field;
    field.setNamedAddress(QStringLiteral("FDkSystemMicroTuning/kName"));
    field.memAPI = core;
    // Index 2 selects the third user tuning, the one the page shows. The address and the core are
    // set before the binding is asked for.
    ASSERT_EQ(core->MAPI_assignServerBlock(&field, 2), S_OK);
    QString renamed = QStringLiteral("Kirnberger");
    field.setText(renamed);
    settle();
    expectShown(QStringLiteral("Kirnberger"));
    // True asks for undo. The name returns to the one set before the field's edit, and the page
    // must follow this as it follows any other change.
    ASSERT_EQ(core->MAPI_performUndoRedo(true), S_OK);
    settle();
    expectShown(QStringLiteral("Werckmeister"));

    // What a bulk leaves without a report is read again by the window's refresh.
    page->labelMicroTuningName->setText(QStringLiteral("stale"));
    // Only the label was overwritten and the model still holds the name, so no notification will
    // come; refresh() has to read it again.
    page->refresh();
    expectShown(QStringLiteral("Werckmeister"));

    // Another user tuning: the name notifier follows it, and only its name shows.
    writeShown(page->microTuning, minimum + 13); // User1
    ASSERT_EQ(core->MAPI_setStringParam(kUser3NameBlock, kNameParameter, 0, QStringLiteral("Not shown")), S_OK);
    // User3 was renamed while User1 is chosen. A notifier still on block 20 would put "Not shown"
    // on the label.
    settle();
    QString first;
    // Index 0 and block 18: the name of User1, which must still stand.
    core->MAPI_getDisplayStringForValue(0, 0, &first, nullptr, 0, 0, 18, 1);
    expectShown(first);

    // Puts the name back, drops the undo steps of this test and returns to the old scale, so later
    // tests find the model as it was.
    core->MAPI_setStringParam(kUser3NameBlock, kNameParameter, 0, before);
    core->MAPI_flushUndoBuffers();
    writeShown(page->microTuning, scaleBefore);
}

// Pitch Bend Range shows the track its two handles run on, from end to end,
// even where the handles touch, and its two values beside it.
TEST_F(PartCommonGeneralPageTest, ThePitchBendRangeShowsItsTrackAndItsValues) {
    // Shown for real, because the value texts are checked with isVisible() further down.
    page->show();
    settle();
    CTwinSlider_tollan* const range = page->pitchBend;
    const QImage drawn = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The track's rectangle is in the slider's coordinates, while the picture is of the page, so
    // it is moved by the slider's place on the page.
    const QRect domain = range->moveDomain().translated(range->mapTo(page.get(), QPoint(0, 0)));
    // The ground is sampled 4 pixels left of the track, where the page shows and not the slider's
    // groove.
    const QColor ground(drawn.pixel(domain.left() - 4, domain.top() + 1));
    // The track's top edge: lit across the whole travel, clear of the page's ground.
    const int y = domain.top();
    const QPoint origin = range->mapTo(page.get(), QPoint(0, 0));
    const QSize handle = range->sliderImage().size();
    // Each handle's rectangle takes its x from the slider position and has its top moved to the
    // track's. With the slider at y 96 and the track at 100, 0 + 96 + (100 - 96) gives 100.
    const QRect handles[] = {QRect(QPoint(range->getSliderPos(range->lowSlider()), 0) + origin + QPoint(0, y - origin.y()), handle),
                             QRect(QPoint(range->getSliderPos(range->highSlider()), 0) + origin + QPoint(0, y - origin.y()), handle)};
    int edged = 0;
    int open = 0;
    // Walks along the top edge pixel by pixel, leaving 4 pixels off at either end and skipping the
    // columns a handle covers. Of the rest it counts those that stand out from the ground by 3:1.
    for (int x = domain.left() + 4; x < domain.right() - 4; ++x) {
        if (handles[0].contains(x, y) || handles[1].contains(x, y))
            continue;
        ++open;
        edged += tollan_test::contrastRatio(QColor(drawn.pixel(x, y)), ground) >= 3.0 ? 1 : 0;
    }
    // More than half the travel must be free of handles; otherwise the equality below could hold
    // with hardly a pixel looked at.
    EXPECT_GT(open, domain.width() / 2);
    EXPECT_EQ(edged, open);
    for (CTextSlider_tollan* value : {page->textPitchBendLower, page->textPitchBendUpper}) {
        SCOPED_TRACE(qPrintable(value->objectName()));
        ASSERT_TRUE(value->isVisible());
        // Looks for the text in the value's own box, mapped to the page's picture.
        const tollan_test::DrawnText read =
            tollan_test::textIn(drawn, QRect(value->mapTo(page.get(), QPoint(0, 0)), value->size()));
        EXPECT_GE(read.contrast, 4.5);
        EXPECT_FALSE(read.ink.isEmpty());
    }
}

// The voice name reads in its field: 4.5:1 and letters 7 pixels high.
TEST_F(PartCommonGeneralPageTest, TheVoiceNameReadsInItsField) {
    CNameEditor_tollan* const field = page->voiceNameEdit;
    VornIMemAPI_tollan* const core = editor().core;
    QString before;
    // The voice name belongs to the shared model, so it is read first and written back at the end.
    ASSERT_EQ(core->MAPI_getStringParam(field->block, field->parameter, field->channel, before), S_OK);
    core->MAPI_setStringParam(field->block, field->parameter, field->channel, QStringLiteral("GM Voice 001"));
    settle();
    // The pixel fonts as the part tree gives them to the pages it makes.
    NS_Utilities_tollan::adjustFont(page.get());
    page->show();
    // Only the field is grabbed, so the picture's whole rectangle is the area to search for ink.
    const QImage drawn = field->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const tollan_test::DrawnText read = tollan_test::textIn(drawn, drawn.rect());
    EXPECT_GE(read.contrast, 4.5);
    EXPECT_GE(read.ink.height(), 7);
    core->MAPI_setStringParam(field->block, field->parameter, field->channel, before);
    settle();
}

TEST_F(PartCommonGeneralPageTest, ATypedVoiceNameIsStoredAsItIsShown) {
    CNameEditor_tollan* const field = page->voiceNameEdit;
    VornIMemAPI_tollan* const core = editor().core;
    QString before;
    ASSERT_EQ(core->MAPI_getStringParam(field->block, field->parameter, field->channel, before), S_OK);
    // Sent directly to the field, so entering edit mode does not depend on the test window getting
    // the real focus.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(field, &in);
    ASSERT_TRUE(field->isEditing());
    // The base class's setText puts the characters in as if typed. The field's own setText, used
    // for the rename in the tuning test, also writes to the model, which must not happen before
    // Return.
    field->QLineEdit::setText(QStringLiteral(" Night Pad  "));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(field, &enter);
    settle();
    QString stored;
    ASSERT_EQ(core->MAPI_getStringParam(field->block, field->parameter, field->channel, stored), S_OK);
    // One blank in front and two behind are cut off, while the one inside the name stays. The
    // field must then show the stored form, not the typed one.
    EXPECT_EQ(stored.toStdString(), "Night Pad");
    EXPECT_EQ(field->text().toStdString(), "Night Pad");
    core->MAPI_setStringParam(field->block, field->parameter, field->channel, before);
    // Drops the undo steps, so that a later undo cannot bring this test's name back.
    core->MAPI_flushUndoBuffers();
    settle();
}

TEST_F(PartCommonGeneralPageTest, SettingTheMemoryAgainReplacesTheMicroTuningNotifiersAndTheNameFollows) {
    const int minimum = scaleMinimum();
    writeShown(page->microTuning, minimum + 13); // User1: the name notifier is bound by block
    // A QPointer turns null when its object is destroyed, which lets the test see the old
    // notifiers go without touching them.
    const QPointer<CSimpleNotifier_tollan> oldName = page->microTuningNameNotifier;
    const QPointer<CSimpleNotifier_tollan> oldScale = page->microTuningScaleNotifier;
    ASSERT_FALSE(oldName.isNull());
    ASSERT_FALSE(oldScale.isNull());
    // Copied by value, since the notifier it comes from will no longer exist when the block is
    // compared.
    const short firstBlock = oldName->block;

    // The new notifiers report while they are made; the old ones must be gone by then.
    page->setMemAPI(editor().core);
    settle();
    EXPECT_TRUE(oldName.isNull());
    EXPECT_TRUE(oldScale.isNull());
    ASSERT_NE(page->microTuningNameNotifier, nullptr);
    ASSERT_NE(page->microTuningScaleNotifier, nullptr);
    // Counts the page's notifiers on the two tuning addresses: one pair gives 2, and a leftover
    // pair would make it 4.
    int bound = 0;
    for (CSimpleNotifier_tollan* notifier : page->findChildren<CSimpleNotifier_tollan*>(Qt::FindDirectChildrenOnly))
        if (notifier->namedAddress() == QStringLiteral("FDkSystemMicroTuning/kName") ||
            notifier->namedAddress() == QStringLiteral("FEkVoiceCommonParam8/kMicroTuningScale"))
            ++bound;
    EXPECT_EQ(bound, 2);

    // The new pair follows the scale and names the tuning.
    writeShown(page->microTuning, minimum + 15); // User3
    // The new name notifier must move by block as the old one did, two blocks on from User1 to
    // User3.
    EXPECT_EQ(page->microTuningNameNotifier->block, firstBlock + 2);
    QString name;
    editor().core->MAPI_getDisplayStringForValue(0, 0, &name, nullptr, 2, 0, 20, 1);
    EXPECT_EQ(page->labelMicroTuningName->text().toStdString(), name.toStdString());
    writeShown(page->microTuning, minimum + 1);
    EXPECT_EQ(page->labelMicroTuningName->text().toStdString(), scaleText(minimum + 1).toStdString());
}

TEST_F(PartCommonGeneralPageTest, AnOpenPopUpWinsOverThePointerAndTheMarkerFollows) {
    enter(page->textLowGain, true);
    // Bands count from 0: low, mid, high. Pointing at the low gain text lights band 0.
    EXPECT_EQ(page->bandSpotlight, 0);
    page->dialMidQ->popupAction(true);
    settle();
    // The pointer is still over the low gain text, yet the open dial of the mid band takes the
    // spotlight, and the curve is told the same band.
    EXPECT_EQ(page->bandSpotlight, 1);
    EXPECT_EQ(page->c3BandEqCurve->spotlightBand(), 1);
    EXPECT_TRUE(page->bandIndicator->isVisible() || !page->bandIndicator->isHidden());
    EXPECT_EQ(page->bandIndicator->geometry(), QRect(375, 302, 5, 5));

    page->dialMidQ->popupAction(false);
    settle();
    // Closing the dial falls back to the band under the pointer. No new Enter event is sent, so
    // the page must have remembered it.
    EXPECT_EQ(page->bandSpotlight, 0);
    EXPECT_EQ(page->bandIndicator->geometry(), QRect(304, 302, 5, 5));

    enter(page->textLowGain, false);
    // With no dial open and the pointer gone, -1 stands for no band, and the marker is hidden.
    EXPECT_EQ(page->bandSpotlight, -1);
    EXPECT_EQ(page->c3BandEqCurve->spotlightBand(), -1);
    EXPECT_TRUE(page->bandIndicator->isHidden());

    // A widget outside the EQ lights nothing.
    enter(page->textDryLevel, true);
    EXPECT_EQ(page->bandSpotlight, -1);
    enter(page->textDryLevel, false);
}

TEST_F(PartCommonGeneralPageTest, EachBandsMarkerIsDrawnInItsColourUnderItsColumn) {
    struct Case {
        int band;
        QPoint at;
        QColor colour;
    };
    // At the background's own size, so that positions on the page and pixels in the picture agree.
    page->resize(515, 540);
    // The marker's columns are 71 pixels apart: 304, 375 and 446, all at the same height.
    for (const Case& c : {Case{0, {304, 302}, QColor(255, 0, 0)}, Case{1, {375, 302}, QColor(0, 255, 0)},
                          Case{2, {446, 302}, QColor(204, 0, 255)}}) {
        SCOPED_TRACE(c.band);
        page->showStateHandle(c.band);
        EXPECT_FALSE(page->bandIndicator->isHidden());
        EXPECT_EQ(page->bandIndicator->geometry(), QRect(c.at, QSize(5, 5)));
        const QImage picture = page->grab().toImage();
        // Two points of the 5 by 5 marker, its middle and its last pixel. For band 0 these are
        // (306, 304) and (308, 306), which shows that the colour fills the marker to its corner.
        EXPECT_EQ(picture.pixelColor(c.at + QPoint(2, 2)), c.colour);
        EXPECT_EQ(picture.pixelColor(c.at + QPoint(4, 4)), c.colour);
    }
    // The values on either side of the valid range 0 to 2. Band 2 is shown first each time, so the
    // hidden marker is the result of the second call.
    for (int band : {-1, 3}) {
        page->showStateHandle(2);
        page->showStateHandle(band);
        EXPECT_TRUE(page->bandIndicator->isHidden()) << band;
    }
}

TEST_F(PartCommonGeneralPageTest, PointingAtACurveHandleShowsItsMarkerWithoutLightingTheBand) {
    // Called by name through Qt's meta-object system; the result is false if the curve has no such
    // method taking an int, so a renamed one fails here.
    ASSERT_TRUE(QMetaObject::invokeMethod(page->c3BandEqCurve, "mouseOnHandle", Q_ARG(int, 2)));
    EXPECT_FALSE(page->bandIndicator->isHidden());
    EXPECT_EQ(page->bandIndicator->geometry().topLeft(), QPoint(446, 302));
    // The handle moves the marker only. Lighting the band is left to the page's own widgets and
    // their open dials.
    EXPECT_EQ(page->bandSpotlight, -1);
    ASSERT_TRUE(QMetaObject::invokeMethod(page->c3BandEqCurve, "mouseOnHandle", Q_ARG(int, -1)));
    EXPECT_TRUE(page->bandIndicator->isHidden());
}

TEST_F(PartCommonGeneralPageTest, APageCopyAndPasteLeaveThePartsOwnSettingsAndTheTuningNameAlone) {
    // Compared as a whole list, order included: thirteen addresses of the part and, last, the
    // tuning's name.
    const QStringList paste = {
        "FEkMultiPartParam8/kReceiveChannel",
        "FEkMultiPartParam8/kVoiceToArpTypeSwitch",
        "FEkMultiPartParam8/kOutputSelect",
        "FEkMultiPartParam8/kVoicePanOnOff",
        "FEkMultiPartParam8/kVelocitySenseDepth",
        "FEkMultiPartParam8/kVelocitySenseOffset",
        "FEkMultiPartParam8/kNoteLimitLow",
        "FEkMultiPartParam8/kNoteLimitHigh",
        "FEkMultiPartParam8/kVelocityLimitLow",
        "FEkMultiPartParam8/kVelocityLimitHigh",
        "FEkMultiPartParam8/kDetune",
        "FEkMultiPartParam8/kFegSustainLevel",
        "FEkMultiPartParam8/kDryLevel",
        // The name notifier's address begins with "F" like the part's own: one
        // user tuning's name must not land on another.
        "FDkSystemMicroTuning/kName",
    };
    EXPECT_EQ(page->pasteExcludeList(), paste);
    // Copying leaves out the name alone; the part's settings may be copied and are held back when
    // pasting.
    EXPECT_EQ(page->copyExcludeList(), QStringList{"FDkSystemMicroTuning/kName"});
    // The same in every mode and for every voice type.
    setMode(0);
    // Voice mode and a drum voice hide many of these widgets, but the list must not depend on what
    // is shown.
    page->setVoiceTypeFlag(true);
    EXPECT_EQ(page->pasteExcludeList(), paste);
    page->setVoiceTypeFlag(false);
    // The exclusions are written exactly as the form binds them.
    for (const QString& address : paste.mid(0, 13)) {
        // Takes the first thirteen addresses and looks for a proxy with exactly that text among
        // all of the page's descendants. A misspelt exclusion would match nothing and the setting
        // would be pasted after all.
        bool bound = false;
        for (QObject* child : page->findChildren<QObject*>())
            if (auto* proxy = dynamic_cast<TMemProxy_tollan*>(child);
                proxy && proxy->namedAddress() == address)
                bound = true;
        EXPECT_TRUE(bound) << address.toStdString();
    }
}

TEST(EqHandleInfo, RecordsHoldTheirMarkerAndCopyWhole) {
    const EqHandleInfo none;
    EXPECT_EQ(none.position, QPoint(0, 0));
    EXPECT_EQ(none.size, QSize(0, 0));
    // Black with alpha 0 is a valid colour in Qt and not equal to a default QColor, so the record
    // has to set it explicitly.
    EXPECT_EQ(none.color, QColor(0, 0, 0, 0));
    EXPECT_TRUE(none.pixmap.isNull());
    EXPECT_EQ(none.band, -1);

    // The constructor makes the pixmap itself from size and colour, so the copy below has to carry
    // a filled 5 by 5 picture along with the plain fields.
    const EqHandleInfo record(QPoint(10, 20), QSize(5, 5), QColor(204, 0, 255), 2);
    EqHandleInfo copy;
    copy = record;
    EXPECT_EQ(copy.position, QPoint(10, 20));
    EXPECT_EQ(copy.band, 2);
    EXPECT_EQ(copy.pixmap.size(), QSize(5, 5));
    EXPECT_EQ(copy.pixmap.toImage().pixelColor(4, 4), QColor(204, 0, 255));

    QWidget host;
    CExpress marker(&host);
    marker.setGeometry(1, 2, 7, 9);
    copy.moveWidget(&marker);
    // moveWidget takes the position from the record and leaves the size alone: the marker goes
    // from (1, 2) to (10, 20) and stays 7 by 9.
    EXPECT_EQ(marker.geometry(), QRect(10, 20, 7, 9));
}

TEST(EqHandleInfo, TheGeneralPagesTableIsMadeOnceOnFirstUse) {
    const auto& table = PartCommonGeneral::bandIndicatorTable();
    // Two calls must return the same object and not an equal copy.
    EXPECT_EQ(&table, &PartCommonGeneral::bandIndicatorTable());
    for (int band = 0; band < PartCommonGeneral::kBandCount; ++band) {
        // The index into the table is the band number, so an entry out of order would give a band
        // another band's place and colour.
        EXPECT_EQ(table[std::size_t(band)].band, band);
        EXPECT_EQ(table[std::size_t(band)].size, QSize(5, 5));
        EXPECT_FALSE(table[std::size_t(band)].pixmap.isNull());
    }
}

// The values on the page's dark ground read at 4.5:1 at least: the ink of each
// shown value text against the colour most of its box's edge shows, on the
// page as drawn.
TEST_F(PartCommonGeneralPageTest, ValuesReadOnThePage) {
    const QImage drawn = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int measured = 0;
    for (CTextSlider_tollan* text : page->findChildren<CTextSlider_tollan*>()) {
        // isVisibleTo(page) asks whether the text would show if the page did, which works although
        // the page itself is not shown. Texts in another colour than the value ink are not
        // measured.
        if (!text->isVisibleTo(page.get()) || text->foregroundColor() != QColor::fromRgba(NS_Utilities_tollan::kValueInk))
            continue;
        // Mapped to the page's coordinates and cut to the picture, so that no pixel outside it is
        // read.
        const QRect box = QRect(text->mapTo(page.get(), QPoint(0, 0)), text->size()).intersected(drawn.rect());
        const QColor behind = tollan_test::edgeGround(drawn, box);
        EXPECT_GE(tollan_test::textContrast(drawn, box, behind), 4.5)
            << qPrintable(text->objectName()) << " on " << qPrintable(behind.name());
        ++measured;
    }
    // Without a minimum the test would also pass if the filter above let no text through.
    EXPECT_GE(measured, 4);
}
