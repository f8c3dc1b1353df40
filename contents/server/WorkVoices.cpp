// The voices that multis, patterns and songs own: mixing voices (one per part) and
// sample voices. Sums and names are read locally; copies and removals are asked of
// the server, and what it confirmed is mirrored in the voice number map.
#include "contents/server/Work.h"

#include "contents/server/Server.h"
#include "services/events/UDebug.h"

namespace ContSrv_tollan {

namespace {

// Both ends belong to the range. The copy check counts only voices numbered from 0x3F8000 to
// 0x3FFFFF, 32768 numbers in all; user voices outside it take no sequencer memory there.
constexpr UINT32 SequencerFirst = 0x3F8000;
constexpr UINT32 SequencerLast = 0x3FFFFF;
// Within the range this bit tells the two kinds apart: 0x3F8085 has it set and counts as a mixing
// voice, 0x3F8005 does not and counts as a sample voice.
constexpr UINT32 MixingVoiceBit = 0x80;

// The voice kind of an owning content for the voice-number ranges.
Interface::_VoiceType voiceTypeOf(_ContType type, Interface::_VoiceType otherwise) {
    // The caller chooses the fallback, since a type outside these three has no range of its own
    // here. copyVoice passes VoiceType_Any for the source and the source's kind for the
    // destination.
    switch (type) {
    case ContType_Multi:
        return Interface::VoiceType_Multi;
    case ContType_Song:
        return Interface::VoiceType_Song;
    case ContType_Pattern:
        return Interface::VoiceType_Pattern;
    default:
        return otherwise;
    }
}

} // namespace

// What differs between mixing and sample voices.
struct Work::VoiceKindRules {
    // Called with an owner's type it bounds the loops over parts; called with ContType_Void it
    // gives the limit for all contents together.
    UINT32 (*capacity)(_ContType);
    bool mixing;                 // bit 7 of the voice number set
    _ContSrvResult overCapacity; // a copy of all parts that does not fit
};

// Both rule sets are static, so the returned reference stays valid and callers may keep it. A kind
// other than Mixing gets the sample rules.
Work::VoiceKindRules const& Work::rulesOf(VoiceKind kind) {
    static constexpr VoiceKindRules mixing{&Interface::getMixingVoiceCapacity, true, 33};
    static constexpr VoiceKindRules sample{&Interface::getSampleVoiceCapacity, false, 34};
    return kind == VoiceKind::Mixing ? mixing : sample;
}

// The result can be ContentNumber_Void when the content or part has no such voice, so callers test
// for that before they send or look up the number.
UINT32 Work::voiceNumberOf(VoiceKind kind, _ContType type, UINT32 number, UINT32 part) const {
    return kind == VoiceKind::Mixing ? getMixingVoiceNumber(type, number, part)
                                     : getSampleVoiceNumber(type, number, part);
}

// ---- sums and free numbers -------------------------------------------------------------

_ContSrvResult Work::getVoiceSum(VoiceKind kind, _ContType type, UINT32 number, UINT32& count,
                                 UINT32& capacity) {
    // One query yields both sums and the rules pick the wanted one. ContentNumber_All asks for the
    // total over all contents and ignores type, so the capacity must then be the overall one too.
    VoiceKindRules const& rules = rulesOf(kind);
    UINT32 mixing = 0, sample = 0;
    _ContSrvResult r;
    if (number == ContentNumber_All) {
        capacity = rules.capacity(ContType_Void);
        r = getSequencerVoiceSum(mixing, sample, ContentNumber_All);
    } else {
        capacity = rules.capacity(type);
        r = getSequencerVoiceSum(mixing, sample, type, number);
    }
    // On failure count keeps the caller's value, while capacity has been set already.
    if (r == ContSrvResult_Success) count = rules.mixing ? mixing : sample;
    return r;
}

_ContSrvResult Work::getMixingVoiceSum(_ContType type, UINT32 number, UINT32& count, UINT32& capacity) {
    return getVoiceSum(VoiceKind::Mixing, type, number, count, capacity);
}

_ContSrvResult Work::getSampleVoiceSum(_ContType type, UINT32 number, UINT32& count, UINT32& capacity) {
    return getVoiceSum(VoiceKind::Sample, type, number, count, capacity);
}

_ContSrvResult Work::getUnusedSampleVoiceNumberList(_ContType type, UINT32 number,
                                                    std::vector<UINT32>& list) {
    return Interface::getUnusedSampleVoiceNumber(type, number, list);
}

// Asks through a list of one element, and index is written only on success.
_ContSrvResult Work::getUnusedSampleVoiceNumber(_ContType type, UINT32 number, UINT32& index) {
    std::vector<UINT32> list(1, 0);
    _ContSrvResult r = Interface::getUnusedSampleVoiceNumber(type, number, list);
    if (r == ContSrvResult_Success) index = list[0];
    return r;
}

// ---- names ---------------------------------------------------------------------------------

_ContSrvResult Work::getVoiceName(VoiceKind kind, _ContType type, UINT32 number, UINT32 part,
                                  std::string& name) {
    // The owner is checked first, then the part's voice number, then the voice itself. The first
    // two failing give OutOfRange and leave name alone; only a missing voice gets a substitute
    // name.
    if (getContentId(type, number, nullptr) == ModelPartId_Void) return ContSrvResult_OutOfRange;
    UINT32 voice = voiceNumberOf(kind, type, number, part);
    if (voice == ContentNumber_Void) return ContSrvResult_OutOfRange;
    UINT32 id = getContentId(ContType_Voice, voice, nullptr);
    if (id != ModelPartId_Void) {
        _ContSrvResult r = Interface::getContentName(ContType_Voice, id, name, false);
        // Success and real errors go straight back. Only an unused record falls through, so that
        // it ends like a voice without an id: a generated name together with UnusedRecord, which
        // lets the caller show the name and still know that the slot is empty.
        if (r != ContSrvResult_UnusedRecord) return r;
    }
    name = getEmptyContnetName(ContType_Voice, voice);
    return ContSrvResult_UnusedRecord;
}

_ContSrvResult Work::getMixingVoiceName(_ContType type, UINT32 number, UINT32 part, std::string& name) {
    return getVoiceName(VoiceKind::Mixing, type, number, part, name);
}

_ContSrvResult Work::getSampleVoiceName(_ContType type, UINT32 number, UINT32 index, std::string& name) {
    return getVoiceName(VoiceKind::Sample, type, number, index, name);
}

// ---- copies ----------------------------------------------------------------------------------

_ContSrvResult Work::copyVoice(VoiceKind kind, _ContType sourceType, UINT32 sourceNumber, UINT32 sourcePart,
                               _ContType destinationType, UINT32 destinationNumber, UINT32 destinationPart) {
    // Both owners must exist before anything is sent. After that there are two ways: one voice to
    // one voice in a single request, or all parts in turn after a check that the result fits.
    VoiceKindRules const& rules = rulesOf(kind);
    if (getContentId(sourceType, sourceNumber, nullptr) == ModelPartId_Void ||
        getContentId(destinationType, destinationNumber, nullptr) == ModelPartId_Void)
        return ContSrvResult_OutOfRange;

    // If either side is ContentNumber_All the whole content is copied, part p to part p, and a
    // single part number given for the other side is not used.
    if (sourcePart != ContentNumber_All && destinationPart != ContentNumber_All) {
        UINT32 source = voiceNumberOf(kind, sourceType, sourceNumber, sourcePart);
        UINT32 destination = voiceNumberOf(kind, destinationType, destinationNumber, destinationPart);
        // A content or part without such a voice has no number to copy from or to.
        if (source == ContentNumber_Void || destination == ContentNumber_Void)
            return ContSrvResult_OutOfRange;
        return requestResult(EvtTyp_CopyContent, {ContType_Voice, source, destination});
    }
    // The capacity check below walks model->userVoices, so a copy of all parts cannot start
    // without the model.
    if (!model) return ContSrvResult_NoModel;

    // Would the sequencer memory still hold every voice of this kind?
    _VoiceType sourceKind = voiceTypeOf(sourceType, VoiceType_Any);
    // A destination type without a range of its own takes the source's kind.
    _VoiceType destinationKind = voiceTypeOf(destinationType, sourceKind);
    UINT32 sourceLow = 0, sourceHigh = 0, destinationLow = 0, destinationHigh = 0;
    getVoiceContentNumberLimit(sourceKind, sourceNumber, sourceLow, sourceHigh);
    getVoiceContentNumberLimit(destinationKind, destinationNumber, destinationLow, destinationHigh);
    std::vector<UINT32> ids;
    // The count is made before the first request, so a copy that does not fit is refused while the
    // destination is still untouched.
    model->userVoices.getChildIds(ids);
    UINT32 count = 0;
    for (UINT32 id : ids) {
        UINT32 n = ContentNumber_Void;
        Interface::getContentNumber(ContType_Voice, id, n);
        // Skips voices outside the sequencer range, and the next line those of the other kind, as
        // each kind has its own limit.
        if (n < SequencerFirst || n > SequencerLast) continue;
        if (((n & MixingVoiceBit) != 0) != rules.mixing) continue;
        ++count;
        // Count is the number of voices after the copy: a source voice counts twice because it
        // gains a twin, and a destination voice drops out because it is replaced or removed. With
        // 10 voices, 3 of them in the source and 2 in the destination, the result is 10 + 3 - 2 =
        // 11. The source test comes first, so a voice in both ranges counts as source.
        if (n >= sourceLow && n <= sourceHigh)
            ++count;
        else if (n >= destinationLow && n <= destinationHigh)
            --count;
    }
    // Filling the memory exactly is allowed; only a count above the capacity is refused, with the
    // code belonging to the kind.
    if (count > rules.capacity(ContType_Void)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Work::copyVoice:: the copy would hold [%u] voices.\n", count);
        return rules.overCapacity;
    }

    // Only whether the lookup succeeds matters below; the value written here is not read.
    UINT32 found = 0;
    for (UINT32 p = 0; p < rules.capacity(sourceType); ++p) {
        UINT32 source = voiceNumberOf(kind, sourceType, sourceNumber, p);
        UINT32 destination = voiceNumberOf(kind, destinationType, destinationNumber, p);
        if (destination == ContentNumber_Void) continue;
        EvtSrv_tollan::EventResult sent;
        // The destination is made to match the source, gaps included. If the source holds parts 0
        // and 2 and the destination 1 and 2, part 0 is copied, part 1 removed and part 2
        // overwritten. A part missing on both sides needs no request.
        if (source != ContentNumber_Void && findVoiceNumber(source, found)) {
            sent = sendRequest(EvtTyp_CopyContent, {ContType_Voice, source, destination}, nullptr);
        } else if (findVoiceNumber(destination, found)) {
            sent = sendRequest(EvtTyp_RemoveContent, {ContType_Voice, destination}, nullptr);
            if (sendSucceeded(sent)) eraseVoiceMap(destination);
        } else {
            continue;
        }
        // Stops at the first request that could not be sent. Parts handled before it stay changed;
        // nothing is rolled back.
        if (!sendSucceeded(sent)) return sent;
    }
    return ContSrvResult_Success;
}

_ContSrvResult Work::copyMixingVoice(_ContType sourceType, UINT32 sourceNumber, UINT32 sourcePart,
                                     _ContType destinationType, UINT32 destinationNumber,
                                     UINT32 destinationPart) {
    return copyVoice(VoiceKind::Mixing, sourceType, sourceNumber, sourcePart, destinationType,
                     destinationNumber, destinationPart);
}

_ContSrvResult Work::copySampleVoice(_ContType sourceType, UINT32 sourceNumber, UINT32 sourceIndex,
                                     _ContType destinationType, UINT32 destinationNumber,
                                     UINT32 destinationIndex) {
    return copyVoice(VoiceKind::Sample, sourceType, sourceNumber, sourceIndex, destinationType,
                     destinationNumber, destinationIndex);
}

// ---- removals -------------------------------------------------------------------------------

_ContSrvResult Work::removeVoice(VoiceKind kind, _ContType type, UINT32 number, UINT32 part) {
    if (getContentId(type, number, nullptr) == ModelPartId_Void) return ContSrvResult_OutOfRange;
    // The map entry goes only after the server reports success, so a refused removal leaves the
    // voice findable.
    auto removeOne = [this](UINT32 voice) {
        _ContSrvResult r = requestResult(EvtTyp_RemoveContent, {ContType_Voice, voice});
        if (r == ContSrvResult_Success) eraseVoiceMap(voice);
        return r;
    };
    if (part != ContentNumber_All) {
        UINT32 voice = voiceNumberOf(kind, type, number, part);
        if (voice == ContentNumber_Void || getContentId(ContType_Voice, voice, nullptr) == ModelPartId_Void)
            return ContSrvResult_OutOfRange;
        return removeOne(voice);
    }
    // Stays the answer if no part has a voice, so removing from a content without voices of this
    // kind gives OutOfRange.
    _ContSrvResult answer = ContSrvResult_OutOfRange;
    for (UINT32 p = 0; p < rulesOf(kind).capacity(type); ++p) {
        UINT32 voice = voiceNumberOf(kind, type, number, p);
        if (voice == ContentNumber_Void || getContentId(ContType_Voice, voice, nullptr) == ModelPartId_Void)
            continue;
        _ContSrvResult r = ContSrvResult_OutOfRange;
        // Two outcomes are kept apart: sent tells whether the request got through, r what the
        // server answered to it.
        EvtSrv_tollan::EventResult sent = sendRequest(EvtTyp_RemoveContent, {ContType_Voice, voice}, r);
        if (!sendSucceeded(sent)) {
            answer = sent; // a failed send is noted and the other parts still go
            continue;
        }
        // A refusal by the server ends the loop at once, unlike a failed send. Voices removed
        // before it stay removed.
        if (r != ContSrvResult_Success) return r;
        eraseVoiceMap(voice);
        answer = ContSrvResult_Success;
    }
    return answer;
}

_ContSrvResult Work::removeMixingVoice(_ContType type, UINT32 number, UINT32 part) {
    return removeVoice(VoiceKind::Mixing, type, number, part);
}

_ContSrvResult Work::removeSampleVoice(_ContType type, UINT32 number, UINT32 index) {
    return removeVoice(VoiceKind::Sample, type, number, index);
}

// Removes the sample voices that use a waveform, found by the file names that each voice lists.
_ContSrvResult Work::removeSampleVoice(UINT32 waveformNumber) {
    // The lookup is given a copy, so waveformNumber is still the caller's value when the files are
    // compared below.
    UINT32 resolved = waveformNumber;
    if (getContentId(ContType_Waveform, resolved, nullptr) == ModelPartId_Void || !model)
        return ContSrvResult_OutOfRange;
    // The list is built in full before the first removal, so the loop does not walk the model's
    // children while voices are being removed.
    std::vector<_ContentInfo> voices;
    getSampleVoiceInfoList(model->userVoices, voices);
    for (_ContentInfo const& voice : voices) {
        for (std::string const& file : voice.relatedFiles) {
            if (getContentNumberFromFilename(ContType_Waveform, file.c_str()) != waveformNumber) continue;
            if (requestResult(EvtTyp_RemoveContent, {ContType_Voice, voice.contentNumber}) ==
                ContSrvResult_Success)
                eraseVoiceMap(voice.contentNumber);
            // One matching file is enough. Leaving here keeps a voice that lists the waveform
            // twice from being removed twice.
            break;
        }
    }
    // Also the answer when no voice uses the waveform.
    return ContSrvResult_Success;
}

} // namespace ContSrv_tollan
