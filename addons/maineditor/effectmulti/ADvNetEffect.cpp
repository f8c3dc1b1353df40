/*
 * Adapts the common effect page to an audio input: the constructor removes the drum and insertion
 * controls, adds an output form and two detail pages, and puts the routing diagram into its mode.
 * Changes of part, of voice mode and of the output selector all end in widgetShowHide, which works
 * out visibility and caption pictures afresh from the current state. The memory interface arrives
 * separately through setMemAPI, which passes it on to the detail pages.
 */
#include "addons/maineditor/effectmulti/ADvNetEffect.h"

#include "addons/maineditor/effectmulti/EffectConnection.h"
#include "addons/maineditor/effectmulti/EffectParamVariants.h"
#include "addons/maineditor/partcommon/EffectOutput.h"
#include "console/VornIMemAPI.h"
#include "framework/utilities/Utilities.h"

#include <QLabel>

namespace {

constexpr int kADvNetEffectDiagramMode = 5;

} // namespace

ADvNetEffect::ADvNetEffect(MainEditorIEditorExtensions_tollan* owner) : EffectSuperClass(owner) {
    deleteFormWidget(drumEffectBackground);
    deleteFormWidget(dialInsChorusSend);
    deleteFormWidget(textInsChorusSend);
    deleteFormWidget(dialInsReverbSend);
    deleteFormWidget(textInsReverbSend);
    deleteFormWidget(insertionEffectSwCurrent);
    // The background takes its frame and the sixteen switches with it: none
    // of their members may point anywhere afterwards.
    deleteFormWidget(insertionEffectSwBackground);
    insertionEffectSwFrame = nullptr;
    for (COnOffButton_tollan** insertionSwitch :
         {&insertionEffectSw1, &insertionEffectSw2, &insertionEffectSw3, &insertionEffectSw4,
          &insertionEffectSw5, &insertionEffectSw6, &insertionEffectSw7, &insertionEffectSw8,
          &insertionEffectSw9, &insertionEffectSw10, &insertionEffectSw11, &insertionEffectSw12,
          &insertionEffectSw13, &insertionEffectSw14, &insertionEffectSw15, &insertionEffectSw16})
        *insertionSwitch = nullptr;

    setBackgroundPixmap(NS_Utilities_tollan::sharedPicture(captionPicture(CaptionState::audioInput)));

    // The output form must exist before the connect below and before widgetShowHide runs, since
    // both reach through it without a null check.
    outputForm = new EffectOutput(nullptr);
    stackElementOut->addWidget(outputForm);
    chorusDetail = new EffectParamChorus(nullptr);
    reverbDetail = new EffectParamReverb(nullptr);
    // The order matters: effectSelect takes page 0 as chorus and page 1 as reverb.
    stackEffectParam->addWidget(chorusDetail);
    stackEffectParam->addWidget(reverbDetail);

    const QString chorusSend = QStringLiteral("FEkMultiAudioInputPartParam8/kChorusSend");
    const QString reverbSend = QStringLiteral("FEkMultiAudioInputPartParam8/kReverbSend");
    // Dial and text field of a send get the same address, so both stand for one parameter.
    dialChorusSend->setNamedAddress(chorusSend);
    textChorusSend->setNamedAddress(chorusSend);
    dialReverbSend->setNamedAddress(reverbSend);
    textReverbSend->setNamedAddress(reverbSend);

    connect(outputForm->outputSelect, &QAbstractSlider::valueChanged, this, &ADvNetEffect::widgetShowHide);

    currentEffect = Chorus;
    // Until a mode is set, the diagram only stores the values it is given and draws none of them.
    connection->setDisplayMode(kADvNetEffectDiagramMode);
    selectChorus->setCurrentImage(1);
    selectReverb->setCurrentImage(0);
}

ADvNetEffect::~ADvNetEffect() = default;

void ADvNetEffect::setMemAPI(IMemAPI* memory) {
    EffectSuperClass::setMemAPI(memory);
    chorusDetail->setMemAPI(memory);
    reverbDetail->setMemAPI(memory);
}

// Without a VornIMemAPI_tollan behind memAPI() the two server assignments are skipped, but the
// part number is still stored and the page refreshed.
void ADvNetEffect::setPart(int part) {
    CEditorUpdateLock lock(this);
    setPartNumber(part);
    if (auto* core = dynamic_cast<VornIMemAPI_tollan*>(memAPI())) {
        core->MAPI_assignServerPart(outputForm, part);
        core->MAPI_assignServerPart(upperRightBackground, part);
    }
    widgetShowHide();
}

void ADvNetEffect::updateMode() {
    EffectSuperClass::updateMode();
    const bool voice = voiceMode();
    chorusDetail->setPartLayout(voice);
    reverbDetail->setPartLayout(voice);
    widgetShowHide();
}

// Output selector value 0 shows the dry level and both sends; any other value hides these six
// controls and picks pictures without their captions. The base version runs first, so the
// visibility set here has the last word.
void ADvNetEffect::widgetShowHide() {
    CEditorUpdateLock lock(this);
    EffectSuperClass::widgetShowHide();
    const bool mainOut = outputForm->outputSelect->value() == 0;
    for (QWidget* widget :
         {static_cast<QWidget*>(outputForm->dialDryLevel), static_cast<QWidget*>(outputForm->textDryLevel),
          static_cast<QWidget*>(dialChorusSend), static_cast<QWidget*>(textChorusSend),
          static_cast<QWidget*>(dialReverbSend), static_cast<QWidget*>(textReverbSend)})
        widget->setVisible(mainOut);
    // The captions of the sends and of the dry level are in the pictures: the
    // ones without them while they are hidden.
    setBackgroundPixmap(NS_Utilities_tollan::sharedPicture(captionPicture(
        voiceMode() ? CaptionState::audioInputVoice : CaptionState::audioInput, mainOut ? 0u : CaptionSwitch::nosends)));
    using Output = Ui::EffectOutput;
    // The output form has a background of its own, so its dry level caption has to be switched
    // separately from the page's.
    outputForm->setBackgroundPixmap(NS_Utilities_tollan::sharedPicture(
        Output::captionPicture(Output::CaptionState::page, mainOut ? 0u : Output::CaptionSwitch::nodry)));
}

void ADvNetEffect::effectSelect(EffectSelect select) {
    selectChorusOrReverb(select, stackEffectParam->widget(0), stackEffectParam->widget(1));
}
