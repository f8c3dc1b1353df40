/*
 * Builds an editor panel around a background pair and an alternate pair, each a view on the main
 * view with a bitmap picture inside it. The create methods choose the kind of view and size it
 * from the bitmap, installBackground stores the pair and adds the picture, and the adders put
 * further panes into the stored views. The setters change the bitmap of an existing pair or create
 * one when there is none. The hover editor overrides creating and adding so that ordinary content
 * lands in a hover view's base layer, and has separate adders for the hover layer.
 */
#include "addons/effects/toolkit/ZOldGuiEditor.h"

#include "addons/effects/toolkit/ZBitmap.h"
#include "addons/effects/toolkit/ZControl.h"
#include "addons/effects/toolkit/ZEffect.h"
#include "addons/effects/toolkit/ZPicture.h"
#include "addons/effects/toolkit/ZView.h"

namespace {

// Tag of a background picture: never matches a parameter.
constexpr SINT32 kOldEditorBackgroundTag = -2;

// Keeps the pane's top-left corner and gives it the size.
void oldEditorResize(ZPane* pane, SINT32 width, SINT32 height) {
    if (!pane) return;
    ZRect rect;
    pane->getRect(rect);
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    pane->setRect(rect);
}

// The base sub-view of a hover view; null when there is none.
ZView* oldEditorBaseView(ZView* view) {
    // dynamic_cast gives null for a null view as well as for a view of another kind, so the adders
    // can be called before a background exists.
    auto* hover = dynamic_cast<ZHoverView*>(view);
    return hover ? hover->getBaseView() : nullptr;
}

ZView* oldEditorHoverView(ZView* view) {
    auto* hover = dynamic_cast<ZHoverView*>(view);
    return hover ? hover->getHoverView() : nullptr;
}

} // namespace

ZOldGuiEditor::ZOldGuiEditor(ZEditorWrapper* wrapper) : ZGuiEditor(wrapper) {}

ZOldGuiEditor::~ZOldGuiEditor() = default;

void ZOldGuiEditor::setSize(SINT32 width, SINT32 height) {
    ZGuiEditor::setSize(width, height);
    oldEditorResize(m_backgroundView, width, height);
    oldEditorResize(m_backgroundPicture, width, height);
    oldEditorResize(m_alternateView, width, height);
    oldEditorResize(m_alternatePicture, width, height);
}

void ZOldGuiEditor::close() {
    // The base destroys every pane, the backgrounds with them.
    ZGuiEditor::close();
    // After this the setters find no pair and build a new one, and setSize skips the pointers,
    // instead of touching destroyed panes.
    m_backgroundView = nullptr;
    m_backgroundPicture = nullptr;
    m_alternateView = nullptr;
    m_alternatePicture = nullptr;
}

bool ZOldGuiEditor::notify(SINT32 code, void* argument) {
    if (ZGuiEditor::notify(code, argument)) return true;
    // All unhandled codes go through, also those below the base, which arrive negative: 10003
    // becomes 3 and 5 becomes -9995. The answer stays false, so the caller sees the code as
    // unhandled even if notifyCustom acted on it.
    notifyCustom(code - kEffectNotifyCustomBase, argument);
    return false;
}

ZRect ZOldGuiEditor::backgroundRect(ZBitmap* bitmap) {
    // A missing bitmap gives an all-zero rectangle, so the pair is still created, with no size.
    return ZRect{0, 0, bitmap ? bitmap->getWidth() : 0, bitmap ? bitmap->getHeight() : 0};
}

void ZOldGuiEditor::installBackground(ZView* view, ZBitmap* bitmap, const ZRect& rect, bool alternate) {
    auto* picture = new ZBitmapPicture(this, rect, kOldEditorBackgroundTag);
    picture->setBackBitmap(bitmap, ZPoint{0, 0});
    // The same image serves as the disabled look until a disabled setter replaces it.
    picture->setDisabledBackBitmap(bitmap, ZPoint{0, 0});
    // An older pair stays in the panel, under the new one, until close.
    if (alternate) {
        // The pair is stored before the picture is added, because the adders below find their
        // target view through these members. In the other order the picture would go to the
        // previous view, or to null on first use.
        m_alternateView = view;
        m_alternatePicture = picture;
    } else {
        m_backgroundView = view;
        m_backgroundPicture = picture;
    }
    addPaneToView(getMainView(), view);
    // Through the virtual adder, so the hover variant puts it in the base sub-view.
    if (alternate)
        addParameterControlToAlternate(picture);
    else
        addParameterControlToBackground(picture);
    setDirty(true);
}

void ZOldGuiEditor::createBackground(SINT32 bitmapId) {
    ZBitmap* bitmap = getBitmap(bitmapId);
    const ZRect rect = backgroundRect(bitmap);
    installBackground(new ZOffscreenView(this, rect), bitmap, rect, false);
}

void ZOldGuiEditor::createAlternate(SINT32 bitmapId) {
    ZBitmap* bitmap = getBitmap(bitmapId);
    const ZRect rect = backgroundRect(bitmap);
    installBackground(new ZOffscreenView(this, rect), bitmap, rect, true);
}

bool ZOldGuiEditor::setPairBitmap(ZView* view, ZBitmapPicture* picture, SINT32 bitmapId, bool disabled) {
    if (!view || !picture) return false;
    ZBitmap* bitmap = getBitmap(bitmapId);
    // The new image may differ in size, so the picture goes back to (0, 0) with the image's size,
    // replacing what setSize gave it. The view keeps its rectangle.
    picture->setRect(backgroundRect(bitmap));
    if (disabled)
        picture->setDisabledBackBitmap(bitmap, ZPoint{0, 0});
    else
        picture->setBackBitmap(bitmap, ZPoint{0, 0});
    setDirty(true);
    return true;
}

void ZOldGuiEditor::setBackgroundBitmap(SINT32 bitmapId) {
    // createBackground is virtual, so the hover editor gets a hover view through this same path.
    if (!setPairBitmap(m_backgroundView, m_backgroundPicture, bitmapId, false)) createBackground(bitmapId);
}

void ZOldGuiEditor::setBackgroundDisabledBitmap(SINT32 bitmapId) {
    // With no pair yet, the image becomes both the normal and the disabled look; a later
    // setBackgroundBitmap then replaces the normal one alone.
    if (!setPairBitmap(m_backgroundView, m_backgroundPicture, bitmapId, true)) createBackground(bitmapId);
}

void ZOldGuiEditor::setAlternateBitmap(SINT32 bitmapId) {
    if (!setPairBitmap(m_alternateView, m_alternatePicture, bitmapId, false)) createAlternate(bitmapId);
}

void ZOldGuiEditor::setAlternateDisabledBitmap(SINT32 bitmapId) {
    if (!setPairBitmap(m_alternateView, m_alternatePicture, bitmapId, true)) createAlternate(bitmapId);
}

// installBackground itself hides nothing, so it takes a call to this method or to showAlternate to
// leave one of the two showing.
void ZOldGuiEditor::showBackground() {
    if (m_backgroundView) m_backgroundView->show();
    if (m_alternateView) m_alternateView->hide();
    setDirty(true);
}

void ZOldGuiEditor::showAlternate() {
    if (m_backgroundView) m_backgroundView->hide();
    if (m_alternateView) m_alternateView->show();
    setDirty(true);
}

// Before a background exists the view is null: the panel then owns the pane
// without placing it, rather than crashing.
ZControl* ZOldGuiEditor::addParameterControlToBackground(ZControl* control) {
    addParameterControlToView(m_backgroundView, control);
    return control;
}

ZPane* ZOldGuiEditor::addPaneToBackground(ZPane* pane) {
    addPaneToView(m_backgroundView, pane);
    return pane;
}

ZControl* ZOldGuiEditor::addDisplayControlToBackground(ZControl* control, SINT32 tag) {
    // Tagged before it is added, so the control already carries its tag when the base editor takes
    // it.
    if (control) control->setTag(tag);
    addControlToView(m_backgroundView, control);
    return control;
}

ZControl* ZOldGuiEditor::addParameterControlToAlternate(ZControl* control) {
    addParameterControlToView(m_alternateView, control);
    return control;
}

ZPane* ZOldGuiEditor::addPaneToAlternate(ZPane* pane) {
    addPaneToView(m_alternateView, pane);
    return pane;
}

ZControl* ZOldGuiEditor::addDisplayControlToAlternate(ZControl* control, SINT32 tag) {
    if (control) control->setTag(tag);
    addControlToView(m_alternateView, control);
    return control;
}

void ZOldGuiEditor::notifyCustom(SINT32, void*) {}

ZOldHoverGuiEditor::ZOldHoverGuiEditor(ZEditorWrapper* wrapper) : ZOldGuiEditor(wrapper) {}

ZOldHoverGuiEditor::~ZOldHoverGuiEditor() = default;

void ZOldHoverGuiEditor::createBackground(SINT32 bitmapId) {
    ZBitmap* bitmap = getBitmap(bitmapId);
    const ZRect rect = backgroundRect(bitmap);
    // installBackground adds the picture through this class's overrides, which look inside the
    // view for a base sub-view. The view passed here therefore has to be a ZHoverView; with
    // another kind the picture would get a null view.
    installBackground(new ZHoverView(this, rect), bitmap, rect, false);
}

void ZOldHoverGuiEditor::createAlternate(SINT32 bitmapId) {
    ZBitmap* bitmap = getBitmap(bitmapId);
    const ZRect rect = backgroundRect(bitmap);
    installBackground(new ZHoverView(this, rect), bitmap, rect, true);
}

ZControl* ZOldHoverGuiEditor::addParameterControlToBackground(ZControl* control) {
    // The sub-view is looked up on each call rather than kept, so controls follow a background
    // that has been replaced.
    addParameterControlToView(oldEditorBaseView(getBackgroundView()), control);
    return control;
}

ZPane* ZOldHoverGuiEditor::addPaneToBackground(ZPane* pane) {
    addPaneToView(oldEditorBaseView(getBackgroundView()), pane);
    return pane;
}

ZControl* ZOldHoverGuiEditor::addDisplayControlToBackground(ZControl* control, SINT32 tag) {
    if (control) control->setTag(tag);
    addControlToView(oldEditorBaseView(getBackgroundView()), control);
    return control;
}

ZControl* ZOldHoverGuiEditor::addParameterControlToAlternate(ZControl* control) {
    addParameterControlToView(oldEditorBaseView(getAlternateView()), control);
    return control;
}

ZPane* ZOldHoverGuiEditor::addPaneToAlternate(ZPane* pane) {
    addPaneToView(oldEditorBaseView(getAlternateView()), pane);
    return pane;
}

ZControl* ZOldHoverGuiEditor::addDisplayControlToAlternate(ZControl* control, SINT32 tag) {
    if (control) control->setTag(tag);
    addControlToView(oldEditorBaseView(getAlternateView()), control);
    return control;
}

ZControl* ZOldHoverGuiEditor::addParameterControlToBackgroundHover(ZControl* control) {
    // Targets the overlay layer; the background picture sits in the base sub-view, apart from this
    // control.
    addParameterControlToView(oldEditorHoverView(getBackgroundView()), control);
    return control;
}

ZPane* ZOldHoverGuiEditor::addPaneToBackgroundHover(ZPane* pane) {
    addPaneToView(oldEditorHoverView(getBackgroundView()), pane);
    return pane;
}

ZControl* ZOldHoverGuiEditor::addParameterControlToAlternateHover(ZControl* control) {
    addParameterControlToView(oldEditorHoverView(getAlternateView()), control);
    return control;
}

ZPane* ZOldHoverGuiEditor::addPaneToAlternateHover(ZPane* pane) {
    addPaneToView(oldEditorHoverView(getAlternateView()), pane);
    return pane;
}
