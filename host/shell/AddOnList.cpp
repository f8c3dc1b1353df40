/*
 * Loads add-on modules from a folder and turns the commands they describe into menu actions.
 * loadAddOns fills a TAddOnList with descriptors, each holding a library and the object its
 * factory made. buildAddOnMenus then attaches the add-ons, gathers their command records, sorts
 * them across all add-ons, creates the actions and hands the records back. Attaching, notifying
 * and menu building each create a TMemAPILocker first, and the list's attached flag limits
 * attachment to one time.
 */
#include "AddOnList.h"

#include "AddOnMenuItem.h"
#include "CompIMPServices.h"
#include "UserInterfaceServer.h"
#include "framework/memapi/MemAPIGuards.h"
#include "framework/utilities/MenuStyle.h"
#include "framework/utilities/Utilities.h"

#include <QBrush>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QKeySequence>
#include <QLibrary>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

// Keys that give the same command on this system: an add-on names one, the
// menu answers to each (redo is Ctrl+Y and, as on the desktops here, Ctrl+Shift+Z).
struct AddOnKeyAlias {
    QKeyCombination given;
    QKeyCombination also;
};
constexpr AddOnKeyAlias kAddOnKeyAliases[] = {
    {QKeyCombination(Qt::CTRL, Qt::Key_Y), QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z)},
};

// The given key stays first in the list, which is the one QAction treats as its primary shortcut.
// Matching goes one way: Ctrl+Y yields Ctrl+Y and Ctrl+Shift+Z, while Ctrl+Shift+Z yields only
// itself. An empty key yields an empty list, so the action gets no shortcut.
QList<QKeySequence> addOnShortcuts(const QKeySequence& given)
{
    QList<QKeySequence> keys;
    if (given.isEmpty())
        return keys;
    keys << given;
    for (const AddOnKeyAlias& alias : kAddOnKeyAliases)
        if (given == QKeySequence(alias.given))
            keys << QKeySequence(alias.also);
    return keys;
}

} // namespace

// ---- Descriptors and the list ---------------------------------------------------

TAddOnDescriptor::TAddOnDescriptor(const QDir& folderOfFile, std::unique_ptr<QLibrary> libraryOfAddOn,
                                   IGenericEditorPluginInterface* addOnObject)
    : library(std::move(libraryOfAddOn))
    , addOn(addOnObject)
    , folder(folderOfFile)
{
}

// The pointer is cleared before Release(), so code that reaches this descriptor during the call
// finds no add-on and can skip it. Members are destroyed after this body, so the library object
// still exists while the add-on is released.
TAddOnDescriptor::~TAddOnDescriptor()
{
    if (IGenericEditorPluginInterface* object = addOn) {
        addOn = nullptr;
        object->Release();
    }
    // The QLibrary object goes, the file stays loaded: its code may still be
    // referred to by pages and by Qt's meta-objects.
}

TAddOnList::TAddOnList() = default;

TAddOnList::~TAddOnList()
{
    clear();
}

// The list keeps ownership of what it returns. An index out of range gives null, but loops that
// stay below count() need no check, because append() refuses null descriptors.
TAddOnDescriptor* TAddOnList::at(int index) const
{
    return index >= 0 && index < count() ? m_descriptors[std::size_t(index)].get() : nullptr;
}

void TAddOnList::append(std::unique_ptr<TAddOnDescriptor> descriptor)
{
    if (descriptor)
        m_descriptors.push_back(std::move(descriptor));
}

void TAddOnList::clear()
{
    m_descriptors.clear();
}

namespace NS_AddOns_tollan {

namespace {

constexpr char kAddOnModuleSuffix[] = ".so";

// One command record kept for the menu, with what it came from.
struct AddOnMenuTriple {
    // Belongs to the add-on that supplied it and must go back through that add-on's freeMenuEntry,
    // which is why the descriptor is kept beside it.
    AddOnMenuEntry* entry;
    TAddOnDescriptor* descriptor;
    int command;
};

QString addOnEntryPath(const AddOnMenuEntry& entry)
{
    return entry.menuPath ? *entry.menuPath : QString();
}

int loadAddOnPass(TAddOnList& list, const QString& folderPath)
{
    QDir folder(folderPath);
    if (!folder.exists())
        return 0;
    folder.setSorting(QDir::Name | QDir::IgnoreCase);
    QStringList files;
    NS_Utilities_tollan::enumDirectory(folder, files, true);
    int loaded = 0;
    for (const QString& path : files) {
        if (!isAddOnFileName(path))
            continue;
        auto library = std::make_unique<QLibrary>(path);
        // resolve() loads the file on demand and returns null both when loading fails and when the
        // symbol is absent, so one test covers both cases.
        auto factory = reinterpret_cast<VornFactoryFunction>(library->resolve(kVornFactorySymbol));
        if (!factory)
            continue;
        IGenericEditorPluginInterface* addOn = factory();
        if (!addOn)
            continue;
        QDir fileFolder = QFileInfo(path).absoluteDir();
        list.append(std::make_unique<TAddOnDescriptor>(fileFolder, std::move(library), addOn));
        ++loaded;
    }
    return loaded;
}

} // namespace

// Takes the 16 bytes in stored order with no swapping for the host: bytes beginning 12 34 56 78
// give an id beginning 12345678.
QUuid entryClassId(const AddOnMenuEntry& entry)
{
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(&entry.classId), 16));
}

// The search is bounded by the array size, so a code without a terminating zero is never read past
// its end. It comes back empty, and buildAddOnMenus then registers no window control for it.
QByteArray entryCode(const AddOnMenuEntry& entry)
{
    const void* end = std::memchr(entry.code, 0, sizeof entry.code);
    if (!end)
        return {};
    return QByteArray(entry.code, int(static_cast<const char*>(end) - entry.code));
}

// Steps up from the resources folder and back down, so /a/Contents/Resources becomes
// /a/Contents/Resources/Plugins/. The result is empty if the module can't be located or has no
// parent folder.
QString pluginFolder()
{
    const QString id = QString::fromLatin1(NS_ShellServices_tollan::kEditorBundleIdentifier);
    const QString resources = NS_Utilities_tollan::moduleLocation(&id);
    if (resources.isEmpty())
        return {};
    QDir contents(resources);
    if (!contents.cdUp())
        return {};
    return contents.absolutePath() + QStringLiteral("/Resources/Plugins/");
}

// Compares only the last three characters, ignoring case: X.SO passes, while x.so.1 does not.
bool isAddOnFileName(const QString& path)
{
    const QString suffix = QString::fromLatin1(kAddOnModuleSuffix);
    return path.right(suffix.size()).toLower() == suffix;
}

// Another pass runs only while the list is still empty, so no file is loaded twice by retrying. A
// list that already had entries gets one pass. The return value is the list's total, not the
// number added by this call.
int loadAddOns(TAddOnList& list, const QString& folder, int passes)
{
    for (int pass = 0; pass < passes; ++pass) {
        loadAddOnPass(list, folder);
        if (list.count() > 0)
            break;
    }
    return list.count();
}

void attachAddOns(TAddOnList* list, IMemAPI* memory, IClientServices* services)
{
    TMemAPILocker lock(memory);
    // Attached only once there is a memory to attach to: an earlier call
    // must not use up the one attachment.
    if (!list || list->attached || !memory)
        return;
    // Set before the loop, so a call that comes back here from attachEditor returns without
    // attaching again.
    list->attached = true;
    for (int i = 0; i < list->count(); ++i) {
        if (IGenericEditorPluginInterface* addOn = list->at(i)->addOn)
            addOn->attachEditor(memory, services);
    }
}

void notifyAddOns(TAddOnList* list, IMemAPI* memory, int value)
{
    TMemAPILocker lock(memory);
    if (!list)
        return;
    for (int i = 0; i < list->count(); ++i) {
        if (IGenericEditorPluginInterface* addOn = list->at(i)->addOn)
            addOn->optionalCall5(value);
    }
}

// Works in two rounds because the menu order spans all add-ons: the first collects every record
// with a path, the second builds actions in sorted order. The records must stay alive between the
// two.
void buildAddOnMenus(TAddOnList* list, IMemAPI* memory, CUserInterfaceServer_tollan* server)
{
    TMemAPILocker lock(memory);
    attachAddOns(list, memory, server);
    if (!list || !server)
        return;

    std::vector<AddOnMenuTriple> kept;
    for (int i = 0; i < list->count(); ++i) {
        TAddOnDescriptor* descriptor = list->at(i);
        IGenericEditorPluginInterface* addOn = descriptor->addOn;
        if (!addOn)
            continue;
        const int count = addOn->commandCount(nullptr);
        // Commands are numbered from 1 to count inclusive, and the same number later goes to the
        // router.
        for (int c = 1; c <= count; ++c) {
            AddOnMenuEntry* entry = addOn->menuEntryEx(c, nullptr);
            if (!entry)
                continue;
            const QByteArray code = entryCode(*entry);
            if (!code.isEmpty() && memory)
                memory->MAPI_registerWindowControl(code.constData(), entryClassId(*entry), entry->reservedWord1);
            // A record without a path makes no menu item but still supplies the class id. It is
            // freed here since the second round never sees it.
            if (!entry->menuPath) {
                descriptor->classId = entryClassId(*entry);
                addOn->freeMenuEntry(entry);
                continue;
            }
            kept.push_back({entry, descriptor, c});
        }
    }

    // Menu order decides first, then item order, then path: (1, 5) comes before (2, 1). Being
    // stable, the sort leaves full ties in list and command order.
    std::stable_sort(kept.begin(), kept.end(), [](const AddOnMenuTriple& a, const AddOnMenuTriple& b) {
        if (a.entry->menuOrder != b.entry->menuOrder)
            return a.entry->menuOrder < b.entry->menuOrder;
        if (a.entry->itemOrder != b.entry->itemOrder)
            return a.entry->itemOrder < b.entry->itemOrder;
        return addOnEntryPath(*a.entry) < addOnEntryPath(*b.entry);
    });

    for (const AddOnMenuTriple& triple : kept) {
        AddOnMenuEntry* entry = triple.entry;
        // For example, File[/]Export[/]Image gives two menus, File and Export, and an action named
        // Image; empty parts are dropped.
        const QStringList parts = addOnEntryPath(*entry).split(QStringLiteral("[/]"), Qt::SkipEmptyParts);
        QWidget* menuBar = server->menuBarWidget();
        if (!parts.isEmpty() && menuBar) {
            NS_Utilities_tollan::applyMenuFont(list->menuStyle.get(), menuBar);
            QPalette palette = menuBar->palette();
            const QBrush background(QPixmap(QStringLiteral(":/img/common/nbqe_bak_menu_bar.png")));
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                palette.setBrush(group, QPalette::Window, background);
            menuBar->setPalette(palette);
            menuBar->setFixedSize(1014, 24);

            QMenu* previous = nullptr;
            for (int p = 0; p + 1 < parts.size(); ++p) {
                ShellMenu* record = server->shellMenu(parts.at(p), entry->reservedWord2);
                QMenu* menu = record ? record->menu.data() : nullptr;
                if (!menu)
                    break;
                // Several entries can share a menu, so this flag keeps it from being styled and
                // hooked into its parent more than once.
                if (!record->inserted) {
                    menu->setFont(menuBar->font());
                    if (list->menuStyle)
                        menu->setStyle(list->menuStyle.get());
                    if (p == 0)
                        menuBar->addAction(menu->menuAction());
                    else if (previous)
                        previous->addMenu(menu);
                    record->inserted = true;
                }
                previous = menu;
            }
            // A path needs at least one menu and an action name. If the first menu was not
            // available, previous is still null and no action is made, yet the record is freed
            // below.
            if (parts.size() >= 2 && previous) {
                // The second test keeps a menu from opening with a separator.
                if ((entry->flags & NS_AddOnFlags_tollan::kSeparatorBefore) && !previous->actions().isEmpty())
                    previous->addSeparator();
                // The triggered signal doesn't say which add-on or command it stands for, so each
                // action gets its own router holding both.
                auto* router = new TSlotRouter(UINT32(triple.command), triple.descriptor, server);
                QAction* action = previous->addAction(parts.last());
                action->setShortcuts(addOnShortcuts(entry->shortcut ? *entry->shortcut : QKeySequence()));
                action->setData(entry->menuItemId);
                action->setProperty(NS_AddOnMenuItem_tollan::kClassIdProperty, entryClassId(*entry));
                action->setProperty(NS_AddOnMenuItem_tollan::kCommandProperty, triple.command);
                QObject::connect(action, &QAction::triggered, router, &TSlotRouter::menuActionRouter);
            }
        }
        triple.descriptor->classId = entryClassId(*entry);
        // Every kept record ends here, with or without an action. Nothing may use the entry
        // afterwards; the action has its own copies of the text, shortcuts and ids.
        triple.descriptor->addOn->freeMenuEntry(entry);
    }

    server->createWindowsMenu();
    // The Windows menu looks as the add-ons' menus beside it.
    QWidget* menuBar = server->menuBarWidget();
    ShellMenu* windows =
        server->shellMenu(QCoreApplication::translate("CUserInterfaceServer", "&Windows"), 80);
    if (windows && windows->menu && menuBar && list->menuStyle) {
        windows->menu->setFont(menuBar->font());
        windows->menu->setStyle(list->menuStyle.get());
    }
    // Comes last, so add-ons are notified only after their menus and the Windows menu have been
    // set up.
    notifyAddOns(list, memory, 0);
}

} // namespace NS_AddOns_tollan
