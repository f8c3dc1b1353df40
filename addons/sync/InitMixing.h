#pragma once
// The initialise-mixing page: resets the current mixing to "Normal" or "GM"
// for the ticked parts and sections, or to one of the editor core's templates
// (which always covers everything), optionally routing the outputs to the
// network.
#include "addons/common/DialogKeys.h"
#include "addons/sync/SyncRemembered.h"
#include "ui_initMixing.h"

#include <QFrame>
#include <QMap>

class VornIMemAPI_tollan;

class InitMixing : public QFrame, public Ui::initMixing {
    Q_OBJECT

public:
    static constexpr int kPartCount = 16;
    // Template pop-up positions before the editor core's templates.
    static constexpr int kFirstCoreTemplate = 2;

    explicit InitMixing(QWidget* parent);

    virtual VornIMemAPI_tollan* vornMemAPI() const = 0;
    void attached();
    void pageClosing() {}

    void restoreState(const InitMixingState_tollan& state);
    InitMixingState_tollan saveState() const;

    bool preselected() const { return m_preselected; }
    const QMap<int, unsigned>& templateMap() const { return m_templates; }

public slots:
    void accept();
    void allClicked();
    void clearClicked();
    void buttonChanged();
    void changedInitializeTemplate();

private:
    void setSelection(bool master, const bool* parts, bool networkPart);
    bool coreTemplateChosen() const { return lstTemplate->value() >= kFirstCoreTemplate; }

    // All on the user-interface thread.
    QMap<int, unsigned> m_templates;
    bool m_preselected = false;
    bool m_restored = false;
    InitMixingState_tollan m_remembered;
};
