#pragma once
// The program's dark look for menus and menu bars. Qt 6 has no Plastique
// style, so everything this style does not draw itself is left to "Fusion".
#include <QPalette>
#include <QProxyStyle>

class QImage;
class QStyleOptionMenuItem;
class QWidget;

class CMenuStyle : public QProxyStyle {
    Q_OBJECT
public:
    CMenuStyle();
    ~CMenuStyle() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget) const override;
    // Fusion gives menus no frame width, so the white menu frame would never be asked for.
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

    // The colours a menu item is drawn in: window for its background, text,
    // highlight and highlighted text; the disabled group for a disabled item.
    static const QPalette& menuPalette();
    QPalette standardPalette() const override;
    // The colours of menu-bar items: window text (the disabled group for a
    // disabled item), and highlight with highlighted text for a selected one.
    // The bar's own background is the image the menu bar is given.
    static const QPalette& menuBarPalette();

    // The shortcut as a menu shows it: Qt's key names, as Linux users read them.
    static QString shortcutDisplayText(const QString& shortcut);
    // The 9 x 9 check-box bitmap of a checkable item without an icon.
    static const QImage& checkBoxImage(bool checked);

private:
    void drawMenuBarItem(const QStyleOptionMenuItem* item, QPainter* painter, const QWidget* widget) const;
    void drawMenuItem(const QStyleOptionMenuItem* item, QPainter* painter, const QWidget* widget) const;
};

namespace NS_Utilities_tollan {

// The look of every menu of the program on a widget (a menu or the menu bar):
// the style, and the menu font of the user-interface language. Nothing unless
// both are given.
void applyMenuFont(CMenuStyle* style, QWidget* widget);

} // namespace NS_Utilities_tollan
