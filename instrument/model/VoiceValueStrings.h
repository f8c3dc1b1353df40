#pragma once
// Value names of the voice blocks. Each list is indexed by the value itself for a
// plain range, or by the position in a value list for list-driven parameters.
// The shared lists (off/on, pan, +/-64, value + 1, tenths, percent, insertion
// connect type) are in ValueStrings.h.
#include "instrument/model/ValueList.h"

namespace CMA_tollan {

CMA_TOLLAN_VALUE_LIST(KnobFunctionSelectStrings, 4)
CMA_TOLLAN_VALUE_LIST(AssignableSwitchModeStrings, 2)
CMA_TOLLAN_VALUE_LIST(HoldResetSwitchStrings, 2)
CMA_TOLLAN_VALUE_LIST(KeyOnAssignStrings, 2)
CMA_TOLLAN_VALUE_LIST(MonoPolyModeStrings, 2)
CMA_TOLLAN_VALUE_LIST(MicroTuningScaleStrings, 21)
CMA_TOLLAN_VALUE_LIST(MicroTuningRootStrings, 12)
CMA_TOLLAN_VALUE_LIST(SemitonesWithUnitStrings, 129)
CMA_TOLLAN_VALUE_LIST(PortamentoModeStrings, 2)
CMA_TOLLAN_VALUE_LIST(PortamentoTimeModeStrings, 4)
CMA_TOLLAN_VALUE_LIST(IsntEffectiveStrings, 128)
CMA_TOLLAN_VALUE_LIST(ControllerSetSourceStrings, 12)
CMA_TOLLAN_VALUE_LIST(ControllerSetDstForNormalStrings, 70)
CMA_TOLLAN_VALUE_LIST(ControllerSetDstForDrumStrings, 36)
CMA_TOLLAN_VALUE_LIST(LfoPhaseStrings, 6)
CMA_TOLLAN_VALUE_LIST(LfoWaveStrings, 13)
CMA_TOLLAN_VALUE_LIST(LfoTempoSpeedStrings, 25)
CMA_TOLLAN_VALUE_LIST(LfoHoldTimeStrings, 128)
CMA_TOLLAN_VALUE_LIST(LfoKeyOnResetStrings, 3)
CMA_TOLLAN_VALUE_LIST(LfoPlayModeStrings, 2)
CMA_TOLLAN_VALUE_LIST(LfoBoxDestinationStrings, 38)
CMA_TOLLAN_VALUE_LIST(UserWaveTotalStepStrings, 7)
CMA_TOLLAN_VALUE_LIST(UserWaveSlopeStrings, 4)
CMA_TOLLAN_VALUE_LIST(WaveSelectStrings, 3)
CMA_TOLLAN_VALUE_LIST(ValueTopOffStrings, 128)
CMA_TOLLAN_VALUE_LIST(SaModeStrings, 8)
CMA_TOLLAN_VALUE_LIST(SaModeStringsShort, 8)
CMA_TOLLAN_VALUE_LIST(NoteStrings, 132)
CMA_TOLLAN_VALUE_LIST(InsertionEffectSwitch, 3)
CMA_TOLLAN_VALUE_LIST(OutputSelectStrings, 26)
CMA_TOLLAN_VALUE_LIST(KeyOnDelayTempoString, 22)
CMA_TOLLAN_VALUE_LIST(EgTimeVelocitySegmentStrings, 5)
CMA_TOLLAN_VALUE_LIST(Value128Strings, 257)
CMA_TOLLAN_VALUE_LIST(LevelKeyFollowStrings, 128)
CMA_TOLLAN_VALUE_LIST(CentsWithUnitStrings, 129)
CMA_TOLLAN_VALUE_LIST(PitchKeyFollowStrings, 128)
CMA_TOLLAN_VALUE_LIST(FilterTypeStrings, 19)
CMA_TOLLAN_VALUE_LIST(FilterTypeStringsShort, 19)
CMA_TOLLAN_VALUE_LIST(EqTypeStrings, 6)
CMA_TOLLAN_VALUE_LIST(EqQStrings, 32)
CMA_TOLLAN_VALUE_LIST(EqFrequencyStrings, 256)
CMA_TOLLAN_VALUE_LIST(EqGainStrings, 129)
CMA_TOLLAN_VALUE_LIST(ElementLfoWaveStrings, 3)
CMA_TOLLAN_VALUE_LIST(DrumKeyAegDecay2TimeStrings, 128)
CMA_TOLLAN_VALUE_LIST(AuditionPhraseNumberStrings, 300)

} // namespace CMA_tollan
