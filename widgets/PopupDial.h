#pragma once
// A dial that opens an enlarged copy of itself when pressed: the copy is
// placed centred over it in the nearest window, grows out of it, shows the
// value's text, and takes over the parameter while it is open. It shrinks
// away when the drag on the dial ends, when the pointer leaves it, it loses
// the focus, on Escape, Return or Enter; while it shrinks, clicks reach the
// controls under it.
#include "framework/utilities/LazyPicture.h"
#include "widgets/Dial.h"
#include "widgets/ErasePixmap.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class CPopupDial_tollan;
// The spelling of the dial in signal signatures.
using CPopupDial = CPopupDial_tollan;

// The enlarged dial. It reports the dial's meta-object.
class CPopupDialChildPopup : public CDial_tollan {
    friend class NS_Widgets_tollan::TErasePicture;
public:
    CPopupDialChildPopup(QWidget* host, CPopupDial_tollan* owner);
    ~CPopupDialChildPopup() override;

    void polish() override {}
    QPixmap erasePixmap() const override { return m_erasePixmap; }
    bool erasePixmapDirty() const override { return m_erasePixmapDirty; }
    void setErasePixmapDirty(bool dirty) override { m_erasePixmapDirty = dirty; }
    void repaintScreenPrimitive(QPainter& painter) override;

    void setLabelText(const QString& text);
    const QString& labelText() const { return m_labelText; }
    // 0: nothing drawn; 1: full size; in between: shrunk towards the owner.
    double scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(double factor) { m_scaleFactor = factor; }
    CPopupDial_tollan* owner() const;
    // Whether a point (child coordinates) lies in the child's hit area.
    bool hitTest(const QPoint& point) const;
    // Binds to the owner's parameter: same memory, address and address list.
    void bindTo(CPopupDial_tollan& owner);
    void flushErasePixmap(bool force);

protected:
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void closeOwner();
    // The value arc on the picture's ring, from where the owner says to the
    // frame shown.
    void drawValueArc(QPainter& painter) const;

    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    QPointer<CPopupDial_tollan> m_owner;
    QString m_labelText;
    double m_scaleFactor = 0.0;
};

#ifdef Q_MOC_RUN
class CPopupDial : public CDial {
#else
class CPopupDial_tollan : public CDial_tollan {
#endif
    Q_OBJECT
    Q_PROPERTY(bool popup MEMBER m_popup)
    Q_PROPERTY(bool circlePopup MEMBER m_circlePopup)
    Q_PROPERTY(QPixmap popupImage READ popupImage WRITE setPopupImage)
    Q_PROPERTY(QRect popupLabelRect MEMBER m_popupLabelRect)
    Q_PROPERTY(QColor popupLabelColor MEMBER m_popupLabelColor)
    // Where the enlarged knob's value arc starts, as the knob's own strip
    // draws it: "start", "centre" (a bipolar knob) or "none".
    Q_PROPERTY(QString popupArc MEMBER m_popupArc)
    Q_PROPERTY(QString trimLabel MEMBER m_trimLabel)
    Q_PROPERTY(QString replaceBefore MEMBER m_replaceBefore)
    Q_PROPERTY(QString replaceAfter MEMBER m_replaceAfter)

    friend class CPopupDialChildPopup;

public:
    // Length of the opening and closing animation and its tick.
    static constexpr int kAnimationMs = 200;
    static constexpr int kAnimationTickMs = 30;

    explicit CPopupDial_tollan(QWidget* parent = nullptr);
    // Stops the animation and deletes the enlarged dial.
    ~CPopupDial_tollan() override;

    void connectMemAPI() override;
    // Opens (true) or closes the enlarged dial.
    void popupAction(bool open);

    bool popup() const { return m_popup; }
    bool circlePopup() const { return m_circlePopup; }
    // The enlarged dial's picture. Given as a path it is decoded when first
    // asked for: most dials are never opened, and the sheet is megabytes.
    const QPixmap& popupImage() const;
    void setPopupImage(const QPixmap& image);
    void setPopupImage(const QString& path);
    QRect popupLabelRect() const { return m_popupLabelRect; }
    QColor popupLabelColor() const { return m_popupLabelColor; }
    const QString& popupArc() const { return m_popupArc; }
    // The label as the enlarged dial shows it, trimmed to its place when
    // first asked for after a change: most dials are never opened.
    const QString& labelText() const;
    bool isOpen() const { return m_open; }
    bool isSynced() const { return m_synced; }
    bool pressPending() const { return m_pressPending; }
    CPopupDialChildPopup* child() const { return m_child.data(); }
    // Id of the running animation timer; 0 when none runs.
    int animationTimerId() const { return m_animationTimer; }
    // Milliseconds from a clock of the caller's instead of the steady clock.
    void setAnimationClock(std::function<qint64()> clock);
    // The widget the enlarged dial is placed in.
    QWidget* popupHost();

signals:
    void popupOpened(CPopupDial* dial);
    void popupClosed(CPopupDial* dial);

public slots:
    void setPopupLabelText(const QString& text);
    void updateDial() override;

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qint64 now() const;
    void bindChild();
    void setSynced(bool synced);
    bool linearKnob() const;

    QPointer<CPopupDialChildPopup> m_child;
    NS_Utilities_tollan::LazyPicture m_popupImage;
    QRect m_popupLabelRect;
    QColor m_popupLabelColor;
    QString m_popupArc = QStringLiteral("start");
    mutable QString m_labelText;
    // The text last handed to the label, waiting to be trimmed.
    QString m_labelSource;
    mutable bool m_labelWaiting = false;
    QString m_trimLabel = QStringLiteral("...");
    QString m_replaceBefore;
    QString m_replaceAfter;
    // The label's last trim and everything it depended on: every model notice
    // hands the text again, mostly unchanged, and measuring it is the costly part.
    struct TrimmedLabel {
        bool valid = false;
        QString text;
        QString trimLabel;
        QFont font;
        int width = 0;
        int dpi = 0;
        QString result;
    };
    mutable TrimmedLabel m_trimmed;
    int m_animationTimer = 0;
    QElapsedTimer m_steadyClock;
    std::function<qint64()> m_clock;
    qint64 m_animationStart = 0;
    bool m_popup = true;
    bool m_circlePopup = true;
    bool m_open = false;
    bool m_synced = false;
    bool m_pressPending = false;
    QPoint m_pressPoint;
};
