#pragma once
// The send updaters: a changed parameter becomes, in this order, a tone-generator
// record (TG record) handed to the bridge under the block's command word, a
// system-exclusive parameter change built from the block's message spec, and the
// edit flag of the edited voice or multi. Each template fixes the order and the
// gates (ModelUpdaterCma.h); derived classes supply the hooks.
//   UpdaterToSendMeassage         TG record, SysEx, edit flag
//   UpdaterToSendBulkMeassage     the same; during a TG bulk only collects the record
//   Effect...                     the two above for effect blocks (type and
//                                 parameters as TG records of their own form)
//   UpdaterToSendMIDIMeassage     SysEx and edit flag only
//   StringUpdaterToSendMIDIMeassage  a name, one parameter change a character
//   UpdaterToSendTGInterface      TG record and edit flag only
// The TG and SysEx buffers are shared by every updater: each message is built and
// handed to the bridge within one call.
#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/SendMessageBridge.h"
#include "instrument/message/MeassageSpecInterface.h"
#include "instrument/message/ModelUpdaterCma.h"
#include "instrument/message/SysExMessageBuffer.h"
#include "instrument/message/TGInterfaceBuffer.h"
#include "instrument/message/TGInterfaceTable.h"
#include "services/events/UDebug.h"
#include "services/model/ModelPart.h"
#include "tollan_types.h"

#include <cstring>
#include <type_traits>

namespace CMA_tollan {

inline constexpr UINT32 SendUpdaterTgMask_Voice = ActionStatus_Execut_SendTgiBulk;
inline constexpr UINT32 SendUpdaterTgMask_Wave = ActionStatus_Execut_SendTgiBulkWave;
inline constexpr UINT32 SendUpdaterTgMask_MidiOnly = ActionStatus_Execut_SendTgiBulk | ActionStatus_Execut_SendTgiBulkWave;
inline constexpr UINT8 SysExStatus_ParameterChange = 0x10;
inline constexpr unsigned char SysExEnd = 0xF7;

namespace send_updater {

// The parameter change of one index: header with the spec's address, the
// converted value, F7, then the hand-over (every parameter change leaves as a
// common message). The state is read again for each spec call.
template <class T, class V>
void putParameterChange(UpdaterAssistant& assistant, MeassageSpecInterface<T>& spec, SysExMessageBuffer& buffer,
                        SendMessageBridge* bridge, ModelSrv_tollan::ModelPart* part, V value, UINT32 index,
                        UINT8 status) {
    unsigned char const low = spec.addressLow(assistant.currentState(), index);
    unsigned char const mid = spec.addressMid(assistant.currentState(), index);
    unsigned char const high = spec.addressHigh(assistant.currentState(), index);
    buffer.setHeader(status, high, mid, low);
    UINT32 const converted = spec.convertValue(part, assistant.currentState(), index, static_cast<T>(value));
    spec.setValue(assistant.currentState(), index, &buffer, converted);
    buffer.setData(SysExEnd);
    buffer.setMessageLength(buffer.getWrittenLength());
    unsigned char channelPart = 0xFF;
    if (checkSysExPartIndx(buffer, channelPart)) {
        buffer.addMIDIData(SysExRecordKindChannel);
        if (bridge) bridge->sendMIDIChannelMessage(buffer, channelPart);
    } else {
        buffer.addMIDIData(SysExRecordKindCommon);
        if (bridge) bridge->sendMIDICommonMessage(buffer);
    }
}

// Hands the records appended since `from` to the bridge, then takes them out of
// the buffer again. Records collected earlier (a running bulk) stay where they are.
inline void sendTgRecordsFrom(SendMessageBridge* bridge, TGInterfaceBuffer& buffer, UINT32 from, UINT32 command) {
    if (buffer.getSizeIncludeHeader() > from && bridge) bridge->sendTgCommand(command, buffer.convertToPointer(from));
    buffer.setCurrentOffset(from);
}

} // namespace send_updater

// ---------------------------------------------------------------------------
// TG record, system-exclusive change, edit flag (flow of execUpdate):
//   TG gate      -> sendTgInterface
//   SysEx gate   -> sendMidiMessage
//   edit gate    -> execEditFlag
// The TG mask is not consulted: during a bulk the record still goes out at once.
template <class T, UINT32 N> class UpdaterToSendMeassage : public ModelUpdaterCma<T> {
public:
    using Table = TGInterfaceTable<N>;
    using Spec = MeassageSpecInterface<T>;
    using ValueType = T;

    UpdaterToSendMeassage(Spec& spec, Table const* tgTable, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer,
                          SysExMessageBuffer* sysExBuffer, UINT32 tgMask)
        : ModelUpdaterCma<T>(assistant, ActionStatus_Execut_Reflect, tgMask), spec_(spec), tgTable_(tgTable),
          tgBuffer_(tgBuffer), sysExBuffer_(sysExBuffer) {}
    ~UpdaterToSendMeassage() override = default;

    void execUpdate(ModelSrv_tollan::ModelPart* part, T const& value, UINT32 index) override {
        sendImmediately(part, value, index);
    }

    virtual void sendMessageToBulk(ModelSrv_tollan::ModelPart*, T const&, UINT32) {}

    // One record with the table's code for the index; false when there is none.
    virtual bool drawUpTgIParameterCode(ModelSrv_tollan::ModelPart*, T value, UINT32 index) {
        const unsigned char* code = tgCode(index);
        if (!code || !tgBuffer_) return false;
        tgBuffer_->addParameInterface(code, value);
        return true;
    }

    virtual void sendTgInterface(ModelSrv_tollan::ModelPart* part, T value, UINT32 index) {
        if (!tgCode(index) || !tgBuffer_) return;
        // Nobody would read the record (one per changed value while a document loads).
        if (drawsOnlyIntoBuffer() && !(this->bridge_ && this->bridge_->takesTgCommands())) return;
        UINT32 const from = tgBuffer_->getSizeIncludeHeader();
        tgBuffer_->setCurrentOffset(from);
        if (!drawUpTgIParameterCode(part, value, index)) return;
        send_updater::sendTgRecordsFrom(this->bridge_, *tgBuffer_, from, tgTable_->command | tgCommandOption(part));
    }

    virtual void sendMidiMessage(ModelSrv_tollan::ModelPart* part, T value, UINT32 index) {
        buildParameterChange(part, value, index, false);
    }

    virtual UINT32 tgCommandOption(ModelSrv_tollan::ModelPart*) { return 0; }
    // True where drawUpTgIParameterCode and tgCommandOption only read the model
    // and write the record: a record nobody takes may then be left undrawn.
    virtual bool drawsOnlyIntoBuffer() const { return false; }
    virtual void execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {}

    // Called before the parameter change is built, with 0x10 | device (bulk form).
    virtual void sendMidiMessageIntroduction(ModelSrv_tollan::ModelPart*, T, UINT32, UINT8) {}

    Spec& getSpec() const { return spec_; }
    Table const* getTgTable() const { return tgTable_; }
    TGInterfaceBuffer* getTgBuffer() const { return tgBuffer_; }
    SysExMessageBuffer* getSysExBuffer() const { return sysExBuffer_; }

protected:
    const unsigned char* tgCode(UINT32 index) const { return tgTable_ ? tgTable_->code(index) : nullptr; }

    void sendImmediately(ModelSrv_tollan::ModelPart* part, T const& value, UINT32 index) {
        if (this->passesTgGate()) sendTgInterface(part, value, index);
        if (this->passesSysExGate()) sendMidiMessage(part, value, index);
        if (this->passesEditFlagGate()) execEditFlag(part, index);
    }

    void buildParameterChange(ModelSrv_tollan::ModelPart* part, T value, UINT32 index, bool introduce) {
        UpdaterAssistant* assistant = this->assistant_;
        if (!assistant || !sysExBuffer_ || !assistant->checkDeviceId()) return;
        UINT8 const status = static_cast<UINT8>(SysExStatus_ParameterChange | assistant->getDeviceId());
        spec_.init(part, assistant->currentState());
        if (!spec_.isCommandToParameterExists(assistant->currentState(), index)) return;
        if (introduce) sendMidiMessageIntroduction(part, value, index, status);
        send_updater::putParameterChange(*assistant, spec_, *sysExBuffer_, this->bridge_, part, value, index, status);
    }

    Spec& spec_;
    Table const* tgTable_;
    TGInterfaceBuffer* tgBuffer_;
    SysExMessageBuffer* sysExBuffer_;
};

// ---------------------------------------------------------------------------
// As UpdaterToSendMeassage, but while a TG bulk is assembled (any bit of the TG
// mask) the record is only appended to the shared buffer for the running job:
// nothing is sent, no SysEx, no edit flag.
template <class T, UINT32 N> class UpdaterToSendBulkMeassage : public UpdaterToSendMeassage<T, N> {
public:
    using UpdaterToSendMeassage<T, N>::UpdaterToSendMeassage;
    ~UpdaterToSendBulkMeassage() override = default;

    void execUpdate(ModelSrv_tollan::ModelPart* part, T const& value, UINT32 index) override {
        if (this->isBulkAssembly()) {
            if (this->tgFlag && this->tgCode(index)) this->drawUpTgIParameterCode(part, value, index);
            return;
        }
        this->sendImmediately(part, value, index);
    }

    void sendMidiMessage(ModelSrv_tollan::ModelPart* part, T value, UINT32 index) override {
        this->buildParameterChange(part, value, index, true);
    }
};

// ---------------------------------------------------------------------------
// Effect blocks (values 0-3 the type selectors, 4 the effect type, then the
// parameters). The type goes out as a 16-bit record of the type data with bit 15
// set (a preset change); from then on every parameter record carries the
// preset-change bit until the block is re-initialised, which sends the type once
// more and ends the preset change. Indexes 0 to 3 give no record.
template <class Base, bool Bulk> class EffectUpdaterForm : public Base {
public:
    using Base::Base;
    ~EffectUpdaterForm() override = default;

    static constexpr UINT32 Index_EffectType = 4;
    static constexpr UINT16 PresetChangeTypeBit = 0x8000;

    void initialize(ModelSrv_tollan::ModelPart* part) override {
        if (presetChange == 1) {
            void* memory = part ? part->getMemory(Index_EffectType) : nullptr;
            using V = typename Base::ValueType;
            V value = memory ? *static_cast<V const*>(memory) : V{0};
            this->sendTgInterface(part, value, Index_EffectType);
        }
        if (presetChange != 0) presetChange = 0;
    }

    virtual UINT16 tgiFxTypeData(ModelSrv_tollan::ModelPart*) {
        UDebug::dumpError("The inherited class is not correctly mounted. \n");
        return 0;
    }
    virtual unsigned char tgiParamCode1(UINT32 index) { return codeByte(index, 0); }
    virtual unsigned char tgiParamCode2(UINT32 index) { return codeByte(index, 1); }
    virtual unsigned char tgiParamCode3(UINT32 index) { return codeByte(index, 2); }
    virtual unsigned char tgiParamCode4(UINT32 index) { return codeByte(index, 3); }
    virtual bool isPresetChange() { return presetChange == 1; }

    UINT8 presetChange = 0;

protected:
    template <class V>
    bool drawUpEffect(ModelSrv_tollan::ModelPart* part, V value, UINT32 index) {
        TGInterfaceBuffer* buffer = this->tgBuffer_;
        if (!buffer || index < Index_EffectType) return false;
        if (index == Index_EffectType) {
            UINT16 data = tgiFxTypeData(part);
            if (!Bulk || !this->isBulkAssembly()) {
                data = static_cast<UINT16>(data | PresetChangeTypeBit);
                presetChange = 1;
            }
            buffer->addParameInterface(tgiParamCode1(index), tgiParamCode2(index), tgiParamCode3(index),
                                       tgiParamCode4(index), data);
            return true;
        }
        buffer->addEffectParameInterface(tgiParamCode1(index), tgiParamCode2(index), tgiParamCode3(index),
                                         tgiParamCode4(index), static_cast<unsigned short>(value), isPresetChange());
        return true;
    }

private:
    unsigned char codeByte(UINT32 index, int which) const {
        const unsigned char* code = this->tgCode(index);
        return code ? code[which] : 0;
    }
};

template <class T, UINT32 N>
class EffectUpdaterToSendMeassage : public EffectUpdaterForm<UpdaterToSendMeassage<T, N>, false> {
public:
    using EffectUpdaterForm<UpdaterToSendMeassage<T, N>, false>::EffectUpdaterForm;
    bool drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part, T value, UINT32 index) override {
        return this->drawUpEffect(part, value, index);
    }
};

template <class T, UINT32 N>
class EffectUpdaterToSendBulkMeassage : public EffectUpdaterForm<UpdaterToSendBulkMeassage<T, N>, true> {
public:
    using EffectUpdaterForm<UpdaterToSendBulkMeassage<T, N>, true>::EffectUpdaterForm;
    bool drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part, T value, UINT32 index) override {
        return this->drawUpEffect(part, value, index);
    }
};

// ---------------------------------------------------------------------------
// System-exclusive change and edit flag only. During a TG bulk (TG mask 0x03)
// the change goes to sendMessageToBulk instead and nothing is sent.
template <class T> class UpdaterToSendMIDIMeassage : public ModelUpdaterCma<T> {
public:
    using Spec = MeassageSpecInterface<T>;

    UpdaterToSendMIDIMeassage(Spec& spec, UpdaterAssistant* assistant, SysExMessageBuffer* sysExBuffer)
        : ModelUpdaterCma<T>(assistant, ActionStatus_Execut_Reflect, SendUpdaterTgMask_MidiOnly), spec_(spec),
          sysExBuffer_(sysExBuffer) {}
    ~UpdaterToSendMIDIMeassage() override = default;

    void execUpdate(ModelSrv_tollan::ModelPart* part, T const& value, UINT32 index) override {
        if (this->isBulkAssembly()) {
            sendMessageToBulk(part, value, index);
            return;
        }
        if (this->passesSysExGate()) sendMidiMessage(part, value, index);
        if (this->passesEditFlagGate()) execEditFlag(part, index);
    }

    virtual void sendMessageToBulk(ModelSrv_tollan::ModelPart*, T const&, UINT32) {}
    virtual void sendMidiMessageIntroduction(ModelSrv_tollan::ModelPart*, T, UINT32, UINT8) {}
    virtual void sendMidiMessage(ModelSrv_tollan::ModelPart* part, T value, UINT32 index) {
        UpdaterAssistant* assistant = this->assistant_;
        if (!assistant || !sysExBuffer_ || !assistant->checkDeviceId()) return;
        UINT8 const status = static_cast<UINT8>(SysExStatus_ParameterChange | assistant->getDeviceId());
        spec_.init(part, assistant->currentState());
        if (!spec_.isCommandToParameterExists(assistant->currentState(), index)) return;
        sendMidiMessageIntroduction(part, value, index, status);
        send_updater::putParameterChange(*assistant, spec_, *sysExBuffer_, this->bridge_, part, value, index, status);
    }
    virtual void execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {}

    Spec& getSpec() const { return spec_; }
    SysExMessageBuffer* getSysExBuffer() const { return sysExBuffer_; }

protected:
    Spec& spec_;
    SysExMessageBuffer* sysExBuffer_;
};

// ---------------------------------------------------------------------------
// A name: one parameter change per character position of the spec (parameterSum
// positions), in order; positions beyond the text carry 0.
template <class T = unsigned char> class StringUpdaterToSendMIDIMeassage : public ModelUpdaterCma<char*> {
    static_assert(std::is_same_v<T, unsigned char>, "names are sent one byte a character");

public:
    using Spec = MeassageSpecInterface<unsigned char>;

    StringUpdaterToSendMIDIMeassage(Spec& spec, UpdaterAssistant* assistant, SysExMessageBuffer* sysExBuffer)
        : ModelUpdaterCma<char*>(assistant, ActionStatus_Execut_Reflect, SendUpdaterTgMask_MidiOnly), spec_(spec),
          sysExBuffer_(sysExBuffer) {}
    ~StringUpdaterToSendMIDIMeassage() override = default;

    void execCharUpdate(ModelSrv_tollan::ModelPart* part, char const* text, UINT32 index) override {
        if (this->isBulkAssembly()) {
            sendMessageToBulk(part, text, index);
            return;
        }
        if (this->passesSysExGate()) sendMidiMessage(part, text, index);
        if (this->passesEditFlagGate()) execEditFlag(part, index);
    }

    virtual void sendMessageToBulk(ModelSrv_tollan::ModelPart*, char const*, UINT32) {}
    virtual void sendMidiMessageIntroduction(ModelSrv_tollan::ModelPart*, unsigned char, UINT32, UINT8) {}
    virtual void sendMidiMessage(ModelSrv_tollan::ModelPart* part, char const* text, UINT32 index) {
        UpdaterAssistant* assistant = this->assistant_;
        if (!assistant || !sysExBuffer_ || !assistant->checkDeviceId()) return;
        spec_.init(part, assistant->currentState());
        if (!spec_.isCommandToModeExists(assistant->currentState())) return;
        UINT8 const status = static_cast<UINT8>(SysExStatus_ParameterChange | assistant->getDeviceId());
        UINT32 const positions = spec_.parameterSum();
        // The text is read only up to the positions sent, never past its end.
        UINT32 const length = text ? static_cast<UINT32>(strnlen(text, positions)) : 0;
        for (UINT32 i = 0; i < positions; ++i) {
            unsigned char const c = i < length ? static_cast<unsigned char>(text[i]) : 0;
            // A position without an address would go out as 00 00 00.
            if (!spec_.address(assistant->currentState(), i)) continue;
            sendMidiMessageIntroduction(part, c, index, status);
            send_updater::putParameterChange(*assistant, spec_, *sysExBuffer_, this->bridge_, part, c, i, status);
        }
    }
    virtual void execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {}

    Spec& getSpec() const { return spec_; }

protected:
    Spec& spec_;
    SysExMessageBuffer* sysExBuffer_;
};

// ---------------------------------------------------------------------------
// TG record and edit flag only (wave blocks); never a system-exclusive message.
template <class T, UINT32 N, TGInterfaceTable<N> const* TgTable>
class UpdaterToSendTGInterface : public ModelUpdaterCma<T> {
public:
    UpdaterToSendTGInterface(UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer)
        : ModelUpdaterCma<T>(assistant, ActionStatus_Execut_Reflect, SendUpdaterTgMask_Wave), tgBuffer_(tgBuffer) {}
    ~UpdaterToSendTGInterface() override = default;

    void execUpdate(ModelSrv_tollan::ModelPart* part, T const& value, UINT32 index) override {
        const unsigned char* code = TgTable->code(index);
        if (this->isBulkAssembly()) {
            if (this->tgFlag && code) drawUpTgIParameterCode(part, value, index);
            return;
        }
        if (this->passesTgGate() && code && tgBuffer_) {
            UINT32 const from = tgBuffer_->getSizeIncludeHeader();
            tgBuffer_->setCurrentOffset(from);
            if (drawUpTgIParameterCode(part, value, index))
                send_updater::sendTgRecordsFrom(this->bridge_, *tgBuffer_, from,
                                                TgTable->command | tgCommandOption(part));
        }
        if (this->passesEditFlagGate()) execEditFlag(part, index);
    }

    virtual bool drawUpTgIParameterCode(ModelSrv_tollan::ModelPart*, T value, UINT32 index) {
        const unsigned char* code = TgTable->code(index);
        if (!code || !tgBuffer_) return false;
        tgBuffer_->addParameInterface(code, value);
        return true;
    }
    virtual UINT32 tgCommandOption(ModelSrv_tollan::ModelPart*) { return 0; }
    virtual void execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {}

    TGInterfaceBuffer* getTgBuffer() const { return tgBuffer_; }

protected:
    TGInterfaceBuffer* tgBuffer_;
};

} // namespace CMA_tollan
