#pragma once
// The bulk page: moves global data, the current mix or voice, the user banks
// and the favourites one way between computer and instrument through the
// editor core's data sync manager, and follows the run with the progress bar.
#include "addons/common/DialogKeys.h"
#include "addons/sync/SyncRemembered.h"
#include "console/EditorMidiMessages.h"
#include "console/SyncManager.h"
#include "console/VornBulkError.h"
#include "console/VornSyncEntry.h"
#include "ui_bulkDialog.h"

#include <QFrame>
#include <QPixmap>
#include <QPointer>

class CSimpleNotifier_tollan;
class QLabel;
class SyncBar;
class VornIMemAPI_tollan;

class BulkDialog : public QFrame, public Ui::bulkDialog {
    Q_OBJECT
    // For a test across the module's boundary.
    Q_PROPERTY(int state READ state)

public:
    enum State { kReady = 1, kTransferring = 2, kCancelled = 3, kFailed = 4, kFinished = 5 };
    static constexpr QRgb kVeilColour = 0x80045C81; // red 4, green 92, blue 129, alpha 128

    explicit BulkDialog(QWidget* parent);

    virtual VornIMemAPI_tollan* vornMemAPI() const = 0;
    void attached();
    // A run still going when the page goes away is stopped.
    void pageClosing();

    void restoreState(const BulkState_tollan& state);
    BulkState_tollan saveState() const;

    int state() const { return m_state; }
    // Start was pressed while another transfer held the editor core's transfer flag.
    bool waitingForSyncFlag() const { return m_flagWaitTimer != 0; }
    SyncBar* bar() const { return m_bar; }
    CSyncManager* syncManager() const { return m_manager; }
    int online() const { return m_online; }
    int hardwareMode() const { return m_hardwareMode; }
    const QPixmap& rightArrows() const { return m_rightArrows; }
    const QPixmap& leftArrows() const { return m_leftArrows; }
    // The target text for a feature in the editor's current mode.
    QString targetText(CSyncManager::SyncFeature feature) const;
    // The off-line line's picture: no port chosen, a chosen port gone, or
    // open ports where the instrument does not answer.
    static QString offlinePicture(Vorn_SyncEntry::EditorPorts ports);
    // The line that says nothing is chosen to transfer (shown: on line, idle,
    // nothing switched on).
    QLabel* nothingChosenLabel() const { return m_nothingChosenLabel; }
    // The line that says the system's MIDI cannot be reached (shown: off line
    // without it, in place of the off-line picture).
    QLabel* noMidiSystemLabel() const { return m_noMidiSystemLabel; }

public slots:
    void setDirection(bool transmit);
    void setBulkType(CSyncManager::SyncFeature feature, VornEditorMidi::SyncDirection direction);
    void setProgress(int percent);
    void setError(Bulk::Error error);
    void startTransmit();
    void cancelTransmit();
    void reject();
    void allClicked();
    void clearClicked();
    void buttonChanged();
    void updateState();
    void endSync(int progress);

protected:
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void updateControls();

    // All on the user-interface thread.
    int m_state = kReady;

private:
    int editorMode() const;
    void setChecks(bool on);
    void clearBarError();
    bool syncFlagHeldElsewhere() const;
    void tryStart();
    void stopFlagWait();
    // The status bar says what the nothing-chosen line says.
    void sayNothingChosen();

    CSyncManager* m_manager = nullptr;
    SyncBar* m_bar = nullptr;
    QLabel* m_nothingChosenLabel = nullptr;
    QLabel* m_noMidiSystemLabel = nullptr;
    // The nothing-chosen line: a look at it is due; it was said since it came up.
    bool m_nothingChosenCheck = false;
    bool m_nothingChosenSaid = false;
    QPointer<CSimpleNotifier_tollan> m_onlineNotifier;
    QPointer<CSimpleNotifier_tollan> m_modeNotifier;
    int m_online = 0;
    int m_hardwareMode = 0;
    QPixmap m_rightArrows;
    QPixmap m_leftArrows;
    int m_flagWaitTimer = 0;
};
