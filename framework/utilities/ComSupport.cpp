/*
 * Supplies an atomic add for shared counters, creates components through CoreFoundation plug-in
 * factories, and copies UTF-16 text into buffers that the receiver frees. A component passes
 * through a fixed sequence: the factory makes it, it is asked for its initialisation interface,
 * and it is handed out only if it lacks that interface or initialises successfully. Both string
 * overloads check the length first and then share one copying helper. Failures come back as null
 * with a warning in the log.
 */
#include "framework/utilities/ComSupport.h"

#include "platform/corefoundation/CFPlugIn.h"

#include <QByteArrayView>
#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Cancelled by the user (the system's own code) or by the caller.
constexpr SINT32 kErrorCancelled = 1223;

// A raw memory copy: no field is byte-swapped, so the plug-in model sees the 16 bytes in the order
// they lie in the structure.
CFUUIDBytes bytesOf(const Z_GUID& id) {
    CFUUIDBytes bytes;
    std::memcpy(&bytes, &id, sizeof bytes);
    return bytes;
}

// The identifier as text, its bytes read in the order they lie in memory.
QString textOf(const Z_GUID& id) {
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(&id), sizeof id))
        .toString(QUuid::WithoutBraces);
}

// length excludes the terminator and must not be negative. A length of 3 allocates 4 units, 8
// bytes, and copies 6 of them.
unsigned short* copyUnits(const void* units, int length) {
    const std::size_t bytes = (static_cast<std::size_t>(length) + 1) * sizeof(unsigned short);
    auto* copy = static_cast<unsigned short*>(std::malloc(bytes));
    if (copy == nullptr) {
        qWarning("CreateOLEString: no memory for %d UTF-16 units", length);
        return nullptr;
    }
    if (length > 0) std::memcpy(copy, units, bytes - sizeof(unsigned short));
    copy[length] = 0;
    return copy;
}

} // namespace

// target must be suitably aligned, and other threads must also access it atomically meanwhile. A
// count that drops from 1 to 0 returns 1, the old value.
SINT32 InterlockedExchangeAdd(SINT32* target, SINT32 delta) {
    static_assert(std::atomic_ref<SINT32>::is_always_lock_free);
    return std::atomic_ref<SINT32>(*target).fetch_add(delta);
}

IUnknown* CreateIUnknown(const Z_GUID& typeId, const Z_GUID& factoryId) {
    CFUUIDRef typeUUID = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, bytesOf(typeId));
    CFUUIDRef factoryUUID = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, bytesOf(factoryId));
    void* instance = CFPlugInInstanceCreate(kCFAllocatorDefault, factoryUUID, typeUUID);
    // Released before the null check, so both outcomes give back the two references.
    CFRelease(typeUUID);
    CFRelease(factoryUUID);
    if (instance == nullptr) {
        qWarning("CreateIUnknown: factory %s made no instance of type %s", qPrintable(textOf(factoryId)),
                 qPrintable(textOf(typeId)));
        return nullptr;
    }
    auto* component = static_cast<IUnknown*>(instance);

    // Unlike the two identifiers created above, a constant UUID must not be released.
    CFUUIDRef initialiseUUID =
        CFUUIDGetConstantUUIDWithBytes(kCFAllocatorDefault, 0x81, 0x4B, 0x47, 0xE3, 0xF1, 0xBF, 0x4F, 0x0B,
                                       0xBF, 0xA4, 0x2F, 0x52, 0xC0, 0x43, 0x83, 0xB7);
    void* answer = nullptr;
    if (FAILED(component->QueryInterface(CFUUIDGetUUIDBytes(initialiseUUID), &answer)))
        return component; // nothing to initialise

    auto* initialise = static_cast<IInitialiseInstance*>(answer);
    const bool initialised =
        initialise != nullptr && SUCCEEDED(initialise->initialiseInstance(factoryId, typeId));
    // The interface holds its own reference: drop it on every path, or a
    // failed component would never reach 0 and never be freed.
    if (initialise != nullptr) initialise->Release();
    if (!initialised) {
        qWarning("CreateIUnknown: component of type %s from factory %s %s", qPrintable(textOf(typeId)),
                 qPrintable(textOf(factoryId)),
                 initialise == nullptr ? "answered a null initialisation interface" : "failed to initialise");
        component->Release();
        return nullptr;
    }
    return component;
}

unsigned short* CreateOLEString(const unsigned short* text) {
    int length = 0;
    if (text != nullptr) {
        // Bounded scan: a text without a terminator in reach is refused, not followed.
        while (length <= NS_Utilities_tollan::kMaxOLEStringLength && text[length] != 0)
            ++length;
        // A text of exactly the limit leaves length equal to it; one unit more leaves it one
        // above, which is what this test detects.
        if (length > NS_Utilities_tollan::kMaxOLEStringLength) {
            qWarning("CreateOLEString: text longer than %d UTF-16 units refused",
                     NS_Utilities_tollan::kMaxOLEStringLength);
            return nullptr;
        }
    }
    return copyUnits(text, length);
}

unsigned short* CreateOLEString(const QString& text) {
    // Compared before the cast to int below, so a huge size cannot wrap into the permitted range.
    if (text.size() > NS_Utilities_tollan::kMaxOLEStringLength) {
        qWarning("CreateOLEString: text of %lld UTF-16 units refused (at most %d)",
                 static_cast<long long>(text.size()), NS_Utilities_tollan::kMaxOLEStringLength);
        return nullptr;
    }
    return copyUnits(text.constData(), static_cast<int>(text.size()));
}

namespace NS_Utilities_tollan {

int wideStrLen(const unsigned short* text) {
    if (text == nullptr) return 0;
    int length = 0;
    while (length < INT_MAX && text[length] != 0)
        ++length;
    return length;
}

// kErrorCancelled is positive, so a test for negative results would miss it; it has to be compared
// by value.
bool aborted(SINT32 result) {
    return result == kErrorCancelled || result == E_ABORT;
}

} // namespace NS_Utilities_tollan
