// The program tollan-editor with a list value changed by the mouse on a page,
// then Quit and Discard: it ends with 0 and the sanitizers find nothing, on
// every page kind that has a list (run through the list driver, which moves
// and clicks as a user does). A list control left with its information shown
// goes with its page while the main editor window is being destroyed.
#include "platform/siminstrument/testing/SimProgram.h"
#include "platform/siminstrument/testing/TestProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tollan_sim_testing::PrivateFolder;
using tollan_sim_testing::SimProgram;

struct HostListQuitCase {
    const char* name;
    const char* entries; // clicked in turn on the edit screen
    const char* list;    // the list control changed
    bool asks;           // the value is the document's: Quit asks about unsaved changes
};

class HostListQuitTest : public ::testing::TestWithParam<HostListQuitCase> {};

TEST_P(HostListQuitTest, AListValueChangedThenQuitAndDiscardEndsWith0) {
    const HostListQuitCase& row = GetParam();
    PrivateFolder config("tollan-host-config");
    PrivateFolder data("tollan-host-data");
    ASSERT_TRUE(config.ok() && data.ok());
    std::string error;
    auto program = SimProgram::start({TOLLAN_HOST_LIST_QUIT_DRIVER,
                                      {},
                                      {"QT_QPA_PLATFORM=offscreen", "TOLLAN_MIDI_SYSTEM=off",
                                       std::string("TOLLAN_LIST_DRIVER_ENTRIES=") + row.entries,
                                       std::string("TOLLAN_LIST_DRIVER_LIST=") + row.list,
                                       "XDG_CONFIG_HOME=" + config.path().string(),
                                       "XDG_DATA_HOME=" + data.path().string()}},
                                     error);
    ASSERT_TRUE(program) << error;
    const std::string changed = std::string("list changed: ") + row.list + " ";
    EXPECT_TRUE(program->waitForLine([&](const std::string& line) { return line.rfind(changed, 0) == 0; },
                                     std::chrono::seconds(120)))
        << program->errors();
    if (row.asks) {
        EXPECT_TRUE(program->waitForLine([](const std::string& line) { return line == "asked: Quit"; },
                                         std::chrono::seconds(60)))
            << program->errors();
    }
    const std::optional<int> status = program->waitForEnd(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_EQ(*status, 0) << program->errors();
    EXPECT_EQ(program->errors().find("AddressSanitizer"), std::string::npos) << program->errors();
    EXPECT_EQ(program->errors().find("runtime error"), std::string::npos) << program->errors();
}

// Each run starts the whole editor: in four suites, so that the test processes
// share them out.
const auto hostListQuitCaseName = [](const ::testing::TestParamInfo<HostListQuitCase>& info) {
    return std::string(info.param.name);
};

INSTANTIATE_TEST_SUITE_P(
    PartPages, HostListQuitTest,
    ::testing::Values(
        HostListQuitCase{"PartGeneral", "selectPartCommonGeneral", "partMode", true},
        HostListQuitCase{"PartArpeggiator", "selectPartCommonArpeggiator", "listHold", true},
        HostListQuitCase{"PartControlSet", "selectPartCommonControlSet", "controlSource1", true},
        HostListQuitCase{"PartLfo", "selectPartCommonLFO", "lfoWave", true},
        HostListQuitCase{"PartEffect", "selectPartCommonEffect", "reverbType", true}),
    hostListQuitCaseName);

INSTANTIATE_TEST_SUITE_P(
    ElementPages, HostListQuitTest,
    ::testing::Values(
        HostListQuitCase{"ElementOscillator", "selectNormalElement,selectElementOscillatorPitch", "elmGroup", true},
        HostListQuitCase{"ElementFilterType", "selectNormalElement,selectElementFilter,selectElementFilterTypeFEG",
                         "filterType", true},
        HostListQuitCase{"ElementAmplitude",
                         "selectNormalElement,selectElementAmplitude,selectElementAmplitudeLevelPanAEG",
                         "aegTimeVelocitySegment", true},
        HostListQuitCase{"ElementLfoEq", "selectNormalElement,selectElementLFOEQ", "eqType", true},
        HostListQuitCase{"ElementAll", "selectNormalElementAll", "saMode", true}),
    hostListQuitCaseName);

INSTANTIATE_TEST_SUITE_P(
    MultiPages, HostListQuitTest,
    ::testing::Values(
        HostListQuitCase{"MultiEffect", "commonSelect,selectMultiCommon,selectMultiCommonEffect", "reverbType", true},
        HostListQuitCase{"MultiMasterEffect", "commonSelect,selectMultiCommon,selectMultiCommonMasterFXEQ",
                         "effectType", true}),
    hostListQuitCaseName);

INSTANTIATE_TEST_SUITE_P(
    GlobalPages, HostListQuitTest,
    ::testing::Values(
        HostListQuitCase{"ControllerAssign", "commonSelect,selectGlobalSettings,selectGlobalSettingsControllerAssign",
                         "selectRB", true},
        HostListQuitCase{"MicroTuning", "commonSelect,selectGlobalSettings,selectGlobalSettingsMicroTuning",
                         "listMicroTuningNumber", false},
        HostListQuitCase{"AudioInputEffect", "MixerPartS/selectADvNET,selectADvNETEffect", "reverbType", true}),
    hostListQuitCaseName);

} // namespace
