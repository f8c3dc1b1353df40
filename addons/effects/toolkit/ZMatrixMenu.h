#pragma once
// Choice controls: show the current choice of a parameter out of a list of
// named values and let a platform back-end pop the list up for a new choice.
// The back-end keeps the items, their marks and the selection; only the
// pop-up itself belongs to the platform.
#include "addons/effects/toolkit/ZControl.h"
#include "addons/effects/toolkit/ZDrawMixins.h"
#include "addons/effects/toolkit/ZGeometry.h"
#include "include/tollan_types.h"

#include <array>
#include <memory>
#include <vector>

class ZEvent;
class ZGuiEditor;
class ZMatrixMenu;

// Where a pop-up opens relative to the control's active rectangle; any other
// value anchors it at the point given to getPopupPosition.
enum ZPopupAlignment : SINT32 {
    kPopupAtPoint = 0,
    kPopupTopLeft = 1,
    kPopupBottomLeft = 2,
    kPopupTopRight = 3,
    kPopupBottomRight = 4,
    kPopupTopCentre = 5,
    kPopupBottomCentre = 6,
};

class ZMatrixMenuImp {
public:
    struct Item {
        std::array<char, 256> text{}; // at most 255 characters, always terminated
        bool checked = false;
        bool enabled = true;
    };

    ZMatrixMenuImp() = default;
    virtual ~ZMatrixMenuImp();

    ZMatrixMenuImp(const ZMatrixMenuImp&) = delete;
    ZMatrixMenuImp& operator=(const ZMatrixMenuImp&) = delete;

    virtual void attach(ZMatrixMenu* control);
    virtual bool addItem(const char* text);
    // Inserts before index when it names an item, otherwise appends.
    virtual bool insertItem(SINT32 index, const char* text);
    virtual bool removeItem(SINT32 index);
    virtual bool removeAllItems();
    virtual void reserveItems(SINT32 count);
    virtual SINT32 getItemCount();
    // A bad index selects nothing (-1).
    virtual void setSelectedIndex(SINT32 index);
    virtual SINT32 getSelectedIndex();
    virtual void setLayoutHint(SINT32 hint);
    virtual SINT32 getLayoutHint();
    virtual void setPopupAlignment(SINT32 alignment);
    virtual SINT32 getPopupAlignment();
    virtual bool setSelectedItemText(const char* text);
    virtual bool getSelectedItemText(char* text, SINT32 length);
    virtual bool setItemText(SINT32 index, const char* text);
    // Copies at most length characters and writes a zero at text[length].
    virtual bool getItemText(SINT32 index, char* text, SINT32 length);
    virtual void setItemChecked(SINT32 index, bool checked);
    virtual void setAllItemsChecked(bool checked);
    virtual void checkOnlyItem(SINT32 index);
    virtual bool isItemChecked(SINT32 index);
    virtual void setItemEnabled(SINT32 index, bool enabled);
    virtual void setAllItemsEnabled(bool enabled);
    virtual bool isItemEnabled(SINT32 index);
    virtual bool popup(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time) = 0;
    // Closes the list; the selection then holds the choice.
    virtual bool endPopup(bool accept) = 0;
    // The pop-up's anchor in panel coordinates.
    virtual void getPopupPosition(const ZPoint& point, ZPoint& out);

    ZMatrixMenu* getControl() const { return m_control; }

protected:
    bool validIndex(SINT32 index) const;

private:
    ZMatrixMenu* m_control = nullptr;
    SINT32 m_selectedIndex = -1;
    SINT32 m_layoutHint = 0;
    SINT32 m_popupAlignment = kPopupBottomRight;
    std::vector<Item> m_items;
};

class ZMatrixMenu : public ZControl {
public:
    // Takes its back-end from the editor's host wrapper; without one the list
    // operations answer as for an empty list.
    ZMatrixMenu(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);
    ~ZMatrixMenu() override;

    static ZMatrixMenu* create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, SINT32 layoutHint,
                               SINT32 popupAlignment);

    void updateFromStorage(SINT32 index) override;
    void setValue(float value) override;
    bool popupPress(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                    UINT32 time) override;
    bool popupEnd(bool accept) override;

    virtual bool addItem(const char* text);
    virtual bool insertItem(SINT32 index, const char* text);
    virtual bool removeItem(SINT32 index);
    virtual bool removeAllItems();
    virtual SINT32 getItemCount();
    virtual void setSelectedIndex(SINT32 index);
    virtual SINT32 getSelectedIndex();
    virtual void setLayoutHint(SINT32 hint);
    virtual SINT32 getLayoutHint();
    virtual void setPopupAlignment(SINT32 alignment);
    virtual SINT32 getPopupAlignment();
    virtual bool setSelectedItemText(const char* text);
    virtual bool getSelectedItemText(char* text, SINT32 length);
    virtual bool setItemText(SINT32 index, const char* text);
    virtual bool getItemText(SINT32 index, char* text, SINT32 length);
    virtual void setItemChecked(SINT32 index, bool checked);
    virtual void setAllItemsChecked(bool checked);
    virtual void checkOnlyItem(SINT32 index);
    virtual bool isItemChecked(SINT32 index);
    virtual void setItemEnabled(SINT32 index, bool enabled);
    virtual void setAllItemsEnabled(bool enabled);
    virtual bool isItemEnabled(SINT32 index);

    ZMatrixMenuImp* getImp() const { return m_imp.get(); }

private:
    std::unique_ptr<ZMatrixMenuImp> m_imp;
};

class ZDrawMatrixMenu : public ZMatrixMenu, public ZDrawBack, public ZDrawText {
public:
    ZDrawMatrixMenu(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);

    static ZDrawMatrixMenu* create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag,
                                   const ZColour& textColour, const ZColour& backColour, SINT32 alignment,
                                   SINT32 font1, SINT32 font2, SINT32 layoutHint, SINT32 popupAlignment);

    // The value's text for a parameter tag, otherwise the selected item's text;
    // text must hold length + 1 bytes.
    virtual void displayText(char* text, SINT32 length);

    void drawEnabled(ZCanvas& canvas, UINT32 time) override;
    void drawDisabled(ZCanvas& canvas, UINT32 time) override;
};

class ZAnimMatrixMenu : public ZMatrixMenu, public ZDrawBack, public ZDrawAnim {
public:
    ZAnimMatrixMenu(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);

    static ZAnimMatrixMenu* create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, ZBitmap* strip,
                                   SINT32 frameCount, SINT32 frameHeight, const ZPoint& source,
                                   SINT32 layoutHint, SINT32 popupAlignment);

    void drawEnabled(ZCanvas& canvas, UINT32 time) override;
    void drawDisabled(ZCanvas& canvas, UINT32 time) override;
};
