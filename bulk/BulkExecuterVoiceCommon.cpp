/*
 * Carries voice settings between bulk blocks and the parameter models in both directions: a
 * nonzero direction takes the bytes into the models, zero fills the bytes from them. Constant
 * tables tie a byte offset to a parameter number and an encoding, so one set of move functions
 * serves receiving and sending alike. Each execBulkBlock first checks the size, then picks the
 * live or temporary models, refuses if one it needs is null, and only then moves fields. Voice
 * data is not confined to the voice model: EQ, reverb and chorus live in the multi model, arpeggio
 * settings in their own.
 */
#include "bulk/BulkExecuterVoiceCommon.h"

#include "bulk/BulkCodecLayouts.h"
#include "bulk/BulkFieldCodecs.h"
#include "bulk/BulkFieldMove.h"
#include "instrument/controller/CoreModel.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/events/UDebug.h"
#include "services/model/ModelDefs.h"
#include "services/model/ModelParameters.h"

#include <array>
#include <cstring>

namespace BDA_tollan {

namespace {

using CMA_tollan::ArpeggioParameterModel;
using CMA_tollan::MultiParameterModel;
using CMA_tollan::VoiceParameterModel;

// Which block of the models a row of the common layout goes to.
enum VoiceCommonTarget : UINT8 {
    VoiceCommonTarget_Common,    // voice common param8
    VoiceCommonTarget_Eq,        // multi part 0 EQ param8
    VoiceCommonTarget_Insertion, // voice insertion param8
    VoiceCommonTarget_One,       // sent as 1, ignored when received
};

// A field position plus its destination. The parameter number alone is ambiguous: number 0 exists
// in the common, EQ and insertion blocks, so the target decides which one is meant.
struct VoiceCommonRow {
    BulkFieldRow field;
    VoiceCommonTarget target;
};

// Offset and parameter must stay below 256. The casts wrap without a diagnostic, so an offset of
// 260 would become 4 and still pass the size checks below.
constexpr VoiceCommonRow voiceCommonRow(UINT32 offset, UINT32 parameter, VoiceCommonTarget target,
                                        BulkFieldEncoding encoding = BulkField_Byte) {
    return {{static_cast<UINT8>(offset), static_cast<UINT8>(parameter), encoding}, target};
}

// Offsets 20 to 64, the same for both voice types. Of the EQ fields the split8
// ones come first.
constexpr UINT32 VoiceCommonSharedRowSum = 4 + 9 + 4 + 7 + 2 + 3 + 1;
// The row sum must equal the number of rows added here. One too few makes the constant evaluation
// run past the array and stops the build; one too many leaves a zeroed row, which would tie common
// parameter 0 to byte 0, inside the voice name.
constexpr std::array<VoiceCommonRow, VoiceCommonSharedRowSum> makeVoiceCommonSharedRows() {
    std::array<VoiceCommonRow, VoiceCommonSharedRowSum> rows{};
    UINT32 n = 0;
    // Parameters 0 to 3 sit at bytes 24 to 27. The next group starts at 30, so bytes 28 and 29
    // have no row and are neither read nor filled by this table.
    for (UINT32 p = 0; p <= 3; ++p) rows[n++] = voiceCommonRow(24 + p, p, VoiceCommonTarget_Common);
    // The added constant changes from group to group because of gaps in the block: parameter 12
    // lands on byte 38, and parameter 13 in the next loop on byte 40.
    for (UINT32 p = 4; p <= 12; ++p) rows[n++] = voiceCommonRow(26 + p, p, VoiceCommonTarget_Common);
    for (UINT32 p = 13; p <= 16; ++p) rows[n++] = voiceCommonRow(27 + p, p, VoiceCommonTarget_Common);
    // A split8 field needs two bytes, which is why the EQ offsets are uneven: 45 is followed by
    // 47, 49 by 51 and 53 by 55. Order in the table does not matter for the result, since each row
    // carries its own offset.
    rows[n++] = voiceCommonRow(45, 0, VoiceCommonTarget_Eq, BulkField_Split8);
    rows[n++] = voiceCommonRow(49, 2, VoiceCommonTarget_Eq, BulkField_Split8);
    rows[n++] = voiceCommonRow(53, 5, VoiceCommonTarget_Eq, BulkField_Split8);
    rows[n++] = voiceCommonRow(47, 1, VoiceCommonTarget_Eq);
    rows[n++] = voiceCommonRow(51, 3, VoiceCommonTarget_Eq);
    rows[n++] = voiceCommonRow(52, 4, VoiceCommonTarget_Eq);
    rows[n++] = voiceCommonRow(55, 6, VoiceCommonTarget_Eq);
    rows[n++] = voiceCommonRow(57, 17, VoiceCommonTarget_Common);
    rows[n++] = voiceCommonRow(58, 18, VoiceCommonTarget_Common);
    // These rows have no model parameter behind them; the 0 is only a filler that the move
    // function never looks at.
    for (UINT32 o = 59; o <= 61; ++o) rows[n++] = voiceCommonRow(o, 0, VoiceCommonTarget_One);
    // Parameters 19 to 22 have no row in this table, so a received block leaves them as they were.
    // Byte 64 is the last one used and fixes the shared size at 65.
    rows[n++] = voiceCommonRow(64, 23, VoiceCommonTarget_Common);
    return rows;
}
constexpr auto voiceCommonSharedRows = makeVoiceCommonSharedRows();

constexpr UINT32 VoiceCommonNormalRowSum = 13 + 1;
// Continues straight after the shared bytes: parameter 24 goes to byte 65 and parameter 36 to byte
// 77, then the insertion setting follows at 78.
constexpr std::array<VoiceCommonRow, VoiceCommonNormalRowSum> makeVoiceCommonNormalRows() {
    std::array<VoiceCommonRow, VoiceCommonNormalRowSum> rows{};
    UINT32 n = 0;
    for (UINT32 p = 24; p <= 36; ++p) rows[n++] = voiceCommonRow(41 + p, p, VoiceCommonTarget_Common);
    rows[n++] = voiceCommonRow(78, 0, VoiceCommonTarget_Insertion);
    return rows;
}
constexpr auto voiceCommonNormalRows = makeVoiceCommonNormalRows();

// The same bytes mean something else than in a normal voice, so the two tables must never be
// applied to one block. Byte 68, for example, is parameter 35 here but parameter 27 in the normal
// layout, and the insertion setting is at 70 instead of 78.
constexpr VoiceCommonRow voiceCommonDrumRows[] = {
    voiceCommonRow(66, 28, VoiceCommonTarget_Common), voiceCommonRow(67, 29, VoiceCommonTarget_Common),
    voiceCommonRow(68, 35, VoiceCommonTarget_Common), voiceCommonRow(69, 36, VoiceCommonTarget_Common),
    voiceCommonRow(70, 0, VoiceCommonTarget_Insertion), voiceCommonRow(71, 37, VoiceCommonTarget_Common),
    voiceCommonRow(72, 38, VoiceCommonTarget_Common),
};

// Tests where a field ends, not just where it starts, so a two-byte field on the last byte is
// refused. The shared row at byte 64 ends at 65 and just fits. Overlaps between rows are not
// detected.
template <class Rows> constexpr bool voiceCommonRowsFit(Rows const& rows, UINT32 size) {
    for (VoiceCommonRow const& row : rows)
        if (row.field.offset + bulkFieldSize(row.field.encoding) > size) return false;
    return true;
}
// Bytes every common block holds, whatever its type.
constexpr UINT32 VoiceCommonSharedSize = 65;
// Ties the tables to the sizes that execBulkBlock tests before using them. A row added past the
// end then fails the build instead of reaching beyond the data buffer.
static_assert(voiceCommonRowsFit(voiceCommonSharedRows, VoiceCommonSharedSize));
static_assert(voiceCommonRowsFit(voiceCommonNormalRows, N_VOICE_COMMON_BLOCK_SIZE));
static_assert(voiceCommonRowsFit(voiceCommonDrumRows, D_VOICE_COMMON_BLOCK_SIZE));

// Controller block: six sets of five bytes, then (normal voice) the rest.
constexpr UINT32 VoiceCtrlSetRowSum = BulkExecuterVoiceCommonCtrl::NUMBER_OF_CTRLSET * 3;
// Each set takes three consecutive parameters from 39 on. Set 2 starts at byte 10 and holds
// parameters 45, 46 and 47 at bytes 10, 11 and 13; the split8 value fills 11 and 12, and the fifth
// byte, 14, has no row.
constexpr std::array<BulkFieldRow, VoiceCtrlSetRowSum> makeVoiceCtrlSetRows() {
    std::array<BulkFieldRow, VoiceCtrlSetRowSum> rows{};
    for (UINT32 s = 0; s < BulkExecuterVoiceCommonCtrl::NUMBER_OF_CTRLSET; ++s) {
        UINT32 const at = BulkExecuterVoiceCommonCtrl::BYTE_SUM_FOR_EACH_CTRL_SET * s;
        rows[3 * s] = {static_cast<UINT8>(at), static_cast<UINT8>(39 + 3 * s), BulkField_Byte};
        rows[3 * s + 1] = {static_cast<UINT8>(at + 1), static_cast<UINT8>(40 + 3 * s), BulkField_Split8};
        rows[3 * s + 2] = {static_cast<UINT8>(at + 3), static_cast<UINT8>(41 + 3 * s), BulkField_Byte};
    }
    return rows;
}
constexpr auto voiceCtrlSetRows = makeVoiceCtrlSetRows();

constexpr UINT32 VoiceCtrlNormalRowSum = 13 + 6 + BulkExecuterVoiceCommonCtrl::NUMBER_OF_USR_WAVE_STEP + 1;
// Picks up where the six sets end: they use bytes up to 29 and parameters up to 56, so this starts
// with parameter 57 at byte 30.
constexpr std::array<BulkFieldRow, VoiceCtrlNormalRowSum> makeVoiceCtrlNormalRows() {
    std::array<BulkFieldRow, VoiceCtrlNormalRowSum> rows{};
    UINT32 n = 0;
    auto add = [&](UINT32 offset, UINT32 parameter) {
        rows[n++] = {static_cast<UINT8>(offset), static_cast<UINT8>(parameter), BulkField_Byte};
    };
    for (UINT32 p = 57; p <= 69; ++p) add(p - 27, p);
    // Parameters run on without a gap from 70 to 75, but the bytes skip 43, 46 and 49, so these
    // rows are written out one by one.
    add(44, 70);
    add(45, 71);
    add(47, 72);
    add(48, 73);
    add(50, 74);
    add(51, 75);
    // The steps must end before byte 68, which the last row takes, and before parameter 92. From
    // 52 and 76 that leaves room for 16 of them.
    for (UINT32 k = 0; k < BulkExecuterVoiceCommonCtrl::NUMBER_OF_USR_WAVE_STEP; ++k) add(52 + k, 76 + k);
    add(68, 92);
    return rows;
}
constexpr auto voiceCtrlNormalRows = makeVoiceCtrlNormalRows();
static_assert(bulkLayoutFits(voiceCtrlSetRows, D_VOICE_COMMON_CTRL_BLOCK_SIZE));
static_assert(bulkLayoutFits(voiceCtrlNormalRows, N_VOICE_COMMON_CTRL_BLOCK_SIZE));
// Pins the end of the block to the last row, so the row for byte 68 has to stay last in the table
// when others are added.
static_assert(voiceCtrlNormalRows.back().offset == N_VOICE_COMMON_CTRL_BLOCK_SIZE - 1);

// Arpeggio block: the common settings, then the part's 8-bit and 16-bit values.
constexpr BulkFieldRow voiceArpCommon8Rows[] = {{0, 6, BulkField_Byte}};
constexpr BulkFieldRow voiceArpCommon16Rows[] = {{1, 0, BulkField_14Bit}};
constexpr UINT32 VoiceArpPart8RowSum = 1 + 12 + 3 + 4 + 4 + 10;
// Byte and parameter order differ here: bytes 41 to 44 hold parameters 20, 21, 18 and 19.
// Parameters 1 and 2 have no row. As with the other tables, the row sum has to match the rows
// added, or zeroed rows would claim byte 0.
constexpr std::array<BulkFieldRow, VoiceArpPart8RowSum> makeVoiceArpPart8Rows() {
    std::array<BulkFieldRow, VoiceArpPart8RowSum> rows{};
    UINT32 n = 0;
    auto add = [&](UINT32 offset, UINT32 parameter, BulkFieldEncoding encoding) {
        rows[n++] = {static_cast<UINT8>(offset), static_cast<UINT8>(parameter), encoding};
    };
    add(13, 0, BulkField_Byte);
    for (UINT32 p = 3; p <= 14; ++p) add(16 + p, p, BulkField_Byte);
    add(31, 15, BulkField_Split8);
    add(33, 16, BulkField_Split8);
    add(39, 17, BulkField_Split8);
    add(41, 20, BulkField_Byte);
    add(42, 21, BulkField_Byte);
    add(43, 18, BulkField_Byte);
    add(44, 19, BulkField_Byte);
    for (UINT32 p = 22; p <= 25; ++p) add(23 + p, p, BulkField_Byte);
    // Ten two-byte values: parameter 26 at byte 49, 27 at 51, and so on to 35 at 67.
    for (UINT32 k = 0; k < 10; ++k) add(49 + 2 * k, 26 + k, BulkField_Split8);
    return rows;
}
constexpr auto voiceArpPart8Rows = makeVoiceArpPart8Rows();
// Value k sits at byte 69 + 2k, so value 3 is at byte 75.
constexpr std::array<BulkFieldRow, BulkExecuterVoiceCommonArp::NUM_OF_SF_ARP> makeVoiceArpPart16Rows() {
    std::array<BulkFieldRow, BulkExecuterVoiceCommonArp::NUM_OF_SF_ARP> rows{};
    for (UINT32 k = 0; k < BulkExecuterVoiceCommonArp::NUM_OF_SF_ARP; ++k)
        rows[k] = {static_cast<UINT8>(69 + 2 * k), static_cast<UINT8>(k), BulkField_14Bit};
    return rows;
}
constexpr auto voiceArpPart16Rows = makeVoiceArpPart16Rows();
// The last 8-bit field starts at 67 and must end by 69, where the 16-bit values begin; this keeps
// the two tables from running into each other.
static_assert(bulkLayoutFits(voiceArpPart8Rows, 69) && voiceArpPart8Rows.back().offset == 67);
// The last 14-bit value has to take exactly the final two bytes, so a change in the number of
// values without a matching block size stops the build.
static_assert(bulkLayoutFits(voiceArpPart16Rows, N_VOICE_COMMON_ARP_BLOCK_SIZE) &&
              voiceArpPart16Rows.back().offset == N_VOICE_COMMON_ARP_BLOCK_SIZE - 2);

// The 14-bit value fills bytes 0 and 1, which is why the two byte fields start at 2. Both tables
// number their parameters from 0 because they go to separate 16-bit and 8-bit blocks.
constexpr BulkFieldRow voiceAudition16Rows[] = {{0, 0, BulkField_14Bit}};
constexpr BulkFieldRow voiceAudition8Rows[] = {{2, 0, BulkField_Byte}, {3, 1, BulkField_Byte}};

// Reverb and chorus: the effect block, then the 8-bit settings.
constexpr UINT32 VoiceFxParam8Offset = FxBlockSize;
// The effect block is followed by two settings for reverb and three for chorus. The loops in the
// two executers use the same counts and must change together with these sizes.
static_assert(VoiceFxParam8Offset + 2 == MULTI_COMMON_REV_BLOCK_SIZE);
static_assert(VoiceFxParam8Offset + 3 == MULTI_COMMON_CHO_BLOCK_SIZE);

// One field in either direction.
template <class T>
void voiceCommonMoveField(ModelSrv_tollan::ModelParameters<T>& block, BulkFieldRow const& row, UINT8* data,
                          BulkDumpType direction) {
    moveBulkField(block, row.parameter, row.encoding, 0, data + row.offset, direction);
}

// For tables whose rows all go to one parameter block. Fields move one after another with no
// rollback, so size and models must have been checked before the call.
template <class T, class Rows>
void voiceCommonMoveRows(ModelSrv_tollan::ModelParameters<T>& block, Rows const& rows, UINT8* data,
                         BulkDumpType direction) {
    for (BulkFieldRow const& row : rows) voiceCommonMoveField(block, row, data, direction);
}

// Both models are taken by reference because a single table may mix destinations; the caller must
// have ruled out null for each.
template <class Rows>
void voiceCommonMoveTargets(VoiceParameterModel& voice, MultiParameterModel& multi, Rows const& rows, UINT8* data,
                            BulkDumpType direction) {
    for (VoiceCommonRow const& row : rows) {
        switch (row.target) {
        case VoiceCommonTarget_Common:
            voiceCommonMoveField(voice.common.param8, row.field, data, direction);
            break;
        case VoiceCommonTarget_Eq:
            // Part 0 of the multi model holds the EQ, whichever voice part the block was addressed
            // to.
            voiceCommonMoveField(multi.parts[0].eq.param8, row.field, data, direction);
            break;
        case VoiceCommonTarget_Insertion:
            voiceCommonMoveField(voice.insertion.param8, row.field, data, direction);
            break;
        case VoiceCommonTarget_One:
            if (!direction) data[row.field.offset] = 1;
            break;
        }
    }
}

// The models the executers work on: the live ones or those of the temporary core
// model, as the shared server flag says.
struct VoiceCommonModels {
    VoiceParameterModel* voice = nullptr;
    MultiParameterModel* multi = nullptr;
    ArpeggioParameterModel* arpeggio = nullptr;
};

// Any of the three pointers may come back null, and all are null without job tools. Callers test
// just the ones they use, so a missing arpeggio model does not stop a reverb block.
VoiceCommonModels voiceCommonChooseModels(bool server, UINT8 part, CMA_tollan::JobTools* tools,
                                          CMA_tollan::TemporaryCoreModel** holder) {
    VoiceCommonModels models;
    if (!tools) return models;
    if (server) {
        CMA_tollan::CoreModel* core = tools->getCoreModel();
        if (!core) return models;
        // Only the low four bits of the part select the live voice: part 0x12 reaches voice 2. The
        // temporary branch below passes the part on unmasked.
        models.voice = core->voice(part & 0x0F);
        models.multi = core->multi();
        models.arpeggio = core->arpeggio();
        return models;
    }
    // Without a holder the lookups still run, with a null core model, and their results go back to
    // the caller for its null test.
    CMA_tollan::TemporaryCoreModel* model = holder ? *holder : nullptr;
    models.voice = tools->getTemporaryVoiceModel(model, part);
    models.multi = tools->getTemporaryMultiModel(model);
    models.arpeggio = tools->getTemporaryArpeggioModel(model);
    return models;
}

// Shared refusal for a null model. The same message and ERROR_ALL are given for the live models as
// for the temporary ones.
BDAErr voiceCommonNoModel() {
    UDEBUG_LOCATION();
    UDebug::dumpError("Temporary Model is NULL !!!\n");
    return BDAErrChecker::ERROR_ALL;
}

// The voice name: received up to its first zero byte (at most 20 characters) and
// written whole; sent up to its first zero, padded with zeros, 7-bit bytes only.
void voiceCommonMoveName(VoiceParameterModel& voice, UINT8* data, BulkDumpType direction) {
    constexpr UINT32 length = BulkExecuterVoiceCommon::NameLength;
    static_assert(VoiceParameterModel::NameSize == length + 1);
    auto& leaf = voice.common.name;
    if (direction) {
        // One byte longer than the field, because a name of 20 characters arrives without a
        // terminating zero.
        char received[length + 1] = {};
        std::memcpy(received, data, length);
        UINT32 const chars = static_cast<UINT32>(::strnlen(received, length));
        char name[length + 1] = {};
        // Copying only the counted characters into a cleared buffer drops whatever followed the
        // first zero: "AB", 0, "CD" is stored as "AB" and zeros.
        std::memcpy(name, received, chars);
        leaf.setToServer(name, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), true);
        return;
    }
    char name[length + 1] = {};
    leaf.getFromServer(name, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), false);
    bool ended = false;
    // Runs through the extra last byte as well. Once a zero is met, every later byte is cleared,
    // so leftovers of a longer earlier name are not sent.
    for (UINT32 i = 0; i <= length; ++i) {
        if (ended) name[i] = 0;
        if (name[i] == 0) ended = true;
    }
    for (UINT32 i = 0; i < length; ++i) {
        // The cast makes the value unsigned before it is tested and logged; where char is signed,
        // 0xE9 would otherwise print as a negative number widened to int.
        UINT8 byte = static_cast<UINT8>(name[i]);
        if (byte & 0x80) {
            UDEBUG_LOCATION();
            UDebug::dumpError("Voice name byte %u is 0x%02X, no 7-bit character; sent as '%c'.\n", i, byte,
                              BulkExecuterVoiceCommon::NameReplacement);
            // Only the outgoing byte is replaced; the name in the model keeps its character.
            byte = BulkExecuterVoiceCommon::NameReplacement;
        }
        data[i] = byte;
    }
}

} // namespace

// ---- common ----------------------------------------------------------------------------------------

BulkExecuterVoiceCommon::~BulkExecuterVoiceCommon() = default;

// Size and models are settled before the first field moves, so a refused block changes no
// parameter. 65 bytes are the least accepted, since the name and the shared rows are moved without
// further tests.
BDAErr BulkExecuterVoiceCommon::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    if (checkDataSize(data, size) != BDAErrChecker::SUCCESS || size < VoiceCommonSharedSize) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Wrong data length. (Voice Common): Correct = [%02x], Data = [%02x]\n", getDataSize(), size);
        return BDAErrChecker::ERROR_MSG_SIZE;
    }
    VoiceCommonModels const models =
        voiceCommonChooseModels(isServerModel(), getVoicePartNum(), jobTools(), temporaryModelHolder());
    // The multi model is needed as well as the voice, because the shared rows include the EQ
    // fields.
    if (!models.voice || !models.multi) return voiceCommonNoModel();
    voiceCommonMoveName(*models.voice, data, direction);
    voiceCommonMoveTargets(*models.voice, *models.multi, voiceCommonSharedRows, data, direction);
    // The type-specific rows are an addition to the shared ones. With an unknown type, or a block
    // too short for its type's table, they are left out and the result is still SUCCESS.
    switch (static_cast<UINT32>(getBulkBlockType())) {
    case BlockType_Normal:
        if (size >= N_VOICE_COMMON_BLOCK_SIZE)
            voiceCommonMoveTargets(*models.voice, *models.multi, voiceCommonNormalRows, data, direction);
        break;
    case BlockType_Drum:
        if (size >= D_VOICE_COMMON_BLOCK_SIZE)
            voiceCommonMoveTargets(*models.voice, *models.multi, voiceCommonDrumRows, data, direction);
        break;
    default:
        break;
    }
    return BDAErrChecker::SUCCESS;
}

// ---- reverb and chorus -----------------------------------------------------------------------------

BulkExecuterVoiceCommonRev::~BulkExecuterVoiceCommonRev() = default;

// Needs only the multi model, so it works even when no voice model is found. The 16-bit effect
// values come first, then two byte settings directly behind them.
BDAErr BulkExecuterVoiceCommonRev::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    if (checkDataSize(data, size) != BDAErrChecker::SUCCESS || size < MULTI_COMMON_REV_BLOCK_SIZE) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Wrong data length. (normal Voice Common Rev): Correct = [%02x], Data = [%02x]\n",
                          getDataSize(), size);
        return BDAErrChecker::ERROR_MSG_SIZE;
    }
    VoiceCommonModels const models =
        voiceCommonChooseModels(isServerModel(), getVoicePartNum(), jobTools(), temporaryModelHolder());
    if (!models.multi) return voiceCommonNoModel();
    execBulkBlockFx(&models.multi->reverb.param16, data, direction);
    for (UINT32 p = 0; p < 2; ++p)
        execParam(&models.multi->reverb.param8, p, data + VoiceFxParam8Offset + p, direction);
    return BDAErrChecker::SUCCESS;
}

BulkExecuterVoiceCommonCho::~BulkExecuterVoiceCommonCho() = default;

// Same path as the reverb, with the chorus block as target and a third byte setting, which makes
// the block one byte longer.
BDAErr BulkExecuterVoiceCommonCho::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    if (checkDataSize(data, size) != BDAErrChecker::SUCCESS || size < MULTI_COMMON_CHO_BLOCK_SIZE) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Wrong data length. (normal Voice Common): Correct = [%02x], Data = [%02x]\n",
                          getDataSize(), size);
        return BDAErrChecker::ERROR_MSG_SIZE;
    }
    VoiceCommonModels const models =
        voiceCommonChooseModels(isServerModel(), getVoicePartNum(), jobTools(), temporaryModelHolder());
    if (!models.multi) return voiceCommonNoModel();
    execBulkBlockFx(&models.multi->chorus.param16, data, direction);
    for (UINT32 p = 0; p < 3; ++p)
        execParam(&models.multi->chorus.param8, p, data + VoiceFxParam8Offset + p, direction);
    return BDAErrChecker::SUCCESS;
}

// ---- insertion A and B -----------------------------------------------------------------------------

BulkExecuterVoiceCommonInsAB::~BulkExecuterVoiceCommonInsAB() = default;

// One executer serves four block types: the type tells A from B, and normal and drum voices share
// the same two insertion blocks in the model.
BDAErr BulkExecuterVoiceCommonInsAB::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    if (checkDataSize(data, size) != BDAErrChecker::SUCCESS || size < FxBlockSize) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Wrong data length. (normal Voice Ins AB): Correct = [%02x], Data = [%02x]\n",
                          getDataSize(), size);
        return BDAErrChecker::ERROR_MSG_SIZE;
    }
    VoiceCommonModels const models =
        voiceCommonChooseModels(isServerModel(), getVoicePartNum(), jobTools(), temporaryModelHolder());
    if (!models.voice) return voiceCommonNoModel();
    UINT32 block = 0;
    switch (static_cast<UINT32>(getBulkBlockType())) {
    case BlockType_NormalA:
    case BlockType_DrumA:
        block = 0;
        break;
    case BlockType_NormalB:
    case BlockType_DrumB:
        block = 1;
        break;
    // Unlike in the common block, an unknown type is an error here, because without it there is no
    // telling which insertion block is meant. It returns before any value moves.
    default:
        UDEBUG_LOCATION();
        UDebug::dumpError("Ins Block Error !\n");
        return BDAErrChecker::ERROR_ALL;
    }
    execBulkBlockFx(&models.voice->insertion.blocks[block].param16, data, direction);
    return BDAErrChecker::SUCCESS;
}

// ---- controller ------------------------------------------------------------------------------------

BulkExecuterVoiceCommonCtrl::~BulkExecuterVoiceCommonCtrl() = default;

// The drum size is the minimum for both types, as the six controller sets are common to them.
BDAErr BulkExecuterVoiceCommonCtrl::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    if (checkDataSize(data, size) != BDAErrChecker::SUCCESS || size < D_VOICE_COMMON_CTRL_BLOCK_SIZE) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Wrong data length. (Voice Common Ctrl): Correct = [%02x], Data = [%02x]\n", getDataSize(),
                          size);
        return BDAErrChecker::ERROR_MSG_SIZE;
    }
    VoiceCommonModels const models =
        voiceCommonChooseModels(isServerModel(), getVoicePartNum(), jobTools(), temporaryModelHolder());
    if (!models.voice) return voiceCommonNoModel();
    voiceCommonMoveRows(models.voice->common.param8, voiceCtrlSetRows, data, direction);
    // Type and size must both match: the rows behind the sets reach byte 68, beyond what the first
    // size test guarantees.
    if (static_cast<UINT32>(getBulkBlockType()) == BlockType_Normal && size >= N_VOICE_COMMON_CTRL_BLOCK_SIZE)
        voiceCommonMoveRows(models.voice->common.param8, voiceCtrlNormalRows, data, direction);
    return BDAErrChecker::SUCCESS;
}

// ---- arpeggio --------------------------------------------------------------------------------------

BulkExecuterVoiceCommonArp::~BulkExecuterVoiceCommonArp() = default;

// A wrong size gives ERROR_ALL here, the same code as a missing model, so the caller can tell the
// two apart only by the log.
BDAErr BulkExecuterVoiceCommonArp::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    if (checkDataSize(data, size) != BDAErrChecker::SUCCESS || size < N_VOICE_COMMON_ARP_BLOCK_SIZE) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Wrong data length. (normal Voice Arp): Correct = [%02x], Data = [%02x]\n", getDataSize(),
                          size);
        return BDAErrChecker::ERROR_ALL;
    }
    VoiceCommonModels const models =
        voiceCommonChooseModels(isServerModel(), getVoicePartNum(), jobTools(), temporaryModelHolder());
    if (!models.arpeggio) return voiceCommonNoModel();
    ArpeggioParameterModel& arpeggio = *models.arpeggio;
    // These two settings belong to the whole arpeggio model, not to a part, so a block received
    // for one part also replaces them for the others.
    voiceCommonMoveRows(arpeggio.common.param8, voiceArpCommon8Rows, data, direction);
    voiceCommonMoveRows(arpeggio.common.param16, voiceArpCommon16Rows, data, direction);
    // The full part byte: a part beyond the array reaches a stand-in that refuses everything.
    auto& part = arpeggio.parts[getVoicePartNum()];
    voiceCommonMoveRows(part.param8, voiceArpPart8Rows, data, direction);
    voiceCommonMoveRows(part.param16, voiceArpPart16Rows, data, direction);
    return BDAErrChecker::SUCCESS;
}

// ---- audition --------------------------------------------------------------------------------------

BulkExecuterVoiceCommonAudition::~BulkExecuterVoiceCommonAudition() = default;

// Moves four bytes in all, one 14-bit value and two byte settings, to or from the voice model. As
// with the arpeggio block, a wrong size is reported as ERROR_ALL.
BDAErr BulkExecuterVoiceCommonAudition::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    if (checkDataSize(data, size) != BDAErrChecker::SUCCESS || size < N_VOICE_COMMON_AUDITION_BLOCK_SIZE) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Wrong data length. ( Voice Audition ): Correct = [%02x], Data = [%02x]\n", getDataSize(),
                          size);
        return BDAErrChecker::ERROR_ALL;
    }
    VoiceCommonModels const models =
        voiceCommonChooseModels(isServerModel(), getVoicePartNum(), jobTools(), temporaryModelHolder());
    if (!models.voice) return voiceCommonNoModel();
    voiceCommonMoveRows(models.voice->audition.param16, voiceAudition16Rows, data, direction);
    voiceCommonMoveRows(models.voice->audition.param8, voiceAudition8Rows, data, direction);
    return BDAErrChecker::SUCCESS;
}

} // namespace BDA_tollan
