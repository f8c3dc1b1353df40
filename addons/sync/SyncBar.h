#pragma once
// The progress strip of the synchronisation and bulk dialogs: what is being
// transferred and to which target, a state image, the filled bar for the
// percentage, and an alert image when a run fails, with the words of the
// failure: which transfer, why, and what to do.
#include "console/TransferEnding.h"
#include "console/VornBulkError.h"
#include "ui_syncBar.h"

#include <QColor>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QWidget>

class SyncBar : public QWidget, public Ui::syncBar {
    Q_OBJECT
    // For a test across the module's boundary.
    Q_PROPERTY(int percent READ percent)
    Q_PROPERTY(int errorCode READ errorCode)
    Q_PROPERTY(QString targetText READ targetText)

public:
    // The looks the dialogs use.
    enum Look { kLookBulk = 0, kLookSync = 1 };
    static constexpr int kStateRows = 3;

    SyncBar(QWidget* parent, int look);
    ~SyncBar() override;

    // Target text: empty, or a blank followed by the name.
    void setTarget(const QString& name);
    // The bulk dialog's direction: sending or receiving strip and label.
    void setTransmit(bool transmit);

    int percent() const { return m_percent; }
    Bulk::Error error() const { return m_error; }
    int errorCode() const { return int(m_error); }
    QString labelText() const { return m_label; }
    QString targetText() const { return m_target; }
    int rowShown() const { return m_rowShown; }
    QColor barColour() const { return m_barColour; }
    // The state image's row as the front label shows it.
    QPixmap stateRow(int row) const;
    QPixmap alertImage(Bulk::Error error) const { return m_alerts.value(int(error)); }
    // What the instrument sent during the run; the next error's words take it.
    void setRunAnswers(const Bulk::RunAnswers& answers) { m_answers = answers; }
    // The transfer the look's dialog runs.
    Transfer::Kind transferKind() const { return m_transfer; }
    // The words of the error shown ("Synchronization failed: wrong checksum. ..."), or empty.
    QString failureText() const;

public slots:
    void setPercent(int percent);
    void setError(Bulk::Error error);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum Phase { kIdle = 0, kRunning = 1, kComplete = 2, kNotDrawn = 3 };

    void refresh();
    int rowFor(int phase) const;
    void showRow(int row);
    void showText();

    // User-interface thread only.
    int m_phase = kNotDrawn; // the first refresh draws
    int m_percent = 0;
    Bulk::Error m_error = Bulk::kErrorNone;
    Bulk::Error m_errorShown = Bulk::kErrorNone;
    int m_rowShown = -1;
    QColor m_barColour;
    QPixmap m_stateImage;
    QMap<int, QPixmap> m_alerts;
    QString m_label;
    QString m_target;
    Transfer::Kind m_transfer = Transfer::Kind::BulkTransfer;
    QColor m_textColour;
    Bulk::RunAnswers m_answers;
};
