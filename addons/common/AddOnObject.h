#pragma once
// What every add-on object does the same way: reference counting (or passing
// the count calls on to an outer object), the two interfaces it answers, the
// editor it is attached to and the command records' common part. An add-on
// derives from it and adds its commands' places in the menus and what they do.
// Header only: each module compiles its own hidden copy, so nothing of it is
// exported beside the module's vorn_factory.
#include "AddOnMenuEntryDelete.h"
#include "IGenericEditorPlugin.h"
#include "ShellInterfaces.h"
#include "framework/utilities/ComSupport.h"
#include "platform/corefoundation/CFUUID.h"

#include <QString>
#include <QWidget>

#include <cstring>

// What tells one add-on from another in its command records.
struct AddOnIdentity_tollan {
    Z_GUID classId;
    const char* title; // window title in every record, as written (not translated)
    int commandCount;  // commands are numbered from 1
};

class AddOnObject_tollan : public IGenericEditorPluginInterface {
public:
    AddOnObject_tollan(const AddOnObject_tollan&) = delete;
    AddOnObject_tollan& operator=(const AddOnObject_tollan&) = delete;
    virtual ~AddOnObject_tollan() = default;

    HRESULT QueryInterface(CFUUIDBytes interfaceId, void** out) override {
        if (outer) return outer->QueryInterface(interfaceId, out);
        if (!out) return E_INVALIDARG;
        if (!sameId(interfaceId, kIUnknownBytes) &&
            !sameId(interfaceId, kIGenericEditorPluginInterfaceBytes)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *out = static_cast<IGenericEditorPluginInterface*>(this);
        return S_OK;
    }

    ULONG AddRef() override {
        if (outer) return outer->AddRef();
        return ULONG(InterlockedExchangeAdd(&referenceCount, 1) + 1);
    }

    ULONG Release() override {
        if (outer) return outer->Release();
        const SINT32 count = InterlockedExchangeAdd(&referenceCount, -1) - 1;
        if (count == 0) {
            CFUUIDRef instance = factoryInstance;
            delete this;
            if (instance) CFRelease(instance);
        }
        return ULONG(count);
    }

    HRESULT attachEditor(IMemAPI* memory, IClientServices* services) override {
        memAPI = memory;
        hostServices = services;
        return S_OK;
    }

    HRESULT detachEditor() override { return S_OK; }
    HRESULT optionalCall5(int) override { return S_OK; }

    int commandCount(int* result) override {
        answer(result, S_OK);
        return identity.commandCount;
    }

    AddOnMenuEntry* menuEntry(int index, int* result) override {
        if (!isCommand(index)) {
            answer(result, E_FAIL);
            return nullptr;
        }
        auto* entry = new AddOnMenuEntry;
        initialiseAddOnMenuEntry(*entry);
        entry->classId = guidToUuidBytes(identity.classId);
        entry->title = new QString(QString::fromLatin1(identity.title));
        describeCommand(index, *entry);
        answer(result, S_OK);
        return entry;
    }

    HRESULT freeMenuEntry(AddOnMenuEntry* entry) override {
        if (!entry) return E_FAIL;
        deleteAddOnMenuEntry(entry);
        return S_OK;
    }

    IEditorExtensions_tollan* editorExtensionsOf(QWidget* page, int* result) override {
        answer(result, S_OK);
        return dynamic_cast<IEditorExtensions_tollan*>(page);
    }

protected:
    // No factory of the system aggregates or registers its add-on object; the
    // stand-in's plug-in table has no instance registry, so the id is only kept.
    AddOnObject_tollan(IUnknown* outerObject, CFUUIDBytes factoryId, bool registerInstance,
                       const AddOnIdentity_tollan& addOnIdentity)
        : identity(addOnIdentity), outer(outerObject) {
        CFUUIDRef factory = CFUUIDCreateFromUUIDBytes(nullptr, factoryId);
        if (registerInstance)
            factoryInstance = factory;
        else if (factory)
            CFRelease(factory);
    }

    // The record of a valid command past the common part (class id and title):
    // its menu place, shortcut and flags.
    virtual void describeCommand(int index, AddOnMenuEntry& entry) = 0;

    bool isCommand(int index) const { return index >= 1 && index <= identity.commandCount; }

    static void answer(int* result, HRESULT code) {
        if (result) *result = code;
    }

    // What the shell attached; null until it does.
    IMemAPI* memAPI = nullptr;
    IClientServices* hostServices = nullptr;

private:
    static bool sameId(const CFUUIDBytes& first, const CFUUIDBytes& second) {
        return std::memcmp(&first, &second, sizeof(CFUUIDBytes)) == 0;
    }

    const AddOnIdentity_tollan identity;
    SINT32 referenceCount = 1;
    IUnknown* outer = nullptr;
    CFUUIDRef factoryInstance = nullptr;
};
