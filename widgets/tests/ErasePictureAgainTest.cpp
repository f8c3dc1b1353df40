// A widget's cached picture, drawn again from what it was made of while they
// are kept: as it was painted, for its latest picture only, and not once its
// widget is gone.
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/ErasePixmap.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <memory>

namespace {

// Draws a letter of the widget's font and pen, as a button's primitive does.
void paintLetter(QPainter& painter, const QString& letter) {
    painter.drawText(QRect(0, 0, 30, 20), Qt::AlignCenter, letter);
}

QImage drawnAgain(qint64 key, bool& drawn) {
    QImage image(30, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawn = NS_Widgets_tollan::drawErasePictureAgain(key, painter);
    return image;
}

class ErasePictureAgain : public ::testing::Test {
protected:
    void TearDown() override { NS_Widgets_tollan::keepErasePictureDraws(false); }
};

TEST_F(ErasePictureAgain, DrawsTheLatestPictureAsItWasPainted) {
    NS_Widgets_tollan::keepErasePictureDraws(true);
    auto widget = std::make_unique<QWidget>();
    widget->resize(30, 20);
    QPixmap picture;
    bool dirty = true;
    QString letter = QStringLiteral("G");
    NS_Widgets_tollan::flushErasePixmap(*widget, picture, dirty, true, [&](QPainter& p) { paintLetter(p, letter); });
    const qint64 first = picture.cacheKey();
    bool drawn = false;
    const QImage again = drawnAgain(first, drawn);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(again, picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // Rebuilt with another letter: the earlier picture is never drawn again, the new one is.
    letter = QStringLiteral("C");
    dirty = true;
    NS_Widgets_tollan::flushErasePixmap(*widget, picture, dirty, true, [&](QPainter& p) { paintLetter(p, letter); });
    drawnAgain(first, drawn);
    EXPECT_FALSE(drawn);
    const QImage newer = drawnAgain(picture.cacheKey(), drawn);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(newer, picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_NE(newer, again);
    // Its widget gone, nothing is drawn.
    const qint64 last = picture.cacheKey();
    widget.reset();
    drawnAgain(last, drawn);
    EXPECT_FALSE(drawn);
}

TEST_F(ErasePictureAgain, NothingIsNotedUnlessKept) {
    QWidget widget;
    widget.resize(30, 20);
    QPixmap picture;
    bool dirty = true;
    NS_Widgets_tollan::flushErasePixmap(widget, picture, dirty, true,
                                        [](QPainter& p) { paintLetter(p, QStringLiteral("G")); });
    ASSERT_FALSE(picture.isNull());
    bool drawn = true;
    drawnAgain(picture.cacheKey(), drawn);
    EXPECT_FALSE(drawn);
}

} // namespace
