#pragma once
// The synchronisation dialog: the page the editor core opens before editing
// starts. It embeds the setup-and-sync panel, hands the user's choices to the
// editor core's automatic sync manager on Start and follows the run with the
// progress bar; a complete run closes it.
#include "addons/common/DialogKeys.h"
#include "console/SyncManager.h"
#include "console/VornBulkError.h"
#include "console/EditorMidiMessages.h"
#include "ui_syncDialog.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>

class QLabel;
class SetupUpper;
class SyncBar;
class VornIMemAPI_tollan;
class VornQObject_tollan;

class SyncDialog_tollan : public QFrame, public Ui::syncDialog {
    Q_OBJECT

public:
    enum State { kReady = 1, kSyncing = 2, kAborted = 3, kFinished = 4, kRestarting = 5 };
    // The translucent veil over the panel during a run.
    static constexpr QRgb kVeilColour = 0x80045C81; // red 4, green 92, blue 129, alpha 128

    explicit SyncDialog_tollan(QWidget* parent);
    ~SyncDialog_tollan() override;

    virtual VornIMemAPI_tollan* vornMemAPI() const = 0;
    // The page template's hooks.
    void attached();
    void pageClosing();

    int state() const { return m_state; }
    SetupUpper* panel() const { return m_panel; }
    SyncBar* bar() const { return m_bar; }
    CSyncManager* syncManager() const { return m_manager; }
    int glowStep() const { return m_keys->step(); }
    const EnterGlow_tollan& glow() const { return m_keys->glow(); }
    QLabel* reasonLabel() const { return m_reasonLabel; }
    // The line that says why Start is not offered and what to do (hidden: it is).
    QLabel* blockedLabel() const { return m_blockedLabel; }
    // Why a synchronisation cannot start without usable ports, and the next
    // step: the system's MIDI that the editor cannot reach, when memory says so.
    static QString cannotStartText(bool portMissing, const VornIMemAPI_tollan* memory = nullptr);
    // Whether Start was refused because no group was switched on (until one is).
    bool nothingChosen() const { return m_nothingChosen; }
    // The line that says why the editor core opened the dialog (empty: none).
    static QString openReasonText(int reason);
    // The line after a document was loaded, CURRENT set to send it.
    static QString documentLoadedText();
    // The resource pictures the dialog, its panel and its bar ask for when it is
    // made: decoded ahead, after the editor's first paint, for the first Open.
    static QStringList pictures();

public slots:
    void startSync();
    void restartSync();
    void abortSync();
    void reject();
    void setNext(CSyncManager::SyncFeature feature, VornEditorMidi::SyncDirection direction);
    void setProgress(int percent);
    void setError(Bulk::Error error);
    void endSync(int progress);
    void updateGUI();
    // Shows the reason of the editor core's last request.
    void showOpenReason();

protected:
    void closeEvent(QCloseEvent* event) override;

    // All on the user-interface thread.
    int m_state = kReady;

private:
    void connectManager(bool on);
    // After a document was loaded, CURRENT is offered to the instrument.
    void offerOpenedDocument();
    // The panel applied, and the remembered CURRENT direction kept.
    bool applyPanel();
    // Start with every group off runs nothing worth a "done": it says so instead.
    bool anyGroupChosen() const;
    void groupToggled();

    CSyncManager* m_manager = nullptr;
    SetupUpper* m_panel = nullptr;
    SyncBar* m_bar = nullptr;
    QLabel* m_reasonLabel = nullptr;
    QLabel* m_blockedLabel = nullptr;
    QPointer<VornQObject_tollan> m_companion;
    DialogKeys_tollan* m_keys = nullptr;
    bool m_nothingChosen = false;
    // The CURRENT direction remembered (1 instrument to computer) while the
    // panel offers another for an opened document; -1 while it shows its own.
    int m_rememberedCurrentToPC = -1;
};
