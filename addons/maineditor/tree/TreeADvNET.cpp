/*
 * Shows a tree branch with one effect page, which is made on first need and then kept. Memory,
 * part, compare state and effect selection are stored in fields, so they can arrive before the
 * page exists; createPage applies them, and later changes go to the page directly. selected drives
 * the process: it shows the tree, gets the page and hands it to the window for editing. While a
 * page exists, its own currentEffect is the valid selection and the field may lag behind.
 */
#include "addons/maineditor/tree/TreeADvNET.h"

#include "addons/maineditor/effectmulti/ADvNetEffect.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/tree/TreePart.h"
#include "framework/memapi/NotifierRelease.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
#include "include/IMemAPI.h"

namespace {

// Selections a page can show; anything else from a stored record is ignored.
bool treeADvNETValidSelection(SINT32 value)
{
    // Both ends count as valid, so NoEffect is a selection that can be stored and restored.
    return value >= EffectSuperClass::InsertionA && value <= EffectSuperClass::NoEffect;
}

} // namespace

TreeADvNET::TreeADvNET(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : CBgFrame_tollan(parent, "TreeADvNET"), m_owner(owner)
{
    setupUi(this);
    // Queued, so the slide starts from the event loop after the press has been handled. With the
    // window as context object, the connection ends when the window is destroyed.
    if (m_owner)
        for (COnOffButton_tollan* button : {selectADvNET, selectADvNETEffect})
            connect(button, &QAbstractButton::pressed, m_owner, [owner = m_owner] { owner->screenSlide(); },
                    Qt::QueuedConnection);
    m_editFilter = new CEditEventFilter(m_owner);
    m_treeFilter = new CTreeOtherEventFilter(m_owner);
    m_radioFilter = new CTreeRadioEventFilter(m_owner);
    installEventFilter(m_treeFilter);
    selectADvNET->installEventFilter(m_radioFilter);
    selectADvNETEffect->installEventFilter(m_radioFilter);
    // The page is made when the tree is first shown.
}

TreeADvNET::~TreeADvNET()
{
    // The page goes first, while the edit filter installed on its widgets still exists. The
    // pointer is null if no page was made, and deleting null does nothing.
    delete m_effectPage.data();
    delete m_editFilter;
    m_editFilter = nullptr;
    delete m_treeFilter;
    m_treeFilter = nullptr;
    delete m_radioFilter;
    m_radioFilter = nullptr;
}

ADvNetEffect* TreeADvNET::effectPage() const
{
    return qobject_cast<ADvNetEffect*>(m_effectPage.data());
}

// Returns the existing page if there is one, and null without a window or while tree pages are
// disabled, so callers have to cope with null.
CEditor* TreeADvNET::createPage()
{
    if (m_effectPage || !m_owner || !m_owner->treePagesEnabled())
        return m_effectPage.data();
    auto* page = new ADvNetEffect(m_owner);
    m_effectPage = page;
    NS_Utilities_tollan::adjustFont(page);
    MainEditorIEditorExtensions_tollan::installEventFilterTree(page, m_editFilter);
    if (m_memAPI) {
        page->setMemAPI(m_memAPI);
        page->setPart(m_part);
    }
    updateEditFlag();
    if (m_compare)
        page->showCover(true);
    // Brings the new page to the selection remembered from restoreViewState or from the last time
    // the tree was hidden.
    page->effectSelect(EffectSuperClass::EffectSelect(m_effectSelection));
    return page;
}

int TreeADvNET::currentEffectSelection() const
{
    const ADvNetEffect* page = effectPage();
    return page ? page->currentEffect : m_effectSelection;
}

void TreeADvNET::setMemAPI(IMemAPI* memory)
{
    m_memAPI = memory;
    // Released before the null test, so passing null also ends the binding to the former memory.
    releaseNotifiers(m_editFlagNotifiers);
    if (!memory)
        return;
    if (m_effectPage)
        m_effectPage->setMemAPI(memory);
    TreePart::bindEditFlags(m_editFlagNotifiers, *memory, this, 0);
    updateEditFlag();
}

void TreeADvNET::refreshPages()
{
    if (m_effectPage)
        m_effectPage->refresh();
}

void TreeADvNET::setPart(int part)
{
    if (part == m_part)
        return;
    // Stored even when it cannot be passed on yet; createPage hands it to the page later.
    m_part = part;
    if (ADvNetEffect* page = effectPage(); page && m_memAPI)
        page->setPart(part);
}

void TreeADvNET::compareMode(bool on)
{
    if (on == m_compare)
        return;
    m_compare = on;
    if (m_effectPage)
        m_effectPage->showCover(on);
}

void TreeADvNET::voiceMode(bool)
{
    // The argument is ignored because updateEditFlag asks the window for the mode. The window must
    // therefore have switched before this is called.
    updateEditFlag();
}

void TreeADvNET::updateEditFlag()
{
    TreePart::showEditFlags(m_currentPage.data(), m_editFlagNotifiers, m_owner && m_owner->isVoiceMode());
}

void TreeADvNET::selected(bool on)
{
    m_shown = on;
    if (!on) {
        // Copied from the page so that the field holds the latest choice while the tree is hidden.
        m_effectSelection = currentEffectSelection();
        hide();
        return;
    }
    show();
    // Paints at once instead of waiting for the event loop, so the tree is visible before the page
    // is built.
    repaint();
    // The page waits for the window's memory interface.
    if (!m_owner || m_owner->isInitializing())
        return;
    m_currentPage = createPage();
    // The call inside createPage ran before m_currentPage was set to a newly made page, so the
    // flags are shown again here.
    updateEditFlag();
    m_owner->edit(m_currentPage.data());
}

void TreeADvNET::saveViewState(SINT32* words) const
{
    words[0] = currentEffectSelection();
}

void TreeADvNET::restoreViewState(const SINT32* words)
{
    // A stored selection no page can show leaves the tree as it is.
    if (!treeADvNETValidSelection(words[0]) || words[0] == currentEffectSelection())
        return;
    // Without a page the field alone is set, and createPage applies it later.
    m_effectSelection = words[0];
    if (ADvNetEffect* page = effectPage())
        page->effectSelect(EffectSuperClass::EffectSelect(m_effectSelection));
}
