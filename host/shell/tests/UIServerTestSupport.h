/*
 * Stands in for everything the user-interface server talks to, so that a test can run add-on
 * commands and inspect the calls they cause. A test describes commands as FakeCommand rows and
 * gives them to a FakeAddOn, which the fixture puts into the add-on list that FakeOwner hands to
 * the server. Asking for a menu entry turns a row into an AddOnMenuEntry, and performing the
 * command makes a FakePage that points back to its add-on. The server has to go before the widgets
 * and the list it works on, even when an add-on ends before the fixture does.
 */
#pragma once
// Fakes for the add-on list and the user-interface server: a parameter memory
// that counts its locks, an owner, add-ons whose commands a test lays out, and
// the pages they make.
#include "host/shell/AddOnList.h"
#include "host/shell/UIServerOwner.h"
#include "host/shell/UserInterfaceServer.h"

#include "IGenericEditorPlugin.h"
#include "AddOnMenuEntryDelete.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/tests/TestMemAPI.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <QByteArray>
#include <QKeySequence>
#include <QMenuBar>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QWidget>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace uiserver_test {

// Counts its locks, so every test can ask whether they balanced.
class ServerMemory : public tollan_test::TestMemAPI {
public:
    ServerMemory() { initialize(); }
    ~ServerMemory() override { terminate(); }

    HRESULT MAPI_lock(bool lock) const override
    {
        const HRESULT answer = TestMemAPI::MAPI_lock(lock);
        // Only calls that succeed count, since a refused lock needs no unlock. A balanced run ends
        // at 0, and a positive rest is a lock still held.
        if (answer == S_OK)
            lockDepth += lock ? 1 : -1;
        return answer;
    }
    HRESULT MAPI_registerWindowControl(const char* name, const QUuid& editor, int flags) override
    {
        registrations.push_back({std::string(name), editor, flags});
        return S_OK;
    }

    struct Registration {
        std::string name;
        QUuid editor;
        // Holds the flags argument of the registration call.
        int value;
    };
    mutable int lockDepth = 0;
    std::vector<Registration> registrations;
};

class FakeAddOn;

class FakePage : public QWidget, public IEditorExtensions_tollan {
public:
    FakePage(FakeAddOn* addOn, QWidget* parent)
        : QWidget(parent)
        , m_addOn(addOn)
    {
        // Closing a page deletes it. FakeAddOn therefore keeps its pages in QPointers, which turn
        // null when that happens.
        setAttribute(Qt::WA_DeleteOnClose);
        resize(200, 150);
    }
    HRESULT savePrivateData(QVariant& data) override
    {
        data = privateData;
        return S_OK;
    }
    HRESULT loadPrivateData(const QVariant& data) override
    {
        // Kept apart from privateData, so a test can tell what was handed back from what the page
        // offers for saving. The counter also shows a load whose data was an empty QVariant.
        loaded = data;
        ++loads;
        return S_OK;
    }
    HRESULT attachMemAPI(IMemAPI* memory) override
    {
        attached = memory;
        return S_OK;
    }
    HRESULT extensionCall(int) override
    {
        ++extensionCalls;
        return S_OK;
    }
    HRESULT pageStatus(IGenericEditorPluginInterface** addOn) override;

    QVariant privateData;
    QVariant loaded;
    int loads = 0;
    IMemAPI* attached = nullptr;
    int extensionCalls = 0;

private:
    FakeAddOn* m_addOn;
};

// One command as a test lays it out.
struct FakeCommand {
    // Without a value the entry is given no path string at all, while an empty string gives it a
    // path that is empty.
    std::optional<QString> path;
    UINT16 menuOrder = 2100;
    UINT16 itemOrder = 2100;
    UINT16 flags = 0;
    QString shortcut;
    // Below 1 the command goes by its place in the list, counted from 1. The third row answers to
    // 3 if this is 0, and to 7 if this is 7.
    SINT32 commandNumber = 0;
    UINT32 pageId = 0;
    QByteArray code;
    SINT32 codeValue = 0;
    // When false, the command is still recorded and counted, but performing it returns null.
    bool makesPage = true;
    // The page is made inside a frame that this widget holds.
    QWidget* frameHolder = nullptr;
    // Used only together with frameHolder.
    QSize frameSize;
    // A default QSize is invalid, which leaves the page at its own 200 by 150.
    QSize pageSize;
    bool fixedSize = false;
};

// Owned by the test; the list's reference is only counted.
class FakeAddOn final : public IGenericEditorPluginInterface {
public:
    // Several add-ons can write to one journal, which then shows the order of commands across all
    // of them. The add-on keeps only a pointer, so a shared journal has to outlive it.
    FakeAddOn(const char* classId, std::vector<FakeCommand> commandList, std::vector<std::string>* sharedJournal = nullptr)
        : classUuid(QUuid::fromString(QLatin1String(classId)))
        , commands(std::move(commandList))
        , journal(sharedJournal ? sharedJournal : &ownJournal)
    {
    }

    // A test's add-ons may end before its fixture: the fixture lets go of them first.
    ~FakeAddOn()
    {
        // Runs in the destructor body, while the members still exist, so calls made on this add-on
        // during the release still find them.
        if (onDestroy)
            onDestroy();
    }

    HRESULT QueryInterface(CFUUIDBytes, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The count starts at 1 for the test's own hold and deletes nothing at zero. A test reads it
    // to see whether references balance.
    ULONG AddRef() override { return ULONG(++references); }
    ULONG Release() override { return ULONG(--references); }
    HRESULT attachEditor(IMemAPI* memory, IClientServices* services) override
    {
        attachedMemory = memory;
        attachedServices = services;
        ++attachCalls;
        return S_OK;
    }
    HRESULT detachEditor() override { return S_OK; }
    HRESULT optionalCall5(int code) override
    {
        notices.push_back(code);
        return S_OK;
    }
    int commandCount(int* result) override
    {
        if (result)
            *result = 0;
        return int(commands.size());
    }
    AddOnMenuEntry* menuEntry(int index, int* result) override
    {
        ++menuEntryCalls;
        return makeEntry(index, result);
    }
    AddOnMenuEntry* menuEntryEx(int index, int* result) override
    {
        ++menuEntryExCalls;
        return makeEntry(index, result);
    }
    HRESULT freeMenuEntry(AddOnMenuEntry* entry) override
    {
        if (!entry)
            return E_FAIL;
        deleteAddOnMenuEntry(entry);
        // Back at 0 once every entry handed out has been returned. A null entry is refused and not
        // counted.
        --liveEntries;
        return S_OK;
    }
    QWidget* performCommand(int index, int* result) override
    {
        if (result)
            *result = S_OK;
        // Written before the hook runs, so commands that the hook starts appear after the one that
        // caused them. Command 2 of an add-on with the default name gives "addon:2".
        journal->push_back(name + ":" + std::to_string(index));
        ++performs;
        if (onPerform)
            onPerform(index);
        // Looked up after the hook, which may change the commands; a pointer taken earlier could
        // be left dangling.
        const FakeCommand* command = commandFor(index);
        if (!command || !command->makesPage)
            return nullptr;
        QWidget* frame = nullptr;
        if (command->frameHolder) {
            frame = new QWidget(command->frameHolder);
            frame->resize(command->frameSize);
        }
        // Without a frame the page has no parent and is a window of its own. With one, it belongs
        // to the frame, which belongs to the holder.
        auto* page = new FakePage(this, frame);
        if (command->pageSize.isValid())
            page->resize(command->pageSize);
        // Comes after the resize, so the size that gets fixed is the one the test asked for.
        if (command->fixedSize)
            page->setFixedSize(page->size());
        pages.push_back(page);
        return page;
    }
    IEditorExtensions_tollan* editorExtensionsOf(QWidget* page, int* result) override
    {
        if (result)
            *result = S_OK;
        // Gives null for a widget that is not a FakePage, although result already says S_OK.
        return dynamic_cast<FakePage*>(page);
    }
    HRESULT optionalCall12(QWidget* page, int id) override
    {
        windowNumbers.push_back({page, id});
        return S_OK;
    }
    // Answers queryAnswer for the one argument the test chose and 0 for the rest.
    int optionalCall13(int argument) override { return argument == queryArgument ? queryAnswer : 0; }

    // The command laid out for a number given to performCommand.
    const FakeCommand* commandFor(int number) const
    {
        for (std::size_t i = 0; i < commands.size(); ++i) {
            // A row without a number of its own uses its place. If such a place equals another
            // row's explicit number, the earlier row wins.
            const int own = commands[i].commandNumber >= 1 ? commands[i].commandNumber : int(i + 1);
            if (own == number)
                return &commands[i];
        }
        return nullptr;
    }
    QString key(int number) const { return CUserInterfaceServer_tollan::editorKey(number, classUuid); }

    std::string name = "addon";
    QUuid classUuid;
    std::vector<FakeCommand> commands;
    std::vector<std::string> ownJournal;
    std::vector<std::string>* journal;
    std::function<void(int)> onPerform;
    std::function<void()> onDestroy;
    std::vector<QPointer<FakePage>> pages;
    std::vector<std::pair<QWidget*, int>> windowNumbers;
    std::vector<int> notices;
    IMemAPI* attachedMemory = nullptr;
    IClientServices* attachedServices = nullptr;
    int attachCalls = 0;
    int references = 1;
    int liveEntries = 0;
    int performs = 0;
    int menuEntryCalls = 0;
    int menuEntryExCalls = 0;
    int queryArgument = -1;
    int queryAnswer = 0;
    // Set on the entries of this add-on's commands.
    IGenericEditorPluginInterface* commandOwner = nullptr;

private:
    AddOnMenuEntry* makeEntry(int index, int* result)
    {
        // Indexes run from 1 to the number of commands. 0 and anything past the end give null and
        // E_FAIL, and no live entry is counted.
        if (index < 1 || index > int(commands.size())) {
            if (result)
                *result = E_FAIL;
            return nullptr;
        }
        const FakeCommand& command = commands[std::size_t(index - 1)];
        auto* entry = new AddOnMenuEntry;
        initialiseAddOnMenuEntry(*entry);
        // toRfc4122 gives the sixteen bytes in the order of the text, not in the machine's order
        // of the QUuid fields.
        const QByteArray id = classUuid.toRfc4122();
        std::memcpy(&entry->classId, id.constData(), 16);
        entry->commandOwner = commandOwner;
        entry->pageId = command.pageId;
        if (command.path)
            entry->menuPath = new QString(*command.path);
        if (!command.shortcut.isEmpty())
            entry->shortcut = new QKeySequence(command.shortcut);
        entry->menuOrder = command.menuOrder;
        entry->itemOrder = command.itemOrder;
        entry->flags = command.flags;
        // At most eight bytes are copied. A shorter code leaves the remaining bytes as the
        // initialisation set them.
        std::memcpy(entry->code, command.code.constData(), std::min<std::size_t>(command.code.size(), 8));
        entry->reservedWord1 = command.codeValue;
        entry->commandNumber = command.commandNumber;
        // Derived from the index, so the first command gets 2001 and the second 2002.
        entry->menuItemId = 2000 + index;
        ++liveEntries;
        if (result)
            *result = S_OK;
        return entry;
    }
};

// Defined after FakeAddOn because turning its pointer into one to the base class needs the
// complete type. The pointer is handed out without adding a reference.
inline HRESULT FakePage::pageStatus(IGenericEditorPluginInterface** addOn)
{
    if (addOn)
        *addOn = m_addOn;
    return m_addOn ? S_OK : E_FAIL;
}

// Owns none of the objects it hands out; they are plain pointers that the fixture or the test
// sets. A pointer left unset is handed out as null.
class FakeOwner : public IUIServerOwner_tollan {
public:
    IMemAPI* uiMemoryInterface() const override { return memory; }
    TAddOnList* uiAddOnList() const override { return list; }
    IPrefsQuery* uiPreferences() const override { return preferences; }
    // Only index 0 can have a proxy.
    TMIDIProxyInOut* uiProxy(int index) const override { return index == 0 ? proxy0 : nullptr; }
    void uiRefreshPortLists() override { ++refreshes; }
    void uiSetBusy(bool value) override
    {
        busy = value;
        // Counts each request to become busy, including one made while already busy.
        if (value)
            ++busyStarts;
    }
    bool uiReopenRequested() const override { return reopenRequested; }
    void uiSetReopenRequested(bool value) override { reopenRequested = value; }
    void uiNotifyAddOns(int value) override
    {
        notices.push_back(value);
        // After recording the value, passes it on through the real notification code, so the
        // add-ons in the list are reached as well.
        NS_AddOns_tollan::notifyAddOns(list, memory, value);
    }
    IUnknown* uiInitialiser() const override { return initialiserObject; }

    IMemAPI* memory = nullptr;
    TAddOnList* list = nullptr;
    IUnknown* initialiserObject = nullptr;
    IPrefsQuery* preferences = nullptr;
    TMIDIProxyInOut* proxy0 = nullptr;
    bool busy = false;
    int busyStarts = 0;
    bool reopenRequested = false;
    int refreshes = 0;
    std::vector<int> notices;
};

// The descriptor of a fake add-on: no library, the test's object.
inline std::unique_ptr<TAddOnDescriptor> fakeDescriptor(FakeAddOn& addOn, bool withClassId = true)
{
    auto descriptor = std::make_unique<TAddOnDescriptor>(QDir(QStringLiteral("/tmp")), nullptr, &addOn);
    // The reference held for the descriptor. A new add-on goes from 1 to 2 here.
    addOn.AddRef();
    if (withClassId)
        descriptor->classId = addOn.classUuid;
    return descriptor;
}

// A server over a shown main widget below a menu bar, with its owner.
class ServerFixtureBase : public ::testing::Test {
protected:
    void makeServer()
    {
        // The owner is filled before the server is constructed, as the server is given the owner
        // at that point.
        owner.memory = &memory;
        owner.list = &list;
        window = std::make_unique<QWidget>();
        window->resize(1014, 720);
        menuBar = new QMenuBar(window.get());
        menuBar->setGeometry(0, 0, 1014, 24);
        main = new QWidget(window.get());
        // Starts right below the 24 pixel menu bar and ends at 703, which leaves 17 pixels of the
        // 720 free.
        main->setGeometry(0, 24, 1014, 679);
        window->show();
        server = std::make_unique<CUserInterfaceServer_tollan>(&owner);
        server->setMainWidget(menuBar, main);
    }
    void addAddOn(FakeAddOn& addOn, bool withClassId = true)
    {
        list.append(fakeDescriptor(addOn, withClassId));
        // Lets an add-on that is local to a test end before the fixture: its destructor then takes
        // down the server, the window and the list first.
        addOn.onDestroy = [this] { releaseAll(); };
    }
    void releaseAll()
    {
        // The order matters: the server goes while its widgets and the list still exist, and the
        // window then deletes menuBar and main as its children. A second call finds nothing left
        // to do, so TearDown may follow an add-on's destructor.
        server.reset();
        window.reset();
        list.clear();
    }
    TAddOnDescriptor* descriptorOf(FakeAddOn& addOn) const
    {
        for (int i = 0; i < list.count(); ++i) {
            if (list.at(i)->addOn == &addOn)
                return list.at(i);
        }
        return nullptr;
    }
    void TearDown() override { releaseAll(); }
    // Non-null entries of the registry.
    int openWindows() const
    {
        int n = 0;
        // The registry can contain null entries, so its size alone would not give the number of
        // open pages. Needs makeServer to have run.
        for (QObject* page : server->editors())
            n += page ? 1 : 0;
        return n;
    }

    ServerMemory memory;
    FakeOwner owner;
    TAddOnList list;
    std::unique_ptr<QWidget> window;
    QMenuBar* menuBar = nullptr;
    QWidget* main = nullptr;
    std::unique_ptr<CUserInterfaceServer_tollan> server;
};

} // namespace uiserver_test
