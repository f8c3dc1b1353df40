// The cached picture every drawn widget paints through: a Polish event marks
// it and calls the widget's polish, a Show event rebuilds it before anything
// is painted, and a paint event rebuilds a marked picture (shown or not) and
// draws the widget's own picture. One table of every widget class that keeps
// such a picture, each drawing a known colour through its own primitive.
#include "TestImages.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/BandEqCurve.h"
#include "widgets/BgFrame.h"
#include "widgets/ButtonRow.h"
#include "widgets/DepthGraph.h"
#include "widgets/Dial.h"
#include "widgets/Fader.h"
#include "widgets/FilterGraph.h"
#include "widgets/GraphEditor.h"
#include "widgets/KeyFollowGraph.h"
#include "widgets/Keyboard.h"
#include "widgets/LabelDisplay.h"
#include "widgets/MasterEqCurve.h"
#include "widgets/OnOffButton.h"
#include "widgets/PixmapSlider.h"
#include "widgets/PopupDial.h"
#include "widgets/RadioButton.h"
#include "widgets/SpinButton.h"
#include "widgets/StepSliderBank.h"
#include "widgets/TextSlider.h"
#include "widgets/TwinSlider.h"
#include "widgets/VPopup.h"
#include "widgets/VelocitySensGraph.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

#include <memory>
#include <type_traits>

namespace {

using tollan_test::pixel;
using tollan_test::renderWidget;

const QColor kBehind(255, 0, 255);
const QColor kFirst(10, 200, 30);
const QColor kSecond(30, 40, 220);

// The widget with a primitive that fills it with one colour, counting its
// calls and those of polish.
template <class W>
class Painted : public W {
public:
    using W::W;
    void repaintScreenPrimitive(QPainter& painter) override {
        ++paints;
        painter.fillRect(0, 0, this->width(), this->height(), colour);
    }
    void polish() override {
        ++polishes;
        W::polish();
    }
    QColor colour = kFirst;
    int paints = 0;
    int polishes = 0;
};

template <class W>
std::unique_ptr<Painted<W>> makePainted() {
    if constexpr (std::is_default_constructible_v<Painted<W>>)
        return std::make_unique<Painted<W>>();
    else if constexpr (std::is_constructible_v<Painted<W>, std::nullptr_t>)
        return std::make_unique<Painted<W>>(nullptr);
    else
        return std::make_unique<Painted<W>>(nullptr, nullptr);
}

template <class W>
class ErasePictureTest : public ::testing::Test {
protected:
    ErasePictureTest() : widget(makePainted<W>()) { widget->resize(40, 30); }
    // The middle of the widget as it is now (polish may fix its size).
    QPoint middle() const { return QPoint(widget->width() / 2, widget->height() / 2); }
    QColor pictureMiddle() const { return widget->erasePixmap().toImage().pixelColor(middle()); }

    std::unique_ptr<Painted<W>> widget;
};

using DrawnWidgets =
    ::testing::Types<CBgFrame_tollan, CPluralButtons_tollan, CDepth_tollan, CDial_tollan, CPopupDial_tollan,
                     CPopupDialChildPopup, C3BandEqCurve_tollan, C2BandEqCurve_tollan, CMasterEqCurve_tollan,
                     CFader_tollan, CGraphEdit_tollan, CFilterEdit_tollan, CFollow_tollan, CKeyboard_tollan,
                     CDrumKeyboard_tollan, CLabelDisplay_tollan, COnOffButton_tollan, CPixmapSlider_tollan,
                     CRadioButton_tollan, CSpinButton_tollan, CPluralSliders_tollan, CTextSlider_tollan,
                     CTwinSlider_tollan, CVPopup_tollan, CVPopupPrivatePopup_tollan, CVelocitySense_tollan>;
TYPED_TEST_SUITE(ErasePictureTest, DrawnWidgets);

TYPED_TEST(ErasePictureTest, PolishMarksThePictureAndCallsPolish) {
    auto& w = *this->widget;
    w.setErasePixmapDirty(false);
    QEvent polish(QEvent::Polish);
    EXPECT_TRUE(QCoreApplication::sendEvent(&w, &polish));
    EXPECT_TRUE(w.erasePixmapDirty());
    EXPECT_EQ(w.polishes, 1);
    EXPECT_EQ(w.paints, 0); // marked only; built when shown or painted
}

TYPED_TEST(ErasePictureTest, ShowBuildsThePictureBeforeAnyPaint) {
    auto& w = *this->widget;
    w.show();
    EXPECT_GE(w.polishes, 1);
    EXPECT_EQ(w.paints, 1);
    EXPECT_FALSE(w.erasePixmapDirty());
    EXPECT_EQ(w.erasePixmap().size(), w.size());
    EXPECT_EQ(this->pictureMiddle(), kFirst);
    w.hide();
}

TYPED_TEST(ErasePictureTest, PaintBuildsAMarkedPictureEvenWhileHiddenAndDrawsIt) {
    auto& w = *this->widget;
    ASSERT_TRUE(w.isHidden());
    QImage image = renderWidget(w, kBehind);
    EXPECT_FALSE(w.erasePixmapDirty());
    EXPECT_EQ(w.paints, 1);
    EXPECT_EQ(pixel(image, this->middle().x(), this->middle().y()), kFirst);
    EXPECT_EQ(this->pictureMiddle(), kFirst);

    // Unmarked, a paint draws the picture it has.
    w.colour = kSecond;
    image = renderWidget(w, kBehind);
    EXPECT_EQ(w.paints, 1);
    EXPECT_EQ(pixel(image, this->middle().x(), this->middle().y()), kFirst);

    // Marked, the next paint rebuilds it first.
    w.setErasePixmapDirty(true);
    image = renderWidget(w, kBehind);
    EXPECT_EQ(w.paints, 2);
    EXPECT_FALSE(w.erasePixmapDirty());
    EXPECT_EQ(pixel(image, this->middle().x(), this->middle().y()), kSecond);
    EXPECT_EQ(this->pictureMiddle(), kSecond);
}

} // namespace
