/*
 * Runs a tree of two entry groups, global settings and multi common, whose entries open editor
 * pages. A click goes through the group's Clicked and Selected methods to showGroupPage, which
 * draws the connector and has createPage make the page on first need; finishSelection then updates
 * the edit marks and hands the page to the owner. m_group and the two page indexes record what was
 * last shown, while the checked buttons decide what the next selection shows. No page is opened
 * while the tree is hidden. View-state restores change the checks and, on a shown tree, select
 * again.
 */
#include "addons/maineditor/tree/TreeMultiCommon.h"

#include "addons/maineditor/effectmulti/MultiCommonControllerAssign.h"
#include "addons/maineditor/effectmulti/MultiCommonEffect.h"
#include "addons/maineditor/effectmulti/MultiCommonMasterFXEQ.h"
#include "addons/maineditor/effectmulti/MultiCommonMicroTuning.h"
#include "addons/maineditor/effectmulti/MultiCommonMultiName.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/tree/TreePart.h"
#include "framework/memapi/NotifierRelease.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
#include "include/IMemAPI.h"
#include "widgets/NameEditor.h"

#include <QKeyEvent>

namespace {

const QString kTreeMultiCommonImageRoot = QStringLiteral(":/img/center/");

// Guards words from a record before they serve as indexes or states: with count 3, 0 to 2 pass, -1
// and 3 fail.
bool treeMultiCommonInRange(SINT32 value, int count)
{
    return value >= 0 && value < count;
}

// The first name editor of a page, depth first through its children, the
// page itself last.
CNameEditor_tollan* treeMultiCommonFirstNameEditor(QWidget* widget)
{
    for (QObject* child : widget->children())
        if (auto* childWidget = qobject_cast<QWidget*>(child))
            if (CNameEditor_tollan* found = treeMultiCommonFirstNameEditor(childWidget))
                return found;
    return qobject_cast<CNameEditor_tollan*>(widget);
}

} // namespace

// Works without an owner: the slide is then not connected, and createPage makes no pages.
TreeMultiCommon::TreeMultiCommon(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : CBgFrame_tollan(parent, "TreeMultiCommon"), m_owner(owner)
{
    setupUi(this);
    m_connector = new CExpress(this);
    m_connector->setGeometry(rect());

    // The picture each entry starts with. setEntryImage works out the next name from the stored
    // one, so the map has to follow what the entry shows.
    const std::pair<QObject*, const char*> names[] = {
        {selectGlobalSettingsMasterFXEQ, "nbqe_txt_inf_mst_fx_eq_off.png"},
        {selectGlobalSettingsControllerAssign, "nbqe_txt_inf_cont_assi_off.png"},
        {selectGlobalSettingsMicroTuning, "nbqe_txt_inf_microtun_off.png"},
        {selectMultiCommonEffect, "nbqe_txt_inf_effect_off.png"},
        {selectMultiCommonMasterFXEQ, "nbqe_txt_inf_mst_fx_eq_off.png"},
        {selectMultiCommonMultiName, "nbqe_txt_inf_mulname_off.png"},
    };
    for (const auto& [entry, name] : names)
        m_entryImages.insert(entry, QString::fromLatin1(name));

    for (CRadioButton_tollan* button : {selectGlobalSettings, selectGlobalSettingsMasterFXEQ,
                                        selectGlobalSettingsControllerAssign, selectGlobalSettingsMicroTuning}) {
        // Both signals lead to one handler: pressed passes true outright, clicked passes the
        // button's checked state. When the entry has not changed between the two, the second run
        // keeps the page and does little more than repeat finishSelection.
        connect(button, &QAbstractButton::pressed, this, [this] { globalSettingsClicked(true); });
        connect(button, &QAbstractButton::clicked, this, &TreeMultiCommon::globalSettingsClicked);
    }
    for (CRadioButton_tollan* button :
         {selectMultiCommon, selectMultiCommonEffect, selectMultiCommonMasterFXEQ, selectMultiCommonMultiName}) {
        connect(button, &QAbstractButton::pressed, this, [this] { multiCommonClicked(true); });
        connect(button, &QAbstractButton::clicked, this, &TreeMultiCommon::multiCommonClicked);
    }
    // selectVoiceMode joins the others for the slide and the arrow keys, but it is not in
    // radioButtons() and so gets no m_radioFilter.
    QList<QAbstractButton*> buttons = radioButtons();
    buttons << selectVoiceMode;
    // Queued, so the slide runs from the event loop after the press handlers have finished. With
    // the owner as context, Qt drops the connection when the owner is destroyed.
    if (m_owner)
        for (QAbstractButton* button : buttons)
            connect(button, &QAbstractButton::pressed, m_owner, [owner = m_owner] { owner->screenSlide(); },
                    Qt::QueuedConnection);

    // Made without a parent, unlike the filter in TreeAndInfo, so the destructor has to delete all
    // three.
    m_editFilter = new CEditEventFilter(m_owner);
    m_treeFilter = new CTreeOtherEventFilter(m_owner);
    m_radioFilter = new CTreeRadioEventFilter(m_owner);
    installEventFilter(m_treeFilter);
    for (QAbstractButton* button : radioButtons())
        button->installEventFilter(m_radioFilter);
    for (QAbstractButton* button : buttons)
        button->installEventFilter(this);

    // The pages are made when their entries are first shown.
    voiceMode(false);
    // m_shown is still false, so this sets the checks and pictures, and showGroupPage returns
    // before a page is made.
    globalSettingsSelected(true);
}

// A QPointer reads null once its page has been destroyed elsewhere, and deleting null does
// nothing. Qt takes a destroyed filter off the objects it watched, so m_editFilter may go before
// the pages that use it.
TreeMultiCommon::~TreeMultiCommon()
{
    delete m_editFilter;
    m_editFilter = nullptr;
    for (QPointer<CEditor>& made : m_pages)
        delete made.data();
    delete m_treeFilter;
    m_treeFilter = nullptr;
    delete m_radioFilter;
    m_radioFilter = nullptr;
}

QList<QAbstractButton*> TreeMultiCommon::radioButtons() const
{
    return {selectGlobalSettings,
            selectMultiCommon,
            selectGlobalSettingsMasterFXEQ,
            selectGlobalSettingsControllerAssign,
            selectGlobalSettingsMicroTuning,
            selectMultiCommonEffect,
            selectMultiCommonMasterFXEQ,
            selectMultiCommonMultiName};
}

// ---- pages ---------------------------------------------------------------------------------

MultiCommonEffect* TreeMultiCommon::effectPage() const
{
    return qobject_cast<MultiCommonEffect*>(page(EffectPage));
}

// Gives back the page in the slot, or makes it. The result is null without an owner or while the
// owner has tree pages disabled; the slot then stays empty and a later selection tries again. The
// master effect has one slot for both groups, so they share one editor.
CEditor* TreeMultiCommon::createPage(Page which)
{
    QPointer<CEditor>& slot = m_pages[std::size_t(which)];
    if (slot || !m_owner || !m_owner->treePagesEnabled())
        return slot.data();
    CEditor* made = nullptr;
    switch (which) {
    case EffectPage: made = new MultiCommonEffect(m_owner); break;
    case MasterPage: made = new MultiCommonMasterFXEQ(m_owner); break;
    case ControllerAssignPage: made = new MultiCommonControllerAssign(m_owner); break;
    case MicroTuningPage: made = new MultiCommonMicroTuning(m_owner); break;
    case MultiNamePage: made = new MultiCommonMultiName(m_owner); break;
    case PageCount: return nullptr;
    }
    slot = made;
    NS_Utilities_tollan::adjustFont(made);
    // Has to come before the name editor is exempted further down; in the other order this call
    // would put the filter back on it.
    MainEditorIEditorExtensions_tollan::installEventFilterTree(made, m_editFilter);
    if (m_memAPI)
        made->setMemAPI(m_memAPI);
    // m_currentPage is still the page shown before, since showGroupPage assigns it after this
    // method returns; finishSelection then marks the new one.
    updateEditFlag();
    if (m_compare)
        made->showCover(true);
    if (which == EffectPage) {
        // Applies a selection that was remembered or restored while the page did not exist.
        static_cast<MultiCommonEffect*>(made)->effectSelect(EffectSuperClass::EffectSelect(m_effectSelection));
    } else if (which == MicroTuningPage || which == MultiNamePage) {
        // The name is typed, not copied: its own menu and keys stay.
        if (CNameEditor_tollan* name = treeMultiCommonFirstNameEditor(made))
            name->removeEventFilter(m_editFilter);
    }
    return made;
}

int TreeMultiCommon::currentEffectSelection() const
{
    // The live page wins, because m_effectSelection is brought up to date only at certain moments,
    // such as hiding.
    const MultiCommonEffect* effect = effectPage();
    return effect ? effect->currentEffect : m_effectSelection;
}

// Acts when the effect page was the last one shown, that is group 1 with entry 0. It has to run
// before showGroupPage changes m_group and m_multiPage, or the condition would test the new entry.
void TreeMultiCommon::rememberEffectSelection()
{
    if (m_group == 1 && m_multiPage == 0)
        if (const MultiCommonEffect* effect = effectPage())
            m_effectSelection = effect->currentEffect;
}

// Can be called again with another memory: the notifiers of the earlier one are released before
// new ones are bound. Pages not made yet get the memory in createPage.
void TreeMultiCommon::setMemAPI(IMemAPI* memory)
{
    m_memAPI = memory;
    releaseNotifiers(m_editFlagNotifiers);
    if (!memory)
        return;
    for (const QPointer<CEditor>& made : m_pages)
        if (made)
            made->setMemAPI(memory);
    TreePart::bindEditFlags(m_editFlagNotifiers, *memory, this, 0);
    updateEditFlag();
}

void TreeMultiCommon::refreshPages()
{
    for (const QPointer<CEditor>& made : m_pages)
        if (made)
            made->refresh();
}

void TreeMultiCommon::updateEditFlag()
{
    TreePart::showEditFlags(m_currentPage.data(), m_editFlagNotifiers, m_voiceMode);
}

// The mode is kept for pages made later; createPage puts the cover on them.
void TreeMultiCommon::compareMode(bool on)
{
    m_compare = on;
    for (const QPointer<CEditor>& made : m_pages)
        if (made)
            made->showCover(on);
}

// ---- pictures -------------------------------------------------------------------------------

void TreeMultiCommon::setEntryImage(CRadioButton_tollan* entry, bool on)
{
    // The new name follows from the stored one and the wanted state. When the two names are equal
    // the picture is already right, and nothing is loaded.
    const QString name = TreePart::entryImageName(m_entryImages.value(entry), on);
    if (name == m_entryImages.value(entry))
        return;
    entry->setCombinedImage(NS_Utilities_tollan::sharedPicture(kTreeMultiCommonImageRoot + name));
    m_entryImages.insert(entry, name);
}

// Runs from the middle of the right edge of from to a point one pixel left of to and one above its
// middle, both mapped into this widget. In their own coordinates a 60 x 24 tab gives (60, 12) and
// an entry 20 high gives (-1, 9). With either widget null both points go back to (0, 0), and the
// picture is still made anew.
void TreeMultiCommon::drawConnector(QWidget* from, QWidget* to)
{
    if (from && to) {
        m_connectorFrom = from->mapTo(this, QPoint(from->width(), from->height() / 2));
        m_connectorTo = to->mapTo(this, QPoint(-1, to->height() / 2 - 1));
    } else {
        m_connectorFrom = QPoint();
        m_connectorTo = QPoint();
    }
    // The part tree's connector, drawn by its code.
    m_connector->setGeometry(rect());
    m_connector->setBackgroundPixmap(
        QPixmap::fromImage(TreePart::connectorImage(size(), m_connectorFrom, m_connectorTo)));
    m_connector->raise();
    m_connector->repaint();
}

// ---- selection ------------------------------------------------------------------------------

int TreeMultiCommon::checkedGlobalEntry() const
{
    // The numbers follow the order of the entries in showGlobalPage. 3 means that none is checked;
    // callers then leave the page as it is.
    if (selectGlobalSettingsMasterFXEQ->isChecked())
        return 0;
    if (selectGlobalSettingsControllerAssign->isChecked())
        return 1;
    if (selectGlobalSettingsMicroTuning->isChecked())
        return 2;
    return 3;
}

int TreeMultiCommon::checkedMultiEntry() const
{
    if (selectMultiCommonEffect->isChecked())
        return 0;
    if (selectMultiCommonMasterFXEQ->isChecked())
        return 1;
    if (selectMultiCommonMultiName->isChecked())
        return 2;
    return 3;
}

// Also runs when the page has not changed, so the owner is asked to edit it again, for instance
// when the tree comes back into view. A missing page is passed on as null.
void TreeMultiCommon::finishSelection()
{
    updateEditFlag();
    if (m_owner)
        m_owner->edit(m_currentPage.data());
}

void TreeMultiCommon::showGlobalPage(int index)
{
    const GroupEntry entries[] = {{selectGlobalSettingsMasterFXEQ, MasterPage},
                                  {selectGlobalSettingsControllerAssign, ControllerAssignPage},
                                  {selectGlobalSettingsMicroTuning, MicroTuningPage}};
    showGroupPage(0, index, selectGlobalSettings, entries);
}

void TreeMultiCommon::showMultiCommonPage(int index)
{
    const GroupEntry entries[] = {{selectMultiCommonEffect, EffectPage},
                                  {selectMultiCommonMasterFXEQ, MasterPage},
                                  {selectMultiCommonMultiName, MultiNamePage}};
    showGroupPage(1, index, selectMultiCommon, entries);
}

// Serves both groups; the entries must stand in the order of the checked-entry numbers. On a
// hidden tree nothing is recorded, as selected(true) selects again when the tree is shown.
void TreeMultiCommon::showGroupPage(int group, int index, QWidget* groupTab, const GroupEntry (&entries)[3])
{
    if (!m_shown)
        return;
    // A reference, so the assignment below changes this group's index while the other group keeps
    // its last entry.
    int& shownIndex = group == 0 ? m_globalPage : m_multiPage;
    // Passed over when the same entry of the same group still has its page. A null m_currentPage
    // forces the full work, which picks up a page that was refused earlier or has since been
    // deleted.
    if (!(m_currentPage && m_group == group && shownIndex == index)) {
        m_group = group;
        shownIndex = index;
        if (index >= 0 && index < 3) {
            drawConnector(groupTab, entries[index].entry);
            m_currentPage = createPage(Page(entries[index].page));
        } else {
            drawConnector(nullptr, nullptr);
            m_currentPage = nullptr;
        }
    }
    finishSelection();
}

// Switching on first switches the other group off; that call takes the off path, which only
// changes pictures, so the two methods do not call each other without end. Updates are turned back
// on by the call that turned them off, so a nested call does not let a half-changed tree be
// painted.
void TreeMultiCommon::globalSettingsSelected(bool on)
{
    const bool updates = updatesEnabled();
    if (updates)
        setUpdatesEnabled(false);
    if (on) {
        multiCommonSelected(false);
        selectGlobalSettings->setChecked(true);
        // In multi mode the master effect is the multi group's entry.
        if (!m_voiceMode && selectGlobalSettingsMasterFXEQ->isChecked()) {
            selectGlobalSettingsControllerAssign->setChecked(true);
            // In multi mode this button is not auto-exclusive, so checking Controller Assign does
            // not clear it.
            selectGlobalSettingsMasterFXEQ->setChecked(false);
        }
        // Has to come before showGlobalPage moves m_group away from 1.
        rememberEffectSelection();
    }
    for (CRadioButton_tollan* entry :
         {selectGlobalSettingsMasterFXEQ, selectGlobalSettingsControllerAssign, selectGlobalSettingsMicroTuning})
        setEntryImage(entry, on);
    if (on && checkedGlobalEntry() < 3)
        showGlobalPage(checkedGlobalEntry());
    if (updates)
        setUpdatesEnabled(true);
}

// The mirror of globalSettingsSelected for group 1. The effect selection is again stored before
// the page can change.
void TreeMultiCommon::multiCommonSelected(bool on)
{
    const bool updates = updatesEnabled();
    if (updates)
        setUpdatesEnabled(false);
    if (on) {
        globalSettingsSelected(false);
        selectMultiCommon->setChecked(true);
        rememberEffectSelection();
    }
    for (CRadioButton_tollan* entry : {selectMultiCommonEffect, selectMultiCommonMasterFXEQ, selectMultiCommonMultiName})
        setEntryImage(entry, on);
    if (on && checkedMultiEntry() < 3)
        showMultiCommonPage(checkedMultiEntry());
    if (updates)
        setUpdatesEnabled(true);
}

// False can come from clicked on a button that ended up unchecked. It is ignored, since a group is
// switched off by selecting the other one.
void TreeMultiCommon::globalSettingsClicked(bool on)
{
    if (on)
        globalSettingsSelected(true);
}

void TreeMultiCommon::multiCommonClicked(bool on)
{
    if (on)
        multiCommonSelected(true);
}

// Hiding keeps the pages and, if Effect is the multi group's entry, stores its selection whichever
// group is showing. For showing, m_shown must be set first, because showGroupPage does nothing
// without it. Voice mode goes to the global group whatever tab is checked.
void TreeMultiCommon::selected(bool on)
{
    m_shown = on;
    if (!on) {
        if (m_multiPage == 0)
            if (const MultiCommonEffect* effect = effectPage())
                m_effectSelection = effect->currentEffect;
        hide();
        return;
    }
    if (m_voiceMode || selectGlobalSettings->isChecked())
        globalSettingsSelected(true);
    else if (selectMultiCommon->isChecked())
        multiCommonSelected(true);
    show();
}

void TreeMultiCommon::voiceMode(bool voice)
{
    setUpdatesEnabled(false);
    m_voiceMode = voice;
    // 2 is neither group, so the next showGroupPage finds a change and does its full work even for
    // the same entry.
    m_group = 2;
    if (voice) {
        setBackgroundPicture(kTreeMultiCommonImageRoot + QStringLiteral("nbqe_bak_inf_voi_global.png"));
        selectVoiceMode->show();
        selectGlobalSettingsMultiCommon->hide();
        treeMultiCommonSelect->hide();
        selectGlobalSettingsMasterFXEQ->show();
        selectGlobalSettingsMasterFXEQ->setAutoExclusive(true);
        multiCommonSelected(true);
    } else {
        setBackgroundPicture(kTreeMultiCommonImageRoot + QStringLiteral("nbqe_bak_inf_mul_global.png"));
        selectGlobalSettingsMultiCommon->show();
        selectVoiceMode->hide();
        treeMultiCommonSelect->show();
        selectGlobalSettingsMasterFXEQ->hide();
        // The entry is hidden now and must not take part in the exclusive choice; its check is
        // cleared by hand where needed.
        selectGlobalSettingsMasterFXEQ->setAutoExclusive(false);
    }
    setUpdatesEnabled(true);
    if (m_shown) {
        repaint();
        // The re-selection leaves an open library pop-up alone.
        if (m_owner)
            m_owner->setTreeReselecting(true);
        selected(true);
        if (m_owner)
            m_owner->setTreeReselecting(false);
    }
    updateEditFlag();
}

// ---- keys -----------------------------------------------------------------------------------

bool TreeMultiCommon::eventFilter(QObject* watched, QEvent* event)
{
    // Left moves the focus from an entry to its group tab, outside voice mode; Right moves it from
    // a tab to the checked entry. True swallows the key. With no entry checked, the key goes on to
    // the base class.
    if (event->type() != QEvent::KeyPress)
        return CBgFrame_tollan::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const auto focus = [](QWidget* target) {
        target->setFocus(Qt::OtherFocusReason);
        return true;
    };
    const bool globalEntry = watched == selectGlobalSettingsMasterFXEQ ||
                             watched == selectGlobalSettingsControllerAssign ||
                             watched == selectGlobalSettingsMicroTuning;
    const bool multiEntry = watched == selectMultiCommonEffect || watched == selectMultiCommonMasterFXEQ ||
                            watched == selectMultiCommonMultiName;
    if (key == Qt::Key_Left && !m_voiceMode) {
        if (globalEntry)
            return focus(selectGlobalSettings);
        if (multiEntry)
            return focus(selectMultiCommon);
    } else if (key == Qt::Key_Right) {
        // In voice mode selectVoiceMode is the tab on show, so it leads to the global entries as
        // well.
        if (watched == selectGlobalSettings || watched == selectVoiceMode) {
            const int checked = checkedGlobalEntry();
            if (checked < 3)
                return focus(std::array<QWidget*, 3>{selectGlobalSettingsMasterFXEQ, selectGlobalSettingsControllerAssign,
                                                     selectGlobalSettingsMicroTuning}[std::size_t(checked)]);
        } else if (watched == selectMultiCommon) {
            const int checked = checkedMultiEntry();
            if (checked < 3)
                return focus(std::array<QWidget*, 3>{selectMultiCommonEffect, selectMultiCommonMasterFXEQ,
                                                     selectMultiCommonMultiName}[std::size_t(checked)]);
        }
    }
    return CBgFrame_tollan::eventFilter(watched, event);
}

// ---- view state -----------------------------------------------------------------------------

void TreeMultiCommon::saveViewState(SINT32* words) const
{
    // This can be 2 on a tree that changed mode and has not been shown since. restoreViewState
    // accepts 0 or 1 only, so such a word leaves the group alone.
    words[0] = m_group;
    words[1] = m_globalPage;
    words[2] = m_multiPage;
    words[3] = currentEffectSelection();
}

void TreeMultiCommon::restoreViewState(const SINT32* words)
{
    // Words outside their ranges (a damaged or foreign record) leave the tree as it is.
    if (words[0] != m_group && !m_voiceMode && treeMultiCommonInRange(words[0], 2))
        (words[0] == 0 ? selectGlobalSettings : selectMultiCommon)->setChecked(true);
    if (words[1] != m_globalPage && treeMultiCommonInRange(words[1], 3)) {
        // Entry 0 is the master effect, which multi mode does not offer in this group; there it
        // becomes Controller Assign.
        if (words[1] == 1)
            selectGlobalSettingsControllerAssign->setChecked(true);
        else if (words[1] == 2)
            selectGlobalSettingsMicroTuning->setChecked(true);
        else
            (m_voiceMode ? selectGlobalSettingsMasterFXEQ : selectGlobalSettingsControllerAssign)->setChecked(true);
        if (!m_voiceMode)
            selectGlobalSettingsMasterFXEQ->setChecked(false);
    }
    if (words[2] != m_multiPage && treeMultiCommonInRange(words[2], 3))
        std::array<CRadioButton_tollan*, 3>{selectMultiCommonEffect, selectMultiCommonMasterFXEQ,
                                            selectMultiCommonMultiName}[std::size_t(words[2])]
            ->setChecked(true);
    // Selecting reads the checks just set. With the words 1, 2, 0 in multi mode, the multi group
    // opens on its Effect page, and m_globalPage is then set to 2 by hand, because the selection
    // updates the index of the shown group only.
    if (m_shown) {
        selected(true);
        // The group not shown keeps the restored entry for its next showing.
        if (m_group == 0 && treeMultiCommonInRange(words[2], 3))
            m_multiPage = words[2];
        else if (m_group == 1 && treeMultiCommonInRange(words[1], 3))
            m_globalPage = words[1];
    } else {
        // Hidden, the tree keeps the restored words until it is shown; the
        // next showing selects the checked entries afresh.
        if (treeMultiCommonInRange(words[0], 2))
            m_group = words[0];
        if (treeMultiCommonInRange(words[1], 3))
            m_globalPage = words[1];
        if (treeMultiCommonInRange(words[2], 3))
            m_multiPage = words[2];
        // The indexes may now match the entry selected at the next showing, so a page kept here
        // would make showGroupPage take its short way and leave the old page up.
        m_currentPage = nullptr;
    }
    // Comes last, because the selection above can store the page's old choice in
    // m_effectSelection. The + 1 lets NoEffect itself through. Without an effect page the value
    // waits for createPage.
    if (treeMultiCommonInRange(words[3], EffectSuperClass::NoEffect + 1) && words[3] != currentEffectSelection()) {
        m_effectSelection = words[3];
        if (MultiCommonEffect* effect = effectPage())
            effect->effectSelect(EffectSuperClass::EffectSelect(words[3]));
    }
}
