#pragma once
// What the received-parameter handlers share: turning data bytes into a leaf value,
// the effect-block rule, switch bytes spread over several leaves, and the name
// characters. Every operation reads data only below dataSize and answers 15 when
// the message is shorter than the rule needs.
#include "instrument/controller/SendMessageTools.h"
#include "instrument/receive/ReceiveBases.h"
#include "services/model/ModelLeaf.h"

#include <cstring>

namespace CMA_tollan::receive {

// A leaf written from data[0], or from the two 7-bit groups data[0..1] limited to
// 255 when twoBytes (and the handler has two data bytes).
UINT32 change8(SysExLowBase const& handler, ModelParams<UINT8>* block, const UINT8* data, UINT32 dataSize,
               bool twoBytes);

// A 16-bit leaf from two 7-bit groups (data[0] alone for a one-byte handler).
UINT32 change16(SysExLowBase const& handler, ModelParams<UINT16>* block, const UINT8* data, UINT32 dataSize);

// The effect rule: the type handler (leaf 1, two bytes) writes data[0] to leaf 0
// and data[1] to leaf 1; the template-number handler (leaf 4) writes data[0];
// every other leaf takes two 7-bit groups.
UINT32 changeEffect16(SysExLowBase const& handler, ModelParams<UINT16>* block, const UINT8* data, UINT32 dataSize);

// A request of an effect leaf: the spec's re-initialisation on a type change is
// off while the value is handed to the updater, and on again afterwards.
void requestEffect16(ReceiveAssistant* assistant, ModelParams<UINT16>* block, UINT32 index);

// One byte spread over consecutive leaves from first on, leaf k taking the bit
// masks[k]; all but the last leaf are written in group 38, so only the last
// write may send the byte again.
void changeSwitches(ReceiveAssistant* assistant, ModelParams<UINT8>& block, UINT32 first, UINT8 value,
                    const UINT8* masks, UINT32 count);

template <class T> UINT32 request(ReceiveAssistant* assistant, ModelParams<T>* block, UINT32 index) {
    if (block) answerRequest(assistant, *block, index);
    return ReceiveResult_Done;
}

// One character of a name of `length` characters at `position`: the whole name is
// read, the character put in (a colon made a space when asked), the text kept up
// to its first zero byte and written back whole.
template <UINT32 N>
UINT32 changeNameCharacter(ModelSrv_tollan::ModelLeafString<N>* leaf, UINT32 length, UINT32 position,
                           const UINT8* data, UINT32 dataSize, bool colonToSpace) {
    static_assert(N >= 2);
    if (dataSize < 1) return ReceiveResult_NotHandled;
    if (!leaf || length > N - 1 || position >= length) return ReceiveResult_Done;
    char name[N] = {};
    leaf->getFromServer(name, ModelSrv_tollan::ModelPartIndex_All, leaf->getRoot(), false);
    name[N - 1] = 0;
    char c = static_cast<char>(data[0]);
    if (colonToSpace && c == ':') c = ' ';
    name[position] = c;
    char written[N] = {};
    std::memcpy(written, name, strnlen(name, length));
    leaf->setToServer(written, ModelSrv_tollan::ModelPartIndex_All, leaf->getRoot(), true);
    return ReceiveResult_Done;
}

// Sends the character at address[2] of the stored name as a parameter change to
// the request's own address; 0 for a position after the name's end.
template <UINT32 N>
UINT32 requestNameCharacter(ReceiveAssistant* assistant, ModelSrv_tollan::ModelLeafString<N>* leaf, UINT32 length,
                            const UINT8* address) {
    static_assert(N >= 2);
    if (!leaf || length > N - 1) return ReceiveResult_Done;
    UINT32 position = address[2];
    if (position >= length) return ReceiveResult_Done;
    char name[N] = {};
    leaf->getFromServer(name, ModelSrv_tollan::ModelPartIndex_All, leaf->getRoot(), false);
    UINT32 end = static_cast<UINT32>(strnlen(name, length));
    std::memset(name + end, 0, N - end);
    if (SendMessageTools* tools = assistant->getSendMessageTools())
        tools->sendSysEx(address[0], address[1], address[2], static_cast<UINT8>(name[position]));
    return ReceiveResult_Done;
}

} // namespace CMA_tollan::receive
