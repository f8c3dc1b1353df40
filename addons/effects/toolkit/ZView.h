#pragma once
// Panes that contain panes. Children are placed relative to the view's top-left,
// drawn in list order (later ones on top) and hit-tested from the last to the
// first. A view never destroys its children: the panel editor owns them.
#include "addons/effects/toolkit/ZPane.h"
#include "addons/effects/toolkit/ZTemplateObjectCollection.h"

#include <memory>

class ZOffscreenCanvas;

class ZView : public ZPane {
public:
    ZView(ZGuiEditor* editor, const ZRect& rect);
    ~ZView() override;

    void drawIfNeeded(ZCanvas& canvas, UINT32 time, const ZRect& update) override;
    void draw(ZCanvas& canvas, UINT32 time) override;
    // The topmost hit child; never the view itself.
    ZPane* findPane(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                    UINT32 time) override;

    virtual bool addChild(ZPane* pane);
    // Detaches without destroying.
    virtual bool removeChild(ZPane* pane);
    virtual void removeAllChildren();
    virtual bool hasChild(ZPane* pane) const;
    virtual SINT32 getChildCount() const;
    virtual void getContentOrigin(ZPoint& out) const;
    // Enlarges the view to hold every child; never shrinks.
    virtual void growToChildren();
    virtual void drawChildIfNeeded(ZPane* child, ZCanvas& canvas, UINT32 time, const ZRect& update);
    virtual void drawChildrenIfNeeded(ZCanvas& canvas, UINT32 time, const ZRect& update);
    virtual void drawChild(ZPane* child, ZCanvas& canvas, UINT32 time);
    virtual void drawChildren(ZCanvas& canvas, UINT32 time);

    // Child at an index below getChildCount().
    ZPane* childAt(SINT32 index) const;

private:
    ZTemplatePaneCollection<ZPane> m_children;
};

// A view composed in an off-screen layer and copied onto the canvas it is drawn into.
class ZOffscreenView : public ZView {
public:
    ZOffscreenView(ZGuiEditor* editor, const ZRect& rect);
    ~ZOffscreenView() override;

    void drawIfNeeded(ZCanvas& canvas, UINT32 time, const ZRect& update) override;
    void draw(ZCanvas& canvas, UINT32 time) override;

    virtual void ensureLayer(ZCanvas& target, const ZRect& rect);
    virtual void releaseLayer();

    ZOffscreenCanvas* getLayer() const;

private:
    std::unique_ptr<ZOffscreenCanvas> m_layer;
    ZRect m_layerRect;
    ZPoint m_layerPoint;
};

// A view with a base sub-view and a hover sub-view: layer A holds the base
// content, layer B base plus hover content.
class ZHoverView : public ZView {
public:
    ZHoverView(ZGuiEditor* editor, const ZRect& rect);
    ~ZHoverView() override;

    void drawIfNeeded(ZCanvas& canvas, UINT32 time, const ZRect& update) override;
    void draw(ZCanvas& canvas, UINT32 time) override;

    virtual ZView* getBaseView() const;
    virtual ZView* getHoverView() const;
    virtual void ensureLayers(ZCanvas& target, const ZRect& rect);
    virtual void releaseLayers();

    ZOffscreenCanvas* getLayerA() const;
    ZOffscreenCanvas* getLayerB() const;

private:
    bool isLayer(const ZCanvas& canvas) const;

    std::unique_ptr<ZView> m_baseView;
    std::unique_ptr<ZView> m_hoverView;
    std::unique_ptr<ZOffscreenCanvas> m_layerA;
    std::unique_ptr<ZOffscreenCanvas> m_layerB;
    ZRect m_layerRect;
    ZPoint m_layerPoint;
};
