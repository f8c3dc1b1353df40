#pragma once
// A range model for sliders: a value kept inside a minimum and a maximum,
// line and page steps, and the mapping between values and pixel positions.
// Subclasses hear of changes through valueChange() and rangeChange().
#include <QtGlobal>

class CRangeControl_tollan {
public:
    // Range 0..99, line step 1, page step 10, value 0.
    CRangeControl_tollan();
    // A maximum below the minimum is raised to it; the value is clamped.
    CRangeControl_tollan(int minValue, int maxValue, int lineStep, int pageStep, int value);
    virtual ~CRangeControl_tollan() = default;

    CRangeControl_tollan(const CRangeControl_tollan&) = delete;
    CRangeControl_tollan& operator=(const CRangeControl_tollan&) = delete;

    int value() const { return m_value; }
    // The value before the last change.
    int prevValue() const { return m_prevValue; }
    int minValue() const { return m_minValue; }
    int maxValue() const { return m_maxValue; }
    int lineStep() const { return m_lineStep; }
    int pageStep() const { return m_pageStep; }

    // Clamps the value into the range; valueChange() when it changed.
    void setValue(int value);
    // The same without valueChange().
    void directSetValue(int value);
    // A maximum below the minimum is raised to it. rangeChange() when the
    // range changed, then valueChange() when the value had to follow.
    void setRange(int minValue, int maxValue);
    void setMinValue(int minValue);
    void setMaxValue(int maxValue);
    // Negative steps count as 0.
    void setSteps(int lineStep, int pageStep);

    // Moves by one step, kept inside the range (no overflow at the ends).
    void addLine();
    void subtractLine();
    void addPage();
    void subtractPage();

    // value inside the range.
    int bound(int value) const;

    // The pixel (0..space) of a value, rounding halves up; 0 for an empty
    // range or no space, 0 below the minimum and space above the maximum.
    int positionFromValue(int value, int space) const;
    // The value of a pixel (clamped into 0..space), rounding halves up; the
    // minimum for no space.
    int valueFromPosition(int position, int space) const;

protected:
    virtual void valueChange() {}
    virtual void rangeChange() {}
    virtual void stepChange() {}

private:
    // Moves by amount, kept inside the range.
    void stepBy(qint64 amount);

    int m_minValue = 0;
    int m_maxValue = 99;
    int m_lineStep = 1;
    int m_pageStep = 10;
    int m_value = 0;
    int m_prevValue = 0;
};
