/*
 * Lays out, hit-tests and paints a vertical scroll bar from pixmaps. A Polish event copies the
 * widget's images into the style it owns. Painting, hit testing and rectangle queries then go
 * through updateGeometry, which recomputes m_geometry from the option and the widget's size, so
 * the three work from the same layout. Whatever is not a vertical scroll bar is left to
 * QCommonStyle.
 */
#include "widgets/ScrollBar.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>

CScrollBarStyle::CScrollBarStyle() = default;

CScrollBarStyle::~CScrollBarStyle() = default;

void CScrollBarStyle::setImages(const QPixmap& up, const QPixmap& down, const QPixmap& upper,
                                const QPixmap& lower, const QPixmap& center, const QPixmap& gap) {
    m_up = up;
    m_down = down;
    m_upper = upper;
    m_lower = lower;
    m_center = center;
    m_gap = gap;
}

CScrollBarStyle::Geometry CScrollBarStyle::computeGeometry(const QStyleOptionSlider& option,
                                                           const QSize& size) const {
    Geometry g;
    // 64 bits: range and page step of int sliders may add up past int.
    const qint64 minimum = option.minimum;
    const qint64 range = static_cast<qint64>(option.maximum) - minimum;
    const qint64 total = range + option.pageStep;
    // With nothing to scroll the rectangles stay null: nothing is painted, and
    // hitTestComplexControl answers with the slider.
    if (total < 1 || range <= 0)
        return g;
    const int width = size.width();
    const int height = size.height();

    if (!m_up.isNull() && !m_down.isNull()) {
        const int upHeight = m_up.height() / 2;
        const int downHeight = m_down.height() / 2;
        g.subLine = QRect(QPoint(0, 0), QPoint(width - 1, upHeight - 1));
        g.addLine = QRect(QPoint(0, height - downHeight), QPoint(width - 1, height - 1));
        // Arrows that fill the bar leave the groove null, and then neither a handle nor page areas
        // are made.
        if (height > upHeight + downHeight)
            g.groove = QRect(QPoint(0, upHeight), QPoint(width - 1, height - downHeight - 1));
    } else {
        g.groove = QRect(0, 0, width, height);
    }
    if (g.groove.isEmpty())
        return g;

    const qint64 grooveHeight = g.groove.height();
    // The handle takes the share of the groove that the page has of the total: groove 200, range
    // 90 and page step 10 give 200 * 10 / 100 = 20. Caps and grip together set the minimum length.
    qint64 length = grooveHeight * option.pageStep / total;
    length = std::max<qint64>(length, m_upper.height() + m_center.height() + m_lower.height());
    // Caps taller than the groove would push the handle outside the bar.
    length = std::clamp<qint64>(length, 0, grooveHeight);
    const qint64 value = std::clamp<qint64>(option.sliderValue, minimum, option.maximum);
    // The free part of the groove is spread over the range. With length 20 in a groove of 200,
    // value 45 of 0 to 90 lies 180 * 45 / 90 = 90 below the groove's top.
    const qint64 top = g.groove.top() + (grooveHeight - length) * (value - minimum) / range;
    g.slider = QRect(g.groove.left(), static_cast<int>(top), g.groove.width(), static_cast<int>(length));
    // At the minimum this rectangle has no height and no point hits it; the same goes for addPage
    // at the maximum.
    g.subPage = QRect(QPoint(g.groove.left(), g.groove.top()), QPoint(g.groove.right(), g.slider.top() - 1));
    g.addPage = QRect(QPoint(g.groove.left(), g.slider.bottom() + 1), QPoint(g.groove.right(), g.groove.bottom()));
    return g;
}

bool CScrollBarStyle::updateGeometry(ComplexControl control, const QStyleOptionComplex* option,
                                     const QWidget* widget) const {
    if (control != CC_ScrollBar || !widget)
        return false;
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!slider || slider->orientation != Qt::Vertical)
        return false;
    // The callers share this one member, so its rectangles hold just until the next call. A
    // refused control leaves them as they were.
    m_geometry = computeGeometry(*slider, widget->size());
    return true;
}

QRect CScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                      SubControl subControl, const QWidget* widget) const {
    if (updateGeometry(control, option, widget)) {
        switch (subControl) {
        case SC_ScrollBarSubLine:
            return m_geometry.subLine;
        case SC_ScrollBarAddLine:
            return m_geometry.addLine;
        case SC_ScrollBarSubPage:
            return m_geometry.subPage;
        case SC_ScrollBarAddPage:
            return m_geometry.addPage;
        case SC_ScrollBarSlider:
            return m_geometry.slider;
        case SC_ScrollBarGroove:
            return m_geometry.groove;
        default:
            break;
        }
    }
    return QCommonStyle::subControlRect(control, option, subControl, widget);
}

QStyle::SubControl CScrollBarStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                                          const QPoint& position, const QWidget* widget) const {
    if (!updateGeometry(control, option, widget))
        return QCommonStyle::hitTestComplexControl(control, option, position, widget);
    if (m_geometry.subLine.contains(position))
        return SC_ScrollBarSubLine;
    if (m_geometry.addLine.contains(position))
        return SC_ScrollBarAddLine;
    if (m_geometry.subPage.contains(position))
        return SC_ScrollBarSubPage;
    if (m_geometry.addPage.contains(position))
        return SC_ScrollBarAddPage;
    // Whatever is left counts as the handle, including points beside the parts and the whole area
    // of a bar without range.
    return SC_ScrollBarSlider;
}

void CScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const {
    if (!painter || !updateGeometry(control, option, widget)) {
        QCommonStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const Geometry& g = m_geometry;
    const bool sunken = option->state & State_Sunken;
    const auto drawArrow = [&](const QPixmap& image, const QRect& target, SubControl part) {
        if (target.isEmpty() || image.isNull())
            return;
        const int half = image.height() / 2;
        if (half <= 0)
            return;
        // Sunken alone does not say which part is held, so the active sub-control must match too.
        // A 40-pixel image shows rows 0 to 19 normally and rows 20 to 39 when pressed.
        const bool pressed = sunken && (option->activeSubControls & part);
        painter->drawPixmap(target, image, QRect(0, pressed ? half : 0, image.width(), half));
    };
    drawArrow(m_up, g.subLine, SC_ScrollBarSubLine);
    drawArrow(m_down, g.addLine, SC_ScrollBarAddLine);

    const QRect& handle = g.slider;
    if (handle.isEmpty())
        return;
    const int left = handle.left();
    const int width = handle.width();
    const int top = handle.top();
    const int middleTop = top + m_upper.height();
    // Turns negative when the groove squeezes the handle below the height of its caps. The lower
    // cap still ends on the handle's last row, and the gap is skipped.
    const int middle = handle.height() - m_upper.height() - m_lower.height();
    const auto stretch = [&](const QPixmap& image, int y, int height) {
        if (!image.isNull() && height > 0)
            painter->drawPixmap(QRect(left, y, width, height), image);
    };
    stretch(m_upper, top, m_upper.height());
    stretch(m_lower, middleTop + middle, m_lower.height());
    const int gripTop = middleTop + (middle - m_center.height()) / 2;
    stretch(m_center, gripTop, m_center.height());
    if (middle > 0 && !m_gap.isNull()) {
        if (m_center.isNull()) {
            stretch(m_gap, middleTop, middle);
        } else {
            // The gap is painted after the grip and would cover it, so it is split in two. With a
            // handle of 60, caps of 10 and a grip of 8, middle is 40 and 16 rows remain on either
            // side; an odd row goes below.
            const int above = gripTop - middleTop;
            const int below = middleTop + middle - (gripTop + m_center.height());
            if (above > 0)
                stretch(m_gap, middleTop, above);
            if (below >= 1)
                stretch(m_gap, gripTop + m_center.height(), below);
        }
    }
}

int CScrollBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                               QStyleHintReturn* returnData) const {
    // Makes a held page area stop repeating once the handle reaches the mouse.
    if (hint == SH_Slider_StopMouseOverSlider)
        return 1;
    return QCommonStyle::styleHint(hint, option, widget, returnData);
}

CScrollBar_tollan::CScrollBar_tollan(QWidget* parent)
    : QScrollBar(Qt::Vertical, parent), m_style(std::make_unique<CScrollBarStyle>()) {
    // The style leaves the groove unpainted, so Qt has to fill the background beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // setStyle takes no ownership; m_style remains the owner.
    setStyle(m_style.get());
}

CScrollBar_tollan::~CScrollBar_tollan() {
    // The widget must not keep a style that is about to go.
    setStyle(nullptr);
}

bool CScrollBar_tollan::event(QEvent* event) {
    // The setters just store an image, and it reaches the style here, so one set later waits for
    // the next Polish event. Copying comes first so that the base class handles the event with the
    // images in place.
    if (event->type() == QEvent::Polish && m_style)
        m_style->setImages(m_scrollUpImage, m_scrollDownImage, m_handleUpperImage, m_handleLowerImage,
                           m_handleCenterImage, m_handleGapImage);
    return QScrollBar::event(event);
}
