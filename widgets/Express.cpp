/*
 * Makes text elements appear in a parent widget by filtering that parent's paint events. A changed
 * property goes through propertyChanged, which rebuilds the element's buffer or marks it, then
 * asks the parent to repaint the element's rectangle. When a paint event arrives, one of the
 * touched elements takes it over for its siblings: the parent paints itself, then the buffers are
 * copied on top in child order. That order is therefore the stacking order, and reorder changes it
 * by detaching and attaching the elements.
 */
#include "widgets/Express.h"

#include "framework/utilities/Utilities.h"
#include "widgets/ErasePixmap.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <typeinfo>
#include <vector>

CExpress::CExpress(QWidget* parent) : QObject(parent), m_parent(parent) {
    if (parent)
        parent->installEventFilter(this);
}

CExpress::~CExpress() = default;

void CExpress::propertyChanged() {
    // A plain element whose parent is not shown is drawn from its properties
    // alone at its next paint: its buffer waits for that paint (or a read)
    // instead of being rebuilt at each setter of a window being made.
    if (m_parent && !m_parent->isVisible() && typeid(*this) == typeid(CExpress))
        m_bufferDirty = true;
    else
        updateDoubleBuffer();
    update();
}

void CExpress::setText(const QString& text) {
    m_text = text;
    propertyChanged();
}

void CExpress::setTrimLabel(const QString& label) {
    m_trimLabel = label;
    propertyChanged();
}

void CExpress::setTrim(bool trim) {
    m_trim = trim;
    propertyChanged();
}

void CExpress::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    propertyChanged();
}

void CExpress::setBackgroundPixmap(const QPixmap& pixmap) {
    m_background.setPicture(pixmap);
    propertyChanged();
}

void CExpress::setBackgroundPicture(const QString& path) {
    if (m_background.setPath(path))
        propertyChanged();
}

const QPixmap& CExpress::backgroundPixmap() const {
    return m_background.picture();
}

void CExpress::setForegroundColor(const QColor& color) {
    m_foregroundColor = color;
    propertyChanged();
}

void CExpress::setBackgroundColor(const QColor& color) {
    m_backgroundColor = color;
    propertyChanged();
}

void CExpress::setGeometry(const QRect& rect) {
    m_geometry = rect;
    propertyChanged();
}

void CExpress::setGeometry(int left, int top, int width, int height) {
    setGeometry(QRect(left, top, width, height));
}

void CExpress::setVisible(bool visible) {
    m_visible = visible;
    propertyChanged();
}

void CExpress::setFont(const QFont& font) {
    m_font = font;
    m_ownFont = true;
    propertyChanged();
}

QFont CExpress::font() const {
    // Until setFont is called the parent's font wins. m_font then holds only the parent's font as
    // the last paint pass saw it, and is returned here when there is no parent.
    if (!m_ownFont && m_parent)
        return m_parent->font();
    return m_font;
}

void CExpress::setParent(QWidget* parent) {
    QObject::setParent(parent);
    // m_parent still names the old parent here. It is asked to repaint the rectangle so that the
    // element's picture disappears from it.
    if (m_parent) {
        m_parent->removeEventFilter(this);
        m_parent->update(m_geometry);
    }
    m_parent = parent;
    if (parent) {
        parent->installEventFilter(this);
        parent->update(m_geometry);
    }
}

bool CExpress::isVisible() const {
    return m_parent && m_parent->isVisible() && m_visible;
}

void CExpress::show() {
    m_visible = true;
    update();
}

void CExpress::hide() {
    m_visible = false;
    update();
}

void CExpress::update() {
    if (m_parent)
        m_parent->update(m_geometry);
}

void CExpress::repaint() {
    // Paints at once, while update() leaves the painting to a later event that can cover several
    // requests.
    if (m_parent)
        m_parent->repaint(m_geometry);
}

QString CExpress::displayText() const {
    if (!m_trim)
        return m_text;
    return NS_Utilities_tollan::trimText(m_parent.data(), font(), m_text, m_geometry.width(), m_trimLabel,
                                         Qt::AlignRight);
}

const QPixmap& CExpress::doubleBuffer() const {
    // While the element is hidden or has no parent, a marked buffer is returned as it was last
    // built, since updateDoubleBuffer would only mark it again.
    if (m_bufferDirty && m_visible && m_parent)
        const_cast<CExpress*>(this)->updateDoubleBuffer();
    return m_doubleBuffer;
}

void CExpress::updateDoubleBuffer() {
    if (!m_visible || !m_parent) {
        m_bufferDirty = true;
        return;
    }
    if (m_geometry.isEmpty()) {
        // No picture to hold; a painter on a null pixmap would fail.
        m_doubleBuffer = QPixmap();
        m_bufferDirty = false;
        return;
    }
    if (pictureIsBackgroundAlone()) {
        // Drawn over transparency the picture comes out unchanged: the buffer
        // shares its pixels instead of holding a copy (large page backgrounds).
        m_doubleBuffer = backgroundPixmap();
        m_bufferDirty = false;
        return;
    }
    QPixmap buffer(m_geometry.size());
    buffer.fill(Qt::transparent);
    {
        QPainter painter(&buffer);
        // These are starting values from the parent for a subclass's draw(). The plain draw() sets
        // its own pen and font before it prints text.
        painter.setPen(m_parent->palette().color(m_parent->foregroundRole()));
        painter.setBrush(m_parent->palette().brush(m_parent->backgroundRole()));
        painter.setFont(m_parent->font());
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        draw(&painter);
    }
    m_doubleBuffer = buffer;
    m_bufferDirty = false;
}

bool CExpress::pictureIsBackgroundAlone() const {
    // A subclass may draw something else.
    if (typeid(*this) != typeid(CExpress))
        return false;
    // A background colour would show through transparent parts of the picture. Text counts only
    // with a valid foreground colour, because draw() prints none without one.
    if (m_backgroundColor.isValid() || (!m_text.isEmpty() && m_foregroundColor.isValid()))
        return false;
    return NS_Widgets_tollan::drawsUnchanged(backgroundPixmap(), m_geometry.size());
}

void CExpress::draw(QPainter* painter) {
    if (!painter)
        return;
    const QRect area(0, 0, m_geometry.width(), m_geometry.height());
    if (m_backgroundColor.isValid())
        painter->fillRect(area, QBrush(m_backgroundColor, Qt::SolidPattern));
    if (!backgroundPixmap().isNull())
        painter->drawPixmap(0, 0, backgroundPixmap());
    if (m_text.isEmpty() || !m_foregroundColor.isValid())
        return;
    painter->setPen(m_foregroundColor);
    painter->setFont(font());
    painter->drawText(area, static_cast<int>(m_alignment), displayText());
}

bool CExpress::eventFilter(QObject* watched, QEvent* event) {
    // Passing the event on while m_inPaintPass is set keeps the nested delivery below from
    // starting another pass without end.
    if (m_inPaintPass || !m_visible || !m_parent || watched != m_parent.data() || event->type() != QEvent::Paint)
        return QObject::eventFilter(watched, event);
    auto* paint = static_cast<QPaintEvent*>(event);
    if (!paint->region().intersects(m_geometry))
        return QObject::eventFilter(watched, event);

    QWidget* parent = m_parent.data();
    // Guarded pointers, because the parent's own painting may delete elements; those are skipped
    // in the loop below.
    std::vector<QPointer<CExpress>> pass;
    for (QObject* child : parent->children()) {
        auto* element = qobject_cast<CExpress*>(child);
        if (element && element->m_visible && paint->region().intersects(element->m_geometry)) {
            element->m_inPaintPass = true;
            pass.emplace_back(element);
        }
    }
    // The parent paints itself first; the elements of this pass let the
    // event through while their flag is set.
    QCoreApplication::instance()->notify(parent, event);

    if (!m_parent)
        return true;
    // The outer delivery of the paint event is still running, so Qt allows a painter on the parent
    // here, outside its paintEvent.
    QPainter painter(parent);
    for (const QPointer<CExpress>& guarded : pass) {
        CExpress* element = guarded.data();
        if (!element)
            continue;
        // A change of the parent's font is noticed here, at paint time: the font is remembered and
        // the buffer marked, so the next lines rebuild it with the new font.
        if (!element->m_ownFont && element->m_font != parent->font()) {
            element->m_font = parent->font();
            element->m_bufferDirty = true;
        }
        if (element->m_bufferDirty)
            element->updateDoubleBuffer();
        if (!element->m_doubleBuffer.isNull())
            painter.drawPixmap(element->m_geometry.topLeft(), element->m_doubleBuffer);
        element->m_inPaintPass = false;
    }
    // True stops the event here; the parent has already received it through notify above.
    return true;
}

// With elements A, B, C in the parent, B.raise() gives A, C, B and B.lower() gives B, A, C. The
// elements also end up behind the parent's other children in its child list, as each one is
// appended anew.
void CExpress::reorder(bool last) {
    QWidget* parent = m_parent.data();
    if (!parent)
        return;
    std::vector<CExpress*> order;
    if (!last)
        order.push_back(this);
    // A copy: detaching changes the parent's child list.
    const QObjectList children = parent->children();
    for (QObject* child : children) {
        if (auto* element = qobject_cast<CExpress*>(child)) {
            // The detour over null is needed: QObject::setParent does nothing for the parent an
            // object already has, so the child list would keep its old order.
            element->setParent(nullptr);
            if (element != this)
                order.push_back(element);
        }
    }
    if (last)
        order.push_back(this);
    for (CExpress* element : order)
        element->setParent(parent);
}

void CExpress::raise() {
    reorder(true);
}

void CExpress::lower() {
    reorder(false);
}
