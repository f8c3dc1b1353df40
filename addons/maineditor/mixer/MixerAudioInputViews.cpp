/*
 * Builds the mixer views for the audio input: a common row and one strip, in a small and a large
 * view that each switch between two layouts. A concrete view runs setupUi, then hands its widgets
 * to buildAudioInputView, which connects the select buttons and installs the event filters. Memory
 * arrives later through bindMemAPI, which ties the common row, the strip and the edit flag to it.
 * The select buttons hold the selection state: partSelect passes it to the window, and
 * updateSelectHighlight draws it.
 */
#include "addons/maineditor/mixer/MixerViews.h"

#include "addons/maineditor/mixer/MixerPartSelect.h"
#include "addons/maineditor/mixer/MixerViewHelpers.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/NotifierRelease.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
#include "widgets/VPopup.h"

#include <QPushButton>

using namespace mixer_views;

// ---- audio input -----------------------------------------------------------------------

MixerADvNETSBar::MixerADvNETSBar(QWidget* parent, MainEditorIEditorExtensions_tollan* owner, int left, int top)
    : MixerADvNETBarBase_tollan(parent, owner)
{
    setupUi(this);
    bindHighlights(selectOP, selectS, left, top);
}

MixerADvNETLBar::MixerADvNETLBar(QWidget* parent, MainEditorIEditorExtensions_tollan* owner, int left, int top)
    : MixerADvNETBarBase_tollan(parent, owner)
{
    // Starts the strip in the full-width state, matching the large view's initStretched(true).
    // outputSelectChanged reads the same flag.
    m_highlight.stretched = true;
    setupUi(this);
    bindHighlights(selectL, selectM, left, top);
    connect(popupOutputSelect, &QAbstractSlider::valueChanged, this, &MixerADvNETLBar::outputSelectChanged);
}

void MixerADvNETLBar::stretch(bool on)
{
    MixerADvNETBarBase_tollan::stretch(on);
    // Beside a page the strip shows no control.
    for (QWidget* column : std::initializer_list<QWidget*>{dialPan, sliderLevel, textLevel, popupOutputSelect})
        column->setVisible(on);
    // The sends are left out of the loop because they depend on the chosen output as well as on
    // the width, so they are worked out again here.
    outputSelectChanged(popupOutputSelect->value());
}

// Needs both conditions: a stretched strip on output 0 shows the two sends, while output 1, or any
// output beside a page, hides them.
void MixerADvNETLBar::outputSelectChanged(int output)
{
    // The sends act only on the stereo output.
    const bool sends = m_highlight.stretched && output == 0;
    dialChorusSend->setVisible(sends);
    dialReverbSend->setVisible(sends);
}

MixerADvNETBase_tollan::MixerADvNETBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : MixerViewBase_tollan(parent, owner)
{
}

MixerADvNETBase_tollan::~MixerADvNETBase_tollan()
{
    // The filters go while the row and strip they watch still exist, as child widgets are
    // destroyed later, in the QWidget destructor. Qt drops a deleted filter from the objects it
    // was installed on.
    delete audioInputBarFilter;
    delete multiBarFilter;
    delete audioInputRadioFilter;
    delete multiRadioFilter;
}

// Called once by each concrete constructor, after setupUi has made the widgets passed in. The
// stretched state must be set by then too, since it decides which common highlight starts hidden.
void MixerADvNETBase_tollan::buildAudioInputView(QFrame* commonRow, CExpress* commonFull, CExpress* commonSide,
                                                 QPushButton* tab, MixerADvNETBarBase_tollan* bar)
{
    m_tab = tab;
    m_bar = bar;
    (isStretched() ? commonSide : commonFull)->hide();
    setCommonRow(commonRow, CMixerPartSelect::kEditFlagCommon);
    setCommonHighlights(commonFull, commonSide);
    CMixerPartSelect* multiSelect = commonSelectButton();
    // A full mouse click emits both signals, pressed on the way down and clicked on release, so
    // partSelect must bear being run twice.
    connect(multiSelect, &QAbstractButton::pressed, this, &MixerADvNETBase_tollan::partSelect);
    connect(multiSelect, &QAbstractButton::clicked, this, &MixerADvNETBase_tollan::partSelect);
    // The strip shows audio-input part 1; setMemAPI binds it.
    bar->setPart(kAudioInputInstance);
    // No edit-flag mark and no receive light on this row.
    CMixerPartSelect* audioSelect =
        addSelectButton(bar, QStringLiteral("vNET"), QString::fromLatin1(kMixerViewsWideSelectImage), -1);
    connect(audioSelect, &QAbstractButton::pressed, this, &MixerADvNETBase_tollan::partSelect);
    connect(audioSelect, &QAbstractButton::clicked, this, &MixerADvNETBase_tollan::partSelect);
    // The highlights go behind the strip's other widgets; the full one is lowered last and ends up
    // at the very bottom.
    bar->sideHighlight()->lower();
    bar->fullHighlight()->lower();
    if (MainEditorIEditorExtensions_tollan* window = owner()) {
        audioInputBarFilter = new CADvNetBarEventFilter(window, this);
        audioInputBarFilter->setStrip(bar);
        MainEditorIEditorExtensions_tollan::installEventFilterTree(bar, audioInputBarFilter);
        audioInputRadioFilter = new CMixerRadioEventFilter(window, this);
        audioSelect->installEventFilter(audioInputRadioFilter);
        multiBarFilter = new CMultiBarEventFilter(window, this);
        multiBarFilter->setStrip(commonRow);
        MainEditorIEditorExtensions_tollan::installEventFilterTree(commonRow, multiBarFilter);
        multiRadioFilter = new CMixerRadioEventFilter(window, this);
        multiSelect->installEventFilter(multiRadioFilter);
    }
    setTabLayout({{bar}, nullptr, nullptr, tab});
}

void MixerADvNETBase_tollan::bindCommon(IMemAPI* memory)
{
    memory->MAPI_assignServer(this, 0);
}

void MixerADvNETBase_tollan::bindMemAPI(IMemAPI* memory)
{
    // The old notifier goes first, so a null memory leaves the view without one. The binding below
    // needs a real object, as Create takes it by reference.
    releaseNotifier(editFlagNotifier);
    if (!memory)
        return;
    bindCommon(memory);
    m_bar->setMemAPI(memory);
    m_bar->setPart(kAudioInputInstance);
    editFlagNotifier =
        CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("FEkEditFlag/kAll"), 0, SLOT(updateEditFlag()));
    // Called by hand to show the flag's present state at once instead of waiting for its first
    // change.
    updateEditFlag();
}

void MixerADvNETBase_tollan::setPart(int index)
{
    // There is a single strip, so any other index leaves the selection as it is.
    if (index == 0)
        checkSelect(0);
}

void MixerADvNETBase_tollan::voiceMode(bool on)
{
    m_voiceMode = on;
    setCommonNameVoiceMode(on);
    update();
}

void MixerADvNETBase_tollan::partSelect()
{
    if (MainEditorIEditorExtensions_tollan* window = owner()) {
        // The common button wins if both are checked; with neither checked the window is not told
        // and only the highlight is refreshed.
        if (commonSelectButton()->isChecked())
            window->selectMultiCommon(false);
        else if (selectButton(0)->isChecked())
            window->selectADvNET(0, false);
    }
    updateSelectHighlight();
}

void MixerADvNETBase_tollan::updateSelectHighlight()
{
    MixerViewBase_tollan::updateSelectHighlight();
    // Uses the same precedence as partSelect, so the strip is never lit while the common row is
    // selected.
    m_bar->select(!commonSelectButton()->isChecked() && selectButton(0)->isChecked());
}

void MixerADvNETBase_tollan::updateEditFlag()
{
    if (editFlagNotifier)
        commonSelectButton()->setEditFlag(editFlagNotifier->getValue() != 0);
}

void MixerADvNETBase_tollan::applyLayout()
{
    MixerViewBase_tollan::applyLayout();
    m_bar->stretch(isStretched());
}

MixerADvNETS::MixerADvNETS(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : MixerADvNETBase_tollan(parent, owner)
{
    setupUi(this);
    backgroundOP->hide();
    setLayoutBackgrounds(backgroundOP, backgroundS);
    buildAudioInputView(frameMultiCommon, selectOP, selectS, selectPart,
                        new MixerADvNETSBar(this, owner, kRowLeft, kFirstRowTop));
    setCommonName(labelCommonName, m_voiceMode);
}

void MixerADvNETS::voiceMode(bool on)
{
    // Both pictures are changed, whichever is showing, so a later layout switch finds the right
    // captions.
    backgroundOP->setBackgroundPicture(captionPicture(on ? CaptionState::voiceOpen : CaptionState::multiOpen));
    backgroundS->setBackgroundPicture(captionPicture(on ? CaptionState::voiceSmall : CaptionState::multiSmall));
    MixerADvNETBase_tollan::voiceMode(on);
}

MixerADvNETL::MixerADvNETL(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : MixerADvNETBase_tollan(parent, owner)
{
    // Must come before buildAudioInputView, which then hides selectM and leaves selectL showing,
    // in line with the hidden backgroundM.
    initStretched(true);
    setupUi(this);
    backgroundM->hide();
    setLayoutBackgrounds(backgroundL, backgroundM);
    setLargeCommonRow(mixerViewsLargeCommonRow(*this, {sliderLevel, textLevel}));
    buildAudioInputView(frameMultiCommon, selectL, selectM, selectPart,
                        new MixerADvNETLBar(this, owner, kRowLeft, kFirstRowTop));
    setCommonName(labelCommonName, m_voiceMode);
    // The full-width row carries the master effect at the right.
    buttonMasterEffectM->hide();
    masterEffectTypeM->hide();
}

void MixerADvNETL::bindCommon(IMemAPI* memory)
{
    // Only the common row: the strip is bound for its own part.
    if (auto* vorn = dynamic_cast<VornIMemAPI_tollan*>(memory))
        vorn->MAPI_assignServer(frameMultiCommon, -1, -1, -1);
}

void MixerADvNETL::voiceMode(bool on)
{
    backgroundL->setBackgroundPicture(captionPicture(on ? CaptionState::voiceLarge : CaptionState::multiLarge));
    backgroundM->setBackgroundPicture(captionPicture(on ? CaptionState::voiceMedium : CaptionState::multiMedium));
    lbar()->voiceMode(on);
    MixerADvNETBase_tollan::voiceMode(on);
}
