// A small add-on for the loader and menu tests. Its commands come from the
// environment variable TOLLAN_TEST_ADDON_COMMANDS, read when the factory runs:
// entries separated by ";", each "path|menuOrder|itemOrder|flags|shortcut"
// with "-" for an entry without a menu path. What the shell called is kept in
// a journal that the tests read through tollan_test_addon_journal.
#include "IGenericEditorPlugin.h"
#include "AddOnMenuEntryDelete.h"

#include <QByteArray>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <atomic>
#include <string>

// C linkage keeps the names unmangled, so a loader can look the functions up by their plain names;
// default visibility keeps them exported even in a build that hides symbols.
#define TOLLAN_ADDON_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct TestAddOnCommand {
    QString path;
    bool hasPath = false;
    UINT16 menuOrder = 2100;
    UINT16 itemOrder = 2100;
    UINT16 flags = 1;
    QString shortcut;
};

// A function-local static is built on first use, so the journal is ready whichever exported
// function is called first, and it outlives each add-on object.
std::string& testAddOnJournal()
{
    static std::string journal;
    return journal;
}

void testAddOnNote(const std::string& text)
{
    testAddOnJournal() += text;
    // The comma follows every note, the last included: a factory call and then an attach with both
    // pointers read "factory,attach:ms,".
    testAddOnJournal() += ',';
}

class TestAddOnPage : public QWidget, public IEditorExtensions_tollan {
public:
    TestAddOnPage(IGenericEditorPluginInterface* addOn)
        : m_addOn(addOn)
    {
        // Closing the page deletes it, so a pointer to it must not be used after the close.
        setAttribute(Qt::WA_DeleteOnClose);
#ifdef TOLLAN_ADDON_PAGE_WIDTH
        // A page of a known size, for the tests that place it.
        resize(TOLLAN_ADDON_PAGE_WIDTH, TOLLAN_ADDON_PAGE_HEIGHT);
#endif
    }
    HRESULT savePrivateData(QVariant&) override { return S_OK; }
    HRESULT loadPrivateData(const QVariant&) override { return S_OK; }
    HRESULT attachMemAPI(IMemAPI*) override { return S_OK; }
    HRESULT pageStatus(IGenericEditorPluginInterface** addOn) override
    {
        if (addOn)
            *addOn = m_addOn;
        return m_addOn ? S_OK : E_FAIL;
    }

private:
    // Held without a reference: the page doesn't keep the add-on alive, so the add-on must outlive
    // its use through pageStatus.
    IGenericEditorPluginInterface* m_addOn;
};

class TestAddOn final : public IGenericEditorPluginInterface {
public:
    explicit TestAddOn(QList<TestAddOnCommand> commands)
        : m_commands(std::move(commands))
    {
    }

    HRESULT QueryInterface(CFUUIDBytes id, void** out) override
    {
        if (std::memcmp(&id, &kIGenericEditorPluginInterfaceBytes, 16) != 0) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        // A successful query hands out a counted reference that the caller must give back with
        // Release; a refused one leaves the count alone.
        AddRef();
        *out = this;
        return S_OK;
    }
    ULONG AddRef() override { return ULONG(++m_count); }
    ULONG Release() override
    {
        // The result is kept in a local because the members are gone after the delete.
        const int count = --m_count;
        if (count == 0) {
            testAddOnNote("release");
            delete this;
        }
        return ULONG(count);
    }
    HRESULT attachEditor(IMemAPI* memory, IClientServices* services) override
    {
        testAddOnNote(std::string("attach:") + (memory ? "m" : "-") + (services ? "s" : "-"));
        return S_OK;
    }
    HRESULT detachEditor() override { return S_OK; }
    HRESULT optionalCall5(int code) override
    {
        testAddOnNote("notify:" + std::to_string(code));
        return S_OK;
    }
    int commandCount(int* result) override
    {
        if (result)
            *result = 0;
        return int(m_commands.size());
    }
    AddOnMenuEntry* menuEntry(int index, int* result) override
    {
        // Commands are numbered from 1: with two commands, 1 and 2 are accepted and read list
        // places 0 and 1, while 0 and 3 give null and E_FAIL.
        if (index < 1 || index > m_commands.size()) {
            if (result)
                *result = E_FAIL;
            return nullptr;
        }
        const TestAddOnCommand& command = m_commands.at(index - 1);
        auto* entry = new AddOnMenuEntry;
        initialiseAddOnMenuEntry(*entry);
        // toRfc4122 gives the 16 bytes in the order the text form is written, whatever the
        // machine's byte order.
        const QByteArray id = QUuid(TOLLAN_ADDON_CLASS).toRfc4122();
        std::memcpy(&entry->classId, id.constData(), 16);
        entry->title = new QString(QStringLiteral("Test add-on"));
        if (command.hasPath)
            entry->menuPath = new QString(command.path);
        if (!command.shortcut.isEmpty())
            entry->shortcut = new QKeySequence(command.shortcut);
        entry->menuOrder = command.menuOrder;
        entry->itemOrder = command.itemOrder;
        entry->flags = command.flags;
        entry->menuItemId = 1000 + index;
        // Counts records handed out and not yet returned; freeMenuEntry takes one off, and
        // optionalCall13 reports the balance.
        ++m_liveEntries;
        if (result)
            *result = S_OK;
        return entry;
    }
    HRESULT freeMenuEntry(AddOnMenuEntry* entry) override
    {
        if (!entry)
            return E_FAIL;
        deleteAddOnMenuEntry(entry);
        --m_liveEntries;
        return S_OK;
    }
    QWidget* performCommand(int index, int* result) override
    {
        testAddOnNote("perform:" + std::to_string(index));
        if (result)
            *result = S_OK;
        // The page is made without a parent, so it is a top-level widget until someone places it
        // in another.
        return new TestAddOnPage(this);
    }
    IEditorExtensions_tollan* editorExtensionsOf(QWidget* page, int* result) override
    {
        if (result)
            *result = S_OK;
        // Gives null for a null widget or one that isn't a TestAddOnPage, though result still says
        // S_OK.
        return dynamic_cast<TestAddOnPage*>(page);
    }
    // For 77 the answer is 500 plus the records still out: 502 with two unreturned, 500 with none,
    // so a zero balance still differs from the 0 given to other arguments.
    int optionalCall13(int argument) override { return argument == 77 ? int(m_liveEntries) + 500 : 0; }

private:
    // Private, so that outside code can't delete the object and must go through Release.
    ~TestAddOn() = default;

    // Starts at 1 for the reference the factory's caller receives; the factory therefore calls no
    // AddRef.
    std::atomic<int> m_count{1};
    QList<TestAddOnCommand> m_commands;
    int m_liveEntries = 0;
};

// Unused when the build leaves out the factory or makes it return null, hence the attribute.
[[maybe_unused]] QList<TestAddOnCommand> testAddOnCommands()
{
    QList<TestAddOnCommand> commands;
    const QString table = qEnvironmentVariable("TOLLAN_TEST_ADDON_COMMANDS");
    // An unset variable gives an empty table and so no commands; stray semicolons add none either.
    for (const QString& item : table.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Empty fields are kept here so that later ones hold their positions.
        const QStringList fields = item.split(QLatin1Char('|'));
        TestAddOnCommand command;
        command.hasPath = fields.value(0) != QLatin1String("-");
        command.path = command.hasPath ? fields.value(0) : QString();
        // The default applies only when the field is missing: "Edit|10" gets menu order 10, item
        // order 2100 and flags 1, but an empty field, as in "Edit||5", reads as 0.
        command.menuOrder = UINT16(fields.value(1, QStringLiteral("2100")).toUInt());
        command.itemOrder = UINT16(fields.value(2, QStringLiteral("2100")).toUInt());
        // Base 0 takes the base from the prefix: "0x10" is 16, "010" is 8 and "10" is 10.
        command.flags = UINT16(fields.value(3, QStringLiteral("1")).toUInt(nullptr, 0));
        command.shortcut = fields.value(4);
        commands.append(command);
    }
    return commands;
}

} // namespace

#ifndef TOLLAN_ADDON_NO_FACTORY
TOLLAN_ADDON_EXPORT IGenericEditorPluginInterface* vorn_factory()
{
#ifdef TOLLAN_ADDON_NULL_FACTORY
    testAddOnNote("factory:null");
    return nullptr;
#else
    testAddOnNote("factory");
    // The environment is read anew on each call, so a test must set the variable before asking for
    // the add-on.
    return new TestAddOn(testAddOnCommands());
#endif
}
#endif

TOLLAN_ADDON_EXPORT const char* tollan_test_addon_journal()
{
    // The pointer is into the live journal: copy the text before any further call that adds a note
    // or clears it.
    return testAddOnJournal().c_str();
}

TOLLAN_ADDON_EXPORT void tollan_test_addon_clear_journal()
{
    testAddOnJournal().clear();
}
