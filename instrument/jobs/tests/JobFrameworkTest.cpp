// The job framework: payload slots and their byte order, the job class tree with
// the answers of jobs not built yet, the compare buffers, and the content numbers.
#include "instrument/jobs/JobPayload.h"
#include "instrument/jobs/JobResults.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/jobs/MultiJobs.h"
#include "instrument/jobs/VoiceJobs.h"

#include "contents/files/Data.h"
#include "instrument/controller/JobEventTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace CMA_tollan;
using EvtSrv_tollan::MemoryHolder;

namespace {

// ---- payload slots ----------------------------------------------------------------------------

TEST(JobsPayload, EachFieldTakesOneFourByteSlot) {
    MemoryHolder h(JobEventHolderSize);
    // The four writes carry 1, 2, 4 and 1 bytes of value, 8 in all, yet the size checked below is
    // 16. Each write moves on by a whole slot whatever the width of its value.
    jobpayload::writeU8(h, 0xAB);
    jobpayload::writeU16(h, 0x1234);
    jobpayload::writeU32(h, 0xCAFEBABE);
    jobpayload::writeU8(h, 7);
    EXPECT_EQ(h.getSize(), 16u);
    UINT8 const* p = h.getPointer();
    EXPECT_EQ(p[0], 0xAB);
    // The three bytes behind an 8-bit value have to be zero, so that a slot holds no leftovers
    // from earlier use of the memory.
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 0);
    UINT16 u16;
    // Copying into a typed variable compares the value in the byte order of the host, so these
    // checks don't depend on which order that is.
    std::memcpy(&u16, p + 4, 2);
    EXPECT_EQ(u16, 0x1234);
    UINT32 u32;
    std::memcpy(&u32, p + 8, 4);
    EXPECT_EQ(u32, 0xCAFEBABEu);
    EXPECT_EQ(p[12], 7);
    // The writes leave the position at the end. Without the rewind the reads would start there and
    // find no fields.
    h.rewind();
    EXPECT_EQ(jobpayload::readU8(h), 0xAB);
    EXPECT_EQ(jobpayload::readU16(h), 0x1234);
    EXPECT_EQ(jobpayload::readU32(h), 0xCAFEBABEu);
    EXPECT_EQ(jobpayload::readU8(h), 7);
}

TEST(JobsPayload, MarkOneReversesWideFieldsOnly) {
    // A request written by a writer of the other byte order.
    MemoryHolder h(EvtSrv_tollan::MemoryEndianReversed, JobEventHolderSize);
    // Three slots: a 32-bit value, a 16-bit value in the first two bytes of its slot, and a single
    // byte. On a little-endian host a plain load of the first slot gives 0x78563412. The reversed
    // mark turns it into 0x12345678, and the single byte has no order to reverse.
    UINT8 slots[12] = {0x12, 0x34, 0x56, 0x78, 0xAB, 0xCD, 0, 0, 0x9A, 0, 0, 0};
    // The bytes go in raw, past the write helpers, so the reads below meet exactly this layout.
    std::memcpy(h.getCurrentPointer(12), slots, 12);
    h.rewind();
    EXPECT_EQ(jobpayload::readU32(h), 0x12345678u);
    EXPECT_EQ(jobpayload::readU16(h), 0xABCD);
    EXPECT_EQ(jobpayload::readU8(h), 0x9A);

    // The same bytes under mark 2 are read as they stand.
    MemoryHolder same(EvtSrv_tollan::MemoryEndianDefault, JobEventHolderSize);
    std::memcpy(same.getCurrentPointer(12), slots, 12);
    same.rewind();
    // The expected values are loaded from the same bytes with memcpy, because what "as they stand"
    // means depends on the host.
    UINT32 expect32;
    std::memcpy(&expect32, slots, 4);
    UINT16 expect16;
    std::memcpy(&expect16, slots + 4, 2);
    EXPECT_EQ(jobpayload::readU32(same), expect32);
    EXPECT_EQ(jobpayload::readU16(same), expect16);
    EXPECT_EQ(jobpayload::readU8(same), 0x9A);
}

TEST(JobsPayload, AFieldMissingFromAShortRequestReadsZero) {
    MemoryHolder h(JobEventHolderSize);
    // One slot is written and three are read. The second and third reads find no bytes left and
    // must return zero rather than memory behind the payload.
    jobpayload::writeU32(h, 17);
    h.rewind();
    EXPECT_EQ(jobpayload::readU32(h), 17u);
    EXPECT_EQ(jobpayload::readU32(h), 0u);
    EXPECT_EQ(jobpayload::readU8(h), 0u);
    // Reads past the end must not move the position on either. It stays at the end, counted with
    // the header.
    EXPECT_EQ(h.tell(), h.getSizeIncludeHeader());
}

// ---- the job class tree --------------------------------------------------------------------------

struct JobRow {
    // Printed when a check fails, as all rows share one expectation.
    char const* name;
    UINT32 event;
    // A factory hides the concrete job class, so jobs of different types fit in one table.
    std::function<std::unique_ptr<JobReceiver>(JobTools*, UINT32)> make;
};

// J has to derive from JobReceiver and be constructible from a tools pointer and an event number.
// The explicit conversion to the base pointer gives the lambda the return type that the table
// expects.
template <class J> std::function<std::unique_ptr<JobReceiver>(JobTools*, UINT32)> maker() {
    return [](JobTools* t, UINT32 e) { return std::unique_ptr<JobReceiver>(std::make_unique<J>(t, e)); };
}

// Each voice and multi job keeps the event number it was built for (the dispatch
// finds jobs by it).
TEST(JobsClassTree, JobsKeepTheEventTheyWereBuiltFor) {
    std::vector<JobRow> const rows = {
        {"WaveformReflect", EvtTyp_ReflectOfWaveform, maker<WaveformReflect>()},
        {"UserWaveformReload", EvtTyp_UserWaveformReload, maker<UserWaveformReload>()},
        {"VoiceReflect", EvtTyp_ReflectOfVoice, maker<VoiceReflect>()},
        {"VoiceReflectAtPreStore", EvtTyp_ReflectOfVoiceAtPreStore, maker<VoiceReflectAtPreStore>()},
        {"VoiceRecallCompare", EvtTyp_RecallCompareOfVoice, maker<VoiceRecallCompare>()},
        {"VoiceRecallCompareAtPreStore", EvtTyp_RecallCompareOfVoiceAtPreStore,
         maker<VoiceRecallCompareAtPreStore>()},
        {"JobVoiceInitNormal", EvtTyp_JobVoiceInit_Normal, maker<JobVoiceInitNormal>()},
        {"JobVoiceInitDrum", EvtTyp_JobVoiceInit_Drum, maker<JobVoiceInitDrum>()},
        {"JobVoiceStore", EvtTyp_StoreOfVoice, maker<JobVoiceStore>()},
        {"JobMixVoiceStore", EvtTyp_StoreOfMixVoice, maker<JobMixVoiceStore>()},
        {"MultiReflect", EvtTyp_ReflectOfMulti, maker<MultiReflect>()},
        {"MultiReflectAtPreStore", EvtTyp_ReflectOfMultiAtPreStore, maker<MultiReflectAtPreStore>()},
        {"MultiCommonReflect", EvtTyp_ReflectOfMultiCommonBlock, maker<MultiCommonReflect>()},
        {"MultiPartReflect", EvtTyp_ReflectOfMultiPartBlock, maker<MultiPartReflect>()},
        {"DemoCommonReflect", EvtTyp_ReflectOfDemoCommonBlock, maker<DemoCommonReflect>()},
        {"DemoPartReflect", EvtTyp_ReflectOfDemoPartBlock, maker<DemoPartReflect>()},
        {"MixRecallCompare", EvtTyp_RecallCompareOfMulti, maker<MixRecallCompare>()},
        {"MultiRecallCompareAtPreStore", EvtTyp_RecallCompareOfMultiAtPreStore,
         maker<MultiRecallCompareAtPreStore>()},
        {"GetVceContNumberFromMltCont", EvtTyp_GetProgramNumberForAppointPart,
         maker<GetVceContNumberFromMltCont>()},
        {"JobMixStore", EvtTyp_StoreOfMix, maker<JobMixStore>()},
        {"JobMixInit", EvtTyp_JobMixInit, maker<JobMixInit>()},
    };
    for (JobRow const& row : rows) {
        // The tools pointer is null, so none of these constructors may reach through it.
        auto job = row.make(nullptr, row.event);
        EXPECT_EQ(job->eventType(), row.event) << row.name;
    }
}

TEST(JobsClassTree, TheMultiInitBaseKeepsTheReceiversAnswerZero) {
    MultiInitBase base(nullptr, EvtTyp_JobMixInit);
    // Both holders are null here, so the base answer has to be given without looking at either of
    // them.
    EXPECT_EQ(base.execEvent(nullptr, nullptr), JobResult_Base);
    JobReceiver plain(nullptr, 3);
    MemoryHolder in(JobEventHolderSize);
    jobpayload::writeU8(in, 1);
    in.rewind();
    EXPECT_EQ(plain.execEvent(&in, nullptr), 0u);
    // The holder was rewound to just behind its header and is still there. The plain receiver
    // consumes nothing, so a derived job can read the payload from its first field.
    EXPECT_EQ(in.tell(), EvtSrv_tollan::EventHeaderSize);
}

TEST(JobsClassTree, AMultiReflectStartsWithoutItsConvertUpdaterAndKeepsTheOneGiven) {
    MultiReflect job(nullptr, EvtTyp_ReflectOfMulti);
    EXPECT_EQ(job.convertUpdater(), nullptr);
    // Any distinct non-null address will do, since the test compares the pointer and never uses it
    // as an updater. The job's own address saves building a real one.
    auto* marker = reinterpret_cast<ModelUpdaterCma<unsigned char>*>(&job);
    job.initConvertUpdater(marker);
    EXPECT_EQ(job.convertUpdater(), marker);
    // Without job tools there is no core model to take the nodes from.
    EXPECT_EQ(job.systemNode(), nullptr);
    EXPECT_EQ(job.additionalVoiceNode(), nullptr);
}

// ---- compare buffers ---------------------------------------------------------------------------

TEST(JobsToolsBuffers, SeventeenCompareBuffersOfNineHundredNinetySixBytesMarkedTwo) {
    // All eight collaborators are null, so the compare buffers must be created without help from
    // any of them.
    JobTools tools(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Capacities are compared with a holder asked for the same 996 bytes. The test then doesn't
    // depend on how a holder turns a requested size into a capacity.
    MemoryHolder reference(996);
    // The single buffer comes first, at index 0, and the sixteen numbered ones follow at 1 to 16.
    // The index printed on failure is therefore one higher than the argument of getBuffers.
    std::vector<ContSrv_tollan::Data*> all{tools.getBuffer()};
    ASSERT_EQ(tools.getBuffersSum(), 16u);
    for (UINT32 p = 0; p < 16; ++p) all.push_back(tools.getBuffers(p));
    // Index 16 is one past the last buffer and gives null instead of reading beyond the array.
    EXPECT_EQ(tools.getBuffers(16), nullptr);
    for (std::size_t i = 0; i < all.size(); ++i) {
        ContSrv_tollan::Data* b = all[i];
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(b->getCapacity(), reference.getCapacity()) << i;
        EXPECT_EQ(b->getOpenMode(), ContSrv_tollan::OpenMode_Write) << i;
        EXPECT_EQ(b->getEndian(), 2) << i;
        // Empty: the end is right behind the header.
        EXPECT_EQ(b->getSizeIncludeHeader(), EvtSrv_tollan::EventHeaderSize) << i;
        // Each buffer is compared with all those before it, so two indices that share one buffer
        // are caught.
        for (std::size_t k = 0; k < i; ++k) EXPECT_NE(all[k], b) << i;
    }
}

// ---- content numbers ---------------------------------------------------------------------------

TEST(JobsToolsNumbers, VoiceContentNumbers) {
    // The three-byte form is MSB * 65536 + LSB * 256 + program: 4128768 + 2048 + 5 = 4130821.
    EXPECT_EQ(JobTools::getVoiceContentNumber(UINT8{63}, UINT8{8}, UINT8{5}), 4130821u);
    EXPECT_EQ(JobTools::getVoiceContentNumber(UINT8{11}, UINT8{0}), 0u);
    // With two arguments the first is a bank index that is looked up in voiceBankSelTable. Index 2
    // stands for the pair 63/2, so program 10 gives 4128768 + 512 + 10 = 4129290.
    EXPECT_EQ(JobTools::getVoiceContentNumber(UINT8{2}, UINT8{10}), 4129290u);
    EXPECT_EQ(JobTools::getVoiceContentNumber(UINT8{15}, UINT8{15}), (63u * 256 + 60) * 256 + 15);
    EXPECT_EQ(JobTools::getVoiceContentNumber(UINT8{12}, UINT8{0}), 127u * 65536);
    EXPECT_EQ(JobTools::getVoiceContentNumber(UINT8{127}, UINT8{127}, UINT8{127}), 0x7F7F7Fu);
    // Every bank index agrees with the three-byte form of its pair.
    for (UINT8 bank = 0; bank < voiceBankSelTable.size(); ++bank)
        EXPECT_EQ(JobTools::getVoiceContentNumber(bank, UINT8{3}),
                  JobTools::getVoiceContentNumber(voiceBankSelTable[bank].msb, voiceBankSelTable[bank].lsb,
                                                  UINT8{3}))
            << unsigned(bank);
}

TEST(JobsToolsNumbers, PerformanceContentNumbers) {
    // With two arguments the number is bank index * 128 + program, here 2 * 128 + 127 = 383.
    EXPECT_EQ(JobTools::getPerfContentNumber(UINT8{2}, UINT8{127}), 383u);
    EXPECT_EQ(JobTools::getPerfContentNumber(UINT8{0}, UINT8{0}), 0u);
    // Bank index 1 covers 128 to 255. LSB 65 in the loop below leads to the same block: 128 + 9 =
    // 137.
    EXPECT_EQ(JobTools::getPerfContentNumber(UINT8{1}, UINT8{0}), 128u);
    EXPECT_EQ(JobTools::getPerfContentNumber(UINT8{1}, UINT8{127}), 255u);
    // The MSB never changes the result.
    for (UINT8 msb : {UINT8{0}, UINT8{1}, UINT8{63}, UINT8{127}, UINT8{255}})
        EXPECT_EQ(JobTools::getPerfContentNumber(msb, UINT8{65}, UINT8{9}), 137u) << unsigned(msb);
}

TEST(JobsToolsNumbers, ABankIndexBeyondItsTableReadsNoTable) {
    // Index 15 is the last one with a table entry, as the test of the voice numbers shows. 16 is
    // the first beyond it and 255 the highest a UINT8 can hold.
    EXPECT_EQ(JobTools::getVoiceContentNumber(UINT8{16}, UINT8{0}), ContSrv_tollan::ContentNumber_Void);
    EXPECT_EQ(JobTools::getVoiceContentNumber(UINT8{255}, UINT8{0}), ContSrv_tollan::ContentNumber_Void);
    // The performance banks end at index 2, so 3 is the first refused here.
    EXPECT_EQ(JobTools::getPerfContentNumber(UINT8{3}, UINT8{0}), ContSrv_tollan::ContentNumber_Void);
}

} // namespace
