#pragma once
// Every updater through which a change of the live model reaches the instrument:
// the six sets (multi, voice, waveform, arpeggio, system, additional), built in
// that order and then subscribed, block by block, to the core model's blocks for
// all parameters and without an immediate update. One updater serves every part,
// element and unit of its kind of block.
//
// release() gives everything back: every subscription is cancelled, model by
// model in the order it was made (a block whose last updater leaves stops
// receiving from its server), then the sets go in the order multi, voice,
// waveform, arpeggio, system, additional. The destructor releases, and so does a
// constructor that fails part-way.
//
// Nothing handed in is owned: the assistant, the send tools (their common, voice
// and waveform TG buffers) and the shared system-exclusive buffer must outlive
// the release.
#include "instrument/convert/ParameterUpdaterSets.h"
#include "instrument/convert/WaveConvertUpdaters.h"
#include "instrument/message/ArpeggioUpdaterToSendMIDIMeassage.h"
#include "instrument/message/MeassageSpecInterface.h"
#include "instrument/message/SysExAddressTable.h"
#include "tollan_types.h"

#include <memory>
#include <vector>

namespace CMA_tollan {

class CoreModel;
class SendMessageTools;
class SysExMessageBuffer;
class UpdaterAssistant;

class SendUpdaterSets {
public:
    // The waveform set: TG records of the first part's and element's blocks.
    struct WaveformSet {
        std::unique_ptr<WaveCommonParam16ConvertUpdater> commonParam16;
        std::unique_ptr<WaveKeybankParam8ConvertUpdater> keybankParam8;
        std::unique_ptr<WaveKeybankParam16ConvertUpdater> keybankParam16;
        std::unique_ptr<WaveKeybankParam32ConvertUpdater> keybankParam32;
    };

    // The arpeggio's message specs, all modes (multi, normal voice, drum voice).
    struct ArpeggioSpecs {
        using Common8 = CommonParamsSysExSpecIFaceTableForAllMode<
            UINT8, 7, &sysExMultiArpCommonParam8Table, &sysExNormalVoiceArpCommonParam8Table,
            &sysExDrumVoiceArpCommonParam8Table, &sysExSpecArpCommonParam8Table>;
        using Common16 = CommonParamsSysExSpecIFaceTableForAllMode<
            UINT16, 1, &sysExMultiArpCommonParam16Table, &sysExNormalVoiceArpCommonParam16Table,
            &sysExDrumVoiceArpCommonParam16Table, &sysExSpecArpCommonParam16Table>;
        using Part8 = PartParamsSysExSpecIFaceTableForAllMode<
            UINT8, 36, &sysExMultiArpPartParam8Table, &sysExNormalVoiceArpPartParam8Table,
            &sysExDrumVoiceArpPartParam8Table, &sysExSpecArpPartParam8Table>;
        using Part16 = PartParamsSysExSpecIFaceTableForAllMode<
            UINT16, 5, &sysExMultiArpPartParam16Table, &sysExNormalVoiceArpPartParam16Table,
            &sysExDrumVoiceArpPartParam16Table, &sysExSpecArpPartParam16Table>;

        Common8 common8;
        Common16 common16;
        Part8 part8;
        Part16 part16;
    };

    // The arpeggio set: one updater per spec, in the same order.
    struct ArpeggioSet {
        std::unique_ptr<ArpeggioSpecs> specs;
        std::unique_ptr<ArpeggioUpdaterToSendMIDIMeassage<UINT8>> commonParam8;
        std::unique_ptr<ArpeggioUpdaterToSendMIDIMeassage<UINT16>> commonParam16;
        std::unique_ptr<ArpeggioUpdaterToSendMIDIMeassage<UINT8>> partParam8;
        std::unique_ptr<ArpeggioUpdaterToSendMIDIMeassage<UINT16>> partParam16;
    };

    // Builds and subscribes; without the assistant's core model nothing is subscribed.
    SendUpdaterSets(UpdaterAssistant* assistant, SendMessageTools* sendTools,
                    SysExMessageBuffer* sysExBuffer);
    ~SendUpdaterSets();

    SendUpdaterSets(SendUpdaterSets const&) = delete;
    SendUpdaterSets& operator=(SendUpdaterSets const&) = delete;

    // Unsubscribes every updater, then destroys the sets. A second call does nothing.
    void release();

    MultiParameterUpdater* multi() const { return multi_.get(); }
    VoiceParameterUpdater* voice() const { return voice_.get(); }
    WaveformSet* waveform() const { return waveform_.get(); }
    ArpeggioSet* arpeggio() const { return arpeggio_.get(); }
    SystemParameterUpdater* system() const { return system_.get(); }
    AdditionalParameterUpdater* additional() const { return additional_.get(); }

    // The multi set's part voice updater (the multi reflect jobs take it); null
    // once released.
    MultiPartVoiceConvertUpdater* multiPartVoiceUpdater() const;

    // Subscriptions in force.
    UINT32 subscriptionSum() const { return static_cast<UINT32>(subscriptions_.size()); }

private:
    // One subscription, kept so that it can be cancelled with its block's own type.
    struct Subscription {
        void* block;
        void* updater;
        void (*cancel)(void* block, void* updater);
    };

    void build(UpdaterAssistant* assistant, SendMessageTools* sendTools, SysExMessageBuffer* sysExBuffer);
    void subscribeAll(UpdaterAssistant* assistant);
    void subscribeMulti(CoreModel& core);
    void subscribeVoice(CoreModel& core);
    void subscribeWaveform(CoreModel& core);
    void subscribeArpeggio(CoreModel& core);
    void subscribeSystem(CoreModel& core);
    void subscribeAdditional(CoreModel& core);
    template <class Block, class Updater> void attach(Block& block, Updater* updater);
    void cancelSubscriptions();
    void destroySets();

    std::unique_ptr<MultiParameterUpdater> multi_;
    std::unique_ptr<VoiceParameterUpdater> voice_;
    std::unique_ptr<WaveformSet> waveform_;
    std::unique_ptr<ArpeggioSet> arpeggio_;
    std::unique_ptr<SystemParameterUpdater> system_;
    std::unique_ptr<AdditionalParameterUpdater> additional_;
    std::vector<Subscription> subscriptions_;
};

} // namespace CMA_tollan
