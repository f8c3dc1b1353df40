#include "addons/maineditor/tree/TreeAndInfo.h"

#include "addons/maineditor/tree/TreeADvNET.h"
#include "addons/maineditor/tree/TreeMultiCommon.h"
#include "addons/maineditor/tree/TreePart.h"

#include "addons/maineditor/shell/MainEditorWindow.h"
#include "framework/utilities/Utilities.h"
#include "include/IMemAPI.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"

#include <QColor>
#include <QFont>
#include <QListWidget>


#include <array>

namespace {

void treeAndInfoPutWord(UINT8* at, SINT32 value)
{
    const auto bits = static_cast<UINT32>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<UINT8>(bits >> (8 * i));
}

SINT32 treeAndInfoWord(const UINT8* at)
{
    UINT32 bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= UINT32(at[i]) << (8 * i);
    return static_cast<SINT32>(bits);
}

constexpr int kTreeAndInfoMultiCommonTree = 0;
constexpr int kTreeAndInfoPartTree = 1;
constexpr int kTreeAndInfoAudioInputTree = 2;
// The part tree's words in the record.
constexpr int kTreeAndInfoPartWords = 5;
// The multi-common tree's words and the audio-input tree's word.
constexpr int kTreeAndInfoMultiCommonWords = 1;
constexpr int kTreeAndInfoAudioInputWord = 12;
const QRect kTreeAndInfoPageListRect(4, 120, 195, 240);
const QRect kTreeAndInfoInfoRect(21, 453, 173, 77);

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

TreeAndInfo::TreeAndInfo(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : QFrame(parent), m_owner(owner), m_info(new CLabelDisplay_tollan(this, "info")),
      m_slideScreenButton(new COnOffButton_tollan(this, "slideScreenButton")),
      m_pageList(new QListWidget(this)), m_partTree(new TreePart(this, owner)),
      m_audioInputTree(new TreeADvNET(this, owner)), m_multiCommonTree(new TreeMultiCommon(this, owner))
{
    m_multiCommonTree->move(0, 31);
    m_multiCommonTree->selected(false);
    m_partTree->move(0, 31);
    m_partTree->selected(false);
    m_audioInputTree->move(0, 31);
    m_audioInputTree->selected(false);
    m_pageList->setObjectName(QStringLiteral("pageList"));
    m_pageList->setGeometry(kTreeAndInfoPageListRect);
    m_pageList->setFocusPolicy(Qt::NoFocus);
    m_pageList->setFrameShape(QFrame::NoFrame);
    m_pageList->setStyleSheet(QStringLiteral("QListWidget { background: #26292e; color: #cc6600; }"
                                             "QListWidget::item:selected { background: #e16600; color: #ffffff; }"));
    connect(m_pageList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (item)
            choosePage(item->text());
    });
    resize(203, 540);
    // The information panel fills the band below the trees.
    m_info->setGeometry(kTreeAndInfoInfoRect);
    QFont infoFont(QStringLiteral("NEBLA QE font Rogan 8"));
    infoFont.setPointSize(6);
    m_info->setFont(infoFont);
    m_info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_info->setForegroundColor(QColor(3, 148, 208));
    m_slideScreenButton->setCheckable(true);
    // Normal and sliding pictures: the window shows the second while a screen slides.
    m_slideScreenButton->setnImageCategories(2);
}

TreeAndInfo::~TreeAndInfo() = default;

void TreeAndInfo::setMemAPI(IMemAPI* memory)
{
    m_memAPI = memory;
    m_partTree->setMemAPI(memory);
    m_audioInputTree->setMemAPI(memory);
    m_multiCommonTree->setMemAPI(memory);
}

void TreeAndInfo::refreshPages()
{
    m_partTree->refreshPages();
    m_audioInputTree->refreshPages();
    m_multiCommonTree->refreshPages();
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
    return {};
}

void TreeAndInfo::fillPageList()
{
    // Every level's tree shows its own entries.
    m_pageList->clear();
    m_pageList->hide();
}

bool TreeAndInfo::choosePage(const QString& name)
{
    if (!pageNames().contains(name) || !m_owner)
        return false;
    if (m_shownTree == kTreeAndInfoPartTree)
        return choosePartTreePage(name);
    TreeMultiCommon& tree = *m_multiCommonTree;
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
    if (m_voiceMode)
        return false;
    if (name == treeAndInfoMultiEffectPage())
        return multi(tree.selectMultiCommonEffect);
    if (name == treeAndInfoMultiNamePage())
        return multi(tree.selectMultiCommonMultiName);
    return false;
}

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


void TreeAndInfo::saveViewState(UINT8* record) const
{
    // Words 5-11 are the part tree's own; the others wait for their trees.
    std::array<SINT32, kViewStateWords - 1> words = m_treeWords;
    m_partTree->saveViewState(&words[kTreeAndInfoPartWords - 1]);
    m_audioInputTree->saveViewState(&words[kTreeAndInfoAudioInputWord - 1]);
    m_multiCommonTree->saveViewState(&words[kTreeAndInfoMultiCommonWords - 1]);
    treeAndInfoPutWord(record, m_shownTree);
    for (int i = 1; i < kViewStateWords; ++i)
        treeAndInfoPutWord(record + 4 * i, words[std::size_t(i - 1)]);
}

void TreeAndInfo::restoreViewState(const UINT8* record)
{
    for (int i = 1; i < kViewStateWords; ++i)
        m_treeWords[std::size_t(i - 1)] = treeAndInfoWord(record + 4 * i);
    m_partTree->restoreViewState(&m_treeWords[kTreeAndInfoPartWords - 1]);
    m_audioInputTree->restoreViewState(&m_treeWords[kTreeAndInfoAudioInputWord - 1]);
    m_multiCommonTree->restoreViewState(&m_treeWords[kTreeAndInfoMultiCommonWords - 1]);
    m_shownTree = treeAndInfoWord(record);
    // Another value leaves the trees as they are.
    if (m_shownTree == kTreeAndInfoMultiCommonTree || m_shownTree == kTreeAndInfoPartTree ||
        m_shownTree == kTreeAndInfoAudioInputTree) {
        m_multiCommonTree->selected(m_shownTree == kTreeAndInfoMultiCommonTree);
        m_partTree->selected(m_shownTree == kTreeAndInfoPartTree);
        m_audioInputTree->selected(m_shownTree == kTreeAndInfoAudioInputTree);
    }
    fillPageList();
}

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
    // The wanted tree first, then the others.
    if (tree == kTreeAndInfoPartTree) {
        m_multiCommonTree->selected(false);
        m_audioInputTree->selected(false);
        m_partTree->selected(true);
    } else if (tree == kTreeAndInfoAudioInputTree) {
        m_multiCommonTree->selected(false);
        m_partTree->selected(false);
        m_audioInputTree->selected(true);
    } else {
        m_partTree->selected(false);
        m_audioInputTree->selected(false);
        m_multiCommonTree->selected(true);
    }
    m_shownTree = tree;
    fillPageList();
    if (m_owner) {
        m_owner->setCopyPasteTarget(2);
        m_owner->updateMenuEnable(false);
    }
}

void TreeAndInfo::setMultiCommon()
{
    showTree(kTreeAndInfoMultiCommonTree);
}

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

void TreeAndInfo::waveLibraryOpen(bool on, int element)
{
    m_waveLibraryElement = on ? element : -1;
    m_partTree->waveLibraryOpen(on, element);
}
