/*
 * Opens and closes a voice or multi transfer. A header, received or about to be sent, discards the
 * shared temporary core model, makes a new one and sets the voice part number. It then readies
 * that model for incoming data, loads stored content into it, or marks the live models as the
 * source. Data blocks between the frames depend on the server flag and model holder left here. A
 * received footer hands the same holder to the job tools for storing, so it must follow its header
 * and the data. Building a footer touches no model.
 */
#include "bulk/BulkExecuterHeader.h"

#include "instrument/controller/CoreModel.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/events/UDebug.h"

namespace BDA_tollan {

namespace {

// Result of a finished load or store job; both callers treat every other value as a failure and
// answer ERROR_ALL.
constexpr UINT32 headerJobDone = 1;

// The frame message: status, count 00 00, address, checksum, F7.
BDAErr headerBuildFrame(BulkExecuter& executer, Address const& address, BulkMessage& message) {
    // Status goes in first because the rest is appended behind it. Of the 12 bytes, count and
    // address take five, checksum and F7 two, which leaves five for the status.
    BDAErr const result = executer.setBulkDumpStatus(&message);
    if (BDAErrChecker::isError(result)) return result;
    message.push_back(0);
    message.push_back(0);
    message.push_back(address.getHiAddress());
    message.push_back(address.getMidAddress());
    message.push_back(address.getLoAddress());
    return result;
}

} // namespace

BulkExecuterHeader::~BulkExecuterHeader() = default;

UINT8 BulkExecuterHeader::getAddressLo() { return currentAddress().getLoAddress(); }

BDAErr BulkExecuterHeader::execBulkBlock(UINT8*, UINT32, BulkDumpType direction) {
    CMA_tollan::JobTools* tools = jobTools();
    CMA_tollan::TemporaryCoreModel** holder = temporaryModelHolder();
    if (!tools || !holder) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Header has no job tools or model holder !!!\n");
        return BDAErrChecker::ERROR_ALL;
    }
    // Must precede prepareReceived(), which reads the part back. Only the 0E 30 kind takes its
    // voice part from the low byte: 0E 30 05 gives part 5, while 0E 0A 05 gives part 0.
    setVoicePartNum(static_cast<UINT32>(getBulkBlockType()) == BulkHeaderType_MultiPartVoice ? getAddressLo() : UINT8{0});
    // The old model is destroyed before its pointer is overwritten. This happens even when the
    // live models are about to be sent, so no pointer into the temporary model may be kept across
    // a header.
    tools->destroyTemporaryModel(*holder);
    *holder = tools->createTemporaryModel();
    return direction ? prepareReceived(*holder) : prepareSending(*holder);
}

// The server flag is cleared only on success: a refused type leaves it as it was, although the
// temporary model has already been replaced by then.
BDAErr BulkExecuterHeader::prepareReceived(CMA_tollan::TemporaryCoreModel* model) {
    CMA_tollan::JobTools& tools = *jobTools();
    switch (static_cast<UINT32>(getBulkBlockType())) {
    case BulkHeaderType_Voice00To07:
    case BulkHeaderType_Voice09:
    case BulkHeaderType_Voice0ATo0C:
    case BulkHeaderType_VoiceEdit:
    case BulkHeaderType_MultiPartNormal:
        tools.initTemporaryVoiceModel(model, 0, true);
        tools.initTemporaryMultiModel(model);
        tools.initTemporaryArpeggioModel(model, true, 0, true);
        break;
    case BulkHeaderType_Drum20:
    case BulkHeaderType_Drum28:
    case BulkHeaderType_Drum21:
    case BulkHeaderType_DrumEdit:
        // The last argument is true for a normal voice and false for a drum voice, as the
        // part's-voice case derives it from the live type.
        tools.initTemporaryVoiceModel(model, 0, false);
        tools.initTemporaryMultiModel(model);
        // The arpeggio of a drum voice is prepared as for a normal one.
        tools.initTemporaryArpeggioModel(model, true, 0, true);
        break;
    case BulkHeaderType_MultiPartVoice: {
        UINT8 const part = getVoicePartNum();
        CMA_tollan::CoreModel* core = tools.getCoreModel();
        CMA_tollan::VoiceParameterModel* live = core ? core->voice(part & 0x0F) : nullptr;
        // 0xFF is neither voice type, so a missing core model or live voice ends in the error
        // below.
        UINT8 type = 0xFF;
        if (live) live->common.type.get(type, false);
        if (type != CMA_tollan::VoiceParameterModel::VoiceType_Normal &&
            type != CMA_tollan::VoiceParameterModel::VoiceType_Drum) {
            UDEBUG_LOCATION();
            UDebug::dumpError("Voice Type Error !!!\n");
            return BDAErrChecker::ERROR_ALL;
        }
        tools.initTemporaryVoiceModel(model, part, type == CMA_tollan::VoiceParameterModel::VoiceType_Normal);
        tools.initTemporaryMultiModel(model);
        tools.initTemporaryArpeggioModel(model, false, 0, true);
        break;
    }
    case BulkHeaderType_Multi:
        tools.initTemporaryMultiModel(model);
        tools.initTemporaryArpeggioModel(model, false, 0, true);
        break;
    default:
        UDEBUG_LOCATION();
        UDebug::dumpError("Model Initialization Error !!!\n");
        return BDAErrChecker::ERROR_ALL;
    }
    setServerModel(false);
    return BDAErrChecker::SUCCESS;
}

BDAErr BulkExecuterHeader::prepareSending(CMA_tollan::TemporaryCoreModel* model) {
    switch (static_cast<UINT32>(getBulkBlockType())) {
    case BulkHeaderType_VoiceEdit:
    case BulkHeaderType_DrumEdit:
    case BulkHeaderType_MultiPartVoice:
    case BulkHeaderType_Multi:
        // Edit buffers, a part's voice and the multi are read from the live models.
        setServerModel(true);
        return BDAErrChecker::SUCCESS;
    default:
        break;
    }
    // Stored content is found by the mid and low address bytes and loaded into the new temporary
    // model; clearing the flag then makes the data blocks read from there.
    Address const& address = currentAddress();
    if (jobTools()->loadForReceivedSysExBulk(model, address.getMidAddress(), address.getLoAddress()) !=
        headerJobDone) {
        UDEBUG_LOCATION();
        UDebug::dumpError("loadForReceivedSysExBulk Error !!!\n");
        return BDAErrChecker::ERROR_ALL;
    }
    setServerModel(false);
    return BDAErrChecker::SUCCESS;
}

BDAErr BulkExecuterHeader::getBulkDumpMessageImplement(BulkMessage* message) {
    if (!message) return BDAErrChecker::ERROR_ALL;
    message->clear();
    message->reserve(BulkMsg_Frame);
    // Preparation comes before the first byte is written, so the message stays empty when it
    // fails.
    BDAErr result = execBulkBlock(nullptr, 0, BulkDumpType_Send);
    if (BDAErrChecker::isError(result)) return result;
    result |= headerBuildFrame(*this, currentAddress(), *message);
    if (BDAErrChecker::isError(result)) return result;
    appendCheckSumAndEnd(*message);
    return BDAErrChecker::SUCCESS;
}

BulkExecuterFooter::~BulkExecuterFooter() = default;

BDAErr BulkExecuterFooter::execBulkBlock(UINT8*, UINT32, BulkDumpType direction) {
    // Only a received footer stores: applied while building, it would write the
    // content behind the caller's back and still report an error.
    if (!direction) {
        UDEBUG_LOCATION();
        UDebug::dumpError("RWFlag Error !!!\n");
        return BDAErrChecker::ERROR_ALL;
    }
    CMA_tollan::JobTools* tools = jobTools();
    CMA_tollan::TemporaryCoreModel** holder = temporaryModelHolder();
    Address const& address = currentAddress();
    if (!tools || !holder ||
        tools->storeForReceivedSysExBulk(*holder, address.getMidAddress(), address.getLoAddress()) != headerJobDone) {
        UDEBUG_LOCATION();
        UDebug::dumpError("storeForReceivedSysExBulk Error !!!\n");
        return BDAErrChecker::ERROR_ALL;
    }
    // Differs from the SUCCESS of a data block, so the caller can tell that the transfer is
    // complete.
    return BDAErrChecker::SUCCESS_RECEIVED_FOOTER;
}

BDAErr BulkExecuterFooter::getBulkDumpMessageImplement(BulkMessage* message) {
    if (!message) return BDAErrChecker::ERROR_ALL;
    message->clear();
    message->reserve(BulkMsg_Frame);
    // The footer code is kept through the OR, so a built footer answers it and not plain SUCCESS.
    BDAErr result = BDAErrChecker::SUCCESS_RECEIVED_FOOTER;
    result |= headerBuildFrame(*this, currentAddress(), *message);
    if (BDAErrChecker::isError(result)) return result;
    appendCheckSumAndEnd(*message);
    return result;
}

} // namespace BDA_tollan
