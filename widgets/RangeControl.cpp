/*
 * Holds an integer between two limits and converts it to and from pixel positions. Setters first
 * bring their input into order, return early when nothing would change, and call the matching
 * virtual hook after storing; directSetValue is the silent exception. All moves by steps end in
 * setValue, so they share its clamping and notice.
 */
#include "widgets/RangeControl.h"

#include <algorithm>

CRangeControl_tollan::CRangeControl_tollan() = default;

CRangeControl_tollan::CRangeControl_tollan(int minValue, int maxValue, int lineStep, int pageStep, int value)
    : m_minValue(minValue), m_maxValue(std::max(minValue, maxValue)), m_lineStep(std::max(0, lineStep)),
      m_pageStep(std::max(0, pageStep)) {
    // Set in the body because bound() reads both limits, which must be in place first.
    m_value = bound(value);
    m_prevValue = m_value;
}

int CRangeControl_tollan::bound(int value) const {
    // std::clamp requires minimum <= maximum; the constructor and setRange keep that true.
    return std::clamp(value, m_minValue, m_maxValue);
}

void CRangeControl_tollan::directSetValue(int value) {
    // Runs even for an unchanged value, after which prevValue() equals value().
    m_prevValue = m_value;
    m_value = bound(value);
}

void CRangeControl_tollan::setValue(int value) {
    const int next = bound(value);
    if (next == m_value)
        return;
    directSetValue(next);
    valueChange();
}

void CRangeControl_tollan::setRange(int minValue, int maxValue) {
    maxValue = std::max(minValue, maxValue);
    if (minValue == m_minValue && maxValue == m_maxValue)
        return;
    m_minValue = minValue;
    m_maxValue = maxValue;
    const int next = bound(m_value);
    // The value is not yet clamped here: going from 0..99 to 0..50 with value 80, rangeChange()
    // still sees 80, then valueChange() sees 50 with 80 as the previous value.
    rangeChange();
    if (next != m_value) {
        m_prevValue = m_value;
        m_value = next;
        valueChange();
    }
}

void CRangeControl_tollan::setMinValue(int minValue) {
    setRange(minValue, std::max(minValue, m_maxValue));
}

void CRangeControl_tollan::setMaxValue(int maxValue) {
    // Pulls the minimum down instead of raising the maximum: on 0..99, a maximum of -5 gives
    // -5..-5.
    setRange(std::min(m_minValue, maxValue), maxValue);
}

void CRangeControl_tollan::setSteps(int lineStep, int pageStep) {
    lineStep = std::max(0, lineStep);
    pageStep = std::max(0, pageStep);
    if (lineStep == m_lineStep && pageStep == m_pageStep)
        return;
    m_lineStep = lineStep;
    m_pageStep = pageStep;
    stepChange();
}

void CRangeControl_tollan::stepBy(qint64 amount) {
    // Added and clamped in 64 bits, so a step near the int limits can't wrap before the narrowing.
    setValue(static_cast<int>(std::clamp<qint64>(static_cast<qint64>(m_value) + amount, m_minValue, m_maxValue)));
}

void CRangeControl_tollan::addLine() {
    stepBy(m_lineStep);
}

void CRangeControl_tollan::subtractLine() {
    stepBy(-static_cast<qint64>(m_lineStep));
}

void CRangeControl_tollan::addPage() {
    stepBy(m_pageStep);
}

void CRangeControl_tollan::subtractPage() {
    stepBy(-static_cast<qint64>(m_pageStep));
}

int CRangeControl_tollan::positionFromValue(int value, int space) const {
    if (space <= 0 || value <= m_minValue || m_maxValue <= m_minValue)
        return 0;
    if (value >= m_maxValue)
        return space;
    const qint64 range = static_cast<qint64>(m_maxValue) - m_minValue;
    const qint64 offset = static_cast<qint64>(value) - m_minValue;
    // Adding half the divisor rounds halves up: value 1 of 0..4 over 10 pixels is 2.5, computed as
    // (20 + 4) / 8 = 3. The returns above keep the divisor above zero.
    return static_cast<int>((2 * offset * space + range) / (2 * range));
}

int CRangeControl_tollan::valueFromPosition(int position, int space) const {
    if (space <= 0 || position <= 0)
        return m_minValue;
    if (position >= space)
        return m_maxValue;
    const qint64 range = static_cast<qint64>(m_maxValue) - m_minValue;
    // The minimum is added after rounding, so a negative one doesn't alter the rounding. Pixel 5
    // of 10 on 0..99 is 49.5, computed as 1000 / 20 = 50.
    return static_cast<int>(m_minValue + (2 * static_cast<qint64>(position) * range + space) / (2 * space));
}
