// The image scroll bar: the layout of its parts, hit-testing, painting of
// the arrows and the handle, and Qt's scrolling through that layout.
#include "TestImages.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/ScrollBar.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <limits>

namespace {

using tollan_test::solidPixmap;

// Two colours that cannot be confused, so that one pixel tells which half of an arrow image was
// painted.
const QColor kNormal(200, 0, 0);
const QColor kPressed(0, 0, 200);

// An arrow image: normal state above, pressed state below.
QPixmap arrowImage(int width, int stateHeight) {
    // The image is twice as high as the arrow it stands for: arrowImage(16, 10) has 20 rows and
    // gives an arrow of 10.
    QPixmap image(width, 2 * stateHeight);
    QPainter painter(&image);
    painter.fillRect(0, 0, width, stateHeight, kNormal);
    painter.fillRect(0, stateHeight, width, stateHeight, kPressed);
    return image;
}

// Fills in by hand what the style reads, because QScrollBar keeps its own initStyleOption
// protected. The result is a snapshot: after a change of value or range it has to be built again.
QStyleOptionSlider option(const CScrollBar_tollan& bar) {
    QStyleOptionSlider opt;
    opt.initFrom(&bar);
    opt.orientation = Qt::Vertical;
    opt.minimum = bar.minimum();
    opt.maximum = bar.maximum();
    opt.pageStep = bar.pageStep();
    opt.singleStep = bar.singleStep();
    opt.sliderValue = bar.value();
    opt.sliderPosition = bar.sliderPosition();
    opt.subControls = QStyle::SC_All;
    return opt;
}

// Asks the bar's style for one part, with a fresh option each time, so the answer follows the
// current value and size.
QRect part(const CScrollBar_tollan& bar, QStyle::SubControl control) {
    const QStyleOptionSlider opt = option(bar);
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &opt, control, &bar);
}

// The bar is 220 pixels high so that two arrows of 10 leave a groove of 200. With range 100 and
// page 10 the handle takes 200 * 10 / 110 = 18 of these, which leaves 182 pixels of travel; many
// expected numbers below rest on this.
class ScrollBarTest : public ::testing::Test {
protected:
    ScrollBarTest() {
        bar.resize(16, 220);
        bar.setRange(0, 100);
        bar.setPageStep(10);
        bar.setSingleStep(1);
    }
    void withArrows() {
        bar.setScrollUpImage(arrowImage(16, 10));
        bar.setScrollDownImage(arrowImage(16, 10));
        // Must follow the two setters, since the style receives the images at polishing and
        // ensurePolished() does its work just once.
        bar.ensurePolished();
    }
    // Sends through the event system, so the widget's own handlers and the style's hit-testing
    // take part. The argument buttons is the state after the event: the left button for a press or
    // a drag, none for a release.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, bar.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&bar, &event);
    }
    CScrollBar_tollan bar;
};

TEST_F(ScrollBarTest, ConstructionAndStyle) {
    EXPECT_EQ(bar.orientation(), Qt::Vertical);
    EXPECT_EQ(bar.style(), bar.scrollBarStyle());
    // QScrollBar normally sets this attribute, which tells Qt that the widget fills all its
    // pixels. This bar leaves its page areas unpainted, so the background behind them has to be
    // drawn first.
    EXPECT_FALSE(bar.testAttribute(Qt::WA_OpaquePaintEvent));
    // With this hint Qt stops repeated paging once the handle arrives under the pointer.
    EXPECT_EQ(bar.style()->styleHint(QStyle::SH_Slider_StopMouseOverSlider, nullptr, &bar), 1);
    // Images reach the style when the bar is polished.
    bar.setHandleGapImage(solidPixmap(4, 4, Qt::green));
    EXPECT_TRUE(bar.scrollBarStyle()->gapImage().isNull());
    bar.ensurePolished();
    EXPECT_FALSE(bar.scrollBarStyle()->gapImage().isNull());
}

TEST_F(ScrollBarTest, HandleLengthInA200PixelGroove) {
    bar.resize(16, 200);
    bar.ensurePolished();
    EXPECT_EQ(part(bar, QStyle::SC_ScrollBarGroove), QRect(0, 0, 16, 200));
    // 200 * 10 / 110 is 18.18, cut to 18.
    EXPECT_EQ(part(bar, QStyle::SC_ScrollBarSlider).height(), 18);

    // Caps and grip that need more set the length.
    bar.setHandleUpperImage(solidPixmap(16, 10, Qt::red));
    bar.setHandleCenterImage(solidPixmap(16, 5, Qt::green));
    bar.setHandleLowerImage(solidPixmap(16, 10, Qt::blue));
    // ensurePolished() has already run and would do nothing now, so the event is sent directly to
    // carry the new images to the style.
    QEvent polish(QEvent::Polish);
    QApplication::sendEvent(&bar, &polish);
    // 10 + 5 + 10 is more than the 18 that the page size asks for.
    EXPECT_EQ(part(bar, QStyle::SC_ScrollBarSlider).height(), 25);
}

TEST_F(ScrollBarTest, ArrowsGrooveHandleAndPages) {
    withArrows();
    // A QRect made from two points includes both, so rows 0 to 9 are ten rows.
    EXPECT_EQ(part(bar, QStyle::SC_ScrollBarSubLine), QRect(QPoint(0, 0), QPoint(15, 9)));
    EXPECT_EQ(part(bar, QStyle::SC_ScrollBarAddLine), QRect(QPoint(0, 210), QPoint(15, 219)));
    EXPECT_EQ(part(bar, QStyle::SC_ScrollBarGroove), QRect(QPoint(0, 10), QPoint(15, 209)));
    bar.setValue(50);
    // 10 + (200 - 18) * 50 / 100
    EXPECT_EQ(part(bar, QStyle::SC_ScrollBarSlider), QRect(0, 101, 16, 18));
    // The page areas end one row above the handle and begin one row below it: 10 to 100, handle
    // 101 to 118, then 119 to 209. Together the three fill the groove without gap or overlap.
    EXPECT_EQ(part(bar, QStyle::SC_ScrollBarSubPage), QRect(QPoint(0, 10), QPoint(15, 100)));
    EXPECT_EQ(part(bar, QStyle::SC_ScrollBarAddPage), QRect(QPoint(0, 119), QPoint(15, 209)));
    bar.setValue(100);
    // 10 + 182 puts the top at row 192, and 18 rows end at 209, the last row of the groove, so
    // nothing is left for the lower page area.
    EXPECT_EQ(part(bar, QStyle::SC_ScrollBarSlider).bottom(), 209);
    EXPECT_TRUE(part(bar, QStyle::SC_ScrollBarAddPage).isEmpty());
}

TEST_F(ScrollBarTest, HitTestOrder) {
    withArrows();
    bar.setValue(50);
    // Taken after the value is set, so the hits are tested against a handle in rows 101 to 118.
    const QStyleOptionSlider opt = option(bar);
    const auto hit = [&](QPoint at) { return bar.style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, at, &bar); };
    EXPECT_EQ(hit({5, 3}), QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(hit({5, 215}), QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(hit({5, 50}), QStyle::SC_ScrollBarSubPage);
    EXPECT_EQ(hit({5, 150}), QStyle::SC_ScrollBarAddPage);
    EXPECT_EQ(hit({5, 110}), QStyle::SC_ScrollBarSlider);
    // Points at the handle's sides and outside every part count as the handle.
    EXPECT_EQ(hit({0, 101}), QStyle::SC_ScrollBarSlider);
    EXPECT_EQ(hit({15, 118}), QStyle::SC_ScrollBarSlider);
    EXPECT_EQ(hit({40, 150}), QStyle::SC_ScrollBarSlider);
}

TEST_F(ScrollBarTest, EmptyRangeAndMissingArrowsGiveNoParts) {
    withArrows();
    // With nothing to scroll even the arrows disappear, although both images are set.
    bar.setRange(5, 5);
    for (QStyle::SubControl control : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine,
                                       QStyle::SC_ScrollBarGroove, QStyle::SC_ScrollBarSlider,
                                       QStyle::SC_ScrollBarSubPage, QStyle::SC_ScrollBarAddPage})
        EXPECT_TRUE(part(bar, control).isEmpty()) << control;
    // No pixel is checked; painting has to cope with a bar whose parts are all empty.
    tollan_test::renderWidget(bar);

    // One arrow image only: no arrows, the groove is the whole bar.
    CScrollBar_tollan single;
    single.resize(16, 100);
    single.setRange(0, 10);
    // The arrows come as a pair, so a single image is not enough to take room from the groove.
    single.setScrollUpImage(arrowImage(16, 10));
    single.ensurePolished();
    EXPECT_TRUE(part(single, QStyle::SC_ScrollBarSubLine).isEmpty());
    EXPECT_EQ(part(single, QStyle::SC_ScrollBarGroove), QRect(0, 0, 16, 100));

    // Arrows that leave no room: no groove and no handle.
    CScrollBar_tollan tiny;
    // Two arrows of 10 need 20 rows and the bar has 15, so the groove's length would be negative.
    tiny.resize(16, 15);
    tiny.setRange(0, 10);
    tiny.setScrollUpImage(arrowImage(16, 10));
    tiny.setScrollDownImage(arrowImage(16, 10));
    tiny.ensurePolished();
    EXPECT_TRUE(part(tiny, QStyle::SC_ScrollBarGroove).isEmpty());
    EXPECT_TRUE(part(tiny, QStyle::SC_ScrollBarSlider).isEmpty());
    tollan_test::renderWidget(tiny);

    // Extreme ranges do not overflow.
    CScrollBar_tollan wide;
    wide.resize(16, 100);
    wide.setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // Range plus page step is about 6.4 billion, far beyond an int, and the handle must still land
    // inside the bar.
    wide.setPageStep(std::numeric_limits<int>::max());
    wide.setValue(0);
    wide.ensurePolished();
    const QRect handle = part(wide, QStyle::SC_ScrollBarSlider);
    EXPECT_GE(handle.top(), 0);
    EXPECT_LE(handle.bottom(), 99);
}

TEST_F(ScrollBarTest, PressedArrowShowsTheLowerHalfOnlyWhileActive) {
    withArrows();
    QImage image(bar.size(), QImage::Format_ARGB32);
    // Paints through the style directly, which allows combinations of active part and sunken state
    // that are awkward to reach with the mouse. The image is wiped each time, so a pixel from the
    // previous call cannot pass for a new one.
    const auto paint = [&](QStyle::SubControls active, bool sunken) {
        QStyleOptionSlider opt = option(bar);
        opt.activeSubControls = active;
        if (sunken)
            opt.state |= QStyle::State_Sunken;
        image.fill(Qt::white);
        QPainter painter(&image);
        bar.style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &painter, &bar);
    };
    paint(QStyle::SC_None, false);
    EXPECT_EQ(image.pixelColor(8, 5), kNormal);
    EXPECT_EQ(image.pixelColor(8, 215), kNormal);
    // The sunken state belongs to the whole bar; the active part decides which of the two arrows
    // shows it.
    paint(QStyle::SC_ScrollBarSubLine, true);
    EXPECT_EQ(image.pixelColor(8, 5), kPressed);
    EXPECT_EQ(image.pixelColor(8, 215), kNormal);
    paint(QStyle::SC_ScrollBarAddLine, true);
    EXPECT_EQ(image.pixelColor(8, 5), kNormal);
    EXPECT_EQ(image.pixelColor(8, 215), kPressed);
    // Hovering is no press.
    paint(QStyle::SC_ScrollBarSubLine, false);
    EXPECT_EQ(image.pixelColor(8, 5), kNormal);

    // Through the widget: pressing the up arrow shows it pressed.
    bar.setValue(50);
    mouse(QEvent::MouseButtonPress, {8, 5}, Qt::LeftButton);
    // The step is made at the press, not at the release.
    EXPECT_EQ(bar.value(), 49);
    EXPECT_EQ(tollan_test::renderWidget(bar).pixelColor(8, 5), kPressed);
    mouse(QEvent::MouseButtonRelease, {8, 5}, Qt::NoButton);
    EXPECT_EQ(tollan_test::renderWidget(bar).pixelColor(8, 5), kNormal);
}

TEST_F(ScrollBarTest, HandlePictureFromCapsGripAndGap) {
    bar.resize(16, 200);
    bar.setRange(0, 10);
    bar.setPageStep(100); // handle = 200 * 100 / 110 = 181
    bar.setValue(0);
    // The images are 4 pixels wide on a bar of 16, so that stretching across the width shows.
    bar.setHandleUpperImage(solidPixmap(4, 10, QColor(200, 0, 0)));
    bar.setHandleLowerImage(solidPixmap(4, 10, QColor(0, 0, 200)));
    bar.setHandleCenterImage(solidPixmap(4, 7, QColor(0, 200, 0)));
    bar.setHandleGapImage(solidPixmap(4, 4, QColor(200, 200, 0)));
    bar.ensurePolished();
    const QRect handle = part(bar, QStyle::SC_ScrollBarSlider);
    // Stops the test if the handle differs, because the sample rows below are counted from its
    // height of 181.
    ASSERT_EQ(handle, QRect(0, 0, 16, 181));
    const QImage image = tollan_test::renderWidget(bar, Qt::white);
    const int middle = 181 - 20;                  // 161
    const int gripTop = 10 + (middle - 7) / 2;    // 87
    EXPECT_EQ(image.pixelColor(8, 2), QColor(200, 0, 0));
    EXPECT_EQ(image.pixelColor(15, 9), QColor(200, 0, 0)); // caps stretched to the width
    // Row 174, inside the lower cap's rows 171 to 180.
    EXPECT_EQ(image.pixelColor(8, 10 + middle + 3), QColor(0, 0, 200));
    EXPECT_EQ(image.pixelColor(8, gripTop + 3), QColor(0, 200, 0));
    // Row 40 lies between the upper cap and the grip, row 150 between the grip and the lower cap;
    // the gap image has to fill both stretches.
    EXPECT_EQ(image.pixelColor(8, 40), QColor(200, 200, 0));
    EXPECT_EQ(image.pixelColor(8, 150), QColor(200, 200, 0));
    EXPECT_EQ(image.pixelColor(8, 190), QColor(Qt::white)); // the page area is not painted
}

TEST_F(ScrollBarTest, StepsPagesWheelAndDrag) {
    withArrows();
    bar.setValue(50);
    mouse(QEvent::MouseButtonPress, {8, 215}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {8, 215}, Qt::NoButton);
    EXPECT_EQ(bar.value(), 51);
    // Row 200 is below the handle, so this is a page of 10, from 51 to 61; row 20 further down is
    // above it and pages back.
    mouse(QEvent::MouseButtonPress, {8, 200}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {8, 200}, Qt::NoButton);
    EXPECT_EQ(bar.value(), 61);
    mouse(QEvent::MouseButtonPress, {8, 20}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {8, 20}, Qt::NoButton);
    EXPECT_EQ(bar.value(), 51);

    const int before = bar.value();
    // One notch towards the user, which raises the value.
    QWheelEvent wheel(QPointF(8, 100), bar.mapToGlobal(QPointF(8, 100)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&bar, &wheel);
    // The lines per notch are a setting of the application, so the expected value is computed from
    // it instead of being fixed.
    EXPECT_EQ(bar.value(), before + QApplication::wheelScrollLines() * bar.singleStep());

    // Dragging the handle by half its travel moves the value by half the range.
    bar.setValue(0);
    const QRect handle = part(bar, QStyle::SC_ScrollBarSlider);
    const QPoint grab = handle.center();
    mouse(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    mouse(QEvent::MouseMove, grab + QPoint(0, (200 - 18) / 2), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, grab + QPoint(0, (200 - 18) / 2), Qt::NoButton);
    // One unit is 1.82 pixels, so turning pixels back into a value may round by one.
    EXPECT_NEAR(bar.value(), 50, 1);
    // Dragging past the end stops at the maximum.
    mouse(QEvent::MouseButtonPress, part(bar, QStyle::SC_ScrollBarSlider).center(), Qt::LeftButton);
    mouse(QEvent::MouseMove, {8, 400}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {8, 400}, Qt::NoButton);
    EXPECT_EQ(bar.value(), 100);
}

} // namespace
