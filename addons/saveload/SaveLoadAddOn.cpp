/*
 * Puts four document commands into the File menu and starts the chosen one. A constant table
 * supplies the text, shortcut and position; describeCommand turns a row into a menu entry, and
 * performCommand checks its preconditions before handing the command number to a SaveLoadHelper.
 * The result answered there covers only the start: the document work runs later, so its outcome
 * does not come back through this add-on.
 */
#include "addons/saveload/SaveLoadAddOn.h"

#include "IClientServices.h"
#include "IMemAPI.h"
#include "addons/saveload/SaveLoadHelper.h"
#include "framework/utilities/DocumentFramework.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QString>
#include <QWidget>

namespace {

struct SaveLoadCommandRow {
    const char* item;
    const char* shortcut; // null: none
    UINT16 itemOrder;
};

// Commands 1 to 4, all in the File menu; texts are translated in the add-on's context.
constexpr SaveLoadCommandRow kSaveLoadCommands[SaveLoadAddOn::kCommandCount] = {
    {QT_TRANSLATE_NOOP("SaveLoadAddOn", "&New"), "Ctrl+N", 100},
    {QT_TRANSLATE_NOOP("SaveLoadAddOn", "&Open..."), "Ctrl+O", 200},
    {QT_TRANSLATE_NOOP("SaveLoadAddOn", "&Save"), "Ctrl+S", 300},
    {QT_TRANSLATE_NOOP("SaveLoadAddOn", "Save &As..."), nullptr, 400},
};
constexpr char kSaveLoadMenu[] = QT_TRANSLATE_NOOP("SaveLoadAddOn", "&File");

} // namespace

SaveLoadAddOn::SaveLoadAddOn(IUnknown* outerObject, CFUUIDBytes factoryId, bool registerInstance)
    : AddOnObject_tollan(outerObject, factoryId, registerInstance,
                         AddOnIdentity_tollan{kSaveLoadAddOnClassId, "SaveLoad Actions", kCommandCount}) {}

void SaveLoadAddOn::describeCommand(int index, AddOnMenuEntry& entry) {
    // Commands count from 1 and rows from 0: index 3 reads row 2, Save. The index must lie within
    // 1 to kCommandCount.
    const SaveLoadCommandRow& row = kSaveLoadCommands[index - 1];
    // Menu and item are translated separately, then joined; untranslated, command 2 gives
    // "&File[/]&Open...".
    entry.menuPath =
        new QString(QCoreApplication::translate("SaveLoadAddOn", kSaveLoadMenu) + QStringLiteral("[/]") +
                    QCoreApplication::translate("SaveLoadAddOn", row.item));
    if (row.shortcut) entry.shortcut = new QKeySequence(QString::fromLatin1(row.shortcut));
    entry.menuOrder = kMenuOrder;
    entry.itemOrder = row.itemOrder;
    // The add-on takes the memory API's lock itself and shows no busy cursor.
    entry.flags |= NS_AddOnFlags_tollan::kPlainAction;
}

QWidget* SaveLoadAddOn::performCommand(int index, int* result) {
    QObject* companion = memAPI ? memAPI->MAPI_qself() : nullptr;
    // Only a test: the helper casts again when its action runs. A null companion also gives false,
    // so absent memory ends in E_FAIL.
    const bool documents = dynamic_cast<NS_Utilities_tollan::TDocuSaveLoad*>(companion) != nullptr;
    if (!documents || !hostServices || !isCommand(index)) {
        answer(result, E_FAIL);
        return nullptr;
    }
    QWidget* main = nullptr;
    // A main widget is optional; without one the helper gets a null parent and the command still
    // starts.
    if (hostServices->mainWidget(&main) != S_OK) main = nullptr;
    // The helper runs its action from the event loop and then deletes itself.
    new SaveLoadHelper(memAPI, main ? main->parentWidget() : nullptr, index);
    answer(result, S_OK);
    return nullptr;
}

// The add-on's one export.
extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* vorn_factory() {
    return new SaveLoadAddOn(nullptr, kIUnknownBytes, false);
}
