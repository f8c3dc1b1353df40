#pragma once
// Records of host calls carried to the user-interface thread. The host may
// call the property page and the persistent stream on any thread, but widget
// work belongs to the user-interface thread: an operation called elsewhere
// packs its arguments into a record, posts it to the application server's
// dispatcher and answers the host; there the record's process function calls
// the same operation again with the stored arguments.
//
// Lifetime: a record is shared by its poster and its posted event. The event's
// share goes when the process function has run (or the event is dropped
// undelivered); the poster's when it is done waiting. Whoever lets go last
// deletes the record, always on the user-interface thread, so a record is never
// deleted while its process function runs nor left to a host thread that does
// not process Qt events.
#include "HostInterfaces.h"
#include "ShellInterfaces.h"
#include "framework/appserver/MarshallEvent.h"
#include "tollan_types.h"

#include <QObject>

#include <atomic>
#include <memory>

class IStream;

// The clock waitForResult measures and sleeps with; tests put in their own.
class IMarshallerClock_tollan {
public:
    virtual ~IMarshallerClock_tollan() = default;
    virtual SINT64 nowMs() = 0;
    virtual void sleepMs(int milliseconds) = 0;
};

class TSimpleMarshaller : public QObject, public IWithoutProtection_tollan {
public:
    // How long waitForResult(false) waits, and the slice it sleeps between looks.
    static constexpr int kWaitLimitMs = 60000;
    static constexpr int kWaitSliceMs = 10;

    // Result 0, done 0; one reference on target (when not null).
    explicit TSimpleMarshaller(IUnknown* target);
    // Raises done, then clears the target and gives its reference back.
    ~TSimpleMarshaller() override;

    TSimpleMarshaller(const TSimpleMarshaller&) = delete;
    TSimpleMarshaller& operator=(const TSimpleMarshaller&) = delete;

    // Raises done by 1.
    void markDone();
    bool isDone() const { return m_done.load() != 0; }
    SINT32 doneCount() const { return m_done.load(); }
    SINT32 result() const { return m_result.load(); }
    void setResult(SINT32 result) { m_result.store(result); }
    IUnknown* target() const { return m_target; }

    // 0x80000008 at once on the user-interface thread. Elsewhere, with
    // deleteAfter false: waits until done (the stored result) or the limit
    // (then 0 unless done at the last look); waiting stops early when the
    // record's event was dropped undelivered. With deleteAfter true: no wait,
    // the stored result when done, else 0, and the poster's share is given up.
    SINT32 waitForResult(bool deleteAfter);

    // Gives up the poster's share without waiting. The record must not be
    // touched afterwards.
    void releasePosterShare() { dropShare(); }

    // Posts the record with its process function to the dispatcher (type
    // 1256). With posterWaits the caller keeps a share and must end it with
    // waitForResult(true) or releasePosterShare(); the record is returned for
    // that. Without, the caller is done with it and null is returned. When
    // there is no dispatcher nothing runs and the record goes at once.
    static TSimpleMarshaller* post(std::unique_ptr<TSimpleMarshaller> record,
                                   TMarshallEvent_tollan::PlainCallback process, bool posterWaits);

    // Replaces the clock of every later wait; null puts the steady clock back.
    // Answers the one it replaces.
    static IMarshallerClock_tollan* setWaitClock(IMarshallerClock_tollan* clock);

    // Records alive in the process, for tests of their lifetime.
    static int liveRecords();

private:
    friend class TMarshallerEvent_tollan;

    // Deletes the record when this was the last share: on the user-interface
    // thread at once, elsewhere by deferred deletion there.
    void dropShare();
    void markAbandoned() { m_abandoned.store(true); }

    std::atomic<SINT32> m_result{0};
    IUnknown* m_target;
    std::atomic<SINT32> m_done{0};
    std::atomic<int> m_shares{1};
    std::atomic<bool> m_abandoned{false};
};

class IPropertyPage_Activate_params_tollan : public TSimpleMarshaller {
public:
    // A null rectangle stays null: the call then does nothing there either.
    IPropertyPage_Activate_params_tollan(IUnknown* target, MPHostWindowRef parent, const MPRect_tollan* rect);
    static void process(QObject* posted);

    MPHostWindowRef parentWindow;
    MPRect_tollan rect{};
    bool hasRect = false;
};

class IPropertyPage_Show_params_tollan : public TSimpleMarshaller {
public:
    IPropertyPage_Show_params_tollan(IUnknown* target, UINT32 command);
    static void process(QObject* posted);

    UINT32 showCommand;
};

class IPropertyPage_Move_params_tollan : public TSimpleMarshaller {
public:
    IPropertyPage_Move_params_tollan(IUnknown* target, const MPRect_tollan& rect);
    static void process(QObject* posted);

    MPRect_tollan rect;
};

// Runs the page's removeUI; the record goes with its event.
class IPropertyPage_removeUI_params_tollan : public TSimpleMarshaller {
public:
    explicit IPropertyPage_removeUI_params_tollan(IUnknown* target);
    static void process(QObject* posted);
};

// A Load that arrived off the user-interface thread before the editor was
// connected. Keeps a reference on the stream until it ran.
class IPersistStream_Load_params_tollan : public TSimpleMarshaller {
public:
    IPersistStream_Load_params_tollan(IUnknown* target, IStream* stream);
    ~IPersistStream_Load_params_tollan() override;
    static void process(QObject* posted);

    IStream* stream;
};
