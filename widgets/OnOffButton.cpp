/*
 * Turns mouse input into a checked state, the checked state into a stored value, and the result
 * into one cached picture. A click makes Qt emit toggled, and handleStateChanged then writes the
 * value; a change from the model enters through process, which sets the checked state under the
 * silence counter that handleStateChanged tests before writing. Drawing state ends up in
 * m_erasePixmap, which updateErasePixmap fills with what staticPixmap chooses. Settings and cut
 * pictures live in the record m_pd, which polish may replace with one shared between buttons. Set
 * the counts, flags and widget size before the sprite sheet, because cutting uses their values at
 * that moment.
 */
#include "widgets/OnOffButton.h"

#include "framework/memapi/ObserverDelivery.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
#include "widgets/ErasePixmap.h"
#include "widgets/WidgetConstants.h"

#include <QDataStream>
#include <QEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcOnOffButton, "tollan.widgets.onoff")

// Keeps the pressed look this long after a click released on the button.
constexpr int kClickDelayMs = 100;

// The pixmap of the widget's size with picture placed at point.
QPixmap createPixmap(const QSize& size, const QPixmap& picture, const QPoint& point) {
    // An empty size gives a null pixmap, but a null picture with a real size gives a transparent
    // canvas. A sheet without an "on" row therefore yields a picture that passes isNull() tests
    // and shows nothing.
    if (size.isEmpty())
        return QPixmap();
    QPixmap canvas(size);
    canvas.fill(Qt::transparent);
    if (!picture.isNull()) {
        QPainter painter(&canvas);
        painter.drawPixmap(point, picture);
    }
    return canvas;
}

} // namespace

// The name doubles as the cache key with which polish looks for a shared record; without a name
// the button keeps its own.
COnOffButton_tollan::COnOffButton_tollan(QWidget* parent, const char* name)
    : QPushButton(parent), m_pd(std::make_shared<COnOffButton_PD>()) {
    if (name) {
        setObjectName(QString::fromLatin1(name));
        m_pd->key = QString::fromLatin1(name);
    }
    setFocusPolicy(Qt::NoFocus);
    setCheckable(true);
    TMemProxy_tollan::setNumDefaultKind(0);
    connect(this, &QAbstractButton::toggled, this, &COnOffButton_tollan::handleStateChanged);
}

COnOffButton_tollan::~COnOffButton_tollan() {
    disconnectMemAPI();
}

// ---- Binding ---------------------------------------------------------------

void COnOffButton_tollan::connectMemAPI() {
    // The key is used only after observerKey has accepted the address. If any condition fails
    // nothing is registered, so the call must be repeated once the memory is ready.
    UINT32 key = 0;
    if (memAPI && connected && memAPIReady() && IMemAPI::observerKey(block, parameter, channel, key))
        memAPI->MAPI_registerObserver(this, key, nullptr);
}

void COnOffButton_tollan::disconnectMemAPI() {
    TMemProxy_tollan::disconnectMemAPI();
}

void COnOffButton_tollan::disconnectAutomaticObserver() {
    // handleStateChanged also refreshes the picture, so after this a toggle made by process
    // rebuilds it only when extra is nonzero.
    disconnect(this, &QAbstractButton::toggled, this, &COnOffButton_tollan::handleStateChanged);
}

void COnOffButton_tollan::setSelectionObject(CSimpleNotifier* notifier) {
    if (m_selection.data() == notifier)
        return;
    // Held in a QPointer, so it turns null when the notifier is destroyed. The shown state does
    // not change until the next process call.
    m_selection = notifier;
}

CSimpleNotifier_tollan* COnOffButton_tollan::selectionObject() const {
    return m_selection.data();
}

int COnOffButton_tollan::onValue() const {
    // Both process and handleStateChanged use this, so reading and writing agree: a clip of 4
    // gives 3, and a stored 2 then does not count as on.
    return m_pd->boolClipValue != 0 ? m_pd->boolClipValue - 1 : 1;
}

bool COnOffButton_tollan::currentValue(int& value) const {
    // The notifier counts here only while the memory is not ready, the same preference
    // handleStateChanged has when writing. On false, value is left untouched.
    if (m_selection && !memAPIReady()) {
        value = m_selection->getValue();
        return true;
    }
    if (memAPI && memAPIReady()) {
        value = memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr);
        return true;
    }
    return false;
}

void COnOffButton_tollan::process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) {
    // Widgets may be touched only on the main thread, so a call from another thread posts an event
    // instead. The arguments do not travel with it.
    if (!NS_Utilities_tollan::mainThreadRunning()) {
        MAPI_postObserverEvent(memAPI, this);
        return;
    }
    CSimpleNotifier_tollan* selection = m_selection.data();
    // Operation -1 brings its own value and needs no source; other operations need a notifier or a
    // ready memory to read from.
    if (!selection && operation != -1 && (!memAPIReady() || !memAPI))
        return;
    setWidgetShowState(this);

    const int on = onValue();
    int value = 0;
    const IMemAPI::TSingleBaseAddress* address = this;
    if (operation == -1) {
        value = static_cast<int>(extra);
        extra = 0;
    } else if (selection) {
        value = selection->getValue();
        address = selection;
    } else {
        value = memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr);
    }

    if (operation == kMemProxyReset) {
        if (!memAPI)
            return;
        // The default is looked up for the address chosen above, which is the notifier's when one
        // is set and the button's own otherwise.
        value = memAPI->MAPI_getIndParamDefault(address->block, address->parameter, address->channel, false,
                                                nullptr);
    } else if (operation == kMemProxyPaste) {
        if (!memAPI)
            return;
        if (rawData) {
            // For paste and copy, rawData is really a pointer to a QDataStream, and the caller
            // must pass exactly that. A record that cannot be read or belongs to a different kind
            // of parameter leaves value at the current one.
            auto& stream = const_cast<QDataStream&>(*reinterpret_cast<const QDataStream*>(rawData));
            TParamInfoReader record(nullptr);
            if (!record.read(stream))
                qCWarning(lcOnOffButton) << "paste into" << address->block << address->parameter
                                         << address->channel << ": no usable record";
            else if ((memAPI->MAPI_identicalElements(address->block, address->parameter, record.parameter,
                                                     nullptr) &
                      0xFF) != 0)
                value = record.value;
        }
    } else if (operation == kMemProxyCopy) {
        // Copy only writes the current value to the stream and returns before the checked state is
        // touched.
        if (rawData) {
            auto& stream = const_cast<QDataStream&>(*reinterpret_cast<const QDataStream*>(rawData));
            TParamInfoWriter(*address, value, &stream, -1);
        }
        return;
    } else if (operation >= kMemProxyResetAlt) {
        return;
    }

    // The inequality of two bools acts as an exclusive or. With an on value of 3, a stored 3
    // checks a normal button and unchecks an inverted one, while a stored 1 does the opposite.
    const bool wantOn = (value == on) != m_pd->invertedLogic;
    // Must be alive before setChecked, which runs handleStateChanged synchronously; the operation
    // passed in takes part in deciding whether that call may write.
    TMemSilentHelper silence(silenceCounter, operation);
    if (isChecked() != wantOn) {
        m_changed = true;
        setChecked(wantOn);
    }
    if (extra != 0)
        updateErasePixmap();
}

void COnOffButton_tollan::setNonBoolValue(int value) {
    // The value travels in extra as unsigned and is cast back in process, so negative values
    // survive the trip.
    process(nullptr, -1, static_cast<Q_UINT32>(value));
}

void COnOffButton_tollan::handleStateChanged(bool checked) {
    if (!NS_Utilities_tollan::mainThreadRunning())
        return;
    const int on = onValue();
    int value = checked ? on : 0;
    // Inversion swaps the two values: with an on value of 3, checking an inverted button writes 0
    // and unchecking it writes 3.
    if (m_pd->invertedLogic)
        value = value == 0 ? on : 0;
    if (memAPI && silenceCounter == 0) {
        if (!checked && value == 0 && m_pd->boolClipValue != 0 && !m_pd->hasOffState) {
            // Such a button is only ever switched on; nothing to write.
        } else if (memAPIReady()) {
            memAPI->MAPI_setIndParam(block, parameter, channel, value, memAPI->MAPI_dirtyAllFlags(nullptr),
                                     IMemAPI::EPostAction_Default);
            if (pushTriggered()) {
                // The model may store something other than what was written, so a button that
                // switches on the press reads the value back at once.
                const int stored = memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr);
                if (stored != value) {
                    // Follow the model without writing its value back again.
                    TMemSilentHelper silence(silenceCounter, kMemProxyNotify);
                    // This calls handleStateChanged again before returning; the raised counter
                    // keeps that nested call from writing.
                    setChecked(stored != 0);
                }
            }
        } else if (CSimpleNotifier_tollan* selection = m_selection.data()) {
            selection->setValue(value);
        }
    }
    m_changed = true;
    // Reached for silent changes too, so a toggle coming from the model also refreshes the
    // picture.
    updateErasePixmap();
    update();
}

// ---- Properties --------------------------------------------------------------

void COnOffButton_tollan::setDisabledUI(bool disabled) {
    TMemProxy_tollan::setDisabledUI(disabled);
    updateErasePixmap();
}

void COnOffButton_tollan::setCombinedImage(const QPixmap& image) {
    m_changed = true;
    m_pd->combinedImage = image;
    // With one image category the sheet is dropped once it is cut, so counts set later would find
    // nothing left to cut. While nSubImages is 0 nothing is cut and the sheet waits for a later
    // reloadImage, such as the one in polish.
    reloadImage();
    updateErasePixmap();
    update();
}

void COnOffButton_tollan::setnSubImages(int count) {
    m_changed = true;
    m_pd->nSubImages = static_cast<UINT8>(std::clamp(count, 0, 255));
}

void COnOffButton_tollan::setnImageCategories(int count) {
    m_changed = true;
    m_pd->nImageCategories = static_cast<UINT8>(std::clamp(count, 0, 255));
}

void COnOffButton_tollan::setHasDisableImage(bool has) {
    m_changed = true;
    m_pd->hasDisableImage = has;
}

void COnOffButton_tollan::setUseTrackingImage(bool use) {
    m_changed = true;
    m_pd->useTrackingImage = use;
}

void COnOffButton_tollan::setCurrentImage(int id) {
    // An id outside the columns is ignored. Changing column works because the sheet is kept
    // whenever there is more than one category.
    if (id < 0 || id >= m_pd->nImageCategories)
        return;
    m_currentImage = static_cast<SINT16>(id);
    reloadImage();
    updateErasePixmap();
    update();
}

// ---- Pictures ------------------------------------------------------------------

void COnOffButton_tollan::reloadImage() {
    COnOffButton_PD& pd = *m_pd;
    // A record with a use count of 2 or more keeps the pictures it already has. A null sheet also
    // ends here, so a repeated call after the sheet was dropped does not lose the cut pictures.
    if (pd.nSubImages == 0 || pd.useCount >= 2 || pd.combinedImage.isNull() || pd.nImageCategories == 0)
        return;
    const int rows = pd.nSubImages;
    const int h = pd.combinedImage.height() / rows;
    const int w = pd.combinedImage.width() / pd.nImageCategories;
    // A column chosen before the column count shrank stays inside the sheet.
    const int column = std::min<int>(m_currentImage, pd.nImageCategories - 1);
    // A 120 by 80 sheet with 4 rows and 3 categories has cells of 40 by 20, and column 1 starts at
    // x 40. Its rows are then off, on, held and disabled, from top to bottom.
    const int x = column * w;
    const auto cut = [&](int row) {
        if (row >= rows || w <= 0 || h <= 0)
            return QPixmap();
        return pd.combinedImage.copy(x, row * h, w, h);
    };
    const QPixmap row0 = cut(0);
    const QPixmap row1 = cut(1);
    // Off and on pictures are placed on a canvas of the widget's size, while separately cut held
    // and disabled pictures keep their cell size. getMouseJudgeRect and isUseMacOffset react to
    // that difference.
    pd.offImage = createPixmap(size(), row0, pd.widgetPicDrawPoint);
    pd.onImage = createPixmap(size(), row1, pd.widgetPicDrawPoint);
    if (rows <= 2)
        pd.trackingImage = pd.imagesSwapped ? pd.offImage : pd.onImage;
    else
        pd.trackingImage = cut(2);
    // The disabled picture is always the last row: with 3 rows and hasDisableImage set, row 2
    // serves as both held and disabled picture.
    if (pd.hasDisableImage || rows == 4)
        pd.disabledImage = cut(rows - 1);
    else
        pd.disabledImage = pd.offImage;
    if (pd.nImageCategories <= 1)
        pd.combinedImage = QPixmap();
}

const QPixmap& COnOffButton_tollan::onPicture() const {
    return m_pd->imagesSwapped ? m_pd->offImage : m_pd->onImage;
}

const QPixmap& COnOffButton_tollan::offPicture() const {
    return m_pd->imagesSwapped ? m_pd->onImage : m_pd->offImage;
}

bool COnOffButton_tollan::pushTriggered() const {
    return m_pd->onStateTrigger == buttonPush || m_pd->offStateTrigger == buttonPush;
}

QPixmap COnOffButton_tollan::staticPixmap() const {
    bool on = false;
    // The order of these tests is the priority: blinking wins over the disabled picture, but a
    // held button does not blink. Without memory the phase stays false and the off picture is
    // shown.
    if (!m_clicked && blinkingMode()) {
        bool phase = false;
        if (memAPI)
            memAPI->MAPI_blinkingTimer(&phase, nullptr);
        on = phase;
    } else if (!isEnabled() && !m_pd->disabledImage.isNull()) {
        return m_pd->disabledImage;
    } else if (isCheckable()) {
        if (m_clicked && m_pd->useTrackingImage)
            return m_pd->trackingImage;
        on = isChecked();
    } else {
        on = m_clicked;
    }
    return on ? onPicture() : offPicture();
}

void COnOffButton_tollan::repaintScreenPrimitive(QPainter& painter) {
    const QPixmap picture = staticPixmap();
    if (!picture.isNull())
        painter.drawPixmap(0, 0, picture);
}

void COnOffButton_tollan::updateErasePixmap() {
    const QPixmap picture = staticPixmap();
    // A disabled button without a disabled picture of its own is drawn through the virtual
    // repaintScreenPrimitive, so a subclass's drawing gets into the cache. The lambda lets the
    // same drawing be repeated later.
    if (!m_pd->hasDisableImage && !isEnabled() && !picture.isNull()) {
        QPixmap canvas(picture.size());
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        repaintScreenPrimitive(painter);
        // Painting has to end before the canvas is copied into the cache.
        painter.end();
        m_erasePixmap = canvas;
        NS_Widgets_tollan::noteErasePictureDraw(*this, m_erasePixmap,
                                                [this](QPainter& again) { repaintScreenPrimitive(again); });
    } else {
        m_erasePixmap = picture;
    }
}

void COnOffButton_tollan::flushErasePixmap(bool force) {
    bool dirty = erasePixmapDirty();
    if (dirty && (force || !isHidden())) {
        // The widget-sized on and off pictures are the whole picture: the
        // cached picture shares them instead of holding a drawn copy.
        const QPixmap picture = staticPixmap();
        if (NS_Widgets_tollan::drawsUnchanged(picture, size())) {
            m_erasePixmap = picture;
            setErasePixmapDirty(false);
            return;
        }
    }
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

void COnOffButton_tollan::polish() {
    COnOffButton_PD& pd = *m_pd;
    if (pd.useCount == 0 && !pd.key.isEmpty()) {
        TCacheServer_tollan* server = nullptr;
        // Only buttons with a single category share, because the chosen column belongs to each
        // button while the cut pictures belong to the record. The nearest ancestor that is a cache
        // server is used.
        if (pd.nImageCategories == 1) {
            for (QObject* ancestor = parent(); ancestor && !server; ancestor = ancestor->parent())
                server = dynamic_cast<TCacheServer_tollan*>(ancestor);
        }
        if (server) {
            const QString key = pd.key;
            auto shared = std::dynamic_pointer_cast<COnOffButton_PD>(server->shareData(key, m_pd));
            if (shared) {
                m_shared = true;
                // From here pd still refers to the former record, which may be gone, so later code
                // must go through m_pd. Setters that write to m_pd now affect each button sharing
                // it.
                m_pd = shared;
            } else {
                // The key holds another kind of record: keep our own.
                qCWarning(lcOnOffButton) << "cache key" << key << "holds a record of another widget kind";
                m_pd->key.clear();
            }
        } else {
            pd.key.clear();
        }
    }
    reloadImage();
    updateErasePixmap();
}

// ---- Events -----------------------------------------------------------------------

bool COnOffButton_tollan::event(QEvent* event) {
    // paintEvent is empty in this class, so the drawing does not come from there; events are
    // handed to TErasePicture, with QPushButton named as the base.
    return NS_Widgets_tollan::TErasePicture::event<QPushButton>(*this, event);
}

QRect COnOffButton_tollan::getMouseJudgeRect() const {
    // A 20 by 20 picture drawn at (5, 5) in a larger widget reacts only within that square;
    // without a picture the whole widget reacts.
    const QPixmap picture = staticPixmap();
    if (!picture.isNull() && picture.size() != size())
        return QRect(m_pd->widgetPicDrawPoint, picture.size());
    return rect();
}

bool COnOffButton_tollan::isUseMacOffset() const {
    // A null picture has size 0 by 0, so it counts as different from any widget with a real size
    // and the position is corrected.
    const QPixmap picture = staticPixmap();
    return picture.width() != width() || picture.height() != height();
}

QPoint COnOffButton_tollan::correctedPosition(const QPointF& position) const {
    const QPoint point = position.toPoint();
    return isUseMacOffset() ? point + NS_Widgets_tollan::kPositionCorrection : point;
}

bool COnOffButton_tollan::setClicked(bool clicked) {
    m_changed = true;
    const bool previous = m_clicked;
    // Nothing is redrawn here; the caller has to refresh the picture.
    m_clicked = clicked;
    return previous;
}

bool COnOffButton_tollan::hitButton(const QPoint& pos) const {
    if (!QPushButton::hitButton(pos))
        return false;
    // A button without an off state refuses the hit while it already has its on value, so Qt
    // cannot toggle it off by a click. With a clip of 4, a stored 3 refuses and a stored 1
    // accepts.
    if (m_pd->boolClipValue != 0 && !m_pd->hasOffState && memAPI) {
        int value = 0;
        if (currentValue(value) && value == onValue())
            return false;
    }
    return true;
}

void COnOffButton_tollan::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = correctedPosition(event->position());
    if (!getMouseJudgeRect().contains(pos))
        return;
    if (event->button() != Qt::LeftButton) {
        // Another mouse button pressed during a hold cancels the held look.
        if (m_clicked) {
            if (m_pd->nSubImages == 2)
                m_erasePixmap = offPicture();
            update();
            m_clicked = false;
        }
        return;
    }
    m_changed = true;
    // m_clicked stays set during the delay after a release, so a second press within that time is
    // ignored.
    if (disabledUI() || m_clicked)
        return;
    m_clicked = true;
    // The trigger for the coming change counts: an unchecked button looks at onStateTrigger, a
    // checked one at offStateTrigger.
    if ((!isChecked() && m_pd->onStateTrigger == buttonPush) || (isChecked() && m_pd->offStateTrigger == buttonPush)) {
        clickDelayDone();
        // Press and release at once: the switch happens on the press.
        QPushButton::mousePressEvent(event);
        QMouseEvent release(QEvent::MouseButtonRelease, event->position(), event->scenePosition(),
                            event->globalPosition(), event->button(), Qt::NoButton, event->modifiers());
        // Calls the base handler directly, so this class's release logic and its delay are
        // skipped. The real release later finds the button no longer down and does not toggle it
        // again.
        QPushButton::mouseReleaseEvent(&release);
    } else {
        QPushButton::mousePressEvent(event);
        updateErasePixmap();
        update();
    }
}

void COnOffButton_tollan::mouseMoveEvent(QMouseEvent* event) {
    if (!m_clicked || pushTriggered())
        return;
    const QPoint pos = correctedPosition(event->position());
    // staticPixmap knows nothing of the pointer position, so the cache is set directly: on while
    // over the picture, off once dragged away.
    if (m_pd->nSubImages == 2)
        m_erasePixmap = getMouseJudgeRect().contains(pos) ? onPicture() : offPicture();
    update();
}

void COnOffButton_tollan::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QPushButton::mouseReleaseEvent(event);
        return;
    }
    const QPoint pos = correctedPosition(event->position());
    // Returning without the base handler means no toggle, even when the pointer is still inside
    // the widget but outside a smaller picture.
    if (!getMouseJudgeRect().contains(pos)) {
        m_clicked = false;
        // Not left looking pressed by the plain press handling.
        setDown(false);
        return;
    }
    m_changed = true;
    // Decided before the base handler runs, since that handler toggles isChecked(). When the delay
    // is used, m_clicked is still set during the toggle, so the held picture stays until
    // clickDelayDone.
    if (disabledUI() || m_pd->trackingImage.isNull())
        m_clicked = false;
    else if ((!isChecked() && m_pd->onStateTrigger == buttonPush) ||
             (isChecked() && m_pd->offStateTrigger == buttonPush))
        clickDelayDone();
    else
        QTimer::singleShot(kClickDelayMs, this, &COnOffButton_tollan::clickDelayDone);
    QPushButton::mouseReleaseEvent(event);
    updateErasePixmap();
}

void COnOffButton_tollan::clickDelayDone() {
    m_clicked = false;
    updateErasePixmap();
    update();
}

void COnOffButton_tollan::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    showInformation();
}

void COnOffButton_tollan::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    hideInformation();
}

void COnOffButton_tollan::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // staticPixmap depends on isEnabled(), so the cache must be rebuilt before the immediate
        // repaint.
        updateErasePixmap();
        repaint();
    }
}
