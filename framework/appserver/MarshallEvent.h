#pragma once
// Marshal events: a call of a function with a target object and up to three
// argument words, carried as a Qt event to the application server's dispatcher
// and run there on the user-interface thread. Any thread may post them.
#include "tollan_types.h"

#include <QEvent>
#include <QPointer>

#include <memory>
#include <variant>

class QObject;
class QString;

// A target that also derives from this marker is held by a plain pointer, so
// that posting registers no guard on it. Such a target must outlive every
// event posted to it: nothing can tell afterwards that it was deleted.
class IWithoutProtection_tollan {
public:
    virtual ~IWithoutProtection_tollan() = default;
};

// The event types, one per argument shape.
inline constexpr QEvent::Type kMarshallEventPlain = static_cast<QEvent::Type>(1256);
inline constexpr QEvent::Type kMarshallEventInt = static_cast<QEvent::Type>(1257);
inline constexpr QEvent::Type kMarshallEventUInt = static_cast<QEvent::Type>(1258);
inline constexpr QEvent::Type kMarshallEventObject = static_cast<QEvent::Type>(1259);
inline constexpr QEvent::Type kMarshallEventThreeInts = static_cast<QEvent::Type>(1260);
inline constexpr QEvent::Type kMarshallEventString = static_cast<QEvent::Type>(1261);

inline constexpr bool isMarshallEventType(int type)
{
    return type >= kMarshallEventPlain && type <= kMarshallEventString;
}

class TMarshallEvent_tollan : public QEvent {
public:
    using PlainCallback = void (*)(QObject*);
    using IntCallback = void (*)(QObject*, int);
    using UIntCallback = void (*)(QObject*, unsigned int);
    using ObjectCallback = void (*)(QObject*, QObject*);
    using ThreeIntsCallback = void (*)(QObject*, int, int, int);
    using StringCallback = void (*)(QObject*, QString*);
    // The synchronous form's callback: its result goes back to the caller.
    using ResultCallback = SINT32 (*)(QObject*, int, int, int);

    TMarshallEvent_tollan(QObject* target, PlainCallback callback);
    TMarshallEvent_tollan(QObject* target, IntCallback callback, int value);
    TMarshallEvent_tollan(QObject* target, UIntCallback callback, unsigned int value);
    // The object is guarded on its own: the callback gets null when it died.
    TMarshallEvent_tollan(QObject* target, ObjectCallback callback, QObject* object);
    TMarshallEvent_tollan(QObject* target, ThreeIntsCallback callback, int first, int second, int third);
    // The event owns text and deletes it with itself, delivered or not.
    TMarshallEvent_tollan(QObject* target, StringCallback callback, QString* text);
    ~TMarshallEvent_tollan() override;

    TMarshallEvent_tollan(const TMarshallEvent_tollan&) = delete;
    TMarshallEvent_tollan& operator=(const TMarshallEvent_tollan&) = delete;

    // Runs the callback with the target and the argument words. An event made
    // without a target runs with null; one whose guarded target was deleted
    // before delivery does not run at all.
    virtual void process();

    // Posts to the application server's dispatcher, which owns the event from
    // then on. False, and the event is deleted, when there is no dispatcher.
    static bool post(std::unique_ptr<TMarshallEvent_tollan> event);

    // The synchronous form: runs callback(target, first, second, third) on the
    // user-interface thread and returns its result. On that thread the call
    // runs at once. Elsewhere it is posted and waited for, but not longer than
    // timeoutMs, and not once the user-interface thread has left its event
    // loop or the application goes away; a call that has not started by then
    // never runs. E_FAIL (0x80000008) when it did not run; *ran says which.
    static SINT32 send(QObject* target, ResultCallback callback, int first, int second, int third,
                       SINT32 timeoutMs = kDefaultSendTimeoutMs, bool* ran = nullptr);

    static constexpr SINT32 kDefaultSendTimeoutMs = 60000;

protected:
    // The target to call with, or false when a guarded target has died.
    bool resolveTarget(QObject*& target) const;

private:
    void setTarget(QObject* target);

    QPointer<QObject> m_guarded;
    QObject* m_plain = nullptr;
    bool m_hasGuardedTarget = false;
    std::variant<PlainCallback, IntCallback, UIntCallback, ObjectCallback, ThreeIntsCallback, StringCallback>
        m_callback;
    int m_words[3] = {0, 0, 0};
    unsigned int m_unsigned = 0;
    std::unique_ptr<QPointer<QObject>> m_object;
    std::unique_ptr<QString> m_text;
};
