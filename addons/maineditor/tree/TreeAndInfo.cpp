#include "addons/maineditor/tree/TreeAndInfo.h"

#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"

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

} // namespace

TreeAndInfo::TreeAndInfo(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : QFrame(parent), m_owner(owner), m_info(new CLabelDisplay_tollan(this, "info")),
      m_slideScreenButton(new COnOffButton_tollan(this, "slideScreenButton"))
{
    resize(203, 540);
    m_slideScreenButton->setCheckable(true);
    // Normal and sliding pictures: the window shows the second while a screen slides.
    m_slideScreenButton->setnImageCategories(2);
}

TreeAndInfo::~TreeAndInfo() = default;

void TreeAndInfo::setMemAPI(IMemAPI* memory)
{
    m_memAPI = memory;
}

void TreeAndInfo::refreshPages()
{
    update();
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
}

void TreeAndInfo::setMultiCommon()
{
    showTree(0);
}

void TreeAndInfo::setPart(int part)
{
    m_part = part;
    showTree(1);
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
