#pragma once
// The initialise-part-voice page: resets the edited part's voice, for a normal
// voice its common section and chosen elements, for a drum voice its common
// section and chosen drum keys (picked on a keyboard that also plays them).
#include "addons/common/DialogKeys.h"
#include "addons/sync/SyncRemembered.h"
#include "ui_initPart.h"

#include <QFrame>
#include <QPointer>

class CSimpleNotifier_tollan;
class VornIMemAPI_tollan;

class InitPart : public QFrame, public Ui::initPart {
    Q_OBJECT

public:
    static constexpr int kElementCount = 8;
    static constexpr int kDrumKeyCount = 73;

    explicit InitPart(QWidget* parent);

    virtual VornIMemAPI_tollan* vornMemAPI() const = 0;
    void attached();
    // No note may hang when the page goes away.
    void pageClosing();

    void restoreState(const InitPartState_tollan& state);
    InitPartState_tollan saveState() const;

    int voiceType() const { return m_voiceType; }
    bool noteSounding() const { return m_sounding; }
    int soundingKey() const { return m_key; }

public slots:
    void accept();
    void allClicked();
    void clearClicked();
    void buttonChanged();
    void keyboardOn(int key, int velocity);
    void keyboardOff(int key, int velocity);

private:
    bool isDrum() const { return m_voiceType != 0; }
    bool drumKeyOn(int index) const;
    bool anyElementOn() const;
    bool anyDrumKeyOn() const;
    // The fixed velocity from the preferences when one is set; always a data byte.
    int velocityFor(int velocity, bool noteOn) const;
    void sendNote(int status, int key, int velocity);

    // All on the user-interface thread.
    QPointer<CSimpleNotifier_tollan> m_typeNotifier;
    int m_voiceType = 0;
    bool m_multi = false; // the editor's mode when the page was attached
    bool m_sounding = false;
    int m_channel = 0;
    int m_key = 0;
};
