#pragma once
// The add-on interface: every add-on library exports vorn_factory, which hands
// the shell one add-on object. Add-ons are built separately against this
// header, so the order of the virtual operations and the layout of the command
// record are part of the interface.
#include "HostInterfaces.h"
#include "IUnknown.h"
#include "Z_GUID.h"
#include "tollan_types.h"

#include <cstddef>
#include <cstring>

class IClientServices;
class IMemAPI;
class QKeySequence;
class QString;
class QVariant;
class QWidget;
class IGenericEditorPluginInterface;

inline constexpr CFUUIDBytes kIGenericEditorPluginInterfaceBytes =
    NS_HostIds_tollan::uuidBytes("6E5CB24E-A0BB-400D-9B75-042334A0C76A");

// A class id as it travels in a command record: the three numeric fields most
// significant byte first, the eight trailing bytes as they stand.
inline constexpr CFUUIDBytes guidToUuidBytes(const Z_GUID& guid)
{
    return CFUUIDBytes{UINT8(guid.Data1 >> 24), UINT8(guid.Data1 >> 16), UINT8(guid.Data1 >> 8), UINT8(guid.Data1),
                       UINT8(guid.Data2 >> 8),  UINT8(guid.Data2),       UINT8(guid.Data3 >> 8), UINT8(guid.Data3),
                       guid.Data4[0],           guid.Data4[1],           guid.Data4[2],          guid.Data4[3],
                       guid.Data4[4],           guid.Data4[5],           guid.Data4[6],          guid.Data4[7]};
}

// Flags of a command record, as the shell reads them.
namespace NS_AddOnFlags_tollan {
inline constexpr UINT16 kSingleWindow = 0x001;   // bring an existing window forward instead
inline constexpr UINT16 kSeparatorBefore = 0x002; // separator before the menu item
inline constexpr UINT16 kOneShot = 0x008;        // the page runs its command and goes
inline constexpr UINT16 kPlainAction = 0x010;    // no busy cursor, no memory lock
inline constexpr UINT16 kHandPageOut = 0x020;    // with kOneShot: the caller gets the page
inline constexpr UINT16 kPageCommand = 0x040;    // opened with the add-on's pages as a whole
inline constexpr UINT16 kToolWindow = 0x080;     // stays on top
inline constexpr UINT16 kKeepOnClose = 0x100;    // only hidden when closed
inline constexpr UINT16 kCloseSiblings = 0x200;  // closes the windows of the add-on's other commands
} // namespace NS_AddOnFlags_tollan

// One command of an add-on. The add-on allocates, fills and frees it; the
// shell only reads it. 64-bit layout pinned below.
struct AddOnMenuEntry {
    CFUUIDBytes classId;                          // the add-on's class id, CoreFoundation byte order
    IGenericEditorPluginInterface* commandOwner;  // performs the command; null: this add-on
    UINT32 pageId;                                // window number told with the page; 0: the command index
    QString* title;                               // window title; null for none
    QKeySequence* shortcut;                       // null for none
    QString* menuPath;                            // titles and item text joined with "[/]"; null: no item
    UINT16 menuOrder;                             // first sort key
    UINT16 itemOrder;                             // second sort key
    UINT16 flags;                                 // NS_AddOnFlags_tollan
    char code[9];                                 // window-control name, zero-terminated; empty for none
    UINT8 reservedByte;
    SINT32 reservedWord1;                         // window-control value
    SINT32 commandNumber;                         // given to performCommand when at least 1
    SINT32 reservedWord2;                         // menu position: id of the item's menus
    SINT32 menuItemId;                            // the menu item's id; -1 lets the menu choose
};
static_assert(offsetof(AddOnMenuEntry, classId) == 0);
static_assert(sizeof(void*) != 8 || offsetof(AddOnMenuEntry, commandOwner) == 16);
static_assert(sizeof(void*) != 8 || offsetof(AddOnMenuEntry, pageId) == 24);
static_assert(sizeof(void*) != 8 || offsetof(AddOnMenuEntry, title) == 32);
static_assert(sizeof(void*) != 8 || offsetof(AddOnMenuEntry, shortcut) == 40);
static_assert(sizeof(void*) != 8 || offsetof(AddOnMenuEntry, menuPath) == 48);
static_assert(sizeof(void*) != 8 || offsetof(AddOnMenuEntry, menuOrder) == 56);
static_assert(sizeof(void*) != 8 || offsetof(AddOnMenuEntry, itemOrder) == 58);
static_assert(sizeof(void*) != 8 || offsetof(AddOnMenuEntry, flags) == 60);
static_assert(sizeof(void*) != 8 || offsetof(AddOnMenuEntry, code) == 62);
static_assert(sizeof(void*) != 8 || offsetof(AddOnMenuEntry, reservedByte) == 71);
static_assert(sizeof(void*) != 8 || offsetof(AddOnMenuEntry, reservedWord1) == 72);
static_assert(sizeof(void*) != 8 || offsetof(AddOnMenuEntry, commandNumber) == 76);
static_assert(sizeof(void*) != 8 || offsetof(AddOnMenuEntry, reservedWord2) == 80);
static_assert(sizeof(void*) != 8 || offsetof(AddOnMenuEntry, menuItemId) == 84);
static_assert(sizeof(void*) != 8 || sizeof(AddOnMenuEntry) == 88);

// The initial values every add-on starts a record from.
inline void initialiseAddOnMenuEntry(AddOnMenuEntry& entry)
{
    std::memset(&entry, 0, sizeof entry);
    entry.menuOrder = 2100;
    entry.itemOrder = 2100;
    entry.flags = NS_AddOnFlags_tollan::kSingleWindow;
    entry.reservedByte = 1;
    entry.reservedWord2 = -1;
    entry.menuItemId = -1;
}

// A page's private data, kept with the workspace in the host's document.
class IPersistPrivateData_tollan {
public:
    virtual HRESULT savePrivateData(QVariant& data) = 0;
    virtual HRESULT loadPrivateData(const QVariant& data) = 0;

protected:
    ~IPersistPrivateData_tollan() = default;
};

class IEditorExtensionsBase_tollan : public IPersistPrivateData_tollan {
public:
    virtual HRESULT attachMemAPI(IMemAPI* memory) = 0;
    // A one-shot page runs its command here.
    virtual HRESULT extensionCall(int code) = 0;
    // The add-on object that made the page; null and 0x80000008 when none.
    virtual HRESULT pageStatus(IGenericEditorPluginInterface** addOn) = 0;

protected:
    ~IEditorExtensionsBase_tollan() = default;
};

// The page interface: the second base of every add-on page widget.
class IEditorExtensions_tollan : public IEditorExtensionsBase_tollan {
public:
    HRESULT extensionCall(int) override { return E_NOTIMPL; }

protected:
    ~IEditorExtensions_tollan() = default;
};

class IGenericEditorPluginInterfaceBase : public IUnknown {
public:
    virtual HRESULT attachEditor(IMemAPI* memory, IClientServices* services) = 0;
    virtual HRESULT detachEditor() = 0;
    // Notices from the shell: 0 menus built, 1 editor window going, 2 reopening done.
    virtual HRESULT optionalCall5(int code) = 0;
    // The number of commands, numbered from 1.
    virtual int commandCount(int* result) = 0;
    // A new record for the command, or null; the shell frees it with freeMenuEntry.
    virtual AddOnMenuEntry* menuEntry(int index, int* result) = 0;
    virtual AddOnMenuEntry* menuEntryEx(int index, int* result) = 0;
    virtual HRESULT freeMenuEntry(AddOnMenuEntry* entry) = 0;
    // The page the command made, or null.
    virtual QWidget* performCommand(int index, int* result) = 0;
    virtual IEditorExtensions_tollan* editorExtensionsOf(QWidget* page, int* result) = 0;
    // Which window number the page just made belongs to.
    virtual HRESULT optionalCall12(QWidget* page, int id) = 0;
    virtual int optionalCall13(int argument) = 0;

protected:
    ~IGenericEditorPluginInterfaceBase() = default;
};

class IGenericEditorPluginInterface : public IGenericEditorPluginInterfaceBase {
public:
    HRESULT optionalCall5(int) override { return E_NOTIMPL; }
    AddOnMenuEntry* menuEntryEx(int index, int* result) override { return menuEntry(index, result); }
    HRESULT optionalCall12(QWidget*, int) override { return E_NOTIMPL; }
    int optionalCall13(int) override { return 0; }

protected:
    ~IGenericEditorPluginInterface() = default;
};

// What an add-on library exports, unmangled: a new add-on object with one
// reference for the caller.
extern "C" {
using VornFactoryFunction = IGenericEditorPluginInterface* (*)();
}
inline constexpr char kVornFactorySymbol[] = "vorn_factory";
