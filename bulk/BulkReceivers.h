#pragma once
// The two receivers behind the bulk-dump assistant. The dump receiver finds the
// block of a received dump in the address table, hands it the data bytes and
// acknowledges a completed dump; the request receiver collects the blocks that
// answer a request, has each build its messages from the models and sends them
// through the bridge. Neither has a thread or a lock: calls must not overlap.
#include "bulk/BDAErr.h"
#include "bulk/BulkDumpBridge.h"
#include "tollan_types.h"

#include <vector>

namespace CMA_tollan {
class JobTools;
}

namespace ContSrv_tollan {
class Work;
}

namespace BDA_tollan {

class BulkTable;
class MessageModelInterfaceWrapper;

class BulkReceiverBase {
public:
    BulkReceiverBase() = default;
    BulkReceiverBase(BulkReceiverBase const&) = delete;
    BulkReceiverBase& operator=(BulkReceiverBase const&) = delete;
    virtual ~BulkReceiverBase();
};

class BulkDumpReceiver : public BulkReceiverBase {
public:
    // High nibble of byte 2 of the acknowledgement; the low nibble is the device number.
    static constexpr UINT8 AcknowledgeStatus = 0x60;
    static constexpr UINT32 AcknowledgeLength = 5;

    // Nothing is owned; the bridge may come later (registerBulkDumpBridge).
    BulkDumpReceiver(BulkTable* table, CMA_tollan::JobTools* tools, BulkDumpBridge* bridge,
                     MessageModelInterfaceWrapper* messageModel);
    ~BulkDumpReceiver() override;

    // A whole bulk dump message: F0 43 0n 7F 03, count, address, data, checksum, F7.
    virtual BDAErr receiveBulkDump(UINT8* message, UINT32 length, DevicePortNum port);
    virtual void registerBulkDumpBridge(BulkDumpBridge* bridge);
    // F0 43 6n 02 F7 to port 4, only for a dump received there and while the device
    // number is not off. Always 1.
    UINT32 sendAcknowledge(DevicePortNum port);

    std::vector<UINT8> const& acknowledgeMessage() const { return acknowledge_; }

private:
    BulkTable* table_;
    CMA_tollan::JobTools* tools_;
    BulkDumpBridge* bridge_;
    std::vector<UINT8> acknowledge_;
    // The assistant's; kept for it, not used here.
    [[maybe_unused]] MessageModelInterfaceWrapper* messageModel_;
    UINT8 acknowledgeStatus_ = AcknowledgeStatus;
};

class BulkRequestReceiver : public BulkReceiverBase {
public:
    static constexpr UINT32 RequestLength = 9;

    // Nothing is owned; the bridge may come later (registerBulkDumpBridge).
    BulkRequestReceiver(BulkTable* table, CMA_tollan::JobTools* tools, BulkDumpBridge* bridge,
                        ContSrv_tollan::Work* work);
    ~BulkRequestReceiver() override;

    // A whole 9-byte bulk request: F0 43 2n 7F 03 hi mid lo F7. The answering
    // messages go to the bridge with the request's port.
    virtual BDAErr receiveBulkRequest(UINT8* message, UINT32 length, DevicePortNum port);
    virtual void registerBulkDumpBridge(BulkDumpBridge* bridge);

private:
    // The additional model's favourite node after a favourite request.
    BDAErr updateFavoriteNode();

    BulkTable* table_;
    CMA_tollan::JobTools* tools_;
    BulkDumpBridge* bridge_;
    ContSrv_tollan::Work* work_;
};

} // namespace BDA_tollan
