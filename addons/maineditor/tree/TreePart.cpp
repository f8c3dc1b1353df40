/*
 * Turns the marks on one part's navigation buttons into a shown page, a connector line and lit or
 * dimmed entry pictures. A click runs a Clicked slot, then the Selected method of its level, then
 * a page selector that calls createPage, reassignCurrentPage and finishSelection, which hands the
 * page to the window. The checked buttons decide what is shown; m_level and the page words record
 * it, so that a repeated choice rebuilds nothing. Pages are made late and told of a new part or
 * element only when they are current. While the voice is changing, painting and the current page
 * stay locked until updateVoiceChange reads 0.
 */
#include "addons/maineditor/tree/TreePart.h"

#include "addons/maineditor/effectmulti/EffectSuperClass.h"
#include "addons/maineditor/element/ElementAll.h"
#include "addons/maineditor/element/ElementAmplitudeLevelPanAEG.h"
#include "addons/maineditor/element/ElementAmplitudeScale.h"
#include "addons/maineditor/element/ElementFilterScale.h"
#include "addons/maineditor/element/ElementFilterTypeFEG.h"
#include "addons/maineditor/element/ElementLFOEQ.h"
#include "addons/maineditor/element/ElementOscillatorPitch.h"
#include "addons/maineditor/partcommon/PartCommonArpeggiator.h"
#include "addons/maineditor/partcommon/PartCommonControlSet.h"
#include "addons/maineditor/partcommon/PartCommonEffect.h"
#include "addons/maineditor/partcommon/PartCommonGeneral.h"
#include "addons/maineditor/partcommon/PartCommonLFO.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/NotifierRelease.h"
#include "framework/memapi/SimpleNotifier.h"
#include "addons/maineditor/shell/SharedPageConstants.h"
#include "framework/utilities/Utilities.h"
#include "include/IMemAPI.h"
#include "widgets/NameEditor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

// makePage gets the effect page through here, typed as its base class, which is also the type the
// rest of the tree casts to when it reads or sets the effect selection.
EffectSuperClass* treePartMakeEffectPage(MainEditorIEditorExtensions_tollan* owner)
{
    return new PartCommonEffect(owner);
}

namespace {

// The part's voice type: 0 a normal voice, otherwise a drum voice.
constexpr short kTreePartVoiceTypeBlock = 58;
constexpr short kTreePartVoiceTypeParam = 2;
const QString kTreePartImageRoot = QStringLiteral(":/img/center/");

// Gives null for a null memory and for one of another type, so each caller tests the result and
// leaves its control assignments out.
VornIMemAPI_tollan* treePartCore(IMemAPI* memory)
{
    return dynamic_cast<VornIMemAPI_tollan*>(memory);
}

// Relies on the order of the enumerators: the pages between these two need an element as well as a
// part. A new element page must be declared inside this range, or createPage assigns it a part
// only.
bool treePartIsElementPage(int which)
{
    return which >= TreePart::OscillatorPage && which <= TreePart::ElementLfoEqPage;
}

} // namespace

// The final selected(true) already draws the line, swaps pictures and may make a page, so the
// connector, the picture names and the edit filter all have to exist before it. Moving it up would
// use them uninitialised.
TreePart::TreePart(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : CBgFrame_tollan(parent, "TreePart"), m_owner(owner)
{
    setupUi(this);
    labelVoiceCommon->hide();
    labelPartCommonControlSet->hide();
    treeDrumKeyFilterSelect->hide();
    treeDrumKeyAmplitudeSelect->hide();
    selectDrum->hide();
    // Deleting a child widget also takes it out of its parent, so the form does not delete it a
    // second time.
    delete selectSample;
    selectSample = nullptr;

    // The key's name in the form's pixel font; the rest of the tree keeps Qt's sizes.
    QFont keyFont = labelDrumKey->font();
    keyFont.setPixelSize(NS_Utilities_tollan::bitmapFontPixelSize(keyFont.family()));
    labelDrumKey->setFont(keyFont);
    selectDrumKey->installEventFilter(this);

    // The two covers lie exactly over the element switches and start hidden; updateCompareCovers
    // paints and shows the one that fits the voice type.
    m_normalSwitchCover = new QLabel(this);
    m_normalSwitchCover->setGeometry(elementSwitchNormal->geometry());
    m_normalSwitchCover->hide();
    m_normalSwitchCover->raise();
    m_drumSwitchCover = new QLabel(this);
    m_drumSwitchCover->setGeometry(elementSwitchDrum->geometry());
    m_drumSwitchCover->hide();
    m_drumSwitchCover->raise();
    m_connector = new CExpress(this);
    m_connector->setGeometry(rect());
    m_flashLabel = new QLabel(this);
    m_flashLabel->hide();

    m_currentElementTab = selectElement1;
    const std::array<CRadioButton_tollan*, 8> tabs = {selectElement1, selectElement2, selectElement3,
                                                      selectElement4, selectElement5, selectElement6,
                                                      selectElement7, selectElement8};
    // The names start in their off form, and swappedName rewrites them from then on. The files
    // count from 1, so tab 0 gets nbqe_nsw_inf_tab_off_1.png.
    for (int n = 0; n < 8; ++n)
        m_entryImages.insert(tabs[std::size_t(n)], QStringLiteral("nbqe_nsw_inf_tab_off_%1.png").arg(n + 1));
    // The drum frames share the file names of the normal type and level entries. The control set
    // button has no entry here because its picture is drawn by the two labels below.
    const std::pair<QObject*, const char*> names[] = {
        {selectPartCommonGeneral, "nbqe_txt_inf_general_off.png"},
        {selectPartCommonArpeggiator, "nbqe_txt_inf_arp_off.png"},
        {selectPartCommonLFO, "nbqe_txt_inf_lfo_off.png"},
        {selectPartCommonEffect, "nbqe_txt_inf_effect_off.png"},
        {selectElementOscillatorPitch, "nbqe_txt_inf_osc_pitch_off.png"},
        {selectElementFilter, "nbqe_txt_inf_filter_off.png"},
        {selectElementAmplitude, "nbqe_txt_inf_amp_off.png"},
        {selectElementLFOEQ, "nbqe_txt_inf_lfo_eq_off.png"},
        {selectElementFilterTypeFEG, "nbqe_txt_inf_type_feg_off.png"},
        {treeDrumKeyFilterSelect, "nbqe_txt_inf_type_feg_off.png"},
        {selectElementFilterScale, "nbqe_txt_inf_scale_off.png"},
        {selectElementAmplitudeScale, "nbqe_txt_inf_scale_off.png"},
        {selectElementAmplitudeLevelPanAEG, "nbqe_txt_inf_levpanaeg_off.png"},
        {treeDrumKeyAmplitudeSelect, "nbqe_txt_inf_levpanaeg_off.png"},
    };
    for (const auto& [widget, name] : names)
        m_entryImages.insert(widget, QString::fromLatin1(name));
    m_entryImages.insert(labelPartCommonRcvControlSet, QStringLiteral("nbqe_txt_inf_rcv_ctrlset_off.png"));
    m_entryImages.insert(labelPartCommonControlSet, QStringLiteral("nbqe_txt_inf_ctrlset_off.png"));

    // A mouse click runs the slot twice, on the press with true and on the click with the checked
    // state. The slots must bear that: entryClicked drops a false, and a repeat for the page
    // already shown goes straight to finishSelection.
    const auto wire = [this](QAbstractButton* button, void (TreePart::*slot)(bool)) {
        connect(button, &QAbstractButton::pressed, this, [this, slot] { (this->*slot)(true); });
        connect(button, &QAbstractButton::clicked, this, slot);
        // Queued, so the window's call runs from the event loop after the selection made by the
        // press. With the window as context object the call is dropped if the window is gone by
        // then.
        if (m_owner)
            connect(button, &QAbstractButton::pressed, m_owner, [owner = m_owner] { owner->screenSlide(); },
                    Qt::QueuedConnection);
    };
    for (QAbstractButton* tab : {static_cast<QAbstractButton*>(selectNormalPartCommon),
                                 static_cast<QAbstractButton*>(selectDrumPartCommon)})
        wire(tab, &TreePart::partCommonSelectClicked);
    wire(selectNormalElement, &TreePart::partElementSelectClicked);
    wire(selectDrumKey, &TreePart::partElementSelectClicked);
    for (CRadioButton_tollan* tab : tabs)
        wire(tab, &TreePart::partElementSelectClicked);
    wire(selectNormalElementAll, &TreePart::partElementAllClicked);
    for (CRadioButton_tollan* entry : {selectPartCommonGeneral, selectPartCommonArpeggiator,
                                       selectPartCommonControlSet, selectPartCommonLFO, selectPartCommonEffect})
        wire(entry, &TreePart::partCommonEditorClicked);
    for (CRadioButton_tollan* entry :
         {selectElementOscillatorPitch, selectElementFilter, selectElementAmplitude, selectElementLFOEQ})
        wire(entry, &TreePart::partElementEditorClicked);
    wire(selectElementFilterTypeFEG, &TreePart::partElementFilterClicked);
    wire(selectElementFilterScale, &TreePart::partElementFilterClicked);
    wire(selectDrumKeyFilterTypeFEG, &TreePart::partElementFilterClicked);
    wire(selectElementAmplitudeLevelPanAEG, &TreePart::partElementAmplitudeClicked);
    wire(selectElementAmplitudeScale, &TreePart::partElementAmplitudeClicked);
    wire(selectDrumKeyAmplitudeLevelPanAEG, &TreePart::partElementAmplitudeClicked);
    // Connected after the selecting slot and therefore run after it, so the keyboard focus ends on
    // the spin box once the page has been chosen.
    connect(selectDrumKey, &QAbstractButton::clicked, this, [this] { clickDrumKey(); });
    connect(selectDrumKey, &QAbstractButton::toggled, this, &TreePart::toggleDrumKey);

    m_editFilter = new CEditEventFilter(m_owner);
    m_treeFilter = new CTreeOtherEventFilter(m_owner);
    m_radioFilter = new CTreeRadioEventFilter(m_owner);
    installEventFilter(m_treeFilter);
    for (QAbstractButton* button : radioButtons()) {
        // Qt asks the filter installed last first, so the tree's own filter sees a key before the
        // radio filter does. The element-all button is left out below because eventFilter has no
        // arrow-key step for it.
        button->installEventFilter(m_radioFilter);
        if (button != selectNormalElementAll)
            button->installEventFilter(this);
    }

    // The pages are made when their entries are first shown.
    selected(true);
}

// Deletes the filters and pages by hand. The pages must go here, while the tree's members still
// exist: the destroyed signal of an assigned page runs assignRelease, which removes it from the
// two maps. The page pointers are guarded, so one already deleted elsewhere reads null and the
// delete does nothing.
TreePart::~TreePart()
{
    if (m_flashTimerId != 0)
        killTimer(m_flashTimerId);
    m_flashTimerId = 0;
    delete m_editFilter;
    m_editFilter = nullptr;
    for (QPointer<CEditor>& made : m_pages)
        delete made.data();
    delete m_treeFilter;
    m_treeFilter = nullptr;
    delete m_radioFilter;
    m_radioFilter = nullptr;
}

// The constructor walks this list to install the filters, so a button added to the form gets the
// radio filter and the arrow keys only when it is listed here.
QList<QAbstractButton*> TreePart::radioButtons() const
{
    return {selectNormalPartCommon,
            selectDrumPartCommon,
            selectNormalElement,
            selectDrumKey,
            selectElement1,
            selectElement2,
            selectElement3,
            selectElement4,
            selectElement5,
            selectElement6,
            selectElement7,
            selectElement8,
            selectNormalElementAll,
            selectPartCommonGeneral,
            selectPartCommonArpeggiator,
            selectPartCommonControlSet,
            selectPartCommonLFO,
            selectPartCommonEffect,
            selectElementOscillatorPitch,
            selectElementFilter,
            selectElementAmplitude,
            selectElementLFOEQ,
            selectElementFilterTypeFEG,
            selectElementFilterScale,
            selectDrumKeyFilterTypeFEG,
            selectElementAmplitudeLevelPanAEG,
            selectElementAmplitudeScale,
            selectDrumKeyAmplitudeLevelPanAEG};
}

// ---- pages ---------------------------------------------------------------------------------

CEditor* TreePart::createPage(Page which)
{
    // Returns the page already made, or makes it once. The slot is a guarded pointer, so a page
    // deleted elsewhere reads null and is made anew. The result is null while there is no owner or
    // the owner has tree pages switched off, and callers store that null as the current page.
    QPointer<CEditor>& slot = m_pages[std::size_t(which)];
    if (slot || !m_owner || !m_owner->treePagesEnabled())
        return slot.data();
    CEditor* made = makePage(which);
    if (!made)
        return nullptr;
    slot = made;
    NS_Utilities_tollan::adjustFont(made);
    MainEditorIEditorExtensions_tollan::installEventFilterTree(made, m_editFilter);
    // The new page is not in the assignment maps yet, so the assignment is forced. A page made
    // before there is a memory skips this: setMemAPI hands it the memory later, and
    // reassignCurrentPage its part.
    if (m_memAPI) {
        made->setMemAPI(m_memAPI);
        if (treePartIsElementPage(which))
            assignPartElement(made, true);
        else
            assignPart(made, true);
    }
    updateEditFlag();
    // compareMode reaches only the pages that exist when it is switched, so one made during
    // compare has to be covered here.
    if (m_compare)
        made->showCover(true);
    if (which == EffectPage) {
        // The page opens on the selection kept in m_effectSelection, which may come from a
        // restored view state read before the page existed.
        if (auto* effect = qobject_cast<EffectSuperClass*>(made))
            effect->effectSelect(EffectSuperClass::EffectSelect(m_effectSelection));
    } else if (which == GeneralPage) {
        // The name is typed, not copied: its own menu stays.
        if (auto* name = made->findChild<CNameEditor_tollan*>())
            name->removeEventFilter(m_editFilter);
    }
    // A library opened before the page was made marks it as well.
    if (m_arpeggioLibraryOpen || m_waveLibraryOpen)
        showLibraryMarks(made);
    return made;
}

// Makes the page without a parent; createPage keeps it in m_pages and the destructor deletes it.
// There is no default case, so a compiler can warn about an enumerator without a page. PageCount
// and values outside the enumeration give null.
CEditor* TreePart::makePage(Page which) const
{
    switch (which) {
    case GeneralPage: return new PartCommonGeneral(m_owner);
    case ArpeggiatorPage: return new PartCommonArpeggiator(m_owner);
    case ControlSetPage: return new PartCommonControlSet(m_owner);
    case LfoPage: return new PartCommonLFO(m_owner);
    case EffectPage: return treePartMakeEffectPage(m_owner);
    case OscillatorPage: return new ElementOscillatorPitch(m_owner);
    case FilterTypePage: return new ElementFilterTypeFEG(m_owner);
    case FilterScalePage: return new ElementFilterScale(m_owner);
    case AmplitudePage: return new ElementAmplitudeLevelPanAEG(m_owner);
    case AmplitudeScalePage: return new ElementAmplitudeScale(m_owner);
    case ElementLfoEqPage: return new ElementLFOEQ(m_owner);
    case ElementAllPage: return new ElementAll(m_owner);
    case PageCount: break;
    }
    return nullptr;
}

// Tells a page its part, unless m_pageParts says it already has it. With part 2 stored and m_part
// 2 nothing happens; once m_part is 3 the page gets setPart(3) and the map is updated. Without a
// memory, or for a page of another type, it does nothing.
void TreePart::assignPart(CEditor* made, bool force)
{
    auto* page = qobject_cast<CPartEditor_tollan*>(made);
    if (!m_memAPI || !page)
        return;
    if (!force && m_pageParts.contains(page) && m_pageParts.value(page) == m_part)
        return;
    // The connection is made again on each assignment; the unique flag refuses the duplicates, so
    // assignRelease runs once per page.
    connect(page, &QObject::destroyed, this, &TreePart::assignRelease, Qt::UniqueConnection);
    page->setPart(m_part);
    m_pageParts.insert(page, m_part);
}

// Like assignPart, but skipped only when part and element both match the last assignment. Going
// from the third tab to the fourth within part 0 changes the element from 2 to 3, so the page gets
// setPartElement(0, 3).
void TreePart::assignPartElement(CEditor* made, bool force)
{
    auto* page = dynamic_cast<CElementEditor_tollan*>(made);
    if (!m_memAPI || !page)
        return;
    // In a drum voice the key takes the place of the element, and m_element is not used.
    const int element = m_drumVoice ? drumKey() : m_element;
    if (!force && m_pageParts.contains(page) && m_pageParts.value(page) == m_part &&
        m_pageElements.contains(page) && m_pageElements.value(page) == element)
        return;
    connect(page, &QObject::destroyed, this, &TreePart::assignRelease, Qt::UniqueConnection);
    page->setPartElement(m_part, element);
    m_pageParts.insert(page, m_part);
    m_pageElements.insert(page, element);
}

// Only the current page follows a change of part, key or element. The hidden ones keep their old
// assignment and catch up here when a page selector makes them current, which is why each selector
// calls this after setting m_currentPage.
void TreePart::reassignCurrentPage()
{
    CEditor* page = m_currentPage.data();
    if (!page)
        return;
    CEditorUpdateLock lock(page);
    // The element type is tested first: a page that is an element editor needs the element too,
    // and assignPart would give it the part alone.
    if (dynamic_cast<CElementEditor_tollan*>(page))
        assignPartElement(page, false);
    else if (qobject_cast<CPartEditor_tollan*>(page))
        assignPart(page, false);
}

// Runs while the page is being destroyed, so the object serves only as a key and must not be cast
// or called. If the entries stayed, a later page at the same address could pass for one already
// assigned.
void TreePart::assignRelease(QObject* object)
{
    m_pageParts.remove(object);
    m_pageElements.remove(object);
}

// Reads the shared selected-element value, which holds the key in a drum voice; 0 until setMemAPI
// has made the notifier.
int TreePart::drumKey() const
{
    return m_selectElementNotifier ? m_selectElementNotifier->getValue() : 0;
}

void TreePart::refreshPages()
{
    for (const QPointer<CEditor>& made : m_pages)
        if (made)
            made->refresh();
}

// ---- memory, part and voice ------------------------------------------------------------------

void TreePart::setMemAPI(IMemAPI* memory)
{
    // Stored even when null, in which case the work ends after the old notifiers are released. The
    // part comes from an earlier setPart, or stays as it was.
    m_memAPI = memory;
    // Those of an earlier memory go first, out of their members and their
    // memory, so that none is left behind to answer twice.
    releaseNotifiers(m_selectElementNotifier, m_voiceChangeNotifier, m_editFlagNotifiers);
    if (!memory)
        return;
    if (VornIMemAPI_tollan* core = treePartCore(memory))
        core->MAPI_assignServer(spinDrumKey, -1, -1, -1);
    for (const QPointer<CEditor>& made : m_pages)
        if (made)
            made->setMemAPI(memory);
    m_selectElementNotifier = CSimpleNotifier_tollan::Create(
        *memory, this, QStringLiteral("00kEditorState/kSelectElement"), 0, SLOT(updateDrumKey()));
    // Called by hand once, so the key label and the drum switch are right from the start and not
    // only after the next change of the key.
    updateDrumKey();
    bindEditFlags(m_editFlagNotifiers, *memory, this, m_part);
    updateEditFlag();
    m_voiceChangeNotifier = CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("FEkEditorState/kVoiceChange"),
                                                           m_part, SLOT(updateVoiceChange()));
    m_voiceChangeNotifier->setAlwaysUpdate(true);
    // Not forced: the tree is rebuilt only if the voice type read from this memory differs from
    // m_drumVoice.
    updateVoiceChange(false);
}

// Takes at most one lock and remembers on which page. setPart and updateVoiceChange may both call
// it during one voice change, and the current page may be replaced meanwhile; the single unlock at
// the end still meets the page that was locked.
void TreePart::lockCurrentPage()
{
    if (m_currentPage && !m_lockedPage) {
        m_lockedPage = m_currentPage;
        m_lockedPage->lockUpdates();
    }
}

// Moves the tree to another part. The part is stored even without a memory, and setMemAPI uses it
// later. Painting and the current page are held from here on, and only updateVoiceChange lets them
// go, so the last call must not be dropped.
void TreePart::setPart(int part)
{
    m_part = part;
    VornIMemAPI_tollan* core = treePartCore(m_memAPI);
    if (!m_memAPI)
        return;
    // Moving the voice-change notifier to the new part may run updateVoiceChange at once. The flag
    // makes such a call return, so the tree is rebuilt once, after the controls and the page are
    // on the new part.
    m_settingPart = true;
    setUpdatesEnabled(false);
    lockCurrentPage();
    if (core) {
        core->MAPI_assignServerPart(elementSwitchNormal, part);
        core->MAPI_assignServerPartElement(elementSwitchDrum, part, drumKey());
        // Only the fourth flag has an address that depends on the part, see bindEditFlags; the
        // others stay where they are.
        if (m_editFlagNotifiers[3])
            core->MAPI_assignServerPart(m_editFlagNotifiers[3], part);
        if (m_voiceChangeNotifier)
            core->MAPI_assignServerPart(m_voiceChangeNotifier, part);
    }
    reassignCurrentPage();
    m_settingPart = false;
    // Forced, because the page and the line must be selected afresh even when the new part has the
    // same voice type.
    updateVoiceChange(true);
}

// Brings the tree in line with the part's voice type once the voice has settled. A nonzero
// notifier value means still changing: painting and the page are held, and the call ends. At 0 the
// type is read, the normal and drum widgets are exchanged if it changed or force is set, the level
// is selected again and the holds are released.
void TreePart::updateVoiceChange(bool force)
{
    if (!m_voiceChangeNotifier || m_settingPart)
        return;
    if (m_voiceChangeNotifier->getValue() != 0) {
        // The voice is still changing: hold everything until it reads 0 again.
        setUpdatesEnabled(false);
        lockCurrentPage();
        return;
    }
    if (m_memAPI) {
        const bool drum =
            m_memAPI->MAPI_getIndParam(kTreePartVoiceTypeBlock, kTreePartVoiceTypeParam, short(m_part), false,
                                       nullptr) != 0;
        if (force || drum != m_drumVoice) {
            setUpdatesEnabled(false);
            lockCurrentPage();
            const bool changed = drum != m_drumVoice;
            // 3 matches none of the levels 0 to 2, so the selection below cannot take the old page
            // for the wanted one. Otherwise a part with General open would keep the line drawn
            // from the tab of the other voice type.
            m_level = 3;
            m_drumVoice = drum;
            setBackgroundPicture(captionPicture(drum ? CaptionState::drum : CaptionState::normal));
            selectNormal->setVisible(!drum);
            selectDrum->setVisible(drum);
            elementSwitchNormal->setVisible(!drum);
            elementSwitchDrum->setVisible(drum);
            updateCompareCovers();
            selectPartCommonLFO->setVisible(!drum);
            // The drum tree has no LFO entry. Out of the exclusive group, the hidden button can be
            // unchecked, and partCommonSelected does so; this has to happen before the selection
            // below.
            selectPartCommonLFO->setAutoExclusive(!drum);
            treeElement->show();
            treeElementFilterSelect->setVisible(!drum);
            treeDrumKeyFilterSelect->setVisible(drum);
            treeElementAmplitudeSelect->setVisible(!drum);
            treeDrumKeyAmplitudeSelect->setVisible(drum);
            if (m_shown) {
                // An open library pop-up stays; a raise by the caller stays too.
                // The re-selection is no choice of the user's: what Copy and
                // Paste act on stays as it was.
                const bool reselecting = m_owner && m_owner->treeReselecting();
                const int copyTarget = m_owner ? m_owner->copyPasteTarget() : 0;
                if (m_owner)
                    m_owner->setTreeReselecting(true);
                // Goes through the same path as a click, so it sets the copy target on its way;
                // the saved value is written back afterwards.
                selected(true);
                if (m_owner) {
                    // The earlier value is put back instead of false, so a caller that is itself
                    // re-selecting stays marked as such.
                    m_owner->setTreeReselecting(reselecting);
                    m_owner->setCopyPasteTarget(copyTarget);
                }
                if (changed && m_currentPage)
                    if (auto* page = qobject_cast<CPartEditor_tollan*>(m_currentPage.data()))
                        page->setVoiceTypeFlag(m_drumVoice);
            }
        }
    }
    // Reached whenever the voice has settled, even if nothing was rebuilt, because an earlier call
    // or setPart may have left painting off.
    setUpdatesEnabled(true);
    update();
    if (m_lockedPage) {
        CEditor* page = m_lockedPage.data();
        // Cleared before the unlock, so that a call back into this method from the page finds no
        // lock to release twice.
        m_lockedPage = nullptr;
        page->unlockUpdates();
    }
}

// The notifiers find this slot by its text name. It marks the current page only; another page gets
// its marks when finishSelection runs for it.
void TreePart::updateEditFlag()
{
    showEditFlags(m_currentPage.data(), m_editFlagNotifiers, m_owner && m_owner->isVoiceMode());
}

// Fills as many notifiers as the span has room for: three take the all, global and multi flags, a
// fourth adds the voice flag, the only one whose address carries the part. The receiver must have
// a slot named updateEditFlag, since it is connected by that text.
void TreePart::bindEditFlags(std::span<CSimpleNotifier_tollan*> flags, IMemAPI& memory, QObject* receiver, int part)
{
    static const char* const kAddresses[] = {"FEkEditFlag/kAll", "FEkEditFlag/kGlobal", "FEkEditFlag/kMulti",
                                             "FEkEditFlag/kVoice"};
    for (std::size_t i = 0; i < flags.size() && i < std::size(kAddresses); ++i)
        flags[i] = CSimpleNotifier_tollan::Create(memory, receiver, QString::fromLatin1(kAddresses[i]),
                                                  i == 3 ? part : 0, SLOT(updateEditFlag()));
}

// Lights one indicator per nonzero flag. If a single notifier is missing the page is left as it
// is, so half-bound flags never show. The multi indicator stays dark in voice mode, and with three
// flags the fourth indicator is not touched.
void TreePart::showEditFlags(CEditor* page, std::span<CSimpleNotifier_tollan* const> flags, bool voiceMode)
{
    if (!page)
        return;
    for (CSimpleNotifier_tollan* notifier : flags)
        if (!notifier)
            return;
    const auto lit = [&](std::size_t i) { return flags[i]->getValue() != 0; };
    page->indicator1()->setVisible(flags.size() > 0 && lit(0));
    page->indicator2()->setVisible(flags.size() > 1 && lit(1));
    page->indicator3()->setVisible(flags.size() > 2 && !voiceMode && lit(2));
    if (flags.size() > 3)
        page->indicator4()->setVisible(lit(3));
}

// Follows the selected key: moves the drum switch to it, reassigns an element page and rewrites
// the key label. In a normal voice the reassignment normally finds part and element unchanged and
// stops there.
void TreePart::updateDrumKey()
{
    if (!m_memAPI || !m_selectElementNotifier)
        return;
    const int key = m_selectElementNotifier->getValue();
    if (VornIMemAPI_tollan* core = treePartCore(m_memAPI))
        core->MAPI_assignServerPartElement(elementSwitchDrum, m_part, key);
    if (dynamic_cast<CElementEditor_tollan*>(m_currentPage.data()))
        reassignCurrentPage();
    QString text;
    // Spaces are removed from the name, so a text such as "C 1" would show as "C1". When the
    // lookup fails the label is emptied and does not keep the name of the previous key.
    if (m_memAPI->MAPI_getDisplayStringForValue(short(m_part), 0, &text, nullptr, key, 0,
                                                m_selectElementNotifier->block,
                                                m_selectElementNotifier->parameter) == S_OK)
        text.remove(QLatin1Char(' '));
    else
        text.clear();
    labelDrumKey->setText(text);
    labelDrumKey->repaint();
}

void TreePart::clickDrumKey()
{
    spinDrumKey->setFocus(Qt::OtherFocusReason);
}

void TreePart::toggleDrumKey(bool on)
{
    backgroundDrumKey->setBackgroundColor(on ? QColor::fromRgb(kDrumKeyChosenColour) : QColor(Qt::transparent));
}

// ---- modes and marks ------------------------------------------------------------------------

void TreePart::compareMode(bool on)
{
    if (on == m_compare)
        return;
    // Set before the covers are redone, since updateCompareCovers reads it, and createPage covers
    // later pages by it.
    m_compare = on;
    updateCompareCovers();
    for (const QPointer<CEditor>& made : m_pages)
        if (made)
            made->showCover(on);
    if (m_owner)
        m_owner->blockInput(elementSwitchNormal, on);
}

// Paints a cover that is transparent except over the pictures of the visible element switch, then
// lays it on top. It depends on compare state and voice type, so compareMode and updateVoiceChange
// both call it.
void TreePart::updateCompareCovers()
{
    if (!m_compare) {
        m_normalSwitchCover->hide();
        m_drumSwitchCover->hide();
        return;
    }
    const QColor colour =
        m_owner && m_owner->lastCompareKind() == 1 ? kColorVoiceCompareCover : kColorMixingCompareCover;
    if (m_drumVoice) {
        QImage image(elementSwitchDrum->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // The button keeps only its cut frames: the sheet is the form's.
        const QPixmap picture =
            NS_Utilities_tollan::sharedPicture(QStringLiteral(":/img/common/nbqe_nsw_2_s.png"));
        // The sheet holds its frames one below the other, so a frame is the sheet height divided
        // by their number: a sheet 40 high with 2 frames gives a cover 20 high. The lower bound of
        // 1 prevents a division by zero.
        const int frames = std::max(1, elementSwitchDrum->nSubImages());
        QPainter painter(&image);
        painter.fillRect(QRect(elementSwitchDrum->widgetPicDrawPoint(), QSize(picture.width(), picture.height() / frames)),
                         colour);
        // The painter has to be finished with the image before the image is turned into a pixmap.
        painter.end();
        m_drumSwitchCover->setPixmap(QPixmap::fromImage(image));
        m_drumSwitchCover->show();
        m_drumSwitchCover->raise();
        m_normalSwitchCover->hide();
    } else {
        QImage image(elementSwitchNormal->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const QPixmap& picture = elementSwitchNormal->buttonImage();
        const int frames = std::max(1, elementSwitchNormal->subImages());
        const int height = picture.height() / frames;
        QPainter painter(&image);
        QPoint at = elementSwitchNormal->startButtonPoint();
        // One rectangle for each button, going down by frame height plus gap: with a height of 10,
        // a gap of 2 and a start at 0 they lie at 0, 12 and 24.
        for (int n = 0; n < elementSwitchNormal->buttonCount(); ++n) {
            painter.fillRect(QRect(at, QSize(picture.width(), height)), colour);
            at.ry() += height + elementSwitchNormal->buttonInterval();
        }
        painter.end();
        m_normalSwitchCover->setPixmap(QPixmap::fromImage(image));
        m_normalSwitchCover->show();
        m_normalSwitchCover->raise();
        m_drumSwitchCover->hide();
    }
}

// Swaps the two control set labels. partCommonSelected keeps the pictures of both up to date, so
// no redraw is needed. The edit marks are read from the owner's mode and not from this argument,
// so the owner must have switched before the call.
void TreePart::voiceMode(bool on)
{
    labelVoiceCommon->setVisible(on);
    labelPartCommonRcvControlSet->setVisible(!on);
    labelPartCommonControlSet->setVisible(on);
    updateEditFlag();
}

// The flag is kept as well as shown, because createPage reads it for a page made while the library
// is open.
void TreePart::arpeggioLibraryOpen(bool on)
{
    m_arpeggioLibraryOpen = on;
    showLibraryMarks(m_pages[ArpeggiatorPage].data());
}

void TreePart::waveLibraryOpen(bool on, int element)
{
    m_waveLibraryOpen = on;
    m_waveLibraryElement = element;
    showLibraryMarks(m_pages[OscillatorPage].data());
    showLibraryMarks(m_pages[ElementAllPage].data());
}

// Picks the mark by the type of the page. A page not made yet arrives as null, matches no type and
// is skipped.
void TreePart::showLibraryMarks(CEditor* made)
{
    if (auto* page = qobject_cast<PartCommonArpeggiator*>(made)) {
        if (m_arpeggioLibraryOpen) {
            page->openArpLibrary->show();
            page->openArpLibrary->repaint();
        } else {
            page->openArpLibrary->hide();
        }
    } else if (auto* page = qobject_cast<ElementOscillatorPitch*>(made)) {
        if (m_waveLibraryOpen) {
            page->openWaveLibrary->show();
            page->openWaveLibrary->repaint();
        } else {
            page->openWaveLibrary->hide();
        }
    } else if (auto* page = qobject_cast<ElementAll*>(made)) {
        if (m_waveLibraryOpen) {
            // A row stands for an element, which a drum voice does not choose by tab, so no row is
            // marked there.
            if (!m_drumVoice)
                page->showRowMarker(m_waveLibraryElement, true);
        } else {
            // All rows are cleared: by now waveLibraryOpen has overwritten m_waveLibraryElement,
            // which need not be the row that was marked.
            for (int row = 0; row < ElementAll::kRowCount; ++row)
                page->showRowMarker(row, false);
        }
    }
}

// ---- selection ------------------------------------------------------------------------------

void TreePart::setTreeUpdates(bool on)
{
    setUpdatesEnabled(on);
    if (on)
        update();
}

// Copies the effect page's selection while that page is the current one: level 0, entry 4 in the
// order of selectCommonPage. It has to run before those two words change, so the Selected methods
// call it ahead of the page selectors.
void TreePart::rememberEffectSelection()
{
    if (m_level == 0 && m_commonPage == 4)
        if (auto* effect = qobject_cast<EffectSuperClass*>(m_pages[EffectPage].data()))
            m_effectSelection = effect->currentEffect;
}

// Selects again by the marks on the tabs that belong to the voice type. partCommonSelected and
// partElementSelected mark the normal and the drum tab together, so a change of type stays on its
// level. Element-all has no drum tab; there the drum tab marked last decides.
void TreePart::reselectLevel()
{
    if (m_drumVoice) {
        if (selectDrumPartCommon->isChecked())
            partCommonSelected(true);
        else if (selectDrumKey->isChecked())
            partElementSelected(true);
    } else if (selectNormalPartCommon->isChecked()) {
        partCommonSelected(true);
    } else if (selectNormalElement->isChecked()) {
        partElementSelected(true);
    } else if (selectNormalElementAll->isChecked()) {
        partElementAllSelected(true);
    }
}

void TreePart::selected(bool on)
{
    // Must be set before reselectLevel, because the page selectors return at once while the tree
    // counts as hidden.
    m_shown = on;
    if (on) {
        reselectLevel();
        show();
        m_copyKind = 5;
        if (m_owner)
            m_owner->updateMenuEnable(false);
    } else {
        rememberEffectSelection();
        hide();
    }
}

// With true, makes the common level current and opens the page of its checked entry. With false it
// only dims the pictures of the level, which is how the other two levels switch it off; the false
// calls do not call back, so the mutual calls end there.
void TreePart::partCommonSelected(bool on)
{
    if (on) {
        partElementSelected(false);
        partElementAllSelected(false);
        selectNormalPartCommon->setChecked(true);
        selectDrumPartCommon->setChecked(true);
        // The drum tree has no LFO entry, so General takes over. Since the LFO button is outside
        // the exclusive group in a drum voice, checking General does not uncheck it, and it is
        // done by hand.
        if (m_drumVoice && selectPartCommonLFO->isChecked()) {
            selectPartCommonGeneral->setChecked(true);
            selectPartCommonLFO->setChecked(false);
        }
        rememberEffectSelection();
        // m_quiet is set while a hidden tree restores its view state; the window must not take
        // that for a choice of the user's.
        if (m_owner && !m_quiet) {
            m_owner->setCopyPasteTarget(2);
            m_owner->updateMenuEnable(false);
        }
    }
    // Painting is switched back on only if it was on at entry. Inside setPart or updateVoiceChange
    // it is already held, and turning it on here would show the half-built tree.
    const bool wasEnabled = updatesEnabled();
    if (wasEnabled)
        setUpdatesEnabled(false);
    for (CRadioButton_tollan* entry :
         {selectPartCommonGeneral, selectPartCommonArpeggiator, selectPartCommonLFO, selectPartCommonEffect})
        setEntryImage(entry, on, true);
    const bool controlSet = selectPartCommonControlSet->isChecked();
    setLabelImage(labelPartCommonRcvControlSet, on, controlSet);
    setLabelImage(labelPartCommonControlSet, on, controlSet);
    if (wasEnabled)
        setTreeUpdates(true);
    if (!on)
        return;
    const CRadioButton_tollan* const entries[] = {selectPartCommonGeneral, selectPartCommonArpeggiator,
                                                  selectPartCommonControlSet, selectPartCommonLFO,
                                                  selectPartCommonEffect};
    // The checked entry chooses the page. If none is checked, the current page stays.
    for (int index = 0; index < 5; ++index)
        if (entries[index]->isChecked()) {
            selectCommonPage(index);
            return;
        }
}

// Same pattern as partCommonSelected for the element level, which serves the tabs of a normal
// voice and the key of a drum voice. With true it follows the checked group and, for filter and
// amplitude, the checked sub-entry down to a page.
void TreePart::partElementSelected(bool on)
{
    if (on) {
        partCommonSelected(false);
        partElementAllSelected(false);
        selectNormalElement->setChecked(true);
        selectDrumKey->setChecked(true);
        if (m_drumVoice) {
            // A drum key has neither element tabs nor scale entries. The tab mark goes to element
            // 1, and a marked scale entry gives way to the type or level entry, so that the
            // selection below finds a page that exists for drums.
            selectElement1->setChecked(true);
            if (selectElementFilter->isChecked() && selectElementFilterScale->isChecked())
                selectElementFilterTypeFEG->setChecked(true);
            if (selectElementAmplitude->isChecked() && selectElementAmplitudeScale->isChecked())
                selectElementAmplitudeLevelPanAEG->setChecked(true);
        }
        rememberEffectSelection();
        if (m_owner && !m_quiet) {
            m_owner->setCopyPasteTarget(2);
            m_owner->updateMenuEnable(false);
        }
    }
    const bool wasEnabled = updatesEnabled();
    if (wasEnabled)
        setUpdatesEnabled(false);
    for (CRadioButton_tollan* tab : {selectElement1, selectElement2, selectElement3, selectElement4, selectElement5,
                                     selectElement6, selectElement7, selectElement8, selectElementOscillatorPitch,
                                     selectElementFilter, selectElementAmplitude, selectElementLFOEQ})
        setEntryImage(tab, on, true);
    // The sub-entries show a picture only while their group is checked: the group decides whether
    // they are visible, the argument whether they are lit.
    const bool filter = selectElementFilter->isChecked();
    const bool amplitude = selectElementAmplitude->isChecked();
    setEntryImage(selectElementFilterTypeFEG, on, filter);
    setEntryImage(selectElementFilterScale, on, filter);
    setEntryImage(selectElementAmplitudeLevelPanAEG, on, amplitude);
    setEntryImage(selectElementAmplitudeScale, on, amplitude);
    setFrameImage(treeDrumKeyFilterSelect, on, filter);
    setFrameImage(treeDrumKeyAmplitudeSelect, on, amplitude);
    if (wasEnabled)
        setTreeUpdates(true);
    if (!on)
        return;
    // The numbers are the group order used by m_elementGroup and the view state: 0 oscillator, 1
    // filter, 2 amplitude, 3 LFO and EQ. Groups 1 and 2 go through their sub-entry.
    if (selectElementOscillatorPitch->isChecked()) {
        selectElementPage(0);
    } else if (filter) {
        if (selectElementFilterTypeFEG->isChecked())
            selectFilterPage(0);
        else if (selectElementFilterScale->isChecked())
            selectFilterPage(1);
    } else if (amplitude) {
        if (selectElementAmplitudeLevelPanAEG->isChecked())
            selectAmplitudePage(0);
        else if (selectElementAmplitudeScale->isChecked())
            selectAmplitudePage(1);
    } else if (selectElementLFOEQ->isChecked()) {
        selectElementPage(3);
    }
}

// The group button is checked first, since partElementSelected reads it to find the page. A click
// on a sub-entry therefore opens the right page even from another group. The amplitude method
// works the same way.
void TreePart::partElementFilterSelected(bool on)
{
    if (on)
        selectElementFilter->setChecked(true);
    partElementSelected(on);
}

void TreePart::partElementAmplitudeSelected(bool on)
{
    if (on)
        selectElementAmplitude->setChecked(true);
    partElementSelected(on);
}

// With false there is nothing to do, as this level has no entry pictures to dim; the other levels
// call it so only to keep their pattern.
void TreePart::partElementAllSelected(bool on)
{
    if (!on)
        return;
    partCommonSelected(false);
    partElementSelected(false);
    selectNormalElementAll->setChecked(true);
    rememberEffectSelection();
    if (m_owner && !m_quiet) {
        m_owner->setCopyPasteTarget(2);
        m_owner->updateMenuEnable(false);
    }
    selectLevel(2);
}

// A click on a tree entry selects it, and sets what Copy then copies.
void TreePart::entryClicked(bool on, void (TreePart::*select)(bool), int copyKind)
{
    if (!on)
        return;
    (this->*select)(true);
    // Clicks and arrow keys share these values: 0 the common tab, 1 its entries, 2 the element
    // tabs or drum key, 3 the element entries, 4 element-all. selected(true) sets 5 until one of
    // them is used.
    m_copyKind = copyKind;
}

void TreePart::partCommonSelectClicked(bool on)
{
    entryClicked(on, &TreePart::partCommonSelected, 0);
}

void TreePart::partCommonEditorClicked(bool on)
{
    entryClicked(on, &TreePart::partCommonSelected, 1);
}

void TreePart::partElementSelectClicked(bool on)
{
    entryClicked(on, &TreePart::partElementSelected, 2);
}

void TreePart::partElementEditorClicked(bool on)
{
    entryClicked(on, &TreePart::partElementSelected, 3);
}

void TreePart::partElementFilterClicked(bool on)
{
    entryClicked(on, &TreePart::partElementFilterSelected, 3);
}

void TreePart::partElementAmplitudeClicked(bool on)
{
    entryClicked(on, &TreePart::partElementAmplitudeSelected, 3);
}

void TreePart::partElementAllClicked(bool on)
{
    entryClicked(on, &TreePart::partElementAllSelected, 4);
}

// Ends each page selection, also when the page did not change, so the window is told again on a
// repeated click. A page just made gets its edit marks here, because m_currentPage now points to
// it.
void TreePart::finishSelection()
{
    if (!m_owner)
        return;
    updateEditFlag();
    if (auto* page = qobject_cast<CPartEditor_tollan*>(m_currentPage.data()))
        page->setVoiceTypeFlag(m_drumVoice);
    if (!m_quiet)
        m_owner->edit(m_currentPage.data());
}

void TreePart::selectCommonPage(int index)
{
    if (!m_shown)
        return;
    // The page pointer is part of the test: when createPage gave null, the words already match,
    // yet the next selection tries again. Without it, a tree whose pages were disabled at first
    // would never show one.
    if (!(m_currentPage && m_level == 0 && m_commonPage == index)) {
        m_level = 0;
        m_commonPage = index;
        const std::array<QWidget*, 5> entries = {selectPartCommonGeneral, selectPartCommonArpeggiator,
                                                 selectPartCommonControlSet, selectPartCommonLFO,
                                                 selectPartCommonEffect};
        const std::array<Page, 5> pages = {GeneralPage, ArpeggiatorPage, ControlSetPage, LfoPage, EffectPage};
        if (index >= 0 && index < 5) {
            // The line starts at the tab that is visible for the voice type. For the effect entry,
            // index 4, it runs to selectPartCommonEffect and the page made is EffectPage.
            drawConnector(m_drumVoice ? static_cast<QWidget*>(selectDrumPartCommon) : selectNormalPartCommon,
                          entries[std::size_t(index)]);
            m_currentPage = createPage(pages[std::size_t(index)]);
        } else {
            drawConnector(nullptr, nullptr);
            m_currentPage = nullptr;
        }
        reassignCurrentPage();
    }
    finishSelection();
}

// Gives the widget the line starts from and, through index, the element number 0 to 7. A drum
// voice reports 0, which assignPartElement replaces with the key.
QAbstractButton* TreePart::checkedElementTab(int* index) const
{
    if (m_drumVoice) {
        *index = 0;
        return selectDrumKey;
    }
    const std::array<CRadioButton_tollan*, 8> tabs = {selectElement1, selectElement2, selectElement3,
                                                      selectElement4, selectElement5, selectElement6,
                                                      selectElement7, selectElement8};
    for (int n = 0; n < 8; ++n)
        if (tabs[std::size_t(n)]->isChecked()) {
            *index = n;
            return tabs[std::size_t(n)];
        }
    // No tab marked: element 1, and no line (none starts at the tree's own edge).
    *index = 0;
    return nullptr;
}

void TreePart::selectElementPage(int group)
{
    if (!m_shown)
        return;
    int element = 0;
    QAbstractButton* tab = checkedElementTab(&element);
    // Compared before m_currentElementTab is overwritten. A change of tab alone counts as a new
    // selection: the same page comes back from createPage, but the line is redrawn and the page
    // gets the new element.
    const bool same = m_currentPage && tab == m_currentElementTab && m_level == 1 && m_elementGroup == group;
    // Set before reassignCurrentPage, which passes this number on to the page.
    m_element = element;
    m_currentElementTab = tab;
    if (!same) {
        m_level = 1;
        m_elementGroup = group;
        if (group == 0) {
            drawConnector(tab, selectElementOscillatorPitch);
            m_currentPage = createPage(OscillatorPage);
        } else if (group == 3) {
            drawConnector(tab, selectElementLFOEQ);
            m_currentPage = createPage(ElementLfoEqPage);
        } else {
            drawConnector(nullptr, nullptr);
            m_currentPage = nullptr;
        }
        reassignCurrentPage();
    }
    finishSelection();
}

void TreePart::selectFilterPage(int sub)
{
    selectGroupPage(1, sub, m_filterPage, selectElementFilter, FilterTypePage, FilterScalePage);
}

void TreePart::selectAmplitudePage(int sub)
{
    selectGroupPage(2, sub, m_amplitudePage, selectElementAmplitude, AmplitudePage, AmplitudeScalePage);
}

// Shared by the filter and amplitude groups. shownSub refers to the caller's m_filterPage or
// m_amplitudePage, so each group keeps its own sub-page and the view state can save both. The line
// runs to the group entry, not to the sub-entry.
void TreePart::selectGroupPage(int group, int sub, int& shownSub, QWidget* entry, Page first, Page second)
{
    if (!m_shown)
        return;
    int element = 0;
    QAbstractButton* tab = checkedElementTab(&element);
    const bool same = m_currentPage && tab == m_currentElementTab && m_level == 1 && m_elementGroup == group &&
                      shownSub == sub;
    m_element = element;
    m_currentElementTab = tab;
    if (!same) {
        m_level = 1;
        m_elementGroup = group;
        shownSub = sub;
        drawConnector(tab, entry);
        m_currentPage = sub == 0 ? createPage(first) : sub == 1 ? createPage(second) : nullptr;
        reassignCurrentPage();
    }
    finishSelection();
}

// Level 2 shows the element-all page without a line, since it has no entries below its tab. Any
// other value leaves no page.
void TreePart::selectLevel(int value)
{
    if (!m_shown)
        return;
    if (!(m_currentPage && m_level == value)) {
        m_level = value;
        drawConnector(nullptr, nullptr);
        m_currentPage = value == 2 ? createPage(ElementAllPage) : nullptr;
        reassignCurrentPage();
    }
    finishSelection();
}

// ---- pictures -------------------------------------------------------------------------------

QImage TreePart::connectorImage(const QSize& size, const QPoint& from, const QPoint& to)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A QPoint of (0, 0) counts as null, and drawConnector uses it for no line; the image then
    // stays fully transparent and wipes the old line.
    if (from.isNull() || to.isNull())
        return image;
    QPainter painter(&image);
    painter.setPen(QColor::fromRgb(kLineColour));
    if (from.y() != to.y()) {
        // The bend lies halfway between the ends: from (40, 10) to (60, 50) the line goes along to
        // (50, 10), down to (50, 50) and on to (60, 50).
        const int middle = (from.x() + to.x()) / 2;
        painter.drawLine(from, QPoint(middle, from.y()));
        painter.drawLine(QPoint(middle, from.y()), QPoint(middle, to.y()));
        painter.drawLine(QPoint(middle, to.y()), to);
    } else {
        painter.drawLine(from, to);
    }
    return image;
}

// Stores both ends in tree coordinates and paints the line into the overlay. Both widgets must lie
// inside the tree, as mapTo needs an ancestor; if either is null the line is removed.
void TreePart::drawConnector(QWidget* from, QWidget* to)
{
    if (from && to) {
        // The start lies just past the right edge at half height, the end one pixel left of the
        // entry. A tab of 30 by 20 at (10, 40) starts at (40, 50); an entry 20 high at (60, 80)
        // ends at (59, 89).
        m_connectorFrom = from->mapTo(this, QPoint(from->width(), from->height() / 2));
        m_connectorTo = to->mapTo(this, QPoint(-1, to->height() / 2 - 1));
    } else {
        m_connectorFrom = QPoint();
        m_connectorTo = QPoint();
    }
    // Set again each time, because the tree may have another size than when the overlay was made.
    m_connector->setGeometry(rect());
    m_connector->setBackgroundPixmap(QPixmap::fromImage(connectorImage(size(), m_connectorFrom, m_connectorTo)));
    m_connector->repaint();
}

// Turns nbqe_txt_inf_lfo_off.png into nbqe_txt_inf_lfo_on.png and back; a name already in the
// wanted state comes out the same. Every occurrence is replaced, so a file name must not contain
// _on or _off anywhere else.
QString TreePart::entryImageName(QString name, bool active)
{
    if (active)
        name.replace(QStringLiteral("_off"), QStringLiteral("_on"));
    else
        name.replace(QStringLiteral("_on"), QStringLiteral("_off"));
    return name;
}

QString TreePart::swappedName(QObject* widget, bool active) const
{
    return entryImageName(m_entryImages.value(widget), active);
}

// The constructor stores names without setting pictures. The first test therefore makes sure a
// picture was ever set; a matching name alone would leave the entry blank.
bool TreePart::imageUnchanged(QObject* widget, const QString& name, bool flag) const
{
    return m_entryImageShown.contains(widget) && m_entryImages.value(widget) == name &&
           m_entryImageShown.value(widget) == flag;
}

// Each call must follow a picture really being set, as the next imageUnchanged trusts these two
// maps.
void TreePart::storeImage(QObject* widget, const QString& name, bool flag)
{
    m_entryImages.insert(widget, name);
    m_entryImageShown.insert(widget, flag);
    ++m_entryImageSets;
}

// A hidden entry gets an empty picture, but its name is still swapped and stored, so it comes back
// in the right state.
void TreePart::setEntryImage(CRadioButton_tollan* entry, bool active, bool shown)
{
    const QString name = swappedName(entry, active);
    if (imageUnchanged(entry, name, shown))
        return;
    entry->setCombinedImage(shown ? NS_Utilities_tollan::sharedPicture(kTreePartImageRoot + name)
                                  : QPixmap());
    storeImage(entry, name, shown);
}

void TreePart::setLabelImage(CExpress* label, bool active, bool selected)
{
    QObject* key = label;
    const QString name = swappedName(key, active);
    if (imageUnchanged(key, name, selected))
        return;
    const QPixmap file = NS_Utilities_tollan::sharedPicture(kTreePartImageRoot + name);
    const QRect area = label->geometry();
    // The file holds two pictures one above the other, the selected one below. For a label 16
    // high, the selected part is cut from y 16 and the other from y 0.
    label->setBackgroundPixmap(file.copy(0, selected ? area.height() : 0, area.width(), area.height()));
    storeImage(key, name, selected);
}

void TreePart::setFrameImage(CBgFrame_tollan* frame, bool active, bool selected)
{
    const QString name = swappedName(frame, active);
    if (imageUnchanged(frame, name, selected))
        return;
    // Uses only the lower, selected half of the file; an unselected frame has no picture at all.
    frame->setBackgroundPixmap(selected ? NS_Utilities_tollan::sharedPicture(kTreePartImageRoot + name)
                                              .copy(0, frame->height(), frame->width(), frame->height())
                                        : QPixmap());
    storeImage(frame, name, selected);
}

// ---- keys -----------------------------------------------------------------------------------

void TreePart::focusButton(QWidget* button)
{
    if (button)
        button->setFocus(Qt::OtherFocusReason);
}

// Sends the wheel from the drum key button to its spin box and moves the focus with the arrow
// keys: Right to the marked button one level deeper, Left back to the level above. Only the focus
// and m_copyKind change; no page is selected here. A key without a target goes on to the base
// class.
bool TreePart::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && watched == selectDrumKey) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // The spin box gets a copy, so accepting or ignoring it does not alter the original event,
        // which then goes on to the button.
        QWheelEvent copy(wheel->position(), wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                         wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted());
        QApplication::sendEvent(spinDrumKey, &copy);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return CBgFrame_tollan::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const std::array<CRadioButton_tollan*, 5> common = {selectPartCommonGeneral, selectPartCommonArpeggiator,
                                                        selectPartCommonControlSet, selectPartCommonLFO,
                                                        selectPartCommonEffect};
    const std::array<CRadioButton_tollan*, 4> groups = {selectElementOscillatorPitch, selectElementFilter,
                                                        selectElementAmplitude, selectElementLFOEQ};
    const std::array<CRadioButton_tollan*, 8> tabs = {selectElement1, selectElement2, selectElement3,
                                                      selectElement4, selectElement5, selectElement6,
                                                      selectElement7, selectElement8};
    const auto marked = [](const auto& buttons) -> QWidget* {
        for (auto* button : buttons)
            if (button->isChecked())
                return button;
        return nullptr;
    };
    const auto contains = [watched](const auto& buttons) {
        for (auto* button : buttons)
            if (button == watched)
                return true;
        return false;
    };
    QWidget* target = nullptr;
    if (key == Qt::Key_Right) {
        if (watched == selectNormalPartCommon || watched == selectDrumPartCommon) {
            m_copyKind = 1;
            target = marked(common);
        } else if (watched == selectNormalElement) {
            target = marked(tabs);
        } else if (watched == selectDrumKey || contains(tabs)) {
            m_copyKind = 3;
            target = marked(groups);
        } else if (watched == selectElementFilter && !m_drumVoice) {
            // A drum voice has just one sub-entry per group, so Right goes no further than the
            // group there.
            target = selectElementFilterTypeFEG->isChecked() ? static_cast<QWidget*>(selectElementFilterTypeFEG)
                     : selectElementFilterScale->isChecked() ? selectElementFilterScale
                                                             : nullptr;
        } else if (watched == selectElementAmplitude && !m_drumVoice) {
            target = selectElementAmplitudeLevelPanAEG->isChecked()
                         ? static_cast<QWidget*>(selectElementAmplitudeLevelPanAEG)
                     : selectElementAmplitudeScale->isChecked() ? selectElementAmplitudeScale
                                                                : nullptr;
        }
    } else if (key == Qt::Key_Left) {
        if (contains(common)) {
            m_copyKind = 0;
            target = m_drumVoice ? static_cast<QWidget*>(selectDrumPartCommon) : selectNormalPartCommon;
        } else if (contains(tabs)) {
            target = selectNormalElement;
        } else if (contains(groups)) {
            m_copyKind = 2;
            // The way back depends on the voice type: a drum voice returns to the key button, a
            // normal one to the element tab that is marked.
            target = m_drumVoice ? static_cast<QWidget*>(selectDrumKey) : marked(tabs);
        } else if (watched == selectElementFilterTypeFEG || watched == selectElementFilterScale ||
                   watched == selectDrumKeyFilterTypeFEG) {
            target = selectElementFilter;
        } else if (watched == selectElementAmplitudeLevelPanAEG || watched == selectElementAmplitudeScale ||
                   watched == selectDrumKeyAmplitudeLevelPanAEG) {
            target = selectElementAmplitude;
        }
    }
    if (target) {
        focusButton(target);
        return true;
    }
    return CBgFrame_tollan::eventFilter(watched, event);
}

// ---- view state -----------------------------------------------------------------------------

void TreePart::saveViewState(SINT32* words) const
{
    // Writes seven words whose positions restoreViewState relies on, so the order must stay. The
    // level may be 3 when nothing is chosen yet; restoring ignores that value.
    words[0] = m_level;
    words[1] = m_commonPage;
    words[2] = m_elementGroup;
    words[3] = m_filterPage;
    words[4] = m_amplitudePage;
    words[5] = m_element;
    auto* effect = qobject_cast<EffectSuperClass*>(m_pages[EffectPage].data());
    // m_effectSelection is refreshed only when the page is left, so the live page is asked first
    // if it has been made.
    words[6] = effect ? effect->currentEffect : m_effectSelection;
}

void TreePart::restoreViewState(const SINT32* words)
{
    // Checks the buttons that the words name, then lets the normal selection path open the page.
    // The current state is taken in the same layout, so that only words that differ are applied.
    SINT32 current[kViewStateWords];
    saveViewState(current);
    // Out-of-range words mark nothing.
    const auto take = [&](int word, int last) {
        // An element word of 9 fails the limit of 7 and leaves the tab as it is; a common word of
        // 4 against a current 0 passes and marks the effect entry.
        return words[word] != current[word] && words[word] >= 0 && words[word] <= last;
    };
    // In a drum voice the limit is 1, so a saved element-all level is ignored there.
    if (take(0, m_drumVoice ? 1 : 2)) {
        if (m_drumVoice) {
            if (words[0] == 0)
                selectDrumPartCommon->setChecked(true);
            else
                selectDrumKey->setChecked(true);
        } else if (words[0] == 0) {
            selectNormalPartCommon->setChecked(true);
        } else if (words[0] == 1) {
            selectNormalElement->setChecked(true);
        } else {
            selectNormalElementAll->setChecked(true);
        }
    }
    const std::array<CRadioButton_tollan*, 5> common = {selectPartCommonGeneral, selectPartCommonArpeggiator,
                                                        selectPartCommonControlSet, selectPartCommonLFO,
                                                        selectPartCommonEffect};
    const std::array<CRadioButton_tollan*, 4> groups = {selectElementOscillatorPitch, selectElementFilter,
                                                        selectElementAmplitude, selectElementLFOEQ};
    const std::array<CRadioButton_tollan*, 8> tabs = {selectElement1, selectElement2, selectElement3,
                                                      selectElement4, selectElement5, selectElement6,
                                                      selectElement7, selectElement8};
    // The words of the levels not selected below are kept as restored: they
    // are what the marks say, and what the next save writes.
    if (take(1, 4)) {
        common[std::size_t(words[1])]->setChecked(true);
        m_commonPage = words[1];
    }
    if (take(2, 3)) {
        groups[std::size_t(words[2])]->setChecked(true);
        m_elementGroup = words[2];
    }
    if (take(5, 7)) {
        tabs[std::size_t(words[5])]->setChecked(true);
        m_element = words[5];
    }
    if (take(3, 1)) {
        (words[3] == 0 ? selectElementFilterTypeFEG : selectElementFilterScale)->setChecked(true);
        m_filterPage = words[3];
    }
    if (take(4, 1)) {
        (words[4] == 0 ? selectElementAmplitudeLevelPanAEG : selectElementAmplitudeScale)->setChecked(true);
        m_amplitudePage = words[4];
    }
    // No level chosen: the selection below shows a page even where the
    // words now equal the current ones.
    m_level = 3;
    if (m_shown) {
        selected(true);
    } else {
        // Hidden: the selection words follow the marks now, without a page
        // shown, so that a save before the tree is shown keeps the record.
        m_quiet = true;
        // The page selectors return while the tree is hidden, so it counts as shown for this one
        // call; m_quiet keeps the window from being told.
        m_shown = true;
        reselectLevel();
        m_shown = false;
        m_quiet = false;
    }
    // A selection the effect page has no entry for is ignored, not handed on.
    if (words[6] != m_effectSelection && words[6] >= EffectSuperClass::InsertionA &&
        words[6] <= EffectSuperClass::NoEffect) {
        // A page already made is switched at once; one made later reads the kept value in
        // createPage.
        m_effectSelection = words[6];
        if (auto* effect = qobject_cast<EffectSuperClass*>(m_pages[EffectPage].data()))
            effect->effectSelect(EffectSuperClass::EffectSelect(m_effectSelection));
    }
}
