#pragma once
// In-place entry of a number or a text over a custom control, the line edit
// that carries it, and a helper that lays out a numbered set of generated
// widgets in rows or columns.
#include <QColor>
#include <QLineEdit>
#include <QObject>
#include <QPoint>
#include <QRegularExpression>
#include <QString>

#include <memory>

class CMenuStyle;
class QContextMenuEvent;
class QFocusEvent;
class QFrame;
class QKeyEvent;
class QMenu;
class QWidget;

// The meta-objects of these classes carry the namespace name "NS_Utilities",
// which other code connects and looks up by; moc is shown that name and the
// alias below maps it to ours.
#ifdef Q_MOC_RUN
namespace NS_Utilities {
#else
namespace NS_Utilities_tollan {
#endif

// Object name of the edit box shared by every edit object of one widget.
inline constexpr char kDynamicEditControlName[] = "private.velkor/fw/dynamic_edit_control";

// A line edit that restores its text on Escape and shows its own edit menu in
// the program's menu style.
class CCustomLineEdit : public QLineEdit {
    Q_OBJECT
public:
    CCustomLineEdit(QWidget* parent, const char* name);
    ~CCustomLineEdit() override;

    // Adds Undo, Redo, Cut, Copy and Paste, each enabled as it applies now.
    void createMenu(QMenu* menu);

    CMenuStyle* menuStyle() const { return m_menuStyle.get(); }

signals:
    void abortEdit();
    // For subclasses; this class does not emit it.
    void focusOut();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString m_savedText;
    std::unique_ptr<CMenuStyle> m_menuStyle;
};

// Puts a borderless edit box over its parent widget for typing a number.
class CNumEdit : public QObject {
    Q_OBJECT
public:
    CNumEdit(QWidget* parent, const char* name);

    void setBackgroundColor(const QColor& color) { m_background = color; }
    void setForegroundColor(const QColor& color) { m_foreground = color; }

    // The parent's edit box, made when there is none; null without a parent widget.
    QLineEdit* editBox();
    // Shows the number that text starts with, formatted by a printf format
    // with one floating-point conversion.
    void doEdit(const QString& text, const char* format);

    // The text doEdit shows for text and format.
    static QString entryText(const QString& text, const char* format);

signals:
    void numberProposed(double value);
    void aborted();

public slots:
    void abortInput();
    void acceptInput();

private:
    QColor m_background = Qt::transparent;
    QColor m_foreground = Qt::transparent;
};

// Puts a borderless edit box over its parent widget for typing a text that
// matches a pattern.
class CStrEdit : public QObject {
    Q_OBJECT
public:
    CStrEdit(QWidget* parent, const char* name);

    void setBackgroundColor(const QColor& color) { m_background = color; }
    void setForegroundColor(const QColor& color) { m_foreground = color; }

    QLineEdit* editBox();
    // The pattern must match the whole text; it applies to a box made by this entry.
    void doEdit(const QString& text, const QRegularExpression& pattern);

signals:
    void stringProposed(const QString& text);
    void aborted();

public slots:
    void abortInput();
    void acceptInput();

private:
    QRegularExpression m_pattern;
    QColor m_background = Qt::transparent;
    QColor m_foreground = Qt::transparent;
};

// Creates count widgets through createWidget and places them line by line in
// a new frame.
class CGridLayout : public QObject {
    Q_OBJECT
public:
    explicit CGridLayout(QObject* parent = nullptr);

    // Makes the widget with the given 1-based number as a child of frame at
    // position, or returns null to leave a gap.
    virtual QWidget* createWidget(QWidget* frame, QPoint& position, int number, int argument) = 0;

    // A perLine below 1 is taken as 1.
    QFrame* createGroup(QWidget* parent, const QPoint& origin, int argument, int count, int perLine,
                        int horizontalSpacing, int verticalSpacing, bool horizontal, const QPoint& start);
    // The same with the members; a null parent becomes this object's parent widget.
    QFrame* createGroup(QWidget* parent);

signals:
    void widgetCreated(QWidget* widget);

protected:
    QPoint m_origin;
    int m_argument = 0;
    int m_count = 0;
    int m_perLine = 1;
    int m_horizontalSpacing = 0;
    int m_verticalSpacing = 0;
    bool m_horizontal = true;
    QPoint m_start;
};

} // namespace

namespace NS_Utilities = NS_Utilities_tollan;
