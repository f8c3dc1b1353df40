// The workspace: writing the open windows, reading them back with bounds, and
// reopening them (or the add-ons' default windows).
#include "UIServerTestSupport.h"

#include "host/shell/TMIDIProxyInOut.h"
#include "host/shell/WorkspaceStream.h"
#include "IPrefsQuery.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>

#include <thread>

namespace {

using uiserver_test::FakeAddOn;
using uiserver_test::FakeCommand;

constexpr char kWorkspaceClassA[] = "{aaaaaaaa-1111-4000-8000-00000000000a}";
constexpr char kWorkspaceClassB[] = "{bbbbbbbb-1111-4000-8000-00000000000b}";
// No test registers an add-on with this id, so a saved window that names it has nobody to open it.
constexpr char kWorkspaceClassGone[] = "{cccccccc-1111-4000-8000-00000000000c}";

// The 0x40 bit puts a command among the default windows: 0x41 is opened when there are no saved
// windows, while 0x01 and 0x11 are passed over.
FakeCommand workspaceCommand(UINT16 flags)
{
    FakeCommand command;
    command.flags = flags;
    return command;
}

// Builds a workspace with the same writer functions the reader is tested against, so the result
// can be fed to load or compared with save byte for byte. With end false the closing record is
// left out, and a test can append damaged data right after the last whole record.
QByteArray workspaceBytes(const std::vector<NS_Workspace_tollan::Record>& records, bool end = true)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // How QDataStream lays out a QVariant depends on the version, so writer and reader have to set
    // the same one before the first value.
    stream.setVersion(NS_Workspace_tollan::kStreamVersion);
    for (const auto& record : records)
        NS_Workspace_tollan::writeRecord(stream, record);
    if (end)
        NS_Workspace_tollan::writeEndRecord(stream);
    return bytes;
}

QByteArray workspaceEndRecordBytes()
{
    return workspaceBytes({});
}

// Delivers the posted deletes as well, so that after a close only the pages that really stay are
// left to be looked at.
void workspaceRunEvents()
{
    tollan_test::drainEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tollan_test::drainEvents();
}

// The preferences' two ports.
class WorkspacePrefs : public IPrefsQuery {
public:
    QVariant value(int) override { return {}; }
    // The only answer here that the tests use. The two ids differ, so input and output being
    // swapped would show.
    QUuid portPreference(bool output) override { return output ? outputPort : inputPort; }
    int setValue(int, const QVariant&) override { return 0; }
    HRESULT hostPreferences(void**) override { return E_FAIL; }
    int saveToStream(QDataStream&) override { return 0; }
    int loadFromStream(QDataStream&) override { return 0; }
    int loadFromSettings(QSettings&) override { return 0; }
    int saveToSettings(QSettings&) override { return 0; }
    int selectStore(bool) override { return 0; }

    QUuid inputPort = QUuid::fromString(QStringLiteral("{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}"));
    QUuid outputPort = QUuid::fromString(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
};

// Records the ports it is given.
class WorkspaceProxy : public TMIDIProxyInOut {
public:
    int read(int, const void*, bool, bool) override { return 0; }
    bool write(int, const unsigned char*) override { return true; }
    // The mask keeps any direction within the two entries.
    QUuid currentPort(int direction) const override { return ports[direction & 1]; }
    int setPorts(const QUuid given[2], int index) override
    {
        // Copied one by one, because given is only a pointer to the caller's array and may not
        // outlive the call.
        ports[0] = given[0];
        ports[1] = given[1];
        // One entry for each call, so a test sees how often the ports were set as well as for
        // which index.
        indexes.push_back(index);
        return 0;
    }
    void setChannelMessagesEnabled(bool) override {}
    bool channelMessagesEnabled() const override { return true; }

    QUuid ports[2];
    std::vector<int> indexes;
};

// save and load run the server's workspace functions over bytes in memory. loadWorkspace also
// reopens windows before it returns, so a test can look at the pages directly after load without
// running events. Both helpers expect S_OK, which the server also answers when there was nothing
// to write or to read.
class Workspace : public uiserver_test::ServerFixtureBase {
protected:
    void SetUp() override { makeServer(); }

    QByteArray save()
    {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(NS_Workspace_tollan::kStreamVersion);
        EXPECT_EQ(server->saveWorkspace(stream), S_OK);
        return bytes;
    }
    void load(const QByteArray& bytes)
    {
        QDataStream stream(bytes);
        stream.setVersion(NS_Workspace_tollan::kStreamVersion);
        EXPECT_EQ(server->loadWorkspace(stream), S_OK);
    }
};

TEST_F(Workspace, NoSavedWindowsOpensEveryPageCommandInOrder)
{
    // One journal for both add-ons, since separate ones could not show the order between them.
    std::vector<std::string> journal;
    FakeAddOn first(kWorkspaceClassA,
                    {workspaceCommand(0x41), workspaceCommand(0x11), workspaceCommand(0x41)}, &journal);
    first.name = "A";
    FakeAddOn second(kWorkspaceClassB, {workspaceCommand(0x01), workspaceCommand(0x41)}, &journal);
    second.name = "B";
    addAddOn(first);
    addAddOn(second);
    // Set beforehand, so that the false further down proves that the reopening cleared it.
    owner.reopenRequested = true;

    // The answer is false although three windows are opened, so it does not tell whether anything
    // was done. The 0x40 bit selects commands 1 and 3 of A and 2 of B, and A is finished before B
    // begins.
    EXPECT_FALSE(server->reopenSavedEditors(true));
    EXPECT_EQ(journal, (std::vector<std::string>{"A:1", "A:3", "B:2"}));
    EXPECT_EQ(openWindows(), 3);
    for (FakeAddOn* addOn : {&first, &second}) {
        for (const auto& page : addOn->pages) {
            ASSERT_FALSE(page.isNull());
            EXPECT_TRUE(page->isVisible());
            EXPECT_EQ(page->parentWidget(), main);
        }
    }
    EXPECT_FALSE(owner.busy);
    // Busy is raised once for the whole run and not once for each window. Likewise the owner and
    // the add-on get the notice 2 a single time.
    EXPECT_EQ(owner.busyStarts, 1);
    EXPECT_FALSE(owner.reopenRequested);
    EXPECT_EQ(owner.notices, std::vector<int>{2});
    EXPECT_EQ(first.notices, std::vector<int>{2});
    EXPECT_FALSE(server->reopening());
    EXPECT_EQ(server->splash(), nullptr);
    EXPECT_EQ(memory.lockDepth, 0);
}

TEST_F(Workspace, EmptyStreamLeavesNoSavedWindowsAndOpensTheDefaults)
{
    FakeAddOn addOn(kWorkspaceClassA, {workspaceCommand(0x41), workspaceCommand(0x01)});
    addAddOn(addOn);
    // An empty stream holds no record at all, not even the end record. It is still accepted and
    // has the same effect as a workspace without windows: only the 0x41 command opens.
    load(QByteArray());
    EXPECT_TRUE(server->savedWindows().isEmpty());
    EXPECT_EQ(*addOn.journal, std::vector<std::string>{"addon:1"});
    EXPECT_EQ(memory.lockDepth, 0);
}

TEST_F(Workspace, SavedWindowsReopenInSavedOrderSkippingMissingAddOns)
{
    std::vector<std::string> journal;
    // Command 1 would be a default window. If the defaults were opened in addition to the saved
    // ones, A:1 would turn up in the journal.
    FakeAddOn first(kWorkspaceClassA, {workspaceCommand(0x41), workspaceCommand(0x01)}, &journal);
    first.name = "A";
    FakeAddOn second(kWorkspaceClassB, {workspaceCommand(0x01), workspaceCommand(0x01)}, &journal);
    second.name = "B";
    addAddOn(first);
    addAddOn(second);

    const QUuid gone = QUuid::fromString(QLatin1String(kWorkspaceClassGone));
    // B stands before A in the stream, against the order of registration, so the journal shows
    // which order counts. The record between them has no add-on and must be skipped without ending
    // the run.
    load(workspaceBytes({
        {second.key(2), QRect(10, 20, 300, 200), QVariant(QByteArray("view-b2")), 0},
        {CUserInterfaceServer_tollan::editorKey(1, gone), QRect(0, 0, 100, 100), QVariant(), 0},
        {first.key(2), QRect(30, 40, 250, 150), QVariant(QStringLiteral("view-a2")), 0},
    }));
    // No defaults: saved windows were there.
    EXPECT_EQ(journal, (std::vector<std::string>{"B:2", "A:2"}));
    ASSERT_EQ(second.pages.size(), 1u);
    ASSERT_EQ(first.pages.size(), 1u);
    EXPECT_EQ(second.pages[0]->loaded, QVariant(QByteArray("view-b2")));
    EXPECT_EQ(first.pages[0]->loaded, QVariant(QStringLiteral("view-a2")));
    EXPECT_EQ(second.pages[0]->geometry(), QRect(10, 20, 300, 200));
    EXPECT_TRUE(second.pages[0]->isVisible());
    EXPECT_TRUE(first.pages[0]->isVisible());
    // Reopening goes through the menuEntryEx records.
    EXPECT_GT(second.menuEntryExCalls, 0);
    EXPECT_EQ(second.menuEntryCalls, 0);
    EXPECT_TRUE(server->savedWindows().isEmpty());
    EXPECT_EQ(memory.lockDepth, 0);
}

TEST_F(Workspace, ReadingReappliesTheProxysPortsFromThePreferences)
{
    WorkspacePrefs prefs;
    WorkspaceProxy proxy;
    owner.preferences = &prefs;
    owner.proxy0 = &proxy;
    // A workspace without windows is enough: the ports are set again on each read, not only when
    // windows are reopened.
    load(workspaceEndRecordBytes());
    EXPECT_EQ(proxy.indexes, std::vector<int>{0});
    EXPECT_EQ(proxy.ports[0], prefs.inputPort);
    // Entry 0 is the input port and entry 1 the output port; the one call is for index 0.
    EXPECT_EQ(proxy.ports[1], prefs.outputPort);
}

TEST_F(Workspace, ReadingWhileReopeningChangesNothing)
{
    WorkspacePrefs prefs;
    WorkspaceProxy proxy;
    owner.preferences = &prefs;
    owner.proxy0 = &proxy;
    FakeAddOn addOn(kWorkspaceClassA, {workspaceCommand(0x41), workspaceCommand(0x01)});
    addAddOn(addOn);
    int performed = 0;
    addOn.onPerform = [&](int) {
        // Loads only during the first run of a command, so the test could not go round in circles
        // if the load did open a page.
        if (performed++ == 0)
            load(workspaceBytes({{addOn.key(2), QRect(1, 2, 30, 40), QVariant(), 0}}));
    };
    server->reopenSavedEditors(true);
    // The inner load answered S_OK but was dropped whole: command 2 was not opened, the ports were
    // not touched and no saved window was left waiting.
    EXPECT_EQ(*addOn.journal, std::vector<std::string>{"addon:1"});
    EXPECT_TRUE(proxy.indexes.empty());
    EXPECT_TRUE(server->savedWindows().isEmpty());
    EXPECT_EQ(memory.lockDepth, 0);
}

TEST_F(Workspace, GeometryWithTopEqualToBottomComesBack100High)
{
    FakeAddOn addOn(kWorkspaceClassA, {workspaceCommand(0x01)});
    addAddOn(addOn);
    // QRect's bottom is top + height - 1, so a height of 1 gives 25 + 1 - 1 = 25, equal to the
    // top. Such a window would be too flat to use, and only its height is replaced; the width of
    // 320 and the position stay.
    load(workspaceBytes({{addOn.key(1), QRect(15, 25, 320, 1), QVariant(), 0}}));
    ASSERT_EQ(addOn.pages.size(), 1u);
    EXPECT_EQ(addOn.pages[0]->height(), 100);
    EXPECT_EQ(addOn.pages[0]->width(), 320);
    EXPECT_EQ(addOn.pages[0]->pos(), QPoint(15, 25));
}

TEST_F(Workspace, WritingWithNoWindowGivesOnlyTheEndRecord)
{
    EXPECT_EQ(save(), workspaceEndRecordBytes());
    // Without a main widget there are no windows to look for, and the result is still a complete,
    // readable workspace.
    server->setMainWidget(menuBar, nullptr);
    EXPECT_EQ(save(), workspaceEndRecordBytes());
}

TEST_F(Workspace, WritingWhileReopeningGivesOnlyTheEndRecord)
{
    FakeAddOn addOn(kWorkspaceClassA, {workspaceCommand(0x41), workspaceCommand(0x41)});
    addAddOn(addOn);
    std::vector<QByteArray> written;
    std::vector<bool> reopening;
    // Saves from inside each of the two openings. At the second the first window is already open,
    // and still only the end record is written, so a half-restored set of windows does not get
    // saved.
    addOn.onPerform = [&](int) {
        reopening.push_back(server->reopening());
        written.push_back(save());
    };
    server->reopenSavedEditors(true);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(reopening, (std::vector<bool>{true, true}));
    EXPECT_EQ(written[0], workspaceEndRecordBytes());
    EXPECT_EQ(written[1], workspaceEndRecordBytes());
    // Once done, the open windows are written again.
    EXPECT_NE(save(), workspaceEndRecordBytes());
}

TEST_F(Workspace, OpenWindowsAreWrittenButHiddenAndOneShotPagesAreNot)
{
    // One page that is shown, one that a close only hides and one handed out as a one-shot. Only
    // the first may reach the stream.
    FakeAddOn addOn(kWorkspaceClassA,
                    {workspaceCommand(0x01), workspaceCommand(0x101), workspaceCommand(0x28)});
    addAddOn(addOn);
    QWidget* shown = nullptr;
    QWidget* kept = nullptr;
    QWidget* oneShot = nullptr;
    ASSERT_EQ(server->openEditor(addOn.classUuid, 1, &shown, nullptr, true), S_OK);
    ASSERT_EQ(server->openEditor(addOn.classUuid, 2, &kept, nullptr, true), S_OK);
    ASSERT_EQ(server->openEditor(addOn.classUuid, 3, &oneShot, nullptr, true), S_OK);
    shown->move(12, 34);
    shown->resize(210, 120);
    // The cast holds because FakeAddOn's pages are FakePage objects. The data set here is what the
    // page hands over when the workspace is written.
    static_cast<uiserver_test::FakePage*>(shown)->privateData = QByteArray("state-1");
    server->closeEditor(kept);
    workspaceRunEvents();
    ASSERT_TRUE(kept->isHidden());

    const QByteArray bytes = save();
    QDataStream stream(bytes);
    stream.setVersion(NS_Workspace_tollan::kStreamVersion);
    QList<QVariant> values;
    EXPECT_TRUE(NS_Workspace_tollan::readRecords(stream, values));
    // Four values make one record, in the order key, geometry, private data and window state. Four
    // in all therefore means a single window.
    ASSERT_EQ(values.size(), 4);
    EXPECT_EQ(values[0].toString(), addOn.key(1));
    EXPECT_EQ(values[1].toRect(), QRect(12, 34, 210, 120));
    EXPECT_EQ(values[2], QVariant(QByteArray("state-1")));
    EXPECT_EQ(values[3].toInt(), int(Qt::WindowNoState));
    EXPECT_EQ(stream.status(), QDataStream::Ok);
    // Nothing may follow the end record.
    EXPECT_TRUE(stream.atEnd());
    // The server did not keep this page in its care, so the test deletes it.
    delete oneShot;
    EXPECT_EQ(memory.lockDepth, 0);
}

TEST_F(Workspace, SaveAndRestoreStateReopensTheWindows)
{
    FakeAddOn addOn(kWorkspaceClassA, {workspaceCommand(0x01), workspaceCommand(0x01)});
    addAddOn(addOn);
    QWidget* page = nullptr;
    ASSERT_EQ(server->openEditor(addOn.classUuid, 2, &page, nullptr, true), S_OK);
    page->move(40, 50);
    page->resize(300, 222);
    static_cast<uiserver_test::FakePage*>(page)->privateData = QStringLiteral("kept view");

    EXPECT_EQ(server->saveWorkspaceState(), 0);
    EXPECT_TRUE(server->hasWorkspaceBuffer());
    // Destroys the page for good, so that reopening cannot reuse it and has to have a second one
    // made from the buffer.
    delete page;
    EXPECT_EQ(openWindows(), 0);

    EXPECT_EQ(server->reopenEditors(true), S_OK);
    // The buffer is used up by the reopening and would not be applied a second time.
    EXPECT_FALSE(server->hasWorkspaceBuffer());
    ASSERT_EQ(addOn.pages.size(), 2u);
    ASSERT_FALSE(addOn.pages[1].isNull());
    EXPECT_EQ(addOn.pages[1]->geometry(), QRect(40, 50, 300, 222));
    EXPECT_EQ(addOn.pages[1]->loaded, QVariant(QStringLiteral("kept view")));
    EXPECT_EQ(server->editors().value(addOn.key(2)), addOn.pages[1].data());
    EXPECT_EQ(memory.lockDepth, 0);
}

TEST_F(Workspace, ReopenRequestFromAWorkerThreadRunsOnTheUiThread)
{
    tollan_test::ServerUse appServer;
    FakeAddOn addOn(kWorkspaceClassA, {workspaceCommand(0x41)});
    addAddOn(addOn);
    // Starts as true, so that the false must come from the call.
    bool answer = true;
    std::thread worker([&] { answer = server->reopenSavedEditors(true); });
    worker.join();
    EXPECT_FALSE(answer);
    // The worker has finished but no events have run yet. The request is therefore only queued,
    // and the add-on was not called on the wrong thread.
    EXPECT_EQ(addOn.performs, 0);
    EXPECT_TRUE(tollan_test::processEventsUntil([&] { return addOn.performs == 1; }));
    EXPECT_EQ(openWindows(), 1);
    EXPECT_EQ(memory.lockDepth, 0);
}

TEST_F(Workspace, RequestWithoutSavedWindowsOrForceOnlyClearsBusy)
{
    FakeAddOn addOn(kWorkspaceClassA, {workspaceCommand(0x41)});
    addAddOn(addOn);
    owner.busy = true;
    // No saved windows and no force, so not even the 0x40 command is opened. Busy has to be
    // cleared all the same, or it would stay set with nothing left to end it.
    EXPECT_FALSE(server->reopenSavedEditors(false));
    EXPECT_FALSE(owner.busy);
    EXPECT_EQ(addOn.performs, 0);
}

// The reader over bytes.
TEST(WorkspaceReader, RecordsEndAtTheEndRecord)
{
    const QByteArray bytes = workspaceBytes({{"1;{x}", QRect(1, 2, 3, 4), QVariant(7), 2},
                                             {"2;{y}", QRect(), QVariant(), 0}});
    QDataStream stream(bytes);
    stream.setVersion(NS_Workspace_tollan::kStreamVersion);
    QList<QVariant> values;
    EXPECT_TRUE(NS_Workspace_tollan::readRecords(stream, values));
    // The records arrive as one flat list, two times four values, so the second begins at index 4.
    // The end record is read but adds nothing to the list.
    ASSERT_EQ(values.size(), 8);
    EXPECT_EQ(values[0].toString(), QStringLiteral("1;{x}"));
    EXPECT_EQ(values[1].toRect(), QRect(1, 2, 3, 4));
    EXPECT_EQ(values[2].toInt(), 7);
    EXPECT_EQ(values[3].toInt(), 2);
    EXPECT_EQ(values[4].toString(), QStringLiteral("2;{y}"));
    EXPECT_TRUE(stream.atEnd());
}

TEST(WorkspaceReader, DamagedStreamsKeepOnlyWholeRecords)
{
    // The 64 bytes of private data make the second record long enough for a cut of 40 bytes to
    // fall inside it.
    const QByteArray whole = workspaceBytes({{"1;{x}", QRect(1, 2, 3, 4), QVariant(), 0},
                                             {"2;{y}", QRect(5, 6, 7, 8), QVariant(QByteArray(64, 'p')), 0}});
    const QByteArray one = workspaceBytes({{"1;{x}", QRect(1, 2, 3, 4), QVariant(), 0}}, false);

    QByteArray hugeString = one;
    {
        // A string that claims far more bytes than the stream holds.
        QDataStream stream(&hugeString, QIODevice::Append);
        stream.setVersion(NS_Workspace_tollan::kStreamVersion);
        // A QVariant in the stream is a type number, a null flag and the value, and a string
        // begins with its length in bytes. The claimed length is nearly 2 GiB with nothing behind
        // it, so the reader has to check it against what is left before it reserves memory.
        stream << quint32(QMetaType::QString) << quint8(0) << quint32(0x7FFFFFF0);
    }
    QByteArray list = one;
    {
        // A list (its count would be trusted) is no workspace value.
        QDataStream stream(&list, QIODevice::Append);
        stream.setVersion(NS_Workspace_tollan::kStreamVersion);
        stream << quint32(QMetaType::QVariantList) << quint8(0) << quint32(0xFFFFFFF0);
    }
    QByteArray wrongKey = one;
    {
        QDataStream stream(&wrongKey, QIODevice::Append);
        stream.setVersion(NS_Workspace_tollan::kStreamVersion);
        // All four values are well formed, but the first is the number 5 where the key belongs, so
        // the whole record has to be refused.
        stream << QVariant(5) << QVariant(QRect()) << QVariant() << QVariant(0);
    }
    struct Case {
        const char* name;
        QByteArray bytes;
        // The number of values that must remain. It is a multiple of 4, because a record that
        // breaks off is dropped completely.
        int values;
        // What readRecords must answer: true only if it reached the end record.
        bool ended;
    };
    // A cut in the end record keeps all 8 values and still answers false, so that answer does not
    // mean that nothing could be used. The three zero bytes are given with their length, since a
    // plain literal would stop at the first zero.
    const Case cases[] = {
        {"whole", whole, 8, true},
        {"cut in the second record", whole.left(whole.size() - 40), 4, false},
        {"cut in the end record", whole.left(whole.size() - 2), 8, false},
        {"no end record", one, 4, false},
        {"string beyond the bytes", hugeString, 4, false},
        {"list", list, 4, false},
        {"key not a string", wrongKey, 4, false},
        {"empty", QByteArray(), 0, false},
        {"three bytes", QByteArray("\0\0\0", 3), 0, false},
    };
    for (const Case& c : cases) {
        QDataStream stream(c.bytes);
        stream.setVersion(NS_Workspace_tollan::kStreamVersion);
        QList<QVariant> values;
        EXPECT_EQ(NS_Workspace_tollan::readRecords(stream, values), c.ended) << c.name;
        EXPECT_EQ(values.size(), c.values) << c.name;
    }
}

TEST(WorkspaceWriter, PrivateDataOfOtherTypesIsWrittenInvalid)
{
    // The reader refuses lists, so a list written as it stands would cost this record and those
    // after it on the next load. The writer puts an invalid value in its place, and the key,
    // geometry and state survive.
    NS_Workspace_tollan::Record record{"3;{z}", QRect(0, 0, 10, 10), QVariant(QVariantList{1, 2}), 0};
    const QByteArray bytes = workspaceBytes({record});
    QDataStream stream(bytes);
    stream.setVersion(NS_Workspace_tollan::kStreamVersion);
    QList<QVariant> values;
    ASSERT_TRUE(NS_Workspace_tollan::readRecords(stream, values));
    ASSERT_EQ(values.size(), 4);
    EXPECT_FALSE(values[2].isValid());
}

} // namespace
