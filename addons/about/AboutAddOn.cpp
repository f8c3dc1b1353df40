#include "addons/about/AboutAddOn.h"

#include "AddOnMenuEntryDelete.h"
#include "IClientServices.h"
#include "ShellInterfaces.h"
#include "addons/about/AboutPage.h"
#include "framework/utilities/ComSupport.h"

#include <QCoreApplication>
#include <QString>
#include <QWidget>

#include <cstring>

namespace {

bool aboutSameId(const CFUUIDBytes& first, const CFUUIDBytes& second) {
    return std::memcmp(&first, &second, sizeof(CFUUIDBytes)) == 0;
}

} // namespace

aboutAddOn::aboutAddOn(IUnknown* outerObject, CFUUIDBytes factoryId, bool registerInstance)
    : outer(outerObject) {
    // The stand-in's plug-in table has no instance registry: the id is only kept.
    CFUUIDRef factory = CFUUIDCreateFromUUIDBytes(nullptr, factoryId);
    if (registerInstance)
        factoryInstance = factory;
    else if (factory)
        CFRelease(factory);
}

aboutAddOn::~aboutAddOn() = default;

HRESULT aboutAddOn::QueryInterface(CFUUIDBytes interfaceId, void** out) {
    if (outer) return outer->QueryInterface(interfaceId, out);
    if (!out) return E_INVALIDARG;
    if (!aboutSameId(interfaceId, kIUnknownBytes) &&
        !aboutSameId(interfaceId, kIGenericEditorPluginInterfaceBytes)) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<IGenericEditorPluginInterface*>(this);
    return S_OK;
}

ULONG aboutAddOn::AddRef() {
    if (outer) return outer->AddRef();
    return ULONG(InterlockedExchangeAdd(&referenceCount, 1) + 1);
}

ULONG aboutAddOn::Release() {
    if (outer) return outer->Release();
    const SINT32 count = InterlockedExchangeAdd(&referenceCount, -1) - 1;
    if (count == 0) {
        CFUUIDRef instance = factoryInstance;
        delete this;
        if (instance) CFRelease(instance);
    }
    return ULONG(count);
}

HRESULT aboutAddOn::attachEditor(IMemAPI*, IClientServices* services) {
    hostServices = services;
    return S_OK;
}

HRESULT aboutAddOn::detachEditor() {
    return S_OK;
}

HRESULT aboutAddOn::optionalCall5(int) {
    return S_OK;
}

int aboutAddOn::commandCount(int* result) {
    if (result) *result = S_OK;
    return kCommandCount;
}

AddOnMenuEntry* aboutAddOn::menuEntry(int index, int* result) {
    if (index != 1) {
        if (result) *result = E_FAIL;
        return nullptr;
    }
    auto* entry = new AddOnMenuEntry;
    initialiseAddOnMenuEntry(*entry);
    entry->classId = guidToUuidBytes(kAboutAddOnClassId);
    entry->title = new QString(QStringLiteral("Help"));
    entry->menuPath = new QString(QCoreApplication::translate("aboutAddOn", "&Help") + QStringLiteral("[/]") +
                                  QCoreApplication::translate("aboutAddOn", "&About"));
    entry->menuOrder = kMenuOrder;
    entry->itemOrder = kItemOrder;
    if (result) *result = S_OK;
    return entry;
}

HRESULT aboutAddOn::freeMenuEntry(AddOnMenuEntry* entry) {
    if (!entry) return E_FAIL;
    deleteAddOnMenuEntry(entry);
    return S_OK;
}

QWidget* aboutAddOn::performCommand(int index, int* result) {
    if (index != 1) {
        if (result) *result = E_FAIL;
        return nullptr;
    }
    QWidget* main = nullptr;
    if (!hostServices || hostServices->mainWidget(&main) != S_OK) main = nullptr;
    // The shell shows the page and owns its window; closing it destroys it.
    auto* page = new aboutIEditorExtensions(main ? main->parentWidget() : nullptr, hostServices);
    if (result) *result = S_OK;
    return page;
}

IEditorExtensions_tollan* aboutAddOn::editorExtensionsOf(QWidget* page, int* result) {
    if (result) *result = S_OK;
    return dynamic_cast<IEditorExtensions_tollan*>(page);
}

// The add-on's one export.
extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* vorn_factory() {
    return new aboutAddOn(nullptr, kIUnknownBytes, false);
}
