#pragma once
// A value field: shows the control's value as text, changes it by vertical
// dragging and, where the platform's back-end edits in place, by a
// double-click and typed text checked by a text analyser.
#include "addons/effects/toolkit/ZControl.h"
#include "addons/effects/toolkit/ZDrawMixins.h"

#include <memory>

class ZBitmap;
class ZGuiEditor;
class ZTextAnalyzer;
class ZTextEditImp;

// Edit flags.
inline constexpr SINT32 kEditInPlace = 1; // double-click edits, keys go to the editor
inline constexpr SINT32 kEditDrag = 2;    // vertical dragging changes the value

// Formats a plain value into a 256-byte text.
using ZTextCallback = void (*)(float plain, char* text);

class ZTextEdit : public ZControl {
public:
    // Asks the editor's wrapper for its in-place editor back-end.
    ZTextEdit(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);
    ~ZTextEdit() override;

    // The caller hands the new control to the panel editor, which owns it.
    static ZTextEdit* create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, SINT32 editFlags);

    void draw(ZCanvas& canvas, UINT32 time) override;
    bool isActive() const override;
    bool mouseDown(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                   UINT32 time) override;
    bool mouseMoved(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                    UINT32 time) override;
    bool mouseUp(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time) override;
    bool keyDown(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time) override;
    bool keyRepeat(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time) override;
    bool keyUp(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time) override;
    bool popupPress(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                    UINT32 time) override;
    bool popupEnd(bool accept) override;
    void idle(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time) override;

    virtual void setEditFlags(SINT32 flags);
    virtual SINT32 getEditFlags() const;
    // At most 255 characters are kept.
    virtual void setText(const char* text);
    // text holds length + 1 bytes; text[length] is the terminator.
    virtual void getText(char* text, SINT32 length) const;
    virtual void updateText();
    // Takes ownership; the previous analyser is deleted.
    virtual void setAnalyzer(ZTextAnalyzer* analyzer);
    virtual void setTextCallback(ZTextCallback callback);
    virtual void setSpeedFactor(float factor);
    virtual float fineStepScale();
    virtual float valueFromDrag(const ZPoint& point);
    // May clean the text in place.
    virtual bool isValidText(char* text);
    virtual float textToValue(const char* text);
    virtual void valueToText(float value, char* text, SINT32 length);
    virtual void plainValueToText(float plain, char* text, SINT32 length);

    ZTextEditImp* getImp() const { return m_imp.get(); }
    ZTextAnalyzer* getAnalyzer() const { return m_analyzer.get(); }
    const char* text() const { return m_text; }
    float getSpeedFactor() const { return m_speedFactor; }

protected:
    bool isEditing() const;

private:
    std::unique_ptr<ZTextEditImp> m_imp;
    std::unique_ptr<ZTextAnalyzer> m_analyzer;
    ZTextCallback m_textCallback = nullptr;
    SINT32 m_editFlags = kEditInPlace | kEditDrag;
    char m_text[256] = {};
    bool m_fineActive = false;
    float m_fineFactor = 0.25f;
    float m_startValue = 0.0f;
    ZPoint m_lastPoint;
    SINT32 m_accumulatedPixels = 0;
    float m_speedFactor = 1.0f;
    bool m_cursorShown = true;
    ZPoint m_pressPoint;
};

// Background and text drawn with the canvas font.
class ZDrawTextEdit : public ZTextEdit, public ZDrawBack, public ZDrawText {
public:
    ZDrawTextEdit(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);
    ~ZDrawTextEdit() override;

    static ZDrawTextEdit* create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, const ZColour& textColour,
                                 SINT32 alignment, SINT32 font1, SINT32 font2, SINT32 editFlags);

    void drawEnabled(ZCanvas& canvas, UINT32 time) override;
    void drawDisabled(ZCanvas& canvas, UINT32 time) override;
};

// Background and text drawn with a bitmap font.
class ZFontTextEdit : public ZTextEdit, public ZDrawBack, public ZDrawFont {
public:
    ZFontTextEdit(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);
    ~ZFontTextEdit() override;

    static ZFontTextEdit* create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, ZBitmap* font,
                                 const char* charSet, SINT32 glyphWidth, SINT32 glyphHeight, SINT32 alignment,
                                 const ZPoint& source, SINT32 editFlags);

    void drawEnabled(ZCanvas& canvas, UINT32 time) override;
    void drawDisabled(ZCanvas& canvas, UINT32 time) override;

    // Relative to the control's top-left; all zero means the drawing rectangle.
    virtual void setTextRect(const ZRect& relative);
    virtual void getTextRect(ZRect& out) const;

private:
    ZRect m_textRect;
};
