#pragma once
// The editor's state in the host's document stream when the parameter memory
// does not write the stream itself: a 32-bit big-endian length, then that many
// bytes of a Qt data stream written by MAPI_saveViaStream.
#include "IUnknown.h"
#include "tollan_types.h"

class IMemAPI;
class IStream;
class QDataStream;

namespace NS_PersistStream_tollan {

// The most payload bytes a document may hold; also what GetSizeMax reports.
inline constexpr UINT32 kMaxStatePayload = 0x1000000;
// The length prefix.
inline constexpr UINT32 kStateHeaderSize = 4;

// The data-stream version of the payload, fixed so that a document written by
// one Qt reads back under another.
void setStateStreamVersion(QDataStream& stream);

// Reads the length and the payload from stream and hands the payload to
// memory->MAPI_loadViaStream. A failing read is returned as the stream gave
// it; a length above kMaxStatePayload, or one the stream has not the bytes
// for, is refused with E_FAIL before the memory sees anything.
HRESULT loadFramedState(IStream* stream, IMemAPI& memory);

// Lets memory->MAPI_saveViaStream write the payload (its failure is returned
// unchanged and nothing is written), then writes length and payload. Either
// write failing or writing short fails the save. *stored (optional) tells
// whether the whole state reached the stream.
HRESULT saveFramedState(IStream* stream, IMemAPI& memory, bool* stored = nullptr);

} // namespace NS_PersistStream_tollan
