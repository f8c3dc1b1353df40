#pragma once
// A test memory for the knobs: the editor's knob and guide modes are
// answers the test chooses, values have a display text ("<value> dB"), and a
// write can be clipped the way the model clips values outside its range.
#include "framework/memapi/tests/ValueMemAPI.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace tollan_test {

class KnobMemAPI : public ValueMemAPI {
public:
    int knob = 0;
    int guide = 1;
    // Writes above this are stored as this.
    int clipAbove = std::numeric_limits<int>::max();
    // The last display-text query: part, table, block, parameter.
    mutable int textPart = -1;
    mutable int textTable = -1;
    mutable int textBlock = -1;
    mutable int textParameter = -1;

    int MAPI_knobMode() const override { return knob; }
    int MAPI_guideMode() const override { return guide; }
    HRESULT MAPI_setIndParam(short block, short parameter, short channel, int value, unsigned int flags,
                             IMemAPI::EPostAction action) override {
        const HRESULT result = ValueMemAPI::MAPI_setIndParam(block, parameter, channel, value, flags, action);
        setStored(block, parameter, channel, std::min(value, clipAbove));
        return result;
    }
    HRESULT MAPI_getDisplayStringForValue(short part, int table, QString* text, QPixmap*, int value, int,
                                          short block, short parameter) const override {
        textPart = part;
        textTable = table;
        textBlock = block;
        textParameter = parameter;
        if (!text)
            return E_FAIL;
        *text = QStringLiteral("%1 dB").arg(value);
        return S_OK;
    }
};

// Sends a synthesised mouse event at a point of the widget.
inline void sendMouse(QWidget& widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
                      Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button, held, modifiers);
    QCoreApplication::sendEvent(&widget, &event);
}

inline void press(QWidget& widget, const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    sendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
}

inline void drag(QWidget& widget, const QPoint& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    sendMouse(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
}

inline void release(QWidget& widget, const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    sendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
}

} // namespace tollan_test
