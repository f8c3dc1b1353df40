#pragma once
// What a compare shows a user: the stored values at full contrast, and a mark
// round every control whose stored value differs from the edit. The values
// every bound control of the window shows are read before the core swaps the
// edit for the stored data; after the swap the controls whose values changed
// are the ones that differ. An overlay over the window draws a frame in the
// compare's colour round its edge and round each of them; it takes no input.
// User-interface thread only.
#include "widgets/MarkFrame.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class IMemAPI;
class QPaintEvent;

namespace NS_MainEditor_tollan {

// The parameter values the bound controls under a widget show, by address.
class CompareSnapshot {
public:
    void take(const QWidget& root, IMemAPI& memory);
    // The controls under root showing a value that differs from the one taken.
    QList<QWidget*> differing(const QWidget& root, IMemAPI& memory) const;
    bool isEmpty() const { return m_values.isEmpty(); }
    void clear() { m_values.clear(); }

private:
    QHash<quint64, int> m_values;
};

class CompareOverlay : public QWidget {
public:
    // Over the whole of parent, and raised whenever it is shown.
    explicit CompareOverlay(QWidget* parent);

    // The frame's band and its dark edge (see drawMarkFrame).
    static constexpr int kFrameWidth = NS_Widgets_tollan::kMarkFrameWidth;
    static constexpr QColor kOutline = NS_Widgets_tollan::kMarkFrameOutline;

    void showMarks(const QColor& colour, const QList<QWidget*>& marked);
    void clearMarks();
    const QList<QPointer<QWidget>>& marked() const { return m_marked; }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    QList<QPointer<QWidget>> m_marked;
};

} // namespace NS_MainEditor_tollan
