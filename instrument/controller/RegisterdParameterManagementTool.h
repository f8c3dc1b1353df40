#pragma once
// The registered and non-registered parameter numbers selected on one part. A
// number is active once both of its bytes arrived; selecting one kind of number
// deactivates the other.
#include "tollan_types.h"

namespace CMA_tollan {

class RegisterdParameterManagementTool {
public:
    static constexpr UINT8 NotReceived = 0xFF;

    RegisterdParameterManagementTool() = default;
    virtual ~RegisterdParameterManagementTool();

    void receivedRPNMsb(UINT8 value);
    void receivedRPNLsb(UINT8 value);
    void receivedNRPNMsb(UINT8 value);
    void receivedNRPNLsb(UINT8 value);
    void resetRPN();
    // The NRPN MSB is kept, so a later LSB alone selects a number again.
    void resetNRPN();

    // number := MSB * 256 + LSB (seven bits each); answers whether it is active.
    bool isRPN(UINT16& number) const;
    bool isNRPN(UINT16& number) const;

private:
    void selectRPN();
    void selectNRPN();
    static UINT16 number(UINT8 msb, UINT8 lsb) { return static_cast<UINT16>((msb & 0x7F) * 256 + (lsb & 0x7F)); }

    UINT8 marker_ = NotReceived;
    UINT8 rpnFlag_ = 0;
    UINT8 rpnMsb_ = NotReceived;
    UINT8 rpnLsb_ = NotReceived;
    UINT8 nrpnFlag_ = 0;
    UINT8 nrpnMsb_ = NotReceived;
    UINT8 nrpnLsb_ = NotReceived;
};

} // namespace CMA_tollan
