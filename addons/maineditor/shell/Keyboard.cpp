/*
 * Drives the on-screen keyboard panel: turns key clicks into MIDI notes and keeps the panel's
 * controls, lamps, labels and pictures in step with the attached memory API. setMemAPI drops the
 * old notifiers and creates new ones, whose slots are the update methods further down; setPart
 * then points the controls at one part. Voice mode, drum mode, tempo source and online state are
 * held as flags, and applyVisibility derives what shows from the first three, so a flag has to be
 * set before it is called. A voice change under way switches painting off, and the report that
 * ends it switches painting on again.
 */
#include "addons/maineditor/shell/Keyboard.h"

#include "IMemAPI.h"
#include "IPrefsQuery.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/shell/SharedPageConstants.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/NotifierRelease.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/modelservice/ModelServiceIMemAPI.h"
#include "framework/utilities/Utilities.h"

#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QVariant>

#include <algorithm>
#include <array>

namespace NS_MainEditor_tollan {
const QString kDrumKeyInfoText = QStringLiteral("Drum Key Select -> Click ") + QLatin1Char('\n') +
                                 QStringLiteral("Drum Key On/Off -> Shift+Click");
const QString kQuickSetupInfoTitle = QStringLiteral("Quick Setup\n");
const QString kHardwareUtilityInfoText = QStringLiteral("Refer to \"Hardware Utility\" menu.");
const QString kVnetMonitorInfoTitle = QStringLiteral("vNET Monitor\n");
const QString kMidiMonitorInfoTitle = QStringLiteral("Midi Monitor\n");
const QString kInfoIndent = QStringLiteral("  ");
const QString kInfoSeparator = QStringLiteral(" : ");
} // namespace NS_MainEditor_tollan

namespace {

constexpr QColor kKeyboardPanelQuickNameDark(51, 51, 51);
constexpr QColor kKeyboardPanelQuickNameLight(255, 255, 255);
constexpr char16_t kKeyboardPanelTrimMark = 0xFB02;
// The two compare covers meet without overlapping: the selector starts at 260 and is 52 wide, so
// it ends where the knobs begin, at 312. The same rectangles go to the cover labels and to
// blockInput, which keeps the painted area and the blocked area equal.
constexpr QRect kKeyboardPanelCoverKnobs(312, 0, 754, 47);
constexpr QRect kKeyboardPanelCoverSelector(260, 0, 52, 109);
// Sizes the notifier loops, the slot tables and the remembered lamp and source states. The label
// and lamp arrays further down are written out by hand, so raising this number alone would let the
// range checks pass an index those arrays do not have.
constexpr int kKeyboardPanelCtrlSets = 6;
// Length of the flag array handed to MAPI_voiceInitDrum; valid elements run from 0 to 72.
constexpr int kKeyboardPanelDrumKeys = 73;

// Indexed by the source value a controller set reports: 0 reads "PB" and 11 reads "AF2". The order
// is therefore part of the meaning, and a value outside the table leaves the label blank.
const std::array<const char*, 12> kKeyboardPanelSourceNames = {"PB", "MW",  "AT",  "FC",  "FS",  "RB",
                                                               "BC", "AS1", "AS2", "FC2", "AF1", "AF2"};

} // namespace

Keyboard::Keyboard(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : CBgFrame_tollan(parent), m_owner(owner) {
    // Has to come first, because the widgets used in the rest of the constructor are created here.
    setupUi(this);
    setBackgroundPixmap(NS_Utilities_tollan::sharedPicture(captionPicture(CaptionState::keyboard)));

    m_compareCover1 = new QLabel(this);
    m_compareCover1->hide();
    m_compareCover2 = new QLabel(this);
    m_compareCover2->hide();
    // Set before the toggled signal is connected below, so this does not run
    // changeMidiMoniterSwitch; setMemAPI calls that method itself once a memory is attached.
    midiMonitorSw->setChecked(true);

    // Created without a parent, so the destructor has to delete it.
    m_editorFilter = new CMixerOtherEventFilter(m_owner);
    MainEditorIEditorExtensions_tollan::installEventFilterTree(this, m_editorFilter);
    // The drum-key menu's filter is installed on the keyboard in drum mode only.
    m_drumKeyFilter = new CKeyboardEventFilter(m_owner, this);

    m_lampPixmap = NS_Utilities_tollan::sharedPicture(QStringLiteral(":/img/lower/nbqe_led_key.png"));
    m_ctrlSetLampOn.assign(kKeyboardPanelCtrlSets, false);
    m_ctrlSetSource.assign(kKeyboardPanelCtrlSets, 0);

    connect(keyboardInstrument, &CKeyboard_tollan::keyOn, this, &Keyboard::keyboardOn);
    connect(keyboardInstrument, &CKeyboard_tollan::keyOff, this, &Keyboard::keyboardOff);
    connect(btnQuickSetup1, &QAbstractButton::clicked, this, &Keyboard::quickSetup1);
    connect(btnQuickSetup2, &QAbstractButton::clicked, this, &Keyboard::quickSetup2);
    connect(btnQuickSetup3, &QAbstractButton::clicked, this, &Keyboard::quickSetup3);
    connect(btnAudioSetup1, &QAbstractButton::clicked, this, &Keyboard::audioSetup1);
    connect(btnAudioSetup2, &QAbstractButton::clicked, this, &Keyboard::audioSetup2);
    connect(btnAudioSetup3, &QAbstractButton::clicked, this, &Keyboard::audioSetup3);

    giveInfoText(btnAudioSetup1, NS_MainEditor_tollan::kVnetMonitorInfoTitle +
                                     NS_MainEditor_tollan::kInfoIndent + QStringLiteral("Stand Alone"));
    giveInfoText(btnAudioSetup2, NS_MainEditor_tollan::kVnetMonitorInfoTitle +
                                     NS_MainEditor_tollan::kInfoIndent + QStringLiteral("With PC"));
    giveInfoText(btnAudioSetup3,
                 NS_MainEditor_tollan::kVnetMonitorInfoTitle + NS_MainEditor_tollan::kInfoIndent +
                     QStringLiteral("With PC (Direct Monitor)") + QLatin1Char('\n') +
                     NS_MainEditor_tollan::kInfoIndent + QStringLiteral("*Turn DAW Rec Monitor Off"));

    connect(midiMonitorSw, &QAbstractButton::toggled, this, &Keyboard::changeMidiMoniterSwitch);
    openPhraseLibrary->hide();
    if (m_owner)
        connect(labelPhraseLibrary, &CLabelDisplay_tollan::clicked, m_owner,
                &MainEditorIEditorExtensions_tollan::phraseLibrary);
}

Keyboard::~Keyboard() {
    // A key still held when the panel goes away would sound on, so its note-off is sent first,
    // while m_memAPI and the child widgets are still there. Qt deletes the child widgets only
    // after this body has run, which also makes the removeEventFilter call valid.
    if (m_noteSounding) keyboardOff(m_soundingNote, 0);
    if (m_drumKeyFilterInstalled) keyboardInstrument->removeEventFilter(m_drumKeyFilter);
    delete m_drumKeyFilter;
    m_drumKeyFilter = nullptr;
    delete m_editorFilter;
    m_editorFilter = nullptr;
    m_ctrlSetSourceNotifiers.clear();
    m_ctrlSetDestinationNotifiers.clear();
    m_ctrlSetLampOn.clear();
    m_ctrlSetSource.clear();
}

// Null when no memory is attached and also when the attached one is of another class. Callers test
// the result, so on such a memory the quick setup, audio setup and drum initialise commands simply
// do nothing.
VornIMemAPI_tollan* Keyboard::vorn() const {
    return dynamic_cast<VornIMemAPI_tollan*>(m_memAPI);
}

// Gives 0 without a memory, which a caller cannot tell from a stored 0.
int Keyboard::readParam(short block, short parameter, short part) const {
    return m_memAPI ? m_memAPI->MAPI_getIndParam(block, parameter, part, false, nullptr) : 0;
}

QString Keyboard::infoText(TMemProxy_tollan* proxy) const {
    return m_infoTexts.value(proxy);
}

// The text is kept twice, in m_infoTexts for infoText and in the main window. Changes should go
// through this method and takeInfoText so that the two stay equal; without an owner only the local
// copy is kept.
void Keyboard::giveInfoText(TMemProxy_tollan* proxy, const QString& text) {
    m_infoTexts.insert(proxy, text);
    if (m_owner) m_owner->setParamInfoText(proxy, text);
}

void Keyboard::takeInfoText(TMemProxy_tollan* proxy) {
    m_infoTexts.remove(proxy);
    if (m_owner) m_owner->removeParamInfoText(proxy);
}

// Attaches a memory, or detaches with null: the old notifiers are released in both cases, and the
// null test comes after that. The order below matters, because setPart reads the output-select and
// voice-change notifiers and re-addresses the controller-set notifiers, so these must exist before
// it is called.
void Keyboard::setMemAPI(IMemAPI* memory) {
    m_memAPI = memory;
    // Makes setPart bind the controls again even when the part number has not changed. With the
    // old value kept, setPart would take the panel as already bound and leave it without the new
    // memory's addresses.
    m_boundPart = -1;
    releaseNotifiers(m_knobFunctionNotifier, m_ctrlSetSourceNotifiers, m_ctrlSetDestinationNotifiers,
                     m_outputSelectNotifier, m_voiceChangeNotifier, m_tempoSourceNotifier, m_midiSyncNotifier,
                     m_memoryNotifiers);
    if (!memory) return;
    IMemAPI& api = *memory;
    m_knobFunctionNotifier =
        CSimpleNotifier_tollan::Create(api, this, QStringLiteral("00kMultiCommonParam8/kKnobFunctionSelect"),
                                       m_part, SLOT(selectFunction(int)));

    // Both slot tables run from set 6 down to set 1, matching set = 6 - i in the loops: i = 0
    // creates the notifier for set 6 and needs ctrlSet6SourceChanged. Turning round only the table
    // or only the loop would send each report to the wrong label or lamp.
    static const char* const sourceSlots[kKeyboardPanelCtrlSets] = {
        SLOT(ctrlSet6SourceChanged(int)), SLOT(ctrlSet5SourceChanged(int)), SLOT(ctrlSet4SourceChanged(int)),
        SLOT(ctrlSet3SourceChanged(int)), SLOT(ctrlSet2SourceChanged(int)), SLOT(ctrlSet1SourceChanged(int))};
    static const char* const destinationSlots[kKeyboardPanelCtrlSets] = {
        SLOT(ctrlSet6DestinationChanged(int)), SLOT(ctrlSet5DestinationChanged(int)),
        SLOT(ctrlSet4DestinationChanged(int)), SLOT(ctrlSet3DestinationChanged(int)),
        SLOT(ctrlSet2DestinationChanged(int)), SLOT(ctrlSet1DestinationChanged(int))};
    for (int i = 0; i < kKeyboardPanelCtrlSets; ++i) {
        const int set = kKeyboardPanelCtrlSets - i;
        m_ctrlSetSourceNotifiers << CSimpleNotifier_tollan::Create(
            api, this, QStringLiteral("FEkVoiceCommonParam8/kControllerSet%1Source").arg(set), m_part,
            sourceSlots[i]);
    }
    for (int i = 0; i < kKeyboardPanelCtrlSets; ++i) {
        const int set = kKeyboardPanelCtrlSets - i;
        m_ctrlSetDestinationNotifiers << CSimpleNotifier_tollan::Create(
            api, this, QStringLiteral("FEkVoiceCommonParam8/kControllerSet%1Destination").arg(set), m_part,
            destinationSlots[i]);
    }
    m_memoryNotifiers << CSimpleNotifier_tollan::Create(api, this, QStringLiteral("00kEditorState/kSelectQuickSetup"), 0,
                                                        SLOT(updateSelectQuickSetup(int)));
    m_memoryNotifiers << CSimpleNotifier_tollan::Create(api, this, QStringLiteral("00kEditorState/kSelectAudioSetup"), 0,
                                                        SLOT(updateSelectAudioSetup(int)));
    m_memoryNotifiers << CSimpleNotifier_tollan::Create(api, this, QStringLiteral("00kEditorState/kOnline"), 0,
                                                        SLOT(onlineChanged(int)));
    m_outputSelectNotifier = CSimpleNotifier_tollan::Create(
        api, this, QStringLiteral("FEkMultiPartParam8/kOutputSelect"), m_part, SLOT(updateOutputSelect(int)));
    m_voiceChangeNotifier = CSimpleNotifier_tollan::Create(
        api, this, QStringLiteral("FEkEditorState/kVoiceChange"), m_part, SLOT(updateVoiceChange()));
    if (m_voiceChangeNotifier) m_voiceChangeNotifier->setAlwaysUpdate(true);

    updateVoiceChange(false);

    if (VornIMemAPI_tollan* core = vorn()) {
        core->MAPI_assignServer(keyboardInstrument, -1, -1, -1);
        core->MAPI_assignServer(midiMonitorSw, -1, -1, -1);
    }

    // Binds the controls to the new memory and fills in what depends on the part: output select,
    // part number, drum mode and visibility.
    setPart(m_part);
    changeMidiMoniterSwitch(midiMonitorSw->isChecked());

    static const char* const quickSetupNames[] = {
        "FDkSystemQuickSetup/kName", "FDkSystemQuickSetupParam8/kLocalSwitch",
        "FDkSystemQuickSetupParam8/kMidiSync", "FDkSystemQuickSetupParam8/kMidiClockOut",
        "FDkSystemQuickSetupParam8/kArpMidiOutSwitch"};
    bool first = true;
    for (const char* name : quickSetupNames) {
        CSimpleNotifier_tollan* notifier = CSimpleNotifier_tollan::Create(
            api, this, QString::fromLatin1(name), -1, SLOT(updateQuickSetupSetting()));
        m_memoryNotifiers << notifier;
        if (notifier && first) notifier->setAlwaysUpdate(true);
        first = false;
        if (notifier && vorn()) vorn()->MAPI_assignServerBlock(notifier, 0);
    }

    m_memoryNotifiers << CSimpleNotifier_tollan::Create(
        api, this, QStringLiteral("FEkVoiceAuditionParam16/kPhraseNumber"), m_part, SLOT(updateAuditionPhrase(int)));
    m_tempoSourceNotifier = CSimpleNotifier_tollan::Create(
        api, this, QStringLiteral("00kEditorState/kTempoInternalExternal"), 0, SLOT(updateTempo()));
    m_midiSyncNotifier = CSimpleNotifier_tollan::Create(
        api, this, QStringLiteral("00kSystemSeqParam8/kMidiSync"), 0, SLOT(updateTempo()));
    // Called only now because updateTempo returns at once while either the tempo-source or the
    // MIDI-sync notifier is missing.
    updateTempo();
}

// ---- Notes ------------------------------------------------------------------

int Keyboard::noteVelocity(int velocity) const {
    // A non-zero preference 530 replaces the played velocity by preference 531: with 530 at 1 and
    // 531 at 100, a click of velocity 64 goes out as 100. It applies to note-offs too. m_memAPI is
    // not tested here; keyboardOn and keyboardOff return before this call when it is null.
    if (IPrefsQuery* prefs = m_memAPI->MAPI_prefs()) {
        if (prefs->value(530).toInt() != 0) velocity = prefs->value(531).toInt();
    }
    return velocity;
}

// Joins the status and the channel in the first byte, so 0x90 on channel 3 gives 0x93. A key or
// velocity out of range is clamped, not wrapped: 130 goes out as 127.
void Keyboard::writeNote(unsigned status, int channel, int key, int velocity) {
    // Data bytes stay below 0x80 so that none can read as a status byte.
    const unsigned char message[3] = {static_cast<unsigned char>(status | unsigned(channel & 0x0F)),
                                      static_cast<unsigned char>(std::clamp(key, 0, 127)),
                                      static_cast<unsigned char>(std::clamp(velocity, 0, 127))};
    m_memAPI->MAPI_writeMIDI(message, 3);
}

// Only one clicked note sounds at a time, so a note still held is ended before the new one starts.
// In voice mode the channel is read from one fixed place; otherwise the current part is read first
// and then that part's channel.
void Keyboard::keyboardOn(int key, int velocity) {
    if (!m_memAPI) return;
    if (m_noteSounding) keyboardOff(m_soundingNote, velocity);
    velocity = noteVelocity(velocity);
    const int current = readParam(216, 8, 0);
    int channel = m_voiceMode ? readParam(1, 5, 0) : readParam(47, 2, static_cast<short>(current));
    // Without this, the mask in writeNote would turn a value such as 17 into channel 1; here any
    // value outside 0 to 15 falls back to channel 0.
    if (channel < 0 || channel > 15) channel = 0;
    writeNote(0x90, channel, key, velocity);
    m_noteSounding = true;
    // Remembered for the note-off. The part, its channel or the voice mode may change while the
    // key is down, and a note-off on another channel would leave the note hanging.
    m_noteChannel = channel;
    m_soundingNote = key;
}

void Keyboard::keyboardOff(int key, int velocity) {
    if (!m_memAPI) return;
    // Releasing a key other than the sounding one ends the sounding one first: with 60 sounding,
    // keyboardOff(64) sends the off for 60 and then for 64. The inner call passes the sounding key
    // itself, so it cannot recurse again.
    if (m_noteSounding && key != m_soundingNote) keyboardOff(m_soundingNote, 0);
    velocity = noteVelocity(velocity);
    writeNote(0x80, m_noteChannel, key, velocity);
    m_noteSounding = false;
}

void Keyboard::receiveNoteOn(int channel, int note, int velocity) {
    keyboardInstrument->receiveNoteOn(channel, note, velocity);
}

void Keyboard::receiveNoteOff(int channel, int note, int velocity) {
    keyboardInstrument->receiveNoteOff(channel, note, velocity);
}

void Keyboard::allNoteOff() {
    keyboardInstrument->allNoteOff();
}

// ---- Part, voice type and visibility -------------------------------------------

void Keyboard::setPart(int part) {
    // While this is set, updateVoiceChange returns at once, so a report that arrives during the
    // binding cannot act on a half-bound panel. It is cleared before the explicit call below,
    // which would otherwise do nothing.
    m_inSetPart = true;
    m_part = part;
    setUpdatesEnabled(false);
    // Binding the part it is bound to again finds the same addresses: the
    // window asks for its part several times while it attaches, and every
    // binding walks all the panel's controls.
    VornIMemAPI_tollan* core = vorn();
    if (core && part != m_boundPart) {
        core->MAPI_assignServerPart(this, part);
        for (CSimpleNotifier_tollan* notifier : std::as_const(m_ctrlSetSourceNotifiers))
            core->MAPI_assignServerPart(notifier, part);
        for (CSimpleNotifier_tollan* notifier : std::as_const(m_ctrlSetDestinationNotifiers))
            core->MAPI_assignServerPart(notifier, part);
        keyboardInstrument->setPart(part);
        m_boundPart = part;
    } else if (!core) {
        // Without the core there are no addresses to bind, so only the keyboard widget learns the
        // part and m_boundPart stays as it was.
        keyboardInstrument->setPart(part);
    }
    showAudition();
    if (m_outputSelectNotifier) updateOutputSelect(m_outputSelectNotifier->getValue());
    // Parts count from 0 in the code and from 1 on the panel: part 15 shows as 16.
    labelPart->setText(QString::asprintf("%d", part + 1));
    m_inSetPart = false;
    // Forced, so that the info text, the drum-key filter and the visibility are set again even
    // when the new part has the same drum mode as the old one.
    updateVoiceChange(true);
    applyVisibility();
    // Without a voice change under way nothing else switches updates on again.
    if (!m_voiceChangeNotifier || m_voiceChangeNotifier->getValue() == 0) setUpdatesEnabled(true);
}

void Keyboard::updateVoiceChange(bool force) {
    if (!m_voiceChangeNotifier || m_inSetPart) return;
    // A non-zero value means the change is still under way. Painting stops here, and the drum mode
    // is not read until a report of 0 comes; each path after this one switches painting on again.
    if (m_voiceChangeNotifier->getValue() != 0) {
        setUpdatesEnabled(false);
        return;
    }
    bool drum = m_drumMode;
    if (m_memAPI) drum = readParam(58, 2, static_cast<short>(m_part)) != 0;
    // The mode is unchanged and nobody forced a refresh, so the filter, info text and visibility
    // already fit and a repaint is enough.
    if (!force && drum == m_drumMode) {
        setUpdatesEnabled(true);
        update();
        return;
    }
    m_drumMode = drum;
    if (m_drumMode) {
        giveInfoText(keyboardInstrument, NS_MainEditor_tollan::kDrumKeyInfoText);
        // Qt asks the filter installed last first, so the drum-key menu sees a click ahead of
        // filters put on the keyboard earlier. Installing it again would move it to the front once
        // more, which the flag prevents.
        if (!m_drumKeyFilterInstalled) keyboardInstrument->installEventFilter(m_drumKeyFilter);
        m_drumKeyFilterInstalled = true;
    } else {
        takeInfoText(keyboardInstrument);
        keyboardInstrument->removeEventFilter(m_drumKeyFilter);
        m_drumKeyFilterInstalled = false;
    }
    applyVisibility();
    setUpdatesEnabled(true);
    update();
}

// Works from m_voiceMode, m_drumMode and m_tempoExternal alone and reads no memory, so it can be
// repeated at any time. The audition button and the chorus and reverb controls are not handled
// here; showAudition and updateOutputSelect look after them.
void Keyboard::applyVisibility() {
    frmLayer4Parts->setVisible(!m_voiceMode);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{dialDepth, textDepth, dialPortamento, textPortamento, dialSustain,
                                         textSustain, dialRelease, textRelease, btnPortamento})
        widget->setVisible(!m_drumMode);
    keyboardInstrument->setDrumMode(m_drumMode);
    dialTempo->setVisible(!m_tempoExternal);
    textTempo->setVisible(!m_tempoExternal);
    labelTempoExternal->setVisible(m_tempoExternal);
}

void Keyboard::voiceMode(bool on) {
    m_voiceMode = on;
    applyVisibility();
}

// The tempo dial gives way to the external label only while online, with sync at 1, or with sync
// at 2 and the tempo source at 1. Sync 2 with source 0 keeps the dial, and so does any setting
// while offline.
void Keyboard::updateTempo() {
    if (!m_tempoSourceNotifier || !m_midiSyncNotifier) return;
    m_tempoExternal = false;
    if (m_online) {
        const int sync = m_midiSyncNotifier->getValue();
        m_tempoExternal = sync == 1 || (sync == 2 && m_tempoSourceNotifier->getValue() == 1);
    }
    applyVisibility();
}

void Keyboard::onlineChanged(int state) {
    // Only state 2 counts as online. In any other state 0 is passed on, which matches none of the
    // buttons, so all three of each row show as not selected.
    if (state == 2) {
        updateSelectQuickSetup(readParam(216, 12, 0));
        updateSelectAudioSetup(readParam(216, 13, 0));
    } else {
        updateSelectQuickSetup(0);
        updateSelectAudioSetup(0);
    }
    // Has to be set before the three calls below, since each of them reads m_online.
    m_online = state == 2;
    updateQuickSetupSetting();
    showAudition();
    updateTempo();
}

void Keyboard::showAudition() {
    // The switch's caption is in the pictures: those with it while it shows.
    btnAudition->setVisible(m_online);
    const unsigned online = m_online ? CaptionSwitch::online : 0u;
    setBackgroundPixmap(NS_Utilities_tollan::sharedPicture(captionPicture(CaptionState::keyboard, online)));
    frmLayer4Parts->setBackgroundPixmap(NS_Utilities_tollan::sharedPicture(captionPicture(CaptionState::layer, online)));
}

void Keyboard::updateOutputSelect(int value) {
    const bool shown = value == 0 || value == 25;
    dialChorus->setVisible(shown);
    textChorus->setVisible(shown);
    dialReverb->setVisible(shown);
    textReverb->setVisible(shown);
}

// Shows one of the four knob pages, 0 to 3: function 2 shows eqBackground and hides the rest. A
// value out of range leaves the current page showing.
void Keyboard::selectFunction(int function) {
    QFrame* const pages[] = {tone1Background, tone2Background, eqBackground, asgnBackground};
    if (function < 0 || function > 3) return;
    for (int i = 0; i < 4; ++i)
        pages[i]->setVisible(i == function);
}

// ---- Quick and audio setups ---------------------------------------------------

void Keyboard::quickSetup(int setupType) {
    if (VornIMemAPI_tollan* core = vorn()) core->MAPI_sendQuickSetup(setupType);
}

void Keyboard::audioSetup(int setupType) {
    if (VornIMemAPI_tollan* core = vorn()) core->MAPI_sendAudioSetup(setupType);
}

// The selection counts from 1, so 2 lights btnQuickSetup2 and 0 lights none.
void Keyboard::updateSelectQuickSetup(int selected) {
    COnOffButton_tollan* const buttons[] = {btnQuickSetup1, btnQuickSetup2, btnQuickSetup3};
    for (int i = 0; i < 3; ++i)
        buttons[i]->setCurrentImage(selected == i + 1 ? 1 : 0);
}

void Keyboard::updateSelectAudioSetup(int selected) {
    COnOffButton_tollan* const buttons[] = {btnAudioSetup1, btnAudioSetup2, btnAudioSetup3};
    for (int i = 0; i < 3; ++i)
        buttons[i]->setCurrentImage(selected == i + 1 ? 1 : 0);
}

QPixmap Keyboard::quickSetupImage(int number, const QString& name) const {
    const QPixmap numbered = NS_Utilities_tollan::sharedPicture(
        QStringLiteral(":/img/lower/nbqe_nsw_quickset_%1.png").arg(number));
    if (name.isEmpty()) return numbered;
    // The picture holds two columns and two rows of button states, and the name is drawn once in
    // each. For a picture 100 wide the text is 43 wide and starts at 7 and at 57. These sizes come
    // from the numbered picture but the offsets below from the plain one, so both pictures need
    // the same dimensions.
    const int cutWidth = numbered.width() / 2 - 7;
    const int cutHeight = numbered.height() / 2 - 1;
    QPixmap plain =
        NS_Utilities_tollan::sharedPicture(QStringLiteral(":/img/lower/nbqe_nsw_quickset_plain.png"));
    if (plain.isNull()) return numbered;
    // QPainter cannot draw on palette images, hence the conversion. Drawing goes to this image, so
    // the shared plain picture stays without a name.
    QImage canvas = plain.toImage().convertToFormat(QImage::Format_ARGB32);
    // Text antialiasing stays off on the painter; the outline font that stands
    // in for the panel's bitmap font keeps its own smoothing, without which its
    // 8-pixel letters lose strokes.
    const QFont textFont = font();
    const QString cut = NS_Utilities_tollan::trimText(&canvas, textFont, name, cutWidth,
                                                      QString(QChar(kKeyboardPanelTrimMark)), Qt::AlignRight);
    const int w = canvas.width();
    const int h = canvas.height();
    {
        // The enclosing braces end the painter before the canvas is turned into a pixmap.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(textFont);
        painter.setPen(kKeyboardPanelQuickNameDark);
        painter.drawText(QRect(7, 1, cutWidth, cutHeight), Qt::AlignCenter, cut);
        painter.drawText(QRect(w / 2 + 7, 1, cutWidth, cutHeight), Qt::AlignCenter, cut);
        // The upper row has dark letters and the lower row light ones.
        painter.setPen(kKeyboardPanelQuickNameLight);
        painter.drawText(QRect(7, h / 2 + 1, cutWidth, cutHeight), Qt::AlignCenter, cut);
        painter.drawText(QRect(w / 2 + 7, h / 2 + 1, cutWidth, cutHeight), Qt::AlignCenter, cut);
    }
    return QPixmap::fromImage(canvas);
}

void Keyboard::updateQuickSetupSetting() {
    COnOffButton_tollan* const buttons[] = {btnQuickSetup1, btnQuickSetup2, btnQuickSetup3};
    auto* model = dynamic_cast<ModelServiceIMemAPI_tollan*>(m_memAPI);
    for (int i = 1; i <= 3; ++i) {
        QString name;
        if (m_online && model) {
            // Setup i keeps its name in block i + 4 and its four settings in block i + 7: setup 2
            // reads its name from block 6 and its settings from block 9. A failed read clears the
            // name, and an empty or blank name falls back to the number in both the text and the
            // picture.
            if (FAILED(model->MAPI_getStringParam(static_cast<short>(i + 4), 1, 0, name))) name.clear();
            name = name.trimmed();
        }
        QString text = NS_MainEditor_tollan::kQuickSetupInfoTitle + NS_MainEditor_tollan::kInfoIndent +
                       (name.isEmpty() ? QString::number(i) : name);
        if (m_online && m_memAPI) {
            for (int k = 1; k <= 4; ++k) {
                const short block = static_cast<short>(i + 7);
                const short parameter = static_cast<short>(k);
                QString settingName;
                if (model) model->MAPI_getParamName(block, parameter, 0, settingName, nullptr);
                const int value = readParam(block, parameter, 0);
                QString valueText;
                m_memAPI->MAPI_getDisplayStringForValue(0, 0, &valueText, nullptr, value, 0, block,
                                                        parameter);
                text += QLatin1Char('\n') + NS_MainEditor_tollan::kInfoIndent + settingName +
                        NS_MainEditor_tollan::kInfoSeparator + valueText;
            }
            text += QLatin1Char('\n') + NS_MainEditor_tollan::kHardwareUtilityInfoText;
        }
        // Offline the name is left out, so the button goes back to its numbered picture and the
        // info text holds only the title and the number.
        buttons[i - 1]->setCombinedImage(quickSetupImage(i, m_online ? name : QString()));
        giveInfoText(buttons[i - 1], text);
    }
}

// ---- Audition phrase, controller sets, MIDI monitor ------------------------------

void Keyboard::updateAuditionPhrase(int phrase) {
    VornIMemAPI_tollan* core = vorn();
    if (!core) return;
    QString phraseText;
    core->MAPI_getPhraseName(static_cast<unsigned>(phrase), &phraseText);
    // The phrase text has the form category number, colon, name: "12:Song" gives category 12 and
    // the name "Song". value() returns an empty string for a missing piece, so a text without a
    // colon shows no name, and a first piece that is no number skips the category lookup.
    const QStringList parts = phraseText.split(QLatin1Char(':'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    bool numbered = false;
    const int category = parts.value(0).toInt(&numbered);
    QString categoryText;
    if (numbered) core->MAPI_getPhraseCategoryName(static_cast<unsigned>(category), &categoryText);
    const QString numberText = QString::asprintf("%03d", phrase);
    const QString name = parts.value(1);
    labelPhraseCategory->setText(categoryText);
    labelPhraseNumber->setText(numberText);
    labelPhraseName->setText(name);
    giveInfoText(labelPhraseLibrary, QStringLiteral("Audition Phrase\n") + NS_MainEditor_tollan::kInfoIndent +
                                         categoryText + QLatin1Char('\n') +
                                         NS_MainEditor_tollan::kInfoIndent + numberText + QLatin1Char('\n') +
                                         NS_MainEditor_tollan::kInfoIndent + name);
    // The field lies over the panel: drawn with it in the next paint, once
    // however many phrase reports a session's Open brings.
    labelPhraseLibrary->update();
}

void Keyboard::ctrlSetSourceChanged(int ctrlSetNum, int source) {
    CExpress* const labels[] = {labelCtrlSet1, labelCtrlSet2, labelCtrlSet3,
                                labelCtrlSet4, labelCtrlSet5, labelCtrlSet6};
    if (ctrlSetNum < 0 || ctrlSetNum >= kKeyboardPanelCtrlSets) return;
    // The remembered source starts at 0, which is also a real source, "PB". Testing the label as
    // well lets a first report of 0 through; without that test the label would stay empty.
    if (m_ctrlSetSource[size_t(ctrlSetNum)] == source && !labels[ctrlSetNum]->text().isEmpty()) return;
    m_ctrlSetSource[size_t(ctrlSetNum)] = source;
    const bool known = source >= 0 && source < int(kKeyboardPanelSourceNames.size());
    labels[ctrlSetNum]->setText(known ? QString::fromLatin1(kKeyboardPanelSourceNames[size_t(source)])
                                      : QString());
}

void Keyboard::ctrlSetDestinationChanged(int ctrlSetNum, int destination) {
    CExpress* const lamps[] = {ledCtrlSet1, ledCtrlSet2, ledCtrlSet3, ledCtrlSet4, ledCtrlSet5, ledCtrlSet6};
    if (ctrlSetNum < 0 || ctrlSetNum >= kKeyboardPanelCtrlSets) return;
    const bool on = destination != 0;
    if (on == m_ctrlSetLampOn[size_t(ctrlSetNum)]) return;
    // The lamp picture holds the unlit lamp in its upper half and the lit one in its lower half:
    // with a height of 20, a lit lamp is cut from y = 10. The remembered states start as off, so a
    // first report of destination 0 changes nothing.
    const int half = m_lampPixmap.height() / 2;
    lamps[ctrlSetNum]->setBackgroundPixmap(m_lampPixmap.copy(0, on ? half : 0, m_lampPixmap.width(), half));
    m_ctrlSetLampOn[size_t(ctrlSetNum)] = on;
}

// Runs from the button's toggled signal and once from setMemAPI, so the info text and the main
// window's note monitor follow the button in both cases.
void Keyboard::changeMidiMoniterSwitch(bool on) {
    giveInfoText(midiMonitorSw, NS_MainEditor_tollan::kMidiMonitorInfoTitle +
                                    NS_MainEditor_tollan::kInfoIndent +
                                    (on ? QStringLiteral("on") : QStringLiteral("off")));
    if (m_owner) m_owner->setNoteMonitor(on);
}

void Keyboard::getMidiMonitorSwitch(bool& on) const {
    on = midiMonitorSw->isChecked();
}

void Keyboard::setMidiMonitorSwitch(bool on) {
    // The button's toggled signal does the rest through changeMidiMoniterSwitch. Setting the state
    // it already has emits no signal, so nothing is passed on then.
    midiMonitorSw->setChecked(on);
}

void Keyboard::phraseLibraryOpen(bool on) {
    openPhraseLibrary->setVisible(on);
    if (on) openPhraseLibrary->repaint();
}

// ---- Compare ------------------------------------------------------------------

void Keyboard::compareMode(bool on) {
    // Both covers are hidden first in either case, so leaving compare needs no branch of its own
    // and a repeated call with on set builds them anew in the colour of the latest compare kind.
    // Without an owner the mixing colour is used.
    m_compareCover1->hide();
    m_compareCover2->hide();
    if (on) {
        const QColor colour =
            m_owner && m_owner->lastCompareKind() == 1 ? kColorVoiceCompareCover : kColorMixingCompareCover;
        const std::pair<QLabel*, QRect> covers[] = {{m_compareCover1, kKeyboardPanelCoverKnobs},
                                                    {m_compareCover2, kKeyboardPanelCoverSelector}};
        for (const auto& [cover, rect] : covers) {
            cover->setGeometry(rect);
            // Puts the cover above the sibling widgets it has to hide.
            cover->raise();
            QPixmap fill(rect.size());
            fill.fill(colour);
            cover->setPixmap(fill);
        }
        m_compareCover1->show();
        m_compareCover2->show();
    }
    keyboardInstrument->setCompareMode(on);
    if (m_owner) {
        m_owner->blockInput(this, on, kKeyboardPanelCoverKnobs);
        m_owner->blockInput(this, on, kKeyboardPanelCoverSelector);
    }
}

// ---- Drum keys ----------------------------------------------------------------

void Keyboard::initializeDrumKey(bool withWave) {
    if (!m_drumMode) return;
    VornIMemAPI_tollan* core = vorn();
    if (!core) return;
    // The selected key is turned into an element number, and only that element's flag is set, so
    // the other drum keys keep their data. The range test below keeps the write inside the array.
    const int element = keyboardInstrument->convertNoteToElement(keyboardInstrument->getSelectElementValue());
    bool flags[kKeyboardPanelDrumKeys] = {};
    if (element >= 0 && element < kKeyboardPanelDrumKeys) flags[element] = true;
    core->MAPI_voiceInitDrum(m_part, false, withWave, false, flags);
}

// Not a pure test: when the answer is true, the key under the pointer has also been handed to
// setMouseElement. The position is in screen coordinates and is mapped to the keyboard before the
// key is looked up; outside drum mode, off the keys or on a key without an element nothing is
// changed.
bool Keyboard::canDrumInitialize(const QPoint& globalPosition) {
    if (!m_drumMode || (m_owner && !m_owner->drumKeysMayInitialize())) return false;
    const int key =
        keyboardInstrument->getKeyFromPosCalcWidthArea(keyboardInstrument->mapFromGlobal(globalPosition));
    if (key < 0 || !keyboardInstrument->checkElementRange(key)) return false;
    keyboardInstrument->setMouseElement(key);
    return true;
}

void Keyboard::showEvent(QShowEvent* event) {
    // A voice change may have left painting switched off, and the panel would then stay blank when
    // shown, so it is switched on before the base class handles the event.
    setUpdatesEnabled(true);
    CBgFrame_tollan::showEvent(event);
}
