/*
 * Tests the status model on its own: its memory image, text form, empty shapes and sharing between
 * server and client. The constructor takes the type, source groups, ports per group, sink groups,
 * ports per sink group and the server flag. Each status is one byte, reached through statuses()
 * and an element index.
 */
#include "StreamTestSupport.h"

#include "services/stream/StreamModel.h"
#include "services/stream/StreamTables.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace strm_test;
using namespace StrmSrv_tollan;
using ModelSrv_tollan::ModelPartIndex_All;

namespace {

// Starts from 0xEE so that a read which reports success without storing anything cannot pass as
// status 0 or 1.
UINT8 status(StreamModel& m, UINT32 g, UINT32 p, UINT32 h, UINT32 q) {
    UINT8 v = 0xEE;
    EXPECT_EQ((*m.statuses(g, p, h))[q] >> v, 1u);
    return v;
}

} // namespace

TEST(StreamModel, ImageLayoutAndStatusByte) {
    auto events = makeEventManager();
    StreamModel m(events.get(), 0, 2, 3, 2, 5, true);
    ASSERT_TRUE(m.isServer());
    // Five one-byte statuses are padded to 8 bytes per leaf, and 2 * 3 * 2 leaves make 96.
    EXPECT_EQ(m.getMemorySize(ModelPartIndex_All), 96u);
    EXPECT_EQ(m.statuses(0, 0, 0)->getMemorySize(ModelPartIndex_All), 5u);
    EXPECT_EQ((*(*m[0])[0]).getMemorySize(ModelPartIndex_All), 16u) << "two leaves of 8 bytes";
    auto* image = static_cast<UINT8*>(m.getMemory(ModelPartIndex_All));
    ASSERT_NE(image, nullptr);
    for (UINT32 i = 0; i < 96; ++i) ASSERT_EQ(image[i], 0) << i;

    EXPECT_EQ((*m.statuses(1, 2, 1))[4] << PortStatus_Connect, 1u);
    // Leaf (1, 2, 1) is number (1 * 3 + 2) * 2 + 1 = 11, so its element 4 lies at 11 * 8 + 4 = 92.
    EXPECT_EQ(image[92], 1);
    for (UINT32 i = 0; i < 96; ++i)
        if (i != 92) {
            EXPECT_EQ(image[i], 0) << i;
        }
}

TEST(StreamModel, SetEveryStatus) {
    auto events = makeEventManager();
    StreamModel m(events.get(), 1, 2, 3, 2, 5, true);
    m << PortStatus_Connect;
    for (UINT32 g = 0; g < 2; ++g)
        for (UINT32 p = 0; p < 3; ++p)
            for (UINT32 h = 0; h < 2; ++h)
                for (UINT32 q = 0; q < 5; ++q) ASSERT_EQ(status(m, g, p, h, q), 1);
    auto* image = static_cast<UINT8*>(m.getMemory(ModelPartIndex_All));
    EXPECT_EQ(image[5], 0) << "padding after the 5 statuses is not a status";
    m << PortStatus_Disconnect;
    EXPECT_EQ(status(m, 1, 2, 1, 4), 0);
}

TEST(StreamModel, TextForm) {
    auto events = makeEventManager();
    StreamModel m(events.get(), 0, 1, 1, 1, 3, true);
    PortStatuses* leaf = m.statuses(0, 0, 0);
    (*leaf)[1] << PortStatus_Connect;
    std::ostringstream out;
    EXPECT_EQ(leaf->save(out, ModelPartIndex_All), 1u);
    EXPECT_EQ(out.str(), "disconnect connect disconnect ");

    UINT8 element = 0;
    std::istringstream in("connect");
    EXPECT_EQ(leaf->fromStringChild(in, &element, 0), 1u);
    EXPECT_EQ(element, 1);
    element = 0;
    std::istringstream wrong("Connect");
    // Words are matched with their case, and a refused word leaves the element unchanged.
    EXPECT_EQ(leaf->fromStringChild(wrong, &element, 0), 24u);
    EXPECT_EQ(element, 0);

    // Only 0 and 1 have words; another value is written as its number.
    UINT8 two = 2;
    std::ostringstream other;
    leaf->toStringChild(other, &two, 0);
    EXPECT_EQ(other.str(), "2 ");
}

TEST(StreamModel, EmptyShapesAndIndicesOutside) {
    auto events = makeEventManager();
    // With no sink groups there are no statuses and no bytes, yet the source groups and ports
    // still exist.
    StreamModel m(events.get(), 2, 2, 2, 0, 4, true);
    EXPECT_EQ(m.getMemorySize(ModelPartIndex_All), 0u);
    SrcPort* port = (*m[1])[1];
    ASSERT_NE(port, nullptr);
    EXPECT_EQ((*port)[0], nullptr);
    *port << PortStatus_Connect; // nothing to set
    EXPECT_EQ(m[2], nullptr);
    EXPECT_EQ((*m[0])[2], nullptr);
    EXPECT_EQ(m.statuses(5, 0, 0), nullptr);
}

TEST(StreamModel, TypeWithoutNameIsNotStarted) {
    auto events = makeEventManager();
    // Type 3 is one past the last entry of the model name table.
    StreamModel m(events.get(), 3, 1, 1, 1, 1, true);
    EXPECT_EQ(m.getMode(), ModelSrv_tollan::ModelRoot::Mode_Stopped);
}

TEST(StreamModel, ClientSharesTheServedStatuses) {
    auto events = makeEventManager();
    StreamModel server(events.get(), 0, 1, 2, 1, 4, true);
    StreamModel client(events.get(), 0, 1, 2, 1, 4, false);
    ASSERT_EQ(client.getMode(), ModelSrv_tollan::ModelRoot::Mode_Client);
    // Written through the client and read back through both models, so the two must work on the
    // same statuses.
    EXPECT_EQ((*client.statuses(0, 1, 0))[3] << PortStatus_Connect, 1u);
    EXPECT_EQ(status(server, 0, 1, 0, 3), 1);
    EXPECT_EQ(status(client, 0, 1, 0, 3), 1);
}
