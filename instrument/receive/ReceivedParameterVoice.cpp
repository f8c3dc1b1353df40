// The handlers of the voice blocks: written in the voice of the current part,
// answered from the voice of part 0.
#include "instrument/receive/ReceivedParameterHandlers.h"

#include "instrument/model/VoiceParameterModel.h"
#include "instrument/receive/ReceivedParameterTools.h"

#include <iterator>

namespace CMA_tollan {

namespace {

// The voice a change writes: that of the current part.
VoiceParameterModel* receivedVoiceToWrite(ReceiveAssistant* assistant) {
    // The current part is looked up for each message, so a switch of part takes effect with the
    // next change. The result can be null, and the code below tests for that before it touches a
    // leaf.
    return receive::voiceModel(assistant, SysExLowBase::getPartSetControl(assistant));
}

// The voice a request answers from.
VoiceParameterModel* receivedVoiceToAnswer(ReceiveAssistant* assistant) {
    // The fixed 0 means the current part has no say here: with part 3 current, a change goes to
    // the voice of part 3 while a request still reads that of part 0.
    return receive::voiceModel(assistant, 0);
}

// Null for an element (drum key) the voice does not have.
VoiceParameterModel::ElementNode* receivedVoiceElement(VoiceParameterModel* voice, UINT8 element) {
    // The null test has to come first, as the count is read through voice. With eight elements, 0
    // to 7 pass and 8 gives null.
    if (!voice || element >= voice->elements.getElementCount()) return nullptr;
    return &voice->elements[element];
}

// Block 0 serves the A handlers and block 1 the B handlers. A missing voice or block gives null,
// which is passed on to the effect helpers as it is.
ModelParams<UINT16>* receivedVoiceInsertionBlock(VoiceParameterModel* voice, UINT32 block) {
    if (!voice || block >= voice->insertion.blocks.getElementCount()) return nullptr;
    return &voice->insertion.blocks[block].param16;
}

// One less than the array size keeps the last byte for the closing zero; the name helpers write
// and send nothing for a length above N - 1.
constexpr UINT32 receivedVoiceNameLength = VoiceParameterModel::NameSize - 1;

// Leaves of the element block that take two 7-bit groups.
bool receivedElementIsWide(UINT32 index) {
    // One 7-bit byte carries at most 127. For these leaves change8 joins two groups and limits the
    // result to 255, so a sent 300 is stored as 255. The ranges include both ends, and an index
    // not listed here is written from data[0] alone.
    return (index >= 54 && index <= 57) || (index >= 71 && index <= 75) || index == 84 ||
           (index >= 88 && index <= 90) || (index >= 96 && index <= 100) || (index >= 112 && index <= 115) ||
           index == 120 || index == 122;
}

// The controller-set destinations: the value is the second data byte.
bool receivedCommonIsDestination(UINT32 index) {
    // Every third leaf from 40 to 55. A leaf left out of this test would take its value from
    // data[0] instead.
    return index == 40 || index == 43 || index == 46 || index == 49 || index == 52 || index == 55;
}

// Mask k belongs to the leaf k places after the switch's own index. A byte of 0x05 has the bits of
// the first and third leaves set; bits 6 and 7 match no mask and are dropped.
constexpr UINT8 receivedControlBoxMasks[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20};
constexpr UINT8 receivedLfoBoxMasks[] = {0x01, 0x02, 0x04};

} // namespace

// index_ serves as the character position, and the final true asks for a colon to be stored as a
// space. Without a voice the helper gets null and still answers done, provided the message has a
// data byte.
UINT32 RecevedVoiceCommonName::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                               UINT32 dataSize) {
    VoiceParameterModel* voice = receivedVoiceToWrite(assistant);
    return receive::changeNameCharacter(voice ? &voice->common.name : nullptr, receivedVoiceNameLength, index_, data,
                                        dataSize, true);
}
// Unlike a change, a request takes the position from address[2] and not from index_.
UINT32 RecevedVoiceCommonName::request(ReceiveAssistant* assistant, const UINT8* address, UINT32) {
    VoiceParameterModel* voice = receivedVoiceToAnswer(assistant);
    return receive::requestNameCharacter(assistant, voice ? &voice->common.name : nullptr, receivedVoiceNameLength, address);
}

UINT32 RecevedVoiceCommonParam8::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                 UINT32 dataSize) {
    VoiceParameterModel* voice = receivedVoiceToWrite(assistant);
    // Destinations are split off before change8, which would store data[0] and lose the value in
    // data[1].
    if (receivedCommonIsDestination(index_)) {
        // The length is tested before the voice, so a one-byte message counts as not handled even
        // when there is no voice to write.
        if (dataSize < 2) return ReceiveResult_NotHandled;
        if (voice) receive::writeLeaf<UINT8>(voice->common.param8, data[1], index_);
        return ReceiveResult_Done;
    }
    return receive::change8(*this, voice ? &voice->common.param8 : nullptr, data, dataSize, false);
}
UINT32 RecevedVoiceCommonParam8::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    VoiceParameterModel* voice = receivedVoiceToAnswer(assistant);
    return receive::request(assistant, voice ? &voice->common.param8 : nullptr, index_);
}

UINT32 RecevedVoiceElementParam8::parameterChange(ReceiveAssistant* assistant, const UINT8* address,
                                                  const UINT8* data, UINT32 dataSize) {
    // One handler object serves a whole run of mid bytes, so only address[1] tells which element
    // is meant: mid 3 writes elements[3].
    VoiceParameterModel::ElementNode* element = receivedVoiceElement(receivedVoiceToWrite(assistant), address[1]);
    if (index_ == Index_ControlBoxSwitch || index_ == Index_LfoBoxSwitch) {
        // The switch byte is the second of the two data bytes.
        if (dataSize < 2) return ReceiveResult_NotHandled;
        // An element the voice lacks is not an error: the message is taken as done and nothing is
        // written.
        if (!element) return ReceiveResult_Done;
        // The leaves written start at index_ itself, six for the control box and three for the LFO
        // box. The count comes from the mask array, so one more mask there also writes one more
        // leaf.
        if (index_ == Index_ControlBoxSwitch)
            receive::changeSwitches(assistant, element->param8, index_, data[1], receivedControlBoxMasks,
                                    std::size(receivedControlBoxMasks));
        else
            receive::changeSwitches(assistant, element->param8, index_, data[1], receivedLfoBoxMasks, std::size(receivedLfoBoxMasks));
        // Going on to change8 would write the first switch leaf a second time.
        return ReceiveResult_Done;
    }
    return receive::change8(*this, element ? &element->param8 : nullptr, data, dataSize,
                            receivedElementIsWide(index_));
}
UINT32 RecevedVoiceElementParam8::request(ReceiveAssistant* assistant, const UINT8* address, UINT32) {
    // The box switches have no branch of their own on this side; their index goes to answerRequest
    // like that of other leaves.
    VoiceParameterModel::ElementNode* element = receivedVoiceElement(receivedVoiceToAnswer(assistant), address[1]);
    return receive::request<UINT8>(assistant, element ? &element->param8 : nullptr, index_);
}

UINT32 RecevedVoiceElementParam16::parameterChange(ReceiveAssistant* assistant, const UINT8* address,
                                                   const UINT8* data, UINT32 dataSize) {
    VoiceParameterModel::ElementNode* element = receivedVoiceElement(receivedVoiceToWrite(assistant), address[1]);
    // The handler passes itself so that change16 can see its byte count and choose between two
    // 7-bit groups and data[0] alone.
    return receive::change16(*this, element ? &element->param16 : nullptr, data, dataSize);
}
UINT32 RecevedVoiceElementParam16::request(ReceiveAssistant* assistant, const UINT8* address, UINT32) {
    VoiceParameterModel::ElementNode* element = receivedVoiceElement(receivedVoiceToAnswer(assistant), address[1]);
    return receive::request(assistant, element ? &element->param16 : nullptr, index_);
}

UINT32 RecevedVoiceInsertionParam8::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                    UINT32 dataSize) {
    VoiceParameterModel* voice = receivedVoiceToWrite(assistant);
    return receive::change8(*this, voice ? &voice->insertion.param8 : nullptr, data, dataSize, false);
}
UINT32 RecevedVoiceInsertionParam8::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    VoiceParameterModel* voice = receivedVoiceToAnswer(assistant);
    return receive::request(assistant, voice ? &voice->insertion.param8 : nullptr, index_);
}

UINT32 RecevedVoiceInsertionAParam16::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                      UINT32 dataSize) {
    // On the type handler, data bytes 5 and 2 put 5 in leaf 0 and 2 in leaf 1 of block 0.
    return receive::changeEffect16(*this, receivedVoiceInsertionBlock(receivedVoiceToWrite(assistant), 0), data,
                                   dataSize);
}
UINT32 RecevedVoiceInsertionAParam16::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    // The effect variant is needed here: it turns the re-initialisation on a type change off while
    // the value is handed on, so that asking for a type is not treated as changing it.
    receive::requestEffect16(assistant, receivedVoiceInsertionBlock(receivedVoiceToAnswer(assistant), 0), index_);
    return ReceiveResult_Done;
}

UINT32 RecevedVoiceInsertionBParam16::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                      UINT32 dataSize) {
    return receive::changeEffect16(*this, receivedVoiceInsertionBlock(receivedVoiceToWrite(assistant), 1), data,
                                   dataSize);
}
UINT32 RecevedVoiceInsertionBParam16::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    receive::requestEffect16(assistant, receivedVoiceInsertionBlock(receivedVoiceToAnswer(assistant), 1), index_);
    return ReceiveResult_Done;
}

UINT32 RecevedVoiceAuditionParam8::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                   UINT32 dataSize) {
    VoiceParameterModel* voice = receivedVoiceToWrite(assistant);
    return receive::change8(*this, voice ? &voice->audition.param8 : nullptr, data, dataSize, false);
}
UINT32 RecevedVoiceAuditionParam8::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    VoiceParameterModel* voice = receivedVoiceToAnswer(assistant);
    return receive::request(assistant, voice ? &voice->audition.param8 : nullptr, index_);
}

UINT32 RecevedVoiceAuditionParam16::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                    UINT32 dataSize) {
    VoiceParameterModel* voice = receivedVoiceToWrite(assistant);
    return receive::change16(*this, voice ? &voice->audition.param16 : nullptr, data, dataSize);
}
UINT32 RecevedVoiceAuditionParam16::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    VoiceParameterModel* voice = receivedVoiceToAnswer(assistant);
    return receive::request(assistant, voice ? &voice->audition.param16 : nullptr, index_);
}

} // namespace CMA_tollan
