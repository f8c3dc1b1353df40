/*
 * Resets the selected part's voice, by elements for a normal voice or by keys for a drum voice,
 * and lets the drum keyboard play notes meanwhile. attached() fixes the voice type and shows the
 * matching area; buttonChanged() then offers Start only while the part still has that type and
 * something is ticked, and accept() sends the ticks to the core. The keyboard's signals go through
 * keyboardOn() and keyboardOff(), which keep one note sounding and remember its key and channel,
 * so that pageClosing() can end it.
 */
#include "addons/sync/InitPart.h"

#include "IPrefsQuery.h"
#include "addons/sync/SyncDelays.h"
#include "addons/sync/SyncEditorState.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"

#include <QApplication>
#include <QThread>

#include <algorithm>

namespace {

// A part's receive channel: block 47, parameter 2.
constexpr short kPartChannelBlock = 47;
constexpr short kPartChannelParam = 2;
// Preferences: fixed velocity on, and its value.
constexpr int kFixedVelocityPref = 530;
// Read only when the preference before it is not 0.
constexpr int kFixedVelocityValuePref = 531;

} // namespace

InitPart::InitPart(QWidget* parent) : QFrame(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setupUi(this);
    setContextMenuPolicy(Qt::NoContextMenu);
    NS_Utilities_tollan::adjustFont(this);
    // Set before the keys are switched on below and before drumKeyOn() asks for the lowest drum
    // key.
    drumkeySelectKeyboard->setDrumMode(true);
    btnWave->setChecked(true);
    btnCommon->setChecked(true);
    btnsElement->setAllButtonOn(true);
    drumkeySelectKeyboard->allOnOff(true);

    connect(btnClear, &QAbstractButton::clicked, this, &InitPart::clearClicked);
    connect(btnAll, &QAbstractButton::clicked, this, &InitPart::allClicked);
    connect(btnCommon, &QAbstractButton::toggled, this, &InitPart::buttonChanged);
    connect(btnWave, &QAbstractButton::toggled, this, &InitPart::buttonChanged);
    connect(btnsElement, &CPluralButtons_tollan::onOffChanged, this, &InitPart::buttonChanged);
    connect(drumkeySelectKeyboard, &CKeyboard_tollan::elementOnOffChanged, this, &InitPart::buttonChanged);
    connect(drumkeySelectKeyboard, &CKeyboard_tollan::keyOn, this, &InitPart::keyboardOn);
    connect(drumkeySelectKeyboard, &CKeyboard_tollan::keyOff, this, &InitPart::keyboardOff);
    connect(closeButton, &QAbstractButton::clicked, this, &QWidget::close);
    connect(btnStart, &QAbstractButton::clicked, this, &InitPart::accept);
    new DialogKeys_tollan(this, frameEnter, SyncDelays_tollan::current().glowTickMs, [this] { close(); },
                          [this] { accept(); });
}

// Turns an index from 0 into a key of the keyboard: index 0 is the lowest drum key, index 5 the
// fifth above it.
bool InitPart::drumKeyOn(int index) const {
    return drumkeySelectKeyboard->getElementOnOffStateValue(drumkeySelectKeyboard->drumKeyMin() + index) > 0;
}

bool InitPart::anyElementOn() const {
    const QList<bool>& states = btnsElement->onOffStates();
    return std::any_of(states.cbegin(), states.cend(), [](bool on) { return on; });
}

// Asks the keyboard key by key and stops at the first one that is on.
bool InitPart::anyDrumKeyOn() const {
    for (int i = 0; i < kDrumKeyCount; ++i)
        if (drumKeyOn(i)) return true;
    return false;
}

void InitPart::restoreState(const InitPartState_tollan& state) {
    btnCommon->setChecked(state.common);
    btnWave->setChecked(state.wave);
    for (int i = 0; i < kElementCount; ++i) btnsElement->setOn(state.elements[size_t(i)], i);
    for (int i = 0; i < kDrumKeyCount; ++i) drumkeySelectKeyboard->setElementOnOff(i, state.drumKeys[size_t(i)]);
}

// An element without a reported state is saved as off.
InitPartState_tollan InitPart::saveState() const {
    InitPartState_tollan state;
    state.common = btnCommon->isChecked();
    state.wave = btnWave->isChecked();
    const QList<bool>& elements = btnsElement->onOffStates();
    for (int i = 0; i < kElementCount; ++i) state.elements[size_t(i)] = i < elements.size() && elements.at(i);
    for (int i = 0; i < kDrumKeyCount; ++i) state.drumKeys[size_t(i)] = drumKeyOn(i);
    return state;
}

void InitPart::attached() {
    VornIMemAPI_tollan* memory = vornMemAPI();
    // Any mode other than 0 counts as multi; without a core the page takes the voice pictures.
    m_multi = memory && memory->MAPI_getIndParam(NS_SyncEditorState_tollan::kBlock, NS_SyncEditorState_tollan::kEditorMode, 0, false, nullptr) != 0;
    setupBackground->setBackgroundPixmap(QPixmap(captionPicture(m_multi ? CaptionState::multi : CaptionState::voice)));
    if (memory) {
        const int part = memory->MAPI_getIndParam(NS_SyncEditorState_tollan::kBlock, NS_SyncEditorState_tollan::kSelectPart, 0, false, nullptr);
        m_typeNotifier = CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("FEkVoiceCommon/kType"), part,
                                                        "1buttonChanged()");
        // Kept as the type at opening; buttonChanged() compares the live value with it.
        if (m_typeNotifier) m_voiceType = m_typeNotifier->getValue();
    }
    // The element and drum key areas exclude each other, so one of them goes.
    if (isDrum())
        elementBackground->hide();
    else
        drumkeyBackground->hide();
    buttonChanged();
}

// Also the slot of the type notifier: if the part gets another voice type while the page is open,
// allowed stays false and Start disappears, since the ticks were made for the old type.
void InitPart::buttonChanged() {
    bool allowed = false;
    // Without the notifier the voice type cannot be checked: nothing is offered.
    if (m_typeNotifier && m_typeNotifier->getValue() == m_voiceType) {
        // Common is enough for Start. Wave is not: it belongs to the elements or keys, so it is
        // shown only when at least one of them is on. With Common off and no element on, both Wave
        // and Start go.
        allowed = btnCommon->isChecked();
        const bool any = isDrum() ? anyDrumKeyOn() : anyElementOn();
        allowed = allowed || any;
        btnWave->setVisible(any);
    }
    // The captions of Common and Wave are in the frame's picture: the one
    // without Wave's while it is hidden.
    const unsigned wave = btnWave->isHidden() ? CaptionSwitch::nowave : 0u;
    const CaptionState keys = m_multi ? CaptionState::multiKeys : CaptionState::voiceKeys;
    const CaptionState elements = m_multi ? CaptionState::multiElements : CaptionState::voiceElements;
    drumkeyBackground->setBackgroundPixmap(NS_Utilities_tollan::sharedPicture(captionPicture(keys, wave)));
    elementBackground->setBackgroundPixmap(NS_Utilities_tollan::sharedPicture(captionPicture(elements, wave)));
    btnStart->setVisible(allowed);
    frameEnter->setVisible(allowed);
}

void InitPart::allClicked() {
    btnWave->setChecked(true);
    btnCommon->setChecked(true);
    btnsElement->setAllButtonOn(true);
    drumkeySelectKeyboard->allOnOff(true);
    // Needed when every tick already stood as asked, as no signal has run it then.
    buttonChanged();
}

void InitPart::clearClicked() {
    btnWave->setChecked(false);
    btnCommon->setChecked(false);
    btnsElement->setAllButtonOn(false);
    drumkeySelectKeyboard->allOnOff(false);
    buttonChanged();
}

// On another thread, or without a core, nothing is reset and the page only closes.
void InitPart::accept() {
    if (btnStart->isHidden()) return;
    VornIMemAPI_tollan* memory = vornMemAPI();
    if (QThread::currentThread() == thread() && memory) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const int part = memory->MAPI_getIndParam(NS_SyncEditorState_tollan::kBlock, NS_SyncEditorState_tollan::kSelectPart, 0, false, nullptr);
        if (isDrum()) {
            // Needs no initial values, as the loop fills every entry.
            bool keys[kDrumKeyCount];
            for (int i = 0; i < kDrumKeyCount; ++i) keys[i] = drumKeyOn(i);
            memory->MAPI_voiceInitDrum(part, false, btnWave->isChecked(), btnCommon->isChecked(), keys);
        } else {
            // Zeroed first, because fewer states than elements may be reported; the rest then stay
            // off.
            bool elements[kElementCount] = {};
            const QList<bool>& states = btnsElement->onOffStates();
            for (int i = 0; i < kElementCount && i < states.size(); ++i) elements[i] = states.at(i);
            memory->MAPI_voiceInitNormal(part, false, btnWave->isChecked(), btnCommon->isChecked(), elements);
        }
        QApplication::restoreOverrideCursor();
    }
    // Last, because WA_DeleteOnClose deletes the page on closing.
    close();
}

// A fixed velocity from the preferences takes the place of the played one, for note-offs too.
int InitPart::velocityFor(int velocity, bool noteOn) const {
    VornIMemAPI_tollan* memory = vornMemAPI();
    if (IPrefsQuery* prefs = memory ? memory->MAPI_prefs() : nullptr)
        if (prefs->value(kFixedVelocityPref).toInt() != 0)
            // A stored 0 would turn the note-on into a note-off, more than 127 into a status byte.
            return std::clamp(prefs->value(kFixedVelocityValuePref).toInt(), 1, 127);
    // A played 0 becomes 1 for a note-on, since MIDI reads a note-on with velocity 0 as a
    // note-off; a note-off may keep its 0. A value of 200 becomes 127 in both cases.
    return std::clamp(velocity, noteOn ? 1 : 0, 127);
}

// Builds the three-byte message: status 0x90 on channel 3 gives 0x93. The masks keep the channel
// out of the status half and the key below 128. The velocity is not masked, so callers pass it
// through velocityFor() first.
void InitPart::sendNote(int status, int key, int velocity) {
    VornIMemAPI_tollan* memory = vornMemAPI();
    if (!memory) return;
    const unsigned char bytes[3] = {static_cast<unsigned char>(status | (m_channel & 0x0F)),
                                    static_cast<unsigned char>(key & 0x7F), static_cast<unsigned char>(velocity)};
    memory->MAPI_writeMIDI(bytes, 3);
}

void InitPart::keyboardOn(int key, int velocity) {
    // One note at a time: the old one ends before m_channel is read again, so its note-off goes to
    // the channel it was started on.
    if (m_sounding) keyboardOff(m_key, velocity);
    velocity = velocityFor(velocity, true);
    if (VornIMemAPI_tollan* memory = vornMemAPI()) {
        const int part = memory->MAPI_getIndParam(NS_SyncEditorState_tollan::kBlock, NS_SyncEditorState_tollan::kSelectPart, 0, false, nullptr);
        m_channel = memory->MAPI_getIndParam(kPartChannelBlock, kPartChannelParam, short(part), false, nullptr);
    }
    // Stored masked, so that keyboardOff() compares like with like.
    m_key = key & 0x7F;
    sendNote(0x90, m_key, velocity);
    m_sounding = true;
}

// If another key than the sounding one is released, the sounding one ends first: with 60 sounding,
// a release of 64 sends note-offs for 60 and then 64. The inner call gets m_key itself and so goes
// no deeper.
void InitPart::keyboardOff(int key, int velocity) {
    if (m_sounding && (key & 0x7F) != m_key) keyboardOff(m_key, 0);
    sendNote(0x80, key, velocityFor(velocity, false));
    m_sounding = false;
}

// Without this, a key still held when the page goes away would sound on, as its release would no
// longer arrive here.
void InitPart::pageClosing() {
    if (m_sounding) keyboardOff(m_key, 0);
}
