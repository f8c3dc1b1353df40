/*
 * Turns the shared effect form into a page without a part: some part-level controls are deleted in
 * the constructor, others are hidden when the memory arrives. The constructor puts the two detail
 * panels into the stack and starts on the chorus; setMemAPI() hands them the memory and goes back
 * to the chorus. A mode change runs widgetShowHide() again, since the insertion switches depend on
 * the mode.
 */
#include "addons/maineditor/effectmulti/MultiCommonEffect.h"

#include "addons/maineditor/effectmulti/EffectConnection.h"
#include "addons/maineditor/effectmulti/EffectParamVariants.h"
#include "console/VornIMemAPI.h"
#include "framework/utilities/Utilities.h"

#include <QLabel>

namespace {

constexpr int kMultiCommonEffectDiagramMode = 0;

} // namespace

MultiCommonEffect::MultiCommonEffect(MainEditorIEditorExtensions_tollan* owner)
    : EffectSuperClass(owner)
{
    // The multi level has no part sends and no drum key.
    deleteFormWidget(drumEffectBackground);
    deleteFormWidget(dialInsChorusSend);
    deleteFormWidget(textInsChorusSend);
    deleteFormWidget(dialInsReverbSend);
    deleteFormWidget(textInsReverbSend);

    setBackgroundPixmap(NS_Utilities_tollan::sharedPicture(captionPicture(CaptionState::multiCommon)));
    // The switches' frame without the current part's switch, which is hidden here.
    insertionEffectSwBackground->setBackgroundPixmap(NS_Utilities_tollan::sharedPicture(
        captionFramePicture(CaptionState::multiCommon, CaptionFrame::insertionEffectSwBackground)));
    connection->setDisplayMode(kMultiCommonEffectDiagramMode);

    // Made without a parent because the stack takes them over in addWidget(). The chorus goes in
    // first, so it is the panel on top at the start.
    chorusDetail = new EffectParamChorus(nullptr);
    reverbDetail = new EffectParamReverb(nullptr);
    stackEffectParam->addWidget(chorusDetail);
    stackEffectParam->addWidget(reverbDetail);

    // The current part's switch is hidden here and must do nothing.
    insertionEffectSwCurrent->disconnect();

    // Set directly to match the stack's first panel; effectSelect(Chorus) would then find nothing
    // to change.
    currentEffect = Chorus;
    selectChorus->setCurrentImage(1);
    selectReverb->setCurrentImage(0);
}

void MultiCommonEffect::setMemAPI(IMemAPI* memory)
{
    EffectSuperClass::setMemAPI(memory);
    if (auto* core = dynamic_cast<VornIMemAPI_tollan*>(memory))
        core->MAPI_assignServer(this, -1, -1, -1);
    // These members are used without a null check, so they may be hidden but not deleted in the
    // constructor. The casts give the braced list the single element type it needs.
    for (QWidget* partLevel : {static_cast<QWidget*>(insertionEffectSwCurrent), static_cast<QWidget*>(dialChorusSend),
                               static_cast<QWidget*>(textChorusSend), static_cast<QWidget*>(dialReverbSend),
                               static_cast<QWidget*>(textReverbSend)})
        partLevel->hide();
    chorusDetail->setMemAPI(memory);
    reverbDetail->setMemAPI(memory);
    // Does nothing while the chorus is still selected; after a reverb selection it brings the
    // chorus back.
    effectSelect(Chorus);
    widgetShowHide();
}

void MultiCommonEffect::setPart(int)
{
    // Every control here has a fixed instance: no part to follow.
}

void MultiCommonEffect::effectSelect(EffectSelect select)
{
    selectChorusOrReverb(select, chorusDetail, reverbDetail);
}

void MultiCommonEffect::widgetShowHide()
{
    CEditorUpdateLock lock(this);
    EffectSuperClass::widgetShowHide();
    insertionEffectSwBackground->setVisible(!voiceMode());
}

void MultiCommonEffect::updateMode()
{
    EffectSuperClass::updateMode();
    widgetShowHide();
}
