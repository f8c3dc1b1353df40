/*
 * Reads source contents as raw byte layouts, copies their fields into the nodes of parameter
 * models and appends the nodes' images to a destination, each preceded by its size. sourceBytes()
 * turns away a source shorter than its layout, the setModel functions fill nodes, and
 * serializeDataFromNodeWithSize() turns a filled node into a record. The models are shared by
 * these steps and reused, so a node has to be written out before it is filled for the next record.
 * Effect blocks are translated in place by convertEffectBlock(), which has to happen before a
 * setter copies them. The sequence conversions work from one Data to another without the models.
 */
#pragma once
// Turns the sibling instruments' contents into this instrument's content data by
// filling private parameter models and writing their nodes' memory images.
// One conversion at a time per process: the effect-parameter conversion keeps
// process-wide state while it runs.
#include "appservices/converter/ConverterRecords.h"
#include "contents/files/ContTypes.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"

namespace EvtSrv_tollan {
// Forward declarations are enough here and below, as this header uses these types through pointers
// and references alone.
class EventPortManager;
}

namespace ModelSrv_tollan {
class ModelNode;
}

namespace CMA_tollan {
class EffectSpecTableBase;
}

namespace ContSrv_tollan {

class Data;

// The models outlive a single conversion, so a node still holds the values of the previous one
// until a setter overwrites them.
class ContentConverter {
public:
    // The four element records end exactly here: 312 + 4 * 159 = 948.
    static constexpr UINT32 SourceSize_NormalVoice = 948;
    // The 73 key records end exactly here: 265 + 73 * 50 = 3915.
    static constexpr UINT32 SourceSize_DrumVoice = 3915;
    static constexpr UINT32 SourceSize_Performance = 787;
    static constexpr UINT32 SourceSize_Multi = 1483;
    static constexpr UINT32 SourceSize_SystemForKv = 1556;
    static constexpr UINT32 SourceSize_SystemForJq = 545;

    // Every row of the element table is checked against this size at compile time; the last row
    // reads bytes 147 to 158 and so ends exactly at 159.
    static constexpr UINT32 NormalElementRecordSize = 159;
    // Checked against the drum key table in the same way, whose last row reads byte 49.
    static constexpr UINT32 DrumKeyRecordSize = 50;

    static constexpr UINT32 PresetWaveSum = 1936;
    static constexpr UINT32 PresetArpeggioSum = 1787;

    // Starts all four models, even when an earlier one fails, and then initializes them in any
    // case. A failed start shows only in isReady(). The manager is handed on to the models; the
    // converter neither keeps nor deletes it.
    ContentConverter(EvtSrv_tollan::EventPortManager* manager, CMA_tollan::SystemModelSpec const& systemSpec);
    // Stops the models in the reverse of their construction order, before the members themselves
    // are destroyed.
    virtual ~ContentConverter();
    // Not copyable: the converter owns the running models, and a copy would stop them a second
    // time.
    ContentConverter(ContentConverter const&) = delete;
    ContentConverter& operator=(ContentConverter const&) = delete;

    // True only if all four models started as local servers. Ask before converting, since the
    // constructor reports a failure in no other way.
    bool isReady() const { return ready_; }

    // The references are to members, so they end with the converter.
    CMA_tollan::MultiParameterModel& multiModel() { return multiModel_; }
    CMA_tollan::VoiceParameterModel& voiceModel() { return voiceModel_; }
    CMA_tollan::ArpeggioParameterModel& arpeggioModel() { return arpeggioModel_; }
    CMA_tollan::SystemParameterModel& systemModel() { return systemModel_; }

    // Returns nullptr if the source is shorter than the layout; a longer one is accepted. With a
    // layout of 948, a source of 947 bytes is refused and one of 948 passes. The pointer is
    // writable although the source is const, so writing through it changes the bytes that the
    // source hands out.
    static UINT8* sourceBytes(Data const& source, UINT32 layoutSize);

    // Appends the size and then the image of all the node's parts, and frees the image afterwards.
    // Without an image nothing is written, and if the size is refused the bytes are not tried.
    // There is no result, so a caller that must know has to look at what arrived in `out`.
    void serializeDataFromNodeWithSize(ModelSrv_tollan::ModelNode& node, Data& out);
    // Unlike the node writer above, this one reports a refused write.
    static _ContSrvResult writeRecordCount(Data& out, UINT32 count);

    static UINT16 getVoiceCategory(UINT8 main, UINT8 sub);
    static UINT16 getPerformanceCategory(UINT8 category);
    static UINT8 getVoiceKnobFunctionNumber(UINT8 knob);
    static UINT8 getControllerDestination(UINT8 const* destination);
    // `pair` points at two bytes inside the source record: bytes 3 and 4 of a normal element,
    // bytes 6 and 7 of a drum key.
    static UINT16 getVoiceElementWaveNumber(UINT8 bank, UINT8 const* pair);
    static UINT16 getArpeggioTypeNumber(UINT8 const* pair);
    static UINT8 getOutputSelectNnumber(UINT8 output);
    static UINT32 getOneMeasure(UINT8 meter);

    // `record` must hold NormalElementRecordSize bytes; with a null record the node stays as it
    // was.
    void setModelNormalVoiceElement(CMA_tollan::VoiceParameterModel::ElementNode& node, UINT32 element,
                                    UINT8 const* record);
    // `record` must hold DrumKeyRecordSize bytes; with a null record the node stays as it was. The
    // key number has no influence on what is written.
    void setModelDrumVoiceElement(CMA_tollan::VoiceParameterModel::ElementNode& node, UINT32 key,
                                  UINT8 const* record);

    // The three times after the equal-level rule, in the order in which they go to consecutive
    // parameters.
    struct FilterEnvelopeTimes {
        UINT8 attack;
        UINT8 decay1;
        UINT8 decay2;
    };
    // Taking the levels as a reference to an array makes the compiler refuse anything but exactly
    // five.
    static FilterEnvelopeTimes filterEnvelopeTimes(UINT8 const (&levels)[5], UINT8 holdTime, UINT8 attack,
                                                   UINT8 decay1, UINT8 decay2);

    // Overwrites the type with the converted one, then the parameters, using the initial values of
    // the new type as templates. A type without conversion information leaves the block untouched
    // and returns the lookup's result, so the caller can still write the block as it is. Run it
    // once per block: a second run would take the converted type for a source type.
    static _ContSrvResult convertEffectBlock(UINT8& typeMsb, UINT8& typeLsb,
                                             UINT8 (&parameter)[NeblaKvEffectParameterBytes],
                                             CMA_tollan::EffectSpecTableBase& spec);
    // Accepts any block with these three members, provided that its parameter array has exactly
    // NeblaKvEffectParameterBytes bytes. The block itself is changed.
    template <class Block> static _ContSrvResult convertEffectBlock(Block& block, CMA_tollan::EffectSpecTableBase& spec) {
        return convertEffectBlock(block.typeMsb, block.typeLsb, block.parameter, spec);
    }

    // Like the other effect setters, does nothing for a null block and copies type and parameters
    // without translating them. The type goes in first, forced, then preset 0 and the 16
    // parameters, and last the return level and pan.
    void setModelReverb(CMA_tollan::ReverbNode& node, nebla_kv_reverb_param_t const* block);
    void setModelChorus(CMA_tollan::ChorusNode& node, nebla_kv_chorus_param_t const* block);
    // Writes type, preset and parameters only; an insertion block has no level or pan to add.
    void setModelInsertion(CMA_tollan::BlockNode& node, nebla_kv_insertion_param_t const* block);
    void setModelMasterEffect(CMA_tollan::MasterEffectNode& node, nebla_kv_master_effect_param_t const* block);
    // Gains, Q values and shapes go in first, the five frequencies last and with the node's
    // correction off, so that they are stored as given.
    void setModelMasterEq(CMA_tollan::MasterEqNode& node, nebla_kv_master_eq_param_t const* block);

    // ---- voice, sample voice and waveform conversions ----
    // Source layouts of the sibling's voices (offsets from the voice's first byte).
    static constexpr UINT32 NormalVoiceElementFirst = 312;
    // The converted voice has eight elements, so four of them have no record in the source.
    static constexpr UINT32 NormalVoiceSourceElementSum = 4;
    static constexpr UINT32 DrumVoiceKeyFirst = 265;
    // Tied to DrumVoiceKeyFirst, DrumKeyRecordSize and SourceSize_DrumVoice; a change to one has
    // to keep the sum right.
    static constexpr UINT32 DrumVoiceKeySum = 73;
    static constexpr UINT32 VoiceNameChars = 10;
    // A voice of this instrument has eight elements; a name at most 20 characters.
    static constexpr UINT32 ConvertedVoiceElementSum = 8;
    static constexpr UINT32 VoiceNameMax = 20;
    static constexpr UINT32 WaveformHeaderSize = 64;

    _ContSrvResult convertNormalVoice(Data const& source, Data& destination);
    _ContSrvResult convertDrumVoice(Data const& source, Data& destination);
    UINT32 setModelVoiceName(CMA_tollan::VoiceParameterModel::CommonNode& node, UINT8 const* name);
    void setModelNormalVoiceCommon(CMA_tollan::VoiceParameterModel::CommonNode& node, UINT8 const* voice);
    void setModelDrumVoiceCommon(CMA_tollan::VoiceParameterModel::CommonNode& node, UINT8 const* voice);
    void setModelVoiceInsertion(CMA_tollan::VoiceParameterModel::InsertionNode& node, UINT8 connection,
                                nebla_kv_insertion_param_t const* blockA, nebla_kv_insertion_param_t const* blockB);
    // May copy the current arpeggio type over slot 1 of the voice.
    void setModelVoiceArpeggioCommon(CMA_tollan::ArpeggioParameterModel::CommonNode& node, UINT8* voice);
    void setModelVoiceArpeggioPart(CMA_tollan::ArpeggioParameterModel::PartNode& node, UINT8 const* voice);

    _ContSrvResult convertSampleVoice(Data& source, Data& destination);
    // Writing `class` in the parameter list also declares WaveformData in the enclosing namespace,
    // so its definition is not needed here.
    _ContSrvResult convertWaveform(Data& source, class WaveformData& destination);
    // Defined for WaveformData::Keybank; a header is WaveformHeaderSize bytes.
    template <class Keybank> static bool setDetaToWaveformKeybank(Keybank& keybank, UINT8 const* header);
    // Both templates have their bodies outside this header, so a caller needs to see the body or
    // link to an explicit instantiation.
    template <class Keybank> static void setDetaToWaveformKeybankStereoR(Keybank& keybank, UINT8 const* header);
    static UINT32 convertTuneToFs(UINT8 coarse, UINT8 fine, SINT8& coarseAdjust, SINT8& fineAdjust);
    _ContSrvResult exchangeVoiceName(Data& voice, char const* name);
    _ContSrvResult exchangeWaveformNumber(Data& voice, std::map<UINT32, UINT32> const& waveformNumbers);

    // ---- performance, multi and system conversions ----
    // The records of one conversion: each node's record is checked to have arrived
    // whole, and a conversion that fails takes back everything it wrote.
    class RecordWriter {
    public:
        // Keeps references to both arguments, so converter and destination have to outlive the
        // writer.
        RecordWriter(ContentConverter& converter, Data& out);
        RecordWriter(RecordWriter const&) = delete;
        RecordWriter& operator=(RecordWriter const&) = delete;

        // Needed because serializeDataFromNodeWithSize() returns nothing: a caller of that
        // function alone would not notice a missing or cut record.
        bool node(ModelSrv_tollan::ModelNode& node);
        bool image(UINT8 const* image, UINT32 size);
        bool count(UINT32 count);
        // Only reports; putting the destination back is left to finish().
        bool failed() const { return failed_; }
        // 1, or 44 after the destination was put back as it was found.
        _ContSrvResult finish();

    private:
        ContentConverter& converter_;
        Data& out_;
        UINT32 startOffset_;
        UINT32 startSize_;
        bool failed_ = false;
    };

    // The sibling's system blocks, laid over its source; only the bytes read are
    // named (the blocks are longer).
    static constexpr UINT32 SystemSettingBytes = 59;
    // This and the next three structures hold nothing but UINT8 members, so they have no padding
    // and may be laid over any offset. Their sizeof is not the length of the source block and must
    // not be used to step to the next one.
    struct nebla_kv_system_setting_param_t {
        UINT8 byte[SystemSettingBytes];
    };
    struct nebla_kv_system_device_param_t {
        UINT8 bulkReceiveSwitch;
    };
    struct nebla_kv_system_remote_param_t {
        UINT8 dawType; // 2: the DAW remote
    };
    // Twelve leading bytes keep midiSync at offset 12.
    struct nebla_kv_system_seq_param_t {
        UINT8 reserved[12];
        UINT8 midiSync;
    };

    _ContSrvResult convertSystemForKv(Data const& source, Data& destination);
    _ContSrvResult convertSystemForJq(Data const& source, Data& destination);
    // The type of the block pointer alone selects among the three overloads, so a bare nullptr
    // would be ambiguous.
    void setModelSystemSetting(CMA_tollan::SystemParameterModel::SystemNode& node,
                               nebla_kv_system_setting_param_t const* block);
    void setModelSystemSetting(CMA_tollan::SystemParameterModel::SystemNode& node,
                               nebla_kv_system_remote_param_t const* block);
    void setModelSystemSetting(CMA_tollan::SystemParameterModel::SystemNode& node,
                               nebla_kv_system_device_param_t const* block);
    void setModelSystemSequencer(CMA_tollan::SystemParameterModel::SequencerNode& node,
                                 nebla_kv_system_seq_param_t const* block);

    // A part and an audio-input part of the sibling's performance or multi.
    static constexpr UINT32 MultiPartRecordSize = 58;
    static constexpr UINT32 MultiAudioPartRecordSize = 8;
    // Exactly one record in size, so a pointer to it steps from part to part: the third part
    // begins 2 * 58 = 116 bytes after the first.
    struct nebla_kv_multi_part_param_t {
        UINT8 byte[MultiPartRecordSize];
    };
    struct nebla_kv_multi_audio_part_param_t {
        UINT8 byte[MultiAudioPartRecordSize];
    };

    _ContSrvResult convertPerformance(Data const& source, Data& destination);
    _ContSrvResult convertMulti(Data const& source, Data& destination);
    // Whether a part of a converted multi plays a voice of a user bank.
    bool isUserVoiceInPerformance(Data& multi);
    // `source`: the performance or multi from its first byte, at least up to its
    // parts (the common, effect and arpeggio settings lie before them).
    void setModelPerfCommon(CMA_tollan::MultiParameterModel::CommonNode& node, UINT8 const* source);
    void setModelMultiCommon(CMA_tollan::MultiParameterModel::CommonNode& node, UINT8 const* source);
    void setModelMultiPart(CMA_tollan::MultiParameterModel::PartNode& node, nebla_kv_multi_part_param_t const* part,
                           UINT8 insertionSwitch, UINT8 partSwitch);
    void setModelMultiAudioPart(CMA_tollan::MultiParameterModel::AudioInputPartNode& node,
                                nebla_kv_multi_audio_part_param_t const* part, UINT8 insertionSwitch);
    void setModelMultiInsertion(CMA_tollan::MultiParameterModel::InsertionNode& node, UINT8 const* source);
    // May copy the current arpeggio type over slot 1 of the source.
    void setModelPerfArpeggioCommon(CMA_tollan::ArpeggioParameterModel::CommonNode& node, UINT8* source);
    void setModelMultiArpeggioCommon(CMA_tollan::ArpeggioParameterModel::CommonNode& node, UINT8* source);
    void setModelMultiArpeggioPart(CMA_tollan::ArpeggioParameterModel::PartNode& node, UINT8 const* source);

    // ---- sequence conversions ----
    // Records defined in appservices/converter/SequenceRecords.h. These members keep
    // no state in the converter: they work on their arguments only.
    struct _arpeggio_info_t;
    // Declared only, since the signatures below take these types by reference; code that uses
    // their members has to include the records header.
    struct _pattern_info_t;
    struct _loop_t;
    struct _song_info_t;
    struct _tempo_meter_t;
    class TempoMeterList;

    static _ContSrvResult convertArpeggio(Data& in, Data& out);
    static _ContSrvResult convertPattern(Data& in, Data& out);
    static _ContSrvResult convertSong(Data& in, Data& out);
    static _ContSrvResult readTempoTrack(Data& in, TempoMeterList& list);
    static _ContSrvResult readMeterTrack(Data& in, TempoMeterList& list);

    static _ContSrvResult convertEseq(Data& in, Data& out, UINT32* endTime);

    static _ContSrvResult writeChunkSize(Data& data, UINT32 sizeOffset);
    static _ContSrvResult writePHhdChunk(Data& out, char const* name, UINT16 count);
    static _ContSrvResult writePHRaChunk(Data& out, char const* phraseName, UINT32 position);
    static _ContSrvResult writeTRKaChunk(Data& out, UINT8 kind, UINT8 number);
    static _ContSrvResult writeSNGaChunk(Data& out, _song_info_t const& song);
    static _ContSrvResult writePTNaChunk(Data& out, _pattern_info_t const& pattern);
    static _ContSrvResult writeARPaChunk(Data& out, _arpeggio_info_t const& arpeggio);
    static _ContSrvResult writeNTrkChunk(Data& in, Data& out, char const* phraseName, UINT32* endTime);
    static _ContSrvResult writeATrkChunk(Data& in, Data& out, _arpeggio_info_t const& arpeggio, UINT8 track);
    static _ContSrvResult writeCTrkChunk(Data& out, _pattern_info_t const& pattern, UINT32 section);
    static _ContSrvResult writeCTrkChunk(Data& in, Data& out, _song_info_t const& song);

    // `last` goes in and out by reference through the event writers: what one leaves in it the
    // next one sees, so consecutive events have to share one variable.
    static _ContSrvResult writePhraseName(Data& out, char const* name, UINT32 time, UINT32& last);
    static _ContSrvResult writeTempoData(Data& out, UINT16 tempo, UINT32 time, UINT32& last);
    static _ContSrvResult writeMeterData(Data& out, UINT8 meter, UINT32 time, UINT32& last);
    static _ContSrvResult writeEotData(Data& out, UINT32 time, UINT32& last);

    static _ContSrvResult writeMeasData(Data& in, Data& out, UINT32 time, UINT32& last);
    static _ContSrvResult writeMidiData(Data& in, Data& out, UINT32 time, UINT32& last);
    // Chosen over the overload above by its second argument: this one gets the input data, the
    // other a ready tempo value.
    static _ContSrvResult writeTempoData(Data& in, Data& out, UINT32 time, UINT32& last);
    static _ContSrvResult writeBendData(Data& in, Data& out, UINT32 time, UINT32& last);
    static _ContSrvResult writeCatData(Data& in, Data& out, UINT32 time, UINT32& last);
    static _ContSrvResult writePrgData(Data& in, Data& out, UINT32 time, UINT32& last);
    static _ContSrvResult writeRpnData(Data& in, Data& out, UINT32 time, UINT32& last);
    static _ContSrvResult writeCtrlData(Data& in, Data& out, UINT32 time, UINT32& last);
    static _ContSrvResult writePatData(Data& in, Data& out, UINT32 time, UINT32& last);
    static _ContSrvResult writeSysExData(Data& in, Data& out, UINT32 time, UINT32& last);
    // Takes the opcode as an argument, unlike the other writers that read from `in`.
    static _ContSrvResult writeNoteData(Data& in, Data& out, UINT8 opcode, UINT32 time, UINT32& last);

private:
    // Constructed in this order and stopped in the reverse one by the destructor; keep both in
    // step when a model is added.
    CMA_tollan::MultiParameterModel multiModel_;
    // Has a single element node that stands for every element, so each element is filled and
    // written out before the next one replaces it.
    CMA_tollan::VoiceParameterModel voiceModel_;
    CMA_tollan::ArpeggioParameterModel arpeggioModel_;
    CMA_tollan::SystemParameterModel systemModel_;
    // Set once, in the constructor, after the last of the four starts.
    bool ready_ = false;
};

} // namespace ContSrv_tollan
