#pragma once
// The editor's state in the host's document stream when the parameter memory
// does not write the stream itself: a 32-bit big-endian length, then that many
// bytes of a Qt data stream written by MAPI_saveViaStream.
#include "IUnknown.h"
#include "tollan_types.h"

#include <QByteArray>

class IMemAPI;
class IStream;
class QDataStream;

namespace NS_PersistStream_tollan {

// The most payload bytes a document may hold; also what GetSizeMax reports.
inline constexpr UINT32 kMaxStatePayload = 0x1000000;
// The length prefix.
inline constexpr UINT32 kStateHeaderSize = 4;

// The payload length a header gives (kStateHeaderSize bytes at header).
inline UINT32 statePayloadLength(const char* header)
{
    return UINT32(UINT8(header[0])) << 24 | UINT32(UINT8(header[1])) << 16 | UINT32(UINT8(header[2])) << 8 |
           UINT32(UINT8(header[3]));
}

// The data-stream version of the payload, fixed so that a document written by
// one Qt reads back under another.
void setStateStreamVersion(QDataStream& stream);

// Reads the length and the payload from stream and hands the payload to
// memory->MAPI_loadViaStream. A failing read is returned as the stream gave
// it; a length above kMaxStatePayload, or one the stream has not the bytes
// for, is refused with E_FAIL before the memory sees anything.
HRESULT loadFramedState(IStream* stream, IMemAPI& memory);

// Why a whole stored state (a file's bytes) cannot be read as one, as far as
// its framing tells: its header cut off, or fewer payload bytes than the
// header gives, or a length above kMaxStatePayload. Sound framing is None; the
// payload may still be refused by the memory.
enum class FramingFault { None, Empty, HeaderCut, TooLarge, PayloadCut };
struct FramingCheck {
    FramingFault fault = FramingFault::None;
    UINT32 announced = 0; // the header's length, when there is a header
    qint64 present = 0;   // the payload bytes after the header
};
// Inline: the host program reads session files without linking the shell.
inline FramingCheck checkFraming(const QByteArray& state)
{
    FramingCheck check;
    if (state.isEmpty()) {
        check.fault = FramingFault::Empty;
        return check;
    }
    if (UINT32(state.size()) < kStateHeaderSize) {
        check.fault = FramingFault::HeaderCut;
        return check;
    }
    check.announced = statePayloadLength(state.constData());
    check.present = state.size() - qint64(kStateHeaderSize);
    if (check.announced > kMaxStatePayload)
        check.fault = FramingFault::TooLarge;
    else if (check.present < qint64(check.announced))
        check.fault = FramingFault::PayloadCut;
    return check;
}

// Lets memory->MAPI_saveViaStream write the payload (its failure is returned
// unchanged and nothing is written), then writes length and payload. Either
// write failing or writing short fails the save. *stored (optional) tells
// whether the whole state reached the stream.
HRESULT saveFramedState(IStream* stream, IMemAPI& memory, bool* stored = nullptr);

} // namespace NS_PersistStream_tollan
