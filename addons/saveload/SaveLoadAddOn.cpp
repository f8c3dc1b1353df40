#include "addons/saveload/SaveLoadAddOn.h"

#include "AddOnMenuEntryDelete.h"
#include "IClientServices.h"
#include "IMemAPI.h"
#include "ShellInterfaces.h"
#include "addons/saveload/SaveLoadHelper.h"
#include "framework/utilities/ComSupport.h"
#include "framework/utilities/DocumentFramework.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QString>
#include <QWidget>

#include <cstring>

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

bool saveLoadSameId(const CFUUIDBytes& first, const CFUUIDBytes& second) {
    return std::memcmp(&first, &second, sizeof(CFUUIDBytes)) == 0;
}

} // namespace

SaveLoadAddOn::SaveLoadAddOn(IUnknown* outerObject, CFUUIDBytes factoryId, bool registerInstance)
    : outer(outerObject) {
    // The stand-in's plug-in table has no instance registry: the id is only kept.
    CFUUIDRef factory = CFUUIDCreateFromUUIDBytes(nullptr, factoryId);
    if (registerInstance)
        factoryInstance = factory;
    else if (factory)
        CFRelease(factory);
}

SaveLoadAddOn::~SaveLoadAddOn() = default;

HRESULT SaveLoadAddOn::QueryInterface(CFUUIDBytes interfaceId, void** out) {
    if (outer) return outer->QueryInterface(interfaceId, out);
    if (!out) return E_INVALIDARG;
    if (!saveLoadSameId(interfaceId, kIUnknownBytes) &&
        !saveLoadSameId(interfaceId, kIGenericEditorPluginInterfaceBytes)) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<IGenericEditorPluginInterface*>(this);
    return S_OK;
}

ULONG SaveLoadAddOn::AddRef() {
    if (outer) return outer->AddRef();
    return ULONG(InterlockedExchangeAdd(&referenceCount, 1) + 1);
}

ULONG SaveLoadAddOn::Release() {
    if (outer) return outer->Release();
    const SINT32 count = InterlockedExchangeAdd(&referenceCount, -1) - 1;
    if (count == 0) {
        CFUUIDRef instance = factoryInstance;
        delete this;
        if (instance) CFRelease(instance);
    }
    return ULONG(count);
}

HRESULT SaveLoadAddOn::attachEditor(IMemAPI* memory, IClientServices* services) {
    memAPI = memory;
    hostServices = services;
    return S_OK;
}

HRESULT SaveLoadAddOn::detachEditor() {
    return S_OK;
}

HRESULT SaveLoadAddOn::optionalCall5(int) {
    return S_OK;
}

int SaveLoadAddOn::commandCount(int* result) {
    if (result) *result = S_OK;
    return kCommandCount;
}

AddOnMenuEntry* SaveLoadAddOn::menuEntry(int index, int* result) {
    auto* entry = new AddOnMenuEntry;
    initialiseAddOnMenuEntry(*entry);
    entry->classId = guidToUuidBytes(kSaveLoadAddOnClassId);
    entry->title = new QString(QStringLiteral("SaveLoad Actions"));
    entry->menuOrder = kMenuOrder;
    // The add-on takes the memory API's lock itself and shows no busy cursor.
    entry->flags |= NS_AddOnFlags_tollan::kPlainAction;
    if (index < 1 || index > kCommandCount) {
        freeMenuEntry(entry);
        if (result) *result = E_FAIL;
        return nullptr;
    }
    const SaveLoadCommandRow& row = kSaveLoadCommands[index - 1];
    entry->menuPath =
        new QString(QCoreApplication::translate("SaveLoadAddOn", kSaveLoadMenu) + QStringLiteral("[/]") +
                    QCoreApplication::translate("SaveLoadAddOn", row.item));
    if (row.shortcut) entry->shortcut = new QKeySequence(QString::fromLatin1(row.shortcut));
    entry->itemOrder = row.itemOrder;
    if (result) *result = S_OK;
    return entry;
}

HRESULT SaveLoadAddOn::freeMenuEntry(AddOnMenuEntry* entry) {
    if (!entry) return E_FAIL;
    deleteAddOnMenuEntry(entry);
    return S_OK;
}

QWidget* SaveLoadAddOn::performCommand(int index, int* result) {
    QObject* companion = memAPI ? memAPI->MAPI_qself() : nullptr;
    const bool documents = dynamic_cast<NS_Utilities_tollan::TDocuSaveLoad*>(companion) != nullptr;
    if (!documents || !hostServices || index < 1 || index > kCommandCount) {
        if (result) *result = E_FAIL;
        return nullptr;
    }
    QWidget* main = nullptr;
    if (hostServices->mainWidget(&main) != S_OK) main = nullptr;
    // The helper runs its action from the event loop and then deletes itself.
    new SaveLoadHelper(memAPI, main ? main->parentWidget() : nullptr, index);
    if (result) *result = S_OK;
    return nullptr;
}

IEditorExtensions_tollan* SaveLoadAddOn::editorExtensionsOf(QWidget* page, int* result) {
    if (result) *result = S_OK;
    return dynamic_cast<IEditorExtensions_tollan*>(page);
}

// The add-on's one export.
extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* vorn_factory() {
    return new SaveLoadAddOn(nullptr, kIUnknownBytes, false);
}
