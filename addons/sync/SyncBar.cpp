#include "addons/sync/SyncBar.h"

#include "console/VornUtils.h"
#include "framework/utilities/Utilities.h"

#include <QCoreApplication>
#include <QPainter>

namespace {

struct SyncBarLook {
    QColor bar;
    QColor text;
    const char* stateImage;
    const char* label;
    Transfer::Kind transfer; // what a failure names
};

const SyncBarLook& syncBarLook(int look) {
    // The fill stands out from the empty black bar at 3:1 and more, and the
    // words that cross it read at 4.5:1 on both; the state pictures' "DONE"
    // is drawn in a light colour of the same kind.
    static const SyncBarLook kLooks[] = {
        {QColor(20, 90, 210), QColor(255, 255, 255), ":/img/nbqe_bar_sending.png", "Sending", Transfer::Kind::BulkTransfer},
        {QColor(0, 110, 0), QColor(150, 255, 150), ":/img/nbqe_bar_sync_rato.png", "Synchronizing", Transfer::Kind::Synchronization},
    };
    return kLooks[look == SyncBar::kLookSync ? 1 : 0];
}

// Alert images by error code, the same for every look.
constexpr const char* kAlertImages[] = {
    nullptr,
    ":/img/nbqe_bar_alert_bulk.png",
    ":/img/nbqe_bar_alert_sync.png",
    ":/img/nbqe_bar_alert_sync.png",
    ":/img/nbqe_bar_alert_firm.png",
    ":/img/nbqe_bar_alert_port.png",
    ":/img/nbqe_bar_alert_incorrect.png",
};
constexpr int kLastAlert = 6;
// The failure's words on the alert's dark red: the looks' colours are too faint there.
const QColor kFailureTextColour(255, 255, 255);
static_assert(sizeof kAlertImages / sizeof kAlertImages[0] == kLastAlert + 1);

} // namespace

SyncBar::SyncBar(QWidget* parent, int look) : QWidget(parent) {
    setupUi(this);
    setContextMenuPolicy(Qt::NoContextMenu);
    lblText->setText(QCoreApplication::translate("syncBar", ""));
    NS_Utilities_tollan::adjustFont(this);
    const SyncBarLook& chosen = syncBarLook(look);
    m_barColour = chosen.bar;
    m_textColour = chosen.text;
    m_transfer = chosen.transfer;
    lblText->setForegroundColor(chosen.text);
    m_stateImage = NS_Utilities_tollan::sharedPicture(QString::fromLatin1(chosen.stateImage));
    m_label = QString::fromLatin1(chosen.label);
    for (int error = 1; error <= kLastAlert; ++error)
        m_alerts.insert(error, NS_Utilities_tollan::sharedPicture(QString::fromLatin1(kAlertImages[error])));
    refresh();
}

SyncBar::~SyncBar() = default;

QPixmap SyncBar::stateRow(int row) const {
    return Vorn_Utils::stripImage(m_stateImage, row, kStateRows);
}

void SyncBar::setPercent(int percent) {
    if (percent == m_percent) return;
    m_percent = percent;
    refresh();
    repaint();
}

void SyncBar::setError(Bulk::Error error) {
    m_percent = 0;
    m_error = error;
    refresh();
    repaint();
}

void SyncBar::setTarget(const QString& name) {
    m_target = name.isEmpty() ? QString() : QLatin1Char(' ') + name;
    const int row = rowFor(m_phase);
    if (row != m_rowShown) showRow(row);
    showText();
}

void SyncBar::setTransmit(bool transmit) {
    m_stateImage = QPixmap(transmit ? QStringLiteral(":/img/nbqe_bar_sending.png")
                                    : QStringLiteral(":/img/nbqe_bar_receiving.png"));
    m_label = transmit ? QStringLiteral("Sending") : QStringLiteral("Receiving");
    m_phase = kNotDrawn;
    m_rowShown = -1;
    refresh();
    repaint();
}

int SyncBar::rowFor(int phase) const {
    if (phase == kRunning) return (m_label + m_target).isEmpty() ? 1 : 0;
    return phase;
}

void SyncBar::showRow(int row) {
    lblFront->setBackgroundPixmap(stateRow(row));
    m_rowShown = row;
}

QString SyncBar::failureText() const {
    if (m_error < 1 || m_error > kLastAlert) return {};
    return Transfer::text(Transfer::failed(m_transfer, m_error, m_answers));
}

void SyncBar::showText() {
    const bool show = m_error == Bulk::kErrorNone && m_phase == kRunning && m_rowShown == 0;
    lblText->setForegroundColor(m_textColour);
    lblText->setText(show ? m_label + m_target : QString());
}

void SyncBar::refresh() {
    if (m_error != Bulk::kErrorNone) {
        // A code without an alert image changes nothing that is shown.
        if (m_error < 1 || m_error > kLastAlert) {
            m_errorShown = m_error;
            return;
        }
        if (m_error != m_errorShown) lblFront->setBackgroundPixmap(m_alerts.value(int(m_error)));
        // The alert says which transfer failed and why, in words of the run.
        lblText->setForegroundColor(kFailureTextColour);
        lblText->setText(failureText());
        m_errorShown = m_error;
        // The state row must be drawn again once the alert is cleared.
        m_rowShown = -1;
        return;
    }
    const int phase = m_percent <= 0 ? kIdle : m_percent < 100 ? kRunning : kComplete;
    const bool errorChanged = m_errorShown != Bulk::kErrorNone;
    if (!errorChanged && phase == m_phase) return;
    m_phase = phase;
    const int row = rowFor(phase);
    if (errorChanged || row != m_rowShown) showRow(row);
    showText();
    m_errorShown = m_error;
}

void SyncBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_error != Bulk::kErrorNone || m_percent < 1) return;
    const int filled = m_percent >= 100 ? width() : int(width() * m_percent * 0.01);
    painter.fillRect(QRect(0, 0, filled, height()), m_barColour);
}
