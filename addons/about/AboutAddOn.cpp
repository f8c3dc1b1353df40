/*
 * Adds one command, About in the Help menu, and makes a new page for each valid request. The
 * exported factory hands out the add-on object; its base class counts references, checks command
 * numbers and fills the common part of the menu record, then calls describeCommand for the rest. A
 * page can be made before services are attached, but it then has no parent.
 */
#include "addons/about/AboutAddOn.h"

#include "IClientServices.h"
#include "addons/about/AboutPage.h"

#include <QCoreApplication>
#include <QString>
#include <QWidget>

aboutAddOn::aboutAddOn(IUnknown* outerObject, CFUUIDBytes factoryId, bool registerInstance)
    : AddOnObject_tollan(outerObject, factoryId, registerInstance,
                         AddOnIdentity_tollan{kAboutAddOnClassId, "Help", kCommandCount}) {}

void aboutAddOn::describeCommand(int, AddOnMenuEntry& entry) {
    // The two names are translated apart and the separator stays as it is, so "&Help[/]&About"
    // gives the action "&About" in the menu "&Help".
    entry.menuPath = new QString(QCoreApplication::translate("aboutAddOn", "&Help") + QStringLiteral("[/]") +
                                 QCoreApplication::translate("aboutAddOn", "&About"));
    entry.menuOrder = kMenuOrder;
    entry.itemOrder = kItemOrder;
}

QWidget* aboutAddOn::performCommand(int index, int* result) {
    if (!isCommand(index)) {
        answer(result, E_FAIL);
        return nullptr;
    }
    QWidget* main = nullptr;
    // A refusing call may still have written to the pointer, so it is cleared again before its
    // parent is read.
    if (!hostServices || hostServices->mainWidget(&main) != S_OK) main = nullptr;
    // The shell shows the page and owns its window; closing it destroys it.
    auto* page = new aboutIEditorExtensions(main ? main->parentWidget() : nullptr, hostServices);
    answer(result, S_OK);
    return page;
}

// The add-on's one export.
extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* vorn_factory() {
    // The object starts with a count of one, which belongs to the caller and is given back with
    // Release.
    return new aboutAddOn(nullptr, kIUnknownBytes, false);
}
