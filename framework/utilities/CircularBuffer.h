#pragma once
// Fixed-size byte ring buffer for one producer thread and one consumer thread
// without a lock. All of the capacity is used: full and empty are told apart
// by the count, since head equals tail in both.
#include "tollan_types.h"

#include <QRecursiveMutex>

#include <memory>

class CircularBuffer {
public:
    // A capacity of 0 or less gives a buffer without storage that takes nothing.
    explicit CircularBuffer(SINT32 capacity);
    ~CircularBuffer();

    CircularBuffer(const CircularBuffer&) = delete;
    CircularBuffer& operator=(const CircularBuffer&) = delete;

    SINT32 avail() const; // bytes written and not yet read
    SINT32 space() const; // bytes that can be written now
    SINT32 size() const;  // capacity
    SINT32 head() const;  // write index, always below the capacity
    SINT32 tail() const;  // read index, always below the capacity

    // Take up to length bytes (as many as fit) from source; returns the count
    // taken. The caller must check it: nothing else reports the loss.
    SINT32 write(const unsigned char* source, SINT32 length);
    // Remove up to length bytes (as many as there are) into destination, or
    // discard them when destination is null; returns the count removed.
    SINT32 read(unsigned char* destination, SINT32 length);
    // The next length readable bytes inside the storage, or null when fewer are
    // available or they wrap around its end. Removes nothing.
    unsigned char* contiguous(SINT32 length);

    // For several writers or readers: none of the operations above takes it.
    QRecursiveMutex& mutex() { return m_mutex; }

private:
    // Moves an index on by chunk in one atomic add, wrapping at the capacity.
    void advance(SINT32* index, SINT32 from, SINT32 chunk);

    // Read and changed only through InterlockedExchangeAdd.
    mutable SINT32 m_head = 0;
    mutable SINT32 m_tail = 0;
    mutable SINT32 m_count = 0;
    std::unique_ptr<unsigned char[]> m_storage;
    SINT32 m_capacity = 0;
    QRecursiveMutex m_mutex;
};
