/*
 * Exercises the NS_Utilities_tollan helpers against real Qt objects: widgets, fonts, pixmaps,
 * temporary folders with links, threads and message boxes. Table tests run one call over rows of
 * input and expected result, while fixtures prepare a monospaced font, a folder tree or a
 * Resources folder in SetUp. Where a result depends on events, a bounded loop or a zero timer
 * drives them. Tests that change process-wide state, such as the working folder, the Japanese flag
 * or the handler for file URLs, put it back or remove it when they end.
 */
#include "framework/utilities/Utilities.h"
#include "framework/utilities/ModalDialogObserver.h"
#include "framework/utilities/testing/TestDeadline.h"

#include "QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QBitmap>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <dlfcn.h>

#include <functional>
#include <iterator>
#include <thread>

namespace U = NS_Utilities_tollan;

namespace {

// Stops as soon as the condition is false or the passes run out, without saying which, so callers
// assert the awaited state themselves. If the condition is false at the start, no event is
// processed.
void utilitiesProcessEventsWhile(const std::function<bool()>& condition, int passes = 200)
{
    for (int i = 0; i < passes && condition(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Opening with WriteOnly replaces an existing file. Comparing the count with the size turns a
// short or failed write (-1) into false.
bool writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Restores the working folder however a test ends.
class CurrentFolderGuard {
public:
    // The previous folder is saved in the initializer, before the body changes it; saved later, it
    // would be the new folder.
    explicit CurrentFolderGuard(const QString& folder)
        : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    // Tests create the guard after their temporary folder, so destruction in reverse order leaves
    // that folder before it is removed.
    ~CurrentFolderGuard() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

} // namespace

// ---- Thread and application state ------------------------------------------

TEST(UtilitiesThreadTest, MainThreadRunningOnlyOnTheApplicationThread)
{
    EXPECT_TRUE(U::mainThreadRunning());
    // Starts with the wrong answer, so the check passes only if the thread really wrote false.
    bool onOtherThread = true;
    std::thread other([&] { onOtherThread = U::mainThreadRunning(); });
    other.join();
    EXPECT_FALSE(onOtherThread);
}

TEST(UtilitiesThreadTest, MilisecondDelaySleepsAtLeastTheTime)
{
    QElapsedTimer timer;
    timer.start();
    U::milisecondDelay(3);
    EXPECT_GE(timer.elapsed(), 3);

    timer.restart();
    U::milisecondDelay(-1000); // no sleep, no wrap-around to a huge wait
    // Read as an unsigned 32-bit number, -1000 would be 4294966296 ms, more than 49 days. The
    // limit only has to tell that from a prompt return.
    EXPECT_LT(timer.elapsed(), test_deadline::kMustComeMs);
}

TEST(UtilitiesThreadTest, CancelPopupWidgetsClosesTheActivePopup)
{
    // True means that no popup is left, not that one was closed.
    EXPECT_TRUE(U::cancelPopupWidgets()); // none open

    QMenu menu;
    menu.addAction(QStringLiteral("one"));
    menu.popup(QPoint(10, 10));
    // Popping up may need a few rounds of events. The assertion after it ends the test if the menu
    // is still not the active popup, since the later checks would mean nothing.
    utilitiesProcessEventsWhile([&] { return QApplication::activePopupWidget() != &menu; }, 20);
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);

    // Preset to true, because the refusal expected from a foreign thread is false; the menu must
    // also stay open.
    bool fromOtherThread = true;
    std::thread other([&] { fromOtherThread = U::cancelPopupWidgets(); });
    other.join();
    EXPECT_FALSE(fromOtherThread);
    EXPECT_TRUE(menu.isVisible());

    // The popup closes within the call: no events are processed before the next checks, unlike
    // with TModalDialogObserver::cancelAllDialogs.
    EXPECT_TRUE(U::cancelPopupWidgets());
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(UtilitiesThreadTest, ModifierMappingTable)
{
    struct Row {
        const char* name;
        Qt::KeyboardModifiers platform;
        int expected;
    };
    // Shift, control and alt keep the values of Qt's own bits. Meta, 0x10000000 in Qt, comes out
    // as the control bit, so control with meta must be combined by OR: 0x04000000, where adding
    // would give 0x08000000, the option bit. Keypad and group switch leave no trace, alone or with
    // others.
    const Row rows[] = {
        {"none", Qt::NoModifier, 0},
        {"shift", Qt::ShiftModifier, 0x02000000},
        {"option", Qt::AltModifier, 0x08000000},
        {"control", Qt::ControlModifier, 0x04000000},
        {"command", Qt::MetaModifier, 0x04000000},
        {"control and command give control once", Qt::ControlModifier | Qt::MetaModifier,
         0x04000000},
        {"keypad ignored", Qt::KeypadModifier, 0},
        {"group switch ignored", Qt::GroupSwitchModifier, 0},
        {"shift with keypad", Qt::ShiftModifier | Qt::KeypadModifier, 0x02000000},
        {"all", Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier,
         0x02000000 | 0x08000000 | 0x04000000},
    };
    for (const Row& row : rows)
        EXPECT_EQ(U::modifierStateFromPlatform(row.platform), row.expected) << row.name;

    // Nothing is held in a headless test run.
    EXPECT_EQ(U::modifierState(), 0);
}

TEST(UtilitiesThreadTest, JapaneseFlagIsSharedByAllThreads)
{
    // The flag belongs to the process and outlives this test, so its value is kept here and put
    // back at the end.
    const bool before = U::isLanguageJp();
    U::setIsLanguageJp(true);
    // The opposite of the value set above, so a flag held per thread would fail the check.
    bool seen = false;
    std::thread other([&] { seen = U::isLanguageJp(); });
    other.join();
    EXPECT_TRUE(seen);
    U::setIsLanguageJp(false);
    EXPECT_FALSE(U::isLanguageJp());
    U::setIsLanguageJp(before);
}

namespace {

// Makes painting countable: a rise in paints is the evidence that flushScreen had the window
// drawn.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

TEST(UtilitiesThreadTest, FlushScreenPaintsPendingDrawingOfThatWindow)
{
    PaintCounter window;
    window.resize(50, 40);
    window.show();
    // Lets the first painting after show pass, so that a later rise in the count belongs to the
    // flush.
    utilitiesProcessEventsWhile([&] { return window.paints == 0; });
    ASSERT_GT(window.paints, 0);
    // internalWinId does not create a native window but gives 0 if there is none, hence the check
    // that follows.
    const WId id = window.internalWinId();
    ASSERT_NE(id, WId(0));
    // flushScreen takes the id as an int, so a larger id would not survive the cast.
    ASSERT_LE(id, WId(0x7FFFFFFF));

    // update only schedules a repaint. Without a turn of the loop it stays pending, so the count
    // read next is still the old one.
    window.update();
    const int before = window.paints;
    U::flushScreen(static_cast<int>(id) + 1000); // another window: nothing
    EXPECT_EQ(window.paints, before);
    U::flushScreen(static_cast<int>(id));
    EXPECT_GT(window.paints, before);
}

TEST(UtilitiesThreadTest, NumberOfWidgetsCountsTheTree)
{
    QWidget lone;
    // The widget passed in counts itself.
    EXPECT_EQ(U::numberOfWidgets(&lone), 1);

    QWidget root;
    auto* child = new QWidget(&root);
    new QWidget(child);
    new QWidget(&root);
    new QObject(&root); // not a widget
    // Root, its two children and one grandchild make 4; the plain QObject child is left out.
    EXPECT_EQ(U::numberOfWidgets(&root), 4);

    // Null stands for the whole program, so the number is compared with Qt's own list and then
    // with one widget more, not with a fixed figure.
    const int all = U::numberOfWidgets(nullptr);
    EXPECT_EQ(all, static_cast<int>(QApplication::allWidgets().size()));
    {
        QWidget extra;
        EXPECT_EQ(U::numberOfWidgets(nullptr), all + 1);
    }
}

// ---- Text fitting -----------------------------------------------------------------

class TrimTextTest : public ::testing::Test {
protected:
    // Prepares a font in which widths can be counted in characters. A failed assertion here keeps
    // the test body from running, so the tables are not judged with an unsuitable font.
    void SetUp() override
    {
        font = QFont(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(10);
        // Measured for the same device that trim passes on, because font metrics can depend on the
        // device's resolution.
        const QFontMetrics metrics(font, &device);
        charWidth = metrics.horizontalAdvance(QLatin1Char('a'));
        ASSERT_GT(charWidth, 0);
        // The table below counts characters: the font must be monospaced.
        ASSERT_EQ(metrics.horizontalAdvance(QStringLiteral("abcdefghij...")), 13 * charWidth);
    }

    // Turns a width in characters into pixels. trim(8, ...) allows eight character widths; the
    // label takes three, which leaves five for the text.
    QString trim(int chars, Qt::Alignment alignment, int extraPixels = 0)
    {
        return U::trimText(&device, font, text, chars * charWidth + extraPixels, label, alignment);
    }

    // Serves only as the device to measure for; nothing is painted on it.
    QImage device{8, 8, QImage::Format_ARGB32};
    QFont font;
    int charWidth = 0;
    const QString text = QStringLiteral("abcdefghij");
    const QString label = QStringLiteral("...");
};

TEST_F(TrimTextTest, ResultsForAFewWidths)
{
    struct Row {
        int chars;
        Qt::Alignment alignment;
        const char* expected;
    };
    // Left drops the start of the text, right drops the end and centre drops the middle. With 8
    // characters, five are kept: centring gives the odd one to the front, "abc" and "ij". Vertical
    // flags change nothing, while AlignAbsolute with left, and justify, cut like right. At 3 only
    // the label fits, and at 2 it is returned whole although it is too wide.
    const Row rows[] = {
        {10, Qt::AlignLeft, "abcdefghij"},
        {10, Qt::AlignHCenter, "abcdefghij"},
        {10, Qt::AlignRight, "abcdefghij"},
        {8, Qt::AlignLeft, "...fghij"},
        {8, Qt::AlignRight, "abcde..."},
        {8, Qt::AlignHCenter, "abc...ij"},
        {8, Qt::AlignCenter, "abc...ij"},
        {8, Qt::AlignLeft | Qt::AlignVCenter, "...fghij"},
        {8, Qt::AlignLeft | Qt::AlignAbsolute, "abcde..."},
        {8, Qt::AlignJustify, "abcde..."},
        {5, Qt::AlignLeft, "...ij"},
        {5, Qt::AlignRight, "ab..."},
        {5, Qt::AlignHCenter, "a...j"},
        {4, Qt::AlignLeft, "...j"},
        {3, Qt::AlignHCenter, "..."},
        {2, Qt::AlignRight, "..."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(trim(row.chars, row.alignment), QString::fromLatin1(row.expected))
            << row.chars << " chars, alignment " << int(row.alignment);
}

TEST_F(TrimTextTest, ZeroOrNegativeWidthGivesTheLabelAloneForEveryAlignment)
{
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter,
                                        Qt::AlignLeft | Qt::AlignAbsolute};
    // A negative width is treated like 0. The label is returned although it does not fit, so an
    // empty label leaves an empty string.
    for (Qt::Alignment alignment : alignments) {
        EXPECT_EQ(U::trimText(&device, font, text, 0, label, alignment), label);
        EXPECT_EQ(U::trimText(&device, font, text, -50, label, alignment), label);
        EXPECT_EQ(U::trimText(&device, font, text, -50, QString(), alignment), QString());
    }
    // An empty text fits any width that is not negative.
    EXPECT_EQ(U::trimText(&device, font, QString(), 0, label, Qt::AlignLeft), QString());
}

TEST_F(TrimTextTest, WorksWithoutADevice)
{
    // 1000 pixels are ample for ten characters of a 10 pixel font, and 0 leaves the label alone,
    // so neither result hangs on the exact metrics used when there is no device.
    EXPECT_EQ(U::trimText(nullptr, font, text, 1000, label, Qt::AlignLeft), text);
    EXPECT_EQ(U::trimText(nullptr, font, text, 0, label, Qt::AlignLeft), label);
}

TEST_F(TrimTextTest, NeverCutsACharacterInHalf)
{
    // Each four-byte UTF-8 sequence becomes two UTF-16 units, which a careless cut could separate.
    // The literal is split because b, c and d are hex digits and would otherwise be read as part
    // of the escape before them.
    const QString wide = QString::fromUtf8("a\xF0\x9F\x98\x80" "b\xF0\x9F\x98\x80" "c\xF0\x9F\x98\x80" "d");
    const QFontMetrics metrics(font, &device);
    const int full = metrics.horizontalAdvance(wide);
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    // Going through the widths pixel by pixel meets the cuts that would fall between two halves of
    // a character; isValidUtf16 is false for a lone half.
    for (Qt::Alignment alignment : alignments)
        for (int width = 0; width <= full; ++width) {
            const QString trimmed = U::trimText(&device, font, wide, width, label, alignment);
            EXPECT_TRUE(trimmed.isValidUtf16()) << int(alignment) << " at " << width;
        }
}

// ---- Bitmap fonts ----------------------------------------------------------------

TEST(UtilitiesFontTest, AdjustFontSizesTable)
{
    struct Row {
        const char* family;
        int pixelSize; // 0: left as it was
    };
    // The size comes from the family name, and the name must match exactly: the lower-case
    // spelling and the unlisted size 9 are left alone, just like an ordinary font.
    const Row rows[] = {
        {"NEBLA QE font 7 Bold", 7},  {"NEBLA QE font 7 Reg", 7},
        {"NEBLA QE font 8", 8},       {"NEBLA QE font 10", 10},
        {"NEBLA QE font Rogan 8", 8}, {"nebla qe font 8", 0},
        {"NEBLA QE font 9", 0},       {"DejaVu Sans", 0},
    };
    for (const Row& row : rows) {
        QWidget widget;
        QFont font(QString::fromLatin1(row.family));
        // A QFont holds either a point size or a pixel size. After this call pixelSize() is -1,
        // which is how an untouched font is recognised below.
        font.setPointSize(20);
        widget.setFont(font);
        U::adjustFont(&widget);
        EXPECT_EQ(widget.font().family(), QString::fromLatin1(row.family));
        if (row.pixelSize) {
            EXPECT_EQ(widget.font().pixelSize(), row.pixelSize) << row.family;
        } else {
            EXPECT_EQ(widget.font().pointSize(), 20) << row.family;
            EXPECT_EQ(widget.font().pixelSize(), -1) << row.family;
        }
        // The lookup uses the same convention as the table: 0 for a family that is not one of the
        // bitmap fonts.
        EXPECT_EQ(U::bitmapFontPixelSize(QString::fromLatin1(row.family)), row.pixelSize);
    }
}

TEST(UtilitiesFontTest, AdjustFontSkipsInheritedFontsButVisitsChildren)
{
    QWidget top;
    QFont topFont(QStringLiteral("NEBLA QE font 8"));
    topFont.setPointSize(20);
    top.setFont(topFont);

    // Has no font of its own. Setting one would cut it off from its parent's font, so it must be
    // passed over, yet the walk has to go on to the leaf below it.
    auto* middle = new QWidget(&top); // inherits only
    auto* leaf = new QWidget(middle);
    QFont leafFont(QStringLiteral("NEBLA QE font 10"));
    leafFont.setPointSize(20);
    leaf->setFont(leafFont);

    U::adjustFont(&top);
    EXPECT_EQ(top.font().pixelSize(), 8);
    // WA_SetFont is set once a widget is given a font explicitly, so its absence shows that the
    // call did not assign one.
    EXPECT_FALSE(middle->testAttribute(Qt::WA_SetFont));
    EXPECT_EQ(leaf->font().pixelSize(), 10);

    U::adjustFont(nullptr); // harmless
}

// ---- Images ---------------------------------------------------------------------

namespace {

// Gives each of the eight cells its own colour: red tells the column (40, 90, 140, 190) and green
// the row (200 or 100). Drawing the wrong cell therefore shows in a single pixel.
QColor cellColour(int column, int row)
{
    return QColor(40 + 50 * column, 200 - 100 * row, 30, 255);
}

// A sheet of 64 by 32 pixels with four columns and two rows, which makes cells of 16 by 16.
QPixmap spriteSheet()
{
    QImage sheet(64, 32, QImage::Format_ARGB32);
    QPainter painter(&sheet);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column)
            painter.fillRect(QRect(16 * column, 16 * row, 16, 16), cellColour(column, row));
    // The painter has to finish with the image before the image is converted.
    painter.end();
    return QPixmap::fromImage(sheet);
}

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without the fill, checks for untouched places would
    // compare garbage.
    image.fill(Qt::black);
    return image;
}

} // namespace

TEST(UtilitiesImageTest, DrawPartialPixmapDrawsOneCell)
{
    const QPixmap sheet = spriteSheet();
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column) {
            QImage target = canvas(16, 16);
            QPainter painter(&target);
            // The cell is given as (column, row) and the grid as (columns, rows). Without a target
            // point the cell lands at the origin, so its opposite corners are (0, 0) and (15, 15).
            U::drawPartialPixmap(painter, QPoint(column, row), sheet, QSize(4, 2), nullptr);
            painter.end();
            EXPECT_EQ(target.pixelColor(0, 0), cellColour(column, row)) << column << "," << row;
            EXPECT_EQ(target.pixelColor(15, 15), cellColour(column, row)) << column << "," << row;
        }

    QImage placed = canvas(40, 40);
    QPainter painter(&placed);
    // A 16 pixel cell placed here covers x 5 to 20 and y 7 to 22. The checks take its first and
    // last pixel, then neighbours just outside on the left, on the right and below.
    const QPoint at(5, 7);
    U::drawPartialPixmap(painter, QPoint(2, 1), sheet, QSize(4, 2), &at);
    painter.end();
    EXPECT_EQ(placed.pixelColor(5, 7), cellColour(2, 1));
    EXPECT_EQ(placed.pixelColor(20, 22), cellColour(2, 1));
    EXPECT_EQ(placed.pixelColor(4, 7), QColor(Qt::black));
    EXPECT_EQ(placed.pixelColor(21, 7), QColor(Qt::black));
    EXPECT_EQ(placed.pixelColor(5, 23), QColor(Qt::black));
}

TEST(UtilitiesImageTest, DrawPartialPixmapDrawsNothingOutsideTheGrid)
{
    const QPixmap sheet = spriteSheet();
    struct Row {
        const char* name;
        QPoint cell;
        QSize grid;
        bool nullPixmap;
    };
    // Valid cells are columns 0 to 3 and rows 0 to 1, so the rows probe one step beyond each side.
    // A grid without columns or rows has no cell size, since computing one would divide by zero.
    const Row rows[] = {
        {"row 2", QPoint(0, 2), QSize(4, 2), false},
        {"row -1", QPoint(0, -1), QSize(4, 2), false},
        {"column 4", QPoint(4, 0), QSize(4, 2), false},
        {"column -1", QPoint(-1, 0), QSize(4, 2), false},
        {"no columns", QPoint(0, 0), QSize(0, 2), false},
        {"no rows", QPoint(0, 0), QSize(4, 0), false},
        {"null pixmap", QPoint(0, 0), QSize(4, 2), true},
    };
    for (const Row& row : rows) {
        QImage target = canvas(32, 32);
        // The copy shares its pixels until the painter writes to the target, which then detaches;
        // this one keeps the black original.
        const QImage untouched = target;
        QPainter painter(&target);
        U::drawPartialPixmap(painter, row.cell, row.nullPixmap ? QPixmap() : sheet, row.grid,
                             nullptr);
        painter.end();
        EXPECT_EQ(target, untouched) << row.name;
    }
}

TEST(UtilitiesImageTest, GreyTransformationLevels)
{
    struct Row {
        QRgb in;
        int grey;
    };
    // The weights are 56 for red, 33 for green and 11 for blue, divided by 100 and rounded down:
    // 255 * 56 / 100 gives 142 and 255 * 33 / 100 gives 84. They add up to 100, so a grey keeps
    // its level, except that results under 50 are raised to 50.
    const Row rows[] = {
        {qRgb(0, 0, 255), 50},      // 28, raised to 50
        {qRgb(255, 255, 255), 255},
        {qRgb(0, 0, 0), 50},
        {qRgb(255, 0, 0), 142},
        {qRgb(0, 255, 0), 84},
        {qRgb(100, 100, 100), 100},
        {qRgb(200, 100, 10), 146},  // (11200 + 3300 + 110) / 100
    };
    // One pixel per table row, so that the x position is also the row index in the checks.
    QImage source(int(std::size(rows)), 1, QImage::Format_ARGB32);
    for (int i = 0; i < int(std::size(rows)); ++i)
        source.setPixel(i, 0, rows[i].in);
    const QImage grey = U::applyGreyTransformation(QPixmap::fromImage(source));
    ASSERT_EQ(grey.size(), source.size());
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const QRgb pixel = grey.pixel(i, 0);
        EXPECT_EQ(qAlpha(pixel), 255) << i;
        EXPECT_EQ(qRed(pixel), rows[i].grey) << i;
        EXPECT_EQ(qGreen(pixel), rows[i].grey) << i;
        EXPECT_EQ(qBlue(pixel), rows[i].grey) << i;
    }
}

TEST(UtilitiesImageTest, GreyTransformationOfAOneBitPixmap)
{
    QImage mono(8, 2, QImage::Format_Mono);
    mono.setColor(0, qRgb(255, 255, 255));
    mono.setColor(1, qRgb(0, 0, 0));
    // For a one-bit image the fill value is a colour index: the picture becomes white except for
    // the single black pixel set next.
    mono.fill(0);
    mono.setPixel(3, 1, 1);
    const QImage grey = U::applyGreyTransformation(QBitmap::fromImage(mono));
    ASSERT_EQ(grey.size(), QSize(8, 2));
    // Black and white as greys, not the bit pattern read as 32-bit words.
    const QRgb first = grey.pixel(0, 0);
    const QRgb marked = grey.pixel(3, 1);
    EXPECT_EQ(qAlpha(first), 255);
    EXPECT_EQ(qRed(first), qGreen(first));
    // Either polarity is accepted. What matters is that the two pixels come out as 255 and 50,
    // black being raised to the lowest grey.
    EXPECT_TRUE((qRed(first) == 255 && qRed(marked) == 50)
                || (qRed(first) == 50 && qRed(marked) == 255))
        << qRed(first) << " " << qRed(marked);
    // A null pixmap gives a null image.
    EXPECT_TRUE(U::applyGreyTransformation(QPixmap()).isNull());
}

TEST(UtilitiesImageTest, DisabledImageIsPaleAndWashedOut)
{
    QWidget widget;
    widget.resize(10, 6);
    // Without this the widget would not paint its palette colour and there would be nothing
    // definite to measure.
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, QColor(255, 0, 0));
    widget.setPalette(palette);
    auto* dark = new QWidget(&widget);
    // Covers x 5 to 9, the right half. The checks at x 1 and x 7 thus read the red parent and the
    // black child, which also shows that children are part of the picture.
    dark->setGeometry(5, 0, 5, 6);
    dark->setAutoFillBackground(true);
    QPalette darkPalette = dark->palette();
    darkPalette.setColor(QPalette::Window, QColor(0, 0, 0));
    dark->setPalette(darkPalette);

    QPixmap pixmap;
    U::createDisabledImage(&widget, &pixmap);
    // The pixmap starts out null and takes the widget's size.
    ASSERT_EQ(pixmap.size(), QSize(10, 6));
    const QImage image = pixmap.toImage();
    // Red: saturation 255 - 216 = 39, value stays 255.
    EXPECT_EQ(image.pixelColor(1, 1), QColor::fromHsv(0, 39, 255).toRgb());
    // Black: value 0 + floor(0.65 * 255) = 165, no saturation.
    EXPECT_EQ(image.pixelColor(7, 1), QColor(165, 165, 165));

    // With no widget to draw, the pixmap handed in must keep both its size and its contents.
    QPixmap untouched(3, 3);
    untouched.fill(Qt::blue);
    U::createDisabledImage(nullptr, &untouched);
    EXPECT_EQ(untouched.size(), QSize(3, 3));
    EXPECT_EQ(untouched.toImage().pixelColor(0, 0), QColor(Qt::blue));
    U::createDisabledImage(&widget, nullptr); // harmless
}

TEST(UtilitiesImageTest, HideShowWidgetsCoversAndUncovers)
{
    QWidget widget;
    widget.resize(40, 30);
    // Created before the parent is shown, so both become visible along with it; a child added
    // later would need its own show().
    auto* first = new QWidget(&widget);
    auto* second = new QWidget(&widget);
    widget.show();
    ASSERT_TRUE(first->isVisible() && second->isVisible());

    const QString name = QLatin1String(U::kDisabledCoverName);
    U::hideShowWidgets(true, &widget, false);
    // The cover is an ordinary child found by its object name. This pointer is used again after
    // uncovering, which only hides the cover and does not delete it.
    QWidget* cover = widget.findChild<QWidget*>(name);
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->isVisible());
    EXPECT_EQ(cover->geometry(), widget.rect());
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(second->isVisible());

    U::hideShowWidgets(true, &widget, false); // already covered
    // Covering twice must reuse the existing cover; a second one would stay behind when the first
    // is removed.
    EXPECT_EQ(widget.findChildren<QWidget*>(name).size(), 1);

    U::hideShowWidgets(false, &widget, false);
    EXPECT_FALSE(cover->isVisible());
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());

    // Hidden first, so that being visible afterwards can only be the work of the next call.
    widget.hide();
    U::hideShowWidgets(false, &widget, true); // discard the cover, show the widget
    // With discard set, the cover is gone when the call returns. The cover pointer taken earlier
    // must not be used from here on.
    EXPECT_EQ(widget.findChild<QWidget*>(name), nullptr);
    EXPECT_TRUE(widget.isVisible());

    U::hideShowWidgets(true, nullptr, false); // harmless
}

TEST(UtilitiesImageTest, HideShowWidgetsDiscardsTheWidget)
{
    QPointer<QWidget> widget = new QWidget;
    // Puts a cover in place first, so the discarding call that follows has one to remove.
    U::hideShowWidgets(true, widget, false);
    U::hideShowWidgets(true, widget, true);
    ASSERT_FALSE(widget.isNull()); // deleted later, not at once
    // The cover goes at once, although its widget is still waiting for its deferred deletion.
    EXPECT_EQ(widget->findChild<QWidget*>(QLatin1String(U::kDisabledCoverName)), nullptr);
    // processEvents does not deliver deferred deletions by itself, so they are sent explicitly;
    // the QPointer turns null once the widget is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());
}

TEST(UtilitiesImageTest, LoadPixmapFromTheImagesFolder)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QDir root(temp.path());
    // Names are looked up in the images folder below the working folder, so work becomes the
    // working folder further down.
    ASSERT_TRUE(root.mkpath(QStringLiteral("work/images/sub")));
    QImage picture(7, 5, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(root.filePath(QStringLiteral("work/images/sub/pic.png"))));
    // A real, readable picture just outside images: a null result for it means that the name was
    // refused, not that the file was absent.
    ASSERT_TRUE(picture.save(root.filePath(QStringLiteral("work/outside.png"))));

    CurrentFolderGuard guard(root.filePath(QStringLiteral("work")));
    const QPixmap loaded = U::loadPixmap(QStringLiteral("sub/pic.png"));
    EXPECT_EQ(loaded.size(), QSize(7, 5));
    EXPECT_TRUE(U::loadPixmap(QStringLiteral("missing.png")).isNull());
    EXPECT_TRUE(U::loadPixmap(QString()).isNull());
    // A name must not climb out of the images folder.
    EXPECT_TRUE(U::loadPixmap(QStringLiteral("../outside.png")).isNull());
    // Goes into a subfolder first and then up twice, which ends in work; looking only at the start
    // of the name would miss it.
    EXPECT_TRUE(U::loadPixmap(QStringLiteral("sub/../../outside.png")).isNull());
}

// ---- Folders ----------------------------------------------------------------------

class EnumDirectoryTest : public ::testing::Test {
protected:
    // Builds two files at the top, one in each deeper folder, and links that lead to a file, to an
    // outside folder and back to the root.
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        QDir base(temp.path());
        ASSERT_TRUE(base.mkpath(QStringLiteral("root/sub/deeper")));
        ASSERT_TRUE(base.mkpath(QStringLiteral("outside")));
        rootPath = base.filePath(QStringLiteral("root"));
        // Created before A.txt but expected after it, so the order of the result does not simply
        // follow creation.
        ASSERT_TRUE(writeFile(rootPath + QStringLiteral("/b.txt")));
        ASSERT_TRUE(writeFile(rootPath + QStringLiteral("/A.txt")));
        ASSERT_TRUE(writeFile(rootPath + QStringLiteral("/sub/c.txt")));
        ASSERT_TRUE(writeFile(rootPath + QStringLiteral("/sub/deeper/d.txt")));
        // Reachable from root only through link_to_outside; finding it in a list means that a link
        // was followed.
        ASSERT_TRUE(writeFile(base.filePath(QStringLiteral("outside/secret.txt"))));
        // Links to a file, out of the folder, and back up into it (a loop).
        ASSERT_TRUE(QFile::link(rootPath + QStringLiteral("/b.txt"),
                                rootPath + QStringLiteral("/link_to_file")));
        ASSERT_TRUE(QFile::link(base.filePath(QStringLiteral("outside")),
                                rootPath + QStringLiteral("/link_to_outside")));
        ASSERT_TRUE(QFile::link(rootPath, rootPath + QStringLiteral("/sub/loop")));
    }

    // Spells a path as enumDirectory lists it, absolute and starting from the folder that was
    // passed in.
    QString in(const QString& relative) const { return QDir(rootPath).absoluteFilePath(relative); }

    QTemporaryDir temp;
    QString rootPath;
};

TEST_F(EnumDirectoryTest, WithoutRecursionListsOnlyTheFolderFiles)
{
    QDir folder(rootPath);
    // An entry already present must survive: results are appended to the caller's list, which is
    // not cleared.
    QStringList list{QStringLiteral("kept")};
    U::enumDirectory(folder, list, false);
    // link_to_file is missing on purpose: a link is left out even when it points to a regular file
    // in the same folder.
    EXPECT_EQ(list, (QStringList{QStringLiteral("kept"), in(QStringLiteral("A.txt")),
                                 in(QStringLiteral("b.txt"))}));
}

TEST_F(EnumDirectoryTest, RecursionIsDepthFirstAndNeverFollowsLinks)
{
    QDir folder(rootPath);
    QStringList list;
    U::enumDirectory(folder, list, true);
    // The files of a folder come before those of its subfolders. Following sub/loop would bring
    // the root's files in again.
    EXPECT_EQ(list, (QStringList{in(QStringLiteral("A.txt")), in(QStringLiteral("b.txt")),
                                 in(QStringLiteral("sub/c.txt")),
                                 in(QStringLiteral("sub/deeper/d.txt"))}));
    for (const QString& path : list)
        EXPECT_FALSE(path.contains(QStringLiteral("secret")) || path.contains(QStringLiteral("link")))
            << path.toStdString();
}

TEST_F(EnumDirectoryTest, AMissingFolderAddsNothing)
{
    QDir folder(rootPath + QStringLiteral("/nothing-here"));
    QStringList list;
    // Neither an error nor an entry comes from a folder that does not exist.
    U::enumDirectory(folder, list, true);
    EXPECT_TRUE(list.isEmpty());
}

// ---- Bundles and help ---------------------------------------------------------------

TEST(UtilitiesBundleTest, ResourcesFolderOfBinary)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QDir base(temp.path());
    // The expected layout has Resources beside the folder holding the binary:
    // Editor/lib/libeditor.so belongs to Editor/Resources. Bare has no such folder and must give
    // an empty string.
    ASSERT_TRUE(base.mkpath(QStringLiteral("Editor/lib")));
    ASSERT_TRUE(base.mkpath(QStringLiteral("Editor/Resources")));
    ASSERT_TRUE(base.mkpath(QStringLiteral("Bare/lib")));
    ASSERT_TRUE(base.mkpath(QStringLiteral("elsewhere")));
    const QString binary = base.filePath(QStringLiteral("Editor/lib/libeditor.so"));
    ASSERT_TRUE(writeFile(binary));
    ASSERT_TRUE(writeFile(base.filePath(QStringLiteral("Bare/lib/libbare.so"))));
    // There is no Resources folder beside elsewhere, so the right answer for this link can only be
    // found from the file it points to.
    const QString link = base.filePath(QStringLiteral("elsewhere/libeditor.so"));
    ASSERT_TRUE(QFile::link(binary, link));

    // Canonical, because the temporary folder may itself be reached through a link.
    const QString expected =
        QFileInfo(base.filePath(QStringLiteral("Editor/Resources"))).canonicalFilePath();
    EXPECT_EQ(U::resourcesFolderOfBinary(binary), expected);
    EXPECT_EQ(U::resourcesFolderOfBinary(link), expected); // the real file's bundle
    EXPECT_EQ(U::resourcesFolderOfBinary(base.filePath(QStringLiteral("Bare/lib/libbare.so"))),
              QString());
    EXPECT_EQ(U::resourcesFolderOfBinary(QStringLiteral("lib/libeditor.so")), QString());
    EXPECT_EQ(U::resourcesFolderOfBinary(QString()), QString());
}

TEST(UtilitiesBundleTest, ModuleLocationStartsFromTheBinariesNotTheWorkingFolder)
{
    Dl_info info{};
    // dladdr tells which loaded file contains the function, and gives 0 on failure. This finds the
    // library's path without using the code under test.
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&U::moduleLocation), &info), 0);
    const QString library = QFile::decodeName(info.dli_fname);
    // The helpers must live in their own shared library here. Linked into the test program,
    // library and program would be one file and the two cases below could not be told apart.
    ASSERT_TRUE(library.contains(QStringLiteral("tollan_utilities")));
    // On Linux this link points to the running executable.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();

    // A working folder that looks like a bundle must not be taken for one.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Taken as the path of a binary, bin/x would lead to the Resources folder made on the next
    // line, which is the mistake the last check would reveal.
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("bin/x")));
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("Resources")));
    CurrentFolderGuard guard(temp.path() + QStringLiteral("/bin/x"));

    const QString identifier = QStringLiteral("org.example.editor");
    // An identifier selects the bundle of the library that holds the code, and null selects that
    // of the running program.
    EXPECT_EQ(U::moduleLocation(&identifier), U::resourcesFolderOfBinary(library));
    EXPECT_EQ(U::moduleLocation(nullptr), U::resourcesFolderOfBinary(program));
    EXPECT_FALSE(U::moduleLocation(&identifier).startsWith(temp.path()));
}

// Takes the place of the desktop's viewer: records what would have been opened.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by its name, so it has to be a slot of a class with meta-object
    // code; that is why the generated .moc is included at the end.
    void open(const QUrl& url) { opened.append(url); }
};

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        QDir base(temp.path());
        ASSERT_TRUE(base.mkpath(QStringLiteral("Resources/English.lproj")));
        ASSERT_TRUE(base.mkpath(QStringLiteral("Resources/German.lproj")));
        resources = base.filePath(QStringLiteral("Resources"));
        ASSERT_TRUE(writeFile(resources + QStringLiteral("/English.lproj/tollan.pdf")));
        ASSERT_TRUE(writeFile(resources + QStringLiteral("/German.lproj/tollan.pdf")));
        ASSERT_TRUE(writeFile(resources + QStringLiteral("/English.lproj/only english.pdf")));
        // Lies just above Resources, so a path that climbs out would find an existing file instead
        // of failing by chance.
        ASSERT_TRUE(writeFile(base.filePath(QStringLiteral("secret.pdf"))));
        // From here until TearDown, file URLs opened in this process go to the recorder and no
        // desktop viewer starts.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    }

    // Runs while the recorder still exists, and lets later tests open file URLs in the normal way
    // again.
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // Builds the path by the folder rule: "English" and "tollan.pdf" give English.lproj/tollan.pdf
    // below resources.
    QString localized(const char* language, const char* file) const
    {
        return QFileInfo(resources + QLatin1Char('/') + QLatin1String(language)
                         + QStringLiteral(".lproj/") + QLatin1String(file))
            .absoluteFilePath();
    }

    QTemporaryDir temp;
    QString resources;
    UrlRecorder recorder;
};

TEST_F(HelpTest, SearchFileUrlFindsLocalizedResources)
{
    EXPECT_EQ(U::searchFileURL(QStringLiteral("English"), resources, QStringLiteral("tollan.pdf")),
              QUrl::fromLocalFile(localized("English", "tollan.pdf")));
    EXPECT_EQ(U::searchFileURL(QStringLiteral("German"), resources, QStringLiteral("tollan.pdf")),
              QUrl::fromLocalFile(localized("German", "tollan.pdf")));
    // A language without a folder gives an empty URL; there is no falling back to English.
    EXPECT_TRUE(
        U::searchFileURL(QStringLiteral("French"), resources, QStringLiteral("tollan.pdf")).isEmpty());
    EXPECT_TRUE(
        U::searchFileURL(QStringLiteral("English"), resources, QStringLiteral("missing.pdf")).isEmpty());
    EXPECT_TRUE(U::searchFileURL(QStringLiteral("English"), QString(), QStringLiteral("tollan.pdf"))
                    .isEmpty());
}

TEST_F(HelpTest, SearchFileUrlStaysInsideTheResourcesFolder)
{
    struct Row {
        const char* language;
        const char* file;
    };
    // Both parts of the path are tried, the language as well as the file. The first row would
    // reach the existing secret.pdf, and the second stays within Resources but is refused all the
    // same, since a file name may not leave its language folder. Empty parts also give no URL.
    const Row rows[] = {
        {"English", "../../secret.pdf"},
        {"English", "../German.lproj/tollan.pdf"},
        {"English", ".."},
        {"English", "/etc/passwd"},
        {"..", "secret.pdf"},
        {"../..", "secret.pdf"},
        {"English.lproj/..", "tollan.pdf"},
        {"", "tollan.pdf"},
        {"English", ""},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(U::searchFileURL(QString::fromLatin1(row.language), resources,
                                     QString::fromLatin1(row.file))
                        .isEmpty())
            << row.language << " / " << row.file;
}

TEST_F(HelpTest, LaunchHelpSystemOpensTheFileAsAFileUrl)
{
    // Spaces and shell characters stay part of the file name.
    const QString odd = resources + QStringLiteral("/help; touch pwned $(id) `id`.pdf");
    ASSERT_TRUE(writeFile(odd));
    EXPECT_TRUE(U::LaunchHelpSystem(odd, nullptr));
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened.front(), QUrl::fromLocalFile(odd));
    // Turning the URL back into a path shows that spaces, semicolon and dollar sign came through
    // as one name.
    EXPECT_EQ(recorder.opened.front().toLocalFile(), odd);

    EXPECT_FALSE(U::LaunchHelpSystem(resources + QStringLiteral("/missing.pdf"), nullptr));
    EXPECT_FALSE(U::LaunchHelpSystem(QString(), nullptr));
    EXPECT_FALSE(U::LaunchHelpSystem(resources, nullptr)); // a folder is no document
    // Still the one from the successful call: a missing file, an empty name and a folder return
    // false without opening anything.
    EXPECT_EQ(recorder.opened.size(), 1);
}

TEST_F(HelpTest, LaunchHelpSystemMakesARelativePathAbsolute)
{
    // The bare name used below exists only relative to this folder.
    CurrentFolderGuard guard(resources + QStringLiteral("/English.lproj"));
    EXPECT_TRUE(U::LaunchHelpSystem(QStringLiteral("tollan.pdf"), nullptr));
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened.front(), QUrl::fromLocalFile(localized("English", "tollan.pdf")));
}

namespace {

// Holds copies of the texts, because the box may be gone by the time the test compares them.
struct SeenBox {
    bool seen = false;
    QString title;
    QString text;
};

// Reads and cancels the next modal message box once the event loop runs it.
void cancelNextMessageBox(SeenBox& seen, TModalDialogObserver& observer)
{
    // Has to be queued before the call that shows the box, as that call blocks in the box's own
    // event loop, where this timer then fires. Both references must therefore outlive the call.
    QTimer::singleShot(0, [&seen, &observer] {
        // The cast gives null when nothing is modal or when it is another kind of window; seen
        // then stays false and the test reports it.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen.seen = true;
            seen.title = box->windowTitle();
            seen.text = box->text();
        }
        // Only requests the cancel. The box closes when its loop continues after this function.
        observer.cancelAllDialogs();
    });
    // Should the box not appear or not close, the test fails instead of hanging.
    QTimer::singleShot(3000, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
}

} // namespace

TEST_F(HelpTest, ShowHelpDocumentationWarnsWhenNoDocumentIsFound)
{
    TModalDialogObserver observer(nullptr);
    // One name that is simply absent and one that tries to climb out of the folder; both must end
    // in the same warning, with the name shown as it was given.
    const char* const names[] = {"no-such-help-1965.pdf", "../../../../etc/passwd"};
    for (const char* name : names) {
        SeenBox box;
        cancelNextMessageBox(box, observer);
        QString identifier = QStringLiteral("org.example.editor");
        // Returns only after the warning has been closed, so what the box contained is already
        // recorded for the checks below.
        EXPECT_FALSE(U::ShowHelpDocumentation(QStringLiteral("tollan"), nullptr,
                                              QString::fromLatin1(name), &identifier));
        EXPECT_TRUE(box.seen) << name;
        EXPECT_EQ(box.title, QStringLiteral("tollan"));
        EXPECT_EQ(box.text, QStringLiteral("The help document \"%1\" is missing from the editor's folder.\n"
                                           "Install the editor again to get it back.")
                                .arg(QString::fromLatin1(name)));
    }
    // Neither name may have led to an open request, not even one made before the warning.
    EXPECT_TRUE(recorder.opened.isEmpty());
}

#include "UtilitiesTest.moc"
