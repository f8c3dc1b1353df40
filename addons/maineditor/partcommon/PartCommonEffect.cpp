/*
 * Shows one part's effect routing and keeps the controls, the routing diagram and the element
 * panels in step with the memory. setMemAPI creates the notifiers, and setPart points them at the
 * part or, for a drum voice, at the part and its current key; their slots then update the diagram
 * and the panels or run widgetShowHide. That method works out afresh which controls and pictures
 * show and ends by letting effectSelect correct the chosen detail panel. currentDrumKey has to be
 * stored before anything is bound by key, because assignPartKey reads it.
 */
#include "addons/maineditor/partcommon/PartCommonEffect.h"

#include "addons/maineditor/effectmulti/EffectConnection.h"
#include "addons/maineditor/effectmulti/EffectElementOut.h"
#include "addons/maineditor/effectmulti/EffectParamVariants.h"
#include "addons/maineditor/effectmulti/EffectPartInsertion.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/NotifierRelease.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"

#include <QLabel>

#include <utility>

namespace {

// Values for EffectConnection::setDisplayMode: updateVoiceType passes 2 for a drum voice and 1 for
// any other.
constexpr int kPartCommonEffectNormalMode = 1;
constexpr int kPartCommonEffectDrumMode = 2;
constexpr int kPartCommonEffectInsertionLeft = 82;
constexpr int kPartCommonEffectInsertionTop = 43;
// The editor's selected element (a drum voice's key): block 216, parameter 10.
constexpr short kPartCommonEffectStateBlock = 216;
constexpr short kPartCommonEffectSelectElement = 10;

// Gives null both for no memory and for another implementation of IMemAPI, so callers test the
// result before they use it.
VornIMemAPI_tollan* partCommonEffectCore(IMemAPI* memory) {
    return dynamic_cast<VornIMemAPI_tollan*>(memory);
}

} // namespace

// Builds the page in its non-drum state. The drum panel and the insertion sends start hidden;
// updateVoiceType and widgetShowHide bring them in when the state calls for them.
PartCommonEffect::PartCommonEffect(MainEditorIEditorExtensions_tollan* owner) : EffectSuperClass(owner) {
    drumEffectBackground->hide();
    for (QWidget* widget :
         {static_cast<QWidget*>(dialInsChorusSend), static_cast<QWidget*>(textInsChorusSend),
          static_cast<QWidget*>(dialInsReverbSend), static_cast<QWidget*>(textInsReverbSend)})
        widget->hide();

    // updateVoiceType picks these pages by number, 0 for the elements and 1 for the drum key, so
    // the order of the two addWidget calls must stay.
    normalElementOut = new EffectElementOutNormal(nullptr);
    drumKeyOut = new EffectElementOutDrum(nullptr);
    stackElementOut->addWidget(normalElementOut);
    stackElementOut->addWidget(drumKeyOut);

    insertionArea = new EffectPartInsertion(this);
    insertionArea->move(kPartCommonEffectInsertionLeft, kPartCommonEffectInsertionTop);

    connection->setDisplayMode(kPartCommonEffectNormalMode);

    // effectSelect relies on this page order: 0 is the insertion panel that both insertion effects
    // share, 1 the chorus and 2 the reverb.
    insertionDetail = new EffectParamPartInsertion(nullptr);
    chorusDetail = new EffectParamChorus(nullptr);
    reverbDetail = new EffectParamReverb(nullptr);
    stackEffectParam->addWidget(insertionDetail);
    stackEffectParam->addWidget(chorusDetail);
    stackEffectParam->addWidget(reverbDetail);

    adoptWidget(insertionArea->selectInsertionEffectA);
    adoptWidget(insertionArea->selectInsertionEffectB);

    // pressed fires as the mouse button goes down, so the selection changes before the button is
    // released.
    connect(insertionArea->selectInsertionEffectA, &QAbstractButton::pressed, this,
            &EffectSuperClass::effectSelectA);
    connect(insertionArea->selectInsertionEffectB, &QAbstractButton::pressed, this,
            &EffectSuperClass::effectSelectB);
    // The diagram follows the slider directly, without a pass through this page.
    connect(insertionArea->insertionEffectConnectType, &QAbstractSlider::valueChanged, connection,
            &EffectConnection::setEffectConnection);
    // Each pair ties a send dial to the diagram setter that mirrors it. The setters share one
    // signature, which lets a single loop connect them all.
    const std::pair<CPopupDial_tollan*, void (EffectConnection::*)(int)> sends[] = {
        {drumKeyOut->dialChorusSend, &EffectConnection::setDrumKeySendChorus},
        {drumKeyOut->dialReverbSend, &EffectConnection::setDrumKeySendReverb},
        {dialInsChorusSend, &EffectConnection::setInsEfSendChorus},
        {dialInsReverbSend, &EffectConnection::setInsEfSendReverb},
    };
    for (const auto& [dial, set] : sends)
        connect(dial, &CDial_tollan::memoryAPIValueChange, connection, set);
    // The lists' openConfirm() is a protected slot: reached through its name.
    connect(insertionArea->insertionEffectACategory, SIGNAL(clicked()), insertionArea->insertionEffectAType,
            SLOT(openConfirm()));
    connect(insertionArea->insertionEffectBCategory, SIGNAL(clicked()), insertionArea->insertionEffectBType,
            SLOT(openConfirm()));

    // Sets the starting selection by hand: image 1 lights a bar and image 0 darkens it, as in
    // effectSelect. The insertion panel is the matching page, since it was added first.
    currentEffect = InsertionA;
    insertionArea->selectInsertionEffectA->setCurrentImage(1);
    insertionArea->selectInsertionEffectB->setCurrentImage(0);
    selectChorus->setCurrentImage(0);
    selectReverb->setCurrentImage(0);
}

PartCommonEffect::~PartCommonEffect() = default;

// Does nothing without a usable memory or for a null object, so setPart can run before the
// notifiers exist.
void PartCommonEffect::assignPart(QObject* object) const {
    if (VornIMemAPI_tollan* core = partCommonEffectCore(memAPI()); core && object)
        core->MAPI_assignServerPart(object, part());
}

// Binds to the part and the current key together. The binding does not follow either number by
// itself: after a change of part or key the caller has to assign the object again.
void PartCommonEffect::assignPartKey(QObject* object) const {
    if (VornIMemAPI_tollan* core = partCommonEffectCore(memAPI()); core && object)
        core->MAPI_assignServerPartElement(object, part(), currentDrumKey);
}

// Replaces the notifiers when the memory changes. The old ones are released even when the new
// memory is null; the page then has none, and widgetShowHide uses its defaults.
void PartCommonEffect::setMemAPI(IMemAPI* memory) {
    EffectSuperClass::setMemAPI(memory);
    releaseNotifiers(elementOutNotifiers, elementSwitchNotifiers, currentKeyOutNotifier, currentKeySwitchNotifier,
                     drumKeyNotifier, partInsertionNotifier, partOutputNotifier, currentKeyOutputNotifier);
    if (!memory) return;
    const int channel = part();
    // SLOT() makes a string that Qt looks up at run time, so a misspelt name still compiles. These
    // slots belong to the diagram, which receives the routing reports directly.
    static const char* const routingSlots[kElementCount] = {
        SLOT(setElementOut1(int)), SLOT(setElementOut2(int)), SLOT(setElementOut3(int)),
        SLOT(setElementOut4(int)), SLOT(setElementOut5(int)), SLOT(setElementOut6(int)),
        SLOT(setElementOut7(int)), SLOT(setElementOut8(int))};
    // These slots belong to this page, which passes every switch on to the element panel and the
    // diagram through elementSwChanged.
    static const char* const switchSlots[kElementCount] = {
        SLOT(elementSwChanged1(int)), SLOT(elementSwChanged2(int)), SLOT(elementSwChanged3(int)),
        SLOT(elementSwChanged4(int)), SLOT(elementSwChanged5(int)), SLOT(elementSwChanged6(int)),
        SLOT(elementSwChanged7(int)), SLOT(elementSwChanged8(int))};
    // The element number is padded to two digits, so n = 3 gives
    // FE03kVoiceElementParam8/kInsertionEffectSwitch. The name carries the element and the channel
    // argument the part.
    for (int n = 0; n < kElementCount; ++n)
        elementOutNotifiers[std::size_t(n)] = CSimpleNotifier_tollan::Create(
            *memory, connection,
            QStringLiteral("FE%1kVoiceElementParam8/kInsertionEffectSwitch").arg(n, 2, 10, QLatin1Char('0')),
            channel, routingSlots[n]);
    // Unlike the numbered element addresses, the FC ones follow the current key; setPart and
    // drumKeyChanged bind this notifier through assignPartKey.
    currentKeyOutNotifier = CSimpleNotifier_tollan::Create(
        *memory, this, QStringLiteral("FCkVoiceElementParam8/kInsertionEffectSwitch"), channel,
        SLOT(elementOutCurrentChanged(int)));
    for (int n = 0; n < kElementCount; ++n)
        elementSwitchNotifiers[std::size_t(n)] = CSimpleNotifier_tollan::Create(
            *memory, this,
            QStringLiteral("FE%1kVoiceElementParam8/kElementAssign").arg(n, 2, 10, QLatin1Char('0')), channel,
            switchSlots[n]);
    currentKeySwitchNotifier =
        CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("FCkVoiceElementParam8/kElementAssign"),
                                       channel, SLOT(elementSwCurrentChanged(int)));
    // The selected element is editor state and not part data: its notifier is made with channel 0,
    // and setPart does not bind it again.
    drumKeyNotifier = CSimpleNotifier_tollan::Create(
        *memory, this, QStringLiteral("00kEditorState/kSelectElement"), 0, SLOT(drumKeyChanged(int)));
    // The address comes from the switch widget itself, so the widget and the notifier follow the
    // same parameter.
    partInsertionNotifier = CSimpleNotifier_tollan::Create(
        *memory, this, insertionEffectSwCurrent->namedAddress(), channel, SLOT(widgetShowHide()));
    partOutputNotifier = CSimpleNotifier_tollan::Create(
        *memory, this, QStringLiteral("FEkMultiPartParam8/kOutputSelect"), channel, SLOT(widgetShowHide()));
    currentKeyOutputNotifier =
        CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("FCkVoiceElementParam8/kOutputSelect"),
                                       channel, SLOT(widgetShowHide()));

    if (VornIMemAPI_tollan* core = partCommonEffectCore(memory))
        core->MAPI_assignServer(insertionEffectSwBackground, -1, -1, -1);
    insertionDetail->setMemAPI(memory);
    chorusDetail->setMemAPI(memory);
    reverbDetail->setMemAPI(memory);
    // Comes last because it ends in widgetShowHide, which reads the notifiers made above.
    updateVoiceType();
}

// Moves the page to another part. The number is stored first, since assignPart and assignPartKey
// read it back through part().
void PartCommonEffect::setPart(int part) {
    CEditorUpdateLock lock(this);
    setPartNumber(part);
    assignPart(normalElementOut);
    assignPartKey(drumKeyOut);
    assignPart(insertionEffectSwCurrent);
    assignPart(insertionArea);
    assignPart(upperRightBackground);
    connection->setWire9Lit(part);
    // Keeps the insertion effect that was on show: block 0 stays A and block 1 stays B on the new
    // part.
    insertionDetail->setPartBlock(part, insertionBlockShown);
    for (std::size_t n = 0; n < kElementCount; ++n) {
        assignPart(elementOutNotifiers[n]);
        assignPart(elementSwitchNotifiers[n]);
    }
    // The notifiers for the current key need the part and the key together; assignPart would not
    // pass the key.
    assignPartKey(currentKeyOutNotifier);
    assignPartKey(currentKeySwitchNotifier);
    assignPart(partInsertionNotifier);
    assignPart(partOutputNotifier);
    assignPartKey(currentKeyOutputNotifier);
    // Has to follow the rebinding, because it reads the part output, the insertion switch and the
    // key output from the notifiers.
    widgetShowHide();
    // The type names are asked for by part, so both lists are filled again; without a memory there
    // is nothing to read them from.
    if (IMemAPI* memory = memAPI()) {
        MainEditorIEditorExtensions_tollan::effectTypeNameList(insertionArea->insertionEffectAType, memory,
                                                               part);
        MainEditorIEditorExtensions_tollan::effectTypeNameList(insertionArea->insertionEffectBType, memory,
                                                               part);
    }
}

// Passes the mode to the chorus and reverb panels for their layout, then works out visibility
// again, since most of those rules depend on the mode.
void PartCommonEffect::updateMode() {
    EffectSuperClass::updateMode();
    const bool voice = voiceMode();
    chorusDetail->setPartLayout(voice);
    reverbDetail->setPartLayout(voice);
    widgetShowHide();
}

// Switches the diagram, the element page and the drum background together so that they agree on
// the voice type, before widgetShowHide settles the controls.
void PartCommonEffect::updateVoiceType() {
    CEditorUpdateLock lock(this);
    EffectSuperClass::updateVoiceType();
    const bool drum = voiceTypeFlag();
    connection->setDisplayMode(drum ? kPartCommonEffectDrumMode : kPartCommonEffectNormalMode);
    stackElementOut->setCurrentIndex(drum ? 1 : 0);
    drumEffectBackground->setVisible(drum);
    widgetShowHide();
}

// Works from the current state and not from what changed, so a slot can call it whichever value
// moved. It can also run before the notifiers exist, hence the null checks.
void PartCommonEffect::widgetShowHide() {
    CEditorUpdateLock lock(this);
    EffectSuperClass::widgetShowHide();
    const bool voice = voiceMode();
    const bool drum = voiceTypeFlag();
    // Without notifiers the part output counts as kOutputMain, the key output as 0 and the
    // insertion as switched on.
    const int partOutput = partOutputNotifier ? partOutputNotifier->getValue() : 0;
    const int keyOutput = currentKeyOutputNotifier ? currentKeyOutputNotifier->getValue() : 0;
    const bool insertionOn = !partInsertionNotifier || partInsertionNotifier->getValue() != 0;
    // In voice mode the voice type alone decides, and exactly one of the two is true. In multi
    // mode the part's output select decides, so a value such as 5 makes both false.
    const bool mainOut = voice ? !drum : partOutput == kOutputMain;
    const bool drumOut = voice ? drum : partOutput == kOutputDrum;

    insertionEffectSwFrame->setVisible(!voice);
    // Two conditions must hold: the key's routing is 0 or the insertion is off, and the output is
    // main, or drum with key output 0. Example: multi mode with part output 25, key output 0 and
    // routing 1 gives false with the insertion on and true with it off.
    drumKeyOut->showDrumControls((currentKeyRouting == 0 || !insertionOn) &&
                                 (mainOut || (drumOut && keyOutput == 0)));
    const bool insertionSends = drum && currentKeyRouting != 0;
    for (QWidget* widget :
         {static_cast<QWidget*>(dialInsChorusSend), static_cast<QWidget*>(textInsChorusSend),
          static_cast<QWidget*>(dialInsReverbSend), static_cast<QWidget*>(textInsReverbSend)})
        widget->setVisible(insertionSends);
    // True in voice mode for both voice types; in multi mode it fails for an output other than 0
    // or 25.
    const bool partSends = mainOut || drumOut;
    for (QWidget* widget : {static_cast<QWidget*>(dialChorusSend), static_cast<QWidget*>(textChorusSend),
                            static_cast<QWidget*>(dialReverbSend), static_cast<QWidget*>(textReverbSend)})
        widget->setVisible(partSends);
    // The captions are drawn into the pictures: the page and the drum panel show
    // the ones with the captions of the sends they show.
    const unsigned sends = (partSends ? 0u : CaptionSwitch::nosends) | (insertionSends ? CaptionSwitch::ins : 0u);
    // Copies of one pixmap share a cacheKey, so comparing the keys avoids setting the same picture
    // again on each pass.
    const QPixmap background =
        NS_Utilities_tollan::sharedPicture(captionPicture(voice ? CaptionState::voice : CaptionState::multi, sends));
    if (backgroundPixmap().cacheKey() != background.cacheKey()) setBackgroundPixmap(background);
    const QPixmap panel = NS_Utilities_tollan::sharedPicture(
        captionPicture(voice ? CaptionState::voiceDrum : CaptionState::multiDrum, sends));
    if (drumEffectBackground->backgroundPixmap().cacheKey() != panel.cacheKey())
        drumEffectBackground->setBackgroundPixmap(panel);
    // Voice mode shows the insertion area whatever the switch says; in multi mode the switch
    // decides.
    insertionArea->setVisible(voice || insertionOn);
    connection->setInsertionEffectSw(insertionOn);
    // A selected insertion whose bar has just gone falls back to the chorus.
    effectSelect(EffectSelect(currentEffect));
}

// Changes the detail panel and the lit bar. The fallback to the chorus comes before the comparison
// with currentEffect, so a current insertion whose bar is hidden gets replaced and does not return
// early.
void PartCommonEffect::effectSelect(EffectSelect select) {
    if ((select == InsertionA && insertionArea->selectInsertionEffectA->isHidden()) ||
        (select == InsertionB && insertionArea->selectInsertionEffectB->isHidden()))
        select = Chorus;
    if (select == currentEffect) return;
    currentEffect = select;
    CEditorUpdateLock lock(this);
    stackEffectParam->hide();
    COnOffButton_tollan* const bars[4] = {insertionArea->selectInsertionEffectA,
                                          insertionArea->selectInsertionEffectB, selectChorus, selectReverb};
    // Sets the images of all four bars by position, so lighting one also darkens the one lit
    // before.
    auto light = [&bars](int lit) {
        for (int i = 0; i < 4; ++i)
            bars[i]->setCurrentImage(i == lit ? 1 : 0);
    };
    switch (select) {
    case InsertionA:
    case InsertionB: {
        // A and B share one panel, which is bound again when the block differs. Going from A to
        // the chorus and back to A leaves insertionBlockShown at 0 and skips the call.
        const int block = select == InsertionA ? 0 : 1;
        if (insertionBlockShown != block) {
            insertionBlockShown = block;
            insertionDetail->setPartBlock(part(), block);
        }
        // The enum value serves as the position in bars, so InsertionA and InsertionB must be 0
        // and 1.
        light(select);
        stackEffectParam->setCurrentIndex(0);
        break;
    }
    case Chorus:
        // Bar and page numbers differ here because two bars share page 0: the chorus is bar 2 and
        // page 1, the reverb bar 3 and page 2.
        light(2);
        stackEffectParam->setCurrentIndex(1);
        break;
    case Reverb:
        light(3);
        stackEffectParam->setCurrentIndex(2);
        break;
    default:
        break;
    }
    if (!coverLabel()->isHidden()) showCover(true);
}

void PartCommonEffect::setEffectConnection(int connectionValue) {
    if (connectionValue != connectionType) insertionArea->repaint();
    connectionType = connectionValue;
}

// Stores the key first, since the assignPartKey calls below bind to it, and works out visibility
// last, because the new key can have another output.
void PartCommonEffect::drumKeyChanged(int key) {
    CEditorUpdateLock lock(this);
    currentDrumKey = key;
    QString name;
    // The name is the display text of the selected-element parameter for this key. Spaces are
    // taken out afterwards, so a text like "C 1" becomes "C1"; without a usable memory the name
    // stays empty.
    if (VornIMemAPI_tollan* core = partCommonEffectCore(memAPI()))
        core->MAPI_getDisplayStringForValue(0, 0, &name, nullptr, key, 0, kPartCommonEffectStateBlock,
                                            kPartCommonEffectSelectElement);
    name.remove(QLatin1Char(' '));
    connection->setDrumKeyName(name);
    assignPartKey(drumKeyOut);
    assignPartKey(currentKeyOutNotifier);
    assignPartKey(currentKeySwitchNotifier);
    assignPartKey(currentKeyOutputNotifier);
    widgetShowHide();
}

// Visibility depends on the routing, so it is worked out again when the value differs from the
// stored one, while the diagram is told on every report.
void PartCommonEffect::elementOutCurrentChanged(int value) {
    if (value != currentKeyRouting) {
        currentKeyRouting = value;
        widgetShowHide();
    }
    connection->setDrumKeyOut(value);
}

// A non-zero value counts as on; the drum panel and the diagram are told together so that they
// agree.
void PartCommonEffect::elementSwCurrentChanged(int value) {
    drumKeyOut->setSwitch(value != 0);
    connection->setDrumKeySw(value != 0);
}

// The common end of the eight slots below. element counts from 0, while the slots' names count
// from 1.
void PartCommonEffect::elementSwChanged(int element, int value) {
    normalElementOut->setElementSwitch(element, value != 0);
    connection->setElementSw(element, value != 0);
}

// The report carries the value alone, so each element needs a slot of its own to tell which one
// changed: elementSwChanged1 stands for element 0.
void PartCommonEffect::elementSwChanged1(int value) {
    elementSwChanged(0, value);
}
void PartCommonEffect::elementSwChanged2(int value) {
    elementSwChanged(1, value);
}
void PartCommonEffect::elementSwChanged3(int value) {
    elementSwChanged(2, value);
}
void PartCommonEffect::elementSwChanged4(int value) {
    elementSwChanged(3, value);
}
void PartCommonEffect::elementSwChanged5(int value) {
    elementSwChanged(4, value);
}
void PartCommonEffect::elementSwChanged6(int value) {
    elementSwChanged(5, value);
}
void PartCommonEffect::elementSwChanged7(int value) {
    elementSwChanged(6, value);
}
// Matches the last entry of switchSlots; raising kElementCount needs a further slot here and a
// further entry in both slot tables.
void PartCommonEffect::elementSwChanged8(int value) {
    elementSwChanged(7, value);
}
