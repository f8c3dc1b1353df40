/*
 * Moves the preferences between the store and the dialog's controls. After construction,
 * attached() builds the panel and loads the controls; accept() later writes them back, lets the
 * panel apply its own values, saves the store and closes. The store is fetched through
 * vornMemAPI() at each use, and without one loading and storing change nothing. The key actions
 * enter() and cancel() go to the velocity field while it is being edited, otherwise to the OK or
 * Cancel button.
 */
#include "addons/sync/Setup.h"

#include "EditorSettings.h"
#include "IMemAPI.h"
#include "IPrefsQuery.h"
#include "addons/sync/SetupUpper.h"
#include "addons/sync/SyncDelays.h"
#include "console/VornIMemAPI.h"
#include "framework/utilities/Utilities.h"

#include <QSettings>

namespace {
const QPoint kSetupPanelPosition(225, 81);
constexpr int kSetupVelocityMin = 1;
constexpr int kSetupVelocityMax = 127;
} // namespace

Setup::Setup(QWidget* parent) : QFrame(parent) {
    // Closing the page destroys it.
    setAttribute(Qt::WA_DeleteOnClose);
    setupUi(this);
    NS_Utilities_tollan::adjustFont(this);
    txtVelocity->setRange(kSetupVelocityMin, kSetupVelocityMax);
    txtVelocity->setValue(kSetupVelocityMin);
    m_keys = new DialogKeys_tollan(this, frameEnter, SyncDelays_tollan::current().glowTickMs, [this] { cancel(); },
                                   [this] { enter(); });
}

Setup::~Setup() = default;

void Setup::attached() {
    // The panel talks to the editor core's widgets: only on the GUI thread.
    if (!NS_Utilities_tollan::mainThreadRunning()) return;
    // The panel is made here and not in the constructor because vornMemAPI() is pure virtual: a
    // derived class answers it, and that part does not exist yet while Setup is being constructed.
    m_upper = new SetupUpper(this, vornMemAPI());
    m_upper->move(kSetupPanelPosition);
    m_upper->show();
    loadControls();
    m_upper->loadPreferences();
}

void Setup::loadControls() {
    VornIMemAPI_tollan* memory = vornMemAPI();
    IPrefsQuery* prefs = memory ? memory->MAPI_prefs() : nullptr;
    if (!prefs) return;
    btnKnobGuid->setChecked(prefs->value(kPrefKnobGuide).toInt() != 0);
    lstKnobMouseControl->setValue(prefs->value(kPrefKnobMouse).toInt());
    lstSliderMouseControl->setValue(prefs->value(kPrefSliderMouse).toInt());
    lstIncDecAction->setValue(prefs->value(kPrefIncDec).toInt());
    (prefs->value(kPrefVelocityFixed).toInt() != 0 ? btnVelocityFix : btnVelocityFree)->click();
    txtVelocity->setValue(prefs->value(kPrefVelocity).toInt());
    // The list holds 0 or 1 where the store holds 0 or 5: a non-zero value shows as 1, and
    // storeControls() turns 1 back into 5.
    lstStartupMode->setValue(prefs->value(kPrefStartupMode).toInt() != 0 ? 1 : 0);
}

void Setup::storeControls() {
    VornIMemAPI_tollan* memory = vornMemAPI();
    IPrefsQuery* prefs = memory ? memory->MAPI_prefs() : nullptr;
    if (!prefs) return;
    prefs->setValue(kPrefKnobGuide, btnKnobGuid->isChecked());
    prefs->setValue(kPrefKnobMouse, lstKnobMouseControl->value());
    prefs->setValue(kPrefSliderMouse, lstSliderMouseControl->value());
    prefs->setValue(kPrefIncDec, lstIncDecAction->value());
    prefs->setValue(kPrefVelocityFixed, btnVelocityFix->isChecked());
    prefs->setValue(kPrefVelocity, txtVelocity->value());
    prefs->setValue(kPrefStartupMode, lstStartupMode->value() == 1 ? kMultiModeValue : kVoiceModeValue);
}

void Setup::accept() {
    // The order matters: the dialog's and the panel's values must be in the store before
    // saveToSettings() writes it out, and close() comes last because it leads to the page's
    // destruction.
    storeControls();
    // A page attached off the GUI thread has no panel to apply.
    if (m_upper) m_upper->applyPreferences();
    VornIMemAPI_tollan* memory = vornMemAPI();
    if (IPrefsQuery* prefs = memory ? memory->MAPI_prefs() : nullptr) {
        QSettings settings(QSettings::UserScope, QString::fromLatin1(NS_EditorSettings_tollan::kSettingsOrganisation),
                           QString::fromLatin1(NS_EditorSettings_tollan::kSettingsApplication));
        prefs->saveToSettings(settings);
    }
    close();
}

void Setup::enter() {
    // During editing the key belongs to the field and the dialog stays open.
    if (txtVelocity->isEditing()) {
        txtVelocity->acceptEditing();
        return;
    }
    btnOK->click();
}

void Setup::cancel() {
    if (txtVelocity->isEditing()) {
        txtVelocity->abortEditing();
        return;
    }
    btnCancel->click();
}
