// What a received bulk dump may do: whether a block's address fits the state and
// the target its header announced, what a header being sent loads, and what the
// footer does with the filled temporary model.
#include "instrument/jobs/JobTools.h"

#include "instrument/controller/CoreModel.h"
#include "instrument/controller/RecevedMidiCtrlManagementTool.h"
#include "instrument/jobs/JobResults.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"

namespace CMA_tollan {

namespace {

// Bulk targets (address mid of the header and footer blocks).
constexpr UINT8 bulkTargetEditNormalVoice = 15;
// The constant names carry the address mid, not the bank index: bulkVoiceBankOf turns 32, 33 and
// 40 into bank indexes 13, 12 and 14.
constexpr UINT8 bulkTargetVoiceBank32 = 32;
constexpr UINT8 bulkTargetVoiceBank33 = 33;
constexpr UINT8 bulkTargetVoiceBank40 = 40;
constexpr UINT8 bulkTargetEditDrumVoice = 47;
constexpr UINT8 bulkTargetEditMultiPart = 48;
constexpr UINT8 bulkTargetMixingVoice = 49;
constexpr UINT8 bulkTargetEditMulti = 95;
// Equal to the multi edit target, so checkBulkCtrlTarget turns away 96 and above before it looks
// at state or number.
constexpr UINT8 bulkTargetLast = 95;

// Block addresses (high byte).
constexpr UINT8 bulkBlockHeader = 14;
constexpr UINT8 bulkBlockFooter = 15;

// Editor-state parameters of a voice part block and of the multi block.
constexpr UINT32 bulkVoicePartMode = 0;
// Counts as set when it reads 1. Only the checks for data blocks look at it; header and footer
// checks look at the mode alone.
constexpr UINT32 bulkVoicePartStoreCompare = 1;
constexpr UINT32 bulkMultiMode = 5;
constexpr UINT32 bulkMultiStoreCompare = 6;
constexpr UINT8 bulkModeCompare = 2;

// Lies outside the bank indexes 0 to 15 that bulkVoiceBankOf can return, so it cannot be mistaken
// for a bank.
constexpr UINT8 bulkNoBank = 0xFF;

// The voice bank (index of the voice bank table) a target stores into or loads
// from; bulkNoBank for a target that is no voice bank.
UINT8 bulkVoiceBankOf(UINT8 target) {
    // Targets 0 to 7 are their own bank index. The later ones are not in step: 9 gives 11 while 10
    // gives 8, and 8 itself falls to the default and has no bank.
    if (target <= 7) return target;
    switch (target) {
    case 9:
        return 11;
    case 10:
        return 8;
    case 11:
        return 9;
    case 12:
        return 10;
    case bulkTargetVoiceBank32:
        return 13;
    case bulkTargetVoiceBank33:
        return 12;
    case bulkTargetVoiceBank40:
        return 14;
    case bulkTargetMixingVoice:
        return 15;
    default:
        return bulkNoBank;
    }
}

// The value starts at 0, so a get that writes nothing reads as 0, which matches neither the
// compare mode (2) nor a set store flag (1).
UINT8 bulkRead8(ModelParams<UINT8>& block, UINT32 index) {
    UINT8 v = 0;
    block.get(v, index, false);
    return v;
}

} // namespace

// Shared by the edit buffer checks and the multi part checks. Without a core model or an
// additional model there is no compare state to consult, and the answer is JobResult_Done.
UINT32 JobTools::compareModeOfVoicePart(UINT32 part, bool withStoreFlag) {
    AdditionalParameterModel* additional = coreModel_ ? coreModel_->additional() : nullptr;
    if (!additional) return JobResult_Done;
    // Must come before the indexing below; the multi part path limits a header's number to 15, but
    // the actual element count is tested only here.
    if (part >= additional->voice.parts.getElementCount()) return JobResult_OutOfRange;
    ModelParams<UINT8>& block = additional->voice.parts[part].param8;
    if (bulkRead8(block, bulkVoicePartMode) == bulkModeCompare) return JobResult_InCompareMode;
    if (withStoreFlag && bulkRead8(block, bulkVoicePartStoreCompare) == 1) return JobResult_InCompareMode;
    return JobResult_Done;
}

// The order of the tests decides which result the caller sees: state first, then voice type, then
// compare mode, then number. Part 0 is used throughout, as the edit buffer in voice state is the
// voice of part 0.
UINT32 JobTools::checkVoiceEditTarget(UINT8 voiceType, UINT8 number, bool forBlock) {
    if (!isStateVoice()) return JobResult_WrongState;
    VoiceParameterModel* voice = liveVoice(0);
    UINT8 type = 0;
    if (voice) voice->common.type.get(type, false);
    // The null test has to stand first: type keeps its initial 0 when there is no voice, and that
    // 0 must not be compared with voiceType as if it had been read.
    if (!voice || type != voiceType) return JobResult_WrongVoiceType;
    // A data block is refused while a store compares too; it carries no number.
    UINT32 const r = compareModeOfVoicePart(0, forBlock);
    if (r != JobResult_Done) return r;
    // A header or footer must name number 0. For a data block the number passed in is the one
    // recorded from the header, and it is not tested again.
    if (!forBlock && number != 0) return JobResult_OutOfRange;
    return JobResult_Done;
}

// Used for the header, for the footer, and again by the load and store methods. It reads the
// current state each time, so a footer can be refused although its header passed, for instance
// when the state left multi in between.
UINT32 JobTools::checkBulkCtrlTarget(UINT8 target, UINT8 number) {
    if (target > bulkTargetLast) return JobResult_Failed;
    // The gap at 8 is deliberate in the range test: 8, like 13 and 14, reaches the default below
    // and gives JobResult_Failed, whereas 9 with number 127 is accepted.
    if (target <= 7 || (target >= 9 && target <= 12))
        return number > 127 ? JobResult_OutOfRange : JobResult_Done;
    switch (target) {
    case bulkTargetVoiceBank32:
        return number > 63 ? JobResult_OutOfRange : JobResult_Done;
    case bulkTargetVoiceBank33:
        return number != 0 ? JobResult_OutOfRange : JobResult_Done;
    case bulkTargetVoiceBank40:
        return number > 31 ? JobResult_OutOfRange : JobResult_Done;
    case bulkTargetEditNormalVoice:
        return checkVoiceEditTarget(VoiceParameterModel::VoiceType_Normal, number, false);
    case bulkTargetEditDrumVoice:
        return checkVoiceEditTarget(VoiceParameterModel::VoiceType_Drum, number, false);
    case bulkTargetEditMultiPart:
        if (!isStateMulti()) return JobResult_WrongState;
        if (number > 15) return JobResult_OutOfRange;
        // Passes false, so a store in compare does not stop a header or footer; the data blocks of
        // the same dump are checked with true.
        return compareModeOfVoicePart(number, false);
    case bulkTargetMixingVoice:
        if (!isStateMulti()) return JobResult_WrongState;
        return number > 15 ? JobResult_OutOfRange : JobResult_Done;
    case bulkTargetEditMulti: {
        if (!isStateMulti()) return JobResult_WrongState;
        AdditionalParameterModel* additional = coreModel_ ? coreModel_->additional() : nullptr;
        if (additional && bulkRead8(additional->multi.param8, bulkMultiMode) == bulkModeCompare)
            return JobResult_InCompareMode;
        // The number is judged last, so a wrong state or compare mode is reported in preference to
        // JobResult_OutOfRange.
        return number != 0 ? JobResult_OutOfRange : JobResult_Done;
    }
    default:
        return JobResult_Failed;
    }
}

// Judges a voice data block by the target its header recorded, since the block's own address does
// not say where the dump is going. The drum flag tells which family of block addresses it came
// from.
UINT32 JobTools::checkRecordedTargetBlock(UINT8 recorded, UINT8 number, bool drum) {
    switch (recorded) {
    case bulkTargetEditMultiPart:
        if (!isStateMulti()) return JobResult_WrongState;
        return compareModeOfVoicePart(number, true);
    case bulkTargetMixingVoice:
        if (!isStateMulti()) return JobResult_WrongState;
        return checkMixingVoiceStoreSpace(false);
    // A voice edit buffer is judged by the blocks of its own voice type only.
    case bulkTargetEditNormalVoice:
        // A drum block inside a normal voice dump returns JobResult_Done without a check: with
        // target 15 recorded, address 70 passes here, while address 64 goes through
        // checkVoiceEditTarget.
        return drum ? JobResult_Done
                    : checkVoiceEditTarget(VoiceParameterModel::VoiceType_Normal, number, true);
    case bulkTargetEditDrumVoice:
        return drum ? checkVoiceEditTarget(VoiceParameterModel::VoiceType_Drum, number, true)
                    : JobResult_Done;
    // Bank targets such as 10 or 40 end here, as their data blocks depend on neither the edit
    // buffer nor the multi state.
    default:
        return JobResult_Done;
    }
}

// Follows one dump through three stages: the header records target and number, the data blocks are
// judged against that record, and the footer must repeat it and then clears it. For header and
// footer, mid is the target and low the number.
UINT32 JobTools::checkModeForReceivedSysExBulk(TemporaryCoreModel* /*model*/, UINT8 high, UINT8 mid,
                                               UINT8 low) {
    UINT8 const recorded = receivedMidiCtrl_ ? receivedMidiCtrl_->getBulkCtrlTarget()
                                             : RecevedMidiCtrlManagementTool::BulkCtrl_None;
    UINT8 const recordedNumber = receivedMidiCtrl_ ? receivedMidiCtrl_->getBulkCtrlNumber()
                                                   : RecevedMidiCtrlManagementTool::BulkCtrl_None;
    switch (high) {
    case 0:
    case 12:
    case 17:
    case 81:
    case 112:
    case 113:
        return JobResult_Done;
    case 10:
    case 13:
    case 97:
    case 98:
    case 99:
    case 100:
    case 101:
        return JobResult_NotHandled;
    case bulkBlockHeader:
        // Recorded before the check, so blocks that follow a refused header are judged against
        // that header's target and not against the one of an earlier dump.
        if (receivedMidiCtrl_) receivedMidiCtrl_->setBulkCtrlTarget(mid, low);
        return checkBulkCtrlTarget(mid, low);
    case bulkBlockFooter: {
        UINT32 r = checkBulkCtrlTarget(mid, low);
        // A footer closes the dump its header opened, and no other.
        if (r == JobResult_Done && (mid != recorded || low != recordedNumber)) r = JobResult_NotAcceptable;
        // Cleared whatever the result, so a refused footer ends the dump as well. The comparison
        // above works on copies taken at the start of the method.
        if (receivedMidiCtrl_) receivedMidiCtrl_->clearBulkCtrlTarget();
        return r;
    }
    case 54:
    case 55:
    case 56:
    case 57: {
        // These block addresses belong to a multi dump only; under another recorded target, such
        // as 48, they fail before the state is looked at.
        if (recorded != bulkTargetEditMulti) return JobResult_Failed;
        if (!isStateMulti()) return JobResult_WrongState;
        AdditionalParameterModel* additional = coreModel_ ? coreModel_->additional() : nullptr;
        if (additional && (bulkRead8(additional->multi.param8, bulkMultiMode) == bulkModeCompare ||
                           bulkRead8(additional->multi.param8, bulkMultiStoreCompare) == 1))
            return JobResult_InCompareMode;
        return JobResult_Done;
    }
    case 64:
    case 65:
    case 66:
        return checkRecordedTargetBlock(recorded, recordedNumber, false);
    case 70:
    case 71:
        return checkRecordedTargetBlock(recorded, recordedNumber, true);
    default:
        return JobResult_Failed;
    }
}

// Only targets with a bank can be loaded. The edit targets 15, 47, 48 and 95 may pass the check
// but have no bank, so they give JobResult_NotHandled. Target 10 with number 5 loads content
// number 5 of bank 8.
UINT32 JobTools::loadForReceivedSysExBulk(TemporaryCoreModel* model, UINT8 target, UINT8 number) {
    UINT32 const r = checkBulkCtrlTarget(target, number);
    if (r != JobResult_Done) return r;
    UINT8 const bank = bulkVoiceBankOf(target);
    if (bank == bulkNoBank) return JobResult_NotHandled;
    return loadVoiceFromTemporaryModel(model, getVoiceContentNumber(bank, number), 0);
}

// Checks the target again because the result depends on the state at the time of storing. Bank
// targets go to the stored voices, edit targets are reflected into the live models; 10, 11, 12, 40
// and 49 map to banks 8, 9, 10, 14 and 15.
UINT32 JobTools::storeForReceivedSysExBulk(TemporaryCoreModel* model, UINT8 target, UINT8 number) {
    UINT32 const r = checkBulkCtrlTarget(target, number);
    if (r != JobResult_Done) return r;
    switch (target) {
    case 10:
    case 11:
    case 12:
    case bulkTargetVoiceBank40:
    case bulkTargetMixingVoice:
        return storeVoiceFromTemporaryModel(model, getVoiceContentNumber(bulkVoiceBankOf(target), number), 0);
    case bulkTargetEditNormalVoice:
    case bulkTargetEditDrumVoice:
        return reflectVoiceFromTemporaryModel(model, 0);
    case bulkTargetEditMultiPart:
        // Here the number is the part that receives the voice; the check above has limited it to 0
        // to 15. The voice edit targets always use part 0.
        return reflectVoiceFromTemporaryModel(model, number);
    case bulkTargetEditMulti:
        return reflectMultiFromTemporaryModel(model, 16);
    default:
        return JobResult_NotHandled; // the read-only banks
    }
}

} // namespace CMA_tollan
