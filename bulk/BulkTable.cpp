/*
 * Maps three-byte bulk addresses to blocks and decides which of them may be used at the moment.
 * Compile-time rows describe runs of addresses; the constructor unrolls them into one holder per
 * group, each with a hash index beside its list. A block only pairs an address, type and index
 * with an executer, which does the actual conversion. Voice and multi data blocks are found only
 * between a matching header and its footer, which currentHeader_ tracks from one lookup to the
 * next. Requests use the same lookup, so they change that state too.
 */
#include "bulk/BulkTable.h"

#include "bulk/BulkExecuterCreator.h"
#include "bulk/BulkExecuterHeader.h"
#include "instrument/controller/CoreModel.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/BankSelect.h"
#include "instrument/model/MultiParameterModel.h"
#include "services/events/UDebug.h"

#include <array>
#include <iterator>
#include <span>

namespace BDA_tollan {

namespace {

using TablePos = BulkExecuterCreator::Position;

// A run of blocks: the mid byte counts over midCount values, the low byte runs
// fastest over loCount values. The index is fixed unless it counts with the mid
// byte. A paired run registers after each block a partner block pairHiStep and
// pairMidStep further on, of the next type and the next executer.
struct BulkTableRange {
    UINT8 hi = 0;
    UINT8 mid = 0;
    // Both counts default to 1, so a row for a single address needs to name no count. A count of 0
    // would register nothing.
    UINT8 midCount = 1;
    UINT8 lo = 0;
    UINT8 loCount = 1;
    UINT32 type = 0;
    UINT8 index = 0;
    // With this set, the index of a block is index plus its distance from the first mid byte: in a
    // run from mid 0x0A, mid 0x0B gets index 1. The low byte has no influence on it.
    bool indexWithMid = false;
    UINT32 executer = 0;
    // The partner keeps the low byte and index of its block. Tuning 3 sits at 00 33 00 and its
    // name at 00 53 00, both with index 3.
    bool paired = false;
    UINT8 pairHiStep = 0;
    UINT8 pairMidStep = 0;
};

// Counts the blocks that tableRegister will add for the rows, partners included: the tuning row
// gives 8 * 1 * 2 = 16. The assertions below compare it with the sums in BulkTable, so a row added
// without its sum stops the build.
constexpr UINT32 tableRangeBlocks(std::span<BulkTableRange const> ranges) {
    UINT32 sum = 0;
    for (BulkTableRange const& r : ranges)
        sum += UINT32(r.midCount) * r.loCount * (r.paired ? 2 : 1);
    return sum;
}

// The rows of the table, one run a line, in registration order.
// clang-format off
constexpr BulkTableRange tableSystemRanges[] = {
    {.hi = 0x00, .mid = 0x00, .type = BulkBlockType_SystemCommon, .executer = TablePos::Pos_SystemCommon},
    {.hi = 0x00, .mid = 0x20, .type = BulkBlockType_SystemCommonMeq, .executer = TablePos::Pos_SystemCommonMeq},
    {.hi = 0x00, .mid = 0x21, .type = BulkBlockType_SystemCommonMef, .executer = TablePos::Pos_SystemCommonMef},
    {.hi = 0x00, .mid = 0x05, .type = BulkBlockType_SystemSeq, .executer = TablePos::Pos_SystemSeq},
    // Tuning t, then its name.
    {.hi = 0x00, .mid = 0x30, .midCount = 8, .type = BulkBlockType_SystemMicroTuning, .indexWithMid = true,
     .executer = TablePos::Pos_SystemMicroTuning, .paired = true, .pairMidStep = 0x20},
    {.hi = 0x00, .mid = 0x60, .midCount = 3, .type = BulkBlockType_SystemUserQuickSetup, .indexWithMid = true,
     .executer = TablePos::Pos_SystemUserQuickSetup},
    // The only audio-input part block is 00 41 00, index 1.
    {.hi = 0x00, .mid = 0x41, .type = BulkBlockType_SystemPartAd, .index = 1, .executer = TablePos::Pos_SystemPartAd},
};
// Four single blocks, 16 for the tunings and their names, three quick setups and one audio-input
// part: 24.
static_assert(tableRangeBlocks(tableSystemRanges) == BulkTable::SystemBlockSum);
// tableRegister finds a partner by adding 1 to the executer and to the type, so these pairs must
// stay neighbours in both enumerations.
static_assert(TablePos::Pos_SystemMicroTuningName == TablePos::Pos_SystemMicroTuning + 1);
static_assert(BulkBlockType_SystemMicroTuningName == BulkBlockType_SystemMicroTuning + 1);

// A request for a normal voice header sends these blocks in the order of the rows, so moving a row
// changes the order of the dump. Element 2 gives 41 02 00 for the oscillator, directly followed by
// 42 02 00 for the filter.
constexpr BulkTableRange tableNVoiceRanges[] = {
    {.hi = 0x40, .mid = 0x00, .type = 46, .executer = TablePos::Pos_NVoiceCommon},
    {.hi = 0x40, .mid = 0x01, .type = 47, .executer = TablePos::Pos_NVoiceCommonRev},
    {.hi = 0x40, .mid = 0x02, .type = 48, .executer = TablePos::Pos_NVoiceCommonCho},
    {.hi = 0x40, .mid = 0x03, .type = 49, .executer = TablePos::Pos_NVoiceCommonInsA},
    {.hi = 0x40, .mid = 0x04, .type = 50, .executer = TablePos::Pos_NVoiceCommonInsB},
    {.hi = 0x40, .mid = 0x06, .type = 51, .executer = TablePos::Pos_NVoiceCommonCtrl},
    {.hi = 0x40, .mid = 0x30, .type = 52, .executer = TablePos::Pos_NVoiceCommonArp},
    {.hi = 0x40, .mid = 0x07, .type = 53, .executer = TablePos::Pos_NVoiceCommonAudition},
    // Oscillator of element n, then its filter.
    {.hi = 0x41, .mid = 0x00, .midCount = 8, .type = BulkBlockType_NVoiceElmOsc, .indexWithMid = true,
     .executer = TablePos::Pos_NVoiceElmOsc, .paired = true, .pairHiStep = 1},
};
// Eight common blocks and 8 * 2 element blocks: 24.
static_assert(tableRangeBlocks(tableNVoiceRanges) == BulkTable::NVoiceBlockSum);
static_assert(TablePos::Pos_NVoiceElmFilter == TablePos::Pos_NVoiceElmOsc + 1);

// The drum controller block sits at mid 08, the normal one at 06.
constexpr BulkTableRange tableDVoiceRanges[] = {
    {.hi = 0x46, .mid = 0x00, .type = 57, .executer = TablePos::Pos_DVoiceCommon},
    {.hi = 0x46, .mid = 0x01, .type = 58, .executer = TablePos::Pos_DVoiceCommonRev},
    {.hi = 0x46, .mid = 0x02, .type = 59, .executer = TablePos::Pos_DVoiceCommonCho},
    {.hi = 0x46, .mid = 0x03, .type = 60, .executer = TablePos::Pos_DVoiceCommonInsA},
    {.hi = 0x46, .mid = 0x04, .type = 61, .executer = TablePos::Pos_DVoiceCommonInsB},
    {.hi = 0x46, .mid = 0x08, .type = 62, .executer = TablePos::Pos_DVoiceCommonCtrl},
    {.hi = 0x46, .mid = 0x30, .type = 63, .executer = TablePos::Pos_DVoiceCommonArp},
    {.hi = 0x46, .mid = 0x07, .type = 64, .executer = TablePos::Pos_DVoiceCommonAudition},
    {.hi = 0x47, .mid = 0x00, .midCount = 73, .type = BulkBlockType_DVoiceKey, .indexWithMid = true,
     .executer = TablePos::Pos_DVoiceKey},
};
// Eight common blocks and 73 keys: 81. The keys run from 47 00 00 to 47 48 00.
static_assert(tableRangeBlocks(tableDVoiceRanges) == BulkTable::DVoiceBlockSum);

// These four high bytes are accepted for a dump only while a multi header is current. The part
// number is the mid byte and becomes the index, 0 to 15.
constexpr BulkTableRange tableMultiRanges[] = {
    {.hi = 0x36, .mid = 0x00, .type = BulkBlockType_MultiCommon, .executer = TablePos::Pos_MultiCommon},
    {.hi = 0x36, .mid = 0x01, .type = 68, .executer = TablePos::Pos_MultiCommonRev},
    {.hi = 0x36, .mid = 0x02, .type = 69, .executer = TablePos::Pos_MultiCommonCho},
    {.hi = 0x36, .mid = 0x10, .type = 70, .executer = TablePos::Pos_MultiCommonMeq},
    {.hi = 0x36, .mid = 0x11, .type = 71, .executer = TablePos::Pos_MultiCommonMef},
    {.hi = 0x36, .mid = 0x30, .type = 72, .executer = TablePos::Pos_MultiCommonArp},
    {.hi = 0x37, .mid = 0x00, .midCount = 16, .type = BulkBlockType_MultiPart, .indexWithMid = true,
     .executer = TablePos::Pos_MultiPart},
    {.hi = 0x38, .mid = 0x00, .midCount = 16, .type = BulkBlockType_MultiPartArp, .indexWithMid = true,
     .executer = TablePos::Pos_MultiPartArp},
    {.hi = 0x39, .mid = 0x41, .type = BulkBlockType_MultiPartAd, .index = 1, .executer = TablePos::Pos_MultiPartAd},
};
// Six common blocks, 16 parts, 16 part arpeggios and one audio-input part: 39.
static_assert(tableRangeBlocks(tableMultiRanges) == BulkTable::MultiBlockSum);

// Here the low byte counts and the index stays 0, so the blocks of a run differ only in the
// address that they hand to their executer. The waves run from 70 20 00 to 70 20 3F.
constexpr BulkTableRange tableEditorNameRanges[] = {
    {.hi = 0x70, .mid = 0x20, .loCount = 64, .type = BulkBlockType_EditorWaveName,
     .executer = TablePos::Pos_EditorWaveName},
    {.hi = 0x70, .mid = 0x10, .loCount = 16, .type = BulkBlockType_EditorArpName,
     .executer = TablePos::Pos_EditorArpName},
};
static_assert(tableRangeBlocks(tableEditorNameRanges) == BulkTable::EditorNameBlockSum);

constexpr BulkTableRange tableScreenCapRanges[] = {
    {.hi = 0x51, .mid = 0x00, .type = BulkBlockType_ScreenCap, .executer = TablePos::Pos_ScreenCap},
};
static_assert(tableRangeBlocks(tableScreenCapRanges) == BulkTable::ScreenCapBlockSum);

// Each favourite block has the object of its bank.
constexpr BulkTableRange tableFavorite(UINT8 mid, UINT32 type, UINT8 bankIndex) {
    // The bank index only selects the executer position; the index of the block itself stays 0.
    return {.hi = 0x71, .mid = mid, .type = type, .executer = BulkExecuterCreator::favoritePosition(bankIndex)};
}

// The bank index does not follow the mid byte: mid 09 belongs to bank 11, while 0A to 0C belong to
// 8 to 10. Both therefore have to be given for each row.
constexpr BulkTableRange tableFavoriteRanges[] = {
    tableFavorite(0x00, 82, 0),  tableFavorite(0x01, 82, 1),  tableFavorite(0x02, 82, 2),
    tableFavorite(0x03, 82, 3),  tableFavorite(0x04, 82, 4),  tableFavorite(0x05, 82, 5),
    tableFavorite(0x06, 82, 6),  tableFavorite(0x07, 82, 7),  tableFavorite(0x09, 84, 11),
    tableFavorite(0x0A, 83, 8),  tableFavorite(0x0B, 83, 9),  tableFavorite(0x0C, 83, 10),
    tableFavorite(0x20, 85, 13), tableFavorite(0x21, 87, 12), tableFavorite(0x28, 86, 14),
};
static_assert(tableRangeBlocks(tableFavoriteRanges) == BulkTable::FavoriteBlockSum);

constexpr UINT32 tableFile = TablePos::Pos_FileDump;
// All rows name the same executer position, so the executer has to tell the kinds apart by the
// type and address set before each call.
constexpr BulkTableRange tableFileDumpRanges[] = {
    {.hi = 0x0C, .mid = 0x00, .midCount = 8, .loCount = 128, .type = 25, .indexWithMid = true, .executer = tableFile},
    {.hi = 0x0C, .mid = 0x09, .loCount = 128, .type = 26, .executer = tableFile},
    {.hi = 0x0C, .mid = 0x0A, .midCount = 3, .loCount = 128, .type = 27, .indexWithMid = true, .executer = tableFile},
    {.hi = 0x0C, .mid = 0x20, .loCount = 64, .type = 28, .executer = tableFile},
    {.hi = 0x0C, .mid = 0x21, .type = 30, .executer = tableFile},
    {.hi = 0x0C, .mid = 0x28, .loCount = 32, .type = 29, .executer = tableFile},
    {.hi = 0x0C, .mid = 0x31, .loCount = 16, .type = 31, .executer = tableFile},
    // Part m of multi ll's mixing voice.
    {.hi = 0x0C, .mid = 0x10, .midCount = 16, .loCount = 128, .type = 32, .indexWithMid = true, .executer = tableFile},
    {.hi = 0x0C, .mid = 0x50, .loCount = 128, .type = 33, .executer = tableFile},
    {.hi = 0x0C, .mid = 0x7F, .type = 34, .executer = tableFile},
    // The store blocks: both index 0.
    {.hi = 0x11, .mid = 0x00, .midCount = 2, .type = 35, .executer = tableFile},
};
// The two largest runs are 8 * 128 = 1024 and 16 * 128 = 2048 blocks; the whole table comes to
// 3828.
static_assert(tableRangeBlocks(tableFileDumpRanges) == BulkTable::FileDumpBlockSum);

// The footer of each header is at 0F with the header's type plus FooterTypeOffset.
constexpr UINT32 tableHead = TablePos::Pos_Header;
// The type found here steers both directions: it decides which data blocks a dump may bring next
// and which holder answers a request. A new header row gets its footer without a row of its own.
constexpr BulkTableRange tableHeaderRanges[] = {
    {.hi = 0x0E, .mid = 0x00, .midCount = 8, .loCount = 128, .type = BulkHeaderType_Voice00To07,
     .indexWithMid = true, .executer = tableHead},
    {.hi = 0x0E, .mid = 0x09, .loCount = 128, .type = BulkHeaderType_Voice09, .executer = tableHead},
    {.hi = 0x0E, .mid = 0x0A, .midCount = 3, .loCount = 128, .type = BulkHeaderType_Voice0ATo0C,
     .indexWithMid = true, .executer = tableHead},
    {.hi = 0x0E, .mid = 0x0F, .type = BulkHeaderType_VoiceEdit, .executer = tableHead},
    {.hi = 0x0E, .mid = 0x20, .loCount = 64, .type = BulkHeaderType_Drum20, .executer = tableHead},
    {.hi = 0x0E, .mid = 0x21, .type = BulkHeaderType_Drum21, .executer = tableHead},
    {.hi = 0x0E, .mid = 0x28, .loCount = 32, .type = BulkHeaderType_Drum28, .executer = tableHead},
    {.hi = 0x0E, .mid = 0x2F, .type = BulkHeaderType_DrumEdit, .executer = tableHead},
    {.hi = 0x0E, .mid = 0x30, .loCount = 16, .type = BulkHeaderType_MultiPartVoice, .executer = tableHead},
    {.hi = 0x0E, .mid = 0x31, .loCount = 16, .type = BulkHeaderType_MultiPartNormal, .executer = tableHead},
    {.hi = 0x0E, .mid = 0x5F, .type = BulkHeaderType_Multi, .executer = tableHead},
};
// clang-format on
static_assert(tableRangeBlocks(tableHeaderRanges) == BulkTable::HeaderBlockSum);
static_assert(BulkTable::FooterBlockSum == BulkTable::HeaderBlockSum);

// Works on a copy of the row, so mid, low, counts and index stay as they are and each header has a
// footer at the same mid and low bytes. The multi header at 0E 5F 00, for example, is closed by 0F
// 5F 00.
constexpr BulkTableRange tableFooterOf(BulkTableRange header) {
    header.hi = BulkFooterAddressHigh;
    header.type += FooterTypeOffset;
    header.executer = TablePos::Pos_Footer;
    return header;
}

// Bank kind of each row of the voice bank table: the normal banks, the three drum
// banks, the mixing voices.
constexpr std::array<MixPartBankType, CMA_tollan::voiceBankSelTableSum> tableBankKinds = [] {
    // The limits are row numbers of voiceBankSelTable: row 11 is still a normal bank, 12 to 14 are
    // drum banks, and 15 onwards are mixing voices. Inserting or moving a bank there means
    // changing them here.
    std::array<MixPartBankType, CMA_tollan::voiceBankSelTableSum> kinds{};
    for (UINT32 row = 0; row < kinds.size(); ++row)
        kinds[row] = row <= 11   ? MixPartBankType_NormalVoice
                     : row <= 14 ? MixPartBankType_DrumVoice
                                 : MixPartBankType_MixingVoice;
    return kinds;
}();

// Both ends are included, so no type other than a header may be numbered between them.
constexpr bool tableIsHeaderType(UINT32 type) {
    return type >= BulkBlockType_HeaderFirst && type <= BulkBlockType_HeaderLast;
}

// Blocks that answer a request on their own.
constexpr bool tableIsSingleRequestType(UINT32 type) {
    // Voice and multi data blocks and the footers are left out: data goes out only as part of its
    // header's answer.
    return (type >= BulkBlockType_FileDumpFirst && type <= BulkBlockType_FileDumpLast) ||
           (type >= BulkBlockType_SystemCommon && type <= BulkBlockType_SystemPartAd) ||
           type == BulkBlockType_EditorWaveName || type == BulkBlockType_EditorArpName ||
           type == BulkBlockType_ScreenCap ||
           (type >= BulkBlockType_FavoriteFirst && type <= BulkBlockType_FavoriteLast);
}

} // namespace

// ---- BulkBlock ---------------------------------------------------------------------------------

BulkBlock::BulkBlock(Address address, BulkExecuter* executer, BulkBlockType type, UINT8 index)
    : Address(address), executer_(executer), type_(type), index_(index) {}

BulkBlock::~BulkBlock() = default;

// Hands data to the executer without checking size here; the result is the executer's own.
BDAErr BulkBlock::setBulkDumpMessage(UINT8* data, UINT32 size) {
    if (!executer_) {
        UDEBUG_LOCATION();
        UDebug::dumpError("BulkExecuter is NULL !!!\n");
        return BDAErrChecker::ERROR_ALL;
    }
    // Blocks of one run are registered with the same executer position, so the executer may still
    // carry the address of another block. It has to be pointed at this one before each use.
    executer_->set(Address(getHiAddress(), getMidAddress(), getLoAddress()), type_, index_);
    return executer_->setBulkDumpMessage(data, size);
}

BDAErr BulkBlock::getBulkDumpMessage(BulkMessages& messages) {
    if (!executer_) {
        UDEBUG_LOCATION();
        UDebug::dumpError("BulkExecuter is NULL !!!\n");
        return BDAErrChecker::ERROR_ALL;
    }
    // Needed here as well: while a request is answered, one block after another uses the
    // executers, and messages built without this step could carry the previous block's address.
    executer_->set(Address(getHiAddress(), getMidAddress(), getLoAddress()), type_, index_);
    return executer_->getBulkDumpMessage(messages);
}

// Gives 0 without an executer, otherwise the executer's data size cut to eight bits.
UINT8 BulkBlock::getBulkBlockSize() const {
    return executer_ ? static_cast<UINT8>(executer_->getDataSize()) : UINT8{0};
}

// ---- HeaderAddress -----------------------------------------------------------------------------

HeaderAddress::~HeaderAddress() = default;

// Remembers the header that now governs the data blocks. The bank kind matters only for the voice
// of a multi part; for the other headers findHeader passes None.
void HeaderAddress::set(BulkBlockType type, UINT8 hi, UINT8 mid, UINT8 lo, MixPartBankType bankType) {
    setAddress(hi, mid, lo);
    type_ = type;
    bankType_ = bankType;
}

void HeaderAddress::init() {
    set(BulkBlockType_Void, 0, 0, 0, MixPartBankType_None);
}

// The high bytes of header and footer differ, so that of the footer is tested on its own and only
// mid and low are compared with the stored header.
bool HeaderAddress::isCorrectFooter(Address const& footer) const {
    return footer.getHiAddress() == BulkFooterAddressHigh &&
           isSameAddressMidLo(footer.getMidAddress(), footer.getLoAddress());
}

// A range test over the header types, so those of the normal voices must stay together in the
// enumeration, from Voice00To07 to VoiceEdit.
bool HeaderAddress::isNVoiceHeader() const {
    UINT32 const type = type_;
    return type >= BulkHeaderType_Voice00To07 && type <= BulkHeaderType_VoiceEdit;
}

bool HeaderAddress::isDVoiceHeader() const {
    UINT32 const type = type_;
    return type >= BulkHeaderType_Drum20 && type <= BulkHeaderType_DrumEdit;
}

bool HeaderAddress::isMultiHeader() const {
    return static_cast<UINT32>(type_) == BulkHeaderType_Multi;
}

// This header does not tell whether normal or drum data follows, so the lookup also needs the bank
// kind stored with it.
bool HeaderAddress::isVoiceEditForMixPartHeader() const {
    return static_cast<UINT32>(type_) == BulkHeaderType_MultiPartVoice;
}

// Unlike the header above, this one needs no bank kind: it admits normal voice blocks only.
bool HeaderAddress::isMixVoiceHeader() const {
    return static_cast<UINT32>(type_) == BulkHeaderType_MultiPartNormal;
}

// ---- BulkTable ---------------------------------------------------------------------------------

BulkTable::BulkTable(BulkExecuterCreator* creator, MessageModelInterfaceWrapper* messageModel,
                     CMA_tollan::JobTools* tools)
    : tools_(tools), creator_(creator), messageModel_(messageModel) {
    // The fills run in the body because addBlock reads creator_, which has to be set by then. They
    // use separate holders and do not depend on each other's order.
    currentHeader_.init();
    initBulkBlockHolders();
    initBulkControlHolders();
    initFileDumpHolders();
    initFavoriteHolders();
}

BulkTable::~BulkTable() = default;

namespace {

// Packs the address into 24 bits, high byte on top: 0E 5F 00 becomes 0x0E5F00. Different addresses
// always give different keys.
UINT32 tableAddressKey(Address const& address) {
    return UINT32(address.getHiAddress()) << 16 | UINT32(address.getMidAddress()) << 8 | address.getLoAddress();
}

} // namespace

// The holder and the index keep pointers to the new element, so blocks_ must be a container that
// does not move its elements when it grows. Without a creator the block is still registered, but
// with a null executer, and its dump calls then return ERROR_ALL.
BulkBlock* BulkTable::addBlock(HolderId id, Address address, UINT32 executer, UINT32 type, UINT8 index) {
    BulkExecuter* object = creator_ ? creator_->getExecuter(executer) : nullptr;
    BulkBlock& block = blocks_.emplace_back(address, object, static_cast<BulkBlockType>(type), index);
    holders_[id].push_back(&block);
    // An address registered twice keeps its first block, as a walk of the holder finds.
    firstOfAddress_[id].try_emplace(tableAddressKey(address), &block);
    return &block;
}

// List and index must be emptied together; otherwise try_emplace would keep the blocks of an
// earlier fill and lookups would return those. The elements of blocks_ are left alone.
void BulkTable::clearHolder(HolderId id) {
    holders_[id].clear();
    firstOfAddress_[id].clear();
}

namespace {

// Unrolls the rows with the mid byte outside and the low byte inside, calling add once for every
// address. The order of the calls becomes the order in the holder.
template <class Add> void tableRegister(std::span<BulkTableRange const> ranges, Add&& add) {
    for (BulkTableRange const& r : ranges) {
        for (UINT32 m = 0; m < r.midCount; ++m) {
            UINT8 const mid = static_cast<UINT8>(r.mid + m);
            UINT8 const index = static_cast<UINT8>(r.indexWithMid ? r.index + m : r.index);
            for (UINT32 l = 0; l < r.loCount; ++l) {
                UINT8 const lo = static_cast<UINT8>(r.lo + l);
                add(Address(r.hi, mid, lo), r.executer, r.type, index);
                // The partner follows its block at once, before the next low or mid byte, so the
                // element run gives 41 00 00, 42 00 00, 41 01 00, 42 01 00 and so on.
                if (r.paired)
                    add(Address(static_cast<UINT8>(r.hi + r.pairHiStep),
                                static_cast<UINT8>(mid + r.pairMidStep), lo),
                        r.executer + 1, r.type + 1, index);
            }
        }
    }
}

} // namespace

void BulkTable::initBulkBlockHolders() {
    struct Fill {
        HolderId id;
        std::span<BulkTableRange const> ranges;
    };
    Fill const fills[] = {
        {Holder_System, tableSystemRanges},         {Holder_NVoice, tableNVoiceRanges},
        {Holder_DVoice, tableDVoiceRanges},         {Holder_Multi, tableMultiRanges},
        {Holder_EditorName, tableEditorNameRanges}, {Holder_ScreenCap, tableScreenCapRanges},
    };
    // Each holder is emptied before it is filled, so a repeated call does not list an address
    // twice.
    for (Fill const& f : fills) {
        clearHolder(f.id);
        tableRegister(f.ranges, [&](Address a, UINT32 e, UINT32 t, UINT8 i) { addBlock(f.id, a, e, t, i); });
    }
}

void BulkTable::initBulkControlHolders() {
    clearHolder(Holder_Header);
    clearHolder(Holder_Footer);
    tableRegister(tableHeaderRanges,
                  [&](Address a, UINT32 e, UINT32 t, UINT8 i) { addBlock(Holder_Header, a, e, t, i); });
    // The footer rows are derived from the header rows on the spot, so the two holders cannot
    // differ in their mid and low bytes.
    std::array<BulkTableRange, std::size(tableHeaderRanges)> footerRanges{};
    for (std::size_t i = 0; i < footerRanges.size(); ++i)
        footerRanges[i] = tableFooterOf(tableHeaderRanges[i]);
    tableRegister(footerRanges,
                  [&](Address a, UINT32 e, UINT32 t, UINT8 i) { addBlock(Holder_Footer, a, e, t, i); });
}

void BulkTable::initFileDumpHolders() {
    clearHolder(Holder_FileDump);
    tableRegister(tableFileDumpRanges,
                  [&](Address a, UINT32 e, UINT32 t, UINT8 i) { addBlock(Holder_FileDump, a, e, t, i); });
}

void BulkTable::initFavoriteHolders() {
    clearHolder(Holder_Favorite);
    tableRegister(tableFavoriteRanges,
                  [&](Address a, UINT32 e, UINT32 t, UINT8 i) { addBlock(Holder_Favorite, a, e, t, i); });
}

// Forgets the open header: voice and multi data blocks are refused until another header has been
// found.
void BulkTable::initCurrentHeader() {
    currentHeader_.init();
}

// For a holder of this table the position in holders_ selects the matching hash index, which
// avoids walking thousands of file dump blocks. Any other list is searched from the front. Both
// ways give the first block registered for the address, or null.
BulkBlock* BulkTable::getBulkBlockFromHolder(BulkBlockHolder const& holder, Address const& address) {
    if (&holder >= std::begin(holders_) && &holder < std::end(holders_)) {
        std::unordered_map<UINT32, BulkBlock*> const& index = firstOfAddress_[&holder - std::begin(holders_)];
        auto const found = index.find(tableAddressKey(address));
        return found == index.end() ? nullptr : found->second;
    }
    for (BulkBlock* block : holder)
        if (block->isSameAddress(address)) return block;
    return nullptr;
}

// Lists the high bytes whose blocks need no header. Null stands for the rest, among them headers,
// footers, voices and multis, which getBulkBlockForBulkDump treats one by one.
BulkBlockHolder* BulkTable::holderOfHi(UINT8 hi) {
    switch (hi) {
    case 0x00:
        return &holders_[Holder_System];
    case 0x0C:
    case 0x11:
        return &holders_[Holder_FileDump];
    case 0x51:
        return &holders_[Holder_ScreenCap];
    case 0x70:
        return &holders_[Holder_EditorName];
    case 0x71:
        return &holders_[Holder_Favorite];
    default:
        return nullptr;
    }
}

BulkBlock* BulkTable::findHeader(Address const& address) {
    BulkBlock* block = getBulkBlockFromHolder(holders_[Holder_Header], address);
    // Cleared before the result is tested, so an unknown header address also ends the sequence
    // that was open. A valid one replaces an open header without waiting for its footer.
    currentHeader_.init();
    if (!block) return nullptr;
    UINT32 const type = block->getBulkBlockType();
    // A multi part's voice is judged by the bank the part uses now.
    MixPartBankType const bank = type == BulkHeaderType_MultiPartVoice
                                     ? getMixPartBankType(address.getLoAddress())
                                     : MixPartBankType_None;
    // The bank kind is stored as it is now, so that findFooter can notice when the part has
    // meanwhile moved to another kind of bank.
    currentHeader_.set(block->getBulkBlockType(), address.getHiAddress(), address.getMidAddress(),
                       address.getLoAddress(), bank);
    return block;
}

// Any footer ends the sequence, whether it is accepted, refused or unknown. It is accepted when
// its mid and low bytes are those of the open header and, for the voice of a multi part, the bank
// kind is still the same.
BulkBlock* BulkTable::findFooter(Address const& address) {
    BulkBlock* block = getBulkBlockFromHolder(holders_[Holder_Footer], address);
    if (!block) {
        currentHeader_.init();
        return nullptr;
    }
    bool refused = false;
    if (static_cast<UINT32>(block->getBulkBlockType()) == BulkHeaderType_MultiPartVoice + FooterTypeOffset &&
        currentHeader_.getMixPartBankType() != getMixPartBankType(address.getLoAddress())) {
        UDEBUG_LOCATION();
        UDebug::dumpError("This Footer don't much Header!!! \n");
        refused = true;
    }
    // Only mid and low count: with the header cleared, the footer 0F 00 00 matches it.
    if (!currentHeader_.isSameAddressMidLo(address.getMidAddress(), address.getLoAddress())) refused = true;
    // Must come after both comparisons, since they read the stored header.
    currentHeader_.init();
    return refused ? nullptr : block;
}

// An unknown address leaves the header open, while a known block of the wrong kind closes it.
// After a normal voice header, a drum block at 46 00 00 is refused, and so are the normal blocks
// that follow it.
BulkBlock* BulkTable::findDataBlock(BulkBlockHolder& holder, Address const& address, bool accepted) {
    BulkBlock* block = getBulkBlockFromHolder(holder, address);
    if (!block) return nullptr;
    if (accepted) return block;
    currentHeader_.init();
    return nullptr;
}

// Finds the block for an address and moves the header state on in the same step, so even a call
// made just to look something up can end an open sequence.
BulkBlock* BulkTable::getBulkBlockForBulkDump(Address const& address) {
    UINT8 const hi = address.getHiAddress();
    if (BulkBlockHolder* holder = holderOfHi(hi)) {
        BulkBlock* block = getBulkBlockFromHolder(*holder, address);
        // A block that stands on its own ends an open header sequence, even when its address was
        // not found.
        currentHeader_.init();
        return block;
    }
    switch (hi) {
    case BulkHeaderAddressHigh:
        return findHeader(address);
    case BulkFooterAddressHigh:
        return findFooter(address);
    case 0x36:
    case 0x37:
    case 0x38:
    case 0x39:
        if (!currentHeader_.isMultiHeader()) {
            currentHeader_.init();
            return nullptr;
        }
        // An unknown multi address returns null here but keeps the header, so the remaining blocks
        // can still arrive.
        return getBulkBlockFromHolder(holders_[Holder_Multi], address);
    case 0x40:
    case 0x41:
    case 0x42: {
        MixPartBankType const bank = currentHeader_.getMixPartBankType();
        // The bank kind counts only under the multi part voice header, where normal and mixing
        // voices share this layout. The other two headers are enough by themselves.
        bool const accepted = currentHeader_.isNVoiceHeader() || currentHeader_.isMixVoiceHeader() ||
                              (currentHeader_.isVoiceEditForMixPartHeader() &&
                               (bank == MixPartBankType_NormalVoice || bank == MixPartBankType_MixingVoice));
        return findDataBlock(holders_[Holder_NVoice], address, accepted);
    }
    case 0x46:
    case 0x47: {
        // The same test for drums: a drum voice header, or the multi part voice header while the
        // part uses a drum bank.
        bool const accepted = currentHeader_.isDVoiceHeader() ||
                              (currentHeader_.isVoiceEditForMixPartHeader() &&
                               currentHeader_.getMixPartBankType() == MixPartBankType_DrumVoice);
        return findDataBlock(holders_[Holder_DVoice], address, accepted);
    }
    default:
        UDEBUG_LOCATION();
        UDebug::dumpError("error : invalid hi address. [ address = 0x%02X]\n", hi);
        currentHeader_.init();
        return nullptr;
    }
}

// Fills blocks with all that answers a request, in sending order, and returns 0; on failure it
// returns -1 with the list empty.
int BulkTable::getBulkBlockHolderForBulkReq(Address const& address, BulkBlockHolder& blocks) {
    blocks.clear();
    // For a header address this also makes it the current header, which the footer lookup further
    // down depends on.
    BulkBlock* block = getBulkBlockForBulkDump(address);
    if (!block) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : not found bulk block ! [ %02x %02x %02x ]\n", address.getHiAddress(),
                          address.getMidAddress(), address.getLoAddress());
        return -1;
    }
    UINT32 const type = block->getBulkBlockType();
    if (tableIsSingleRequestType(type)) {
        blocks.push_back(block);
        return 0;
    }
    // Reached with a data block while its header is open, or with a matching footer. Neither can
    // be requested alone.
    if (!tableIsHeaderType(type)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : invalid bulk req address ! [ blockType = %d ]\n", static_cast<int>(type));
        return -1;
    }
    BulkBlockHolder const* data = nullptr;
    if (type == BulkHeaderType_Multi) {
        data = &holders_[Holder_Multi];
    } else if (type == BulkHeaderType_MultiPartVoice) {
        // The part's present bank decides which voice layout is sent. None comes back when the
        // model cannot be reached or the bank is not in the table, and the request then fails.
        MixPartBankType const bank = getMixPartBankType(address.getLoAddress());
        if (bank == MixPartBankType_DrumVoice) {
            data = &holders_[Holder_DVoice];
        } else if (bank == MixPartBankType_NormalVoice || bank == MixPartBankType_MixingVoice) {
            data = &holders_[Holder_NVoice];
        } else {
            UDEBUG_LOCATION();
            UDebug::dumpError("error : invalid bank Type ! [ bank = %d ] \n", static_cast<int>(bank));
            blocks.clear();
            return -1;
        }
    } else if (type >= BulkHeaderType_Drum20 && type <= BulkHeaderType_DrumEdit) {
        data = &holders_[Holder_DVoice];
    } else {
        // Takes the normal voice headers and also MultiPartNormal, which uses the normal layout.
        data = &holders_[Holder_NVoice];
    }
    // Header first, then the data in registration order. With the footer added below, a request
    // for the multi gives 1 + 39 + 1 = 41 blocks.
    blocks.push_back(block);
    blocks.insert(blocks.end(), data->begin(), data->end());
    // findFooter compares with the header set by the first lookup, so nothing that clears it may
    // be put in between. Finding the footer clears the state again.
    BulkBlock* footer = getBulkBlockForBulkDump(
        Address(BulkFooterAddressHigh, address.getMidAddress(), address.getLoAddress()));
    if (!footer) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : not found footer bulk block !\n");
        // Emptied so that the caller gets a whole sequence or none.
        blocks.clear();
        return -1;
    }
    blocks.push_back(footer);
    return 0;
}

MixPartBankType BulkTable::getMixPartBankType(UINT8 part) {
    constexpr UINT8 lastPart = 15;
    // The part is the low byte of a message address, so it is limited here and against the real
    // number of parts before it is used as an index.
    if (part > lastPart || !tools_) return MixPartBankType_None;
    CMA_tollan::CoreModel* core = tools_->getCoreModel();
    CMA_tollan::MultiParameterModel* multi = core ? core->multi() : nullptr;
    if (!multi || part >= multi->parts.getElementCount()) return MixPartBankType_None;
    CMA_tollan::VoiceSelection const selection = multi->parts[part].currentSelection();
    // The first row with the same msb and lsb wins, and its number selects the kind in
    // tableBankKinds. The program number plays no part, and a bank that is not listed gives None.
    for (UINT32 row = 0; row < CMA_tollan::voiceBankSelTableSum; ++row) {
        CMA_tollan::VoiceBankSel const& bank = CMA_tollan::voiceBankSelTable[row];
        if (bank.msb == selection.msb && bank.lsb == selection.lsb) return tableBankKinds[row];
    }
    return MixPartBankType_None;
}

} // namespace BDA_tollan
