/*
 * Drives the storage requests end to end: a client port sends an event, the server hands it to
 * StorageRequests, and the test examines the reply, the notifications recorded by the client and
 * the real files in a temporary folder. Mounting, formatting, capacity and the other platform work
 * are replaced by hooks that note their arguments and return a preset result. Format and list
 * requests are queued for a worker thread, so tests either wait for the hook or run the job step
 * themselves with runJob. Results are bare numbers: 1 is success, 55 goes with something missing,
 * 57 with a path outside the content folder and 61 with a payload that cannot be read. The worker
 * has to be stopped before the client and the server are destroyed.
 */
#include "contents/server/StorageRequests.h"
#include "contents/server/FileList.h"
#include "contents/server/StorageDevice.h"

#include "services/events/Convertor.h"

#include "../../interface/tests/ContentTestSupport.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

using namespace ContSrv_tollan;
using contenttest::RecordingPort;
using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::MemoryHolder;

namespace {

// A server whose platform hooks are fakes that note their arguments, and that hands
// the storage-side requests to its StorageRequests as the real server does.
class HookServer : public Server {
public:
    HookServer(EvtSrv_tollan::EventPortManager* manager, std::string const& preset, std::string const& user)
        : Server(manager, 128, 0, 0, 1, 0, 0, 0, preset.c_str(), user.c_str(), true) {}
    // The worker calls the overridden hooks, which use members of this class. It must stop here,
    // before those members are destroyed and virtual calls fall back to the base class.
    ~HookServer() override { stopSaveLoadThread(); }

    EvtSrv_tollan::EventResult receiveMain(char const* source, UINT32 event, MemoryHolder* payload,
                                           MemoryHolder* reply) override {
        // StorageRequests gets the first look, and only what it does not handle goes on to the
        // base class. The pointer is null until the fixture sets it, because StorageRequests needs
        // a finished server to refer to.
        if (requests && requests->handle(event, source, payload, reply)) return EvtSrv_tollan::EvtResult_Done;
        return Server::receiveMain(source, event, payload, reply);
    }

    _ContSrvResult mountSharedDirectory(char const* host, char const* share, char const* storage,
                                        char const* user, char const* password) override {
        note({"mount", host, share, storage, user, password});
        return hookResult;
    }
    _ContSrvResult remountSharedDirectory(char const* path) override {
        note({"remount", path});
        return hookResult;
    }
    _ContSrvResult unmountSharedDirectory(char const* host, char const* share, char const* storage) override {
        note({"unmount", host, share, storage});
        return hookResult;
    }
    _ContSrvResult getHostList(std::vector<std::string>& hosts) override {
        note({"hosts"});
        // The list is filled whatever hookResult is, so a test can check that texts are still sent
        // ahead of a failing result.
        hosts = {"nas", "pc"};
        return hookResult;
    }
    _ContSrvResult getSharedDirectoryList(char const* host, char const* user, char const* password,
                                          std::vector<std::string>& shares) override {
        note({"shares", host, user, password});
        shares = {"music"};
        return hookResult;
    }
    // The sizes are fixed and unequal, so a swapped total and used would show in the reply.
    _ContSrvResult getStorageDeviceCapacity(char const* path, UINT32& total, UINT32& used) override {
        note({"capacity", path});
        total = 1000;
        used = 250;
        return hookResult;
    }
    // Formatting has its own result, so a test can make it fail without affecting the other hooks.
    _ContSrvResult executeStorageDeviceFormat(char const* device, char const* label) override {
        note({"format", device, label});
        return formatResult;
    }
    _ContSrvResult reflectNetworkSetup(bool flag) override {
        note({"reflect", flag ? "1" : "0"});
        return hookResult;
    }

    // Returns a copy made under the lock, because the worker may add a call while the test is
    // still looking at the list.
    std::vector<std::vector<std::string>> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void forget() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }
    // Waits until a hook of that name was called; false at the deadline.
    bool waitForCall(std::string const& name) {
        // The whole list is searched, so a call made before the wait began counts too. The
        // condition is tested before sleeping, which means an early notification is not lost.
        std::unique_lock lock(mutex_);
        return called_.wait_for(lock, test_deadline::kMustCome, [&] {
            for (auto const& c : calls_)
                if (c[0] == name) return true;
            return false;
        });
    }

    std::unique_ptr<StorageRequests> requests;
    _ContSrvResult hookResult = 1;
    _ContSrvResult formatResult = 1;

private:
    void note(std::vector<std::string> call) {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(std::move(call));
        }
        // Notifying after the lock is released lets the woken test take the mutex at once.
        called_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable called_;
    std::vector<std::vector<std::string>> calls_;
};

// Builds a request by chained calls. Each returns an lvalue reference even on a temporary, which
// is why tests wrap the chain in std::move where a helper takes Payload&&.
struct Payload {
    MemoryHolder holder{EvtSrv_tollan::EventPayloadSizeDefault};
    Payload& text(std::string const& s) {
        Convertor::encode(holder, s);
        return *this;
    }
    Payload& word(UINT32 w) {
        Convertor::encode(holder, w);
        return *this;
    }
};

// An empty text marks the end of a list. The flag tells a properly closed list from one that
// simply ran out of data, and the holder is left just behind the mark so that a caller can read
// on.
std::vector<std::string> readTexts(MemoryHolder& h, bool& ended) {
    std::vector<std::string> out;
    ended = false;
    for (std::string s; Convertor::decode(h, s);) {
        if (s.empty()) {
            ended = true;
            break;
        }
        out.push_back(s);
    }
    return out;
}

// The members are declared in the order folder, port manager, server, client, so they are
// destroyed the other way round and each outlives what is built on it.
class StorageSide : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(storage());
        server = std::make_unique<HookServer>(manager.get(), dir / "preset", dir / "user");
        // The log path names a file that is not created, so no devices are replayed and each test
        // starts with an empty device list.
        server->requests = std::make_unique<StorageRequests>(*server, (dir / "no-log").c_str());
        client = std::make_unique<RecordingPort>(manager.get());
        ASSERT_EQ(client->connect("Port_ContentsService", "Port_Client"), 1u);
        // The index exists only once the port is connected. Tests that build a job by hand put it
        // in the job to say which client is to be told.
        clientIndex = static_cast<UINT32>(server->getClientPortIndex("Port_Client"));
    }
    void TearDown() override {
        // The worker stops first, so no job can still be sending to the client port while it is
        // destroyed. The check is needed because a test may already have destroyed the server
        // itself.
        if (server) server->stopSaveLoadThread();
        client.reset();
        server.reset();
    }

    std::string storage() const { return dir / "user/contents/storage/"; }

    // Sends as a delivering thread does, holding the manager's lock; the reply is
    // read from its start.
    void send(UINT32 event, Payload& p, MemoryHolder* reply = nullptr) {
        {
            std::lock_guard<EvtSrv_tollan::EventPortManager> lock(*manager);
            EXPECT_EQ(client->sendServerPort(event, &p.holder, reply), 1u);
        }
        if (reply) reply->rewind();
    }
    // Inside this body p has a name and is therefore an lvalue, so the call goes to the overload
    // above and not back to this one.
    void send(UINT32 event, Payload&& p, MemoryHolder* reply = nullptr) { send(event, p, reply); }
    std::vector<UINT32> replyWords(UINT32 event, Payload&& p) {
        MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
        send(event, p, &reply);
        std::vector<UINT32> words;
        // Reads in steps of four bytes, so this suits replies made of plain words; texts are read
        // with readTexts instead.
        for (UINT32 w; reply.getRestSize() >= 4;) {
            Convertor::decode(reply, w);
            words.push_back(w);
        }
        return words;
    }
    UINT32 result(UINT32 event, Payload&& p) {
        auto words = replyWords(event, std::move(p));
        // The marker is no result code used here, so a missing reply fails the comparison instead
        // of passing as some result.
        return words.empty() ? 0xDEADBEEF : words[0];
    }
    // The single-word payloads of a notification, in arrival order.
    std::vector<UINT32> notified(UINT32 event) {
        std::vector<UINT32> out;
        for (auto const& r : client->ofEvent(event))
            out.push_back(r.words.empty() ? 0xDEADBEEF : r.words[0]);
        return out;
    }
    std::vector<std::string> deviceList() {
        MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
        Payload none;
        send(EvtTyp_RequestStorageDeviceList, none, &reply);
        bool ended = false;
        auto names = readTexts(reply, ended);
        // Every use of this helper also checks that the reply was closed by its end mark.
        EXPECT_TRUE(ended);
        return names;
    }
    // The caller decides how many texts are sent, which lets tests leave out trailing fields.
    void deviceEvent(std::vector<std::string> const& texts) {
        Payload p;
        for (auto const& t : texts)
            p.text(t);
        send(EvtTyp_ChangedStorageDevice, p);
    }
    UINT16 messageId() {
        UINT16 id = 0;
        server->getModel()->messageId.get(id, false);
        return id;
    }
    std::vector<_FileListElement> fileList(std::string const& folder) {
        MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
        Payload p;
        p.text(folder);
        send(EvtTyp_RequestFileList, p, &reply);
        std::vector<_FileListElement> list;
        EXPECT_EQ(decodeFileList(reply, list), 1u);
        // The decoder must use up the reply exactly; leftover bytes would mean that encoder and
        // decoder disagree about the layout.
        EXPECT_TRUE(reply.isEnd());
        return list;
    }

    contenttest::TempDir dir;
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = contenttest::makeManager();
    std::unique_ptr<HookServer> server;
    std::unique_ptr<RecordingPort> client;
    UINT32 clientIndex = 0;
};

bool requestsIsLink(std::string const& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

// ---- storage devices -----------------------------------------------------------------

TEST_F(StorageSide, DeviceEventsBuildTheListAndTellEveryClient) {
    deviceEvent({"connect", "/dev/sda1", "/media/usb1", "vfat", "DATA"});
    EXPECT_TRUE(requestsIsLink(storage() + "DATA_usb1"));
    deviceEvent({"connect", "/dev/sdb1", "/media/usb2", "vfat", ""});
    // An event may end after the mount point. The device then has no file system and is listed as
    // "unknown device (usb3)" without a link.
    deviceEvent({"connect", "/dev/sdc1", "/media/usb3"});
    deviceEvent({"connect", "/dev/sr0", "/media/cd", "iso9660", "DISC"});
    deviceEvent({"connect", "/dev/sdd1", "/mnt/x", "vfat", "L"}); // outside the mount root: an empty mount child
    deviceEvent({"connect", "/dev/sde1"});                        // no mount point: nothing added
    EXPECT_TRUE(requestsIsLink(storage() + "DISC_cd"));
    EXPECT_TRUE(requestsIsLink(storage() + "L_"));
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::symlink_status(storage() + "unknown device (usb3)")));
    // The disc is missing from this list although its link exists: iso9660 devices are linked but
    // left out of the reply.
    EXPECT_EQ(deviceList(), (std::vector<std::string>{"DATA_usb1", "usb2", "unknown device (usb3)", "L_"}));
    // Every event that names a device path is told, with an empty payload.
    auto told = client->ofEvent(EvtTyp_ChangedStorageDevice);
    // Six events were sent and six are told, including the one for /dev/sde1 that added nothing.
    ASSERT_EQ(told.size(), 6u);
    for (auto const& t : told)
        EXPECT_TRUE(t.bytes.empty());

    deviceEvent({"disconnect", "/dev/sda1"});
    EXPECT_FALSE(requestsIsLink(storage() + "DATA_usb1"));
    deviceEvent({"disconnect", "/dev/none"});
    // Two more events make eight. The disconnect of an unknown device changes nothing but is told
    // all the same.
    EXPECT_EQ(client->ofEvent(EvtTyp_ChangedStorageDevice).size(), 8u);
    EXPECT_EQ(deviceList(), (std::vector<std::string>{"usb2", "unknown device (usb3)", "L_"}));
    // The link went away with the device, so the name now matches no entry: 55, with both sizes 0.
    EXPECT_EQ(replyWords(EvtTyp_GetStorageDeviceCapacity, std::move(Payload().text("DATA_usb1"))),
              (std::vector<UINT32>{55, 0, 0}));
    deviceEvent({"disconnect", "/dev/sdd1"});
    EXPECT_FALSE(requestsIsLink(storage() + "L_"));
    EXPECT_EQ(deviceList(), (std::vector<std::string>{"usb2", "unknown device (usb3)"}));
}

// Without a device path the event only sets a message id, 1 for connect and 2 for disconnect.
// Another word leaves the id at 2, and no client is told in these cases.
TEST_F(StorageSide, EmptyDevicePathSetsTheMessageId) {
    deviceEvent({"connect", ""});
    EXPECT_EQ(messageId(), 1u);
    deviceEvent({"disconnect", ""});
    EXPECT_EQ(messageId(), 2u);
    deviceEvent({"other", ""});
    EXPECT_EQ(messageId(), 2u);
    EXPECT_TRUE(client->ofEvent(EvtTyp_ChangedStorageDevice).empty());
}

TEST_F(StorageSide, DeviceEventCutShortChangesNothing) {
    Payload p;
    // The word is read as the length of the next text, but no bytes follow it.
    p.text("connect").word(40); // a text length past the end
    send(EvtTyp_ChangedStorageDevice, p);
    Payload q;
    // Once a type is given the label has to follow. Four texts are refused as a whole, whereas the
    // three texts for /dev/sdc1 in the first test were accepted.
    q.text("connect").text("/dev/sda1").text("/media/usb1").text("vfat"); // label missing
    send(EvtTyp_ChangedStorageDevice, q);
    EXPECT_TRUE(deviceList().empty());
    EXPECT_TRUE(client->ofEvent(EvtTyp_ChangedStorageDevice).empty());
}

TEST_F(StorageSide, SystemAlert) {
    Payload other;
    other.text("usb_undercurrent");
    send(EvtTyp_SystemAlert, other);
    // The id is still 0, so a different alert text has no effect.
    EXPECT_EQ(messageId(), 0u);
    Payload alert;
    alert.text("usb_overcurrent");
    send(EvtTyp_SystemAlert, alert);
    EXPECT_EQ(messageId(), 3u);
}

// ---- capacity and formatting ---------------------------------------------------------

TEST_F(StorageSide, CapacityOfADeviceLinkAndOfAFolder) {
    deviceEvent({"connect", "/dev/sda1", "/media/usb1", "vfat", "DATA"});
    server->hookResult = 1;
    // The reply is three words: the result, the total size and the used size.
    EXPECT_EQ(replyWords(EvtTyp_GetStorageDeviceCapacity, std::move(Payload().text("DATA_usb1"))),
              (std::vector<UINT32>{1, 1000, 250}));
    std::filesystem::create_directories(storage() + "folder");
    EXPECT_EQ(replyWords(EvtTyp_GetStorageDeviceCapacity, std::move(Payload().text("folder"))),
              (std::vector<UINT32>{1, 1000, 250}));
    auto calls = server->calls();
    ASSERT_EQ(calls.size(), 2u);
    // A device's name is resolved to its mount point before the hook is asked, while an ordinary
    // folder is passed on with its own path.
    EXPECT_EQ(calls[0], (std::vector<std::string>{"capacity", "/media/usb1"}));
    EXPECT_EQ(calls[1], (std::vector<std::string>{"capacity", storage() + "folder"}));
    // A link that names no device: 15 with both sizes 0, no hook.
    ASSERT_EQ(::symlink("/media/usb9", (storage() + "stray").c_str()), 0);
    EXPECT_EQ(replyWords(EvtTyp_GetStorageDeviceCapacity, std::move(Payload().text("stray"))),
              (std::vector<UINT32>{15, 0, 0}));
    // A name that climbs out of the content folder is refused.
    EXPECT_EQ(replyWords(EvtTyp_GetStorageDeviceCapacity, std::move(Payload().text("../../../.."))),
              (std::vector<UINT32>{57, 0, 0}));
    // Still two calls, so both refusals were decided before the hook was reached.
    EXPECT_EQ(server->calls().size(), 2u);
}

// The reply only says whether the job was queued. An unknown or empty name gives 15 at once, while
// the outcome of the formatting itself arrives later as a notification.
TEST_F(StorageSide, FormatQueuesAJobForAListedDevice) {
    deviceEvent({"connect", "/dev/sda1", "/media/usb1", "vfat", "OLD"});
    EXPECT_EQ(result(EvtTyp_FormatStorageDevice, std::move(Payload().text("nope").text("NEW").text(""))),
              15u);
    EXPECT_EQ(result(EvtTyp_FormatStorageDevice, std::move(Payload().text("").text("NEW").text(""))), 15u);
    EXPECT_EQ(result(EvtTyp_FormatStorageDevice, std::move(Payload().text("OLD_usb1").text("NEW").text("x"))),
              1u);
    // The queued job carries the device path and the label; the worker's step then
    // tells the client the format finished.
    ASSERT_TRUE(server->waitForCall("format"));
    // The name "OLD_usb1" has been turned into its device path. The third text of the request does
    // not reach the hook.
    EXPECT_EQ(server->calls().back(), (std::vector<std::string>{"format", "/dev/sda1", "NEW"}));
    // Seeing the hook called is not enough, because the worker sends the notification only after
    // the hook has returned.
    ASSERT_TRUE(client->waitFor(EvtTyp_FinishStorageDeviceFormat, 1));
    EXPECT_EQ(notified(EvtTyp_FinishStorageDeviceFormat), (std::vector<UINT32>{1}));
}

TEST_F(StorageSide, FormatStepRelabelsAndTellsTheClient) {
    deviceEvent({"connect", "/dev/sda1", "/media/usb1", "vfat", "OLD"});
    server->formatResult = 52;
    Server::FormatParameter failed(clientIndex, "/dev/sda1", "NEW");
    // runJob does the worker's step on the test's own thread, so its effects can be checked right
    // after the call.
    EXPECT_TRUE(server->requests->runJob(failed));
    // After a failed format the old label still applies, so the old link must survive. Only the
    // successful run below renames the device and moves the link.
    EXPECT_TRUE(requestsIsLink(storage() + "OLD_usb1"));
    server->formatResult = 1;
    Server::FormatParameter job(clientIndex, "/dev/sda1", "NEW");
    EXPECT_TRUE(server->requests->runJob(job));
    EXPECT_FALSE(requestsIsLink(storage() + "OLD_usb1"));
    EXPECT_TRUE(requestsIsLink(storage() + "NEW_usb1"));
    EXPECT_EQ(notified(EvtTyp_FinishStorageDeviceFormat), (std::vector<UINT32>{52, 1}));
    Server::Parameter plain(clientIndex);
    // False means the job is of a kind this class does not handle.
    EXPECT_FALSE(server->requests->runJob(plain));
}

// ---- folders and files ----------------------------------------------------------------

TEST_F(StorageSide, CheckDirectory) {
    dir.writeFile("user/contents/storage/a.Q0A", 1);
    // Despite the event's name, a regular file passes as well as a folder.
    EXPECT_EQ(result(EvtTyp_CheckDirectory, std::move(Payload().text(storage() + "a.Q0A"))), 1u);
    EXPECT_EQ(result(EvtTyp_CheckDirectory, std::move(Payload().text(storage()))), 1u);
    EXPECT_EQ(result(EvtTyp_CheckDirectory, std::move(Payload().text(storage() + "none"))), 55u);
    EXPECT_EQ(result(EvtTyp_CheckDirectory, std::move(Payload().text("/etc"))), 57u);
    // The lone word claims a text of 400 bytes that are not there, so no path can be read and the
    // result is 61.
    EXPECT_EQ(result(EvtTyp_CheckDirectory, std::move(Payload().word(400))), 61u);
}

// The kind follows from the entry: 6 for .q0s, 10 for .MID, 8 for .wav, 11 for a folder and 12 for
// a device link. The .txt file is not listed.
TEST_F(StorageSide, FileListsAndTheParentEntry) {
    dir.writeFile("user/contents/storage/song.q0s", 10);
    dir.writeFile("user/contents/storage/TRACK.MID", 10);
    dir.writeFile("user/contents/storage/notes.txt", 10);
    dir.writeFile("user/contents/storage/dev/deep/x.wav", 10);
    deviceEvent({"connect", "/dev/sda1", "/media/usb1", "vfat", "DATA"});

    auto top = fileList(storage());
    // A directory is not read in a fixed order, so the entries are compared as a map from name to
    // kind.
    std::map<std::string, UINT32> kinds;
    for (auto const& e : top)
        kinds[e.name] = e.kind;
    EXPECT_EQ(kinds, (std::map<std::string, UINT32>{
                         {"song.q0s", 6}, {"TRACK.MID", 10}, {"dev", 11}, {"DATA_usb1", 12}}));
    auto same = fileList(storage().substr(0, storage().size() - 1));
    EXPECT_EQ(same.size(), top.size());

    // A folder directly inside the storage folder gets no parent entry. One level further down,
    // ".." appears as the first element with the kind of a folder.
    auto device = fileList(storage() + "dev");
    ASSERT_EQ(device.size(), 1u);
    EXPECT_EQ(device[0].name, "deep");

    auto deep = fileList(storage() + "dev/deep/");
    ASSERT_EQ(deep.size(), 2u);
    EXPECT_EQ(deep[0].name, "..");
    EXPECT_EQ(deep[0].kind, 11u);
    EXPECT_EQ(deep[1].name, "x.wav");
    EXPECT_EQ(deep[1].kind, 8u);

    // A folder outside the storage folder gets ".." too; one that cannot be opened is empty.
    std::filesystem::create_directories(dir / "user/contents/current");
    auto outside = fileList(dir / "user/contents/current");
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_EQ(outside[0].name, "..");
    // Both a missing folder and one outside the content folder give a well-formed empty list,
    // since the helper requires the decoding to succeed.
    EXPECT_TRUE(fileList(storage() + "missing").empty());
    EXPECT_TRUE(fileList("/etc").empty());
}

TEST_F(StorageSide, FileListUsesTheServersEncoder) {
    dir.writeFile("user/contents/storage/old.K7A", 10);
    server->requests->setFileListEncoder([](MemoryHolder& h, std::string const& folder, char const* name) {
        _ContSrvResult r = encodeFileListElement(h, folder, name);
        // The standard encoder goes first and its answer stands unless it refuses this one file.
        // strcmp gives a non-zero value for other names, so their refusals are passed on as they
        // are.
        if (r == 1 || std::strcmp(name, "old.K7A")) return r;
        // An element is a kind, a name and seven more words. The zeros are needed because the
        // decoder would otherwise run past the end of the element.
        Convertor::encode(h, 1u);
        Convertor::encode(h, std::string(name));
        for (int i = 0; i < 7; ++i)
            Convertor::encode(h, 0u);
        return _ContSrvResult(1);
    });
    auto list = fileList(storage());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].kind, 1u);
}

TEST_F(StorageSide, MakeDirectoryGivesTheExactMode) {
    // Under this mask a plain mkdir with 0755 would give 0700, so the mode must be applied
    // separately for the exact value to appear.
    mode_t old = ::umask(077);
    EXPECT_EQ(result(EvtTyp_MakeDirectory, std::move(Payload().text(storage() + "d755").word(0755))), 1u);
    EXPECT_EQ(
        result(EvtTyp_MakeDirectory, std::move(Payload().text(storage() + "d1777").word(0x10000 | 01777))),
        1u);
    // umask can only be read by setting it, so this call both restores the old mask and returns
    // the one that was in force.
    mode_t still = ::umask(old);
    EXPECT_EQ(still, 077u); // the mask was never changed
    struct stat st {};
    ASSERT_EQ(::stat((storage() + "d755").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    ASSERT_EQ(::stat((storage() + "d1777").c_str(), &st), 0);
    // The bit added above the mode is absent from the result, and the sticky bit arrives intact.
    EXPECT_EQ(st.st_mode & 07777, 01777u);
    // Three different refusals: the folder already exists, its parent is missing, and the mode
    // word is absent from the payload.
    EXPECT_EQ(result(EvtTyp_MakeDirectory, std::move(Payload().text(storage() + "d755").word(0755))), 58u);
    EXPECT_EQ(result(EvtTyp_MakeDirectory, std::move(Payload().text(storage() + "no/such").word(0755))), 55u);
    EXPECT_EQ(result(EvtTyp_MakeDirectory, std::move(Payload().text(storage() + "x"))), 61u);
}

TEST_F(StorageSide, RemoveChecksOwnerWriteAndTakesThePair) {
    dir.writeFile("user/contents/storage/ro.Q0A", 1);
    ::chmod((storage() + "ro.Q0A").c_str(), 0444);
    dir.writeFile("user/contents/storage/full/f", 1);
    dir.writeFile("user/contents/storage/a.K7A", 1);
    dir.writeFile("user/contents/storage/a.K8A", 1);
    dir.writeFile("user/contents/storage/b.K7S", 1);
    dir.writeFile("user/contents/storage/c.k7a", 1);
    dir.writeFile("user/contents/storage/c.k8a", 1);
    std::filesystem::create_directories(storage() + "empty");

    // Two event numbers are used, and both are answered by the same notification. The order of the
    // list matters because the results are compared by position.
    for (auto [name, event] : std::vector<std::pair<std::string, UINT32>>{{"ro.Q0A", 13},
                                                                          {"full", 13},
                                                                          {"a.K7A", 15},
                                                                          {"b.K7S", 15},
                                                                          {"c.k7a", 15},
                                                                          {"empty", 13},
                                                                          {"none", 13}}) {
        Payload p;
        p.text(storage() + name);
        send(event, p);
    }
    // In order: ro.Q0A has no owner write bit (59), full is not empty (58), a.K7A goes with its
    // pair (1), b.K7S goes but its pair is missing (55), c.k7a and empty succeed (1), and none
    // does not exist (55). Deleting a file needs write permission on its folder rather than on the
    // file, so the 59 has to come from looking at the file's mode.
    EXPECT_EQ(notified(EvtTyp_FinishRemoveDirectory), (std::vector<UINT32>{59, 58, 1, 55, 1, 1, 55}));
    EXPECT_TRUE(std::filesystem::exists(storage() + "ro.Q0A"));
    EXPECT_FALSE(std::filesystem::exists(storage() + "a.K7A"));
    EXPECT_FALSE(std::filesystem::exists(storage() + "a.K8A"));
    EXPECT_FALSE(std::filesystem::exists(storage() + "b.K7S")); // gone though its pair was missing
    EXPECT_TRUE(std::filesystem::exists(storage() + "c.k8a"));  // pairs match the exact case only
    EXPECT_FALSE(std::filesystem::exists(storage() + "empty"));
}

TEST_F(StorageSide, RemoveToldOnlyToItsSender) {
    dir.writeFile("user/contents/storage/x.Q0A", 1);
    Payload p;
    p.text(storage() + "x.Q0A");
    {
        std::lock_guard<EvtSrv_tollan::EventPortManager> lock(*manager);
        // The handler is called directly because the client would send under its own port name.
        // The name given here belongs to no connected port, so the file is removed but the
        // connected client hears nothing.
        server->requests->handle(EvtTyp_RemoveDirectory, "Port_Stranger", &p.holder, nullptr);
    }
    EXPECT_FALSE(std::filesystem::exists(storage() + "x.Q0A"));
    EXPECT_TRUE(client->ofEvent(EvtTyp_FinishRemoveDirectory).empty());
}

TEST_F(StorageSide, RenameMovesThePair) {
    // The two halves of the pair differ in size, so the two bytes found in b.K8V below show that
    // it came from a.K8V.
    dir.writeFile("user/contents/storage/a.K7V", 1);
    dir.writeFile("user/contents/storage/a.K8V", 2);
    dir.writeFile("user/contents/storage/p.Q0V", 1);
    EXPECT_EQ(result(EvtTyp_RenameProject,
                     std::move(Payload().text(storage() + "a.K7V").text(storage() + "b.K7V"))),
              1u);
    EXPECT_TRUE(std::filesystem::exists(storage() + "b.K7V"));
    EXPECT_EQ(std::filesystem::file_size(storage() + "b.K8V"), 2u);
    EXPECT_FALSE(std::filesystem::exists(storage() + "a.K8V"));
    // This extension has no pair, so the move of the single file decides the result.
    EXPECT_EQ(result(EvtTyp_RenameDirectory,
                     std::move(Payload().text(storage() + "p.Q0V").text(storage() + "q.Q0V"))),
              1u);
    EXPECT_EQ(
        result(EvtTyp_RenameDirectory, std::move(Payload().text(storage() + "none").text(storage() + "z"))),
        55u);
    // The target is checked as well as the source. It lies outside the content folder, so the file
    // stays where it was.
    EXPECT_EQ(
        result(EvtTyp_RenameDirectory, std::move(Payload().text(storage() + "q.Q0V").text("/tmp/q.Q0V"))),
        57u);
    EXPECT_TRUE(std::filesystem::exists(storage() + "q.Q0V"));
    // The main file moves even when its pair does not exist.
    dir.writeFile("user/contents/storage/c.K7E", 1);
    // The result is that of the pair, so 55 here does not mean that nothing was moved.
    EXPECT_EQ(result(EvtTyp_RenameDirectory,
                     std::move(Payload().text(storage() + "c.K7E").text(storage() + "d.K7E"))),
              55u);
    EXPECT_TRUE(std::filesystem::exists(storage() + "d.K7E"));
}

// Only the last extension counts, and only in capitals: ".K7A" maps to ".K8A", while "a.K7A.bak"
// has no pair and gives null. Changing the extension of a path that has none appends it, so "/s/b"
// becomes "/s/b.K8A".
TEST(PairFiles, Extensions) {
    EXPECT_STREQ(StorageRequests::getPairFileExtension("/s/a.K7A"), ".K8A");
    EXPECT_STREQ(StorageRequests::getPairFileExtension("/s/a.b.K7E"), ".K8E");
    EXPECT_EQ(StorageRequests::getPairFileExtension("/s/a.K7A.bak"), nullptr);
    EXPECT_EQ(StorageRequests::getPairFileExtension("/s/a.k7a"), nullptr);
    EXPECT_EQ(StorageRequests::getPairFileExtension("/s/noext"), nullptr);
    EXPECT_EQ(StorageRequests::changeFileExtension("/s/a.K7A", ".K8A"), "/s/a.K8A");
    EXPECT_EQ(StorageRequests::changeFileExtension("/s/b", ".K8A"), "/s/b.K8A");
}

// ---- network shares --------------------------------------------------------------------

TEST_F(StorageSide, MountAndUnmountTellTheSender) {
    send(EvtTyp_MountSharedDirectory, Payload().text("nas").text("music").text("guest").text("pw"));
    server->hookResult = 47;
    send(EvtTyp_UnmountSharedDirectory, Payload().text("nas").text("music"));
    // The user and the password are missing, so the sender is told 61 and the hook is not called.
    // That is why there are three requests but only two calls.
    send(EvtTyp_MountSharedDirectory, Payload().text("nas").text("music")); // cut short
    auto calls = server->calls();
    ASSERT_EQ(calls.size(), 2u);
    // The storage folder is not part of the request; the handler adds it before calling the hook.
    EXPECT_EQ(calls[0], (std::vector<std::string>{"mount", "nas", "music", storage(), "guest", "pw"}));
    EXPECT_EQ(calls[1], (std::vector<std::string>{"unmount", "nas", "music", storage()}));
    EXPECT_EQ(notified(EvtTyp_FinishMountSharedDirectory), (std::vector<UINT32>{1, 61}));
    EXPECT_EQ(notified(EvtTyp_FinishUnmountSharedDirectory), (std::vector<UINT32>{47}));
}

TEST_F(StorageSide, Remount) {
    server->hookResult = 15;
    // A name that is not a network path gives 1 without a hook call, although the hook is set to
    // fail.
    EXPECT_EQ(result(EvtTyp_RemountSharedDirectory, std::move(Payload().text("plain"))), 1u);
    EXPECT_TRUE(server->calls().empty());
    EXPECT_EQ(result(EvtTyp_RemountSharedDirectory, std::move(Payload().text("__smbAguestAAnasAmusic"))),
              15u);
    // The path check comes before the hook, so climbing out of the storage folder gives 57 and
    // leaves the call list at one entry.
    EXPECT_EQ(result(EvtTyp_RemountSharedDirectory, std::move(Payload().text("../__smbAuAAhAs"))), 57u);
    auto calls = server->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"remount", storage() + "__smbAguestAAnasAmusic"}));
}

TEST_F(StorageSide, RemountAllCallsTheHookPerNetPath) {
    server->hookResult = 15; // not examined
    std::filesystem::create_directories(storage() + "__smbAguestAAnasAmusic");
    std::filesystem::create_directories(storage() + "__smbAuAAhostAshare");
    std::filesystem::create_directories(storage() + "plain");
    // Each matching folder is passed to the hook, and its 15 does not change the overall 1. The
    // folder "plain" is skipped.
    EXPECT_EQ(result(EvtTyp_RemountAllSharedDirectory, Payload()), 1u);
    // A set is used because the order in which the folders are found is not fixed.
    std::set<std::string> paths;
    for (auto const& c : server->calls())
        paths.insert(c.at(1));
    EXPECT_EQ(paths, (std::set<std::string>{storage() + "__smbAguestAAnasAmusic",
                                            storage() + "__smbAuAAhostAshare"}));
    std::filesystem::remove_all(storage());
    EXPECT_EQ(result(EvtTyp_RemountAllSharedDirectory, Payload()), 55u);
}

TEST_F(StorageSide, UnmountAllUnmountsNothingHere) {
    std::filesystem::create_directories(storage() + "__smbAguestAAnasAmusic");
    std::filesystem::create_directories(storage() + "other");
    // The hook would have returned 1, so the 47 does not come from it. Both folders are still
    // there afterwards.
    EXPECT_EQ(result(EvtTyp_UnmountAllSharedDirectory, Payload()), 47u);
    EXPECT_TRUE(std::filesystem::exists(storage() + "__smbAguestAAnasAmusic"));
    EXPECT_TRUE(std::filesystem::exists(storage() + "other"));
    std::filesystem::remove_all(storage());
    EXPECT_EQ(result(EvtTyp_UnmountAllSharedDirectory, Payload()), 55u);
}

TEST_F(StorageSide, ReflectNetworkSetup) {
    server->hookResult = 1;
    send(EvtTyp_ReflectNetworkSetup, Payload().word(0));
    server->hookResult = 54;
    send(EvtTyp_ReflectNetworkSetup, Payload().word(1));
    send(EvtTyp_ReflectNetworkSetup, Payload());
    // Changing hookResult between the requests works because each one is carried out before send
    // returns. The third has no flag word, so it is told 61 without a hook call.
    EXPECT_EQ(notified(EvtTyp_FinishReflectNetwork), (std::vector<UINT32>{1, 54, 61}));
    auto calls = server->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0][1], "0");
    EXPECT_EQ(calls[1][1], "1");
}

TEST_F(StorageSide, ListRequestsGoToTheWorker) {
    send(EvtTyp_RequestHostList, Payload());
    // The request returns before its work is done, so the test has to wait for the worker to reach
    // the hook.
    ASSERT_TRUE(server->waitForCall("hosts"));
    send(EvtTyp_RequestSharedDirectoryList, Payload().text("nas").text("guest").text("pw"));
    ASSERT_TRUE(server->waitForCall("shares"));
    // The earlier host request is in the same list, so only the calls for shares are compared.
    for (auto const& c : server->calls())
        if (c[0] == "shares") {
            EXPECT_EQ(c, (std::vector<std::string>{"shares", "nas", "guest", "pw"}));
        }
}

TEST_F(StorageSide, ListStepsSendTextsThenTheResult) {
    // The failing result must not suppress the texts: both lists are sent in full and the 15 comes
    // last.
    server->hookResult = 15;
    Server::HostListParameter hosts(clientIndex);
    EXPECT_TRUE(server->requests->runJob(hosts));
    Server::SharedDirectoryListParameter shares(clientIndex, "nas", "", "");
    EXPECT_TRUE(server->requests->runJob(shares));
    auto h = client->ofEvent(EvtTyp_ReceiveHostList);
    ASSERT_EQ(h.size(), 1u);
    UINT32 nas, pc;
    // Four bytes are copied to match one padded word on the wire. "nas" brings its own terminating
    // zero, while "pc" needs the extra one written out to have four bytes to copy.
    std::memcpy(&nas, "nas", 4);
    std::memcpy(&pc, "pc\0", 4);
    // Read as length 3 with "nas", length 2 with "pc", the 0 that ends the list, and then the
    // result.
    EXPECT_EQ(h[0].words, (std::vector<UINT32>{3, nas, 2, pc, 0, 15}));
    auto s = client->ofEvent(EvtTyp_ReceiveSharedDirectoryList);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].words.back(), 15u);
    EXPECT_EQ(s[0].words.size(), 1u + 2u + 1u + 1u); // "music": length and two words, end mark, result
}

TEST_F(StorageSide, DestroyingTheServerRemovesTheDeviceLinks) {
    deviceEvent({"connect", "/dev/sda1", "/media/usb1", "vfat", "DATA"});
    deviceEvent({"connect", "/dev/sr0", "/media/cd", "iso9660", "DISC"});
    ASSERT_TRUE(requestsIsLink(storage() + "DATA_usb1"));
    // The same order as in TearDown, which then finds both pointers empty and has nothing left to
    // do.
    client.reset();
    server.reset();
    EXPECT_TRUE(std::filesystem::is_empty(storage()));
}

TEST_F(StorageSide, EveryCutOfARequestIsReadSafely) {
    std::string const path = storage() + "none";
    struct Case {
        UINT32 event;
        std::vector<std::string> texts;
        std::vector<UINT32> words;
    } const cases[] = {
        {EvtTyp_RequestSharedDirectoryList, {"nas", "guest", "pw"}, {}},
        {EvtTyp_MountSharedDirectory, {"nas", "music", "guest", "pw"}, {}},
        {EvtTyp_RemountSharedDirectory, {"__smbAuAAhAs"}, {}},
        {EvtTyp_UnmountSharedDirectory, {"nas", "music"}, {}},
        {EvtTyp_GetStorageDeviceCapacity, {"none"}, {}},
        {EvtTyp_FormatStorageDevice, {"none", "L", "x"}, {}},
        {EvtTyp_CheckDirectory, {path}, {}},
        {EvtTyp_RequestFileList, {path}, {}},
        {EvtTyp_MakeDirectory, {path + "/x"}, {0755}},
        {EvtTyp_RemoveDirectory, {path}, {}},
        {EvtTyp_RenameDirectory, {path, path + "2"}, {}},
        {EvtTyp_ReflectNetworkSetup, {}, {1}},
        {EvtTyp_SystemAlert, {"usb_overcurrent"}, {}},
        {EvtTyp_ChangedStorageDevice, {"connect", "/dev/sda1", "/media/usb1", "vfat", "L"}, {}},
    };
    for (auto const& c : cases) {
        Payload whole;
        for (auto const& t : c.texts)
            whole.text(t);
        for (UINT32 w : c.words)
            whole.word(w);
        UINT32 const size = whole.holder.getSize();
        // Encoded values take whole words, so cutting every four bytes covers each boundary.
        // "usb_overcurrent" is a length word plus 16 padded bytes: the cuts run from 0 to 20, and
        // the extra round at 24 sends the whole request with one more word behind it.
        for (UINT32 cut = 0; cut <= size + 4; cut += 4) {
            Payload p;
            UINT32 n = std::min(cut, size);
            // Nothing is copied for an empty cut.
            if (n) std::memcpy(p.holder.getCurrentPointer(n), whole.holder.getPointer(), n);
            if (cut > size) p.word(0x7FFFFFF0); // a length far past the end
            MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
            send(c.event, p, &reply);
            // A reply, when there is one, starts with a result or the list's end mark.
            if (reply.getRestSize() >= 4) {
                UINT32 first = 0;
                Convertor::decode(reply, first);
                // Results and the end mark are small numbers, so a larger first word would mean
                // the reply does not begin with either.
                EXPECT_LT(first, 100u) << c.event << " cut " << cut;
            }
        }
    }
    // Some of these requests queue jobs, so the worker is stopped before the final state is
    // examined.
    server->stopSaveLoadThread();
    // Only the whole device event added its device.
    EXPECT_EQ(deviceList(), std::vector<std::string>{"L_usb1"});
}
