#pragma once
// The editor's vertical scroll bar, drawn from images: an up and a down arrow
// (each with a normal and a pressed state stacked vertically) and a handle
// made of two caps, a centre grip and a stretched gap. Scrolling is Qt's;
// the bar's own style lays out and paints the parts.
#include <QCommonStyle>
#include <QPixmap>
#include <QRect>
#include <QScrollBar>

#include <memory>

class QStyleOptionSlider;

class CScrollBarStyle : public QCommonStyle {
    Q_OBJECT

public:
    // The parts of a scroll bar in widget coordinates; all null when the bar
    // has no range.
    struct Geometry {
        QRect subLine;
        QRect addLine;
        QRect groove;
        QRect slider;
        QRect subPage;
        QRect addPage;
    };

    CScrollBarStyle();
    ~CScrollBarStyle() override;

    void setImages(const QPixmap& up, const QPixmap& down, const QPixmap& upper, const QPixmap& lower,
                   const QPixmap& center, const QPixmap& gap);
    const QPixmap& upImage() const { return m_up; }
    const QPixmap& gapImage() const { return m_gap; }

    // The layout of a vertical bar of the given size for the option's range,
    // page step and value, from the current images.
    Geometry computeGeometry(const QStyleOptionSlider& option, const QSize& size) const;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     const QPoint& position, const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

private:
    // Recomputes the stored rectangles; false when this style does not lay
    // out the control (another control, no widget, not vertical).
    bool updateGeometry(ComplexControl control, const QStyleOptionComplex* option, const QWidget* widget) const;

    QPixmap m_up;
    QPixmap m_down;
    QPixmap m_upper;
    QPixmap m_lower;
    QPixmap m_center;
    QPixmap m_gap;
    mutable Geometry m_geometry;
};

class CScrollBar_tollan : public QScrollBar {
    Q_OBJECT
    Q_PROPERTY(QPixmap scrollUpImage READ scrollUpImage WRITE setScrollUpImage)
    Q_PROPERTY(QPixmap scrollDownImage READ scrollDownImage WRITE setScrollDownImage)
    Q_PROPERTY(QPixmap handleUpperImage READ handleUpperImage WRITE setHandleUpperImage)
    Q_PROPERTY(QPixmap handleLowerImage READ handleLowerImage WRITE setHandleLowerImage)
    Q_PROPERTY(QPixmap handleCenterImage READ handleCenterImage WRITE setHandleCenterImage)
    Q_PROPERTY(QPixmap handleGapImage READ handleGapImage WRITE setHandleGapImage)

public:
    explicit CScrollBar_tollan(QWidget* parent = nullptr);
    ~CScrollBar_tollan() override;

    const QPixmap& scrollUpImage() const { return m_scrollUpImage; }
    const QPixmap& scrollDownImage() const { return m_scrollDownImage; }
    const QPixmap& handleUpperImage() const { return m_handleUpperImage; }
    const QPixmap& handleLowerImage() const { return m_handleLowerImage; }
    const QPixmap& handleCenterImage() const { return m_handleCenterImage; }
    const QPixmap& handleGapImage() const { return m_handleGapImage; }
    void setScrollUpImage(const QPixmap& image) { m_scrollUpImage = image; }
    void setScrollDownImage(const QPixmap& image) { m_scrollDownImage = image; }
    void setHandleUpperImage(const QPixmap& image) { m_handleUpperImage = image; }
    void setHandleLowerImage(const QPixmap& image) { m_handleLowerImage = image; }
    void setHandleCenterImage(const QPixmap& image) { m_handleCenterImage = image; }
    void setHandleGapImage(const QPixmap& image) { m_handleGapImage = image; }

    CScrollBarStyle* scrollBarStyle() const { return m_style.get(); }

protected:
    bool event(QEvent* event) override;

private:
    QPixmap m_scrollUpImage;
    QPixmap m_scrollDownImage;
    QPixmap m_handleUpperImage;
    QPixmap m_handleLowerImage;
    QPixmap m_handleCenterImage;
    QPixmap m_handleGapImage;
    std::unique_ptr<CScrollBarStyle> m_style;
};
