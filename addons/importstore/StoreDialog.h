#pragma once
// The store dialogs: the base StoreSuperClass holds the form, the keys, the
// pulsing "enter" indicator and the closing when the instrument changes its
// mode (once a store under way has said how it ended); StoreVoice writes the
// current part's voice into a user bank slot.
#include "addons/common/DialogKeys.h"
#include "addons/importstore/UserBankList.h"
#include "framework/memapi/SimpleNotifier.h"
#include "ui_storeSuperClass.h"

#include <QFrame>
#include <QPointer>

class VornIMemAPI_tollan;

class StoreSuperClass : public QFrame, public Ui::storeSuperClass {
    Q_OBJECT

public:
    static constexpr int kTimerMs = 100;

    explicit StoreSuperClass(QWidget* parent);

    // Waits for the instrument with events running (console/InterfaceWait.h):
    // the dialog may be freed when it returns, which its caller checks.
    virtual bool store() = 0;
    virtual VornIMemAPI_tollan* vornMemAPI() const { return nullptr; }
    virtual void attached();

    int indicatorStep() const { return m_keys->step(); }
    VornIMemAPI_tollan* memory() const { return m_memory; }

public slots:
    virtual void selectChanged() = 0;
    void accept();
    void cancel();
    void modeChanged();

protected:
    // All on the user-interface thread.
    VornIMemAPI_tollan* m_memory = nullptr;

private:
    int m_mode = 0;
    QPointer<CSimpleNotifier_tollan> m_modeNotifier;
    // A store waits for the instrument with the event loop running: a mode
    // change meanwhile closes the dialog only after the store said its end.
    bool m_storing = false;
    bool m_closeAfterStore = false;
    DialogKeys_tollan* m_keys = nullptr;
};

class StoreVoice : public StoreSuperClass {
    Q_OBJECT

public:
    explicit StoreVoice(QWidget* parent);

    void attached() override;
    bool store() override;

    StoreVoiceUserBankList* userBankList() const { return m_list; }
    int part() const { return m_part; }

public slots:
    void allOpen();
    void allClose();
    void selectChanged() override;

private:
    // All on the user-interface thread.
    QPointer<StoreVoiceUserBankList> m_list;
    int m_part = 0;
    int m_voiceType = 0;
    QPointer<CSimpleNotifier_tollan> m_typeNotifier;
};
