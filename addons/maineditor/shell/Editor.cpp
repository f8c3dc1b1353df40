/*
 * Gives editor pages their link to a memory API, their mode tracking, lamps, compare cover and
 * nested repaint suspension. A plain page binds its widgets as soon as setMemAPI runs. Part and
 * element pages only store the memory API there and bind in setPart or setPartElement, so the
 * memory API must be set first or those calls bind nothing. A change of part or element ends by
 * laying a raised cover again.
 */
#include "addons/maineditor/shell/Editor.h"

#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/shell/SharedPageConstants.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
#include "widgets/Express.h"

#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QShowEvent>

namespace {

// The binding operations belong to the editor core; any other memory API
// binds nothing.
VornIMemAPI_tollan* editorPageCore(IMemAPI* memory)
{
    // A null pointer casts to null, so one test by the caller covers both a missing memory API and
    // one of another kind.
    return dynamic_cast<VornIMemAPI_tollan*>(memory);
}

struct EditorPageLamp {
    int left;
    const char* image;
};

// All, global, multi and voice edit flags, right to left along the top edge.
constexpr EditorPageLamp kEditorPageLamps[4] = {
    {498, ":/img/editor/nbqe_led_editflag_f_l.png"},
    {487, ":/img/editor/nbqe_led_editflag_g_l.png"},
    {476, ":/img/editor/nbqe_led_editflag_m_l.png"},
    {465, ":/img/editor/nbqe_led_editflag_v_l.png"},
};
constexpr int kEditorPageLampTop = 2;
constexpr int kEditorPageLampSize = 9;

// The window's compare kinds: 0 mixing, 1 voice.
constexpr int kEditorPageMixingCompare = 0;
constexpr int kEditorPageVoiceCompare = 1;

} // namespace

// ---- CEditor ---------------------------------------------------------------------------

CEditor::CEditor(MainEditorIEditorExtensions_tollan* owner)
    : CBgFrame_tollan(nullptr, nullptr)
    , m_owner(owner)
    , m_coverLabel(new QLabel(this))
{
    // Qt shows child widgets along with their parent unless they were hidden explicitly.
    m_coverLabel->hide();
}

CEditor::~CEditor() = default;

void CEditor::setMemAPI(IMemAPI* memory)
{
    m_memAPI = memory;
    if (VornIMemAPI_tollan* core = editorPageCore(memory))
        core->MAPI_assignServer(this, -1, -1, -1);
    attachMemAPI(memory);
}

void CEditor::attachMemAPI(IMemAPI* memory)
{
    m_memAPI = memory;
    // A second attach follows the new memory API only.
    delete m_modeNotifier;
    // Cleared because memory may be null, in which case updateMode must find no notifier rather
    // than a deleted one.
    m_modeNotifier = nullptr;
    if (memory)
        m_modeNotifier = CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("00kEditorState/kMode"), 0,
                                                        SLOT(updateMode()));
    // Reads the mode once now, without waiting for a change. With no memory API, m_voiceMode keeps
    // its last value.
    updateMode();
}

void CEditor::updateMode()
{
    if (!m_modeNotifier)
        return;
    // Mode value 0 is voice mode; every other value clears the flag.
    m_voiceMode = m_modeNotifier->getValue() == 0;
}

void CEditor::showCover(bool on)
{
    m_coverLabel->hide();
    if (on) {
        m_coverLabel->setGeometry(0, 0, width(), height());
        m_coverLabel->raise();
        // Outside a compare the cover only blocks; it tints nothing.
        QColor colour(Qt::transparent);
        // Without an owner, -1 matches neither compare kind and the colour stays transparent.
        const int kind = m_owner ? m_owner->lastCompareKind() : -1;
        if (kind == kEditorPageMixingCompare)
            colour = kColorMixingCompareCover;
        else if (kind == kEditorPageVoiceCompare)
            colour = kColorVoiceCompareCover;
        QPixmap cover(size());
        cover.fill(colour);
        m_coverLabel->setPixmap(cover);
        m_coverLabel->show();
    }
    // Runs for both directions, so lifting the cover also releases the input that laying it had
    // blocked.
    if (m_owner)
        m_owner->blockInput(this, on, QRect());
}

CExpress* CEditor::indicator(int index)
{
    // A reference into the array, so the assignment below stores the new lamp for later calls. The
    // index is not checked and must be 0 to 3.
    CExpress*& lamp = m_indicators[index];
    if (!lamp) {
        lamp = new CExpress(this);
        // Lamp 2 covers x 476 to 484 and lamp 1 starts at 487, which leaves two pixels between
        // them.
        lamp->setGeometry(kEditorPageLamps[index].left, kEditorPageLampTop, kEditorPageLampSize, kEditorPageLampSize);
        lamp->setBackgroundPixmap(
            NS_Utilities_tollan::sharedPicture(QString::fromLatin1(kEditorPageLamps[index].image)));
        lamp->hide();
    }
    return lamp;
}

CExpress* CEditor::indicator1()
{
    return indicator(0);
}

CExpress* CEditor::indicator2()
{
    return indicator(1);
}

CExpress* CEditor::indicator3()
{
    return indicator(2);
}

CExpress* CEditor::indicator4()
{
    return indicator(3);
}

// Only the step from 0 to 1 suspends painting. Two locks and two unlocks take the count through 1,
// 2, 1, 0, and painting resumes at the last one.
void CEditor::lockUpdates()
{
    if (m_updateLockCount > 0) {
        ++m_updateLockCount;
        return;
    }
    m_updateLockCount = 1;
    suspendUpdate();
}

void CEditor::unlockUpdates()
{
    if (m_updateLockCount > 1) {
        --m_updateLockCount;
        return;
    }
    // An unlock with the count already at 0, as after showEvent has reset it, also lands here: the
    // count stays at 0 and the page is repainted.
    m_updateLockCount = 0;
    restartUpdate();
    repaint();
}

void CEditor::suspendUpdate()
{
    setUpdatesEnabled(false);
}

void CEditor::restartUpdate()
{
    setUpdatesEnabled(true);
}

void CEditor::showEvent(QShowEvent* event)
{
    // A page that is shown always paints, whatever suspension was left open.
    m_updateLockCount = 0;
    restartUpdate();
    CBgFrame_tollan::showEvent(event);
}

// ---- CPartEditor_tollan ----------------------------------------------------------------

CPartEditor_tollan::CPartEditor_tollan(MainEditorIEditorExtensions_tollan* owner)
    : CEditor(owner)
{
}

CPartEditor_tollan::~CPartEditor_tollan() = default;

void CPartEditor_tollan::setMemAPI(IMemAPI* memory)
{
    attachMemAPI(memory);
}

void CPartEditor_tollan::setPart(int part)
{
    // Stored even when no editor core is attached, so part() answers correctly before anything is
    // bound.
    m_part = part;
    if (VornIMemAPI_tollan* core = editorPageCore(memAPI()))
        core->MAPI_assignServerPart(this, part);
    relayCoverIfShown();
}

void CPartEditor_tollan::setPartNumber(int part)
{
    m_part = part;
    relayCoverIfShown();
}

void CPartEditor_tollan::setVoiceTypeFlag(bool flag)
{
    m_voiceTypeFlag = flag;
    updateVoiceType();
}

void CPartEditor_tollan::relayCoverIfShown()
{
    // Shown on the page, even while the page itself is not on screen.
    if (!coverLabel()->isHidden())
        showCover(true);
}

// ---- CElementEditor_tollan -------------------------------------------------------------

CElementEditor_tollan::CElementEditor_tollan(MainEditorIEditorExtensions_tollan* owner)
    : CPartEditor_tollan(owner)
{
}

CElementEditor_tollan::~CElementEditor_tollan() = default;

// Routed through setPartElement so that a caller holding only a CPartEditor_tollan still gets a
// binding that includes the element, which is 0 until one is set.
void CElementEditor_tollan::setPart(int part)
{
    setPartElement(part, m_element);
}

void CElementEditor_tollan::setPartElement(int part, int element)
{
    // Sets the number alone; the base's setPart would first bind the page by part without its
    // element.
    setPartValue(part);
    m_element = element;
    if (VornIMemAPI_tollan* core = editorPageCore(memAPI()))
        core->MAPI_assignServerPartElement(this, part, element);
    relayCoverIfShown();
}
