// The small multi mixer and its part strips on the real editor core and the
// real main editor: texts, highlight, drops, rows and click areas, solo, the
// compare masks and the context menus the view installs.
#include "addons/maineditor/mixer/tests/MixerTestSupport.h"

#include "widgets/Dial.h"
#include "widgets/Express.h"
#include "widgets/Fader.h"
#include "widgets/FocusMark.h"
#include "widgets/OnOffButton.h"
#include "widgets/TextSlider.h"

#include <QAbstractSlider>
#include <QFontMetrics>

namespace {

using namespace mixer_test;

// Drives the small multi mixer and its part strips and checks what they show, what they take and
// what they write. Some tests build a lone strip or view, hand it the core with setMemAPI and call
// its update methods; others use the mixer that the window already holds, so that clicks and
// parameter changes take the full path between widget, window and core. Core and window belong to
// the fixture, so tests that change parameters on the way put the old values back. Part numbers
// are zero-based in calls and addresses and one-based in texts: part 3 has addresses starting with
// 03 and reads "Part4".
class MixerPartSTest : public MixerViewTest {};
using SmallRecordingStrip = RecordingStrip<MixerPartSBar>;

// Each layout shows the picture of its state of the table, and the captions
// it carries name what the mixer shows there, strips too.
TEST_F(MixerPartSTest, EachLayoutShowsTheCaptionsOfWhatItShows)
{
    // With neither parent nor window the view stands alone. The callback turns the table's number
    // k into a zero-based strip index, so 1 fetches sbar(0).
    MixerPartS view(nullptr, nullptr);
    expectEachLayoutCaptioned(view, "MixerPartS", [&](int k) -> QWidget* { return view.sbar(k - 1); });
}

// ---- the strip --------------------------------------------------------------------------

TEST_F(MixerPartSTest, StripCategoryCasesAndTheInformationText)
{
    // The strip has no parent and sits at 2, 70, where the view places its first row. It needs the
    // core from setMemAPI before setPart can give it anything to read.
    MixerPartSBar strip(nullptr, &window(), 2, 70);
    strip.setMemAPI(&core());
    strip.setPart(3);
    // Categories 1 and 2 have short names; 5 and 6 are made to lack them.
    core().noShortName = {5, 6};
    // label is the short text on the strip; line is the category line of the information text,
    // without its two leading spaces.
    struct Case {
        const char* name;
        int first, second;
        QString label, line;
    };
    // The label takes the first category that has a short name, and "--" if neither has. The line
    // joins both full names only if both have short names. With 5 and 2 the first is skipped, so
    // both texts come from category 2; with 5 and 6 the line still names the second category, 6.
    const Case cases[] = {
        {"both short names", 1, 2, shortName(1), categoryName(1) + " / " + categoryName(2)},
        {"only the first", 1, 5, shortName(1), categoryName(1)},
        {"only the second", 5, 2, shortName(2), categoryName(2)},
        {"none", 5, 6, QStringLiteral("--"), categoryName(6)},
    };
    for (const Case& c : cases) {
        set(QStringLiteral("03kVoiceCommonParam8/kVoiceCategory1Main"), c.first);
        set(QStringLiteral("03kVoiceCommonParam8/kVoiceCategory2Main"), c.second);
        // Called directly after both writes, so the strip works from the complete pair of
        // categories and not from a half-changed one.
        strip.updateCategory();
        EXPECT_EQ(strip.labelCategory->text(), c.label) << c.name;
        const QStringList lines = strip.infoText().split(QLatin1Char('\n'));
        // The checks below index up to lines[4], so a wrong count has to end the test here. The
        // five lines are part, category, bank with program, voice name and shortcut.
        ASSERT_EQ(lines.size(), 5) << c.name;
        EXPECT_EQ(lines[0], QStringLiteral("Part4")) << c.name;
        EXPECT_EQ(lines[1], QStringLiteral("  ") + c.line) << c.name;
        EXPECT_EQ(lines[3], QStringLiteral("  ") + strip.labelVoiceName->text()) << c.name;
        EXPECT_EQ(lines[4], QStringLiteral("Ctrl+L")) << c.name;
    }
    // The window holds the same text for the name field.
    EXPECT_EQ(Access::paramInfoTexts(window()).value(strip.labelVoiceLibrary), strip.infoText());
}

// Takes the expected bank name from the core by the part's own MSB and LSB, then moves the part to
// a pair without a bank to see the empty form of the same line.
TEST_F(MixerPartSTest, StripBankLineNamesTheBankOrLeavesItEmpty)
{
    MixerPartSBar strip(nullptr, &window(), 2, 70);
    strip.setMemAPI(&core());
    strip.setPart(3);
    // Both values serve twice: for the lookup that gives the expected name, and to put the part
    // back on its bank at the end.
    const int msb = get(QStringLiteral("03kMultiPartVoice/kBankSelectMsb"));
    const int lsb = get(QStringLiteral("03kMultiPartVoice/kBankSelectLsb"));
    unsigned bank = 0;
    ASSERT_EQ(core().MAPI_getVoiceBankFromMSBLSB(unsigned(msb), unsigned(lsb), &bank), S_OK);
    QString bankName;
    core().MAPI_getVoiceBankName(bank, &bankName);
    // An empty name here would make the first half look just like the unknown-bank case below.
    ASSERT_FALSE(bankName.isEmpty());
    strip.updateVoiceInfo();
    // Index 2 is the bank line: two spaces of indent, the bank name, " : " and the program text.
    EXPECT_EQ(strip.infoText().split(QLatin1Char('\n'))[2],
              QStringLiteral("  ") + bankName + QStringLiteral(" : ") + strip.programText());
    EXPECT_FALSE(strip.programText().isEmpty());

    // A pair that names no bank empties the bank text.
    unsigned none = 0;
    // Searches for an MSB that has no bank together with LSB 127. Stopping at 128 keeps the value
    // in the 7-bit range of a bank select byte; reaching 128 means that no such pair exists, and
    // the assertion after the loop ends the test.
    int unknownMsb = 0;
    while (unknownMsb < 128 && core().MAPI_getVoiceBankFromMSBLSB(unsigned(unknownMsb), 127, &none) == S_OK)
        ++unknownMsb;
    ASSERT_LT(unknownMsb, 128);
    set(QStringLiteral("03kMultiPartVoice/kBankSelectMsb"), unknownMsb);
    set(QStringLiteral("03kMultiPartVoice/kBankSelectLsb"), 127);
    // Refreshes the bank alone; the program text is read again for the comparison below.
    strip.updateBank();
    EXPECT_TRUE(strip.bankName().isEmpty());
    // With an empty name the two spaces of indent meet the " : " separator, which makes the three
    // spaces before the colon.
    EXPECT_EQ(strip.infoText().split(QLatin1Char('\n'))[2], QStringLiteral("   : ") + strip.programText());
    set(QStringLiteral("03kMultiPartVoice/kBankSelectMsb"), msb);
    set(QStringLiteral("03kMultiPartVoice/kBankSelectLsb"), lsb);
}

// Puts a made-up name on the label before the lookup fails, so a strip that cleared the label or
// fell back to "---" would be noticed.
TEST_F(MixerPartSTest, StripKeepsTheOldNameWhenTheLookupFails)
{
    MixerPartSBar strip(nullptr, &window(), 2, 70);
    // The placeholder that a strip shows until it has a core and a part.
    EXPECT_EQ(strip.labelVoiceName->text(), QStringLiteral("---"));
    strip.setMemAPI(&core());
    strip.setPart(3);
    const QString name = strip.labelVoiceName->text();
    // Proves that a real lookup has replaced the placeholder; without that, the later comparison
    // with name would say nothing.
    ASSERT_NE(name, QStringLiteral("---"));
    strip.labelVoiceName->setText(QStringLiteral("Old Name"));
    core().failDisplay = true;
    strip.updateVoiceName();
    EXPECT_EQ(strip.labelVoiceName->text(), QStringLiteral("Old Name"));
    // The information text is built from the label's text, so it keeps the old name too. The line
    // breaks on both sides show that the name fills a line of its own.
    EXPECT_TRUE(strip.infoText().contains(QStringLiteral("\n  Old Name\n")));
    core().failDisplay = false;
    strip.updateVoiceName();
    EXPECT_EQ(strip.labelVoiceName->text(), name);
}

// Counts the paint events of a strip on a shown window. No events are processed between a select
// and its check, so only a repaint done inside the call itself can be counted.
TEST_F(MixerPartSTest, SelectRepaintsOnlyWhenTheHighlightChanges)
{
    // Paint events need a visible window, so this test gives the strip a shown parent, which also
    // owns and deletes it.
    QWidget top;
    top.resize(805, 100);
    MixerPartSBar* strip = new MixerPartSBar(&top, nullptr, 2, 0);
    top.show();
    // Lets the first paints of the new window pass before the counter is installed.
    QCoreApplication::processEvents();
    StripPaintCounter counter;
    strip->installEventFilter(&counter);

    strip->select(true);
    EXPECT_FALSE(strip->selectS->isHidden());
    EXPECT_TRUE(strip->selectOP->isHidden());
    EXPECT_GE(counter.paints, 1);

    // Highlight already shown (the view set it): no repaint.
    strip->select(false);
    // The select(false) above may have painted, so counting starts again from zero.
    counter.paints = 0;
    // Shows the highlight behind the strip's back. The strip is recorded as unselected, yet
    // select(true) finds the image visible and has nothing to redraw.
    strip->selectS->show();
    strip->select(true);
    EXPECT_EQ(counter.paints, 0);
    // Skipping the repaint must not skip the record of the selection.
    EXPECT_TRUE(strip->isSelected());

    // Unselected and stretched: only recorded; the next select shows the wide one.
    strip->select(false);
    EXPECT_TRUE(strip->selectS->isHidden());
    // The strip keeps two separate states, selected and stretched. An image shows only when it is
    // selected: selectOP if stretched, selectS if not.
    strip->stretch(true);
    EXPECT_TRUE(strip->isStretched());
    EXPECT_TRUE(strip->selectOP->isHidden());
    EXPECT_TRUE(strip->selectS->isHidden());
    strip->select(true);
    EXPECT_FALSE(strip->selectOP->isHidden());
    EXPECT_TRUE(strip->selectS->isHidden());
    // On a selected strip the change of layout swaps the two images at once, with no new select.
    strip->stretch(false);
    EXPECT_TRUE(strip->selectOP->isHidden());
    EXPECT_FALSE(strip->selectS->isHidden());
}

// ---- drops ------------------------------------------------------------------------------


TEST_F(MixerPartSTest, DropsOfOneVoiceOfThisEditorAreTakenOthersRefusedSilently)
{
    // The recording strip keeps each drop in its drops list, where the test can read part, bank
    // and number.
    SmallRecordingStrip strip(nullptr, &window(), 2, 70);
    strip.setMemAPI(&core());
    strip.setPart(6);
    // The token marks voice data as coming from this window. It must not be 0, or the test could
    // not tell a real source from an unset one.
    const UINT32 token = window().voiceClipboardSource();
    ASSERT_NE(token, 0u);
    QByteArray malformed = voiceBlock(token, 0, 1);
    // Only this byte, at offset 24, is changed; token and voice count stay right, so a refusal can
    // come from nothing but the broken name.
    malformed[16 + 8] = char(200); // the name runs past the end
    struct Case {
        const char* name;
        QByteArray bytes;
        bool accepted;
    };
    // Each refused case differs from the accepted block in one respect. The arguments of
    // voiceBlock are the token, the whole-bank flag and the number of voices, so 0, 1 is a single
    // voice and 1, 1 a whole bank that happens to hold one.
    const Case cases[] = {
        {"one voice of this editor", voiceBlock(token, 0, 1), true},
        {"two voices", voiceBlock(token, 0, 2), false},
        {"a one-voice whole bank", voiceBlock(token, 1, 1), false},
        {"another editor's token", voiceBlock(token + 1, 0, 1), false},
        {"23 bytes", voiceBlock(token, 0, 1).left(23), false},
        {"a malformed block", malformed, false},
    };
    for (const Case& c : cases) {
        strip.drops.clear();
        // The drag events keep a bare pointer to the mime data, so it has to live until the drop
        // below has been handled.
        std::unique_ptr<QMimeData> mime = voiceMime(c.bytes);
        QDragEnterEvent enter(QPoint(100, 12), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                              Qt::NoModifier);
        // Starting from ignored, the event can end up accepted only if the strip accepts it. The
        // move and the drop are prepared in the same way.
        enter.ignore();
        QCoreApplication::sendEvent(&strip, &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted) << c.name;
        EXPECT_EQ(!strip.dropCover()->isHidden(), c.accepted) << c.name;
        if (c.accepted) {
            // The source offers copy and move; the strip settles on copy, so the source is not
            // told that its voice has moved away.
            EXPECT_EQ(enter.dropAction(), Qt::CopyAction) << c.name;
            const QImage mark = strip.dropCover()->pixmap().toImage();
            // The mark's picture covers the whole strip, and only a frame in it is painted.
            EXPECT_EQ(mark.size(), QSize(801, 27));
            // The frame's edges lie at x 71 and 165 and at y 10 and 20. The points of the next
            // loop lie one pixel outside it, except 100, 15, which is inside and shows that the
            // frame is hollow.
            for (const QPoint corner : {QPoint(71, 10), QPoint(165, 10), QPoint(71, 20), QPoint(165, 20)})
                EXPECT_EQ(mark.pixel(corner), qRgba(51, 254, 255, 255)) << corner.x() << "," << corner.y();
            for (const QPoint outside : {QPoint(70, 10), QPoint(166, 15), QPoint(100, 21), QPoint(100, 15)})
                EXPECT_EQ(qAlpha(mark.pixel(outside)), 0) << outside.x() << "," << outside.y();
        }
        QDragMoveEvent move(QPoint(110, 12), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                            Qt::NoModifier);
        move.ignore();
        QCoreApplication::sendEvent(&strip, &move);
        EXPECT_EQ(move.isAccepted(), c.accepted) << c.name;

        // The drop is sent even where enter and move were refused, so its handler has to judge the
        // data for itself.
        QDropEvent drop(QPointF(110, 12), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                        Qt::NoModifier);
        drop.ignore();
        QCoreApplication::sendEvent(&strip, &drop);
        EXPECT_EQ(drop.isAccepted(), c.accepted) << c.name;
        // Holds for both outcomes: an accepted drop takes the mark away, and a refused one has not
        // brought it up.
        EXPECT_TRUE(strip.dropCover()->isHidden()) << c.name;
        // Must stop the test on a mismatch, since drops[0] is read next.
        ASSERT_EQ(strip.drops.size(), c.accepted ? 1u : 0u) << c.name;
        if (c.accepted) {
            // The part is the strip's own, from setPart(6) above, and does not come from the
            // dropped data.
            EXPECT_EQ(strip.drops[0].part, 6);
            EXPECT_EQ(strip.drops[0].bank, 3);
            EXPECT_EQ(strip.drops[0].number, 17);
        }
    }
    // Leaving hides the mark.
    std::unique_ptr<QMimeData> mime = voiceMime(voiceBlock(token, 0, 1));
    QDragEnterEvent enter(QPoint(100, 12), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&strip, &enter);
    // Without a visible mark here, finding it hidden after the leave event would prove nothing.
    ASSERT_FALSE(strip.dropCover()->isHidden());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&strip, &leave);
    EXPECT_TRUE(strip.dropCover()->isHidden());
}

// The block is one that a strip with a core accepts, so the missing setMemAPI call is the one
// reason for the refusal.
TEST_F(MixerPartSTest, WithoutAMemoryApiNothingIsDropped)
{
    SmallRecordingStrip strip(nullptr, &window(), 2, 70);
    std::unique_ptr<QMimeData> mime = voiceMime(voiceBlock(window().voiceClipboardSource(), 0, 1));
    QDragEnterEvent enter(QPoint(100, 12), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QCoreApplication::sendEvent(&strip, &enter);
    EXPECT_FALSE(enter.isAccepted());
    // Sent in spite of the refused enter, so the drop handler is tested without the help of the
    // enter handler.
    QDropEvent drop(QPointF(110, 12), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QCoreApplication::sendEvent(&strip, &drop);
    EXPECT_TRUE(strip.drops.empty());
}

// ---- the view ---------------------------------------------------------------------------

TEST_F(MixerPartSTest, ViewRowsButtonsAndMuteColumn)
{
    MixerPartS view(nullptr, nullptr);
    EXPECT_EQ(view.size(), QSize(805, 522));
    EXPECT_EQ(view.commonSelectButton()->pos(), QPoint(3, 24));
    EXPECT_EQ(view.commonSelectButton()->label(), QStringLiteral("G"));
    // Rows are 27 pixels high from y 70 on, so row 15 covers 475 to 501.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(view.bar(i)->pos(), QPoint(2, 70 + 27 * i)) << i;
        EXPECT_EQ(view.bar(i)->size(), QSize(801, 27)) << i;
        EXPECT_EQ(view.selectButton(i)->pos(), QPoint(3, 76 + 27 * i)) << i;
        // In row 0 the upper area covers y 76 and 77 and the lower one 93 to 95, which leaves 78
        // to 92 between them for the mute switch.
        EXPECT_EQ(view.muteClickArea(i, 0)->geometry(), QRect(36, 76 + 27 * i, 15, 2)) << i;
        EXPECT_EQ(view.muteClickArea(i, 1)->geometry(), QRect(36, 93 + 27 * i, 15, 3)) << i;
        EXPECT_TRUE(view.sbar(i)->openVoiceLibrary->isHidden()) << i;
    }
    QStringList mutes;
    for (int i = 0; i < 16; ++i)
        mutes << QString::asprintf("%02XkPartMuteParam8/kMuteSwitch", i);
    // The form's list, one notifier per switch in order.
    QStringList bound;
    // The place of a notifier in the list decides which part its switch mutes. The addresses count
    // in hexadecimal, so the switch of part 10 is 0A. The list is compared both with the
    // written-out text and with the generated one.
    for (CSimpleNotifier_tollan* notifier : view.buttonsMute->notifiers())
        bound << notifier->namedAddress();
    EXPECT_EQ(bound.join(QLatin1Char(';')),
              QStringLiteral("00kPartMuteParam8/kMuteSwitch;01kPartMuteParam8/kMuteSwitch;02kPartMuteParam8/"
                             "kMuteSwitch;03kPartMuteParam8/kMuteSwitch;04kPartMuteParam8/kMuteSwitch;"
                             "05kPartMuteParam8/kMuteSwitch;06kPartMuteParam8/kMuteSwitch;07kPartMuteParam8/"
                             "kMuteSwitch;08kPartMuteParam8/kMuteSwitch;09kPartMuteParam8/kMuteSwitch;"
                             "0AkPartMuteParam8/kMuteSwitch;0BkPartMuteParam8/kMuteSwitch;0CkPartMuteParam8/"
                             "kMuteSwitch;0DkPartMuteParam8/kMuteSwitch;0EkPartMuteParam8/kMuteSwitch;"
                             "0FkPartMuteParam8/kMuteSwitch"));
    EXPECT_EQ(bound, mutes);
    EXPECT_EQ(view.buttonsMute->undoNamedAddressList(), QStringLiteral("00kPartSoloParam8/kSoloSwitch"));
    EXPECT_EQ(view.muteAllButton(), view.buttonMuteAll);
    EXPECT_EQ(view.tabButton(), view.selectADvNET);

    // Exactly one of the 17 select buttons is on.
    const auto checkedCount = [&] {
        // The common button and the 16 part buttons act as one group, so the sum has to be 1 after
        // any selection.
        int count = view.commonSelectButton()->isChecked() ? 1 : 0;
        for (int i = 0; i < 16; ++i)
            count += view.selectButton(i)->isChecked() ? 1 : 0;
        return count;
    };
    view.setPart(4);
    EXPECT_EQ(checkedCount(), 1);
    // The click areas above and below a mute switch select their part.
    for (int which = 0; which < 2; ++which) {
        // The upper area is tried on part 9 and the lower one on part 10, so each click has to
        // change the selection and cannot pass on the state left by the one before.
        view.muteClickArea(9 + which, which)->click();
        EXPECT_EQ(view.checkedSelect(), 9 + which);
        EXPECT_EQ(checkedCount(), 1);
        EXPECT_TRUE(view.sbar(9 + which)->isSelected());
    }
    // Selecting the common row switches off the part's button and strip and lights the view's own
    // highlight instead.
    view.setMultiCommon();
    EXPECT_EQ(checkedCount(), 1);
    EXPECT_FALSE(view.selectS->isHidden());
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(view.sbar(i)->isSelected()) << i;
}

// Tab walks the small mixer control by control: the select button that is
// on, the common row, mute all, then each row's mute switch, solo, pan, fader
// and value, and the audio-input tab; no stop is left without the focus mark,
// the mute column stops once in each row on that row's switch, and Shift+Tab
// walks back.
TEST_F(MixerPartSTest, TabStopsAtEveryControlOnceEachMarkedAndTakingItsKeys)
{
    QWidget top;
    top.resize(805, 522);
    auto* view = new MixerPartS(&top, nullptr);
    // The mark belongs to the top window, not to the view, and is there before the first focus
    // change, so it can follow the focus from the first stop on.
    auto* mark = new CFocusMark_tollan(&top);
    top.show();
    QApplication::setActiveWindow(&top);
    QCoreApplication::processEvents();
    // Qt gives keyboard focus only within the active window. Without one, focusWidget() would be
    // null and every later step would fail for the wrong reason.
    ASSERT_EQ(QApplication::activeWindow(), &top);

    // row matters for the mute column, a single widget that is stopped at 16 times; -1 means that
    // there is no row to check.
    struct Stop {
        QWidget* widget;
        int row;
    };
    // The walk has 4 stops in the common row and 5 in each of the 16 strips, 84 in all, and one
    // more if the audio-input tab accepts Tab.
    std::vector<Stop> expected{{view->commonSelectButton(), -1}, {view->sliderLevel, -1}, {view->textLevel, -1},
                               {view->buttonMuteAll, -1}};
    for (int i = 0; i < 16; ++i) {
        MixerPartSBar* strip = view->sbar(i);
        for (const Stop& stop : {Stop{view->buttonsMute, i}, Stop{strip->buttonSolo, -1}, Stop{strip->dialPan, -1}, Stop{strip->sliderLevel, -1},
                                 Stop{strip->textLevel, -1}})
            expected.push_back(stop);
    }
    if ((view->selectADvNET->focusPolicy() & Qt::TabFocus) != 0)
        expected.push_back({view->selectADvNET, -1});

    view->commonSelectButton()->setFocus(Qt::TabFocusReason);
    for (std::size_t k = 0; k < expected.size(); ++k) {
        // The first stop already has the focus from the call above, so the Tab key is sent from
        // the second one on.
        if (k > 0)
            mixerKeyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        // Each Tab is sent to the widget that has the focus, so after one wrong stop all later
        // ones would be wrong too; the test ends here and names the widget it landed on.
        ASSERT_EQ(focus, expected[k].widget) << "Tab " << k << " landed on " << describeFocus(focus);
        if (expected[k].row >= 0) {
            EXPECT_EQ(view->buttonsMute->currentIndex(), expected[k].row) << "Tab " << k;
        }
        // Every stop shows the frame.
        EXPECT_EQ(mark->target(), focus) << "Tab " << k << ": no frame on " << describeFocus(focus);
    }
    // Back from row 3's pan: solo, row 3's mute switch, row 2's value.
    view->sbar(3)->dialPan->setFocus(Qt::TabFocusReason);
    // The mute column has to be entered on row 3 and left again with one key press; if Shift+Tab
    // stepped through its rows, row 2's value would not come next.
    for (const Stop& stop : {Stop{view->sbar(3)->buttonSolo, -1}, Stop{view->buttonsMute, 3},
                             Stop{view->sbar(2)->textLevel, -1}}) {
        // Backtab with Shift held is the form in which Qt reports Shift+Tab.
        mixerKeyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), stop.widget) << describeFocus(QApplication::focusWidget());
        if (stop.row >= 0) {
            EXPECT_EQ(view->buttonsMute->currentIndex(), stop.row);
        }
    }

    // The select buttons: with part 4 on, Tab comes to part 4's button first,
    // and Down selects part 5.
    view->setPart(4);
    // Three steps back from mute all lead over the level's text field and its fader to the select
    // buttons, where the checked one takes the focus.
    view->buttonMuteAll->setFocus(Qt::TabFocusReason);
    mixerKeyClick(view->buttonMuteAll, Qt::Key_Backtab, Qt::ShiftModifier);
    mixerKeyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    mixerKeyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), view->selectButton(4)) << describeFocus(QApplication::focusWidget());
    EXPECT_EQ(mark->target(), view->selectButton(4));
    // Down moves the selection and the focus together, so the button with the focus stays the
    // checked one.
    mixerKeyClick(view->selectButton(4), Qt::Key_Down);
    EXPECT_EQ(view->checkedSelect(), 5);
    EXPECT_EQ(QApplication::focusWidget(), view->selectButton(5));

    // Each stop takes its keys.
    MixerPartSBar* strip = view->sbar(5);
    // At the maximum an Up key would change nothing, so there the test presses Down and still
    // expects a new value.
    for (QAbstractSlider* slider : std::initializer_list<QAbstractSlider*>{strip->dialPan, strip->textLevel}) {
        slider->setFocus(Qt::TabFocusReason);
        const int before = slider->value();
        mixerKeyClick(slider, before >= slider->maximum() ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_NE(slider->value(), before) << slider->objectName().toStdString();
    }
    // Faders get a loop of their own because their upper limit is read with maxValue(), not with
    // the maximum() of QAbstractSlider.
    for (CFader_tollan* fader : {strip->sliderLevel, view->sliderLevel}) {
        fader->setFocus(Qt::TabFocusReason);
        const int before = fader->value();
        mixerKeyClick(fader, before >= fader->maxValue() ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_NE(fader->value(), before);
    }
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{strip->buttonSolo, view->buttonMuteAll}) {
        int clicked = 0;
        // The handler refers to a counter that ends with this pass of the loop while the button
        // lives on, so the connection is kept and cut before the counter goes.
        const QMetaObject::Connection counting =
            QObject::connect(button, &QAbstractButton::clicked, [&clicked] { ++clicked; });
        button->setFocus(Qt::TabFocusReason);
        mixerKeyClick(button, Qt::Key_Space);
        QObject::disconnect(counting);
        EXPECT_EQ(clicked, 1) << button->objectName().toStdString();
    }
    // The mute column: Space switches the current row's mute, the arrows move
    // the row, and the frame goes round that row's switch.
    CPluralButtons_tollan* mutes = view->buttonsMute;
    mutes->setCurrentIndex(5);
    mutes->setFocus(Qt::TabFocusReason);
    // The mute column is one tall widget. It publishes the current row's rectangle in this
    // property, so the frame can go round one switch and not the whole column.
    EXPECT_EQ(mutes->property(CFocusMark_tollan::kFocusAreaProperty).toRect(), mutes->buttonRects().at(5));
    const bool on5 = mutes->onOffStates().at(5);
    mixerKeyClick(mutes, Qt::Key_Space);
    EXPECT_NE(mutes->onOffStates().at(5), on5);
    // Rows 4 and 6 start out alike, so a Space that also switched one of the neighbours would make
    // them differ.
    EXPECT_EQ(mutes->onOffStates().at(4), mutes->onOffStates().at(6));
    mixerKeyClick(mutes, Qt::Key_Down);
    EXPECT_EQ(mutes->currentIndex(), 6);
    EXPECT_EQ(mutes->property(CFocusMark_tollan::kFocusAreaProperty).toRect(), mutes->buttonRects().at(6));
    // Two steps up from row 6 pass row 5 and end on row 4.
    mixerKeyClick(mutes, Qt::Key_Up);
    mixerKeyClick(mutes, Qt::Key_Up);
    EXPECT_EQ(mutes->currentIndex(), 4);
}

// Tries the numbers on either side of the valid range 0 to 15. The selected part must stay, and
// its strip must not even be evaluated again.
TEST_F(MixerPartSTest, SetPartOutsideTheMultiChangesNothing)
{
    MixerPartS view(nullptr, nullptr);
    view.setPart(7);
    ASSERT_TRUE(view.sbar(7)->isSelected());
    view.sbar(7)->selectS->hide(); // would come back on any re-evaluation
    for (int part : {16, -1}) {
        view.setPart(part);
        EXPECT_EQ(view.checkedSelect(), 7) << part;
        EXPECT_TRUE(view.sbar(7)->selectS->isHidden()) << part;
    }
    // The part slots ignore such parts too.
    view.voiceLibraryOpen(16, true);
    view.voiceLibraryOpen(-1, true);
    view.updateVoiceEditFlag(16, true);
    view.noteStatusClear(-1);
    view.updateNoteOn(16, true);
    // Asking for the count of part 16 is allowed as well and gives 0, although a note was just
    // reported for it.
    EXPECT_EQ(view.noteCount(16), 0);
}

// The view carries its own pair of backgrounds and highlights and also passes the layout on to
// each strip.
TEST_F(MixerPartSTest, StretchSwapsTheImagesOnce)
{
    MixerPartS view(nullptr, nullptr);
    // With the common row selected, the highlight in play is the view's own, so its swap can be
    // seen as well.
    view.setMultiCommon();
    ASSERT_FALSE(view.backgroundS->isHidden());
    ASSERT_TRUE(view.backgroundOP->isHidden());
    view.stretch(true);
    EXPECT_FALSE(view.backgroundOP->isHidden());
    EXPECT_TRUE(view.backgroundS->isHidden());
    EXPECT_FALSE(view.selectOP->isHidden());
    EXPECT_TRUE(view.selectS->isHidden());
    // A second call does nothing: what was changed by hand stays.
    view.backgroundOP->hide();
    view.stretch(true);
    // If stretch evaluated its images again for the same value, the hidden background would be
    // back.
    EXPECT_TRUE(view.backgroundOP->isHidden());

    // With a part selected the common highlight stays hidden in both layouts.
    view.setPart(2);
    // Now a part is selected, so the layout change has to swap the images of strip 2 while both of
    // the view's own highlights stay hidden.
    view.stretch(false);
    EXPECT_TRUE(view.selectOP->isHidden());
    EXPECT_TRUE(view.selectS->isHidden());
    EXPECT_FALSE(view.sbar(2)->selectS->isHidden());
    view.stretch(true);
    EXPECT_TRUE(view.selectOP->isHidden());
    EXPECT_TRUE(view.selectS->isHidden());
    EXPECT_FALSE(view.sbar(2)->selectOP->isHidden());
    EXPECT_TRUE(view.sbar(2)->selectS->isHidden());
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(view.sbar(i)->isStretched()) << i;
}

// Solo is held in two parameters, a part number and an on/off switch. A strip is lit only while
// the switch is on and the number is its own.
TEST_F(MixerPartSTest, SoloLightsOnlyTheSoloedPartAndMultiNameSurvivesAFailedLookup)
{
    MixerPartS view(nullptr, &window());
    view.setMemAPI(&core());
    set(QStringLiteral("00kPartSoloParam8/kCurrentSelectPart"), 5);
    set(QStringLiteral("00kPartSoloParam8/kSoloSwitch"), 1);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(view.sbar(i)->buttonSolo->isChecked(), i == 5) << i;
        // For i = 5 the text reads "Part6", "Solo Switch" and "  on" on three lines.
        EXPECT_EQ(view.soloInfoText(i), QString::asprintf("Part%d\nSolo Switch\n  %s", i + 1, i == 5 ? "on" : "off"))
            << i;
        EXPECT_EQ(Access::paramInfoTexts(window()).value(view.sbar(i)->buttonSolo), view.soloInfoText(i)) << i;
    }
    set(QStringLiteral("00kPartSoloParam8/kSoloSwitch"), 0);
    // The part number is still 5 here, so it is the switch alone that puts the light out.
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(view.sbar(i)->buttonSolo->isChecked()) << i;
    set(QStringLiteral("00kPartSoloParam8/kCurrentSelectPart"), 0);

    const QString name = view.labelMultiName->text();
    ASSERT_NE(name, QStringLiteral("---"));
    EXPECT_EQ(view.multiInfoText(), QStringLiteral("Multi Name\n  ") + name);
    // A made-up name shows whether the failed lookup leaves the label alone; the information text
    // is built from the label and has to follow it.
    view.labelMultiName->setText(QStringLiteral("Kept"));
    core().failDisplay = true;
    view.updateMultiName();
    EXPECT_EQ(view.labelMultiName->text(), QStringLiteral("Kept"));
    EXPECT_EQ(view.multiInfoText(), QStringLiteral("Multi Name\n  Kept"));
}

// The common row's edit mark is the multi's: an edit of the multi lights it, a
// confirmed Store Mixing (which clears the multi's flag) puts it out although
// the editor's data stay edited, and a voice stored into a bank lights nothing.
TEST_F(MixerPartSTest, TheMultisMarkFollowsTheMultisEditsAndGoesOutWithStoreMixing)
{
    // The test is about the multi's own flag and its mark, so the editor has to be in multi mode
    // from the start.
    ASSERT_FALSE(core().MAPI_isVoiceMode());
    // The three values are put back at the end, the reverb first: writing it counts as an edit and
    // raises the flags, so they have to be restored after it.
    const int all = get(QStringLiteral("00kEditFlag/kAll"));
    const int multi = get(QStringLiteral("00kEditFlag/kMulti"));
    const int reverb = get(QStringLiteral("00kMultiReverbParam8/kReturn"));
    MixerPartS small(nullptr, &window());
    MixerPartL large(nullptr, &window());
    small.setMemAPI(&core());
    large.setMemAPI(&core());
    // Compares the small and the large mixer on each call, then returns the small one's mark, so
    // every check below covers both sizes.
    auto marks = [&] {
        EXPECT_EQ(small.commonSelectButton()->editFlag(), large.commonSelectButton()->editFlag());
        return small.commonSelectButton()->editFlag();
    };
    set(QStringLiteral("00kEditFlag/kAll"), 0);
    set(QStringLiteral("00kEditFlag/kMulti"), 0);
    EXPECT_FALSE(marks());

    set(QStringLiteral("00kMultiReverbParam8/kReturn"), reverb == 0 ? 1 : reverb - 1);
    // The value written above differs from the old one in any case: 0 becomes 1, and 40 would
    // become 39. The core itself raises the flag in answer to it.
    ASSERT_EQ(get(QStringLiteral("00kEditFlag/kMulti")), 1) << "an edit of the multi marks it";
    EXPECT_TRUE(marks()) << "the multi edited";

    // What a confirmed Store Mixing leaves: the multi stored, the data still edited.
    set(QStringLiteral("00kEditFlag/kMulti"), 0);
    // The general flag has to be still up here; otherwise the mark could have gone out because of
    // it and not because of the multi's flag.
    ASSERT_EQ(get(QStringLiteral("00kEditFlag/kAll")), 1);
    EXPECT_FALSE(marks()) << "after Store Mixing";

    // What a stored voice leaves: the banks edited, the multi not.
    set(QStringLiteral("00kEditFlag/kAll"), 1);
    EXPECT_FALSE(marks()) << "after a voice stored";

    set(QStringLiteral("00kMultiReverbParam8/kReturn"), reverb);
    set(QStringLiteral("00kEditFlag/kAll"), all);
    set(QStringLiteral("00kEditFlag/kMulti"), multi);
}

// Checks the mask in two ways: by keys, which a recorder sees when they reach a widget, and by
// childAt, which names the topmost child at a point.
TEST_F(MixerPartSTest, MixingCompareMasksAllButTheButtonsAndTheTab)
{
    QWidget top;
    top.resize(805, 543);
    auto* view = new MixerPartS(&top, &window());
    // The view is 522 high, so 21 pixels down it just fills the window of 543. The positions
    // checked below are in the view's own coordinates and do not change with this.
    view->move(0, 21);
    view->setPart(0);
    top.show();
    QCoreApplication::processEvents();
    KeyRecorder keys;
    CFader_tollan* fader = view->sbar(3)->sliderLevel;
    // The casts give the list one element type, since the widgets are of different classes.
    for (QObject* object : {static_cast<QObject*>(fader), static_cast<QObject*>(view->selectButton(3)),
                            static_cast<QObject*>(view->selectADvNET), static_cast<QObject*>(view->sbar(3)->dialPan)})
        keys.watch(object);
    view->multiCompareMode(true);
    QLabel* cover = view->compareCover();
    // Keys to controls under the mask are swallowed, the buttons and the tab still take them.
    EXPECT_FALSE(keyReaches(keys, fader));
    EXPECT_FALSE(keyReaches(keys, view->sbar(3)->dialPan));
    EXPECT_TRUE(keyReaches(keys, view->selectButton(3)));
    EXPECT_TRUE(keyReaches(keys, view->selectADvNET));
    EXPECT_FALSE(cover->isHidden());
    // The mask ends at 507, which leaves the last 15 of the view's 522 pixels to the tab bar.
    EXPECT_EQ(cover->geometry(), QRect(0, 0, 805, 507));
    // It holds the input and lays no veil over the stored values.
    EXPECT_EQ(cover->pixmap().toImage().pixelColor(400, 300).alpha(), 0);
    // The buttons lie above the mask and take clicks; controls under it do not.
    EXPECT_EQ(view->childAt(view->selectButton(3)->geometry().center()), view->selectButton(3));
    // Row 3 starts at 70 + 81 = 151, so the point at y 163 lies near the middle of its strip.
    EXPECT_EQ(view->childAt(QPoint(210, 70 + 27 * 3 + 12)), cover);
    // Part 0 was selected before, so the check for 3 shows that the click really worked during the
    // comparison.
    view->selectButton(3)->click();
    EXPECT_EQ(view->checkedSelect(), 3);
    // The tab bar below 507 stays free.
    EXPECT_EQ(view->childAt(QPoint(300, 512)), view->selectADvNET);
    int tabClicks = 0;
    QObject::connect(view->selectADvNET, &QAbstractButton::clicked, [&] { ++tabClicks; });
    view->selectADvNET->click();
    EXPECT_EQ(tabClicks, 1);

    view->multiCompareMode(false);
    EXPECT_TRUE(cover->isHidden());
    EXPECT_TRUE(keyReaches(keys, fader));
}

// Here the mask leaves nothing out: the select buttons and the tab, free in the mixing comparison,
// lie under it too.
TEST_F(MixerPartSTest, VoiceCompareMasksTheWholeView)
{
    QWidget top;
    top.resize(805, 543);
    auto* view = new MixerPartS(&top, &window());
    view->move(0, 21);
    top.show();
    QCoreApplication::processEvents();
    KeyRecorder keys;
    for (QObject* object : {static_cast<QObject*>(view->selectButton(0)), static_cast<QObject*>(view->selectADvNET),
                            static_cast<QObject*>(view->sbar(0)->sliderLevel)})
        keys.watch(object);
    view->voiceCompareMode(true);
    QLabel* cover = view->compareCover();
    EXPECT_EQ(cover->geometry(), QRect(0, 0, 805, 522));
    // The point at y 515 lies in the tab bar, the strip that the mixing comparison leaves free, so
    // the clear picture has to reach down to there as well.
    EXPECT_EQ(cover->pixmap().toImage().pixelColor(10, 515).alpha(), 0);
    // The points aim at row 0's select button, the tab bar, row 1 and the common select button.
    for (QPoint point : {QPoint(10, 80), QPoint(300, 512), QPoint(210, 100), QPoint(4, 25)})
        EXPECT_EQ(view->childAt(point), cover) << point.x() << "," << point.y();
    EXPECT_FALSE(keyReaches(keys, view->selectButton(0)));
    EXPECT_FALSE(keyReaches(keys, view->selectADvNET));
    EXPECT_FALSE(keyReaches(keys, view->sbar(0)->sliderLevel));
    view->voiceCompareMode(false);
    EXPECT_TRUE(cover->isHidden());
    EXPECT_TRUE(keyReaches(keys, view->selectButton(0)));
}

// ---- context menus through the filters the view installs ----------------------------------


TEST_F(MixerPartSTest, ContextMenusSelectWhatWasClickedFirst)
{
    // Uses the window's own view, because the selection is read back through the window while a
    // menu is running.
    MixerPartS* view = Access::mixerPartS(window());
    ASSERT_NE(view, nullptr);
    MenuRuns strips;
    strips.attach(view->partBarEventFilter());
    int partWhenShown = -1;
    // The part is read during the run of the menu, so a selection made only after the menu has
    // closed would be noticed.
    strips.during = [&] { partWhenShown = Access::currentPart(window()); };
    Access::selectedTab(window()) = 1;
    // Starting on part 0 makes sure that the click on strip 5 has a selection to change.
    window().selectMultiPart(0, true, false);
    // Anywhere in strip 5, down to the name field.
    rightClickOn(view->sbar(5)->labelVoiceLibrary);
    EXPECT_EQ(strips.runs, 1);
    EXPECT_EQ(partWhenShown, 5);
    EXPECT_EQ(view->checkedSelect(), 5);

    MenuRuns common;
    common.attach(view->multiBarEventFilter());
    EXPECT_EQ(view->multiBarEventFilter()->strip(), view->frameMultiCommon);
    rightClickOn(view->labelMultiLibrary);
    EXPECT_EQ(common.runs, 1);
    // -1 stands for no part at all: the right click has moved the selection to the common row.
    EXPECT_EQ(view->checkedSelect(), -1);

    MenuRuns radio;
    radio.attach(view->partRadioEventFilter());
    bool checkedWhenShown = false;
    radio.during = [&] { checkedWhenShown = view->selectButton(9)->isChecked(); };
    rightClickOn(view->selectButton(9));
    EXPECT_EQ(radio.runs, 1);
    EXPECT_TRUE(checkedWhenShown);
    // Leaves the window on part 0 again.
    window().selectMultiPart(0, true, false);
}

// ---- end to end --------------------------------------------------------------------------

TEST_F(MixerPartSTest, EndToEndFaderNameAndLibraryFields)
{
    MixerPartS* view = Access::mixerPartS(window());
    ASSERT_NE(view, nullptr);
    MixerPartSBar* strip = view->sbar(3);
    // The strips of the window's own view already have their core, so this test does not call
    // setMemAPI.
    ASSERT_NE(strip->memAPI(), nullptr);

    // Strip 3's fader writes part 3's volume, and only part 3's.
    const int volume3 = get(QStringLiteral("03kMultiPartParam8/kVolume"));
    const int volume2 = get(QStringLiteral("02kMultiPartParam8/kVolume"));
    // Picks a value that differs from the current one: 57, or 58 if the volume is 57 already.
    // Otherwise the write could not be seen.
    const int wanted = volume3 == 57 ? 58 : 57;
    strip->sliderLevel->setValue(wanted);
    QCoreApplication::processEvents();
    EXPECT_EQ(get(QStringLiteral("03kMultiPartParam8/kVolume")), wanted);
    EXPECT_EQ(get(QStringLiteral("02kMultiPartParam8/kVolume")), volume2);
    set(QStringLiteral("03kMultiPartParam8/kVolume"), volume3);
    // The way back: restoring the parameter in the core moves the fader.
    EXPECT_EQ(strip->sliderLevel->value(), volume3);

    // A new voice name of part 3 reaches its label and its information text.
    const IMemAPI::TSingleAddress name = address(QStringLiteral("03kVoiceCommon/kName"));
    QString old;
    core().MAPI_getStringParam(name.block, name.parameter, name.channel, old);
    core().MAPI_setStringParam(name.block, name.parameter, name.channel, QStringLiteral("Mixer Pad"));
    QCoreApplication::processEvents();
    // The label's text may carry padding, so it is trimmed for the comparison.
    EXPECT_EQ(strip->labelVoiceName->text().trimmed(), QStringLiteral("Mixer Pad"));
    EXPECT_TRUE(strip->infoText().contains(QStringLiteral("Mixer Pad")));
    EXPECT_TRUE(Access::paramInfoTexts(window()).value(strip->labelVoiceLibrary).contains(QStringLiteral("Mixer Pad")));
    EXPECT_NE(view->sbar(2)->labelVoiceName->text().trimmed(), QStringLiteral("Mixer Pad"));
    core().MAPI_setStringParam(name.block, name.parameter, name.channel, old);
    QCoreApplication::processEvents();

    // Strip 5's solo switch solos part 5 through the window; the view lights only it.
    view->sbar(5)->buttonSolo->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(get(QStringLiteral("00kPartSoloParam8/kSoloSwitch")), 1);
    EXPECT_EQ(get(QStringLiteral("00kPartSoloParam8/kCurrentSelectPart")), 5);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(view->sbar(i)->buttonSolo->isChecked(), i == 5) << i;
    // The switches draw their state: lit on strip 5, dark on strip 4.
    const auto soloPixel = [&](int part) {
        // Grabs the switch as it is drawn and reads one pixel of its face, because a correct
        // checked state does not prove a correct picture.
        return view->sbar(part)->buttonSolo->grab().toImage().pixelColor(3, 3);
    };
    EXPECT_EQ(soloPixel(5), QColor(0xf0, 0xc0, 0x20));
    EXPECT_NE(soloPixel(4), QColor(0xf0, 0xc0, 0x20));
    // A second click on the same switch turns solo off again.
    view->sbar(5)->buttonSolo->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(get(QStringLiteral("00kPartSoloParam8/kSoloSwitch")), 0);
    EXPECT_FALSE(view->sbar(5)->buttonSolo->isChecked());
    set(QStringLiteral("00kPartSoloParam8/kCurrentSelectPart"), 0);

    // The name field opens the voice library for its part, the multi-name field the multi library.
    Access::selectedTab(window()) = 1;
    // Emits the field's signal directly, so what is tested is the path from the signal to the
    // window, not the mouse handling of the label.
    emit strip->labelVoiceLibrary->clicked();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->checkedSelect(), 3);
    EXPECT_TRUE(view->voiceLibraryMark(3));
    EXPECT_FALSE(view->voiceLibraryMark(2));
    EXPECT_FALSE(strip->openVoiceLibrary->isHidden());
    EXPECT_NE(Access::libraryCurrentPopup(window()).data(), nullptr);
    // Taking the mark off and closing the popup are two separate steps, and both are needed before
    // the next library is opened.
    Access::libraryOpenMarkOff(window());
    Access::closeLibraryPopup(window());
    EXPECT_FALSE(view->voiceLibraryMark(3));
    emit view->labelMultiLibrary->clicked();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->multiLibraryMark());
    EXPECT_FALSE(view->openMultiLibrary->isHidden());
    // Opening the multi library selects the common row, just as the voice library selected its
    // part.
    EXPECT_EQ(view->checkedSelect(), -1);
    Access::libraryOpenMarkOff(window());
    Access::closeLibraryPopup(window());
    EXPECT_TRUE(view->openMultiLibrary->isHidden());
}

} // namespace

// A long name fits the small strip's name field whole, drawn narrower ("Initialized
// Voice" was cut to "Initialized Voic" there); a short one keeps the strip's font.
TEST_F(MixerPartSTest, AVoiceNameFitsTheNameFieldWhole)
{
    MixerPartS* view = Access::mixerPartS(window());
    ASSERT_NE(view, nullptr);
    MixerPartSBar* strip = view->sbar(3);
    const IMemAPI::TSingleAddress name = address(QStringLiteral("03kVoiceCommon/kName"));
    QString old;
    core().MAPI_getStringParam(name.block, name.parameter, name.channel, old);
    // Measures in the strip's own font, which gives the width a name would have without any
    // narrowing.
    const QFontMetrics plain(strip->font());
    for (const QString& text : {QStringLiteral("Initialized Voice"), QStringLiteral("Concert Grand Pno"),
                                QStringLiteral("Pad")}) {
        SCOPED_TRACE(qPrintable(text));
        core().MAPI_setStringParam(name.block, name.parameter, name.channel, text);
        QCoreApplication::processEvents();
        CExpress* label = strip->labelVoiceName;
        // The widths below are worth comparing only if the new name has reached the label.
        ASSERT_EQ(label->text().trimmed(), text);
        const QFontMetrics shown(label->font());
        EXPECT_LE(shown.horizontalAdvance(label->text()), label->geometry().width());
        // If the name fits in the plain font, its width must be unchanged. If not, it has to be
        // narrowed, but still fill at least three quarters of the field: for a field of 80 pixels,
        // 60 to 80.
        if (plain.horizontalAdvance(label->text()) <= label->geometry().width())
            EXPECT_EQ(shown.horizontalAdvance(label->text()), plain.horizontalAdvance(label->text()));
        else
            EXPECT_GE(shown.horizontalAdvance(label->text()), label->geometry().width() * 3 / 4);
    }
    core().MAPI_setStringParam(name.block, name.parameter, name.channel, old);
    QCoreApplication::processEvents();
}
