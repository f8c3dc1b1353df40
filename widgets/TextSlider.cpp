/*
 * Shows an int value as one painted line of text and turns drags, wheel turns, keys and typed
 * entries into setValue calls on the slider base. A changed value emits valueChanged, and
 * updateValue answers it: it writes to the bound parameter unless silenced, reads the result back,
 * then builds and repaints the text. In the other direction, process reloads range and value from
 * the model under a silence helper so that a reload is not written back. Number and text entry
 * search or invert the same texts that stringForValue displays. The m_editing flag keeps painting,
 * wheel and keys out of the way while a box is open.
 */
#include "widgets/TextSlider.h"

#include "framework/memapi/ObserverDelivery.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/utilities/EditBoxes.h"
#include "framework/utilities/Utilities.h"
#include "widgets/BoundWidgetSupport.h"
#include "widgets/ErasePixmap.h"
#include "widgets/WidgetConstants.h"

#include <QCursor>
#include <QDataStream>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

Q_LOGGING_CATEGORY(lcTextSlider, "tollan.widgets.textslider")

const char kTextSliderPlainFormat[] = "%.0f";
const char kTextSliderEntryFormat[] = "%.1f";

// True when format holds exactly one floating-point conversion (flags, a
// width and a precision of at most two digits each) and no other '%', so
// that formatting one double with it is well defined. Formats come from
// forms and translation files.
bool textSliderSingleDoubleFormat(const QByteArray& format) {
    // Accepts "%5.1f dB" and "%lf"; rejects "%d", "%*f", "%100f" (third width digit) and "100%%
    // %f" (more than one '%'). The scan needs no length check, because QByteArray data ends in a
    // zero byte that is neither flag, digit nor conversion letter.
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto isFlag = [](char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; };
    auto isConversion = [](char c) {
        return c == 'e' || c == 'E' || c == 'f' || c == 'F' || c == 'g' || c == 'G' || c == 'a' || c == 'A';
    };
    // Exactly one '%' also guarantees that indexOf below finds it.
    if (format.count('%') != 1) return false;
    const char* p = format.constData() + format.indexOf('%') + 1;
    while (isFlag(*p))
        ++p;
    // The test sits inside the loop, so it fires only when a third digit is met; two digits leave
    // the loop normally.
    for (int digits = 0; isDigit(*p); ++digits, ++p)
        if (digits == 2) return false;
    if (*p == '.') {
        ++p;
        for (int digits = 0; isDigit(*p); ++digits, ++p)
            if (digits == 2) return false;
    }
    // "%lf" means the same as "%f" for a double. A capital L would call for a long double argument
    // and falls through to rejection.
    if (*p == 'l') ++p;
    return isConversion(*p);
}

// The format to use for formatLabel: itself when it is one floating
// conversion, else the fallback (a null label quietly, anything else logged).
QByteArray textSliderFormat(const QString& formatLabel, const char* fallback) {
    if (formatLabel.isNull()) return QByteArray(fallback);
    const QByteArray format = formatLabel.toLocal8Bit();
    if (textSliderSingleDoubleFormat(format)) return format;
    qCWarning(lcTextSlider) << "format" << formatLabel << "is not one floating-point conversion; using"
                            << fallback;
    return QByteArray(fallback);
}

// Step of the value per pixel of vertical drag, by the size of the range.
double textSliderDragStep(qint64 range, bool shift) {
    // The three small steps make ranges of 8, 16 and 32 each take 64 pixels from end to end. They
    // are exact binary fractions, so adding them up pixel by pixel collects no rounding error.
    // Shift matters only from a range of 1000 up, where it slows the drag from 10 to 1 per pixel.
    if (range < 9) return 0.125;
    if (range < 17) return 0.25;
    if (range < 33) return 0.5;
    if (range < 1000) return 1.0;
    return shift ? 1.0 : 10.0;
}

void textSliderMovePointer(const QPoint& global) {
    // A pointer already in place is left alone, so no needless move is requested.
    if (QCursor::pos() != global) QCursor::setPos(global);
}

} // namespace

CTextSlider_tollan::CTextSlider_tollan(QWidget* parent, const char*, Qt::WindowFlags flags)
    : QAbstractSlider(parent), m_linked(this) {
    if (flags != Qt::WindowFlags()) setWindowFlags(flags);
    // Focus comes by click only, not by Tab or by turning the wheel over the text.
    setFocusPolicy(Qt::ClickFocus);
    // The one link between value and model: drags, wheel, keys and typed entries reach the
    // parameter only because setValue emits this signal.
    connect(this, &QAbstractSlider::valueChanged, this, &CTextSlider_tollan::updateValue);
}

CTextSlider_tollan::~CTextSlider_tollan() {
    NS_Widgets_tollan::leaveObserver(*this);
}

// A null label means there is no match text, while an empty one makes stringForValue show nothing
// at matchValue. QString compares the two as equal, hence the separate isNull test.
void CTextSlider_tollan::setMatchLabel(const QString& label) {
    // A null and an empty label differ here: only the text is compared.
    if (label != m_matchLabel || label.isNull() != m_matchLabel.isNull()) m_matchLabel = label;
}

// ---- Binding ----------------------------------------------------------------------

void CTextSlider_tollan::connectMemAPI() {
    NS_Widgets_tollan::registerSilenced(*this);
}

// Loads range and value from the model first, lets the operation replace the value, then passes
// the result through valueChanged so that updateValue does the writing and the text.
void CTextSlider_tollan::process(const Q_UINT8* rawData, int operation, Q_UINT32 /*extra*/) {
    if (!memAPIReady() || !memAPI) return;
    // Off the main thread no widget state may be touched, so the call is handed on as an observer
    // event and ends here.
    if (!NS_Utilities_tollan::mainThreadRunning()) {
        MAPI_postObserverEvent(memAPI, this);
        return;
    }
    int value = 0;
    {
        // setRange can clamp the old value and emit valueChanged. Without the silence, updateValue
        // would write that clamped leftover into the model before the real value is read.
        TMemSilentHelper silence(silenceCounter, kMemProxyNotify);
        setRange(memAPI->MAPI_getIndParamMin(block, parameter, channel, nullptr),
                 memAPI->MAPI_getIndParamMax(block, parameter, channel, nullptr));
        value = memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr);
    }
    switch (operation) {
    case kMemProxyNotify:
        // A box opened on the earlier value would be stale after a notification, so it is closed
        // without taking its input.
        if (m_editing) abortEditing();
        break;
    case kMemProxyReset:
        value = memAPI->MAPI_getIndParamDefault(block, parameter, channel, false, nullptr);
        break;
    case kMemProxyPaste:
        if (QDataStream* stream = NS_Widgets_tollan::processStream(rawData)) {
            // A record that cannot be read, or that belongs to a parameter not reported as
            // identical, leaves value as loaded from the model. Only the low byte of the answer
            // counts.
            TParamInfoReader record(nullptr);
            if (!record.read(*stream))
                qCWarning(lcTextSlider)
                    << "paste into" << block << parameter << channel << ": no usable record";
            else if ((memAPI->MAPI_identicalElements(block, parameter, record.parameter, nullptr) & 0xFF) !=
                     0)
                value = record.value;
        }
        break;
    case kMemProxyCopy:
        if (QDataStream* stream = NS_Widgets_tollan::processStream(rawData)) {
            // The slider's own record goes out before those of the linked parameters; the paste
            // branch above reads a single record.
            TParamInfoWriter(*this, value, stream, -1);
            m_linked.copyRecords(*stream);
        }
        break;
    default:
        break;
    }

    // Only reset and paste write what they show; a reload, a copy or a kind
    // this widget does not take only refreshes the text.
    const bool writes = operation == kMemProxyReset || operation == kMemProxyPaste;
    TMemSilentHelper silence(silenceCounter, writes ? operation : kMemProxyNotify);
    // setValue emits nothing for an unchanged value, so the signal is sent by hand. Otherwise the
    // text would not be rebuilt, and a reset or paste that matches the slider but not the model
    // would not be written.
    if (value == this->value())
        emit valueChanged(value);
    else
        setValue(value);
}

// Runs on each valueChanged. The silence counter separates user changes, which are written, from
// reloads, which only refresh the text.
void CTextSlider_tollan::updateValue() {
    int shown = value();
    if (memAPI && silenceCounter == 0 && connected && memAPIReady()) {
        memAPI->MAPI_setIndParam(block, parameter, channel, shown, memAPI->MAPI_dirtyAllFlags(nullptr),
                                 IMemAPI::EPostAction_Default);
        // The text is built from what the model holds after the write, not from what was asked
        // for.
        shown = memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr);
        if (shown != value()) {
            // The model clipped or corrected the value: follow it without
            // writing again.
            TMemSilentHelper silence(silenceCounter, kMemProxyNotify);
            // This re-enters updateValue one level deep. The raised silence counter skips the
            // write there, which ends the recursion.
            setValue(shown);
        }
    }
    m_displayText = stringForValue(shown);
    refresh();
}

// The cached picture must be marked dirty as well; update() alone asks for a repaint but does not
// invalidate it.
void CTextSlider_tollan::refresh() {
    updateErasePixmap();
    update();
}

// ---- Texts ----------------------------------------------------------------------------

const QRegularExpression* CTextSlider_tollan::compiled(CompiledPattern& cache, const QString& text,
                                                       const char* role) const {
    // The entry searches build a text for value after value, so recompiling on each call would be
    // costly. A failed compile is cached too, which keeps the warning to one per changed text or
    // case setting. Null and empty texts count as different.
    if (!cache.compiled || cache.text != text || cache.text.isNull() != text.isNull() ||
        cache.sensitivity != m_caseSensitivity) {
        cache.text = text;
        cache.sensitivity = m_caseSensitivity;
        cache.compiled = true;
        cache.expression = QRegularExpression(text, m_caseSensitivity == Qt::CaseInsensitive
                                                        ? QRegularExpression::CaseInsensitiveOption
                                                        : QRegularExpression::NoPatternOption);
        if (!cache.expression.isValid())
            qCWarning(lcTextSlider) << role << "expression" << text
                                    << "is invalid:" << cache.expression.errorString() << "; not applied";
    }
    // The pointer refers into the caller's cache entry, whose expression is replaced when the
    // pattern text or case setting changes.
    return cache.expression.isValid() ? &cache.expression : nullptr;
}

// The sources are tried in a fixed order: lookup function, match label, the model's display
// string, then the format. formatLabel therefore has no effect on the shown text while the slider
// is bound.
QString CTextSlider_tollan::stringForValue(int value) const {
    QString text;
    if (m_lookup) {
        m_lookup(text, value);
    } else if (!m_matchLabel.isNull() && value == m_matchValue) {
        text = m_matchLabel;
    } else if (bound()) {
        const auto part = static_cast<short>(channel + channelBase);
        memAPI->MAPI_getDisplayStringForValue(part, m_tableId, &text, nullptr, value, 0, block, parameter);
    } else {
        text = QString::asprintf(textSliderFormat(m_formatLabel, kTextSliderPlainFormat).constData(),
                                 static_cast<double>(value));
    }
    // The rewrite applies whatever the source was, so editValue and acceptStr also see the
    // rewritten text.
    if (!m_replaceBefore.isEmpty()) {
        if (const QRegularExpression* pattern = compiled(m_replacePattern, m_replaceBefore, "replaceBefore"))
            text.replace(*pattern, m_replaceAfter);
    }
    return text;
}

// Keeps only digits, '-' and '.', then parses what is left: "-12.5 dB" gives -12.5, and with
// convertK "1.5k" gives 1500. Text without a parsable number, or with a stray '-' as in "1-2",
// gives 0.
double CTextSlider_tollan::editValue(int value) const {
    static const QRegularExpression notNumber(QStringLiteral("[^\\-0-9.]"));
    static const QRegularExpression thousands(QStringLiteral("^ *[\\-0-9.]+[Kk]"));
    const QString text = stringForValue(value);
    QString digits = text;
    digits.remove(notNumber);
    bool isNumber = false;
    double number = digits.toDouble(&isNumber);
    if (!isNumber) number = 0.0;
    // The match runs on the full text, because the K has already been stripped from digits. It
    // must directly follow the leading number.
    if (m_convertK && thousands.match(text).hasMatch()) number *= 1000.0;
    return number;
}

// Applied to the typed text and to each candidate alike. With an evaluateRemove of " *Hz", for
// example, typing "440" finds the value shown as "440 Hz".
QString CTextSlider_tollan::comparable(const QString& text) const {
    QString result = text;
    if (!m_evaluateRemove.isEmpty()) {
        if (const QRegularExpression* pattern = compiled(m_removePattern, m_evaluateRemove, "evaluateRemove"))
            result.remove(*pattern);
    }
    if (m_caseSensitivity == Qt::CaseInsensitive) result = result.toUpper();
    return result;
}

// ---- Entry box ------------------------------------------------------------------------------

void CTextSlider_tollan::acceptEditing() {
    // Only asks the box to finish. The entry itself closes in acceptNum or acceptStr, once the box
    // reports its input.
    if (!m_editing) return;
    if (m_editType == editNumber && m_numberBox)
        m_numberBox->acceptInput();
    else if (m_editType == editString && m_stringBox)
        m_stringBox->acceptInput();
}

void CTextSlider_tollan::abortEditing() {
    if (!m_editing) return;
    if (m_editType == editNumber && m_numberBox)
        m_numberBox->abortInput();
    else if (m_editType == editString && m_stringBox)
        m_stringBox->abortInput();
    // A box that could not report its end still closes the entry.
    if (m_editing) abortEdit();
}

void CTextSlider_tollan::openNumberBox() {
    // The box is made once and reused. The connections belong in this branch, since repeating them
    // on each opening would run the slots several times per entry.
    if (!m_numberBox) {
        m_numberBox = new NS_Utilities_tollan::CNumEdit(this, "numberBox");
        connect(m_numberBox, &NS_Utilities_tollan::CNumEdit::numberProposed, this,
                &CTextSlider_tollan::acceptNum);
        connect(m_numberBox, &NS_Utilities_tollan::CNumEdit::aborted, this, &CTextSlider_tollan::abortEdit);
    }
    if (m_foregroundColor.isValid()) m_numberBox->setForegroundColor(m_foregroundColor);
    if (m_backgroundColor.isValid()) m_numberBox->setBackgroundColor(m_backgroundColor);
    // With useTableId the number is read out of the displayed text; otherwise it is (value +
    // offset) / divisor, so value 25 with offset 5 and divisor 10 starts as 3. A divisor below 1
    // counts as 1, which rules out division by zero.
    const double number =
        m_useTableId ? editValue(value())
                     : static_cast<double>((static_cast<float>(value()) + static_cast<float>(m_rangeOffset)) /
                                           static_cast<float>(std::max(m_rangeDiv, 1)));
    // The starting text and the box's format: formatLabel for both when it
    // is usable, else whole numbers shown and one decimal taken.
    QByteArray shownFormat(kTextSliderPlainFormat);
    QByteArray boxFormat(kTextSliderEntryFormat);
    if (!m_formatLabel.isNull()) {
        const QByteArray format = textSliderFormat(m_formatLabel, kTextSliderPlainFormat);
        // textSliderFormat returns the label unchanged only when it is usable, so equality here
        // tells acceptance from fallback.
        if (format == m_formatLabel.toLocal8Bit()) shownFormat = boxFormat = format;
    }
    // Set before doEdit, because the accept slots ignore a report that arrives while the flag is
    // false.
    m_editing = true;
    updateErasePixmap();
    m_numberBox->doEdit(QString::asprintf(shownFormat.constData(), number), boxFormat.constData());
}

void CTextSlider_tollan::openStringBox() {
    if (!m_stringBox) {
        m_stringBox = new NS_Utilities_tollan::CStrEdit(this, "stringBox");
        connect(m_stringBox, &NS_Utilities_tollan::CStrEdit::stringProposed, this,
                &CTextSlider_tollan::acceptStr);
        connect(m_stringBox, &NS_Utilities_tollan::CStrEdit::aborted, this, &CTextSlider_tollan::abortEdit);
    }
    if (m_foregroundColor.isValid()) m_stringBox->setForegroundColor(m_foregroundColor);
    if (m_backgroundColor.isValid()) m_stringBox->setBackgroundColor(m_backgroundColor);
    QRegularExpression rule;
    // Without a rule, or with an invalid one, the box receives a default-constructed expression.
    if (!m_editStrRule.isNull()) {
        if (const QRegularExpression* pattern = compiled(m_rulePattern, m_editStrRule, "editStrRule"))
            rule = *pattern;
    }
    m_editing = true;
    updateErasePixmap();
    m_stringBox->doEdit(stringForValue(value()), rule);
}

// Common end of both entry kinds. The undo step has to be saved before setValue, which overwrites
// the model's old value through updateValue. Entering the current value again saves none.
void CTextSlider_tollan::applyEntered(qint64 entered) {
    setFocus(Qt::OtherFocusReason);
    const int target = static_cast<int>(std::clamp<qint64>(entered, minimum(), maximum()));
    if (bound() && isUndoEnable() && target != value()) memAPI->MAPI_save4undo(this);
    setValue(target);
}

void CTextSlider_tollan::acceptNum(double number) {
    if (!m_editing) return;
    // NaN fails every comparison: the search below would run on to the maximum, and the int
    // conversion would be undefined.
    if (std::isnan(number)) {
        qCWarning(lcTextSlider) << "entered number is not a number; the value stays";
        abortEdit();
        return;
    }
    qint64 entered = 0;
    if (m_useTableId) {
        // The first local minimum of the distance to the typed number; the
        // displayed numbers are taken to grow with the value.
        const qint64 low = minimum();
        const qint64 high = maximum();
        // The maximum is the answer if the distance never grows. With values 0 to 3 shown as 0,
        // 10, 20, 30 and 14 typed, the distances run 14, 4, 6, so the search stops at 2 and takes
        // 1. A tie, such as 15, goes on to the higher value because only a strictly larger
        // distance stops it.
        entered = high;
        double previous = std::fabs(editValue(static_cast<int>(low)) - number);
        // The 64-bit counter lets the loop end even when the maximum is the largest int.
        for (qint64 v = low + 1; v <= high; ++v) {
            const double distance = std::fabs(editValue(static_cast<int>(v)) - number);
            if (distance > previous) {
                entered = v - 1;
                break;
            }
            previous = distance;
        }
    } else {
        // Typed numbers can be anything: kept inside the int range before
        // the conversion, so it is defined.
        const double scaled = static_cast<double>(std::max(m_rangeDiv, 1)) * number - m_rangeOffset;
        const double kept = std::clamp(scaled, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max()));
        if (kept != scaled)
            qCWarning(lcTextSlider) << "entered" << number << "outside the int range; kept at" << kept;
        entered = static_cast<int>(kept);
    }
    applyEntered(entered);
    m_editing = false;
    refresh();
}

void CTextSlider_tollan::acceptStr(const QString& text) {
    if (!m_editing) return;
    const QString typed = comparable(text);
    // The first value whose text matches wins when several share one. If none matches, the entry
    // closes and the value stays.
    for (qint64 v = minimum(); v <= maximum(); ++v) {
        if (comparable(stringForValue(static_cast<int>(v))) == typed) {
            applyEntered(v);
            break;
        }
    }
    m_editing = false;
    refresh();
}

void CTextSlider_tollan::abortEdit() {
    m_editing = false;
    refresh();
}

// ---- Dragging ---------------------------------------------------------------------------------

void CTextSlider_tollan::parkPointer() {
    // Returning to the centre after each move lets a drag go on past the edge of the screen. The
    // position is read back rather than assumed, so the next difference is right even if the
    // pointer did not land there.
    textSliderMovePointer(mapToGlobal(rect().center()));
    m_lastPointer = mapFromGlobal(QCursor::pos());
}

void CTextSlider_tollan::beginDrag(const QPoint& point) {
    m_valueAtPress = value();
    m_accumulated = 0.0;
    setCursor(Qt::BlankCursor);
    m_cursorHidden = true;
    // Must be taken before parkPointer moves the pointer; the release handler returns it to this
    // spot. Global coordinates are what QCursor expects.
    m_pressPosition = mapToGlobal(point);
    parkPointer();
    m_dragging = true;
}

void CTextSlider_tollan::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) beginDrag(event->position().toPoint());
}

void CTextSlider_tollan::mouseMoveEvent(QMouseEvent* event) {
    if (!event->buttons().testFlag(Qt::LeftButton)) return;
    // Qt delivers the second press of a double click as a double-click event, so beginDrag has not
    // run for it. The first move then only starts the drag and changes nothing.
    if (!m_dragging) {
        beginDrag(event->position().toPoint());
        return;
    }
    // In 64 bits the difference of two extreme int limits cannot overflow.
    const qint64 low = minimum();
    const qint64 high = maximum();
    const double step = textSliderDragStep(high - low, event->modifiers().testFlag(Qt::ShiftModifier));
    // Widget y grows downwards, so moving up raises the value. At a step of 0.125, eight pixels
    // make one unit; the fractions are kept between events.
    m_accumulated += step * (m_lastPointer.y() - event->position().toPoint().y());
    // The collected change is clamped, not the pointer: moving back past an
    // end acts at once.
    if (m_valueAtPress + m_accumulated < low) m_accumulated = static_cast<double>(low - m_valueAtPress);
    // From 120 with a maximum of 127, a collected 50 is cut to 7, so at a step of 1 the next pixel
    // down already gives 126.
    if (m_valueAtPress + m_accumulated > high) m_accumulated = static_cast<double>(high - m_valueAtPress);
    // Truncating the change, not the sum, makes both directions need a full unit: from 4, a change
    // of -0.875 stays at 4, where truncating 3.125 would give 3.
    setValue(static_cast<int>(m_valueAtPress + std::trunc(m_accumulated)));
    parkPointer();
}

void CTextSlider_tollan::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_dragging = false;
    // The pointer goes back only if a drag hid it; a left release without a drag leaves it alone.
    if (m_cursorHidden) {
        textSliderMovePointer(m_pressPosition);
        unsetCursor();
        m_cursorHidden = false;
    }
}

void CTextSlider_tollan::mouseDoubleClickEvent(QMouseEvent*) {
    if (!m_editable) return;
    if (m_editType == editString)
        openStringBox();
    else
        openNumberBox();
}

// ---- Wheel and keys -----------------------------------------------------------------------------

void CTextSlider_tollan::wheelEvent(QWheelEvent* event) {
    if (m_editing) {
        // Ignoring the event lets the parent widget handle the wheel.
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint() + NS_Widgets_tollan::kPositionCorrection;
    if (!rect().contains(pos)) {
        event->ignore();
        return;
    }
    const QPoint angle = event->angleDelta();
    // Falls back to the horizontal angle when there is no vertical one.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // The integer division drops partial notches, so a delta smaller than kWheelNotch leaves the
    // value alone. The sum is formed in 64 bits and clamped before it is narrowed to int.
    const qint64 target = static_cast<qint64>(value()) +
                          qint64(delta / NS_Widgets_tollan::kWheelNotch) * NS_Widgets_tollan::wheelStep(singleStep());
    setValue(static_cast<int>(std::clamp<qint64>(target, minimum(), maximum())));
    if (QWidget* page = NS_Widgets_tollan::nearestEditorPage(this)) page->setFocus(Qt::OtherFocusReason);
    event->accept();
}

void CTextSlider_tollan::keyPressEvent(QKeyEvent* event) {
    // The event stays accepted, so a key pressed during an entry neither moves the value behind
    // the box nor travels on to the parent.
    if (m_editing) return;
    QAbstractSlider::keyPressEvent(event);
}

void CTextSlider_tollan::keyReleaseEvent(QKeyEvent* event) {
    if (m_editing) return;
    QWidget::keyReleaseEvent(event);
}

void CTextSlider_tollan::focusInEvent(QFocusEvent* event) {
    QAbstractSlider::focusInEvent(event);
    // The focus rectangle is part of the painted picture, so gaining or losing focus needs a new
    // one.
    refresh();
}

void CTextSlider_tollan::focusOutEvent(QFocusEvent* event) {
    QAbstractSlider::focusOutEvent(event);
    // The cursor becomes visible again, but m_cursorHidden stays set, so a later left release
    // still returns the pointer to the press point.
    if (m_cursorHidden) unsetCursor();
    refresh();
}

void CTextSlider_tollan::enterEvent(QEnterEvent* event) {
    QAbstractSlider::enterEvent(event);
    showInformation();
}

void CTextSlider_tollan::leaveEvent(QEvent* event) {
    QAbstractSlider::leaveEvent(event);
    hideInformation();
}

// ---- Painting ------------------------------------------------------------------------------------

void CTextSlider_tollan::repaintScreenPrimitive(QPainter& painter) {
    // The entry box takes the place of the text while it is open.
    if (m_editing) return;
    const int w = width();
    const int h = height();
    if (m_backgroundColor.isValid()) painter.fillRect(QRect(0, 0, w, h), m_backgroundColor);
    if (!m_backgroundPixmap.isNull()) painter.drawPixmap(0, 0, m_backgroundPixmap);
    if (m_foregroundColor.isValid()) painter.setPen(m_foregroundColor);
    // Uses the text stored by updateValue or polish. The property setters only store, so a new
    // format or pattern shows after the next of those calls. Trimming changes this copy, and
    // displayText() keeps the full text.
    QString text = m_displayText;
    if (m_trim) text = NS_Utilities_tollan::trimText(this, font(), text, w, m_trimLabel, Qt::AlignRight);
    painter.drawText(QRect(0, 0, w, h), static_cast<int>(m_alignment), text);
    if (hasFocus() && m_enableFocusRect) {
        painter.setPen(m_foregroundColor);
        painter.setBrush(QBrush(m_foregroundColor, Qt::SolidPattern));
        painter.drawRect(QRect(0, 0, w - 1, h - 1));
    }
}

void CTextSlider_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

void CTextSlider_tollan::polish() {
    // updateValue runs only on valueChanged, so the text for the starting value is built here,
    // without writing to the model.
    m_displayText = stringForValue(value());
    updateErasePixmap();
}

bool CTextSlider_tollan::event(QEvent* event) {
    // paintEvent draws nothing, so events go through TErasePicture, with QAbstractSlider named as
    // the base class.
    return NS_Widgets_tollan::TErasePicture::event<QAbstractSlider>(*this, event);
}
