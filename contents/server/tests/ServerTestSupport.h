#pragma once
// A content server on a real event-port manager with folders under a temporary
// folder, and the client ports that talk to it.
#include "contents/server/Server.h"

#include "../../interface/tests/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace servertest {

using namespace ContSrv_tollan;
using contenttest::RecordingPort;
using contenttest::TempDir;
using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::MemoryHolder;

// A server that notes when it flushes the file system, and whose load job can be
// scripted.
class ProbeServer : public Server {
public:
    ProbeServer(EvtSrv_tollan::EventPortManager* manager, std::string const& presetRoot,
                std::string const& userRoot)
        : Server(manager, 128, 0, 0, 1, 0, 0, 0, presetRoot.c_str(), userRoot.c_str(), true) {}
    ~ProbeServer() override { stopSaveLoadThread(); }

    std::function<void(LoadProjectParameter&)> onLoad;
    std::function<_ContSrvResult(UINT32, GenericWaveFile&, UINT32, UINT32, UINT32&)> onSaveWave;
    std::vector<std::vector<UINT32>> waveLoads; // the load hook's numbers, per call

    _ContSrvResult saveWaveImage(UINT32 port, GenericWaveFile& file, UINT32 waveform, UINT32 keybank,
                                 UINT32& progress) override {
        return onSaveWave ? onSaveWave(port, file, waveform, keybank, progress)
                          : Server::saveWaveImage(port, file, waveform, keybank, progress);
    }
    _ContSrvResult loadWaveImage(UINT32 port, GenericWaveFile&, UINT32 firstWave, UINT32 secondWave,
                                 UINT32 waveform, UINT32 first, UINT32 second) override {
        waveLoads.push_back({port, firstWave, secondWave, waveform, first, second});
        return 1;
    }

    // What the server did, in order: "flush", or "<event>:<second word>" for a send.
    std::vector<std::string> trace() {
        std::lock_guard lock(traceMutex_);
        return trace_;
    }

    using Server::markCancelled;

protected:
    void flushFileSystem() override {
        std::lock_guard lock(traceMutex_);
        trace_.push_back("flush");
    }
    _ContSrvResult sendEvent(UINT32 port, UINT32 event, MemoryHolder& payload) override {
        {
            std::lock_guard lock(traceMutex_);
            UINT32 value = 0;
            if (payload.getSize() >= 8) std::memcpy(&value, payload.getPointer() + 4, 4);
            trace_.push_back(std::to_string(event) + ":" + std::to_string(value));
        }
        return Server::sendEvent(port, event, payload);
    }
    void load(LoadProjectParameter& job) override {
        if (onLoad)
            onLoad(job);
        else
            Server::load(job);
    }

private:
    std::mutex traceMutex_;
    std::vector<std::string> trace_;
};

// One test's world: a manager, folders, the server and a client port.
class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<ProbeServer>(manager.get(), dir / "preset", dir / "user");
        client = std::make_unique<RecordingPort>(manager.get());
        ASSERT_EQ(client->connect("Port_ContentsService", "Port_Client"), 1u);
        clientIndex = static_cast<UINT32>(server->getClientPortIndex("Port_Client"));
    }
    // The worker may still be inside a delivery to the client: it stops first.
    void TearDown() override {
        if (server) server->stopSaveLoadThread();
        client.reset();
        server.reset();
    }

    // Sends a request as a delivering thread does, holding the manager's lock.
    UINT32 request(UINT32 event, std::vector<UINT32> const& words, MemoryHolder* reply = nullptr) {
        MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
        for (UINT32 w : words)
            Convertor::encode(payload, w);
        std::lock_guard<EvtSrv_tollan::EventPortManager> lock(*manager);
        return client->sendServerPort(event, &payload, reply);
    }
    // The first 32-bit field of the reply to a request.
    UINT32 replyWord(UINT32 event, std::vector<UINT32> const& words = {}) {
        MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
        EXPECT_EQ(request(event, words, &reply), 1u);
        reply.rewind();
        UINT32 v = 0xDEADBEEF;
        if (reply.getRestSize() >= 4) Convertor::decode(reply, v);
        return v;
    }

    TempDir dir;
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = contenttest::makeManager();
    std::unique_ptr<ProbeServer> server;
    std::unique_ptr<RecordingPort> client;
    UINT32 clientIndex = 0;
};

// A container being written that holds its write until released, and that can end
// its job with a chosen value instead of writing.
class GatedContainer : public ProjectFile {
public:
    GatedContainer(Server* server, UINT32 jobId, std::shared_future<void> gate, UINT32 endWith = 0)
        : ProjectFile("gated", OpenMode_Write, server, jobId, result_), server_(server), jobId_(jobId),
          gate_(std::move(gate)), endWith_(endWith) {}
    ~GatedContainer() override {
        gate_.wait();
        if (endWith_)
            server_->sendSaveProgress(progressPort(), jobId_, endWith_, 15, true);
        else
            server_->sendSaveProgress(progressPort(), jobId_, ProgressValue_End, 1, true);
    }
    UINT32 progressPort() const { return progressPortIndex_; }

private:
    _ContSrvResult result_ = 0;
    Server* server_;
    UINT32 jobId_;
    std::shared_future<void> gate_;
    UINT32 endWith_;
};

// A sample file of no particular format.
class PlainWave : public GenericWaveFile {
public:
    explicit PlainWave(std::string const& path, UINT32 jobNumber = 0)
        : GenericWaveFile(path.c_str(), OpenMode_Write, jobNumber) {}
    UINT32 getImageDataSize() const override { return 0; }
    _ContSrvResult seekImageDataTop() override { return 1; }
};

} // namespace servertest
