/*
 * Labels the twelve assignment lists from one table whose index is the control number. setMemAPI()
 * lets the base class take the memory first, then walks assignmentLists() and gives each list as
 * many names as its range has values. The table is constant and shared by all pages, and
 * setControllerLabels() is static, so labelling needs no state of the page.
 */
#include "addons/maineditor/effectmulti/MultiCommonControllerAssign.h"

#include <QStringList>

#include <iterator>

namespace {

// Sized by its names, so a name too few or too many fails the build below.
constexpr const char* kControllerAssignNames[] = {
        "off",                  // 0
        "Modulation Wheel",     // 1
        "Breath Controller",    // 2
        "---",                  // 3
        "Foot Controller",      // 4
        "Portamento Time",      // 5
        "Data Entry MSB",       // 6
        "Channel Volume",       // 7
        "---",                  // 8
        "---",                  // 9
        "Pan",                  // 10
        "Expression Controller", // 11
        "---", "---", "---", "---", // 12-15
        "General Controller 1", // 16
        "General Controller 2", // 17
        "General Controller 3", // 18
        "General Controller 4", // 19
        "---", "---", "---", "---", "---", "---", // 20-25
        "---", "---", "---", "---", "---", "---", // 26-31
        "Bank Select LSB",      // 32
        "---", "---", "---", "---", "---", // 33-37
        "Data Entry LSB",       // 38
        "---", "---", "---", "---", "---", "---", "---", "---", "---", "---", "---", "---", // 39-50
        "---", "---", "---", "---", "---", "---", "---", "---", "---", "---", "---", "---", "---", // 51-63
        "Sustain Pedal",        // 64
        "Portamento Switch",    // 65
        "Sostenuto",            // 66
        "Soft Pedal",           // 67
        "---", "---", "---",    // 68-70
        "Harmonic Content",     // 71
        "Release Time",         // 72
        "Attack Time",          // 73
        "Brightness",           // 74
        "Decay Time",           // 75
        "---", "---", "---", "---", // 76-79
        "General Controller 5", // 80
        "General Controller 6", // 81
        "General Controller 7", // 82
        "General Controller 8", // 83
        "Portamento Control",   // 84
        "---", "---", "---", "---", "---", "---", // 85-90
        "Effects 1 Depth",      // 91
        "Effects 2 Depth",      // 92
        "Effects 3 Depth",      // 93
        "Effects 4 Depth",      // 94
        "Effects 5 Depth",      // 95
        "ARP Switch",           // 96
        "Play/Stop",            // 97
        "Program Change Inc",   // 98
        "Program Change Dec",   // 99
        "Octave Reset",         // 100
};
// A missing entry would move the later names down by one, putting "Sustain Pedal" at 63 instead of
// 64. The check sees the count alone, so two names in the wrong order still build.
static_assert(std::size(kControllerAssignNames) == MultiCommonControllerAssign::kControllerNameCount,
              "one name per control number 0 to 100");

} // namespace

// Copies pointers, not text: they point at string literals, which live as long as the program.
const std::array<const char*, MultiCommonControllerAssign::kControllerNameCount>
    MultiCommonControllerAssign::controllerNames = std::to_array(kControllerAssignNames);

MultiCommonControllerAssign::MultiCommonControllerAssign(MainEditorIEditorExtensions_tollan* owner) : CEditor(owner) {
    setKeepOnReplace(true);
    setupUi(this);
}

// With fewer than twelve entries the array would still compile and end in null pointers, which
// setControllerLabels() skips; more than twelve would not compile.
std::array<CVPopup_tollan*, 12> MultiCommonControllerAssign::assignmentLists() const {
    return {selectAssignKnob1, selectAssignKnob2, selectAssignSw1, selectAssignSw2, selectRB,    selectFC1,
            selectFC2,         selectFS,          selectBC,        selectArpSw,     selectArpHold, selectArp1to5};
}

void MultiCommonControllerAssign::setMemAPI(IMemAPI* memory) {
    CEditor::setMemAPI(memory);
    // The number of labels comes from the range each list has at this moment, so a range changed
    // later needs another call to setControllerLabels().
    for (CVPopup_tollan* list : assignmentLists())
        setControllerLabels(list);
}

void MultiCommonControllerAssign::setControllerLabels(CVPopup_tollan* list) {
    if (!list) return;
    // Counted in 64 bits because a full int range has 4294967296 values, which an int cannot hold.
    // A list from 0 to 100 gives 101 and just fits the table; 0 to 101 gives 102 and gets no
    // names.
    const qint64 count = qint64(list->maximum()) - qint64(list->minimum()) + 1;
    QStringList names;
    // Wider than the table: no labels rather than names read past its end.
    if (count > 0 && count <= kControllerNameCount)
        for (qint64 i = 0; i < count; ++i)
            names << QString::fromLatin1(controllerNames[std::size_t(i)]);
    // A range from 0 to 2 gives "off;Modulation Wheel;Breath Controller", so no name in the table
    // may contain a semicolon. For a range that does not fit, the joined string is empty and is
    // still set, in place of any earlier labels.
    list->setLabels(names.join(QLatin1Char(';')));
}
