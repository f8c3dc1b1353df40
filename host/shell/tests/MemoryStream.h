#pragma once
// A host document stream held in memory, with the faults a real stream can
// show: reads handed out in small pieces, failing reads and writes, writes
// that take fewer bytes than given.
#include "HostInterfaces.h"

#include <QByteArray>

#include <algorithm>

namespace tollan_test {

class MemoryStream : public IStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(QByteArray content) : bytes(std::move(content)) {}

    HRESULT QueryInterface(CFUUIDBytes, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }

    HRESULT Read(void* buffer, UINT32 count, UINT32* countRead) override {
        ++readCalls;
        if (countRead) *countRead = 0;
        if (FAILED(readAnswer)) return readAnswer;
        const qsizetype left = bytes.size() - position;
        const qsizetype take = std::min<qsizetype>({qsizetype(count), left, qsizetype(readPiece)});
        std::copy_n(bytes.constData() + position, take, static_cast<char*>(buffer));
        position += take;
        if (countRead) *countRead = UINT32(take);
        return take < qsizetype(count) ? 1 : S_OK; // 1: fewer bytes than asked
    }

    HRESULT Write(const void* buffer, UINT32 count, UINT32* countWritten) override {
        ++writeCalls;
        if (countWritten) *countWritten = 0;
        if (writeCalls == failingWrite) return writeFailure;
        const UINT32 take = writeCalls == shortWrite && count > 0 ? count - 1 : count;
        bytes.append(static_cast<const char*>(buffer), take);
        if (countWritten) *countWritten = take;
        return S_OK;
    }

    QByteArray bytes;
    qsizetype position = 0;
    // The most bytes one Read hands out.
    UINT32 readPiece = 0xFFFFFFFFu;
    HRESULT readAnswer = S_OK;
    // Write number n (from 1) fails with writeFailure, or takes one byte less.
    int failingWrite = 0;
    HRESULT writeFailure = static_cast<HRESULT>(0x8003001Du);
    int shortWrite = 0;
    int readCalls = 0;
    int writeCalls = 0;
    ULONG references = 1;
};

} // namespace tollan_test
