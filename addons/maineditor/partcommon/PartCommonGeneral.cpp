/*
 * Runs a part's general settings page: it shows and hides controls by mode, voice type and output,
 * keeps the micro tuning's name current and marks the EQ band in use. setMemAPI creates two
 * notifiers, for the tuning scale and the tuning name, and both report to updateMicroTuningScale,
 * which reads the name and ends in widgetShowHide. For the EQ, m_bandGroup collects the dials and
 * texts of each band and drives the curve's spotlight and the small marker through two callbacks.
 * Since reading a user tuning's name moves the name notifier, m_movingNameNotifier stops that
 * method from re-entering itself.
 */
#include "addons/maineditor/partcommon/PartCommonGeneral.h"

#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/NotifierRelease.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
#include "include/IMemAPI.h"
#include "widgets/Express.h"

#include <QEvent>
#include <QRegularExpression>
#include <QScopedValueRollback>


namespace {

// Agrees with the QSize(5, 5) of the entries in bandIndicatorTable.
constexpr int kPartCommonGeneralMarkerSize = 5;
// The digit range in partCommonGeneralUserTuning has to agree with this count.
constexpr int kPartCommonGeneralUserTunings = 8;
// The user tunings' name blocks follow block 17: tuning n is block 17 + n.
constexpr short kPartCommonGeneralUserTuningBlockBase = 17;
constexpr short kPartCommonGeneralUserTuningNameParam = 1;

// The anchors and the single digit make this an exact test: "User3" matches, "User9" and "User10"
// do not. The pattern is built once and shared by later calls.
const QRegularExpression& partCommonGeneralUserTuning() {
    static const QRegularExpression pattern(QStringLiteral("^User[1-8]$"));
    return pattern;
}

} // namespace

// One marker record for each EQ band, 71 pixels apart on one line. The last argument is the band
// number, by which showStateHandle finds the entry.
const std::array<EqHandleInfo, PartCommonGeneral::kBandCount>& PartCommonGeneral::bandIndicatorTable() {
    // Made on first use: a pixmap needs the GUI application.
    static const std::array<EqHandleInfo, kBandCount> table = {
        EqHandleInfo(QPoint(304, 302), QSize(5, 5), QColor(255, 0, 0), 0),
        EqHandleInfo(QPoint(375, 302), QSize(5, 5), QColor(0, 255, 0), 1),
        EqHandleInfo(QPoint(446, 302), QSize(5, 5), QColor(204, 0, 255), 2),
    };
    return table;
}

// The band group is built before setupUi runs, so its callbacks must not fire until the
// constructor body has made the curve and the marker.
PartCommonGeneral::PartCommonGeneral(MainEditorIEditorExtensions_tollan* owner)
    : CPartEditor_tollan(owner), m_bandGroup(
                                     this, [this](int band) { c3BandEqCurve->setSpotlight(band); },
                                     [this](int band) { showStateHandle(band); }) {
    setKeepOnReplace(true);
    setupUi(this);

    // One marker serves all three bands: showStateHandle changes its picture and moves it, so its
    // size and place here are only a start.
    bandIndicator = new CExpress(this);
    bandIndicator->setGeometry(0, 0, kPartCommonGeneralMarkerSize, kPartCommonGeneralMarkerSize);
    bandIndicator->hide();

    // The offset slider feeds the graph twice, with its position through changePos for the drawn
    // line and with its value through valueChanged below.
    connect(senseOffsetSlider, &CSlider_tollan::changePos, velocitySenseGraph,
            &CVelocitySense_tollan::offsetDrawLinePos);
    connect(senseDepthSlider, &CSlider_tollan::valueChanged, velocitySenseGraph,
            &CVelocitySense_tollan::depthValue);
    connect(senseOffsetSlider, &CSlider_tollan::valueChanged, velocitySenseGraph,
            &CVelocitySense_tollan::offsetValue);
    // Pointing at a handle on the curve goes straight to the marker, without the band group.
    connect(c3BandEqCurve, &CEqCurve_tollan::mouseOnHandle, this, &PartCommonGeneral::showStateHandle);
    // The dry level and the sends depend on the output, so a new choice has to work out visibility
    // again.
    connect(outputSelect, &QAbstractSlider::valueChanged, this, &PartCommonGeneral::widgetShowHide);

    // Band 0 is low, 1 mid and 2 high; the mid band has a Q pair as well. Dials are registered
    // with their pop-up slots, the texts as plain targets.
    registerBandDialTarget(dialLowFreq, 0);
    registerBandTarget(textLowFreq, 0);
    registerBandDialTarget(dialLowGain, 0);
    registerBandTarget(textLowGain, 0);
    registerBandDialTarget(dialMidFreq, 1);
    registerBandTarget(textMidFreq, 1);
    registerBandDialTarget(dialMidGain, 1);
    registerBandTarget(textMidGain, 1);
    registerBandDialTarget(dialMidQ, 1);
    registerBandTarget(textMidQ, 1);
    registerBandDialTarget(dialHighFreq, 2);
    registerBandTarget(textHighFreq, 2);
    registerBandDialTarget(dialHighGain, 2);
    registerBandTarget(textHighGain, 2);
}

// updateMicroTuningScale gives the window an info text for the label, so the entry is taken back
// while the label still exists. The owner can be null here.
PartCommonGeneral::~PartCommonGeneral() {
    if (MainEditorIEditorExtensions_tollan* window = owner())
        window->removeParamInfoText(labelMicroTuningName);
    // Deleting a child by hand is fine in Qt: it leaves its parent's list, so the base destructor
    // does not delete it a second time.
    delete bandIndicator;
    bandIndicator = nullptr;
}

void PartCommonGeneral::registerBandTarget(QWidget* widget, int band) {
    m_bandGroup.addTarget(widget, band);
}

// The slots are given as strings and found at run time, so renaming targetPopupOpened or
// targetPopupClosed means changing them here too.
void PartCommonGeneral::registerBandDialTarget(CPopupDial* dial, int band) {
    m_bandGroup.addPopupTarget(dial, band, SLOT(targetPopupOpened(CPopupDial*)),
                               SLOT(targetPopupClosed(CPopupDial*)));
}

// Binds the page to a memory. With a null memory both notifiers stay null, and updateVoiceType
// settles the visibility and then returns.
void PartCommonGeneral::setMemAPI(IMemAPI* memory) {
    CPartEditor_tollan::setMemAPI(memory);
    // A new notifier reports at once, and its slot reads both members: the old
    // ones leave the members, and their memory, before they are deleted.
    releaseNotifiers(microTuningNameNotifier, microTuningScaleNotifier);
    if (memory) {
        microTuningNameNotifier = CSimpleNotifier_tollan::Create(
            *memory, this, QStringLiteral("FDkSystemMicroTuning/kName"), 0, SLOT(updateMicroTuningScale()));
        // A name is a string: its number never changes, so a rename, its undo or
        // a bulk reports only when the notifier reports every time.
        microTuningNameNotifier->setAlwaysUpdate(true);
        // A report made inside Create finds microTuningScaleNotifier still null, so
        // updateMicroTuningScale skips the name and goes on to widgetShowHide. The full read is
        // left to updateVoiceType at the end.
        microTuningScaleNotifier = CSimpleNotifier_tollan::Create(
            *memory, this, QStringLiteral("FEkVoiceCommonParam8/kMicroTuningScale"), part(),
            SLOT(updateMicroTuningScale()));
    }
    updateVoiceType();
}

// Enough for the tuning name and for visibility, since updateMicroTuningScale ends in
// widgetShowHide.
void PartCommonGeneral::refresh() {
    updateMicroTuningScale();
}

void PartCommonGeneral::setPart(int part) {
    CPartEditor_tollan::setPart(part);
    widgetShowHide();
}

QStringList PartCommonGeneral::copyExcludeList() {
    // One user tuning's name must not travel to another part's page.
    return {QStringLiteral("FDkSystemMicroTuning/kName")};
}

// The tuning name is listed here as well as in copyExcludeList, so it is kept out on paste even if
// the copied data holds it.
QStringList PartCommonGeneral::pasteExcludeList() {
    return {QStringLiteral("FEkMultiPartParam8/kReceiveChannel"),
            QStringLiteral("FEkMultiPartParam8/kVoiceToArpTypeSwitch"),
            QStringLiteral("FEkMultiPartParam8/kOutputSelect"),
            QStringLiteral("FEkMultiPartParam8/kVoicePanOnOff"),
            QStringLiteral("FEkMultiPartParam8/kVelocitySenseDepth"),
            QStringLiteral("FEkMultiPartParam8/kVelocitySenseOffset"),
            QStringLiteral("FEkMultiPartParam8/kNoteLimitLow"),
            QStringLiteral("FEkMultiPartParam8/kNoteLimitHigh"),
            QStringLiteral("FEkMultiPartParam8/kVelocityLimitLow"),
            QStringLiteral("FEkMultiPartParam8/kVelocityLimitHigh"),
            QStringLiteral("FEkMultiPartParam8/kDetune"),
            QStringLiteral("FEkMultiPartParam8/kFegSustainLevel"),
            QStringLiteral("FEkMultiPartParam8/kDryLevel"),
            QStringLiteral("FDkSystemMicroTuning/kName")};
}

void PartCommonGeneral::updateMode() {
    CEditor::updateMode();
    widgetShowHide();
}

// Works out each control's visibility from the mode, the voice type, the output and the tuning
// scale, then picks the background whose printed captions fit the result.
void PartCommonGeneral::widgetShowHide() {
    CEditorUpdateLock lock(this);
    const bool drum = voiceTypeFlag();
    const bool voice = voiceMode();
    const int output = outputSelect->value();
    // Outputs 0 and 25 are the ones that keep the dry level and the sends in multi mode; the other
    // values count as routed.
    const bool direct = output == 0 || output == 25;

    for (QWidget* widget : {static_cast<QWidget*>(aegSustainLevel),
                            static_cast<QWidget*>(textAegSustainLevel),
                            static_cast<QWidget*>(aegRelease),
                            static_cast<QWidget*>(textAegRelease),
                            static_cast<QWidget*>(filterAttackTime),
                            static_cast<QWidget*>(textFilterAttackTime),
                            static_cast<QWidget*>(filterDecay),
                            static_cast<QWidget*>(textFilterDecay),
                            static_cast<QWidget*>(filterRelease),
                            static_cast<QWidget*>(textFilterRelease),
                            static_cast<QWidget*>(filterDepth),
                            static_cast<QWidget*>(textFilterDepth),
                            static_cast<QWidget*>(partMode),
                            static_cast<QWidget*>(portamentSwitch),
                            static_cast<QWidget*>(portamentMode),
                            static_cast<QWidget*>(portamentoTime),
                            static_cast<QWidget*>(textPortamentoTime),
                            static_cast<QWidget*>(keyAssign),
                            static_cast<QWidget*>(microTuning),
                            static_cast<QWidget*>(labelMicroTuningName),
                            static_cast<QWidget*>(portamentTimeSlopeDial),
                            static_cast<QWidget*>(portamentTimeSlopeText),
                            static_cast<QWidget*>(portamentTimeMode)})
        widget->setVisible(!drum);
    // Shown in multi mode for both voice types.
    for (QWidget* widget : {static_cast<QWidget*>(rcvChannel), static_cast<QWidget*>(voiceToArpTypeSwitch),
                            static_cast<QWidget*>(outputSelect), static_cast<QWidget*>(voiceELPan),
                            static_cast<QWidget*>(noteVelocityLimit), static_cast<QWidget*>(detune),
                            static_cast<QWidget*>(textDetune)})
        widget->setVisible(!voice);
    // Belongs to both groups above, so it needs a non-drum voice and multi mode together.
    filterSustainLevel->setVisible(!drum && !voice);
    textFilterSustainLevel->setVisible(!drum && !voice);
    // The one combination without a note shift is a drum voice in voice mode; a drum part in multi
    // mode keeps it.
    noteShift->setVisible(!(drum && voice));
    textNoteShift->setVisible(!(drum && voice));
    dryLevel->setVisible(!voice && direct);
    textDryLevel->setVisible(!voice && direct);
    // Voice mode shows the sends whatever outputSelect holds, because that control is hidden
    // there.
    for (QWidget* widget : {static_cast<QWidget*>(choSend), static_cast<QWidget*>(textChoSend),
                            static_cast<QWidget*>(revSend), static_cast<QWidget*>(textRevSend)})
        widget->setVisible(voice || direct);

    bool root = false;
    if (microTuningScaleNotifier) {
        if (!drum && memAPI()) {
            const CSimpleNotifier_tollan& scale = *microTuningScaleNotifier;
            // The table counts from 0 while the parameter may not, so its minimum is taken off
            // first: with a minimum of 1, a value of 4 looks at entry 3. An index outside the
            // table leaves the root control hidden.
            const int minimum =
                memAPI()->MAPI_getIndParamMin(scale.block, scale.parameter, scale.channel, nullptr);
            const int k = microTuningScaleNotifier->getValue() - minimum;
            root = k >= 0 && k < int(kRootTable.size()) && kRootTable[std::size_t(k)] == 1;
        }
        // Without a scale notifier the root control keeps the visibility it had.
        microTuningRoot->setVisible(root);
    }
    // The captions are in the picture: one for each set of controls the state shows.
    const unsigned switches =
        (drum ? CaptionSwitch::drum : 0u) | (root ? CaptionSwitch::root : 0u) | (direct ? 0u : CaptionSwitch::routed);
    setBackgroundPixmap(NS_Utilities_tollan::sharedPicture(
        captionPicture(voice ? CaptionState::voice : CaptionState::multi, switches)));
    outputSelect->process(nullptr, 0, 0);
}

// Follows a change of voice type and builds the labels for the tuning list. The labels need the
// notifier's address and a memory, so without them it stops after the visibility.
void PartCommonGeneral::updateVoiceType() {
    CPartEditor_tollan::updateVoiceType();
    widgetShowHide();
    if (!microTuningScaleNotifier || !memAPI()) return;
    // The tuning control is hidden for a drum voice, so its labels are emptied and the name is not
    // read.
    if (voiceTypeFlag()) {
        microTuning->setLabels(QString());
        return;
    }
    IMemAPI* memory = memAPI();
    const short block = microTuningScaleNotifier->block;
    const short parameter = microTuningScaleNotifier->parameter;
    const short partNumber = short(part());
    const int minimum = memory->MAPI_getIndParamMin(block, parameter, partNumber, nullptr);
    const int maximum = memory->MAPI_getIndParamMax(block, parameter, partNumber, nullptr);
    QStringList labels;
    int presets = 0;
    // Both ends of the range count. User tunings keep their text and the others are numbered in
    // the order they come, without counting the user ones: "Equal", "User1", "Pure" would give
    // "Pre1;User1;Pre2".
    for (int value = minimum; value <= maximum; ++value) {
        QString text;
        memory->MAPI_getDisplayStringForValue(partNumber, 0, &text, nullptr, value, 0, block, parameter);
        if (!partCommonGeneralUserTuning().match(text).hasMatch())
            text = QString::asprintf("Pre%d", ++presets);
        labels << text;
    }
    microTuning->setLabels(labels.join(QLatin1Char(';')));
    // Reads the name for the current scale and runs widgetShowHide once more.
    updateMicroTuningScale();
}

// Puts the current tuning's name into the label and the info text. The scale's display text is
// used as it is for a preset; for a user tuning it is replaced by the name stored in that tuning's
// block.
void PartCommonGeneral::updateMicroTuningScale() {
    if (m_movingNameNotifier) return;
    IMemAPI* memory = memAPI();
    // If the memory or either notifier is missing, the label keeps its text and only visibility is
    // worked out.
    if (memory && microTuningScaleNotifier && microTuningNameNotifier) {
        const CSimpleNotifier_tollan& scale = *microTuningScaleNotifier;
        QString text;
        memory->MAPI_getDisplayStringForValue(short(part()), 0, &text, nullptr,
                                              microTuningScaleNotifier->getValue(), scale.channel,
                                              scale.block, scale.parameter);
        if (partCommonGeneralUserTuning().match(text).hasMatch()) {
            bool read = false;
            // Skips the four letters of "User". "User3" gives n = 3, so the notifier moves to
            // index 2 and the name is read from block 17 + 3 = 20 with value 2.
            const int n = text.mid(4).toInt(&read, 10);
            if (read && n >= 1 && n <= kPartCommonGeneralUserTunings) {
                // With another kind of memory the notifier stays where it is, but the name is
                // still read below.
                if (auto* core = dynamic_cast<VornIMemAPI_tollan*>(memory)) {
                    // The move reloads the notifier, which reports every time
                    // and so calls this again: that call returns at once.
                    const QScopedValueRollback<bool> moving(m_movingNameNotifier, true);
                    core->MAPI_assignServerBlock(microTuningNameNotifier, n - 1);
                }
                // Cleared first so that "User3" does not stay in the label if the read fills in
                // nothing.
                text.clear();
                memory->MAPI_getDisplayStringForValue(0, 0, &text, nullptr, n - 1, 0,
                                                      short(kPartCommonGeneralUserTuningBlockBase + n),
                                                      kPartCommonGeneralUserTuningNameParam);
            }
        }
        labelMicroTuningName->setText(text);
        // The info text repeats the name, so it has to be set again whenever the label changes.
        if (MainEditorIEditorExtensions_tollan* window = owner())
            window->setParamInfoText(labelMicroTuningName, QStringLiteral("Micro Tuning Name\n  ") + text);
    }
    // The root control depends on the scale, so a report of a new scale must reach the visibility
    // rules too.
    widgetShowHide();
}

// Puts the marker on a band's place. A number outside 0 to 2, such as -1, means no band and hides
// it.
void PartCommonGeneral::showStateHandle(int band) {
    if (band < 0 || band >= kBandCount) {
        bandIndicator->hide();
        return;
    }
    EqHandleInfo record;
    for (const EqHandleInfo& entry : bandIndicatorTable())
        if (entry.band == band) {
            record = entry;
            break;
        }
    // Checked again because a search without a match leaves the default record, which has no place
    // to show.
    if (record.band < 0 || record.band >= kBandCount) return;
    bandIndicator->setBackgroundPixmap(record.pixmap);
    record.moveWidget(bandIndicator);
    // isVisible is also false while the page itself is hidden; show() then lets the marker appear
    // together with the page.
    if (!bandIndicator->isVisible()) bandIndicator->show();
}

// Reached by the name given in registerBandDialTarget; the band group does the work for this slot
// and the next.
void PartCommonGeneral::targetPopupOpened(CPopupDial* pDial) {
    m_bandGroup.popupOpened(pDial);
}

void PartCommonGeneral::targetPopupClosed(CPopupDial* pDial) {
    m_bandGroup.popupClosed(pDial);
}

// The band group sees the event first but does not consume it: the base class alone decides the
// result.
bool PartCommonGeneral::eventFilter(QObject* watched, QEvent* event) {
    m_bandGroup.watch(watched, event);
    return CPartEditor_tollan::eventFilter(watched, event);
}

void PartCommonGeneral::updateBandSpotlight() {
    m_bandGroup.updateSpotlight();
}
