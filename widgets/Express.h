#pragma once
// A light-weight text element: a rectangle inside a parent widget that draws
// a text over an optional background colour and pixmap into the parent's
// painting, without a native widget of its own. Each element keeps its
// picture in a buffer that is rebuilt only when a property or the parent's
// font changes (while the parent is not shown, a plain element's buffer is
// rebuilt when it is next painted or read).
#include "framework/utilities/LazyPicture.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;
class QWidget;

class CExpress : public QObject {
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QColor foregroundColor READ foregroundColor WRITE setForegroundColor)
    Q_PROPERTY(QPixmap backgroundPixmap READ backgroundPixmap WRITE setBackgroundPixmap)
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(bool trim READ trim WRITE setTrim)
    Q_PROPERTY(QString trimLabel READ trimLabel WRITE setTrimLabel)

public:
    explicit CExpress(QWidget* parent = nullptr);
    ~CExpress() override;

    virtual QSize sizeHint() const { return {200, 50}; }
    virtual QSize minimumSizeHint() const { return {0, 0}; }
    virtual void setVisible(bool visible);
    // Paints the element in its own coordinates (0, 0, width, height).
    virtual void draw(QPainter* painter);

    bool eventFilter(QObject* watched, QEvent* event) override;

    const QColor& backgroundColor() const { return m_backgroundColor; }
    const QColor& foregroundColor() const { return m_foregroundColor; }
    // The background picture, decoded first when it was set as a path.
    const QPixmap& backgroundPixmap() const;
    const QString& text() const { return m_text; }
    Qt::Alignment alignment() const { return m_alignment; }
    bool trim() const { return m_trim; }
    const QString& trimLabel() const { return m_trimLabel; }
    const QRect& geometry() const { return m_geometry; }
    QWidget* parentWidget() const { return m_parent.data(); }

    void setText(const QString& text);
    void setTrimLabel(const QString& label);
    void setTrim(bool trim);
    void setAlignment(Qt::Alignment alignment);
    void setBackgroundPixmap(const QPixmap& pixmap);
    // The background as a resource picture's path, decoded (shared) only when
    // the element is first drawn or its background read: a picture of a view
    // not shown yet costs nothing until it is.
    void setBackgroundPicture(const QString& path);
    void setForegroundColor(const QColor& color);
    void setBackgroundColor(const QColor& color);
    void setGeometry(const QRect& rect);
    void setGeometry(int left, int top, int width, int height);
    // Sets the element's own font, kept whatever the parent's font.
    void setFont(const QFont& font);
    QFont font() const;
    // Moves the element to another parent widget (and its paint pass).
    void setParent(QWidget* parent);

    bool isHidden() const { return !m_visible; }
    bool isVisible() const;

    // The text as it is drawn: the text, or its shortened form when trimmed.
    QString displayText() const;
    // Rebuilds the buffer (left marked while hidden or without parent).
    void updateDoubleBuffer();
    // The buffer, rebuilt first when it is marked and can be built.
    const QPixmap& doubleBuffer() const;
    bool bufferDirty() const { return m_bufferDirty; }

public slots:
    void update();
    void repaint();
    void show();
    void hide();
    void raise();
    void lower();

private:
    // Detaches every element of the parent and attaches them again with
    // this one first (lower) or last (raise).
    void reorder(bool last);
    void propertyChanged();
    // True when the rendered picture would be the background picture itself.
    bool pictureIsBackgroundAlone() const;

    QPointer<QWidget> m_parent;
    bool m_inPaintPass = false;
    bool m_bufferDirty = true;
    bool m_visible = true;
    QRect m_geometry{0, 0, 0, 0};
    QFont m_font;
    bool m_ownFont = false;
    QPixmap m_doubleBuffer;
    QColor m_backgroundColor;
    QColor m_foregroundColor;
    // Given as a pixmap, or as a path read when the element is first drawn.
    NS_Utilities_tollan::LazyPicture m_background;
    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    bool m_trim = false;
    QString m_trimLabel;
};
