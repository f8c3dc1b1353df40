/*
 * Checks pools that live in System V shared memory, where a server creates and removes the segment
 * under a key and a client attaches to it. Both address blocks by id, an offset that holds in each
 * process although the pointers differ. A four-byte word in front of the first id holds the key of
 * the next segment, or the pool's own key while there is none, and clients follow it to
 * extensions. Results are compared with the system's own view through shmget, shmctl and the
 * segment table. Unused keys are searched upward from process id * 100 + MemoryPool::counter, so
 * constructing a pool shifts where the next search starts.
 */
#include "services/events/MemoryPool.h"

#include "services/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <signal.h>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using EvtSrv_tollan::DynamicMemoryPool;
using EvtSrv_tollan::MemoryPool;
using EvtSrv_tollan::StaticMemoryPool;

namespace {

using tollan_test::LogCapture;

// Segments whose creator is this process, from the system's table.
int segmentsCreatedByThisProcess() {
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line); // column titles
    int count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        SINT64 key, id, perms, size, creator;
        if (fields >> key >> id >> perms >> size >> creator && creator == getpid()) ++count;
    }
    return count;
}

// Size 0 without IPC_CREAT makes this a pure lookup that creates nothing.
bool segmentExists(SINT32 key) { return shmget(key, 0, 0) >= 0; }

// A removed segment keeps its id while some process is still attached, so true also means that the
// last attachment has ended. Looking up the key cannot show this, because the key is freed at
// removal.
bool segmentIdGone(int id) {
    shmid_ds info{};
    return shmctl(id, IPC_STAT, &info) != 0;
}

// Reads the word in front of the first id directly, not through getNextKey(), which may choose a
// new key. The pool must be attached.
SINT32 headerWord(MemoryPool const& pool) {
    SINT32 key;
    std::memcpy(&key, static_cast<UINT8*>(pool.getObjectPointer(pool.getIdBegin())) - 4, sizeof key);
    return key;
}

// A process that creates a segment under a key, then waits until told to end.
class SegmentOwner {
public:
    // Returns once the child has reported through the ready pipe, so the segment exists before the
    // test goes on. The child then blocks on the hold pipe. It does not remove the segment; the
    // fixture does that through its recorded keys.
    explicit SegmentOwner(SINT32 key) {
        int ready[2], hold[2];
        if (pipe(ready) != 0 || pipe(hold) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            // The child must give up its own write end, or its read would never see the pipe close
            // and the process would not end.
            close(hold[1]);
            // IPC_EXCL makes this fail when the key is already taken, so success means that the
            // child is the creator.
            char ok = shmget(key, 4096, IPC_CREAT | IPC_EXCL | 0600) >= 0 ? 1 : 0;
            if (write(ready[1], &ok, 1) != 1) _exit(1);
            char byte;
            while (read(hold[0], &byte, 1) > 0) {
            }
            // _exit skips the exit handlers and buffered output that the child inherited from the
            // test program.
            _exit(0);
        }
        // With the parent's write end closed, the read below returns 0 if the child dies early
        // instead of waiting forever.
        close(ready[1]);
        close(hold[0]);
        hold_ = hold[1];
        char ok = 0;
        created_ = pid_ > 0 && read(ready[0], &ok, 1) == 1 && ok == 1;
        close(ready[0]);
    }
    ~SegmentOwner() { end(); }
    bool created() const { return created_; }
    // Ends the process and reaps it, so that its segment is left behind by a dead creator.
    void end() {
        // Closing comes before waiting: the child ends only when the pipe closes, so the other
        // order would block. Resetting both members lets the destructor call this again after an
        // explicit call.
        if (hold_ >= 0) close(hold_);
        hold_ = -1;
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int hold_ = -1;
    bool created_ = false;
};

// Skips the tests where shared memory is missing and removes segments by the keys recorded in
// keys. A test that works with a key not taken from freshKey() has to add it there itself.
class SharedMemoryPool : public ::testing::Test {
protected:
    std::vector<SINT32> keys;

    void SetUp() override {
        int probe = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
        if (probe < 0) GTEST_SKIP() << "System V shared memory is not available: " << std::strerror(errno);
        shmctl(probe, IPC_RMID, nullptr);
    }
    // Leaves nothing behind even when a test fails half-way.
    void TearDown() override {
        for (SINT32 key : keys) {
            int id = shmget(key, 0, 0);
            if (id >= 0) shmctl(id, IPC_RMID, nullptr);
        }
    }
    // The key is only found, not reserved; nothing holds it until a segment is created.
    SINT32 freshKey() {
        SINT32 key = MemoryPool::getUnusedKey();
        keys.push_back(key);
        return key;
    }
};

} // namespace

TEST_F(SharedMemoryPool, ServerCreatesAPrivateSegmentAndRemovesIt) {
    SINT32 const key = freshKey();
    UINT32 const counted = MemoryPool::counter.load();
    int segment = -1;
    {
        StaticMemoryPool server(1000, false, key, true);
        // Exactly 1 also relies on earlier tests in this process having removed their segments.
        EXPECT_EQ(segmentsCreatedByThisProcess(), 1);
        EXPECT_EQ(MemoryPool::counter.load(), counted + 1);
        EXPECT_EQ(server.getShmKey(), key);
        EXPECT_TRUE(server.isServerProcess());
        segment = server.getSegmentId();
        ASSERT_GE(segment, 0);
        // The requested 1000 bytes become a segment of 4096, of which 4 go to the header word,
        // leaving ids 0 to 4091.
        EXPECT_EQ(server.getIdEnd(), 4092u);
        shmid_ds info{};
        ASSERT_EQ(shmctl(segment, IPC_STAT, &info), 0);
        EXPECT_EQ(info.shm_perm.mode & 0777, 0600u);
        EXPECT_EQ(info.shm_perm.cuid, geteuid());
        EXPECT_EQ(info.shm_segsz, 4096u);
        // No extension exists yet, so the word holds the pool's own key.
        EXPECT_EQ(headerWord(server), key);
        EXPECT_EQ(server.getId(server.allocMemory(8)), 0u);
    }
    EXPECT_TRUE(segmentIdGone(segment));
    EXPECT_FALSE(segmentExists(key));
    EXPECT_EQ(segmentsCreatedByThisProcess(), 0);
}

TEST_F(SharedMemoryPool, ClientSeesTheServersBytesAtTheSameIds) {
    SINT32 const key = freshKey();
    DynamicMemoryPool server(1000, false, key, true);
    ASSERT_GE(server.getSegmentId(), 0);
    auto* block = static_cast<char*>(server.allocMemory(16));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "shared bytes 16", 16);
    UINT32 const id = server.getId(block);
    {
        DynamicMemoryPool client(1000, false, key, false);
        EXPECT_FALSE(client.isServerProcess());
        EXPECT_EQ(client.getSegmentId(), server.getSegmentId());
        EXPECT_EQ(client.getNextKey(), key); // the header word as the server wrote it
        // Given an id, the client takes no new block but returns its own address for the server's
        // bytes.
        auto* seen = static_cast<char*>(client.allocMemory(16, id));
        ASSERT_NE(seen, nullptr);
        EXPECT_STREQ(seen, "shared bytes 16");
        // A client records nothing and frees nothing.
        ASSERT_EQ(client.getEntryTable().size(), 1u);
        EXPECT_EQ(client.getEntryTable().begin()->second.used, 0u);
        client.freeMemory(seen);
        EXPECT_EQ(client.getEntryTable().begin()->second.used, 0u);
        EXPECT_EQ(client.getEmptyTable().size(), 1u);
        // The block must lie inside the segment.
        EXPECT_EQ(client.allocMemory(8, 4088), nullptr);
        EXPECT_NE(client.allocMemory(4, 4088), nullptr);
    }
    // The client only detached: the server's segment and bytes remain.
    EXPECT_TRUE(segmentExists(key));
    EXPECT_STREQ(block, "shared bytes 16");
}

TEST_F(SharedMemoryPool, ClientWithoutASegmentHoldsNothing) {
    SINT32 const key = freshKey();
    UINT32 const counted = MemoryPool::counter.load();
    // The capture must exist before the pool, because the message is written during construction.
    LogCapture log;
    DynamicMemoryPool client(1000, true, key, false);
    EXPECT_EQ(MemoryPool::counter.load(), counted + 1); // counted even when it failed
    EXPECT_EQ(client.getSegmentId(), -1);
    EXPECT_EQ(client.getMemorySize(), 0u);
    EXPECT_EQ(client.allocMemory(4, 0), nullptr);
    // 4092 is the first id behind a full segment, where an extension would begin; a client without
    // a first segment must not look for one.
    EXPECT_EQ(client.allocMemory(4, 4092), nullptr);
    EXPECT_EQ(client.getExtendMemory(), nullptr);
    EXPECT_FALSE(segmentExists(key)); // a client never creates one
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "MemoryPool:: failed : create shared memory [ size = 4096 ].\n");
}

TEST_F(SharedMemoryPool, ServerRefusesASegmentItDidNotCreate) {
    SINT32 const key = freshKey();
    // The creator is this running process, so the segment does not count as stale and the server
    // may not replace it.
    int const existing = shmget(key, 4096, IPC_CREAT | IPC_EXCL | 0600);
    ASSERT_GE(existing, 0);
    {
        StaticMemoryPool server(1000, false, key, true);
        EXPECT_EQ(server.getSegmentId(), -1);
        EXPECT_EQ(server.allocMemory(4), nullptr);
    }
    // Still there: the failed server removed nothing.
    EXPECT_FALSE(segmentIdGone(existing));
    shmctl(existing, IPC_RMID, nullptr);
}

TEST_F(SharedMemoryPool, ServerReclaimsAStaleSegmentOfItsUser) {
    SINT32 const key = freshKey();
    SegmentOwner owner(key);
    ASSERT_TRUE(owner.created());
    // The id is taken while the old segment still exists, to tell a new segment from a reused one.
    int const stale = shmget(key, 0, 0);
    owner.end();
    int segment = -1;
    {
        StaticMemoryPool server(1000, false, key, true);
        segment = server.getSegmentId();
        ASSERT_GE(segment, 0);
        // A different id shows that the old segment was removed and a new one created, not merely
        // attached.
        EXPECT_NE(segment, stale);
    }
    EXPECT_TRUE(segmentIdGone(stale));
    EXPECT_TRUE(segmentIdGone(segment));
}

TEST_F(SharedMemoryPool, UnusedKeyNeverTakesALiveProcesssSegment) {
    SINT32 const pid = static_cast<SINT32>(getpid());
    UINT32 const count = MemoryPool::counter.load();
    // This repeats the pool's own starting point: process id 4321 and a count of 7 give 432107.
    // The test has to know the key in advance so that the child can occupy it.
    SINT32 const first = pid * 100 + static_cast<SINT32>(count);
    ASSERT_FALSE(segmentExists(first)) << "key " << first << " is in use";
    keys.push_back(first);
    keys.push_back(first + 1);
    SegmentOwner owner(first);
    ASSERT_TRUE(owner.created());
    int const live = shmget(first, 0, 0);

    // The search steps over the occupied key to the next one. It leaves the counter as it is,
    // which is why the later call starts at the same key again.
    EXPECT_EQ(MemoryPool::getUnusedKey(), first + 1);
    EXPECT_TRUE(segmentExists(first));
    EXPECT_FALSE(segmentIdGone(live));

    // Once its creator has ended, the segment is stale: removed and its key reused.
    owner.end();
    EXPECT_EQ(MemoryPool::getUnusedKey(), first);
    EXPECT_TRUE(segmentIdGone(live));
}

TEST_F(SharedMemoryPool, UnusedKeyLeavesOurOwnSegmentAlone) {
    // The server's construction advances the count onto the server's own key.
    SINT32 const key = static_cast<SINT32>(getpid()) * 100 + static_cast<SINT32>(MemoryPool::counter.load()) + 1;
    ASSERT_FALSE(segmentExists(key));
    keys.push_back(key);
    keys.push_back(key + 1);
    StaticMemoryPool server(1000, false, key, true);
    ASSERT_GE(server.getSegmentId(), 0);
    EXPECT_EQ(MemoryPool::getUnusedKey(), key + 1);
    EXPECT_TRUE(segmentExists(key)); // a removed segment loses its key even while attached
}

TEST_F(SharedMemoryPool, ExtensionChainIsSharedAndRemovedWithTheServer) {
    SINT32 const key = freshKey();
    std::vector<SINT32> chain;
    std::vector<int> segments;
    {
        DynamicMemoryPool server(4092, true, key, true);
        ASSERT_GE(server.getSegmentId(), 0);
        // 4092 bytes fill the first segment completely, so the next request must go to an
        // extension.
        ASSERT_EQ(server.getId(server.allocMemory(4092)), 0u);
        auto* spilled = static_cast<char*>(server.allocMemory(100));
        ASSERT_NE(spilled, nullptr);
        std::memcpy(spilled, "in the extension", 17);
        MemoryPool* extension = server.getExtendMemory();
        ASSERT_NE(extension, nullptr);
        ASSERT_GE(extension->getSegmentId(), 0);
        EXPECT_NE(extension->getShmKey(), key);
        // The first word now leads to the extension, and the extension's word holds its own key,
        // which marks the end of the chain.
        EXPECT_EQ(headerWord(server), extension->getShmKey());
        EXPECT_EQ(headerWord(*extension), extension->getShmKey());
        EXPECT_TRUE(extension->isServerProcess());
        chain = {key, extension->getShmKey()};
        keys.push_back(extension->getShmKey());
        // Keys and ids are kept outside the block because the pools are gone when they are
        // checked.
        segments = {server.getSegmentId(), extension->getSegmentId()};

        // Declared after the server, the client is destroyed first and detaches before the server
        // removes the chain.
        DynamicMemoryPool client(4092, true, key, false);
        // Id 4092 is the first byte of the extension; asking for it makes the client attach the
        // second segment.
        auto* seen = static_cast<char*>(client.allocMemory(100, 4092));
        ASSERT_NE(seen, nullptr);
        EXPECT_STREQ(seen, "in the extension");
        ASSERT_NE(client.getExtendMemory(), nullptr);
        EXPECT_EQ(client.getExtendMemory()->getSegmentId(), extension->getSegmentId());
        EXPECT_FALSE(client.getExtendMemory()->isServerProcess());
        // The server has no third segment, so the client makes none either.
        EXPECT_EQ(client.allocMemory(4, 8184), nullptr);
        EXPECT_EQ(client.getExtendMemory()->getExtendMemory(), nullptr);
    }
    for (SINT32 k : chain) EXPECT_FALSE(segmentExists(k)) << "key " << k;
    for (int id : segments) EXPECT_TRUE(segmentIdGone(id)) << "segment " << id;
    EXPECT_EQ(segmentsCreatedByThisProcess(), 0);
}

TEST_F(SharedMemoryPool, NextKeyIsWrittenForClientsToRead) {
    SINT32 const key = freshKey();
    StaticMemoryPool server(1000, false, key, true);
    StaticMemoryPool client(1000, false, key, false);
    ASSERT_GE(client.getSegmentId(), 0);
    // The key is chosen after the client has attached, so the client can see it only by reading
    // the shared word again.
    SINT32 const next = server.getNextKey();
    EXPECT_NE(next, key);
    EXPECT_EQ(headerWord(server), next);
    EXPECT_EQ(client.getNextKey(), next);
    EXPECT_FALSE(segmentExists(next)); // only a key: no segment until an extension is made
}

TEST_F(SharedMemoryPool, UnusedKeyNeverRemovesAnotherUsersSegment) {
    if (geteuid() != 0) GTEST_SKIP() << "needs to create a segment as another user";
    SINT32 const first = static_cast<SINT32>(getpid()) * 100 + static_cast<SINT32>(MemoryPool::counter.load());
    ASSERT_FALSE(segmentExists(first));
    keys.push_back(first);
    keys.push_back(first + 1);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed first, since giving up the root user also gives up the right to
        // change it. Exit code 2 means the switch failed and skips the test; 3 means no segment
        // was created and fails it.
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(2);
        _exit(shmget(first, 4096, IPC_CREAT | IPC_EXCL | 0600) >= 0 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot switch to another user here";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // Its creator has ended, but the segment is not ours to remove.
    EXPECT_EQ(MemoryPool::getUnusedKey(), first + 1);
    EXPECT_TRUE(segmentExists(first));
    StaticMemoryPool client(1000, false, first, false);
    // Root normally passes the system's permission check despite mode 0600, so the refusal has to
    // come from the pool.
    EXPECT_EQ(client.getSegmentId(), -1); // nor ours to attach
}

// shmget with IPC_PRIVATE makes a new segment even without IPC_CREAT, so a client has to refuse
// this key before it asks the system.
TEST_F(SharedMemoryPool, ClientWithThePrivateKeyCreatesNothing) {
    StaticMemoryPool client(1000, false, IPC_PRIVATE, false);
    EXPECT_EQ(client.getSegmentId(), -1);
    EXPECT_EQ(segmentsCreatedByThisProcess(), 0);
}
