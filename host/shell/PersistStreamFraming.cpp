#include "host/shell/PersistStreamFraming.h"

#include "HostInterfaces.h"
#include "IMemAPI.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QtGlobal>

#include <algorithm>

namespace NS_PersistStream_tollan {

namespace {

// Reads exactly count bytes, going on while the stream makes progress (a
// stream may hand out fewer bytes than asked per call). A failing read comes
// back as it is; a stream that ends early gives E_FAIL.
HRESULT persistReadExactly(IStream* stream, char* buffer, UINT32 count)
{
    UINT32 total = 0;
    while (total < count) {
        UINT32 got = 0;
        const HRESULT result = stream->Read(buffer + total, count - total, &got);
        if (FAILED(result))
            return result;
        if (got > count - total) {
            qWarning("persistent stream: the stream claims %u bytes read of %u asked", got, count - total);
            return E_FAIL;
        }
        if (got == 0) {
            qWarning("persistent stream: %u bytes expected, the stream ended after %u", count, total);
            return E_FAIL;
        }
        total += got;
    }
    return S_OK;
}

// One write that must take every byte.
HRESULT persistWriteAll(IStream* stream, const char* buffer, UINT32 count)
{
    UINT32 written = 0;
    const HRESULT result = stream->Write(buffer, count, &written);
    if (FAILED(result))
        return result;
    if (written != count) {
        qWarning("persistent stream: %u of %u bytes written", written, count);
        return E_FAIL;
    }
    return result;
}

} // namespace

void setStateStreamVersion(QDataStream& stream)
{
    stream.setVersion(QDataStream::Qt_6_0);
}

HRESULT loadFramedState(IStream* stream, IMemAPI& memory)
{
    if (stream == nullptr)
        return E_FAIL;
    char header[kStateHeaderSize] = {};
    HRESULT result = persistReadExactly(stream, header, kStateHeaderSize);
    if (result != S_OK)
        return result;
    const UINT32 length = statePayloadLength(header);
    if (length > kMaxStatePayload) {
        qWarning("persistent stream: stored length %u above the limit of %u; not loaded", length, kMaxStatePayload);
        return E_FAIL;
    }
    // Grown as the bytes arrive, so a length the stream cannot back costs no
    // more memory than the bytes that are really there.
    QByteArray payload;
    constexpr UINT32 kPiece = 0x10000;
    while (UINT32(payload.size()) < length) {
        const UINT32 done = UINT32(payload.size());
        const UINT32 piece = std::min(kPiece, length - done);
        payload.resize(qsizetype(done + piece));
        result = persistReadExactly(stream, payload.data() + done, piece);
        if (result != S_OK)
            return result;
    }
    QDataStream in(payload);
    setStateStreamVersion(in);
    return memory.MAPI_loadViaStream(in);
}

HRESULT saveFramedState(IStream* stream, IMemAPI& memory, bool* stored)
{
    if (stored)
        *stored = false;
    if (stream == nullptr)
        return E_FAIL;
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        setStateStreamVersion(out);
        const HRESULT result = memory.MAPI_saveViaStream(out);
        if (result != S_OK)
            return result;
        if (out.status() != QDataStream::Ok) {
            qWarning("persistent stream: the state could not be written into memory");
            return E_FAIL;
        }
    }
    // The reader refuses what lies above the limit: never write it.
    if (payload.size() > qsizetype(kMaxStatePayload)) {
        qWarning("persistent stream: state of %lld bytes above the limit of %u; not saved",
                 static_cast<long long>(payload.size()), kMaxStatePayload);
        return E_FAIL;
    }
    const UINT32 length = UINT32(payload.size());
    const char header[kStateHeaderSize] = {char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
    const HRESULT headerResult = persistWriteAll(stream, header, kStateHeaderSize);
    if (FAILED(headerResult))
        return headerResult;
    const HRESULT payloadResult = persistWriteAll(stream, payload.constData(), length);
    if (stored)
        *stored = SUCCEEDED(payloadResult);
    return payloadResult;
}

} // namespace NS_PersistStream_tollan
