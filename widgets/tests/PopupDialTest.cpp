// The pop-up dial: placement of the enlarged dial, its hit area, when it
// opens, the animation (on an injected clock), taking over the parameter or
// following the dial, the label, and closing.
#include "KnobMemAPI.h"
#include "TestImages.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/PopupDial.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPointer>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimerEvent>
#include <QWindow>

namespace {

using tollan_test::cellColor;
using tollan_test::drag;
using tollan_test::drainEvents;
using tollan_test::KnobMemAPI;
using tollan_test::press;
using tollan_test::release;
using tollan_test::renderWidget;
using tollan_test::sendMouse;
using tollan_test::ServerUse;
using tollan_test::spriteSheet;

constexpr short kPopupDialBlock = 4;
constexpr short kPopupDialParameter = 9;
constexpr short kPopupDialChannel = 0;

class PopupDialTest : public ::testing::Test {
protected:
    PopupDialTest() {
        memory.nameAddress(QStringLiteral("Voice/Reso"), kPopupDialBlock, kPopupDialParameter);
        memory.setStored(kPopupDialBlock, kPopupDialParameter, kPopupDialChannel, 30);
        host.resize(400, 300);
        container = new QWidget(&host);
        container->setGeometry(60, 20, 200, 200);
        dial = new CPopupDial_tollan(container);
        dial->setGeometry(40, 30, 40, 40); // (100, 50) in the host
        dial->setRange(0, 127);
        dial->setnSubImages(10);
        dial->setPopupImage(spriteSheet(1, 10, QSize(80, 80)));
        dial->setAnimationClock([this] { return clock; });
        QObject::connect(dial, &CPopupDial_tollan::popupOpened, [this](CPopupDial* d) { opened.append(d); });
        QObject::connect(dial, &CPopupDial_tollan::popupClosed, [this](CPopupDial* d) { closed.append(d); });
        host.show();
    }
    ~PopupDialTest() override {
        if (dial)
            QObject::disconnect(dial, nullptr, nullptr, nullptr);
        drainEvents();
    }

    void bind() {
        dial->setNamedAddress(QStringLiteral("00Voice/Reso"));
        dial->ensurePolished();
        memory.MAPI_assignServer(&host, 0);
    }
    // Runs the animation to the given clock time.
    void tick(qint64 at) {
        clock = at;
        if (dial->animationTimerId() == 0)
            return;
        QTimerEvent event(dial->animationTimerId());
        QCoreApplication::sendEvent(dial, &event);
    }
    void open() {
        clock = 0;
        dial->popupAction(true);
        tick(200);
    }
    void sendKeyRelease(QWidget& widget, int key) {
        QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    }

    ServerUse server;
    KnobMemAPI memory;
    qint64 clock = 0;
    QList<CPopupDial*> opened;
    QList<CPopupDial*> closed;
    QWidget host;
    QWidget* container = nullptr;
    CPopupDial_tollan* dial = nullptr;
};

TEST_F(PopupDialTest, Defaults) {
    EXPECT_STREQ(dial->metaObject()->className(), "CPopupDial");
    EXPECT_TRUE(dial->popup());
    EXPECT_TRUE(dial->circlePopup());
    EXPECT_EQ(dial->property("trimLabel").toString(), QStringLiteral("..."));
    EXPECT_FALSE(dial->popupLabelRect().isValid());
    EXPECT_FALSE(dial->popupLabelColor().isValid());
    EXPECT_FALSE(dial->isOpen());
}

TEST_F(PopupDialTest, EnlargedDialIsCentredOverTheDialInTheWindow) {
    press(*dial, QPoint(20, 20));
    ASSERT_NE(dial->child(), nullptr);
    EXPECT_TRUE(dial->isOpen());
    EXPECT_EQ(dial->child()->parentWidget(), &host);
    EXPECT_EQ(dial->child()->geometry(), QRect(80, 30, 80, 80));
    EXPECT_STREQ(dial->child()->metaObject()->className(), "CDial");
    EXPECT_EQ(opened, (QList<CPopupDial*>{dial}));
    EXPECT_EQ(host.focusWidget(), dial->child());
}

TEST_F(PopupDialTest, HitAreaIsTheInscribedCircleOrTheRectangle) {
    open();
    const CPopupDialChildPopup* child = dial->child();
    ASSERT_NE(child, nullptr);
    struct Case {
        bool circle;
        QPoint point;
        bool hit;
    };
    const Case cases[] = {{true, {10, 10}, false}, {true, {40, 5}, true},  {true, {40, 40}, true},
                          {false, {10, 10}, true}, {false, {80, 80}, false}, {false, {-1, 5}, false}};
    for (const Case& c : cases) {
        dial->setProperty("circlePopup", c.circle);
        EXPECT_EQ(child->hitTest(c.point), c.hit) << c.circle << " " << c.point.x() << "," << c.point.y();
    }
}

TEST_F(PopupDialTest, ReleaseEndingTheDragClosesTheEnlargedDial) {
    // Inside the enlarged dial's circle or outside it: the drag is over.
    for (const QPoint inChild : {QPoint(40, 5), QPoint(10, 10)}) {
        press(*dial, QPoint(20, 20));
        tick(clock + 1000);
        CPopupDialChildPopup* child = dial->child();
        ASSERT_NE(child, nullptr);
        ASSERT_TRUE(dial->isOpen());
        const QPoint at = dial->mapFromGlobal(child->mapToGlobal(inChild));
        sendMouse(*dial, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        EXPECT_FALSE(dial->isOpen()) << inChild.x() << "," << inChild.y();
        // Shrinking away, it lets clicks through to what lies under it.
        EXPECT_TRUE(child->testAttribute(Qt::WA_TransparentForMouseEvents));
        tick(clock + 1000);
    }
    EXPECT_EQ(closed.size(), 2);
    // Open again, it takes the pointer.
    press(*dial, QPoint(20, 20));
    EXPECT_FALSE(dial->child()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(PopupDialTest, GuideModeDecidesForABoundDial) {
    memory.guide = 0;
    bind();
    press(*dial, QPoint(20, 20));
    EXPECT_FALSE(dial->isOpen());
    release(*dial, QPoint(20, 20));
    memory.guide = 1;
    press(*dial, QPoint(20, 20));
    EXPECT_TRUE(dial->isOpen());
}

TEST_F(PopupDialTest, OpeningPressLeavesTheValueAndTheFirstMoveTurns) {
    dial->setValue(30);
    press(*dial, QPoint(20, 2)); // straight above the centre
    EXPECT_TRUE(dial->isOpen());
    EXPECT_TRUE(dial->pressPending());
    EXPECT_EQ(dial->value(), 30);
    drag(*dial, QPoint(20, 2));
    EXPECT_TRUE(dial->isDragging());
    EXPECT_EQ(dial->value(), 64);
    release(*dial, QPoint(20, 2));
    EXPECT_FALSE(dial->pressPending());
}

TEST_F(PopupDialTest, UnboundDialAndEnlargedDialFollowEachOtherWhileOpen) {
    open();
    CPopupDialChildPopup* child = dial->child();
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(dial->isSynced());
    EXPECT_EQ(dial->animationTimerId(), 0);
    EXPECT_DOUBLE_EQ(child->scaleFactor(), 1.0);
    child->setValue(10);
    EXPECT_EQ(dial->value(), 10);
    dial->setValue(20);
    EXPECT_EQ(child->value(), 20);

    dial->popupAction(false);
    EXPECT_FALSE(dial->popup());
    dial->popupAction(true); // refused while closing
    EXPECT_FALSE(dial->isOpen());
    tick(250);
    EXPECT_FALSE(dial->isSynced());
    EXPECT_DOUBLE_EQ(child->scaleFactor(), 0.75);
    child->setValue(5);
    EXPECT_EQ(dial->value(), 20);
    tick(400);
    EXPECT_TRUE(child->isHidden());
    EXPECT_TRUE(dial->popup());
    EXPECT_EQ(dial->animationTimerId(), 0);
}

TEST_F(PopupDialTest, BoundEnlargedDialTakesOverTheParameterOnlyWhileOpen) {
    bind();
    dial->setUndoEnable(false);
    clock = 0;
    dial->popupAction(true);
    CPopupDialChildPopup* child = dial->child();
    ASSERT_NE(child, nullptr);
    tick(100);
    EXPECT_FALSE(child->connected);
    EXPECT_DOUBLE_EQ(child->scaleFactor(), 0.5);
    tick(200);
    EXPECT_TRUE(child->connected);
    EXPECT_EQ(child->memAPI, dial->memAPI);
    EXPECT_EQ(child->block, kPopupDialBlock);
    EXPECT_EQ(child->parameter, kPopupDialParameter);
    EXPECT_EQ(child->channel, kPopupDialChannel);
    EXPECT_FALSE(child->isUndoEnable());
    EXPECT_FALSE(dial->isSynced());
    child->setValue(99);
    EXPECT_EQ(memory.stored(kPopupDialBlock, kPopupDialParameter, kPopupDialChannel), 99);
    ASSERT_TRUE(memory.change(kPopupDialBlock, kPopupDialParameter, kPopupDialChannel, 12));
    EXPECT_EQ(child->value(), 12);
    EXPECT_EQ(dial->value(), 12);

    // Escape on the enlarged dial closes it; it lets go of the parameter.
    sendKeyRelease(*child, Qt::Key_Escape);
    EXPECT_FALSE(dial->isOpen());
    tick(10);
    EXPECT_FALSE(child->connected);
    const size_t writes = memory.writes.size();
    child->setValue(1);
    EXPECT_EQ(memory.writes.size(), writes);
}

TEST_F(PopupDialTest, ClosingDuringTheOpeningShrinksFromWhereItWas) {
    clock = 0;
    dial->popupAction(true);
    tick(150);
    dial->popupAction(false);
    tick(160);
    EXPECT_NEAR(dial->child()->scaleFactor(), 0.95, 1e-9);
}

TEST_F(PopupDialTest, LabelIsRewrittenAndTrimmed) {
    dial->setProperty("popupLabelRect", QRect(0, 0, 200, 20));
    dial->setProperty("replaceBefore", QStringLiteral(" dB$"));
    bind();
    EXPECT_EQ(dial->labelText(), QStringLiteral("30"));
    open();
    EXPECT_EQ(dial->child()->labelText(), QStringLiteral("30"));
    ASSERT_TRUE(memory.change(kPopupDialBlock, kPopupDialParameter, kPopupDialChannel, 31));
    EXPECT_EQ(dial->child()->labelText(), QStringLiteral("31"));

    dial->setProperty("popupLabelRect", QRect(0, 0, 30, 20));
    dial->setPopupLabelText(QStringLiteral("a very long label text"));
    EXPECT_TRUE(dial->labelText().endsWith(QStringLiteral("...")));
    EXPECT_LE(dial->fontMetrics().horizontalAdvance(dial->labelText()), 30);

    // The same text again is trimmed again for a narrower rectangle, a smaller
    // font and another trim label.
    const QString wide = dial->labelText();
    dial->setProperty("popupLabelRect", QRect(0, 0, 20, 20));
    dial->setPopupLabelText(QStringLiteral("a very long label text"));
    EXPECT_LT(dial->labelText().size(), wide.size());
    EXPECT_LE(dial->fontMetrics().horizontalAdvance(dial->labelText()), 20);
    const QString narrow = dial->labelText();
    QFont small = dial->font();
    small.setPixelSize(dial->fontMetrics().height() / 2 + 1);
    dial->setFont(small);
    dial->setPopupLabelText(QStringLiteral("a very long label text"));
    EXPECT_GT(dial->labelText().size(), narrow.size());
    dial->setProperty("trimLabel", QStringLiteral("~"));
    dial->setPopupLabelText(QStringLiteral("a very long label text"));
    EXPECT_TRUE(dial->labelText().endsWith(QStringLiteral("~")));
    dial->setProperty("popupLabelRect", QRect(0, 0, 30, 20));
    dial->setProperty("trimLabel", QStringLiteral("..."));

    // Without a label rectangle the label stays as it was.
    const QString before = dial->labelText();
    dial->setProperty("popupLabelRect", QRect());
    dial->setPopupLabelText(QStringLiteral("other"));
    EXPECT_EQ(dial->labelText(), before);
    // A pattern that is not valid rewrites nothing.
    dial->setProperty("popupLabelRect", QRect(0, 0, 200, 20));
    dial->setProperty("replaceBefore", QStringLiteral("("));
    dial->setPopupLabelText(QStringLiteral("7 dB"));
    EXPECT_EQ(dial->labelText(), QStringLiteral("7 dB"));
}

// A label handed to a closed dial is trimmed to the place it is shown in
// when it is asked for or the dial opens, not when it comes.
TEST_F(PopupDialTest, AClosedDialsLabelIsTrimmedToItsPlaceWhenShown) {
    dial->setProperty("popupLabelRect", QRect(0, 0, 200, 20));
    dial->setPopupLabelText(QStringLiteral("a very long label text"));
    dial->setProperty("popupLabelRect", QRect(0, 0, 30, 20));
    open();
    ASSERT_NE(dial->child(), nullptr);
    EXPECT_TRUE(dial->child()->labelText().endsWith(QStringLiteral("...")));
    EXPECT_LE(dial->fontMetrics().horizontalAdvance(dial->child()->labelText()), 30);
    EXPECT_EQ(dial->child()->labelText(), dial->labelText());
}

TEST_F(PopupDialTest, EachDialRewritesWithItsOwnPatternWhenPatternsAreShared) {
    CPopupDial_tollan other;
    other.setProperty("popupLabelRect", QRect(0, 0, 200, 20));
    dial->setProperty("popupLabelRect", QRect(0, 0, 200, 20));
    struct Case {
        CPopupDial_tollan* target;
        const char* before;
        const char* after;
        const char* text;
        const char* shown;
    };
    // Patterns come back after others, on the other dial and with another
    // replacement: each rewrite must use the pattern and replacement set now.
    const Case cases[] = {
        {dial, "([-+0-9.]+k?)(ms|Hz|dB)$", "\\1", "12.5kHz", "12.5k"},
        {&other, " dB$", "", "-3 dB", "-3"},
        {&other, "([-+0-9.]+k?)(ms|Hz|dB)$", "\\2:\\1", "40ms", "ms:40"},
        {dial, " dB$", "!", "6 dB", "6!"},
        {dial, "(", "", "(7 dB", "(7 dB"},
        {&other, "([-+0-9.]+k?)(ms|Hz|dB)$", "\\1", "2Hz", "2"},
        {dial, "", "", "as it is", "as it is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        c.target->setProperty("replaceBefore", QString::fromLatin1(c.before));
        c.target->setProperty("replaceAfter", QString::fromLatin1(c.after));
        c.target->setPopupLabelText(QString::fromLatin1(c.text));
        EXPECT_EQ(c.target->labelText(), QString::fromLatin1(c.shown));
    }
}

TEST_F(PopupDialTest, ShiftReleasedOnTheEnlargedDialEndsTheOwnersFineMode) {
    open();
    dial->highPrecisionUpdate(true);
    sendKeyRelease(*dial->child(), Qt::Key_Shift);
    EXPECT_FALSE(dial->precisionActive());
    EXPECT_TRUE(dial->isOpen());
    sendKeyRelease(*dial->child(), Qt::Key_Return);
    EXPECT_FALSE(dial->isOpen());
}

TEST_F(PopupDialTest, PaintingGrowsFromTheDialsSize) {
    open();
    CPopupDialChildPopup* child = dial->child();
    ASSERT_NE(child, nullptr);
    child->setValue(0);
    child->updateErasePixmap();
    EXPECT_EQ(renderWidget(*child).pixelColor(40, 40), cellColor(0, 0));
    // Half way: 60 x 60 in the middle.
    child->setScaleFactor(0.5);
    child->updateErasePixmap();
    QImage image = renderWidget(*child);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 0, 255));
    EXPECT_EQ(image.pixelColor(40, 40), cellColor(0, 0));
    child->setScaleFactor(0.0);
    child->updateErasePixmap();
    EXPECT_EQ(renderWidget(*child).pixelColor(40, 40), QColor(255, 0, 255));
}

TEST_F(PopupDialTest, NullImageKeepsAPlainDialAndHidingCloses) {
    dial->setPopupImage(QPixmap());
    press(*dial, QPoint(20, 20));
    EXPECT_FALSE(dial->isOpen());
    EXPECT_EQ(dial->child(), nullptr);
    EXPECT_TRUE(dial->pressPending());
    release(*dial, QPoint(20, 20));

    dial->setPopupImage(spriteSheet(1, 10, QSize(80, 80)));
    open();
    dial->hide();
    EXPECT_FALSE(dial->isOpen());
}

// A picture given by its path is read when the dial first opens, not when
// the form sets it; a picture given afterwards replaces the path.
TEST_F(PopupDialTest, APictureGivenByItsPathIsReadAtTheFirstOpening) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("popup.png"));
    dial->setPopupImage(path);
    // Not there yet: read now, the dial would stay plain.
    ASSERT_TRUE(spriteSheet(1, 10, QSize(60, 60)).save(path));
    open();
    ASSERT_TRUE(dial->isOpen());
    ASSERT_NE(dial->child(), nullptr);
    EXPECT_EQ(dial->child()->size(), QSize(60, 60));
    EXPECT_EQ(dial->popupImage().size(), QSize(60, 600));

    dial->popupAction(false);
    tick(400);
    dial->setPopupImage(QFileInfo(path).absolutePath() + QStringLiteral("/none.png"));
    dial->setPopupImage(spriteSheet(1, 10, QSize(80, 80)));
    open();
    ASSERT_TRUE(dial->isOpen());
    EXPECT_EQ(dial->child()->size(), QSize(80, 80));
}

TEST_F(PopupDialTest, EnlargedDialGoesWithItsOwner) {
    open();
    QPointer<CPopupDialChildPopup> child(dial->child());
    ASSERT_FALSE(child.isNull());
    delete dial;
    dial = nullptr;
    EXPECT_TRUE(child.isNull());
}

TEST_F(PopupDialTest, ADestroyedEnlargedDialIsMadeAgain) {
    open();
    delete dial->child();
    // Nothing left to close: the dial is closed at once and opens anew.
    dial->popupAction(false);
    EXPECT_FALSE(dial->isOpen());
    EXPECT_TRUE(dial->popup());
    EXPECT_EQ(closed.size(), 1);
    press(*dial, QPoint(20, 20));
    EXPECT_TRUE(dial->isOpen());
    ASSERT_NE(dial->child(), nullptr);
    release(*dial, QPoint(20, 20));
    // A host that goes first takes the enlarged dial and the dial with it.
    auto* other = new QWidget;
    auto* second = new CPopupDial_tollan(other);
    second->setPopupImage(spriteSheet(1, 1, QSize(10, 10)));
    second->setnSubImages(0);
    second->popupAction(true);
    ASSERT_NE(second->child(), nullptr);
    EXPECT_EQ(second->child()->height(), 10);
    delete other;
}

TEST_F(PopupDialTest, LinearDragKeepsThePopupOpenUntilItEnds) {
    memory.knob = 2;
    bind();
    press(*dial, QPoint(20, 20));
    EXPECT_TRUE(dial->isOpen());
    EXPECT_EQ(dial->cursor().shape(), Qt::BlankCursor);
    // The turn, and with it the hidden pointer, starts at the first move.
    EXPECT_FALSE(dial->pointerHidden());
    drag(*dial, QPoint(20, 18));
    EXPECT_TRUE(dial->pointerHidden());
    tick(200);
    dial->popupAction(false);
    EXPECT_TRUE(dial->isOpen());
    release(*dial, QPoint(20, 20));
    EXPECT_FALSE(dial->pointerHidden());
    dial->popupAction(false);
    EXPECT_FALSE(dial->isOpen());
}

// Pointer input as the window system gives it: the window finds the widget
// under the pointer, the pressed widget keeps the drag.
class PopupDialWindowTest : public PopupDialTest {
protected:
    QWindow* window() {
        host.winId();
        return host.windowHandle();
    }
    // The dial's centre in the host: (120, 70).
    static constexpr QPoint kCentre{120, 70};
};

// A drag that starts at the knob's middle turns it by the drag's length (up
// and right raise the value) from where it stood, without a jump.
TEST_F(PopupDialWindowTest, ADragFromTheCentreTurnsByItsLength) {
    dial->setValue(30);
    QTest::mousePress(window(), Qt::LeftButton, {}, kCentre);
    EXPECT_TRUE(dial->isOpen());
    EXPECT_EQ(dial->value(), 30);
    QTest::mouseMove(window(), kCentre + QPoint(0, -10));
    EXPECT_TRUE(dial->centreDrag());
    EXPECT_EQ(dial->value(), 40);
    QTest::mouseMove(window(), kCentre + QPoint(0, -25));
    EXPECT_EQ(dial->value(), 55);
    QTest::mouseMove(window(), kCentre + QPoint(-10, -25));
    EXPECT_EQ(dial->value(), 45);
    QTest::mouseRelease(window(), Qt::LeftButton, {}, kCentre + QPoint(-10, -25));
    EXPECT_FALSE(dial->centreDrag());
    // A press away from the middle still turns to the angle it points at.
    dial->setValue(30);
    const QPoint above = kCentre + QPoint(0, -18);
    tick(1000);
    QTest::mousePress(window(), Qt::LeftButton, {}, above);
    QTest::mouseMove(window(), above + QPoint(0, -1));
    EXPECT_FALSE(dial->centreDrag());
    EXPECT_EQ(dial->value(), 64);
    QTest::mouseRelease(window(), Qt::LeftButton, {}, above + QPoint(0, -1));
}

// Once the drag ends the enlarged dial goes, and a click on a control that it
// covered reaches that control, not the dial.
TEST_F(PopupDialWindowTest, AClickAfterTheDragReachesTheControlUnderTheEnlargedDial) {
    // Right of the dial, under the enlarged dial (80..160 across, 30..110 down).
    auto* neighbour = new QPushButton(&host);
    neighbour->setGeometry(142, 62, 14, 14);
    neighbour->show();
    int clicks = 0;
    QObject::connect(neighbour, &QPushButton::clicked, [&] { ++clicks; });
    dial->setValue(30);
    QTest::mousePress(window(), Qt::LeftButton, {}, kCentre);
    tick(200);
    ASSERT_NE(dial->child(), nullptr);
    ASSERT_TRUE(dial->child()->geometry().contains(QPoint(149, 69)));
    QTest::mouseMove(window(), kCentre + QPoint(0, -5));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, kCentre + QPoint(0, -5));
    const int turned = dial->value();
    EXPECT_EQ(turned, 35);
    EXPECT_FALSE(dial->isOpen());
    // While it shrinks it is still drawn over the button.
    tick(250);
    ASSERT_TRUE(dial->child()->isVisible());
    QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(149, 69));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(dial->value(), turned);
    tick(500);
    EXPECT_TRUE(dial->child()->isHidden());
    QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(149, 69));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(dial->value(), turned);
}

} // namespace
