// Drawn text elements: their pictures inside the parent's painting, paint
// order, trimming, fonts and visibility.
#include "TestImages.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "framework/utilities/Utilities.h"
#include "widgets/Express.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QResource>

#include <set>
#include <utility>
#include <vector>

namespace {

using tollan_test::pixel;
using tollan_test::renderWidget;
using tollan_test::solidPixmap;

// Backdrop handed to renderWidget. No element in these tests is given this colour, so a pixel that
// is still magenta shows that nothing was painted there.
const QColor kMagenta(255, 0, 255);

class ExpressTest : public ::testing::Test {
protected:
    // The parent is sized but never shown, so elements made under it keep a waiting buffer until a
    // paint or a read. All the geometries below are laid out within 100 x 60.
    ExpressTest() { parent.resize(100, 60); }
    QWidget parent;
};

// Compares colours exactly and stops at the first difference. QRect::bottom() and right() are the
// last pixels inside the area, hence the <= in both loops. The area must lie within both images,
// and an empty one counts as the same.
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
    // Hidden is the element's own flag, while visible also depends on the parent, so a fresh
    // element can be neither hidden nor visible.
    EXPECT_FALSE(element.isHidden());
    EXPECT_FALSE(element.isVisible()); // the parent is not shown
    EXPECT_EQ(element.font(), parent.font());
}

TEST_F(ExpressTest, TextWithoutForegroundColourShowsOnlyTheBackground) {
    auto* element = new CExpress(&parent);
    element->setGeometry(10, 10, 60, 30);
    element->setBackgroundColor(QColor(0, 0, 200));
    // The picture is smaller than the element and stays unscaled in its top left corner. It covers
    // 10..19 in both directions on the parent, so (12, 12) is red while everything from x = 20 on
    // is background colour.
    element->setBackgroundPixmap(solidPixmap(10, 10, QColor(200, 0, 0)));
    element->setText(QStringLiteral("WWWWWWWW"));
    const QImage image = renderWidget(parent, kMagenta);
    EXPECT_EQ(pixel(image, 5, 5), kMagenta);
    EXPECT_EQ(pixel(image, 12, 12), QColor(200, 0, 0));
    // Samples every third pixel to the right of the picture. The eight wide letters would cross
    // this grid if they were drawn, and the assertion stops at the first pixel that is not
    // background.
    for (int x = 21; x < 70; x += 3)
        for (int y = 11; y < 40; y += 3)
            ASSERT_EQ(pixel(image, x, y), QColor(0, 0, 200)) << x << "," << y;

    // With a foreground colour the text shows.
    element->setForegroundColor(Qt::white);
    const QImage withText = renderWidget(parent, kMagenta);
    // Any single differing pixel is enough, so the check does not depend on how the font shapes
    // its letters. The area leaves out the picture's columns.
    EXPECT_FALSE(sameArea(image, withText, QRect(20, 10, 50, 30)));
}

TEST_F(ExpressTest, TrimKeepsFittingTextAndShortensLongText) {
    auto* element = new CExpress(&parent);
    element->setGeometry(0, 0, 60, 20);
    element->setTrim(true);
    element->setTrimLabel(QStringLiteral("..."));
    element->setText(QStringLiteral("Ab"));
    // This text fits into the 60 pixels, so it comes back unchanged and without the label.
    EXPECT_EQ(element->displayText(), QStringLiteral("Ab"));

    const QString longText = QStringLiteral("A rather long caption that cannot fit");
    element->setText(longText);
    const QString shown = element->displayText();
    // Measured for the parent as paint device, so the widths belong to the resolution the element
    // is drawn at.
    const QFontMetrics metrics(element->font(), &parent);
    // An assertion rather than an expectation, because chopped(3) below needs at least three
    // characters to take away.
    ASSERT_TRUE(shown.endsWith(QStringLiteral("...")));
    const QString start = shown.chopped(3);
    // What is left without the label must be an unbroken start of the text. Together with the two
    // width checks this pins the result to the longest start that still fits along with the label.
    EXPECT_TRUE(longText.startsWith(start));
    EXPECT_LE(metrics.horizontalAdvance(shown), 60);
    // One more character would not fit.
    EXPECT_GT(metrics.horizontalAdvance(longText.left(start.size() + 1) + QStringLiteral("...")), 60);

    // Trimming affects only what is displayed. The element keeps the full text, so switching
    // trimming off brings it back without setting it again.
    element->setTrim(false);
    EXPECT_EQ(element->displayText(), longText);
}

TEST_F(ExpressTest, LaterElementCoversEarlierAndRaiseChangesIt) {
    auto* first = new CExpress(&parent);
    auto* second = new CExpress(&parent);
    first->setGeometry(0, 0, 40, 40);
    first->setBackgroundColor(QColor(200, 0, 0));
    // The two squares share the pixels 20..39 in both directions. (30, 30) therefore tells which
    // one lies on top, (10, 10) belongs to the first alone and (50, 50) to the second alone.
    second->setGeometry(20, 20, 40, 40);
    second->setBackgroundColor(QColor(0, 200, 0));

    QImage image = renderWidget(parent, kMagenta);
    EXPECT_EQ(pixel(image, 30, 30), QColor(0, 200, 0));
    EXPECT_EQ(pixel(image, 10, 10), QColor(200, 0, 0));

    // Paint order follows the parent's list of children, the last one being drawn on top. Raising
    // moves the element to the end of that list without changing its parent.
    first->raise();
    EXPECT_EQ(first->parent(), &parent);
    EXPECT_EQ(parent.children().last(), first);
    image = renderWidget(parent, kMagenta);
    EXPECT_EQ(pixel(image, 30, 30), QColor(200, 0, 0));

    // Lowering puts the first element below its sibling again, so the shared pixels turn green.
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
    // The element gets the same font its parent is about to get. Both rows start out at 9 pixels,
    // and the only difference left is that this one was given its font explicitly.
    own->setFont(small);
    parent.setFont(small);
    const QImage before = renderWidget(parent);

    QFont big(QStringLiteral("DejaVu Sans"));
    big.setPixelSize(22);
    parent.setFont(big);
    const QImage after = renderWidget(parent);
    // The upper row, 0..29, holds the element that follows the parent and must be redrawn at 22
    // pixels. The lower row, 30..59, must not change by a single pixel.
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
    // The colour is changed while the element is hidden. Nothing is drawn for it now; the buffer
    // is only marked as out of date and must be rebuilt with the new colour after show().
    element->setBackgroundColor(QColor(0, 0, 200));
    EXPECT_TRUE(element->bufferDirty());
    // A hidden element leaves the parent's area untouched, so the backdrop shows instead of either
    // colour.
    EXPECT_EQ(pixel(renderWidget(parent, kMagenta), 10, 10), kMagenta);
    element->show();
    EXPECT_EQ(pixel(renderWidget(parent, kMagenta), 10, 10), QColor(0, 0, 200));
}

TEST_F(ExpressTest, PaintOutsideTheElementLeavesItAlone) {
    auto* element = new CExpress(&parent);
    element->setGeometry(0, 0, 20, 20);
    element->setBackgroundColor(Qt::red);
    // Reading the buffer builds it, so the key belongs to a finished picture. A rebuilt pixmap
    // would carry another key, which makes an unchanged key proof that the event caused no
    // redrawing.
    const qint64 key = element->doubleBuffer().cacheKey();
    QPaintEvent outside(QRect(50, 30, 10, 10));
    // The element watches its parent as an event filter. It must return false, since true would
    // swallow the event and keep the parent from handling its own paint.
    EXPECT_FALSE(element->eventFilter(&parent, &outside));
    EXPECT_EQ(element->doubleBuffer().cacheKey(), key);
    // Other objects' paint events and other events pass too.
    QWidget other;
    // This rectangle does overlap the element, so the watched object is what makes the event none
    // of its business.
    QPaintEvent inside(QRect(0, 0, 10, 10));
    EXPECT_FALSE(element->eventFilter(&other, &inside));
}

// Draws a cross over the base picture, so its buffer is never the background.
class MarkedExpress : public CExpress {
public:
    using CExpress::CExpress;
    // The base picture goes first and the 2 x 2 square in the element's own top left corner then
    // covers part of it. In the other order an opaque background would hide the mark.
    void draw(QPainter* painter) override {
        CExpress::draw(painter);
        painter->fillRect(QRect(0, 0, 2, 2), Qt::yellow);
    }
};

// A 20 x 10 picture with see-through and half-transparent pixels.
QPixmap translucentPixmap() {
    // Alpha depends on the column: 0..4 are fully transparent, 5..11 have alpha 128 and 12..19 are
    // opaque. Pixel (6, 2), for example, is (72, 50, 90) at alpha 128. The largest components are
    // 12 * 19 = 228 and 25 * 9 = 225, so none overflows.
    QImage image(20, 10, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(12 * x, 25 * y, 90, x < 5 ? 0 : (x < 12 ? 128 : 255)));
    return QPixmap::fromImage(image);
}

// What the buffer must hold: the element drawn over transparency.
QImage drawnOverTransparency(CExpress& element, const QSize& size) {
    // Starting from full transparency matters: pixels the element does not cover keep alpha 0, and
    // half-transparent ones are not mixed with a colour beneath them.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Letters come out as whole pixels without blended edges, so the row with visible text can be
    // compared with the buffer pixel for pixel.
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    element.draw(&painter);
    painter.end();
    return image;
}

TEST_F(ExpressTest, BufferSharesTheBackgroundPictureOnlyWhenItIsTheWholePicture) {
    // A default QColor is invalid and means that the setter is not called for that row. The last
    // field says whether the buffer must be the very pixmap given as background rather than a
    // newly drawn one.
    struct Case {
        const char* name;
        QPixmap picture;
        QSize size;
        QColor background;
        QColor foreground;
        bool subclass;
        bool shared;
    };
    const QPixmap opaque = solidPixmap(20, 10, QColor(200, 40, 0));
    const QPixmap translucent = translucentPixmap();
    // Sharing needs all of it at once: a plain CExpress, the picture's exact size, no background
    // colour and no visible text. Each row that expects a drawn buffer breaks just one of these
    // conditions. Every row sets a text, which stays invisible unless a foreground colour is
    // given.
    const Case cases[] = {
        {"opaque picture alone", opaque, {20, 10}, {}, {}, false, true},
        {"see-through picture alone", translucent, {20, 10}, {}, {}, false, true},
        {"text without a foreground colour", opaque, {20, 10}, {}, {}, false, true},
        {"text with a foreground colour", opaque, {20, 10}, {}, QColor(0, 0, 255), false, false},
        {"background colour under the picture", translucent, {20, 10}, QColor(0, 90, 0), {}, false, false},
        {"element larger than the picture", opaque, {30, 10}, {}, {}, false, false},
        {"element smaller than the picture", opaque, {10, 10}, {}, {}, false, false},
        {"a subclass drawing more", opaque, {20, 10}, {}, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CExpress* element = c.subclass ? new MarkedExpress(&parent) : new CExpress(&parent);
        element->setGeometry(QRect(QPoint(3, 4), c.size));
        element->setText(QStringLiteral("IIII"));
        if (c.foreground.isValid())
            element->setForegroundColor(c.foreground);
        if (c.background.isValid())
            element->setBackgroundColor(c.background);
        element->setBackgroundPixmap(c.picture);
        // The call itself builds the waiting buffer, which is why the dirty flag is expected to be
        // clear right after it. The reference belongs to the element and must not be used once
        // that is deleted below.
        const QPixmap& buffer = element->doubleBuffer();
        EXPECT_FALSE(element->bufferDirty());
        EXPECT_EQ(buffer.size(), c.size);
        // Copies of a QPixmap share their data and their cache key, so equal keys mean that no
        // second pixmap was drawn.
        EXPECT_EQ(buffer.cacheKey() == c.picture.cacheKey(), c.shared);
        // Images in different formats do not compare as equal, and a shared buffer may have the
        // picture's own format. It is therefore converted to the format of the reference first.
        EXPECT_EQ(buffer.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  drawnOverTransparency(*element, c.size));

        // On the parent the picture lands as a drawn picture would.
        const QImage shown = renderWidget(parent, kMagenta);
        // Repeats by hand what the parent's painting should give. See-through pixels keep the
        // magenta and half-transparent ones are blended with it, so drawing the buffer twice or
        // without its alpha would show here.
        QImage expected(parent.size(), QImage::Format_ARGB32);
        expected.fill(kMagenta);
        QPainter painter(&expected);
        painter.drawImage(QPoint(3, 4), drawnOverTransparency(*element, c.size));
        painter.end();
        EXPECT_TRUE(sameArea(shown, expected, QRect(QPoint(3, 4), c.size)));
        // All rows use the same parent and the same position. A leftover element would shine
        // through the see-through pictures of the next row.
        delete element;
    }
}

// A background given as a resource picture's path is decoded when the element
// is first drawn or its background read: an element that is never shown
// costs no decoding, and one drawn shows the picture a plain load gives.
TEST_F(ExpressTest, ABackgroundGivenAsAPathIsDecodedOnlyWhenFirstDrawn) {
    QStringList paths;
    // These pictures are resources built into Qt itself, so the test brings no image files of its
    // own.
    QDirIterator files(QStringLiteral(":/qt-project.org/styles/commonstyle/images"), {QStringLiteral("*.png")},
                       QDir::Files);
    // Remembers the raw bytes of the files accepted so far. insert() reports false for bytes
    // already seen, so the two chosen paths hold different pictures and each needs its own
    // decoding.
    std::set<QByteArray> contents;
    while (files.hasNext() && paths.size() < 2) {
        const QString path = files.next();
        // Names with an @ are Qt's variants for high-resolution screens. They are skipped before
        // their bytes enter the set.
        if (!path.contains(u'@') && contents.insert(QResource(path).uncompressedData()).second)
            paths << path;
    }
    ASSERT_EQ(paths.size(), 2);
    // QPixmap keeps pictures loaded from a path in this cache. Emptying it ensures that nothing
    // loaded earlier in the process is found there.
    QPixmapCache::clear();
    const QImage picture = QPixmap(paths.at(0)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(picture.isNull());
    // The counter is a running total for the process, so its value is captured here once and each
    // call returns only what was added since. The capture comes after the plain load above.
    auto decoded = [start = NS_Utilities_tollan::testing::picturesDecodedOnAsking()] {
        return NS_Utilities_tollan::testing::picturesDecodedOnAsking() - start;
    };
    auto* shown = new CExpress(&parent);
    shown->setGeometry(QRect(QPoint(2, 3), picture.size()));
    shown->setBackgroundPicture(paths.at(0));
    auto* hidden = new CExpress(&parent);
    // The hidden element lies exactly over the shown one. If it were painted by mistake, its
    // picture would spoil the pixel comparison as well as the count.
    hidden->setGeometry(QRect(QPoint(2, 3), picture.size()));
    hidden->setBackgroundPicture(paths.at(1));
    hidden->hide();
    // Setting a path, a geometry and the hidden flag must not decode anything.
    EXPECT_EQ(decoded(), 0);

    const QImage drawn = renderWidget(parent, kMagenta);
    EXPECT_EQ(decoded(), 1);
    int opaquePixels = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Only opaque pixels can be compared directly, as the others are mixed with the
            // magenta beneath. The offsets 2 and 3 are the element's position on the parent.
            if (qAlpha(picture.pixel(x, y)) != 255)
                continue;
            ++opaquePixels;
            EXPECT_EQ(drawn.pixel(x + 2, y + 3), picture.pixel(x, y)) << x << "," << y;
        }
    }
    // Without this a picture that has no opaque pixel would pass with nothing compared.
    EXPECT_GT(opaquePixels, 0);
    EXPECT_EQ(shown->backgroundPixmap().toImage(), QPixmap(paths.at(0)).toImage());
    // Read, the hidden one's is decoded too; set again, none is decoded twice.
    EXPECT_EQ(hidden->backgroundPixmap().toImage(), QPixmap(paths.at(1)).toImage());
    // One decoding for each path. The plain QPixmap loads used as expected values do not add to
    // this counter.
    EXPECT_EQ(decoded(), 2);
    shown->setBackgroundPicture(paths.at(0));
    renderWidget(parent, kMagenta);
    EXPECT_EQ(decoded(), 2);
    // A pixmap set afterwards wins over the path.
    shown->setBackgroundPixmap(solidPixmap(4, 4, QColor(0, 200, 0)));
    EXPECT_EQ(shown->backgroundPixmap().size(), QSize(4, 4));
}

TEST_F(ExpressTest, NoParentAndZeroSizeAreHarmless) {
    CExpress orphan(nullptr);
    orphan.setGeometry(0, 0, 10, 10);
    orphan.setText(QStringLiteral("x"));
    // Without a parent there is nothing to paint on or to be raised within. These calls must
    // return quietly and leave the buffer waiting, as the dirty flag shows afterwards.
    orphan.update();
    orphan.repaint();
    orphan.raise();
    EXPECT_TRUE(orphan.bufferDirty());
    EXPECT_FALSE(orphan.isVisible());

    auto* empty = new CExpress(&parent);
    empty->setGeometry(5, 5, 0, 0);
    empty->setBackgroundColor(Qt::red);
    // A size of 0 x 0 gives a null pixmap, and painting the parent with such a child must still go
    // through.
    EXPECT_TRUE(empty->doubleBuffer().isNull());
    renderWidget(parent);

    // Moving an element to another parent moves its painting with it.
    QWidget other;
    other.resize(40, 40);
    orphan.setBackgroundColor(QColor(0, 120, 0));
    orphan.setParent(&other);
    EXPECT_EQ(pixel(renderWidget(other, kMagenta), 5, 5), QColor(0, 120, 0));
    // Also needed for the clean-up: other is destroyed before orphan, and a widget deletes its
    // children. An element on the stack must have left its parent by then, or it would be
    // destroyed twice.
    orphan.setParent(nullptr);
    EXPECT_EQ(pixel(renderWidget(other, kMagenta), 5, 5), kMagenta);
}

// Sets one property of the case on an element, as a page's setup does.
struct ExpressSetup {
    const char* name;
    // A plain function pointer takes only lambdas without captures. A step can thus depend on
    // nothing but its element, and the same row can be run on two elements alike.
    void (*apply)(CExpress& element);
};

// The order counts, because some rows paint in the middle and change the element again afterwards.
void expressApplyAll(CExpress& element, const std::vector<ExpressSetup>& steps) {
    for (const ExpressSetup& step : steps)
        step.apply(element);
}

TEST_F(ExpressTest, AnElementSetUpUnderAnUnshownParentShowsWhatOneSetUpUnderAShownParentShows) {
    // Each row: the setters a window being made calls, in order, some after a
    // paint; the element made under a parent not yet shown must paint as the
    // one whose buffer was rebuilt at every setter.
    const std::vector<std::pair<const char*, std::vector<ExpressSetup>>> cases = {
        {"text and colours",
         {{"geometry", [](CExpress& e) { e.setGeometry(4, 6, 70, 24); }},
          {"background", [](CExpress& e) { e.setBackgroundColor(QColor(10, 20, 160)); }},
          {"painted", [](CExpress& e) { renderWidget(*e.parentWidget()); }},
          {"foreground", [](CExpress& e) { e.setForegroundColor(Qt::white); }},
          {"text", [](CExpress& e) { e.setText(QStringLiteral("Voice 12")); }}}},
        {"trimmed text, left",
         {{"geometry", [](CExpress& e) { e.setGeometry(0, 0, 50, 20); }},
          {"trim", [](CExpress& e) { e.setTrim(true); }},
          {"label", [](CExpress& e) { e.setTrimLabel(QStringLiteral("..")); }},
          {"alignment", [](CExpress& e) { e.setAlignment(Qt::AlignLeft | Qt::AlignVCenter); }},
          {"foreground", [](CExpress& e) { e.setForegroundColor(Qt::black); }},
          {"background", [](CExpress& e) { e.setBackgroundColor(Qt::yellow); }},
          {"text", [](CExpress& e) { e.setText(QStringLiteral("A caption far too long to fit")); }}}},
        {"picture, then text over it",
         {{"picture", [](CExpress& e) { e.setBackgroundPixmap(solidPixmap(30, 12, QColor(200, 0, 0))); }},
          {"geometry", [](CExpress& e) { e.setGeometry(QRect(10, 10, 30, 12)); }},
          {"text", [](CExpress& e) { e.setText(QStringLiteral("II")); }},
          {"foreground", [](CExpress& e) { e.setForegroundColor(QColor(0, 255, 0)); }}}},
        {"picture alone, moved",
         {{"picture", [](CExpress& e) { e.setBackgroundPixmap(solidPixmap(20, 10, QColor(0, 90, 0))); }},
          {"geometry", [](CExpress& e) { e.setGeometry(QRect(0, 0, 20, 10)); }},
          {"painted", [](CExpress& e) { renderWidget(*e.parentWidget()); }},
          {"moved", [](CExpress& e) { e.setGeometry(QRect(30, 30, 20, 10)); }}}},
        {"own font",
         {{"geometry", [](CExpress& e) { e.setGeometry(0, 0, 100, 40); }},
          {"font",
           [](CExpress& e) {
               QFont big(QStringLiteral("DejaVu Sans"));
               // A size in pixels rather than points keeps the letters the same whatever the
               // screen's resolution.
               big.setPixelSize(20);
               e.setFont(big);
           }},
          {"foreground", [](CExpress& e) { e.setForegroundColor(Qt::black); }},
          {"text", [](CExpress& e) { e.setText(QStringLiteral("Hg")); }}}},
        {"hidden by setVisible, shown again",
         {{"geometry", [](CExpress& e) { e.setGeometry(5, 5, 40, 20); }},
          {"background", [](CExpress& e) { e.setBackgroundColor(Qt::cyan); }},
          {"painted", [](CExpress& e) { renderWidget(*e.parentWidget()); }},
          {"invisible", [](CExpress& e) { e.setVisible(false); }},
          {"background again", [](CExpress& e) { e.setBackgroundColor(Qt::blue); }},
          {"visible", [](CExpress& e) { e.setVisible(true); }}}},
    };
    for (const auto& [name, steps] : cases) {
        SCOPED_TRACE(name);
        QWidget shownParent;
        shownParent.resize(parent.size());
        // Shown before the element is made, so every setter in the row rebuilds the buffer at
        // once. That is why it is clean after the last step without another paint.
        shownParent.show();
        ASSERT_TRUE(shownParent.isVisible());
        auto* eager = new CExpress(&shownParent);
        expressApplyAll(*eager, steps);
        EXPECT_FALSE(eager->bufferDirty());

        QWidget unshown;
        unshown.resize(parent.size());
        auto* deferred = new CExpress(&unshown);
        // A "painted" step renders this parent too, although it is not shown. Every row ends with
        // a setter, however, so the buffer is waiting again when the row is done.
        expressApplyAll(*deferred, steps);
        // Nothing was drawn yet: the buffer waits for the first paint.
        EXPECT_TRUE(deferred->bufferDirty());

        const QImage expected = renderWidget(shownParent, kMagenta);
        // This render is the paint the waiting buffer needed. The whole parent is compared, so a
        // wrong position would show as well as a wrong picture.
        EXPECT_EQ(renderWidget(unshown, kMagenta), expected);
        EXPECT_FALSE(deferred->bufferDirty());
        EXPECT_EQ(deferred->doubleBuffer().toImage(), eager->doubleBuffer().toImage());

        // Once shown, a setter rebuilds at once again.
        unshown.show();
        deferred->setBackgroundColor(QColor(1, 2, 3));
        EXPECT_FALSE(deferred->bufferDirty());
    }
}

TEST_F(ExpressTest, AWaitingBufferIsBuiltWhenReadAndASubclassNeverWaits) {
    auto* plain = new CExpress(&parent);
    plain->setGeometry(0, 0, 20, 20);
    plain->setBackgroundColor(Qt::red);
    EXPECT_TRUE(plain->bufferDirty());
    // No paint is involved here: doubleBuffer() itself brings a waiting buffer up to date before
    // returning it.
    const QImage read = plain->doubleBuffer().toImage();
    EXPECT_FALSE(plain->bufferDirty());
    ASSERT_EQ(read.size(), QSize(20, 20));
    EXPECT_EQ(read.pixelColor(10, 10), QColor(Qt::red));

    // A subclass may draw from state of its own: rebuilt at every setter.
    auto* marked = new MarkedExpress(&parent);
    marked->setGeometry(0, 0, 20, 20);
    // The parent is not shown and nothing has read the buffer, so it can be clean only because
    // setGeometry() rebuilt it.
    EXPECT_FALSE(marked->bufferDirty());
}

} // namespace
