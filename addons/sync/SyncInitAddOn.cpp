/*
 * Turns a command number into a modal page for the shell's window. performCommand closes the page
 * before it and builds the next; a dialog with remembered settings first gets back what m_states
 * holds. Those dialogs share m_states and write into it from their destructor through remember(),
 * so settings pass from a dying page to a later one. attachEditor drops them when an editor is
 * attached.
 */
#include "addons/sync/SyncInitAddOn.h"

#include "IClientServices.h"
#include "addons/sync/BulkDialog.h"
#include "addons/sync/InitMixing.h"
#include "addons/sync/InitPart.h"
#include "addons/sync/Setup.h"
#include "addons/sync/SyncDialog.h"
#include "addons/sync/SyncInitIEditorExtensions.h"
#include "addons/sync/Utility.h"
#include "framework/utilities/Utilities.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QString>
#include <QWidget>

SyncInitAddOn::SyncInitAddOn(IUnknown* outerObject, CFUUIDBytes factoryId, bool registerInstance)
    : AddOnObject_tollan(outerObject, factoryId, registerInstance,
                         AddOnIdentity_tollan{kSyncInitAddOnClassId, "SyncInit", kCommandCount}) {}

void SyncInitAddOn::describeCommand(int index, AddOnMenuEntry& entry) {
    // Command numbers start at 1 and the table at 0: command 5 reads kCommands[4]. The index is
    // not checked here, so it must lie between 1 and kCommandCount.
    const SyncInitCommand_tollan& command = kCommands[index - 1];
    entry.menuOrder = command.menuOrder;
    entry.itemOrder = command.entryOrder;
    // Without a menu entry the record keeps a new record's flags.
    if (!command.menuTitle) return;
    // Both strings made here are handed over as raw pointers in the entry; this function does not
    // delete them. The Data Sync entry becomes "&Bulk[/]&Data Sync..." when untranslated.
    entry.menuPath = new QString(QCoreApplication::translate("SyncInitAddOn", command.menuTitle) +
                                 QStringLiteral("[/]") +
                                 QCoreApplication::translate("SyncInitAddOn", command.entryTitle));
    if (command.shortcut) entry.shortcut = new QKeySequence(QString::fromLatin1(command.shortcut));
    if (command.separator)
        entry.flags |= NS_AddOnFlags_tollan::kSeparatorBefore;
    else
        entry.flags &= UINT16(~NS_AddOnFlags_tollan::kSeparatorBefore);
}

QWidget* SyncInitAddOn::performCommand(int index, int* result) {
    // This comes before the check of the number, so even an unknown command closes the open page.
    // The QPointer is null once that page has been destroyed.
    if (m_lastPage) m_lastPage->close();
    if (!isCommand(index)) {
        answer(result, E_FAIL);
        return nullptr;
    }
    QWidget* main = nullptr;
    // A failed call may have left something in main, so it is set to null again; the page is then
    // made without a parent.
    if (!hostServices || hostServices->mainWidget(&main) != S_OK) main = nullptr;
    QWidget* parent = main ? main->parentWidget() : nullptr;
    QWidget* page = nullptr;
    switch (index) {
    case kInitMixingCommand: {
        auto* dialog = new SyncInitIEditorExtensions<InitMixing>(parent, hostServices, m_states);
        if (m_states->mixingKept) dialog->restoreState(m_states->mixing);
        page = dialog;
        break;
    }
    case kInitPartCommand: {
        auto* dialog = new SyncInitIEditorExtensions<InitPart>(parent, hostServices, m_states);
        if (m_states->partVoiceKept) dialog->restoreState(m_states->partVoice);
        page = dialog;
        break;
    }
    case kBulkCommand: {
        auto* dialog = new SyncInitIEditorExtensions<BulkDialog>(parent, hostServices, m_states);
        if (m_states->bulkKept) dialog->restoreState(m_states->bulk);
        page = dialog;
        break;
    }
    case kSetupCommand:
        // With no states passed, the wrapper's owner stays null and its destructor remembers
        // nothing.
        page = new SyncInitIEditorExtensions<Setup>(parent, hostServices);
        break;
    case kUtilityCommand:
        page = new SyncInitIEditorExtensions<Utility_tollan>(parent, hostServices);
        break;
    case kSyncDialogCommand:
        page = new SyncInitIEditorExtensions<SyncDialog_tollan>(parent, hostServices);
        break;
    }
    m_lastPage = page;
    answer(result, S_OK);
    return page;
}

HRESULT SyncInitAddOn::attachEditor(IMemAPI* memory, IClientServices* services) {
    // Clears just the kept flags. The old values stay in place but are not restored, because
    // performCommand tests the flag first.
    m_states->forget();
    return AddOnObject_tollan::attachEditor(memory, services);
}

void SyncRememberedStates_tollan::remember(IEditorExtensions_tollan* page) {
    // Called from the wrapper's destructor body, when its base classes are still whole, so the
    // cast can still find the dialog and saveState can read it.
    if (auto* mixingDialog = dynamic_cast<InitMixing*>(page)) {
        mixing = mixingDialog->saveState();
        mixingKept = true;
    } else if (auto* partDialog = dynamic_cast<InitPart*>(page)) {
        partVoice = partDialog->saveState();
        partVoiceKept = true;
    } else if (auto* bulkDialog = dynamic_cast<BulkDialog*>(page)) {
        bulk = bulkDialog->saveState();
        bulkKept = true;
    }
}

// The add-on's one export. The synchronisation dialog comes up with the first
// Open: its pictures are decoded ahead, once the editor has painted.
extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* vorn_factory() {
    NS_Utilities_tollan::decodePicturesAhead(nullptr, SyncDialog_tollan::pictures());
    return new SyncInitAddOn(nullptr, kIUnknownBytes, false);
}
