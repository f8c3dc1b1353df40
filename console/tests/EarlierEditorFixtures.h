#pragma once
// Generated fixtures, made by this generator of ours from the known layouts of
// the earlier editors' multi records and the earlier rack product's voice
// files; no file of those products is used. Shared by the tests and the fuzz
// seed generator, so plain bytes only.
#include "console/EarlierEditorDocuments.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace earlier_fixture {

using EarlierBytes = std::vector<UINT8>;

// The start offsets of the fields (with the end) of each kind.
inline const std::vector<int>& keyboardOffsets() {
    static const std::vector<int> offsets = {0,   101,  137,  174,  208,  242,  262,  297,  365,
                                             423, 481,  539,  597,  655,  713,  771,  829,  887,
                                             945, 1003, 1061, 1119, 1177, 1235, 1293, 1539, 1614};
    return offsets;
}
inline const std::vector<int>& rackOffsets() {
    static const std::vector<int> offsets = {0,   101, 137, 174, 194, 229, 287, 345,  403,  461,  519,  577,
                                             635, 693, 751, 809, 867, 925, 983, 1041, 1099, 1157, 1536, 1614};
    return offsets;
}

// A multi record of one kind, with set-up helpers by field role.
struct MultiRecord {
    bool keyboard = true;
    EarlierBytes bytes = EarlierBytes(tollan_earlier::kMultiRecordSize, 0);

    explicit MultiRecord(bool keyboardKind) : keyboard(keyboardKind) {
        std::memcpy(bytes.data(), "FixtureMlt", 10);
        for (int p = 0; p < tollan_earlier::kPartCount; ++p) {
            part(p, 0) = 63; // a preset voice, program p
            part(p, 2) = UINT8(p);
            part(p, 3) = UINT8(p); // receive channel
        }
    }
    const std::vector<int>& offsets() const { return keyboard ? keyboardOffsets() : rackOffsets(); }
    int partField(int p) const { return (keyboard ? 8 : 5) + p; }
    int masterEqField() const { return keyboard ? 5 : 3; }
    int byte0Field() const { return keyboard ? 24 : 21; }
    UINT8& at(int field, int byte) { return bytes[offsets()[field] + byte]; }
    UINT8& common(int byte) { return at(0, byte); }
    UINT8& part(int p, int byte) { return at(partField(p), byte); }
    UINT8& masterEq(int byte) { return at(masterEqField(), byte); }
    void set14(UINT8& high, int value) {
        (&high)[0] = UINT8(value / 128);
        (&high)[1] = UINT8(value % 128);
    }
    // The whole document: a filler image and gap, then the record.
    EarlierBytes document() const {
        const UINT32 size =
            keyboard ? tollan_earlier::kKeyboardDocumentSize : tollan_earlier::kRackDocumentSize;
        EarlierBytes doc(size, 0x5A);
        std::memcpy(doc.data() + size - bytes.size(), bytes.data(), bytes.size());
        return doc;
    }
};

// A rack voice file: header, three banks named "A000".."C127" and 32 drums
// "DRUM00".."DRUM31", every other byte a pattern of its offset.
inline EarlierBytes rackVoiceFile() {
    using C = CK9EToK7EConverter;
    EarlierBytes file(C::kInputSize);
    for (UINT32 i = 0; i < file.size(); ++i)
        file[i] = UINT8((i * 7 + 3) & 0x7F);
    std::memset(file.data(), 0, C::kHeaderSize);
    std::memcpy(file.data(), "B3170 VCE V1.00", 16);
    for (int bank = 0; bank < 3; ++bank) {
        for (int v = 0; v < C::kVoicesPerBank; ++v) {
            char name[11];
            std::snprintf(name, sizeof name, "%c%03d      ", 'A' + bank, v);
            std::memcpy(&file[C::kBankOffsets[bank] + v * C::kNormalVoiceSize], name, 10);
        }
    }
    for (int d = 0; d < C::kDrumCount; ++d) {
        char name[11];
        std::snprintf(name, sizeof name, "DRUM%02d    ", d);
        UINT8* drum = &file[C::kDrumOffset + d * C::kDrumVoiceSize];
        std::memcpy(drum, name, 10);
        // Key 0 of every drum empty in bytes 8 and 9, key 1 not.
        drum[C::kDrumKeysAt + 8] = 0;
        drum[C::kDrumKeysAt + 9] = 0;
        drum[C::kDrumKeysAt + C::kKeySize + 8] = 5;
        drum[C::kDrumKeysAt + C::kKeySize + 9] = 0;
    }
    return file;
}

} // namespace earlier_fixture
