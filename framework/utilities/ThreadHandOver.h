#pragma once
// An object handed from one thread to another through a queue the thread
// sanitizer cannot see into (Qt's event queue, JACK's and RtMidi's hand-over to
// their threads): the giving thread publishes it just before the hand-over, the
// taking thread takes it over first thing. Nothing in other builds. Free of Qt,
// so the platform layer can use it too.

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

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

} // namespace Tollan_Threads
