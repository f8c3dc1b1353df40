/*
 * Moves the system blocks of a bulk dump between the transfer buffer and the live system model. A
 * nonzero direction stores the buffer in the model, and zero fills the buffer from it. Each
 * execBulkBlock checks the size, fetches the model and, where the block addresses one of several
 * elements, tests the index; no field is moved until these have passed. The common block is driven
 * by a table built at compile time, the others by short loops or shared helpers. Since the model
 * is the live one, fields take effect one by one and there is no later commit step.
 */
#include "bulk/BulkExecuterSystem.h"

#include "bulk/BulkFieldCodecs.h"
#include "bulk/BulkFieldMove.h"
#include "instrument/controller/CoreModel.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/SystemParameterModel.h"
#include "services/events/UDebug.h"
#include "services/model/ModelDefs.h"
#include "services/model/ModelParameters.h"

#include <array>
#include <cstring>

namespace BDA_tollan {

namespace {

// Tells which model leaf a row's parameter indexes, or that the row has no parameter behind it.
enum SystemBulkBlock : UINT8 {
    SystemBulkBlock_Param8,
    SystemBulkBlock_Param16,
    SystemBulkBlock_Constant, // read: the row's parameter byte is the value; write: ignored
};

// One field of the common block. Offset and parameter are held in single bytes and the builder
// casts to them silently, so both must stay below 256.
struct SystemBulkRow {
    UINT8 offset;
    UINT8 block;
    UINT8 parameter;
    BulkFieldEncoding encoding;
    UINT8 bit; // bit k fields only
};

// The system common block in table order; the constants come last, after every
// parameter was read.
inline constexpr UINT32 SystemBulkCommonRowSum = 2 + 1 + 1 + 6 + 7 + 3 + 1 + 3 + 5 + 14 + 8;
// The row total is 51: 43 parameter rows and 8 constants. Each term of the sum stands for one add
// line or run below, so adding or dropping a field means changing both. An add beyond the total
// would index past the array, which cannot compile in a constant expression.
constexpr std::array<SystemBulkRow, SystemBulkCommonRowSum> makeSystemBulkCommonLayout() {
    std::array<SystemBulkRow, SystemBulkCommonRowSum> rows{};
    UINT32 n = 0;
    auto add = [&](UINT32 offset, UINT8 block, UINT32 parameter, BulkFieldEncoding encoding, UINT32 bit = 0) {
        rows[n++] = {static_cast<UINT8>(offset), block, static_cast<UINT8>(parameter), encoding, static_cast<UINT8>(bit)};
    };
    add(0, SystemBulkBlock_Param8, 0, BulkField_Byte);
    add(1, SystemBulkBlock_Param8, 1, BulkField_Byte);
    // The only 16-bit value. The next field starts at 6, which leaves it the four bytes 2 to 5.
    add(2, SystemBulkBlock_Param16, 0, BulkField_Nibbles16);
    add(6, SystemBulkBlock_Param8, 2, BulkField_Byte);
    // Parameters 3 to 8 go to offsets 9 to 14; the bytes 7 and 8 before them belong to constants.
    for (UINT32 p = 3; p <= 8; ++p) add(p + 6, SystemBulkBlock_Param8, p, BulkField_Byte);
    // Seven parameters share the byte at offset 15, from parameter 9 in bit 0 to parameter 15 in
    // bit 6.
    for (UINT32 p = 9; p <= 15; ++p) add(15, SystemBulkBlock_Param8, p, BulkField_BitK, p - 9);
    // Parameters 16 to 18 go to offsets 20 to 22. No row starts at 16, 19, 23 or 29, so a sent
    // block carries there whatever the caller's buffer held.
    for (UINT32 p = 16; p <= 18; ++p) add(p + 4, SystemBulkBlock_Param8, p, BulkField_Byte);
    add(24, SystemBulkBlock_Param8, 19, BulkField_Byte);
    for (UINT32 p = 20; p <= 22; ++p) add(p + 6, SystemBulkBlock_Param8, p, BulkField_Byte);
    for (UINT32 p = 23; p <= 27; ++p) add(p + 7, SystemBulkBlock_Param8, p, BulkField_Byte);
    // Parameters 28 to 41 go to offsets 37 to 50, skipping the constants at 35 and 36.
    for (UINT32 p = 28; p <= 41; ++p) add(p + 9, SystemBulkBlock_Param8, p, BulkField_Byte);
    // In these rows the third column is the value to send, not an index: offset 7 goes out as
    // 0x40.
    add(7, SystemBulkBlock_Constant, 0x40, BulkField_Byte);
    add(8, SystemBulkBlock_Constant, 0x40, BulkField_Byte);
    add(17, SystemBulkBlock_Constant, 0x00, BulkField_Byte);
    add(18, SystemBulkBlock_Constant, 0x40, BulkField_Byte);
    add(25, SystemBulkBlock_Constant, 0x03, BulkField_Byte);
    add(35, SystemBulkBlock_Constant, 0x01, BulkField_Byte);
    add(36, SystemBulkBlock_Constant, 0x01, BulkField_Byte);
    add(51, SystemBulkBlock_Constant, 0x00, BulkField_Byte);
    return rows;
}
inline constexpr auto systemBulkCommonLayout = makeSystemBulkCommonLayout();

// Checks at compile time that no field reaches past the end of the block, counting its full
// encoded width and not just its offset. Bit 6 is the highest allowed because bulk data bytes
// carry seven bits.
template <std::size_t N> constexpr bool systemBulkRowsFit(std::array<SystemBulkRow, N> const& rows, UINT32 size) {
    for (SystemBulkRow const& row : rows)
        if (row.offset + bulkFieldSize(row.encoding) > size || (row.encoding == BulkField_BitK && row.bit > 6))
            return false;
    return true;
}
static_assert(systemBulkRowsFit(systemBulkCommonLayout, SYSTEM_COMMON_BLOCK_SIZE));
// Row 51 - 9 = 42 must be the last parameter row, number 41 at offset 41 + 9 = 50. A parameter row
// too many or too few shifts another row into this place and stops the build.
static_assert(systemBulkCommonLayout[SystemBulkCommonRowSum - 9].offset == 50);

inline constexpr UINT32 SystemBulkMicroTuningValues = 12;
static_assert(SystemBulkMicroTuningValues * 2 == SYSTEM_MICRO_TUNE_SIZE);
inline constexpr UINT32 SystemBulkQuickSetupNameSize = 8;
inline constexpr UINT32 SystemBulkQuickSetupValues = 4;
static_assert(SystemBulkQuickSetupNameSize + SystemBulkQuickSetupValues == SYSTEM_USER_QUICK_SETUP_SIZE);
// The model's name sizes count a terminating zero that the block does not carry, hence the + 1
// here and in the next check.
static_assert(CMA_tollan::SystemParameterModel::QuickSetupNameSize == SystemBulkQuickSetupNameSize + 1);
static_assert(CMA_tollan::SystemParameterModel::MicroTuningNameSize == SYSTEM_MICRO_TUNE_NAME_SIZE + 1);
inline constexpr UINT8 SystemBulkSeqFields[][2] = {{11, 0}, {12, 1}}; // offset, sequencer param8

void systemBulkLocation(int line, char const* function) {
    UDebug::dumpError("%s:%d [%s] ", "BulkExecuterSystem", line, function);
}

// The base's size test, then this block's own refusal line.
BDAErr systemBulkCheckSize(BulkExecuter& executer, UINT8 const* data, UINT32 size, char const* label, int line,
                           char const* function) {
    // The caller passes its own line and function, so the log points at the executer that refused
    // and not at this helper. The base's error code is handed on unchanged.
    BDAErr const result = executer.checkDataSize(data, size);
    if (!BDAErrChecker::isError(result)) return result;
    systemBulkLocation(line, function);
    UDebug::dumpError("Wrong data length. (%s): Correct = [%02x], Data = [%02x]\n", label, executer.getDataSize(), size);
    return result;
}

// Always the live system model: a system block takes effect at once.
CMA_tollan::SystemParameterModel* systemBulkModel(CMA_tollan::JobTools* tools, int line, char const* function) {
    // Either link of the chain may be null; both cases end in the same log line and a null result,
    // which the callers turn into ERROR_ALL.
    CMA_tollan::CoreModel* core = tools ? tools->getCoreModel() : nullptr;
    CMA_tollan::SystemParameterModel* system = core ? core->system() : nullptr;
    if (!system) {
        systemBulkLocation(line, function);
        UDebug::dumpError("System Model is NULL !!!\n");
    }
    return system;
}

// Logs an index the caller has found too large and gives the error to return. The valid range is 0
// to count - 1.
BDAErr systemBulkNoElement(UINT32 index, UINT32 count, int line, char const* function) {
    systemBulkLocation(line, function);
    UDebug::dumpError("Block index [%u] beyond the model's [%u] !!!\n", index, count);
    return BDAErrChecker::ERROR_ALL;
}

// The name rule for a leaf of N + 1 bytes carried as N: cut at the first zero on
// the way in, zero-padded on the way out.
template <UINT32 Size, class Leaf> void systemBulkMoveName(Leaf& name, UINT8* field, BulkDumpType direction) {
    // Size counts the terminating zero, so a Size of 9 moves 8 characters.
    constexpr UINT32 count = Size - 1;
    // Starts zeroed and is one byte longer than the field, so a received name that fills the whole
    // field is still terminated.
    char buffer[Size] = {};
    if (direction) {
        // Whatever follows the first zero is not part of the name.
        std::memcpy(buffer, field, ::strnlen(reinterpret_cast<char const*>(field), count));
        name.setToServer(buffer, ModelSrv_tollan::ModelPartIndex_All, name.getRoot(), true);
        return;
    }
    name.getFromServer(buffer, ModelSrv_tollan::ModelPartIndex_All, name.getRoot(), false);
    // Bytes behind the first zero are cleared, so remains of an older, longer name are not sent.
    // With a Size of 9, "AB" goes out as two letters and six zeros, while an eight-letter name
    // fills the field without a terminator.
    std::size_t const length = ::strnlen(buffer, count);
    std::memset(buffer + length, 0, Size - length);
    std::memcpy(field, buffer, count);
}

} // namespace

BulkExecuterSystemCommon::~BulkExecuterSystemCommon() = default;
BulkExecuterSystemPartAd::~BulkExecuterSystemPartAd() = default;
BulkExecuterSystemCommonMeq::~BulkExecuterSystemCommonMeq() = default;
BulkExecuterSystemCommonMef::~BulkExecuterSystemCommonMef() = default;
BulkExecuterSystemMicroTuning::~BulkExecuterSystemMicroTuning() = default;
BulkExecuterSystemMicroTuningName::~BulkExecuterSystemMicroTuningName() = default;
BulkExecuterSystemUserQuickSetup::~BulkExecuterSystemUserQuickSetup() = default;
BulkExecuterSystemSeq::~BulkExecuterSystemSeq() = default;

BDAErr BulkExecuterSystemCommon::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    BDAErr const sized = systemBulkCheckSize(*this, data, size, "System Common", __LINE__, __PRETTY_FUNCTION__);
    if (BDAErrChecker::isError(sized)) return sized;
    CMA_tollan::SystemParameterModel* model = systemBulkModel(jobTools(), __LINE__, __PRETTY_FUNCTION__);
    if (!model) return BDAErrChecker::ERROR_ALL;
    // The row {20, Param8, 16} moves data[20] to or from parameter 16 of param8. A constant row
    // writes its value when sending and is skipped on receipt, so a differing byte in a received
    // block changes nothing.
    for (SystemBulkRow const& row : systemBulkCommonLayout) {
        UINT8* field = data + row.offset;
        if (row.block == SystemBulkBlock_Param16)
            moveBulkField(model->system.param16, row.parameter, row.encoding, row.bit, field, direction);
        else if (row.block == SystemBulkBlock_Param8)
            moveBulkField(model->system.param8, row.parameter, row.encoding, row.bit, field, direction);
        else if (!direction)
            field[0] = row.parameter;
    }
    return BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK;
}

BDAErr BulkExecuterSystemPartAd::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    BDAErr const sized = systemBulkCheckSize(*this, data, size, "System Part AD", __LINE__, __PRETTY_FUNCTION__);
    if (BDAErrChecker::isError(sized)) return sized;
    CMA_tollan::SystemParameterModel* model = systemBulkModel(jobTools(), __LINE__, __PRETTY_FUNCTION__);
    if (!model) return BDAErrChecker::ERROR_ALL;
    UINT32 const part = getAdPartNum();
    // The index has to be tested before the element is taken, as it comes from the block and not
    // from the model.
    if (part >= model->audioInputParts.getElementCount())
        return systemBulkNoElement(part, model->audioInputParts.getElementCount(), __LINE__, __PRETTY_FUNCTION__);
    execBulkBlockPartAd(&model->audioInputParts[part].param8, data, direction);
    return BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK;
}

BDAErr BulkExecuterSystemCommonMeq::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    BDAErr const sized = systemBulkCheckSize(*this, data, size, "System Common MEQ", __LINE__, __PRETTY_FUNCTION__);
    if (BDAErrChecker::isError(sized)) return sized;
    CMA_tollan::SystemParameterModel* model = systemBulkModel(jobTools(), __LINE__, __PRETTY_FUNCTION__);
    if (!model) return BDAErrChecker::ERROR_ALL;
    // Only the leaf is chosen here; the field layout lies in the helper, which is given no size
    // and relies on the check above.
    execBulkBlockCommonMeq(&model->master.eq.param8, data, direction);
    return BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK;
}

BDAErr BulkExecuterSystemCommonMef::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    BDAErr const sized = systemBulkCheckSize(*this, data, size, "System Common MEF", __LINE__, __PRETTY_FUNCTION__);
    if (BDAErrChecker::isError(sized)) return sized;
    CMA_tollan::SystemParameterModel* model = systemBulkModel(jobTools(), __LINE__, __PRETTY_FUNCTION__);
    if (!model) return BDAErrChecker::ERROR_ALL;
    execBulkBlockFx(&model->master.effect.param16, data, direction);
    // The effect's single param8 value is moved on its own at offset 35, since the helper above is
    // handed only the param16 leaf.
    moveBulkField(model->master.effect.param8, 0, BulkField_Byte, 0, data + 35, direction);
    return BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK;
}

BDAErr BulkExecuterSystemMicroTuning::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    BDAErr const sized = systemBulkCheckSize(*this, data, size, "Micro Tuning", __LINE__, __PRETTY_FUNCTION__);
    if (BDAErrChecker::isError(sized)) return sized;
    CMA_tollan::SystemParameterModel* model = systemBulkModel(jobTools(), __LINE__, __PRETTY_FUNCTION__);
    if (!model) return BDAErrChecker::ERROR_ALL;
    UINT32 const tuning = getMucroTuningNum();
    if (tuning >= model->microTunings.getElementCount())
        return systemBulkNoElement(tuning, model->microTunings.getElementCount(), __LINE__, __PRETTY_FUNCTION__);
    auto& param8 = model->microTunings[tuning].param8;
    // Value k takes the two bytes at 2k and 2k + 1, so the last one, k = 11, ends at byte 23 of
    // the 24.
    for (UINT32 k = 0; k < SystemBulkMicroTuningValues; ++k)
        moveBulkField(param8, k, BulkField_Split8, 0, data + 2 * k, direction);
    return BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK;
}

BDAErr BulkExecuterSystemMicroTuningName::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    BDAErr const sized = systemBulkCheckSize(*this, data, size, "Micro Tuning Name", __LINE__, __PRETTY_FUNCTION__);
    if (BDAErrChecker::isError(sized)) return sized;
    CMA_tollan::SystemParameterModel* model = systemBulkModel(jobTools(), __LINE__, __PRETTY_FUNCTION__);
    if (!model) return BDAErrChecker::ERROR_ALL;
    UINT32 const tuning = getMicroTuningNum();
    // The same model list as in the tuning values block is indexed here, so values and name of one
    // tuning arrive in separate blocks and neither touches the other.
    if (tuning >= model->microTunings.getElementCount())
        return systemBulkNoElement(tuning, model->microTunings.getElementCount(), __LINE__, __PRETTY_FUNCTION__);
    systemBulkMoveName<CMA_tollan::SystemParameterModel::MicroTuningNameSize>(model->microTunings[tuning].name, data,
                                                                               direction);
    return BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK;
}

BDAErr BulkExecuterSystemUserQuickSetup::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    BDAErr const sized = systemBulkCheckSize(*this, data, size, "User Quick Setup", __LINE__, __PRETTY_FUNCTION__);
    if (BDAErrChecker::isError(sized)) return sized;
    CMA_tollan::SystemParameterModel* model = systemBulkModel(jobTools(), __LINE__, __PRETTY_FUNCTION__);
    if (!model) return BDAErrChecker::ERROR_ALL;
    // The address, not the block index, names the quick setup.
    UINT32 const setup = currentAddress().getMidAddress() & 3u;
    if (setup >= model->quickSetups.getElementCount())
        return systemBulkNoElement(setup, model->quickSetups.getElementCount(), __LINE__, __PRETTY_FUNCTION__);
    auto& node = model->quickSetups[setup];
    systemBulkMoveName<CMA_tollan::SystemParameterModel::QuickSetupNameSize>(node.name, data, direction);
    // The four values follow the name directly, at offsets 8 to 11.
    for (UINT32 i = 0; i < SystemBulkQuickSetupValues; ++i)
        moveBulkField(node.param8, i, BulkField_Byte, 0, data + SystemBulkQuickSetupNameSize + i, direction);
    return BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK;
}

BDAErr BulkExecuterSystemSeq::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    BDAErr const sized = systemBulkCheckSize(*this, data, size, "Seq", __LINE__, __PRETTY_FUNCTION__);
    if (BDAErrChecker::isError(sized)) return sized;
    CMA_tollan::SystemParameterModel* model = systemBulkModel(jobTools(), __LINE__, __PRETTY_FUNCTION__);
    if (!model) return BDAErrChecker::ERROR_ALL;
    // Only bytes 11 and 12 are tied to the model. The others are ignored on receipt and left as
    // the caller set them when sending.
    for (auto const& field : SystemBulkSeqFields)
        moveBulkField(model->sequencer.param8, field[1], BulkField_Byte, 0, data + field[0], direction);
    return BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK;
}

} // namespace BDA_tollan
