#include "addons/maineditor/tree/TreeAndInfo.h"

#include "addons/maineditor/partcommon/PartCommonArpeggiator.h"
#include "addons/maineditor/partcommon/PartCommonControlSet.h"
#include "addons/maineditor/partcommon/PartCommonGeneral.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "framework/utilities/Utilities.h"
#include "include/IMemAPI.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"

#include <QListWidget>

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

constexpr int kTreeAndInfoPartTree = 1;
// The part's voice type: 0 a normal voice, otherwise a drum voice.
constexpr short kTreeAndInfoVoiceTypeBlock = 58;
constexpr short kTreeAndInfoVoiceTypeParam = 2;
const QRect kTreeAndInfoPageListRect(4, 120, 195, 240);

// The part tree's pages, in list order, each with how it is made.
struct TreeAndInfoPartPage {
    const char* name;
    CPartEditor_tollan* (*make)(MainEditorIEditorExtensions_tollan* owner);
};

const TreeAndInfoPartPage kTreeAndInfoPartPages[] = {
    {"General", [](MainEditorIEditorExtensions_tollan* owner) -> CPartEditor_tollan* {
         return new PartCommonGeneral(owner);
     }},
    {"Arpeggio", [](MainEditorIEditorExtensions_tollan* owner) -> CPartEditor_tollan* {
         return new PartCommonArpeggiator(owner);
     }},
    {"Control Set", [](MainEditorIEditorExtensions_tollan* owner) -> CPartEditor_tollan* {
         return new PartCommonControlSet(owner);
     }},
};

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
    m_slideScreenButton->setCheckable(true);
    // Normal and sliding pictures: the window shows the second while a screen slides.
    m_slideScreenButton->setnImageCategories(2);
}

TreeAndInfo::~TreeAndInfo()
{
    for (const QPointer<CPartEditor_tollan>& page : std::as_const(m_partPages))
        delete page.data();
}

void TreeAndInfo::setMemAPI(IMemAPI* memory)
{
    m_memAPI = memory;
}

void TreeAndInfo::refreshPages()
{
    for (const QPointer<CPartEditor_tollan>& page : std::as_const(m_partPages))
        if (page)
            page->refresh();
    update();
}

QStringList TreeAndInfo::pageNames() const
{
    QStringList names;
    if (m_shownTree == kTreeAndInfoPartTree)
        for (const TreeAndInfoPartPage& page : kTreeAndInfoPartPages)
            names << QString::fromLatin1(page.name);
    return names;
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
    const int index = pageNames().indexOf(name);
    if (index < 0 || !m_owner)
        return false;
    if (m_partPages.size() <= index)
        m_partPages.resize(index + 1);
    CPartEditor_tollan* page = m_partPages[index].data();
    if (!page) {
        page = kTreeAndInfoPartPages[index].make(m_owner);
        m_partPages[index] = page;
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
    showTree(0);
}

void TreeAndInfo::setPart(int part)
{
    m_part = part;
    showTree(kTreeAndInfoPartTree);
    // A made page follows the part, as the tree's pages will.
    for (const QPointer<CPartEditor_tollan>& page : std::as_const(m_partPages))
        if (page && page->part() != part) {
            page->setPart(part);
            page->setVoiceTypeFlag(partIsDrumVoice());
        }
}

void TreeAndInfo::setADvNET(int entry)
{
    m_audioInputEntry = entry;
    showTree(2);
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
}
