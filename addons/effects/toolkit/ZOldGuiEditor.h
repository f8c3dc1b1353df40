#pragma once
// Panel editors with a ready-made background: a view of the background image's
// size whose first child is a picture of the image, placed on the main view,
// and an alternate background built the same way that can be swapped in. The
// hover variant builds both on hover views, whose hover layer carries overlays.
#include "addons/effects/toolkit/ZGuiEditor.h"

class ZBitmap;
class ZBitmapPicture;
class ZControl;
class ZEditorWrapper;
class ZPane;
class ZView;

class ZOldGuiEditor : public ZGuiEditor {
public:
    explicit ZOldGuiEditor(ZEditorWrapper* wrapper);
    ~ZOldGuiEditor() override;

    void setSize(SINT32 width, SINT32 height) override;
    void close() override;
    // Notifications the base leaves unhandled go to notifyCustom (code - 10000).
    bool notify(SINT32 code, void* argument) override;

    virtual void createBackground(SINT32 bitmapId);
    virtual void createAlternate(SINT32 bitmapId);
    virtual void setBackgroundBitmap(SINT32 bitmapId);
    virtual void setBackgroundDisabledBitmap(SINT32 bitmapId);
    virtual void setAlternateBitmap(SINT32 bitmapId);
    virtual void setAlternateDisabledBitmap(SINT32 bitmapId);
    virtual void showBackground();
    virtual void showAlternate();
    // The six adders need the background (or alternate) to exist.
    virtual ZControl* addParameterControlToBackground(ZControl* control);
    virtual ZPane* addPaneToBackground(ZPane* pane);
    virtual ZControl* addDisplayControlToBackground(ZControl* control, SINT32 tag);
    virtual ZControl* addParameterControlToAlternate(ZControl* control);
    virtual ZPane* addPaneToAlternate(ZPane* pane);
    virtual ZControl* addDisplayControlToAlternate(ZControl* control, SINT32 tag);
    virtual void notifyCustom(SINT32 code, void* argument);

    ZView* getBackgroundView() const { return m_backgroundView; }
    ZBitmapPicture* getBackgroundPicture() const { return m_backgroundPicture; }
    ZView* getAlternateView() const { return m_alternateView; }
    ZBitmapPicture* getAlternatePicture() const { return m_alternatePicture; }

protected:
    // Places a new view on the main view with a picture of the image as its
    // first child, and makes the pair the background (or the alternate).
    void installBackground(ZView* view, ZBitmap* bitmap, const ZRect& rect, bool alternate);
    // (0, 0, width, height) of the image.
    static ZRect backgroundRect(ZBitmap* bitmap);

private:
    // Repoints the picture of an existing pair at the image; false without a pair.
    bool setPairBitmap(ZView* view, ZBitmapPicture* picture, SINT32 bitmapId, bool disabled);

    ZView* m_backgroundView = nullptr;
    ZBitmapPicture* m_backgroundPicture = nullptr;
    ZView* m_alternateView = nullptr;
    ZBitmapPicture* m_alternatePicture = nullptr;
};

class ZOldHoverGuiEditor : public ZOldGuiEditor {
public:
    explicit ZOldHoverGuiEditor(ZEditorWrapper* wrapper);
    ~ZOldHoverGuiEditor() override;

    void createBackground(SINT32 bitmapId) override;
    void createAlternate(SINT32 bitmapId) override;
    ZControl* addParameterControlToBackground(ZControl* control) override;
    ZPane* addPaneToBackground(ZPane* pane) override;
    ZControl* addDisplayControlToBackground(ZControl* control, SINT32 tag) override;
    ZControl* addParameterControlToAlternate(ZControl* control) override;
    ZPane* addPaneToAlternate(ZPane* pane) override;
    ZControl* addDisplayControlToAlternate(ZControl* control, SINT32 tag) override;

    virtual ZControl* addParameterControlToBackgroundHover(ZControl* control);
    virtual ZPane* addPaneToBackgroundHover(ZPane* pane);
    virtual ZControl* addParameterControlToAlternateHover(ZControl* control);
    virtual ZPane* addPaneToAlternateHover(ZPane* pane);
};
