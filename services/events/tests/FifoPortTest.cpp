// FIFO transport: event port managers of different processes (and of one) over
// named FIFOs in a private folder, writers serialised by System V semaphores.
#include "services/events/FifoPortManager.h"

#include "ThreadTestHarness.h"

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/sem.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace TransportTest;

namespace {

// FIFO is the sole transport, which is why the tests find a FifoPortManager at index 0. A FifoDir
// must exist first, as the manager puts its files there.
std::unique_ptr<EventPortManager> fifoManager() { return makeManager({&createFifoPortManager}); }

// A private temporary folder for the FIFOs, named in EVTSRV_FIFO_DIR.
class FifoDir {
public:
    FifoDir() {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a string literal.
        char templ[] = "/tmp/evtsrv-test-XXXXXX";
        char* p = mkdtemp(templ);
        if (!p) std::abort();
        path_ = p;
        // The environment is changed for the whole process, so managers built on other threads see
        // this folder too.
        env_ = std::make_unique<EnvGuard>("EVTSRV_FIFO_DIR", path_.c_str());
    }
    FifoDir(FifoDir const&) = delete;
    FifoDir& operator=(FifoDir const&) = delete;
    ~FifoDir() {
        // The destructor body runs before env_ is released. It handles a flat folder: unlink does
        // not remove subfolders, and rmdir needs the folder empty.
        for (auto const& name : entries()) unlink((path_ + "/" + name).c_str());
        rmdir(path_.c_str());
    }
    // The order is whatever readdir gives, so callers compare counts or search names. A folder
    // that cannot be opened gives an empty list, like an empty one.
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        if (DIR* d = opendir(path_.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
            closedir(d);
        }
        return out;
    }
    std::string const& path() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<EnvGuard> env_;
};

// Semaphore ids listed in /proc/sysvipc/sem.
std::vector<int> systemSemaphores() {
    std::vector<int> ids;
    std::ifstream in("/proc/sysvipc/sem");
    std::string line;
    std::getline(in, line); // column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long key = 0;
        int id = -1;
        // The id is the second column; the key is read just to get past it. A line that does not
        // parse is skipped.
        if (fields >> key >> id) ids.push_back(id);
    }
    return ids;
}

// Looks in the kernel's system-wide list, so it also finds semaphores that belong to other
// processes.
bool semaphoreExists(int id) {
    auto ids = systemSemaphores();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Gives null if the entity at that index is no FifoPort, so tests that are unsure check it before
// use.
FifoPort* fifoEntity(EventPort& port, UINT32 index = 0) { return dynamic_cast<FifoPort*>(port.getPortEntity(index)); }

// The size is read inside call and not from the test's own thread, because the manager's thread
// may be appending to the list.
UINT32 receivedCount(ManagerThread& t, char const* key) {
    return t.call([key](ManagerThread& m) { return static_cast<UINT32>(m.port(key).received.size()); });
}

// Member order matters: folder and environment are set before the two managers start, and the
// managers stop before the folder is removed and the environment restored.
struct FifoPair {
    FifoDir dir;
    // One try and a short pause let a connect that cannot succeed fail quickly.
    EnvGuard retries{"EVTSRV_CONNECT_RETRY_TIMES", "1"};
    EnvGuard pause{"EVTSRV_CONNECT_RETRY_SLEEP_TIME", "1"};
    ManagerThread server{fifoManager};
    ManagerThread client{fifoManager};

    // The server's name has to be public before the client tries, since there is hardly any
    // retrying. A failed ASSERT leaves just this function; the calling test carries on.
    void connect() {
        ASSERT_EQ(1u, server.call([](ManagerThread& m) { return m.addPort("srv").makePublic("fifo-srv"); }));
        ASSERT_EQ(1u, client.call([](ManagerThread& m) { return m.addPort("cli").connect("fifo-srv", "fifo-cli"); }));
    }
};

} // namespace

TEST(FifoPort, FirstRegistrationIdIsZeroAndEveryFileIsPrivate) {
    FifoDir dir;
    // Modes are exact whatever the mask, and the mask is left as it was.
    mode_t const before = umask(0277);
    // Mask 0277 would turn a plain create with 0600 into 0400, and a folder made with 0700 into
    // 0500. The exact modes expected below therefore need more than the right mode argument.
    auto manager = fifoManager();
    // umask cannot be read without setting it, so one call both restores the old mask and returns
    // the one the manager left behind.
    mode_t const during = umask(before);
    EXPECT_EQ(0277u, during);
    auto* fifo = dynamic_cast<FifoPortManager*>(manager->getPortEntityManager(0));
    ASSERT_NE(nullptr, fifo);
    RecordingPort port(manager.get());
    ASSERT_EQ(1u, port.makePublic("fifo-first"));
    ASSERT_NE(nullptr, fifoEntity(port));
    EXPECT_EQ(0, fifoEntity(port)->getRegistrationId());

    struct stat st {};
    // lstat is used throughout so that a link shows up as a link and not as the thing it points
    // to.
    ASSERT_EQ(0, lstat(dir.path().c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 07777);
    ASSERT_EQ(0, lstat(fifo->getFifoPath().c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(0600u, st.st_mode & 07777);
    ASSERT_EQ(0, lstat(fifo->getKeyPath().c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(0600u, st.st_mode & 07777);
    EXPECT_EQ(4, st.st_size);
    // A public name is a pair of links, .fifo and .key, beside the manager's own FIFO and key
    // file.
    ASSERT_EQ(0, lstat((dir.path() + "/fifo-first.fifo").c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(0, lstat((dir.path() + "/fifo-first.key").c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    ASSERT_NE(FifoPortManager::SemId_Void, fifo->getSemId());
    semid_ds ds{};
    ASSERT_EQ(0, semctl(fifo->getSemId(), 0, IPC_STAT, &ds));
    EXPECT_EQ(0600u, ds.sem_perm.mode & 0777);
    // The value 1 means free: a writer takes it down to 0 and puts it back to 1 when done.
    EXPECT_EQ(1, semctl(fifo->getSemId(), 0, GETVAL));
    SINT32 const pid = static_cast<SINT32>(getpid());
    // The key lies above pid + KeyBase and at most at pid + KeyLast, so the lower bound is
    // excluded and the upper one included.
    EXPECT_GT(fifo->getSemkey(), pid + FifoPortManager::KeyBase);
    EXPECT_LE(fifo->getSemkey(), pid + FifoPortManager::KeyLast);

    // A second public entity takes the next id.
    RecordingPort second(manager.get());
    ASSERT_EQ(1u, second.makePublic("fifo-second"));
    EXPECT_EQ(1, fifoEntity(second)->getRegistrationId());
}

TEST(FifoPort, TwoManagersExchangeEventsBothWays) {
    FifoPair p;
    ASSERT_EQ(1u, p.server.call([](ManagerThread& m) { return m.addPort("srv").makePublic("fifo-srv"); }));
    // Uses the harness helper instead of FifoPair::connect, because the words the server puts in
    // its connection reply are checked too.
    auto answer = connectWithReply(p.client, "cli", "fifo-srv", "fifo-cli");
    ASSERT_EQ(1u, answer.first);
    EXPECT_EQ(std::vector<UINT32>{0xC0FFEE}, answer.second);
    EXPECT_EQ(std::vector<std::string>{"fifo-cli"},
              p.server.call([](ManagerThread& m) { return m.port("srv").connections; }));

    ASSERT_EQ(1u, p.client.call([](ManagerThread& m) {
        EventResult r = EvtResult_Done;
        // Stops at the first send that fails and returns that result, so a failure shows its own
        // code.
        for (UINT32 i = 0; i < 50 && r == EvtResult_Done; ++i) {
            // The second word is the complement of the first, for example 3 and 0xFFFFFFFC, so
            // mixed-up or shifted payloads do not pass as right.
            MemoryHolder w = words({i, ~i});
            r = m.port("cli").sendServerPort(7, &w);
        }
        return r;
    }));
    ASSERT_TRUE(waitFor([&] { return receivedCount(p.server, "srv") == 50; }));
    auto got = p.server.call([](ManagerThread& m) { return m.port("srv").received; });
    // Checks order as well as content: the event at position i must carry i, because one writer's
    // events leave the FIFO in the order they went in.
    for (UINT32 i = 0; i < 50; ++i) {
        EXPECT_EQ((std::vector<UINT32>{i, ~i}), got[i].words);
        EXPECT_EQ("fifo-cli", got[i].source);
    }

    auto sync = askServer(p.client, "cli", 9, {21});
    EXPECT_EQ(1u, sync.first);
    // The answer is the event number plus 1000 and twice the word sent: 9 gives 1009 and 21 gives
    // 42.
    EXPECT_EQ((std::vector<UINT32>{1009, 42}), sync.second);

    auto back = p.server.call([](ManagerThread& m) {
        MemoryHolder w = words({3});
        MemoryHolder reply(EventPayloadSizeDefault);
        // Here the first argument picks the client by index, and the event number follows it.
        // Event 11 with word 3 comes back as 1011 and 6.
        EventResult r = m.port("srv").sendClientPort(0u, 11, &w, &reply);
        return std::make_pair(r, readWords(reply));
    });
    EXPECT_EQ(1u, back.first);
    EXPECT_EQ((std::vector<UINT32>{1011, 6}), back.second);
    auto clientGot = p.client.call([](ManagerThread& m) { return m.port("cli").received; });
    // Just the server's question is listed: the reply to the client's own synchronous call did not
    // go through its handler.
    ASSERT_EQ(1u, clientGot.size());
    EXPECT_EQ("fifo-srv", clientGot[0].source);

    EXPECT_EQ(1u, p.client.call([](ManagerThread& m) { return m.port("cli").disconnect("fifo-srv"); }));
    // The notice travels through the server's FIFO, so it may arrive after disconnect has returned
    // in the client.
    ASSERT_TRUE(waitFor([&] {
        return p.server.call([](ManagerThread& m) { return m.port("srv").disconnections.size(); }) == 1;
    }));
    // The client's own link went with its connection.
    struct stat st {};
    // stat would fail for a dangling link as well; lstat fails only if the link itself cannot be
    // found.
    EXPECT_NE(0, lstat((p.dir.path() + "/fifo-cli.fifo").c_str(), &st));
}

TEST(FifoPort, ForkedProcessesExchangeEventsBothWaysAndLeaveNothingBehind) {
    FifoDir dir;
    // Tried until the child has made its port public, however long that takes.
    EnvGuard retries("EVTSRV_CONNECT_RETRY_TIMES", "12000");
    // 12000 tries with a pause of 5 come to 60000, the same figure as the synchronous time-out
    // below.
    EnvGuard pause("EVTSRV_CONNECT_RETRY_SLEEP_TIME", "5");
    EnvGuard timeout("EVTSRV_SYNC_TIME_OUT_TIME", "60000");
    // fork copies unwritten output buffers; emptying them first keeps the child from printing the
    // same text again.
    std::fflush(nullptr);
    // Forks before any ManagerThread is started here. The child gets a copy of the calling thread
    // alone, so a lock held by another thread would stay locked in it.
    pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        // The server process: counts the client's events, answers, then talks back.
        int code = 10;
        {
            // The nested blocks are needed because _exit runs no destructors: port and manager
            // must be gone before it, or their links, files and semaphore would stay behind.
            auto manager = fifoManager();
            {
                // Taken before the port is built, so the port is also destroyed while the manager
                // is still locked.
                std::lock_guard<EventPortManager> lock(*manager);
                RecordingPort port(manager.get());
                bool turn = false;
                port.onReceive = [&turn](Received const& r) -> EventResult {
                    // Event 99 marks the end of the parent's burst; until it comes the child just
                    // keeps receiving.
                    if (r.event == 99) turn = true;
                    return EvtResult_Done;
                };
                if (port.makePublic("fifo-child") == EvtResult_Done) {
                    // The exit code tells how far the child came: 10 if the name was not made
                    // public, 12 if a later check failed, 0 if all went well. 11 is replaced by
                    // one of the latter two further down.
                    code = 11;
                    // The child needs a limit of its own, or it would loop forever if the parent
                    // gave up before sending event 99.
                    auto deadline = std::chrono::steady_clock::now() + test_deadline::kMustCome;
                    while (!turn && std::chrono::steady_clock::now() < deadline) manager->receiveEvent(5);
                    // Counts event 7 and skips the others in the burst, such as the synchronous
                    // question and the closing 99.
                    UINT32 count = 0, sum = 0;
                    for (auto const& r : port.received)
                        if (r.event == 7) {
                            ++count;
                            sum += r.words.at(0);
                        }
                    MemoryHolder report = words({count, sum});
                    MemoryHolder ask = words({5});
                    MemoryHolder reply(EventPayloadSizeDefault);
                    // The order of the conditions is the order of the talk: nothing is sent before
                    // the parent's turn is over and exactly one client is there, and the question
                    // goes out after the report. Event 61 with word 5 must bring back 1061 and 10.
                    if (turn && port.getClientPortsSum() == 1 && port.sendClientPort(60, &report) == 1 &&
                        port.sendClientPort(61, &ask, &reply) == 1 &&
                        readWords(reply) == std::vector<UINT32>{1061, 10})
                        code = 0;
                    else
                        code = 12;
                }
            } // the port withdraws its name: the client gets a make-local notice
        }
        // Leaves without running the destructor of dir, which would delete the folder the parent
        // is still using, and without going on into the test runner.
        _exit(code);
    }

    // Kept outside the block, because the semaphores are looked up once the client's manager is
    // gone.
    SINT32 parentSem = 0, childSem = 0;
    {
        ManagerThread client(fifoManager);
        parentSem = client.call([](ManagerThread& m) { return m.transport<FifoPortManager>()->getSemId(); });
        auto connected = connectWithReply(client, "cli", "fifo-child", "fifo-parent");
        ASSERT_EQ(1u, connected.first);
        EXPECT_EQ(std::vector<UINT32>{0xC0FFEE}, connected.second);
        // Asked while connected: the entity's connection info holds the id of the child's
        // semaphore, and the entity goes away with the make-local notice.
        childSem = client.call([](ManagerThread& m) { return fifoEntity(m.port("cli"))->getConnectedInfo().semaphore; });
        EXPECT_NE(FifoPortManager::SemId_Void, childSem);

        auto sent = sendBurst(client, "cli", 20);
        EXPECT_EQ(1u, std::get<0>(sent));
        EXPECT_EQ(1u, std::get<1>(sent));
        EXPECT_EQ((std::vector<UINT32>{1009, 42}), std::get<2>(sent));
        EXPECT_EQ(1u, std::get<3>(sent));

        // The child reports back, asks a question and withdraws its name.
        EXPECT_TRUE(waitFor([&] {
            return client.call([](ManagerThread& m) { return m.port("cli").makeLocals.size(); }) == 1;
        }));
        // The notice was sent last through the same FIFO, so once it is here both of the child's
        // events are too.
        auto got = client.call([](ManagerThread& m) { return m.port("cli").received; });
        ASSERT_EQ(2u, got.size());
        EXPECT_EQ(60u, got[0].event);
        // Twenty events carrying 1 to 20 add up to 20 * 21 / 2 = 210.
        EXPECT_EQ((std::vector<UINT32>{20, 210}), got[0].words);
        EXPECT_EQ(61u, got[1].event);
        EXPECT_TRUE(got[1].sync);
        EXPECT_EQ("fifo-child", got[0].source);
        // The make-local notice alone removed the client's entity; the client never called
        // disconnect.
        EXPECT_EQ(0u, client.call([](ManagerThread& m) { return m.port("cli").getPortEntitiesSum(); }));
    }
    int status = -1;
    bool ended = reapChild(child, status);
    ASSERT_TRUE(ended);
    // WEXITSTATUS means something only for a child that exited by itself, so a death by signal is
    // ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));

    // Both managers have ended, so each has taken away its FIFO, its key file and the links of its
    // ports.
    EXPECT_EQ(std::vector<std::string>{}, dir.entries());
    // System V semaphores outlive the processes that made them, so they disappear only if somebody
    // removes them.
    EXPECT_FALSE(semaphoreExists(parentSem));
    EXPECT_FALSE(semaphoreExists(childSem));
}

TEST(FifoPort, MakeLocalNoticesReachEveryClient) {
    FifoPair p;
    p.connect();
    ManagerThread second(fifoManager);
    ASSERT_EQ(1u, second.call([](ManagerThread& m) { return m.addPort("c2").connect("fifo-srv", "fifo-c2"); }));
    EXPECT_EQ(2u, p.server.call([](ManagerThread& m) { return m.port("srv").getClientPortsSum(); }));
    EXPECT_EQ(1u, p.server.call([](ManagerThread& m) { return m.port("srv").makeLocal(); }));
    // Walks over pointers, so the two threads are used in place and not copied.
    for (auto* t : {&p.client, &second}) {
        char const* key = t == &p.client ? "cli" : "c2";
        ASSERT_TRUE(waitFor([&] {
            return t->call([key](ManagerThread& m) { return m.port(key).makeLocals; }) ==
                   std::vector<std::string>{"fifo-srv"};
        }));
        // Each client drops its entity when the notice arrives, without a call of its own.
        EXPECT_EQ(0u, t->call([key](ManagerThread& m) { return m.port(key).getPortEntitiesSum(); }));
    }
    // The server's links and the clients' links are gone; only the managers' own files remain.
    auto left = p.dir.entries();
    // This works because all port names here begin with fifo- and the managers' own file names do
    // not contain it.
    for (auto const& name : left) EXPECT_EQ(std::string::npos, name.find("fifo-")) << name;
    EXPECT_EQ(6u, left.size()); // three managers, a FIFO and a key file each
}

TEST(FifoPort, DelayedEventsAreWrittenBeforeALaterUndelayedOne) {
    FifoPair p;
    p.connect();
    // The descriptor is fetched so that the test can poll the FIFO itself, without going through
    // the server's event loop.
    int const serverFd = p.server.call([](ManagerThread& m) { return m.transport<FifoPortManager>()->getReadDescriptor(); });
    ASSERT_EQ(1u, p.client.call([](ManagerThread& m) {
        EventResult r = EvtResult_Done;
        for (UINT32 i = 0; i < 3; ++i) {
            // One word each, so an event takes 28 bytes of header and 4 of payload; the three held
            // events make 3 * 32 = 96 bytes.
            MemoryHolder w = words({i});
            // One failure turns the result to 0 without ending the loop, so the caller gets 1 only
            // if all three were accepted.
            if (m.port("cli").sendServerPort(7, &w, nullptr, EvtBehave_CanDelay) != EvtResult_Done) r = 0;
        }
        return r;
    }));
    // Held back in the sender: nothing has reached the server's FIFO.
    EXPECT_EQ(3u * (28 + 4),
              p.client.call([](ManagerThread& m) { return m.transport<FifoPortManager>()->getDelayedBytes(); }));
    pollfd pfd{serverFd, POLLIN, 0};
    // A time-out of 0 returns at once, and 0 means nothing to read. The server could have read an
    // event already, so the count is checked as well.
    EXPECT_EQ(0, poll(&pfd, 1, 0));
    EXPECT_EQ(0u, receivedCount(p.server, "srv"));

    ASSERT_EQ(1u, p.client.call([](ManagerThread& m) {
        MemoryHolder w = words({3});
        return m.port("cli").sendServerPort(7, &w);
    }));
    ASSERT_TRUE(waitFor([&] { return receivedCount(p.server, "srv") == 4; }));
    auto got = p.server.call([](ManagerThread& m) { return m.port("srv").received; });
    // The word sent last must come last: 0, 1 and 2 were held back, yet have to be written ahead
    // of 3.
    for (UINT32 i = 0; i < 4; ++i) EXPECT_EQ(i, got[i].words.at(0));

    // A flush writes them too.
    p.client.call([](ManagerThread& m) {
        MemoryHolder w = words({4});
        m.port("cli").sendServerPort(7, &w, nullptr, EvtBehave_CanDelay);
        // This time no ordinary event follows to push the held one out, so the flush has to do it.
        m.manager().flushSendEvent(0);
        return 0;
    });
    ASSERT_TRUE(waitFor([&] { return receivedCount(p.server, "srv") == 5; }));
    EXPECT_EQ(0u, p.client.call([](ManagerThread& m) { return m.transport<FifoPortManager>()->getDelayedBytes(); }));
}

TEST(FifoPort, NamesThatCouldLeaveTheFolderAreRefused) {
    FifoDir dir;
    auto manager = fifoManager();
    auto* fifo = dynamic_cast<FifoPortManager*>(manager->getPortEntityManager(0));
    std::string const tooLong(FifoFolder::MaxPortNameLength + 1, 'n');
    // All four are std::string, since a braced list needs one type. Three try a separator or a
    // parent folder; the last is one character over the limit.
    for (std::string const& name : {std::string("a/b"), std::string("../up"), std::string(".."), tooLong}) {
        // A new port for each name, so that a refusal leaves nothing behind for the next one.
        RecordingPort port(manager.get());
        EXPECT_NE(1u, port.makePublic(name.c_str())) << name;
        EXPECT_FALSE(fifo->canConnectPort(name.c_str())) << name;
    }
    // The limit itself is allowed: with the one-longer name above, this pins down both sides of
    // the boundary.
    std::string const longest(FifoFolder::MaxPortNameLength, 'n');
    RecordingPort ok(manager.get());
    EXPECT_EQ(1u, ok.makePublic(longest.c_str()));
    EXPECT_TRUE(fifo->canConnectPort(longest.c_str()));
    // The count also shows that the refused names left no entry in the folder.
    EXPECT_EQ(4u, dir.entries().size()); // FIFO, key file and the two links of the valid name
}

TEST(FifoPort, FolderThatIsNotPrivateIsRefused) {
    char templ[] = "/tmp/evtsrv-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(templ));
    std::string const base = templ;
    // The function puts something unsuitable at the path it is given; the name labels a failed
    // check.
    struct Case {
        char const* name;
        std::function<void(std::string const&)> make;
    };
    // The first case calls chmod after mkdir because the umask could take the others' bits away
    // from the mode given to mkdir.
    std::vector<Case> cases = {
        {"open to others", [](std::string const& p) { mkdir(p.c_str(), 0700), chmod(p.c_str(), 0755); }},
        {"a link to a folder", [&base](std::string const& p) {
             // The folder behind the link is itself private, so being reached through a link is
             // its one flaw.
             mkdir((base + "/real").c_str(), 0700);
             symlink((base + "/real").c_str(), p.c_str());
         }},
        {"a file", [](std::string const& p) { close(open(p.c_str(), O_CREAT | O_WRONLY, 0600)); }},
        {"relative", [](std::string const&) {}},
    };
    if (geteuid() == 0) // only the superuser can hand a folder to someone else
        cases.push_back({"someone else's", [](std::string const& p) {
                             // Mode 0700 is as required, so the owner is the one thing wrong here.
                             mkdir(p.c_str(), 0700);
                             if (chown(p.c_str(), 65534, 65534) != 0) std::abort();
                         }});
    for (auto const& c : cases) {
        // The relative path is handed over as it stands and nothing is created for it. The other
        // cases share one path, which each round clears for the next.
        std::string const path = std::string(c.name) == "relative" ? "relative/dir" : base + "/case";
        c.make(path);
        // The transport is built by itself, with the folder as an argument, so neither an event
        // port manager nor the environment variable is involved.
        FifoPortManager fifo(nullptr, path);
        // A refused folder must leave the transport inert: no read descriptor, no semaphore and no
        // port it could connect to.
        EXPECT_FALSE(fifo.getFolder().isReady()) << c.name;
        EXPECT_EQ(PortEntityManager::Fd_Void, fifo.getReadDescriptor()) << c.name;
        EXPECT_EQ(FifoPortManager::SemId_Void, fifo.getSemId()) << c.name;
        EXPECT_FALSE(fifo.canConnectPort("anything")) << c.name;
        // What lies there may be a file, a link or a folder. unlink removes the first two, rmdir
        // the last, and the call that does not fit simply fails.
        unlink(path.c_str());
        rmdir(path.c_str());
    }
    rmdir((base + "/real").c_str());
    // rmdir succeeds only on an empty folder, so this also shows that the refused transports
    // created nothing inside.
    EXPECT_EQ(0, rmdir(base.c_str()));
}

TEST(FifoPort, LinksThatPointOutsideTheFolderAreNotFollowed) {
    FifoDir dir;
    auto manager = fifoManager();
    auto* fifo = dynamic_cast<FifoPortManager*>(manager->getPortEntityManager(0));
    char outside[] = "/tmp/evtsrv-outside-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(outside));
    std::string const target = std::string(outside) + "/x.fifo";
    // The target is a real FIFO with mode 0600, so its place outside the folder is what must get
    // it refused.
    ASSERT_EQ(0, mkfifo(target.c_str(), 0600));
    ASSERT_EQ(0, symlink(target.c_str(), (dir.path() + "/planted.fifo").c_str()));
    EXPECT_FALSE(fifo->canConnectPort("planted"));
    EXPECT_EQ(PortEntityManager::Fd_Void, fifo->openFIFO("me", "planted"));
    // A plain file where a link belongs is neither followed nor replaced.
    close(open((dir.path() + "/plain.fifo").c_str(), O_CREAT | O_WRONLY, 0600));
    // The wanted link name is taken by a regular file, so makePublic has to fail and leave that
    // file alone.
    RecordingPort port(manager.get());
    EXPECT_NE(1u, port.makePublic("plain"));
    struct stat st {};
    ASSERT_EQ(0, lstat((dir.path() + "/plain.fifo").c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    unlink((dir.path() + "/plain.fifo").c_str());
    unlink((dir.path() + "/planted.fifo").c_str());
    // The target and its folder lie outside dir, so its destructor would not remove them.
    unlink(target.c_str());
    rmdir(outside);
}

TEST(FifoPort, SemaphoreLookupDoesNotReleaseAnotherWritersLock) {
    FifoDir dir;
    auto a = fifoManager();
    // Two managers in one process are enough here, as the semaphore belongs to the kernel and is
    // found by key or id.
    auto b = fifoManager();
    auto* fa = dynamic_cast<FifoPortManager*>(a->getPortEntityManager(0));
    auto* fb = dynamic_cast<FifoPortManager*>(b->getPortEntityManager(0));
    RecordingPort server(a.get());
    ASSERT_EQ(1u, server.makePublic("sem-srv"));
    ASSERT_TRUE(fa->semaphore_p(fa->getSemId())); // a writer holds the lock
    EXPECT_EQ(0, semctl(fa->getSemId(), 0, GETVAL));
    // The second manager looks the semaphore up by port name, then below by key. Setting it to 1
    // in either lookup would free the lock while the first writer still holds it, and a second
    // writer could mix its bytes in.
    EXPECT_EQ(fa->getSemId(), fb->getSemaphoreID("other", "sem-srv"));
    EXPECT_EQ(fa->getSemId(), fb->semaphore_init("other", fa->getSemkey()));
    EXPECT_EQ(0, semctl(fa->getSemId(), 0, GETVAL)); // still held
    ASSERT_TRUE(fa->semaphore_v(fa->getSemId()));
    EXPECT_EQ(1, semctl(fa->getSemId(), 0, GETVAL));
    // A key nobody created gives no semaphore, and none is made for it.
    // (Asked by key, not by counting: other processes make and drop semaphores meanwhile.)
    key_t const unused = static_cast<key_t>(0x7EADBEEF);
    // Without IPC_CREAT semget just looks, so this check does not create what it is asking about.
    ASSERT_EQ(-1, semget(unused, 1, 0600));
    EXPECT_EQ(FifoPortManager::SemId_Void, fb->semaphore_init("other", 0x7EADBEEF));
    EXPECT_EQ(-1, semget(unused, 1, 0600));
    // ENOENT says that the key does not exist; another error could come from a semaphore that is
    // there but cannot be opened.
    EXPECT_EQ(ENOENT, errno);
}

TEST(FifoPort, HeadersAndPayloadsAreBoundedByWhatArrived) {
    FifoDir dir;
    auto manager = fifoManager();
    auto* fifo = dynamic_cast<FifoPortManager*>(manager->getPortEntityManager(0));
    // Keeps the cases with missing bytes short, as each of them waits this long before giving up.
    fifo->setPartialReadTimeOut(20);
    int const in = fifo->getReadDescriptor();
    // Opening a FIFO for non-blocking writing fails while nobody has it open for reading, so this
    // relies on the manager's read end.
    int out = open(fifo->getFifoPath().c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(out, 0);
    // Writes a bare header, with any payload left to the caller. The size has to be passed in the
    // byte order that goes with the endian mark, as the swapped case below does.
    auto writeHeader = [&](UINT32 type, UINT32 size, UINT8 endian) {
        _event_header_t h;
        h.setEndian(endian);
        h.setType(static_cast<_event_type_t>(type));
        h.setSize(size);
        ASSERT_EQ(28, write(out, &h, sizeof h));
    };
    MemoryHolder holder(EventPayloadSizeDefault);

    // Nothing there: 15.
    EXPECT_EQ(15u, fifo->readEvent(in, holder));
    // A size beyond the limit is refused and what follows is dropped.
    writeHeader(EventType_Async, PortEntityManager::MaxEventSize + 1, 0);
    ASSERT_EQ(4, write(out, "junk", 4));
    // Cleared between reads so that bytes from one case cannot count towards the next.
    holder.clear();
    EXPECT_EQ(10u, fifo->readEvent(in, holder));
    // Without dropping the rest, the four bytes of junk would be taken for the start of the next
    // header.
    EXPECT_EQ(15u, fifo->readEvent(in, holder));
    // The same size written by a peer of the other byte order.
    writeHeader(EventType_Async, __builtin_bswap32(PortEntityManager::MaxEventSize + 1), 1);
    holder.clear();
    // The limit has to be applied to the size in the reader's own byte order, not to the number as
    // it was written.
    EXPECT_EQ(10u, fifo->readEvent(in, holder));
    // A payload shorter than announced ends after the wait with 10, not a read past it.
    writeHeader(EventType_Async, 64, 0);
    ASSERT_EQ(8, write(out, "12345678", 8));
    holder.clear();
    // Of 64 announced bytes 8 came, so the reader waits for the other 56 until the time set above
    // runs out.
    EXPECT_EQ(10u, fifo->readEvent(in, holder));
    // A whole event reads; its payload is what was announced.
    writeHeader(EventType_Async, 8, 0);
    ASSERT_EQ(8, write(out, "abcdefgh", 8));
    holder.clear();
    EXPECT_EQ(1u, fifo->readEvent(in, holder));
    EXPECT_EQ(8u, holder.getSize());
    EXPECT_EQ(0, std::memcmp(holder.getPointer(), "abcdefgh", 8));
    close(out);
}

// Whether an event is there shows in the first read of its header: nothing there
// leaves the holder as it was; a header cut short ends with 10 after the wait.
TEST(FifoPort, AHeaderIsReadWholeOrNotAtAll) {
    FifoDir dir;
    auto manager = fifoManager();
    auto* fifo = dynamic_cast<FifoPortManager*>(manager->getPortEntityManager(0));
    fifo->setPartialReadTimeOut(20);
    int const in = fifo->getReadDescriptor();
    int out = open(fifo->getFifoPath().c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(out, 0);

    MemoryHolder holder(EventPayloadSizeDefault);
    Convertor::encode(holder, UINT32(0x01020304));
    // The copy shares its bytes with holder until one of them is written, so equal pointers later
    // prove that a read left holder alone.
    MemoryHolder const before(holder);
    EXPECT_EQ(15u, fifo->readEvent(in, holder));
    EXPECT_EQ(4u, holder.getSize());
    EXPECT_EQ(before.getHeaderPointer(), holder.getHeaderPointer()); // still shared: never written
    // An invalid descriptor is answered like an empty FIFO, and the holder keeps its four bytes
    // here too.
    EXPECT_EQ(15u, fifo->readEvent(-1, holder));
    EXPECT_EQ(4u, holder.getSize());

    _event_header_t h;
    h.setEndian(0);
    h.setType(EventType_Async);
    h.setSize(4);
    h.setEvent(77);
    // Header and payload lie in one buffer, so the same bytes serve for the cut-off write of 10
    // and for the whole event.
    UINT8 bytes[EventHeaderSize + 4];
    h.store(bytes);
    std::memcpy(bytes + EventHeaderSize, "wxyz", 4);
    // The first bytes of a header alone: the rest never comes.
    ASSERT_EQ(10, write(out, bytes, 10));
    EXPECT_EQ(10u, fifo->readEvent(in, holder));
    // The 10 stray bytes are used up. Had they stayed, the next event would be read from the wrong
    // position.
    EXPECT_EQ(15u, fifo->readEvent(in, holder));
    // A whole event after it reads as written.
    ASSERT_EQ(static_cast<ssize_t>(sizeof bytes), write(out, bytes, sizeof bytes));
    EXPECT_EQ(1u, fifo->readEvent(in, holder));
    _event_header_t const got = _event_header_t::load(holder.getHeaderPointer());
    // The header's own endian mark is passed back in, so its fields are read in the order they
    // were written.
    EXPECT_EQ(77u, got.getEvent(got.getEndian()));
    EXPECT_EQ(EventType_Async, got.getType(got.getEndian()));
    ASSERT_EQ(4u, holder.getSize());
    EXPECT_EQ(0, std::memcmp(holder.getPointer(), "wxyz", 4));
    // Reading a whole event into holder must not reach the copy that once shared its bytes.
    EXPECT_EQ(4u, before.getSize());
    close(out);
}

// A header may announce far more than follows: the holder grows only with what came.
TEST(FifoPort, AnAnnouncedSizeIsNotReservedAhead) {
    FifoDir dir;
    auto manager = fifoManager();
    auto* fifo = dynamic_cast<FifoPortManager*>(manager->getPortEntityManager(0));
    fifo->setPartialReadTimeOut(20);
    int const in = fifo->getReadDescriptor();
    int out = open(fifo->getFifoPath().c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(out, 0);
    _event_header_t h;
    h.setEndian(MemoryEndianDefault);
    h.setType(EventType_Async);
    // The largest size still accepted, so the header passes the check and the reader really starts
    // on the payload.
    h.setSize(PortEntityManager::MaxEventSize);
    ASSERT_EQ(28, write(out, &h, sizeof h));
    ASSERT_EQ(8, write(out, "12345678", 8));
    // Closing the writer does not discard bytes already in the pipe; the reader still finds them.
    close(out);
    MemoryHolder holder(EventPayloadSizeDefault);
    EXPECT_EQ(10u, fifo->readEvent(in, holder));
    // Eight payload bytes came, so the capacity must stay within 262144 bytes whatever the header
    // promised.
    EXPECT_LE(holder.getCapacity(), 256u * 1024u);
}

TEST(FifoPort, ConnectRequestWithABadPayloadIsRefused) {
    FifoDir dir;
    auto manager = fifoManager();
    auto* fifo = dynamic_cast<FifoPortManager*>(manager->getPortEntityManager(0));
    RecordingPort server(manager.get());
    ASSERT_EQ(1u, server.makePublic("bad-srv"));
    MemoryHolder h(EventPayloadSizeDefault);
    _event_header_t header;
    header.setType(EventType_Connect);
    // The header goes straight into the holder, so execEvent can be tried without sending anything
    // through the FIFO.
    header.store(h.getHeaderPointer());
    Convertor::encode(h, static_cast<UINT32>(5000)); // a client name longer than the payload
    // Puts the position back to the start, so that execEvent meets the length just written.
    h.rewind();
    EXPECT_EQ(15u, fifo->execEvent(h));
    // A refused request must not leave a half-made client behind.
    EXPECT_EQ(0u, server.getClientPortsSum());
    // An event for an id no entity has is not handled.
    MemoryHolder e(EventPayloadSizeDefault);
    header.setType(EventType_Async);
    // The one entity here was registered first and so has id 0; 1234 belongs to nobody.
    header.setTo(1234);
    header.store(e.getHeaderPointer());
    EXPECT_EQ(15u, fifo->execEvent(e));
}

TEST(FifoPort, BrokenPipeIsAFailedWriteNotASignal) {
    FifoDir dir;
    auto manager = fifoManager();
    auto* fifo = dynamic_cast<FifoPortManager*>(manager->getPortEntityManager(0));
    std::string const path = dir.path() + "/lonely.fifo";
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
    int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    // The reader is opened first, because a non-blocking open for writing fails without one.
    int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_GE(writer, 0);
    // With the last reader gone a write gives EPIPE and raises SIGPIPE, which by default ends the
    // process.
    close(reader);
    char data[4] = {1, 2, 3, 4};
    iovec part{data, sizeof data};
    EXPECT_EQ(10u, fifo->writeData(writer, &part, 1)); // the process is still here
    sigset_t pending, mask;
    // Blocking the signal during the write would not be enough: left pending, it would strike as
    // soon as it was unblocked.
    sigpending(&pending);
    EXPECT_EQ(0, sigismember(&pending, SIGPIPE));
    // With a null set pthread_sigmask changes nothing and just reports the mask, which must not
    // have SIGPIPE left blocked.
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    EXPECT_EQ(0, sigismember(&mask, SIGPIPE));
    close(writer);
    unlink(path.c_str());
}

TEST(FifoPort, ALinkTakenOverByAnotherManagerIsNotRemovedByTheFormerOwner) {
    FifoDir dir;
    auto a = fifoManager();
    auto b = fifoManager();
    auto* fb = dynamic_cast<FifoPortManager*>(b->getPortEntityManager(0));
    RecordingPort first(a.get());
    RecordingPort second(b.get());
    ASSERT_EQ(1u, first.makePublic("shared-name"));
    ASSERT_EQ(1u, second.makePublic("shared-name")); // replaces the link
    // readlink adds no terminating zero; the cleared array and the size less one make sure there
    // is one.
    char target[4096] = {};
    ASSERT_GT(readlink((dir.path() + "/shared-name.fifo").c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(fb->getFifoPath(), target);
    // The former owner still succeeds in going local, but the links now lead to the other manager
    // and have to stay.
    EXPECT_EQ(1u, first.makeLocal());
    struct stat st {};
    EXPECT_EQ(0, lstat((dir.path() + "/shared-name.fifo").c_str(), &st));
    EXPECT_EQ(0, lstat((dir.path() + "/shared-name.key").c_str(), &st));
    EXPECT_EQ(1u, second.makeLocal());
    // The present owner does remove the link, so it was kept before because of whom it belonged
    // to.
    EXPECT_NE(0, lstat((dir.path() + "/shared-name.fifo").c_str(), &st));
}

TEST(FifoPort, TwoEntitiesOfOneNameShareOneLink) {
    FifoDir dir;
    auto manager = fifoManager();
    RecordingPort a(manager.get());
    RecordingPort b(manager.get());
    ASSERT_EQ(1u, a.makePublic("twin"));
    ASSERT_EQ(1u, b.makePublic("twin"));
    struct stat st {};
    // Both entities belong to one manager, so the link's target cannot tell them apart; what
    // counts is that the name is still in use.
    EXPECT_EQ(1u, a.makeLocal());
    EXPECT_EQ(0, lstat((dir.path() + "/twin.fifo").c_str(), &st));
    EXPECT_EQ(0, lstat((dir.path() + "/twin.key").c_str(), &st)); // the other one is still public
    // The last entity of the name takes both links with it.
    EXPECT_EQ(1u, b.makeLocal());
    EXPECT_NE(0, lstat((dir.path() + "/twin.fifo").c_str(), &st));
    EXPECT_NE(0, lstat((dir.path() + "/twin.key").c_str(), &st));
}

TEST(FifoPort, RequestsWhileTheServerWaitsAreDroppedOrDeferredAsThePortAnswers) {
    FifoDir dir;
    EnvGuard retries("EVTSRV_CONNECT_RETRY_TIMES", "1");
    EnvGuard pause("EVTSRV_CONNECT_RETRY_SLEEP_TIME", "1");
    // A pointer, so that the manager can be built inside the block with the short time-out and
    // live on after it.
    std::unique_ptr<ManagerThread> refusedClient;
    {
        // This client alone is built under the short time-out; the guard ends with the block, and
        // the managers made later get 60000.
        EnvGuard quick("EVTSRV_SYNC_TIME_OUT_TIME", "150");
        refusedClient = std::make_unique<ManagerThread>(fifoManager);
    }
    EnvGuard timeout("EVTSRV_SYNC_TIME_OUT_TIME", "60000");
    ManagerThread blocker(fifoManager);
    ManagerThread waiter(fifoManager);
    ManagerThread early(fifoManager);
    ManagerThread later(fifoManager);
    ASSERT_EQ(1u, blocker.call([](ManagerThread& m) { return m.addPort("b").makePublic("fifo-blocked"); }));
    // The port's address is kept so that the test can change its limit later, while waiter is busy
    // and could not serve a call.
    RecordingPort* busy = waiter.call([](ManagerThread& m) { return &m.addPort("srv"); });
    ASSERT_EQ(1u, waiter.call([busy](ManagerThread&) { return busy->makePublic("fifo-busy"); }));
    // waiter is a server under fifo-busy and at the same time a client of fifo-blocked, so it can
    // be stuck in a send of its own while others ask for it.
    ASSERT_EQ(1u, waiter.call([](ManagerThread& m) { return m.addPort("out").connect("fifo-blocked", "waiter"); }));
    ASSERT_EQ(1u, early.call([](ManagerThread& m) { return m.addPort("e").connect("fifo-busy", "early"); }));

    // A frozen blocker answers nothing, which holds waiter in its synchronous send until release.
    Freeze frozen(blocker);
    ASSERT_TRUE(waitFor([&] { return frozen.isFrozen(); }));
    std::atomic<bool> sending{false};
    // -1 stands for no result yet; the signed 64-bit type holds it beside any UINT32 result.
    std::atomic<SINT64> syncResult{-1};
    postSyncSend(waiter, "out", 4, sending, syncResult);
    ASSERT_TRUE(waitFor([&] { return sending.load(); }));
    // Refused: consumed without an answer, so the client's wait runs out.
    EventResult const refused =
        refusedClient->call([](ManagerThread& m) { return m.addPort("cli").connect("fifo-busy", "fifo-late"); });
    // Makes room for a second client beside early, so the same kind of request that was just
    // refused is now taken.
    busy->connectionLimit = 2;
    EventResult const deferred =
        later.call([](ManagerThread& m) { return m.addPort("l").connect("fifo-busy", "fifo-deferred"); });
    EventResult const left = early.call([](ManagerThread& m) { return m.port("e").disconnect("fifo-busy"); });
    // Read before the release: if it is still -1, the three calls above were all finished while
    // waiter was waiting.
    bool const stillWaiting = syncResult.load() == -1;
    // The results are checked after this point, so the blocker is running again by the time an
    // ASSERT can end the test.
    frozen.release();

    EXPECT_TRUE(stillWaiting);
    // 12 is what the client gets when no answer comes within its 150.
    EXPECT_EQ(12u, refused);
    EXPECT_EQ(1u, deferred);
    EXPECT_EQ(1u, left);
    ASSERT_TRUE(waitFor([&] { return syncResult.load() == 1; }));
    ASSERT_TRUE(waitFor([&] {
        // Three callbacks are expected in all: early and fifo-deferred connecting, and early
        // leaving. The refused client adds none.
        return waiter.call([busy](ManagerThread&) { return busy->disconnections.size() + busy->connections.size(); }) == 3;
    }));
    auto server = clientsOf(waiter, busy);
    EXPECT_EQ((std::vector<std::string>{"early", "fifo-deferred"}), std::get<0>(server));
    EXPECT_EQ(std::vector<std::string>{"early"}, std::get<1>(server));
    // Two connected and one left, so one client remains.
    EXPECT_EQ(1u, std::get<2>(server));
    // The connection accepted during the wait has to work like any other: event 3 with word 6
    // brings back 1003 and 12.
    auto answer = askServer(later, "l", 3, {6});
    EXPECT_EQ(1u, answer.first);
    EXPECT_EQ((std::vector<UINT32>{1003, 12}), answer.second);
    // Declared before the other managers, it would otherwise be the last of them to stop.
    refusedClient.reset();
}
