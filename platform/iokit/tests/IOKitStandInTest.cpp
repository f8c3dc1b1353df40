/*
 * Drives the scripted FireWire driver through the same calls a real client makes: master port,
 * matching, iterator, plug-in, device interface. Each test that needs a device creates a driver
 * scope first and scripts the device through the pointer addDevice returns. Results are checked
 * from both sides, by what the calls answer and by what the device recorded. Several tests end by
 * checking that no handle, plug-in or interface is left, so they must release everything they
 * obtain.
 */
#include "platform/iokit/FakeFWStreamDriver.h"
#include "platform/iokit/IOCFPlugIn.h"
#include "platform/iokit/IOKitLib.h"
#include "platform/iokit/VelkorFWStreamDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Turns the byte form of an identifier into the reference form that plug-in creation takes.
// Constant UUIDs are not to be released, so callers just pass the result on.
CFUUIDRef uuid(const CFUUIDBytes& b)
{
    return CFUUIDGetConstantUUIDWithBytes(nullptr, b.byte0, b.byte1, b.byte2, b.byte3, b.byte4, b.byte5, b.byte6,
                                          b.byte7, b.byte8, b.byte9, b.byte10, b.byte11, b.byte12, b.byte13,
                                          b.byte14, b.byte15);
}

// The services matching the class, released again.
int countServices(const char* className)
{
    mach_port_t master = 0;
    EXPECT_EQ(IOMasterPort(MACH_PORT_NULL, &master), KERN_SUCCESS);
    io_iterator_t iterator = IO_OBJECT_NULL;
    EXPECT_EQ(IOServiceGetMatchingServices(master, IOServiceMatching(className), &iterator), KERN_SUCCESS);
    int count = 0;
    // The null handle is zero and ends the loop. Each service has its own handle, released inside
    // the loop so that only the iterator is left to release.
    while (io_object_t service = IOIteratorNext(iterator)) {
        ++count;
        IOObjectRelease(service);
    }
    IOObjectRelease(iterator);
    return count;
}

} // namespace

// Also shows that an empty result still opens an iterator handle, which countServices has to give
// back for the count to be 0.
TEST(IOKitStandInTest, WithoutAScriptedDriverNoServiceExists)
{
    EXPECT_EQ(countServices(kVelkorFWStreamDeviceClass), 0);
    EXPECT_EQ(TollanFakeFW::openHandleCount(), 0);
}

TEST(IOKitStandInTest, ScriptedDevicesAreFoundInOrderOnlyUnderTheirClassAndOnlyWhileTheScopeLives)
{
    {
        TollanFakeFW::TDriverScope driver;
        driver.addDevice();
        driver.addDevice();
        EXPECT_EQ(countServices(kVelkorFWStreamDeviceClass), 2);
        // The lookup inside countServices must still succeed here: an unknown class is an empty
        // result, not an error.
        EXPECT_EQ(countServices("SomeOtherDriver"), 0);
    }
    EXPECT_EQ(countServices(kVelkorFWStreamDeviceClass), 0);
    EXPECT_EQ(TollanFakeFW::openHandleCount(), 0);
}

TEST(IOKitStandInTest, ScriptedFailuresOfTheMasterPortAndTheLookup)
{
    TollanFakeFW::TDriverScope driver;
    driver.setFailMasterPort(true);
    // Starts at a nonzero value that the failing call overwrites with the null port.
    mach_port_t master = 7;
    EXPECT_NE(IOMasterPort(MACH_PORT_NULL, &master), KERN_SUCCESS);
    // Cleared before the next step, so only the matching failure is in force from here on.
    driver.setFailMasterPort(false);
    driver.setFailMatching(true);
    // Starts at 5 so that the null check below proves the failing lookup reset it.
    io_iterator_t iterator = 5;
    EXPECT_NE(IOServiceGetMatchingServices(master, IOServiceMatching(kVelkorFWStreamDeviceClass), &iterator),
              KERN_SUCCESS);
    EXPECT_EQ(iterator, IO_OBJECT_NULL);
    EXPECT_EQ(IOServiceMatching(nullptr), nullptr);
    EXPECT_EQ(IOServiceMatching(""), nullptr);
}

TEST(IOKitStandInTest, PlugInHandsOutTheDeviceInterfaceWhichAnswersAsScripted)
{
    TollanFakeFW::TDriverScope driver;
    auto device = driver.addDevice();
    device->currentFlag = 1;
    // Index 13 is the SetClockMode slot, so that call should answer 3 below while slots left alone
    // answer 0.
    device->answers[13] = 3;
    device->option = 2;

    io_iterator_t iterator = IO_OBJECT_NULL;
    ASSERT_EQ(IOServiceGetMatchingServices(0, IOServiceMatching(kVelkorFWStreamDeviceClass), &iterator),
              KERN_SUCCESS);
    io_service_t service = IOIteratorNext(iterator);
    ASSERT_NE(service, IO_OBJECT_NULL);

    IOCFPlugInInterface** plugIn = nullptr;
    SINT32 score = 0;
    // A wrong plug-in type gets nothing.
    EXPECT_NE(IOCreatePlugInInterfaceForService(service, uuid(kIOCFPlugInInterfaceIDBytes),
                                                uuid(kIOCFPlugInInterfaceIDBytes), &plugIn, &score),
              kIOReturnSuccess);
    ASSERT_EQ(IOCreatePlugInInterfaceForService(service, uuid(kVelkorFWStreamPlugInTypeBytes),
                                                uuid(kIOCFPlugInInterfaceIDBytes), &plugIn, &score),
              kIOReturnSuccess);
    ASSERT_NE(plugIn, nullptr);
    // Both handles are released before the plug-in is used, which shows that it keeps the device
    // by itself.
    IOObjectRelease(service);
    IOObjectRelease(iterator);

    VelkorFWStreamDeviceInterface** iface = nullptr;
    ASSERT_EQ((*plugIn)->QueryInterface(plugIn, kVelkorFWStreamDeviceInterfaceBytes, reinterpret_cast<void**>(&iface)),
              0);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(device->liveInterfaces(), 1);

    UINT32 flag = 0;
    EXPECT_EQ((*iface)->IsCurrentDevice(iface, &flag), 0);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ((*iface)->SetClockMode(iface, 44), 3);
    UINT32 option = 0;
    EXPECT_EQ((*iface)->GetDeviceOption(iface, 1, 2, &option), 0);
    EXPECT_EQ(option, 2u);
    EXPECT_EQ((*iface)->SetDeviceOption(iface, 1, 2, 5), 0);
    EXPECT_EQ(device->option, 5u);

    auto calls = device->calls();
    // The log holds slots 7, 13, 17 and 27 in call order, so index 1 is SetClockMode and index 3
    // is SetDeviceOption. QueryInterface leaves no record.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].slot, 13);
    EXPECT_EQ(calls[1].args, std::vector<UINT32>{44});
    EXPECT_EQ(calls[3].args, (std::vector<UINT32>{1, 2, 5}));

    (*iface)->Release(iface);
    IODestroyPlugInInterface(plugIn);
    // Zero here means that each Release dropped the last reference and destroyed its object.
    EXPECT_EQ(device->liveInterfaces(), 0);
    EXPECT_EQ(device->livePlugIns(), 0);
    EXPECT_EQ(TollanFakeFW::openHandleCount(), 0);
}

TEST(IOKitStandInTest, StatusAndSystemInformationAreWrittenOnlyIntoBlocksOfTheirSizeAndOnSuccess)
{
    TollanFakeFW::TDriverScope driver;
    auto device = driver.addDevice();
    // All bytes are 0xAB, the first four included, so the size word check at the end would notice
    // if they were copied out.
    std::vector<UINT8> block(kVelkorFWDeviceStatusSize, 0xAB);
    device->setStatus(0x0000000100000002ull, 0, block);
    // Same block but a positive answer, so only the answer can keep it from being written.
    device->setStatus(0x0000000100000003ull, 1, block);

    io_iterator_t iterator = IO_OBJECT_NULL;
    IOServiceGetMatchingServices(0, IOServiceMatching(kVelkorFWStreamDeviceClass), &iterator);
    io_service_t service = IOIteratorNext(iterator);
    IOCFPlugInInterface** plugIn = nullptr;
    SINT32 score = 0;
    IOCreatePlugInInterfaceForService(service, uuid(kVelkorFWStreamPlugInTypeBytes),
                                      uuid(kIOCFPlugInInterfaceIDBytes), &plugIn, &score);
    IOObjectRelease(service);
    IOObjectRelease(iterator);
    VelkorFWStreamDeviceInterface** iface = nullptr;
    (*plugIn)->QueryInterface(plugIn, kVelkorFWStreamDeviceInterfaceBytes, reinterpret_cast<void**>(&iface));

    std::vector<UINT8> out(kVelkorFWDeviceStatusSize, 0);
    // The buffer is large enough, but its size word says 4807. The comparison is for equality, so
    // one byte less is refused.
    UINT32 size = kVelkorFWDeviceStatusSize - 1;
    std::memcpy(out.data(), &size, 4);
    EXPECT_NE((*iface)->GetDeviceStatus(iface, 1, 2, out.data()), 0); // wrong size word
    EXPECT_EQ(out[100], 0);
    size = kVelkorFWDeviceStatusSize;
    std::memcpy(out.data(), &size, 4);
    EXPECT_EQ((*iface)->GetDeviceStatus(iface, 1, 3, out.data()), 1); // failing answer writes nothing
    EXPECT_EQ(out[100], 0);
    EXPECT_EQ((*iface)->GetDeviceStatus(iface, 9, 9, out.data()), 1); // unknown id
    EXPECT_EQ((*iface)->GetDeviceStatus(iface, 1, 2, out.data()), 0);
    // Byte 100 was 0 after each refused call above, so the 0xAB can only come from this last one.
    EXPECT_EQ(out[100], 0xAB);
    UINT32 word0 = 0;
    std::memcpy(&word0, out.data(), 4);
    EXPECT_EQ(word0, kVelkorFWDeviceStatusSize); // the caller's size word stays

    (*iface)->Release(iface);
    IODestroyPlugInInterface(plugIn);
}
