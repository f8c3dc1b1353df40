#pragma once
// An object handed from one thread to another through a queue the thread
// sanitizer cannot see into (Qt's event queue, JACK's and RtMidi's hand-over to
// their threads): the giving thread publishes it just before the hand-over, the
// taking thread takes it over first thing. Nothing in other builds. Free of Qt,
// so the platform layer can use it too.

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
extern "C" void __tsan_read_range(void* address, unsigned long size);
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

#include <cstddef>

namespace Tollan_Threads {

inline void publish(const void* object) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void*>(object));
#else
    (void)object;
#endif
}

inline void takeOver(const void* object) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(object));
#else
    (void)object;
#endif
}

// Bytes copied into a queue that a library both fills and empties on its own
// threads (RtMidi's JACK output ring), where no code of ours runs on the taking
// side to take them over: the caller's bytes are checked as read here, and the
// tool records nothing else of this thread while the guard lives.
class UnseenLibraryQueue {
public:
    UnseenLibraryQueue(const void* source, std::size_t bytes) {
#if defined(__SANITIZE_THREAD__)
        __tsan_read_range(const_cast<void*>(source), bytes);
        __tsan_ignore_thread_begin();
#else
        (void)source;
        (void)bytes;
#endif
    }
    ~UnseenLibraryQueue() {
#if defined(__SANITIZE_THREAD__)
        __tsan_ignore_thread_end();
#endif
    }
    UnseenLibraryQueue(const UnseenLibraryQueue&) = delete;
    UnseenLibraryQueue& operator=(const UnseenLibraryQueue&) = delete;
};

} // namespace Tollan_Threads
