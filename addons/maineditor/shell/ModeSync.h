#pragma once
// The mode and online panel of the main editor window: two radio buttons on the
// editor mode and an online switch drawn from a four-frame strip. Clicking the
// switch while not online starts the synchronisation of editor and instrument;
// the switch shows the syncing frame until the instrument is online, or the
// identity request times out, or the automatic synchronisation aborts.
#include "ui_ModeSync.h"

#include <QFrame>
#include <QPointer>

#include <memory>

class IMemAPI;
class QLabel;
class QPixmap;
class VornIMemAPI_tollan;
class CSimpleNotifier_tollan;
class MainEditorIEditorExtensions_tollan;

class ModeSync : public QFrame, public Ui_ModeSync {
    Q_OBJECT

public:
    // Frames of the online switch strip.
    static constexpr int kSwitchFrames = 4;
    static constexpr int kSyncingFrame = 3;
    // "00kEditorState/kOnline" reads 2 when online.
    static constexpr int kOnlineValue = 2;
    static constexpr int kOfflineValue = 1;
    // The preference passed on as the first argument of the synchronisation.
    static constexpr int kPrefSyncOnClick = 516;

    ModeSync(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    ~ModeSync() override;

    // The window hands over its memory API; the panel binds its buttons and
    // follows the online parameter from then on.
    void setMemAPI(IMemAPI* memory);

    // The strip frame the switch shows now: 3 while syncing, otherwise the online
    // value, kept inside the strip.
    int switchFrame() const;
    bool isSyncing() const { return m_syncing; }
    int onlineValue() const { return m_onlineValue; }
    QLabel* coverLabel() const { return m_coverLabel; }

public slots:
    void compareMode(bool on);
    void onlineClicked();
    void onlineChanged(int value);
    void syncCompleted();

private:
    void updateSwitchImage();
    // Connects (or disconnects) the time-out of the identity request and the
    // abort of the automatic synchronisation to syncCompleted.
    void connectSyncEnd(bool on);

    MainEditorIEditorExtensions_tollan* m_owner;
    VornIMemAPI_tollan* m_memAPI = nullptr;
    int m_onlineValue = 0;
    bool m_syncing = false;
    QPointer<CSimpleNotifier_tollan> m_onlineNotifier;
    std::unique_ptr<QPixmap> m_switchImages;
    QLabel* m_coverLabel = nullptr;
};
