// The editor's state as the host's document stream holds it: the input is the
// stream. The loader must refuse it, or hand on exactly the stored length of
// bytes that follow the length; whatever it hands on must save back to the
// same framed bytes. Reading in small pieces must come to the same outcome.
#include "FuzzSupport.h"

#include "framework/memapi/tests/TestMemAPI.h"
#include "host/shell/PersistStreamFraming.h"
#include "host/shell/tests/MemoryStream.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include <cstddef>
#include <cstdint>

namespace {

using tollan_fuzz::check;

class PersistFuzzMemory : public tollan_test::TestMemAPI {
public:
    int loads = 0;
    QByteArray loaded;
    QByteArray toSave;
    HRESULT MAPI_loadViaStream(QDataStream& stream) override {
        ++loads;
        loaded = stream.device()->readAll();
        return S_OK;
    }
    HRESULT MAPI_saveViaStream(QDataStream& stream) override {
        stream.writeRawData(toSave.constData(), int(toSave.size()));
        return S_OK;
    }
};

struct PersistFuzzOutcome {
    HRESULT result;
    int loads;
    QByteArray loaded;
};

PersistFuzzOutcome persistFuzzLoad(const QByteArray& input, UINT32 piece) {
    PersistFuzzMemory memory;
    tollan_test::MemoryStream stream(input);
    stream.readPiece = piece;
    const HRESULT result = NS_PersistStream_tollan::loadFramedState(&stream, memory);
    check(memory.loads <= 1, "loaded more than once");
    if (memory.loads == 1)
        check(stream.position == 4 + memory.loaded.size(), "read past the stored state");
    return {result, memory.loads, memory.loaded};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const PersistFuzzOutcome whole = persistFuzzLoad(input, 0xFFFFFFFFu);

    const bool hasHeader = size >= 4;
    const UINT32 stored = hasHeader ? UINT32(data[0]) << 24 | UINT32(data[1]) << 16 | UINT32(data[2]) << 8 | data[3] : 0;
    const bool acceptable =
        hasHeader && stored <= NS_PersistStream_tollan::kMaxStatePayload && stored <= size - 4;
    if (!acceptable) {
        check(whole.loads == 0, "a state the stream cannot back was handed on");
        check(whole.result == E_FAIL, "a refused state did not answer E_FAIL");
        return 0;
    }
    check(whole.loads == 1 && whole.result == S_OK, "a well-framed state was refused");
    check(whole.loaded == input.mid(4, stored), "the handed-on bytes are not the stored ones");

    const PersistFuzzOutcome pieces = persistFuzzLoad(input, 7);
    check(pieces.result == whole.result && pieces.loaded == whole.loaded, "reading in pieces changed the outcome");

    PersistFuzzMemory memory;
    memory.toSave = whole.loaded;
    tollan_test::MemoryStream out;
    check(NS_PersistStream_tollan::saveFramedState(&out, memory) == S_OK, "the loaded state did not save");
    check(out.bytes == input.left(4 + qsizetype(stored)), "the state saved back differently");
    return 0;
}
