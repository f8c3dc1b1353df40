#pragma once
// The base of every value-carrying panel element. User input never writes the
// value: the control broadcasts the value it proposes, and the panel editor
// writes accepted values back into every control of the tag.
#include "addons/effects/toolkit/ZBroadcaster.h"
#include "addons/effects/toolkit/ZPane.h"
#include "addons/effects/toolkit/ZStepConversion.h"
#include "addons/effects/toolkit/ZValueCurve.h"

class ZParameterStorageBase;

class ZControl : public ZPane, public ZBroadcaster {
public:
    ZControl(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);
    ~ZControl() override;

    bool mouseWheel(ZEvent& event, const ZPoint& point, SINT32 delta, UINT32 time) override;
    bool keyDown(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time) override;
    bool keyRepeat(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time) override;
    bool keyUp(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time) override;

    // Not owned; a non-null storage is read at once.
    virtual void setStorage(ZParameterStorageBase* storage);
    // Takes range, step, default and value of the tag; index -1 means any.
    virtual void updateFromStorage(SINT32 index);
    // No clamping: only the user-input paths clamp.
    virtual void setValue(float value);
    virtual float getValue() const;
    virtual void setValueForTag(SINT32 tag, float value);
    virtual bool handleResetToDefault(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                                      UINT32 time);
    virtual bool resetToDefault(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                                UINT32 time);
    virtual void setPlainValue(float plain);
    virtual float getPlainValue() const;
    virtual void setBoolValue(bool on);
    virtual bool getBoolValue() const;
    virtual void setStepIndex(SINT32 step);
    virtual SINT32 getStepIndex() const;
    virtual void setDefaultValue(float value);
    virtual float getDefaultValue() const;
    virtual void setStepWidth(float width);
    // 0.01 while no width was set.
    virtual float getStepWidth() const;
    virtual void setDisplayMinimum(float minimum);
    virtual float getDisplayMinimum() const;
    virtual void setDisplayMaximum(float maximum);
    virtual float getDisplayMaximum() const;
    virtual void setConverters(const ZValueCurve& converters);
    virtual void setFormatter(ZFormatterFunc formatter);
    virtual void setToPlainConverter(ZToPlainFunc toPlain);
    virtual void setToNormalisedConverter(ZToNormalisedFunc toNormalised);
    virtual void setDoubleClickEnabled(bool enabled);
    virtual bool isDoubleClick(SINT32 buttons) const;
    virtual void setFineAdjustEnabled(bool enabled);
    virtual bool isFineAdjust(SINT32 modifiers) const;
    // text holds length + 1 bytes; text[length] is the terminator.
    virtual void formatValue(float value, char* text, SINT32 length) const;
    virtual void formatPlainValue(float plain, char* text, SINT32 length) const;
    virtual float toPlain(float normalised) const;
    virtual float toNormalised(float plain) const;
    virtual float stepValue(float value, SINT32 steps) const;

    ZParameterStorageBase* getStorage() const;

    // A dirty control makes its legend dirty too: the legend is drawn after it
    // and may lie where the control draws beyond its rectangle.
    void setDirty(bool dirty) override;
    // Shown or hidden, the control has its legend drawn again (blank while hidden).
    void show() override;
    void hide() override;
    // Links the control and the pane that shows its name; either may go first.
    void setLegend(ZControl* legend);
    ZControl* getLegend() const { return m_legend; }
    // The control a legend names; null for every other control.
    ZControl* getLabelledControl() const { return m_labelled; }

protected:
    // Drags with the pointer hidden hold it at the press point, so it never reaches
    // the screen's edge; the last point is then where the pointer was put back.
    static void followDrag(ZEvent& event, bool cursorShown, const ZPoint& pressPoint, const ZPoint& point,
                           ZPoint& lastPoint);
    // At the release: a hidden pointer comes back where the drag began.
    static void endDrag(ZEvent& event, bool& cursorShown, const ZPoint& pressPoint);
    // A valid parameter index of the storage; false without a storage.
    bool hasValidTag() const;
    // Broadcasts the value a step of the wheel or the keys would give, clamped
    // to 0..1; false when it would not move.
    bool stepAndNotify(SINT32 steps);

private:
    ZParameterStorageBase* m_storage = nullptr;
    float m_value = 0.0f;
    float m_defaultValue = 0.0f;
    float m_stepWidth = 0.0f;
    float m_displayMinimum = 0.0f;
    float m_displayMaximum = 1.0f;
    ZFormatterFunc m_formatter = nullptr;
    ZToPlainFunc m_toPlain = nullptr;
    ZToNormalisedFunc m_toNormalised = nullptr;
    bool m_doubleClickEnabled = true;
    bool m_fineAdjustEnabled = true;
    ZControl* m_legend = nullptr;
    ZControl* m_labelled = nullptr;
};
