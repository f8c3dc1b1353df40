#pragma once
// The add-ons of the editor: the loader that finds them in the bundle's
// plug-in folder, the list that keeps them, and the menus built from their
// command records.
#include "IGenericEditorPlugin.h"

#include <QDir>
#include <QLibrary>
#include <QString>
#include <QUuid>

#include <memory>
#include <vector>

class CMenuStyle;
class CUserInterfaceServer_tollan;
class IClientServices;
class IMemAPI;
class QLibrary;
class QWidget;

// One loaded add-on. The add-on file stays loaded for the life of the process.
class TAddOnDescriptor {
public:
    TAddOnDescriptor(const QDir& folder, std::unique_ptr<QLibrary> library, IGenericEditorPluginInterface* addOn);
    // Releases the add-on object (the shell's one reference).
    ~TAddOnDescriptor();
    TAddOnDescriptor(const TAddOnDescriptor&) = delete;
    TAddOnDescriptor& operator=(const TAddOnDescriptor&) = delete;

    // Null when made; the class id of the last command record read.
    QUuid classId;
    std::unique_ptr<QLibrary> library;
    IGenericEditorPluginInterface* addOn = nullptr;
    QDir folder;
};

// The add-ons in the order they were found.
class TAddOnList {
public:
    TAddOnList();
    ~TAddOnList();
    TAddOnList(const TAddOnList&) = delete;
    TAddOnList& operator=(const TAddOnList&) = delete;

    int count() const { return int(m_descriptors.size()); }
    TAddOnDescriptor* at(int index) const;
    void append(std::unique_ptr<TAddOnDescriptor> descriptor);
    // Releases every add-on object.
    void clear();

    // The add-ons were attached to the parameter memory.
    bool attached = false;
    // The menus' look; the owner drops it before the list at its tear-down.
    std::unique_ptr<CMenuStyle> menuStyle;

private:
    std::vector<std::unique_ptr<TAddOnDescriptor>> m_descriptors;
};

namespace NS_AddOns_tollan {

// The class id of a record as a QUuid.
QUuid entryClassId(const AddOnMenuEntry& entry);

// The window-control name of a record; empty unless zero-terminated inside its 9 bytes.
QByteArray entryCode(const AddOnMenuEntry& entry);

// "<bundle>/Resources/Plugins/" of the bundle that holds the shell; empty
// when the shell is not inside a bundle.
QString pluginFolder();

// True for a file name ending in the platform's module suffix, in any case.
bool isAddOnFileName(const QString& path);

// Loads every add-on below folder into list, in the folder's name order
// (ignoring case), sub-folders at their place. While none is found, the scan
// is repeated, passes times in all. Answers the number of add-ons loaded.
int loadAddOns(TAddOnList& list, const QString& folder, int passes = 4);

// Attaches every add-on to the parameter memory and the services, once.
void attachAddOns(TAddOnList* list, IMemAPI* memory, IClientServices* services);

// optionalCall5(value) on every add-on, in list order.
void notifyAddOns(TAddOnList* list, IMemAPI* memory, int value);

// Builds the add-ons' menus into the server's menu bar, then the server's own.
void buildAddOnMenus(TAddOnList* list, IMemAPI* memory, CUserInterfaceServer_tollan* server);

} // namespace NS_AddOns_tollan
