/*
 * Answers parameter queries with constants and a success status, while pairing, parameter writes
 * and server assignment fail. Calls that carry MIDI data or a response handler are logged in
 * public members, which a test reads afterwards. The write log and the handler list share one
 * mutex, since const operations append to them. Observer registration is left to the standard
 * layer, whose list is merely counted here. A subclass overrides the answers that a test needs to
 * be real.
 */
#pragma once
// A complete parameter memory over the standard layer for tests: the
// operations of the layers above answer fixed values and record what they
// were given.
#include "framework/memapi/StdIMemAPI.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>

#include <vector>

namespace tollan_test {

class TestMemAPI : public StdIMemAPI {
public:
    TestMemAPI() = default;
    ~TestMemAPI() override = default;

    void setCompanion(QObject* companion) { m_companion = companion; }
    SINT32 suspensionCount() const { return m_suspensionCount; }
    int registrySize() const { return m_observers.size(); }

    // What MAPI_writeMIDI answers, and what it and the others were given.
    HRESULT writeAnswer = S_OK;
    // Bytes of successive writes run together: a write of 3 bytes and one of 2 leave 5 bytes here
    // and writeCalls at 2, so the boundaries between writes are lost.
    mutable QByteArray written;
    mutable int writeCalls = 0;
    // Keeps the caller's pointer and not the bytes: it can be compared at any time, but read
    // through only while the caller's buffer lives.
    struct ReadCall {
        const void* data;
        int length;
        bool first;
        bool second;
    };
    std::vector<ReadCall> reads;
    // Handlers stay in call order, with repeats and nulls kept as given.
    mutable std::vector<TResponseHandler*> handlers;

    // Clears the output before refusing, so a caller that ignores the result holds null and not a
    // stale pointer.
    HRESULT QueryInterface(CFUUIDBytes, void** out) override {
        if (out)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    // Reaching zero deletes nothing, so whoever created the object still owns it and may keep it
    // on the stack.
    ULONG Release() override { return --m_references; }
    HRESULT MAPI_pairCopy(short, int, int, bool) override { return E_FAIL; }
    HRESULT MAPI_pairBreak(short, int, int) override { return E_FAIL; }
    int MAPI_getNumElements(SINT32* result) const override { return answer(result, 0); }
    int MAPI_getNumParams(short, SINT32* result) const override { return answer(result, 0); }
    int MAPI_getNumChannels(short, SINT32* result) const override { return answer(result, 0); }
    HRESULT MAPI_getLibData(bool, int, short, short, unsigned char*, int, int*) const override { return S_OK; }
    HRESULT MAPI_setLibData(int, short, short, const unsigned char*, int, bool) override { return S_OK; }
    HRESULT MAPI_getLibInfo(int, short, QObject**, IMemAPI::TLibData*, bool, unsigned char) const override {
        return E_FAIL;
    }
    int MAPI_getIndParamDefault(short, short, short, bool, SINT32* result) const override {
        return answer(result, 0);
    }
    int MAPI_getIndParamMin(short, short, short, SINT32* result) const override { return answer(result, 0); }
    int MAPI_getIndParamMax(short, short, short, SINT32* result) const override { return answer(result, 0); }
    int MAPI_getIndParam(short, short, short, bool, SINT32* result) const override { return answer(result, 0); }
    HRESULT MAPI_setIndParam(short, short, short, int, unsigned int, IMemAPI::EPostAction) override {
        return E_FAIL;
    }
    // The unsigned literal makes answer() work in unsigned int, so the 32 set bits never pass
    // through a signed type.
    unsigned int MAPI_dirtyAllFlags(SINT32* result) const override { return answer(result, 0xFFFFFFFFu); }
    unsigned int MAPI_lcdFlags(SINT32* result) const override { return answer(result, 0); }
    unsigned int MAPI_smFlags(SINT32* result) const override { return answer(result, 1); }
    HRESULT MAPI_parse(IMemAPI::TCompleteAddress&, const QString*) const override { return E_FAIL; }
    HRESULT MAPI_assignServerChannel(TMemProxy_tollan*, int) const override { return E_FAIL; }
    HRESULT MAPI_assignServer(QObject*, int) const override { return E_FAIL; }
    HRESULT MAPI_setIncomingMidiMsgParamChangeHandle(TResponseHandler* handler) const override {
        QMutexLocker locker(&m_recordMutex);
        handlers.push_back(handler);
        return S_OK;
    }
    // Null comes with a failure status here; ValueMemAPI overrides this to hand out a working
    // task.
    MemAPITask* MAPI_memApiTaskObject(SINT32* result) const override {
        if (result)
            *result = E_FAIL;
        return nullptr;
    }
    // The bytes are copied and counted before the answer is returned, so a test that sets a
    // failing writeAnswer still finds what was handed over.
    HRESULT MAPI_writeMIDI(const void* data, int length) const override {
        QMutexLocker locker(&m_recordMutex);
        ++writeCalls;
        written.append(static_cast<const char*>(data), length);
        return writeAnswer;
    }
    HRESULT MAPI_readMIDI(const void* data, int length, bool first, bool second) override {
        reads.push_back(ReadCall{data, length, first, second});
        return 0x1234;
    }
    HRESULT MAPI_getIndParamDirectMemAPI(int&, short, short, short) const override { return E_FAIL; }
    // 1 differs from S_OK but is not negative, so a caller that compares with S_OK and one that
    // looks for a negative code take different paths.
    HRESULT MAPI_getElementDirty(short, unsigned int) override { return 1; }
    HRESULT MAPI_getIndParamDirty(short, short, short, unsigned int, bool) override { return E_FAIL; }
    int MAPI_getIndFloatParam(int, float, int) override { return 0; }
    HRESULT MAPI_getDisplayStringForValue(short, int, QString*, QPixmap*, int, int, short, short) const override {
        return E_FAIL;
    }
    int MAPI_frequency(SINT32* result) const override { return answer(result, 48000); }
    HRESULT MAPI_faderConvertLinearToNonLinear(int&, short, short, int) override { return E_NOTIMPL; }
    HRESULT MAPI_faderConvertNonLinearToLinear(int&, short, short, int) override { return E_NOTIMPL; }
    void* MAPI_xtndInterface(SINT32* result) override {
        if (result)
            *result = E_FAIL;
        return nullptr;
    }
    HRESULT MAPI_translateSymbolicNames(IMemAPI::TSymbolQuery*) const override { return E_NOTIMPL; }
    int MAPI_maxAllChannels(SINT32* result) const override { return answer(result, 0); }
    HRESULT MAPI_postParamChangeMIDImsg(short, short, short, int) const override { return S_OK; }
    int MAPI_identicalElements(short, short, short, SINT32* result) const override { return answer(result, 0); }
    int MAPI_incDecMode() const override { return 7; }

private:
    // The status pointer is optional, and T follows the value passed in, so one helper serves both
    // the signed and the unsigned queries.
    template <typename T>
    static T answer(SINT32* result, T value) {
        if (result)
            *result = S_OK;
        return value;
    }

    // Starts at 1, as if the creator already held a reference: the first AddRef returns 2.
    ULONG m_references = 1;
    // Mutable so that the const operations can lock it while they append.
    mutable QMutex m_recordMutex;
};

} // namespace tollan_test
