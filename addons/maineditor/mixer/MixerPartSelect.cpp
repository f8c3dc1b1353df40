#include "addons/maineditor/mixer/MixerPartSelect.h"

#include "framework/appserver/AppServer.h"
#include "framework/appserver/MarshallEvent.h"
#include "framework/utilities/Utilities.h"
#include "widgets/OnOffButton.h"

#include <QFontInfo>
#include <QMetaObject>
#include <QPainter>

#include <memory>
#include <mutex>

namespace {

constexpr char kMixerPartSelectEditFlagCommon[] = ":/img/mixer/nbqe_led_editflag_f_s.png";
constexpr char kMixerPartSelectEditFlagVoice[] = ":/img/mixer/nbqe_led_editflag_v_s.png";
constexpr char kMixerPartSelectLed[] = ":/img/mixer/nbqe_led_midi.png";

} // namespace

CMixerPartSelect::CMixerPartSelect(QWidget* parent, QWidget* row, const QString& label, const QString& imageName,
                                   int left, int top)
    : CRadioButton_tollan(parent), m_label(label), m_buttonImage(imageName),
      m_ledImage(QString::fromLatin1(kMixerPartSelectLed))
{
    // On as soon as the mouse goes down, not on release.
    setOnTrigger(buttonPush);
    setGeometry(left, top, m_buttonImage.width(), m_buttonImage.height() / 2);

    if (row) {
        m_rowClickArea = new COnOffButton_tollan(row);
        m_rowClickArea->setCheckable(false);
        m_rowClickArea->setOnStateTrigger(COnOffButton_tollan::buttonPush);
        m_rowClickArea->setOffStateTrigger(COnOffButton_tollan::buttonPush);
        m_rowClickArea->setGeometry(0, row->height() - kRowClickHeight, row->width(), kRowClickHeight);
        m_rowClickArea->lower();
        connect(m_rowClickArea, &QAbstractButton::clicked, this, [this] {
            click();
            setFocus();
        });
    }

    m_offTimer.setSingleShot(true);
    m_offTimer.setInterval(kLightOffDelayMs);
    connect(&m_offTimer, &QTimer::timeout, this, &CMixerPartSelect::slotSetNoteOn);
}

CMixerPartSelect::~CMixerPartSelect() = default;

void CMixerPartSelect::setEditFlagType(int type)
{
    if (type == kEditFlagCommon)
        m_editFlagImage =
            NS_Utilities_tollan::sharedPicture(QString::fromLatin1(kMixerPartSelectEditFlagCommon));
    else if (type == kEditFlagVoice)
        m_editFlagImage =
            NS_Utilities_tollan::sharedPicture(QString::fromLatin1(kMixerPartSelectEditFlagVoice));
    else
        m_editFlagImage = QPixmap();
}

void CMixerPartSelect::setEditFlag(bool flag)
{
    m_editFlag = flag;
    update();
}

int CMixerPartSelect::noteCount() const
{
    std::lock_guard lock(m_noteMutex);
    return m_noteCount;
}

bool CMixerPartSelect::isLightOn() const
{
    std::lock_guard lock(m_noteMutex);
    return m_ledOn;
}

void CMixerPartSelect::setNoteOn(bool on)
{
    // The timer calls leave under the lock, so that calls from one thread reach
    // the timer in the order their counts changed.
    std::lock_guard lock(m_noteMutex);
    if (on) {
        if (m_noteCount < 1) {
            m_noteCount = 1;
            if (!m_ledOn) {
                m_ledOn = true;
                onUiThread(Repaint);
            }
        } else {
            ++m_noteCount;
        }
        onUiThread(StopTimer);
        return;
    }
    if (m_noteCount < 2) {
        m_noteCount = 0;
        onUiThread(RestartTimer);
        return;
    }
    --m_noteCount;
    onUiThread(StopTimer);
}

void CMixerPartSelect::clearNoteStatus()
{
    std::lock_guard lock(m_noteMutex);
    m_noteCount = 0;
    m_ledOn = false;
}

void CMixerPartSelect::slotSetNoteOn()
{
    {
        std::lock_guard lock(m_noteMutex);
        // A note-on from the receive thread may count before its timer stop
        // arrives here: a sounding note keeps the light.
        if (m_noteCount > 0)
            return;
        m_ledOn = false;
    }
    update();
}

void CMixerPartSelect::onUiThread(TimerCall call)
{
    if (NS_Utilities_tollan::mainThreadRunning()) {
        perform(call);
        return;
    }
    // The event holds the button by a guarded pointer: a button deleted before
    // delivery gets nothing.
    if (CAppServertollan::s_marshallDispatcher.load() &&
        TMarshallEvent_tollan::post(
            std::make_unique<TMarshallEvent_tollan>(this, &CMixerPartSelect::performMarshalled, int(call))))
        return;
    // Without the application server (a window made by a program of its own)
    // the call is handed over under the pending mutex, which the thread checker
    // sees; the queued wake-up carries nothing and is made inside Qt.
    {
        std::lock_guard lock(m_pendingMutex);
        if (call == Repaint)
            m_pendingRepaint = true;
        else
            m_pendingTimerCall = int(call);
        if (m_wakeUpPosted)
            return;
        m_wakeUpPosted = true;
    }
    QMetaObject::invokeMethod(this, "performPending", Qt::QueuedConnection);
}

void CMixerPartSelect::performPending()
{
    int timerCall = -1;
    bool repaint = false;
    {
        std::lock_guard lock(m_pendingMutex);
        timerCall = m_pendingTimerCall;
        repaint = m_pendingRepaint;
        m_pendingTimerCall = -1;
        m_pendingRepaint = false;
        m_wakeUpPosted = false;
    }
    if (repaint)
        perform(Repaint);
    if (timerCall >= 0)
        perform(TimerCall(timerCall));
}

void CMixerPartSelect::performMarshalled(QObject* target, int call)
{
    if (auto* button = qobject_cast<CMixerPartSelect*>(target))
        button->perform(TimerCall(call));
}

void CMixerPartSelect::perform(TimerCall call)
{
    if (!NS_Utilities_tollan::mainThreadRunning()) {
        ++m_offThreadCalls;
        return;
    }
    switch (call) {
    case StopTimer:
        m_offTimer.stop();
        break;
    case RestartTimer:
        m_offTimer.stop();
        m_offTimer.start();
        break;
    case Repaint:
        update();
        break;
    }
}

void CMixerPartSelect::compareMode(bool on)
{
    if (on == m_compareLook)
        return;
    m_compareLook = on;
    if (on) {
        setnSubImages(2);
        setCombinedImage(m_buttonImage);
    } else {
        setnSubImages(0);
        setCombinedImage(QPixmap());
    }
    updateErasePixmap();
    update();
}

void CMixerPartSelect::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor(255, 255, 255, 255));
    // Smoothed, bold and at least 9 pixels: in the mixers' rough 8-pixel face
    // the common row's "G" read as "0".
    constexpr int kLabelPixels = 9;
    QFont labelFont = font();
    labelFont.setBold(true);
    if (QFontInfo(labelFont).pixelSize() < kLabelPixels)
        labelFont.setPixelSize(kLabelPixels);
    painter.setFont(labelFont);
    painter.drawText(rect().adjusted(0, 0, -2, 0), Qt::AlignCenter, m_label);
    if (m_editFlag && !m_editFlagImage.isNull())
        painter.drawPixmap(width() - m_editFlagImage.width() - 1, 1, m_editFlagImage);
    bool ledOn = false;
    {
        std::lock_guard lock(m_noteMutex);
        ledOn = m_ledOn;
    }
    if (ledOn)
        painter.drawPixmap(2, (height() - m_ledImage.height()) / 2, m_ledImage);
}
