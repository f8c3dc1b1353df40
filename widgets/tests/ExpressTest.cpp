// Drawn text elements: their pictures inside the parent's painting, paint
// order, trimming, fonts and visibility.
#include "TestImages.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/Express.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPointer>

namespace {

using tollan_test::pixel;
using tollan_test::renderWidget;
using tollan_test::solidPixmap;

const QColor kMagenta(255, 0, 255);

class ExpressTest : public ::testing::Test {
protected:
    ExpressTest() { parent.resize(100, 60); }
    QWidget parent;
};

bool sameArea(const QImage& a, const QImage& b, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

TEST_F(ExpressTest, Defaults) {
    CExpress element(&parent);
    EXPECT_STREQ(element.metaObject()->className(), "CExpress");
    EXPECT_EQ(element.sizeHint(), QSize(200, 50));
    EXPECT_EQ(element.minimumSizeHint(), QSize(0, 0));
    EXPECT_EQ(element.alignment(), Qt::AlignCenter);
    EXPECT_FALSE(element.backgroundColor().isValid());
    EXPECT_FALSE(element.isHidden());
    EXPECT_FALSE(element.isVisible()); // the parent is not shown
    EXPECT_EQ(element.font(), parent.font());
}

TEST_F(ExpressTest, TextWithoutForegroundColourShowsOnlyTheBackground) {
    auto* element = new CExpress(&parent);
    element->setGeometry(10, 10, 60, 30);
    element->setBackgroundColor(QColor(0, 0, 200));
    element->setBackgroundPixmap(solidPixmap(10, 10, QColor(200, 0, 0)));
    element->setText(QStringLiteral("WWWWWWWW"));
    const QImage image = renderWidget(parent, kMagenta);
    EXPECT_EQ(pixel(image, 5, 5), kMagenta);
    EXPECT_EQ(pixel(image, 12, 12), QColor(200, 0, 0));
    for (int x = 21; x < 70; x += 3)
        for (int y = 11; y < 40; y += 3)
            ASSERT_EQ(pixel(image, x, y), QColor(0, 0, 200)) << x << "," << y;

    // With a foreground colour the text shows.
    element->setForegroundColor(Qt::white);
    const QImage withText = renderWidget(parent, kMagenta);
    EXPECT_FALSE(sameArea(image, withText, QRect(20, 10, 50, 30)));
}

TEST_F(ExpressTest, TrimKeepsFittingTextAndShortensLongText) {
    auto* element = new CExpress(&parent);
    element->setGeometry(0, 0, 60, 20);
    element->setTrim(true);
    element->setTrimLabel(QStringLiteral("..."));
    element->setText(QStringLiteral("Ab"));
    EXPECT_EQ(element->displayText(), QStringLiteral("Ab"));

    const QString longText = QStringLiteral("A rather long caption that cannot fit");
    element->setText(longText);
    const QString shown = element->displayText();
    const QFontMetrics metrics(element->font(), &parent);
    ASSERT_TRUE(shown.endsWith(QStringLiteral("...")));
    const QString start = shown.chopped(3);
    EXPECT_TRUE(longText.startsWith(start));
    EXPECT_LE(metrics.horizontalAdvance(shown), 60);
    // One more character would not fit.
    EXPECT_GT(metrics.horizontalAdvance(longText.left(start.size() + 1) + QStringLiteral("...")), 60);

    element->setTrim(false);
    EXPECT_EQ(element->displayText(), longText);
}

TEST_F(ExpressTest, LaterElementCoversEarlierAndRaiseChangesIt) {
    auto* first = new CExpress(&parent);
    auto* second = new CExpress(&parent);
    first->setGeometry(0, 0, 40, 40);
    first->setBackgroundColor(QColor(200, 0, 0));
    second->setGeometry(20, 20, 40, 40);
    second->setBackgroundColor(QColor(0, 200, 0));

    QImage image = renderWidget(parent, kMagenta);
    EXPECT_EQ(pixel(image, 30, 30), QColor(0, 200, 0));
    EXPECT_EQ(pixel(image, 10, 10), QColor(200, 0, 0));

    first->raise();
    EXPECT_EQ(first->parent(), &parent);
    EXPECT_EQ(parent.children().last(), first);
    image = renderWidget(parent, kMagenta);
    EXPECT_EQ(pixel(image, 30, 30), QColor(200, 0, 0));

    first->lower();
    image = renderWidget(parent, kMagenta);
    EXPECT_EQ(pixel(image, 30, 30), QColor(0, 200, 0));
    EXPECT_EQ(pixel(image, 50, 50), QColor(0, 200, 0));
}

TEST_F(ExpressTest, ParentFontChangeReachesOnlyElementsWithoutOwnFont) {
    auto* following = new CExpress(&parent);
    auto* own = new CExpress(&parent);
    following->setGeometry(0, 0, 100, 30);
    own->setGeometry(0, 30, 100, 30);
    for (CExpress* element : {following, own}) {
        element->setForegroundColor(Qt::black);
        element->setBackgroundColor(Qt::white);
        element->setText(QStringLiteral("Hg"));
    }
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(9);
    own->setFont(small);
    parent.setFont(small);
    const QImage before = renderWidget(parent);

    QFont big(QStringLiteral("DejaVu Sans"));
    big.setPixelSize(22);
    parent.setFont(big);
    const QImage after = renderWidget(parent);
    EXPECT_FALSE(sameArea(before, after, QRect(0, 0, 100, 30)));
    EXPECT_TRUE(sameArea(before, after, QRect(0, 30, 100, 30)));
    EXPECT_EQ(following->font(), big);
    EXPECT_EQ(own->font(), small);
}

TEST_F(ExpressTest, HiddenElementDrawsItsNewStateWhenShownAgain) {
    auto* element = new CExpress(&parent);
    element->setGeometry(0, 0, 30, 30);
    element->setBackgroundColor(QColor(200, 0, 0));
    element->hide();
    EXPECT_TRUE(element->isHidden());
    element->setBackgroundColor(QColor(0, 0, 200));
    EXPECT_TRUE(element->bufferDirty());
    EXPECT_EQ(pixel(renderWidget(parent, kMagenta), 10, 10), kMagenta);
    element->show();
    EXPECT_EQ(pixel(renderWidget(parent, kMagenta), 10, 10), QColor(0, 0, 200));
}

TEST_F(ExpressTest, PaintOutsideTheElementLeavesItAlone) {
    auto* element = new CExpress(&parent);
    element->setGeometry(0, 0, 20, 20);
    element->setBackgroundColor(Qt::red);
    const qint64 key = element->doubleBuffer().cacheKey();
    QPaintEvent outside(QRect(50, 30, 10, 10));
    EXPECT_FALSE(element->eventFilter(&parent, &outside));
    EXPECT_EQ(element->doubleBuffer().cacheKey(), key);
    // Other objects' paint events and other events pass too.
    QWidget other;
    QPaintEvent inside(QRect(0, 0, 10, 10));
    EXPECT_FALSE(element->eventFilter(&other, &inside));
}

TEST_F(ExpressTest, NoParentAndZeroSizeAreHarmless) {
    CExpress orphan(nullptr);
    orphan.setGeometry(0, 0, 10, 10);
    orphan.setText(QStringLiteral("x"));
    orphan.update();
    orphan.repaint();
    orphan.raise();
    EXPECT_TRUE(orphan.bufferDirty());
    EXPECT_FALSE(orphan.isVisible());

    auto* empty = new CExpress(&parent);
    empty->setGeometry(5, 5, 0, 0);
    empty->setBackgroundColor(Qt::red);
    EXPECT_TRUE(empty->doubleBuffer().isNull());
    renderWidget(parent);

    // Moving an element to another parent moves its painting with it.
    QWidget other;
    other.resize(40, 40);
    orphan.setBackgroundColor(QColor(0, 120, 0));
    orphan.setParent(&other);
    EXPECT_EQ(pixel(renderWidget(other, kMagenta), 5, 5), QColor(0, 120, 0));
    orphan.setParent(nullptr);
    EXPECT_EQ(pixel(renderWidget(other, kMagenta), 5, 5), kMagenta);
}

} // namespace
