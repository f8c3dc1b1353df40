#pragma once
// Where the model's outgoing messages meet the instrument's IMemAPI object. The
// adapter gives the editor core's classes a fixed set of calls into the object;
// the model's send bridge writes the controller's system-exclusive messages to
// the instrument, but only while the editor is online or a bulk transfer runs.
#include "bulk/BulkDumpBridge.h"
#include "instrument/controller/SendMessageBridge.h"
#include "tollan_types.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class ModelServiceIMemAPI_tollan;
class VornIMemAPI_tollan;

class CBridgeToIMemAPI {
public:
    // Keeps the object only when it is the instrument's (null otherwise).
    explicit CBridgeToIMemAPI(ModelServiceIMemAPI_tollan* memApi);
    virtual ~CBridgeToIMemAPI();

    CBridgeToIMemAPI(const CBridgeToIMemAPI&) = delete;
    CBridgeToIMemAPI& operator=(const CBridgeToIMemAPI&) = delete;

    VornIMemAPI_tollan* memApi() const { return m_memApi; }

    // True when the object's write did not fail.
    bool writeMIDI(const UINT8* bytes, int length) const;
    bool readMIDIFromPort(int port, const UINT8* bytes, int length, bool lacksStart, bool channelMessage) const;
    // "Online" (216, 3, 0) reads 2: connected and in step.
    bool isOnline() const;
    // A bulk dump is being transmitted (the companion's bulk timer runs).
    bool isBulkTransmitting() const;
    bool isVoiceMode() const;
    bool isSavedParam() const;
    // Reported through the Qt companion; nothing without one.
    void emitBulkError(int error) const;
    void emitBulkTypeChange(int type) const;
    // The bank type of the part's voice selection; 0 when it names no bank.
    int getPartVoiceBankType(int part) const;
    // The favourites file's bytes (none without an object).
    void getFavoriteData(std::vector<UINT8>& bytes) const;
    void setFavoriteData(std::vector<UINT8> const& bytes) const;

private:
    VornIMemAPI_tollan* m_memApi;
};

// The bulk-dump library's bridge: writes bulk dumps to the instrument and turns a
// failed write into bulk error 3.
class CEditorSendBulk : public BDA_tollan::BulkDumpBridge {
public:
    // A failed write aborts the transfer.
    static constexpr int kBulkErrorWrite = 3;

    CEditorSendBulk(BDA_tollan::BulkDumpAssistant* assistant, ModelServiceIMemAPI_tollan* memApi);
    ~CEditorSendBulk() override;

    // 1 written, 0 failed (bulk error 3 reported).
    UINT32 sendBulkMessage(UINT8 const* message, UINT32 length, BDA_tollan::DevicePortNum port) override;
    // The same write for the editor's own bulk requests; a failure is reported once
    // even when reporting it leads to another write.
    bool send(const UINT8* message, UINT32 length);

private:
    std::unique_ptr<CBridgeToIMemAPI> m_bridge;
    bool m_reporting = false;
};

class CEditorSendMessage_tollan : public CMA_tollan::SendMessageBridge {
public:
    explicit CEditorSendMessage_tollan(ModelServiceIMemAPI_tollan* memApi);
    ~CEditorSendMessage_tollan() override;

    // Channel messages of the model do not leave the editor.
    void sendMIDIChannelMessage(EvtSrv_tollan::MemoryHolder&, UINT32) override {}
    // Nor do tone-generator commands (sendTgCommand stays the bridge's no-op).
    bool takesTgCommands() const override { return false; }
    // Dropped while offline and no bulk runs; else written as its bytes.
    void sendMIDICommonMessage(EvtSrv_tollan::MemoryHolder& message) override;
    // Online, or a bulk is being transmitted: what sendMIDICommonMessage lets through.
    bool isSendingMessages() override;

    CBridgeToIMemAPI* bridge() const { return m_bridge.get(); }

private:
    std::unique_ptr<CBridgeToIMemAPI> m_bridge;
    // isSendingMessages' answer for the whole-image store asked last: its serial
    // shifted left by one, the answer in the lowest bit (any thread).
    std::atomic<std::uint64_t> m_sendingInStore{0};
};
