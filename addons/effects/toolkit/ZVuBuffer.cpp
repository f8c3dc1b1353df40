/*
 * Keeps one ring of delayed values per channel and checks the channel number before forwarding a
 * call to it. A value enters through push, ages in advance, and is what getCurrent returns once it
 * has been consumed. The base delay is added at push time, so changing it does not move values
 * already pending.
 */
#include "addons/effects/toolkit/ZVuBuffer.h"

#include <algorithm>

ZVuBuffer::ZVuBuffer(SINT32 channelCount, float initial) : m_channels(std::max<SINT32>(channelCount, 0)) {
    resetAll(initial);
}

bool ZVuBuffer::validChannel(SINT32 channel) const {
    return channel >= 0 && channel < channelCount();
}

const ZVuChannel* ZVuBuffer::channel(SINT32 index) const {
    return validChannel(index) ? &m_channels[index] : nullptr;
}

void ZVuBuffer::push(SINT32 channel, float value, SINT32 delay) {
    if (validChannel(channel)) m_channels[channel].push(value, delay);
}

float ZVuBuffer::getCurrent(SINT32 channel) const {
    float value = 0.0f;
    if (validChannel(channel)) m_channels[channel].getCurrent(value);
    return value;
}

void ZVuBuffer::setBaseDelay(SINT32 n) {
    for (auto& channel : m_channels)
        channel.setBaseDelay(n);
}

// With base delay 0, a value pushed with delay 100 is due in 36 after advance(64) and becomes
// current on the next advance(64), at -28.
void ZVuBuffer::advance(SINT32 n) {
    for (auto& channel : m_channels) {
        channel.advance(n);
        channel.consume();
    }
}

void ZVuBuffer::consumeAll() {
    for (auto& channel : m_channels)
        channel.consume();
}

void ZVuBuffer::reset(SINT32 channel, float value) {
    if (validChannel(channel)) m_channels[channel].reset(value);
}

void ZVuBuffer::resetAll(float value) {
    for (auto& channel : m_channels)
        channel.reset(value);
}

SINT32 ZVuBuffer::channelCount() const {
    return static_cast<SINT32>(m_channels.size());
}
