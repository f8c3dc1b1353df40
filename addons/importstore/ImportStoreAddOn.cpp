/*
 * Offers four menu commands to the editor shell and carries them out. describeCommand fills a menu
 * entry from the kCommands table, and performCommand later runs the command of the same number.
 * Import and Store Voice hand back a page; Store Global and Store Mixing act at once through the
 * editor core and hand back null, so a failed store there is told in a message box.
 */
#include "addons/importstore/ImportStoreAddOn.h"

#include "IClientServices.h"
#include "addons/importstore/ImportDialog.h"
#include "addons/importstore/ImportStoreIEditorExtensions.h"
#include "addons/importstore/ImportStoreMessages.h"
#include "addons/importstore/StoreDialog.h"
#include "console/VornIMemAPI.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QString>
#include <QWidget>

ImportStoreAddOn::ImportStoreAddOn(IUnknown* outerObject, CFUUIDBytes factoryId, bool registerInstance)
    : AddOnObject_tollan(outerObject, factoryId, registerInstance,
                         AddOnIdentity_tollan{kImportStoreAddOnClassId, "", kCommandCount}) {}

void ImportStoreAddOn::describeCommand(int index, AddOnMenuEntry& entry) {
    // Command numbers start at 1 and the table at 0: index 2 reads kCommands[1], Store Global. The
    // index is not checked, so it must lie between 1 and kCommandCount.
    const ImportStoreCommand_tollan& command = kCommands[index - 1];
    entry.menuOrder = command.menuOrder;
    entry.itemOrder = command.entryOrder;
    // Menu and entry titles are translated separately, which keeps the separator out of the
    // translators' hands. Untranslated, command 1 gives "&File[/]&Import...".
    entry.menuPath = new QString(QCoreApplication::translate("ImportStoreAddOn", command.menuTitle) +
                                 QStringLiteral("[/]") +
                                 QCoreApplication::translate("ImportStoreAddOn", command.entryTitle));
    // Every record carries a shortcut, empty where the command has none.
    entry.shortcut = new QKeySequence(QString::fromLatin1(command.shortcut));
    // Set or cleared explicitly, so the bit does not depend on what the entry held before; the
    // other flags stay as they are.
    if (command.separator)
        entry.flags |= NS_AddOnFlags_tollan::kSeparatorBefore;
    else
        entry.flags &= UINT16(~NS_AddOnFlags_tollan::kSeparatorBefore);
}

// Null when memAPI is null or another implementation; performCommand then answers E_FAIL.
VornIMemAPI_tollan* ImportStoreAddOn::vornMemAPI() const {
    return dynamic_cast<VornIMemAPI_tollan*>(memAPI);
}

QWidget* ImportStoreAddOn::performCommand(int index, int* result) {
    switch (index) {
    case kImportCommand:
    case kStoreVoiceCommand: {
        QWidget* main = nullptr;
        if (!hostServices || hostServices->mainWidget(&main) != S_OK) main = nullptr;
        // The page goes beside the main widget, under the same parent. Without host services or a
        // main widget the parent is null.
        QWidget* parent = main ? main->parentWidget() : nullptr;
        QWidget* page = nullptr;
        if (index == kImportCommand)
            page = new ImportStoreIEditorExtensions<Import_tollan>(parent, hostServices);
        else
            page = new ImportStoreIEditorExtensions<StoreVoice>(parent, hostServices);
        answer(result, page ? S_OK : E_FAIL);
        return page;
    }
    case kStoreGlobalCommand:
    case kStoreMixingCommand: {
        VornIMemAPI_tollan* memory = vornMemAPI();
        if (!memory) {
            answer(result, E_FAIL);
            return nullptr;
        }
        const HRESULT stored =
            index == kStoreGlobalCommand ? memory->MAPI_storeSystem() : memory->MAPI_storeCurrentMulti();
        answer(result, stored);
        // The shell does not look at the result: the add-on says it.
        if (FAILED(stored)) {
            QWidget* main = nullptr;
            if (!hostServices || hostServices->mainWidget(&main) != S_OK) main = nullptr;
            // Names the store only as a fallback: showStoreFailure prefers the core's own record
            // of the last store when that did not end well.
            const Transfer::Ending attempted{
                index == kStoreGlobalCommand ? Transfer::Kind::StoreGlobal : Transfer::Kind::StoreMixing,
                Transfer::Outcome::Failed};
            NS_ImportStoreMessage_tollan::showStoreFailure(main ? main->parentWidget() : nullptr, memory, stored,
                                                           attempted);
        }
        return nullptr;
    }
    default:
        answer(result, E_FAIL);
        return nullptr;
    }
}

// The add-on's one export.
extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* vorn_factory() {
    return new ImportStoreAddOn(nullptr, kIUnknownBytes, false);
}
