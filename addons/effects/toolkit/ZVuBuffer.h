#pragma once
// Level values on their way from a core (or the instrument's meter data) to the
// panel's meters: each channel is a ring of time-stamped values that become the
// channel's current value when their time has come.
#include "include/tollan_types.h"

#include <array>
#include <vector>

constexpr SINT32 kVuBufferEntries = 256;

template <typename T, SINT32 N> class ZTemplateVuBufferInfo {
public:
    struct Entry {
        T value{};
        SINT32 due = 0; // samples until the value is shown
    };

    virtual ~ZTemplateVuBufferInfo() = default;

    // Shows v at once and drops every pending value.
    virtual void reset(const T& v) {
        m_current = v;
        m_readIndex = 0;
        m_writeIndex = 0;
    }

    // At most N - 1 values can be pending; one more makes the ring read as empty.
    virtual void push(const T& v, SINT32 delay) {
        m_entries[m_writeIndex] = Entry{v, m_baseDelay + delay};
        m_writeIndex = next(m_writeIndex);
    }

    virtual void getCurrent(T& out) const { out = m_current; }

    // The value that would be shown at `time`, without taking anything off the ring.
    virtual void valueAt(T& out, SINT32 time) const {
        out = m_current;
        for (SINT32 index = m_readIndex; index != m_writeIndex; index = next(index)) {
            if (m_entries[index].due <= time) out = m_entries[index].value;
        }
    }

    virtual void setBaseDelay(SINT32 n) { m_baseDelay = n; }

    virtual void advance(SINT32 n) {
        for (SINT32 index = m_readIndex; index != m_writeIndex; index = next(index))
            m_entries[index].due -= n;
    }

    virtual void consume() {
        while (m_readIndex != m_writeIndex && m_entries[m_readIndex].due <= 0) {
            m_current = m_entries[m_readIndex].value;
            m_readIndex = next(m_readIndex);
        }
    }

    SINT32 pendingCount() const { return (m_writeIndex - m_readIndex + N) % N; }
    SINT32 baseDelay() const { return m_baseDelay; }

private:
    static constexpr SINT32 next(SINT32 index) { return (index + 1) % N; }

    std::array<Entry, N> m_entries{};
    T m_current{};
    SINT32 m_baseDelay = 0;
    SINT32 m_readIndex = 0;
    SINT32 m_writeIndex = 0;
};

using ZVuChannel = ZTemplateVuBufferInfo<float, kVuBufferEntries>;

class ZVuBuffer {
public:
    // A negative count makes no channels.
    ZVuBuffer(SINT32 channelCount, float initial);
    virtual ~ZVuBuffer() = default;

    // Channels outside 0..count-1 are ignored (getCurrent answers 0.0).
    virtual void push(SINT32 channel, float value, SINT32 delay);
    virtual float getCurrent(SINT32 channel) const;
    virtual void setBaseDelay(SINT32 n);
    virtual void advance(SINT32 n);
    virtual void consumeAll();
    virtual void reset(SINT32 channel, float value);
    virtual void resetAll(float value);
    virtual SINT32 channelCount() const;

    const ZVuChannel* channel(SINT32 index) const;

private:
    bool validChannel(SINT32 channel) const;

    std::vector<ZVuChannel> m_channels;
};
