/*
 * Draws a routing diagram into an off-screen picture and hands that picture to the frame as its
 * background. Each setter stores its value first, and draws only if a mode has been composed and
 * that mode shows the value. setDisplayMode composes a value-free base picture, copies it to the
 * current picture and draws the stored rows and knobs on top. Later changes restore a small
 * rectangle from the base, draw the new image there and call apply, so a single change never needs
 * a full recomposition.
 */
#include "addons/maineditor/effectmulti/EffectConnection.h"

#include "framework/utilities/Utilities.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <iterator>

namespace {

// Number of equally high frames stacked in a knob strip; drawKnob divides the strip's height by
// it.
constexpr int kEffectConnectionKnobFrames = 21;
constexpr int kEffectConnectionValueMax = 127;
constexpr int kEffectConnectionOutputMax = 2;

struct EffectConnectionPlace {
    int left;
    int top; // left < 0: not shown in that mode
};

// Place for a knob that a mode lacks. Callers test only left, so a negative left is enough to hide
// it.
constexpr EffectConnectionPlace kEffectConnectionHidden = {-1, -1};

// Where each knob sits in modes 0, 1, 2 and 5, in the order they are drawn.
struct EffectConnectionKnobRow {
    bool centre; // the pans use the centred strip
    EffectConnectionPlace mode0, mode1, mode2, mode5;
};

// The rows are indexed by the Knob enum of the class, so their order must match the enumerators
// exactly.
constexpr EffectConnectionKnobRow kEffectConnectionKnobs[] = {
    {false, kEffectConnectionHidden, kEffectConnectionHidden, {217, 27}, kEffectConnectionHidden}, // drum key send chorus
    {false, kEffectConnectionHidden, kEffectConnectionHidden, {217, 67}, kEffectConnectionHidden}, // drum key send reverb
    {false, kEffectConnectionHidden, kEffectConnectionHidden, {230, 41}, kEffectConnectionHidden}, // ins ef send chorus
    {false, kEffectConnectionHidden, kEffectConnectionHidden, {230, 81}, kEffectConnectionHidden}, // ins ef send reverb
    {false, kEffectConnectionHidden, {243, 34}, {258, 34}, {243, 34}},                             // send chorus
    {false, kEffectConnectionHidden, {243, 74}, {258, 74}, {243, 74}},                             // send reverb
    {false, {346, 54}, {346, 54}, {346, 54}, {346, 54}},                                           // chorus to reverb
    {true, {387, 34}, {387, 34}, {387, 34}, {387, 34}},                                            // chorus pan
    {true, {387, 74}, {387, 74}, {387, 74}, {387, 74}},                                            // reverb pan
    {false, {363, 34}, {363, 34}, {363, 34}, {363, 34}},                                           // chorus return
    {false, {363, 74}, {363, 74}, {363, 74}, {363, 74}},                                           // reverb return
};
// Guards the number of rows only; two swapped rows would still pass and put knobs in each other's
// places.
static_assert(std::size(kEffectConnectionKnobs) == 11);

// Each mode's background is a state of the diagram's caption table (it carries
// the captions of the knobs the mode draws), under the mode's wiring.
using EffectConnectionState = Ui::EffectConnection::CaptionState;

struct EffectConnectionModePicture {
    int mode;
    EffectConnectionState background;
    const char* overlay;
    int overlayLeft;
    int overlayTop;
};

// Modes not listed here get a transparent picture without wiring, and effectConnectionPlace hides
// their knobs.
constexpr EffectConnectionModePicture kEffectConnectionModes[] = {
    {0, EffectConnectionState::multiCommon, ":/img/editor/nbqe_efc_lcd_wire_5.png", 28, 7},
    {1, EffectConnectionState::normal, ":/img/editor/nbqe_efc_arw_normal.png", 64, 11},
    {2, EffectConnectionState::drum, ":/img/editor/nbqe_efc_arw_normal.png", 64, 11},
    {5, EffectConnectionState::audioInput, ":/img/editor/nbqe_efc_arw_vnet.png", 8, 38},
};

// All insertion wires are drawn at this one position, so that a new one replaces the one before.
constexpr int kEffectConnectionWireLeft = 108;
constexpr int kEffectConnectionWireTop = 13;
constexpr const char* kEffectConnectionThruWire = ":/img/editor/nbqe_efc_lcd_wire_4.png";
// Connections 0 to 2; connection 3 is wire 9, lit or dark by part.
constexpr const char* kEffectConnectionWires[] = {":/img/editor/nbqe_efc_lcd_wire_3.png",
                                                  ":/img/editor/nbqe_efc_lcd_wire_1.png",
                                                  ":/img/editor/nbqe_efc_lcd_wire_2.png"};
constexpr const char* kEffectConnectionWire9Lit = ":/img/editor/nbqe_efc_lcd_wire_9.png";
constexpr const char* kEffectConnectionWire9Dark = ":/img/editor/nbqe_efc_lcd_wire_9_off.png";
// Lies just past the last index of the wire table, so setEffectConnection tests for it before
// looking into the table.
constexpr int kEffectConnectionWire9 = 3;

constexpr const char* kEffectConnectionArrows[2][3] = {
    {":/img/editor/nbqe_efc_arw_ore_off.png", ":/img/editor/nbqe_efc_arw_gre_off.png",
     ":/img/editor/nbqe_efc_arw_blu_off.png"},
    {":/img/editor/nbqe_efc_arw_ore_on.png", ":/img/editor/nbqe_efc_arw_gre_on.png",
     ":/img/editor/nbqe_efc_arw_blu_on.png"}};

// Ranges are tested as unsigned numbers, so negative values fail too.
bool effectConnectionInRange(int value, int maximum)
{
    // For example -1 becomes 4294967295, which is above every maximum used here, so one comparison
    // covers both ends.
    return unsigned(value) <= unsigned(maximum);
}

// The reference points into the constant tables, so it stays valid after the call. An unknown mode
// yields the hidden place rather than an error.
const EffectConnectionPlace& effectConnectionPlace(const EffectConnectionKnobRow& row, int mode)
{
    switch (mode) {
    case 0:
        return row.mode0;
    case 1:
        return row.mode1;
    case 2:
        return row.mode2;
    case 5:
        return row.mode5;
    default:
        return kEffectConnectionHidden;
    }
}

} // namespace

// Loads the pictures that are drawn again and again, but composes nothing: the display mode is
// still kNoDisplayMode, so setters called before setDisplayMode only store.
EffectConnection::EffectConnection(QWidget* parent)
    : CBgFrame_tollan(parent, nullptr)
{
    setupUi(this);
    m_knobLeftImage =
        NS_Utilities_tollan::sharedPicture(QStringLiteral(":/img/editor/nbqe_efc_knb_left.png"));
    m_knobCenterImage =
        NS_Utilities_tollan::sharedPicture(QStringLiteral(":/img/editor/nbqe_efc_knb_center.png"));
    m_lcdSwitchImage =
        NS_Utilities_tollan::sharedPicture(QStringLiteral(":/img/editor/nbqe_nsw_efc_lcd.png"));
    for (int on = 0; on < 2; ++on) {
        for (int colour = 0; colour < 3; ++colour)
            m_arrowImages[std::size_t(on)][std::size_t(colour)] =
                NS_Utilities_tollan::sharedPicture(QString::fromLatin1(kEffectConnectionArrows[on][colour]));
    }
}

EffectConnection::~EffectConnection() = default;

// Hidden knobs are left out, so a position in the list is not a Knob number. Mode 0 gives five
// areas, the first being chorus to reverb; mode 2 gives all eleven, and an unknown mode an empty
// list.
QList<QRect> EffectConnection::knobAreas(int mode)
{
    QList<QRect> areas;
    for (const EffectConnectionKnobRow& row : kEffectConnectionKnobs) {
        const EffectConnectionPlace& place = effectConnectionPlace(row, mode);
        if (place.left >= 0)
            areas << QRect(place.left, place.top, kKnobSize, kKnobSize);
    }
    return areas;
}

// An element outside 0 to 7 reads as off, which a caller cannot tell from a real element that is
// off.
bool EffectConnection::elementSwitch(int element) const
{
    return effectConnectionInRange(element, kElementCount - 1) && m_elementSwitch[std::size_t(element)];
}

// An element outside 0 to 7 reads as output 0, which is also a valid output.
int EffectConnection::elementOut(int element) const
{
    return effectConnectionInRange(element, kElementCount - 1) ? m_elementOut[std::size_t(element)] : 0;
}

// ---- drawing primitives ----

void EffectConnection::restoreAndDraw(int left, int top, const QPixmap& image, const QRect& source)
{
    // The painter is local, so it has ended before another drawing step opens its own on the same
    // picture.
    QPainter painter(&m_currentPicture);
    const QRect target(left, top, source.width(), source.height());
    // Source mode replaces the pixels, transparent ones included. With the normal mode,
    // transparent parts of the base would leave the old image visible beneath the new one.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(target, m_basePicture, target);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPixmap(target, image, source);
}

void EffectConnection::restoreAndDraw(int left, int top, const QPixmap& image)
{
    restoreAndDraw(left, top, image, image.rect());
}

// The image holds two states, dark in the upper half and lit in the lower. The base is not
// restored first, so the new half is painted over whatever was there.
void EffectConnection::drawHalf(int left, int top, const QPixmap& image, bool lit)
{
    const int half = image.height() / 2;
    QPainter painter(&m_currentPicture);
    painter.drawPixmap(QPoint(left, top), image, QRect(0, lit ? half : 0, image.width(), half));
}

void EffectConnection::drawKnob(int left, int top, int value, const QPixmap& strip)
{
    const int frameHeight = strip.height() / kEffectConnectionKnobFrames;
    // Spreads 0 to 127 over frames 0 to 20: 0 gives frame 0, 63 gives 1323 / 128 = frame 10, the
    // middle one, and 127 gives 2667 / 128 = frame 20. The clamp keeps any other value inside the
    // strip.
    const int frame = std::clamp(value * kEffectConnectionKnobFrames / 128, 0, kEffectConnectionKnobFrames - 1);
    restoreAndDraw(left, top, strip, QRect(0, frame * frameHeight, strip.width(), frameHeight));
}

// The drawing steps change only the stored picture; nothing reaches the frame until this call.
// Several steps can therefore share one update.
void EffectConnection::apply()
{
    setBackgroundPixmap(m_currentPicture);
}

// ---- rows ----

const QPixmap& EffectConnection::arrow(bool on, int output) const
{
    // The clamp keeps the index inside the three pictures whatever output is passed.
    return m_arrowImages[on ? 1 : 0][std::size_t(std::clamp(output, 0, kEffectConnectionOutputMax))];
}

void EffectConnection::drawElementArrow(int element)
{
    const std::size_t e = std::size_t(element);
    const QPixmap& image = arrow(m_elementSwitch[e], m_elementOut[e]);
    const int half = image.height() / 2;
    // Rows are 11 pixels apart, so element 0 has its arrow at 5 and element 7 at 82. The lower
    // half of the image is used for both states, because arrow() has already chosen between the on
    // and off pictures.
    restoreAndDraw(32, 5 + 11 * element, image, QRect(0, half, image.width(), half));
}

void EffectConnection::drawElementRow(int element)
{
    drawHalf(5, 4 + 11 * element, m_lcdSwitchImage, m_elementSwitch[std::size_t(element)]);
    drawElementArrow(element);
}

void EffectConnection::drawDrumKeyArrow()
{
    const QPixmap& image = arrow(m_drumKeySwitch, m_drumKeyOut);
    const int half = image.height() / 2;
    restoreAndDraw(41, 5, image, QRect(0, half, image.width(), half));
}

void EffectConnection::drawDrumKeyName()
{
    // Text is drawn into a small transparent picture first, which cuts a long name at 18 by 8
    // pixels and lets restoreAndDraw wipe the previous name in the same rectangle.
    QPixmap name(18, 8);
    name.fill(Qt::transparent);
    {
        // The inner block ends this painter before the picture is itself used as a drawing source.
        QPainter painter(&name);
        QFont font(QStringLiteral("NEBLA QE font 7 Reg"));
        font.setPixelSize(7);
        font.setWeight(QFont::Normal);
        font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferQuality | QFont::NoAntialias));
        painter.setFont(font);
        painter.setPen(QColor(255, 102, 0));
        painter.drawText(name.rect(), Qt::AlignLeft | Qt::AlignVCenter, m_drumKeyName);
    }
    restoreAndDraw(18, 5, name);
}

void EffectConnection::drawDrumKeyRow()
{
    drawHalf(5, 4, m_lcdSwitchImage, m_drumKeySwitch);
    drawDrumKeyName();
    drawDrumKeyArrow();
}

// Gives reading and writing access to the field behind a knob, so setKnob and drawKnobOfMode share
// one mapping. ReverbReturn leaves the switch for the final return; a new enumerator without its
// own case would end up on that field too.
int& EffectConnection::knobValue(Knob knob)
{
    switch (knob) {
    case Knob::DrumKeySendChorus:
        return m_drumKeySendChorus;
    case Knob::DrumKeySendReverb:
        return m_drumKeySendReverb;
    case Knob::InsEfSendChorus:
        return m_insEfSendChorus;
    case Knob::InsEfSendReverb:
        return m_insEfSendReverb;
    case Knob::SendChorus:
        return m_sendChorus;
    case Knob::SendReverb:
        return m_sendReverb;
    case Knob::ChorusToReverb:
        return m_chorusToReverb;
    case Knob::ChorusPan:
        return m_chorusPan;
    case Knob::ReverbPan:
        return m_reverbPan;
    case Knob::ChorusReturn:
        return m_chorusReturn;
    case Knob::ReverbReturn:
        break;
    }
    return m_reverbReturn;
}

// Draws from the stored value and does not call apply, so setDisplayMode can draw all knobs and
// update the frame once. False means that the picture is unchanged, either because no mode is
// composed or because this one lacks the knob.
bool EffectConnection::drawKnobOfMode(Knob knob)
{
    if (!composed())
        return false;
    const EffectConnectionKnobRow& row = kEffectConnectionKnobs[std::size_t(knob)];
    const EffectConnectionPlace& place = effectConnectionPlace(row, m_displayMode);
    if (place.left < 0)
        return false;
    drawKnob(place.left, place.top, knobValue(knob), row.centre ? m_knobCenterImage : m_knobLeftImage);
    return true;
}

// A value outside 0 to 127 is dropped and the old one stays. A valid value is kept even if the
// current mode hides the knob, and appears when setDisplayMode selects a mode that shows it.
void EffectConnection::setKnob(Knob knob, int value)
{
    if (!effectConnectionInRange(value, kEffectConnectionValueMax))
        return;
    knobValue(knob) = value;
    if (drawKnobOfMode(knob))
        apply();
}

// ---- modes and wires ----

void EffectConnection::setDisplayMode(int mode)
{
    const EffectConnectionModePicture* picture = nullptr;
    for (const EffectConnectionModePicture& candidate : kEffectConnectionModes) {
        if (candidate.mode == mode)
            picture = &candidate;
    }
    // Must be set before the drawing below, because drawKnobOfMode looks up its places by the
    // stored mode.
    m_displayMode = mode;
    // Takes the frame's size at this moment; a later resize does not recompose the picture.
    QPixmap composedPicture(size());
    composedPicture.fill(Qt::transparent);
    if (picture) {
        QPainter painter(&composedPicture);
        painter.drawPixmap(0, 0, NS_Utilities_tollan::sharedPicture(captionPicture(picture->background)));
        painter.drawPixmap(picture->overlayLeft, picture->overlayTop,
                           NS_Utilities_tollan::sharedPicture(QString::fromLatin1(picture->overlay)));
    }
    // Both start as the same picture, but only the current one is drawn on afterwards. The base
    // has to stay free of switches, names and knobs, or restoreAndDraw would bring old values
    // back.
    m_basePicture = composedPicture;
    m_currentPicture = composedPicture;
    if (mode == 1) {
        for (int element = 0; element < kElementCount; ++element)
            drawElementRow(element);
    } else if (mode == 2) {
        drawDrumKeyRow();
    }
    for (Knob knob : {Knob::DrumKeySendChorus, Knob::DrumKeySendReverb, Knob::InsEfSendChorus, Knob::InsEfSendReverb,
                      Knob::SendChorus, Knob::SendReverb, Knob::ChorusToReverb, Knob::ChorusPan, Knob::ReverbPan,
                      Knob::ChorusReturn, Knob::ReverbReturn})
        drawKnobOfMode(knob);
    apply();
}

// Only the rectangle of the new image is restored, so the wire pictures need equal sizes to
// replace one another without remains. It does not check the mode; callers do that first.
void EffectConnection::drawInsertionWire(const char* image)
{
    restoreAndDraw(kEffectConnectionWireLeft, kEffectConnectionWireTop,
                   NS_Utilities_tollan::sharedPicture(QString::fromLatin1(image)));
    apply();
}

// Switching on brings back the connection stored last, and switching off shows the through wire
// without forgetting that connection. The flag is set before the call to setEffectConnection,
// which would otherwise call back here without end.
void EffectConnection::setInsertionEffectSw(bool on)
{
    m_insertionOn = on;
    if (on) {
        setEffectConnection(m_effectConnection);
        return;
    }
    if (composed() && insertionWireMode())
        drawInsertionWire(kEffectConnectionThruWire);
}

// While insertion is off the value is only remembered and the through wire drawn. For example, 2
// set while off shows its own wire once setInsertionEffectSw(true) follows.
void EffectConnection::setEffectConnection(int value)
{
    m_effectConnection = value;
    if (!m_insertionOn) {
        setInsertionEffectSw(false);
        return;
    }
    if (!composed() || !insertionWireMode())
        return;
    // Connection 3 depends on the part, 0 to 2 come from the table. Any other value is stored but
    // leaves the wire drawn before in place.
    if (value == kEffectConnectionWire9)
        drawInsertionWire(m_wire9PartNumber == 0 ? kEffectConnectionWire9Lit : kEffectConnectionWire9Dark);
    else if (effectConnectionInRange(value, int(std::size(kEffectConnectionWires)) - 1))
        drawInsertionWire(kEffectConnectionWires[value]);
}

// The part number is stored in every case, since setEffectConnection reads it when connection 3 is
// chosen later.
void EffectConnection::setWire9Lit(int partNumber)
{
    const int previous = m_wire9PartNumber;
    m_wire9PartNumber = partNumber;
    if (!composed() || !insertionWireMode() || !m_insertionOn || m_effectConnection != kEffectConnectionWire9)
        return;
    // Draws only when the part changes to or from 0: going from 0 to 3 darkens the wire, 3 to 5
    // draws nothing, and 5 to 0 lights it.
    if (previous != 0 && partNumber == 0)
        drawInsertionWire(kEffectConnectionWire9Lit);
    else if (previous == 0 && partNumber != 0)
        drawInsertionWire(kEffectConnectionWire9Dark);
}

// ---- slots ----

void EffectConnection::setElementSw(int element, bool on)
{
    if (!effectConnectionInRange(element, kElementCount - 1))
        return;
    m_elementSwitch[std::size_t(element)] = on;
    if (composed() && m_displayMode == 1) {
        // The whole row is redrawn, because the arrow's picture depends on the switch as well as
        // on the output.
        drawElementRow(element);
        apply();
    }
}

// Both numbers are checked before anything is stored, so the array holds only outputs 0 to 2. The
// switch picture does not depend on the output, so redrawing the arrow is enough.
void EffectConnection::setElementOut(int element, int value)
{
    if (!effectConnectionInRange(element, kElementCount - 1) ||
        !effectConnectionInRange(value, kEffectConnectionOutputMax))
        return;
    m_elementOut[std::size_t(element)] = value;
    if (composed() && m_displayMode == 1) {
        drawElementArrow(element);
        apply();
    }
}

// The slot names count from 1 and the elements from 0, so setElementOut8 sets element 7. Each
// takes just the value, which lets a signal with a single number be connected directly.
void EffectConnection::setElementOut1(int value) { setElementOut(0, value); }
void EffectConnection::setElementOut2(int value) { setElementOut(1, value); }
void EffectConnection::setElementOut3(int value) { setElementOut(2, value); }
void EffectConnection::setElementOut4(int value) { setElementOut(3, value); }
void EffectConnection::setElementOut5(int value) { setElementOut(4, value); }
void EffectConnection::setElementOut6(int value) { setElementOut(5, value); }
void EffectConnection::setElementOut7(int value) { setElementOut(6, value); }
void EffectConnection::setElementOut8(int value) { setElementOut(7, value); }

// The arrow follows the switch, so both are redrawn; the name between them is left alone.
void EffectConnection::setDrumKeySw(bool on)
{
    m_drumKeySwitch = on;
    if (composed() && m_displayMode == 2) {
        drawHalf(5, 4, m_lcdSwitchImage, m_drumKeySwitch);
        drawDrumKeyArrow();
        apply();
    }
}

void EffectConnection::setDrumKeyName(QString name)
{
    m_drumKeyName = name;
    if (composed() && m_displayMode == 2) {
        drawDrumKeyName();
        apply();
    }
}

// An output outside 0 to 2 is ignored and the previous one kept.
void EffectConnection::setDrumKeyOut(int value)
{
    if (!effectConnectionInRange(value, kEffectConnectionOutputMax))
        return;
    m_drumKeyOut = value;
    if (composed() && m_displayMode == 2) {
        drawDrumKeyArrow();
        apply();
    }
}

// These slots only choose the knob; range check, storing and drawing happen in setKnob. For
// example, setSendChorus(100) in mode 1 draws frame 2100 / 128 = 16 at 243, 34, while in mode 0
// the value is stored without drawing.
void EffectConnection::setDrumKeySendChorus(int value) { setKnob(Knob::DrumKeySendChorus, value); }
void EffectConnection::setDrumKeySendReverb(int value) { setKnob(Knob::DrumKeySendReverb, value); }
void EffectConnection::setInsEfSendChorus(int value) { setKnob(Knob::InsEfSendChorus, value); }
void EffectConnection::setInsEfSendReverb(int value) { setKnob(Knob::InsEfSendReverb, value); }
void EffectConnection::setSendChorus(int value) { setKnob(Knob::SendChorus, value); }
void EffectConnection::setSendReverb(int value) { setKnob(Knob::SendReverb, value); }
void EffectConnection::setChorusToReverb(int value) { setKnob(Knob::ChorusToReverb, value); }
void EffectConnection::setChorusPan(int value) { setKnob(Knob::ChorusPan, value); }
void EffectConnection::setReverbPan(int value) { setKnob(Knob::ReverbPan, value); }
void EffectConnection::setChorusReturn(int value) { setKnob(Knob::ChorusReturn, value); }
void EffectConnection::setReverbReturn(int value) { setKnob(Knob::ReverbReturn, value); }
