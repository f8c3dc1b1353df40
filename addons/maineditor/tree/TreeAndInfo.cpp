#include "addons/maineditor/tree/TreeAndInfo.h"

#include "addons/maineditor/element/ElementAll.h"
#include "addons/maineditor/element/ElementAmplitudeLevelPanAEG.h"
#include "addons/maineditor/element/ElementAmplitudeScale.h"
#include "addons/maineditor/element/ElementFilterScale.h"
#include "addons/maineditor/element/ElementFilterTypeFEG.h"
#include "addons/maineditor/element/ElementLFOEQ.h"
#include "addons/maineditor/element/ElementOscillatorPitch.h"
#include "addons/maineditor/effectmulti/ADvNetEffect.h"
#include "addons/maineditor/effectmulti/MultiCommonEffect.h"
#include "addons/maineditor/effectmulti/MultiCommonControllerAssign.h"
#include "addons/maineditor/effectmulti/MultiCommonMasterFXEQ.h"
#include "addons/maineditor/effectmulti/MultiCommonMicroTuning.h"
#include "addons/maineditor/effectmulti/MultiCommonMultiName.h"
#include "addons/maineditor/partcommon/PartCommonArpeggiator.h"
#include "addons/maineditor/partcommon/PartCommonControlSet.h"
#include "addons/maineditor/partcommon/PartCommonEffect.h"
#include "addons/maineditor/partcommon/PartCommonGeneral.h"
#include "addons/maineditor/partcommon/PartCommonLFO.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "framework/utilities/Utilities.h"
#include "include/IMemAPI.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"

#include <QColor>
#include <QFont>
#include <QListWidget>

#include <algorithm>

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
// The part's voice type: 0 a normal voice, otherwise a drum voice.
constexpr short kTreeAndInfoVoiceTypeBlock = 58;
constexpr short kTreeAndInfoVoiceTypeParam = 2;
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
      m_pageList(new QListWidget(this))
{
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
    delete m_generalPage.data();
    delete m_arpeggioPage.data();
    delete m_controlSetPage.data();
    delete m_oscillatorPage.data();
    delete m_filterPage.data();
    delete m_amplitudePage.data();
    delete m_filterScalePage.data();
    delete m_amplitudeScalePage.data();
    delete m_elementAllPage.data();
    delete m_lfoPage.data();
    delete m_elementLfoPage.data();
    delete m_multiEffectPage.data();
    delete m_partEffectPage.data();
    delete m_audioInputEffectPage.data();
    for (CEditor* page : multiCommonPages())
        delete page;
}

void TreeAndInfo::setMemAPI(IMemAPI* memory)
{
    m_memAPI = memory;
}

void TreeAndInfo::refreshPages()
{
    for (CEditor* page : {m_generalPage.data(), m_arpeggioPage.data(), m_controlSetPage.data(), m_lfoPage.data(),
                          m_elementLfoPage.data()})
        if (page)
            page->refresh();
    if (m_oscillatorPage)
        m_oscillatorPage->refresh();
    if (m_filterPage)
        m_filterPage->refresh();
    for (CEditor* page : {m_amplitudePage.data(), m_filterScalePage.data(), m_amplitudeScalePage.data(),
                          m_elementAllPage.data(), m_lfoPage.data(), m_elementLfoPage.data()})
        if (page)
            page->refresh();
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
    if (m_shownTree == kTreeAndInfoAudioInputTree)
        return {treeAndInfoMultiEffectPage()};
    if (m_shownTree == kTreeAndInfoMultiCommonTree)
        return {treeAndInfoMultiEffectPage(), treeAndInfoMasterPage(), treeAndInfoControllerPage(),
                treeAndInfoMicroTuningPage(), treeAndInfoMultiNamePage()};
    return {};
}

void TreeAndInfo::fillPageList()
{
    m_pageList->clear();
    m_pageList->addItems(pageNames());
}

bool TreeAndInfo::partIsDrumVoice() const
{
    return m_memAPI &&
           m_memAPI->MAPI_getIndParam(kTreeAndInfoVoiceTypeBlock, kTreeAndInfoVoiceTypeParam, short(m_part), false,
                                      nullptr) != 0;
}

bool TreeAndInfo::choosePage(const QString& name)
{
    if (!pageNames().contains(name) || !m_owner)
        return false;
    if (name == treeAndInfoMultiEffectPage())
        return m_shownTree == kTreeAndInfoMultiCommonTree ? chooseMultiEffectPage() : chooseEffectPage();
    if (name == treeAndInfoMasterPage())
        return chooseMultiCommonPage<MultiCommonMasterFXEQ>(m_masterPage);
    if (name == treeAndInfoControllerPage())
        return chooseMultiCommonPage<MultiCommonControllerAssign>(m_controllerPage);
    if (name == treeAndInfoMicroTuningPage())
        return chooseMultiCommonPage<MultiCommonMicroTuning>(m_microTuningPage);
    if (name == treeAndInfoMultiNamePage())
        return chooseMultiCommonPage<MultiCommonMultiName>(m_multiNamePage);
    if (name == treeAndInfoOscillatorPage())
        return chooseElementPage<ElementOscillatorPitch>(m_oscillatorPage);
    if (name == treeAndInfoFilterPage())
        return chooseElementPage<ElementFilterTypeFEG>(m_filterPage);
    if (name == treeAndInfoAmplitudePage())
        return chooseElementPage<ElementAmplitudeLevelPanAEG>(m_amplitudePage);
    if (name == treeAndInfoFilterScalePage())
        return chooseElementPage<ElementFilterScale>(m_filterScalePage);
    if (name == treeAndInfoAmplitudeScalePage())
        return chooseElementPage<ElementAmplitudeScale>(m_amplitudeScalePage);
    if (name == treeAndInfoElementAllPage())
        return choosePartPage<ElementAll>(m_elementAllPage);
    if (name == treeAndInfoArpeggioPage())
        return choosePartPage<PartCommonArpeggiator>(m_arpeggioPage);
    if (name == treeAndInfoControlSetPage())
        return choosePartPage<PartCommonControlSet>(m_controlSetPage);
    if (name == treeAndInfoLfoPage())
        return choosePartPage<PartCommonLFO>(m_lfoPage);
    if (name == treeAndInfoElementLfoPage())
        return chooseElementPage<ElementLFOEQ>(m_elementLfoPage);
    return choosePartPage<PartCommonGeneral>(m_generalPage);
}

template <typename Page> bool TreeAndInfo::choosePartPage(QPointer<CEditor>& slot)
{
    auto* page = qobject_cast<Page*>(slot.data());
    if (!page) {
        page = new Page(m_owner);
        slot = page;
        NS_Utilities_tollan::adjustFont(page);
        page->setMemAPI(m_memAPI);
        page->setPart(m_part);
    } else if (page->part() != m_part) {
        page->setPart(m_part);
    }
    page->setVoiceTypeFlag(partIsDrumVoice());
    m_owner->edit(page);
    return true;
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

bool TreeAndInfo::chooseEffectPage()
{
    // The audio input tree's first entry is its part 0.
    const bool audioInput = m_shownTree == kTreeAndInfoAudioInputTree;
    const int part = audioInput ? std::max(0, m_audioInputEntry - 1) : m_part;
    QPointer<CEditor>& slot = audioInput ? m_audioInputEffectPage : m_partEffectPage;
    auto* page = qobject_cast<EffectSuperClass*>(slot.data());
    if (!page) {
        page = audioInput ? static_cast<EffectSuperClass*>(new ADvNetEffect(m_owner))
                          : static_cast<EffectSuperClass*>(new PartCommonEffect(m_owner));
        slot = page;
        NS_Utilities_tollan::adjustFont(page);
        page->setMemAPI(m_memAPI);
        page->setPart(part);
        if (m_compareMode)
            page->showCover(true);
    } else if (page->part() != part) {
        page->setPart(part);
    }
    if (!audioInput)
        page->setVoiceTypeFlag(partIsDrumVoice());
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

template <typename Page> bool TreeAndInfo::chooseElementPage(QPointer<CEditor>& slot)
{
    auto* page = qobject_cast<Page*>(slot.data());
    if (!page) {
        page = new Page(m_owner);
        slot = page;
        NS_Utilities_tollan::adjustFont(page);
        page->setMemAPI(m_memAPI);
        page->setPartElement(m_part, m_element);
    } else if (page->part() != m_part || page->element() != m_element) {
        page->setPartElement(m_part, m_element);
    }
    page->setVoiceTypeFlag(partIsDrumVoice());
    m_owner->edit(page);
    return true;
}

void TreeAndInfo::setElement(int element)
{
    m_element = element;
    // Made element pages follow the element, as the tree's pages will.
    for (CEditor* made : {m_oscillatorPage.data(), m_filterPage.data(), m_amplitudePage.data(),
                          m_filterScalePage.data(), m_amplitudeScalePage.data(), m_elementLfoPage.data()})
        if (auto* page = dynamic_cast<CElementEditor_tollan*>(made); page && page->element() != element)
            page->setPartElement(m_part, element);
}

void TreeAndInfo::saveViewState(UINT8* record) const
{
    treeAndInfoPutWord(record, m_shownTree);
    for (int i = 1; i < kViewStateWords; ++i)
        treeAndInfoPutWord(record + 4 * i, m_treeWords[std::size_t(i - 1)]);
}

void TreeAndInfo::restoreViewState(const UINT8* record)
{
    for (int i = 1; i < kViewStateWords; ++i)
        m_treeWords[std::size_t(i - 1)] = treeAndInfoWord(record + 4 * i);
    m_shownTree = treeAndInfoWord(record);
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
    m_shownTree = tree;
    fillPageList();
}

void TreeAndInfo::setMultiCommon()
{
    showTree(kTreeAndInfoMultiCommonTree);
}

void TreeAndInfo::setPart(int part)
{
    m_part = part;
    showTree(kTreeAndInfoPartTree);
    // A made page follows the part, as the tree's pages will.
    for (CEditor* made : {m_generalPage.data(), m_arpeggioPage.data(), m_controlSetPage.data(), m_lfoPage.data(),
                          m_elementAllPage.data(), m_partEffectPage.data()})
        if (auto* page = qobject_cast<CPartEditor_tollan*>(made); page && page->part() != part) {
            page->setPart(part);
            page->setVoiceTypeFlag(partIsDrumVoice());
        }
    for (CEditor* made : {m_oscillatorPage.data(), m_filterPage.data(), m_amplitudePage.data(),
                          m_filterScalePage.data(), m_amplitudeScalePage.data(), m_elementLfoPage.data()})
        if (auto* page = dynamic_cast<CElementEditor_tollan*>(made); page && page->part() != part) {
            page->setPartElement(part, m_element);
            page->setVoiceTypeFlag(partIsDrumVoice());
        }
}

void TreeAndInfo::setADvNET(int entry)
{
    m_audioInputEntry = entry;
    showTree(kTreeAndInfoAudioInputTree);
}

void TreeAndInfo::compareMode(bool on)
{
    m_compareMode = on;
}

void TreeAndInfo::voiceMode(bool on)
{
    m_voiceMode = on;
}

void TreeAndInfo::arpeggioLibraryOpen(bool on)
{
    m_arpeggioLibraryMark = on;
}

void TreeAndInfo::waveLibraryOpen(bool on, int element)
{
    m_waveLibraryElement = on ? element : -1;
    // The all-elements page marks the row of a normal voice's element.
    if (auto* page = qobject_cast<ElementAll*>(m_elementAllPage.data())) {
        if (on) {
            if (!partIsDrumVoice())
                page->showRowMarker(element, true);
        } else {
            for (int n = 0; n < ElementAll::kRowCount; ++n)
                page->showRowMarker(n, false);
        }
    }
}
