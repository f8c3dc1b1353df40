/*
 * Moves the blocks of a multi between seven-bit data bytes and the parameter models, with the same
 * code for both ways: direction true writes the bytes to a model, false fills the bytes from it.
 * Each block checks its size, picks the live or the temporary model by the server flag, checks its
 * part index where it has one, and then moves its fields. Layout tables or shared block routines
 * of the base do the moving. The flag and the temporary model must already be set up, which is the
 * work of the transfer's header.
 */
#include "bulk/BulkExecuterMulti.h"

#include "bulk/BulkFieldCodecs.h"
#include "bulk/BulkFieldMove.h"
#include "instrument/controller/CoreModel.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "services/events/UDebug.h"
#include "services/model/ModelDefs.h"
#include "services/model/ModelParameters.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace BDA_tollan {

namespace {

// Which parameter block of a part (or arpeggio node) a row addresses.
enum MultiBulkBlock : UINT8 {
    // Part rows use Param8 and Eq, arpeggio rows Param8 and Param16. The lambda given to
    // multiBulkMoveRows() turns the value into the real parameter array, so a new value needs a
    // branch there; otherwise it falls through to param8.
    MultiBulkBlock_Param8,
    MultiBulkBlock_Param16,
    MultiBulkBlock_Eq,
};

// One field of a block: where it starts in the data, and which parameter it carries in which
// encoding. The narrow members hold offsets and parameter numbers up to 255; the layout builders
// cast to them without a check.
struct MultiBulkRow {
    UINT8 offset;
    UINT8 block;
    UINT8 parameter;
    BulkFieldEncoding encoding;
    UINT8 bit; // bit k fields only
};

// Compile-time check that no row reaches past its block, counting the full width of the field: a
// two-byte field at offset 64 needs a block of at least 66 bytes. Bits stop at 6 because a data
// byte carries seven.
template <std::size_t N> constexpr bool multiBulkRowsFit(std::array<MultiBulkRow, N> const& rows, UINT32 size) {
    for (MultiBulkRow const& row : rows)
        if (row.offset + bulkFieldSize(row.encoding) > size || (row.encoding == BulkField_BitK && row.bit > 6))
            return false;
    return true;
}

// Part block: param8 rows, then the EQ rows; bytes 1 to 3 (the voice) go by the bank rule.
inline constexpr UINT32 MultiBulkPartRowSum = 12 + 1 + 2 + 2 + 5 + 1 + 5 + 6 + 7 + 10 + 2 + 7;
// The array size is the sum of the groups added below, 60 rows: parameters 1 to 53 and seven EQ
// values. One row too many would index past the array and fail to compile; one too few leaves a
// zero row at the end, which the assertion on the last offset catches.
constexpr std::array<MultiBulkRow, MultiBulkPartRowSum> makeMultiBulkPartLayout() {
    std::array<MultiBulkRow, MultiBulkPartRowSum> rows{};
    UINT32 n = 0;
    auto add = [&](UINT32 offset, UINT8 block, UINT32 parameter, BulkFieldEncoding encoding, UINT32 bit = 0) {
        rows[n++] = {static_cast<UINT8>(offset), block, static_cast<UINT8>(parameter), encoding, static_cast<UINT8>(bit)};
    };
    // Parameter p lands in byte 3 + p, so 1 to 12 fill bytes 4 to 15. Parameter 0 has no row.
    // Bytes without a row, such as 0, 16, 21 and 24, are ignored when received and left as the
    // buffer had them when sent.
    for (UINT32 p = 1; p <= 12; ++p) add(3 + p, MultiBulkBlock_Param8, p, BulkField_Byte);
    add(17, MultiBulkBlock_Param8, 13, BulkField_Nibbles);
    add(19, MultiBulkBlock_Param8, 14, BulkField_Byte);
    add(20, MultiBulkBlock_Param8, 15, BulkField_Byte);
    add(22, MultiBulkBlock_Param8, 16, BulkField_Byte);
    add(23, MultiBulkBlock_Param8, 17, BulkField_Byte);
    // Parameters 18 to 22 fill bytes 25 to 29; byte 30 has no row, so parameter 23 follows at 31.
    for (UINT32 p = 18; p <= 22; ++p) add(p + 7, MultiBulkBlock_Param8, p, BulkField_Byte);
    add(31, MultiBulkBlock_Param8, 23, BulkField_Byte);
    // Five switches share byte 32: parameter 24 is bit 2 and parameter 28 is bit 6. Bits 0 and 1
    // have no row.
    for (UINT32 p = 24; p <= 28; ++p) add(32, MultiBulkBlock_Param8, p, BulkField_BitK, p - 22);
    // Byte 33: bits 0 to 3, then 5 and 6; bit 4 is not used.
    for (UINT32 p = 29; p <= 32; ++p) add(33, MultiBulkBlock_Param8, p, BulkField_BitK, p - 29);
    add(33, MultiBulkBlock_Param8, 33, BulkField_BitK, 5);
    add(33, MultiBulkBlock_Param8, 34, BulkField_BitK, 6);
    // All seven bits of byte 34 are used, parameter 35 at bit 0 up to parameter 41 at bit 6.
    for (UINT32 p = 35; p <= 41; ++p) add(34, MultiBulkBlock_Param8, p, BulkField_BitK, p - 35);
    for (UINT32 p = 42; p <= 51; ++p) add(p - 7, MultiBulkBlock_Param8, p, BulkField_Byte);
    add(46, MultiBulkBlock_Param8, 52, BulkField_Byte);
    add(47, MultiBulkBlock_Param8, 53, BulkField_Byte);
    // EQ values number from 0 in their own parameter array. The Split8 ones take two bytes,
    // because an eight-bit value does not fit one data byte.
    add(49, MultiBulkBlock_Eq, 0, BulkField_Split8);
    add(51, MultiBulkBlock_Eq, 1, BulkField_Byte);
    add(53, MultiBulkBlock_Eq, 2, BulkField_Split8);
    add(55, MultiBulkBlock_Eq, 3, BulkField_Byte);
    add(56, MultiBulkBlock_Eq, 4, BulkField_Byte);
    add(57, MultiBulkBlock_Eq, 5, BulkField_Split8);
    add(59, MultiBulkBlock_Eq, 6, BulkField_Byte);
    return rows;
}
inline constexpr auto multiBulkPartLayout = makeMultiBulkPartLayout();
static_assert(multiBulkRowsFit(multiBulkPartLayout, MULTI_PART_BLOCK_SIZE));
// Holds only if the last array element was really filled, so it ties the row sum to the number of
// add() calls. A row added at the end needs this offset changed too.
static_assert(multiBulkPartLayout.back().offset == 59);

// Part arpeggio block: param8 rows in table order, then param16.
inline constexpr UINT32 MultiBulkPartArpRowSum = 3 + 12 + 2 + 1 + 4 + 4 + 10 + 5;
// Built like the part layout: 36 param8 rows for parameters 0 to 35 and five param16 rows, 41 in
// all. The bit is fixed at 0, since no field here is a single bit.
constexpr std::array<MultiBulkRow, MultiBulkPartArpRowSum> makeMultiBulkPartArpLayout() {
    std::array<MultiBulkRow, MultiBulkPartArpRowSum> rows{};
    UINT32 n = 0;
    auto add = [&](UINT32 offset, UINT8 block, UINT32 parameter, BulkFieldEncoding encoding) {
        rows[n++] = {static_cast<UINT8>(offset), block, static_cast<UINT8>(parameter), encoding, 0};
    };
    for (UINT32 p = 0; p <= 2; ++p) add(p, MultiBulkBlock_Param8, p, BulkField_Byte);
    // Bytes 3 to 5 have no row, so parameter 3 starts at byte 6 and parameter 14 ends at byte 17.
    for (UINT32 p = 3; p <= 14; ++p) add(p + 3, MultiBulkBlock_Param8, p, BulkField_Byte);
    add(18, MultiBulkBlock_Param8, 15, BulkField_Split8);
    add(20, MultiBulkBlock_Param8, 16, BulkField_Split8);
    add(26, MultiBulkBlock_Param8, 17, BulkField_Split8);
    // The byte order departs from the parameter order here: 20 and 21 sit in bytes 28 and 29,
    // ahead of 18 and 19 in bytes 30 and 31. Folding these four lines into one loop would swap the
    // pairs.
    add(28, MultiBulkBlock_Param8, 20, BulkField_Byte);
    add(29, MultiBulkBlock_Param8, 21, BulkField_Byte);
    add(30, MultiBulkBlock_Param8, 18, BulkField_Byte);
    add(31, MultiBulkBlock_Param8, 19, BulkField_Byte);
    for (UINT32 p = 22; p <= 25; ++p) add(p + 10, MultiBulkBlock_Param8, p, BulkField_Byte);
    // Two bytes per value: k = 0 starts at byte 36 and k = 9 at byte 54. The 14-bit values follow
    // at once, from byte 56 to the one starting at 64.
    for (UINT32 k = 0; k <= 9; ++k) add(36 + 2 * k, MultiBulkBlock_Param8, 26 + k, BulkField_Split8);
    for (UINT32 k = 0; k <= 4; ++k) add(56 + 2 * k, MultiBulkBlock_Param16, k, BulkField_14Bit);
    return rows;
}
inline constexpr auto multiBulkPartArpLayout = makeMultiBulkPartArpLayout();
static_assert(multiBulkRowsFit(multiBulkPartArpLayout, MULTI_PART_ARP_BLOCK_SIZE));
static_assert(multiBulkPartArpLayout.back().offset == 64);

// Fields follow each other without a gap over bytes 0 to 12. Parameter 6 travels first and the
// single param16 value second, so the row order is not the parameter order.
inline constexpr std::array<MultiBulkRow, 8> multiBulkCommonArpLayout = {{
    {0, MultiBulkBlock_Param8, 6, BulkField_Byte, 0},
    {1, MultiBulkBlock_Param16, 0, BulkField_14Bit, 0},
    {3, MultiBulkBlock_Param8, 0, BulkField_Byte, 0},
    {4, MultiBulkBlock_Param8, 1, BulkField_Byte, 0},
    {5, MultiBulkBlock_Param8, 2, BulkField_Split8, 0},
    {7, MultiBulkBlock_Param8, 3, BulkField_Split8, 0},
    {9, MultiBulkBlock_Param8, 4, BulkField_Split8, 0},
    {11, MultiBulkBlock_Param8, 5, BulkField_Split8, 0},
}};
static_assert(multiBulkRowsFit(multiBulkCommonArpLayout, MULTI_COMMON_ARP_BLOCK_SIZE));

// Multi common block.
inline constexpr UINT32 MultiBulkCommonName = 0;
// The name fills bytes 0 to 19. The model's NameSize is one larger, for the closing zero, which
// does not travel.
inline constexpr UINT32 MultiBulkCommonNameSize = 20;
inline constexpr UINT8 MultiBulkCommonParams[][2] = {{30, 2}, {61, 26}, {62, 27}}; // offset, common param8
// Bytes 63 to 65 have no parameter behind them: they are sent as 1 and ignored when received.
inline constexpr UINT32 MultiBulkCommonOneFirst = 63;
inline constexpr UINT32 MultiBulkCommonOneLast = 65;
// Bytes 67 to 75 carry system parameters 33 to 41, and only when sending.
inline constexpr UINT32 MultiBulkCommonSystemFirst = 67;
inline constexpr UINT32 MultiBulkCommonSystemParamFirst = 33;
inline constexpr UINT32 MultiBulkCommonSystemSum = 9;
inline constexpr UINT32 MultiBulkCommonSwitchParts = 16;
inline constexpr UINT32 MultiBulkInsertionSwitch = 54;
static_assert(MultiBulkCommonSystemFirst + MultiBulkCommonSystemSum == 76);

// Byte and bit of a part's insertion switch: parts 0-6 in byte 80, 7-13 in 79, 14-15 in 78.
constexpr UINT32 multiBulkSwitchByte(UINT32 part) { return 80 - part / 7; }
// Part 9, for example, has byte 80 - 9 / 7 = 79 and bit 9 % 7 = 2.
constexpr UINT32 multiBulkSwitchBit(UINT32 part) { return part % 7; }
static_assert(multiBulkSwitchByte(15) == 78 && multiBulkSwitchBit(15) == 1 && multiBulkSwitchByte(0) == 80);

// Starts an error line without ending it; the caller's message completes it. Line and function are
// passed down from the block that failed, so the log names that block and not this helper.
void multiBulkLocation(int line, char const* function) {
    UDebug::dumpError("%s:%d [%s] ", "BulkExecuterMulti", line, function);
}

// The base's size test, then this block's own refusal line.
BDAErr multiBulkCheckSize(BulkExecuter& executer, UINT8 const* data, UINT32 size, char const* label, int line,
                          char const* function) {
    // The base's own error code is handed on unchanged; only the log line is added. Callers must
    // return on it before touching the data, since every offset used later relies on this size.
    BDAErr const result = executer.checkDataSize(data, size);
    if (!BDAErrChecker::isError(result)) return result;
    multiBulkLocation(line, function);
    UDebug::dumpError("Wrong data length. (%s): Correct = [%02x], Data = [%02x]\n", label, executer.getDataSize(), size);
    return result;
}

BDAErr multiBulkNoModel(int line, char const* function) {
    multiBulkLocation(line, function);
    UDebug::dumpError("Temporary Model is NULL !!!\n");
    return BDAErrChecker::ERROR_ALL;
}

// Reached before the element is taken, so a part number from the address never indexes beyond what
// the model holds.
BDAErr multiBulkNoElement(UINT32 index, UINT32 count, int line, char const* function) {
    multiBulkLocation(line, function);
    UDebug::dumpError("Block index [%u] beyond the model's [%u] !!!\n", index, count);
    return BDAErrChecker::ERROR_ALL;
}

// With the server flag set, the live core model's multi; otherwise the one inside the temporary
// model. Missing tools, core model or holder give null, which callers turn into ERROR_ALL through
// multiBulkNoModel().
CMA_tollan::MultiParameterModel* multiBulkMultiModel(bool server, CMA_tollan::JobTools* tools,
                                                      CMA_tollan::TemporaryCoreModel** holder) {
    if (!tools) return nullptr;
    if (server) {
        CMA_tollan::CoreModel* core = tools->getCoreModel();
        return core ? core->multi() : nullptr;
    }
    return holder ? tools->getTemporaryMultiModel(*holder) : nullptr;
}

// Same choice as multiBulkMultiModel(), for the arpeggio model. Both have to follow the same flag,
// or the blocks of one transfer would mix live and temporary values.
CMA_tollan::ArpeggioParameterModel* multiBulkArpeggioModel(bool server, CMA_tollan::JobTools* tools,
                                                            CMA_tollan::TemporaryCoreModel** holder) {
    if (!tools) return nullptr;
    if (server) {
        CMA_tollan::CoreModel* core = tools->getCoreModel();
        return core ? core->arpeggio() : nullptr;
    }
    return holder ? tools->getTemporaryArpeggioModel(*holder) : nullptr;
}

// Walks a layout and gives pick each row with the address of its field. The table knows only block
// numbers; pick maps them to the parameter arrays of the node being moved, so one walk serves
// several models. The data must already have passed the size check.
template <class Rows, class Pick>
void multiBulkMoveRows(Rows const& rows, Pick const& pick, UINT8* data, BulkDumpType direction) {
    for (MultiBulkRow const& row : rows) pick(row, data + row.offset, direction);
}

// The name rule: up to 20 characters, cut at the first zero; read back zero-padded.
template <class Leaf> void multiBulkMoveName(Leaf& name, UINT8* field, UINT32 count, BulkDumpType direction) {
    // One byte longer than the field and zeroed, so a name using all 20 characters still ends in a
    // zero after the copy. The count must therefore not exceed 20.
    char buffer[CMA_tollan::MultiParameterModel::NameSize] = {};
    static_assert(sizeof buffer == MultiBulkCommonNameSize + 1);
    if (direction) {
        std::memcpy(buffer, field, count);
        name.setToServer(buffer, ModelSrv_tollan::ModelPartIndex_All, name.getRoot(), true);
        return;
    }
    name.getFromServer(buffer, ModelSrv_tollan::ModelPartIndex_All, name.getRoot(), false);
    // Whatever the model left behind the first zero is wiped, so the field depends on the visible
    // name alone: a three-letter name gives three characters and 17 zeros.
    std::size_t const length = ::strnlen(buffer, count);
    std::memset(buffer + length, 0, sizeof buffer - length);
    std::memcpy(field, buffer, count);
}

} // namespace

BulkExecuterMultiCommon::~BulkExecuterMultiCommon() = default;
BulkExecuterMultiCommonArp::~BulkExecuterMultiCommonArp() = default;
BulkExecuterMultiCommonMeq::~BulkExecuterMultiCommonMeq() = default;
BulkExecuterMultiCommonMef::~BulkExecuterMultiCommonMef() = default;
BulkExecuterMultiPart::~BulkExecuterMultiPart() = default;
BulkExecuterMultiPartArp::~BulkExecuterMultiPartArp() = default;
BulkExecuterMultiPartAd::~BulkExecuterMultiPartAd() = default;

// Handles the one block with different contents each way. Name, common parameters and insertion
// switches travel both ways; the system values and the fixed ones are only sent.
BDAErr BulkExecuterMultiCommon::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    BDAErr const sized = multiBulkCheckSize(*this, data, size, "Multi Common", __LINE__, __PRETTY_FUNCTION__);
    if (BDAErrChecker::isError(sized)) return sized;
    CMA_tollan::MultiParameterModel* multi = multiBulkMultiModel(isServerModel(), jobTools(), temporaryModelHolder());
    if (!multi) return multiBulkNoModel(__LINE__, __PRETTY_FUNCTION__);

    multiBulkMoveName(multi->common.name, data + MultiBulkCommonName, MultiBulkCommonNameSize, direction);
    for (auto const& field : MultiBulkCommonParams)
        moveBulkField(multi->common.param8, field[1], BulkField_Byte, 0, data + field[0], direction);

    // The smaller of the model's part count and the 16 parts that have a switch in the block, so
    // neither the parts nor the bytes are overrun.
    UINT32 const parts = std::min(multi->parts.getElementCount(), MultiBulkCommonSwitchParts);
    if (direction) {
        // Every switch off first, so the limit of insertion parts counts only the received ones.
        multi->insertionSwitchAllOff();
        for (UINT32 p = 0; p < parts; ++p)
            moveBulkField(multi->parts[p].param8, MultiBulkInsertionSwitch, BulkField_BitK, multiBulkSwitchBit(p),
                               data + multiBulkSwitchByte(p), direction);
        // Leaves before the system section: the received bytes 67 to 75 are not applied, so taking
        // in a multi does not change system settings that are not part of it.
        return BDAErrChecker::SUCCESS;
    }

    // The system values come from the live system model, even while a temporary model is edited.
    CMA_tollan::CoreModel* core = jobTools()->getCoreModel();
    CMA_tollan::SystemParameterModel* system = core ? core->system() : nullptr;
    // Without a system model bytes 67 to 75 keep what the buffer held, and the block still
    // succeeds.
    if (system)
        for (UINT32 i = 0; i < MultiBulkCommonSystemSum; ++i)
            moveBulkField(system->system.param8, MultiBulkCommonSystemParamFirst + i, BulkField_Byte, 0,
                               data + MultiBulkCommonSystemFirst + i, direction);
    for (UINT32 i = MultiBulkCommonOneFirst; i <= MultiBulkCommonOneLast; ++i) data[i] = 1;

    // Each switch is read into its own zeroed byte and then merged, so parts sharing a byte cannot
    // disturb one another. Part 15, when on, gives 0x02 in switches[0], which is byte 78.
    UINT8 switches[3] = {}; // bytes 78, 79, 80
    for (UINT32 p = 0; p < parts; ++p) {
        UINT8 bits = 0;
        moveBulkField(multi->parts[p].param8, MultiBulkInsertionSwitch, BulkField_BitK, multiBulkSwitchBit(p),
                           &bits, direction);
        switches[multiBulkSwitchByte(p) - 78] |= bits;
    }
    // Merged with OR, so bits already set in bytes 78 to 80 of the buffer stay set; a switch that
    // is off does not clear its bit.
    for (UINT32 i = 0; i < 3; ++i) data[78 + i] |= switches[i];
    return BDAErrChecker::SUCCESS;
}

BDAErr BulkExecuterMultiCommonArp::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    BDAErr const sized = multiBulkCheckSize(*this, data, size, "Multi Common Arp", __LINE__, __PRETTY_FUNCTION__);
    if (BDAErrChecker::isError(sized)) return sized;
    CMA_tollan::ArpeggioParameterModel* arpeggio =
        multiBulkArpeggioModel(isServerModel(), jobTools(), temporaryModelHolder());
    if (!arpeggio) return multiBulkNoModel(__LINE__, __PRETTY_FUNCTION__);
    auto& common = arpeggio->common;
    // The common node has no part index, so the only choice per row is param16 for the 14-bit
    // value or param8 for the others.
    multiBulkMoveRows(
        multiBulkCommonArpLayout,
        [&](MultiBulkRow const& row, UINT8* field, BulkDumpType d) {
            if (row.block == MultiBulkBlock_Param16)
                moveBulkField(common.param16, row.parameter, row.encoding, row.bit, field, d);
            else
                moveBulkField(common.param8, row.parameter, row.encoding, row.bit, field, d);
        },
        data, direction);
    return BDAErrChecker::SUCCESS;
}

BDAErr BulkExecuterMultiCommonMeq::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    BDAErr const sized = multiBulkCheckSize(*this, data, size, "Multi Common MEQ", __LINE__, __PRETTY_FUNCTION__);
    if (BDAErrChecker::isError(sized)) return sized;
    CMA_tollan::MultiParameterModel* multi = multiBulkMultiModel(isServerModel(), jobTools(), temporaryModelHolder());
    if (!multi) return multiBulkNoModel(__LINE__, __PRETTY_FUNCTION__);
    // The base's common routine knows the byte layout; this block only supplies the multi's master
    // EQ parameters. The data size has to be checked first, as the routine is given no length.
    execBulkBlockCommonMeq(&multi->masterEq.param8, data, direction);
    return BDAErrChecker::SUCCESS;
}

BDAErr BulkExecuterMultiCommonMef::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    BDAErr const sized = multiBulkCheckSize(*this, data, size, "Multi Common MEF", __LINE__, __PRETTY_FUNCTION__);
    if (BDAErrChecker::isError(sized)) return sized;
    CMA_tollan::MultiParameterModel* multi = multiBulkMultiModel(isServerModel(), jobTools(), temporaryModelHolder());
    if (!multi) return multiBulkNoModel(__LINE__, __PRETTY_FUNCTION__);
    // The base's effect routine is given the 16-bit parameters; the single param8 value is moved
    // separately at byte 35.
    execBulkBlockFx(&multi->masterEffect.param16, data, direction);
    moveBulkField(multi->masterEffect.param8, 0, BulkField_Byte, 0, data + 35, direction);
    return BDAErrChecker::SUCCESS;
}

BDAErr BulkExecuterMultiPart::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    BDAErr const sized = multiBulkCheckSize(*this, data, size, "Multi Part", __LINE__, __PRETTY_FUNCTION__);
    if (BDAErrChecker::isError(sized)) return sized;
    CMA_tollan::MultiParameterModel* multi = multiBulkMultiModel(isServerModel(), jobTools(), temporaryModelHolder());
    if (!multi) return multiBulkNoModel(__LINE__, __PRETTY_FUNCTION__);
    UINT32 const partNum = getPartNum();
    // The part number comes from outside this block, while the count belongs to the chosen model,
    // so the test must follow the model lookup and precede the reference below.
    if (partNum >= multi->parts.getElementCount())
        return multiBulkNoElement(partNum, multi->parts.getElementCount(), __LINE__, __PRETTY_FUNCTION__);
    CMA_tollan::MultiParameterModel::PartNode& part = multi->parts[partNum];

    // Bank select MSB, LSB and program: a received pair the multi does not accept
    // is replaced by the part's bank, with the program brought into its range.
    UINT8* voice = data + 1;
    // Correction works on local copies, so the received bytes stay as they came, and the three
    // values are written only once they fit together. When sending, the model's values go out
    // uncorrected.
    if (direction) {
        UINT8 msb = voice[0], lsb = voice[1], program = voice[2];
        part.correctBankSelAndProgramNum(msb, lsb, program, true);
        UINT8 corrected[3] = {msb, lsb, program};
        for (UINT32 i = 0; i < 3; ++i) moveBulkField(part.voice, i, BulkField_Byte, 0, corrected + i, direction);
    } else {
        for (UINT32 i = 0; i < 3; ++i) moveBulkField(part.voice, i, BulkField_Byte, 0, voice + i, direction);
    }
    // The rows cover the part's own parameters and its EQ. The voice bytes 1 to 3 are not in the
    // table, so they are not written a second time without the correction.
    multiBulkMoveRows(
        multiBulkPartLayout,
        [&](MultiBulkRow const& row, UINT8* field, BulkDumpType d) {
            if (row.block == MultiBulkBlock_Eq)
                moveBulkField(part.eq.param8, row.parameter, row.encoding, row.bit, field, d);
            else
                moveBulkField(part.param8, row.parameter, row.encoding, row.bit, field, d);
        },
        data, direction);
    return BDAErrChecker::SUCCESS;
}

BDAErr BulkExecuterMultiPartArp::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    BDAErr const sized = multiBulkCheckSize(*this, data, size, "Multi Part Arp", __LINE__, __PRETTY_FUNCTION__);
    if (BDAErrChecker::isError(sized)) return sized;
    CMA_tollan::ArpeggioParameterModel* arpeggio =
        multiBulkArpeggioModel(isServerModel(), jobTools(), temporaryModelHolder());
    if (!arpeggio) return multiBulkNoModel(__LINE__, __PRETTY_FUNCTION__);
    UINT32 const partNum = getPartNum();
    // Checked against the arpeggio model's own part count, not the multi's.
    if (partNum >= arpeggio->parts.getElementCount())
        return multiBulkNoElement(partNum, arpeggio->parts.getElementCount(), __LINE__, __PRETTY_FUNCTION__);
    auto& part = arpeggio->parts[partNum];
    // Param16 rows are the five 14-bit values from byte 56 on; every other row of this layout goes
    // to param8.
    multiBulkMoveRows(
        multiBulkPartArpLayout,
        [&](MultiBulkRow const& row, UINT8* field, BulkDumpType d) {
            if (row.block == MultiBulkBlock_Param16)
                moveBulkField(part.param16, row.parameter, row.encoding, row.bit, field, d);
            else
                moveBulkField(part.param8, row.parameter, row.encoding, row.bit, field, d);
        },
        data, direction);
    return BDAErrChecker::SUCCESS;
}

BDAErr BulkExecuterMultiPartAd::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    BDAErr const sized = multiBulkCheckSize(*this, data, size, "Multi Part AD", __LINE__, __PRETTY_FUNCTION__);
    if (BDAErrChecker::isError(sized)) return sized;
    CMA_tollan::MultiParameterModel* multi = multiBulkMultiModel(isServerModel(), jobTools(), temporaryModelHolder());
    if (!multi) return multiBulkNoModel(__LINE__, __PRETTY_FUNCTION__);
    // Audio input parts have their own numbering and count, so neither getPartNum() nor the size
    // of multi->parts applies here.
    UINT32 const adPart = getAdPartNum();
    if (adPart >= multi->audioInputParts.getElementCount())
        return multiBulkNoElement(adPart, multi->audioInputParts.getElementCount(), __LINE__, __PRETTY_FUNCTION__);
    execBulkBlockPartAd(&multi->audioInputParts[adPart].param8, data, direction);
    return BDAErrChecker::SUCCESS;
}

} // namespace BDA_tollan
