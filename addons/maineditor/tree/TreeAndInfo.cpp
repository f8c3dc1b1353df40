/*
 * Switches between three navigation trees that sit at the same spot, and passes mode, memory and
 * library changes on to them. A level change from the window goes through showTree, which does
 * nothing for the tree already shown, to selectTrees, which shows the wanted tree and then hides
 * the others. A page chosen by name becomes a checked entry plus a direct call of the tree's click
 * handler. The view state is one fixed record, the shown tree's number followed by the trees'
 * words; a restore fills the trees before it selects one.
 */
#include "addons/maineditor/tree/TreeAndInfo.h"

#include "addons/maineditor/tree/TreeADvNET.h"
#include "addons/maineditor/tree/TreeMultiCommon.h"
#include "addons/maineditor/tree/TreePart.h"

#include "EditorSettings.h"
#include "IPrefsQuery.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornIMemAPI.h"
#include "include/IMemAPI.h"

#include <QSettings>
#include <QVariant>

#include <array>

namespace {

// Writes the low byte first whatever the machine's byte order, one byte at a time, so the target
// needs no alignment. UINT32 keeps the bit pattern of a negative value: -1 is stored as FF FF FF
// FF, 258 as 02 01 00 00.
void treeAndInfoPutWord(UINT8* at, SINT32 value)
{
    const auto bits = static_cast<UINT32>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<UINT8>(bits >> (8 * i));
}

// The inverse of treeAndInfoPutWord. The bytes are widened to UINT32 before the shift, as a
// promoted int shifted by 24 could reach the sign bit; 02 01 00 00 gives 2 + 256 = 258.
SINT32 treeAndInfoWord(const UINT8* at)
{
    UINT32 bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= UINT32(at[i]) << (8 * i);
    return static_cast<SINT32>(bits);
}

// The tree numbers are saved as word 0 of the view state, so changing one changes what existing
// records mean. restoreViewState relies on them being the unbroken range 0 to 2.
constexpr int kTreeAndInfoMultiCommonTree = 0;
constexpr int kTreeAndInfoPartTree = 1;
constexpr int kTreeAndInfoAudioInputTree = 2;
// Where each tree's words start in the record, after the shown tree.
constexpr int kTreeAndInfoMultiCommonWords = 1;
constexpr int kTreeAndInfoPartWords = kTreeAndInfoMultiCommonWords + TreeMultiCommon::kViewStateWords;
constexpr int kTreeAndInfoAudioInputWords = kTreeAndInfoPartWords + TreePart::kViewStateWords;
// Stops the build when a tree's word count changes without kViewStateWords following. The save and
// restore arrays have that size, and a larger sum would let a tree reach past their end.
static_assert(kTreeAndInfoAudioInputWords + TreeADvNET::kViewStateWords == TreeAndInfo::kViewStateWords);
// Where the trees sit: below the slide-screen button.
constexpr QPoint kTreeAndInfoTreePosition(0, 31);

// This and the functions after it build their string once, on the first call, and hand out a
// reference, so pageNames and the comparisons in choosePage share one spelling.
const QString& treeAndInfoOscillatorPage()
{
    static const QString name = QStringLiteral("Oscillator");
    return name;
}

const QString& treeAndInfoFilterPage()
{
    static const QString name = QStringLiteral("Filter");
    return name;
}

const QString& treeAndInfoGeneralPage()
{
    static const QString name = QStringLiteral("General");
    return name;
}

const QString& treeAndInfoArpeggioPage()
{
    static const QString name = QStringLiteral("Arpeggio");
    return name;
}

const QString& treeAndInfoControlSetPage()
{
    static const QString name = QStringLiteral("Control Set");
    return name;
}

const QString& treeAndInfoAmplitudePage()
{
    static const QString name = QStringLiteral("Amplitude");
    return name;
}

const QString& treeAndInfoFilterScalePage()
{
    static const QString name = QStringLiteral("Filter Scale");
    return name;
}

const QString& treeAndInfoAmplitudeScalePage()
{
    static const QString name = QStringLiteral("Amplitude Scale");
    return name;
}

const QString& treeAndInfoElementAllPage()
{
    static const QString name = QStringLiteral("Element All");
    return name;
}

const QString& treeAndInfoLfoPage()
{
    static const QString name = QStringLiteral("LFO");
    return name;
}

const QString& treeAndInfoElementLfoPage()
{
    static const QString name = QStringLiteral("LFO/EQ");
    return name;
}

// Both the part tree and the multi-common tree have a page of this name; m_shownTree decides which
// one choosePage opens.
const QString& treeAndInfoMultiEffectPage()
{
    static const QString name = QStringLiteral("Effect");
    return name;
}

const QString& treeAndInfoMasterPage()
{
    static const QString name = QStringLiteral("Master Effect/EQ");
    return name;
}

const QString& treeAndInfoControllerPage()
{
    static const QString name = QStringLiteral("Controller Assign");
    return name;
}

const QString& treeAndInfoMicroTuningPage()
{
    static const QString name = QStringLiteral("Micro Tuning");
    return name;
}

const QString& treeAndInfoMultiNamePage()
{
    static const QString name = QStringLiteral("Multi Name");
    return name;
}

} // namespace

// The trees are children of this frame, so Qt deletes them with it. The owner may be null: the
// frame's filter is then made but not installed, and choosePage refuses every name.
TreeAndInfo::TreeAndInfo(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : CBgFrame_tollan(parent, "TreeAndInfo"), m_owner(owner)
{
    setupUi(this);
    m_multiCommonTree = new TreeMultiCommon(this, owner);
    m_partTree = new TreePart(this, owner);
    m_audioInputTree = new TreeADvNET(this, owner);
    // No tree is shown before the window names the first level.
    for (QWidget* tree : std::array<QWidget*, 3>{m_multiCommonTree, m_partTree, m_audioInputTree}) {
        tree->move(kTreeAndInfoTreePosition);
        tree->hide();
    }
    // Qt emits toggled for a click and for setChecked alike, but only on a change of state;
    // setMemAPI relies on this to bring the panel in line with the stored preference.
    connect(infoButton, &QAbstractButton::toggled, this, &TreeAndInfo::infoVisible);
    m_treeFilter = new CTreeOtherEventFilter(owner, this);
    if (owner)
        installEventFilter(m_treeFilter);
}

TreeAndInfo::~TreeAndInfo() = default;

// m_memAPI is set first, because setChecked at the end can run infoVisible, which reads it.
void TreeAndInfo::setMemAPI(IMemAPI* memory)
{
    m_memAPI = memory;
    // The cast gives null for a null memory as well as for another implementation of IMemAPI; the
    // button assignment is then skipped.
    if (auto* core = dynamic_cast<VornIMemAPI_tollan*>(memory))
        core->MAPI_assignServer(Ui::TreeAndInfo::slideScreenButton, -1, -1, -1);
    m_multiCommonTree->setMemAPI(memory);
    m_partTree->setMemAPI(memory);
    m_audioInputTree->setMemAPI(memory);
    IPrefsQuery* prefs = memory ? memory->MAPI_prefs() : nullptr;
    // Without a store the button keeps the form's state.
    if (prefs)
        infoButton->setChecked(prefs->value(kInfoVisiblePreference).toInt() != 0);
}

void TreeAndInfo::infoVisible(bool on)
{
    Ui::TreeAndInfo::info->setVisible(on);
    // The preference is written and saved just when it differs: with 1 stored, on = true only
    // shows the panel. This also ends the round trip from setMemAPI, where the button was set from
    // the same value.
    IPrefsQuery* prefs = m_memAPI ? m_memAPI->MAPI_prefs() : nullptr;
    if (!prefs || (prefs->value(kInfoVisiblePreference).toInt() != 0) == on)
        return;
    prefs->setValue(kInfoVisiblePreference, on ? 1 : 0);
    QSettings settings(QSettings::UserScope, QString::fromLatin1(NS_EditorSettings_tollan::kSettingsOrganisation),
                       QString::fromLatin1(NS_EditorSettings_tollan::kSettingsApplication));
    prefs->saveToSettings(settings);
}

void TreeAndInfo::refreshPages()
{
    m_multiCommonTree->refreshPages();
    m_partTree->refreshPages();
    m_audioInputTree->refreshPages();
    update();
}

QStringList TreeAndInfo::pageNames() const
{
    if (m_shownTree == kTreeAndInfoPartTree)
        return {treeAndInfoGeneralPage(),        treeAndInfoArpeggioPage(),       treeAndInfoControlSetPage(),
                treeAndInfoLfoPage(),            treeAndInfoOscillatorPage(),     treeAndInfoFilterPage(),
                treeAndInfoAmplitudePage(),      treeAndInfoFilterScalePage(),    treeAndInfoAmplitudeScalePage(),
                treeAndInfoElementLfoPage(),     treeAndInfoElementAllPage(),     treeAndInfoMultiEffectPage()};
    if (m_shownTree == kTreeAndInfoMultiCommonTree)
        return {treeAndInfoMultiEffectPage(), treeAndInfoMasterPage(), treeAndInfoControllerPage(),
                treeAndInfoMicroTuningPage(), treeAndInfoMultiNamePage()};
    // The audio-input tree and the no-tree state offer no names, so choosePage refuses everything
    // there.
    return {};
}

bool TreeAndInfo::choosePage(const QString& name)
{
    // A name from another tree is turned down before any button is touched. Past the part-tree
    // branch only the multi-common tree can be showing, since the remaining states have no names.
    if (!pageNames().contains(name) || !m_owner)
        return false;
    if (m_shownTree == kTreeAndInfoPartTree)
        return choosePartTreePage(name);
    TreeMultiCommon& tree = *m_multiCommonTree;
    // setChecked does not emit clicked, so the handler is called here. The entry has to be checked
    // first, because globalSettingsSelected looks for the checked entry to find its page.
    const auto global = [&tree](CRadioButton_tollan* entry) {
        entry->setChecked(true);
        tree.globalSettingsClicked(true);
        return true;
    };
    const auto multi = [&tree](CRadioButton_tollan* entry) {
        entry->setChecked(true);
        tree.multiCommonClicked(true);
        return true;
    };
    if (name == treeAndInfoControllerPage())
        return global(tree.selectGlobalSettingsControllerAssign);
    if (name == treeAndInfoMicroTuningPage())
        return global(tree.selectGlobalSettingsMicroTuning);
    // Voice mode has the master effect in the global group only.
    if (name == treeAndInfoMasterPage())
        return m_voiceMode ? global(tree.selectGlobalSettingsMasterFXEQ) : multi(tree.selectMultiCommonMasterFXEQ);
    // The names left, Effect and Multi Name, exist in the multi group alone, so voice mode refuses
    // them.
    if (m_voiceMode)
        return false;
    if (name == treeAndInfoMultiEffectPage())
        return multi(tree.selectMultiCommonEffect);
    if (name == treeAndInfoMultiNamePage())
        return multi(tree.selectMultiCommonMultiName);
    return false;
}

// choosePage has already made sure that the part tree is shown and an owner exists. The filter and
// amplitude entries come in pairs with one handler per pair, which runs after the wanted entry of
// the two has been checked.
bool TreeAndInfo::choosePartTreePage(const QString& name)
{
    TreePart& tree = *m_partTree;
    const auto common = [&tree](CRadioButton_tollan* entry) {
        entry->setChecked(true);
        tree.partCommonEditorClicked(true);
        return true;
    };
    const auto group = [&tree](CRadioButton_tollan* entry) {
        entry->setChecked(true);
        tree.partElementEditorClicked(true);
        return true;
    };
    if (name == treeAndInfoGeneralPage())
        return common(tree.selectPartCommonGeneral);
    if (name == treeAndInfoArpeggioPage())
        return common(tree.selectPartCommonArpeggiator);
    if (name == treeAndInfoControlSetPage())
        return common(tree.selectPartCommonControlSet);
    if (name == treeAndInfoLfoPage())
        return common(tree.selectPartCommonLFO);
    if (name == treeAndInfoMultiEffectPage())
        return common(tree.selectPartCommonEffect);
    if (name == treeAndInfoOscillatorPage())
        return group(tree.selectElementOscillatorPitch);
    if (name == treeAndInfoElementLfoPage())
        return group(tree.selectElementLFOEQ);
    if (name == treeAndInfoFilterPage() || name == treeAndInfoFilterScalePage()) {
        (name == treeAndInfoFilterPage() ? tree.selectElementFilterTypeFEG : tree.selectElementFilterScale)
            ->setChecked(true);
        tree.partElementFilterClicked(true);
        return true;
    }
    if (name == treeAndInfoAmplitudePage() || name == treeAndInfoAmplitudeScalePage()) {
        (name == treeAndInfoAmplitudePage() ? tree.selectElementAmplitudeLevelPanAEG : tree.selectElementAmplitudeScale)
            ->setChecked(true);
        tree.partElementAmplitudeClicked(true);
        return true;
    }
    if (name == treeAndInfoElementAllPage()) {
        tree.partElementAllClicked(true);
        return true;
    }
    return false;
}

int TreeAndInfo::element() const
{
    return m_partTree->element();
}

// Elements count from 0, so 4 marks selectElement5; anything outside 0 to 7 is ignored. The tab is
// checked at any level, but the handler runs only at level 1.
void TreeAndInfo::setElement(int element)
{
    const std::array<CRadioButton_tollan*, 8> tabs = {
        m_partTree->selectElement1, m_partTree->selectElement2, m_partTree->selectElement3,
        m_partTree->selectElement4, m_partTree->selectElement5, m_partTree->selectElement6,
        m_partTree->selectElement7, m_partTree->selectElement8};
    if (element < 0 || element >= int(tabs.size()))
        return;
    tabs[std::size_t(element)]->setChecked(true);
    if (m_partTree->level() == 1)
        m_partTree->partElementSelected(true);
}


// The record must have room for 13 x 4 = 52 bytes. The trees fill a local word array, and word i
// then goes to byte 4 * i. The frame's own m_part and m_audioInputEntry are not written.
void TreeAndInfo::saveViewState(UINT8* record) const
{
    std::array<SINT32, kViewStateWords> words{};
    words[0] = m_shownTree;
    m_multiCommonTree->saveViewState(&words[kTreeAndInfoMultiCommonWords]);
    m_partTree->saveViewState(&words[kTreeAndInfoPartWords]);
    m_audioInputTree->saveViewState(&words[kTreeAndInfoAudioInputWords]);
    for (int i = 0; i < kViewStateWords; ++i)
        treeAndInfoPutWord(record + 4 * i, words[std::size_t(i)]);
}

void TreeAndInfo::restoreViewState(const UINT8* record)
{
    std::array<SINT32, kViewStateWords> words{};
    for (int i = 0; i < kViewStateWords; ++i)
        words[std::size_t(i)] = treeAndInfoWord(record + 4 * i);
    // The trees take their words before one is selected, so the selected tree comes up on its
    // restored entries.
    m_multiCommonTree->restoreViewState(&words[kTreeAndInfoMultiCommonWords]);
    m_partTree->restoreViewState(&words[kTreeAndInfoPartWords]);
    m_audioInputTree->restoreViewState(&words[kTreeAndInfoAudioInputWords]);
    // The record comes from a document: a tree number no code knows is not
    // kept, and 3 (none) leaves the trees as they are.
    const SINT32 shown = words[0];
    if (shown == kNoTree)
        m_shownTree = kNoTree;
    if (shown < kTreeAndInfoMultiCommonTree || shown > kTreeAndInfoAudioInputTree)
        return;
    // showTree would stop at an unchanged tree number, but the restored tree has to be selected
    // again even then. The copy and paste target is left alone here.
    m_shownTree = shown;
    selectTrees(shown);
}

// Only the part tree is asked about page copying; with another tree shown the answer is false, and
// copyPage and pastePage do nothing.
bool TreeAndInfo::canCopyPage() const
{
    return m_shownTree == kTreeAndInfoPartTree && m_partTree->canCopyPage();
}

bool TreeAndInfo::canPastePage() const
{
    return m_shownTree == kTreeAndInfoPartTree && m_partTree->canPastePage();
}

void TreeAndInfo::copyPage()
{
    if (m_shownTree == kTreeAndInfoPartTree)
        m_partTree->copyPage();
}

void TreeAndInfo::pastePage()
{
    if (m_shownTree == kTreeAndInfoPartTree)
        m_partTree->pastePage();
}

void TreeAndInfo::showTree(int tree)
{
    if (m_shownTree == tree)
        return;
    // Until selectTrees returns, m_shownTree holds the previous number, so code called from there
    // that asks shownTree() gets the old tree.
    selectTrees(tree);
    m_shownTree = tree;
    if (m_owner) {
        m_owner->setCopyPasteTarget(2);
        m_owner->updateMenuEnable(false);
    }
}

// The tree must be 0 to 2: the last branch takes any other number, so kNoTree would select the
// audio-input tree. restoreViewState checks the range before it calls.
void TreeAndInfo::selectTrees(int tree)
{
    const auto select = [this](int which, bool on) {
        if (which == kTreeAndInfoMultiCommonTree)
            m_multiCommonTree->selected(on);
        else if (which == kTreeAndInfoPartTree)
            m_partTree->selected(on);
        else
            m_audioInputTree->selected(on);
    };
    // The wanted tree takes the page first; the others then put theirs away.
    select(tree, true);
    for (int other : {kTreeAndInfoMultiCommonTree, kTreeAndInfoPartTree, kTreeAndInfoAudioInputTree})
        if (other != tree)
            select(other, false);
}

void TreeAndInfo::setMultiCommon()
{
    showTree(kTreeAndInfoMultiCommonTree);
}

// The tree gets its part before it is shown. With the part tree already showing, showTree returns
// at once and the tree's own setPart does all the work.
void TreeAndInfo::setPart(int part)
{
    m_part = part;
    m_partTree->setPart(part);
    showTree(kTreeAndInfoPartTree);
}

void TreeAndInfo::setADvNET(int entry)
{
    m_audioInputEntry = entry;
    // The window passes the audio-input index + 1.
    m_audioInputTree->setPart(entry - 1);
    showTree(kTreeAndInfoAudioInputTree);
}

void TreeAndInfo::compareMode(bool on)
{
    m_compareMode = on;
    m_partTree->compareMode(on);
    m_audioInputTree->compareMode(on);
    m_multiCommonTree->compareMode(on);
}

// Hidden trees are told as well, so a tree shown later already has the mode. The frame keeps its
// own copy because choosePage picks the group of the master effect by it.
void TreeAndInfo::voiceMode(bool on)
{
    m_voiceMode = on;
    m_partTree->voiceMode(on);
    m_audioInputTree->voiceMode(on);
    m_multiCommonTree->voiceMode(on);
}

void TreeAndInfo::arpeggioLibraryOpen(bool on)
{
    m_arpeggioLibraryMark = on;
    m_partTree->arpeggioLibraryOpen(on);
}

// On closing, the frame records -1 whatever element is passed, while the part tree gets both
// arguments unchanged.
void TreeAndInfo::waveLibraryOpen(bool on, int element)
{
    m_waveLibraryElement = on ? element : -1;
    m_partTree->waveLibraryOpen(on, element);
}
