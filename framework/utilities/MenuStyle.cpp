/*
 * Paints menu items, menu-bar items and the menu frame in fixed dark colours and leaves the other
 * elements to the base style. drawControl sends an item option to drawMenuItem or drawMenuBarItem
 * under a guard that restores the painter afterwards. Both take their colours from two palettes
 * that are built on first use and shared from then on. Positions inside a menu item are worked out
 * left to right and then mirrored for a right-to-left item. applyMenuFont puts the style and a
 * small pixel-sized font on one widget.
 */
#include "framework/utilities/MenuStyle.h"

#include "framework/utilities/Utilities.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionMenuItem>

#include <array>

namespace {

// Colours of the menu look (all opaque).
constexpr QRgb kItemBackground = qRgb(51, 51, 51);
// Used only for an enabled item while it is pressed, where it wins over the selected colour.
constexpr QRgb kPressedHighlight = qRgb(255, 102, 0);
// White on it (9.9:1) stands out as the enabled text does on the item.
constexpr QRgb kSelectedHighlight = qRgb(0, 70, 115);
constexpr QRgb kDisabledHighlight = qRgb(102, 102, 102);
// 9.5:1 on the item background; a disabled text keeps 3.5:1, clearly dimmer.
constexpr QRgb kItemText = qRgb(224, 224, 224);
constexpr QRgb kHighlightText = qRgb(255, 255, 255);
constexpr QRgb kMenuBarSelected = qRgb(0, 0, 0);
// Black stays readable on the grey highlight of a disabled item (3.7:1), not on
// the item background (1.7:1): there a disabled text is a mid grey (3.5:1).
constexpr QRgb kDisabledText = qRgb(136, 136, 136);
constexpr QRgb kDisabledHighlightText = qRgb(0, 0, 0);
constexpr QRgb kDisabledMenuBarText = qRgb(0, 40, 57);

constexpr int kMinMenuBarContentsHeight = 12;
constexpr int kMenuFrameWidth = 1;
// The check box starts at 9 and is 9 wide, so it ends at 18 and stays inside this column even when
// no item has an icon.
constexpr int kMinCheckColumn = 20;
constexpr int kSideMargin = 5;
constexpr int kRightBorder = 14;
constexpr int kTextVMargin = 2;
constexpr int kCheckBoxLeft = 9;
constexpr int kSubMenuArrowInset = 8;

// Check-box bitmaps: "*" border, "." inside, "X" mark.
constexpr int kCheckBoxSize = 9;
// One letter of rows stands for one pixel. The rows point at string literals, which live as long
// as the program, so nothing here is owned.
struct CheckBoxBitmap {
    QRgb border;
    QRgb inside;
    QRgb mark;
    std::array<const char*, kCheckBoxSize> rows;
};

// The order matters: checkBoxImage takes index 0 for unchecked and index 1 for checked.
constexpr std::array<CheckBoxBitmap, 2> kCheckBoxBitmaps{{
    // unchecked
    {qRgb(0x72, 0x73, 0x73), qRgb(0x00, 0x00, 0x00), qRgb(0x32, 0x32, 0x32),
     {"*********", "*.......*", "*.......*", "*..XXX..*", "*..XXX..*", "*..XXX..*", "*.......*", "*.......*",
      "*********"}},
    // checked
    {qRgb(0x03, 0x94, 0xd0), qRgb(0x00, 0x00, 0x00), qRgb(0x32, 0xf9, 0xfa),
     {"*********", "*.......*", "*.XXXXX.*", "*.XXXXX.*", "*.XXXXX.*", "*.XXXXX.*", "*.XXXXX.*", "*.......*",
      "*********"}},
}};

// Runs at compile time. paintCheckBox reads nine letters of each row without looking for the end,
// so a shorter row would be read past its literal. A row left out would be a null pointer, which
// cannot be evaluated here and stops the build too.
constexpr bool rowsAreComplete(CheckBoxBitmap const& bitmap) {
    for (const char* row : bitmap.rows) {
        int length = 0;
        while (row[length] != '\0') {
            if (row[length] != '*' && row[length] != '.' && row[length] != 'X') return false;
            ++length;
        }
        if (length != kCheckBoxSize) return false;
    }
    return true;
}
// Names each bitmap by its index, so a bitmap added to the array needs its own term here.
static_assert(rowsAreComplete(kCheckBoxBitmaps[0]) && rowsAreComplete(kCheckBoxBitmaps[1]));

QImage paintCheckBox(CheckBoxBitmap const& bitmap) {
    QImage image(kCheckBoxSize, kCheckBoxSize, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (int y = 0; y < kCheckBoxSize; ++y) {
        for (int x = 0; x < kCheckBoxSize; ++x) {
            char const code = bitmap.rows[static_cast<std::size_t>(y)][x];
            // A letter that is neither border nor mark counts as inside; rowsAreComplete has
            // already ruled out everything but the dot.
            QRgb const colour = code == '*' ? bitmap.border : code == 'X' ? bitmap.mark : bitmap.inside;
            painter.fillRect(x, y, 1, 1, QColor(colour));
        }
    }
    return image;
}

QPalette makeMenuPalette() {
    QPalette palette;
    // Active and Inactive get the same colours, so a menu looks alike whether or not its window
    // has the focus. Roles that are not set here keep what QPalette() gives them.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        bool const disabled = group == QPalette::Disabled;
        // The background is the same in all three groups; a disabled item differs only in its text
        // and highlight.
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
            palette.setColor(group, role, QColor(kItemBackground));
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(group, role, QColor(disabled ? kDisabledText : kItemText));
        palette.setColor(group, QPalette::Highlight, QColor(disabled ? kDisabledHighlight : kSelectedHighlight));
        palette.setColor(group, QPalette::HighlightedText, QColor(disabled ? kDisabledHighlightText : kHighlightText));
    }
    return palette;
}

// Menu-bar items: window text in the active group, the disabled group for a
// disabled item, and the fill of a selected item as highlight.
QPalette makeMenuBarPalette() {
    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        bool const disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::WindowText, QColor(disabled ? kDisabledMenuBarText : kHighlightText));
        // The fill does not depend on the group; drawMenuBarItem uses it for enabled items only.
        palette.setColor(group, QPalette::Highlight, QColor(kMenuBarSelected));
        palette.setColor(group, QPalette::HighlightedText, QColor(kHighlightText));
    }
    return palette;
}

int itemTextFlags(QStyle const* style, QStyleOption const* option, QWidget const* widget, Qt::Alignment alignment) {
    // TextDontClip lets a text wider than its rectangle run on instead of being cut at the edge.
    int flags = int(alignment) | Qt::TextSingleLine | Qt::TextDontClip | Qt::TextShowMnemonic;
    if (!style->styleHint(QStyle::SH_UnderlineShortcut, option, widget)) flags |= Qt::TextHideMnemonic;
    return flags;
}

// The text is taken by value, so the style option it came from keeps its own.
QString withoutAmpersands(QString text) {
    return text.remove(QLatin1Char('&'));
}

// Saves the painter and switches text antialiasing off for one item. The
// raster engine keeps smoothing outline fonts all the same, and must: the
// stand-ins for the bitmap fonts lose strokes when drawn aliased at 7 to 10
// pixels ("Save" read "Sa e"), so the font's own smoothing is left as it is.
class ItemPainterGuard {
public:
    explicit ItemPainterGuard(QPainter* painter) : painter_(painter) {
        // Saved before the hint is changed, so that restore brings back the hint together with the
        // pen and font the item drawing sets later.
        painter_->save();
        painter_->setRenderHint(QPainter::TextAntialiasing, false);
    }
    ~ItemPainterGuard() { painter_->restore(); }
    // A copy would call restore a second time for a single save.
    ItemPainterGuard(ItemPainterGuard const&) = delete;
    ItemPainterGuard& operator=(ItemPainterGuard const&) = delete;

private:
    // Not owned; it must outlive the guard.
    QPainter* painter_;
};

}  // namespace

// The key names the base style that the QProxyStyle calls in this class end in, whatever style the
// application itself runs with.
CMenuStyle::CMenuStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

CMenuStyle::~CMenuStyle() = default;

const QPalette& CMenuStyle::menuPalette() {
    // Built on the first call rather than at program start, when no application object exists yet.
    // The reference stays valid until the program ends.
    static QPalette const palette = makeMenuPalette();
    return palette;
}

const QPalette& CMenuStyle::menuBarPalette() {
    static QPalette const palette = makeMenuBarPalette();
    return palette;
}

QPalette CMenuStyle::standardPalette() const {
    // The same colours the items are painted in, so whatever adopts the style's palette matches
    // them.
    return menuPalette();
}

QString CMenuStyle::shortcutDisplayText(const QString& shortcut) {
    // Key names as Linux users read them ("Ctrl+Backspace"): Qt's own.
    return shortcut;
}

const QImage& CMenuStyle::checkBoxImage(bool checked) {
    // Both images are painted on the first call, whichever state was asked for, and reused after
    // that.
    static QImage const unchecked = paintCheckBox(kCheckBoxBitmaps[0]);
    static QImage const checkedImage = paintCheckBox(kCheckBoxBitmaps[1]);
    return checked ? checkedImage : unchecked;
}

QSize CMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                   const QWidget* widget) const {
    if (type == CT_MenuBarItem) {
        // The height is raised before the base style adds its own margins: contents 9 high go in
        // as 12, contents 15 high stay 15. The width is passed on as it came.
        QSize raised = contentsSize;
        raised.setHeight(qMax(raised.height(), kMinMenuBarContentsHeight));
        return QProxyStyle::sizeFromContents(type, option, raised, widget);
    }
    return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
}

int CMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    // Matches the one-pixel line drawn for PE_FrameMenu, so the items are laid out inside the
    // frame and do not cover it.
    if (metric == PM_MenuPanelWidth) return kMenuFrameWidth;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void CMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    switch (element) {
    case PE_FrameMenu: {
        painter->save();
        painter->setPen(QColor(kHighlightText));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom lines just outside the rectangle given. For a
        // menu 100 wide the rectangle is made 99 wide, so the right line falls on column 99, the
        // last one.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    // Nothing is painted, so the base style puts no panel over the background the bar was given.
    case PE_PanelMenuBar:
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
}

void CMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    if (element == CE_MenuItem || element == CE_MenuBarItem) {
        // The cast gives null for an option of another type; such an option goes on to the base
        // style below instead of being read as a menu item.
        auto const* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (item && item->version >= 1) {
            // Lives until the return below, so it covers the whole drawing of the item.
            ItemPainterGuard const guard(painter);
            if (element == CE_MenuBarItem)
                drawMenuBarItem(item, painter, widget);
            else
                drawMenuItem(item, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void CMenuStyle::drawMenuBarItem(const QStyleOptionMenuItem* item, QPainter* painter, const QWidget* widget) const {
    // A disabled item never gets the selected fill or the selected text colour, even while the
    // selection is on it.
    bool const enabled = item->state & State_Enabled;
    bool const selected = item->state & State_Selected;
    QPalette const& palette = menuBarPalette();
    // The bar's own picture lies under an item too: Qt 6's menu bar leaves the
    // items' places unpainted, which showed the window behind the bar there.
    if (enabled && selected)
        painter->fillRect(item->rect, palette.color(QPalette::Active, QPalette::Highlight));
    else
        painter->fillRect(item->rect, item->palette.window());

    // Asked through proxy(), so a style wrapped around this one can still change the size.
    int const iconExtent = proxy()->pixelMetric(PM_SmallIconSize, item, widget);
    QPixmap const pixmap = item->icon.pixmap(QSize(iconExtent, iconExtent), painter->device()->devicePixelRatio(),
                                             enabled ? QIcon::Normal : QIcon::Disabled);
    int const flags = itemTextFlags(proxy(), item, widget, Qt::AlignCenter);
    // An item shows either its icon or its text. An item without an icon gives a null pixmap and
    // falls to the text.
    if (pixmap.isNull()) {
        painter->setPen(enabled ? palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::WindowText)
                                : palette.color(QPalette::Disabled, QPalette::WindowText));
        painter->drawText(item->rect, flags, withoutAmpersands(item->text));
    } else {
        proxy()->drawItemPixmap(painter, item->rect, flags, pixmap);
    }
}

// Paints in layers, each over the one before: background, highlight, check box or icon, shortcut,
// label, submenu arrow. The highlight must come before the rest or it would cover them.
void CMenuStyle::drawMenuItem(const QStyleOptionMenuItem* item, QPainter* painter, const QWidget* widget) const {
    QRect const rect = item->rect;
    bool const enabled = item->state & State_Enabled;
    bool const selected = item->state & State_Selected;
    bool const pressed = item->state & State_Sunken;
    bool const checkable = item->checkType != QStyleOptionMenuItem::NotCheckable;
    bool const checked = item->checked;
    bool const reverse = item->direction == Qt::RightToLeft;

    QPalette const& palette = menuPalette();
    QPalette::ColorGroup const group = enabled ? QPalette::Active : QPalette::Disabled;
    painter->fillRect(rect, palette.color(group, QPalette::Window));

    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        // Width kept free of the line for a caption. A caption 30 wide reserves 35: in an item
        // starting at 0 it is drawn from 5, and the line begins at 40, leaving a gap of 5. In a
        // right-to-left item the line is shortened at its right end instead.
        int reserved = 0;
        if (!item->text.isEmpty()) {
            QString const text = withoutAmpersands(item->text);
            painter->setFont(item->font);
            proxy()->drawItemText(painter, rect.adjusted(kSideMargin, 0, -kSideMargin, 0),
                                  int(QStyle::visualAlignment(item->direction, Qt::AlignLeft | Qt::AlignVCenter)),
                                  item->palette, enabled, text, QPalette::Text);
            reserved = QFontMetrics(item->font).horizontalAdvance(text) + kSideMargin;
        }
        painter->setPen(QColor(kItemText));
        int const y = rect.center().y();
        painter->drawLine(rect.left() + kSideMargin + (reverse ? 0 : reserved), y,
                          rect.right() - kSideMargin - (reverse ? reserved : 0), y);
        // A separator has no highlight, check box, shortcut or arrow, so the rest is skipped.
        return;
    }

    // Keeps a rim of the background around the highlight: in an item 100 by 20 at the origin it
    // covers columns 1 to 97 and rows 1 to 18.
    QRect const highlight = rect.adjusted(1, 1, -2, -1);
    bool const highlighted = pressed || selected;
    // A disabled item falls through to the second branch even when pressed, and gets the grey
    // highlight of its group.
    if (enabled && pressed)
        painter->fillRect(highlight, QColor(kPressedHighlight));
    else if (highlighted)
        painter->fillRect(highlight, palette.color(group, QPalette::Highlight));

    // maxIconWidth is the widest icon of the whole menu, so the labels of all its items start in
    // the same column.
    int const checkColumn = qMax(item->maxIconWidth, kMinCheckColumn);
    QRect const checkRect = visualRect(item->direction, rect, QRect(rect.left(), rect.top(), checkColumn, rect.height()));

    if (checkable && item->icon.isNull()) {
        // Four rows above the centre row and four below make up the nine: in an item 20 high the
        // centre row is 9 and the box covers rows 5 to 13.
        QRect const box = visualRect(item->direction, rect,
                                     QRect(rect.left() + kCheckBoxLeft, rect.center().y() - 4, kCheckBoxSize, kCheckBoxSize));
        // While the button is held on an enabled item its box already shows the checked image.
        painter->drawImage(box, checkBoxImage(checked || (enabled && pressed)));
    }

    if (!item->icon.isNull()) {
        QIcon::Mode const mode = enabled ? (selected ? QIcon::Active : QIcon::Normal) : QIcon::Disabled;
        int const iconExtent = proxy()->pixelMetric(PM_SmallIconSize, item, widget);
        QPixmap const pixmap = item->icon.pixmap(QSize(iconExtent, iconExtent), painter->device()->devicePixelRatio(),
                                                 mode, checked ? QIcon::On : QIcon::Off);
        // Uses the size in layout units, not in pixels: on a screen with ratio 2 a pixmap of 32
        // pixels counts as 16, and is centred as such.
        QRect pixmapRect(QPoint(0, 0), pixmap.deviceIndependentSize().toSize());
        pixmapRect.moveCenter(checkRect.center());
        // An item with an icon has no check box, so the shift by one pixel, together with the
        // icon's On state, marks it as checked.
        if (checkable && checked) pixmapRect.translate(1, 1);
        painter->drawPixmap(pixmapRect.topLeft(), pixmap);
    }

    // Set after the icon and used for both the shortcut and the label below.
    painter->setPen(palette.color(group, highlighted ? QPalette::HighlightedText : QPalette::Text));

    int const tabWidth = item->reservedShortcutWidth;
    // The label lies between the check column and the shortcut column. In an item 200 wide at 0,
    // with a check column of 20 and shortcuts 40 wide, it starts at 25 and is 200 - 14 - 40 - 25 =
    // 121 wide, covering columns 25 to 145.
    int const textLeft = rect.left() + checkColumn + kSideMargin;
    QRect const textRect(textLeft, rect.top() + kTextVMargin,
                         rect.left() + rect.width() - kRightBorder - tabWidth - textLeft, rect.height() - 2 * kTextVMargin);
    // Mirrors the rectangle inside the item for right-to-left: columns 25 to 145 of 200 become 54
    // to 174.
    QRect const visualTextRect = visualRect(item->direction, rect, textRect);
    int const flags = itemTextFlags(proxy(), item, widget, Qt::AlignLeft | Qt::AlignVCenter);
    // Only the horizontal part of the alignment is replaced, left turning to right in a
    // right-to-left item; the vertical centring and the mnemonic flags stay.
    int const visualFlags = (flags & ~int(Qt::AlignHorizontal_Mask)) |
                            int(QStyle::visualAlignment(item->direction, Qt::AlignLeft));

    QString text = item->text;
    // Qt puts the shortcut after a tab in the item text: "Save\tCtrl+S" is split at 4 into "Save"
    // and "Ctrl+S". Without a tab the whole text is the label.
    int const tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {
        QRect const shortcutRect = visualRect(item->direction, rect, QRect(textRect.topRight(), rect.bottomRight()));
        painter->setFont(item->font);
        painter->drawText(shortcutRect, visualFlags, shortcutDisplayText(withoutAmpersands(text.mid(tab + 1))));
        text = text.left(tab);
    }

    // Bold is set after the shortcut has been drawn, so in a default item only the label is bold.
    QFont font = item->font;
    if (item->menuItemType == QStyleOptionMenuItem::DefaultItem) font.setBold(true);
    painter->setFont(font);
    painter->drawText(visualTextRect, visualFlags, withoutAmpersands(text));

    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // The arrow's square follows the item's height: 20 high gives a side of 8, placed 6 below
        // the top. In an item 200 wide it covers columns 184 to 191 before mirroring.
        int const side = (rect.height() - 4) / 2;
        PrimitiveElement const arrow = QGuiApplication::isRightToLeft() ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight;
        QRect const arrowRect(rect.left() + rect.width() - kSubMenuArrowInset - side, rect.top() + (rect.height() - side) / 2,
                              side, side);
        // A copy, because the caller's option is const and the arrow needs its own rectangle,
        // state and colours.
        QStyleOptionMenuItem arrowOption = *item;
        arrowOption.rect = visualRect(item->direction, rect, arrowRect);
        arrowOption.state = enabled ? State_Enabled : State_None;
        if (selected) {
            arrowOption.palette.setColor(QPalette::ButtonText, QColor(kHighlightText));
            // Fusion paints its arrows in the window-text colour.
            arrowOption.palette.setColor(QPalette::WindowText, QColor(kHighlightText));
        }
        proxy()->drawPrimitive(arrow, &arrowOption, painter, widget);
    }
}

void NS_Utilities_tollan::applyMenuFont(CMenuStyle* style, QWidget* widget) {
    if (!style || !widget) return;
    // setStyle does not take ownership, so the style must outlive the widgets it is put on.
    widget->setStyle(style);
    const bool japanese = isLanguageJp();
    QFont font(japanese ? QCoreApplication::translate("NS_Utilities", "Hiraginokakugo Pro W3")
                        : QStringLiteral("NEBLA QE font 8"));
    // Set in pixels rather than points, so the size does not follow the screen's resolution.
    font.setPixelSize(japanese ? 10 : 8);
    font.setStyleStrategy(QFont::PreferQuality);
    // Letters on whole pixels: placed at fractions of one, as the titles' widths
    // fell, a title's stems spread over two columns and read at 2.5:1 ("Windows").
    font.setHintingPreference(QFont::PreferFullHinting);
    // These look like defaults but must be set: an attribute never set on a QFont is filled in
    // from the parent's or the application's font.
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    widget->setFont(font);
}
