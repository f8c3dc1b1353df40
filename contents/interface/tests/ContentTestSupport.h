#pragma once
// Helpers of the content interface and server tests: an event-port manager with the
// in-process transport only and no sleeps, a temporary folder, a client port that
// records what it receives, and preset configuration files in the content file layer.
#include "contents/files/Configuration.h"
#include "services/events/Convertor.h"
#include "services/events/DirectPortManager.h"
#include "services/events/EventPort.h"
#include "services/events/EventPortManager.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace contenttest {

using EvtSrv_tollan::EventPortManager;
using EvtSrv_tollan::MemoryHolder;

inline std::unique_ptr<EvtSrv_tollan::PortEntityManager> createDirect(EventPortManager& owner) {
    return std::make_unique<EvtSrv_tollan::DirectPortManager>(&owner);
}

inline std::unique_ptr<EventPortManager> makeManager() {
    static constexpr EventPortManager::TransportRow directOnly[] = {{"EVTSRV_STOP_DIRECT", &createDirect}};
    EventPortManager::Options options;
    options.hostName = [](std::string& name) {
        name = "studio";
        return true;
    };
    options.sleep = [](SINT32) {};
    options.transports = directOnly;
    options.transportsCount = 1;
    return std::make_unique<EventPortManager>(std::move(options));
}

// A folder under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tollan-contents-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        char* made = ::mkdtemp(buffer.data());
        path_ = made ? made : "";
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;
    std::string const& path() const { return path_; }
    std::string operator/(std::string const& name) const { return path_ + "/" + name; }

    void writeFile(std::string const& name, std::size_t bytes) const {
        std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
        std::ofstream out(*this / name, std::ios::binary);
        out << std::string(bytes, 'x');
    }

private:
    std::string path_;
};

struct Received {
    std::string source;
    UINT32 event;
    std::vector<UINT32> words; // the payload as 32-bit slots
    std::vector<UINT8> bytes;
};

// A client port that records every event it receives, from any thread.
class RecordingPort : public EvtSrv_tollan::EventPort {
public:
    explicit RecordingPort(EventPortManager* manager) : EventPort(manager) {}
    ~RecordingPort() override { finish(); }

    EvtSrv_tollan::EventResult receiveMain(char const* source, UINT32 event, MemoryHolder* payload,
                                           MemoryHolder*) override {
        Received r{source ? source : "", event, {}, {}};
        if (payload) {
            r.bytes.assign(payload->getPointer(), payload->getPointer() + payload->getSize());
            for (std::size_t at = 0; at + 4 <= r.bytes.size(); at += 4) {
                UINT32 w;
                std::memcpy(&w, r.bytes.data() + at, 4);
                r.words.push_back(w);
            }
        }
        std::lock_guard lock(mutex_);
        received_.push_back(std::move(r));
        changed_.notify_all();
        return 1;
    }

    std::vector<Received> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // Forgets what arrived so far.
    void clear() {
        std::lock_guard lock(mutex_);
        received_.clear();
    }
    std::vector<Received> ofEvent(UINT32 event) {
        std::vector<Received> out;
        for (auto& r : received())
            if (r.event == event) out.push_back(r);
        return out;
    }
    // Waits until n events of that number arrived; false at the deadline.
    bool waitFor(UINT32 event, std::size_t n, std::chrono::milliseconds deadline = test_deadline::kMustCome) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, deadline, [&] {
            std::size_t count = 0;
            for (auto const& r : received_)
                if (r.event == event) ++count;
            return count >= n;
        });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Received> received_;
};

// Writes a configuration file of n records into the content file layer.
inline void writeConfiguration(std::string const& path, UINT32 n, UINT32 firstNumber = 0) {
    ContSrv_tollan::ContentInfoList list;
    for (UINT32 i = 0; i < n; ++i) {
        ContSrv_tollan::_ContentInfo info;
        info.contentNumber = firstNumber + i;
        info.contentName = "Preset" + std::to_string(i);
        info.fileName = "P" + std::to_string(i) + ".dat";
        info.favoriteFlag = i & 1;
        list.push_back(info);
    }
    ContSrv_tollan::Configuration_tollan file(path.c_str(), ContSrv_tollan::OpenMode_Write, &list);
    file.setContentInfo(nullptr);
}

} // namespace contenttest
