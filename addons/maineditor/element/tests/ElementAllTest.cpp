// The all-elements page and its rows: the forms, the rows' own element
// addresses, the wave line and its information text, the element switches, the
// pan controls by mode and voice pan switch, the row markers and binding, on
// the real editor core; then end to end through the tree frame and the window.
#include "ElementTestSupport.h"

#include "addons/maineditor/shell/tests/CaptionStateCheck.h"

#include "addons/maineditor/element/ElementAll.h"
#include "addons/maineditor/element/ElementAllParam.h"
#include "addons/maineditor/tree/LibraryPopups.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/SimpleNotifier.h"
#include "widgets/ButtonRow.h"
#include "widgets/Express.h"
#include "widgets/LabelDisplay.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/TwinSlider.h"
#include "widgets/WidgetConstants.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>

using namespace element_test;

namespace {

// Drives the all-elements page on the shared editor core and compares what its widgets show with
// what the model holds. Most cases use a fixture page bound to part 2 in mode 1 with the voice pan
// switch on; they change the model through a bound notifier or a mouse click, then read the
// widgets, or read the model back by block, parameter and channel. A page needs its memory before
// its part, because rows without memory ignore a part. Window and core outlive the single test, so
// the fixture restores mode and pan switch while the page's notifier still exists.
const QStringList kRowMembers =
    QStringLiteral("saMode elmGroup openWaveLibraryElement labelWaveName labelWaveLibrary velocityLimit "
                   "textLowVelocityLimit "
                   "textHighVelocityLimit noteLimit textLowNoteLimit textHighNoteLimit dialCoarseTune "
                   "textCoarseTune dialFineTune "
                   "textFineTune dialFilterCutoff textFilterCutoff dialPan textPan dialLevel textLevel")
        .split(QLatin1Char(' '));

maineditor_test::EditorCore& editor() {
    return *shared().editor;
}
// The wave and category names are asked from the concrete class, hence the cast. It yields null
// for any other implementation, so these tests need the shared core to be a VornIMemAPI_tollan.
const VornIMemAPI_tollan* core() {
    return dynamic_cast<const VornIMemAPI_tollan*>(editor().core);
}

// Every proxy at or under the object with its address.
void proxiesUnder(QObject* object, QList<TMemProxy_tollan*>& out) {
    // The cast goes by the run-time type, so widgets and plain notifiers are both found. The
    // object itself is tested before its children, which puts a parent ahead of its own handles in
    // the list.
    if (auto* proxy = dynamic_cast<TMemProxy_tollan*>(object)) out << proxy;
    for (QObject* child : object->children())
        proxiesUnder(child, out);
}

// The element switch of an element of a part, read through a notifier of its own.
int elementAssign(QObject* holder, int part, int element) {
    // The two-digit field pads with zero, so element 5 gives
    // FE05kVoiceElementParam8/kElementAssign. Create resolves that address and the part into the
    // block, parameter and channel that the read below uses.
    CSimpleNotifier_tollan* notifier = CSimpleNotifier_tollan::Create(
        *editor().core, holder,
        QStringLiteral("FE%1kVoiceElementParam8/kElementAssign").arg(element, 2, 10, QLatin1Char('0')), part,
        SLOT(update()));
    const int value = editor().read(notifier->block, notifier->parameter, notifier->channel);
    // Deleted at once, because the switch test calls this many times on one page and would
    // otherwise leave a notifier behind for each read.
    delete notifier;
    return value;
}

// Clicks the middle of one button of the strip, shifted by the widgets' position correction. The
// rectangle (3, 65, 9, 9) of button 1, for example, has its centre at (7, 69) before the shift.
// The index must lie within buttonRects, so callers check the size of that list first.
void pressButton(CPluralButtons_tollan* buttons, int index) {
    const QPoint at = buttons->buttonRects().at(index).center() - NS_Widgets_tollan::kPositionCorrection;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(buttons->mapToGlobal(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(buttons, &press);
    // The release repeats the position of the press, which makes the pair one complete click on
    // one button. No button is held any more at that moment, hence NoButton as the state.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(buttons->mapToGlobal(at)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(buttons, &release);
    settle();
}

// The page as the part tree makes it: window as owner, memory, then the part.
class ElementAllTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }

    void SetUp() override {
        setMode(1);
        page = std::make_unique<ElementAll>(shared().window.get());
        // Memory first, then the part: the rows take a part only once they have their memory, and
        // the voice pan notifier does not exist before it.
        page->setMemAPI(editor().core);
        page->setPart(2);
        page->setVoiceTypeFlag(false);
        settle();
        // Written last, since the notifier must already be bound to part 2 for the value to reach
        // that part's switch.
        writeBound(page->voicePanNotifier, 1);
    }
    void TearDown() override {
        // This has to come before the page is destroyed, because the write goes through the page's
        // own notifier. It reaches whichever part the page is bound to by then, so a test that
        // moved the page to part 5 gets part 5's switch put back.
        writeBound(page->voicePanNotifier, 1);
        page.reset();
        setMode(1);
        settle();
    }

    // Gives one two-character string per row: "dt" when dial and text both show, "--" when both
    // are hidden. A pair that falls apart appears as "d-" or "-t". isHidden reports a widget's own
    // state and not that of its parents, so the page need not be on screen.
    QStringList panShownRows() const {
        QStringList shown;
        for (const ElementAllParam* row : page->rows)
            shown << QStringLiteral("%1%2")
                         .arg(row->dialPan->isHidden() ? '-' : 'd')
                         .arg(row->textPan->isHidden() ? '-' : 't');
        return shown;
    }

    std::unique_ptr<ElementAll> page;
};

} // namespace

TEST_F(ElementAllTest, FormsPlaceTheSwitchesAndEightRowsOfTwentyOneWidgets) {
    // A page of its own without memory, so that the addresses are still the ones the form wrote,
    // with FC in place of an element number.
    ElementAll fresh(shared().window.get());
    EXPECT_EQ(fresh.objectName(), QStringLiteral("ElementAll"));
    EXPECT_EQ(fresh.size(), QSize(515, 540));
    EXPECT_EQ(fresh.btnsElementSw->geometry(), QRect(7, 60, 15, 449));
    EXPECT_EQ(fresh.btnsElementSw->buttonCount(), 8);
    QStringList assigns;
    for (int n = 0; n < 8; ++n)
        assigns << QStringLiteral("FE0%1kVoiceElementParam8/kElementAssign").arg(n);
    // The strip keeps one notifier per button of its list.
    QStringList bound;
    // The order counts as much as the content: button n has to stand at place n, because the
    // clicks further down pick a button by its index.
    for (const CSimpleNotifier_tollan* button : fresh.btnsElementSw->notifiers())
        bound << button->namedAddress();
    EXPECT_EQ(bound, assigns);
    // One 9 x 9 button beside each row, 62 pixels apart.
    ASSERT_EQ(fresh.btnsElementSw->buttonRects().size(), 8);
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(fresh.btnsElementSw->buttonRects().at(n), QRect(3, 3 + 62 * n, 9, 9)) << n;
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        const ElementAllParam* row = fresh.rows[std::size_t(n)];
        EXPECT_EQ(row->parentWidget(), &fresh);
        // Button and row share the step of 62. Row 7 starts at 42 + 434 = 476 and ends at 533,
        // inside the page height of 540; its button starts at 60 + 3 + 434 = 497 on the page and
        // so lies beside it.
        EXPECT_EQ(row->geometry(), QRect(30, 42 + 62 * n, 479, 57));
        EXPECT_EQ(row->elementNumber, n);
        EXPECT_EQ(row->objectName(), QStringLiteral("ElementAllParam"));
        EXPECT_EQ(namedChildren(row, kRowMembers), kRowMembers);
        EXPECT_TRUE(row->openWaveLibraryElement->isHidden());
        // Before the memory the row names the page's element.
        EXPECT_EQ(row->dialPan->namedAddress(), QStringLiteral("FCkVoiceElementParam8/kPan"));
    }
    // Guards the list itself. Only the names in it are looked up, so a name dropped from it would
    // narrow the check of the rows without a failure.
    EXPECT_EQ(kRowMembers.size(), 21);
    const ElementAllParam* row = fresh.rows[0];
    // With an offset of -64 the stored value 64 counts as 0 in the text, and stored 1 counts as
    // -63.
    EXPECT_EQ(row->textPan->rangeOffset(), -64);
    EXPECT_FALSE(row->textPan->useTableId());
    EXPECT_EQ(row->textCoarseTune->replaceBefore(), QStringLiteral("semi$"));
    EXPECT_EQ(row->textFineTune->replaceBefore(), QStringLiteral("cent$"));
    EXPECT_EQ(row->textLowNoteLimit->editType(), CTextSlider_tollan::editString);
    // Equal minimum and maximum sizes keep a layout or a style from resizing the dial.
    EXPECT_EQ(row->dialLevel->minimumSize(), QSize(23, 23));
    EXPECT_EQ(row->dialLevel->maximumSize(), QSize(23, 23));
    EXPECT_EQ(row->velocityLimit->lowAddress(), QStringLiteral("FCkVoiceElementParam8/kVelocityLimitLow"));
    EXPECT_EQ(row->noteLimit->highAddress(), QStringLiteral("FCkVoiceElementParam8/kNoteLimitHigh"));
}

TEST_F(ElementAllTest, EachRowNamesItsOwnElementInEveryAddress) {
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        ElementAllParam* row = page->rows[std::size_t(n)];
        QList<TMemProxy_tollan*> proxies;
        proxiesUnder(row, proxies);
        // The prefix runs from FE00 to FE07. Anything in the row that still starts with FC was
        // missed when the row took its element and would follow the page's element instead.
        const QString own = QStringLiteral("FE%1").arg(n, 2, 10, QLatin1Char('0'));
        int named = 0;
        for (TMemProxy_tollan* proxy : proxies) {
            const QString address = proxy->namedAddress();
            EXPECT_FALSE(address.startsWith(QStringLiteral("FC"))) << address.toStdString();
            // Proxies without an address are skipped here, among them the wave library label, so
            // the count covers the named ones only.
            if (!address.isEmpty()) {
                EXPECT_TRUE(address.startsWith(own)) << address.toStdString();
                ++named;
            }
        }
        // 18 widgets with an address, the four handles of the twin sliders and the two notifiers.
        EXPECT_EQ(named, 24);
        // The handles of a twin slider are proxies of their own below it. They need checking by
        // name, since the slider could carry the right address while a handle kept the old one.
        EXPECT_EQ(row->velocityLimit->lowSlider()->namedAddress(),
                  own + QStringLiteral("kVoiceElementParam8/kVelocityLimitLow"));
        EXPECT_EQ(row->noteLimit->highSlider()->namedAddress(),
                  own + QStringLiteral("kVoiceElementParam8/kNoteLimitHigh"));
        EXPECT_EQ(row->waveSelectNotifier->namedAddress(),
                  own + QStringLiteral("kVoiceElementParam8/kWaveSelect"));
        EXPECT_EQ(row->waveNumberNotifier->namedAddress(),
                  own + QStringLiteral("kVoiceElementParam16/kWaveNumber"));
        EXPECT_TRUE(row->labelWaveLibrary->namedAddress().isEmpty());
    }
    // Spelled out in full, so that these checks do not depend on the prefix built in the loop.
    EXPECT_EQ(page->rows[5]->dialPan->namedAddress(), QStringLiteral("FE05kVoiceElementParam8/kPan"));
    EXPECT_EQ(page->rows[0]->textLevel->namedAddress(),
              QStringLiteral("FE00kVoiceElementParam8/kElementLevel"));
    EXPECT_EQ(page->rows[7]->saMode->namedAddress(), QStringLiteral("FE07kVoiceElementParam8/kSaMode"));
    // Bound to the page's part and each to its own element.
    for (int n = 1; n < 8; ++n) {
        // The part appears as the channel and the element as the block. The loop starts at 1
        // because row 0 supplies the block that the others must differ from.
        EXPECT_EQ(page->rows[std::size_t(n)]->dialLevel->channel, 2);
        EXPECT_NE(page->rows[std::size_t(n)]->dialLevel->block, page->rows[0]->dialLevel->block);
    }
}

TEST(ElementAllWave, TheOscillatorPagesSplitTakesTheRowsWaveNamesApart) {
    startShared();
    QString category0;
    QString category3;
    // The expected texts come from the core and not from literals. The success check matters: a
    // failed lookup could leave the text empty, which is the very result expected for an unknown
    // category.
    ASSERT_EQ(core()->MAPI_getWaveCategoryName(0, &category0), S_OK);
    ASSERT_EQ(core()->MAPI_getWaveCategoryName(3, &category3), S_OK);
    struct Case {
        const char* full;
        const char* name;
        QString category;
    };
    // The number before the colon leads to the category in steps of sixteen: 12 / 16 gives 0, 48 /
    // 16 gives 3 and 400 / 16 gives 25. Without a number the category text is "--", which keeps
    // "no category given" apart from "category not known".
    const Case cases[] = {
        {"Piano", "Piano", QStringLiteral("--")}, {"12:x", "x", category0},  {"48:x", "x", category3},
        {"", "", QStringLiteral("--")},           {"400:x", "x", QString()}, // no category 25: an empty line,
                                                                             // not "--"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        const ElementWaveNameParts parts = elementSplitWaveName(QString::fromLatin1(c.full));
        EXPECT_EQ(parts.name, QLatin1String(c.name));
        EXPECT_EQ(elementWaveCategoryText(parts, core()), c.category);
    }
}

TEST_F(ElementAllTest, TheWaveLineAndItsInformationTextFollowTheElement) {
    ElementAllParam* row = page->rows[0];
    // The bank is taken as the model has it and only the wave number is set, so the expected names
    // below are looked up with that same bank.
    const int bank = editor().read(row->waveSelectNotifier->block, row->waveSelectNotifier->parameter, 2);
    writeBound(row->waveNumberNotifier, 5);
    QString full;
    QString bankName;
    ASSERT_EQ(core()->MAPI_getWaveName(unsigned(bank), 5, &full), S_OK);
    ASSERT_EQ(core()->MAPI_getWaveBankName(unsigned(bank), &bankName), S_OK);
    const ElementWaveNameParts parts = elementSplitWaveName(full);
    EXPECT_EQ(row->labelWaveName->text(), parts.name);
    // Part and element count from 1 in the text and from 0 in the code, so part 2 and row 0 read
    // "Part3 - Element1". The lines after it are indented by two blanks and the last one ends with
    // a line break as well.
    const QString expected = QStringLiteral("Part3 - Element1\n  ") + elementWaveCategoryText(parts, core()) +
                             QStringLiteral("\n  ") + bankName + QStringLiteral(" : 5\n  ") + parts.name +
                             QLatin1Char('\n');
    EXPECT_EQ(row->waveInfoText().toStdString(), expected.toStdString());
    EXPECT_TRUE(row->waveInfoText().startsWith(QStringLiteral("Part3 - Element1\n")));
    // The same text must also come out when the window is asked about the label, which is the way
    // it reaches the information display.
    EXPECT_EQ(Access::paramInfoText(*shared().window, row->labelWaveLibrary), expected);
    EXPECT_TRUE(page->rows[7]->waveInfoText().startsWith(QStringLiteral("Part3 - Element8\n")));
}

TEST_F(ElementAllTest, AClickOnARowsWaveAsksForTheWaveLibraryOfItsElement) {
    setMode(0);
    // Invoked by name, without a mouse event. The result is not looked at here; the check for the
    // pop-up below fails if nothing was called.
    QMetaObject::invokeMethod(page->rows[6]->labelWaveLibrary, "clicked");
    settle();
    auto* popup = qobject_cast<LibraryWave*>(Access::libraryWavePopup(*shared().window));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->element(), 6);
    Access::libraryOpenMarkOff(*shared().window);
    // The window is shared, so the library is closed again here and does not stay open for the
    // tests that follow.
    shared().window->cancelLibrary();
    settle();
    // A row without a window asks nobody.
    ElementAllParam orphan(nullptr, nullptr, 2);
    // There is nothing to compare; the call only has to return without using the window that is
    // not there.
    orphan.showWaveLibrary();
}

TEST_F(ElementAllTest, ButtonNSwitchesElementNOfThePagesPart) {
    CPluralButtons_tollan* buttons = page->btnsElementSw;
    ASSERT_EQ(buttons->buttonRects().size(), 8);
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        // All eight switches are recorded before the click, so a button that also changes a
        // neighbour is noticed, not just one that misses its own element.
        std::array<int, 8> before{};
        for (int e = 0; e < 8; ++e)
            before[std::size_t(e)] = elementAssign(page.get(), 2, e);
        // The same element in the next part, which shows that the click stays within the page's
        // part.
        const int other = elementAssign(page.get(), 3, n);
        pressButton(buttons, n);
        for (int e = 0; e < 8; ++e)
            EXPECT_EQ(elementAssign(page.get(), 2, e),
                      e == n ? int(before[std::size_t(e)] == 0) : before[std::size_t(e)])
                << e;
        EXPECT_EQ(elementAssign(page.get(), 3, n), other);
        // The second click takes the first one back. That checks both directions, whatever the
        // start value, and leaves the shared model as it was for the next button.
        pressButton(buttons, n);
        EXPECT_EQ(elementAssign(page.get(), 2, n), before[std::size_t(n)]);
    }
}

TEST_F(ElementAllTest, PanControlsOfAllRowsFollowModeAndVoicePanSwitchAtOnce) {
    const QStringList all(8, QStringLiteral("dt"));
    const QStringList none(8, QStringLiteral("--"));
    struct Case {
        const char* name;
        int mode;
        int voicePan;
        // A reference to one of the two lists above, which live until the end of the test.
        const QStringList& shown;
    };
    // The controls are hidden in one combination only, mode 1 with the switch off. The last case
    // repeats the first, to show that they disappear again after voice mode has shown them.
    const Case cases[] = {
        {"multi, switch off", 1, 0, none},       {"multi, switch on", 1, 1, all},
        {"voice mode, switch off", 0, 0, all},   {"voice mode, switch on", 0, 1, all},
        {"multi again, switch off", 1, 0, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setMode(c.mode);
        writeBound(page->voicePanNotifier, c.voicePan);
        EXPECT_EQ(panShownRows(), c.shown);
    }
}

TEST_F(ElementAllTest, ThePanCaptionIsInThePictureOnlyWhileThePanControlsShow) {
    // The caption table lays the eight rows as strips "row1" to "row8".
    const auto row = [this](const QString&, int k) -> QWidget* { return page->rows[std::size_t(k - 1)]; };
    struct Case {
        const char* name;
        int mode;
        int voicePan;
    };
    const Case cases[] = {{"multi, switch off", 1, 0},
                          {"multi, switch on", 1, 1},
                          {"voice mode, switch off", 0, 0},
                          {"multi again, switch off", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setMode(c.mode);
        writeBound(page->voicePanNotifier, c.voicePan);
        // The report is empty when nothing differs. The strips are numbered from 1 and the rows
        // from 0, so strip "row8" is answered by rows[7].
        EXPECT_EQ(caption_state::reportWithStrips(*page, "ElementAll", row), "");
    }
}

TEST_F(ElementAllTest, RowMarkersShowOneRowAndOutOfRangeElementsDoNothing) {
    const auto marked = [&] {
        // Collects every row whose marker shows, so a marker lit by mistake on another row is seen
        // too.
        QList<int> rows;
        for (int n = 0; n < 8; ++n)
            if (!page->rows[std::size_t(n)]->openWaveLibraryElement->isHidden()) rows << n;
        return rows;
    };
    page->showRowMarker(3, true);
    EXPECT_EQ(marked(), QList<int>{3});
    // -1 and 8 lie just outside the valid 0 to 7. Each is tried with true and with false, because
    // a bad number must neither light a marker nor put out the one on row 3.
    for (int element : {-1, 8, 1000, -1000}) {
        page->showRowMarker(element, true);
        page->showRowMarker(element, false);
    }
    EXPECT_EQ(marked(), QList<int>{3});
    for (int n = 0; n < 8; ++n)
        page->showRowMarker(n, false);
    EXPECT_TRUE(marked().isEmpty());
}

TEST_F(ElementAllTest, RefreshReReadsEveryRowsWave) {
    // No row may keep this text, so a row that refresh leaves out is caught even if its wave has
    // not changed.
    for (ElementAllParam* row : page->rows)
        row->labelWaveName->setText(QStringLiteral("stale"));
    page->refresh();
    for (ElementAllParam* row : page->rows) {
        QString full;
        const int bank = editor().read(row->waveSelectNotifier->block, row->waveSelectNotifier->parameter, 2);
        const int number =
            editor().read(row->waveNumberNotifier->block, row->waveNumberNotifier->parameter, 2);
        // A lookup that fails counts as an empty name, which the split turns into an empty label
        // text.
        if (FAILED(core()->MAPI_getWaveName(unsigned(bank), unsigned(number), &full))) full.clear();
        EXPECT_EQ(row->labelWaveName->text(), elementSplitWaveName(full).name) << row->elementNumber;
    }
}

TEST_F(ElementAllTest, SetPartBindsTheNotifierTheSwitchesAndTheRowsButNotThePage) {
    // A proxy of the page itself, outside the rows: the part leaves it alone.
    CSimpleNotifier_tollan* own = CSimpleNotifier_tollan::Create(
        *editor().core, page.get(), QStringLiteral("FEkMultiPartParam8/kVolume"), -1, SLOT(update()));
    // The channel this proxy got at creation is the reference; part 5 must not show up in it.
    const int ownChannel = own->channel;
    page->setPart(5);
    settle();
    EXPECT_EQ(page->part(), 5);
    EXPECT_EQ(own->channel, ownChannel);
    EXPECT_EQ(page->voicePanNotifier->channel, 5);
    // Stops the test on a wrong count, since the loop below would pass without checking anything
    // if the list were empty.
    ASSERT_EQ(page->btnsElementSw->notifiers().size(), 8);
    for (const CSimpleNotifier_tollan* button : page->btnsElementSw->notifiers())
        EXPECT_EQ(button->channel, 5);
    for (const ElementAllParam* row : page->rows) {
        EXPECT_EQ(row->partNumber, 5);
        EXPECT_EQ(row->dialLevel->channel, 5);
        EXPECT_EQ(row->velocityLimit->lowSlider()->channel, 5);
        EXPECT_EQ(row->waveNumberNotifier->channel, 5);
        EXPECT_TRUE(row->waveInfoText().startsWith(QStringLiteral("Part6 - ")));
    }
    // The voice pan switch of the new part decides at once.
    writeBound(page->voicePanNotifier, 0);
    EXPECT_EQ(panShownRows(), QStringList(8, QStringLiteral("--")));
}

TEST(ElementAllBeforeMemory, RowsAndPageDoNothingBeforeTheirMemory) {
    startShared();
    ElementAll bare(shared().window.get());
    bare.refresh();
    // The page keeps the part it is given even now, while the rows keep their 0. That is why the
    // part has to be set again once the memory is there.
    bare.setPart(4);
    EXPECT_EQ(bare.part(), 4);
    EXPECT_EQ(bare.voicePanNotifier, nullptr);
    for (ElementAllParam* row : bare.rows) {
        row->setPart(3);
        row->updateWave();
        EXPECT_EQ(row->partNumber, 0);
        EXPECT_EQ(row->memAPI, nullptr);
        EXPECT_EQ(row->waveSelectNotifier, nullptr);
        EXPECT_TRUE(row->labelWaveName->text().isEmpty());
        EXPECT_TRUE(row->waveInfoText().isEmpty());
        EXPECT_TRUE(Access::paramInfoText(*shared().window, row->labelWaveLibrary).isEmpty());
        // The address keeps its FC form, because a row takes its own element only together with
        // the memory.
        EXPECT_EQ(row->dialLevel->namedAddress(), QStringLiteral("FCkVoiceElementParam8/kElementLevel"));
    }
    // Then the memory: the rows take their elements, the page its part.
    bare.setMemAPI(shared().editor->core);
    bare.setPart(4);
    settle();
    for (const ElementAllParam* row : bare.rows) {
        EXPECT_EQ(row->partNumber, 4);
        EXPECT_TRUE(row->waveInfoText().startsWith(QStringLiteral("Part5 - ")));
    }
}

// The pictures of the new pages are there, at the sizes their widgets draw them.
TEST(ElementPagesImages, TheNewPagesPicturesHaveTheirSizes) {
    startShared();
    struct Case {
        const char* path;
        QSize size;
        int frames;
    };
    // The height is that of all frames together. The curve picture has 155 / 5 = 31 pixels per
    // frame, so its last mark is read at y = 4 * 31 = 124 with a red value of 4; a picture with
    // one frame is read at y = 0 with red 0.
    const Case cases[] = {
        {"editor/nbqe_bak_amp.png", {515, 540}, 1},
        {"editor/nbqe_bak_filter_scale.png", {515, 540}, 1},
        {"editor/nbqe_bak_amp_scale.png", {515, 540}, 1},
        {"editor/nbqe_bak_efc_elementall.png", {515, 540}, 1},
        {"editor/nbqe_nsw_efc_element.png", {9, 18}, 2},
        {"editor/nbqe_bak_wav_select_s.png", {123, 11}, 1},
        {"editor/nbqe_txt_curve.png", {59, 155}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QImage image(QStringLiteral(":/img/") + QString::fromLatin1(c.path));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.size);
        // Each frame starts with the generator's mark of its index.
        EXPECT_EQ(image.pixelColor(0, (c.frames - 1) * (c.size.height() / c.frames)),
                  QColor(c.frames - 1, 0, 165, 255));
    }
    // The filter and amplitude scale pages are told apart by their backgrounds.
    EXPECT_NE(QImage(QStringLiteral(":/img/editor/nbqe_bak_filter_scale.png")),
              QImage(QStringLiteral(":/img/editor/nbqe_bak_amp_scale.png")));
}
