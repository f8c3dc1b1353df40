/*
 * Checks the menu style by drawing single items, frames and a whole menu into off-screen images
 * and comparing pixels with expected colours and positions. A style option is built first, drawn
 * over a fill colour that the look does not use, and then probed at single points or by counting
 * matching pixels in an area. Expected positions come from the fixed item size and from font
 * metrics. Aliased text makes exact colour counts possible, while the contrast tests also measure
 * smoothed text by its best pixel. Other tests ask the style directly for sizes, shortcut texts,
 * check box images and palettes.
 */
#include "framework/utilities/MenuStyle.h"

#include "ContrastRatio.h"
#include "QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFontMetrics>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QStyleOptionMenuItem>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Fill colour put down before drawing. It equals none of the other colours here, so a pixel that
// still has it was not painted, and a pixel expected to be menu background fails if the style
// leaves it untouched.
constexpr QRgb kSentinel = qRgb(255, 0, 255);
constexpr QRgb kBackground = qRgb(51, 51, 51);
constexpr QRgb kPressed = qRgb(255, 102, 0);
constexpr QRgb kSelected = qRgb(0, 70, 115);
constexpr QRgb kDisabledHighlight = qRgb(102, 102, 102);
constexpr QRgb kText = qRgb(224, 224, 224);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kDisabledText = qRgb(136, 136, 136);
constexpr QRgb kDisabledMenuBarText = qRgb(0, 40, 57);
// Not a colour the style is expected to choose: the menu bar test puts it into the option's
// palette and then looks for it behind the items that are not highlighted.
constexpr QRgb kBarBackground = qRgb(94, 114, 134);

// The pixel positions in the tests follow from these sizes. With 200 wide and 60 for shortcuts,
// the shortcut column starts at 200 - 14 - 60 - 1 = 125. Literal areas such as x from 25 to 84
// also assume them, so changing a size means going through those areas too.
constexpr int kItemWidth = 200;
constexpr int kItemHeight = 22;
constexpr int kShortcutWidth = 60;

// Aliased, so every text pixel has exactly the colour it is drawn in.
QFont testFont() {
    // The size is given in pixels, not points, so the glyphs keep their height whatever the
    // screen's resolution and go on fitting the 22-pixel item.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Gives a plain, left-to-right, uncheckable item at the origin. Tests change the copy they get
// back, for example its type, rectangle or direction. Font and font metrics are separate fields of
// the option, so a test that replaces the font has to replace the metrics with it, or the text
// would be measured in one font and drawn in another.
QStyleOptionMenuItem menuItem(QString const& text, QStyle::State state) {
    QStyleOptionMenuItem option;
    option.rect = QRect(0, 0, kItemWidth, kItemHeight);
    option.state = state;
    option.text = text;
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    option.maxIconWidth = 0;
    option.reservedShortcutWidth = kShortcutWidth;
    option.font = testFont();
    option.fontMetrics = QFontMetrics(option.font);
    option.direction = Qt::LeftToRight;
    return option;
}

// The image is as large as the option's rectangle, but the painter is not moved, so the rectangle
// has to start at (0, 0) for the item to land inside the image. No widget is passed: what is drawn
// can depend only on the option and the style.
QImage render(CMenuStyle const& style, QStyle::ControlElement element, QStyleOption const& option) {
    QImage image(option.rect.size(), QImage::Format_RGB32);
    image.fill(kSentinel);
    QPainter painter(&image);
    style.drawControl(element, &option, &painter, nullptr);
    return image;
}

// Matches exact colours only, so it finds text reliably just when the font is aliased. The area is
// cut to the image first, which lets callers pass rectangles that run past the right edge: one
// starting at x 180 with width 200 is counted up to x 199. An area wholly outside counts as 0.
int countPixels(QImage const& image, QRect const& area, QRgb colour) {
    int count = 0;
    QRect const clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (image.pixel(x, y) == colour) ++count;
    return count;
}

// Colours are compared as text so that a failure prints, say, (51, 51, 51) instead of one large
// number. Alpha is left out and so does not take part in the comparison.
std::string rgbText(QRgb colour) {
    return "(" + std::to_string(qRed(colour)) + ", " + std::to_string(qGreen(colour)) + ", " +
           std::to_string(qBlue(colour)) + ")";
}

// Pixels whose red part is above a threshold: a light arrow on the blue highlight.
int countLight(QImage const& image, QRect const& area) {
    // The threshold of 120 lies between the dark backgrounds and the light colours: the blue
    // highlight has red 0 and the menu background 51, while white has 255. Smoothed edge pixels
    // count as well once they are light enough, which an exact colour match would miss.
    int count = 0;
    QRect const clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (qRed(image.pixel(x, y)) > 120) ++count;
    return count;
}

#define EXPECT_RGB(actual, expected) EXPECT_EQ(rgbText(actual), rgbText(expected))
// The ASSERT form leaves the test at the first wrong pixel, so a shifted image gives one message
// with its position and not hundreds. It returns from the enclosing function and therefore fits
// only in functions that return void, as test bodies do.
#define ASSERT_RGB_AT(image, x, y, expected) \
    ASSERT_EQ(rgbText((image).pixel((x), (y))), rgbText(expected)) << "at " << (x) << "," << (y)

// Each test gets a style of its own, so nothing a test does to it reaches the next one. As a
// member it also outlives the widgets a test body creates on the stack.
class MenuStyleTest : public ::testing::Test {
protected:
    CMenuStyle style;
};

// A proxy style hands whatever it does not override to its base. The sizes expected further down
// are taken from a separate Fusion style, which holds only while the base is Fusion too.
TEST_F(MenuStyleTest, IsAProxyOverFusionWithItsOwnClassName) {
    EXPECT_STREQ(style.metaObject()->className(), "CMenuStyle");
    ASSERT_NE(style.baseStyle(), nullptr);
    EXPECT_STREQ(style.baseStyle()->metaObject()->className(), "QFusionStyle");
}

TEST_F(MenuStyleTest, MenuBarItemContentsAreAtLeastTwelveHigh) {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(fusion);
    QStyleOptionMenuItem option = menuItem(QStringLiteral("File"), QStyle::State_Enabled);
    option.menuItemType = QStyleOptionMenuItem::Normal;

    // A 9-pixel font is laid out as if its contents were 12 high.
    QSize const small = style.sizeFromContents(QStyle::CT_MenuBarItem, &option, QSize(30, 9), nullptr);
    EXPECT_EQ(small, fusion->sizeFromContents(QStyle::CT_MenuBarItem, &option, QSize(30, 12), nullptr));
    // Proves that the height of 9 really was raised: if Fusion gave the same size for 9 and for
    // 12, the check before this one would pass without any minimum in the style.
    EXPECT_NE(small, fusion->sizeFromContents(QStyle::CT_MenuBarItem, &option, QSize(30, 9), nullptr));
    // Taller contents and other types are the base style's.
    EXPECT_EQ(style.sizeFromContents(QStyle::CT_MenuBarItem, &option, QSize(30, 20), nullptr),
              fusion->sizeFromContents(QStyle::CT_MenuBarItem, &option, QSize(30, 20), nullptr));
    // The minimum belongs to menu bar items alone. An entry inside a menu keeps its height of 9
    // and gets exactly the size Fusion computes.
    EXPECT_EQ(style.sizeFromContents(QStyle::CT_MenuItem, &option, QSize(30, 9), nullptr),
              fusion->sizeFromContents(QStyle::CT_MenuItem, &option, QSize(30, 9), nullptr));
}

// Shortcuts read as Linux users read them: Qt's key names, Backspace included.
TEST_F(MenuStyleTest, ShortcutTextReadsAsLinuxUsersReadIt) {
    struct Case {
        const char* shortcut;
        const char* shown;
    };
    Case const cases[] = {
        {"Ctrl+Backspace", "Ctrl+Backspace"},
        {"Backspace", "Backspace"},
        {"Ctrl+O", "Ctrl+O"},
        {"", ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(CMenuStyle::shortcutDisplayText(QString::fromLatin1(c.shortcut)), QString::fromLatin1(c.shown))
            << c.shortcut;
    // Starts from key codes instead of a typed string, so it covers the text Qt itself makes for
    // the shortcut, the form in which a real action's shortcut arrives.
    QString const fromKeys = QKeySequence(Qt::CTRL | Qt::Key_Backspace).toString(QKeySequence::NativeText);
    EXPECT_EQ(CMenuStyle::shortcutDisplayText(fromKeys), QStringLiteral("Ctrl+Backspace"));
}

// Compares two drawings because drawn text cannot be read back. If the style turned the first
// wording into the second before painting, both images would be identical.
TEST_F(MenuStyleTest, ShortcutWithBackspaceIsDrawnAsWritten) {
    QImage const written = render(style, QStyle::CE_MenuItem,
                                  menuItem(QStringLiteral("Undo\tCtrl+Backspace"), QStyle::State_Enabled));
    QImage const del = render(style, QStyle::CE_MenuItem,
                              menuItem(QStringLiteral("Undo\tCtrl+Del (BS)"), QStyle::State_Enabled));
    EXPECT_NE(written, del);
}

TEST_F(MenuStyleTest, ItemTextOnTheLeftAndShortcutOnTheRight) {
    QImage const image = render(style, QStyle::CE_MenuItem, menuItem(QStringLiteral("&Open\tCtrl+O"), QStyle::State_Enabled));
    // The ampersand is dropped, not drawn.
    EXPECT_EQ(image, render(style, QStyle::CE_MenuItem, menuItem(QStringLiteral("Open\tCtrl+O"), QStyle::State_Enabled)));

    int const textLeft = 20 + 5;  // check column, then 5 pixels
    int const textWidth = QFontMetrics(testFont()).horizontalAdvance(QStringLiteral("Open"));
    // Worked out: 200 - 14 - 60 - 1 = 125. The shortcut begins at this left edge of its column and
    // is not pushed to the right end.
    int const shortcutLeft = kItemWidth - 14 - kShortcutWidth - 1;  // right edge of the text area
    int const shortcutWidth = QFontMetrics(testFont()).horizontalAdvance(QStringLiteral("Ctrl+O"));

    // From here the item is cut into strips from left to right: check column, text, gap, shortcut,
    // rest. Strips that hold text need more than 10 text pixels, the others none. One column after
    // each text is left unchecked, since the text strip ends at left + width and the next strip
    // starts at left + width + 2.
    EXPECT_EQ(countPixels(image, QRect(0, 0, textLeft, kItemHeight), kText), 0);
    EXPECT_GT(countPixels(image, QRect(textLeft, 0, textWidth + 1, kItemHeight), kText), 10);
    EXPECT_EQ(countPixels(image, QRect(textLeft + textWidth + 2, 0, shortcutLeft - textLeft - textWidth - 2, kItemHeight),
                          kText),
              0);
    EXPECT_GT(countPixels(image, QRect(shortcutLeft, 0, shortcutWidth + 1, kItemHeight), kText), 10);
    EXPECT_EQ(countPixels(image, QRect(shortcutLeft + shortcutWidth + 2, 0, kItemWidth, kItemHeight), kText), 0);
    // Text stays inside 2 pixels from top and bottom; the rest is the menu background.
    EXPECT_RGB(image.pixel(0, 0), kBackground);
    EXPECT_RGB(image.pixel(kItemWidth - 1, kItemHeight - 1), kBackground);
}

// The table fixes which state wins. Pressed beats selected on an enabled item, and a disabled item
// gets the same grey highlight with black text whether it is selected or pressed. Without either
// state the highlight colour is just the menu background.
TEST_F(MenuStyleTest, HighlightAndTextColourFollowTheItemState) {
    struct Case {
        const char* name;
        QStyle::State state;
        QRgb highlight;
        QRgb text;
    };
    using S = QStyle;
    Case const cases[] = {
        {"enabled", S::State_Enabled, kBackground, kText},
        {"enabled selected", S::State_Enabled | S::State_Selected, kSelected, kWhite},
        {"enabled pressed", S::State_Enabled | S::State_Sunken, kPressed, kWhite},
        {"enabled selected pressed", S::State_Enabled | S::State_Selected | S::State_Sunken, kPressed, kWhite},
        {"disabled", S::State_None, kBackground, kDisabledText},
        {"disabled selected", S::State_Selected, kDisabledHighlight, kBlack},
        {"disabled pressed", S::State_Sunken, kDisabledHighlight, kBlack},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QImage const image = render(style, QStyle::CE_MenuItem, menuItem(QStringLiteral("Voice"), c.state));
        // Highlight: less 1 at left and top, 2 at right, 1 at bottom.
        EXPECT_RGB(image.pixel(1, 1), c.highlight);
        // The highlight's last corner is (197, 20) in a 200 by 22 item. Together with (1, 1) and
        // the four probes below, which must show plain background at x 0 and 198 and at y 0 and
        // 21, this pins all four edges to the pixel.
        EXPECT_RGB(image.pixel(kItemWidth - 3, kItemHeight - 2), c.highlight);
        EXPECT_RGB(image.pixel(0, 5), kBackground);
        EXPECT_RGB(image.pixel(5, 0), kBackground);
        EXPECT_RGB(image.pixel(kItemWidth - 2, 5), kBackground);
        EXPECT_RGB(image.pixel(5, kItemHeight - 1), kBackground);
        EXPECT_GT(countPixels(image, QRect(25, 2, 60, kItemHeight - 4), c.text), 10);
    }
}

TEST_F(MenuStyleTest, CheckBoxImagesMatchTheirBitmaps) {
    // A picture is written as nine strings of nine characters: '*' stands for the border, 'X' for
    // the mark and anything else for the inside. The unchecked box has a mark as well, 3 by 3 and
    // dark, where the checked one has 5 by 5 and bright.
    struct Bitmap {
        QRgb border, inside, mark;
        const char* rows[9];
    };
    Bitmap const unchecked{qRgb(0x72, 0x73, 0x73), qRgb(0, 0, 0), qRgb(0x32, 0x32, 0x32),
                           {"*********", "*.......*", "*.......*", "*..XXX..*", "*..XXX..*", "*..XXX..*", "*.......*",
                            "*.......*", "*********"}};
    Bitmap const checked{qRgb(0x03, 0x94, 0xd0), qRgb(0, 0, 0), qRgb(0x32, 0xf9, 0xfa),
                         {"*********", "*.......*", "*.XXXXX.*", "*.XXXXX.*", "*.XXXXX.*", "*.XXXXX.*", "*.XXXXX.*",
                          "*.......*", "*********"}};
    for (bool const isChecked : {false, true}) {
        Bitmap const& bitmap = isChecked ? checked : unchecked;
        QImage const& image = CMenuStyle::checkBoxImage(isChecked);
        // Has to stop the test on failure, because the loops below read all 81 positions and would
        // go outside a smaller image.
        ASSERT_EQ(image.size(), QSize(9, 9));
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) {
                char const code = bitmap.rows[y][x];
                QRgb const expected = code == '*' ? bitmap.border : code == 'X' ? bitmap.mark : bitmap.inside;
                EXPECT_RGB(image.pixel(x, y), expected) << "checked " << isChecked << " at " << x << "," << y;
            }
    }
}

TEST_F(MenuStyleTest, CheckableItemShowsTheImageOfItsState) {
    // The field blue says which of the two box images is expected, and it is not always the item's
    // own check state. An unchecked item shows the checked image while it is pressed, but only if
    // it is enabled; a checked item keeps its image when disabled.
    struct Case {
        const char* name;
        bool checked;
        QStyle::State state;
        bool blue;
    };
    using S = QStyle;
    Case const cases[] = {
        {"checked", true, S::State_Enabled, true},
        {"unchecked", false, S::State_Enabled, false},
        {"unchecked pressed", false, S::State_Enabled | S::State_Sunken, true},
        {"unchecked pressed disabled", false, S::State_Sunken, false},
        {"checked disabled", true, S::State_None, true},
    };
    // Box: left edge 9 from the item's left, top 4 above the vertical centre.
    int const top = QRect(0, 0, kItemWidth, kItemHeight).center().y() - 4;
    // With an item height of 22 the centre row is 10, so the box covers rows 6 to 14 and columns 9
    // to 17.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QStyleOptionMenuItem option = menuItem(QStringLiteral("Grid"), c.state);
        option.checkType = QStyleOptionMenuItem::NonExclusive;
        option.checked = c.checked;
        QImage const image = render(style, QStyle::CE_MenuItem, option);
        QImage const& expected = CMenuStyle::checkBoxImage(c.blue);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) ASSERT_RGB_AT(image, 9 + x, top + y, expected.pixel(x, y));
        // The column just left of the box must not have the border's colour. This rules out a box
        // that is drawn wider than its image and merely contains it.
        EXPECT_NE(image.pixel(8, top + 4), expected.pixel(0, 4));
    }
}

// Mirroring moves the box and keeps its size. Columns 9 to 17 of a 200-pixel item become 199 - 17
// = 182 to 199 - 9 = 190, which is where kItemWidth - 18 starts.
TEST_F(MenuStyleTest, RightToLeftItemMirrorsTheCheckBox) {
    QStyleOptionMenuItem option = menuItem(QStringLiteral("Grid"), QStyle::State_Enabled);
    option.checkType = QStyleOptionMenuItem::NonExclusive;
    option.checked = true;
    option.direction = Qt::RightToLeft;
    QImage const image = render(style, QStyle::CE_MenuItem, option);
    int const top = option.rect.center().y() - 4;
    QImage const& box = CMenuStyle::checkBoxImage(true);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) ASSERT_RGB_AT(image, kItemWidth - 18 + x, top + y, box.pixel(x, y));
    EXPECT_EQ(countPixels(image, QRect(0, 0, 20, kItemHeight), kSelected), 0);
}

TEST_F(MenuStyleTest, SeparatorWithoutTextIsOneLineFiveInFromEachSide) {
    QStyleOptionMenuItem option = menuItem(QString(), QStyle::State_Enabled);
    option.menuItemType = QStyleOptionMenuItem::Separator;
    option.rect = QRect(0, 0, 100, 9);
    QImage const image = render(style, QStyle::CE_MenuItem, option);
    int const centre = option.rect.center().y();
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 100; ++x) {
            // In the 100 by 9 rectangle the line lies on row 4 and runs from x 5 to 94, both
            // included, so five columns stay free on each side. The remaining pixels must be
            // background, which also shows that a separator paints its whole rectangle.
            bool const onLine = y == centre && x >= 5 && x <= 94;
            ASSERT_RGB_AT(image, x, y, onLine ? kText : kBackground);
        }
}

TEST_F(MenuStyleTest, SeparatorLineStartsFivePixelsAfterItsText) {
    QStyleOptionMenuItem option = menuItem(QStringLiteral("&Ab"), QStyle::State_Enabled);
    option.menuItemType = QStyleOptionMenuItem::Separator;
    option.rect = QRect(0, 0, 100, 16);
    QImage const image = render(style, QStyle::CE_MenuItem, option);
    int const centre = option.rect.center().y();
    // The text is measured without its ampersand, because the mnemonic mark takes no room when
    // drawn. The first 5 is the margin before the text and the second the gap between text and
    // line.
    int const lineStart = 5 + QFontMetrics(testFont()).horizontalAdvance(QStringLiteral("Ab")) + 5;
    EXPECT_RGB(image.pixel(lineStart, centre), kText);
    EXPECT_RGB(image.pixel(lineStart - 1, centre), kBackground);
    EXPECT_RGB(image.pixel(94, centre), kText);
    EXPECT_RGB(image.pixel(95, centre), kBackground);
}

TEST_F(MenuStyleTest, SelectedSubMenuItemGetsAWhiteArrow) {
    QStyleOptionMenuItem option = menuItem(QStringLiteral("More"), QStyle::State_Enabled | QStyle::State_Selected);
    option.menuItemType = QStyleOptionMenuItem::SubMenu;
    int const side = (kItemHeight - 4) / 2;
    // For a height of 22 the side is 9, and the square covers x 183 to 191 and y 6 to 14. The two
    // areas checked for stray light pixels start at x 193 and end at x 181, leaving one column
    // free on either side of the arrow.
    QRect const arrow(kItemWidth - 8 - side, (kItemHeight - side) / 2, side, side);
    QImage const selected = render(style, QStyle::CE_MenuItem, option);
    EXPECT_GT(countLight(selected, arrow), 3);
    EXPECT_EQ(countLight(selected, QRect(arrow.right() + 2, 0, kItemWidth, kItemHeight)), 0);
    EXPECT_EQ(countLight(selected, QRect(100, 0, arrow.left() - 101, kItemHeight)), 0);

    option.state = QStyle::State_Enabled;
    QImage const plain = render(style, QStyle::CE_MenuItem, option);
    EXPECT_EQ(countLight(plain, arrow), 0);
    // An arrow that is not selected has to be dark, so the light count cannot find it. That it is
    // drawn at all shows in at least one pixel of the square differing from the background.
    EXPECT_LT(countPixels(plain, arrow, kBackground), arrow.width() * arrow.height());
}

TEST_F(MenuStyleTest, MenuBarItemColours) {
    struct Case {
        const char* name;
        QStyle::State state;
        QRgb fill;
        QRgb text;
    };
    using S = QStyle;
    // Only an item that is both enabled and selected gets a fill of its own. A disabled item looks
    // the same whether selected or not, unlike the entries inside a menu, which have a grey
    // highlight for that case.
    Case const cases[] = {
        {"enabled selected", S::State_Enabled | S::State_Selected, kBlack, kWhite},
        {"enabled", S::State_Enabled, kBarBackground, kWhite},
        {"disabled", S::State_None, kBarBackground, kDisabledMenuBarText},
        {"disabled selected", S::State_Selected, kBarBackground, kDisabledMenuBarText},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QStyleOptionMenuItem option = menuItem(QStringLiteral("&File"), c.state);
        option.rect = QRect(0, 0, 60, 20);
        // The bar's background, which lies under every item that is not selected.
        option.palette.setBrush(QPalette::Window, QColor(kBarBackground));
        QImage const image = render(style, QStyle::CE_MenuBarItem, option);
        EXPECT_RGB(image.pixel(0, 0), c.fill);
        EXPECT_RGB(image.pixel(59, 19), c.fill);
        EXPECT_GT(countPixels(image, option.rect, c.text), 10);
        // Centred: no text near either end.
        EXPECT_EQ(countPixels(image, QRect(0, 0, 8, 20), c.text), 0);
        EXPECT_EQ(countPixels(image, QRect(52, 0, 8, 20), c.text), 0);
    }
}

TEST_F(MenuStyleTest, MenuFrameIsAWhiteInsideRectangleAndTheMenuBarPanelIsNotDrawn) {
    QStyleOptionFrame frame;
    frame.rect = QRect(0, 0, 50, 30);
    frame.lineWidth = 1;
    QImage image(50, 30, QImage::Format_RGB32);
    image.fill(kSentinel);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        style.drawPrimitive(QStyle::PE_FrameMenu, &frame, &painter, nullptr);
    }
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x) {
            bool const edge = x == 0 || y == 0 || x == 49 || y == 29;
            // The inside must still have the fill colour: the frame is an outline of one pixel and
            // may not paint over what is already in the menu.
            ASSERT_RGB_AT(image, x, y, edge ? kWhite : kSentinel);
        }

    QImage bar(50, 30, QImage::Format_RGB32);
    bar.fill(kSentinel);
    {
        QPainter painter(&bar);
        style.drawPrimitive(QStyle::PE_PanelMenuBar, &frame, &painter, nullptr);
    }
    // All 1500 pixels must be untouched, so even a panel drawn in the bar's own colour would fail.
    EXPECT_EQ(countPixels(bar, bar.rect(), kSentinel), 50 * 30);
}

TEST_F(MenuStyleTest, RenderedMenuUsesTheDarkLook) {
    QMenu menu;
    // Setting a style on a widget does not pass ownership, so the style must live longer than the
    // menu. It does here: the menu is a local of the test body and goes before the fixture's
    // member.
    menu.setStyle(&style);
    menu.setFont(testFont());
    QAction* open = menu.addAction(QStringLiteral("&Open"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* grid = menu.addAction(QStringLiteral("Grid"));
    grid->setCheckable(true);
    grid->setChecked(true);
    menu.addSeparator();
    QAction* store = menu.addAction(QStringLiteral("Store"));
    store->setEnabled(false);
    // Makes the item selected without mouse or keyboard, which is why it is expected with
    // highlight and white text below.
    menu.setActiveAction(open);
    // The menu is never shown, so it gets its size here by hand; the image is made from that size
    // and the item rectangles are looked up in it.
    menu.resize(menu.sizeHint());

    QImage image(menu.size(), QImage::Format_RGB32);
    image.fill(kSentinel);
    menu.render(&image);

    // White frame along the inside of the menu.
    EXPECT_RGB(image.pixel(0, 0), kWhite);
    EXPECT_RGB(image.pixel(image.width() - 1, image.height() - 1), kWhite);

    QRect const openRect = menu.actionGeometry(open);
    QRect const gridRect = menu.actionGeometry(grid);
    QRect const storeRect = menu.actionGeometry(store);
    ASSERT_TRUE(openRect.isValid() && gridRect.isValid() && storeRect.isValid());

    // Two pixels in from the left is inside the highlight, which begins one pixel in, and still
    // well before the text.
    EXPECT_RGB(image.pixel(openRect.left() + 2, openRect.center().y()), kSelected);
    EXPECT_GT(countPixels(image, openRect, kWhite), 10);
    EXPECT_EQ(countPixels(image, openRect, kText), 0);

    EXPECT_RGB(image.pixel(gridRect.left() + 2, gridRect.center().y()), kBackground);
    // The top left corner of the check box, 9 from the item's left and 4 above its centre, has the
    // border colour of the checked image. It ties the drawing of a real menu to the positions
    // tested on single items.
    EXPECT_RGB(image.pixel(gridRect.left() + 9, gridRect.center().y() - 4), qRgb(0x03, 0x94, 0xd0));
    EXPECT_GT(countPixels(image, gridRect, kText), 10);

    EXPECT_GT(countPixels(image, storeRect, kDisabledText), 10);
    EXPECT_EQ(countPixels(image, storeRect, kText), 0);
}

using tollan_test::contrastRatio;

double contrast(QColor const& a, QColor const& b) {
    return contrastRatio(a, b);
}

// Guards the measuring tool itself, since the limits of 3 and 7 in the tests below mean nothing if
// the ratio is wrong. Black on white is exactly 21, hence the tiny tolerance; the other two values
// are rounded to two decimals.
TEST(MenuStyleContrast, TheFormulaMatchesKnownPairs) {
    EXPECT_NEAR(contrast(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrast(QColor(kBlack), QColor(kBackground)), 1.66, 0.01);
    EXPECT_NEAR(contrast(QColor(kText), QColor(kBackground)), 9.57, 0.01);
}

// The best-contrasting pixel of an item's drawn text against its drawn
// background (the middle of the item's right part, where no text is).
double drawnItemContrast(CMenuStyle const& style, QStyle::State state, bool smooth) {
    // Takes the best pixel because smoothing blends thin strokes into the background, and only the
    // core of a stroke comes near the text colour. The background is read at (180, 11), which is
    // inside the highlight and free of text, since the item has no shortcut. The search starts at
    // 1.0, the ratio of two equal colours, so an item without visible text fails the limits.
    QStyleOptionMenuItem option = menuItem(QStringLiteral("Save Session"), state);
    if (smooth) {
        QFont font = option.font;
        font.setStyleStrategy(QFont::PreferDefault);
        font.setPixelSize(10);
        option.font = font;
        option.fontMetrics = QFontMetrics(font);
    }
    QImage const image = render(style, QStyle::CE_MenuItem, option);
    QColor const background(image.pixel(kItemWidth - 20, kItemHeight / 2));
    double best = 1.0;
    for (int y = 2; y < kItemHeight - 2; ++y)
        for (int x = 25; x < 110; ++x)
            best = std::max(best, contrast(QColor(image.pixel(x, y)), background));
    return best;
}

// Measured on drawn pixels, aliased and smoothed: enabled items (plain or
// selected) at 7:1 at least, disabled ones at 3:1 and clearly dimmer.
TEST(MenuStyleContrast, DrawnEnabledItemsReachSevenToOneAndDisabledOnesStayDimmer) {
    CMenuStyle style;
    for (bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smoothed" : "aliased");
        const double enabled = drawnItemContrast(style, QStyle::State_Enabled, smooth);
        const double selected = drawnItemContrast(style, QStyle::State_Enabled | QStyle::State_Selected, smooth);
        const double disabled = drawnItemContrast(style, QStyle::State_None, smooth);
        EXPECT_GE(enabled, 7.0);
        EXPECT_GE(selected, 7.0);
        EXPECT_GE(disabled, 3.0);
        // Keeps disabled items apart from enabled ones in both drawing modes. For the flat
        // colours, disabled text on the background is about 3.6 to 1; doubled, that is about 7.1
        // and stays below the 9.57 of enabled text. A lighter disabled grey therefore soon breaks
        // this line although it reads better.
        EXPECT_LE(disabled * 2.0, enabled);
    }
}

// Every text colour of the palette against the background it is drawn on.
TEST(MenuStyleContrast, EveryItemTextOfThePaletteStandsOutFromItsBackground) {
    QPalette const& palette = CMenuStyle::menuPalette();
    struct Case {
        const char* name;
        QPalette::ColorGroup group;
        QPalette::ColorRole text;
        QPalette::ColorRole background;
    };
    Case const cases[] = {
        {"enabled", QPalette::Active, QPalette::Text, QPalette::Window},
        {"enabled selected", QPalette::Active, QPalette::HighlightedText, QPalette::Highlight},
        {"disabled", QPalette::Disabled, QPalette::Text, QPalette::Window},
        {"disabled selected", QPalette::Disabled, QPalette::HighlightedText, QPalette::Highlight},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Both colours come from the same group, because a disabled item has its own highlight as
        // well as its own text. The limit here is the lower one that all four pairs must meet; the
        // 7 to 1 for enabled items is measured on drawn pixels above.
        EXPECT_GE(contrast(palette.color(c.group, c.text), palette.color(c.group, c.background)), 3.0);
    }
    // A disabled item still looks unlike an enabled one.
    EXPECT_NE(palette.color(QPalette::Disabled, QPalette::Text), palette.color(QPalette::Active, QPalette::Text));
    CMenuStyle style;
    // The palette the style offers as its standard one has to be the menu palette, so that colours
    // taken from either agree.
    EXPECT_EQ(style.standardPalette(), palette);
}

// The menu bar's items against a bar of the editor's mid-tone: white when
// enabled, dark blue when disabled, both readable.
TEST(MenuStyleContrast, MenuBarItemColoursComeFromTheMenuBarPalette) {
    CMenuStyle style;
    QPalette const& palette = CMenuStyle::menuBarPalette();
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::WindowText).rgb(), kWhite);
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::WindowText).rgb(), kDisabledMenuBarText);
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Highlight).rgb(), kBlack);
    EXPECT_GE(contrast(palette.color(QPalette::Active, QPalette::HighlightedText),
                       palette.color(QPalette::Active, QPalette::Highlight)),
              3.0);
}

// What a disabled item really shows: its darkest and lightest pixels inside
// the text area are the background and the text, and they stand apart.
TEST(MenuStyleContrast, DrawnDisabledItemsAreReadable) {
    CMenuStyle style;
    QPalette const& palette = CMenuStyle::menuPalette();
    struct Case {
        const char* name;
        QStyle::State state;
        QPalette::ColorRole text;
        QPalette::ColorRole background;
    };
    Case const cases[] = {
        {"disabled", QStyle::State_None, QPalette::Text, QPalette::Window},
        {"disabled selected", QStyle::State_Selected, QPalette::HighlightedText, QPalette::Highlight},
        {"disabled pressed", QStyle::State_Sunken, QPalette::HighlightedText, QPalette::Highlight},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QImage const image = render(style, QStyle::CE_MenuItem, menuItem(QStringLiteral("Save"), c.state));
        QColor const background = palette.color(QPalette::Disabled, c.background);
        QColor const text = palette.color(QPalette::Disabled, c.text);
        // The middle of the item, (100, 11), lies to the right of the short text and so shows pure
        // background or highlight. It is compared with the palette, which ties the colours
        // promised there to those really painted.
        EXPECT_RGB(image.pixel(kItemWidth / 2, kItemHeight / 2), background.rgb());
        EXPECT_GT(countPixels(image, QRect(25, 2, 60, kItemHeight - 4), text.rgb()), 10);
        EXPECT_GE(contrast(QColor(image.pixel(kItemWidth / 2, kItemHeight / 2)), text), 3.0);
    }
}

// The menus' 8-pixel stand-in font loses strokes when drawn aliased ("Save"
// read "Sa e"): the style draws item texts as smoothly as the item's font
// asks, and aliased only when the font itself says so.
TEST(MenuStyleLegibility, ItemTextIsDrawnAsSmoothlyAsItsFontAsks) {
    CMenuStyle style;
    struct Case {
        const char* name;
        QFont::StyleStrategy strategy;
        bool smoothed;
    };
    Case const cases[] = {
        {"menu font", QFont::PreferQuality, true},
        {"aliased font", QFont::NoAntialias, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(8);
        font.setStyleStrategy(c.strategy);
        QStyleOptionMenuItem option = menuItem(QStringLiteral("Save\tCtrl+S"), QStyle::State_Enabled);
        option.font = font;
        option.fontMetrics = QFontMetrics(font);
        QImage const image = render(style, QStyle::CE_MenuItem, option);
        // Collects the distinct colours of the whole image. An enabled item that is neither
        // selected nor pressed has no highlight, so aliased drawing leaves exactly two, background
        // and text, and any further colour can only come from smoothing. An unpainted pixel would
        // add its fill colour and make the aliased case fail.
        QSet<QRgb> shades;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) shades.insert(image.pixel(x, y));
        // Background and text, and with smoothing the shades between them.
        EXPECT_TRUE(shades.contains(kBackground));
        EXPECT_EQ(shades.size() > 2, c.smoothed) << shades.size() << " shades";
    }
}

}  // namespace
