/*
 * Checks that a window registered by number answers with its latest attributes, while one never
 * registered or since unregistered gets an error.
 */
#include "platform/carbon/HostWindows.h"

#include <gtest/gtest.h>

namespace {

TEST(HostWindows, KnownWindowAnswersItsAttributes) {
    HostWindowRegister_tollan(0x1234, kMPWindowCompositingAttribute);
    HostWindowRegister_tollan(0x1235, 0);
    UINT32 attributes = 7;
    EXPECT_EQ(GetWindowAttributes(0x1234, &attributes), 0);
    EXPECT_EQ(attributes, kMPWindowCompositingAttribute);
    EXPECT_EQ(GetWindowAttributes(0x1235, &attributes), 0);
    EXPECT_EQ(attributes, 0u);
    // Registered again: the new attributes hold.
    HostWindowRegister_tollan(0x1235, kMPWindowCompositingAttribute | 0x2);
    EXPECT_EQ(GetWindowAttributes(0x1235, &attributes), 0);
    EXPECT_EQ(attributes, kMPWindowCompositingAttribute | 0x2);
    // The registrations belong to no object here, so the test removes its own.
    HostWindowUnregister_tollan(0x1234);
    HostWindowUnregister_tollan(0x1235);
}

TEST(HostWindows, UnknownWindowIsAnError) {
    // Starts at 7 so that the 0 expected below shows the failing call wrote it.
    UINT32 attributes = 7;
    EXPECT_EQ(GetWindowAttributes(0x4321, &attributes), errInvalidWindowRef);
    EXPECT_LT(errInvalidWindowRef, 0);
    EXPECT_EQ(attributes, 0u);
    HostWindowRegister_tollan(0x4321, kMPWindowCompositingAttribute);
    HostWindowUnregister_tollan(0x4321);
    EXPECT_EQ(GetWindowAttributes(0x4321, &attributes), errInvalidWindowRef);
    // Only the sign is checked: the window is unknown and the pointer null, so either error will
    // do.
    EXPECT_LT(GetWindowAttributes(0x4321, nullptr), 0);
}

} // namespace
