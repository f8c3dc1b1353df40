#include "addons/maineditor/shell/MainEditorAddOn.h"

#include "AddOnMenuEntryDelete.h"
#include "IClientServices.h"
#include "IMemAPI.h"
#include "ShellInterfaces.h"
#include "addons/maineditor/shell/FontSubstitution.h"
#include "addons/maineditor/shell/MainEditorConstants.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "framework/utilities/ComSupport.h"
#include "framework/utilities/DocumentFramework.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QString>
#include <QWidget>

#include <cstring>

namespace {

struct MainEditorCommandRow {
    const char* menu;     // null: the command has no menu item
    const char* item;
    const char* shortcut;
    UINT16 menuOrder;
    UINT16 itemOrder;
    bool separatorBefore;
};

// Commands 1 to 8; texts are translated in the add-on's own context.
constexpr MainEditorCommandRow kMainEditorCommands[mainEditorAddOn_tollan::kCommandCount] = {
    {nullptr, nullptr, nullptr, 2100, 2100, false},
    {QT_TRANSLATE_NOOP("mainEditorAddOn", "&Edit"), QT_TRANSLATE_NOOP("mainEditorAddOn", "&Undo"), "Ctrl+Z", 200, 100,
     false},
    {QT_TRANSLATE_NOOP("mainEditorAddOn", "&Edit"), QT_TRANSLATE_NOOP("mainEditorAddOn", "&Redo"), "Ctrl+Y", 200, 200,
     false},
    {QT_TRANSLATE_NOOP("mainEditorAddOn", "&Edit"), QT_TRANSLATE_NOOP("mainEditorAddOn", "&Copy"), "Ctrl+C", 200, 300,
     true},
    {QT_TRANSLATE_NOOP("mainEditorAddOn", "&Edit"), QT_TRANSLATE_NOOP("mainEditorAddOn", "&Paste"), "Ctrl+V", 200, 400,
     false},
    {QT_TRANSLATE_NOOP("mainEditorAddOn", "&Edit"), QT_TRANSLATE_NOOP("mainEditorAddOn", "&Mixing Compare"), "Ctrl+M",
     200, 1000, true},
    {QT_TRANSLATE_NOOP("mainEditorAddOn", "&Edit"), QT_TRANSLATE_NOOP("mainEditorAddOn", "&Voice Compare"), "Ctrl+P",
     200, 1100, false},
    {QT_TRANSLATE_NOOP("mainEditorAddOn", "&Help"), QT_TRANSLATE_NOOP("mainEditorAddOn", "&Manual"), "F1", 500, 100,
     false},
};

QString mainEditorAddOnTr(const char* text)
{
    return QCoreApplication::translate("mainEditorAddOn", text);
}

bool mainEditorAddOnSameId(const CFUUIDBytes& first, const CFUUIDBytes& second)
{
    return std::memcmp(&first, &second, sizeof(CFUUIDBytes)) == 0;
}

} // namespace

mainEditorAddOn_tollan::mainEditorAddOn_tollan(IUnknown* outerObject, CFUUIDBytes factoryId, bool registerInstance)
    : outer(outerObject)
{
    // The stand-in's plug-in table has no instance registry: the id is only kept.
    CFUUIDRef factory = CFUUIDCreateFromUUIDBytes(nullptr, factoryId);
    if (registerInstance)
        factoryInstance = factory;
    else if (factory)
        CFRelease(factory);
}

mainEditorAddOn_tollan::~mainEditorAddOn_tollan() = default;

HRESULT mainEditorAddOn_tollan::QueryInterface(CFUUIDBytes interfaceId, void** out)
{
    if (outer)
        return outer->QueryInterface(interfaceId, out);
    if (!out)
        return E_INVALIDARG;
    if (!mainEditorAddOnSameId(interfaceId, kIUnknownBytes)
        && !mainEditorAddOnSameId(interfaceId, kIGenericEditorPluginInterfaceBytes)) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<IGenericEditorPluginInterface*>(this);
    return S_OK;
}

ULONG mainEditorAddOn_tollan::AddRef()
{
    if (outer)
        return outer->AddRef();
    return ULONG(InterlockedExchangeAdd(&referenceCount, 1) + 1);
}

ULONG mainEditorAddOn_tollan::Release()
{
    if (outer)
        return outer->Release();
    const SINT32 count = InterlockedExchangeAdd(&referenceCount, -1) - 1;
    if (count == 0) {
        CFUUIDRef instance = factoryInstance;
        delete this;
        if (instance)
            CFRelease(instance);
    }
    return ULONG(count);
}

HRESULT mainEditorAddOn_tollan::attachEditor(IMemAPI* memory, IClientServices* services)
{
    memAPI = memory;
    hostServices = services;
    mainWindow = nullptr;
    return S_OK;
}

HRESULT mainEditorAddOn_tollan::detachEditor()
{
    return S_OK;
}

HRESULT mainEditorAddOn_tollan::optionalCall5(int)
{
    return S_OK;
}

int mainEditorAddOn_tollan::commandCount(int* result)
{
    if (result)
        *result = S_OK;
    return kCommandCount;
}

AddOnMenuEntry* mainEditorAddOn_tollan::menuEntry(int index, int* result)
{
    if (index < 1 || index > kCommandCount) {
        if (result)
            *result = E_FAIL;
        return nullptr;
    }
    auto* entry = new AddOnMenuEntry;
    initialiseAddOnMenuEntry(*entry);
    entry->classId = guidToUuidBytes(kMainEditorAddOnClassId);
    entry->title = new QString(QStringLiteral("NEBLA-TOLLAN Editor"));
    const MainEditorCommandRow& row = kMainEditorCommands[index - 1];
    if (!row.menu) {
        entry->flags |= NS_AddOnFlags_tollan::kPageCommand | NS_AddOnFlags_tollan::kKeepOnClose;
    } else {
        entry->shortcut = new QKeySequence(QString::fromLatin1(row.shortcut));
        entry->menuPath = new QString(mainEditorAddOnTr(row.menu) + QStringLiteral("[/]") + mainEditorAddOnTr(row.item));
        entry->menuOrder = row.menuOrder;
        entry->itemOrder = row.itemOrder;
        entry->flags |= NS_AddOnFlags_tollan::kPlainAction;
        if (row.separatorBefore)
            entry->flags |= NS_AddOnFlags_tollan::kSeparatorBefore;
    }
    if (result)
        *result = S_OK;
    return entry;
}

HRESULT mainEditorAddOn_tollan::freeMenuEntry(AddOnMenuEntry* entry)
{
    if (!entry)
        return E_FAIL;
    deleteAddOnMenuEntry(entry);
    return S_OK;
}

QWidget* mainEditorAddOn_tollan::performCommand(int index, int* result)
{
    auto answer = [result](HRESULT code) {
        if (result)
            *result = code;
    };
    QObject* companion = memAPI ? memAPI->MAPI_qself() : nullptr;
    const bool editorCore = dynamic_cast<NS_Utilities_tollan::TDocuSaveLoad*>(companion) != nullptr;
    if (!editorCore || !hostServices || index < 1 || index > kCommandCount) {
        answer(E_FAIL);
        return nullptr;
    }
    switch (index) {
    case 1: {
        NS_MainEditor_tollan::installFontSubstitutions();
        MainEditorIEditorExtensions_tollan* window = NS_MainEditor_tollan::createMainEditorWindow(this, hostServices);
        mainWindow = window;
        answer(S_OK);
        return window;
    }
    case 2:
    case 3:
        answer(memAPI->MAPI_performUndoRedo(index == 2));
        return nullptr;
    case 4:
    case 5:
    case 6:
    case 7:
        // Without a window these do nothing, and that is no failure.
        if (MainEditorIEditorExtensions_tollan* window = mainWindow.data()) {
            if (index == 4)
                window->doCopy();
            else if (index == 5)
                window->doPaste();
            else if (index == 6)
                window->doMultiCompare();
            else
                window->doVoiceCompare();
        }
        answer(S_OK);
        return nullptr;
    default:
        answer(hostServices->showHelp(kNamePrefix + kProductWord));
        return nullptr;
    }
}

IEditorExtensions_tollan* mainEditorAddOn_tollan::editorExtensionsOf(QWidget* page, int* result)
{
    if (result)
        *result = S_OK;
    return dynamic_cast<IEditorExtensions_tollan*>(page);
}

MainEditorIEditorExtensions_tollan* mainEditorAddOn_tollan::currentMainWindow() const
{
    return mainWindow.data();
}

// The add-on's one export.
extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* vorn_factory()
{
    return new mainEditorAddOn_tollan(nullptr, kIUnknownBytes, false);
}
