/*
 * Records the latest delivery for tests to inspect, copying the first word at once, since the data
 * pointer need only hold during the call.
 */
#include "ProxyReceiver.h"

#include <cstring>

namespace tollan_test {

void ProxyReceiver::process(const Q_UINT8* data, int operation, Q_UINT32 extra) {
    if (data) {
        UINT16 word = 0;
        std::memcpy(&word, data, sizeof word);
        lastWord = word;
    } else {
        lastWord = -1;
    }
    lastOperation = operation;
    lastExtra = extra;
    lastThread = QThread::currentThread();
    // The atomic counter goes last, so a thread that sees the new count also sees the fields
    // written before it.
    ++calls;
}

} // namespace tollan_test
