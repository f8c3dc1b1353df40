// Voice and multi content data as it comes back from a content file: blocks of a
// big-endian 32-bit size and a node image, count words before the repeated groups.
// The first input byte picks the reader, the second its part or index, the rest is
// the content: multi data or voice data into a temporary model of the editor's
// dimensions, the search heads, the live model's multi blocks in the order a
// recall applies them, and the voice blocks a job steps over.
//
// Checked: a reader never changes the content's size and leaves its offset inside
// it; it answers 1, or 22 (cut short) or 24 (does not fit the model); a voice or
// multi it took comes out as content data that reads back into a fresh model and
// comes out again as the very same bytes.
#include "FuzzServer.h"

#include "contents/files/Data.h"
#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/CoreModelSpec.h"
#include "instrument/controller/DeviceIdManagementTool.h"
#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/RecevedMidiCtrlManagementTool.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/controller/TemporaryCoreModel.h"
#include "instrument/jobs/JobTools.h"
#include "services/statemachine/StateTypes.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace CMA_tollan;
using ContSrv_tollan::Data;
using tollan_fuzz::check;

enum Reader : UINT8 { MultiData, VoiceData, SearchHeads, LiveMultiBlocks, LiveVoiceBlocks, ReaderCount };

// The editor's dimensions: 16 parts, voices of 73 elements.
constexpr CoreModelSpec contentDataSpec{{16, 2, 2}, {16, 2, 73}, {1, 1, 1}, {0, 2, 8, 3}, 1};

EvtSrv_tollan::EventPortManager* manager() {
    static tollan_fuzz::FuzzServerManager m;
    return m.manager.get();
}

// The job tools over a live model of their own, made for one input.
struct Tools {
    ActionStateManagementTool action;
    GroupIdManagementTool group;
    GeneralStateManagementTool state{manager(), nullptr, StmcSrv_tollan::StateTyp_GeneralVoice};
    RecevedMidiCtrlManagementTool received{16, 0};
    DeviceIdManagementTool device{nullptr};
    SendMessageTools send{nullptr, &action, &received, &device};
    TemporaryCoreModel live{manager(), contentDataSpec};
    JobTools tools{&live, &send, &state, &action, &group, &received, nullptr, manager()};
};

std::unique_ptr<Data> contentOf(UINT8 const* bytes, UINT32 n) {
    auto d = std::make_unique<Data>(ContSrv_tollan::OpenMode_Read, n);
    if (n) std::memcpy(d->getPointer(), bytes, n);
    d->rewind();
    return d;
}

std::unique_ptr<Data> bufferOf() {
    auto d = std::make_unique<Data>(ContSrv_tollan::OpenMode_Write, 996);
    d->setEndian(2);
    return d;
}

std::vector<UINT8> bytesOf(Data const& d) {
    return std::vector<UINT8>(d.getPointer(), d.getPointer() + d.getSize());
}

void checkInside(Data const& d, UINT32 n) {
    check(d.getSize() == n, "a reader changed the content's size");
    check(d.tell() >= EvtSrv_tollan::EventHeaderSize && d.tell() <= d.getSizeIncludeHeader(),
          "a reader left the offset outside the content");
}

void checkResult(UINT32 r) {
    check(r == 1 || r == 22 || r == 24, "a reader answered an unknown result");
}

using Temporary = std::unique_ptr<TemporaryCoreModel>;

// What was taken goes out, in again and out again unchanged.
void multiRoundTrip(JobTools& tools, TemporaryCoreModel& taken, UINT32 parts) {
    auto out = bufferOf();
    check(tools.serializeMultiDataFromTemporaryModel(&taken, out.get(), parts) == 1,
          "a multi taken is not written");
    std::vector<UINT8> const first = bytesOf(*out);
    auto in = contentOf(first.data(), static_cast<UINT32>(first.size()));
    Temporary again(tools.createTemporaryModel());
    UINT32 n = 0xFFFFFFFFu;
    check(tools.deserializeMultiDataToTemporaryModel(again.get(), in.get(), n) == 1,
          "a written multi does not read back");
    check(n == parts && in->isEnd(), "a written multi reads back another count or length");
    auto second = bufferOf();
    tools.serializeMultiDataFromTemporaryModel(again.get(), second.get(), parts);
    check(bytesOf(*second) == first, "a multi changed on its way out and in");
}

void voiceRoundTrip(JobTools& tools, TemporaryCoreModel& taken, UINT32 part) {
    auto out = bufferOf();
    check(tools.serializeVoiceDataFromTemporaryModel(&taken, out.get(), part) == 1,
          "a voice taken is not written");
    std::vector<UINT8> const first = bytesOf(*out);
    auto in = contentOf(first.data(), static_cast<UINT32>(first.size()));
    Temporary again(tools.createTemporaryModel());
    check(tools.deserializeVoiceDataToTemporaryModel(again.get(), in.get(), part) == 1,
          "a written voice does not read back");
    check(in->isEnd(), "a written voice reads back another length");
    auto second = bufferOf();
    tools.serializeVoiceDataFromTemporaryModel(again.get(), second.get(), part);
    check(bytesOf(*second) == first, "a voice changed on its way out and in");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollan_fuzz::formatLogsIntoNothing();
    manager();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(UINT8 const* data, size_t size) {
    if (size < 2 || size > 65536) return 0;
    Reader const reader = static_cast<Reader>(data[0] % ReaderCount);
    UINT8 const arg = data[1];
    UINT32 const n = static_cast<UINT32>(size - 2);
    auto content = contentOf(data + 2, n);
    Tools t;
    JobTools& tools = t.tools;

    switch (reader) {
    case MultiData: {
        Temporary model(tools.createTemporaryModel());
        UINT32 parts = 0xFFFFFFFFu;
        UINT32 const r = tools.deserializeMultiDataToTemporaryModel(model.get(), content.get(), parts);
        checkResult(r);
        checkInside(*content, n);
        if (r == 1) {
            check(parts <= 16, "a multi of more parts than the model");
            multiRoundTrip(tools, *model, parts);
        }
        break;
    }
    case VoiceData: {
        UINT32 const part = arg & 15;
        Temporary model(tools.createTemporaryModel());
        UINT32 const r = tools.deserializeVoiceDataToTemporaryModel(model.get(), content.get(), part);
        checkResult(r);
        checkInside(*content, n);
        if (r == 1) voiceRoundTrip(tools, *model, part);
        break;
    }
    case SearchHeads: {
        auto const position = static_cast<JobTools::SearchPos>(arg % 13);
        UINT32 const index = arg >> 4;
        UINT32 const m = tools.multiSearchHead(content.get(), position, index);
        check(m <= 1, "a search head answered more than found or not");
        checkInside(*content, n);
        UINT32 const v = tools.voiceSearchHead(content.get(), position, index);
        check(v <= 1, "a search head answered more than found or not");
        checkInside(*content, n);
        if (position == JobTools::SearchPos_Common) check(m == 1 && v == 1, "the first block was not found");
        break;
    }
    case LiveMultiBlocks: {
        // As a multi recall applies them, until the first refusal.
        UINT32 r = tools.deserializeDataToMultiCommonNode(content.get());
        if (r == 1) r = tools.deserializeDataToMultiReverbNode(content.get(), arg & 15);
        if (r == 1) r = tools.deserializeDataToMultiChorusNode(content.get(), arg & 15);
        if (r == 1) r = tools.deserializeDataToMultiInsertionNode(content.get());
        if (r == 1) r = tools.deserializeDataToMultiMasterEqNode(content.get());
        if (r == 1) r = tools.deserializeDataToMultiMasterEffectNode(content.get());
        for (UINT32 p = 0; r == 1 && p < 16; ++p) {
            r = tools.deserializeDataToMultiPartNode(content.get(), p);
            if (r == 1) r = tools.deserializeDataToMultiPartEqNode(content.get(), p);
        }
        for (UINT32 a = 0; r == 1 && a < 2; ++a)
            r = tools.deserializeDataToMultiAudioInputPartNode(content.get(), a);
        checkResult(r);
        checkInside(*content, n);
        break;
    }
    case LiveVoiceBlocks: {
        // The blocks an initialising job steps over, announcing the live values.
        UINT32 const part = arg & 15;
        UINT32 r = tools.skipDataToVoiceCommonNode(content.get(), part);
        if (r == 1) r = tools.skipDataToVoiceInsertionNode(content.get(), part);
        if (r == 1) r = tools.skipDataToMultiReverbNode(content.get(), part);
        if (r == 1) r = tools.skipDataToMultiChorusNode(content.get(), part);
        for (UINT32 e = 0; r == 1 && e < (arg >> 4); ++e)
            r = tools.skipDataToVoiceElementNode(content.get(), part, e);
        checkResult(r);
        checkInside(*content, n);
        break;
    }
    default:
        break;
    }
    return 0;
}
