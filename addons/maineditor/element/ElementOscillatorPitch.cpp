/*
 * Keeps the wave line, the visible controls and the routing arrows in step with the voice memory.
 * setMemAPI creates notifiers for the page's part, and their slots lead to updateWave,
 * widgetShowHide or elementSwChanged. Output values that arrive by slot are kept in
 * partOutputSelect and elementOut, and widgetShowHide works from these, from the form's own
 * widgets and from the insertion switch notifier. Changes of part, element, voice type or mode run
 * both widgetShowHide and updateWave, after the base class has taken the change. The free
 * functions at the top build the texts that updateWave puts on the page and hands to the window.
 */
#include "addons/maineditor/element/ElementOscillatorPitch.h"

#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/NotifierRelease.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
#include "include/IMemAPI.h"
#include "widgets/Express.h"

#include <QEvent>

// "35:Piano" gives the name "Piano" and code 35, hence category 35 >> 4 = 2. With "x:y:z" the name
// is "z", the middle field is dropped, and the code is 0 because "x" is no number, though hasCode
// is still true.
ElementWaveNameParts elementSplitWaveName(const QString& fullName) {
    ElementWaveNameParts parts;
    QStringList fields = fullName.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    // Splitting with KeepEmptyParts gives at least one field even for an empty name, so takeLast
    // has something to take.
    parts.name = fields.takeLast();
    if (!fields.isEmpty()) {
        parts.hasCode = true;
        bool read = false;
        const unsigned code = fields.first().toUInt(&read, 10);
        parts.code = read ? code : 0;
    }
    return parts;
}

// A name without a code gives "--" before the memory is looked at. With a code, a null memory or a
// failed call gives an empty text, so the two cases can be told apart on the page.
QString elementWaveCategoryText(const ElementWaveNameParts& parts, const VornIMemAPI_tollan* memory) {
    if (!parts.hasCode) return QStringLiteral("--");
    QString text;
    if (memory && FAILED(memory->MAPI_getWaveCategoryName(parts.category(), &text))) text.clear();
    return text;
}

QString elementDrumKeyNote(int key) {
    if (key < 0 || key >= ElementOscillatorPitch::kDrumKeyCount) return {};
    // The assistant's title is "Drum Key " and the note: the note is what follows.
    return QString::fromLatin1(VornAssistant_tollan::drumKeyName(UINT32(key))).mid(9);
}

// Part and element count from 0 here and from 1 in the text: part 2, element 0 reads "Part3 -
// Element1", or just "Element1" in voice mode. For a drum voice the element is the key number, so
// key 1 reads "Drum Key C#0".
QString elementTitleLine(bool voiceMode, bool drum, int part, int element) {
    QString item = drum ? QStringLiteral("Drum Key ") + elementDrumKeyNote(element)
                        : QStringLiteral("Element%1").arg(element + 1);
    if (voiceMode) return item;
    return QStringLiteral("Part%1 - ").arg(part + 1) + item;
}

ElementOscillatorPitch::ElementOscillatorPitch(MainEditorIEditorExtensions_tollan* owner)
    : CElementEditor_tollan(owner), m_group(this, [this](int handle) { pitchEG->setSpotlight(handle); }) {
    setKeepOnReplace(true);
    setupUi(this);
    // The part tree shows it while the wave library is open; the page never does.
    openWaveLibrary->hide();

    connect(pitchCenterKey, &CSlider_tollan::changePos, pitchFollowGraph, &CFollow_tollan::centerNotePos);
    connect(pitchKeyFollowSens, &CSlider_tollan::changePos, pitchFollowGraph,
            &CFollow_tollan::sensitivityParam);
    connect(timeCenterKey, &CSlider_tollan::changePos, timeFollowGraph, &CFollow_tollan::centerNotePos);
    connect(timeKeyFollowSens, &CSlider_tollan::changePos, timeFollowGraph,
            &CFollow_tollan::sensitivityParam);
    // widgetShowHide reads the tempo sync button and the output selector straight from the
    // widgets, so each change of them has to run it again.
    connect(tempoSyncButton, &QAbstractButton::toggled, this, &ElementOscillatorPitch::widgetShowHide);
    connect(outputSelect, &QAbstractSlider::valueChanged, this, &ElementOscillatorPitch::widgetShowHide);
    connect(labelWaveLibrary, &CLabelDisplay_tollan::clicked, this, &ElementOscillatorPitch::showWaveLibrary);

    const std::array<CPopupDial*, 5> times = {pegHoldTime, pegAttackTime, pegDecay1Time, pegDecay2Time,
                                              pegReleaseTime};
    const std::array<QWidget*, 5> timeTexts = {textHoldTime, textAttackTime, textDecay1Time, textDecay2Time,
                                               textReleaseTime};
    const std::array<CPopupDial*, 5> levels = {pegHoldLevel, pegAttackLevel, pegDecay1Level, pegDecay2Level,
                                               pegReleaseLevel};
    const std::array<QWidget*, 5> levelTexts = {textPegHoldLevel, textPegAttackLevel, textPegDecay1Level,
                                                textPegDecay2Level, textPegReleaseLevel};
    // The four arrays must keep the same order, since the index is the envelope handle. Handle 2,
    // for example, lights for the Decay1 time dial, its text, the Decay1 level dial and its text.
    for (int handle = 0; handle < 5; ++handle) {
        const auto i = std::size_t(handle);
        registerDialTarget(times[i], handle);
        registerTarget(timeTexts[i], handle);
        registerDialTarget(levels[i], handle);
        registerTarget(levelTexts[i], handle);
    }

    // The order is that of the buttons A, B and thru. elementSwChanged picks pictures by the same
    // index, so the two places must agree.
    const char* const colours[3] = {"gre", "blu", "ore"};
    for (std::size_t i = 0; i < 3; ++i)
        outArrowOff[i] = NS_Utilities_tollan::sharedPicture(
            QStringLiteral(":/img/editor/nbqe_efc_arw_%1_off.png").arg(QLatin1String(colours[i])));
    for (std::size_t i = 0; i < 3; ++i)
        outArrowOn[i] = NS_Utilities_tollan::sharedPicture(
            QStringLiteral(":/img/editor/nbqe_efc_arw_%1_on.png").arg(QLatin1String(colours[i])));
    // The off pictures match elementSwitchOn, which starts false. elementSwChanged ignores a first
    // report of "off", so they have to be set here.
    btnElementOutA->setCombinedImage(outArrowOff[0]);
    btnElementOutB->setCombinedImage(outArrowOff[1]);
    btnElementOutThru->setCombinedImage(outArrowOff[2]);
}

ElementOscillatorPitch::~ElementOscillatorPitch() {
    // updateWave gave the window a text under this label's pointer. It is taken back here so that
    // the window does not keep an entry for a label that is gone.
    if (MainEditorIEditorExtensions_tollan* window = owner()) window->removeParamInfoText(labelWaveLibrary);
}

void ElementOscillatorPitch::registerTarget(QWidget* widget, int handle) {
    m_group.addTarget(widget, handle);
}

void ElementOscillatorPitch::registerDialTarget(CPopupDial* dial, int handle) {
    // SLOT turns the signatures into strings that Qt looks up at run time. Renaming a slot or
    // respelling its parameter type still compiles, but the connection is then not made.
    m_group.addPopupTarget(dial, handle, SLOT(targetPopupOpened(CPopupDial*)), SLOT(targetPopupClosed(CPopupDial*)));
}

void ElementOscillatorPitch::updateSpotlight() {
    m_group.updateSpotlight();
}

bool ElementOscillatorPitch::eventFilter(QObject* watched, QEvent* event) {
    m_group.watch(watched, event);
    return CElementEditor_tollan::eventFilter(watched, event);
}

void ElementOscillatorPitch::setMemAPI(IMemAPI* memory) {
    // The old notifiers go first, also when the new memory is null, so none of them goes on
    // reporting from the memory the page is leaving.
    releaseNotifiers(waveSelectNotifier, waveNumberNotifier, partOutputNotifier, elementOutNotifier,
                     elementSwitchNotifier, insertionSwitchNotifier);
    if (!memory) {
        CElementEditor_tollan::setMemAPI(memory);
        return;
    }
    // All six notifiers watch this one channel, the part the page has at the time of the call.
    const int channel = part();
    waveSelectNotifier = CSimpleNotifier_tollan::Create(
        *memory, this, QStringLiteral("FCkVoiceElementParam8/kWaveSelect"), channel, SLOT(updateWave()));
    waveNumberNotifier = CSimpleNotifier_tollan::Create(
        *memory, this, QStringLiteral("FCkVoiceElementParam16/kWaveNumber"), channel, SLOT(updateWave()));
    CElementEditor_tollan::setMemAPI(memory);
    partOutputNotifier = CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("FEkMultiPartParam8/kOutputSelect"),
                                                        channel, SLOT(partOutputSelectChanged(int)));
    elementOutNotifier =
        CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("FCkVoiceElementParam8/kInsertionEffectSwitch"),
                                       channel, SLOT(elementOutChanged(int)));
    elementSwitchNotifier = CSimpleNotifier_tollan::Create(
        *memory, this, QStringLiteral("FCkVoiceElementParam8/kElementAssign"), channel, SLOT(elementSwChanged(int)));
    // This slot takes no value: widgetShowHide asks the notifier itself, so there is no cached
    // copy as there is for the two outputs.
    insertionSwitchNotifier = CSimpleNotifier_tollan::Create(
        *memory, this, QStringLiteral("FEkMultiPartParam8/kInsertionSwitch"), channel, SLOT(widgetShowHide()));
}

void ElementOscillatorPitch::refresh() {
    updateWave();
}

QStringList ElementOscillatorPitch::pasteExcludeList() {
    // A paste must not move a drum key's own output.
    return {QStringLiteral("FCkVoiceElementParam8/kOutputSelect")};
}

// The base class goes first because both calls below work from part() and element(). The wave text
// is rebuilt even if the new element has the same wave, since its title line names part and
// element.
void ElementOscillatorPitch::setPartElement(int part, int element) {
    CElementEditor_tollan::setPartElement(part, element);
    widgetShowHide();
    updateWave();
}

void ElementOscillatorPitch::updateVoiceType() {
    CElementEditor_tollan::updateVoiceType();
    widgetShowHide();
    updateWave();
}

// The mode decides whether the title line carries the part and whether the part's output and
// insertion switch count in the routing.
void ElementOscillatorPitch::updateMode() {
    CEditor::updateMode();
    widgetShowHide();
    updateWave();
}

void ElementOscillatorPitch::widgetShowHide() {
    // Before the memory comes there is nothing to read the routing from.
    if (!memAPI()) return;
    CEditorUpdateLock lock(this);
    CElementEditor_tollan::widgetShowHide();
    const bool drum = voiceTypeFlag();
    const bool voice = voiceMode();
    const bool thru = elementOut == 0;
    // In voice mode the part's own output is left out: a normal voice counts as main and a drum
    // voice as drum. Otherwise the part's output decides, with 0 for main and 25 for drum.
    const bool partMain = voice ? !drum : partOutputSelect == 0;
    const bool partDrum = voice ? drum : partOutputSelect == 25;
    const bool keyMain = outputSelect->value() == 0;
    const bool tempoSync = tempoSyncButton->isChecked();
    // In voice mode insertion counts as on. It also does while the notifier does not exist yet, as
    // this method can run before setMemAPI has made it.
    const bool insertionOn = voice || !insertionSwitchNotifier || insertionSwitchNotifier->getValue() != 0;
    const bool bypass = thru || !insertionOn;

    // Take a drum voice outside voice mode with the insertion switch at 0. Part output 25 and key
    // output 0 show both the sends and the output selector; a key output other than 0 leaves only
    // the selector. Part output 0 shows the sends without the selector.
    const bool sends = drum && bypass && (partMain || (partDrum && keyMain));
    const bool keyOutput = drum && bypass && partDrum;
    // The captions are in the picture: one for each set of controls the state shows.
    const unsigned switches = (sends ? CaptionSwitch::sends : 0u) | (keyOutput ? CaptionSwitch::out : 0u) |
                              (tempoSync ? CaptionSwitch::tempo : 0u);
    setBackgroundPicture(captionPicture(drum ? CaptionState::drum : CaptionState::normal, switches));

    // These belong to a normal voice only. The casts are needed because a braced list in a
    // range-for must hold a single type.
    for (QWidget* widget :
         {static_cast<QWidget*>(saModePopup), static_cast<QWidget*>(elmGroup), static_cast<QWidget*>(tempoSyncButton),
          static_cast<QWidget*>(velocityLimit), static_cast<QWidget*>(textLowVelocityLimit),
          static_cast<QWidget*>(textHighVelocityLimit), static_cast<QWidget*>(noteLimit),
          static_cast<QWidget*>(textLowNoteLimit), static_cast<QWidget*>(textHighNoteLimit),
          static_cast<QWidget*>(textVeloCrossFade), static_cast<QWidget*>(velocityCrossFade),
          static_cast<QWidget*>(fineScalingSensitivity), static_cast<QWidget*>(randomPitchDepth),
          static_cast<QWidget*>(textFineScalingTune), static_cast<QWidget*>(textRandomTune),
          static_cast<QWidget*>(pitchFollowGraph), static_cast<QWidget*>(pitchCenterKey),
          static_cast<QWidget*>(pitchKeyFollowSens), static_cast<QWidget*>(textCenterKey),
          static_cast<QWidget*>(textKeyFollow), static_cast<QWidget*>(PEGFrame)})
        widget->setVisible(!drum);
    for (QWidget* widget : {static_cast<QWidget*>(assignMode), static_cast<QWidget*>(receiveNoteOffButton),
                            static_cast<QWidget*>(alternateGroup), static_cast<QWidget*>(textAlternateGroup),
                            static_cast<QWidget*>(elementOutBtnGroup)})
        widget->setVisible(drum);
    for (QWidget* widget : {static_cast<QWidget*>(dialChorusSend), static_cast<QWidget*>(textChorusSend),
                            static_cast<QWidget*>(dialReverbSend), static_cast<QWidget*>(textReverbSend)})
        widget->setVisible(sends);
    outputSelect->setVisible(keyOutput);
    // Key-on delay and tempo share one role: a normal voice shows one or the other by tempo sync,
    // a drum voice neither.
    keyOnDelay->setVisible(!drum && !tempoSync);
    textKeyonDelay->setVisible(!drum && !tempoSync);
    tempoPopup->setVisible(!drum && tempoSync);
    pixmapTempo->setVisible(!drum && tempoSync);
}

void ElementOscillatorPitch::updateWave() {
    // The slots and the page updates may come before the memory or the wave notifiers are there.
    // The labels then keep their text.
    if (!memAPI() || !waveSelectNotifier || !waveNumberNotifier) return;
    const unsigned bank = unsigned(waveSelectNotifier->getValue());
    const unsigned number = unsigned(waveNumberNotifier->getValue());
    // If the memory is of another kind the cast gives null. Bank and name then stay empty and the
    // category reads "--", but the number is still shown.
    const auto* memory = dynamic_cast<const VornIMemAPI_tollan*>(memAPI());
    QString bankName;
    QString fullName;
    if (memory) {
        // A failed call may have left something in the string, so it is emptied rather than shown.
        if (FAILED(memory->MAPI_getWaveBankName(bank, &bankName))) bankName.clear();
        if (FAILED(memory->MAPI_getWaveName(bank, number, &fullName))) fullName.clear();
    }
    const ElementWaveNameParts parts = elementSplitWaveName(fullName);
    const QString category = elementWaveCategoryText(parts, memory);
    const QString numberText = QString::number(number);

    labelWaveBank->setText(bankName);
    labelCategory->setText(category);
    labelWaveNumber->setText(numberText);
    labelWaveName->setText(parts.name);

    // Four lines, each ended by a line feed: title, category, bank with number, and name. The last
    // three are indented by two spaces, as in "  Bank : 12".
    m_waveInfoText = elementTitleLine(voiceMode(), voiceTypeFlag(), part(), element()) + QLatin1Char('\n');
    m_waveInfoText += QStringLiteral("  ") + category + QLatin1Char('\n');
    m_waveInfoText += QStringLiteral("  ") + bankName + QStringLiteral(" : ") + numberText + QLatin1Char('\n');
    m_waveInfoText += QStringLiteral("  ") + parts.name + QLatin1Char('\n');
    if (MainEditorIEditorExtensions_tollan* window = owner()) window->setParamInfoText(labelWaveLibrary, m_waveInfoText);
    labelWaveLibrary->update();
}

void ElementOscillatorPitch::showWaveLibrary() {
    if (MainEditorIEditorExtensions_tollan* window = owner()) window->waveLibrary(element());
}

void ElementOscillatorPitch::partOutputSelectChanged(int output) {
    // The stored value starts at 0, so a first report of 0 changes nothing. A new value must be
    // stored before widgetShowHide, which reads the member.
    if (output == partOutputSelect) return;
    partOutputSelect = output;
    widgetShowHide();
}

// Zero means thru, which widgetShowHide counts as bypassing the insertion effect; the other values
// are not told apart there.
void ElementOscillatorPitch::elementOutChanged(int value) {
    if (value == elementOut) return;
    elementOut = value;
    widgetShowHide();
}

void ElementOscillatorPitch::elementSwChanged(int value) {
    if (!memAPI()) return;
    const bool on = value != 0;
    // Only a change between zero and non-zero swaps the pictures: going from 1 to 2 leaves them as
    // they are.
    if (on == elementSwitchOn) return;
    elementSwitchOn = on;
    const std::array<QPixmap, 3>& pictures = on ? outArrowOn : outArrowOff;
    btnElementOutA->setCombinedImage(pictures[0]);
    btnElementOutB->setCombinedImage(pictures[1]);
    btnElementOutThru->setCombinedImage(pictures[2]);
}

void ElementOscillatorPitch::targetPopupOpened(CPopupDial* pDial) {
    m_group.popupOpened(pDial);
}

void ElementOscillatorPitch::targetPopupClosed(CPopupDial* pDial) {
    m_group.popupClosed(pDial);
}
