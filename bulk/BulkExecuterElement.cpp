/*
 * Carries three kinds of block between message bytes and an element node of a voice model: the
 * oscillator and filter halves of a normal voice element, and one drum key. Constexpr tables say
 * which byte offset holds which parameter and in what encoding, and one table serves both
 * directions, so receiving and dumping cannot drift apart. Each execBulkBlock checks the size,
 * finds the node, then walks its table in order. The node depends on the index given by set and on
 * the shared part number and server flag, so these must be in place before the call.
 */
#include "bulk/BulkExecuterElement.h"

#include "bulk/BulkFieldCodecs.h"
#include "bulk/BulkFieldMove.h"
#include "instrument/controller/CoreModel.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/events/UDebug.h"
#include "services/model/ModelParameters.h"

#include <array>

namespace BDA_tollan {

namespace {

// One field of an element layout: the block it goes to (param8 or param16), and
// for a bit-k field the bit it takes in its byte.
struct ElementFieldRow {
    // Counted from the start of the block's data, not of the message.
    UINT8 offset;
    // Index within the block that param16 selects. The two number separately: oscillator offsets 0
    // and 3 both carry parameter 0, the first of param8, the second of param16.
    UINT8 parameter;
    BulkFieldEncoding encoding;
    // Stays 0 for the other encodings.
    UINT8 bit;
    bool param16;
};

// The casts narrow to UINT8, so offsets and parameters must stay below 256. elementRowsValid sees
// only the narrowed offset.
constexpr ElementFieldRow elementP8(UINT32 offset, UINT32 parameter,
                                    BulkFieldEncoding encoding = BulkField_Byte) {
    return {static_cast<UINT8>(offset), static_cast<UINT8>(parameter), encoding, 0, false};
}
constexpr ElementFieldRow elementP8Bit(UINT32 offset, UINT32 parameter, UINT32 bit) {
    return {static_cast<UINT8>(offset), static_cast<UINT8>(parameter), BulkField_BitK,
            static_cast<UINT8>(bit), false};
}
// The only helper that selects param16; such a field always uses the 14-bit encoding.
constexpr ElementFieldRow elementP16(UINT32 offset, UINT32 parameter) {
    return {static_cast<UINT8>(offset), static_cast<UINT8>(parameter), BulkField_14Bit, 0, true};
}

// Rows are carried in this order, which is also offset order: every row lies
// inside the block, after the previous one (bit-k rows may share their byte, in
// rising bit order).
template <class Rows> constexpr bool elementRowsValid(Rows const& rows, UINT32 size) {
    // First byte not yet taken by an earlier row. Gaps are allowed, overlaps are not.
    UINT32 end = 0;
    bool first = true;
    ElementFieldRow previous{};
    for (ElementFieldRow const& row : rows) {
        if (row.offset + bulkFieldSize(row.encoding) > size) return false;
        if (row.encoding == BulkField_BitK && row.bit > 7) return false;
        // For example, bit 1 at offset 26 after bit 0 at offset 26 is accepted although end is
        // already 27; bit 0 again, or a whole-byte field at 26, is refused.
        bool const shared = !first && row.encoding == BulkField_BitK && previous.encoding == BulkField_BitK &&
                            previous.offset == row.offset && previous.bit < row.bit;
        if (!shared && row.offset < end) return false;
        end = row.offset + bulkFieldSize(row.encoding);
        previous = row;
        first = false;
    }
    return true;
}

// 83 param8 fields, parameters 0 to 82, plus one param16 field. Too small a count fails to compile
// inside the builder, and too large a count leaves zeroed rows at offset 0, which elementRowsValid
// refuses.
constexpr UINT32 ElementOscRowSum = 84;
constexpr std::array<ElementFieldRow, ElementOscRowSum> makeElementOscRows() {
    std::array<ElementFieldRow, ElementOscRowSum> rows{};
    UINT32 n = 0;
    for (UINT32 p = 0; p <= 2; ++p)
        rows[n++] = elementP8(p, p);
    // Takes offsets 3 and 4, so from here on the param8 offsets run ahead of their parameter
    // numbers: parameter 3 lies at offset 5.
    rows[n++] = elementP16(3, 0);
    for (UINT32 p = 3; p <= 19; ++p)
        rows[n++] = elementP8(p + 2, p);
    rows[n++] = elementP8(23, 20);
    rows[n++] = elementP8(24, 21);
    // Six parameters share the byte at offset 26: k = 3 puts parameter 25 in bit 3. Offsets 25 and
    // 27 belong to no row, so this code neither reads nor writes them.
    for (UINT32 k = 0; k <= 5; ++k)
        rows[n++] = elementP8Bit(26, 22 + k, k);
    for (UINT32 k = 0; k <= 2; ++k)
        rows[n++] = elementP8Bit(28, 28 + k, k);
    rows[n++] = elementP8(29, 31);
    rows[n++] = elementP8(30, 32);
    for (UINT32 p = 33; p <= 36; ++p)
        rows[n++] = elementP8(p - 1, p);
    for (UINT32 p = 37; p <= 45; ++p)
        rows[n++] = elementP8(p, p);
    for (UINT32 p = 46; p <= 53; ++p)
        rows[n++] = elementP8(p + 1, p);
    // Split fields are spaced two bytes apart: parameters 54 to 57 start at offsets 55, 57, 59 and
    // 61.
    for (UINT32 k = 0; k < 4; ++k)
        rows[n++] = elementP8(55 + 2 * k, 54 + k, BulkField_Split8);
    rows[n++] = elementP8(63, 58);
    for (UINT32 p = 59; p <= 61; ++p)
        rows[n++] = elementP8(p + 6, p);
    for (UINT32 p = 62; p <= 70; ++p)
        rows[n++] = elementP8(p + 7, p);
    for (UINT32 k = 0; k < 5; ++k)
        rows[n++] = elementP8(78 + 2 * k, 71 + k, BulkField_Split8);
    for (UINT32 p = 76; p <= 82; ++p)
        rows[n++] = elementP8(p + 12, p);
    return rows;
}
constexpr auto elementOscRows = makeElementOscRows();
static_assert(elementRowsValid(elementOscRows, N_VOICE_ELM_OCS_BLOCK_SIZE));
// Ties the table's end to the block size: the last row is parameter 82 at offset 94, so the size
// must be 95. A slip in one of the loops above would move it.
static_assert(elementOscRows.back().offset == N_VOICE_ELM_OCS_BLOCK_SIZE - 1 &&
              elementOscRows.back().parameter == 82);

// One row for each parameter from 83 to 135, 53 in all. The filter block continues where the
// oscillator block stops, so a full element needs both blocks.
constexpr UINT32 ElementFilterRowSum = 135 - 83 + 1;
constexpr std::array<ElementFieldRow, ElementFilterRowSum> makeElementFilterRows() {
    std::array<ElementFieldRow, ElementFilterRowSum> rows{};
    UINT32 n = 0;
    rows[n++] = elementP8(0, 83);
    rows[n++] = elementP8(1, 84, BulkField_Split8);
    rows[n++] = elementP8(3, 85);
    rows[n++] = elementP8(5, 86);
    rows[n++] = elementP8(6, 87);
    rows[n++] = elementP8(7, 88, BulkField_Split8);
    rows[n++] = elementP8(10, 89, BulkField_Split8);
    rows[n++] = elementP8(12, 90, BulkField_Split8);
    // The subtracted constant is the distance between parameter and offset in this run: 91 - 77 =
    // 14 up to 95 - 77 = 18. It changes after each group of split fields or skipped byte.
    for (UINT32 p = 91; p <= 95; ++p)
        rows[n++] = elementP8(p - 77, p);
    for (UINT32 k = 0; k < 5; ++k)
        rows[n++] = elementP8(19 + 2 * k, 96 + k, BulkField_Split8);
    for (UINT32 p = 101; p <= 111; ++p)
        rows[n++] = elementP8(p - 72, p);
    for (UINT32 k = 0; k < 4; ++k)
        rows[n++] = elementP8(40 + 2 * k, 112 + k, BulkField_Split8);
    for (UINT32 p = 116; p <= 119; ++p)
        rows[n++] = elementP8(p - 68, p);
    rows[n++] = elementP8(52, 120, BulkField_Split8);
    rows[n++] = elementP8(54, 121);
    rows[n++] = elementP8(55, 122, BulkField_Split8);
    for (UINT32 p = 123; p <= 135; ++p)
        rows[n++] = elementP8(p - 66, p);
    return rows;
}
constexpr auto elementFilterRows = makeElementFilterRows();
static_assert(elementRowsValid(elementFilterRows, N_VOICE_ELM_FILTER_BLOCK_SIZE));
// The last row is parameter 135 at offset 135 - 66 = 69, which fixes the block size at 70.
static_assert(elementFilterRows.back().offset == N_VOICE_ELM_FILTER_BLOCK_SIZE - 1);

// A key uses the same node type and parameter numbers as a normal element but carries only some of
// them. Parameter 84 lies here at offset 32 and in the filter block at offset 1, split in both.
// Parameters without a row, such as 2, are not moved by a key block.
constexpr ElementFieldRow elementDrumKeyRows[] = {
    elementP8(0, 0),
    elementP8(1, 1),
    elementP8(3, 3),
    elementP8(4, 4),
    elementP8(5, 5),
    elementP16(6, 0),
    elementP8(8, 6),
    elementP8(9, 7),
    elementP8(10, 8),
    elementP8(11, 18),
    elementP8(12, 19),
    elementP8(14, 20),
    elementP8(15, 21),
    elementP8(16, 33),
    elementP8(17, 34),
    elementP8(19, 37),
    elementP8(20, 38),
    elementP8(21, 39),
    elementP8(25, 44),
    elementP8(28, 59),
    elementP8(29, 60),
    elementP8(30, 61),
    elementP8(32, 84, BulkField_Split8),
    elementP8(34, 85),
    elementP8(35, 86),
    elementP8(37, 88, BulkField_Split8),
    elementP8(39, 118),
    elementP8(40, 119),
    elementP8(41, 120, BulkField_Split8),
    elementP8(43, 121),
    elementP8(44, 122, BulkField_Split8),
    elementP8(46, 123),
};
// The array takes its length from the list, and a dropped row would only look like a gap to
// elementRowsValid, so the count is fixed here.
static_assert(sizeof(elementDrumKeyRows) / sizeof(elementDrumKeyRows[0]) == 32);
static_assert(elementRowsValid(elementDrumKeyRows, D_VOICE_KEY_BLOCK_SIZE));

using ElementBlockNode = CMA_tollan::VoiceParameterModel::ElementNode;

// The element block stops correcting its break points while a block is carried,
// so that fields arriving in layout order are not corrected against each other.
class ElementCorrectionOff {
public:
    explicit ElementCorrectionOff(ElementBlockNode::ExceptionalParam8& block) : block_(block) {
        block_.changeCorrectType(false);
    }
    // Runs on every way out of the scope. It switches correction on rather than restoring an
    // earlier state, so two guards on one block must not be nested.
    ~ElementCorrectionOff() { block_.changeCorrectType(true); }
    ElementCorrectionOff(ElementCorrectionOff const&) = delete;
    ElementCorrectionOff& operator=(ElementCorrectionOff const&) = delete;

private:
    // The guarded block belongs to the voice model, which must stay alive until the guard is gone.
    ElementBlockNode::ExceptionalParam8& block_;
};

// A template because param8 and param16 hold different value types; the row's encoding decides how
// many bytes at its offset are used.
template <class T>
void elementMoveField(ModelSrv_tollan::ModelParameters<T>& block, ElementFieldRow const& row, UINT8* data,
                      BulkDumpType direction) {
    moveBulkField(block, row.parameter, row.encoding, row.bit, data + row.offset, direction);
}

template <class Rows>
void elementMoveRows(ElementBlockNode& node, Rows const& rows, UINT8* data, BulkDumpType direction) {
    // Does no bounds check: the caller must have made sure that data holds the full block for
    // which the table was validated.
    for (ElementFieldRow const& row : rows) {
        if (row.param16)
            elementMoveField(node.param16, row, data, direction);
        else
            elementMoveField(node.param8, row, data, direction);
    }
}

// The element (or key) of the live voice of the part, or of the temporary
// model's voice, as the shared server flag says. Null, after a log line, when
// the voice is missing or has no such element.
ElementBlockNode* elementFindNode(bool server, UINT8 part, CMA_tollan::JobTools* tools,
                                  CMA_tollan::TemporaryCoreModel** holder, UINT32 index, char const* what) {
    // Missing tools, a missing core model and a missing voice all leave this null and share one
    // error path.
    CMA_tollan::VoiceParameterModel* voice = nullptr;
    if (tools) {
        if (server) {
            CMA_tollan::CoreModel* core = tools->getCoreModel();
            // The mask keeps the part within 0 to 15, so part 18 would select voice 2. Only the
            // live branch masks; the temporary branch passes the part on unchanged.
            voice = core ? core->voice(part & 0x0F) : nullptr;
        } else {
            // The holder is read on each call, so a replaced temporary model is picked up without
            // rebuilding the executers.
            voice = tools->getTemporaryVoiceModel(holder ? *holder : nullptr, part);
        }
    }
    if (!voice) {
        UDEBUG_LOCATION();
        // The same text is logged when the live voice is the one missing, so the line alone does
        // not tell which model was asked for.
        UDebug::dumpError("Temporary Model is NULL !!!\n");
        return nullptr;
    }
    UINT32 const count = voice->elements.getElementCount();
    // Indexes count from 0: with 8 elements, 7 is the last one accepted.
    if (index >= count) {
        UDEBUG_LOCATION();
        UDebug::dumpError("%s %u is beyond the %u elements of the voice model.\n", what, index, count);
        return nullptr;
    }
    // Points into the voice model, so it is for use within the current call and must not be kept.
    return &voice->elements[index];
}

} // namespace

// ---- oscillator ------------------------------------------------------------------------------------

BulkExecuterNormalVoiceElmOsc::~BulkExecuterNormalVoiceElmOsc() = default;

// The element number is the index set on the executer, counted from 0.
UINT8 BulkExecuterNormalVoiceElmOsc::getElmNum() {
    return getIndex();
}

BDAErr BulkExecuterNormalVoiceElmOsc::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    // checkDataSize compares with the size given at construction; the second test compares with
    // the constant that the table was validated against. Together they keep the row walk inside
    // the data even if the object was built with a smaller size. Both apply in either direction,
    // so a dump buffer must have its full size beforehand.
    if (checkDataSize(data, size) != BDAErrChecker::SUCCESS || size < N_VOICE_ELM_OCS_BLOCK_SIZE) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Wrong data length. (normal Voice Elm Osc): Correct = [%02x], Data = [%02x]\n",
                          getDataSize(), size);
        return BDAErrChecker::ERROR_MSG_SIZE;
    }
    // The lookup comes after the size check, so a block of the wrong size never reaches a model.
    ElementBlockNode* node = elementFindNode(isServerModel(), getVoicePartNum(), jobTools(),
                                             temporaryModelHolder(), getElmNum(), "Element");
    if (!node) return BDAErrChecker::ERROR_ALL;
    // Needs a valid node, hence after the null check, and must stay in scope until the rows are
    // done. It is set for dumps as well.
    ElementCorrectionOff const off(node->param8);
    elementMoveRows(*node, elementOscRows, data, direction);
    return BDAErrChecker::SUCCESS;
}

// ---- filter ----------------------------------------------------------------------------------------

BulkExecuterNormalVoiceElmFilter::~BulkExecuterNormalVoiceElmFilter() = default;

UINT8 BulkExecuterNormalVoiceElmFilter::getElmNum() {
    return getIndex();
}

BDAErr BulkExecuterNormalVoiceElmFilter::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    // The same double check as for the oscillator, here with the 70 bytes of the filter table.
    if (checkDataSize(data, size) != BDAErrChecker::SUCCESS || size < N_VOICE_ELM_FILTER_BLOCK_SIZE) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Wrong data length. (normal Voice Elm Filter): Correct = [%02x], Data = [%02x]\n",
                          getDataSize(), size);
        return BDAErrChecker::ERROR_MSG_SIZE;
    }
    ElementBlockNode* node = elementFindNode(isServerModel(), getVoicePartNum(), jobTools(),
                                             temporaryModelHolder(), getElmNum(), "Element");
    if (!node) return BDAErrChecker::ERROR_ALL;
    // Correction is off only within this call. It comes back on between an element's oscillator
    // and filter blocks, as each has its own guard.
    ElementCorrectionOff const off(node->param8);
    elementMoveRows(*node, elementFilterRows, data, direction);
    return BDAErrChecker::SUCCESS;
}

// ---- drum key --------------------------------------------------------------------------------------

BulkExecuterDrumVoiceKey::~BulkExecuterDrumVoiceKey() = default;

// Used directly as an index into the voice's elements; no note number offset is added here.
UINT8 BulkExecuterDrumVoiceKey::getKeyNum() {
    return getIndex();
}

BDAErr BulkExecuterDrumVoiceKey::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    if (checkDataSize(data, size) != BDAErrChecker::SUCCESS || size < D_VOICE_KEY_BLOCK_SIZE) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Wrong data length. (Drum Voice Key): Correct = [%02x], Data = [%02x]\n",
                          getDataSize(), size);
        return BDAErrChecker::ERROR_MSG_SIZE;
    }
    // Keys are kept as elements of the voice model, so the lookup is shared, and "Key" only
    // changes the log text.
    ElementBlockNode* node = elementFindNode(isServerModel(), getVoicePartNum(), jobTools(),
                                             temporaryModelHolder(), getKeyNum(), "Key");
    if (!node) return BDAErrChecker::ERROR_ALL;
    // Keys keep the model's corrections on.
    elementMoveRows(*node, elementDrumKeyRows, data, direction);
    // The row moves report nothing back: SUCCESS means that the size matched and the key was
    // found.
    return BDAErrChecker::SUCCESS;
}

} // namespace BDA_tollan
