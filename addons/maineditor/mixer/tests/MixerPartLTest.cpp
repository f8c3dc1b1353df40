// The large multi mixer and its part strips on the real editor core and the
// real main editor: layouts, send dials, strip texts, drops, the common row's
// selectors and switches, compare masks and the context menus.
#include "addons/maineditor/mixer/tests/MixerTestSupport.h"

#include "addons/maineditor/shell/tests/CaptionStateCheck.h"

#include "tools/imagegen/tests/KnobMeasure.h"
#include "widgets/PopupDial.h"
#include "widgets/VPopup.h"

#include <QPainter>
#include <QTimerEvent>

namespace {

using namespace mixer_test;

// Some tests build a view or strip of their own, others use the one inside the window. The latter
// have to put back the values, the selected part and the layout they change.
class MixerPartLTest : public MixerViewTest {
protected:
    // A failed ASSERT leaves a test at once, perhaps while the window's view is still narrow, so
    // the layout is restored here and not only in the test bodies. On a view that is already wide
    // the call does nothing.
    void TearDown() override
    {
        // The window's own large view back in the layout it starts in.
        if (MixerPartL* view = Access::mixerPartL(window()))
            view->stretch(true);
    }
};
using LargeRecordingStrip = RecordingStrip<MixerPartLBar>;

// The columns a strip hides beside a page, and the common row's full-width widgets.
std::vector<QWidget*> stripSideHidden(MixerPartLBar* strip)
{
    // The last two, the send dials, have a second condition: at full width they show only for
    // output select 0 or 25. A caller that expects the whole list back needs one of these values
    // in the strip.
    return {strip->dialPan,  strip->sliderLevel,       strip->textLevel,      strip->rcvChannel,
            strip->popupOutputSelect, strip->buttonArpeggio, strip->dialChorusSend, strip->dialReverbSend};
}
// These stay visible in both layouts, so a check of the narrow strip has to find them shown.
std::vector<QWidget*> stripKept(MixerPartLBar* strip)
{
    return {strip->labelVoiceLibrary, strip->dialEQLowGain, strip->dialEQMidGain, strip->dialEQHighGain,
            strip->buttonInsertion,   strip->buttonSolo};
}
std::vector<QWidget*> commonFullWidth(MixerPartL& view)
{
    // The M twins of the master effect button and selector are left out because they show the
    // other way round, only in the narrow layout.
    return {view.buttonInsertionEffect, view.buttonChorus,        view.chorusType,
            view.buttonReverb,          view.reverbType,          view.buttonMasterEffectL,
            view.masterEffectTypeL,     view.sliderLevel,         view.textLevel};
}

// ---- start state and layouts -------------------------------------------------------------

TEST_F(MixerPartLTest, StartsFullWidthAndAnUnchangedStretchDoesNothing)
{
    QWidget top;
    top.resize(805, 543);
    // The parent owns the view, so it goes with top at the end of the test and is not deleted
    // here.
    auto* view = new MixerPartL(&top, nullptr);
    view->move(0, 21);
    // The view starts 21 below the top of a window 543 high, which leaves exactly 522.
    EXPECT_EQ(view->size(), QSize(805, 522));
    EXPECT_TRUE(view->isStretched());
    EXPECT_FALSE(view->backgroundL->isHidden());
    EXPECT_TRUE(view->backgroundM->isHidden());
    EXPECT_TRUE(view->buttonMasterEffectM->isHidden());
    EXPECT_TRUE(view->masterEffectTypeM->isHidden());
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(view->lbar(i)->isStretched()) << i;
        // Strips are 27 apart and each select button sits 6 below the top of its strip: for part 3
        // the strip is at y 151 and the button at 157.
        EXPECT_EQ(view->bar(i)->pos(), QPoint(2, 70 + 27 * i)) << i;
        EXPECT_EQ(view->selectButton(i)->pos(), QPoint(3, 76 + 27 * i)) << i;
    }
    // A fresh view has nothing selected, which reads as -2. The common row reads as -1 and the
    // parts as 0 to 15.
    EXPECT_EQ(view->checkedSelect(), -2);
    top.show();
    QCoreApplication::processEvents();

    // The current value: no repaint, strips untouched.
    view->lbar(4)->dialPan->hide();
    // Runs the repaint that hiding the dial may cause before the counter is installed, so it
    // cannot be blamed on the stretch below.
    QCoreApplication::processEvents();
    StripPaintCounter paints;
    view->installEventFilter(&paints);
    view->stretch(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.paints, 0);
    // The hidden dial is the probe: had the view laid out its strips again, a full-width layout
    // would have shown it.
    EXPECT_TRUE(view->lbar(4)->dialPan->isHidden());
    // A strip's own stretch lays it out again even so.
    view->lbar(4)->stretch(true);
    EXPECT_FALSE(view->lbar(4)->dialPan->isHidden());
}

TEST_F(MixerPartLTest, SideLayoutHidesTheRightHandColumnsAndFullWidthRestoresThem)
{
    MixerPartL view(nullptr, nullptr);
    // A part is selected first so that one strip has a highlight which must change its image with
    // the layout.
    view.setPart(6);
    ASSERT_FALSE(view.lbar(6)->selectL->isHidden());
    view.stretch(false);
    EXPECT_TRUE(view.backgroundL->isHidden());
    EXPECT_FALSE(view.backgroundM->isHidden());
    EXPECT_FALSE(view.buttonMasterEffectM->isHidden());
    EXPECT_FALSE(view.masterEffectTypeM->isHidden());
    // The five EQ gain dials of the common row belong to both layouts, so they are looked up by
    // object name and must stay visible.
    for (int n = 0; n < 5; ++n)
        EXPECT_FALSE(view.frameMultiCommon->findChild<QWidget*>(QStringLiteral("dialEQGain%1").arg(n + 1))->isHidden())
            << n;
    for (QWidget* widget : commonFullWidth(view))
        EXPECT_TRUE(widget->isHidden()) << widget->objectName().toStdString();
    for (int i = 0; i < 16; ++i) {
        MixerPartLBar* strip = view.lbar(i);
        EXPECT_FALSE(strip->isStretched()) << i;
        for (QWidget* widget : stripSideHidden(strip))
            EXPECT_TRUE(widget->isHidden()) << i << widget->objectName().toStdString();
        for (QWidget* widget : stripKept(strip))
            EXPECT_FALSE(widget->isHidden()) << i << widget->objectName().toStdString();
        // The highlight only on the checked row, in the side image.
        EXPECT_EQ(!strip->selectM->isHidden(), i == 6) << i;
        EXPECT_TRUE(strip->selectL->isHidden()) << i;
    }
    // The view's own two highlights belong to the common row. With part 6 selected neither may
    // show, whichever layout is on.
    EXPECT_TRUE(view.selectL->isHidden());
    EXPECT_TRUE(view.selectM->isHidden());

    // Back to full width: everything checked above has to turn round, and the highlight of part 6
    // has to move back to the wide image.
    view.stretch(true);
    EXPECT_TRUE(view.buttonMasterEffectM->isHidden());
    EXPECT_TRUE(view.masterEffectTypeM->isHidden());
    for (QWidget* widget : commonFullWidth(view))
        EXPECT_FALSE(widget->isHidden()) << widget->objectName().toStdString();
    for (int i = 0; i < 16; ++i) {
        MixerPartLBar* strip = view.lbar(i);
        // Output select 0 ("L&R") in a fresh strip: the sends show too.
        for (QWidget* widget : stripSideHidden(strip))
            EXPECT_FALSE(widget->isHidden()) << i << widget->objectName().toStdString();
        EXPECT_EQ(!strip->selectL->isHidden(), i == 6) << i;
        EXPECT_TRUE(strip->selectM->isHidden()) << i;
    }

    // The common row's highlight follows the layout too, never both at once.
    view.setMultiCommon();
    // With the common row selected, the same pair of highlights that stayed hidden for part 6 now
    // has to swap with each change of layout.
    view.stretch(false);
    EXPECT_FALSE(view.selectM->isHidden());
    EXPECT_TRUE(view.selectL->isHidden());
    view.stretch(true);
    EXPECT_FALSE(view.selectL->isHidden());
    EXPECT_TRUE(view.selectM->isHidden());
    // Selecting the common row has to clear the selection of part 6 made at the start.
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(view.lbar(i)->isSelected()) << i;
}

// Each layout shows the picture of its state of the table, and the captions
// it carries name what the mixer shows there, strips too.
TEST_F(MixerPartLTest, EachLayoutShowsTheCaptionsOfWhatItShows)
{
    MixerPartL view(nullptr, nullptr);
    // Full width comes twice, so captions left over from the narrow layout would be found on the
    // way back.
    for (bool stretched : {true, false, true}) {
        SCOPED_TRACE(stretched);
        view.stretch(stretched);
        // The report is empty when all captions match, and otherwise its text appears in the
        // failure. The table counts strips from 1 and the view from 0, hence k - 1.
        EXPECT_EQ(caption_state::reportWithStrips(view, "MixerPartL",
                                                  [&](const QString&, int k) -> QWidget* { return view.lbar(k - 1); }),
                  "");
    }
}

TEST_F(MixerPartLTest, SendDialsFollowTheOutputSelectAndTheLayout)
{
    // This strip stands alone without an editor or memory, so only the calls below can change its
    // output select.
    MixerPartLBar strip(nullptr, nullptr, 2, 70);
    struct Case {
        int outputSelect;
        bool stretched;
        bool visible;
    };
    // At full width the sends show for 0 and 25 and hide for the values between, sampled here at
    // 1, 9 and 24. In the narrow layout they stay hidden even for 0 and 25.
    const Case cases[] = {
        {0, true, true},   {25, true, true},   {1, true, false},  {9, true, false},
        {24, true, false}, {0, false, false},  {25, false, false}, {3, false, false},
    };
    for (const Case& c : cases) {
        // The layout is set before the value, so the value handler has to take the layout into
        // account: with 0 in the narrow layout it may not bring the sends back.
        strip.stretch(c.stretched);
        strip.outputSelectChanged(c.outputSelect);
        EXPECT_EQ(!strip.dialChorusSend->isHidden(), c.visible) << c.outputSelect << " " << c.stretched;
        EXPECT_EQ(!strip.dialReverbSend->isHidden(), c.visible) << c.outputSelect << " " << c.stretched;
    }
    // Back to full width: the current output select decides.
    strip.popupOutputSelect->setRange(0, 25);
    // From here the value is in the selector itself and not passed to the handler. No parameter
    // supplies a range for this unbound strip, so it was set by hand to make 11 a valid value.
    strip.popupOutputSelect->setValue(11);
    strip.stretch(false);
    strip.stretch(true);
    // Stretching read 11 from the selector, and 11 hides the sends even at full width.
    EXPECT_TRUE(strip.dialChorusSend->isHidden());
    strip.popupOutputSelect->setValue(0);
    strip.stretch(false);
    // The value is 0 by now, which would show the sends, but the narrow layout outweighs it until
    // the strip is wide again.
    EXPECT_TRUE(strip.dialChorusSend->isHidden());
    strip.stretch(true);
    EXPECT_FALSE(strip.dialChorusSend->isHidden());
    EXPECT_FALSE(strip.dialReverbSend->isHidden());
}

// ---- strip texts --------------------------------------------------------------------------

TEST_F(MixerPartLTest, StripCategoryBankAndProgramTexts)
{
    MixerPartLBar strip(nullptr, &window(), 2, 70);
    // Once the strip is bound and set to part 3, it reads the addresses that start with 03, the
    // same ones this test writes.
    strip.setMemAPI(&core());
    strip.setPart(3);
    // The test core has no short name for categories 5 and 6, so the cases can leave out either
    // half of the label or both.
    core().noShortName = {5, 6};
    struct Case {
        const char* name;
        int first, second;
        QString label, line;
    };
    // The label joins the short names it finds with a slash and falls back to two dashes. The
    // information line uses full names: for categories 5 and 6 the label is "--", yet the line
    // still names category 6.
    const Case cases[] = {
        {"both short names", 1, 2, shortName(1) + "/" + shortName(2), categoryName(1) + " / " + categoryName(2)},
        {"only the first", 1, 5, shortName(1), categoryName(1)},
        {"only the second", 5, 2, shortName(2), categoryName(2)},
        {"none", 5, 6, QStringLiteral("--"), categoryName(6)},
    };
    // The original categories are kept so that the part can be put back after the cases.
    const int first = get(QStringLiteral("03kVoiceCommonParam8/kVoiceCategory1Main"));
    const int second = get(QStringLiteral("03kVoiceCommonParam8/kVoiceCategory2Main"));
    for (const Case& c : cases) {
        set(QStringLiteral("03kVoiceCommonParam8/kVoiceCategory1Main"), c.first);
        set(QStringLiteral("03kVoiceCommonParam8/kVoiceCategory2Main"), c.second);
        // Called directly, so the expected texts do not depend on the notifiers having run.
        strip.updateCategory();
        EXPECT_EQ(strip.labelCategory->text(), c.label) << c.name;
        const QStringList lines = strip.infoText().split(QLatin1Char('\n'));
        // The lines are part, categories, bank with program number, voice name and shortcut. The
        // size is asserted because the lines are then read by index.
        ASSERT_EQ(lines.size(), 5) << c.name;
        // Parts count from 0 in the code and from 1 in the text, so part 3 reads "Part4".
        EXPECT_EQ(lines[0], QStringLiteral("Part4")) << c.name;
        EXPECT_EQ(lines[1], QStringLiteral("  ") + c.line) << c.name;
        EXPECT_EQ(lines[4], QStringLiteral("Ctrl+L")) << c.name;
    }
    set(QStringLiteral("03kVoiceCommonParam8/kVoiceCategory1Main"), first);
    set(QStringLiteral("03kVoiceCommonParam8/kVoiceCategory2Main"), second);

    // Bank short name on its label, the full name and program number in the information text.
    const int msb = get(QStringLiteral("03kMultiPartVoice/kBankSelectMsb"));
    const int lsb = get(QStringLiteral("03kMultiPartVoice/kBankSelectLsb"));
    unsigned bank = 0;
    // The expected names come from the core's own lookup, so the test does not depend on which
    // voice the part starts with. Without a valid bank there would be nothing to compare, hence
    // the ASSERT.
    ASSERT_EQ(core().MAPI_getVoiceBankFromMSBLSB(unsigned(msb), unsigned(lsb), &bank), S_OK);
    QString bankShort;
    QString bankName;
    core().MAPI_getVoiceBankShortName(bank, &bankShort);
    core().MAPI_getVoiceBankName(bank, &bankName);
    strip.updateVoiceInfo();
    EXPECT_EQ(strip.labelBank->text(), bankShort);
    EXPECT_FALSE(strip.labelProgramNumber->text().isEmpty());
    // The third line is two spaces, the full bank name, " : " and the program number just as its
    // label shows it.
    EXPECT_EQ(strip.infoText().split(QLatin1Char('\n'))[2],
              QStringLiteral("  ") + bankName + QStringLiteral(" : ") + strip.labelProgramNumber->text());
    EXPECT_EQ(strip.infoText().split(QLatin1Char('\n'))[3], QStringLiteral("  ") + strip.labelVoiceName->text());

    // A pair that names no bank: "---" and an empty bank name.
    unsigned none = 0;
    int unknownMsb = 0;
    // Searches upwards for the first MSB that names no bank together with LSB 127, so no
    // particular gap in the bank table is assumed. Reaching 128 means that every pair is in use,
    // and the ASSERT stops the test there.
    while (unknownMsb < 128 && core().MAPI_getVoiceBankFromMSBLSB(unsigned(unknownMsb), 127, &none) == S_OK)
        ++unknownMsb;
    ASSERT_LT(unknownMsb, 128);
    set(QStringLiteral("03kMultiPartVoice/kBankSelectMsb"), unknownMsb);
    set(QStringLiteral("03kMultiPartVoice/kBankSelectLsb"), 127);
    // The strip is not asked to update here; the label has to change from the two writes alone.
    EXPECT_EQ(strip.labelBank->text(), QStringLiteral("---"));
    EXPECT_TRUE(strip.bankName().isEmpty());
    // The empty bank name leaves the indent of two spaces directly before " : ", which makes three
    // spaces in front of the colon.
    EXPECT_EQ(strip.infoText().split(QLatin1Char('\n'))[2],
              QStringLiteral("   : ") + strip.labelProgramNumber->text());
    set(QStringLiteral("03kMultiPartVoice/kBankSelectMsb"), msb);
    set(QStringLiteral("03kMultiPartVoice/kBankSelectLsb"), lsb);

    // A failed lookup keeps the program number shown.
    strip.labelProgramNumber->setText(QStringLiteral("Kept"));
    // Makes the core's display lookup fail. "Kept" is a text no lookup would give, so finding it
    // afterwards shows that the label was not written.
    core().failDisplay = true;
    strip.updateProgramNumber();
    EXPECT_EQ(strip.labelProgramNumber->text(), QStringLiteral("Kept"));
}

TEST_F(MixerPartLTest, OutputSelectReReadsOncePerVoiceTypeSwitch)
{
    MixerPartLBar strip(nullptr, &window(), 2, 70);
    strip.setMemAPI(&core());
    strip.setPart(4);
    const int type = get(QStringLiteral("04kVoiceCommon/kType"));
    // The test needs a change from 0 to 1, so a part that already had a drum voice would make the
    // counts below meaningless.
    ASSERT_EQ(type, 0) << "part 4 starts with a normal voice";
    // Taken after binding and setting the part, so any reading done during that setup is not
    // counted.
    const int reloads = strip.outputSelectReloads();
    set(QStringLiteral("04kVoiceCommon/kType"), 1);
    EXPECT_TRUE(strip.isDrumVoice());
    // Exactly one more: a second reading for the same switch would fail as surely as none.
    EXPECT_EQ(strip.outputSelectReloads(), reloads + 1);
    // Another voice of the same type, and a refresh: no further re-read.
    set(QStringLiteral("04kVoiceCommon/kType"), 1);
    strip.updateVoiceInfo();
    EXPECT_EQ(strip.outputSelectReloads(), reloads + 1);
    set(QStringLiteral("04kVoiceCommon/kType"), 0);
    EXPECT_FALSE(strip.isDrumVoice());
    // Over the whole test the type goes 0, 1, 1, 0. Only the two real changes count, which gives
    // two readings.
    EXPECT_EQ(strip.outputSelectReloads(), reloads + 2);
}

TEST_F(MixerPartLTest, PartEqPopUpsDropTheUnitTheMasterEqKeepsIt)
{
    MixerPartL view(nullptr, nullptr);
    for (CPopupDial_tollan* dial : {view.lbar(0)->dialEQLowGain, view.lbar(0)->dialEQMidGain,
                                    view.lbar(0)->dialEQHighGain}) {
        // The property holds a pattern that is removed from the pop-up text. The $ ties it to the
        // end, so "+6dB" becomes "+6".
        EXPECT_EQ(dial->property("replaceBefore").toString(), QStringLiteral("dB$"));
        dial->setPopupLabelText(QStringLiteral("+6dB"));
        EXPECT_EQ(dial->labelText(), QStringLiteral("+6"));
    }
    // The master EQ dials have no such pattern, so the same text has to come through unchanged.
    // The first and the last of the five stand for the row.
    for (CPopupDial_tollan* dial : {view.dialEQGain1, view.dialEQGain5}) {
        EXPECT_TRUE(dial->property("replaceBefore").toString().isEmpty());
        dial->setPopupLabelText(QStringLiteral("+6dB"));
        EXPECT_EQ(dial->labelText(), QStringLiteral("+6dB"));
    }
    for (int n = 0; n < 5; ++n) {
        auto* dial = view.frameMultiCommon->findChild<CPopupDial_tollan*>(QStringLiteral("dialEQGain%1").arg(n + 1));
        ASSERT_NE(dial, nullptr);
        // The dials are 23 wide and 26 apart, which leaves gaps of 3: the first starts at x 155
        // and the fifth at 259.
        EXPECT_EQ(dial->geometry(), QRect(155 + 26 * n, 2, 23, 23)) << n;
    }
}

// ---- drops ------------------------------------------------------------------------------

TEST_F(MixerPartLTest, DropsTakeOneVoiceAndOutlineTheWideVoiceBox)
{
    // The recording strip stores what it is asked to load, so a drop can be checked through its
    // drops list.
    LargeRecordingStrip strip(nullptr, &window(), 2, 70);
    strip.setMemAPI(&core());
    strip.setPart(9);
    // Only a block that carries this editor's token is taken, which is why the case with token + 1
    // is refused although the rest of it is valid.
    const UINT32 token = window().voiceClipboardSource();
    struct Case {
        const char* name;
        QByteArray bytes;
        bool accepted;
    };
    // Each refused case differs from the accepted one in a single respect: the count, the bank
    // flag, the token or the length.
    const Case cases[] = {
        {"one voice of this editor", voiceBlock(token, 0, 1), true},
        {"two voices", voiceBlock(token, 0, 2), false},
        {"a one-voice whole bank", voiceBlock(token, 1, 1), false},
        {"another editor's token", voiceBlock(token + 1, 0, 1), false},
        {"23 bytes", voiceBlock(token, 0, 1).left(23), false},
    };
    for (const Case& c : cases) {
        // Records of the case before are dropped, so the size check below counts this case alone.
        strip.drops.clear();
        // The three events below hold only a bare pointer to the data, so it has to live until the
        // last of them has been sent.
        std::unique_ptr<QMimeData> mime = voiceMime(c.bytes);
        QDragEnterEvent enter(QPoint(100, 12), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                              Qt::NoModifier);
        // Cleared before sending, so an accepted event can only mean that the strip accepted it.
        enter.ignore();
        QCoreApplication::sendEvent(&strip, &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted) << c.name;
        EXPECT_EQ(!strip.dropCover()->isHidden(), c.accepted) << c.name;
        if (c.accepted) {
            const QImage mark = strip.dropCover()->pixmap().toImage();
            EXPECT_EQ(mark.size(), QSize(801, 27));
            // The four corners span x 71 to 330 and y 10 to 20, a box of 260 by 11 pixels.
            for (const QPoint corner : {QPoint(71, 10), QPoint(330, 10), QPoint(71, 20), QPoint(330, 20)})
                EXPECT_EQ(mark.pixel(corner), qRgba(51, 254, 255, 255)) << corner.x() << "," << corner.y();
            // Three of these points lie one pixel beyond the left, right and bottom edges. The
            // fourth, (200, 15), is inside the box and has to be transparent too, since only the
            // outline is drawn.
            for (const QPoint outside : {QPoint(70, 10), QPoint(331, 15), QPoint(200, 21), QPoint(200, 15)})
                EXPECT_EQ(qAlpha(mark.pixel(outside)), 0) << outside.x() << "," << outside.y();
        }
        // A move with copy already proposed is taken as well.
        QDragMoveEvent move(QPoint(110, 12), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        move.setDropAction(Qt::CopyAction);
        move.ignore();
        QCoreApplication::sendEvent(&strip, &move);
        EXPECT_EQ(move.isAccepted(), c.accepted) << c.name;

        QDropEvent drop(QPointF(110, 12), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                        Qt::NoModifier);
        drop.ignore();
        QCoreApplication::sendEvent(&strip, &drop);
        EXPECT_EQ(drop.isAccepted(), c.accepted) << c.name;
        // The cover has to be gone after the drop in every case; for a refused block it never
        // appeared.
        EXPECT_TRUE(strip.dropCover()->isHidden()) << c.name;
        // Asserted because the first record is read next. A refused block may leave no record at
        // all.
        ASSERT_EQ(strip.drops.size(), c.accepted ? 1u : 0u) << c.name;
        if (c.accepted) {
            // The part comes from the strip, which was set to 9 above.
            EXPECT_EQ(strip.drops[0].part, 9);
            EXPECT_EQ(strip.drops[0].bank, 3);
            EXPECT_EQ(strip.drops[0].number, 17);
        }
    }
}

// ---- the common row -----------------------------------------------------------------------

TEST_F(MixerPartLTest, CommonRowSelectorsUndoListsAndSwitches)
{
    // The window's own view is used because its selectors and switches have to follow the core.
    MixerPartL* view = Access::mixerPartL(window());
    ASSERT_NE(view, nullptr);
    // The effect-type lists: "category:type" for every type of the parameter's range.
    for (CVPopup_tollan* popup : {view->chorusType, view->masterEffectTypeL, view->masterEffectTypeM}) {
        const QStringList items = popup->labels().split(QLatin1Char(';'));
        // One entry per value with both ends counted: a range of 0 to 5 would need 6 entries.
        EXPECT_EQ(items.size(), popup->maximum() - popup->minimum() + 1) << popup->objectName().toStdString();
        for (const QString& item : items)
            EXPECT_EQ(item.count(QLatin1Char(':')), 1) << item.toStdString();
    }
    // Both widgets select the same master effect, one for each layout, so a difference would show
    // other names after a change of layout.
    EXPECT_EQ(view->masterEffectTypeL->labels(), view->masterEffectTypeM->labels());
    EXPECT_NE(view->chorusType->labels(), view->masterEffectTypeL->labels());
    // The reverb list is its parameter's own texts.
    EXPECT_TRUE(view->reverbType->labels().isEmpty());
    const IMemAPI::TSingleAddress reverb = address(QStringLiteral("00kMultiReverbParam16/kTypeIndex"));
    const int reverbValue = get(QStringLiteral("00kMultiReverbParam16/kTypeIndex"));
    QString reverbText;
    // Asks the core for the text of the value in force, since the reverb selector has no list of
    // its own to compare with.
    core().MAPI_getDisplayStringForValue(0, 0, &reverbText, nullptr, reverbValue, 0, reverb.block, reverb.parameter);
    EXPECT_EQ(view->reverbType->text(), reverbText);

    // Chorus has 17 addresses, the template number and then 16 parameters. Reverb and master
    // effect have the 16 parameters only.
    QStringList chorus{QStringLiteral("00kMultiChorusParam16/kTemplateNumber")};
    QStringList reverbs;
    QStringList master;
    for (int n = 1; n <= 16; ++n) {
        chorus << QStringLiteral("00kMultiChorusParam16/kParameter%1").arg(n);
        reverbs << QStringLiteral("00kMultiReverbParam16/kParameter%1").arg(n);
        master << QStringLiteral("00kMultiMasterEffectParam16/kParameter%1").arg(n);
    }
    // The lists are compared as one joined string, so the order and the separator matter as well
    // as the names.
    EXPECT_EQ(view->chorusType->undoNamedAddressList(), chorus.join(QLatin1Char(';')));
    EXPECT_EQ(view->reverbType->undoNamedAddressList(), reverbs.join(QLatin1Char(';')));
    EXPECT_EQ(view->masterEffectTypeL->undoNamedAddressList(), master.join(QLatin1Char(';')));
    EXPECT_EQ(view->masterEffectTypeM->undoNamedAddressList(), master.join(QLatin1Char(';')));

    // Bypass switches show on while their bypass is 0.
    struct Bypass {
        const char* address;
        COnOffButton_tollan* button;
    };
    const Bypass bypasses[] = {{"00kEfBypassSwitchParam8/kInsertion", view->buttonInsertionEffect},
                               {"00kEfBypassSwitchParam8/kChorus", view->buttonChorus},
                               {"00kEfBypassSwitchParam8/kReverb", view->buttonReverb}};
    for (const Bypass& b : bypasses) {
        // The old value is written back after each switch, because this view belongs to the
        // window.
        const int old = get(QLatin1String(b.address));
        set(QLatin1String(b.address), 0);
        EXPECT_TRUE(b.button->isChecked()) << b.address;
        set(QLatin1String(b.address), 1);
        EXPECT_FALSE(b.button->isChecked()) << b.address;
        set(QLatin1String(b.address), old);
    }
    // Both master-effect switches follow one parameter.
    const int master0 = get(QStringLiteral("00kMultiMasterEffectParam8/kOnOff"));
    // Trying both values means that a button which merely starts in the right state cannot pass.
    // Here 1 means on, the reverse of the bypass switches above.
    for (int value : {1, 0}) {
        set(QStringLiteral("00kMultiMasterEffectParam8/kOnOff"), value);
        EXPECT_EQ(view->buttonMasterEffectL->isChecked(), value != 0);
        EXPECT_EQ(view->buttonMasterEffectM->isChecked(), value != 0);
    }
    set(QStringLiteral("00kMultiMasterEffectParam8/kOnOff"), master0);
}

// ---- compare masks and the mute column ----------------------------------------------------

TEST_F(MixerPartLTest, CompareMasksAndTheMuteColumn)
{
    // The window has to be shown, as childAt below finds visible children only.
    QWidget top;
    top.resize(805, 543);
    auto* view = new MixerPartL(&top, &window());
    view->move(0, 21);
    view->setPart(0);
    top.show();
    QCoreApplication::processEvents();
    KeyRecorder keys;
    // One watched widget is to lie under the multi cover and two are to stay free of it, so both
    // outcomes of a key press can be seen.
    for (QObject* object : {static_cast<QObject*>(view->lbar(3)->dialEQLowGain),
                            static_cast<QObject*>(view->selectButton(3)), static_cast<QObject*>(view->selectADvNET)})
        keys.watch(object);

    view->multiCompareMode(true);
    QLabel* cover = view->compareCover();
    // The cover stops at 507 of 522, so the bottom 15 pixels, where selectADvNET sits, stay free.
    EXPECT_EQ(cover->geometry(), QRect(0, 0, 805, 507));
    EXPECT_FALSE(keyReaches(keys, view->lbar(3)->dialEQLowGain));
    EXPECT_TRUE(keyReaches(keys, view->selectButton(3)));
    EXPECT_TRUE(keyReaches(keys, view->selectADvNET));
    // The select buttons lie within the cover's area, so they are reachable only if they are
    // stacked above it.
    EXPECT_EQ(view->childAt(view->commonSelectButton()->geometry().center()), view->commonSelectButton());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(view->childAt(view->selectButton(i)->geometry().center()), view->selectButton(i)) << i;
    // This y is 163, the middle of strip 3, where the cover has to take the mouse.
    EXPECT_EQ(view->childAt(QPoint(600, 70 + 27 * 3 + 12)), cover);
    // The same column at y 512 is below the cover's edge at 507, so the button is hit.
    EXPECT_EQ(view->childAt(QPoint(600, 512)), view->selectADvNET);
    // Being on top is not enough: the click has to select the part while the cover is up.
    view->selectButton(3)->click();
    EXPECT_EQ(view->checkedSelect(), 3);
    view->multiCompareMode(false);
    EXPECT_TRUE(cover->isHidden());

    view->voiceCompareMode(true);
    // In voice compare the same cover takes the full height, so the select buttons and the bottom
    // row are blocked too.
    EXPECT_EQ(cover->geometry(), QRect(0, 0, 805, 522));
    EXPECT_EQ(view->childAt(QPoint(600, 512)), cover);
    EXPECT_FALSE(keyReaches(keys, view->selectButton(3)));
    view->voiceCompareMode(false);

    // Between two mute switches, at a select button's height, the part is selected.
    for (int part : {7, 12}) {
        for (int which = 0; which < 2; ++which) {
            // Part 0 is selected again before each click, so either area has to make the selection
            // itself and cannot gain from the click before.
            view->setPart(0);
            QPushButton* area = view->muteClickArea(part, which);
            ASSERT_NE(area, nullptr);
            // The area has to be the topmost widget at its centre, or a real click would go to
            // something else.
            EXPECT_EQ(view->childAt(area->geometry().center()), area);
            area->click();
            EXPECT_EQ(view->checkedSelect(), part) << which;
        }
    }
}

// ---- context menus and end to end ------------------------------------------------------------

TEST_F(MixerPartLTest, RightClicksSelectTheStripsPartOrTheMultiCommon)
{
    MixerPartL* view = Access::mixerPartL(window());
    ASSERT_NE(view, nullptr);
    MenuRuns strips;
    strips.attach(view->partBarEventFilter());
    // Stays -1 if the menu never runs, which no part number can be mistaken for.
    int partWhenShown = -1;
    // Reads the part while the menu is up. This shows that the selection comes before the menu,
    // which a check afterwards could not tell.
    strips.during = [&] { partWhenShown = Access::currentPart(window()); };
    Access::selectedTab(window()) = 1;
    window().selectMultiPart(0, true, false);
    // The click goes to a dial inside strip 11 and not to the strip itself, and still has to
    // select part 11 and open the strip menu once.
    rightClickOn(view->lbar(11)->dialEQMidGain);
    EXPECT_EQ(strips.runs, 1);
    EXPECT_EQ(partWhenShown, 11);
    EXPECT_EQ(view->checkedSelect(), 11);

    MenuRuns common;
    common.attach(view->multiBarEventFilter());
    EXPECT_EQ(view->multiBarEventFilter()->strip(), view->frameMultiCommon);
    rightClickOn(view->chorusType);
    EXPECT_EQ(common.runs, 1);
    // -1 is the common row, so a click on its chorus selector has taken the selection away from
    // part 11.
    EXPECT_EQ(view->checkedSelect(), -1);
    window().selectMultiPart(0, true, false);
}

TEST_F(MixerPartLTest, EndToEndMasterEffectDrumOutputAndPartEq)
{
    MixerPartL* view = Access::mixerPartL(window());
    ASSERT_NE(view, nullptr);

    // The master effect switched on beside a page shows on across the window.
    const int master = get(QStringLiteral("00kMultiMasterEffectParam8/kOnOff"));
    set(QStringLiteral("00kMultiMasterEffectParam8/kOnOff"), 0);
    // The narrow layout comes first because the M switch is hidden at full width.
    view->stretch(false);
    ASSERT_FALSE(view->buttonMasterEffectM->isHidden());
    view->buttonMasterEffectM->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(get(QStringLiteral("00kMultiMasterEffectParam8/kOnOff")), 1);
    view->stretch(true);
    // The L switch was never clicked. It can show on only by following the parameter that the M
    // switch wrote.
    EXPECT_FALSE(view->buttonMasterEffectL->isHidden());
    EXPECT_TRUE(view->buttonMasterEffectL->isChecked());
    set(QStringLiteral("00kMultiMasterEffectParam8/kOnOff"), master);

    // A drum voice on part 2: strip 2's output select re-reads its parameter, whose
    // range holds 25, the drum output, and the sends show for it.
    MixerPartLBar* strip = view->lbar(2);
    // The strip may have read its output select before, so only the difference from this count is
    // checked.
    const int reloads = strip->outputSelectReloads();
    set(QStringLiteral("02kVoiceCommon/kType"), 1);
    EXPECT_TRUE(strip->isDrumVoice());
    EXPECT_EQ(strip->outputSelectReloads(), reloads + 1);
    // The maximum has to be 25 before the value 25 is written just below.
    EXPECT_EQ(strip->popupOutputSelect->maximum(), 25);
    set(QStringLiteral("02kMultiPartParam8/kOutputSelect"), 25);
    EXPECT_EQ(strip->popupOutputSelect->value(), 25);
    const IMemAPI::TSingleAddress output = address(QStringLiteral("02kMultiPartParam8/kOutputSelect"));
    QString drumText;
    // The expected text is asked for part 2 while it holds the drum voice, so the selector is
    // compared with what the core says for that state.
    ASSERT_EQ(core().MAPI_getDisplayStringForValue(2, 0, &drumText, nullptr, 25, 0, output.block, output.parameter),
              S_OK);
    EXPECT_EQ(strip->popupOutputSelect->text(), drumText);
    EXPECT_FALSE(strip->dialChorusSend->isHidden());
    set(QStringLiteral("02kMultiPartParam8/kOutputSelect"), 3);
    // The value 3 hides the sends although the voice is still a drum voice: the output select
    // decides, not the voice type.
    EXPECT_TRUE(strip->dialChorusSend->isHidden());
    set(QStringLiteral("02kMultiPartParam8/kOutputSelect"), 0);
    set(QStringLiteral("02kVoiceCommon/kType"), 0);
    // Changing back to a normal voice is the second real change of type, hence the second reading.
    EXPECT_EQ(strip->outputSelectReloads(), reloads + 2);

    // Its name field opens the voice library for part 2; the box shows the mark.
    Access::selectedTab(window()) = 1;
    // The signal is raised directly, so the test covers what is connected to the field and not its
    // mouse handling.
    emit strip->labelVoiceLibrary->clicked();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->checkedSelect(), 2);
    EXPECT_TRUE(view->voiceLibraryMark(2));
    EXPECT_FALSE(view->voiceLibraryMark(1));
    EXPECT_FALSE(strip->openVoiceLibrary->isHidden());
    // The point lies on the left edge of the box at x 71, and the colour is the 51, 254, 255 of
    // the drop outline.
    EXPECT_EQ(strip->grab().toImage().pixelColor(71, 15), QColor(0x33, 0xfe, 0xff));
    // Mark and pop-up are taken away and part 0 is selected again, so the window is not left with
    // an open library.
    Access::libraryOpenMarkOff(window());
    Access::closeLibraryPopup(window());
    EXPECT_FALSE(view->voiceLibraryMark(2));
    window().selectMultiPart(0, true, false);

    // Strip 2's EQ low gain writes part 2's, and only part 2's.
    const int low2 = get(QStringLiteral("02kMultiPartEqParam8/kEqLowGain"));
    const int low1 = get(QStringLiteral("01kMultiPartEqParam8/kEqLowGain"));
    // Picks a value that differs from the present one, since setting the same value would change
    // nothing: 70 becomes 71, anything else becomes 70.
    const int wanted = low2 == 70 ? 71 : 70;
    strip->dialEQLowGain->setValue(wanted);
    QCoreApplication::processEvents();
    EXPECT_EQ(get(QStringLiteral("02kMultiPartEqParam8/kEqLowGain")), wanted);
    // Part 1 is read as the neighbour that a wrong part number would be likely to hit.
    EXPECT_EQ(get(QStringLiteral("01kMultiPartEqParam8/kEqLowGain")), low1);
    set(QStringLiteral("02kMultiPartEqParam8/kEqLowGain"), low2);
    // The other direction: the old value written to the core has to come back to the dial.
    EXPECT_EQ(strip->dialEQLowGain->value(), low2);
}

} // namespace

namespace {

// The enlarged dial of a knob, opened to full size, as it draws itself.
QImage enlargedKnob(CPopupDial_tollan* dial)
{
    // A clock under the test's control replaces real time, so opening and closing take no waiting.
    qint64 clock = 0;
    dial->setAnimationClock([&clock] { return clock; });
    // Moves the clock on by one whole animation and sends the timer event by hand, which takes the
    // animation to its end in a single step. Without a running timer there is nothing to finish.
    auto finish = [&] {
        clock += CPopupDial_tollan::kAnimationMs;
        if (dial->animationTimerId() == 0)
            return;
        QTimerEvent event(dial->animationTimerId());
        QCoreApplication::sendEvent(dial, &event);
    };
    dial->popupAction(true);
    finish();
    QImage image;
    // Without a child the image stays null, and the caller's ASSERT reports it.
    if (CPopupDialChildPopup* child = dial->child()) {
        image = QImage(child->size(), QImage::Format_ARGB32);
        // The new image has undefined contents, so it is cleared first; leftover pixels would
        // disturb the measuring.
        image.fill(Qt::transparent);
        // The painter ends with this block, before the image is returned and read.
        QPainter painter(&image);
        child->repaintScreenPrimitive(painter);
    }
    // Closed and run to the end as well, so the next case can open the same dial from rest.
    dial->popupAction(false);
    finish();
    // The clock function refers to a local variable, so it has to be removed before this function
    // returns.
    dial->setAnimationClock({});
    return image;
}

} // namespace

// The enlarged knob shows where its knob stands as the strips do: the pointer
// at the value's angle, the value arc from the top for the bipolar pan and EQ
// gains, from the start for a send.
TEST_F(MixerPartLTest, TheEnlargedKnobPointsAtTheValueWithItsArc)
{
    MixerPartL* view = Access::mixerPartL(window());
    ASSERT_NE(view, nullptr);
    MixerPartLBar* strip = view->lbar(3);
    // Names the side of the knob's vertical middle on which the value arc may appear.
    enum Arc { kLeftOnly, kRightOnly, kBothSides, kNone };
    struct Case {
        const char* name;
        CPopupDial_tollan* dial;
        const char* address;
        int eighths; // of the range from the minimum
        Arc arc;
    };
    // Pan fills from the top, so its centre has no arc. A send fills from the lower left: half way
    // it covers the left side only, and at full it covers both.
    const Case cases[] = {
        {"pan at the left", strip->dialPan, "03kMultiPartParam8/kPan", 0, kLeftOnly},
        {"pan left of the centre", strip->dialPan, "03kMultiPartParam8/kPan", 2, kLeftOnly},
        {"pan at the centre", strip->dialPan, "03kMultiPartParam8/kPan", 4, kNone},
        {"pan at the right", strip->dialPan, "03kMultiPartParam8/kPan", 8, kRightOnly},
        {"chorus send off", strip->dialChorusSend, "03kMultiPartParam8/kChorusSend", 0, kNone},
        {"chorus send half", strip->dialChorusSend, "03kMultiPartParam8/kChorusSend", 4, kLeftOnly},
        {"chorus send full", strip->dialChorusSend, "03kMultiPartParam8/kChorusSend", 8, kBothSides},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString address = QString::fromLatin1(c.address);
        const int old = get(address);
        const int low = c.dial->minimum();
        const int high = c.dial->maximum();
        // An empty range would make the angle below a division by zero.
        ASSERT_GT(high, low);
        // Whole-number arithmetic: with a range of 1 to 127, two eighths give 1 + 126 * 2 / 8 =
        // 32.
        const int value = low + (high - low) * c.eighths / 8;
        set(address, value);
        // The dial has to have followed the core, or the picture would show an older value.
        ASSERT_EQ(c.dial->value(), value);
        const QImage image = enlargedKnob(c.dial);
        ASSERT_FALSE(image.isNull());
        // The knob is taken as the square at the top of the image, as high as the image is wide;
        // anything below it is not measured.
        const QRect knob(0, 0, image.width(), image.width());
        // The pointer sweeps 300 degrees, from -150 to 150 with 0 at the top. The rounded value is
        // used and not the eighths: 32 in 1 to 127 gives about -76 and not -75.
        const double expected = -150.0 + 300.0 * (value - low) / (high - low);
        EXPECT_NEAR(knob_measure::knobPointerDegrees(image, knob), expected, 12.0);
        const auto [left, right] = knob_measure::knobArcSides(image, knob);
        switch (c.arc) {
        case kLeftOnly:
            EXPECT_GT(left, 0);
            // A little spill over the top is allowed, up to an eighth of the filled side.
            EXPECT_LE(right, left / 8);
            break;
        case kRightOnly:
            EXPECT_GT(right, 0);
            EXPECT_LE(left, right / 8);
            break;
        case kBothSides:
            EXPECT_GT(left, 0);
            EXPECT_GT(right, 0);
            break;
        case kNone:
            // Both sides together are limited here, because with no arc there is no filled side to
            // measure the remainder against.
            EXPECT_LE(left + right, 60);
            break;
        }
        set(address, old);
    }
}
