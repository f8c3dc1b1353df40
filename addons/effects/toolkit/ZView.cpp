/*
 * Draws and hit-tests a tree of panes, with two view kinds that compose themselves in off-screen
 * layers before copying the result to the target. A partial pass goes down the tree and turns into
 * a full draw at the first view that is dirty or needs drawing. Layers are made on the first draw
 * and replaced when the view's rectangle changes; a new layer marks its view dirty, so that the
 * pass in progress paints it completely. The child list and each child's parent pointer are
 * changed together, in addChild and removeChild.
 */
#include "addons/effects/toolkit/ZView.h"

#include "addons/effects/toolkit/ZCanvas.h"

ZView::ZView(ZGuiEditor* editor, const ZRect& rect) : ZPane(editor) {
    setRect(rect);
}

ZView::~ZView() {
    // Children outlive the view, so their parent pointers are cleared here. Virtual calls made
    // from a destructor reach ZView's own versions, not an override's.
    removeAllChildren();
}

void ZView::drawIfNeeded(ZCanvas& canvas, UINT32 time, const ZRect& update) {
    // A hidden view returns with its dirty flag untouched, so a change made while hidden is still
    // painted once the view is shown.
    if (!isVisible()) {
        return;
    }
    if (isDirty() || needsDrawing(canvas, time, update)) {
        draw(canvas, time);
    } else {
        drawChildrenIfNeeded(canvas, time, update);
    }
}

void ZView::draw(ZCanvas& canvas, UINT32 time) {
    ZPane::draw(canvas, time);
    drawChildren(canvas, time);
    setDirty(false);
}

ZPane* ZView::findPane(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time) {
    // The view's own test is a gate: if it fails, no child is asked, so a child part lying outside
    // the view cannot be hit.
    if (ZPane::findPane(event, point, buttons, modifiers, time) == nullptr) {
        return nullptr;
    }
    for (SINT32 i = m_children.count() - 1; i >= 0; --i) {
        ZPane* hit = m_children.at(i)->findPane(event, point, buttons, modifiers, time);
        if (hit != nullptr) {
            return hit;
        }
    }
    return nullptr;
}

bool ZView::addChild(ZPane* pane) {
    if (pane == nullptr || pane == this || m_children.contains(pane)) {
        return false;
    }
    // A pane lives in one child list only, so its destruction can always unlink it.
    if (ZView* previous = pane->getParentView()) {
        // This must come before setParentView below, because removeChild ends by setting the
        // pane's parent to null.
        previous->removeChild(pane);
    }
    m_children.add(pane);
    pane->setParentView(this);
    return true;
}

bool ZView::removeChild(ZPane* pane) {
    // A pane that is not in this list is refused before its parent pointer is touched, so a pane
    // held by another view keeps its parent.
    if (!m_children.remove(pane, false)) {
        return false;
    }
    pane->setParentView(nullptr);
    return true;
}

void ZView::removeAllChildren() {
    // The loop ends only because each removeChild shortens the list; an override that refuses to
    // remove would make it endless.
    while (m_children.count() > 0) {
        removeChild(m_children.at(m_children.count() - 1));
    }
}

bool ZView::hasChild(ZPane* pane) const {
    return m_children.contains(pane);
}

SINT32 ZView::getChildCount() const {
    return m_children.count();
}

void ZView::getContentOrigin(ZPoint& out) const {
    getPosition(out);
}

// Child edges are relative to the view, so they are compared with its width and height, not with
// its right and bottom. A view at left 10 that is 40 wide, with a child ending at 60, gets right =
// 10 + 60 = 70. Nested views are measured as they stand, so inner ones must be grown first.
void ZView::growToChildren() {
    ZRect rect;
    getRect(rect);
    for (SINT32 i = 0; i < m_children.count(); ++i) {
        ZRect child;
        m_children.at(i)->getRect(child);
        if (rect.width() < child.right) {
            rect.right = rect.left + child.right;
        }
        if (rect.height() < child.bottom) {
            rect.bottom = rect.top + child.bottom;
        }
    }
    setRect(rect);
}

void ZView::drawChildIfNeeded(ZPane* child, ZCanvas& canvas, UINT32 time, const ZRect& update) {
    // Each call adds the view's position to whatever origin it finds: origin (100, 50) and a view
    // at (20, 10) give (120, 60). The shift must be gone before the next sibling is drawn, or the
    // offsets would add up; the scoped state object is there for that.
    ZCanvasStateSt state(canvas);
    ZPoint origin;
    canvas.getOrigin(origin);
    ZPoint position;
    getPosition(position);
    canvas.setOrigin(ZPoint{origin.x + position.x, origin.y + position.y});
    child->drawIfNeeded(canvas, time, update);
}

void ZView::drawChildrenIfNeeded(ZCanvas& canvas, UINT32 time, const ZRect& update) {
    for (SINT32 i = 0; i < m_children.count(); ++i) {
        drawChildIfNeeded(m_children.at(i), canvas, time, update);
    }
}

void ZView::drawChild(ZPane* child, ZCanvas& canvas, UINT32 time) {
    ZCanvasStateSt state(canvas);
    ZPoint origin;
    canvas.getOrigin(origin);
    ZPoint position;
    getPosition(position);
    canvas.setOrigin(ZPoint{origin.x + position.x, origin.y + position.y});
    child->draw(canvas, time);
}

void ZView::drawChildren(ZCanvas& canvas, UINT32 time) {
    for (SINT32 i = 0; i < m_children.count(); ++i) {
        drawChild(m_children.at(i), canvas, time);
    }
}

ZPane* ZView::childAt(SINT32 index) const {
    return m_children.atChecked(index);
}

// ---------------------------------------------------------------------------

ZOffscreenView::ZOffscreenView(ZGuiEditor* editor, const ZRect& rect) : ZView(editor, rect) {}

ZOffscreenView::~ZOffscreenView() {
    releaseLayer();
}

void ZOffscreenView::drawIfNeeded(ZCanvas& canvas, UINT32 time, const ZRect& update) {
    ZRect rect;
    getRect(rect);
    ensureLayer(canvas, rect);
    // When the target is the view's own layer, the view paints straight into it instead of copying
    // the layer onto itself.
    if (isVisible() && &canvas != m_layer.get()) {
        ZView::drawIfNeeded(*m_layer, time, update);
        // The copy is made on every visible pass, even when nothing inside the layer was
        // repainted.
        canvas.drawCanvas(*m_layer, m_layerRect, m_layerPoint);
    } else {
        ZView::drawIfNeeded(canvas, time, update);
    }
}

void ZOffscreenView::draw(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getRect(rect);
    ensureLayer(canvas, rect);
    if (isVisible() && &canvas != m_layer.get()) {
        ZView::draw(*m_layer, time);
        canvas.drawCanvas(*m_layer, m_layerRect, m_layerPoint);
    } else {
        ZView::draw(canvas, time);
    }
}

void ZOffscreenView::ensureLayer(ZCanvas& target, const ZRect& rect) {
    // Drawing into the layer itself must not replace the layer being drawn.
    if (&target == m_layer.get()) {
        return;
    }
    // Any difference counts, so a view that only moved gets a new layer too.
    if (!(m_layerRect == rect)) {
        releaseLayer();
    }
    if (m_layer != nullptr) {
        return;
    }
    m_layerRect = rect;
    m_layerPoint = rect.topLeft();
    m_layer = std::make_unique<ZOffscreenCanvas>(target, rect);
    // The new layer has no content yet. Without the flag, a partial pass could paint only the
    // children that ask for it and copy an incomplete layer.
    setDirty(true);
}

void ZOffscreenView::releaseLayer() {
    m_layer.reset();
    m_layerRect = ZRect{};
    m_layerPoint = ZPoint{};
}

ZOffscreenCanvas* ZOffscreenView::getLayer() const {
    return m_layer.get();
}

// ---------------------------------------------------------------------------

ZHoverView::ZHoverView(ZGuiEditor* editor, const ZRect& rect)
    : ZView(editor, rect), m_baseView(std::make_unique<ZView>(editor, rect)),
      m_hoverView(std::make_unique<ZView>(editor, rect)) {
    // The order matters: when the view is drawn without layers, the hover view comes second and
    // lands on top, and findPane asks it first.
    addChild(m_baseView.get());
    addChild(m_hoverView.get());
}

ZHoverView::~ZHoverView() {
    releaseLayers();
    // Both sub-views are still in the child list here, and ~ZView walks that list later, so they
    // must have left it by the time they are gone.
    m_baseView.reset();
    m_hoverView.reset();
}

void ZHoverView::drawIfNeeded(ZCanvas& canvas, UINT32 time, const ZRect& update) {
    ZRect rect;
    getRect(rect);
    ensureLayers(canvas, rect);
    if (isVisible() && !isLayer(canvas)) {
        // Layer A holds the base content only: hover content drawn into it would
        // stay behind under later hover passes.
        if (isDirty() || needsDrawing(*m_layerA, time, update)) {
            // ZPane::draw is called rather than ZView::draw, which would paint every child, the
            // hover view included, into layer A.
            ZPane::draw(*m_layerA, time);
            drawChild(m_baseView.get(), *m_layerA, time);
        } else {
            drawChildIfNeeded(m_baseView.get(), *m_layerA, time, update);
        }
        m_layerB->drawCanvas(*m_layerA, m_layerRect, m_layerPoint);
        // Hover content is drawn unconditionally because the copy of layer A has just gone over
        // layer B.
        drawChild(m_hoverView.get(), *m_layerB, time);
        canvas.drawCanvas(*m_layerB, m_layerRect, m_layerPoint);
    } else {
        ZView::drawIfNeeded(canvas, time, update);
    }
}

void ZHoverView::draw(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getRect(rect);
    ensureLayers(canvas, rect);
    if (isVisible() && !isLayer(canvas)) {
        ZPane::draw(*m_layerA, time);
        drawChild(m_baseView.get(), *m_layerA, time);
        m_layerB->drawCanvas(*m_layerA, m_layerRect, m_layerPoint);
        drawChild(m_hoverView.get(), *m_layerB, time);
        canvas.drawCanvas(*m_layerB, m_layerRect, m_layerPoint);
    } else {
        ZView::draw(canvas, time);
    }
    // ZView::draw clears the flag itself, but the layered branch bypasses it, so it is cleared
    // here for both.
    setDirty(false);
}

ZView* ZHoverView::getBaseView() const {
    return m_baseView.get();
}

ZView* ZHoverView::getHoverView() const {
    return m_hoverView.get();
}

void ZHoverView::ensureLayers(ZCanvas& target, const ZRect& rect) {
    if (isLayer(target)) {
        return;
    }
    // Both layers share one rectangle, so they are dropped together.
    if (!(m_layerRect == rect)) {
        releaseLayers();
    }
    m_layerRect = rect;
    m_layerPoint = rect.topLeft();
    if (m_layerA == nullptr) {
        m_layerA = std::make_unique<ZOffscreenCanvas>(target, rect);
        setDirty(true);
    }
    if (m_layerB == nullptr) {
        m_layerB = std::make_unique<ZOffscreenCanvas>(target, rect);
        setDirty(true);
    }
}

void ZHoverView::releaseLayers() {
    m_layerA.reset();
    m_layerB.reset();
    m_layerRect = ZRect{};
    m_layerPoint = ZPoint{};
}

ZOffscreenCanvas* ZHoverView::getLayerA() const {
    return m_layerA.get();
}

ZOffscreenCanvas* ZHoverView::getLayerB() const {
    return m_layerB.get();
}

// Layers that do not exist yet compare as null and never match, since a reference has a real
// address.
bool ZHoverView::isLayer(const ZCanvas& canvas) const {
    return &canvas == m_layerA.get() || &canvas == m_layerB.get();
}
