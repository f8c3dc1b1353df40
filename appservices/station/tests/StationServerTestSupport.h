/*
 * Lets the tests run the server's real logic up to a few overridden hooks, then look at what
 * arrived there. StationFixture creates the folders, make() builds a TestStation on the fixture's
 * event port manager, and TearDown drops the station before the manager it points to. Switches
 * such as useAreas and refuseAtOffset are set after make() and before the transfer they should
 * affect. readData and bytesOf carry byte vectors into and out of Data, so that results can be
 * compared whole.
 */
#pragma once
// A station server for the tests: its folders in a temporary folder, stand-in
// programs in place of the system's, wave memory in byte vectors, and every event it
// sends recorded instead of delivered.
#include "appservices/station/StationServer.h"

#include "StationTestSupport.h"
#include "contents/files/Data.h"
#include "services/events/MemoryHolder.h"

#include "contents/interface/tests/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace stationservertest {

using namespace ContSrv_tollan;
using Bytes = std::vector<UINT8>;

// A recorded event, its payload cut into 32-bit words so that tests can compare numbers directly.
struct SentEvent {
    UINT32 port;
    UINT32 event;
    std::vector<UINT32> words;
};

// The overrides take effect once the object is complete. While the StationServer constructor runs,
// virtual calls still reach the server's own versions and nothing is recorded.
class TestStation : public StationServer {
public:
    TestStation(EvtSrv_tollan::EventPortManager* manager, std::string const& root, Settings settings,
                bool loadWaveImage = false)
        : StationServer(manager, 4, 2, 4, 8, 4, 2, 2, (root + "/preset").c_str(), (root + "/user").c_str(), true,
                        loadWaveImage, std::move(settings)) {}

    // Wave memory in byte vectors, when asked for.
    bool useAreas = false;
    // Keyed by wave id. A test may fill an area itself to have something to save.
    std::map<UINT32, Bytes> areas;
    struct Piece {
        UINT32 length;
        UINT32 waveId;
        UINT32 offset;
    };
    std::vector<Piece> pieces;
    // The default is the highest 32-bit offset, which the tests' transfers do not reach, so
    // nothing is refused until a test sets it.
    UINT32 refuseAtOffset = 0xFFFFFFFFu;

    std::vector<SentEvent> events;

    // Makes the protected call reachable, so a test can cancel a job before the job starts.
    void cancel(UINT32 job) { markCancelled(job); }
    using StationServer::isInsideStationFolder;

    // The piece is recorded first, so refused pieces and those passed on to the server's own hook
    // appear in the list too.
    _ContSrvResult sendWaveImageToMemory(UINT8 const* block, UINT32 length, UINT32 waveId, UINT32 offset) override {
        pieces.push_back({length, waveId, offset});
        if (offset == refuseAtOffset) return ContSrvResult_IoError;
        if (!useAreas) return StationServer::sendWaveImageToMemory(block, length, waveId, offset);
        Bytes& memory = areas[waveId];
        // The sum is made in 64 bits: offset 0xFFFFFFF0 plus 0x20 would wrap to 0x10 in 32 bits
        // and the area would stay too small. An area grows but does not shrink.
        if (memory.size() < UINT64(offset) + length) memory.resize(UINT64(offset) + length);
        std::memcpy(memory.data() + offset, block, length);
        return ContSrvResult_Success;
    }
    _ContSrvResult receiveWaveImageFromMemory(UINT8* block, UINT32 length, UINT32 waveId, UINT32 offset) override {
        if (!useAreas) return StationServer::receiveWaveImageFromMemory(block, length, waveId, offset);
        // An unknown id creates an empty area here, so reading even one byte from it fails below.
        Bytes const& memory = areas[waveId];
        if (UINT64(offset) + length > memory.size()) return ContSrvResult_SeekFailed;
        std::memcpy(block, memory.data() + offset, length);
        return ContSrvResult_Success;
    }

    std::vector<SentEvent> eventsOf(UINT32 event) const {
        std::vector<SentEvent> out;
        for (auto const& e : events)
            if (e.event == event) out.push_back(e);
        return out;
    }

protected:
    _ContSrvResult sendEvent(UINT32 port, UINT32 event, EvtSrv_tollan::MemoryHolder& payload) override {
        SentEvent e{port, event, {}};
        // Takes whole words only: a payload of 10 bytes gives two words and drops the last two
        // bytes. The copy avoids reading a word from an unaligned address.
        for (UINT32 at = 0; at + 4 <= payload.getSize(); at += 4) {
            UINT32 w;
            std::memcpy(&w, payload.getPointer() + at, 4);
            e.words.push_back(w);
        }
        events.push_back(e);
        return ContSrvResult_Success;
    }
    void flushFileSystem() override {}
};

// Folders of a station on disk: its contents, storage and temporary folders.
class StationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("EVTSRV_STOP_THREAD", "1", 1);
        ::setenv("EVTSRV_STOP_FIFO", "1", 1);
        ::setenv("EVTSRV_STOP_SOCKET", "1", 1);
        // The bin folder stays empty until a test writes programs into it.
        std::filesystem::create_directories(dir / "user/contents/current");
        std::filesystem::create_directories(dir / "user/contents/storage");
        std::filesystem::create_directories(dir / "tmp");
        std::filesystem::create_directories(dir / "bin");
        std::filesystem::create_directories(dir / "out");
    }
    // The server goes first because it holds a plain pointer to the manager.
    void TearDown() override {
        server.reset();
        manager.reset();
    }

    // Fills in paths alone; whether a program exists there is up to the test.
    StationServer::Settings settings() {
        StationServer::Settings s;
        s.mountProgram = dir / "bin/mount";
        s.unmountProgram = dir / "bin/umount";
        s.dfProgram = dir / "bin/df";
        s.usbRestartScript = dir / "bin/restart";
        s.browseScript = dir / "bin/browse";
        s.netProgram = dir / "bin/net";
        s.temporaryFolder = dir / "tmp";
        return s;
    }
    // The new station is built before the assignment ends the old one. A test that wants a second
    // one resets server first, so that two do not share the folders.
    TestStation& make(StationServer::Settings s) {
        server = std::make_unique<TestStation>(manager.get(), dir.path(), std::move(s));
        return *server;
    }
    TestStation& make() { return make(settings()); }

    std::string storage() const { return dir / "user/contents/storage/"; }
    std::string out(std::string const& name) const { return dir / ("out/" + name); }

    // Declared first and so destroyed last, after the server and the manager.
    stationtest::TempFolder dir;
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = contenttest::makeManager();
    std::unique_ptr<TestStation> server;
};

// Copying is skipped for an empty vector, whose data pointer may be null. The position is set to
// the start, ready for reading.
inline std::unique_ptr<Data> readData(Bytes const& bytes) {
    auto data = std::make_unique<Data>(OpenMode_Read, static_cast<UINT32>(bytes.size()));
    if (!bytes.empty()) std::memcpy(data->getPointer(), bytes.data(), bytes.size());
    data->rewind();
    return data;
}

// Takes the contents from the first byte, wherever the position stands.
inline Bytes bytesOf(Data const& data) { return Bytes(data.getPointer(), data.getPointer() + data.getSize()); }

} // namespace stationservertest
