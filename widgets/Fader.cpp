/*
 * Runs a fader that shows a value as a moving thumb or as one frame of a picture strip and can be
 * bound to a parameter in a memory object. A change of the slider's value reaches valueChange,
 * which writes it to the parameter and announces its text. In the other direction process reads
 * the parameter and sets the slider under a silence helper on the counter that valueChange checks
 * before writing. Pixel positions and values are converted by the memory object when connected,
 * and linearly when it is not or its conversion fails.
 */
#include "widgets/Fader.h"

#include "framework/memapi/ObserverDelivery.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/utilities/Utilities.h"
#include "widgets/BoundWidgetSupport.h"
#include "widgets/ErasePixmap.h"
#include "widgets/WidgetConstants.h"

#include <QDataStream>
#include <QEnterEvent>
#include <QEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

Q_LOGGING_CATEGORY(lcFader, "tollan.widgets.fader")

constexpr int kFaderTextDelayMs = 50;
constexpr int kFaderRampTickMs = 30;

// Callers compute in 64 bits and clamp last, so sums and differences of extreme int values cannot
// overflow on the way.
int faderClampToInt(qint64 value) {
    return static_cast<int>(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

CFader_tollan::CFader_tollan(QWidget* parent, const char* name)
    : CSlider_tollan(0, 1023, 10, 0, Qt::Vertical, parent, nullptr) {
    Q_UNUSED(name);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    m_textTimer = new QTimer(this);
    m_textTimer->setSingleShot(true);
    connect(m_textTimer, &QTimer::timeout, this, &CFader_tollan::emit_textualValueChange);
}

CFader_tollan::~CFader_tollan() {
    NS_Widgets_tollan::leaveObserver(*this);
}

// ---- Settings --------------------------------------------------------------------------

void CFader_tollan::setPixmap(const QPixmap& pixmap) {
    m_pixmap = pixmap;
    updateErasePixmap();
    update();
}

void CFader_tollan::useDisabledImage(bool use) {
    if (use == m_disabledLook)
        return;
    m_disabledLook = use;
    updateErasePixmap();
    update();
}

void CFader_tollan::polish() {
    // Reached through the Polish event, so listeners get a first text without waiting for the
    // value to change.
    setErasePixmapDirty(true);
    emit_textualValueChange();
}

int CFader_tollan::getCenterValue() const {
    const qint64 sum = static_cast<qint64>(maxValue()) + minValue();
    // A half is rounded towards the larger value: 0 to 1023 gives 512, and -5 to 0 gives -2,
    // because division of a negative sum already truncates upwards. The sum is 64 bits wide so
    // that large bounds cannot overflow.
    if (sum > 0 && sum % 2 != 0)
        return static_cast<int>((sum + 1) / 2);
    return static_cast<int>(sum / 2);
}

// ---- Values and positions ----------------------------------------------------------------

int CFader_tollan::applyFlipedTransformation(int value, int low, int high) const {
    if (!m_flipValues)
        return value;
    // Mirrors a value by subtracting it from a constant that depends on the range. For 0 to 1023,
    // 100 becomes 923; for -12 to 12, 5 becomes -5; for -100 to 0, -30 becomes -70. Applying it
    // twice gives the value back unless the clamp took effect, so both conversion directions can
    // use it.
    if (high < 1)
        return faderClampToInt(-std::llabs(static_cast<qint64>(high) - low) - value);
    return faderClampToInt(static_cast<qint64>(low < 0 ? 0 : high) - value);
}

int CFader_tollan::positionFromValue(int value) const {
    const int space = available();
    // The memory object's curve applies to the unflipped value, so the flip is done on the
    // resulting position. valueFromPosition undoes this in reverse order, flipping the position
    // before it converts.
    if (isConnectedToMemory()) {
        int position = space;
        if (memAPI->MAPI_faderConvertNonLinearToLinear(position, block, channel, value) == S_OK)
            return applyFlipedTransformation(position, 0, space);
    }
    const int position =
        CRangeControl_tollan::positionFromValue(applyFlipedTransformation(value, minValue(), maxValue()), space);
    if (orientation() == Qt::Horizontal && layoutDirection() == Qt::RightToLeft)
        return space - position;
    return position;
}

int CFader_tollan::valueFromPosition(int position) const {
    const int space = available();
    // The middle pixel yields the exact centre value, whatever the conversion would give for it.
    // With 201 pixels of travel that is position 100.
    if (m_stopCenterAbsolutely && position == space / 2)
        return getCenterValue();
    if (isConnectedToMemory()) {
        int value = space;
        if (memAPI->MAPI_faderConvertLinearToNonLinear(value, block, channel,
                                                       applyFlipedTransformation(position, 0, space)) == S_OK)
            return value;
    }
    int value = CRangeControl_tollan::valueFromPosition(position, space);
    // Undoes the right-to-left mirroring on the value instead of the position: in a range of 0 to
    // 1023, 100 becomes 923. It comes before the flip because positionFromValue flips first and
    // mirrors last.
    if (orientation() == Qt::Horizontal && layoutDirection() == Qt::RightToLeft)
        value = faderClampToInt(static_cast<qint64>(maxValue()) + minValue() - value);
    return applyFlipedTransformation(value, minValue(), maxValue());
}

// ---- Geometry -------------------------------------------------------------------------------

QSize CFader_tollan::thumbShape() const {
    if (!m_thumbImage.isNull() && !m_thumbImage.size().isEmpty()) {
        // No frames: the whole image stands for the shape (nothing is drawn).
        const int frames = m_nSubImages > 0 ? m_nSubImages : 1;
        // The frames are stacked vertically, so an image of 20 by 90 with three frames gives a
        // thumb of 20 by 30.
        return QSize(m_thumbImage.width(), m_thumbImage.height() / frames);
    }
    return QSize();
}

QRect CFader_tollan::sliderRect() const {
    // The thumb's shape comes from the first source that has a size: the thumb image, then the
    // knob rectangle, then the base class. The first two are moved to thumbPosition() along the
    // travel and to the drawing area's edge across it.
    QRect shape;
    const QSize thumb = thumbShape();
    if (thumb.isValid() && !thumb.isEmpty())
        shape = QRect(QPoint(0, 0), thumb);
    else if (m_knobSlider.width() > 0 && m_knobSlider.height() > 0)
        shape = m_knobSlider;
    else
        return CSlider_tollan::sliderRect();
    const QRect drawing = widgetRect();
    if (orientation() == Qt::Horizontal)
        return shape.translated(thumbPosition(), drawing.top());
    return shape.translated(drawing.left(), thumbPosition());
}

int CFader_tollan::getSlideLength() const {
    const QRect thumb = sliderRect();
    return orientation() == Qt::Horizontal ? thumb.width() : thumb.height();
}

int CFader_tollan::getSlideThickness() const {
    const QRect thumb = sliderRect();
    return orientation() == Qt::Horizontal ? thumb.height() : thumb.width();
}

int CFader_tollan::available() const {
    // The slide range counts only when both its sides are nonzero; otherwise the whole widget is
    // the track. A track of 200 pixels with a thumb of 30 leaves 170 pixels of travel, and a thumb
    // longer than its track leaves 0, not a negative length.
    const bool useRange = slideRange().width() != 0 && slideRange().height() != 0;
    int extent = 0;
    if (orientation() == Qt::Horizontal)
        extent = useRange ? slideRange().width() : width();
    else
        extent = useRange ? slideRange().height() : height();
    return std::max(0, extent - getSlideLength());
}

QSize CFader_tollan::sizeHint() const {
    // Polishing first lets style settings take effect before the thumb is measured. The hint is
    // four thumb lengths along the travel.
    ensurePolished();
    QSize size = sliderRect().size();
    if (orientation() == Qt::Horizontal)
        size.setWidth(size.width() * 4);
    else
        size.setHeight(size.height() * 4);
    return size;
}

int CFader_tollan::getRealPosition() const {
    const bool horizontal = orientation() == Qt::Horizontal;
    if (m_thumbImage.isNull())
        return thumbPosition() + (horizontal ? m_knobSlider.width() : m_knobSlider.height()) / 2;
    return thumbPosition() + (horizontal ? m_thumbImage.width() : m_thumbImage.height()) / 2;
}

// ---- Drawing ------------------------------------------------------------------------------------

int CFader_tollan::stripFrame() const {
    const QRect drawing = widgetRect();
    if (m_stripPixmap.isNull() || drawing.width() <= 0 || drawing.height() <= 0)
        return -1;
    // Frames lie across the travel: one below the other for a horizontal fader, side by side for a
    // vertical one. A vertical strip 640 wide over a drawing area 20 wide holds 32 frames.
    const int frames = orientation() == Qt::Horizontal ? m_stripPixmap.height() / drawing.height()
                                                       : m_stripPixmap.width() / drawing.width();
    if (frames <= 0)
        return -1;
    // An empty range shows the first frame.
    if (maxValue() <= minValue())
        return 0;
    // Scales the value to a frame, rounding down. With 32 frames and a range of 0 to 1023, value
    // 512 gives 31 * 512 / 1023 = 15, and the last frame appears only at the maximum. The check
    // above also keeps the divisor from being zero.
    const qint64 index = (static_cast<qint64>(frames) - 1) * (static_cast<qint64>(value()) - minValue()) /
                         (static_cast<qint64>(maxValue()) - minValue());
    return static_cast<int>(std::clamp<qint64>(index, 0, frames - 1));
}

int CFader_tollan::thumbFrame() const {
    // -1 means that no thumb is drawn; a strip takes the thumb's place, as its frames show the
    // whole fader.
    if (!m_stripPixmap.isNull() || m_thumbImage.isNull() || m_nSubImages < 1)
        return -1;
    // The last frame is the disabled look. With a single frame both cases give frame 0.
    return (!isEnabled() || m_disabledLook) ? m_nSubImages - 1 : 0;
}

void CFader_tollan::repaintScreenPrimitive(QPainter& painter) {
    const QRect drawing = widgetRect();
    if (m_stripPixmap.isNull()) {
        if (m_thumbImage.isNull())
            return;
        if (!m_pixmap.isNull())
            painter.drawPixmap(0, 0, m_pixmap);
        const bool horizontal = orientation() == Qt::Horizontal;
        int along = thumbPosition();
        // A slide range that differs from the drawing area in length is centred in it: 160 pixels
        // of range in a drawing height of 200 shift the thumb by 20.
        if (slideRange().width() != 0 && slideRange().height() != 0)
            along = horizontal ? drawing.left() + thumbPosition() + (drawing.width() - slideRange().width()) / 2
                               : drawing.top() + thumbPosition() + (drawing.height() - slideRange().height()) / 2;
        const QPoint at = horizontal ? QPoint(along, entireSliderSize().top()) : QPoint(entireSliderSize().left(), along);
        const int frame = thumbFrame();
        if (frame >= 0)
            NS_Utilities_tollan::drawPartialPixmap(painter, QPoint(0, frame), m_thumbImage, QSize(1, m_nSubImages), &at);
        return;
    }
    const int frame = stripFrame();
    if (frame < 0)
        return;
    const QPoint source = orientation() == Qt::Horizontal ? QPoint(0, frame * drawing.height())
                                                          : QPoint(frame * drawing.width(), 0);
    painter.drawPixmap(drawing.topLeft(), m_stripPixmap, QRect(source, drawing.size()));
}

void CFader_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

bool CFader_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<CSlider_tollan>(*this, event);
}

void CFader_tollan::changeEvent(QEvent* event) {
    CSlider_tollan::changeEvent(event);
    // The disabled frame differs from the normal one.
    if (event->type() == QEvent::EnabledChange) {
        updateErasePixmap();
        update();
    }
}

// ---- Binding --------------------------------------------------------------------------------------

void CFader_tollan::connectMemAPI() {
    if (connected)
        NS_Widgets_tollan::registerSilenced(*this);
}

void CFader_tollan::process(const Q_UINT8* rawData, int operation, Q_UINT32 /*extra*/) {
    if (!memAPI || !connected)
        return;
    // Outside the main thread nothing of the widget is touched; an event is posted for this
    // observer instead. It carries neither the operation nor rawData.
    if (!NS_Utilities_tollan::mainThreadRunning()) {
        MAPI_postObserverEvent(memAPI, this);
        return;
    }
    if (!memAPIReady())
        return;
    setWidgetShowState(this);
    {
        // A new range may itself change the slider's value, so it is set under a helper of its
        // own, which ends before the parameter is read.
        TMemSilentHelper silence(silenceCounter, kMemProxyNotify);
        setRange(memAPI->MAPI_getIndParamMin(block, parameter, channel, nullptr),
                 memAPI->MAPI_getIndParamMax(block, parameter, channel, nullptr));
    }
    // The current parameter value is the starting point. Operations that find nothing better, such
    // as a paste without a usable record, set the slider to it.
    int value = memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr);
    switch (operation) {
    case kMemProxyReset:
        value = memAPI->MAPI_getIndParamDefault(block, parameter, channel, false, nullptr);
        break;
    case kMemProxyPaste:
        if (QDataStream* stream = NS_Widgets_tollan::processStream(rawData)) {
            TParamInfoReader record(nullptr);
            // The record is read before its channel is compared, so one that does not fit this
            // channel has still been taken from the stream.
            if (!record.read(*stream))
                qCWarning(lcFader) << "paste into" << block << parameter << channel << ": no usable record";
            else if ((memAPI->MAPI_identicalElements(block, channel, record.channel, nullptr) & 0xFF) != 0)
                value = record.value;
        }
        break;
    case kMemProxyCopy:
        if (QDataStream* stream = NS_Widgets_tollan::processStream(rawData))
            TParamInfoWriter(*this, value, stream, -1);
        break;
    case kMemProxyResetAlt: {
        // Starts as S_OK so that only an error reported by the call leads to the ordinary default
        // below.
        SINT32 error = S_OK;
        const int alternative = memAPI->MAPI_getIndParamDefault(block, parameter, channel, true, &error);
        value = error != S_OK ? memAPI->MAPI_getIndParamDefault(block, parameter, channel, false, nullptr)
                              : alternative;
        break;
    }
    default:
        break;
    }
    // Lives until the function returns, so it covers the valueChange that setValue can trigger.
    TMemSilentHelper silence(silenceCounter, operation);
    setValue(value);
}

void CFader_tollan::valueChange() {
    CSlider_tollan::valueChange();
    // Only changes made while silenceCounter is zero are written; a value that process has just
    // read would otherwise go straight back to the parameter.
    if (isBound() && silenceCounter == 0)
        memAPI->MAPI_setIndParam(block, parameter, channel, value(), memAPI->MAPI_dirtyAllFlags(nullptr),
                                 IMemAPI::EPostAction_Default);
    // Blocked signals would swallow the text, so it is put off by 50 ms. A further change restarts
    // the single-shot timer, so a quick run of changes ends in one text. If signals are still
    // blocked when it fires, that text is dropped.
    if (signalsBlocked())
        m_textTimer->start(kFaderTextDelayMs);
    else
        emit_textualValueChange();
    updateErasePixmap();
    update();
}

QString CFader_tollan::displayText(int value) const {
    if (isBound()) {
        QString text;
        QPixmap picture;
        const auto part = static_cast<short>(channel + channelBase);
        // The call also fills a picture, which is not used here. When it does not return S_OK, the
        // plain number serves as text.
        if (memAPI->MAPI_getDisplayStringForValue(part, m_tableId, &text, &picture, value, 0, block, parameter) ==
            S_OK)
            return text;
    }
    return QString::number(value);
}

void CFader_tollan::emit_textualValueChange() {
    if (signalsBlocked())
        return;
    emit textualValueChange(displayText(value()));
}

void CFader_tollan::acceptNum(double number) {
    if (!isBound())
        return;
    const int converted = memAPI->MAPI_getIndFloatParam(m_tableId, static_cast<float>(number), 0);
    // The undo state is saved before setValue, because setValue can lead to valueChange
    // overwriting the parameter.
    if (isUndoEnable())
        memAPI->MAPI_save4undo(this);
    setValue(converted);
}

// ---- Press modes and the ramp ---------------------------------------------------------------------

int CFader_tollan::getSlidermodeMemAPI() const {
    return isBound() ? memAPI->MAPI_sliderMode() : kModeThumb;
}

void CFader_tollan::branchProcessingModeSlider(const QPoint& point) {
    switch (sliderMode()) {
    case kModeJump:
        knobJump(point);
        break;
    case kModeRamp:
        knobComenear(point);
        break;
    case kModeRelative:
        knobRelative(point);
        break;
    default:
        break;
    }
}

void CFader_tollan::slideTimer() {
    if (!m_rampActive)
        return;
    moveRamp();
    // Checked a second time because moveRamp() may have ended the ramp.
    if (!m_rampActive)
        return;
    const int centre = getRealPosition();
    const int target = goodPart(m_rampTarget);
    // The timer is restarted only while the thumb is short of the target. Ramping up from 80 to
    // 100 it goes on at 99 and stops at 100 or beyond, so overshooting does not make the thumb
    // swing back.
    if (m_rampUp ? centre < target : centre > target)
        startSlideTimer(kFaderRampTickMs);
}

void CFader_tollan::autoMovingMousemove(QPoint pos) {
    const int previous = goodPart(m_rampTarget);
    const int now = goodPart(pos);
    if (now == previous)
        return;
    const int centre = getRealPosition();
    // The ramp follows the pointer as long as the new target still lies ahead. Ramping up with the
    // thumb at 80 and the target at 100, a move to 120 or 90 is followed, while one to 80 or 70
    // ends the ramp. Ramping down is the mirror image.
    const bool follow = m_rampUp ? (now > previous || (now < previous && now > centre))
                                 : (now < previous || (now > previous && now < centre));
    if (follow)
        m_rampTarget = pos;
    else
        m_rampActive = false;
}

// ---- Pointer ----------------------------------------------------------------------------------------

bool CFader_tollan::insideInformationArea(const QPoint& point) const {
    // Without a sized slider area the whole widget counts.
    const QRect area = entireSliderSize();
    if (area.width() > 0 && area.height() > 0)
        return area.contains(point);
    return rect().contains(point);
}

void CFader_tollan::mouseDoubleClickEvent(QMouseEvent* event) {
    // QWidget would handle a double click as another press. Accepting it here does without that
    // and keeps the event from going on to the parent.
    event->accept();
}

void CFader_tollan::mouseMoveEvent(QMouseEvent* event) {
    CSlider_tollan::mouseMoveEvent(event);
    const QPoint p = event->position().toPoint() + NS_Widgets_tollan::kPositionCorrection;
    if (insideInformationArea(p))
        showInformation();
    else if (sliderState() != Dragging)
        hideInformation();
}

void CFader_tollan::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // The position the enter event carries, with the library's offset.
    if (insideInformationArea(event->position().toPoint() + NS_Widgets_tollan::kPositionCorrection))
        showInformation();
}

void CFader_tollan::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hideInformation();
}
