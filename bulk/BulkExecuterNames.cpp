/*
 * Answers the editor's requests for blocks of content names, one executer serving waveforms and
 * one arpeggios. Both check the buffer size, refuse a received block and hand over to one filler,
 * which takes whatever differs between them from a constant record. The group comes from the low
 * part of the current address, so that address must be set before execBulkBlock runs. Names go
 * straight into the caller's buffer, and the first one that fails ends the block with an error.
 */
#include "bulk/BulkExecuterNames.h"

#include "instrument/jobs/JobTools.h"
#include "services/events/UDebug.h"

#include <string>

namespace BDA_tollan {

namespace {

constexpr UINT32 editorNameUserBank = 1;
// The result a name getter gives on success; the filler treats every other value as a failure.
constexpr UINT32 editorNameDone = 1;

// What tells the two name blocks apart.
struct EditorNameKind {
    char const* requestOnly;
    char const* gettingError;
    char const* tooLong; // null: no log line
    UINT32 firstNumber;  // content number of name 0 of group 0
    // A member pointer lets the filler call the right getter without a branch, so both getters
    // must keep this one signature.
    UINT32 (CMA_tollan::JobTools::*getName)(UINT32, UINT32, std::string&);
};

constexpr EditorNameKind editorWaveNameKind = {
    "Editor wave bulk is request only !!!\n",
    "Wave Name getting error !!!\n",
    "WaveName is too long !!!\n",
    1,
    &CMA_tollan::JobTools::getWaveformContentName,
};

constexpr EditorNameKind editorArpNameKind = {
    "Editor arp bulk is request only !!!\n",
    "Arp Name getting error !!!\n",
    nullptr,
    0,
    &CMA_tollan::JobTools::getArpeggioContentName,
};

// Sending only: the sixteen names of the group into their zeroed slots. A byte
// with bit 7 set cannot travel in a bulk dump and goes as '?'.
BDAErr editorNameFillBlock(EditorNameKind const& kind, CMA_tollan::JobTools* tools, UINT8 group, UINT8* data) {
    if (!tools) return BDAErrChecker::ERROR_ALL;
    for (UINT32 i = 0; i < NUM_OF_NAME_IN_EACH_GROUP; ++i) {
        // With group 2 and i = 3 this gives 32 + 3 + 1 = 36 for a waveform and 35 for an arpeggio.
        UINT32 const number = NUM_OF_NAME_IN_EACH_GROUP * group + i + kind.firstNumber;
        std::string name;
        // One failed lookup gives up the whole block, though the slots filled before it keep their
        // names in data.
        if ((tools->*kind.getName)(number, editorNameUserBank, name) != editorNameDone) {
            UDEBUG_LOCATION();
            UDebug::dumpError("%s", kind.gettingError);
            return BDAErrChecker::ERROR_ALL;
        }
        // A name of exactly 28 characters still fits and leaves no terminating zero. A longer one
        // would run into the next slot, so the block is refused rather than the name cut.
        if (name.size() > EDITOR_WAVEARP_NAME_LENGTH) {
            if (kind.tooLong) {
                UDEBUG_LOCATION();
                UDebug::dumpError("%s", kind.tooLong);
            }
            return BDAErrChecker::ERROR_ALL;
        }
        UINT8* slot = data + EDITOR_WAVEARP_NAME_LENGTH * i;
        // Only the characters of the name are written. The zeros behind a short name are those the
        // caller put there.
        for (std::size_t c = 0; c < name.size(); ++c) {
            UINT8 byte = static_cast<UINT8>(name[c]);
            if (byte & 0x80) {
                UDEBUG_LOCATION();
                UDebug::dumpError("Name of content %u: byte %u is 0x%02X, no 7-bit character; sent as '?'.\n",
                                  number, static_cast<UINT32>(c), byte);
                byte = '?';
            }
            slot[c] = byte;
        }
    }
    return BDAErrChecker::SUCCESS_RECEIVED_1BLOCK_BULK;
}

} // namespace

BulkExecuterEditorBase::~BulkExecuterEditorBase() = default;

BulkExecuterEditorWaveName::~BulkExecuterEditorWaveName() = default;

BDAErr BulkExecuterEditorWaveName::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    // The second test covers the filler, which may write up to 448 bytes whatever length
    // getDataSize() gives.
    if (checkDataSize(data, size) != BDAErrChecker::SUCCESS || size < EDITOR_WAVEARP_NAME_SIZE) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Wrong data length. (Editor Wave Name): Correct = [%02x], Data = [%02x]\n", getDataSize(),
                          size);
        return BDAErrChecker::ERROR_MSG_SIZE;
    }
    // A nonzero direction means a received block.
    if (direction) {
        UDEBUG_LOCATION();
        UDebug::dumpError("%s", editorWaveNameKind.requestOnly);
        return BDAErrChecker::ERROR_ALL;
    }
    return editorNameFillBlock(editorWaveNameKind, jobTools(), currentAddress().getLoAddress(), data);
}

BulkExecuterEditorArpName::~BulkExecuterEditorArpName() = default;

BDAErr BulkExecuterEditorArpName::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    if (checkDataSize(data, size) != BDAErrChecker::SUCCESS || size < EDITOR_WAVEARP_NAME_SIZE) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Wrong data length. (Editor Arp Name): Correct = [%02x], Data = [%02x]\n", getDataSize(),
                          size);
        return BDAErrChecker::ERROR_MSG_SIZE;
    }
    if (direction) {
        UDEBUG_LOCATION();
        UDebug::dumpError("%s", editorArpNameKind.requestOnly);
        return BDAErrChecker::ERROR_ALL;
    }
    // Group 0 asks for numbers 0 to 15 here, where the waveform block asks for 1 to 16.
    return editorNameFillBlock(editorArpNameKind, jobTools(), currentAddress().getLoAddress(), data);
}

} // namespace BDA_tollan
