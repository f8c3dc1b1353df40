/*
 * Keeps a text label in step with one model parameter and, when editable, writes the settled value
 * back to the model. A notification enters process, which works out the value, asks the model for
 * its display string and hands that to setText. The text lands in a normal or an alternative slot,
 * chosen by the count that altDisplayBegin raises and handle_altDisplayEnd lowers. Changes of
 * text, font, editing or enabled state mark the erase pixmap dirty, and repaintScreenPrimitive
 * draws the content. Number entry runs beside this: its result leaves as valueChanged and is not
 * written to the model here.
 */
#include "widgets/LabelDisplay.h"

#include "framework/memapi/ObserverDelivery.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/EditBoxes.h"
#include "framework/utilities/Utilities.h"
#include "widgets/BoundWidgetSupport.h"
#include "widgets/ErasePixmap.h"

#include <QDataStream>
#include <QEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

Q_LOGGING_CATEGORY(lcLabelDisplay, "tollan.widgets.label")

const char kDefaultEditFormat[] = "%.1f";

} // namespace

CLabelDisplay_tollan::CLabelDisplay_tollan(QWidget* parent, const char* name) : QLabel(parent) {
    if (name)
        setObjectName(QString::fromLatin1(name));
    setAlignment(alignment() | Qt::AlignHCenter);
    setFocusPolicy(Qt::ClickFocus);
    // As plain text, a display string with markup characters in it is not taken for rich text by
    // QLabel.
    setTextFormat(Qt::PlainText);
}

CLabelDisplay_tollan::~CLabelDisplay_tollan() {
    // No notification may reach a label that is gone.
    disconnectMemAPI();
}

// ---- Binding ---------------------------------------------------------------

void CLabelDisplay_tollan::connectMemAPI() {
    UINT32 key = 0;
    // currentObserverKey fills key, so it has to succeed before the registration uses it.
    if (memAPI && connected && memAPIReady() && currentObserverKey(key))
        memAPI->MAPI_registerObserver(this, key, nullptr);
}

void CLabelDisplay_tollan::disconnectMemAPI() {
    TMemProxy_tollan::disconnectMemAPI();
}

int CLabelDisplay_tollan::clampToRange(int value) const {
    const int low = memAPI->MAPI_getIndParamMin(block, parameter, channel, nullptr);
    const int high = memAPI->MAPI_getIndParamMax(block, parameter, channel, nullptr);
    // Bounds in the wrong order count as no range. They must be sorted out first because
    // std::clamp is undefined when low is above high. The caller has to make sure that memAPI is
    // set.
    if (low > high)
        return value;
    return std::clamp(value, low, high);
}

void CLabelDisplay_tollan::process(const Q_UINT8* operation, int kind, Q_UINT32) {
    if (!memAPIReady() || !memAPI)
        return;
    // The text and widget state may change on the main thread only. The post is given just the
    // memory API and this label, so the kind and operation of this call are not passed on.
    if (!NS_Utilities_tollan::mainThreadRunning()) {
        MAPI_postObserverEvent(memAPI, this);
        return;
    }
    // The echo of this label's own write arrives while it is still writing;
    // the outer call shows the value.
    if (m_inProcess)
        return;
    m_inProcess = true;

    int value = memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr);
    if (m_editable) {
        // Reset, copy and paste write even when the value is unchanged; the default case alone can
        // turn the write off.
        bool write = true;
        switch (kind) {
        case kMemProxyPaste:
            if (operation) {
                // With no operation, an unreadable record or a parameter the model does not call
                // identical, value stays the current one read above.
                TParamInfoReader record(nullptr);
                if (!record.read(*NS_Widgets_tollan::processStream(operation)))
                    qCWarning(lcLabelDisplay) << "paste into" << block << parameter << channel
                                              << ": no usable record";
                else if ((memAPI->MAPI_identicalElements(block, parameter, record.parameter, nullptr) & 0xFF) != 0)
                    value = record.value;
            }
            break;
        case kMemProxyReset:
            value = memAPI->MAPI_getIndParamDefault(block, parameter, channel, false, nullptr);
            break;
        case kMemProxyCopy:
            if (operation) {
                QDataStream& stream = *NS_Widgets_tollan::processStream(operation);
                // The writer is a temporary that is gone before copyRecords gets the same stream,
                // so anything it writes comes ahead of the undo list's records.
                TParamInfoWriter(*this, value, &stream, -1);
                m_undoList.copyRecords(stream);
            }
            break;
        case kMemProxyResetAlt: {
            // The alternative default counts only when the model reports no error for it;
            // otherwise the ordinary default is used.
            SINT32 error = 0;
            const int alternative = memAPI->MAPI_getIndParamDefault(block, parameter, channel, true, &error);
            value = error != 0 ? memAPI->MAPI_getIndParamDefault(block, parameter, channel, false, nullptr)
                               : alternative;
            break;
        }
        default:
            // A reload that only reports this label's own last write is not
            // written again, so write and notification cannot chase each other.
            write = !(m_lastWritten && *m_lastWritten == value);
            break;
        }
        // The comparison with m_lastWritten above uses the value before clamping. With a range of
        // 0 to 127, a reported 200 is written as 127, and the next report of 127 matches and is
        // not written.
        const int inRange = clampToRange(value);
        if (inRange != value)
            qCWarning(lcLabelDisplay) << "value" << value << "for" << block << parameter << channel
                                      << "kept at" << inRange;
        value = inRange;
        if (write) {
            // Recorded before the write, so that a report handled later already finds the new
            // value here.
            m_lastWritten = value;
            memAPI->MAPI_setIndParam(block, parameter, channel, value, memAPI->MAPI_dirtyAllFlags(nullptr),
                                     IMemAPI::EPostAction_Default);
        }
    }

    QString text;
    QPixmap pixmap;
    // An index base of 1 asks for the string of part 4 when the label is bound to channel 3.
    memAPI->MAPI_getDisplayStringForValue(static_cast<short>(channel + m_indexBase), m_tableId, &text, &pixmap,
                                          value, 0, block, parameter);
    m_inProcess = false;
    setText(text);
}

// ---- Text ------------------------------------------------------------------

void CLabelDisplay_tollan::setText(const QString& text) {
    // While an alternative display is on, every new text goes to its slot, and the normal text
    // stays as it was until the hold ends.
    QString& slot = m_altDisplayCount > 0 ? m_altText : m_normalText;
    // Both slots start out null, which compares equal to an empty string, so the flag lets the
    // very first call through even with empty text.
    if (m_textSetOnce && slot == text)
        return;
    m_textSetOnce = true;
    slot = text;
    QLabel::setText(slot);
    m_displayText = slot;
    updateErasePixmap();
    update();
}

void CLabelDisplay_tollan::setTextNoUnit(const QString& text) {
    // Drops the last two characters: "440Hz" becomes "440". The lower bound of 0 matters because
    // QString::left returns the whole string for a negative length.
    setText(text.left(std::max<qsizetype>(0, text.size() - 2)));
}

void CLabelDisplay_tollan::altDisplayBegin() {
    if (!NS_Utilities_tollan::mainThreadRunning())
        return;
    ++m_altDisplayCount;
    setText(m_altText);
}

void CLabelDisplay_tollan::altDisplayEnd() {
    if (!NS_Utilities_tollan::mainThreadRunning() || m_altDisplayCount <= 0)
        return;
    // The count falls when the timer fires, not here, so a new altDisplayBegin during the hold
    // keeps the alternative display on. Begin, end, begin gives a count of 2, and the timer lowers
    // it to 1.
    QTimer::singleShot(kAltDisplayHoldMs, this, &CLabelDisplay_tollan::handle_altDisplayEnd);
}

void CLabelDisplay_tollan::handle_altDisplayEnd() {
    // Two ends for one begin can both start a timer; the second one finds the count at 0 here and
    // does nothing.
    if (m_altDisplayCount <= 0)
        return;
    --m_altDisplayCount;
    QString& slot = m_altDisplayCount > 0 ? m_altText : m_normalText;
    // setText skips a text equal to its slot. The stored text is therefore copied and the slot
    // emptied first, so that the same text counts as new and replaces the one on show.
    const QString text = slot;
    slot = QString();
    setText(text);
}

// ---- Number entry ----------------------------------------------------------

void CLabelDisplay_tollan::mouseDoubleClickEvent(QMouseEvent*) {
    if (!m_editable)
        return;
    // The box is made once and kept as a child, so it takes the label's colours as they are at the
    // first double click.
    if (!m_numberBox) {
        m_numberBox = new NS_Utilities_tollan::CNumEdit(this, "numberBox");
        connect(m_numberBox, &NS_Utilities_tollan::CNumEdit::numberProposed, this,
                &CLabelDisplay_tollan::acceptNum);
        connect(m_numberBox, &NS_Utilities_tollan::CNumEdit::aborted, this, &CLabelDisplay_tollan::abortNum);
        if (m_backgroundColor.isValid())
            m_numberBox->setBackgroundColor(m_backgroundColor);
        if (m_foregroundColor.isValid())
            m_numberBox->setForegroundColor(m_foregroundColor);
    }
    m_editing = true;
    updateErasePixmap();
    // Only a null format falls back to the default; an empty one that was set is used as it is.
    // The byte array must outlive the doEdit call that reads its data.
    const QByteArray format = m_editFormat.isNull() ? QByteArray(kDefaultEditFormat) : m_editFormat.toLocal8Bit();
    m_numberBox->doEdit(QLabel::text(), format.constData());
}

void CLabelDisplay_tollan::acceptNum(double val) {
    setFocus(Qt::OtherFocusReason);
    m_editing = false;
    updateErasePixmap();
    update();
    // Editing has already ended by this point, so a rejected number still brings the label's own
    // content back.
    if (!std::isfinite(val)) {
        qCWarning(lcLabelDisplay) << "entered number is not finite; ignored";
        return;
    }
    // A bound label proposes only numbers its parameter can hold.
    if (memAPI && memAPIReady()) {
        const int low = memAPI->MAPI_getIndParamMin(block, parameter, channel, nullptr);
        const int high = memAPI->MAPI_getIndParamMax(block, parameter, channel, nullptr);
        if (low <= high) {
            const double kept = std::clamp(val, static_cast<double>(low), static_cast<double>(high));
            if (kept != val)
                qCWarning(lcLabelDisplay) << "entered" << val << "outside" << low << "to" << high << "; kept at"
                                          << kept;
            val = kept;
        }
    }
    emit valueChanged(val);
}

void CLabelDisplay_tollan::abortNum() {
    m_editing = false;
    updateErasePixmap();
    update();
}

// ---- Painting ----------------------------------------------------------------

void CLabelDisplay_tollan::repaintScreenPrimitive(QPainter& painter) {
    // The number box stands in for the content while it is open; acceptNum and abortNum mark the
    // picture for drawing again.
    if (m_editing)
        return;
    const int w = width();
    const int h = height();
    // A single image has no disabled row, so a disabled label then falls through to the pixmap or
    // the colour. With three rows, row 0 is drawn when enabled and row 2 when disabled.
    if (!m_combinedImage.isNull() && (m_nSubImages > 1 || isEnabled())) {
        const int row = isEnabled() ? 0 : m_nSubImages - 1;
        NS_Utilities_tollan::drawPartialPixmap(painter, QPoint(0, row), m_combinedImage,
                                               QSize(1, std::max(m_nSubImages, 1)), nullptr);
    } else if (!m_bgPixmap.isNull()) {
        painter.drawPixmap(QRect(0, 0, w, h), m_bgPixmap);
    } else if (m_backgroundColor.isValid()) {
        painter.fillRect(QRect(0, 0, w, h), QBrush(isEnabled() ? m_backgroundColor : kDisabledBackground));
    }
    painter.setPen(m_foregroundColor);

    const Qt::Alignment align = alignment();
    if (m_lineSpace != 0) {
        static const QRegularExpression separators(QStringLiteral("[{\\r\\n}\\r\\n]"));
        const QStringList parts = m_displayText.split(separators, Qt::KeepEmptyParts);
        int top = 0;
        for (const QString& part : parts) {
            QRect used;
            // Each part gets a rectangle of full widget height shifted down by top, so the
            // alignment acts alike on all parts. With 12 pixels used and a line space of 3, the
            // next part starts 15 lower.
            painter.drawText(QRect(0, top, w, h), static_cast<int>(align), part, &used);
            top += used.height() + m_lineSpace;
        }
        return;
    }
    QString text = m_displayText;
    if (m_trim)
        text = NS_Utilities_tollan::trimText(this, font(), text, w, m_trimLabel, Qt::AlignRight);
    painter.drawText(QRect(0, 0, w, h), static_cast<int>(align), text);
}

void CLabelDisplay_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

void CLabelDisplay_tollan::polish() {
    updateErasePixmap();
}

void CLabelDisplay_tollan::setFont(const QFont& font) {
    QWidget::setFont(font);
    updateErasePixmap();
    update();
}

// ---- Events --------------------------------------------------------------------

bool CLabelDisplay_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<QLabel>(*this, event);
}

void CLabelDisplay_tollan::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit clicked();
    // QWidget's handler is called instead of QLabel's; it ignores the press, which lets the parent
    // widget see it too.
    QWidget::mousePressEvent(event);
}

void CLabelDisplay_tollan::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    showInformation();
}

void CLabelDisplay_tollan::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hideInformation();
}

void CLabelDisplay_tollan::changeEvent(QEvent* event) {
    // The enabled state selects the image row and the fill colour, so the stored picture no longer
    // fits.
    if (event->type() == QEvent::EnabledChange)
        updateErasePixmap();
    QLabel::changeEvent(event);
}
