// The mark round the control with the keyboard focus: where Tab and a click
// put it, drawn so a user sees it, and none on pages or the window itself.
#include "framework/utilities/tests/ContrastRatio.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/BoundWidgetSupport.h"
#include "widgets/FocusMark.h"
#include "widgets/MarkFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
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

// The frame lies inside the control's edge, so it never covers a neighbour:
// its dark edge on the control's left column, the band right of it.
QColor bandBeside(const QImage& image, const QWidget& control)
{
    return image.pixelColor(control.x() + 1, control.y() + control.height() / 2);
}
QColor edgeBeside(const QImage& image, const QWidget& control)
{
    return image.pixelColor(control.x(), control.y() + control.height() / 2);
}

} // namespace

TEST(FocusMark, TabAndAClickLeaveAFrameUserSeesRoundTheFocusedControl)
{
    FocusWindow w;
    w.page->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(bandBeside(w.drawn(), *w.first), kFocusGround);

    w.first->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(w.mark->target(), w.first);
    QImage image = w.drawn();
    EXPECT_EQ(bandBeside(image, *w.first), CFocusMark_tollan::kColour);
    EXPECT_EQ(edgeBeside(image, *w.first), NS_Widgets_tollan::kMarkFrameOutline);
    // Above and below too, and it stands out from the dark page at 3:1.
    EXPECT_EQ(image.pixelColor(w.first->x() + 5, w.first->y() + 1), CFocusMark_tollan::kColour);
    EXPECT_EQ(image.pixelColor(w.first->x() + 5, w.first->y() + w.first->height() - 2), CFocusMark_tollan::kColour);
    // Nothing outside it.
    EXPECT_EQ(image.pixelColor(w.first->x() - 1, w.first->y() + 5), kFocusGround);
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
