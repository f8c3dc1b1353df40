#pragma once
// The controller's entries for received channel messages: a program change
// selects a part's voice with the bank that preceding bank-select controls
// announced; a control change goes to the physical controllers assigned to its
// number and to the control-change table; pitch bend, channel after touch and
// real-time messages are tested against the part's receive switches. Between
// messages it keeps, per part, the bank select bytes received by control change
// (until the next program change of the part, or until the part's program
// number changes in the model), the bank select bytes received by
// system-exclusive message, and the registered-parameter numbers.
//
// It owns the twelve physical controllers in four registries ordered by id and
// borrows everything else from the assistant it is built with; the core model
// must outlive it. Results: 1 consumed, 15 not handled here (the caller may pass
// the message on). Nothing is locked: calls must not overlap.
#include "instrument/controller/BankSelectManagementTool.h"
#include "instrument/controller/RegisterdParameterManagementTool.h"
#include "instrument/message/UpdaterAssistant.h"
#include "tollan_types.h"

#include <array>
#include <map>
#include <memory>

namespace CMA_tollan {

class PhysycalControllerBase;

class ChannelMessageReceiver : public ControlChangeReceiver {
public:
    // Parts that keep bank select and registered-parameter state.
    static constexpr UINT32 PartSum = 16;
    // Real-time "continue" from the source that carries the measure timing.
    static constexpr unsigned char RealTime_Continue = 0xFB;
    static constexpr UINT32 RealTimeSource_MeasureTiming = 3;

    // Registries of physical controllers, iterated in ascending id order.
    using Registry = std::map<UINT8, std::unique_ptr<PhysycalControllerBase>>;

    // Builds the physical controllers on the assistant's core model (none without
    // one) and has each part's control-change bank-select tool follow the part's
    // program number.
    explicit ChannelMessageReceiver(UpdaterAssistant& assistant);
    ~ChannelMessageReceiver() override;

    ChannelMessageReceiver(ChannelMessageReceiver const&) = delete;
    ChannelMessageReceiver& operator=(ChannelMessageReceiver const&) = delete;

    UpdaterAssistant& assistant() const { return assistant_; }
    // Parts the entries accept: those the multi model and the per-part state both have.
    UINT32 partSum() const;

    // ---- entries ----
    UINT32 receiveProgramChange(unsigned char part, unsigned char program, UINT32 groupId);
    UINT32 receiveControlChange(unsigned char control, unsigned char value, UINT32 groupId,
                                unsigned char part) override;
    UINT32 receivePitchBend(unsigned char part, unsigned char lsb, unsigned char msb, UINT32 unused);
    UINT32 receiveAfterTouch(unsigned char part, unsigned char value);
    UINT32 receiveRealTimeMessage(unsigned char status, UINT32 source);
    UINT32 receiveNoteOn(unsigned char, unsigned char, unsigned char, UINT32) { return 15; }
    UINT32 receiveNoteOff(unsigned char, unsigned char, unsigned char, UINT32) { return 15; }
    UINT32 receivePolyAfter(unsigned char, unsigned char, unsigned char) { return 15; }
    UINT32 receiveSystemCommon(unsigned char const*, UINT32, UINT32) { return 15; }

    // ---- part bank-select state (control changes 0 and 32) ----
    // 1 when stored; 0 for a part without state.
    UINT32 setPartBankSelectMsb(unsigned char part, unsigned char msb);
    UINT32 setPartBankSelectLsb(unsigned char part, unsigned char lsb);
    // The not-received marker (0xFF) for a part without state.
    unsigned char getPartBankSelectMsb(unsigned char part) const;
    unsigned char getPartBankSelectLsb(unsigned char part) const;
    void resetPartBankSelect(unsigned char part);
    bool isEffectivePartBankSelect(unsigned char part) const;
    // Null for a part without state.
    RegisterdParameterManagementTool* getRegisterdParameterTool(unsigned char part);

    // ---- physical controllers ----
    Registry const& footControllers() const { return footControllers_; }
    Registry const& footSwitches() const { return footSwitches_; }
    Registry const& generals() const { return generals_; }
    Registry const& arpeggios() const { return arpeggios_; }
    // The controller with the id, in whichever registry holds it; null for none.
    PhysycalControllerBase* controller(UINT8 id) const;

private:
    void buildControllers();
    void destroyControllers();
    // Runs the table entry for the control and passes the change on when it says so.
    void convertAndPassOn(unsigned char control, unsigned char value, UINT32 groupId, unsigned char part);
    // The first controller of the registry assigned to the control, or null.
    static PhysycalControllerBase* firstMatching(Registry const& registry, unsigned char control,
                                                 UINT32 state);
    void applyReceivedBank(unsigned char part, bool multi);

    UpdaterAssistant& assistant_;
    std::array<BankSelectManagementTool, PartSum> partBankSelect_{};
    std::array<RegisterdParameterManagementTool, PartSum> registeredParameters_{};
    // Parts whose voice block the bank-select tools follow.
    UINT32 followedParts_ = 0;
    Registry footControllers_;
    Registry footSwitches_;
    Registry generals_;
    Registry arpeggios_;
};

} // namespace CMA_tollan
