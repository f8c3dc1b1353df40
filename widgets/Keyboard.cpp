/*
 * Paints a piano keyboard and turns mouse input and received notes into held-note flags, key
 * signals and, in drum mode, on/off values for a range of keys. Mouse handlers find a key through
 * the geometry methods, then either play it through setMouseNote() or paint a value across keys.
 * Received notes only change atomic flags and raise a signal, whose slot repaints, so they may
 * arrive on another thread. On/off values live in the bound parameters, or in local flags while
 * nothing is bound. polish() must have run before hit testing and note flags work, since it sets
 * the first white key index and the flag count.
 */
#include "widgets/Keyboard.h"

#include "console/VornIMemAPI.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
#include "widgets/BoundWidgetSupport.h"
#include "widgets/ErasePixmap.h"
#include "widgets/WidgetConstants.h"

#include <QDataStream>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cmath>

namespace {

// The coarse monotonic clock: every note the instrument plays reads it on the
// MIDI thread, and its resolution (a scheduler tick, a few milliseconds) is far
// finer than the 500 ms a pending repaint may wait.
qint64 keyboardSteadyMs() {
    // Whole milliseconds: 5 s and 20,500,000 ns give 5020. The value serves only for differences
    // between two readings.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return qint64(now.tv_sec) * 1000 + qint64(now.tv_nsec) / 1000000;
}

QPoint keyboardMousePoint(const QMouseEvent* event) {
    return event->position().toPoint() + NS_Widgets_tollan::kPositionCorrection;
}

} // namespace

// ---- Construction -------------------------------------------------------------------

CKeyboard_tollan::CKeyboard_tollan(QWidget* parent, const char* name) : QWidget(parent) {
    if (name)
        setObjectName(QString::fromLatin1(name));
    // Key events reach a widget only while it has the focus, which a click gives it. A drag
    // therefore also asks shiftDown() instead of relying on keyPressEvent() alone.
    setFocusPolicy(Qt::ClickFocus);
    m_elementStates = QList<bool>(kElementCount, false);
    m_clock = keyboardSteadyMs;
    m_selectTimer = new QTimer(this);
    m_selectTimer->setSingleShot(true);
    m_selectTimer->setInterval(kSelectDelayMs);
    connect(m_selectTimer, &QTimer::timeout, this, &CKeyboard_tollan::slotSelectElement);
    // Automatic connections: queued when a note arrives on another thread.
    connect(this, &CKeyboard_tollan::emitRecieveNoteOn, this, &CKeyboard_tollan::slotRecieveNoteOn);
    connect(this, &CKeyboard_tollan::emitRecieveNoteOff, this, &CKeyboard_tollan::slotRecieveNoteOff);
}

CKeyboard_tollan::~CKeyboard_tollan() {
    if (m_selectTimer->isActive())
        m_selectTimer->stop();
    // The slots are cut off before the objects they use are torn down, so neither a timeout nor a
    // note signal can call into a half-destroyed keyboard.
    disconnect(m_selectTimer, nullptr, this, nullptr);
    disconnect(this, &CKeyboard_tollan::emitRecieveNoteOn, this, nullptr);
    disconnect(this, &CKeyboard_tollan::emitRecieveNoteOff, this, nullptr);
    m_noteStateCount.store(0, std::memory_order_release);
    m_elementStates.clear();
    // Registered keys go first, while the notifiers they were made from still exist.
    disconnectMemAPI();
    deleteNotifiers();
    delete m_selectNotifier;
    m_selectNotifier = nullptr;
    delete m_selectTimer;
    m_selectTimer = nullptr;
}

void CKeyboard_tollan::deleteNotifiers() {
    // The member list is emptied before the deletion starts, so code that runs while a notifier
    // dies finds no dangling pointers in it.
    const QList<CSimpleNotifier_tollan*> notifiers = m_elementNotifiers;
    m_elementNotifiers.clear();
    qDeleteAll(notifiers);
}

// An empty function falls back to the default clock, because nowMs() calls m_clock without a test.
void CKeyboard_tollan::setClock(Clock clock) { m_clock = clock ? std::move(clock) : Clock(keyboardSteadyMs); }

qint64 CKeyboard_tollan::nowMs() const { return m_clock(); }

// ---- Binding ------------------------------------------------------------------------

HRESULT CKeyboard_tollan::setNamedAddress(const QString& name) {
    // Earlier notifiers stay children (and bound) until the keyboard goes.
    m_elementNotifiers.clear();
    if (name.isEmpty())
        return S_OK;
    // Each element gets its own notifier, yet all start with the same address; setPart() later
    // tells them apart by their index in the list. That index is also the key's distance from
    // m_drumKeyMin, so the order must not change.
    for (int i = 0; i < kElementCount; ++i) {
        auto* notifier = new CSimpleNotifier_tollan(this);
        connect(notifier, &CSimpleNotifier_tollan::valueChanged, this, &CKeyboard_tollan::valueChange);
        notifier->setNamedAddress(name);
        m_elementNotifiers.append(notifier);
    }
    return TMemProxy_tollan::setNamedAddress(name);
}

void CKeyboard_tollan::setElementNamedAddress(const QString& name) {
    if (name.isEmpty())
        return;
    auto* notifier = new CSimpleNotifier_tollan(this);
    connect(notifier, &CSimpleNotifier_tollan::valueChanged, this, &CKeyboard_tollan::elementSelectChange);
    notifier->setNamedAddress(name);
    m_selectNotifier = notifier;
    m_elementNamedAddress = name;
}

void CKeyboard_tollan::connectMemAPI() {
    if (!memAPI || !memAPIReady() || !connected)
        return;
    // A working copy, so that the select notifier can be registered along with the others without
    // entering the element list, whose size and indices stand for drum keys.
    QList<CSimpleNotifier_tollan*> notifiers = m_elementNotifiers;
    if (m_selectNotifier)
        notifiers.append(m_selectNotifier);
    NS_Widgets_tollan::registerNotifierKeys(*this, notifiers, m_registeredKeys);
}

void CKeyboard_tollan::disconnectMemAPI() { NS_Widgets_tollan::unregisterKeys(*this, m_registeredKeys); }

void CKeyboard_tollan::setPart(int part) {
    // The size test makes this a no-op until setNamedAddress() has built the full set, and keeps
    // at(i) within the list.
    if (!memAPI || !connected || m_elementNotifiers.size() != kElementCount)
        return;
    auto* core = dynamic_cast<VornIMemAPI_tollan*>(memAPI);
    if (!core)
        return;
    for (int i = 0; i < kElementCount; ++i)
        core->MAPI_assignServerPartElement(m_elementNotifiers.at(i), part, i);
}

void CKeyboard_tollan::process(const Q_UINT8* rawData, int operation, Q_UINT32 /*extra*/) {
    if (!m_drumMode || !NS_Utilities_tollan::mainThreadRunning() || !memAPIReady() || !isBound() ||
        operation != kMemProxyCopy)
        return;
    QDataStream* stream = NS_Widgets_tollan::processStream(rawData);
    if (!stream)
        return;
    // One record is written per element, in list order; the select notifier is left out, so the
    // selected key is not part of the copied data.
    for (CSimpleNotifier_tollan* notifier : std::as_const(m_elementNotifiers)) {
        const int value =
            memAPI->MAPI_getIndParam(notifier->block, notifier->parameter, notifier->channel, false, nullptr);
        TParamInfoWriter(*notifier, value, stream, -1);
    }
}

// The caller must have checked isBound(), as memAPI is used here untested. The counter is raised
// for the length of the write only; an early return added between the two steps would leave it
// raised.
void CKeyboard_tollan::writeNotifierValue(CSimpleNotifier_tollan* notifier, int value) {
    ++silenceCounter;
    memAPI->MAPI_setIndParam(notifier->block, notifier->parameter, notifier->channel, value,
                             memAPI->MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
    --silenceCounter;
}

// ---- Modes and drum keys ------------------------------------------------------------

void CKeyboard_tollan::setDrumMode(bool on) {
    m_drumMode = on;
    reDraw();
}

// Clamps to the drum keys: with a range of 36 to 72, note 30 gives 36 and note 80 gives 72. Drags
// use it so that a start outside the range still reads the state of a real element.
int CKeyboard_tollan::limitElement(int note) const {
    return std::max(m_drumKeyMin, std::min(note, m_drumKeyMax));
}

void CKeyboard_tollan::setMouseElement(int note) {
    if (!checkElementRange(note))
        return;
    setSelectElementValue(note);
    reDraw();
}

int CKeyboard_tollan::getSelectElementValue() {
    if (!isBound() || !m_selectNotifier)
        return noKey;
    // The parameter holds an offset from the first drum key, not a note: with m_drumKeyMin = 36 a
    // stored 5 means note 41. setSelectElementValue() does the reverse. The sum is not
    // range-checked here.
    return memAPI->MAPI_getIndParam(m_selectNotifier->block, m_selectNotifier->parameter,
                                    m_selectNotifier->channel, false, nullptr) +
           m_drumKeyMin;
}

void CKeyboard_tollan::setSelectElementValue(int note) {
    if (!isBound() || !m_selectNotifier || !checkElementRange(note))
        return;
    writeNotifierValue(m_selectNotifier, note - m_drumKeyMin);
}

// Gives the stored state, or -1 when the note has no element. Callers must keep -1 apart from 0:
// the drag code compares with 0, so a missing element yields a paint value of 0, not 1.
int CKeyboard_tollan::getElementOnOffStateValue(int note) {
    if (!checkElementRange(note))
        return -1;
    const int index = note - m_drumKeyMin;
    if (isBound()) {
        if (index >= m_elementNotifiers.size())
            return -1;
        const CSimpleNotifier_tollan* notifier = m_elementNotifiers.at(index);
        return memAPI->MAPI_getIndParam(notifier->block, notifier->parameter, notifier->channel, false, nullptr);
    }
    if (index >= m_elementStates.size())
        return -1;
    return m_elementStates.at(index) ? 1 : 0;
}

// The bound path writes even an unchanged value and leaves the repaint to the notifier. The local
// path has no notifier, so it calls valueChange() itself, and only when the flag really changes.
void CKeyboard_tollan::setElementOnOffStateValue(int note, int value) {
    if (!checkElementRange(note))
        return;
    const int index = note - m_drumKeyMin;
    if (isBound()) {
        // The repaint follows when the notifier reports the change.
        if (index < m_elementNotifiers.size())
            writeNotifierValue(m_elementNotifiers.at(index), value);
        return;
    }
    if (index >= m_elementStates.size() || m_elementStates.at(index) == (value != 0))
        return;
    m_elementStates[index] = value != 0;
    valueChange();
}

void CKeyboard_tollan::setElementOnOff(int element, bool on) {
    setElementOnOffStateValue(element + m_drumKeyMin, on ? 1 : 0);
}

// Goes key by key through the normal setter, so unbound keyboards emit elementOnOffChanged() once
// for each flag that changes.
void CKeyboard_tollan::allOnOff(bool on) {
    for (int note = m_drumKeyMin; note <= m_drumKeyMax; ++note)
        setElementOnOffStateValue(note, on ? 1 : 0);
}

// Both paths meet here: the element notifiers are connected to it, and the local flags call it
// directly.
void CKeyboard_tollan::valueChange() {
    reDraw();
    emit elementOnOffChanged();
}

void CKeyboard_tollan::elementSelectChange() { reDraw(); }

// ---- Geometry -----------------------------------------------------------------------

bool CKeyboard_tollan::isBlackKey(KEY_CODE key) {
    return key == 1 || key == 3 || key == 6 || key == 8 || key == 10;
}

// Index of a white key within its octave, 0 to 6: key 5 gives (5 + 1) / 2 = 3. A black key gets
// the index of the white key on its left, so key 6 also gives 3. The split after 4 allows for the
// two neighbouring white keys with no black key between them.
int CKeyboard_tollan::getWhiteKeyNumber(KEY_CODE key) {
    if (key < 0 || key > 11)
        return -1;
    return key <= 4 ? key / 2 : (key + 1) / 2;
}

// A white key is made of two rectangles: an upper one narrowed by its black neighbours and a
// full-width lower one. A black key has only the upper one, and its lower one is left null.
// Returns false, with both rectangles untouched, for a note outside the range.
bool CKeyboard_tollan::getKeyRectangles(int note, QRect& upper, QRect& lower) const {
    if (!checkNoteRange(note))
        return false;
    const int k = note % 12;
    const int ww = m_whiteKeySize.width();
    const int wh = m_whiteKeySize.height();
    const int bw = m_blackKeySize.width();
    const int bh = m_blackKeySize.height();
    // With white keys 20 wide and black keys 12 wide, half is 6. Key 0 then has its upper part at
    // x 0 to 14 and key 1 covers 14 to 25, so they share one column; searches that go upwards give
    // it to the lower note.
    const int half = bw / 2;
    int leftCut = 0;
    int rightCut = 0;
    switch (k) {
    case 0:
    case 5:
        rightCut = half - 1;
        break;
    case 2:
    case 7:
    case 9:
        leftCut = half - 1;
        rightCut = half - 1;
        break;
    case 4:
    case 11:
        leftCut = half - 1;
        break;
    default:
        leftCut = half;
        break;
    }
    // At the ends of the range no key is drawn beyond, so a white key's upper part keeps its full
    // width on that side.
    if (note == m_noteNumMin)
        leftCut = 0;
    else if (note == m_noteNumMax)
        rightCut = 0;

    // Shifts everything left so that the lowest white key starts at x = 0. If the lowest note is
    // 21, its white key index is 5; with 20-pixel keys base is -100, and 5 * 20 brings it back to
    // 0.
    const int base = (note / 12 - m_noteNumMin / 12) * m_octaveWidth - ww * m_firstWhiteKeyIndex;
    const int w = getWhiteKeyNumber(k);
    if (isBlackKey(k)) {
        // Centres the black key on the border between white keys w and w + 1.
        const int x0 = base + (w + 1) * ww - leftCut;
        upper = QRect(QPoint(x0, 0), QPoint(x0 + bw - 1, bh - 1));
        lower = QRect();
        return true;
    }
    const int x0 = base + w * ww;
    upper = QRect(QPoint(x0 + leftCut, 0), QPoint(x0 + ww - rightCut - 1, bh - 1));
    lower = QRect(QPoint(x0, bh), QPoint(x0 + ww - 1, wh - 1));
    return true;
}

// Finds the key exactly under the point, or noKey. Only one octave is searched, which is enough
// because no black key straddles the border between two octaves.
int CKeyboard_tollan::getKeyFromPos(const QPoint& point) const {
    const int ww = m_whiteKeySize.width();
    if (ww <= 0)
        return noKey;
    // Seven white keys make an octave. With 20-pixel keys and a first index of 5, x = 45 gives (2
    // + 5) / 7 = 1, so the search starts one octave above that of the lowest note.
    const int octave = (point.x() / ww + m_firstWhiteKeyIndex) / 7;
    const int first = (octave + m_noteNumMin / 12) * 12;
    for (int note = first; note < first + 12; ++note) {
        QRect upper, lower;
        if (!getKeyRectangles(note, upper, lower))
            continue;
        if (upper.contains(point))
            return note;
        if (isBlackKey(note % 12))
            continue;
        if (lower.contains(point))
            return note;
    }
    return noKey;
}

// Looser than getKeyFromPos(): y only chooses between the upper and lower band, and x alone picks
// the key. A drag that slips above or below the keyboard thus still hits a key.
int CKeyboard_tollan::getKeyFromPosCalcWidthArea(const QPoint& point) const {
    const int ww = m_whiteKeySize.width();
    const int bh = m_blackKeySize.height();
    if (ww <= 0 || bh <= 0)
        return noKey;
    const bool lowerBand = point.y() > bh;
    const int octave = (point.x() / ww + m_firstWhiteKeyIndex) / 7;
    const int first = (octave + m_noteNumMin / 12) * 12;
    for (int note = first; note < first + 12; ++note) {
        QRect upper, lower;
        if (!getKeyRectangles(note, upper, lower))
            continue;
        if (lowerBand && isBlackKey(note % 12))
            continue;
        const QRect& band = lowerBand ? lower : upper;
        // QRect::right() is the last column inside the rectangle, so the + 1 accepts one column
        // more and closes small gaps; where two keys qualify, the lower note wins.
        if (band.left() <= point.x() && point.x() <= band.right() + 1)
            return note;
    }
    return noKey;
}

int CKeyboard_tollan::calculationVelocity(const QPoint& point) const {
    const int bh = m_blackKeySize.height();
    if (bh < 1)
        return 0;
    // A height of 1 would make the divisor below zero.
    if (bh == 1)
        return m_velocityMin;
    // Velocity grows with the distance from the top edge. With a maximum of 127 and black keys 64
    // high, y = 31 gives 127 / 63 * 31, cut to 62. Points further down than the black keys are
    // held at the maximum, points above the widget at the minimum.
    const double v = std::trunc(static_cast<double>(m_velocityMax) / (bh - 1) * point.y());
    if (v > m_velocityMax)
        return m_velocityMax;
    if (v < m_velocityMin)
        return m_velocityMin;
    return static_cast<int>(v);
}

// ---- Held notes ---------------------------------------------------------------------

bool CKeyboard_tollan::noteOnState(int note) const {
    if (note < 0 || note >= noteStateCount())
        return false;
    return m_noteOnStates[static_cast<size_t>(note)].load(std::memory_order_relaxed);
}

void CKeyboard_tollan::setNoteOnState(int note, bool on) {
    if (note < 0 || note >= noteStateCount())
        return;
    m_noteOnStates[static_cast<size_t>(note)].store(on, std::memory_order_relaxed);
}

// Moves the mouse-held note, ending the old one before starting the new one, so the mouse holds at
// most one. Passing noKey just ends it. force makes a press on the key already held send keyOff
// and then keyOn again; without it, moves inside one key send nothing.
void CKeyboard_tollan::setMouseNote(int note, const QPoint& point, bool force) {
    if (note == m_mouseNote && !force)
        return;
    if (checkNoteRange(m_mouseNote)) {
        const int ended = m_mouseNote;
        setNoteOnState(ended, false);
        // Cleared before the signal, so a slot that comes back into this method does not end the
        // same note twice.
        m_mouseNote = noKey;
        emit keyOff(ended, calculationVelocity(point));
        reDraw();
    }
    if (checkNoteRange(note)) {
        setNoteOnState(note, true);
        m_mouseNote = note;
        emit keyOn(note, calculationVelocity(point));
        reDraw();
    }
}

void CKeyboard_tollan::receiveNoteOn(int /*ch*/, int note, int /*velocity*/) {
    if (note < 0 || note >= noteStateCount() || !checkNoteRange(note))
        return;
    // exchange() returns the earlier flag, so a repeated note-on for a held note stops here
    // without a signal.
    if (m_noteOnStates[static_cast<size_t>(note)].exchange(true, std::memory_order_acq_rel))
        return;
    // Stored before the pending test, so that the selection follows the newest note even when no
    // signal of its own is sent.
    m_lastReceivedNote.store(note, std::memory_order_relaxed);
    // The flag first: the clock is read only to date a new signal or an old one.
    const bool pending = m_noteOnPending.load(std::memory_order_acquire);
    const qint64 now = nowMs();
    // While one signal is still waiting for its slot, further notes only set their flags, and that
    // one repaint shows them all. Once the wait exceeds kNotePendingMs a new signal goes out
    // regardless, so a late slot cannot hold back repaints for good.
    if (pending && now - m_noteOnTime.load(std::memory_order_relaxed) <= kNotePendingMs)
        return;
    // The time goes in before the flag is released; a thread that sees the flag through its
    // acquire load also sees a time at least as new.
    m_noteOnTime.store(now, std::memory_order_relaxed);
    m_noteOnPending.store(true, std::memory_order_release);
    emit emitRecieveNoteOn();
}

void CKeyboard_tollan::receiveNoteOff(int /*ch*/, int note, int /*velocity*/) {
    if (note < 0 || note >= noteStateCount() || !checkNoteRange(note))
        return;
    if (!m_noteOnStates[static_cast<size_t>(note)].exchange(false, std::memory_order_acq_rel))
        return;
    // Same merging as for note-on, but with its own flag and time, so a waiting note-on signal
    // does not swallow a note-off.
    const qint64 now = nowMs();
    if (m_noteOffPending.load(std::memory_order_acquire) &&
        now - m_noteOffTime.load(std::memory_order_relaxed) <= kNotePendingMs)
        return;
    m_noteOffTime.store(now, std::memory_order_relaxed);
    m_noteOffPending.store(true, std::memory_order_release);
    emit emitRecieveNoteOff();
}

void CKeyboard_tollan::allNoteOff() {
    const int count = noteStateCount();
    // Bounded by the flag count as well as by the note range, since the count is capped and may be
    // smaller than the range.
    for (int note = std::max(0, m_noteNumMin); note <= m_noteNumMax && note < count; ++note)
        m_noteOnStates[static_cast<size_t>(note)].store(false, std::memory_order_relaxed);
    m_noteOnPending.store(false, std::memory_order_release);
    m_noteOffPending.store(false, std::memory_order_release);
    // May run on the MIDI thread: the repaint goes through the signal.
    emit emitRecieveNoteOff();
}

void CKeyboard_tollan::slotRecieveNoteOn() {
    // Lowered before the redraw: a note arriving from here on sends a new signal instead of
    // counting on a repaint that may already have read the flags.
    m_noteOnPending.store(false, std::memory_order_release);
    // Starting a running timer restarts it, so a quick series of notes selects only the last one,
    // once the notes pause for kSelectDelayMs.
    if (m_drumMode)
        m_selectTimer->start(kSelectDelayMs);
    reDraw();
}

void CKeyboard_tollan::slotRecieveNoteOff() {
    m_noteOffPending.store(false, std::memory_order_release);
    reDraw();
}

// Notes outside the drum range are dropped by setSelectElementValue().
void CKeyboard_tollan::slotSelectElement() {
    setSelectElementValue(m_lastReceivedNote.load(std::memory_order_relaxed));
}

// ---- Mouse and keys -----------------------------------------------------------------

int CKeyboard_tollan::heldModifiers() const { return NS_Utilities_tollan::modifierState(); }

bool CKeyboard_tollan::shiftDown() const { return (heldModifiers() & Qt::ShiftModifier) != 0; }

void CKeyboard_tollan::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = keyboardMousePoint(event);
    const int key = getKeyFromPos(p);
    m_lastMousePoint = p;
    if (key == noKey || !checkNoteRange(key))
        return;
    // Decided afresh on each press. In this mode the stroke sets on/off values and the method
    // returns before any note is played.
    m_shiftMode = m_drumMode && !compareMode && shiftDown();
    if (m_shiftMode) {
        m_dragPoint = p;
        // The first key fixes the value of the whole stroke: if it was off, every key passed is
        // switched on, otherwise off. Keys are not toggled one by one, so crossing a key twice
        // does no harm.
        m_dragValue = getElementOnOffStateValue(limitElement(key)) == 0 ? 1 : 0;
        setElementOnOffStateValue(key, m_dragValue);
        return;
    }
    if (m_drumMode)
        setMouseElement(key);
    setMouseNote(key, p, true);
}

void CKeyboard_tollan::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint p = keyboardMousePoint(event);
    const int keyW = getKeyFromPosCalcWidthArea(p);
    m_lastMousePoint = p;
    if (m_drumMode && !compareMode && shiftDown())
        m_shiftMode = true;
    if (m_shiftMode && m_drumMode && !compareMode) {
        if (checkNoteRange(m_mouseNote)) {
            // Shift came during a played drag: the note ends, painting starts.
            setMouseNote(noKey, p, false);
            m_dragPoint = p;
            m_dragValue = getElementOnOffStateValue(limitElement(keyW)) == 0 ? 1 : 0;
        }
        // The path since the last event is filled in, because a fast drag can skip whole keys
        // between two mouse events. It stops short of one end point, so the key under the pointer
        // is set separately below.
        interpolation(m_dragPoint, p);
        m_dragPoint = p;
        if (keyW != noKey && checkNoteRange(keyW))
            setElementOnOffStateValue(keyW, m_dragValue);
        return;
    }
    const int key = getKeyFromPos(p);
    if (key != noKey && checkNoteRange(key)) {
        if (m_drumMode)
            setMouseElement(key);
        setMouseNote(key, p, false);
    } else {
        // Leaving the keys ends the held note; coming back with the button still down starts a new
        // one.
        setMouseNote(noKey, p, false);
    }
}

void CKeyboard_tollan::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = keyboardMousePoint(event);
    m_lastMousePoint = p;
    // A painted stroke holds no note, so there is nothing to end.
    if (m_shiftMode && m_drumMode && !compareMode) {
        m_dragPoint = QPoint(0, 0);
        return;
    }
    setMouseNote(noKey, p, false);
}

void CKeyboard_tollan::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Shift && m_drumMode && !compareMode) {
        m_shiftMode = true;
        // The stroke starts at the last known pointer position; an older start would paint across
        // keys the pointer never passed in this stroke.
        m_dragPoint = m_lastMousePoint;
        return;
    }
    // An ignored key event is passed on by Qt to the parent widget.
    event->ignore();
}

void CKeyboard_tollan::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Shift && m_drumMode && !compareMode) {
        m_shiftMode = false;
        return;
    }
    event->ignore();
}

void CKeyboard_tollan::enterEvent(QEnterEvent* event) {
    if (m_drumMode)
        showInformation();
    QWidget::enterEvent(event);
}

void CKeyboard_tollan::leaveEvent(QEvent* event) {
    if (m_drumMode)
        hideInformation();
    QWidget::leaveEvent(event);
}

// Gives m_dragValue to each key on the straight line between two points. Consecutive hits on one
// key count once, so a bound parameter is not written again for every pixel.
void CKeyboard_tollan::interpolation(const QPoint& from, const QPoint& to) {
    int lastKey = noKey;
    const auto give = [&](int key) {
        // A gap between keys does not end a key's run.
        if (key == noKey || key == lastKey)
            return;
        setElementOnOffStateValue(key, m_dragValue);
        lastKey = key;
    };
    // The ends are ordered by x so that dx is positive, whichever way the mouse went; keys are
    // therefore set from left to right.
    if (from.x() != to.x()) {
        const QPoint& a = from.x() < to.x() ? from : to;
        const QPoint& b = from.x() < to.x() ? to : from;
        const int dx = b.x() - a.x();
        const int dy = b.y() - a.y();
        // Holds dy * (x - a.x()), and dividing only at use keeps rounding errors from adding up.
        // From (10, 0) to (14, 8) the visited y values are 0, 2, 4 and 6.
        int product = 0;
        for (int x = a.x(); x < b.x(); ++x, product += dy)
            give(getKeyFromPosCalcWidthArea(QPoint(x, a.y() + product / dx)));
    } else {
        const int top = std::min(from.y(), to.y());
        const int bottom = std::max(from.y(), to.y());
        for (int y = top; y < bottom; ++y)
            give(getKeyFromPosCalcWidthArea(QPoint(from.x(), y)));
    }
}

// ---- Painting -----------------------------------------------------------------------

void CKeyboard_tollan::drawKey(int note, const QColor& color, QPainter& painter) const {
    QRect upper, lower;
    // Also filters noKey and other notes outside the range, so callers may pass an unchecked note.
    if (!getKeyRectangles(note, upper, lower))
        return;
    painter.setPen(Qt::NoPen);
    if (isBlackKey(note % 12)) {
        painter.fillRect(QRect(upper.left() + 1, upper.top() + 1, upper.width() - 2, upper.height() - 2), color);
        return;
    }
    // The fills stay a pixel inside the outline so the border in the picture remains visible. The
    // upper part is not shortened at its bottom, which lets it join the lower part without a gap.
    painter.fillRect(QRect(upper.left() + 1, upper.top() + 1, upper.width() - 2, upper.height() - 1), color);
    painter.fillRect(QRect(lower.left() + 1, lower.top(), lower.width() - 2, lower.height()), color);
    // One extra row, a pixel narrower at each side, gives the key a rounded lower edge.
    painter.fillRect(QRect(lower.left() + 2, lower.bottom() + 1, lower.width() - 4, 1), color);
}

// Later fills cover earlier ones: element states first, then the keys outside the drum range, the
// selected key, and held notes on top.
void CKeyboard_tollan::repaintScreenPrimitive(QPainter& painter) {
    if (m_drumMode) {
        // Unbound notifiers hold no value: the local flags show instead.
        const bool bound = isBound();
        for (int note = m_drumKeyMin; note <= m_drumKeyMax; ++note) {
            const qsizetype index = note - m_drumKeyMin;
            const bool on = bound ? index < m_elementNotifiers.size() && m_elementNotifiers.at(index)->getValue() != 0
                                  : index < m_elementStates.size() && m_elementStates.at(index);
            if (on)
                drawKey(note, m_elementOnKeyColor, painter);
        }
        for (int note = m_noteNumMin; note < m_drumKeyMin; ++note)
            drawKey(note, m_disableKeyColor, painter);
        for (int note = m_drumKeyMax + 1; note <= m_noteNumMax; ++note)
            drawKey(note, m_disableKeyColor, painter);
        // Gives noKey while unbound, in which case drawKey() paints nothing.
        const int selected = getSelectElementValue();
        drawKey(selected,
                getElementOnOffStateValue(selected) == 1 ? m_elementSelectOnKeyColor : m_elementSelectKeyColor,
                painter);
    }
    for (int note = m_noteNumMin; note <= m_noteNumMax; ++note)
        if (noteOnState(note))
            drawKey(note, m_pushKeyColor, painter);
}

void CKeyboard_tollan::reDraw() { forceUpdateRecalc(); }

// The stored picture is marked stale before the update is requested; Qt merges several pending
// update() calls into one paint event, so calling this for each changed key is cheap.
void CKeyboard_tollan::forceUpdateRecalc() {
    updateErasePixmap();
    update();
}

void CKeyboard_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

void CKeyboard_tollan::polish() {
    // One flag per note from 0 to the highest: a top note of 127 needs 128. A larger range is
    // capped at the array size.
    const int count = std::clamp(m_noteNumMax + 1, 0, kNoteStateCount);
    for (auto& state : m_noteOnStates)
        state.store(false, std::memory_order_relaxed);
    // Published with release order after the flags are cleared, so a thread that acquires the new
    // count finds them cleared.
    m_noteStateCount.store(count, std::memory_order_release);
    m_firstWhiteKeyIndex =
        checkNoteRange(m_noteNumMin) && m_noteNumMin >= 0 ? getWhiteKeyNumber(m_noteNumMin % 12) : -1;
    m_elementOnKeyColor.setAlpha(m_elementOnKeyColorAlpha);
    m_disableKeyColor.setAlpha(m_disableKeyColorAlpha);
}

bool CKeyboard_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<QWidget>(*this, event);
}

// ---- The drum-key picker ------------------------------------------------------------

CDrumKeyboard_tollan::CDrumKeyboard_tollan(QWidget* parent, const char* name) : CKeyboard_tollan(parent, name) {}

CDrumKeyboard_tollan::~CDrumKeyboard_tollan() = default;

// Shows only the local flags and the held notes; unlike the base class it paints neither a
// selection nor disabled keys.
void CDrumKeyboard_tollan::repaintScreenPrimitive(QPainter& painter) {
    for (int note = drumKeyMin(); note <= drumKeyMax(); ++note) {
        const qsizetype index = note - drumKeyMin();
        // Indices only grow, so no later key can have a flag either.
        if (index >= m_elementStates.size())
            break;
        if (m_elementStates.at(index))
            drawKey(note, elementOnKeyColor(), painter);
    }
    for (int note = noteNumMin(); note <= noteNumMax(); ++note)
        if (noteOnState(note))
            drawKey(note, pushKeyColor(), painter);
}

// Works on this class's own picture, not the base class's m_erasePixmap.
void CDrumKeyboard_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_drumErasePixmap, force);
}

bool CDrumKeyboard_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<QWidget>(*this, event);
}

// Needs no Shift: each press both flips the key's state and plays it. The new state then serves as
// the paint value for the drag that follows.
void CDrumKeyboard_tollan::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = keyboardMousePoint(event);
    const int keyW = getKeyFromPosCalcWidthArea(p);
    m_dragPoint = p;
    m_dragValue = getElementOnOffStateValue(limitElement(keyW)) == 0 ? 1 : 0;
    setElementOnOffStateValue(keyW, m_dragValue);
    setMouseNote(keyW, p, true);
}

void CDrumKeyboard_tollan::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint p = keyboardMousePoint(event);
    const int keyW = getKeyFromPosCalcWidthArea(p);
    interpolation(m_dragPoint, p);
    m_dragPoint = p;
    if (keyW != noKey && checkNoteRange(keyW))
        setElementOnOffStateValue(keyW, m_dragValue);
    const int key = getKeyFromPos(p);
    // Painting uses the loose search and playing the exact one, so a pointer dragged off the top
    // of the keyboard goes on painting while its note ends.
    setMouseNote(key != noKey && checkNoteRange(key) ? key : noKey, p, false);
}

void CDrumKeyboard_tollan::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_dragPoint = QPoint(0, 0);
    setMouseNote(noKey, keyboardMousePoint(event), false);
}
