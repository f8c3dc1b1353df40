#include "addons/maineditor/tree/TreeAndInfo.h"

#include "addons/maineditor/tree/TreePart.h"

#include "addons/maineditor/effectmulti/ADvNetEffect.h"
#include "addons/maineditor/effectmulti/MultiCommonEffect.h"
#include "addons/maineditor/effectmulti/MultiCommonControllerAssign.h"
#include "addons/maineditor/effectmulti/MultiCommonMasterFXEQ.h"
#include "addons/maineditor/effectmulti/MultiCommonMicroTuning.h"
#include "addons/maineditor/effectmulti/MultiCommonMultiName.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "framework/utilities/Utilities.h"
#include "include/IMemAPI.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"

#include <QColor>
#include <QFont>
#include <QListWidget>

#include <algorithm>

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
      m_pageList(new QListWidget(this)), m_partTree(new TreePart(this, owner))
{
    m_partTree->move(0, 31);
    m_partTree->selected(false);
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

TreeAndInfo::~TreeAndInfo()
{
    delete m_multiEffectPage.data();
    delete m_audioInputEffectPage.data();
    for (CEditor* page : multiCommonPages())
        delete page;
}

void TreeAndInfo::setMemAPI(IMemAPI* memory)
{
    m_memAPI = memory;
    m_partTree->setMemAPI(memory);
}

void TreeAndInfo::refreshPages()
{
    m_partTree->refreshPages();
    if (m_multiEffectPage)
        m_multiEffectPage->refresh();
    for (CEditor* page : multiCommonPages())
        page->refresh();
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
    if (m_shownTree == kTreeAndInfoAudioInputTree)
        return {treeAndInfoMultiEffectPage()};
    return {};
}

void TreeAndInfo::fillPageList()
{
    // The part tree shows its own entries.
    m_pageList->clear();
    m_pageList->setVisible(m_shownTree != kTreeAndInfoPartTree);
    if (m_shownTree != kTreeAndInfoPartTree)
        m_pageList->addItems(pageNames());
}

bool TreeAndInfo::choosePage(const QString& name)
{
    if (!pageNames().contains(name) || !m_owner)
        return false;
    if (m_shownTree == kTreeAndInfoPartTree)
        return choosePartTreePage(name);
    if (name == treeAndInfoMultiEffectPage())
        return m_shownTree == kTreeAndInfoMultiCommonTree ? chooseMultiEffectPage() : chooseAudioInputEffectPage();
    if (name == treeAndInfoMasterPage())
        return chooseMultiCommonPage<MultiCommonMasterFXEQ>(m_masterPage);
    if (name == treeAndInfoControllerPage())
        return chooseMultiCommonPage<MultiCommonControllerAssign>(m_controllerPage);
    if (name == treeAndInfoMicroTuningPage())
        return chooseMultiCommonPage<MultiCommonMicroTuning>(m_microTuningPage);
    if (name == treeAndInfoMultiNamePage())
        return chooseMultiCommonPage<MultiCommonMultiName>(m_multiNamePage);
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


bool TreeAndInfo::chooseMultiEffectPage()
{
    auto* page = qobject_cast<MultiCommonEffect*>(m_multiEffectPage.data());
    if (!page) {
        page = new MultiCommonEffect(m_owner);
        m_multiEffectPage = page;
        NS_Utilities_tollan::adjustFont(page);
        page->setMemAPI(m_memAPI);
        if (m_compareMode)
            page->showCover(true);
        // The chorus until the page has been used.
        page->effectSelect(MultiCommonEffect::Chorus);
    }
    m_owner->edit(page);
    return true;
}

bool TreeAndInfo::chooseAudioInputEffectPage()
{
    // The audio input tree's first entry is its part 0.
    const int part = std::max(0, m_audioInputEntry - 1);
    auto* page = qobject_cast<EffectSuperClass*>(m_audioInputEffectPage.data());
    if (!page) {
        page = new ADvNetEffect(m_owner);
        m_audioInputEffectPage = page;
        NS_Utilities_tollan::adjustFont(page);
        page->setMemAPI(m_memAPI);
        page->setPart(part);
        if (m_compareMode)
            page->showCover(true);
    } else if (page->part() != part) {
        page->setPart(part);
    }
    m_owner->edit(page);
    return true;
}

template <typename Page> bool TreeAndInfo::chooseMultiCommonPage(QPointer<CEditor>& slot)
{
    // Never assigned a part: made, given the memory and shown.
    auto* page = qobject_cast<Page*>(slot.data());
    if (!page) {
        page = new Page(m_owner);
        slot = page;
        NS_Utilities_tollan::adjustFont(page);
        page->setMemAPI(m_memAPI);
        if (m_compareMode)
            page->showCover(true);
    }
    m_owner->edit(page);
    return true;
}

QList<CEditor*> TreeAndInfo::multiCommonPages() const
{
    QList<CEditor*> made;
    for (const QPointer<CEditor>& page : {m_masterPage, m_controllerPage, m_microTuningPage, m_multiNamePage})
        if (page)
            made << page.data();
    return made;
}

void TreeAndInfo::saveViewState(UINT8* record) const
{
    // Words 5-11 are the part tree's own; the others wait for their trees.
    std::array<SINT32, kViewStateWords - 1> words = m_treeWords;
    m_partTree->saveViewState(&words[kTreeAndInfoPartWords - 1]);
    treeAndInfoPutWord(record, m_shownTree);
    for (int i = 1; i < kViewStateWords; ++i)
        treeAndInfoPutWord(record + 4 * i, words[std::size_t(i - 1)]);
}

void TreeAndInfo::restoreViewState(const UINT8* record)
{
    for (int i = 1; i < kViewStateWords; ++i)
        m_treeWords[std::size_t(i - 1)] = treeAndInfoWord(record + 4 * i);
    m_partTree->restoreViewState(&m_treeWords[kTreeAndInfoPartWords - 1]);
    m_shownTree = treeAndInfoWord(record);
    // Another value leaves the trees as they are.
    if (m_shownTree == kTreeAndInfoPartTree)
        m_partTree->selected(true);
    else if (m_shownTree == kTreeAndInfoMultiCommonTree || m_shownTree == kTreeAndInfoAudioInputTree)
        m_partTree->selected(false);
    fillPageList();
}

bool TreeAndInfo::canCopyPage() const
{
    return false;
}

bool TreeAndInfo::canPastePage() const
{
    return false;
}

void TreeAndInfo::copyPage() {}

void TreeAndInfo::pastePage() {}

void TreeAndInfo::showTree(int tree)
{
    if (m_shownTree == tree)
        return;
    // The wanted tree first, then the others.
    if (tree == kTreeAndInfoPartTree)
        m_partTree->selected(true);
    else
        m_partTree->selected(false);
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
    showTree(kTreeAndInfoAudioInputTree);
}

void TreeAndInfo::compareMode(bool on)
{
    m_compareMode = on;
    m_partTree->compareMode(on);
}

void TreeAndInfo::voiceMode(bool on)
{
    m_voiceMode = on;
    m_partTree->voiceMode(on);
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
