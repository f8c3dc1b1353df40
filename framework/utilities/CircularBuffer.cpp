/*
 * Moves bytes from one writing thread to one reading thread through a fixed array without a lock.
 * write() changes only the head and read() only the tail, while the shared count tells each side
 * how far it may go. A transfer that crosses the end of the array is copied in two pieces.
 */
#include "framework/utilities/CircularBuffer.h"

#include "framework/utilities/ComSupport.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <new>

CircularBuffer::CircularBuffer(SINT32 capacity) {
    if (capacity <= 0) {
        qWarning("CircularBuffer: capacity %d refused, the buffer holds nothing", capacity);
        return;
    }
    // Not cleared: no byte is read before it is written.
    m_storage.reset(new (std::nothrow) unsigned char[capacity]);
    if (!m_storage) {
        qWarning("CircularBuffer: no memory for %d bytes, the buffer holds nothing", capacity);
        return;
    }
    m_capacity = capacity;
}

CircularBuffer::~CircularBuffer() {
    m_storage.reset();
}

SINT32 CircularBuffer::avail() const {
    // Adding 0 leaves the value as it is and returns it, which makes this an atomic read.
    return InterlockedExchangeAdd(&m_count, 0);
}

SINT32 CircularBuffer::space() const {
    // For the writer this is a lower bound: the reader can only make more room in the meantime.
    return m_capacity - avail();
}

SINT32 CircularBuffer::size() const {
    return m_capacity;
}

SINT32 CircularBuffer::head() const {
    return InterlockedExchangeAdd(&m_head, 0);
}

SINT32 CircularBuffer::tail() const {
    return InterlockedExchangeAdd(&m_tail, 0);
}

// With capacity 8, index 6 and chunk 2 the end is reached, so 2 - 8 = -6 is added and the index
// becomes 0. Callers limit chunk to the bytes before the end.
void CircularBuffer::advance(SINT32* index, SINT32 from, SINT32 chunk) {
    // One add, so no reader of the index ever sees it equal to the capacity.
    InterlockedExchangeAdd(index, from + chunk == m_capacity ? chunk - m_capacity : chunk);
}

SINT32 CircularBuffer::write(const unsigned char* source, SINT32 length) {
    if (source == nullptr || length <= 0 || !m_storage) return 0;
    length = std::min(length, space());
    SINT32 remaining = length;
    while (remaining > 0) {
        const SINT32 h = head();
        const SINT32 chunk = std::min(remaining, m_capacity - h);
        std::memcpy(m_storage.get() + h, source, static_cast<std::size_t>(chunk));
        advance(&m_head, h, chunk);
        source += chunk;
        remaining -= chunk;
    }
    // Published last: the reader sees the count only once the bytes are there.
    if (length > 0) InterlockedExchangeAdd(&m_count, length);
    return length;
}

SINT32 CircularBuffer::read(unsigned char* destination, SINT32 length) {
    if (length <= 0 || !m_storage) return 0;
    length = std::min(length, avail());
    SINT32 remaining = length;
    while (remaining > 0) {
        const SINT32 t = tail();
        const SINT32 chunk = std::min(remaining, m_capacity - t);
        if (destination != nullptr) {
            std::memcpy(destination, m_storage.get() + t, static_cast<std::size_t>(chunk));
            destination += chunk;
        }
        advance(&m_tail, t, chunk);
        remaining -= chunk;
    }
    // Withdrawn last: the writer reuses the bytes only once they are copied out.
    if (length > 0) InterlockedExchangeAdd(&m_count, -length);
    return length;
}

unsigned char* CircularBuffer::contiguous(SINT32 length) {
    if (length < 0 || !m_storage || avail() < length) return nullptr;
    const SINT32 t = tail();
    // With capacity 8 and tail 6, at most 2 bytes lie in one piece, even if more are available.
    if (length > m_capacity - t) return nullptr;
    return m_storage.get() + t;
}
