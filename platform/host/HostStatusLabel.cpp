/*
 * Keeps the whole text apart from the line on show, which fit() cuts anew whenever the text, the
 * width or the font changes.
 */
#include "platform/host/HostStatusLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>

namespace tollan_host {

HostStatusLabel::HostStatusLabel(QWidget* parent) : QLabel(parent) {
    // Plain text, so a document name with markup characters shows as written.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void HostStatusLabel::setFullText(const QString& text) {
    m_full = text;
    fit();
}

QSize HostStatusLabel::sizeHint() const {
    // With no width asked for, a long text cannot push the window wider.
    return {0, QLabel::sizeHint().height()};
}

QSize HostStatusLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void HostStatusLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fit();
}

void HostStatusLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) fit();
}

void HostStatusLabel::fit() {
    // One line: the bar has room for no more.
    QString line = m_full;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString shown = fontMetrics().elidedText(line, Qt::ElideRight, qMax(0, contentsRect().width()));
    if (shown != text()) setText(shown);
    // A tip appears just when the line was cut, and keeps the line breaks.
    const QString tip = shown == line ? QString() : m_full;
    if (tip != toolTip()) setToolTip(tip);
}

} // namespace tollan_host
