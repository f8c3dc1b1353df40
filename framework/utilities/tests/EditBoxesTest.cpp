/*
 * Tests in-place number and text entry, the line edit's context menu and the grid layout by
 * driving real Qt widgets and reading back their state and signals. For entry, a test points an
 * edit object at a control, calls doEdit, changes the text of the line edit that appears, and
 * sends keys or calls the slots; a Recorder collects what is proposed or aborted. Edit objects on
 * the same control share one line edit, so several tests check which object an entry reports
 * through. The grid tests subclass the layout to log each request for a widget. Clipboard and
 * language are process-wide, so the tests that change them put them back at the end.
 */
#include "framework/utilities/EditBoxes.h"

#include "framework/utilities/MenuStyle.h"
#include "framework/utilities/Utilities.h"

#include "QtTestEnvironment.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDoubleValidator>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

using NS_Utilities_tollan::CCustomLineEdit;
using NS_Utilities_tollan::CGridLayout;
using NS_Utilities_tollan::CNumEdit;
using NS_Utilities_tollan::CStrEdit;

namespace {

// Delivers the event synchronously, so its direct effects are visible when this returns. The event
// carries no text, and sendEvent does not take ownership, which is why it can live on the stack.
void sendKey(QWidget* widget, QEvent::Type type, int key) {
    QKeyEvent event(type, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void pressReturn(QWidget* widget) {
    sendKey(widget, QEvent::KeyPress, Qt::Key_Return);
    sendKey(widget, QEvent::KeyRelease, Qt::Key_Return);
}

// Hands the widget a focus event directly, so the test does not depend on the window system
// activating the window.
void focusIn(QWidget* widget) {
    QFocusEvent event(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(widget, &event);
}

// Records the signals of edit objects.
struct Recorder {
    std::vector<double> numbers;
    QStringList strings;
    int aborts = 0;

    // The connected lambdas hold this object's address, so a Recorder must stay where it is once
    // it watches something.
    void watch(CNumEdit& edit) {
        QObject::connect(&edit, &CNumEdit::numberProposed,
                         [this](double value) { numbers.push_back(value); });
        QObject::connect(&edit, &CNumEdit::aborted, [this] { ++aborts; });
    }
    // Shares the abort counter with the number overload; a test that needs separate counts uses
    // one Recorder per edit object.
    void watch(CStrEdit& edit) {
        QObject::connect(&edit, &CStrEdit::stringProposed,
                         [this](const QString& text) { strings.append(text); });
        QObject::connect(&edit, &CStrEdit::aborted, [this] { ++aborts; });
    }
};

// Gives each test a shown window with a 40 by 16 control for the edit objects to work on. The
// window has to be visible because isVisible() on a box is true only when its ancestors are shown
// too.
class EditBoxesTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(100, 50);
        control.setGeometry(10, 10, 40, 16);
        window.show();
    }
    QWidget window;
    // Declared after the window so that it is destroyed first and takes itself out of the window's
    // child list; the window therefore never deletes this member.
    QWidget control{&window};
};

// ---- Meta-objects --------------------------------------------------------------------------

TEST(EditBoxesMetaTest, ClassNamesAndSignatures) {
    QWidget parent;
    CCustomLineEdit line(&parent, "line");
    CNumEdit number(&parent, "number");
    CStrEdit text(&parent, "text");
    // The meta-object must report the namespace as NS_Utilities although the C++ code here reaches
    // the classes through NS_Utilities_tollan. Code that compares class names as strings depends
    // on the reported form.
    EXPECT_STREQ(line.metaObject()->className(), "NS_Utilities::CCustomLineEdit");
    EXPECT_STREQ(number.metaObject()->className(), "NS_Utilities::CNumEdit");
    EXPECT_STREQ(text.metaObject()->className(), "NS_Utilities::CStrEdit");
    EXPECT_STREQ(CGridLayout::staticMetaObject.className(), "NS_Utilities::CGridLayout");
    EXPECT_EQ(line.objectName(), QStringLiteral("line"));
    EXPECT_EQ(number.objectName(), QStringLiteral("number"));

    const QMetaObject* meta = line.metaObject();
    // The index lookups return -1 for an unknown signature, so zero or more means that the signal
    // or slot exists with exactly these argument types.
    EXPECT_GE(meta->indexOfSignal("abortEdit()"), 0);
    EXPECT_GE(meta->indexOfSignal("focusOut()"), 0);
    meta = number.metaObject();
    EXPECT_GE(meta->indexOfSignal("numberProposed(double)"), 0);
    EXPECT_GE(meta->indexOfSignal("aborted()"), 0);
    EXPECT_GE(meta->indexOfSlot("abortInput()"), 0);
    EXPECT_GE(meta->indexOfSlot("acceptInput()"), 0);
    meta = text.metaObject();
    EXPECT_GE(meta->indexOfSignal("stringProposed(QString)"), 0);
    EXPECT_GE(CGridLayout::staticMetaObject.indexOfSignal("widgetCreated(QWidget*)"), 0);

    // The string form of connect that other code uses.
    EXPECT_TRUE(QObject::connect(&line, SIGNAL(abortEdit()), &number, SLOT(abortInput())));
}

// ---- Number entry ------------------------------------------------------------------------------

TEST(CNumEditTextTest, EntryTextTable) {
    struct Case {
        QString text;
        // May be null, which counts as a format that cannot be used.
        const char* format;
        QString expected;
    };
    // The leading number is read and printed through the format, and the unit is dropped: "12.5dB"
    // with "%.1f" gives "12.5". Text without a number counts as zero, so "Off" gives "0.0". An
    // exponent is not read, so "1e3" gives "1". Text with a euro sign is not reformatted: "12.50"
    // keeps its last zero after the sign, and text behind a trailing sign is cut. "%+08.2lf" pads
    // 7 to eight characters, "+0007.00". The first literal is split after the sign because the hex
    // escape would otherwise swallow the digits of "12.50".
    const Case cases[] = {
        {QStringLiteral("12.5dB"), "%.1f", QStringLiteral("12.5")},
        {QStringLiteral("Off"), "%.1f", QStringLiteral("0.0")},
        {QStringLiteral("-3 dB"), "%.0f", QStringLiteral("-3")},
        {QString::fromUtf8("\xE2\x82\xAC"
                           "12.50"),
         "%.1f",
         QString::fromUtf8("\xE2\x82\xAC"
                           "12.50")},
        {QString::fromUtf8("12 \xE2\x82\xAC"
                           "uro"),
         "%.1f", QString::fromUtf8("12 \xE2\x82\xAC")},
        {QStringLiteral("1e3"), "%g", QStringLiteral("1")},
        {QStringLiteral("7"), "%%%.2f", QStringLiteral("%7.00")},
        {QStringLiteral("7"), "%+08.2lf", QStringLiteral("+0007.00")},
        // Formats that would not take exactly one double fall back to the default.
        {QStringLiteral("7.5"), "%s", QStringLiteral("7.5")},
        {QStringLiteral("7.5"), "%f %f", QStringLiteral("7.5")},
        {QStringLiteral("7.5"), "%d", QStringLiteral("7.5")},
        {QStringLiteral("7.5"), "%*f", QStringLiteral("7.5")},
        {QStringLiteral("7.5"), "%999f", QStringLiteral("7.5")},
        {QStringLiteral("7.5"), "%", QStringLiteral("7.5")},
        {QStringLiteral("7.5"), "no conversion", QStringLiteral("7.5")},
        {QStringLiteral("7.5"), nullptr, QStringLiteral("7.5")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CNumEdit::entryText(c.text, c.format), c.expected)
            << c.text.toStdString() << " with " << (c.format ? c.format : "(null)");
}

TEST_F(EditBoxesTest, DoEditShowsTheBoxOverTheControl) {
    CNumEdit edit(&control, "edit");
    edit.setBackgroundColor(Qt::black);
    edit.setForegroundColor(Qt::yellow);
    edit.doEdit(QStringLiteral("12.5dB"), "%.1f");

    // Looked up by object name beneath the control, to prove that the box is reachable that way
    // and is the same one editBox() returns.
    QLineEdit* box =
        control.findChild<QLineEdit*>(QString::fromLatin1(NS_Utilities_tollan::kDynamicEditControlName));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box, edit.editBox());
    EXPECT_NE(qobject_cast<CCustomLineEdit*>(box), nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("12.5"));
    // The whole text starts out selected, so the first typed character replaces the old value.
    EXPECT_EQ(box->selectedText(), QStringLiteral("12.5"));
    EXPECT_TRUE(box->isVisible());
    // Geometry is relative to the parent, so covering the control means its rect, (0, 0, 40, 16),
    // and not its position (10, 10) in the window.
    EXPECT_EQ(box->geometry(), control.rect());
    EXPECT_FALSE(box->hasFrame());
    // The length limit bites before the range does: six digits reach at most 999999, which is
    // still below the validator's top of 999999.9.
    EXPECT_EQ(box->maxLength(), 6);
    EXPECT_EQ(box->alignment(), Qt::AlignCenter);
    EXPECT_EQ(box->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(box->palette().color(QPalette::Inactive, box->backgroundRole()), QColor(Qt::black));
    EXPECT_EQ(box->palette().color(QPalette::Active, box->foregroundRole()), QColor(Qt::yellow));

    const auto* validator = qobject_cast<const QDoubleValidator*>(box->validator());
    ASSERT_NE(validator, nullptr);
    EXPECT_DOUBLE_EQ(validator->bottom(), -999999.9);
    EXPECT_DOUBLE_EQ(validator->top(), 999999.9);
    EXPECT_EQ(validator->decimals(), 6);
    // The validator belongs to the edit object and is deleted with it, because a QLineEdit does
    // not own the validator it is given.
    EXPECT_EQ(validator->parent(), &edit);
}

TEST_F(EditBoxesTest, NumberValidation) {
    CNumEdit edit(&control, "edit");
    // Asking for the box is enough to create it; doEdit is not needed first.
    QLineEdit* box = edit.editBox();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isVisible()); // made, not yet shown
    struct Case {
        const char* text;
        QValidator::State state;
    };
    // "1.1234567" has seven decimals, one more than the six allowed, so it is refused outright and
    // not treated as an unfinished entry.
    const Case cases[] = {{"12.5", QValidator::Acceptable},
                          {"-999", QValidator::Acceptable},
                          {"abc", QValidator::Invalid},
                          {"1.1234567", QValidator::Invalid}};
    for (const Case& c : cases) {
        // validate() takes its text and position by non-const reference, so each row needs its own
        // modifiable copy.
        QString text = QString::fromLatin1(c.text);
        int position = 0;
        EXPECT_EQ(box->validator()->validate(text, position), c.state) << c.text;
    }
}

TEST_F(EditBoxesTest, ReturnProposesTheNumberAndHidesTheBox) {
    CNumEdit edit(&control, "edit");
    Recorder recorder;
    recorder.watch(edit);
    edit.doEdit(QStringLiteral("1.0"), "%.1f");
    QLineEdit* box = edit.editBox();
    box->setText(QStringLiteral("42.25"));
    pressReturn(box);

    // One Return may lead to more than one proposal, since QLineEdit emits both returnPressed and
    // editingFinished for it. The test therefore allows repeats but requires the same value each
    // time.
    ASSERT_FALSE(recorder.numbers.empty());
    for (double value : recorder.numbers)
        EXPECT_DOUBLE_EQ(value, 42.25);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(recorder.aborts, 0);
}

TEST_F(EditBoxesTest, AcceptOfTextThatIsNoNumberProposesZero) {
    CNumEdit edit(&control, "edit");
    Recorder recorder;
    recorder.watch(edit);
    edit.doEdit(QStringLiteral("1"), "%.0f");
    // A lone minus sign is only the start of a number for the validator, so Return would not
    // accept it. The slot is called directly to reach the conversion, which has to yield zero and
    // a single proposal.
    edit.editBox()->setText(QStringLiteral("-"));
    edit.acceptInput();
    ASSERT_EQ(recorder.numbers.size(), 1u);
    EXPECT_EQ(recorder.numbers[0], 0.0);
}

TEST_F(EditBoxesTest, EscapeRestoresTheTextAbortsAndHides) {
    CNumEdit edit(&control, "edit");
    Recorder recorder;
    recorder.watch(edit);
    edit.doEdit(QStringLiteral("12.5dB"), "%.1f");
    auto* box = qobject_cast<CCustomLineEdit*>(edit.editBox());
    ASSERT_NE(box, nullptr);
    int abortEdits = 0;
    // Counts the box's own signal apart from the edit object's aborted signal, so that one Escape
    // can be shown to cause exactly one of each.
    QObject::connect(box, &CCustomLineEdit::abortEdit, [&] { ++abortEdits; });

    // Sent while the box still holds "12.5", before the text changes to "99"; Escape has to bring
    // back "12.5".
    focusIn(box);
    box->setText(QStringLiteral("99"));
    sendKey(box, QEvent::KeyPress, Qt::Key_Escape);
    sendKey(box, QEvent::KeyRelease, Qt::Key_Escape);
    // Lets posted events and queued calls run before the results are checked.
    QCoreApplication::processEvents();

    EXPECT_EQ(box->text(), QStringLiteral("12.5"));
    EXPECT_EQ(abortEdits, 1);
    EXPECT_EQ(recorder.aborts, 1);
    EXPECT_FALSE(box->isVisible());
    // The box's later signals do not turn the aborted entry into a proposal.
    emit box->editingFinished();
    emit box->returnPressed();
    EXPECT_TRUE(recorder.numbers.empty());
}

TEST_F(EditBoxesTest, AbortInputWithoutABoxOnlyReturnsTheFocus) {
    CNumEdit edit(&control, "edit");
    Recorder recorder;
    recorder.watch(edit);
    // No box exists yet at this point. Both slots have to stay silent, and neither may create a
    // box as a side effect, which the findChild check confirms.
    edit.abortInput();
    edit.acceptInput();
    EXPECT_EQ(recorder.aborts, 0);
    EXPECT_TRUE(recorder.numbers.empty());
    EXPECT_EQ(control.findChild<QLineEdit*>(), nullptr);

    edit.doEdit(QStringLiteral("3"), "%.0f");
    edit.abortInput(); // as a page does
    // With an entry open, the same call reports the abort once; the earlier call without a box
    // added nothing to the count.
    EXPECT_EQ(recorder.aborts, 1);
    EXPECT_FALSE(edit.editBox()->isVisible());
}

TEST(CNumEditNoWidgetTest, NoParentWidgetNoBox) {
    CNumEdit edit(nullptr, "edit");
    EXPECT_EQ(edit.editBox(), nullptr);
    edit.doEdit(QStringLiteral("1"), "%.0f"); // nothing to show, nothing breaks
    // A null object name has to be accepted as well as a null parent.
    CStrEdit text(nullptr, nullptr);
    EXPECT_EQ(text.editBox(), nullptr);
}

// ---- Shared box ------------------------------------------------------------------------------

TEST_F(EditBoxesTest, BoxIsSharedAndEntriesReportThroughTheirOwnObject) {
    CNumEdit number(&control, "number");
    CNumEdit second(&control, "second");
    CStrEdit text(&control, "text");
    Recorder numbers;
    Recorder seconds;
    Recorder texts;
    numbers.watch(number);
    seconds.watch(second);
    texts.watch(text);

    // The first object asked creates the box. The other two find it on the control and use it, so
    // only one QLineEdit exists afterwards.
    QLineEdit* box = number.editBox();
    EXPECT_EQ(second.editBox(), box);
    EXPECT_EQ(text.editBox(), box);
    EXPECT_EQ(control.findChildren<QLineEdit*>().size(), 1);

    second.doEdit(QStringLiteral("5"), "%.0f");
    box->setText(QStringLiteral("6"));
    pressReturn(box);
    // All three objects are attached to the same box, yet only the one whose doEdit came last may
    // answer Return.
    EXPECT_TRUE(numbers.numbers.empty());
    ASSERT_FALSE(seconds.numbers.empty());
    EXPECT_EQ(seconds.numbers.back(), 6.0);

    // The box keeps the validator of the object that made it.
    const size_t secondCount = seconds.numbers.size();
    // "12" does not match the pattern passed here. Return still goes through because the number
    // validator stays on the box and accepts it, and the result arrives as a string from the text
    // object alone.
    text.doEdit(QStringLiteral("12"), QRegularExpression(QStringLiteral("[A-Z]+")));
    EXPECT_NE(qobject_cast<const QDoubleValidator*>(box->validator()), nullptr);
    pressReturn(box);
    EXPECT_TRUE(numbers.numbers.empty());
    EXPECT_EQ(seconds.numbers.size(), secondCount);
    ASSERT_FALSE(texts.strings.isEmpty());
    EXPECT_EQ(texts.strings.back(), QStringLiteral("12"));
}

TEST_F(EditBoxesTest, StringEntryAndPattern) {
    CStrEdit edit(&control, "text");
    Recorder recorder;
    recorder.watch(edit);
    // This first entry creates the box, so its pattern becomes the validator that stays.
    edit.doEdit(QStringLiteral("ABC"), QRegularExpression(QStringLiteral("[A-Z]{1,5}")));
    QLineEdit* box = edit.editBox();
    EXPECT_EQ(box->text(), QStringLiteral("ABC"));
    // A box made for string entry takes five characters, where one made for numbers takes six.
    EXPECT_EQ(box->maxLength(), 5);
    const auto* validator = qobject_cast<const QRegularExpressionValidator*>(box->validator());
    ASSERT_NE(validator, nullptr);
    EXPECT_EQ(validator->regularExpression().pattern(), QStringLiteral("[A-Z]{1,5}"));
    QString good = QStringLiteral("XYZ");
    QString bad = QStringLiteral("xyz");
    int position = 0;
    EXPECT_EQ(validator->validate(good, position), QValidator::Acceptable);
    EXPECT_EQ(validator->validate(bad, position), QValidator::Invalid);

    box->setText(QStringLiteral("XYZ"));
    pressReturn(box);
    ASSERT_FALSE(recorder.strings.isEmpty());
    for (const QString& text : recorder.strings)
        EXPECT_EQ(text, QStringLiteral("XYZ"));
    EXPECT_FALSE(box->isVisible());

    // A later entry keeps the box and its first validator.
    edit.doEdit(QStringLiteral("Q"), QRegularExpression(QStringLiteral("[0-9]+")));
    EXPECT_EQ(edit.editBox(), box);
    EXPECT_EQ(
        qobject_cast<const QRegularExpressionValidator*>(box->validator())->regularExpression().pattern(),
        QStringLiteral("[A-Z]{1,5}"));
    edit.abortInput();
    // The count covers the whole test, so it also shows that the entry accepted with Return was
    // not reported as an abort.
    EXPECT_EQ(recorder.aborts, 1);
}

// ---- Context menu --------------------------------------------------------------------------------

QStringList actionTexts(const QMenu& menu) {
    QStringList texts;
    // Separators become "-", so order and grouping can be compared as one list.
    for (QAction* action : menu.actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Matches the full text including the mnemonic ampersand, as in "Cu&t", and returns null when no
// action has it.
QAction* actionNamed(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text) return action;
    return nullptr;
}

TEST(CCustomLineEditTest, MenuOfAnEmptyLineEdit) {
    CCustomLineEdit line(nullptr, "line");
    QMenu menu;
    line.createMenu(&menu);
    EXPECT_EQ(actionTexts(menu),
              (QStringList{QStringLiteral("&Undo"), QStringLiteral("&Redo"), QStringLiteral("-"),
                           QStringLiteral("Cu&t"), QStringLiteral("&Copy"), QStringLiteral("&Paste")}));
    const std::pair<const char*, const char*> shortcuts[] = {{"&Undo", "Ctrl+Z"},
                                                             {"&Redo", "Ctrl+Y"},
                                                             {"Cu&t", "Ctrl+X"},
                                                             {"&Copy", "Ctrl+C"},
                                                             {"&Paste", "Ctrl+V"}};
    for (const auto& [text, shortcut] : shortcuts) {
        QAction* action = actionNamed(menu, QString::fromLatin1(text));
        ASSERT_NE(action, nullptr) << text;
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(shortcut))) << text;
    }
    // Paste is left out because its state depends on the clipboard, not on the line edit being
    // empty.
    for (const char* text : {"&Undo", "&Redo", "Cu&t", "&Copy"})
        EXPECT_FALSE(actionNamed(menu, QString::fromLatin1(text))->isEnabled()) << text;
}

TEST(CCustomLineEditTest, MenuFollowsSelectionAndUndo) {
    CCustomLineEdit line(nullptr, "line");
    // Uses insert() because setText() clears the undo history, which would leave nothing for Undo
    // to take back.
    line.insert(QStringLiteral("hello"));
    line.selectAll();
    QMenu menu;
    line.createMenu(&menu);
    EXPECT_TRUE(actionNamed(menu, QStringLiteral("&Undo"))->isEnabled());
    EXPECT_FALSE(actionNamed(menu, QStringLiteral("&Redo"))->isEnabled());
    EXPECT_TRUE(actionNamed(menu, QStringLiteral("Cu&t"))->isEnabled());
    EXPECT_TRUE(actionNamed(menu, QStringLiteral("&Copy"))->isEnabled());

    // The actions act on the line edit.
    actionNamed(menu, QStringLiteral("Cu&t"))->trigger();
    EXPECT_TRUE(line.text().isEmpty());
    actionNamed(menu, QStringLiteral("&Undo"))->trigger();
    EXPECT_EQ(line.text(), QStringLiteral("hello"));
}

TEST(CCustomLineEditTest, PasteFollowsTheValidatorTable) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    CCustomLineEdit line(nullptr, "line");
    QDoubleValidator number(-10.0, 10.0, 2);
    // Fixes the decimal separator to a point, so "2.5" is a number whatever the system locale is.
    number.setLocale(QLocale::c());
    QRegularExpressionValidator letters(QRegularExpression(QStringLiteral("[A-Z]+")));
    QIntValidator whole(0, 5);
    struct Case {
        const char* name;
        QValidator* validator;
        QString clipboardText;
        bool enabled;
    };
    // Paste is enabled only for text the number or pattern validator accepts in full: 20 lies
    // above the top of 10, and "ABc" fails at its last letter. Validators of another kind are not
    // consulted, so 99 leaves Paste enabled despite the range 0 to 5.
    const Case cases[] = {
        {"no validator", nullptr, QStringLiteral("anything"), true},
        {"number that fits", &number, QStringLiteral("2.5"), true},
        {"number out of range", &number, QStringLiteral("20"), false},
        {"no number", &number, QStringLiteral("abc"), false},
        {"pattern matched whole", &letters, QStringLiteral("ABC"), true},
        {"pattern matched in part", &letters, QStringLiteral("ABc"), false},
        {"other kind of validator", &whole, QStringLiteral("99"), true},
    };
    for (const Case& c : cases) {
        line.setValidator(c.validator);
        clipboard->setText(c.clipboardText);
        // A fresh menu for each row, so that the state read back comes from this row's validator
        // and clipboard text.
        QMenu menu;
        line.createMenu(&menu);
        EXPECT_EQ(actionNamed(menu, QStringLiteral("&Paste"))->isEnabled(), c.enabled) << c.name;
    }
    // Detaches the last validator and empties the clipboard, which is shared with the rest of the
    // process.
    line.setValidator(nullptr);
    clipboard->clear();
}

// Runs check on the menu the line edit opens, then closes it.
void inspectContextMenu(CCustomLineEdit& line, const std::function<void(QMenu&)>& check) {
    bool seen = false;
    const QDeadlineTimer deadline(test_deadline::kMustComeMs);
    QTimer poll;
    poll.setInterval(1);
    // Runs while sendEvent below is still waiting on the open menu, so the check sees the menu
    // live. If no popup appears before the deadline, polling ends.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen = true;
            check(*menu);
            // Closing the menu lets the handler that opened it finish, and with it the sendEvent
            // call.
            menu->close();
            poll.stop();
        } else if (deadline.hasExpired()) {
            poll.stop();
        }
    });
    // Has to start before the event is sent, because nothing after sendEvent runs until the menu
    // is closed.
    poll.start();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), line.mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(&line, &event);
    // Covers the case where the event came back without opening a menu and the timer is still
    // running.
    poll.stop();
    EXPECT_TRUE(seen) << "no menu opened";
}

TEST(CCustomLineEditTest, ContextMenuUsesTheMenuStyleAndFont) {
    QWidget window;
    CCustomLineEdit line(&window, "line");
    window.show();
    ASSERT_NE(line.menuStyle(), nullptr);

    for (bool japanese : {false, true}) {
        NS_Utilities_tollan::setIsLanguageJp(japanese);
        inspectContextMenu(line, [&](QMenu& menu) {
            EXPECT_EQ(menu.style(), line.menuStyle());
            EXPECT_NE(qobject_cast<CMenuStyle*>(menu.style()), nullptr);
            const QFont font = menu.font();
            // family() returns the requested name, not the font found for it, so neither font has
            // to be installed.
            EXPECT_EQ(font.family(),
                      japanese ? QStringLiteral("Hiraginokakugo Pro W3") : QStringLiteral("NEBLA QE font 8"));
            EXPECT_EQ(font.pixelSize(), japanese ? 10 : 8);
            EXPECT_EQ(font.styleStrategy(), QFont::PreferQuality);
            EXPECT_EQ(font.weight(), QFont::Normal);
            EXPECT_FALSE(font.italic());
            EXPECT_EQ(actionTexts(menu).size(), 6);
            // The line edit shows an arrow while its menu is open and must have its text cursor
            // back once the menu is gone.
            EXPECT_EQ(line.cursor().shape(), Qt::ArrowCursor);
        });
        EXPECT_EQ(line.findChildren<QMenu*>().size(), 0) << "the menu is deleted afterwards";
        EXPECT_EQ(line.cursor().shape(), Qt::IBeamCursor);
    }
    // The language setting is global, so it is put back to false for the tests that follow.
    NS_Utilities_tollan::setIsLanguageJp(false);
}

// ---- Grid layout -----------------------------------------------------------------------------------

class TestGrid : public CGridLayout {
public:
    using CGridLayout::CGridLayout;

    // Number and argument are logged before the gap test, so a request answered with null is
    // recorded too. Real widgets become children of the frame, which then owns them.
    QWidget* createWidget(QWidget* frame, QPoint& position, int number, int argument) override {
        numbers.push_back(number);
        arguments.push_back(argument);
        if (gaps.contains(number)) return nullptr;
        auto* widget = new QWidget(frame);
        widget->setGeometry(QRect(position, size));
        return widget;
    }

    // Fills the members that the short form of createGroup reads. The spacings of 2 and 3 and the
    // argument 9 are fixed, so tests can compute positions from them.
    void setMembers(const QPoint& origin, int count, int perLine, bool horizontal) {
        m_origin = origin;
        m_count = count;
        m_perLine = perLine;
        m_horizontal = horizontal;
        m_horizontalSpacing = 2;
        m_verticalSpacing = 3;
        m_argument = 9;
    }

    QSize size{10, 10};
    // Numbers, counted from 1, for which createWidget returns null.
    QList<int> gaps;
    std::vector<int> numbers;
    std::vector<int> arguments;
};

// Positions are relative to the frame and follow the order in which its direct children were
// added.
std::vector<QPoint> childPositions(const QFrame& frame) {
    std::vector<QPoint> positions;
    for (QWidget* child : frame.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        positions.push_back(child->pos());
    return positions;
}

TEST(CGridLayoutTest, LayoutTable) {
    struct Case {
        const char* name;
        int count;
        int perLine;
        bool horizontal;
        QPoint start;
        QList<int> gaps;
        std::vector<QPoint> positions;
        QSize frameSize;
    };
    // Widgets are 10 by 10 with spacings 2 and 3, so columns step by 12 and rows by 13. Five
    // widgets in rows of two end at y 26, and the frame is 12 + 10 = 22 wide and 26 + 10 = 36
    // high. Without the horizontal flag, perLine counts widgets per column. A full last line adds
    // no empty one. A null widget uses up no place: with number 2 missing, number 3 lands at x 12.
    // A start offset counts towards the frame size, so x 17 gives width 27.
    const Case cases[] = {
        {"rows", 5, 2, true, QPoint(0, 0), {}, {{0, 0}, {12, 0}, {0, 13}, {12, 13}, {0, 26}}, QSize(22, 36)},
        {"columns",
         5,
         2,
         false,
         QPoint(0, 0),
         {},
         {{0, 0}, {0, 13}, {12, 0}, {12, 13}, {24, 0}},
         QSize(34, 23)},
        {"full rows", 4, 2, true, QPoint(0, 0), {}, {{0, 0}, {12, 0}, {0, 13}, {12, 13}}, QSize(22, 23)},
        {"start offset", 2, 2, true, QPoint(5, 7), {}, {{5, 7}, {17, 7}}, QSize(27, 17)},
        {"gap keeps the position", 3, 3, true, QPoint(0, 0), {2}, {{0, 0}, {12, 0}}, QSize(22, 10)},
        {"below one per line is one",
         3,
         0,
         true,
         QPoint(0, 0),
         {},
         {{0, 0}, {0, 13}, {0, 26}},
         QSize(10, 36)},
        {"nothing", 0, 2, true, QPoint(0, 0), {}, {}, QSize(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Owns the frame and its widgets, so every row begins with nothing left over from the one
        // before.
        QWidget parent;
        TestGrid grid;
        grid.gaps = c.gaps;
        std::vector<QWidget*> created;
        QObject::connect(&grid, &CGridLayout::widgetCreated,
                         [&](QWidget* widget) { created.push_back(widget); });
        QFrame* frame =
            grid.createGroup(&parent, QPoint(30, 40), 7, c.count, c.perLine, 2, 3, c.horizontal, c.start);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->parentWidget(), &parent);
        EXPECT_EQ(frame->frameShape(), QFrame::NoFrame);
        EXPECT_EQ(frame->frameShadow(), QFrame::Plain);
        EXPECT_EQ(frame->lineWidth(), 0);
        EXPECT_EQ(frame->pos(), QPoint(30, 40));
        EXPECT_EQ(frame->size(), c.frameSize);
        EXPECT_EQ(childPositions(*frame), c.positions);
        // The signal is emitted for each number, including those without a widget, where it
        // carries null.
        EXPECT_EQ(created.size(), static_cast<size_t>(c.count));
        // Numbers start at 1 and the vector at 0, hence the subtraction.
        for (int gap : c.gaps)
            EXPECT_EQ(created.at(static_cast<size_t>(gap - 1)), nullptr);
        for (int argument : grid.arguments)
            EXPECT_EQ(argument, 7);
    }
}

TEST(CGridLayoutTest, ShortFormUsesTheMembersAndTheOwnParent) {
    QWidget parent;
    TestGrid grid(&parent);
    grid.setMembers(QPoint(3, 4), 3, 3, true);
    // With a null parent the frame goes to the widget given to the constructor, and all other
    // values come from the members.
    QFrame* frame = grid.createGroup(nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->parentWidget(), &parent);
    EXPECT_EQ(frame->pos(), QPoint(3, 4));
    // The origin (3, 4) moves only the frame; the widgets inside still start at (0, 0).
    EXPECT_EQ(childPositions(*frame), (std::vector<QPoint>{{0, 0}, {12, 0}, {24, 0}}));
    EXPECT_EQ(grid.numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(grid.arguments, (std::vector<int>{9, 9, 9}));
}

} // namespace
