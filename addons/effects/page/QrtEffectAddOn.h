#pragma once
// The scaffold of the effect add-ons: one numbered command per kind of effect
// block the effect can sit in; each command makes the effect's page for that
// block. The records carry the add-on's name and class id, no menu place.
#include "addons/common/AddOnObject.h"

#include <QWidget>

#include <new>

// The body of each deliverable's vorn_factory: a new add-on with use count 1,
// or null when it cannot be made.
template <class AddOn> IGenericEditorPluginInterface* makeQrtEffectAddOn() {
    return new (std::nothrow) AddOn();
}

// The command's page class, instantiated on the effect's page widget class.
template <template <class> class... Pages> struct QrtEffectCommands {};

template <class Editor, class Commands> class QrtEffectEditorAddOn;

template <class Editor, template <class> class... Pages>
class QrtEffectEditorAddOn<Editor, QrtEffectCommands<Pages...>> : public AddOnObject_tollan {
public:
    static constexpr int kCommandCount = int(sizeof...(Pages));

    QrtEffectEditorAddOn(const Z_GUID& classId, const char* name)
        : AddOnObject_tollan(nullptr, kIUnknownBytes, false,
                             AddOnIdentity_tollan{classId, name, kCommandCount}) {}

    // The pages are bound by the shell; the add-on keeps nothing.
    HRESULT attachEditor(IMemAPI*, IClientServices*) override { return S_OK; }

    QWidget* performCommand(int index, int* result) override {
        QWidget* page = isCommand(index) ? makePage(index) : nullptr;
        answer(result, page ? S_OK : E_FAIL);
        return page;
    }

protected:
    void describeCommand(int, AddOnMenuEntry& entry) override { entry.reservedByte = 0; }

private:
    QWidget* makePage(int index) {
        using Maker = QWidget* (*)(IGenericEditorPluginInterface*);
        static constexpr Maker kMakers[] = {&makeOne<Pages>...};
        try {
            return kMakers[index - 1](this);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

    template <template <class> class Page> static QWidget* makeOne(IGenericEditorPluginInterface* owner) {
        auto* page = new Page<Editor>(owner, nullptr, nullptr, Qt::WindowFlags{});
        // Closing the window deletes the page.
        page->setAttribute(Qt::WA_DeleteOnClose);
        return page;
    }
};
