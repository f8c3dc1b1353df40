#pragma once
// The Setup dialog: how knobs, sliders and increment buttons follow the mouse,
// the knob guide, the on-screen keyboard's velocity and the start-up mode,
// with the setup-and-sync panel above them. OK writes the preferences, applies
// the panel and saves every preference into the settings store.
#include "addons/common/DialogKeys.h"
#include "ui_setup.h"

#include <QFrame>

class SetupUpper;
class VornIMemAPI_tollan;

class Setup : public QFrame, public Ui::setup {
    Q_OBJECT

public:
    // Editor preferences of the dialog.
    enum Preference : int {
        kPrefKnobMouse = 517,
        kPrefSliderMouse = 518,
        kPrefKnobGuide = 520,
        kPrefVelocityFixed = 530,
        kPrefVelocity = 531,
        kPrefIncDec = 540,
        kPrefStartupMode = 567,
    };
    // The start-up mode as the editor stores it.
    static constexpr int kVoiceModeValue = 0;
    static constexpr int kMultiModeValue = 5;

    explicit Setup(QWidget* parent);
    ~Setup() override;

    virtual VornIMemAPI_tollan* vornMemAPI() const = 0;
    // The page template's hooks.
    void attached();
    void pageClosing() {}

    SetupUpper* upperPanel() const { return m_upper; }
    int glowStep() const { return m_keys->step(); }

public slots:
    virtual void accept();
    void enter();
    void cancel();

private:
    void loadControls();
    void storeControls();

    // All on the user-interface thread.
    SetupUpper* m_upper = nullptr;
    DialogKeys_tollan* m_keys = nullptr;
};
