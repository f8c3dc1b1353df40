#pragma once
// The message spec interfaces of the updater sets: each block family bound to its
// address and byte-count tables.
#include "instrument/message/MeassageSpecInterface.h"
#include "instrument/message/SysExAddressTable.h"

namespace CMA_tollan::set_spec {

// ---- voice ----
using VoiceName = CommonNameSysExSpecIFaceTableForVoiceMode<20, &sysExNormalVoiceNameTable, &sysExDrumVoiceNameTable>;
using VoiceCommon8 = CommonParamsSysExSpecIFaceTableForVoiceMode<UINT8, 93, &sysExNormalVoiceCommonParam8Table,
                                                                 &sysExDrumVoiceCommonParam8Table,
                                                                 &sysExSpecVoiceCommonParam8Table>;
using VoiceAudition8 = CommonParamsSysExSpecIFaceTableForVoiceMode<UINT8, 2, &sysExNormalVoiceAuditionParam8Table,
                                                                   &sysExDrumVoiceAuditionParam8Table,
                                                                   &sysExSpecVoiceAuditionParam8Table>;
using VoiceAudition16 = CommonParamsSysExSpecIFaceTableForVoiceMode<UINT16, 1, &sysExNormalVoiceAuditionParam16Table,
                                                                    &sysExDrumVoiceAuditionParam16Table,
                                                                    &sysExSpecVoiceAuditionParam16Table>;
using VoiceElement8 = ElementParamsSysExSpecIFaceTableForVoiceMode<UINT8, 136, &sysExNormalVoiceElementParam8Table,
                                                                   &sysExDrumVoiceElementParam8Table,
                                                                   &sysExSpecVoiceElementParam8Table>;
using VoiceElement16 = ElementParamsSysExSpecIFaceTableForVoiceMode<UINT16, 1, &sysExNormalVoiceElementParam16Table,
                                                                    &sysExDrumVoiceElementParam16Table,
                                                                    &sysExSpecVoiceElementParam16Table>;
using VoiceInsertion8 = CommonParamsSysExSpecIFaceTableForVoiceMode<UINT8, 1, &sysExNormalVoiceInsParam8Table,
                                                                    &sysExDrumVoiceInsParam8Table, &sysExSpecInsParam8Table>;
using VoiceInsertionL16 = InsLParamsSysExSpecIFaceTableForVoiceMode<UINT16, 21, &sysExNormalVoiceInsLParam16Table,
                                                                    &sysExDrumVoiceInsLParam16Table, &sysExSpecInsLParam16Table>;
using VoiceInsertionA16 = InsParamsSysExSpecIFaceTableForVoiceMode<UINT16, 21, &sysExNormalVoiceInsAParam16Table,
                                                                   &sysExDrumVoiceInsAParam16Table,
                                                                   &sysExSpecMultiInsAParam16Table>;
using VoiceInsertionB16 = InsParamsSysExSpecIFaceTableForVoiceMode<UINT16, 21, &sysExNormalVoiceInsBParam16Table,
                                                                   &sysExDrumVoiceInsBParam16Table,
                                                                   &sysExSpecMultiInsBParam16Table>;

// ---- multi ----
using MultiName = CommonNameSysExSpecIFaceTableForPerfMode<20, &sysExMultiNameTable>;
using MultiCommon8 =
    CommonParamsSysExSpecIFaceTableForMultiMode<UINT8, 41, &sysExMultiCommonParam8Table, &sysExSpecMultiCommonParam8Table>;
using MultiPartVoice = PartParamsSysExSpecIFaceTableForAllMode<UINT8, 3, &sysExMultiPartVoiceTable, &sysExVoicePartVoiceTable,
                                                               &sysExVoicePartVoiceTable, &sysExSpecMultiPartVoiceTable>;
using MultiPart8 =
    PartParam8SysExSpecIFaceTableForMultiMode<UINT8, 55, &sysExMultiPartParam8Table, &sysExSpecMultiPartParam8Table>;
using MultiAudioPart8 =
    AudioPartParam8SysExSpecIFaceTableForMultiMode<UINT8, 8, &sysExMultiAudioPartParam8Table,
                                                   &sysExVoiceAudioPartParam8Table, &sysExSpecMultiAudioPartParam8Table>;
using Reverb8 =
    CommonParamsSysExSpecIFaceTableForAllMode<UINT8, 2, &sysExMultiReverbParam8Table, &sysExNormalVoiceReverbParam8Table,
                                              &sysExDrumVoiceReverbParam8Table, &sysExSpecMultiReverbParam8Table>;
using Reverb16 =
    EffectParamsSysExSpecIFaceTableForAllMode<UINT16, 21, &sysExMultiReverbParam16Table,
                                              &sysExNormalVoiceReverbParam16Table, &sysExDrumVoiceReverbParam16Table,
                                              &sysExSpecMultiReverbParam16Table>;
using Chorus8 =
    CommonParamsSysExSpecIFaceTableForAllMode<UINT8, 3, &sysExMultiChorusParam8Table, &sysExNormalVoiceChorusParam8Table,
                                              &sysExDrumVoiceChorusParam8Table, &sysExSpecMultiChorusParam8Table>;
using Chorus16 =
    EffectParamsSysExSpecIFaceTableForAllMode<UINT16, 21, &sysExMultiChorusParam16Table,
                                              &sysExNormalVoiceChorusParam16Table, &sysExDrumVoiceChorusParam16Table,
                                              &sysExSpecMultiChorusParam16Table>;
using MultiInsertionA16 =
    EffectParamsSysExSpecIFaceTableForAllMode<UINT16, 21, &sysExMultiInsAParam16Table, &sysExADInsAParam16Table,
                                              &sysExADInsAParam16Table, &sysExSpecADInsAParam16Table>;
using MultiInsertionB16 =
    EffectParamsSysExSpecIFaceTableForAllMode<UINT16, 21, &sysExMultiInsBParam16Table, &sysExADInsBParam16Table,
                                              &sysExADInsBParam16Table, &sysExSpecADInsBParam16Table>;
using MultiMasterEq8 =
    CommonParamsSysExSpecIFaceTableForMultiMode<UINT8, 41, &sysExMultiMasterEqParam8Table, &sysExSpecMasterEqParam8Table>;
using MultiMasterEffect8 = CommonParamsSysExSpecIFaceTableForMultiMode<UINT8, 1, &sysExMultiMasterEffectParam8Table,
                                                                       &sysExSpecMasterEffectParam8Table>;
using MultiMasterEffect16 =
    MasterEffectParamsSysExSpecIFaceTableForMultiMode<UINT16, 21, &sysExMultiMasterEffectParam16Table,
                                                      &sysExSpecMasterEffectParam16Table>;
using PartEq8 =
    PartEqParamsSysExSpecIFaceTableForAllMode<UINT8, 7, &sysExMultiPartEqParam8Table,
                                              &sysExNormalVoicePartEqParam8Table, &sysExDrumVoicePartEqParam8Table,
                                              &sysExSpecMultiPartEqParam8Table>;

// ---- system ----
using System8 = SystemParam8ExSpecinterfaceTable<UINT8, 48, &sysExSystemParam8Table, &sysExSpecSystemParam8Table>;
using System16 = SystemParam16SysExSpecInterfaceTable<UINT16, 1, &sysExSystemParam16Table, &sysExSpecSystemParam16Table>;
using SystemMasterEq8 =
    SystemMasterSyeExSpecinterfaceTable<UINT8, 41, &sysExVoiceMasterEqParam8Table, &sysExSpecMasterEqParam8Table>;
using SystemMasterEffect8 =
    SystemMasterSyeExSpecinterfaceTable<UINT8, 1, &sysExVoiceMasterEffectParam8Table, &sysExSpecMasterEffectParam8Table>;
using SystemMasterEffect16 =
    SystemEffectSyeExSpecinterfaceTable<UINT16, 21, &sysExVoiceMasterEffectParam16Table, &sysExSpecMasterEffectParam16Table>;
using SystemAudioPart8 = SystemAudioInputPartSyeExSpecinterfaceTable<UINT8, 8, &sysExVoiceAudioPartParam8Table,
                                                                     &sysExSpecMultiAudioPartParam8Table>;
using SystemMicroTuning8 = SystemMicroTuningSyeExSpecinterfaceTable<UINT8, 12, &sysExSystemMicroTuningParam8Table,
                                                                    &sysExSpecMicroTuningParam8Table>;
using MicroTuningName = MicroTuningNameSysExSpecIFaceTable<20, &sysExMicroTuningNameTable>;
using QuickSetupName = QuickSetupNameSysExSpecIFaceTable<8, &sysExQuickSetupNameTable>;
using SystemQuickSetup8 =
    SystemQuickSetupSyeExSpecinterfaceTable<UINT8, 4, &sysExSystemQuickSetupParam8Table, &sysExSpecQuickSetupParam8Table>;
using SeqSetup8 = MIDIMeassageSpecInterface<UINT8, 2, &sysExSystemSeqSetupParam8Table, &sysExSpecSeqSetupParam8Table>;

// ---- additional (the editor's state) ----
using AddMulti8 = MIDIMeassageSpecInterface<UINT8, 9, &sysExAddMultiParam8Table, &sysExSpecAddMultiParam8Table>;
using AddMultiPart8 = MIDIMeassageSpecInterface<UINT8, 1, &sysExAddMultiPartParam8Table, &sysExSpecAddMultiPartParam8Table>;
using AddAudition8 = MIDIMeassageSpecInterface<UINT8, 1, &sysExAddAuditionParam8Table, &sysExSpecAddAuditionParam8Table>;
using AddFxBypass8 = MIDIMeassageSpecInterface<UINT8, 4, &sysExAddFxBypassParam8Table, &sysExSpecAddFxBypassParam8Table>;
using AddAsgnSw8 = AdditionalAsgnSwParam8MIDIMeassageSpecInterface<2, &sysExAddAsgnSwParam8Table, &sysExSpecAddAsgnSwParam8Table>;
using AddTempo8 = MIDIMeassageSpecInterface<UINT8, 1, &sysExAddTempoParam8Table, &sysExSpecAddTempoParam8Table>;

} // namespace CMA_tollan::set_spec
