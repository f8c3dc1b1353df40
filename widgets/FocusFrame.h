#pragma once
// A frame that reports when the keyboard focus moves into it.
#include <QFrame>

#ifdef Q_MOC_RUN
class CFocusFrame : public QFrame {
#else
class CFocusFrame_tollan : public QFrame {
#endif
    Q_OBJECT

public:
    explicit CFocusFrame_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    ~CFocusFrame_tollan() override;

    QSize sizeHint() const override { return {100, 100}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

signals:
    void hadFocus(bool focus);
    void hadFocus();

public slots:
    // Emits hadFocus(true) when now is the frame or lies inside it.
    void focusChange(QWidget* old, QWidget* now);
};

using CFocusFrame = CFocusFrame_tollan;
