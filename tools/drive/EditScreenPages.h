#pragma once
// The edit screen's pages in the tree's order, each with the tree entries a
// user clicks in turn to reach it from the page before: the way the stall
// benchmark's memory round takes the real editor through every page.

namespace tollan_drive {

struct EditScreenPage {
    const char* name;
    const char* clicks; // tree entries, in turn, separated by commas
};

inline constexpr EditScreenPage kEditScreenPages[] = {
    {"part-general", "selectPartCommonGeneral"},
    {"part-arpeggiator", "selectPartCommonArpeggiator"},
    {"part-control-set", "selectPartCommonControlSet"},
    {"part-lfo", "selectPartCommonLFO"},
    {"part-effect", "selectPartCommonEffect"},
    {"element-oscillator", "selectNormalElement,selectElementOscillatorPitch"},
    {"element-filter", "selectElementFilter,selectElementFilterTypeFEG"},
    {"element-filter-scale", "selectElementFilterScale"},
    {"element-amplitude", "selectElementAmplitude,selectElementAmplitudeLevelPanAEG"},
    {"element-amplitude-scale", "selectElementAmplitudeScale"},
    {"element-lfo-eq", "selectElementLFOEQ"},
    {"element-all", "selectNormalElementAll"},
    {"multi-name", "commonSelect,selectMultiCommon,selectMultiCommonMultiName"},
    {"multi-master-fx-eq", "selectMultiCommonMasterFXEQ"},
    {"multi-effect", "selectMultiCommonEffect"},
    {"global-controller-assign", "selectGlobalSettings,selectGlobalSettingsControllerAssign"},
    {"global-micro-tuning", "selectGlobalSettingsMicroTuning"},
};

// From the last page above back to the part's first page.
inline constexpr char kBackToPartGeneral[] = "select,selectNormalPartCommon,selectPartCommonGeneral";

} // namespace tollan_drive
