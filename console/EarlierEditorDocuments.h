#pragma once
// Documents of the two earlier multi-part editors (".J4E", ".J3E") and the
// voice files of the earlier rack product (".K9E").
//
// A multi-part editor document is a voice library image followed by the
// earlier editor's record of one multi. The voices are imported by the storage
// assistant; the loaders here apply only the multi record (the last 1,614
// bytes) to the multi, arpeggio and system parameters. The converter rewrites
// a rack voice file as two voice library images of the earlier generation.
#include "IMemAPI.h"
#include "tollan_types.h"

#include <QByteArray>

#include <array>
#include <mutex>
#include <span>
#include <vector>

namespace tollan_earlier {

inline constexpr UINT32 kMultiRecordSize = 1614;
inline constexpr UINT32 kKeyboardDocumentSize = 524750; // ".J4E"
inline constexpr UINT32 kRackDocumentSize = 553550;     // ".J3E"
inline constexpr UINT32 kKeyboardImageSize = 522624;    // the voice library image at its head
inline constexpr UINT32 kRackVoiceFileSize = 551424;    // the rack voice file at its head
inline constexpr UINT32 kPartFieldSize = 58;
inline constexpr int kPartCount = 16;

// One row of the voice-number table: old bank MSB, LSB, program + 1, then the
// new ones.
struct TVoiceNumberRow {
    UINT8 oldMsb;
    UINT8 oldLsb;
    UINT8 oldProgram1;
    UINT8 newMsb;
    UINT8 newLsb;
    UINT8 newProgram1;
};
inline constexpr int kVoiceNumberRowCount = 832;
// The table both loaders use (rows in ascending old bank and program order).
std::span<const TVoiceNumberRow> voiceNumberTable();

// The voice a part field selects, after the old banks are mapped to this
// instrument's: false when a number is outside 0..127 (nothing is selected).
struct TVoiceSelection {
    int msb = 0;
    int lsb = 0;
    int program = 0;
};
bool convertVoiceSelection(int msb, int lsb, int program, TVoiceSelection& out);

} // namespace tollan_earlier

// Where the name of the multi goes: the model service's string parameter when
// the memory has one. The default writes through ModelServiceIMemAPI_tollan.
class IEarlierMultiNameSink {
public:
    virtual ~IEarlierMultiNameSink() = default;
    virtual void setMultiName(const QByteArray& name10) = 0;
};

// The common part of the two loaders: a table of field start offsets and the
// field roles differ; the field layouts are the same.
class CEarlierMultiPartLoaderBase {
public:
    virtual ~CEarlierMultiPartLoaderBase() = default;
    CEarlierMultiPartLoaderBase(const CEarlierMultiPartLoaderBase&) = delete;
    CEarlierMultiPartLoaderBase& operator=(const CEarlierMultiPartLoaderBase&) = delete;

    // The whole document: false when its size is not the kind's (nothing is
    // written then); otherwise every field in order, the first false ending.
    bool load(std::span<const UINT8> document);
    bool load(const QByteArray& document);
    // False for an index beyond the table or with no record loaded; skipped
    // fields answer true.
    bool applyField(int index);
    // The bytes of a field of the loaded record; false as applyField.
    bool fieldBytes(int index, QByteArray& out) const;
    // The part (0..15) that takes the arpeggio, or -1.
    int findArpeggioPart() const;

    int fieldCount() const { return static_cast<int>(m_offsets.size()) - 1; }
    UINT32 documentSize() const { return m_documentSize; }
    // Puts a multi record in place without a document (the storage assistant
    // hands over records it cut itself): false unless exactly 1,614 bytes.
    bool setRecord(std::span<const UINT8> record);

    // Replaces where the multi's name is written (null: the default).
    void setNameSink(IEarlierMultiNameSink* sink) { m_nameSink = sink; }

protected:
    enum class ERole { Skip, Common, MasterEq, Part, CommonByte0 };
    CEarlierMultiPartLoaderBase(IMemAPI* memApi, UINT32 documentSize, std::span<const UINT16> offsets,
                                bool masterEqShape2);
    virtual ERole roleOf(int index, int& part) const = 0;
    virtual int firstPartField() const = 0;

private:
    void setParam(int block, int parameter, int part, int value);
    void applyCommon(std::span<const SINT8> field);
    void applyMasterEq(std::span<const SINT8> field);
    void applyPart(int part, std::span<const SINT8> field);
    void applyArpeggio(int part, std::span<const SINT8> common);
    std::span<const SINT8> field(int index) const;

    IMemAPI* m_memApi;
    IEarlierMultiNameSink* m_nameSink = nullptr;
    UINT32 m_documentSize;
    std::span<const UINT16> m_offsets;
    bool m_masterEqShape2;
    std::vector<SINT8> m_record;
};

// Documents of kind 2 (".J4E"): 26 fields.
class CKeyboardMultiPartLoader : public CEarlierMultiPartLoaderBase {
public:
    explicit CKeyboardMultiPartLoader(IMemAPI* memApi);

protected:
    ERole roleOf(int index, int& part) const override;
    int firstPartField() const override { return 8; }
};

// Documents of kind 3 (".J3E"): 23 fields.
class CRackMultiPartLoader : public CEarlierMultiPartLoaderBase {
public:
    explicit CRackMultiPartLoader(IMemAPI* memApi);

protected:
    ERole roleOf(int index, int& part) const override;
    int firstPartField() const override { return 5; }
};

// Rack voice file -> two voice library images of the earlier generation.
class CK9EToK7EConverter {
public:
    // Layout of the input.
    static constexpr UINT32 kInputSize = tollan_earlier::kRackVoiceFileSize;
    static constexpr UINT32 kImageSize = tollan_earlier::kKeyboardImageSize;
    static constexpr UINT32 kHeaderSize = 128;
    static constexpr UINT32 kBankOffsets[3] = {8192, 130048, 251904};
    static constexpr UINT32 kDrumOffset = 373760;
    static constexpr UINT32 kNormalVoiceSize = 952;
    static constexpr UINT32 kDrumVoiceSize = 4138;
    static constexpr int kVoicesPerBank = 128;
    static constexpr int kDrumCount = 32;
    static constexpr UINT32 kCommon1Size = 82;
    static constexpr UINT32 kNormalCommon2Size = 230;
    static constexpr UINT32 kDrumCommon2Size = 183;
    static constexpr UINT32 kElementSize = 159;
    static constexpr int kElementCount = 4;
    static constexpr UINT32 kKeySize = 50;
    static constexpr int kKeyCount = 73;
    static constexpr UINT32 kNormalElementsAt = 316;
    static constexpr UINT32 kDrumKeysAt = 269;
    // Layout of the output.
    static constexpr UINT32 kNormalEntriesAt = 0x260;
    static constexpr UINT32 kDrumEntriesAt = 0x2280;
    static constexpr UINT32 kNormalRecordsAt = 0x7B20;
    static constexpr UINT32 kNormalBlocksAt = 0x9B20;
    static constexpr UINT32 kNormalBlockSize = 960;
    static constexpr UINT32 kDrumRecordsAt = 0x45B40;
    static constexpr UINT32 kDrumBlocksAt = 0x45F40;
    static constexpr UINT32 kDrumBlockSize = 5072;
    static constexpr UINT32 kEntrySize = 32;

    // The one converter; its work area persists between calls.
    static CK9EToK7EConverter& instance();

    // 1 or 0: the input must be 551,424 bytes starting with the header text,
    // image A 522,624 bytes; image B (may be empty: none) must be the same
    // size as image A. On 0 nothing is written.
    int convert(std::span<const UINT8> input, std::span<UINT8> imageA, std::span<UINT8> imageB);
    // The pointer form: image B, when given, is taken to be as large as image A.
    int convert(const UINT8* input, UINT32 inputSize, UINT8* imageA, UINT32 imageASize, UINT8* imageB);

    // True when the bytes start with the rack voice file's header text.
    static bool hasHeader(std::span<const UINT8> input);

private:
    CK9EToK7EConverter() = default;
    void fillWorkArea(std::span<const UINT8> input);
    void setDefaults();
    void writeImageA(std::span<UINT8> image) const;
    void writeBankC(std::span<UINT8> image) const;
    void writeNormalVoice(std::span<UINT8> image, int entry, int bank, int voice, UINT32 number) const;

    std::mutex m_mutex;
    // The input's bytes with its block boundaries (header, banks, drums).
    std::vector<UINT8> m_work;
    // 14-byte name entries: 3 banks of normal voices, then the drums.
    std::array<std::array<UINT8, 14>, 3 * kVoicesPerBank + kDrumCount> m_names{};
};
