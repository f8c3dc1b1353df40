/*
 * Builds the surroundings that the send tests share and turns whatever the bridge receives into
 * records that can be compared. A test creates a SendSide, changes values in its core or works
 * with objects given its assistant, and reads bridge.log in order of arrival. TestCoreModel owns
 * the models on one port manager, which has to exist before them and outlast them. EditLogged puts
 * edit flags into the same log, so their order among the messages can be checked too.
 */
#pragma once
// The send side as a controller wires it: the instrument's models (started as
// local servers, published nowhere), the controller's group, action, device and
// state tools, and a bridge that records every hand-over with its bytes.
#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/CoreModel.h"
#include "instrument/controller/DeviceIdManagementTool.h"
#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/SendMessageBridge.h"
#include "instrument/message/SysExMessageBuffer.h"
#include "instrument/message/TGInterfaceBuffer.h"
#include "instrument/message/UpdaterAssistant.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/events/DirectPortManager.h"
#include "services/events/EventPortManager.h"
#include "services/events/MemoryHolder.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace cma_message_test {

using Bytes = std::vector<UINT8>;

enum class SentKind { Tg, Common, Channel, EditFlag };

// One log entry; the meaning of word and bytes depends on kind, and an edit flag has no bytes.
struct Sent {
    SentKind kind;
    UINT32 word; // TG: command word; messages: the record's kind word; edit flag: the index
    Bytes bytes; // TG: the first record; messages: F0 ... F7
};

class RecordingBridge : public CMA_tollan::SendMessageBridge {
public:
    void sendTgCommand(UINT32 command, const unsigned char* data) override {
        // Eight bytes are copied at once, so data must point to at least eight when it is not
        // null; a null pointer is logged as an empty record. Copying keeps the entry valid after
        // the caller reuses its buffer.
        log.push_back({SentKind::Tg, command, data ? Bytes(data, data + 8) : Bytes{}});
    }
    void sendMIDIChannelMessage(EvtSrv_tollan::MemoryHolder& message, UINT32) override {
        log.push_back({SentKind::Channel, kindOf(message), messageOf(message)});
    }
    void sendMIDICommonMessage(EvtSrv_tollan::MemoryHolder& message) override {
        log.push_back({SentKind::Common, kindOf(message), messageOf(message)});
    }
    // This is no override: EditLogged calls it directly, which is why it needs the RecordingBridge
    // type.
    void editFlag(UINT32 index) { log.push_back({SentKind::EditFlag, index, {}}); }
    bool isSendingMessages() override { return sending; }
    bool takesTgCommands() const override { return takesTg; }

    std::vector<SentKind> kinds() const {
        std::vector<SentKind> k;
        for (auto const& s : log) k.push_back(s.kind);
        return k;
    }
    // Returns the common messages only, in order; channel messages, commands and edit flags stay
    // in the log.
    std::vector<Bytes> messages() const {
        std::vector<Bytes> m;
        for (auto const& s : log)
            if (s.kind == SentKind::Common) m.push_back(s.bytes);
        return m;
    }

    std::vector<Sent> log;
    // False: the sink would drop every system-exclusive change.
    bool sending = true;
    // False: the sink says it drops tone-generator commands (it still logs any it gets).
    bool takesTg = true;

private:
    // memcpy reads the word without requiring the address to be aligned for UINT32.
    static UINT32 wordAt(EvtSrv_tollan::MemoryHolder& m, UINT32 offset) {
        UINT32 w = 0;
        std::memcpy(&w, m.convertToPointer(offset), sizeof w);
        return w;
    }
    static UINT32 kindOf(EvtSrv_tollan::MemoryHolder& m) { return wordAt(m, 32); }
    static Bytes messageOf(EvtSrv_tollan::MemoryHolder& m) {
        // The length at offset 28 includes the four-byte kind word at offset 32. A length of 10
        // therefore means six message bytes starting at offset 36.
        UINT32 const length = wordAt(m, 28);
        // Without this check a length below 4 would wrap around in the unsigned subtraction and
        // give a huge size.
        if (length < 4) return {};
        UINT8 const* p = m.convertToPointer(36);
        return Bytes(p, p + (length - 4));
    }
};

inline std::unique_ptr<EvtSrv_tollan::PortEntityManager> createDirectPorts(EvtSrv_tollan::EventPortManager& owner) {
    return std::make_unique<EvtSrv_tollan::DirectPortManager>(&owner);
}

inline std::unique_ptr<EvtSrv_tollan::EventPortManager> makePortManager() {
    // The options keep a pointer to the rows, so the array is static and stays valid after this
    // function returns. transportsCount has to match its number of rows.
    static constexpr EvtSrv_tollan::EventPortManager::TransportRow rows[] = {
        {"EVTSRV_STOP_DIRECT", &createDirectPorts}};
    EvtSrv_tollan::EventPortManager::Options options;
    options.transports = rows;
    options.transportsCount = 1;
    return std::make_unique<EvtSrv_tollan::EventPortManager>(std::move(options));
}

// Stops a model before it goes.
struct StopModel {
    template <class M> void operator()(M* model) const {
        // stop needs the complete model, so it runs before the delete. Models held by Served get
        // this through their deleter.
        model->stop();
        delete model;
    }
};
template <class M> using Served = std::unique_ptr<M, StopModel>;

// The models of the editor: multi of 16 parts, voices made on demand, system of
// 2 audio-input parts, 8 micro tunings and 4 quick setups.
class TestCoreModel : public CMA_tollan::CoreModel {
public:
    // Members are built in the order they are declared, not in the order of this list; manager_
    // comes first there because the models are constructed with its pointer.
    TestCoreModel()
        : manager_(makePortManager()),
          multi_(new CMA_tollan::MultiParameterModel(manager_.get(), {16, 2, 2})),
          voices_(std::make_unique<CMA_tollan::VoiceParameterModelMap>(manager_.get(),
                                                                       CMA_tollan::VoiceModelSpec{16, 2, 8}, false)),
          system_(new CMA_tollan::SystemParameterModel(manager_.get(), {0, 2, 8, 4})),
          arpeggio_(new CMA_tollan::ArpeggioParameterModel(manager_.get())),
          additional_(new CMA_tollan::AdditionalParameterModel(manager_.get())) {
        // Each model held by Served is started before it is initialized, with initialize acting on
        // a running server.
        multi_->startAsLocalServer("", false);
        multi_->initialize(false);
        system_->startAsLocalServer("", false);
        system_->initialize(false);
        arpeggio_->startAsLocalServer("", false);
        arpeggio_->initialize(false, false, true);
        additional_->startAsLocalServer("", false);
        additional_->initialize(false);
    }
    // Members go in reverse order, so the models are stopped and deleted while manager_ still
    // exists.
    ~TestCoreModel() override = default;

    CMA_tollan::MultiParameterModel* multi() override { return multi_.get(); }
    CMA_tollan::VoiceParameterModelMap* voice() override { return voices_.get(); }
    CMA_tollan::VoiceParameterModel* voice(UINT32 part) override { return voices_->parts(part); }
    // There is no wave model here and no insertion unit tool, so code under test that asks for
    // them gets null.
    CMA_tollan::WaveParameterModel* waveform() override { return nullptr; }
    CMA_tollan::ArpeggioParameterModel* arpeggio() override { return arpeggio_.get(); }
    CMA_tollan::SystemParameterModel* system() override { return system_.get(); }
    CMA_tollan::AdditionalParameterModel* additional() override { return additional_.get(); }
    CMA_tollan::InsertionUnitManagementTool* insUnitTool() override { return nullptr; }

private:
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager_;
    Served<CMA_tollan::MultiParameterModel> multi_;
    std::unique_ptr<CMA_tollan::VoiceParameterModelMap> voices_;
    Served<CMA_tollan::SystemParameterModel> system_;
    Served<CMA_tollan::ArpeggioParameterModel> arpeggio_;
    Served<CMA_tollan::AdditionalParameterModel> additional_;
};

struct SendSide {
    // Inside the parentheses state is the parameter, which hides the member of the same name being
    // initialized.
    explicit SendSide(UINT32 state = StmcSrv_tollan::StateTyp_GeneralMulti) : state(nullptr, nullptr, state) {}

    // Feeds the setting in through the tool's update entry, as a change of the device number with
    // no model part behind it.
    void setDeviceSetting(UINT8 setting) {
        device.update(nullptr, setting, CMA_tollan::DeviceIdManagementTool::Index_DeviceNumber);
    }
    void setMode(UINT32 mode) { state.changeState(mode); }

    TestCoreModel core;
    CMA_tollan::GroupIdManagementTool group;
    CMA_tollan::ActionStateManagementTool action;
    CMA_tollan::DeviceIdManagementTool device{nullptr};
    CMA_tollan::GeneralStateManagementTool state;
    RecordingBridge bridge;
    // The assistant receives the members above by reference or address, so they are declared
    // before it and destroyed after it.
    CMA_tollan::UpdaterAssistant assistant{group, action, &device, &state, &core, &bridge};
    CMA_tollan::SysExMessageBuffer sysEx{CMA_tollan::sysExHeaderFormatBulkDump, 128};
    CMA_tollan::TGInterfaceBuffer tg{12};
};

// A send updater whose edit flag is recorded with the bridge's log.
template <class Base> class EditLogged : public Base {
public:
    using Base::Base;
    // Replaces the edit flag step of Base and logs the index instead. The cast is unchecked, so
    // the updater's assistant must hold a RecordingBridge, as the one in SendSide does.
    void execEditFlag(ModelSrv_tollan::ModelPart*, UINT32 index) override {
        static_cast<RecordingBridge*>(this->getBridge())->editFlag(index);
    }
};

} // namespace cma_message_test
