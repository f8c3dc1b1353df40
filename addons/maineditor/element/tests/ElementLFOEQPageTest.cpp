// The element LFO and EQ page on the real editor core and window: what the EQ
// type shows and the first band's range it sets, the LFO section by voice
// type, the wave buttons and graph shapes, the two spotlight groups and the
// band marker; and the page end to end through the tree frame in voice mode.
#include "ElementTestSupport.h"

#include "addons/maineditor/shell/tests/CaptionStateCheck.h"
#include "addons/maineditor/element/ElementLFOEQ.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "widgets/Express.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QMouseEvent>

using namespace element_test;

namespace {

// Runs the LFO and EQ page on the real editor core, with a new page for each test on a window and
// editor that all of them share. Values written through writeBound() must change which EQ controls
// are shown, the curve's range, the wave buttons and the LFO graph. Enter and Leave events and
// dial pop-ups then drive two separate spotlight points, one for the LFO and one for the EQ, and
// the EQ point also places the small band marker under the curve. Pointing at a curve handle moves
// that marker without setting a spotlight point. The last tests open the page through the tree and
// check the order of its slots.
class ElementLFOEQPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }

    void SetUp() override {
        page_test::setMode(0);
        page = makeElementPage<ElementLFOEQ>(kPart, kElement, false);
    }
    void TearDown() override {
        page.reset();
        settle();
    }

    static maineditor_test::EditorCore& editor() { return *shared().editor; }
    static void enter(QWidget* widget, bool in) {
        QEvent event(in ? QEvent::Enter : QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }
    // The order is fixed by the shown array in the EQ type test: four low band widgets, two for
    // resonance, then four for the high band.
    QList<QWidget*> eqValueControls() const {
        return {page->lowFreq,   page->textLowFreq,   page->lowGain,  page->textLowGain,
                page->resonance, page->textResonance, page->highFreq, page->textHighFreq,
                page->highGain,  page->textHighGain};
    }

    static constexpr int kPart = 2;
    static constexpr int kElement = 1;
    std::unique_ptr<ElementLFOEQ> page;
};

} // namespace

TEST_F(ElementLFOEQPageTest, TheEqTypeShowsItsBandsAndSetsTheFirstBandsRange) {
    struct Case {
        int type;
        bool low, resonance, high;
        int minimum, maximum; // the first band's range afterwards
    };
    // From type 1: 83 to 251 stays for the types without a range of their own.
    const Case cases[] = {
        {1, true, true, false, 83, 251},   {0, true, false, true, 46, 182},
        {1, true, true, false, 83, 251},   {2, false, false, false, 83, 251},
        {3, false, false, false, 83, 251}, {4, false, false, false, 83, 251},
        {5, false, false, false, 83, 251}, {0, true, false, true, 46, 182},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        writeBound(page->eqType, c.type);
        ASSERT_EQ(page->eqType->value(), c.type);
        EXPECT_EQ(page->c2BandEqCurve->getTypeParameter(), c.type);
        EXPECT_TRUE(page->c2BandEqCurve->customRange());
        EXPECT_EQ(page->c2BandEqCurve->getFreqMinParameter(0), c.minimum);
        EXPECT_EQ(page->c2BandEqCurve->getFreqMaxParameter(0), c.maximum);
        // Type 0 shows eight of the ten widgets, all but the resonance pair. Type 1 shows six, all
        // but the high band, and types 2 to 5 show none.
        const bool shown[10] = {c.low,       c.low,  c.low,  c.low,  c.resonance,
                                c.resonance, c.high, c.high, c.high, c.high};
        const QList<QWidget*> controls = eqValueControls();
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(!controls[i]->isHidden(), shown[i]) << controls[i]->objectName().toStdString();
        EXPECT_FALSE(page->eqType->isHidden());
        EXPECT_FALSE(page->c2BandEqCurve->isHidden());
        EXPECT_EQ(caption_state::report(*page, "ElementLFOEQ"), "");
    }
    // One, three, then zero ends on the two-band range.
    for (int type : {1, 3, 0})
        writeBound(page->eqType, type);
    EXPECT_EQ(page->c2BandEqCurve->getFreqMinParameter(0), 46);
    EXPECT_EQ(page->c2BandEqCurve->getFreqMaxParameter(0), 182);
}

// The LFO widgets are children of LFOFrame, so hiding that one frame takes the whole section away
// while the EQ stays.
TEST_F(ElementLFOEQPageTest, ADrumVoiceHidesTheLfoSection) {
    page->setVoiceTypeFlag(true);
    EXPECT_TRUE(page->LFOFrame->isHidden());
    EXPECT_FALSE(page->eqType->isHidden());
    EXPECT_EQ(caption_state::report(*page, "ElementLFOEQ"), "");
    page->setVoiceTypeFlag(false);
    EXPECT_FALSE(page->LFOFrame->isHidden());
    EXPECT_EQ(caption_state::report(*page, "ElementLFOEQ"), "");
}

TEST_F(ElementLFOEQPageTest, TheWaveTurnsItsButtonOnAndDrawsItsShape) {
    struct Case {
        int wave;
        CRadioButton_tollan* button;
        int graphWave; // saw, triangle, square
    };
    // The graph's wave number is not the stored value: 0, 1 and 2 become 13, 14 and 6. The last
    // row leaves the stored wave at 0.
    const Case cases[] = {{1, page->lfoButton2, 14}, {2, page->lfoButton3, 6}, {0, page->lfoButton1, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wave);
        writeBound(page->lfoWave, c.wave);
        EXPECT_EQ(page->lfoWave->value(), c.wave);
        // Checks all three buttons, so one that stayed on from the previous row fails.
        for (CRadioButton_tollan* button : {page->lfoButton1, page->lfoButton2, page->lfoButton3})
            EXPECT_EQ(button->isChecked(), button == c.button) << button->objectName().toStdString();
        EXPECT_EQ(page->lfoGraph->wave(), c.graphWave);
    }
}

TEST_F(ElementLFOEQPageTest, HoveringAnEqControlLightsItsBandWithItsMarker) {
    // The marker coordinates below belong to the form's own size of 515 by 540.
    page->resize(515, 540);
    enter(page->textResonance, true);
    EXPECT_EQ(page->eqSpotlightPoint, 0);
    EXPECT_EQ(page->c2BandEqCurve->spotlightBand(), 0);
    EXPECT_FALSE(page->bandMarker->isHidden());
    EXPECT_EQ(page->bandMarker->geometry(), QRect(304, 363, 5, 5));
    // Two pixels in from the marker's corner at (304, 363), the centre of its 5 by 5 square.
    // grab() renders the page into a pixmap, so the drawn colour is tested and not just the
    // geometry.
    EXPECT_EQ(page->grab().toImage().pixelColor(306, 365), QColor(255, 0, 0));
    enter(page->textResonance, false);

    enter(page->textHighGain, true);
    EXPECT_EQ(page->eqSpotlightPoint, 1);
    EXPECT_EQ(page->bandMarker->geometry(), QRect(446, 363, 5, 5));
    EXPECT_EQ(page->grab().toImage().pixelColor(448, 365), QColor(204, 0, 255));
    enter(page->textHighGain, false);
    EXPECT_EQ(page->eqSpotlightPoint, -1);
    EXPECT_EQ(page->c2BandEqCurve->spotlightBand(), -1);
    EXPECT_TRUE(page->bandMarker->isHidden());

    // Only bands 0 and 1 exist, so 2 and -1 fall just outside either end. Showing band 1 first
    // makes sure that the second call is what hides the marker.
    for (int band : {2, -1}) {
        page->showStateHandle(1);
        ASSERT_FALSE(page->bandMarker->isHidden());
        page->showStateHandle(band);
        EXPECT_TRUE(page->bandMarker->isHidden()) << band;
    }
}

TEST_F(ElementLFOEQPageTest, PointingAtTheSecondBandsHandleShowsItsMarkerWhenNothingIsLit) {
    ASSERT_TRUE(QMetaObject::invokeMethod(page->c2BandEqCurve, "mouseOnHandle", Q_ARG(int, 1)));
    EXPECT_FALSE(page->bandMarker->isHidden());
    EXPECT_EQ(page->bandMarker->geometry().topLeft(), QPoint(446, 363));
    // Pointing at a handle shows the marker alone; the spotlight point remains the business of the
    // controls and their pop-ups.
    EXPECT_EQ(page->eqSpotlightPoint, -1);
    ASSERT_TRUE(QMetaObject::invokeMethod(page->c2BandEqCurve, "mouseOnHandle", Q_ARG(int, -1)));
    EXPECT_TRUE(page->bandMarker->isHidden());
}

TEST_F(ElementLFOEQPageTest, APointerOnTheSecondBandsHandleShowsItsMarker) {
    writeBound(page->eqType, 0);
    CEqCurve_tollan* curve = page->c2BandEqCurve;
    curve->resize(curve->size());
    // Find the second band's handle the way a pointer does.
    QPoint handle(-1, -1);
    // The break leaves only the inner loop, and the test on handle.x() ends the outer one. Rows
    // are scanned from the top, so the point found is the leftmost in the highest row that hits
    // the handle.
    for (int y = 0; y < curve->height() && handle.x() < 0; ++y)
        for (int x = 0; x < curve->width(); ++x) {
            // No button is pressed, so this is plain hovering and not a drag of the handle.
            QMouseEvent move(QEvent::MouseMove, QPointF(x, y), QPointF(x, y), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(curve, &move);
            if (curve->currentBand() == 1) {
                handle = QPoint(x, y);
                break;
            }
        }
    // Still -1 if no pixel reported the second band.
    ASSERT_GE(handle.x(), 0);
    // The curve names the band under the pointer when it paints with nothing lit.
    curve->grab();
    EXPECT_FALSE(page->bandMarker->isHidden());
    EXPECT_EQ(page->bandMarker->geometry(), QRect(446, 363, 5, 5));
    EXPECT_EQ(page->eqSpotlightPoint, -1);
    QMouseEvent away(QEvent::MouseMove, QPointF(0, 0), QPointF(0, 0), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // The move updates currentBand() at once, but the marker follows only when the curve paints,
    // hence the second grab before the last check.
    QCoreApplication::sendEvent(curve, &away);
    ASSERT_EQ(curve->currentBand(), -1);
    curve->grab();
    EXPECT_TRUE(page->bandMarker->isHidden());
}

TEST_F(ElementLFOEQPageTest, TheLfoAndEqGroupsNeverMoveEachOther) {
    page->lfoDelay->popupAction(true);
    // Pop-up changes are followed by settle() before the spotlight points are read.
    settle();
    EXPECT_EQ(page->lfoSpotlightPoint, 0);
    // Hovering the fade-in label would light point 1, but the open delay pop-up holds point 0. The
    // hover is remembered, and point 1 appears once that pop-up closes below.
    enter(page->textFadein, true);
    EXPECT_EQ(page->lfoSpotlightPoint, 0);
    EXPECT_EQ(page->lfoGraph->spotlight(), 0);
    EXPECT_EQ(page->eqSpotlightPoint, -1);
    EXPECT_EQ(page->c2BandEqCurve->spotlightBand(), -1);

    // An EQ dial's pop-up lights its band and leaves the LFO's point.
    page->highFreq->popupAction(true);
    settle();
    EXPECT_EQ(page->eqSpotlightPoint, 1);
    EXPECT_EQ(page->lfoSpotlightPoint, 0);
    EXPECT_TRUE(page->eqOpenPopupTargets.contains(page->highFreq));
    EXPECT_FALSE(page->lfoOpenPopupTargets.contains(page->highFreq));
    page->lfoDelay->popupAction(false);
    settle();
    EXPECT_EQ(page->lfoSpotlightPoint, 1);
    EXPECT_EQ(page->eqSpotlightPoint, 1);
    // Nothing in the EQ group is hovered, so its point drops to -1, while the LFO point stays at 1
    // through the label still under the pointer.
    page->highFreq->popupAction(false);
    settle();
    EXPECT_EQ(page->eqSpotlightPoint, -1);
    EXPECT_EQ(page->lfoSpotlightPoint, 1);
    enter(page->textFadein, false);
    EXPECT_EQ(page->lfoSpotlightPoint, -1);
    // Speed, depths, wave and sync light nothing.
    for (QWidget* control : {static_cast<QWidget*>(page->textLFOSpeed), static_cast<QWidget*>(page->textPMod),
                             static_cast<QWidget*>(page->lfoWave), static_cast<QWidget*>(page->lfoSync)}) {
        enter(control, true);
        EXPECT_EQ(page->lfoSpotlightPoint, -1);
        EXPECT_EQ(page->eqSpotlightPoint, -1);
        enter(control, false);
    }
}

TEST_F(ElementLFOEQPageTest, TheBandMarkerTableIsMadeOnFirstUse) {
    const auto& table = ElementLFOEQ::eqHandleTable();
    // Equal addresses show that both calls return the same table and not a fresh copy.
    EXPECT_EQ(&table, &ElementLFOEQ::eqHandleTable());
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].band, 0);
    EXPECT_EQ(table[1].band, 1);
    // Pixel (2, 2) is the centre of the 5 by 5 picture and has the colour that the hover test
    // finds on the page at (448, 365).
    EXPECT_EQ(table[1].pixmap.toImage().pixelColor(2, 2), QColor(204, 0, 255));
}

TEST_F(ElementLFOEQPageTest, ThePageJoinsTheTreeAndFollowsItsElement) {
    Window& window = *shared().window;
    Access::editScreen(window) = true;
    TreeAndInfo* tree = Access::treeAndInfo(window);
    // Part and element are chosen before the page is opened, so the page must pick up 1 and 3 from
    // the tree rather than from a later change.
    tree->setPart(1);
    tree->setElement(3);
    ASSERT_TRUE(tree->choosePage(QStringLiteral("LFO/EQ")));
    // qobject_cast gives null if the window opened some other kind of page, and the assertion then
    // stops the test before the pointer is used.
    auto* shown = qobject_cast<ElementLFOEQ*>(Access::currentPage(window).data());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->parentWidget(), Access::editArea(window));
    EXPECT_EQ(shown->part(), 1);
    EXPECT_EQ(shown->element(), 3);
    EXPECT_EQ(shown->lfoSpeed->namedAddress(), QStringLiteral("FCkVoiceElementParam8/kLfoSpeed"));
    // The same page object must follow the new element; it is not looked up again.
    tree->setElement(5);
    EXPECT_EQ(shown->element(), 5);
    // The element's own EQ type reaches the page.
    writeBound(shown->eqType, 1);
    EXPECT_TRUE(shown->highFreq->isHidden());
    writeBound(shown->eqType, 0);
    EXPECT_FALSE(shown->highFreq->isHidden());
    // The window is shared, so the tree goes back to part 0 and element 0 for the tests that
    // follow. The page pointer is not used after this call.
    window.edit(nullptr);
    tree->setElement(0);
    tree->setPart(0);
}

TEST_F(ElementLFOEQPageTest, ItsSlotsComeInTheirOrder) {
    const QMetaObject* meta = page->metaObject();
    EXPECT_STREQ(meta->className(), "ElementLFOEQ");
    const char* const slotNames[] = {"widgetShowHide()",
                                     "updateVoiceType()",
                                     "showStateHandle(int)",
                                     "targetLFOPopupOpened(CPopupDial*)",
                                     "targetLFOPopupClosed(CPopupDial*)",
                                     "targetEQPopupOpened(CPopupDial*)",
                                     "targetEQPopupClosed(CPopupDial*)"};
    // Starts just below the class's own methods, so an inherited slot cannot pass. A missing slot
    // gives -1 and fails the same comparison.
    int previous = meta->methodOffset() - 1;
    for (const char* slot : slotNames) {
        const int index = meta->indexOfSlot(slot);
        EXPECT_GT(index, previous) << slot;
        previous = index;
    }
    // The seven slots above are all the class adds; another signal, slot or invokable method would
    // raise the count.
    EXPECT_EQ(meta->methodCount() - meta->methodOffset(), 7);
    EXPECT_TRUE(page->keepOnReplace());
    EXPECT_TRUE(page->bandMarker->isHidden());
    EXPECT_EQ(page->bandMarker->geometry(), QRect(0, 0, 5, 5));
}
