/*
 * Turns a parameter binding into a plain address and uses it to ask the parameter memory for
 * ranges and display texts.
 */
#include "addons/effects/toolkit/ZVornHostAccess.h"

#include "framework/memapi/MemProxy.h"
#include "framework/modelservice/ModelServiceIMemAPI.h"

#include <QByteArray>

#include <cstring>

ZHostAddress zHostAddress(const TMemProxy_tollan& binding) {
    const IMemAPI::TSingleAddress& address = binding;
    // The fields are copied, so the result does not follow later changes to the binding.
    return ZHostAddress{address.block, address.parameter, address.channel};
}

void zHostRange(const IMemAPI& memApi, const ZHostAddress& address, SINT32& minimum, SINT32& maximum) {
    minimum = memApi.MAPI_getIndParamMin(address.block, address.parameter, address.channel, nullptr);
    maximum = memApi.MAPI_getIndParamMax(address.block, address.parameter, address.channel, nullptr);
}

// The buffer must hold n + 1 bytes, and n must not be negative.
bool zHostValueText(const IMemAPI& memApi, const ZHostAddress& address, SINT32 value, char* text, SINT32 n) {
    // Display texts are offered by the editor's model service only.
    const auto* service = dynamic_cast<const ModelServiceIMemAPI_tollan*>(&memApi);
    if (!service) return false;
    QByteArray raw;
    if (service->MAPI_getRawStringForValue(address.block, address.parameter, address.channel, value, &raw) !=
        0)
        return false;
    const SINT32 length = static_cast<SINT32>(raw.size()) < n ? static_cast<SINT32>(raw.size()) : n;
    std::memcpy(text, raw.constData(), static_cast<std::size_t>(length));
    // Clears everything after the text, up to and including text[n]. With n = 8 and a 3-byte text,
    // 8 - 3 + 1 = 6 zeros fill text[3] to text[8].
    std::memset(text + length, 0, static_cast<std::size_t>(n - length + 1));
    return true;
}
