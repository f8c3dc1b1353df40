/*
 * Drives the mixer strip for voice mode, which pairs a common row with one voice row. The two
 * concrete views at the end create their widgets and pass them as a VoiceForm to buildVoiceView,
 * which wires selection, event filters and the library field. bindMemAPI then attaches notifiers
 * to memory addresses, and their slots refresh the labels and cached names that updateInfoText
 * joins into one help text. buildVoiceView has to run before the update methods, because they
 * dereference widgets held in m_form.
 */
#include "addons/maineditor/mixer/MixerViews.h"

#include "addons/maineditor/mixer/MixerPartSelect.h"
#include "addons/maineditor/mixer/MixerViewHelpers.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/NotifierRelease.h"
#include "framework/memapi/SimpleNotifier.h"

using namespace mixer_views;

// ---- voice mode ------------------------------------------------------------------------

MixerVoiceBase_tollan::MixerVoiceBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : MixerViewBase_tollan(parent, owner)
{
}

MixerVoiceBase_tollan::~MixerVoiceBase_tollan()
{
    // buildVoiceView creates these filters only when there is an owner window. Qt drops a
    // destroyed filter from the objects it was installed on, so the order of the four deletes
    // doesn't matter.
    delete multiBarFilter;
    delete voiceBarFilter;
    delete voiceRadioFilter;
    delete multiRadioFilter;
}

void MixerVoiceBase_tollan::buildVoiceView(const VoiceForm& form)
{
    m_form = form;
    setLayoutBackgrounds(form.backgroundFull, form.backgroundSide);
    // Both highlight pairs start hidden, and updateSelectHighlight relies on this: it takes a
    // voice highlight that isn't hidden to mean that the voice row is already marked.
    for (CExpress* hidden : {form.commonFull, form.commonSide, form.voiceFull, form.voiceSide})
        hidden->hide();
    (isStretched() ? form.backgroundSide : form.backgroundFull)->hide();
    // Placeholders stand until bindMemAPI runs the first updates. The bank label is optional, so
    // it is tested before use.
    form.labelCategory->setText(QStringLiteral("--"));
    form.labelVoiceName->setText(QStringLiteral("---"));
    if (form.labelBank)
        form.labelBank->setText(QStringLiteral("---"));

    setCommonRow(form.commonRow, CMixerPartSelect::kEditFlagCommon);
    setCommonHighlights(form.commonFull, form.commonSide);
    CMixerPartSelect* multiSelect = commonSelectButton();
    // A plain QAbstractButton emits pressed before it toggles its checked state and clicked after
    // it. partSelect runs on both, and the second run sees the settled state.
    connect(multiSelect, &QAbstractButton::pressed, this, &MixerVoiceBase_tollan::partSelect);
    connect(multiSelect, &QAbstractButton::clicked, this, &MixerVoiceBase_tollan::partSelect);
    CMixerPartSelect* voiceSelect = addSelectButton(form.voiceRow, QStringLiteral("V"),
                                                    QString::fromLatin1(kMixerViewsSelectImage),
                                                    CMixerPartSelect::kEditFlagVoice);
    connect(voiceSelect, &QAbstractButton::pressed, this, &MixerVoiceBase_tollan::partSelect);
    connect(voiceSelect, &QAbstractButton::clicked, this, &MixerVoiceBase_tollan::partSelect);
    // Qt calls direct connections in the order they were made, so a click on the library field
    // first selects the voice row and only then reaches voiceLibrary on the window. Keep this
    // connect ahead of the next one.
    connect(form.voiceLibraryField, &CLabelDisplay_tollan::clicked, voiceSelect, &QAbstractButton::click);
    if (MainEditorIEditorExtensions_tollan* window = owner()) {
        connect(form.voiceLibraryField, &CLabelDisplay_tollan::clicked, window,
                &MainEditorIEditorExtensions_tollan::voiceLibrary);
        voiceBarFilter = new CVoiceBarEventFilter(window, this);
        voiceBarFilter->setStrip(form.voiceRow);
        MainEditorIEditorExtensions_tollan::installEventFilterTree(form.voiceRow, voiceBarFilter);
        voiceRadioFilter = new CMixerRadioEventFilter(window, this);
        voiceSelect->installEventFilter(voiceRadioFilter);
        multiBarFilter = new CMultiBarEventFilter(window, this);
        multiBarFilter->setStrip(form.commonRow);
        MainEditorIEditorExtensions_tollan::installEventFilterTree(form.commonRow, multiBarFilter);
        multiRadioFilter = new CMixerRadioEventFilter(window, this);
        multiSelect->installEventFilter(multiRadioFilter);
    }
    form.openVoiceLibrary->hide();
    setTabLayout({{form.voiceRow}, nullptr, nullptr, form.tab});
}

void MixerVoiceBase_tollan::bindMemAPI(IMemAPI* memory)
{
    // Old notifiers go first, so a rebind doesn't leave two sets calling the same slots. With a
    // null memory the method stops after this, and the labels keep their last text.
    releaseNotifiers(editFlagNotifier, voiceEditFlagNotifier, category1Notifier, category2Notifier, bankMsbNotifier,
                     bankLsbNotifier, programNotifier, voiceNameNotifier);
    if (!memory)
        return;
    memory->MAPI_assignServer(this, 0);
    // SLOT() turns the method name into a string, so the compiler won't notice if an update method
    // is renamed without changing its entry below.
    const auto make = [&](const char* address, const char* slot) {
        return CSimpleNotifier_tollan::Create(*memory, this, QLatin1String(address), 0, slot);
    };
    // Each notifier is stored before its update method is called directly, since that method reads
    // the value through the member. Most of the update methods also read memAPI() rather than the
    // parameter, so it must already return the bound memory here.
    editFlagNotifier = make("00kEditFlag/kAll", SLOT(updateEditFlag()));
    updateEditFlag();
    voiceEditFlagNotifier = make("00kEditFlag/kVoice", SLOT(updateVoiceEditFlag()));
    updateVoiceEditFlag();
    // Both category notifiers must exist before the first updateCategory, which passes the two
    // together to the lookup. The bank MSB and LSB below follow the same rule.
    category1Notifier = make("00kVoiceCommonParam8/kVoiceCategory1Main", SLOT(updateCategory()));
    category2Notifier = make("00kVoiceCommonParam8/kVoiceCategory2Main", SLOT(updateCategory()));
    updateCategory();
    bankMsbNotifier = make("00kMultiPartVoice/kBankSelectMsb", SLOT(updateBank()));
    bankLsbNotifier = make("00kMultiPartVoice/kBankSelectLsb", SLOT(updateBank()));
    updateBank();
    programNotifier = make("00kMultiPartVoice/kProgramNumber", SLOT(updateProgramNumber()));
    updateProgramNumber();
    voiceNameNotifier = make("00kVoiceCommon/kName", SLOT(updateVoiceName()));
    if (voiceNameNotifier)
        voiceNameNotifier->setAlwaysUpdate(true);
    updateVoiceName();
}

void MixerVoiceBase_tollan::setVoicePart()
{
    checkSelect(0);
}

void MixerVoiceBase_tollan::partSelect()
{
    if (MainEditorIEditorExtensions_tollan* window = owner()) {
        // Any state in which the common button is unchecked counts as the voice part.
        if (!commonSelectButton()->isChecked())
            window->selectVoicePart(false);
        else
            window->selectMultiCommon(false);
    }
    updateSelectHighlight();
}

void MixerVoiceBase_tollan::updateSelectHighlight()
{
    MixerViewBase_tollan::updateSelectHighlight();
    const bool voice = voiceSelectButton()->isChecked();
    // isHidden() reports the widget's own hidden flag, so the test holds even while the whole view
    // is off screen, where isVisible() would be false.
    const bool shown = !m_form.voiceFull->isHidden() || !m_form.voiceSide->isHidden();
    // With the voice button checked and a highlight already shown, both values are true and the
    // repaint is skipped. Checked with both hidden gives true against false, so one is shown.
    if (voice == shown)
        return;
    if (voice) {
        (isStretched() ? m_form.voiceFull : m_form.voiceSide)->show();
    } else {
        // Both are hidden without asking which was in use, so the result doesn't depend on the
        // current stretch state.
        m_form.voiceFull->hide();
        m_form.voiceSide->hide();
    }
    m_form.voiceRow->repaint();
}

void MixerVoiceBase_tollan::applyLayout()
{
    MixerViewBase_tollan::applyLayout();
    // Swaps the highlight to the variant that fits the new width: stretched shows voiceFull and
    // hides voiceSide. When the voice button is unchecked, neither is touched.
    if (voiceSelectButton()->isChecked()) {
        m_form.voiceFull->setVisible(isStretched());
        m_form.voiceSide->setVisible(!isStretched());
    }
}

void MixerVoiceBase_tollan::voiceLibraryOpen(bool on)
{
    mixer_views::mixerViewsShowLibraryMark(m_form.openVoiceLibrary, on);
}

bool MixerVoiceBase_tollan::voiceLibraryMark() const
{
    return mixer_views::mixerViewsLibraryMarkShown(m_form.openVoiceLibrary);
}

void MixerVoiceBase_tollan::updateEditFlag()
{
    // Any nonzero value sets the flag; without a notifier the button keeps its current mark.
    if (editFlagNotifier)
        commonSelectButton()->setEditFlag(editFlagNotifier->getValue() != 0);
}

void MixerVoiceBase_tollan::updateVoiceEditFlag()
{
    if (voiceEditFlagNotifier)
        voiceSelectButton()->setEditFlag(voiceEditFlagNotifier->getValue() != 0);
}

void MixerVoiceBase_tollan::updateNoteOn(bool on)
{
    // Note changes are ignored while no memory is bound, whereas noteCount answers regardless.
    if (memAPI())
        voiceSelectButton()->setNoteOn(on);
}

void MixerVoiceBase_tollan::noteStatusClear()
{
    if (memAPI())
        voiceSelectButton()->clearNoteStatus();
}

int MixerVoiceBase_tollan::noteCount() const
{
    return voiceSelectButton()->noteCount();
}

void MixerVoiceBase_tollan::updateCategory()
{
    // The cast gives null when there is no memory or it is of another type. The lambda builds the
    // label: "A" and "B" become "A/B" when m_joinCategories is set and "A" otherwise, and an empty
    // second name never leaves a trailing slash.
    const mixer_views::MixerViewsCategory category = mixer_views::mixerViewsCategory(
        dynamic_cast<VornIMemAPI_tollan*>(memAPI()), category1Notifier, category2Notifier,
        [this](const QString& first, const QString& second) {
            return m_joinCategories && !second.isEmpty() ? first + QLatin1Char('/') + second : first;
        });
    m_form.labelCategory->setText(category.label);
    m_categoryName = category.name;
    m_subCategoryName = category.subName;
    updateInfoText();
}

void MixerVoiceBase_tollan::updateBank()
{
    auto* vorn = dynamic_cast<VornIMemAPI_tollan*>(memAPI());
    unsigned bank = 0;
    // Cleared first so that a failed lookup can't leave the previous bank's name in the info text.
    m_bankName.clear();
    // The MSB and LSB pair is resolved to a bank number, which then keys both name lookups. found
    // implies that vorn is not null, so the calls below need no further test.
    const bool found = vorn && bankMsbNotifier && bankLsbNotifier &&
                       vorn->MAPI_getVoiceBankFromMSBLSB(unsigned(bankMsbNotifier->getValue()),
                                                         unsigned(bankLsbNotifier->getValue()), &bank) == S_OK;
    if (found)
        vorn->MAPI_getVoiceBankName(bank, &m_bankName);
    if (m_form.labelBank) {
        QString shortName;
        if (found && vorn->MAPI_getVoiceBankShortName(bank, &shortName) == S_OK)
            m_form.labelBank->setText(shortName);
        else
            m_form.labelBank->setText(QStringLiteral("---"));
    }
    updateInfoText();
}

void MixerVoiceBase_tollan::updateProgramNumber()
{
    IMemAPI* memory = memAPI();
    if (memory && programNotifier) {
        QString text;
        const bool found = mixerViewsDisplayString(memory, 0, programNotifier, text) == S_OK;
        // Without a label, the cached text takes whatever the lookup left, even after a failure.
        // With one, label and cache change together and only on success.
        if (!m_form.labelProgramNumber) {
            m_programText = text;
        } else if (found) {
            // A failed lookup keeps the number shown.
            m_form.labelProgramNumber->setText(text);
            m_programText = text;
        }
    }
    updateInfoText();
}

void MixerVoiceBase_tollan::updateVoiceName()
{
    IMemAPI* memory = memAPI();
    if (memory && voiceNameNotifier) {
        QString text;
        // A failed lookup keeps the name shown.
        if (mixerViewsDisplayString(memory, 0, voiceNameNotifier, text) == S_OK)
            mixer_views::mixerViewsShowName(m_form.labelVoiceName, text);
    } else {
        // With no memory or notifier the name falls back to dashes, unlike a failed lookup.
        mixer_views::mixerViewsShowName(m_form.labelVoiceName, QStringLiteral("---"));
    }
    updateInfoText();
}

void MixerVoiceBase_tollan::updateVoiceInfo()
{
    updateCategory();
    updateBank();
    updateProgramNumber();
    updateVoiceName();
}

void MixerVoiceBase_tollan::updateInfoText()
{
    // Category "A", sub-category "B", bank "C", program "5" and name "D" give the lines "Voice",
    // "A / B", "C : 5" and "D", then the shortcut. The name is read back from its label, so
    // updateVoiceName sets the label before calling here.
    QString text = QStringLiteral("Voice\n  ") + m_categoryName;
    if (!m_subCategoryName.isEmpty())
        text += QStringLiteral(" / ") + m_subCategoryName;
    text += QStringLiteral("\n  ") + m_bankName + QStringLiteral(" : ") + m_programText;
    text += QStringLiteral("\n  ") + m_form.labelVoiceName->text() + QStringLiteral("\n");
    text += QLatin1String(MixerPartBarBase_tollan::kCommandKeyName) + QStringLiteral("+L");
    m_infoText = text;
    if (owner())
        owner()->setParamInfoText(m_form.voiceLibraryField, text);
    m_form.voiceLibraryField->update();
}

MixerVoiceS::MixerVoiceS(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : MixerVoiceBase_tollan(parent, owner)
{
    // setupUi creates the widgets, so it must precede the form list. That list is positional: the
    // two nulls stand for the bank and program number labels, which this view lacks.
    setupUi(this);
    buildVoiceView({frameMultiCommon, selectMultiOP, selectMultiS, frameVoicePart, selectVoiceOP, selectVoiceS,
                    backgroundOP, backgroundS, openVoiceLibrary, labelCategory, nullptr, nullptr, labelVoiceName,
                    labelVoiceLibrary, selectADvNET});
    setCommonName(labelCommonName, true);
}

MixerVoiceL::MixerVoiceL(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : MixerVoiceBase_tollan(parent, owner)
{
    // Must come before buildVoiceView, which reads isStretched() to pick the background to hide;
    // here backgroundM is hidden and backgroundL stays.
    initStretched(true);
    m_joinCategories = true;
    setupUi(this);
    buildVoiceView({frameMultiCommon, selectMultiL, selectMultiM, frameVoicePart, selectVoiceL, selectVoiceM,
                    backgroundL, backgroundM, openVoiceLibrary, labelCategory, labelBank, labelProgramNumber,
                    labelVoiceName, labelVoiceLibrary, selectADvNET});
    setCommonName(labelCommonName, true);
    // The full-width row carries the master effect at the right.
    buttonMasterEffectM->hide();
    masterEffectTypeM->hide();
    setLargeCommonRow(mixerViewsLargeCommonRow(*this, {sliderMultiLevel, textMultiLevel, dialChorusSend, dialReverbSend,
                                                       dialPan, sliderVoiceLevel, textVoiceLevel, buttonArpeggio}));
}
