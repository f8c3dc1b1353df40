/*
 * Turns byte vectors into Data objects and back, splits a converted voice into its records, and
 * sets up a converter whose voice model can take a record back in. A test typically walks a voice
 * with walkVoice, passes one element record to loadElement and checks single values through the
 * small getters. Those getters read the model that the converter exposes, so they show whatever
 * was loaded or converted last. The converter is built on the manager, which therefore has to live
 * longer.
 */
#pragma once
// Shared by the voice and sample tests: buffers, record walks and node images.
#include "appservices/converter/ContentConverter.h"
#include "appservices/converter/ConvertedContentReader.h"
#include "contents/files/Data.h"
#include "services/model/ModelDefs.h"
#include "services/testsupport/InProcessManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

namespace converter_test {

using ContSrv_tollan::ContentConverter;
using ContSrv_tollan::ConvertedRecord;
using ContSrv_tollan::Data;

inline std::vector<UINT8> bytesOf(Data const& data) {
    return std::vector<UINT8>(data.getPointer(), data.getPointer() + data.getSize());
}

// Write mode fills the object through write(), with spare capacity that also keeps the allocation
// above zero for empty input. Other modes get a buffer of exactly the given size, filled through
// its pointer.
inline std::unique_ptr<Data> dataOf(std::vector<UINT8> const& bytes, UINT32 mode = ContSrv_tollan::OpenMode_Write) {
    if (mode == ContSrv_tollan::OpenMode_Write) {
        auto data = std::make_unique<Data>(mode, static_cast<UINT32>(bytes.size()) + 4);
        if (!bytes.empty()) data->write(bytes.data(), static_cast<UINT32>(bytes.size()));
        data->rewind();
        return data;
    }
    auto data = std::make_unique<Data>(mode, static_cast<UINT32>(bytes.size()));
    // An empty vector may return a null data(), which memcpy must not receive even for zero bytes.
    if (!bytes.empty()) std::memcpy(data->getPointer(), bytes.data(), bytes.size());
    data->rewind();
    return data;
}

inline std::vector<UINT8> imageOf(ModelSrv_tollan::ModelNode& node) {
    UINT32 size = 0;
    void* image = node.createMemoryImage(size, nullptr, ModelSrv_tollan::ModelPartIndex_All);
    std::vector<UINT8> bytes;
    if (image) bytes.assign(static_cast<UINT8 const*>(image), static_cast<UINT8 const*>(image) + size);
    // The node hands out a buffer that has to go back through destroyMemoryImage, so the bytes are
    // copied first. A null image gives an empty vector.
    ModelSrv_tollan::ModelPart::destroyMemoryImage(image);
    return bytes;
}

// Every record of a converted voice, in order, and its element count.
struct VoiceRecords {
    std::vector<std::vector<UINT8>> head;     // common, insertion, reverb, chorus
    UINT32 count = 0;
    std::vector<std::vector<UINT8>> elements;
    std::vector<std::vector<UINT8>> tail;     // part EQ, arpeggio common, arpeggio part, audition
    // Bytes left after the last tail record; 0 means the walk used up the data.
    UINT32 rest = 0;
};

// Stops at the first read that fails and names it, leaving the records gathered so far in out.
// Records are appended and the lists are not cleared, so pass a fresh VoiceRecords for each walk.
inline ::testing::AssertionResult walkVoice(Data& data, VoiceRecords& out) {
    ContSrv_tollan::ConvertedContentReader reader(data);
    reader.rewind();
    auto take = [&](std::vector<std::vector<UINT8>>& list) {
        ConvertedRecord r;
        if (reader.readRecord(r) != ContSrv_tollan::ContSrvResult_Success) return false;
        UINT8 const* p = reader.image(r);
        list.emplace_back(p, p + r.size);
        return true;
    };
    for (int i = 0; i < 4; ++i)
        if (!take(out.head)) return ::testing::AssertionFailure() << "head record " << i;
    if (reader.readCount(out.count) != ContSrv_tollan::ContSrvResult_Success)
        return ::testing::AssertionFailure() << "element count";
    for (UINT32 i = 0; i < out.count; ++i)
        if (!take(out.elements)) return ::testing::AssertionFailure() << "element " << i;
    for (int i = 0; i < 4; ++i)
        if (!take(out.tail)) return ::testing::AssertionFailure() << "tail record " << i;
    out.rest = reader.rest();
    return ::testing::AssertionSuccess();
}

class ConverterFixture : public ::testing::Test {
protected:
    using ElementNode = CMA_tollan::VoiceParameterModel::ElementNode;
    using CommonNode = CMA_tollan::VoiceParameterModel::CommonNode;

    void SetUp() override {
        manager = tollan_test::makeInProcessManager("converter-host");
        converter = std::make_unique<ContentConverter>(manager.get(), CMA_tollan::SystemModelSpec{1, 1, 1, 3});
        // A fatal failure in SetUp makes the framework skip the test body, so tests need not check
        // readiness again.
        ASSERT_TRUE(converter->isReady());
    }
    // Destroys the converter while the manager it points to still exists.
    void TearDown() override { converter.reset(); }

    CMA_tollan::VoiceParameterModel& voice() { return converter->voiceModel(); }
    ElementNode& element() { return voice().elements[0]; }

    // Reads a record back through the model node it was made from.
    void loadElement(std::vector<UINT8> const& record) {
        element().param8.changeCorrectType(false);
        // A return of 0 counts as failure. The assertion leaves only this helper, so a calling
        // test continues unless it checks for fatal failures itself.
        ASSERT_NE(element().setMemoryImage(record.data(), static_cast<UINT32>(record.size()), false,
                                           ModelSrv_tollan::ModelPartIndex_All),
                  0u);
        element().param8.changeCorrectType(true);
    }
    UINT8 element8(UINT32 index) {
        UINT8 v = 0;
        element().param8.get(v, index, false);
        return v;
    }
    UINT16 elementWave() {
        UINT16 v = 0;
        element().param16.get(v, 0, false);
        return v;
    }
    // Computes what a stored value should be after limiting it to the range the specification
    // gives for that index: with a range of 0 to 127, 200 becomes 127. It takes an int because a
    // negative value would wrap in a UINT8.
    UINT8 elementClamped(UINT32 index, int value) {
        auto* spec = element().param8.getSpecification();
        return static_cast<UINT8>(std::clamp<int>(value, spec->minimum(index), spec->maximum(index)));
    }
    UINT8 common8(UINT32 index) {
        UINT8 v = 0;
        voice().common.param8.get(v, index, false);
        return v;
    }
    std::string commonName() {
        char name[CMA_tollan::VoiceParameterModel::NameSize] = {};
        voice().common.name.getFromServer(name, ModelSrv_tollan::ModelPartIndex_All, voice().common.name.getRoot(),
                                          false);
        // The length is capped at the array size, so a name that fills the array without a
        // terminator is still read correctly.
        return std::string(name, strnlen(name, sizeof name));
    }
    UINT8 commonMaximum(UINT32 index) { return voice().common.param8.getSpecification()->maximum(index); }

    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<ContentConverter> converter;
};

} // namespace converter_test
