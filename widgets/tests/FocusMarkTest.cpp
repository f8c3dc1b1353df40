// The mark round the control with the keyboard focus: where Tab and a click
// put it, drawn so a user sees it, and none on pages or the window itself.
#include "framework/utilities/tests/ContrastRatio.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/BoundWidgetSupport.h"
#include "widgets/FocusMark.h"
#include "widgets/MarkFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QTest>

namespace {

const QColor kFocusGround(40, 42, 46);

struct FocusWindow {
    QWidget window;
    QWidget* first = new QWidget(&window);
    QWidget* second = new QWidget(&window);
    QWidget* page = new QWidget(&window);
    QWidget* plain = new QWidget(&window);
    QWidget* panel = new QWidget(&window);
    QWidget* inPanel = new QWidget(panel);
    CFocusMark_tollan* mark = new CFocusMark_tollan(&window);

    FocusWindow()
    {
        window.resize(240, 120);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, kFocusGround);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        first->setGeometry(20, 20, 40, 20);
        second->setGeometry(100, 20, 40, 20);
        page->setGeometry(20, 60, 120, 40);
        plain->setGeometry(170, 20, 40, 20);
        first->setFocusPolicy(Qt::StrongFocus);
        second->setFocusPolicy(Qt::StrongFocus);
        page->setFocusPolicy(Qt::StrongFocus);
        page->setProperty(NS_Widgets_tollan::kEditorPageProperty, true);
        plain->setFocusPolicy(Qt::NoFocus);
        panel->setGeometry(170, 60, 60, 50);
        panel->setFocusPolicy(Qt::StrongFocus);
        inPanel->setGeometry(10, 10, 30, 20);
        inPanel->setFocusPolicy(Qt::StrongFocus);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QImage drawn() { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// The frame lies outside the control, where nothing else stands: the band
// just beside the control's left column, its dark edge beyond that.
QColor bandBeside(const QImage& image, const QWidget& control)
{
    return image.pixelColor(control.x() - 2, control.y() + control.height() / 2);
}
QColor edgeBeside(const QImage& image, const QWidget& control)
{
    return image.pixelColor(control.x() - 3, control.y() + control.height() / 2);
}

// The pixels of a rectangle of the window, as an image of their own.
QImage pixelsOf(const QImage& image, const QRect& rect)
{
    return image.copy(rect);
}

} // namespace

TEST(FocusMark, TabAndAClickLeaveAFrameUserSeesRoundTheFocusedControl)
{
    FocusWindow w;
    w.page->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(bandBeside(w.drawn(), *w.first), kFocusGround);

    const QImage unmarked = w.drawn();
    w.first->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(w.mark->target(), w.first);
    QImage image = w.drawn();
    EXPECT_EQ(bandBeside(image, *w.first), CFocusMark_tollan::kColour);
    EXPECT_EQ(edgeBeside(image, *w.first), NS_Widgets_tollan::kMarkFrameOutline);
    // Above and below too, and it stands out from the dark page at 3:1.
    EXPECT_EQ(image.pixelColor(w.first->x() + 5, w.first->y() - 2), CFocusMark_tollan::kColour);
    EXPECT_EQ(image.pixelColor(w.first->x() + 5, w.first->y() + w.first->height() + 1), CFocusMark_tollan::kColour);
    // The control itself is drawn as it was, and nothing lies beyond the edge.
    EXPECT_EQ(pixelsOf(image, w.first->geometry()), pixelsOf(unmarked, w.first->geometry()));
    EXPECT_EQ(image.pixelColor(w.first->x() - 4, w.first->y() + 5), kFocusGround);
    EXPECT_GE(tollan_test::contrastRatio(CFocusMark_tollan::kColour, kFocusGround), 3.0);

    QTest::keyClick(&w.window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.second);
    EXPECT_EQ(w.mark->target(), w.second);
    image = w.drawn();
    EXPECT_EQ(bandBeside(image, *w.second), CFocusMark_tollan::kColour);
    EXPECT_EQ(bandBeside(image, *w.first), kFocusGround);
}

TEST(FocusMark, APageAPanelOrTheWindowWithTheFocusIsNotMarked)
{
    FocusWindow w;
    w.first->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(w.mark->target(), w.first);
    w.page->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(w.mark->target(), nullptr);
    EXPECT_FALSE(w.mark->isVisible());
    EXPECT_EQ(bandBeside(w.drawn(), *w.first), kFocusGround);
    EXPECT_EQ(bandBeside(w.drawn(), *w.page), kFocusGround);
    // A panel holding a control of its own: only the control is marked.
    w.panel->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(w.mark->target(), nullptr);
    w.inPanel->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(w.mark->target(), w.inPanel);
    w.second->setFocus(Qt::TabFocusReason);
    w.window.setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(w.mark->target(), nullptr);
}

namespace {

// A small value as the pages show it: a few digits in a box 10 pixels high.
QLabel* smallValue(QWidget* parent, const QRect& geometry, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(8);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(204, 102, 0));
    label->setPalette(palette);
    label->setFocusPolicy(Qt::StrongFocus);
    return label;
}

} // namespace

// The frame keeps the text of a small control readable: it goes outside the
// control, and where another control stands close (edge to edge, or a fader
// reaching under a value) or the window ends, a one-pixel line inside the
// control's edge marks that side instead. The control's text pixels stay as
// they were drawn; a neighbour's pixels too.
TEST(FocusMark, TheFrameLeavesTheTextOfSmallControlsReadable)
{
    QWidget window;
    window.resize(300, 120);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, kFocusGround);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto* elsewhere = new QWidget(&window);
    elsewhere->setGeometry(260, 90, 20, 20);
    elsewhere->setFocusPolicy(Qt::StrongFocus);
    // Alone, with room around it.
    QLabel* alone = smallValue(&window, {20, 20, 25, 10}, QStringLiteral("127"));
    // Edge to edge, as the tree's buttons and the knob-function buttons stand.
    QLabel* leftOfPair = smallValue(&window, {80, 20, 30, 12}, QStringLiteral("EQ"));
    QLabel* rightOfPair = smallValue(&window, {110, 20, 30, 12}, QStringLiteral("TONE2"));
    // A value whose left end lies over the end of a fader.
    auto* fader = new QWidget(&window);
    fader->setGeometry(150, 60, 54, 14);
    fader->setFocusPolicy(Qt::StrongFocus);
    QLabel* overFader = smallValue(&window, {201, 64, 25, 10}, QStringLiteral("100"));
    // In the window's top-left corner.
    QLabel* corner = smallValue(&window, {0, 0, 16, 10}, QStringLiteral("64"));
    auto* mark = new CFocusMark_tollan(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto drawn = [&] { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    elsewhere->setFocus(Qt::OtherFocusReason);
    const QImage unmarked = drawn();

    struct Case {
        const char* name;
        QLabel* control;
        QWidget* neighbour;
        // Sides with the frame outside: left, top, right, bottom.
        bool outside[4];
    };
    const Case cases[] = {
        {"alone", alone, nullptr, {true, true, true, true}},
        {"left of a pair", leftOfPair, rightOfPair, {true, true, false, true}},
        {"right of a pair", rightOfPair, leftOfPair, {false, true, true, true}},
        {"over a fader's end", overFader, fader, {false, false, true, true}},
        {"in the window's corner", corner, nullptr, {false, false, true, true}},
    };
    for (const Case& c : cases) {
        c.control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(mark->target(), c.control) << c.name;
        const QImage image = drawn();
        const QRect r = c.control->geometry();
        // The text inside the one-pixel edge is drawn as without the frame.
        const QRect text = r.adjusted(1, 1, -1, -1);
        EXPECT_EQ(pixelsOf(image, text), pixelsOf(unmarked, text)) << c.name;
        if (c.neighbour) {
            // Where the neighbour reaches under the control, the control's edge is its own.
            QRect other = c.neighbour->geometry();
            if (other.intersects(r))
                other.setRight(r.left() - 1);
            EXPECT_EQ(pixelsOf(image, other), pixelsOf(unmarked, other)) << c.name << ": the neighbour was drawn over";
        }
        // Each side is marked: outside where there is room, on the edge where not.
        const int midX = r.x() + r.width() / 2;
        const int midY = r.y() + r.height() / 2;
        const QPoint outsideAt[4] = {{r.left() - 2, midY}, {midX, r.top() - 2}, {r.right() + 2, midY},
                                     {midX, r.bottom() + 2}};
        const QPoint edgeAt[4] = {{r.left(), midY}, {midX, r.top()}, {r.right(), midY}, {midX, r.bottom()}};
        for (int side = 0; side < 4; ++side) {
            const QPoint at = c.outside[side] ? outsideAt[side] : edgeAt[side];
            EXPECT_EQ(image.pixelColor(at), CFocusMark_tollan::kColour) << c.name << ", side " << side;
            if (c.outside[side]) {
                EXPECT_EQ(image.pixelColor(edgeAt[side]), unmarked.pixelColor(edgeAt[side]))
                    << c.name << ", side " << side << ": the edge was drawn over";
            }
        }
    }
}

// A control that takes the keys for one part of itself names that part: the
// frame goes round the part, not the whole control.
TEST(FocusMark, AFocusAreaIsMarkedInsteadOfTheWholeControl)
{
    FocusWindow w;
    w.page->setGeometry(200, 100, 10, 10);
    w.first->setGeometry(20, 10, 20, 100);
    w.first->setProperty(CFocusMark_tollan::kFocusAreaProperty, QRect(2, 40, 16, 15));
    w.first->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(w.mark->target(), w.first);
    QImage image = w.drawn();
    const QRect part(22, 50, 16, 15);
    EXPECT_EQ(image.pixelColor(part.left() - 2, part.center().y()), CFocusMark_tollan::kColour);
    EXPECT_EQ(image.pixelColor(part.center().x(), part.top() - 2), CFocusMark_tollan::kColour);
    EXPECT_EQ(image.pixelColor(part.center().x(), part.bottom() + 2), CFocusMark_tollan::kColour);
    // Not round the control's own ends.
    EXPECT_NE(image.pixelColor(30, 10 + 1 - 3), CFocusMark_tollan::kColour);
    EXPECT_NE(image.pixelColor(w.first->x() - 2, 15), CFocusMark_tollan::kColour);
    // The part moves: the frame follows.
    w.first->setProperty(CFocusMark_tollan::kFocusAreaProperty, QRect(2, 70, 16, 15));
    image = w.drawn();
    EXPECT_EQ(image.pixelColor(20, 80 + 7), CFocusMark_tollan::kColour);
    EXPECT_NE(image.pixelColor(20, 50 + 7), CFocusMark_tollan::kColour);
}
