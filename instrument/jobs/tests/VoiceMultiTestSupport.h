#pragma once
// The job tools over the live core model of the editor (the core model server with
// its cross-parameter rules, voices of 73 elements), a content server and work area
// over a temporary folder, and the helpers that build and read content data.
#include "JobsTestSupport.h"

#include "contents/files/Configuration.h"
#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/interface/tests/ContentTestSupport.h"
#include "contents/server/Server.h"
#include "contents/server/Work.h"
#include "instrument/controller/ChangeUpdaters.h"
#include "instrument/controller/CoreModelServer.h"
#include "instrument/controller/CorrectUpdaters.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/jobs/ContentDataBlocks.h"
#include "instrument/jobs/JobPayload.h"
#include "instrument/jobs/JobResults.h"
#include "services/events/Convertor.h"
#include "services/model/ModelUpdater.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cma_vmd_test {

namespace cs = ContSrv_tollan;
using cma_jobs_test::Bytes;

// The editor's dimensions: 16 parts, voices of 2 insertion blocks and 73 elements
// (the keys of a drum voice), models served locally.
inline CMA_tollan::CoreModelSpec vmdEditorSpec() {
    return CMA_tollan::CoreModelSpec{{16, 2, 2}, {16, 2, 73}, {1, 1, 1}, {0, 2, 8, 3}, 1};
}

inline Bytes vmdWord(UINT32 v) {
    return Bytes{static_cast<UINT8>(v >> 24), static_cast<UINT8>(v >> 16), static_cast<UINT8>(v >> 8),
                 static_cast<UINT8>(v)};
}

inline Bytes vmdImage(ModelSrv_tollan::ModelPart& part) {
    UINT32 size = 0;
    void* image = part.createMemoryImage(size, nullptr, ModelSrv_tollan::ModelPartIndex_All);
    Bytes out(static_cast<UINT8*>(image), static_cast<UINT8*>(image) + size);
    ModelSrv_tollan::ModelPart::destroyMemoryImage(image);
    return out;
}

// A block as content data holds it: the size word, then the image.
inline Bytes vmdBlock(ModelSrv_tollan::ModelPart& part) {
    Bytes image = vmdImage(part);
    Bytes out = vmdWord(static_cast<UINT32>(image.size()));
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

inline void vmdAppend(Bytes& to, Bytes const& more) {
    to.insert(to.end(), more.begin(), more.end());
}

inline Bytes vmdBytes(cs::Data const& data) {
    return Bytes(data.getPointer(), data.getPointer() + data.getSize());
}

// A content buffer as the job tools make them.
inline std::unique_ptr<cs::Data> vmdBuffer() {
    auto data = std::make_unique<cs::Data>(cs::OpenMode_Write, 996);
    data->setEndian(2);
    return data;
}

// Content data read from a file: the bytes, positioned at their start.
inline std::unique_ptr<cs::Data> vmdData(Bytes const& bytes) {
    auto data = std::make_unique<cs::Data>(cs::OpenMode_Read, static_cast<UINT32>(bytes.size()));
    if (!bytes.empty()) std::memcpy(data->getPointer(), bytes.data(), bytes.size());
    data->rewind();
    return data;
}

template <UINT32 N> void vmdSetName(CMA_tollan::VoiceNameLeaf<N>& leaf, char const* text) {
    char image[N] = {};
    std::strncpy(image, text, N - 1);
    leaf.setToServer(image, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), false);
}

template <class T> T vmdRead(CMA_tollan::ModelParams<T>& block, UINT32 index) {
    T v{};
    block.get(v, index, false);
    return v;
}

template <class T> void vmdWrite(CMA_tollan::ModelParams<T>& block, UINT32 index, T value) {
    block.set(value, index, false);
}

// What a recorder saw: a value handed to a block ('u') or an initialise event
// ('i'), with what its probe said at that moment.
struct VmdCall {
    char what;
    std::string block;
    UINT32 index;
    UINT32 value;
    bool probe;
};
using VmdLog = std::vector<VmdCall>;

// Records into a log that several blocks share.
template <class T> class VmdRecorder : public ModelSrv_tollan::ModelUpdater<T> {
public:
    VmdRecorder(VmdLog& log, std::string block, std::function<bool()> probe = {})
        : log_(log), block_(std::move(block)), probe_(std::move(probe)) {}

    using ModelSrv_tollan::ModelUpdater<T>::update;
    void update(ModelSrv_tollan::ModelPart*, T const& value, UINT32 index) override {
        log_.push_back({'u', block_, index, value, probe_ ? probe_() : false});
    }
    void initialize(ModelSrv_tollan::ModelPart*) override {
        log_.push_back({'i', block_, 0, 0, probe_ ? probe_() : false});
    }

private:
    VmdLog& log_;
    std::string block_;
    std::function<bool()> probe_;
};

// Keeps a recorder subscribed to a block for the scope.
template <class T> class VmdWatch {
public:
    VmdWatch(CMA_tollan::ModelParams<T>& block, VmdLog& log, std::string name,
             std::function<bool()> probe = {})
        : block_(block), recorder_(log, std::move(name), std::move(probe)) {
        block_.subscribe(&recorder_, false, ModelSrv_tollan::ModelPartIndex_All);
    }
    ~VmdWatch() { block_.unsubscribe(&recorder_); }
    VmdWatch(VmdWatch const&) = delete;
    VmdWatch& operator=(VmdWatch const&) = delete;

private:
    CMA_tollan::ModelParams<T>& block_;
    VmdRecorder<T> recorder_;
};

// The calls of one block in a log, in order.
inline std::vector<VmdCall> vmdOf(VmdLog const& log, std::string const& block) {
    std::vector<VmdCall> out;
    for (auto const& c : log)
        if (c.block == block) out.push_back(c);
    return out;
}

class VoiceMultiFixture : public ::testing::Test {
protected:
    VoiceMultiFixture()
        : manager(cma_jobs_test::makeManager()),
          generalState(manager.get(), nullptr, StmcSrv_tollan::StateTyp_GeneralVoice), received(16, 0),
          deviceId(nullptr), sendTools(&bridge, &actionState, &received, &deviceId),
          core(std::make_unique<CMA_tollan::CoreModelServer>(manager.get(), vmdEditorSpec())) {
        core->initParameterCorrect(&groupId);
        core->multi()->initialize(false);
        for (UINT32 p = 0; p < 16; ++p)
            core->voice(p)->initialize(0);
        core->arpeggio()->initialize(false, false, false);
        tools = std::make_unique<CMA_tollan::JobTools>(core.get(), &sendTools, &generalState, &actionState,
                                                       &groupId, &received, nullptr, manager.get());
    }

    using Temporary = std::unique_ptr<CMA_tollan::TemporaryCoreModel>;
    // A temporary model of the live dimensions with its multi, arpeggio and the
    // voice of every part initialised (normal voices unless told otherwise).
    Temporary temporary(bool drumAtPart0 = false) {
        Temporary t(tools->createTemporaryModel());
        tools->initTemporaryMultiModel(t.get());
        tools->initTemporaryArpeggioModel(t.get());
        for (UINT32 p = 0; p < 16; ++p)
            tools->initTemporaryVoiceModel(t.get(), p, !(drumAtPart0 && p == 0));
        return t;
    }

    CMA_tollan::MultiParameterModel& multi() { return *core->multi(); }
    CMA_tollan::VoiceParameterModel& voice(UINT32 part) { return *core->voice(part); }
    CMA_tollan::ArpeggioParameterModel& arpeggio() { return *core->arpeggio(); }
    CMA_tollan::AdditionalParameterModel& additional() { return *core->additional(); }

    // A record waiting in the voice tone-generator buffer and the bulk open, so that
    // the next category bulk goes out to the bridge.
    void armTgBulk() {
        actionState.on(CMA_tollan::ActionStatus_Execut_SendTgiBulk);
        sendTools.voiceTgiBuffer()->addParameInterface(UINT8{1}, UINT8{2}, UINT8{3}, UINT8{4}, UINT8{5});
    }
    std::vector<UINT32> tgCommands() const {
        std::vector<UINT32> out;
        for (auto const& t : bridge.tg)
            out.push_back(t.command);
        return out;
    }

    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    cma_jobs_test::RecordingBridge bridge;
    CMA_tollan::ActionStateManagementTool actionState;
    CMA_tollan::GroupIdManagementTool groupId;
    CMA_tollan::GeneralStateManagementTool generalState;
    CMA_tollan::RecevedMidiCtrlManagementTool received;
    CMA_tollan::DeviceIdManagementTool deviceId;
    CMA_tollan::SendMessageTools sendTools;
    std::unique_ptr<CMA_tollan::CoreModelServer> core;
    std::unique_ptr<CMA_tollan::JobTools> tools;
};

// A real content server that answers chosen requests itself (the configuration
// rewrite, which the temporary folder does not need).
class VmdServer : public cs::Server {
public:
    VmdServer(EvtSrv_tollan::EventPortManager* manager, std::string const& presetRoot,
              std::string const& userRoot)
        : Server(manager, 128, 2, 4, 3, 8, 4, 4, presetRoot.c_str(), userRoot.c_str(), true) {}
    ~VmdServer() override { stopSaveLoadThread(); }

    EvtSrv_tollan::EventResult receiveMain(char const* source, UINT32 event,
                                           EvtSrv_tollan::MemoryHolder* payload,
                                           EvtSrv_tollan::MemoryHolder* reply) override {
        std::vector<UINT32> answer;
        {
            std::lock_guard lock(mutex_);
            auto it = scripts_.find(event);
            if (it == scripts_.end()) return Server::receiveMain(source, event, payload, reply);
            answer = it->second;
        }
        if (reply) {
            reply->clear();
            for (UINT32 w : answer)
                EvtSrv_tollan::Convertor::encode(*reply, w);
        }
        return 1;
    }
    void script(UINT32 event, std::vector<UINT32> words) {
        std::lock_guard lock(mutex_);
        scripts_[event] = std::move(words);
    }

private:
    std::mutex mutex_;
    std::map<UINT32, std::vector<UINT32>> scripts_;
};

class VoiceMultiContentFixture : public VoiceMultiFixture {
protected:
    void SetUp() override {
        for (char const* sub : {"template", "voice", "waveform", "arpeggio", "pattern", "song", "backup"})
            std::filesystem::create_directories(userRoot + "/contents/current/" + sub);
        std::filesystem::create_directories(presetRoot + "/contents/voice");
        server = std::make_unique<VmdServer>(manager.get(), presetRoot, userRoot);
        server->script(ContSrv_tollan::EvtTyp_OverwriteConfig, {1});
        for (cs::_ContType t : {cs::ContType_Multi, cs::ContType_Master, cs::ContType_Performance,
                                cs::ContType_Arpeggio, cs::ContType_Pattern, cs::ContType_Song})
            ASSERT_EQ(server->Interface::removeContent(t, cs::ContentNumber_Void), 1u);
        work = std::make_unique<cs::Work>(manager.get(), cs::cmsName);
        ASSERT_NE(work->getModel(), nullptr);
        tools = std::make_unique<CMA_tollan::JobTools>(core.get(), &sendTools, &generalState, &actionState,
                                                       &groupId, &received, work.get(), manager.get());
    }
    void TearDown() override {
        tools.reset();
        work.reset();
        server.reset();
    }

    void add(cs::_ContType type, UINT32 number, std::string name) {
        cs::_ContentInfo info;
        info.contentNumber = number;
        info.contentName = std::move(name);
        cs::_ContSrvResult r = 0;
        server->addContentInformation(type, info, r);
        ASSERT_EQ(r, 1u) << type << " " << number;
    }
    std::string storedName(cs::_ContType type, UINT32 number) {
        cs::_ContentInfo info;
        if (work->getContentInformation(type, number, info) != 1) return "<none>";
        return info.contentName;
    }
    // The bytes of a stored content, or nothing when it cannot be read.
    Bytes storedBytes(cs::_ContType type, UINT32 number) {
        auto file = tools->openContentDataFile(type, number, cs::OpenMode_Read);
        auto data = tools->catchContentData(file.get());
        Bytes out = data ? vmdBytes(*data) : Bytes{};
        if (data) tools->releaseContentData(file.get(), std::move(data));
        tools->closeContentDataFile(std::move(file));
        return out;
    }

    contenttest::TempDir dir;
    std::string presetRoot = dir / "preset";
    std::string userRoot = dir / "user";
    std::unique_ptr<VmdServer> server;
    std::unique_ptr<cs::Work> work;
};

// A job request as the dispatch hands it over: each value in its own slot, in
// order, one, two or four bytes wide; positioned at its start.
struct Field {
    UINT32 width;
    UINT32 value;
};
inline Field u8(UINT32 v) { return {1, v}; }
inline Field u16(UINT32 v) { return {2, v}; }
inline Field u32(UINT32 v) { return {4, v}; }

inline std::unique_ptr<EvtSrv_tollan::MemoryHolder> request(std::initializer_list<Field> fields) {
    auto in = std::make_unique<EvtSrv_tollan::MemoryHolder>(CMA_tollan::JobEventHolderSize);
    for (Field f : fields) {
        if (f.width == 1) CMA_tollan::jobpayload::writeU8(*in, static_cast<UINT8>(f.value));
        if (f.width == 2) CMA_tollan::jobpayload::writeU16(*in, static_cast<UINT16>(f.value));
        if (f.width == 4) CMA_tollan::jobpayload::writeU32(*in, f.value);
    }
    in->rewind();
    return in;
}

} // namespace cma_vmd_test
