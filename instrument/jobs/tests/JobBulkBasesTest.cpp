// The job bases of the bulk transmissions: each answers its event number with its
// own request operation and leaves both holders alone; the bases' requests answer 0.
#include "instrument/jobs/JobBulkBases.h"

#include "instrument/controller/JobEventTypes.h"
#include "instrument/jobs/JobPayload.h"
#include "instrument/jobs/JobTools.h"
#include "services/events/MemoryHolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace cma_bulk_bases_test {

using namespace CMA_tollan;
using EvtSrv_tollan::MemoryHolder;

// Counts its request operation and answers a result of its own; counts its destruction.
#define BULK_BASE_COUNTING(Name, Base, Request)                                                              \
    class Name : public Base {                                                                               \
    public:                                                                                                  \
        Name(JobTools* tools, UINT32 answer, int* destroyed)                                                 \
            : Base(tools), answer_(answer), destroyed_(destroyed) {}                                         \
        ~Name() override { ++*destroyed_; }                                                                  \
        UINT32 Request() override {                                                                          \
            ++requests;                                                                                      \
            return answer_;                                                                                  \
        }                                                                                                    \
        UINT32 baseRequest() { return Base::Request(); }                                                     \
        int requests = 0;                                                                                    \
                                                                                                             \
    private:                                                                                                 \
        UINT32 answer_;                                                                                      \
        int* destroyed_;                                                                                     \
    };
// The generated class overrides the request and inherits execEvent, so its answer can come back
// from an event only if the base calls the request virtually. baseRequest() names the base
// explicitly and so bypasses the override and its counter.
BULK_BASE_COUNTING(CountingNormalVoice, JobNormalVoiceBulkBase, requestNormalVoiceBulk)
BULK_BASE_COUNTING(CountingDrumVoice, JobDrumVoiceBulkBase, requestDrumVoiceBulk)
BULK_BASE_COUNTING(CountingMix, JobMixBulkBase, requestMixBulk)
BULK_BASE_COUNTING(CountingAll, JobAllBulkBase, requestAllBulk)
BULK_BASE_COUNTING(CountingSystem, JobSystemBulkBase, requestSystemBulk)
#undef BULK_BASE_COUNTING

struct BaseRow {
    // Shown by the trace, so a failure in the shared loop tells which base it belongs to.
    char const* name;
    UINT32 event;
    // Builds the counting job from the tools, the answer it shall give and the counter of its
    // destruction. The job keeps the pointer and writes through it when destroyed, so the counter
    // must outlive the job.
    std::function<std::unique_ptr<JobReceiver>(JobTools*, UINT32, int*)> make;
    // This and baseRequest cast the receiver down without a check, so they may be given only a job
    // built by the same row's make.
    std::function<int(JobReceiver&)> requests;
    std::function<UINT32(JobReceiver&)> baseRequest;
    // Builds the plain base without the counting class, to test what it answers by itself.
    std::function<std::unique_ptr<JobReceiver>(JobTools*)> makeBase;
};

// Hides the counting class T behind functions on JobReceiver, so that one loop can test unrelated
// classes. The plain base is passed in as a function because T does not name it.
template <class T>
BaseRow row(char const* name, UINT32 event, std::function<std::unique_ptr<JobReceiver>(JobTools*)> base) {
    // The values follow the order of BaseRow's fields; moving a field there means moving its value
    // here.
    return {name,
            event,
            [](JobTools* tools, UINT32 answer, int* destroyed) {
                return std::make_unique<T>(tools, answer, destroyed);
            },
            [](JobReceiver& job) { return static_cast<T&>(job).requests; },
            [](JobReceiver& job) { return static_cast<T&>(job).baseRequest(); },
            std::move(base)};
}

// A further base needs its counting class from the macro as well as a row here, and its event
// number among the checks in the test.
std::vector<BaseRow> bulkBaseRows() {
    return {
        row<CountingNormalVoice>("normal voice", EvtTyp_JobNormalVoiceBulk,
                                 [](JobTools* t) { return std::make_unique<JobNormalVoiceBulkBase>(t); }),
        row<CountingDrumVoice>("drum voice", EvtTyp_JobDrumVoiceBulk,
                               [](JobTools* t) { return std::make_unique<JobDrumVoiceBulkBase>(t); }),
        row<CountingMix>("mix", EvtTyp_JobMixBulk,
                         [](JobTools* t) { return std::make_unique<JobMixBulkBase>(t); }),
        row<CountingAll>("all", EvtTyp_JobAllBulk,
                         [](JobTools* t) { return std::make_unique<JobAllBulkBase>(t); }),
        row<CountingSystem>("system", EvtTyp_JobSystemBulk,
                            [](JobTools* t) { return std::make_unique<JobSystemBulkBase>(t); }),
    };
}

// Runs the same checks on every row: event number, kept tools, forwarded request, untouched
// holders, destruction, and then the plain base.
TEST(JobBulkBases, EachBaseAnswersItsEventWithItsRequest) {
    // Tools without collaborators: the bases only keep them.
    JobTools toolsObject(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    JobTools* const tools = &toolsObject;
    // The numbers are written out so that a change in the order of the event types is noticed;
    // comparing the jobs with the names alone would still pass.
    EXPECT_EQ(EvtTyp_JobSystemBulk, 100u);
    EXPECT_EQ(EvtTyp_JobMixBulk, 101u);
    EXPECT_EQ(EvtTyp_JobNormalVoiceBulk, 102u);
    EXPECT_EQ(EvtTyp_JobDrumVoiceBulk, 103u);
    EXPECT_EQ(EvtTyp_JobAllBulk, 104u);
    for (BaseRow const& r : bulkBaseRows()) {
        SCOPED_TRACE(r.name);
        // Declared outside the inner block, because the job writes to it when that block ends.
        int destroyed = 0;
        {
            // The answer 7 differs from the 0 of the base's own request, so a 7 from execEvent
            // must have come through the override.
            std::unique_ptr<JobReceiver> job = r.make(tools, 7, &destroyed);
            EXPECT_EQ(job->eventType(), r.event);
            EXPECT_EQ(job->jobTools(), tools);

            // Both holders are left as they were, the reply's slot too.
            MemoryHolder in(JobEventHolderSize);
            // Four different bytes, so that an exchange of bytes would be seen as well as an
            // overwrite.
            jobpayload::writeU32(in, 0x01020304);
            MemoryHolder out(JobEventHolderSize);
            // Gives the reply holder a size of 4 and a known content of 0 to compare with
            // afterwards.
            jobpayload::writeU32(out, 0);
            // A copy of the bytes, not a view, so it keeps the state from before the event.
            std::vector<UINT8> const inBefore(in.getPointer(), in.getPointer() + in.getSize());
            EXPECT_EQ(job->execEvent(&in, &out), 7u);
            EXPECT_EQ(r.requests(*job), 1);
            EXPECT_EQ(std::vector<UINT8>(in.getPointer(), in.getPointer() + in.getSize()), inBefore);
            // The size is still the one written above, and the first byte is still 0: the 7 is
            // returned but not put into the reply.
            EXPECT_EQ(out.getSize(), 4u);
            EXPECT_EQ(out.getPointer()[0], 0);
            // Without holders.
            EXPECT_EQ(job->execEvent(nullptr, nullptr), 7u);
            // The count goes from 1 to 2, so the request is made even when there is nothing to
            // read from or reply to.
            EXPECT_EQ(r.requests(*job), 2);
            // The base's own request does nothing.
            EXPECT_EQ(r.baseRequest(*job), 0u);
        }
        // Through the receiver's virtual destructor.
        EXPECT_EQ(destroyed, 1);

        // Built with null tools: neither the constructor nor the event may use them. The event
        // then reaches the base's own request and answers 0.
        std::unique_ptr<JobReceiver> base = r.makeBase(nullptr);
        EXPECT_EQ(base->eventType(), r.event);
        EXPECT_EQ(base->execEvent(nullptr, nullptr), 0u);
    }
}

} // namespace cma_bulk_bases_test
