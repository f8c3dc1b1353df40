/*
 * Runs the page of six controller sets, each with a source, a destination, a depth fader and a
 * depth graph. A new source value picks the graph type and scale labels of its set, and a fader
 * drives its graph directly. Changes of destination, mode, voice type or the control change button
 * end in widgetShowHide(), which works out all visibility afresh from the current state. Notifiers
 * on system settings and insertion effect types make the source and destination popups process
 * again. The arrays of widgets share one index, the zero-based set number, so their order must
 * stay the same everywhere.
 */
#include "addons/maineditor/partcommon/PartCommonControlSet.h"

#include "framework/memapi/NotifierRelease.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
#include "include/IMemAPI.h"

namespace {

// The system settings that decide which controller a source value names.
constexpr const char* kPartCommonControlSetSourceSettings[] = {
    "00kSystemParam8/kRbControlNumber",       "00kSystemParam8/kFc1ControlNumber",
    "00kSystemParam8/kFc2ControlNumber",      "00kSystemParam8/kFsAssign",
    "00kSystemParam8/kAssign1ControlNumber",  "00kSystemParam8/kAssign2ControlNumber",
    "00kSystemParam8/kAssignableSwitch1Assign", "00kSystemParam8/kAssignableSwitch2Assign",
    "00kSystemParam8/kBcControlNumber"};

} // namespace

PartCommonControlSet::PartCommonControlSet(MainEditorIEditorExtensions_tollan* owner) : CPartEditor_tollan(owner) {
    setKeepOnReplace(true);
    setupUi(this);

    // The control change button opens and closes the row of single receive buttons, so each toggle
    // has to lay out the page again.
    connect(ctrlChangeBtn, &QAbstractButton::toggled, this, &PartCommonControlSet::widgetShowHide);
    const std::array<CFader_tollan*, kSetCount> faders = {controllerSetDepthSlider1, controllerSetDepthSlider2,
                                                          controllerSetDepthSlider3, controllerSetDepthSlider4,
                                                          controllerSetDepthSlider5, controllerSetDepthSlider6};
    const std::array<CDepth_tollan*, kSetCount> graphs = {depthGraph1, depthGraph2, depthGraph3,
                                                          depthGraph4, depthGraph5, depthGraph6};
    // Fader and graph are paired by index and joined directly, so depth changes do not pass
    // through this class.
    for (int set = 0; set < kSetCount; ++set)
        connect(faders[std::size_t(set)], &CSlider_tollan::valueChanged, graphs[std::size_t(set)],
                &CDepth_tollan::setDepthParam);
    using SourceSlot = void (PartCommonControlSet::*)(int);
    // valueChanged carries only the new value and not which popup sent it. One slot for each set
    // supplies the missing set number.
    const std::array<SourceSlot, kSetCount> sourceSlots = {
        &PartCommonControlSet::changedControlSource1, &PartCommonControlSet::changedControlSource2,
        &PartCommonControlSet::changedControlSource3, &PartCommonControlSet::changedControlSource4,
        &PartCommonControlSet::changedControlSource5, &PartCommonControlSet::changedControlSource6};
    const auto sourceList = sources();
    for (std::size_t set = 0; set < sourceSlots.size(); ++set)
        connect(sourceList[set], &QAbstractSlider::valueChanged, this, sourceSlots[set]);
    // A destination decides whether its set shows the element switch, so a change of any of them
    // updates the page.
    for (CVPopup_tollan* destination : destinations())
        connect(destination, &QAbstractSlider::valueChanged, this, &PartCommonControlSet::widgetShowHide);
}

// The popups are returned in set order, and the constructor relies on this to match each one with
// its slot.
std::array<CVPopup_tollan*, PartCommonControlSet::kSetCount> PartCommonControlSet::sources() const {
    return {controlSource1, controlSource2, controlSource3, controlSource4, controlSource5, controlSource6};
}

std::array<CVPopup_tollan*, PartCommonControlSet::kSetCount> PartCommonControlSet::destinations() const {
    return {controllerSetDestination1, controllerSetDestination2, controllerSetDestination3,
            controllerSetDestination4, controllerSetDestination5, controllerSetDestination6};
}

// Maps a source value to the graph type of its set: source 4 gives type 1, source 5 gives type 0,
// and 12 or more gives type 2.
int PartCommonControlSet::graphTypeForSource(int source) {
    static constexpr int kTypes[12] = {0, 1, 1, 1, 1, 0, 1, 0, 0, 1, 1, 1};
    // As an unsigned number a negative source becomes very large, so the single upper bound also
    // keeps it out of the table: -1 gives type 2.
    const unsigned value = unsigned(source);
    return value < 12 ? kTypes[value] : 2;
}

void PartCommonControlSet::setMemAPI(IMemAPI* memory) {
    CPartEditor_tollan::setMemAPI(memory);
    // The notifiers share one container, so whatever is added below is released here on the next
    // call. This runs before the null test, so a null memory leaves none of the old ones in use.
    releaseNotifiers(memoryNotifiers);
    if (!memory) return;
    // Each of these settings can change what a source popup has to show without changing the
    // source value itself, so valueChanged would not report it.
    for (const char* address : kPartCommonControlSetSourceSettings)
        memoryNotifiers.push_back(CSimpleNotifier_tollan::Create(*memory, this, QString::fromLatin1(address), 0,
                                                                 SLOT(updateControlNumber())));
    // The effect type of either insertion block leads to the destination popups, not to the
    // sources.
    for (const char* address :
         {"FE00kVoiceInsertionBlockParam16/kTypeIndex", "FE01kVoiceInsertionBlockParam16/kTypeIndex"})
        memoryNotifiers.push_back(CSimpleNotifier_tollan::Create(*memory, this, QString::fromLatin1(address), 0,
                                                                 SLOT(updateInsertionParam())));
}

void PartCommonControlSet::setPart(int part) {
    CPartEditor_tollan::setPart(part);
    // The voice type flag, the mode and the destination values are read again for the new part.
    widgetShowHide();
}

QStringList PartCommonControlSet::pasteExcludeList() {
    // The list names receive switches only. Source, destination and depth of the sets are not in
    // it, so this list does not hold them back from a paste. A further receive switch needs its
    // own entry to be left out as well.
    return {QStringLiteral("FEkMultiPartParam8/kReceiveProgramChange"),
            QStringLiteral("FEkMultiPartParam8/kReceivePb"),
            QStringLiteral("FEkMultiPartParam8/kReceiveAt"),
            QStringLiteral("FEkMultiPartParam8/kReceiveControlChange"),
            QStringLiteral("FEkMultiPartParam8/kReceiveBankSelect"),
            QStringLiteral("FEkMultiPartParam8/kReceiveVolumeExpression"),
            QStringLiteral("FEkMultiPartParam8/kReceivePan"),
            QStringLiteral("FEkMultiPartParam8/kReceiveMw"),
            QStringLiteral("FEkMultiPartParam8/kReceiveFc1"),
            QStringLiteral("FEkMultiPartParam8/kReceiveFc2"),
            QStringLiteral("FEkMultiPartParam8/kReceiveFs"),
            QStringLiteral("FEkMultiPartParam8/kReceiveRb"),
            QStringLiteral("FEkMultiPartParam8/kReceiveAssignableKnob1"),
            QStringLiteral("FEkMultiPartParam8/kReceiveAssignableKnob2"),
            QStringLiteral("FEkMultiPartParam8/kReceiveAssignableSwitch1"),
            QStringLiteral("FEkMultiPartParam8/kReceiveAssignableSwitch2"),
            QStringLiteral("FEkMultiPartParam8/kReceiveBc"),
            QStringLiteral("FEkMultiPartParam8/kReceiveSustainSostenute")};
}

void PartCommonControlSet::updateMode() {
    CEditor::updateMode();
    widgetShowHide();
}

void PartCommonControlSet::updateVoiceType() {
    CPartEditor_tollan::updateVoiceType();
    // The popups process first because widgetShowHide() reads their values to decide on the
    // element switches.
    for (CVPopup_tollan* destination : destinations())
        destination->process(nullptr, 0, 0);
    widgetShowHide();
}

// Derives every visibility from the current state and keeps none of its own, so it can be called
// at any time and in any order with the other updates.
void PartCommonControlSet::widgetShowHide() {
    CEditorUpdateLock lock(this);
    const bool drum = voiceTypeFlag();
    const bool voice = voiceMode();
    const bool controlChange = ctrlChangeBtn->isChecked();
    const std::array<CPluralButtons_tollan*, kSetCount> switches = {elementSW1, elementSW2, elementSW3,
                                                                   elementSW4, elementSW5, elementSW6};
    const auto destinationList = destinations();
    bool elements = false;
    for (int set = 0; set < kSetCount; ++set) {
        const int destination = destinationList[std::size_t(set)]->value();
        // Both ends of the range count as element destinations. Drum voices never show the switch,
        // even with a destination inside the range.
        const bool shown = !drum && destination >= kFirstElementDestination && destination <= kLastElementDestination;
        switches[std::size_t(set)]->setVisible(shown);
        // One shown switch is enough to select the picture that has the element captions.
        elements = elements || shown;
    }
    for (QWidget* widget : {static_cast<QWidget*>(programChangebtn), static_cast<QWidget*>(pitchBandBtn),
                            static_cast<QWidget*>(chAfterTouchBtn), static_cast<QWidget*>(ctrlChangeBtn)})
        widget->setVisible(!voice);
    // These buttons need both conditions. The control change button keeps its checked state while
    // it is hidden in voice mode, so testing that state alone would leave them visible there.
    for (QWidget* widget :
         {static_cast<QWidget*>(bankSelectBtn), static_cast<QWidget*>(voluceBtn), static_cast<QWidget*>(panBtn),
          static_cast<QWidget*>(mWBtn), static_cast<QWidget*>(fc1Btn), static_cast<QWidget*>(fc2Btn),
          static_cast<QWidget*>(fsBtn), static_cast<QWidget*>(rBBtn), static_cast<QWidget*>(akn1Btn),
          static_cast<QWidget*>(akn2Btn), static_cast<QWidget*>(asw1Btn), static_cast<QWidget*>(asw2Btn),
          static_cast<QWidget*>(bcBtn)})
        widget->setVisible(!voice && controlChange);
    // Sustain has one condition more than the buttons above: it is hidden for drum voices too.
    sustainBtn->setVisible(!voice && !drum && controlChange);
    // The captions are in the picture: one for each set of controls the state shows.
    const unsigned shown = (elements ? CaptionSwitch::elements : 0u) | (controlChange ? CaptionSwitch::cc : 0u) |
                           (drum ? CaptionSwitch::drum : 0u);
    setBackgroundPixmap(NS_Utilities_tollan::sharedPicture(
        captionPicture(voice ? CaptionState::voice : CaptionState::multi, shown)));
}

// Runs when one of the watched system settings changes. The source values themselves stay selected
// by their own parameters, and only the popups are asked to process again.
void PartCommonControlSet::updateControlNumber() {
    for (CVPopup_tollan* source : sources())
        source->process(nullptr, 0, 0);
}

void PartCommonControlSet::updateInsertionParam() {
    for (CVPopup_tollan* destination : destinations())
        destination->process(nullptr, 0, 0);
    // This follows the popups' processing so that the element switches and the picture match the
    // values the destinations have afterwards.
    widgetShowHide();
}

// Slot names count from 1 and set numbers from 0, so the slot for source 6 passes 5.
void PartCommonControlSet::changedControlSource1(int source) { updateDepthGraph(0, source); }
void PartCommonControlSet::changedControlSource2(int source) { updateDepthGraph(1, source); }
void PartCommonControlSet::changedControlSource3(int source) { updateDepthGraph(2, source); }
void PartCommonControlSet::changedControlSource4(int source) { updateDepthGraph(3, source); }
void PartCommonControlSet::changedControlSource5(int source) { updateDepthGraph(4, source); }
void PartCommonControlSet::changedControlSource6(int source) { updateDepthGraph(5, source); }

// Gives one set the graph and scale that suit its source. The set must be 0 to 5, as it indexes
// the arrays without a check. The callers pass constants in that range.
void PartCommonControlSet::updateDepthGraph(int set, int source) {
    const std::array<CDepth_tollan*, kSetCount> graphs = {depthGraph1, depthGraph2, depthGraph3,
                                                          depthGraph4, depthGraph5, depthGraph6};
    const std::array<CLabelDisplay_tollan*, kSetCount> lefts = {depthLabelLeft1, depthLabelLeft2, depthLabelLeft3,
                                                                depthLabelLeft4, depthLabelLeft5, depthLabelLeft6};
    const std::array<CLabelDisplay_tollan*, kSetCount> centres = {depthLabelCenter1, depthLabelCenter2,
                                                                  depthLabelCenter3, depthLabelCenter4,
                                                                  depthLabelCenter5, depthLabelCenter6};
    const std::array<CLabelDisplay_tollan*, kSetCount> rights = {depthLabelRight1, depthLabelRight2, depthLabelRight3,
                                                                 depthLabelRight4, depthLabelRight5, depthLabelRight6};
    const std::size_t n = std::size_t(set);
    const int type = graphTypeForSource(source);
    graphs[n]->setGraphType(type);
    // Only type 0 has its zero in the middle. Types 1 and 2 share the one-sided scale, so a source
    // of 12 or more also gets the labels 0, 64 and 127.
    const bool bipolar = type == 0;
    lefts[n]->setAlignment(bipolar ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                   : Qt::Alignment(Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignVCenter));
    // Both scales span 128 steps, -64 to +63 or 0 to 127, and the centre label is 64 above the
    // left one in each.
    lefts[n]->setText(bipolar ? QStringLiteral("-64") : QStringLiteral("0"));
    centres[n]->setText(bipolar ? QStringLiteral("0") : QStringLiteral("64"));
    rights[n]->setText(bipolar ? QStringLiteral("+63") : QStringLiteral("127"));
}
