// The persistent-stream component: the length-framed state in the host's
// document, the memory's own stream operations first, the dirty flag, and the
// refusal of lengths the stream cannot back.
#include "host/shell/CompIPersistStream.h"

#include "FakeMidiHost.h"
#include "MemoryStream.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/utilities/Utilities.h"
#include "host/shell/PersistStreamFraming.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// Records what the framing hands over and answers as told.
class PersistMemory : public tollan_test::FakeMemory {
public:
    // Five bytes, so a framed save starts with the length 00000005.
    QByteArray savePayload = QByteArrayLiteral("ABCDE");
    HRESULT saveViaAnswer = S_OK;
    HRESULT loadViaAnswer = S_OK;
    // E_NOTIMPL is what sends the component on to the length-framed route; with another answer
    // from the memory's own stream operation the call ends there.
    HRESULT saveIStreamAnswer = E_NOTIMPL;
    HRESULT loadIStreamAnswer = E_NOTIMPL;
    int saveViaCalls = 0;
    int loadViaCalls = 0;
    int saveIStreamCalls = 0;
    int loadIStreamCalls = 0;
    QByteArray loaded;
    // No real stream version is negative, so a call that did not happen stays recognisable.
    int saveVersion = -1;
    int loadVersion = -1;

    HRESULT MAPI_saveViaStream(QDataStream& stream) override {
        ++saveViaCalls;
        saveVersion = stream.version();
        // Raw writing adds no length or type of its own, so the length found in the host's stream
        // can only come from the framing.
        stream.writeRawData(savePayload.constData(), int(savePayload.size()));
        return saveViaAnswer;
    }
    HRESULT MAPI_loadViaStream(QDataStream& stream) override {
        ++loadViaCalls;
        loadVersion = stream.version();
        // Takes everything the framing hands over, so bytes beyond the stated length would show up
        // in the comparison.
        loaded = stream.device()->readAll();
        return loadViaAnswer;
    }
    HRESULT MAPI_saveIStream(IStream*) override {
        ++saveIStreamCalls;
        return saveIStreamAnswer;
    }
    HRESULT MAPI_loadIStream(IStream*) override {
        ++loadIStreamCalls;
        return loadIStreamAnswer;
    }
};

// Gives back the creation reference; the component deletes itself when its count runs out.
struct PersistRelease {
    void operator()(CompIPersistStream_tollan* component) const { component->Release(); }
};
using PersistPtr = std::unique_ptr<CompIPersistStream_tollan, PersistRelease>;

// Builds the expected frame independently of the code under test. Three bytes "abc" become 00 00
// 00 03 61 62 63.
QByteArray persistFramed(const QByteArray& payload) {
    const UINT32 n = UINT32(payload.size());
    QByteArray framed;
    // The cast to char keeps the low eight bits of each shift, most significant byte first.
    framed.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    return framed + payload;
}

class PersistStreamTest : public ::testing::Test {
protected:
    void SetUp() override { owner.memory = &memory; }
    PersistMemory memory;
    tollan_test::FakeOwner owner;
    // Declared last and therefore destroyed first, while the owner and the memory it points to
    // still exist.
    PersistPtr component{new CompIPersistStream_tollan(nullptr, &owner)};
};

TEST_F(PersistStreamTest, SaveWritesBigEndianLengthThenPayload) {
    tollan_test::MemoryStream stream;
    EXPECT_EQ(component->Save(&stream, false), S_OK);
    // Four length bytes and then ABCDE; the two writes counted below are the length and the
    // payload.
    EXPECT_EQ(stream.bytes, QByteArray::fromHex("000000054142434445"));
    EXPECT_EQ(stream.writeCalls, 2);
    // The memory's own operation was asked first and declined with E_NOTIMPL.
    EXPECT_EQ(memory.saveIStreamCalls, 1);
    EXPECT_EQ(memory.saveVersion, int(QDataStream::Qt_6_0));
}

TEST_F(PersistStreamTest, SavedStateLoadsBackWithTheSameVersion) {
    // 70000 is 0x00011170, so three different length bytes are in use and a wrong byte order
    // cannot pass.
    QByteArray payload(70000, '\0');
    // The pattern repeats after 256 bytes, which does not divide the piece size of 999, so lost or
    // swapped pieces would be seen.
    for (int i = 0; i < payload.size(); ++i) payload[i] = char(i * 7);
    memory.savePayload = payload;
    tollan_test::MemoryStream stream;
    ASSERT_EQ(component->Save(&stream, false), S_OK);
    EXPECT_EQ(stream.bytes.left(4), QByteArray::fromHex("00011170"));
    stream.readPiece = 999; // the host hands the bytes out in pieces
    EXPECT_EQ(component->Load(&stream), S_OK);
    EXPECT_EQ(memory.loadViaCalls, 1);
    EXPECT_EQ(memory.loaded, payload);
    EXPECT_EQ(memory.loadVersion, memory.saveVersion);
    EXPECT_EQ(stream.position, stream.bytes.size());
}

TEST_F(PersistStreamTest, ZeroLengthHandsAnEmptyDataStream) {
    tollan_test::MemoryStream stream(QByteArray::fromHex("00000000FFFF"));
    // Filled beforehand, so that an empty value afterwards proves the memory was called and
    // received nothing.
    memory.loaded = "not called";
    // An arbitrary success code that has to come back from Load unchanged.
    memory.loadViaAnswer = 0x42;
    EXPECT_EQ(component->Load(&stream), 0x42);
    EXPECT_EQ(memory.loadViaCalls, 1);
    EXPECT_TRUE(memory.loaded.isEmpty());
    EXPECT_EQ(stream.position, 4); // what follows the state is not read
}

TEST_F(PersistStreamTest, LoadRefusesWhatTheStreamCannotBack) {
    struct Row {
        const char* name;
        QByteArray bytes;
        HRESULT readAnswer;
        HRESULT expected;
    };
    // Differs from E_FAIL, which shows that a stream's own failure is passed on and not replaced.
    const HRESULT readFault = static_cast<HRESULT>(0x80030005u);
    // The limit is 0x01000000: one more is refused by its value, while the limit itself passes
    // that check and fails for want of bytes. FFFFFFFF would be -1 if the length were taken as
    // signed and could slip below the limit.
    const Row rows[] = {
        {"length above the limit", QByteArray::fromHex("01000001") + QByteArray(16, 'x'), S_OK, E_FAIL},
        {"length far above the limit", QByteArray::fromHex("FFFFFFFF"), S_OK, E_FAIL},
        {"limit without the bytes", QByteArray::fromHex("01000000") + "abc", S_OK, E_FAIL},
        {"payload shorter than its length", QByteArray::fromHex("0000000A") + "abc", S_OK, E_FAIL},
        {"header cut short", QByteArray::fromHex("0000"), S_OK, E_FAIL},
        {"empty stream", QByteArray(), S_OK, E_FAIL},
        {"failing stream", persistFramed("abc"), readFault, readFault},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new memory per row keeps the counters at zero; the component asks the owner for it
        // again at the call.
        PersistMemory fresh;
        owner.memory = &fresh;
        tollan_test::MemoryStream stream(row.bytes);
        stream.readAnswer = row.readAnswer;
        EXPECT_EQ(component->Load(&stream), row.expected);
        // The memory must not see a partial state: the payload has to be complete before it is
        // handed over, or the running state could be half replaced.
        EXPECT_EQ(fresh.loadViaCalls, 0);
    }
}

TEST_F(PersistStreamTest, LengthAtTheLimitLoads) {
    // The limit is inclusive: this length loads, and one byte more is refused in the rows above.
    const QByteArray payload(qsizetype(NS_PersistStream_tollan::kMaxStatePayload), 'q');
    tollan_test::MemoryStream stream(persistFramed(payload));
    EXPECT_EQ(component->Load(&stream), S_OK);
    EXPECT_EQ(memory.loaded.size(), payload.size());
}

TEST_F(PersistStreamTest, MemoryStreamOperationsAnswerFirst) {
    // Successes and failures alike: whatever is not E_NOTIMPL is the final answer, and the framed
    // route is not tried after it.
    const HRESULT rows[] = {S_OK, E_FAIL, E_INVALIDARG, 0x1234, static_cast<HRESULT>(0x80030005u)};
    for (const HRESULT answer : rows) {
        SCOPED_TRACE(answer);
        PersistMemory fresh;
        owner.memory = &fresh;
        owner.dirty = true;
        fresh.saveIStreamAnswer = answer;
        fresh.loadIStreamAnswer = answer;
        tollan_test::MemoryStream stream(persistFramed("abc"));
        EXPECT_EQ(component->Save(&stream, true), answer);
        EXPECT_EQ(component->Load(&stream), answer);
        EXPECT_EQ(fresh.saveViaCalls, 0);
        EXPECT_EQ(fresh.loadViaCalls, 0);
        EXPECT_EQ(stream.writeCalls + stream.readCalls, 0);
        // The flag stays set even when the answer is S_OK and clearing was requested, because this
        // path returns without touching it.
        EXPECT_TRUE(owner.dirty);
    }
}

TEST_F(PersistStreamTest, SaveWithClearDirtyLeavesTheDocumentClean) {
    owner.dirty = true;
    EXPECT_EQ(component->IsDirty(), S_OK);
    tollan_test::MemoryStream kept;
    // Saving without the clear request, as for a copy, must not make the document look saved.
    ASSERT_EQ(component->Save(&kept, false), S_OK);
    EXPECT_EQ(component->IsDirty(), S_OK);
    tollan_test::MemoryStream cleared;
    ASSERT_EQ(component->Save(&cleared, true), S_OK);
    // E_FAIL is the answer for a clean document. It is asked twice to show that the question
    // itself changes nothing.
    EXPECT_EQ(component->IsDirty(), E_FAIL);
    EXPECT_EQ(component->IsDirty(), E_FAIL);
    owner.dirty = true; // a change in between
    EXPECT_EQ(component->IsDirty(), S_OK);
}

TEST_F(PersistStreamTest, FailedSaveWritesNothingOrFailsAndStaysDirty) {
    struct Row {
        const char* name;
        HRESULT saveViaAnswer;
        // Writes are numbered from 1, the length being write 1 and the payload write 2; 0 means
        // that no write is disturbed.
        int failingWrite;
        int shortWrite;
        HRESULT expected;
        QByteArray written;
    };
    const HRESULT writeFault = static_cast<HRESULT>(0x8003001Du);
    // A short write drops one byte: 3 of 4 length bytes, or 4 of 5 payload bytes. A write that
    // reports success but took fewer bytes must still fail the save. The code 1 is a success, yet
    // not S_OK, so the save stops before writing and returns it as it is.
    const Row rows[] = {
        {"payload not made", E_INVALIDARG, 0, 0, E_INVALIDARG, QByteArray()},
        {"payload answers a success code", 1, 0, 0, 1, QByteArray()},
        {"length write fails", S_OK, 1, 0, writeFault, QByteArray()},
        {"length write short", S_OK, 0, 1, E_FAIL, QByteArray::fromHex("000000")},
        {"payload write fails", S_OK, 2, 0, writeFault, QByteArray::fromHex("00000005")},
        {"payload write short", S_OK, 0, 2, E_FAIL, QByteArray::fromHex("0000000541424344")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        owner.dirty = true;
        memory.saveViaAnswer = row.saveViaAnswer;
        tollan_test::MemoryStream stream;
        stream.failingWrite = row.failingWrite;
        stream.shortWrite = row.shortWrite;
        EXPECT_EQ(component->Save(&stream, true), row.expected);
        EXPECT_EQ(stream.bytes, row.written);
        // Clearing was requested each time, but an incomplete save must leave the document marked
        // as changed, or the user's changes could be lost unnoticed.
        EXPECT_TRUE(owner.dirty);
    }
}

TEST_F(PersistStreamTest, SaveRefusesAStateAboveTheLimit) {
    memory.savePayload = QByteArray(qsizetype(NS_PersistStream_tollan::kMaxStatePayload) + 1, 'z');
    owner.dirty = true;
    tollan_test::MemoryStream stream;
    EXPECT_EQ(component->Save(&stream, true), E_FAIL);
    // The size is checked before the length goes out, so a refused state leaves no partial frame
    // in the host's document.
    EXPECT_EQ(stream.writeCalls, 0);
    EXPECT_TRUE(owner.dirty);
}

TEST_F(PersistStreamTest, ClassIdAndSizeMax) {
    Z_GUID id = NS_HostIds_tollan::zGuid("00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(component->GetClassID(&id), S_OK);
    const UINT8 expected[16] = {0xA2, 0xC4, 0xF7, 0xEA, 0x9C, 0xE3, 0x41, 0x78,
                                0x8C, 0xED, 0x51, 0x60, 0x30, 0x46, 0xE4, 0x0A};
    // Compared byte by byte, so the order in memory matters as well as the value.
    EXPECT_EQ(std::memcmp(&id, expected, 16), 0);
    EXPECT_EQ(component->GetClassID(nullptr), E_FAIL);

    UINT64 size = 0;
    EXPECT_EQ(component->GetSizeMax(&size), S_OK);
    // 16777216 is 0x01000000, the same number that is the highest accepted length in the load
    // tests.
    EXPECT_EQ(size, 16777216u);
    EXPECT_EQ(component->GetSizeMax(nullptr), E_FAIL);
}

TEST_F(PersistStreamTest, WithoutOwnerServerOrMemoryNothingIsTouched) {
    PersistPtr ownerless{new CompIPersistStream_tollan(nullptr, nullptr)};
    Z_GUID id = NS_HostIds_tollan::zGuid("00000000-0000-0000-0000-000000000000");
    tollan_test::MemoryStream stream(persistFramed("abc"));
    EXPECT_EQ(ownerless->GetClassID(&id), E_FAIL);
    EXPECT_EQ(ownerless->IsDirty(), E_FAIL);
    EXPECT_EQ(ownerless->Load(&stream), E_FAIL);
    EXPECT_EQ(ownerless->Save(&stream, true), E_FAIL);
    UINT64 size = 0;
    // The size limit is a constant and needs no owner, unlike the four calls before it.
    EXPECT_EQ(ownerless->GetSizeMax(&size), S_OK);

    // The memory is still set here, so it is the missing user-interface server alone that stops
    // both calls.
    owner.userInterfaceServer = false;
    EXPECT_EQ(component->Load(&stream), E_FAIL);
    EXPECT_EQ(component->Save(&stream, true), E_FAIL);
    owner.userInterfaceServer = true;
    EXPECT_EQ(component->Save(nullptr, true), E_FAIL);
    owner.memory = nullptr;
    EXPECT_EQ(component->Save(&stream, true), E_FAIL);
    // The checks come before the first stream access and before the memory's own operations, so
    // the host's stream position is unchanged after a refusal.
    EXPECT_EQ(stream.readCalls + stream.writeCalls, 0);
    EXPECT_EQ(memory.saveIStreamCalls + memory.loadIStreamCalls, 0);
}

TEST_F(PersistStreamTest, AnswersIPersistStreamButNotIPersistAlone) {
    void* out = nullptr;
    EXPECT_EQ(component->QueryInterface(kIPersistStreamBytes, &out), S_OK);
    EXPECT_EQ(out, static_cast<IPersistStream*>(component.get()));
    // One reference belongs to the fixture and one to the successful query; the latter is returned
    // on the next line so that the fixture's release is the last.
    EXPECT_EQ(component->useCount(), 2);
    component->Release();
    // The base interface's own identifier. It is refused although IPersistStream extends that
    // interface, and the output pointer is cleared.
    constexpr CFUUIDBytes persistOnly = NS_HostIds_tollan::uuidBytes("0000010C-0000-0000-C000-000000000046");
    EXPECT_EQ(component->QueryInterface(persistOnly, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

// An owner whose memory is reachable only on the user-interface thread: the
// host connected the editor there while another thread asked for a load.
class PersistInterfaceThreadOwner : public tollan_test::FakeOwner {
public:
    IMemAPI* shellMemoryInterface() const override {
        // On a worker thread the owner looks unconnected, so Load can succeed only by being run on
        // the interface thread.
        return NS_Utilities_tollan::mainThreadRunning() ? memory : nullptr;
    }
};

TEST(PersistStreamThreadTest, LoadBeforeTheMemoryIsHandedToTheInterfaceThread) {
    // Declared first, so it is destroyed after the component that uses it.
    tollan_test::ServerUse server;
    PersistMemory memory;
    PersistInterfaceThreadOwner owner;
    owner.memory = &memory;
    PersistPtr component{new CompIPersistStream_tollan(nullptr, &owner)};
    tollan_test::MemoryStream stream(persistFramed("abc"));

    // Polled by this thread while the worker writes it. The answer itself needs no such
    // protection, as it is read after the join.
    std::atomic<bool> done{false};
    HRESULT answer = E_UNEXPECTED;
    std::thread worker([&] {
        answer = component->Load(&stream);
        done = true;
    });
    // The load runs on this thread while the worker waits for its result. Joining without
    // processing events would leave both waiting for each other.
    const bool finished = tollan_test::processEventsUntil([&] { return done.load(); });
    worker.join();
    // The worker gave up the last share of its marshalled record by a posted
    // event: taken here, so the record and its component are gone at the end.
    tollan_test::drainEvents();
    // Checked after the join: a failed assertion leaves the function, and destroying a thread that
    // is not joined ends the program.
    ASSERT_TRUE(finished);
    EXPECT_EQ(answer, S_OK);
    EXPECT_EQ(memory.loaded, QByteArray("abc"));
}

TEST(PersistStreamThreadTest, LoadWithoutMemoryFailsOnTheInterfaceThreadAndReportsIt) {
    tollan_test::ServerUse server;
    tollan_test::FakeOwner owner; // never connected
    PersistPtr component{new CompIPersistStream_tollan(nullptr, &owner)};
    tollan_test::MemoryStream stream(persistFramed("abc"));
    // Already on the interface thread, so there is nowhere else to hand the call and it fails at
    // once.
    EXPECT_EQ(component->Load(&stream), E_FAIL);

    std::atomic<bool> done{false};
    // The opposite of the expected result, so the failure must really have travelled back to the
    // worker.
    HRESULT answer = S_OK;
    std::thread worker([&] {
        answer = component->Load(&stream);
        done = true;
    });
    const bool finished = tollan_test::processEventsUntil([&] { return done.load(); });
    worker.join();
    // The worker gave up the last share of its marshalled record by a posted
    // event: taken here, so the record and its component are gone at the end.
    tollan_test::drainEvents();
    ASSERT_TRUE(finished);
    EXPECT_EQ(answer, E_FAIL);
    EXPECT_EQ(stream.readCalls, 0);
}

} // namespace
