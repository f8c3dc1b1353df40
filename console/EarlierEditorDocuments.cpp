#include "console/EarlierEditorDocuments.h"

#include "framework/modelservice/ModelServiceIMemAPI.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace tollan_earlier {
namespace {

// Blocks of the memory the records are written to.
enum : int {
    kEarlierSystemBlock = 1,
    kEarlierMultiCommonNameBlock = 36,
    kEarlierMultiCommonBlock = 37,
    kEarlierMasterEqBlock = 42,
    kEarlierPartVoiceBlock = 45,
    kEarlierPartEqBlock = 46,
    kEarlierPartBlock = 47,
    kEarlierArpCommonBlock = 51,
    kEarlierArpPartBlock = 53,
    kEarlierArpAssignBlock = 54,
};

// Generated from what is known of the earlier generation's preset map: the
// rows we know are pinned, every other preset keeps its bank and program.
constexpr std::array<TVoiceNumberRow, kVoiceNumberRowCount> earlierMakeVoiceTable() {
    std::array<TVoiceNumberRow, kVoiceNumberRowCount> rows{};
    int n = 0;
    for (int lsb = 0; lsb < 6; ++lsb)
        for (int program = 1; program <= 128; ++program)
            rows[n++] = {63, UINT8(lsb), UINT8(program), 63, UINT8(lsb), UINT8(program)};
    for (int program = 1; program <= 64; ++program)
        rows[n++] = {63, 32, UINT8(program), 63, 32, UINT8(program)};
    // Known rows.
    rows[0 * 128 + 126] = {63, 0, 127, 63, 0, 83};
    rows[1 * 128 + 0] = {63, 1, 1, 63, 0, 83};
    rows[6 * 128 + 63] = {63, 32, 64, 63, 32, 1};
    return rows;
}
constexpr auto kEarlierVoiceTable = earlierMakeVoiceTable();
static_assert(kEarlierVoiceTable.size() == 6 * 128 + 64);
static_assert(kEarlierVoiceTable[0].newProgram1 == 1 && kEarlierVoiceTable[126].newProgram1 == 83);

int earlierU8(SINT8 v) {
    return static_cast<UINT8>(v);
}
int earlier14(std::span<const SINT8> f, std::size_t at) {
    return earlierU8(f[at]) * 128 + earlierU8(f[at + 1]);
}
int earlierBit(std::span<const SINT8> f, std::size_t at, int bit) {
    return (earlierU8(f[at]) >> bit) & 1;
}

// The multi's name through the model service's string parameter.
void earlierWriteName(IMemAPI* memApi, const QByteArray& name) {
    if (auto* service = dynamic_cast<ModelServiceIMemAPI_tollan*>(memApi))
        service->MAPI_setStringParam(kEarlierMultiCommonNameBlock, 1, 0, QString::fromLatin1(name));
}

constexpr std::array<UINT16, 27> kKeyboardOffsets = {0,   101,  137,  174,  208,  242,  262,  297,  365,
                                                     423, 481,  539,  597,  655,  713,  771,  829,  887,
                                                     945, 1003, 1061, 1119, 1177, 1235, 1293, 1539, 1614};
constexpr std::array<UINT16, 24> kRackOffsets = {0,   101, 137, 174,  194,  229,  287,  345,
                                                 403, 461, 519, 577,  635,  693,  751,  809,
                                                 867, 925, 983, 1041, 1099, 1157, 1536, 1614};
static_assert(kKeyboardOffsets.back() == kMultiRecordSize && kRackOffsets.back() == kMultiRecordSize);

} // namespace

std::span<const TVoiceNumberRow> voiceNumberTable() {
    return kEarlierVoiceTable;
}

bool convertVoiceSelection(int msb, int lsb, int program, TVoiceSelection& out) {
    if (msb < 0 || msb > 127 || lsb < 0 || lsb > 127 || program < 0 || program > 127) return false;
    out = {msb, lsb, program};
    if (msb == 63 && lsb >= 6 && lsb <= 8) {
        out.lsb = lsb + 2; // the old user banks become user banks 8 to 10
        return true;
    }
    if (msb == 63 && lsb == 40) return true; // the user drum bank
    for (const TVoiceNumberRow& row : kEarlierVoiceTable) {
        if (row.oldMsb == msb && row.oldLsb == lsb && row.oldProgram1 == program + 1) {
            out = {row.newMsb, row.newLsb, row.newProgram1 - 1};
            break;
        }
    }
    return true;
}

} // namespace tollan_earlier

// ---- Loaders ------------------------------------------------------------------------------

CEarlierMultiPartLoaderBase::CEarlierMultiPartLoaderBase(IMemAPI* memApi, UINT32 documentSize,
                                                         std::span<const UINT16> offsets, bool masterEqShape2)
    : m_memApi(memApi), m_documentSize(documentSize), m_offsets(offsets), m_masterEqShape2(masterEqShape2) {}

bool CEarlierMultiPartLoaderBase::load(const QByteArray& document) {
    return load(std::span<const UINT8>(reinterpret_cast<const UINT8*>(document.constData()),
                                       static_cast<std::size_t>(document.size())));
}

bool CEarlierMultiPartLoaderBase::load(std::span<const UINT8> document) {
    if (document.size() != m_documentSize) return false;
    if (!setRecord(document.last(tollan_earlier::kMultiRecordSize))) return false;
    for (int index = 0; index < fieldCount(); ++index) {
        if (!applyField(index)) return false;
    }
    return true;
}

bool CEarlierMultiPartLoaderBase::setRecord(std::span<const UINT8> record) {
    if (record.size() != tollan_earlier::kMultiRecordSize) return false;
    m_record.assign(record.size(), 0);
    std::memcpy(m_record.data(), record.data(), record.size());
    return true;
}

std::span<const SINT8> CEarlierMultiPartLoaderBase::field(int index) const {
    if (index < 0 || index >= fieldCount() || m_record.size() != tollan_earlier::kMultiRecordSize) return {};
    const UINT16 begin = m_offsets[index];
    const UINT16 end = m_offsets[index + 1];
    return std::span<const SINT8>(m_record).subspan(begin, end - begin);
}

bool CEarlierMultiPartLoaderBase::fieldBytes(int index, QByteArray& out) const {
    const auto bytes = field(index);
    if (bytes.empty()) return false;
    out = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    return true;
}

void CEarlierMultiPartLoaderBase::setParam(int block, int parameter, int part, int value) {
    if (m_memApi)
        m_memApi->MAPI_setIndParam(static_cast<short>(block), static_cast<short>(parameter),
                                   static_cast<short>(part), value, 0, IMemAPI::EPostAction_Default);
}

bool CEarlierMultiPartLoaderBase::applyField(int index) {
    const auto bytes = field(index);
    if (bytes.empty()) return false;
    int part = -1;
    switch (roleOf(index, part)) {
    case ERole::Skip:
        break;
    case ERole::Common:
        if (bytes.size() >= 101) applyCommon(bytes);
        break;
    case ERole::MasterEq:
        if (bytes.size() >= 20) applyMasterEq(bytes);
        break;
    case ERole::Part:
        if (part >= 0 && part < tollan_earlier::kPartCount && bytes.size() >= tollan_earlier::kPartFieldSize)
            applyPart(part, bytes);
        break;
    case ERole::CommonByte0:
        setParam(tollan_earlier::kEarlierMultiCommonBlock, 22, 0, bytes[0]);
        break;
    }
    return true;
}

int CEarlierMultiPartLoaderBase::findArpeggioPart() const {
    const auto common = field(0);
    if (common.size() < 101 || common[22] == 0) return -1;
    int found = -1;
    for (int p = 0; p < tollan_earlier::kPartCount; ++p) {
        const auto part = field(firstPartField() + p);
        if (part.size() >= tollan_earlier::kPartFieldSize && (tollan_earlier::earlierU8(part[31]) & 0x02))
            found = p;
    }
    return found;
}

void CEarlierMultiPartLoaderBase::applyCommon(std::span<const SINT8> f) {
    using namespace tollan_earlier;
    const QByteArray name(reinterpret_cast<const char*>(f.data()), 10);
    if (m_nameSink)
        m_nameSink->setMultiName(name);
    else
        earlierWriteName(m_memApi, name);

    const int arpPart = findArpeggioPart();
    if (arpPart >= 0) applyArpeggio(arpPart, f);

    setParam(kEarlierMultiCommonBlock, 16, 0, f[65]);
    setParam(kEarlierMultiCommonBlock, 18, 0, f[66]);
    setParam(kEarlierMultiCommonBlock, 21, 0, f[68]);
    setParam(kEarlierMultiCommonBlock, 27, 0, f[69]);
    setParam(kEarlierMultiCommonBlock, 28, 0, f[70]);

    setParam(kEarlierSystemBlock, 17, 0, f[88]);
    setParam(kEarlierSystemBlock, 18, 0, f[89]);
    setParam(kEarlierSystemBlock, 19, 0, f[90]);
    setParam(kEarlierSystemBlock, 20, 0, f[92]);
    setParam(kEarlierSystemBlock, 21, 0, f[91]);
    setParam(kEarlierSystemBlock, 15, 0, f[94]);

    for (int p = 0; p < kPartCount; ++p)
        setParam(kEarlierPartBlock, 55, p, earlierBit(f, 99 - p / 7, p % 7));
}

void CEarlierMultiPartLoaderBase::applyArpeggio(int part, std::span<const SINT8> f) {
    using namespace tollan_earlier;
    setParam(kEarlierArpPartBlock, 1, part, 1);
    // The arpeggio's common switch, addressed with the part's number.
    setParam(kEarlierArpCommonBlock, 1, part, 1);
    setParam(kEarlierArpPartBlock, 2, part, f[17]);
    setParam(kEarlierArpPartBlock, 3, part, f[18]);
    for (int i = 0; i <= 10; ++i)
        setParam(kEarlierArpPartBlock, 5 + i, part, f[23 + i]);
    setParam(kEarlierArpPartBlock, 16, part, earlier14(f, 34));
    setParam(kEarlierArpPartBlock, 17, part, earlier14(f, 36));
    setParam(kEarlierArpPartBlock, 18, part, earlier14(f, 38));

    const int type = earlier14(f, 20);
    int assigned[5];
    for (int i = 0; i < 5; ++i) {
        assigned[i] = earlier14(f, 42 + 2 * i);
        setParam(kEarlierArpAssignBlock, 1 + i, part, assigned[i]);
    }
    const int* match = std::find(std::begin(assigned), std::end(assigned), type);
    if (match != std::end(assigned)) {
        setParam(kEarlierArpCommonBlock, 7, 0, static_cast<int>(match - std::begin(assigned)));
    } else {
        setParam(kEarlierArpAssignBlock, 1, part, type);
        setParam(kEarlierArpCommonBlock, 7, 0, 0);
    }
}

void CEarlierMultiPartLoaderBase::applyMasterEq(std::span<const SINT8> f) {
    using namespace tollan_earlier;
    // (byte, parameter); byte 7 only where the record has the second shape.
    static constexpr int kEqMap[][2] = {{0, 1},   {1, 2},   {2, 3},   {3, 4},   {4, 5},   {5, 6},
                                        {6, 7},   {7, 8},   {8, 9},   {9, 10},  {10, 11}, {12, 12},
                                        {13, 13}, {14, 14}, {16, 15}, {17, 16}, {18, 17}, {19, 18}};
    for (const auto& row : kEqMap) {
        if (row[0] == 7 && !m_masterEqShape2) continue;
        setParam(kEarlierMasterEqBlock, row[1], 0, f[row[0]]);
    }
}

void CEarlierMultiPartLoaderBase::applyPart(int p, std::span<const SINT8> f) {
    using namespace tollan_earlier;
    TVoiceSelection voice;
    if (convertVoiceSelection(f[0], f[1], f[2], voice)) {
        setParam(kEarlierPartVoiceBlock, 1, p, voice.msb);
        setParam(kEarlierPartVoiceBlock, 2, p, voice.lsb);
        setParam(kEarlierPartVoiceBlock, 3, p, voice.program);
    }
    // Channels above 15 (and the bytes that read negative) mean "off".
    const int channel = earlierU8(f[3]);
    setParam(kEarlierPartBlock, 2, p, channel > 15 ? 16 : channel);
    // (byte, parameter) written as they stand.
    static constexpr int kPlain[][2] = {
        {4, 3},   {5, 4},   {6, 5},   {7, 6},   {8, 7},   {9, 8},   {10, 9},  {11, 10}, {12, 11}, {13, 12},
        {14, 13}, {18, 15}, {19, 16}, {21, 17}, {22, 18}, {23, 53}, {24, 54}, {26, 21}, {27, 22}, {28, 23},
        {34, 46}, {35, 44}, {36, 43}, {37, 45}, {38, 47}, {39, 50}, {40, 48}, {42, 49}, {43, 51}, {44, 52}};
    for (const auto& row : kPlain)
        setParam(kEarlierPartBlock, row[1], p, f[row[0]]);
    setParam(kEarlierPartBlock, 14, p, (f[16] * 16 + f[17]) & 0xFF);
    setParam(kEarlierPartBlock, 24, p, 0);
    // (byte, bit, parameter)
    static constexpr int kBits[][3] = {{31, 2, 25}, {31, 3, 26}, {31, 4, 27}, {31, 5, 28},
                                       {31, 6, 29}, {32, 0, 30}, {32, 1, 31}, {32, 3, 32},
                                       {32, 5, 33}, {33, 0, 35}, {33, 1, 36}, {33, 2, 34},
                                       {33, 3, 37}, {33, 4, 39}, {33, 5, 40}, {33, 6, 38}};
    for (const auto& row : kBits)
        setParam(kEarlierPartBlock, row[2], p, earlierBit(f, row[0], row[1]));

    setParam(kEarlierPartEqBlock, 1, p, earlier14(f, 46));
    setParam(kEarlierPartEqBlock, 2, p, f[48]);
    setParam(kEarlierPartEqBlock, 3, p, earlier14(f, 50));
    setParam(kEarlierPartEqBlock, 4, p, f[52]);
    setParam(kEarlierPartEqBlock, 5, p, f[53]);
    setParam(kEarlierPartEqBlock, 6, p, earlier14(f, 54));
    setParam(kEarlierPartEqBlock, 7, p, f[56]);
}

CKeyboardMultiPartLoader::CKeyboardMultiPartLoader(IMemAPI* memApi)
    : CEarlierMultiPartLoaderBase(memApi, tollan_earlier::kKeyboardDocumentSize,
                                  tollan_earlier::kKeyboardOffsets, true) {}

CEarlierMultiPartLoaderBase::ERole CKeyboardMultiPartLoader::roleOf(int index, int& part) const {
    if (index == 0) return ERole::Common;
    if (index == 5) return ERole::MasterEq;
    if (index >= 8 && index <= 23) {
        part = index - 8;
        return ERole::Part;
    }
    if (index == 24) return ERole::CommonByte0;
    return ERole::Skip;
}

CRackMultiPartLoader::CRackMultiPartLoader(IMemAPI* memApi)
    : CEarlierMultiPartLoaderBase(memApi, tollan_earlier::kRackDocumentSize, tollan_earlier::kRackOffsets,
                                  false) {}

CEarlierMultiPartLoaderBase::ERole CRackMultiPartLoader::roleOf(int index, int& part) const {
    if (index == 0) return ERole::Common;
    if (index == 3) return ERole::MasterEq;
    if (index >= 5 && index <= 20) {
        part = index - 5;
        return ERole::Part;
    }
    if (index == 21) return ERole::CommonByte0;
    return ERole::Skip;
}

// ---- Converter ------------------------------------------------------------------------------

namespace {

constexpr char kRackVoiceHeader[] = "B3170 VCE V1.00"; // compared with its zero byte
constexpr char kEarlierImageHeader[] = "B3162 VCE EDITORVer 01.00";

void rackPut32(std::span<UINT8> image, UINT32 at, UINT32 value) {
    image[at] = UINT8(value >> 24);
    image[at + 1] = UINT8(value >> 16);
    image[at + 2] = UINT8(value >> 8);
    image[at + 3] = UINT8(value);
}

void rackPutId(std::span<UINT8> image, UINT32 at, const char* id) {
    std::memcpy(&image[at], id, 4);
}

// A chunk header: id, size, 24 bytes of 0xFF.
void rackChunkHeader(std::span<UINT8> image, UINT32 at, const char* id, UINT32 size) {
    rackPutId(image, at, id);
    rackPut32(image, at + 4, size);
    std::memset(&image[at + 8], 0xFF, 24);
}

// A data record: 8 zero bytes, the offset, 20 bytes of 0xFF.
void rackDataRecord(std::span<UINT8> image, UINT32 at, UINT32 offset) {
    std::memset(&image[at], 0, 8);
    rackPut32(image, at + 8, offset);
    std::memset(&image[at + 12], 0xFF, 20);
}

void rackEntry(std::span<UINT8> image, UINT32 at, const std::array<UINT8, 14>& name, UINT32 number,
               UINT32 size, UINT32 offset) {
    std::memset(&image[at], 0, 16);
    std::memcpy(&image[at], name.data(), 10);
    rackPut32(image, at + 16, number);
    rackPut32(image, at + 20, size);
    rackPut32(image, at + 24, offset);
    rackPut32(image, at + 28, 0);
}

} // namespace

CK9EToK7EConverter& CK9EToK7EConverter::instance() {
    static CK9EToK7EConverter converter;
    return converter;
}

bool CK9EToK7EConverter::hasHeader(std::span<const UINT8> input) {
    return input.size() >= sizeof(kRackVoiceHeader) &&
           std::memcmp(input.data(), kRackVoiceHeader, sizeof(kRackVoiceHeader)) == 0;
}

int CK9EToK7EConverter::convert(const UINT8* input, UINT32 inputSize, UINT8* imageA, UINT32 imageASize,
                                UINT8* imageB) {
    if (!input || !imageA) return 0;
    return convert(std::span<const UINT8>(input, inputSize), std::span<UINT8>(imageA, imageASize),
                   imageB ? std::span<UINT8>(imageB, imageASize) : std::span<UINT8>());
}

int CK9EToK7EConverter::convert(std::span<const UINT8> input, std::span<UINT8> imageA,
                                std::span<UINT8> imageB) {
    if (input.size() != kInputSize || imageA.size() != kImageSize || !hasHeader(input)) return 0;
    if (!imageB.empty() && imageB.size() != kImageSize) return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    fillWorkArea(input);
    setDefaults();
    writeImageA(imageA);
    if (!imageB.empty()) {
        std::memcpy(imageB.data(), imageA.data(), kImageSize);
        writeBankC(imageB);
    }
    return 1;
}

void CK9EToK7EConverter::fillWorkArea(std::span<const UINT8> input) {
    m_work.assign(input.begin(), input.end());
    int n = 0;
    for (UINT32 bankAt : kBankOffsets) {
        for (int v = 0; v < kVoicesPerBank; ++v, ++n) {
            m_names[n].fill(0);
            std::memcpy(m_names[n].data(), &m_work[bankAt + v * kNormalVoiceSize], 10);
        }
    }
    for (int d = 0; d < kDrumCount; ++d, ++n) {
        m_names[n].fill(0);
        std::memcpy(m_names[n].data(), &m_work[kDrumOffset + d * kDrumVoiceSize], 10);
    }
}

void CK9EToK7EConverter::setDefaults() {
    for (UINT32 bankAt : kBankOffsets) {
        for (int v = 0; v < kVoicesPerBank; ++v) {
            UINT8* voice = &m_work[bankAt + v * kNormalVoiceSize];
            voice[52] = 2;
            for (int e = 0; e < kElementCount; ++e) {
                UINT8* element = voice + kNormalElementsAt + e * kElementSize;
                element[1] = 0;
                element[2] = UINT8(e);
                element[5] = 1;
                element[6] = 1;
                element[7] = 0;
                element[19] = 127;
                element[20] = 127;
                element[23] = 0;
            }
        }
    }
    for (int d = 0; d < kDrumCount; ++d) {
        UINT8* drum = &m_work[kDrumOffset + d * kDrumVoiceSize];
        drum[52] = 2;
        for (int k = 0; k < kKeyCount; ++k) {
            UINT8* key = drum + kDrumKeysAt + k * kKeySize;
            if (key[8] == 0 && key[9] == 0) {
                key[8] = 63;
                key[9] = 16;
            }
        }
    }
}

void CK9EToK7EConverter::writeNormalVoice(std::span<UINT8> image, int entry, int bank, int voice,
                                          UINT32 number) const {
    const UINT8* source = &m_work[kBankOffsets[bank] + voice * kNormalVoiceSize];
    rackEntry(image, kNormalEntriesAt + entry * kEntrySize, m_names[bank * kVoicesPerBank + voice], number,
              0x3B4, 0x20 * (entry + 1));
    UINT8* block = &image[kNormalBlocksAt + entry * kNormalBlockSize];
    std::memcpy(block, source, kCommon1Size + kNormalCommon2Size);
    std::memcpy(block + kCommon1Size + kNormalCommon2Size, source + kNormalElementsAt,
                kElementCount * kElementSize);
}

void CK9EToK7EConverter::writeImageA(std::span<UINT8> image) const {
    std::fill(image.begin(), image.end(), UINT8(0));
    std::memset(image.data(), ' ', 32);
    std::memcpy(image.data(), kEarlierImageHeader, sizeof(kEarlierImageHeader) - 1);
    rackPutId(image, 48, "QTLB");
    static constexpr struct {
        char id[5];
        UINT32 offset;
    } kChunks[] = {{"EROT", 0x200},   {"ENVC", 0x240},  {"EDVC", 0x2260}, {"EPVC", 0x2680},
                   {"EWFM", 0x3EA0},  {"DROT", 0x3EC0}, {"DNVC", 0x7B00}, {"DDVC", 0x45B20},
                   {"DPVC", 0x6D940}, {"DWFM", 0x7F960}};
    for (UINT32 i = 0; i < std::size(kChunks); ++i) {
        rackPutId(image, 128 + 8 * i, kChunks[i].id);
        rackPut32(image, 128 + 8 * i + 4, kChunks[i].offset);
    }
    rackChunkHeader(image, 0x240, "ENVC", 0x2020);
    rackChunkHeader(image, 0x2260, "EDVC", 0x420);
    rackChunkHeader(image, 0x3EA0, "EWFM", 0x20);
    rackChunkHeader(image, 0x7B00, "DNVC", 0x3E020);
    rackChunkHeader(image, 0x45B20, "DDVC", 0x27E20);

    for (int n = 0; n < 2 * kVoicesPerBank; ++n) {
        const int bank = n / kVoicesPerBank;
        const int program = n % kVoicesPerBank;
        writeNormalVoice(image, n, bank, program, (bank == 0 ? 0x80000u : 0x90000u) + UINT32(program));
        rackDataRecord(image, kNormalRecordsAt + n * kEntrySize, 0x2020 + 0x3C0 * n);
    }
    for (int d = 0; d < kDrumCount; ++d) {
        rackEntry(image, kDrumEntriesAt + d * kEntrySize, m_names[3 * kVoicesPerBank + d], UINT32(d), 0x13C9,
                  0x20 * (d + 1));
        rackDataRecord(image, kDrumRecordsAt + d * kEntrySize, 0x420 + 0x13D0 * d);
        const UINT8* source = &m_work[kDrumOffset + d * kDrumVoiceSize];
        UINT8* block = &image[kDrumBlocksAt + d * kDrumBlockSize];
        std::memcpy(block, source, kCommon1Size + kDrumCommon2Size);
        std::memcpy(block + kCommon1Size + kDrumCommon2Size, source + kDrumKeysAt, kKeyCount * kKeySize);
    }
}

void CK9EToK7EConverter::writeBankC(std::span<UINT8> image) const {
    for (int v = 0; v < kVoicesPerBank; ++v)
        writeNormalVoice(image, v, 2, v, 0x80000u + UINT32(v));
}
