/*
 * Runs the storage client against a content server in the same process, both attached to one event
 * port manager. A call on the client checks its arguments, becomes an event whose payload holds
 * texts and 32-bit words, and reaches the server, which notes it and then answers from a script,
 * through StorageRequests or through the base Server. Notifications travel back the same way and
 * end in client hooks that write down one text line per call. The tests compare the returned
 * result, the payload sent and those lines. Host and share lists are answered on the server's own
 * worker thread, so a test that asked for them stops that thread before it reads the lines.
 */
#include "contents/server/Storage.h"
#include "contents/server/StorageRequests.h"

#include "services/events/Convertor.h"

#include "../../interface/tests/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>

#include <sys/stat.h>

using namespace ContSrv_tollan;
using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::MemoryHolder;

namespace {

struct Request {
    UINT32 event;
    // A copy, since the payload holder belongs to the sender and the tests look at the bytes after
    // delivery. Empty both for no payload and for one of size zero.
    std::vector<UINT8> bytes;
};

// A content server that notes every request, answers scripted ones itself and
// hands the storage-side requests to its StorageRequests.
class ScriptServer : public Server {
public:
    // The Server base is complete when StorageRequests receives *this, but scripts, seen and
    // unlocked are declared after requests and are constructed later.
    ScriptServer(EvtSrv_tollan::EventPortManager* manager, std::string const& preset, std::string const& user)
        : Server(manager, 128, 0, 0, 1, 0, 0, 0, preset.c_str(), user.c_str(), true),
          requests(std::make_unique<StorageRequests>(*this, "")) {}
    // Members of this class are destroyed before the Server base, so the worker has to end here,
    // while requests and the overrides still exist. Tests and TearDown may have stopped it
    // already, so repeated stops must stay harmless.
    ~ScriptServer() override { stopSaveLoadThread(); }

    // Notes the request first, so that even one that fails later is counted. A script then wins
    // over StorageRequests, and the base Server gets what neither of them took.
    EvtSrv_tollan::EventResult receiveMain(char const* source, UINT32 event, MemoryHolder* payload,
                                           MemoryHolder* reply) override {
        Request r{event, {}};
        if (payload) r.bytes.assign(payload->getPointer(), payload->getPointer() + payload->getSize());
        seen.push_back(r);
        // The question concerns the calling thread, so it has to be asked here, during delivery; a
        // test asking afterwards would learn only about its own thread.
        if (!getEventPortManager()->isLockedByCaller()) unlocked.push_back(event);
        auto script = scripts.find(event);
        if (script != scripts.end()) {
            // Without a reply holder the script is not run, yet the event still counts as done.
            // Clearing first leaves the script's own values as the whole reply.
            if (reply) {
                reply->clear();
                script->second(*reply);
            }
            // Done says only that the event was handled. The storage result travels in the reply:
            // a script of {55, 9} is delivered as Done and still makes openProject return 55.
            return EvtSrv_tollan::EvtResult_Done;
        }
        if (requests->handle(event, source, payload, reply)) return EvtSrv_tollan::EvtResult_Done;
        return Server::receiveMain(source, event, payload, reply);
    }
    // A fixed result keeps the tests off the network, and the unusual 58 can be recognised when it
    // comes back in the client's mount hook.
    _ContSrvResult mountSharedDirectory(char const*, char const*, char const*, char const*,
                                        char const*) override {
        return 58;
    }

    // Replies with these words.
    void answer(UINT32 event, std::vector<UINT32> words) {
        // The words are captured by value because the script runs after this call has returned. A
        // second answer for the same event replaces the first, and an empty list gives an empty
        // reply.
        scripts[event] = [words](MemoryHolder& h) {
            for (UINT32 w : words)
                Convertor::encode(h, w);
        };
    }

    // Tests also call it directly, to hand it an event or to run a worker job on their own thread.
    std::unique_ptr<StorageRequests> requests;
    // Filled directly, instead of through answer, when a reply needs texts or 16-bit values.
    std::map<UINT32, std::function<void(MemoryHolder&)>> scripts;
    std::vector<Request> seen;
    // Requests handled while the delivering thread did not hold the manager's lock.
    std::vector<UINT32> unlocked;
};

// Turns hook calls into text lines, so that one comparison covers which hooks ran, in what order
// and with what arguments. The overrides do not call the Storage versions.
class RecordingStorage : public Storage {
public:
    using Storage::Storage;
    void changedStorageDevice() override { note("changed"); }
    void progressLoad(UINT32 job, UINT32 progress, _ContSrvResult result, UINT32 number) override {
        // The line has the hook's argument order, not the payload's: the words 7, 500, 0x3F0800, 1
        // carry the number before the result and give "load 7 500 1 4130816".
        note("load " + std::to_string(job) + " " + std::to_string(progress) + " " + std::to_string(result) +
             " " + std::to_string(number));
    }
    void progressSave(UINT32 job, UINT32 progress, _ContSrvResult result) override {
        note("save " + std::to_string(job) + " " + std::to_string(progress) + " " + std::to_string(result));
    }
    void receiveHostList(std::vector<std::string> const& hosts, _ContSrvResult result) override {
        note("hosts " + join(hosts) + std::to_string(result));
    }
    void receiveSharedDirectoryList(std::vector<std::string> const& shares, _ContSrvResult result) override {
        note("shares " + join(shares) + std::to_string(result));
    }
    void finishStorageDeviceFormat(_ContSrvResult r) override { note("format " + std::to_string(r)); }
    void finishRemoveDirectory(_ContSrvResult r) override { note("remove " + std::to_string(r)); }
    void finishNetworkSetup(_ContSrvResult r) override { note("network " + std::to_string(r)); }
    void finishMountSharedDirectory(_ContSrvResult r) override { note("mount " + std::to_string(r)); }
    void finishUnmountSharedDirectory(_ContSrvResult r) override { note("unmount " + std::to_string(r)); }

    // The worker's notifications are appended here too, and the vector has no lock of its own, so
    // it must not be read while a list request is still open.
    std::vector<std::string> calls;
    // Hooks that ran while the calling thread did not hold the manager's lock.
    std::vector<std::string> unlocked;

private:
    void note(std::string call) {
        // The copy into unlocked comes first, because the next step moves the text away.
        if (!getEventPortManager()->isLockedByCaller()) unlocked.push_back(call);
        calls.push_back(std::move(call));
    }
    // Puts a comma after each name, the last one included, so {"nas", "pc"} with result 1 reads
    // "hosts nas,pc,1" and an empty list with 15 reads "hosts 15".
    static std::string join(std::vector<std::string> const& list) {
        std::string out;
        for (auto const& s : list)
            out += s + ",";
        return out;
    }
};

// The payload read back as texts and words, in a described order: 't' text, 'w' word.
std::vector<std::string> fields(std::vector<UINT8> const& bytes, char const* shape) {
    MemoryHolder h(EvtSrv_tollan::EventPayloadSizeDefault);
    // An empty vector may have a null data pointer, which memcpy must not be given even for a
    // length of zero.
    if (!bytes.empty())
        std::memcpy(h.getCurrentPointer(static_cast<UINT32>(bytes.size())), bytes.data(), bytes.size());
    // The bytes were put in through the current position, so reading has to go back to the start.
    h.rewind();
    std::vector<std::string> out;
    // Any letter other than 't' is read as a word.
    for (char const* s = shape; *s; ++s) {
        if (*s == 't') {
            std::string t;
            // A payload that ends early gives "cut" alone, dropping the fields read so far, so it
            // cannot match an expected list of real fields.
            if (!Convertor::decode(h, t)) return {"cut"};
            out.push_back(t);
        } else {
            UINT32 w = 0;
            // The size is checked beforehand because the result of the word decode below is not
            // looked at.
            if (h.getRestSize() < 4) return {"cut"};
            Convertor::decode(h, w);
            out.push_back(std::to_string(w));
        }
    }
    // Surplus bytes must fail a comparison too: the words 3 and 4 read with the shape "w" give
    // {"3", "more"}.
    if (!h.isEnd()) out.push_back("more");
    return out;
}

// Gives a test one server and two clients on the same manager, one free to use any path and one
// restricted to the storage folder.
class StorageClient : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root());
        // The server comes before the clients: a Storage on a manager without a server reports an
        // empty root, as the StorageAlone test shows.
        server = std::make_unique<ScriptServer>(manager.get(), dir / "preset", dir / "user");
        storage = std::make_unique<RecordingStorage>(manager.get(), false);
        restricted = std::make_unique<RecordingStorage>(manager.get(), true);
    }
    // The worker stops first, so that it cannot notify a client that is being destroyed; then the
    // clients go, then the server. The check covers a SetUp that ended before the server was made.
    void TearDown() override {
        if (server) server->stopSaveLoadThread();
        storage.reset();
        restricted.reset();
        server.reset();
    }
    // The storage folder below the user directory given to the server. It has no trailing slash,
    // unlike the client's current directory.
    std::string root() const { return dir / "user/contents/storage"; }
    // Compared before and after a call to show whether the client refused by itself or really sent
    // something.
    std::size_t sent() const { return server->seen.size(); }
    // Needs at least one noted request, since back() on an empty vector is undefined.
    Request const& last() const { return server->seen.back(); }

    // Members are destroyed in reverse order, so the folder and the manager outlast the server and
    // the clients.
    contenttest::TempDir dir;
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = contenttest::makeManager();
    std::unique_ptr<ScriptServer> server;
    std::unique_ptr<RecordingStorage> storage;
    std::unique_ptr<RecordingStorage> restricted;
};

} // namespace

TEST_F(StorageClient, StartsInTheStorageFolder) {
    EXPECT_EQ(storage->getCurrentDirectory(), root() + "/");
    EXPECT_EQ(storage->getStorageRoot(), root());
    EXPECT_FALSE(storage->isRestricted());
    EXPECT_TRUE(restricted->isRestricted());
}

TEST_F(StorageClient, ConvertPathExamples) {
    // The conversion works on the text alone, as folders such as /x/q do not exist. In
    // "a//b/../c/./d/." the empty part and the dots drop out and ".." cancels b, which leaves
    // a/c/d below the current directory. A trailing slash goes too, so "/" becomes empty. In
    // "/../x" there is nothing to cancel and the step up stays.
    struct Case {
        std::string path;
        std::string converted;
    } const cases[] = {
        {"a//b/../c/./d/.", root() + "/a/c/d"},
        {"/x/q/..", "/x"},
        {"/x/", "/x"},
        {"/", ""},
        {"/..", ""},
        {"/../x", "/../x"},
        {"/a/b/../../c", "/c"},
        {"/a/./b/./c", "/a/b/c"},
        {"sub", root() + "/sub"},
        {"..", root().substr(0, root().rfind('/'))},
        {"/a/.", "/a"},
        {"/.", ""},
        {"x", root() + "/x"},
    };
    for (auto const& c : cases) {
        // The old text shows that a successful conversion replaces the output instead of adding to
        // it.
        std::string out = "stale";
        EXPECT_EQ(storage->convertPath(c.path.c_str(), out), 1u) << c.path;
        EXPECT_EQ(out, c.converted) << c.path;
    }
    // A null path is refused before the output is touched.
    std::string out = "kept";
    EXPECT_EQ(storage->convertPath(nullptr, out), 57u);
    EXPECT_EQ(out, "kept");
}

TEST_F(StorageClient, RestrictedClientStaysInsideTheStorageFolder) {
    // The limit applies to the path after conversion: "sub/../other" ends inside the folder and
    // passes, while root() + "/./../x" begins with the root but ends beside it and gets 57.
    struct Case {
        std::string path;
        _ContSrvResult result;
    } const cases[] = {
        {"/tmp/a", 57},
        {root(), 1},
        {root() + "/", 1},
        {root() + "/dev/x", 1},
        {"sub/../other", 1},
        {"..", 57},
        {"../../x", 57},
        {root() + "2/x", 57},        // a sibling that starts with the same text
        {"/elsewhere" + root(), 57}, // holds the root, but not at the start
        {root() + "/../storage2", 57},
        {"/../" + root().substr(1), 57}, // a step up that the conversion leaves
        {root() + "/./../x", 57},
    };
    for (auto const& c : cases) {
        std::string out;
        EXPECT_EQ(restricted->convertPath(c.path.c_str(), out), c.result) << c.path;
    }
    std::size_t before = sent();
    EXPECT_EQ(restricted->makeDirectory("/tmp/a", 0755), 57u);
    // One path outside is enough to refuse a rename, even though the other one is the root itself.
    EXPECT_EQ(restricted->renameDirectory(root().c_str(), "/tmp/b"), 57u);
    EXPECT_EQ(sent(), before);

    // An unrestricted client sends the path as converted.
    server->answer(EvtTyp_MakeDirectory, {1});
    // The script answers, so no folder is made in /tmp. The mode travels as a plain word, and
    // octal 0755 is 7*64 + 5*8 + 5 = 493.
    EXPECT_EQ(storage->makeDirectory("/tmp/a", 0755), 1u);
    EXPECT_EQ(fields(last().bytes, "tw"), (std::vector<std::string>{"/tmp/a", "493"}));
}

TEST_F(StorageClient, ChangeDirectory) {
    std::size_t before = sent();
    // The path converts to the directory already in use, so the client answers 1 without asking
    // the server.
    EXPECT_EQ(storage->changeDirectory("."), 1u);
    EXPECT_EQ(sent(), before);
    EXPECT_EQ(storage->changeDirectory(nullptr), 57u);
    // The directory changes only after a good answer; a failed check leaves the old one in force.
    EXPECT_EQ(storage->changeDirectory("missing"), 55u);
    EXPECT_EQ(storage->getCurrentDirectory(), root() + "/");
    std::filesystem::create_directories(root() + "/sub");
    EXPECT_EQ(storage->changeDirectory("sub"), 1u);
    EXPECT_EQ(last().event, EvtTyp_CheckDirectory);
    // The path is sent without a trailing slash; the slash is added when it becomes the current
    // directory, so that relative names can follow it.
    EXPECT_EQ(fields(last().bytes, "t"), std::vector<std::string>{root() + "/sub"});
    EXPECT_EQ(storage->getCurrentDirectory(), root() + "/sub/");
    std::string out;
    EXPECT_EQ(storage->convertPath("x", out), 1u);
    EXPECT_EQ(out, root() + "/sub/x");
}

// Covers the checks made in the client. An unusable path gives 57, while a bad id, format number
// or missing text gives 61. The final count shows that none of these calls reached the server.
TEST_F(StorageClient, RefusedPathsSendNothing) {
    std::size_t before = sent();
    // These two are refused for the unrestricted client as well, so the 57 does not come from the
    // limit to the storage folder.
    EXPECT_EQ(storage->makeDirectory("..", 0755), 57u);
    EXPECT_EQ(storage->makeDirectory(".", 0755), 57u);
    EXPECT_EQ(storage->makeDirectory(nullptr, 0755), 57u);
    EXPECT_EQ(storage->removeDirectory("."), 57u);
    EXPECT_EQ(storage->removeDirectory(nullptr), 57u);
    EXPECT_EQ(storage->renameDirectory("a", nullptr), 57u);
    EXPECT_EQ(storage->copyProject(nullptr, "b"), 57u);
    EXPECT_EQ(storage->removeProject(nullptr), 57u);
    // A refused open still overwrites the caller's id, so an old value cannot be taken for an
    // opened project.
    UINT32 id = 5;
    EXPECT_EQ(storage->openProject(nullptr, id), 57u);
    EXPECT_EQ(id, ProjectId_Void);
    EXPECT_EQ(storage->saveContent(nullptr, 1, id), 57u);
    // With a null path the answer is 57; the next calls have a usable path and fail with 61 on the
    // format number. The accepted numbers differ by direction: 12 is sent for loading and 10 for
    // saving in JobRequestsAndTheirPayloads.
    EXPECT_EQ(storage->loadGenericFormat(nullptr, 7, id, 0, 0, 0), 57u);
    EXPECT_EQ(storage->loadGenericFormat("a.wav", 9, id, 0, 0, 0), 61u);
    EXPECT_EQ(storage->saveGenericFormat("a.wav", 6, id, 0, 0), 61u);
    EXPECT_EQ(storage->saveGenericFormat("a.wav", 11, id, 0, 0), 61u);
    EXPECT_EQ(storage->closeProject(ProjectId_Void), 61u);
    EXPECT_EQ(storage->cancelLoadContent(ProjectId_Void), 61u);
    EXPECT_EQ(storage->cancelSaveContent(ProjectId_Void), 61u);
    std::vector<_ContentListElement> contents;
    EXPECT_EQ(storage->requestContentsList(ProjectId_Void, 4, contents), 61u);
    EXPECT_EQ(storage->loadContent(ProjectId_Void, 1, 0, 0), 61u);
    UINT32 a = 0, b = 0;
    EXPECT_EQ(storage->getStorageDeviceCapacity(nullptr, a, b), 61u);
    EXPECT_EQ(storage->formatStorageDevice("d", nullptr, ""), 61u);
    EXPECT_EQ(storage->requestSharedDirectoryList("h", "u", nullptr), 61u);
    EXPECT_EQ(storage->mountSharedDirectory("h", nullptr, "u", "p"), 61u);
    EXPECT_EQ(storage->unmountSharedDirectory(nullptr, "s"), 61u);
    EXPECT_EQ(storage->remountSharedDirectory(nullptr), 61u);
    EXPECT_EQ(sent(), before);
}

TEST_F(StorageClient, NumberPairRuleOfLoadContent) {
    // The script stands in for the real load, so project 3 does not have to be open.
    server->answer(EvtTyp_LoadContent, {1});
    // Source and destination must fit together. Here Bank2 may go to Bank1 but not to the single
    // number 5, the drum bank goes to itself but not to Bank1, and All goes to All but not to one
    // bank. The single number 5 may go to All, though Bank1 may not.
    struct Case {
        UINT32 source;
        UINT32 destination;
        _ContSrvResult result;
    } const cases[] = {
        {ContentNumber_Bank2, ContentNumber_Bank1, 1},
        {ContentNumber_Bank2, 5, 61},
        {ContentNumber_All, ContentNumber_Bank1, 61},
        {ContentNumber_All, ContentNumber_All, 1},
        {ContentNumber_Bank3, ContentNumber_Bank3, 1},
        {ContentNumber_Bank1, ContentNumber_All, 61},
        {ContentNumber_BankDrum, ContentNumber_BankDrum, 1},
        {ContentNumber_BankDrum, ContentNumber_Bank1, 61},
        {5, ContentNumber_All, 1},
        {0x3F0800, 0x3F0900, 1},
    };
    for (auto const& c : cases) {
        std::size_t before = sent();
        EXPECT_EQ(storage->loadContent(3, 2, c.source, c.destination), c.result)
            << c.source << " " << c.destination;
        // An accepted pair sends exactly one request and a refused pair sends none.
        EXPECT_EQ(sent(), before + (c.result == 1 ? 1 : 0));
        if (c.result == 1) {
            EXPECT_EQ(fields(last().bytes, "wwww"),
                      (std::vector<std::string>{"3", "2", std::to_string(c.source),
                                                std::to_string(c.destination)}));
        }
    }
}

TEST_F(StorageClient, OpenProjectIdsFromTheReply) {
    // The reply is a result followed by an id. The id counts only when the result is 1, so the 9
    // sent along with 55 is dropped.
    server->answer(EvtTyp_OpenProject, {55, 9});
    UINT32 id = 0;
    EXPECT_EQ(storage->openProject("p.Q0A", id), 55u);
    EXPECT_EQ(id, ProjectId_Void);
    EXPECT_EQ(fields(last().bytes, "t"), std::vector<std::string>{root() + "/p.Q0A"});
    server->answer(EvtTyp_OpenProject, {1, 9});
    EXPECT_EQ(storage->openProject("p.Q0A", id), 1u);
    EXPECT_EQ(id, 9u);
    // This overload returns the id itself instead of a result.
    EXPECT_EQ(storage->openProject("p.Q0A"), 9u);
    server->answer(EvtTyp_OpenProject, {1}); // no id: refused
    EXPECT_EQ(storage->openProject("p.Q0A", id), 61u);
    EXPECT_EQ(id, ProjectId_Void);

    // The result word from the server is passed on unchanged.
    server->answer(EvtTyp_CloseProject, {38});
    EXPECT_EQ(storage->closeProject(9), 38u);
    EXPECT_EQ(fields(last().bytes, "w"), std::vector<std::string>{"9"});
}

TEST_F(StorageClient, JobRequestsAndTheirPayloads) {
    UINT32 id = 0;
    server->answer(EvtTyp_SaveContent, {1, 12});
    EXPECT_EQ(storage->saveContent("/s/x.Q0A", 3, id), 1u);
    EXPECT_EQ(id, 12u);
    EXPECT_EQ(fields(last().bytes, "tw"), (std::vector<std::string>{"/s/x.Q0A", "3"}));

    // Unlike openProject, this call hands out the id even when the result is not 1: {41, 13}
    // returns 41 and sets id to 13.
    server->answer(EvtTyp_LoadGenericFormat, {41, 13});
    EXPECT_EQ(storage->loadGenericFormat("in.wav", 12, id, 4, 5, 6), 41u);
    EXPECT_EQ(id, 13u);
    EXPECT_EQ(fields(last().bytes, "twwww"),
              (std::vector<std::string>{root() + "/in.wav", "12", "4", "5", "6"}));

    server->answer(EvtTyp_SaveGenericFormat, {1, 14});
    EXPECT_EQ(storage->saveGenericFormat("out.aif", 10, id, 7, 8), 1u);
    EXPECT_EQ(id, 14u);
    EXPECT_EQ(fields(last().bytes, "twww"), (std::vector<std::string>{root() + "/out.aif", "10", "7", "8"}));

    server->answer(EvtTyp_LoadDemoData, {62});
    EXPECT_EQ(storage->loadDemoData(2), 62u);
    EXPECT_EQ(fields(last().bytes, "w"), std::vector<std::string>{"2"});
    // An empty reply counts as success here, whereas openProject answers 61 when its reply is too
    // short.
    server->answer(EvtTyp_LoadFactoryData, {});
    EXPECT_EQ(storage->loadFactoryData(1), 1u);
    EXPECT_EQ(last().event, EvtTyp_LoadFactoryData);

    server->answer(EvtTyp_CancelLoad, {15});
    EXPECT_EQ(storage->cancelLoadContent(4), 15u);
    server->answer(EvtTyp_CancelSave, {1});
    EXPECT_EQ(storage->cancelSaveContent(4), 1u);
    EXPECT_EQ(fields(last().bytes, "w"), std::vector<std::string>{"4"});

    // The two paths are converted separately: the relative one gains the current directory and the
    // absolute one stays as it is.
    server->answer(EvtTyp_CopyProject, {1});
    EXPECT_EQ(storage->copyProject("a.Q0A", "/s/b.Q0A"), 1u);
    EXPECT_EQ(fields(last().bytes, "tt"), (std::vector<std::string>{root() + "/a.Q0A", "/s/b.Q0A"}));
}

TEST_F(StorageClient, ContentListRecords) {
    // A record is the content number, the name, owner user and group as 16-bit values, then size
    // and offset. ContentNumber_Void in place of the next number ends the list.
    server->scripts[EvtTyp_RequestContentsList] = [](MemoryHolder& h) {
        Convertor::encode(h, 0x3F0800u);
        Convertor::encode(h, std::string("Voice One"));
        Convertor::encode(h, UINT16(501));
        Convertor::encode(h, UINT16(20));
        Convertor::encode(h, 1024u);
        Convertor::encode(h, 64u);
        Convertor::encode(h, ContentNumber_Void);
    };
    // Starts with one element to show that records are appended; the new one is therefore at index
    // 1.
    std::vector<_ContentListElement> list(1);
    EXPECT_EQ(storage->requestContentsList(3, 4, list), 1u);
    EXPECT_EQ(fields(last().bytes, "ww"), (std::vector<std::string>{"3", "4"}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "Voice One");
    EXPECT_EQ(list[1].contentNumber, 0x3F0800u);
    EXPECT_EQ(list[1].ownerUser, 501u);
    EXPECT_EQ(list[1].ownerGroup, 20u);
    EXPECT_EQ(list[1].dataSize, 1024u);
    EXPECT_EQ(list[1].dataOffset, 64u);
    // The number opens a record that never continues, so the answer is 61 and the caller's list
    // keeps its two elements.
    server->answer(EvtTyp_RequestContentsList, {0x3F0800}); // no end mark
    EXPECT_EQ(storage->requestContentsList(3, 4, list), 61u);
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(StorageClient, FileListEndToEnd) {
    // No script is set in this test, so the listing comes from the real folder. The element
    // already present must survive, as results are appended.
    std::vector<_FileListElement> list(1);
    EXPECT_EQ(storage->getFileList(list), 1u); // the empty storage folder: the end mark alone
    EXPECT_EQ(list.size(), 1u);
    // The temporary stream closes at the end of the statement, so all four bytes are in the file
    // before it is listed.
    std::ofstream(root() + "/song.Q0S") << "data";
    std::filesystem::create_directories(root() + "/sub/deeper");
    list.clear();
    EXPECT_EQ(storage->getFileList(list, "sub/deeper"), 1u);
    EXPECT_EQ(fields(last().bytes, "t"), std::vector<std::string>{root() + "/sub/deeper"});
    // An empty subfolder still lists "..", while the storage folder itself does not, as the two
    // entries expected below show.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "..");
    list.clear();
    EXPECT_EQ(storage->getFileList(list), 1u);
    ASSERT_EQ(list.size(), 2u);
    for (auto const& e : list) {
        // Compares the entries with what the file system reports. lstat describes the entry itself
        // and would not follow a link.
        struct stat st {};
        ASSERT_EQ(::lstat((root() + "/" + e.name).c_str(), &st), 0);
        EXPECT_EQ(e.mode, st.st_mode & 0777);
        EXPECT_EQ(e.ownerUser, st.st_uid);
        EXPECT_EQ(e.ownerGroup, st.st_gid);
        EXPECT_EQ(e.modificationTime, UINT32(st.st_mtime));
        EXPECT_EQ(e.kind, e.name == "sub" ? 11u : 6u);
        // A folder's own size depends on the file system, so only the file's four bytes are
        // checked.
        if (e.kind == 6) {
            EXPECT_EQ(e.size, 4);
        }
    }
}

TEST_F(StorageClient, FolderRequestsEndToEnd) {
    // The mode 0750 gives no write right to group or others, so a common umask of 022 leaves it
    // unchanged and the exact comparison below holds.
    EXPECT_EQ(storage->makeDirectory("made", 0750), 1u);
    struct stat st {};
    ASSERT_EQ(::stat((root() + "/made").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    EXPECT_EQ(storage->renameDirectory("made", "renamed"), 1u);
    EXPECT_EQ(storage->removeDirectory("renamed"), 1u);
    EXPECT_EQ(storage->removeDirectory("renamed"), 1u); // the send went; the failure comes as event 66
    std::ofstream(root() + "/a.K7A") << "x";
    std::ofstream(root() + "/a.K8A") << "x";
    // Removing the K7A file takes the K8A file of the same base name with it.
    EXPECT_EQ(storage->removeProject("a.K7A"), 1u);
    EXPECT_FALSE(std::filesystem::exists(root() + "/a.K8A"));
    // Making and renaming add no line. Both folder removals return 1, and only the hook tells them
    // apart: 1 for the first and 55 for the second. The lines are already there when the calls
    // return, so the worker need not be stopped.
    EXPECT_EQ(storage->calls, (std::vector<std::string>{"remove 1", "remove 55", "remove 1"}));
}

TEST_F(StorageClient, DevicesAndShares) {
    std::vector<std::string> names = {"kept"};
    // Describes a connected device with five texts. The device list later names it "DATA_usb1",
    // the last text joined to the final part of the mount path.
    MemoryHolder event(EvtSrv_tollan::EventPayloadSizeDefault);
    for (char const* t : {"connect", "/dev/sda1", "/media/usb1", "vfat", "DATA"})
        Convertor::encode(event, t, static_cast<UINT32>(std::strlen(t)));
    {
        // As the delivering thread does, under the manager's lock.
        std::lock_guard<EvtSrv_tollan::EventPortManager> lock(*manager);
        // Called directly, without passing through receiveMain, so this event is not among the
        // noted requests.
        server->requests->handle(EvtTyp_ChangedStorageDevice, nullptr, &event, nullptr);
    }
    EXPECT_EQ(storage->calls, std::vector<std::string>{"changed"});
    // Device names are appended after what the caller's list already holds.
    EXPECT_EQ(storage->requestStorageDeviceList(names), 1u);
    EXPECT_EQ(last().bytes.size(), 0u);
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "DATA_usb1"}));

    server->answer(EvtTyp_GetStorageDeviceCapacity, {1, 10, 20});
    UINT32 first = 0, second = 0;
    EXPECT_EQ(storage->getStorageDeviceCapacity("DATA_usb1", first, second), 1u);
    EXPECT_EQ(fields(last().bytes, "t"), std::vector<std::string>{"DATA_usb1"});
    EXPECT_EQ(first, 10u);
    EXPECT_EQ(second, 20u);
    server->answer(EvtTyp_GetStorageDeviceCapacity, {1, 30}); // cut short: sizes kept
    EXPECT_EQ(storage->getStorageDeviceCapacity("DATA_usb1", first, second), 61u);
    EXPECT_EQ(first, 10u);

    // No script is set for formatting, so the server itself answers 15 for a device name it was
    // not told about.
    EXPECT_EQ(storage->formatStorageDevice("nope", "LABEL", "x"), 15u);
    EXPECT_EQ(fields(last().bytes, "ttt"), (std::vector<std::string>{"nope", "LABEL", "x"}));

    // The 1 means only that the request was accepted; the list arrives later through the hook.
    EXPECT_EQ(storage->requestHostList(), 1u);
    EXPECT_EQ(last().event, EvtTyp_RequestHostList);
    EXPECT_TRUE(last().bytes.empty());
    // The call returns 1 although the mount itself ends with 58, which reaches the client only
    // through its hook.
    EXPECT_EQ(storage->mountSharedDirectory("nas", "music", "guest", "pw"), 1u);
    EXPECT_EQ(fields(last().bytes, "tttt"), (std::vector<std::string>{"nas", "music", "guest", "pw"}));
    EXPECT_EQ(storage->unmountSharedDirectory("nas", "music"), 1u);
    EXPECT_EQ(fields(last().bytes, "tt"), (std::vector<std::string>{"nas", "music"}));
    // The remount calls and the unmounting of all shares add no hook line, so the lines checked
    // below hold one mount and one unmount.
    EXPECT_EQ(storage->remountSharedDirectory("plain"), 1u);
    EXPECT_EQ(storage->remountAllSharedDirectory(), 1u);
    EXPECT_EQ(storage->unmountAllSharedDirectory(), 47u);
    EXPECT_EQ(storage->reflectNetworkSetup(), 1u);
    EXPECT_EQ(fields(last().bytes, "w"), std::vector<std::string>{"0"});
    EXPECT_EQ(storage->requestSharedDirectoryList("nas", "guest", "pw"), 1u);
    EXPECT_EQ(fields(last().bytes, "ttt"), (std::vector<std::string>{"nas", "guest", "pw"}));
    // The host and share lists come from the worker, which answers them whenever it
    // gets to them: let it finish, then look at them apart from the others.
    server->stopSaveLoadThread();
    // A line goes to lists when it begins with "hosts" or "shares"; rfind from position 0 can
    // match only at the start.
    std::vector<std::string> immediate, lists;
    for (auto const& call : storage->calls)
        (call.rfind("hosts", 0) == 0 || call.rfind("shares", 0) == 0 ? lists : immediate).push_back(call);
    // The base hooks answer 15 for unmounting and the lists, and 1 for the network set-up.
    EXPECT_EQ(immediate, (std::vector<std::string>{"changed", "mount 58", "unmount 15", "network 1"}));
    // Sorted so that the comparison does not depend on the order of the worker's answers.
    std::sort(lists.begin(), lists.end());
    EXPECT_EQ(lists, (std::vector<std::string>{"hosts 15", "shares 15"}));
}

// The server's worker sends its notifications under the manager's lock; a request the
// client sends from a thread outside delivery, and the notification it brings back at
// once, must hold it too, or the two reach the client's hooks at the same time.
TEST_F(StorageClient, RequestsAndNotificationsRunUnderTheManagersLock) {
    // The host list is notified from the worker and the next two calls notify on this thread, so
    // the lock is checked on both routes.
    EXPECT_EQ(storage->requestHostList(), 1u);
    EXPECT_EQ(storage->unmountSharedDirectory("nas", "music"), 1u);
    EXPECT_EQ(storage->reflectNetworkSetup(), 1u);
    {
        // A caller that holds the lock already (a hook, say) sends without waiting on it.
        std::lock_guard<EvtSrv_tollan::EventPortManager> lock(*manager);
        // The lock has to be re-entrant for its owner, or this send would block on the lock held
        // by its own thread.
        EXPECT_EQ(storage->unmountSharedDirectory("nas", "other"), 1u);
    }
    server->stopSaveLoadThread();
    // The worker answers the host list whenever it gets to it.
    std::vector<std::string> calls = storage->calls;
    // Sorts a copy, because the host line may fall anywhere among the others.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"hosts 15", "network 1", "unmount 15", "unmount 15"}));
    // Four noted requests show that the empty unlocked lists below come from real traffic and not
    // from nothing having been delivered.
    EXPECT_EQ(server->seen.size(), 4u);
    EXPECT_EQ(server->unlocked, std::vector<UINT32>{});
    EXPECT_EQ(storage->unlocked, std::vector<std::string>{});
    // The sends must give back the lock they took, or the worker and other threads would wait for
    // it.
    EXPECT_FALSE(manager->isLockedByCaller());
}

TEST_F(StorageClient, NotificationsCallTheirHooks) {
    // Hands events straight to the client on the test's thread, without the server or the
    // manager's lock, so only calls is checked here and not unlocked.
    auto deliver = [&](UINT32 event, std::function<void(MemoryHolder&)> fill) {
        MemoryHolder h(EvtSrv_tollan::EventPayloadSizeDefault);
        // A null fill makes an empty function, which leaves a payload of size zero.
        if (fill) fill(h);
        return storage->receiveMain("Port_ContentsService", event, &h, nullptr);
    };
    auto words = [](std::vector<UINT32> w) {
        // The words are copied into the returned function because it runs after this one has
        // ended. The list helper below does the same.
        return [w](MemoryHolder& h) {
            for (UINT32 x : w)
                Convertor::encode(h, x);
        };
    };
    auto list = [](std::vector<std::string> texts, UINT32 result) {
        return [texts, result](MemoryHolder& h) {
            Interface::encodeStringList(h, texts);
            Convertor::encode(h, result);
        };
    };
    EXPECT_EQ(deliver(EvtTyp_ProgressLoad, words({7, 500, 0x3F0800, 1})), 1u);
    EXPECT_EQ(deliver(EvtTyp_ProgressSave, words({8, 1000, 1})), 1u);
    EXPECT_EQ(deliver(EvtTyp_ChangedStorageDevice, nullptr), 1u);
    EXPECT_EQ(deliver(EvtTyp_ReceiveHostList, list({"nas", "pc"}, 1)), 1u);
    EXPECT_EQ(deliver(EvtTyp_ReceiveSharedDirectoryList, list({}, 15)), 1u);
    EXPECT_EQ(deliver(EvtTyp_FinishStorageDeviceFormat, words({65})), 1u);
    EXPECT_EQ(deliver(EvtTyp_FinishRemoveDirectory, words({66})), 1u);
    EXPECT_EQ(deliver(EvtTyp_FinishReflectNetwork, words({67})), 1u);
    EXPECT_EQ(deliver(EvtTyp_FinishMountSharedDirectory, words({68})), 1u);
    EXPECT_EQ(deliver(EvtTyp_FinishUnmountSharedDirectory, words({69})), 1u);
    // Unknown numbers and notifications cut short answer 1 and call nothing.
    EXPECT_EQ(deliver(99, words({1})), 1u);
    // The fourth word, the result, is missing, and a hook must not run with a value that never
    // arrived.
    EXPECT_EQ(deliver(EvtTyp_ProgressLoad, words({7, 500, 0x3F0800})), 1u);
    EXPECT_EQ(deliver(EvtTyp_ReceiveHostList, words({3})), 1u);
    // A payload of size zero and, in the next check, no payload at all are both treated as cut
    // short.
    EXPECT_EQ(deliver(EvtTyp_FinishRemoveDirectory, nullptr), 1u);
    EXPECT_EQ(storage->receiveMain("x", EvtTyp_FinishRemoveDirectory, nullptr, nullptr), 1u);
    // The whole record is compared, so a line added by one of the five bad deliveries would fail
    // the test.
    EXPECT_EQ(storage->calls,
              (std::vector<std::string>{"load 7 500 1 4130816", "save 8 1000 1", "changed", "hosts nas,pc,1",
                                        "shares 15", "format 65", "remove 66", "network 67", "mount 68",
                                        "unmount 69"}));
}

TEST(StorageAlone, WithoutAServerEverySendFails) {
    contenttest::TempDir dir;
    auto manager = contenttest::makeManager();
    Storage storage(manager.get(), false);
    EXPECT_EQ(storage.getStorageRoot(), "");
    UINT32 id = 3;
    // A failed send gives 15. The id is still reset, while the sizes and the name list below keep
    // their old contents.
    EXPECT_EQ(storage.openProject("/x/p.Q0A", id), 15u);
    EXPECT_EQ(id, ProjectId_Void);
    UINT32 first = 4, second = 5;
    EXPECT_EQ(storage.getStorageDeviceCapacity("d", first, second), 15u);
    EXPECT_EQ(first, 4u);
    std::vector<std::string> names = {"kept"};
    EXPECT_EQ(storage.requestStorageDeviceList(names), 15u);
    EXPECT_EQ(names.size(), 1u);
    // A restricted client without a storage folder refuses every path.
    Storage restricted(manager.get(), true);
    std::string out;
    // The empty root must not be used as a prefix, since every path begins with an empty text and
    // would then pass.
    EXPECT_EQ(restricted.convertPath("/x", out), 57u);
}

TEST_F(StorageClient, HostListWithoutAHookArrivesEmptyWith15) {
    EXPECT_EQ(storage->requestHostList(), 1u);
    // The worker answers the request; let it finish.
    server->stopSaveLoadThread();
    // Stopping the worker lets the waiting job finish first, so the line is certain to be there by
    // now.
    EXPECT_EQ(storage->calls, (std::vector<std::string>{"hosts 15"}));
    storage->calls.clear();
    // The worker steps of such jobs, with the server's own hooks, for every client.
    ASSERT_EQ(server->getClientPortsSum(), 2u);
    // The index in a job picks the client that is notified. Both are covered, so the test need not
    // know which one belongs to storage.
    for (UINT32 i = 0; i < 2; ++i) {
        Server::HostListParameter job(i);
        EXPECT_TRUE(server->requests->runJob(job));
    }
    for (UINT32 i = 0; i < 2; ++i) {
        Server::SharedDirectoryListParameter shares(i, "nas", "", "");
        EXPECT_TRUE(server->requests->runJob(shares));
    }
    // One line of each kind although two jobs of each kind ran: the other two went to the
    // restricted client. The order is fixed because the jobs ran one after another on this thread.
    EXPECT_EQ(storage->calls, (std::vector<std::string>{"hosts 15", "shares 15"}));
}
