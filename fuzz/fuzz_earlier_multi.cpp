// Multi records of the earlier multi-part editors' documents through their loaders.
//
// Input: byte 0 chooses the kind (even: ".J4E", odd: ".J3E") and, by bit 1, how
// the rest is handed over: clear, as the last bytes of a document of the kind's
// size (cut to the record, zero-filled before it); set, as the whole document
// as it stands (a short one must be refused).
// Invariants: a document of the wrong size is refused with no write; a document
// of the right size loads; the fields tile the 1,614-byte record; every write
// goes to a known block with a part in range, switches are 0 or 1, the receive
// channel 0 to 16, the voice numbers 0 to 127, two-byte values 0 to 32,895 and
// plain bytes within a signed byte; the arpeggio index is 0 to 4; the arpeggio
// part is -1 to 15, and without one no arpeggio parameter is written.
#include "FuzzSupport.h"

#include "console/EarlierEditorDocuments.h"
#include "framework/memapi/tests/TestMemAPI.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using tollan_fuzz::check;

// Two-byte values take both bytes unsigned: 255 * 128 + 255 at most.
constexpr int kEarlierFuzzMax14 = 255 * 128 + 255;

struct EarlierFuzzWrite {
    int block, parameter, part, value;
};

class EarlierFuzzMemory : public tollan_test::TestMemAPI {
public:
    std::vector<EarlierFuzzWrite> writes;
    HRESULT MAPI_setIndParam(short block, short parameter, short channel, int value, unsigned int,
                             IMemAPI::EPostAction action) override {
        check(action == IMemAPI::EPostAction_Default, "post action 1");
        writes.push_back({block, parameter, channel, value});
        return S_OK;
    }
};

class EarlierFuzzNames : public IEarlierMultiNameSink {
public:
    int calls = 0;
    void setMultiName(const QByteArray& name10) override {
        check(name10.size() == 10, "name of 10 bytes");
        ++calls;
    }
};

bool earlierFuzzIsSwitch(int block, int parameter) {
    return block == 47 && ((parameter >= 25 && parameter <= 40) || parameter == 55);
}

void earlierFuzzCheckWrites(const std::vector<EarlierFuzzWrite>& writes, int arpPart) {
    for (const EarlierFuzzWrite& w : writes) {
        check(w.part >= 0 && w.part < 16, "part in range");
        switch (w.block) {
        case 1:
        case 36:
        case 37:
        case 42:
            check(w.part == 0, "common blocks at part 0");
            check(w.value >= -128 && w.value <= 127, "byte value");
            break;
        case 45:
            check(w.value >= 0 && w.value <= 127, "voice number in range");
            break;
        case 46:
            check(w.value >= -128 && w.value <= kEarlierFuzzMax14, "part EQ value");
            break;
        case 47:
            if (earlierFuzzIsSwitch(w.block, w.parameter))
                check(w.value == 0 || w.value == 1, "switch 0 or 1");
            else if (w.parameter == 2)
                check(w.value >= 0 && w.value <= 16, "receive channel 0 to 16");
            else if (w.parameter == 14)
                check(w.value >= 0 && w.value <= 255, "detune byte");
            else
                check(w.value >= -128 && w.value <= 127, "byte value");
            break;
        case 51:
            check(arpPart >= 0, "arpeggio common only with an arpeggio part");
            if (w.parameter == 7)
                check(w.part == 0 && w.value >= 0 && w.value <= 4, "arpeggio index 0 to 4");
            else
                check(w.parameter == 1 && w.part == arpPart && w.value == 1, "arpeggio switch of its part");
            break;
        case 53:
        case 54:
            check(arpPart >= 0 && w.part == arpPart, "arpeggio parameters of the arpeggio part");
            check(w.value >= -128 && w.value <= kEarlierFuzzMax14, "arpeggio value");
            break;
        default:
            check(false, "known block");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool keyboard = (data[0] & 1) == 0;
    const bool whole = (data[0] & 2) != 0;
    const std::uint32_t kindSize =
        keyboard ? tollan_earlier::kKeyboardDocumentSize : tollan_earlier::kRackDocumentSize;

    EarlierFuzzMemory memory;
    EarlierFuzzNames names;
    CKeyboardMultiPartLoader keyboardLoader(&memory);
    CRackMultiPartLoader rackLoader(&memory);
    CEarlierMultiPartLoaderBase& loader =
        keyboard ? static_cast<CEarlierMultiPartLoaderBase&>(keyboardLoader) : rackLoader;
    loader.setNameSink(&names);

    std::vector<UINT8> document;
    if (whole) {
        document.assign(data + 1, data + size);
    } else {
        document.assign(kindSize, 0);
        const std::size_t n = std::min<std::size_t>(size - 1, tollan_earlier::kMultiRecordSize);
        std::memcpy(document.data() + kindSize - tollan_earlier::kMultiRecordSize, data + 1, n);
    }
    const bool loaded = loader.load(document);
    if (document.size() != kindSize) {
        check(!loaded, "wrong size refused");
        check(memory.writes.empty() && names.calls == 0, "nothing written on refusal");
        return 0;
    }
    check(loaded, "document of the kind's size loads");
    check(names.calls == 1, "name written once");

    int total = 0;
    QByteArray field;
    for (int i = 0; i < loader.fieldCount(); ++i) {
        check(loader.fieldBytes(i, field), "field readable");
        total += int(field.size());
    }
    check(total == int(tollan_earlier::kMultiRecordSize), "fields tile the record");
    check(!loader.fieldBytes(loader.fieldCount(), field) && !loader.applyField(-1), "index beyond refused");

    const int arpPart = loader.findArpeggioPart();
    check(arpPart >= -1 && arpPart < 16, "arpeggio part in range");
    earlierFuzzCheckWrites(memory.writes, arpPart);
    return 0;
}
