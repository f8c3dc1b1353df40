/*
 * Lets the user type a number or a short text in a line edit laid over a widget, and arranges
 * numbered widgets in a frame. Editors with the same parent widget share one box, and a property
 * of the box records which editor runs the current entry. doEdit finds or makes the box, records
 * itself as the driver, fills the box and focuses it. Enter or loss of focus then leads to
 * acceptInput and Escape to abortInput; both ignore a box signal meant for another editor. The
 * grid helper works independently of the editors.
 */
#include "framework/utilities/EditBoxes.h"

#include "framework/utilities/MenuStyle.h"
#include "framework/utilities/Utilities.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDoubleValidator>
#include <QFocusEvent>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLocale>
#include <QLoggingCategory>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVariant>

#include <array>
#include <functional>

namespace NS_Utilities_tollan {

namespace {

Q_LOGGING_CATEGORY(lcEditBoxes, "tollan.utilities.editboxes")

constexpr int kNumberBoxLength = 6;
constexpr int kTextBoxLength = 5;
constexpr double kNumberLimit = 999999.9;
constexpr int kNumberDecimals = 6;
constexpr QChar kEuroSign{0x20AC};

// ---- The shared edit box --------------------------------------------------------------

// The edit object whose entry the box shows now. The box's own signals go
// to that object only, so an entry reports through the object that began it.
constexpr char kDriverProperty[] = "tollan.editDriver";

// The QPointer turns null when the editor is destroyed, so the property cannot hand out a dangling
// pointer.
void setDriver(QLineEdit* box, QObject* driver) {
    box->setProperty(kDriverProperty, QVariant::fromValue(QPointer<QObject>(driver)));
}

// A box without the property, or one whose driver was destroyed, yields null, which matches no
// editor.
QObject* driverOf(const QLineEdit* box) {
    return box->property(kDriverProperty).value<QPointer<QObject>>().data();
}

// The lookup goes by type and object name, so editors with one parent arrive at the same box. A
// null owner gives null.
QLineEdit* findBox(QWidget* owner) {
    return owner ? owner->findChild<QLineEdit*>(QString::fromLatin1(kDynamicEditControlName)) : nullptr;
}

// True when a signal of the box reached an edit object that does not run
// the box's current entry; direct calls always count.
bool foreignBoxSignal(const QObject* editor, const QObject* sender, const QLineEdit* box) {
    // With two editors connected to one box, Enter calls both acceptInput slots, and only the
    // driver gets past this test. In a direct call the sender is null and differs from the box.
    return sender == box && driverOf(box) != editor;
}

// Finds the parent's box or makes it, then connects it to this editor. Colours, length, geometry
// and validator are set only while the box is made; a box that already exists keeps what it was
// given then.
template <class Editor>
QLineEdit* shareBox(Editor* editor, const QColor& background, const QColor& foreground, int maxLength,
                    const std::function<QValidator*()>& makeValidator) {
    QWidget* owner = qobject_cast<QWidget*>(editor->parent());
    if (!owner) return nullptr;
    QLineEdit* box = findBox(owner);
    if (!box) {
        auto* custom = new CCustomLineEdit(owner, kDynamicEditControlName);
        custom->hide();
        QPalette palette = custom->palette();
        palette.setColor(custom->backgroundRole(), background);
        palette.setColor(custom->foregroundRole(), foreground);
        custom->setPalette(palette);
        custom->setFrame(false);
        // The limit counts characters, so sign and decimal point use up places: "-123.4" fills a
        // box of six.
        custom->setMaxLength(maxLength);
        custom->setGeometry(owner->rect());
        custom->setFocusPolicy(Qt::ClickFocus);
        custom->setAlignment(Qt::AlignCenter);
        // setValidator takes no ownership; the callbacks make the validator a child of the editor.
        custom->setValidator(makeValidator());
        box = custom;
    }
    // This runs for each entry, so without UniqueConnection a second entry would call the slot
    // twice per signal. That connection type works with member function pointers but not with
    // lambdas.
    QObject::connect(box, &QLineEdit::editingFinished, editor, &Editor::acceptInput, Qt::UniqueConnection);
    QObject::connect(box, &QLineEdit::returnPressed, editor, &Editor::acceptInput, Qt::UniqueConnection);
    if (auto* custom = qobject_cast<CCustomLineEdit*>(box))
        QObject::connect(custom, &CCustomLineEdit::abortEdit, editor, &Editor::abortInput,
                         Qt::UniqueConnection);
    return box;
}

// The driver is set first, so that signals raised by the later steps already count for this entry.
// The text must be in place before the focus arrives, because focusInEvent saves the text that
// Escape brings back.
void startEntry(QObject* editor, QLineEdit* box, const QString& text) {
    setDriver(box, editor);
    box->setText(text);
    box->selectAll();
    box->show();
    box->setFocus(Qt::OtherFocusReason);
}

// True when format holds exactly one floating-point conversion (flags, a
// width and a precision of at most two digits each, no '*'), so formatting
// one double with it is well defined.
bool isSingleDoubleFormat(const char* format) {
    if (!format) return false;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto isFlag = [](char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; };
    auto isConversion = [](char c) {
        return c == 'e' || c == 'E' || c == 'f' || c == 'F' || c == 'g' || c == 'G' || c == 'a' || c == 'A';
    };
    int conversions = 0;
    const char* p = format;
    while (*p) {
        if (*p++ != '%') continue;
        // A doubled percent sign is literal text, so "%.1f%%" counts as one conversion and passes.
        if (*p == '%') {
            ++p;
            continue;
        }
        while (isFlag(*p))
            ++p;
        // The test fails on the third digit: "%12f" passes and "%123f" is refused.
        for (int digits = 0; isDigit(*p); ++digits, ++p)
            if (digits == 2) return false;
        if (*p == '.') {
            ++p;
            for (int digits = 0; isDigit(*p); ++digits, ++p)
                if (digits == 2) return false;
        }
        // An 'l' does not change a floating-point conversion, so "%lf" is taken like "%f".
        if (*p == 'l') ++p;
        // This refuses '*', "%d" and a lone '%' at the end. In the last case p stands on the
        // terminating null, so returning here also keeps the scan inside the string.
        if (!isConversion(*p)) return false;
        ++p;
        ++conversions;
    }
    return conversions == 1;
}

// ---- The edit menu ---------------------------------------------------------------------

enum class EditState { Undo, Redo, Selection, Paste };

// The slot is a plain function pointer, which lets the table be constexpr; the lambdas in it must
// therefore capture nothing.
struct EditAction {
    const char* text;
    void (*slot)(QLineEdit&);
    const char* shortcut;
    EditState enabledBy;
    bool separatorBefore;
};

// The labels are only marked for translation here. createMenu translates them while filling a menu
// and must use the same context name for the lookup to succeed.
constexpr std::array<EditAction, 5> kEditActions{{
    {QT_TRANSLATE_NOOP("CCustomLineEdit", "&Undo"), [](QLineEdit& edit) { edit.undo(); }, "Ctrl+Z",
     EditState::Undo, false},
    {QT_TRANSLATE_NOOP("CCustomLineEdit", "&Redo"), [](QLineEdit& edit) { edit.redo(); }, "Ctrl+Y",
     EditState::Redo, false},
    {QT_TRANSLATE_NOOP("CCustomLineEdit", "Cu&t"), [](QLineEdit& edit) { edit.cut(); }, "Ctrl+X",
     EditState::Selection, true},
    {QT_TRANSLATE_NOOP("CCustomLineEdit", "&Copy"), [](QLineEdit& edit) { edit.copy(); }, "Ctrl+C",
     EditState::Selection, false},
    {QT_TRANSLATE_NOOP("CCustomLineEdit", "&Paste"), [](QLineEdit& edit) { edit.paste(); }, "Ctrl+V",
     EditState::Paste, false},
}};
static_assert(kEditActions.size() == 5);

// Paste is offered only for clipboard text the box's validator would take.
bool pasteAllowed(const QLineEdit& edit) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return true;
    const QString text = clipboard->text();
    if (const auto* pattern = qobject_cast<const QRegularExpressionValidator*>(edit.validator())) {
        // A null string means that the clipboard offers no text; an empty string that is not null
        // still goes to the pattern.
        if (text.isNull()) return false;
        // Anchoring makes the pattern cover the whole text: [0-9]+ alone would accept "12a" for
        // its first two characters. The options are passed separately because pattern() returns
        // just the expression's text.
        const QRegularExpression whole(
            QRegularExpression::anchoredPattern(pattern->regularExpression().pattern()),
            pattern->regularExpression().patternOptions());
        return whole.match(text).hasMatch();
    }
    if (const auto* number = qobject_cast<const QDoubleValidator*>(edit.validator())) {
        // validate takes its text by non-const reference and may change it, so it gets a copy. A
        // lone "-" is Intermediate, not Acceptable, and leaves Paste disabled.
        QString candidate = text;
        int position = 0;
        return number->validate(candidate, position) == QValidator::Acceptable;
    }
    return true;
}

bool actionEnabled(const QLineEdit& edit, EditState state) {
    switch (state) {
    case EditState::Undo:
        return edit.isUndoAvailable();
    case EditState::Redo:
        return edit.isRedoAvailable();
    case EditState::Selection:
        return edit.hasSelectedText();
    case EditState::Paste:
        return pasteAllowed(edit);
    }
    return true;
}

} // namespace

// ---- CCustomLineEdit ----------------------------------------------------------------------

CCustomLineEdit::CCustomLineEdit(QWidget* parent, const char* name)
    : QLineEdit(parent), m_menuStyle(std::make_unique<CMenuStyle>()) {
    if (name) setObjectName(QString::fromLatin1(name));
}

// Defined here because unique_ptr needs the complete CMenuStyle to delete it, and the header only
// forward-declares that class.
CCustomLineEdit::~CCustomLineEdit() = default;

void CCustomLineEdit::focusInEvent(QFocusEvent* event) {
    // The reason for the focus change is not looked at, so Escape restores the text held at the
    // latest focus gain.
    m_savedText = text();
    QLineEdit::focusInEvent(event);
}

void CCustomLineEdit::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // The text goes back before the signal, so receivers of abortEdit already find the
        // restored text.
        setText(m_savedText);
        emit abortEdit();
    }
    QLineEdit::keyReleaseEvent(event);
}

void CCustomLineEdit::createMenu(QMenu* menu) {
    for (const EditAction& entry : kEditActions) {
        if (entry.separatorBefore) menu->addSeparator();
        QAction* action = menu->addAction(QCoreApplication::translate("CCustomLineEdit", entry.text));
        action->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
        // The state is read once, while the menu is filled, so a menu has to be filled anew for
        // each opening.
        action->setEnabled(actionEnabled(*this, entry.enabledBy));
        connect(action, &QAction::triggered, this, [this, slot = entry.slot] { slot(*this); });
    }
}

void CCustomLineEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The menu is a child of this line edit: it goes if the line edit does.
    QPointer<QMenu> menu = createStandardContextMenu();
    // Qt's standard entries are dropped; the menu object is kept for its parent relation to this
    // line edit.
    menu->clear();
    applyMenuFont(m_menuStyle.get(), menu);
    createMenu(menu);

    setCursor(Qt::ArrowCursor);
    menu->exec(event->globalPos());
    // exec runs a nested event loop in which the line edit can be destroyed. A menu that still
    // exists shows that the line edit does too, so its members can be used; otherwise the delete
    // below gets null and does nothing.
    if (menu) {
        setCursor(Qt::IBeamCursor);
        activateWindow();
        setFocus(Qt::OtherFocusReason);
    }
    delete menu.data();
}

// ---- CNumEdit -----------------------------------------------------------------------------

CNumEdit::CNumEdit(QWidget* parent, const char* name) : QObject(parent) {
    if (name) setObjectName(QString::fromLatin1(name));
}

QLineEdit* CNumEdit::editBox() {
    return shareBox(this, m_background, m_foreground, kNumberBoxLength, [this]() -> QValidator* {
        auto* validator = new QDoubleValidator(-kNumberLimit, kNumberLimit, kNumberDecimals, this);
        // Accepts what acceptInput reads back: the C locale's numbers.
        validator->setLocale(QLocale::c());
        return validator;
    });
}

// Takes the text up to its first letter: "12.5 mm" leaves "12.5 ", which "%.2f" turns into
// "12.50". An exponent is cut as well, so "1e5" reads as 1. Text without a leading number counts
// as 0.
QString CNumEdit::entryText(const QString& text, const char* format) {
    qsizetype end = 0;
    while (end < text.size() && !text.at(end).isLetter())
        ++end;
    const QString leading = text.left(end);
    // Text with a euro sign before the first letter is shown as it is, without number conversion
    // or format.
    if (leading.contains(kEuroSign)) return leading;

    bool isNumber = false;
    double value = leading.trimmed().toDouble(&isNumber);
    if (!isNumber) value = 0.0;
    if (!isSingleDoubleFormat(format)) {
        qCWarning(lcEditBoxes) << "CNumEdit: format" << (format ? format : "(null)")
                               << "is not one floating-point conversion; shown with the default format";
        return QString::number(value);
    }
    return QString::asprintf(format, value);
}

void CNumEdit::doEdit(const QString& text, const char* format) {
    if (QLineEdit* box = editBox()) startEntry(this, box, entryText(text, format));
}

// Proposes the box's number, with 0 for text that does not parse, such as an empty box. The guard
// turns null if a receiver destroys the box, and no member is used after the signal.
void CNumEdit::acceptInput() {
    QLineEdit* box = findBox(qobject_cast<QWidget*>(parent()));
    if (!box || foreignBoxSignal(this, sender(), box)) return;
    bool isNumber = false;
    double value = box->text().toDouble(&isNumber);
    if (!isNumber) value = 0.0;
    // The slot may run again from the box's signals while it is hidden.
    QPointer<QLineEdit> guard(box);
    emit numberProposed(value);
    if (guard) guard->hide();
}

// The owner gets the focus back even when there is no box, but not when the signal belongs to
// another editor's entry.
void CNumEdit::abortInput() {
    QWidget* owner = qobject_cast<QWidget*>(parent());
    if (QLineEdit* box = findBox(owner)) {
        if (foreignBoxSignal(this, sender(), box)) return;
        // No later signal of the box may turn the aborted entry into a proposal.
        setDriver(box, nullptr);
        emit aborted();
        box->hide();
    }
    if (owner) owner->setFocus(Qt::OtherFocusReason);
}

// ---- CStrEdit -----------------------------------------------------------------------------

CStrEdit::CStrEdit(QWidget* parent, const char* name) : QObject(parent) {
    if (name) setObjectName(QString::fromLatin1(name));
}

QLineEdit* CStrEdit::editBox() {
    return shareBox(this, m_background, m_foreground, kTextBoxLength,
                    [this]() -> QValidator* { return new QRegularExpressionValidator(m_pattern, this); });
}

void CStrEdit::doEdit(const QString& text, const QRegularExpression& pattern) {
    // The pattern is stored first because editBox reads it when it has to make the validator.
    m_pattern = pattern;
    if (QLineEdit* box = editBox()) startEntry(this, box, text);
}

void CStrEdit::acceptInput() {
    QLineEdit* box = findBox(qobject_cast<QWidget*>(parent()));
    if (!box || foreignBoxSignal(this, sender(), box)) return;
    QPointer<QLineEdit> guard(box);
    // Enter raises the box's signals only for text its validator accepts, whereas a direct call of
    // this slot proposes the text unchecked.
    emit stringProposed(box->text());
    if (guard) guard->hide();
}

void CStrEdit::abortInput() {
    QWidget* owner = qobject_cast<QWidget*>(parent());
    if (QLineEdit* box = findBox(owner)) {
        if (foreignBoxSignal(this, sender(), box)) return;
        // The driver must be cleared before the box is hidden: hiding takes the focus, and the
        // resulting editingFinished would otherwise propose the text.
        setDriver(box, nullptr);
        emit aborted();
        box->hide();
    }
    if (owner) owner->setFocus(Qt::OtherFocusReason);
}

// ---- CGridLayout --------------------------------------------------------------------------

CGridLayout::CGridLayout(QObject* parent) : QObject(parent) {}

QFrame* CGridLayout::createGroup(QWidget* parent) {
    if (!parent) parent = qobject_cast<QWidget*>(this->parent());
    return createGroup(parent, m_origin, m_argument, m_count, m_perLine, m_horizontalSpacing,
                       m_verticalSpacing, m_horizontal, m_start);
}

// Example: three 10 by 5 widgets, two per line, horizontal, spacing 1, start (0,0). They land at
// (0,0), (11,0) and (0,6), and the frame becomes 21 wide and 11 high.
QFrame* CGridLayout::createGroup(QWidget* parent, const QPoint& origin, int argument, int count, int perLine,
                                 int horizontalSpacing, int verticalSpacing, bool horizontal,
                                 const QPoint& start) {
    // The loop computes number % perLine, so zero must not get through.
    if (perLine < 1) {
        qCWarning(lcEditBoxes) << "CGridLayout:" << perLine << "widgets per line taken as 1";
        perLine = 1;
    }
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(0);

    QPoint position = start;
    bool lineCompleted = false;
    int extent = 0;
    int lastWidth = -1;
    int lastHeight = -1;
    for (int number = 1; number <= count; ++number) {
        // position is passed by reference, so createWidget can shift it, and the steps below
        // continue from the shifted point.
        QWidget* widget = createWidget(frame, position, number, argument);
        emit widgetCreated(widget);
        // A null widget uses up its number without any advance of position; receivers of
        // widgetCreated get the null as well.
        if (!widget) continue;
        lastWidth = widget->width();
        lastHeight = widget->height();
        if (number % perLine != 0) {
            if (horizontal)
                position.rx() += lastWidth + horizontalSpacing;
            else
                position.ry() += lastHeight + verticalSpacing;
            continue;
        }
        // The frame's size along the line comes from the first completed line; later lines do not
        // enlarge it.
        if (!lineCompleted) {
            lineCompleted = true;
            extent = horizontal ? position.x() + lastWidth : position.y() + lastHeight;
        }
        // After the last widget position must stay on its line, since the size across the lines is
        // taken from it. With four widgets in the example above, moving on would give height 17
        // instead of 11.
        if (number == count) continue;
        if (horizontal)
            position = QPoint(start.x(), position.y() + lastHeight + verticalSpacing);
        else
            position = QPoint(position.x() + lastWidth + horizontalSpacing, start.y());
    }

    int width = 0;
    int height = 0;
    if (horizontal) {
        width = lineCompleted ? extent : position.x() + lastWidth;
        height = position.y() + lastHeight;
    } else {
        height = lineCompleted ? extent : position.y() + lastHeight;
        width = position.x() + lastWidth;
    }
    // With no widget made, the last sizes are still -1, and a start of (0,0) gives -1, which is
    // raised to 0.
    frame->setGeometry(origin.x(), origin.y(), qMax(0, width), qMax(0, height));
    return frame;
}

} // namespace NS_Utilities_tollan
