/*
 * Implements a choice control as a thin front over a platform back-end that holds the items, their
 * marks and the selection. The names come from parameter storage, a new value selects and marks
 * the matching item, and an accepted pop-up sends the chosen item back as a normalized value. The
 * control owns its back-end but may have none, so each forwarding method tests for it and
 * otherwise does nothing or returns a neutral answer. Two derived controls differ in how they show
 * the choice: one draws text, the other a frame of a bitmap strip.
 */
#include "addons/effects/toolkit/ZMatrixMenu.h"

#include "addons/effects/toolkit/ZCanvas.h"
#include "addons/effects/toolkit/ZEditorWrapper.h"
#include "addons/effects/toolkit/ZGuiEditor.h"
#include "addons/effects/toolkit/ZParameterStorage.h"
#include "addons/effects/toolkit/ZStepConversion.h"

#include <cstring>

namespace {

constexpr SINT32 kMaxItemText = 255;

// Clearing the whole array first keeps the text terminated, since the loop writes at most places 0
// to 254 and place 255 stays zero. Longer text is cut, and a null pointer gives an empty text.
void copyItemText(std::array<char, 256>& target, const char* text) {
    target.fill('\0');
    if (!text) return;
    for (SINT32 i = 0; i < kMaxItemText && text[i] != '\0'; ++i)
        target[static_cast<std::size_t>(i)] = text[i];
}

} // namespace

// ---- ZMatrixMenuImp

ZMatrixMenuImp::~ZMatrixMenuImp() = default;

void ZMatrixMenuImp::attach(ZMatrixMenu* control) {
    m_control = control;
}

// The item count is one past the last valid index, so insertItem takes its append branch.
bool ZMatrixMenuImp::addItem(const char* text) {
    return insertItem(getItemCount(), text);
}

bool ZMatrixMenuImp::insertItem(SINT32 index, const char* text) {
    Item item;
    copyItemText(item.text, text);
    if (validIndex(index))
        m_items.insert(m_items.begin() + index, item);
    else
        m_items.push_back(item);
    return true;
}

// Later items move down one place, so indices the caller kept for them no longer fit.
bool ZMatrixMenuImp::removeItem(SINT32 index) {
    if (!validIndex(index)) return false;
    m_items.erase(m_items.begin() + index);
    return true;
}

bool ZMatrixMenuImp::removeAllItems() {
    m_items.clear();
    return true;
}

void ZMatrixMenuImp::reserveItems(SINT32 count) {
    // A negative count would turn into a huge size in the cast, so only positive counts get
    // through.
    if (count > 0) m_items.reserve(static_cast<std::size_t>(count));
}

SINT32 ZMatrixMenuImp::getItemCount() {
    return static_cast<SINT32>(m_items.size());
}

// Only the stored number changes here: the check marks are set separately and the control is not
// told.
void ZMatrixMenuImp::setSelectedIndex(SINT32 index) {
    m_selectedIndex = validIndex(index) ? index : -1;
}

SINT32 ZMatrixMenuImp::getSelectedIndex() {
    return m_selectedIndex;
}

void ZMatrixMenuImp::setLayoutHint(SINT32 hint) {
    m_layoutHint = hint;
}

SINT32 ZMatrixMenuImp::getLayoutHint() {
    return m_layoutHint;
}

void ZMatrixMenuImp::setPopupAlignment(SINT32 alignment) {
    m_popupAlignment = alignment;
}

SINT32 ZMatrixMenuImp::getPopupAlignment() {
    return m_popupAlignment;
}

// With nothing selected the index is -1, which setItemText refuses, so the call returns false.
bool ZMatrixMenuImp::setSelectedItemText(const char* text) {
    return setItemText(getSelectedIndex(), text);
}

bool ZMatrixMenuImp::getSelectedItemText(char* text, SINT32 length) {
    return getItemText(getSelectedIndex(), text, length);
}

// A null text empties the item and still returns true; false means only that the index names no
// item.
bool ZMatrixMenuImp::setItemText(SINT32 index, const char* text) {
    if (!validIndex(index)) return false;
    copyItemText(m_items[static_cast<std::size_t>(index)].text, text);
    return true;
}

// The buffer needs length + 1 bytes, because the zero at text[length] is written even when the
// item's text is shorter. With length 3, "Sine" becomes "Sin" and both zeros fall on text[3]; with
// length 10 they fall on text[4] and text[10]. On a false return the buffer is left untouched.
bool ZMatrixMenuImp::getItemText(SINT32 index, char* text, SINT32 length) {
    if (!validIndex(index) || !text || length < 0) return false;
    const auto& source = m_items[static_cast<std::size_t>(index)].text;
    SINT32 i = 0;
    for (; i < length && i < kMaxItemText && source[static_cast<std::size_t>(i)] != '\0'; ++i)
        text[i] = source[static_cast<std::size_t>(i)];
    text[i] = '\0';
    text[length] = '\0';
    return true;
}

void ZMatrixMenuImp::setItemChecked(SINT32 index, bool checked) {
    if (validIndex(index)) m_items[static_cast<std::size_t>(index)].checked = checked;
}

void ZMatrixMenuImp::setAllItemsChecked(bool checked) {
    for (Item& item : m_items)
        item.checked = checked;
}

// An index that matches no item, such as -1, clears every mark.
void ZMatrixMenuImp::checkOnlyItem(SINT32 index) {
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_items[i].checked = static_cast<SINT32>(i) == index;
}

bool ZMatrixMenuImp::isItemChecked(SINT32 index) {
    return validIndex(index) && m_items[static_cast<std::size_t>(index)].checked;
}

void ZMatrixMenuImp::setItemEnabled(SINT32 index, bool enabled) {
    if (validIndex(index)) m_items[static_cast<std::size_t>(index)].enabled = enabled;
}

void ZMatrixMenuImp::setAllItemsEnabled(bool enabled) {
    for (Item& item : m_items)
        item.enabled = enabled;
}

// An index without an item counts as disabled, although a new item starts out enabled.
bool ZMatrixMenuImp::isItemEnabled(SINT32 index) {
    return validIndex(index) && m_items[static_cast<std::size_t>(index)].enabled;
}

// The anchor is worked out in the control's own coordinates and then moved by the control's global
// origin. With an origin of (100, 50) and an active rectangle from left 10 to right 30 with bottom
// 40, bottom centre gives the anchor (20, 40) and the result (120, 90).
void ZMatrixMenuImp::getPopupPosition(const ZPoint& point, ZPoint& out) {
    ZPoint origin;
    ZRect r;
    if (m_control) {
        m_control->getGlobalOrigin(origin);
        m_control->getActiveRect(r);
    }
    ZPoint anchor = point;
    switch (m_popupAlignment) {
    case kPopupTopLeft:
        anchor = ZPoint{r.left, r.top};
        break;
    case kPopupBottomLeft:
        anchor = ZPoint{r.left, r.bottom};
        break;
    case kPopupTopRight:
        anchor = ZPoint{r.right, r.top};
        break;
    case kPopupBottomRight:
        anchor = ZPoint{r.right, r.bottom};
        break;
    case kPopupTopCentre:
        anchor = ZPoint{(r.left + r.right) / 2, r.top};
        break;
    case kPopupBottomCentre:
        anchor = ZPoint{(r.left + r.right) / 2, r.bottom};
        break;
    // An unlisted alignment keeps the given point as anchor, and the origin is still added to it
    // below, so the point has to be relative to the same origin as the active rectangle.
    default:
        break;
    }
    out = ZPoint{origin.x + anchor.x, origin.y + anchor.y};
}

// Item access by index relies on this test before the cast to an unsigned type, where -1 would
// become a very large position.
bool ZMatrixMenuImp::validIndex(SINT32 index) const {
    return index >= 0 && index < static_cast<SINT32>(m_items.size());
}

// ---- ZMatrixMenu

ZMatrixMenu::ZMatrixMenu(ZGuiEditor* editor, const ZRect& rect, SINT32 tag) : ZControl(editor, rect, tag) {
    // Either the editor or its wrapper may be missing; the control then lives on without a
    // back-end. When there is one, the control takes ownership of it and attaches itself, which
    // getPopupPosition needs to find the rectangle.
    ZEditorWrapper* wrapper = editor ? editor->getWrapper() : nullptr;
    m_imp.reset(wrapper ? wrapper->createMatrixMenuImp() : nullptr);
    if (m_imp) m_imp->attach(this);
}

ZMatrixMenu::~ZMatrixMenu() = default;

// The hint and the alignment are kept in the back-end, so they can be set only after the
// constructor has fetched it. The new control is handed out as a plain pointer.
ZMatrixMenu* ZMatrixMenu::create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, SINT32 layoutHint,
                                 SINT32 popupAlignment) {
    auto* menu = new ZMatrixMenu(editor, rect, tag);
    menu->setLayoutHint(layoutHint);
    menu->setPopupAlignment(popupAlignment);
    return menu;
}

// An index of -1 refreshes the control whatever its tag; any other index must equal the tag. The
// names are reloaded before the base class runs, because setSelectedIndex turns an index without
// an item into -1, so a value that arrived before its items would lose its selection.
void ZMatrixMenu::updateFromStorage(SINT32 index) {
    ZParameterStorageBase* storage = getStorage();
    if (storage && (index == -1 || index == getTag()) && hasValidTag()) {
        const SINT32 count = storage->valueNameCount(getTag());
        removeAllItems();
        if (m_imp) m_imp->reserveItems(count);
        for (SINT32 k = 0; k < count; ++k) {
            char name[256] = {};
            // The limit of 255 leaves the last byte of the zeroed buffer as terminator.
            storage->getValueName(getTag(), k, name, 255);
            addItem(name);
        }
    }
    ZControl::updateFromStorage(index);
}

// Selection and check mark are both derived from the same step, so they stay together. A step
// beyond the list selects nothing and leaves no item marked.
void ZMatrixMenu::setValue(float value) {
    ZControl::setValue(value);
    const SINT32 k = stepFromNormalized(value, getStepWidth());
    setSelectedIndex(k);
    checkOnlyItem(k);
}

bool ZMatrixMenu::popupPress(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                             UINT32 time) {
    return m_imp ? m_imp->popup(event, point, buttons, modifiers, time) : false;
}

// The back-end has to close first, because only then does the selection hold the new choice that
// is read for the notification. A cancelled pop-up sends no value. The returned result is the
// back-end's own answer and does not decide whether the value is sent.
bool ZMatrixMenu::popupEnd(bool accept) {
    const bool result = m_imp ? m_imp->endPopup(accept) : false;
    if (accept) notifyValue(getTag(), normalizedFromStep(getSelectedIndex(), getStepWidth()));
    return result;
}

bool ZMatrixMenu::addItem(const char* text) {
    return m_imp ? m_imp->addItem(text) : false;
}

bool ZMatrixMenu::insertItem(SINT32 index, const char* text) {
    return m_imp ? m_imp->insertItem(index, text) : false;
}

bool ZMatrixMenu::removeItem(SINT32 index) {
    return m_imp ? m_imp->removeItem(index) : false;
}

bool ZMatrixMenu::removeAllItems() {
    return m_imp ? m_imp->removeAllItems() : false;
}

SINT32 ZMatrixMenu::getItemCount() {
    return m_imp ? m_imp->getItemCount() : 0;
}

void ZMatrixMenu::setSelectedIndex(SINT32 index) {
    if (m_imp) m_imp->setSelectedIndex(index);
}

SINT32 ZMatrixMenu::getSelectedIndex() {
    return m_imp ? m_imp->getSelectedIndex() : -1;
}

void ZMatrixMenu::setLayoutHint(SINT32 hint) {
    if (m_imp) m_imp->setLayoutHint(hint);
}

SINT32 ZMatrixMenu::getLayoutHint() {
    return m_imp ? m_imp->getLayoutHint() : 0;
}

void ZMatrixMenu::setPopupAlignment(SINT32 alignment) {
    if (m_imp) m_imp->setPopupAlignment(alignment);
}

// Without a back-end this answers with the same alignment that a fresh back-end starts with.
SINT32 ZMatrixMenu::getPopupAlignment() {
    return m_imp ? m_imp->getPopupAlignment() : kPopupBottomRight;
}

bool ZMatrixMenu::setSelectedItemText(const char* text) {
    return m_imp ? m_imp->setSelectedItemText(text) : false;
}

bool ZMatrixMenu::getSelectedItemText(char* text, SINT32 length) {
    return m_imp ? m_imp->getSelectedItemText(text, length) : false;
}

bool ZMatrixMenu::setItemText(SINT32 index, const char* text) {
    return m_imp ? m_imp->setItemText(index, text) : false;
}

bool ZMatrixMenu::getItemText(SINT32 index, char* text, SINT32 length) {
    return m_imp ? m_imp->getItemText(index, text, length) : false;
}

void ZMatrixMenu::setItemChecked(SINT32 index, bool checked) {
    if (m_imp) m_imp->setItemChecked(index, checked);
}

void ZMatrixMenu::setAllItemsChecked(bool checked) {
    if (m_imp) m_imp->setAllItemsChecked(checked);
}

void ZMatrixMenu::checkOnlyItem(SINT32 index) {
    if (m_imp) m_imp->checkOnlyItem(index);
}

bool ZMatrixMenu::isItemChecked(SINT32 index) {
    return m_imp ? m_imp->isItemChecked(index) : false;
}

void ZMatrixMenu::setItemEnabled(SINT32 index, bool enabled) {
    if (m_imp) m_imp->setItemEnabled(index, enabled);
}

void ZMatrixMenu::setAllItemsEnabled(bool enabled) {
    if (m_imp) m_imp->setAllItemsEnabled(enabled);
}

bool ZMatrixMenu::isItemEnabled(SINT32 index) {
    return m_imp ? m_imp->isItemEnabled(index) : false;
}

// ---- ZDrawMatrixMenu

ZDrawMatrixMenu::ZDrawMatrixMenu(ZGuiEditor* editor, const ZRect& rect, SINT32 tag)
    : ZMatrixMenu(editor, rect, tag) {}

ZDrawMatrixMenu* ZDrawMatrixMenu::create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag,
                                         const ZColour& textColour, const ZColour& backColour,
                                         SINT32 alignment, SINT32 font1, SINT32 font2, SINT32 layoutHint,
                                         SINT32 popupAlignment) {
    auto* menu = new ZDrawMatrixMenu(editor, rect, tag);
    menu->setLayoutHint(layoutHint);
    menu->setPopupAlignment(popupAlignment);
    menu->setTextStyle(textColour, alignment, font1, font2);
    menu->setBackColour(backColour);
    return menu;
}

// The text is emptied first because getSelectedItemText leaves the buffer alone when nothing is
// selected, and the caller would then draw whatever was in it.
void ZDrawMatrixMenu::displayText(char* text, SINT32 length) {
    if (!text || length < 0) return;
    text[0] = '\0';
    if (hasValidTag())
        formatValue(getValue(), text, length);
    else
        getSelectedItemText(text, length);
}

// The background goes first so that the text lies on top. The 256-byte buffer matches the length
// of 255 plus the terminator that displayText may write.
void ZDrawMatrixMenu::drawEnabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawBack(canvas, time, rect);
    char text[256] = {};
    displayText(text, 255);
    drawStyledText(canvas, time, rect, text);
}

void ZDrawMatrixMenu::drawDisabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawDisabledBack(canvas, time, rect);
    char text[256] = {};
    displayText(text, 255);
    drawDisabledStyledText(canvas, time, rect, text);
}

// ---- ZAnimMatrixMenu

ZAnimMatrixMenu::ZAnimMatrixMenu(ZGuiEditor* editor, const ZRect& rect, SINT32 tag)
    : ZMatrixMenu(editor, rect, tag) {}

// The strip's frames should follow the order of the items, since drawing uses the selected index
// as the frame number.
ZAnimMatrixMenu* ZAnimMatrixMenu::create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, ZBitmap* strip,
                                         SINT32 frameCount, SINT32 frameHeight, const ZPoint& source,
                                         SINT32 layoutHint, SINT32 popupAlignment) {
    auto* menu = new ZAnimMatrixMenu(editor, rect, tag);
    menu->setLayoutHint(layoutHint);
    menu->setPopupAlignment(popupAlignment);
    menu->setStrip(strip, frameCount, frameHeight, source);
    return menu;
}

void ZAnimMatrixMenu::drawEnabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawBack(canvas, time, rect);
    // With nothing selected the frame number passed on is -1.
    drawStripFrame(canvas, time, rect, getSelectedIndex());
}

// Follows the same steps as drawEnabled with the disabled variants, so a change of layout has to
// be made in both.
void ZAnimMatrixMenu::drawDisabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawDisabledBack(canvas, time, rect);
    drawDisabledStripFrame(canvas, time, rect, getSelectedIndex());
}
