#pragma once
// The select button at the left end of every mixer row. It selects its row,
// shows the row's edit-flag mark and a receive light that is lit while notes
// sound on the row's part; in the mixing-compare look it draws its own image.
#include "widgets/RadioButton.h"

#include <QPixmap>
#include <QString>
#include <QTimer>

#include <atomic>
#include <mutex>

class COnOffButton_tollan;

class CMixerPartSelect : public CRadioButton_tollan {
    Q_OBJECT

public:
    // Edit-flag types: the common row's mark and the part and voice rows' mark;
    // any other type shows none.
    static constexpr int kEditFlagCommon = 0;
    static constexpr int kEditFlagVoice = 1;
    // The light goes out this long after the last note ended.
    static constexpr int kLightOffDelayMs = 100;
    // The row's click area: the lower part of the row, beneath its controls.
    static constexpr int kRowClickHeight = 22;

    // Placed at (left, top), as wide as the image and half as high. With a row,
    // a click on the row's empty lower part checks and focuses the button.
    CMixerPartSelect(QWidget* parent, QWidget* row, const QString& label, const QString& imageName, int left, int top);
    ~CMixerPartSelect() override;

    void setEditFlagType(int type);
    // Any thread: the count and the light go back to off, without a repaint.
    void clearNoteStatus();

    const QString& label() const { return m_label; }
    bool editFlag() const { return m_editFlag; }
    bool compareLook() const { return m_compareLook; }
    // Any thread.
    int noteCount() const;
    bool isLightOn() const;
    const QTimer& offTimer() const { return m_offTimer; }
    COnOffButton_tollan* rowClickArea() const { return m_rowClickArea; }
    // Timer calls or repaints that found themselves off the user-interface
    // thread; the marshalling keeps this at 0.
    int offThreadCalls() const { return m_offThreadCalls.load(); }

public slots:
    void setEditFlag(bool flag = true);
    // Any thread: counts a note-on (true) or a note-off (false).
    void setNoteOn(bool on);
    void compareMode(bool on);
    // The end of the light's switch-off delay.
    void slotSetNoteOn();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum TimerCall { StopTimer = 0, RestartTimer = 1, Repaint = 2 };
    // Runs call here on the user-interface thread, or posts it there as a
    // marshal event that a deleted button never receives. Without the
    // application server the call waits in the pending calls below and a
    // wake-up without data is queued to the button; Qt drops it with the button.
    void onUiThread(TimerCall call);
    void perform(TimerCall call);
    static void performMarshalled(QObject* target, int call);
    // User-interface thread: runs the pending calls.
    Q_INVOKABLE void performPending();

    // User-interface thread only.
    QString m_label;
    QPixmap m_buttonImage;
    QPixmap m_editFlagImage;
    QPixmap m_ledImage;
    bool m_editFlag = false;
    bool m_compareLook = false;
    QTimer m_offTimer;
    COnOffButton_tollan* m_rowClickArea = nullptr;

    // Guarded by m_noteMutex; any thread. A standard mutex: Qt's locks inside
    // the library, out of the thread checker's sight.
    mutable std::recursive_mutex m_noteMutex;
    int m_noteCount = 0;
    bool m_ledOn = false;

    // Guarded by m_pendingMutex: calls queued off the user-interface thread
    // without the application server, coalesced (each timer call starts with a
    // stop, so the last one decides), and whether a wake-up is on its way.
    // Written by any thread, drained by the user-interface thread.
    std::mutex m_pendingMutex;
    int m_pendingTimerCall = -1;
    bool m_pendingRepaint = false;
    bool m_wakeUpPosted = false;

    std::atomic<int> m_offThreadCalls{0};
};
