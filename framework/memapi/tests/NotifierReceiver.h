/*
 * Lets a test check, once events have been handled, which values reached a slot, in what order and
 * on which thread. Values accumulate from call to call, while the thread and notifier hold just
 * the latest.
 */
#pragma once
// Receives the notifiers' signals and records them with their thread.
#include "framework/memapi/SimpleNotifier.h"

#include <QObject>
#include <QThread>

#include <vector>

namespace tollan_test {

class NotifierReceiver : public QObject {
    Q_OBJECT

public:
    std::vector<int> values;
    std::vector<int> objectValues;
    // Set by the two-argument slot; onValue leaves it unchanged.
    CSimpleNotifier* lastNotifier = nullptr;
    QThread* lastThread = nullptr;

public slots:
    void onValue(int value) {
        values.push_back(value);
        lastThread = QThread::currentThread();
    }
    void onValueObj(int value, CSimpleNotifier* notifier) {
        objectValues.push_back(value);
        lastNotifier = notifier;
        lastThread = QThread::currentThread();
    }
};

} // namespace tollan_test
