// The name editor: the characters it takes, writing a name when editing
// ends, the trimmed display, Escape and changes from the instrument while
// typing, and the unbound search field.
#include "widgets/NameEditor.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/tests/ValueMemAPI.h"
#include "framework/modelservice/ModelServiceIMemAPI.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMetaEnum>
#include <QRegularExpressionValidator>

#include <vector>

namespace {

using tollan_test::drainEvents;

// The one address the test memory answers for; a read with another block, parameter or channel
// fails.
constexpr short kNameBlock = 30;
constexpr short kNameParameter = 0;
constexpr short kNameChannel = 0;

// The model service's string operations over one stored name.
class NameMemory : public ModelServiceIMemAPI_tollan {
public:
    QString stored;
    // The writes are kept as a list beside the stored name, so a second write of the same text
    // still shows up.
    std::vector<QString> writes;
    int undoSteps = 0;
    int reads = 0;

    // There is no other interface to hand out. The out pointer is cleared before the refusal, as
    // COM callers expect.
    HRESULT QueryInterface(CFUUIDBytes, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constant because the object is a member of the fixture and must not be
    // deleted through Release.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    int MAPI_incDecMode() const override { return 0; }

    HRESULT MAPI_getStringParam(short block, short parameter, short channel, QString& text) const override {
        // The method is const in the interface, so the counter is reached through a cast. It rises
        // before the address is checked, which means refused reads count too.
        ++const_cast<NameMemory*>(this)->reads;
        if (block != kNameBlock || parameter != kNameParameter || channel != kNameChannel) return E_FAIL;
        text = stored;
        return S_OK;
    }
    // The address is not checked here, so a write to a wrong one would still be recorded and would
    // fail a test that expects none.
    HRESULT MAPI_setStringParam(short, short, short, const QString& text) override {
        stored = text;
        writes.push_back(text);
        return S_OK;
    }
    // Counts the calls, so a test can tell one undo step for an edit from several or none.
    HRESULT MAPI_save4undo(TMemProxy_tollan*) override {
        ++undoSteps;
        return S_OK;
    }
    HRESULT MAPI_registerObserver(TMemProxyBasic_tollan*, unsigned int, TObserverProxy*) override {
        return S_OK;
    }
    HRESULT MAPI_unregisterObserver(TMemProxyBasic_tollan*, unsigned int) override { return S_OK; }
    HRESULT MAPI_showInformation(TMemProxy_tollan*) override { return S_OK; }
    HRESULT MAPI_hideInformation(TMemProxy_tollan*) override { return S_OK; }
};

// Counts the emissions of one signal of an object.
struct NameSignalCount {
    // abortEdit belongs to the base line edit and acceptEdit to the name editor. Their member
    // pointers differ in type, which picks the constructor, and the cast to the base matches the
    // first one.
    NameSignalCount(QObject* sender, void (NS_Utilities_tollan::CCustomLineEdit::*signal)()) {
        QObject::connect(
            static_cast<NS_Utilities_tollan::CCustomLineEdit*>(qobject_cast<CNameEditor_tollan*>(sender)),
            signal, [this] { ++value; });
    }
    NameSignalCount(QObject* sender, void (CNameEditor_tollan::*signal)()) {
        QObject::connect(qobject_cast<CNameEditor_tollan*>(sender), signal, [this] { ++value; });
    }
    int count() const { return value; }
    int value = 0;
};

// Sends the event straight to the widget and returns when it has been handled. The real focus does
// not move, so this works without a visible or active window.
void nameFocus(QWidget& widget, QEvent::Type type, Qt::FocusReason reason = Qt::OtherFocusReason) {
    QFocusEvent event(type, reason);
    QCoreApplication::sendEvent(&widget, &event);
}

// A line edit inserts the text of a key event, not its code, so tests that type characters must
// pass both.
void nameKey(QWidget& widget, QEvent::Type type, int code, const QString& text = QString()) {
    QKeyEvent event(type, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&widget, &event);
}

class NameEditorTest : public ::testing::Test {
protected:
    // The editor sits in an inner widget and not directly in the window, so tests can see that the
    // focus goes to that parent when an edit ends.
    NameEditorTest() {
        parent = new QWidget(&window);
        parent->resize(200, 40);
        editor = new CNameEditor_tollan(parent, "multiNameEdit");
        editor->setMaxLength(20);
        memory.stored = QStringLiteral("Piano");
    }
    ~NameEditorTest() override {
        // The editor is deleted before the members are destroyed, since it may still point to the
        // memory. The guarded pointer yields null if it is already gone.
        delete editor.data();
        drainEvents();
    }

    // Sets by hand the address, the memory and the connected mark, in place of a binding through
    // the page. The final call loads the stored name into the field.
    void bind() {
        editor->setMemAPIaddress(kNameBlock, kNameParameter, kNameChannel);
        editor->memAPI = &memory;
        editor->connected = true;
        editor->process(nullptr, 0, 1);
    }
    // Typing as the user does: the text changes, nothing is written yet.
    void type(const QString& text) { editor->QLineEdit::setText(text); }
    // A real focus change needs a window that is shown and active. The focus-in event it causes
    // starts the edit, and tests of hasFocus or focusWidget depend on this path.
    void focusForReal() {
        window.show();
        QApplication::setActiveWindow(&window);
        editor->setFocus(Qt::MouseFocusReason);
    }

    tollan_test::ServerUse server;
    NameMemory memory;
    QWidget window;
    QWidget* parent = nullptr;
    QPointer<CNameEditor_tollan> editor;
};

TEST_F(NameEditorTest, ConstructionAndProperties) {
    EXPECT_STREQ(editor->metaObject()->className(), "CNameEditor");
    EXPECT_EQ(editor->focusPolicy(), Qt::ClickFocus);
    EXPECT_TRUE(editor->hasMouseTracking());
    EXPECT_EQ(editor->trancateMode(), CNameEditor_tollan::TrancateNone);
    EXPECT_FALSE(editor->isEditing());
    // The validator installed in the line edit is the same object the editor hands out, so the
    // rules tested through one hold for the other.
    EXPECT_EQ(editor->validator(), editor->nameValidator());

    const QMetaObject* meta = editor->metaObject();
    const QMetaEnum modes = meta->enumerator(meta->indexOfEnumerator("TrancateMode"));
    ASSERT_TRUE(modes.isValid());
    // The modes are looked up by their names in the meta object because properties set by name or
    // number rely on these values staying fixed.
    EXPECT_EQ(modes.keyToValue("TrancateBothSpaces"), 3);
    EXPECT_TRUE(editor->setProperty("trancateMode", 2));
    EXPECT_EQ(editor->trancateMode(), CNameEditor_tollan::TrancateRightSpaces);
    // Lookup by signature gives -1 for an unknown name, so renaming a signal or a slot, or
    // changing its argument type, fails here.
    for (const char* signal : {"abortEdit()", "acceptEdit()"})
        EXPECT_GE(meta->indexOfSignal(signal), 0) << signal;
    for (const char* slot : {"forceAbort()", "finishEditing()", "setText(QString&)"})
        EXPECT_GE(meta->indexOfSlot(slot), 0) << slot;

    // Colours are written to every colour group.
    editor->setProperty("baseColor", QColor(1, 2, 3));
    editor->setTextColor(QColor(4, 5, 6));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_EQ(editor->palette().color(group, QPalette::Base), QColor(1, 2, 3));
        EXPECT_EQ(editor->palette().color(group, QPalette::Text), QColor(4, 5, 6));
    }
    EXPECT_EQ(editor->property("baseColor").value<QColor>(), QColor(1, 2, 3));
}

TEST_F(NameEditorTest, ValidatorTakesPrintableAsciiExceptTheColon) {
    const QValidator* validator = editor->validator();
    ASSERT_NE(validator, nullptr);
    EXPECT_NE(qobject_cast<const QRegularExpressionValidator*>(validator), nullptr);
    // The loop covers the 95 printable characters from the space to the tilde. It ends at 0x7E, so
    // the counter goes no higher than 0x7F and fits even a signed char.
    for (char c = 0x20; c <= 0x7E; ++c) {
        QString text(QChar::fromLatin1(c));
        int position = 0;
        // Invalid, not Intermediate, is required: a line edit lets intermediate text stand but
        // refuses invalid text at once.
        const QValidator::State expected = c == ':' ? QValidator::Invalid : QValidator::Acceptable;
        EXPECT_EQ(validator->validate(text, position), expected) << "character " << int(c);
    }
    struct Case {
        QString text;
        QValidator::State expected;
    };
    // The tab is accepted although it lies below the printable range, and so is an empty name. The
    // delete character 0x7F and letters beyond ASCII are refused.
    const Case cases[] = {
        {QString(), QValidator::Acceptable},
        {QStringLiteral("Init Voice 01"), QValidator::Acceptable},
        {QStringLiteral("a\tb"), QValidator::Acceptable},
        {QStringLiteral("[Pad] \"x\" \\ (y)"), QValidator::Acceptable},
        {QStringLiteral("Bass:1"), QValidator::Invalid},
        {QStringLiteral(":"), QValidator::Invalid},
        {QString(QChar(0xE9)), QValidator::Invalid},
        {QStringLiteral("a\x7f"), QValidator::Invalid},
    };
    for (const Case& c : cases) {
        QString text = c.text;
        int position = 0;
        EXPECT_EQ(validator->validate(text, position), c.expected) << c.text.toStdString();
    }
}

TEST_F(NameEditorTest, TypingAColonIsRefusedAndAPasteWithOneIsRefusedWhole) {
    type(QStringLiteral("Ab"));
    // Puts the cursor behind the text without selecting it, so accepted characters are appended
    // and replace nothing.
    editor->end(false);
    nameKey(*editor, QEvent::KeyPress, Qt::Key_Colon, QStringLiteral(":"));
    EXPECT_EQ(editor->text(), QStringLiteral("Ab"));
    nameKey(*editor, QEvent::KeyPress, Qt::Key_Semicolon, QStringLiteral(";"));
    EXPECT_EQ(editor->text(), QStringLiteral("Ab;"));

    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    // The validator judges the text as it would be after the paste. One colon makes the result
    // invalid, so nothing of the clipboard is inserted, not even the valid letters.
    clipboard->setText(QStringLiteral("cd:ef"));
    editor->paste();
    EXPECT_EQ(editor->text(), QStringLiteral("Ab;"));
    clipboard->setText(QStringLiteral("cd ef"));
    editor->paste();
    EXPECT_EQ(editor->text(), QStringLiteral("Ab;cd ef"));
}

// While the user edits, a typed letter the name cannot hold but has a plain
// form of is written in that form where it is typed; whatever is still refused
// is named under the field, with the characters a name takes, until the edit
// ends. Nothing disappears without a word.
TEST_F(NameEditorTest, TypedLettersAreWrittenPlainOrNamedUnderTheField) {
    struct Case {
        const char* label;
        QString typed;
        QString shown;
        QStringList said;
    };
    // In the first case the final e comes from the last letter typed, not from the umlaut: the
    // capital loses its dots and becomes U, the two Japanese characters are dropped and named, and
    // the accented e is written plain.
    const Case cases[] = {
        {"umlauts and Japanese", QStringLiteral("Ärger Ü日本é"), QStringLiteral("Arger Ue"),
         {QStringLiteral("日"), QStringLiteral("本")}},
        {"accents only", QStringLiteral("Crème brûlée"), QStringLiteral("Creme brulee"), {}},
        {"full-width letters", QStringLiteral("Ｐｉａｎｏ２"), QStringLiteral("Piano2"), {}},
        {"a letter without a plain form", QStringLiteral("Straße"), QStringLiteral("Strae"), {QStringLiteral("ß")}},
        {"the colon", QStringLiteral("Bass:1"), QStringLiteral("Bass1"), {QStringLiteral(":")}},
        {"a sign outside the plane", QStringLiteral("\U0001D11E Clef"), QStringLiteral(" Clef"),
         {QStringLiteral("\U0001D11E")}},
    };
    bind();
    focusForReal();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The Return at the end of the previous case finished the edit, so each case starts a new
        // one.
        nameFocus(*editor, QEvent::FocusIn, Qt::MouseFocusReason);
        ASSERT_TRUE(editor->isEditing());
        // The call is qualified to reach the plain line edit and bypass the setText slot of the
        // name editor; it empties the field while the edit goes on.
        editor->QLineEdit::setText(QString());
        // One key a character, as a keyboard or an input method sends them.
        const QString typed = c.typed;
        for (qsizetype i = 0; i < typed.size(); ++i) {
            // A sign outside the basic plane takes two UTF-16 units and must arrive as one key.
            // For the clef the length is 2, and the extra step below skips its second half.
            const qsizetype length = typed.at(i).isHighSurrogate() ? 2 : 1;
            nameKey(*editor, QEvent::KeyPress, Qt::Key_unknown, typed.mid(i, length));
            i += length - 1;
        }
        EXPECT_EQ(editor->text(), c.shown);
        const QLabel* note = editor->refusalNote();
        if (c.said.isEmpty()) {
            // The note may not exist yet or may be left hidden from an earlier case; both mean
            // that nothing is said.
            EXPECT_TRUE(!note || note->isHidden());
        } else {
            ASSERT_NE(note, nullptr);
            EXPECT_TRUE(note->isVisible());
            // The note must name the refused characters in the order they were typed, gathered
            // over the whole edit: after two refusals it lists both, not the last alone.
            EXPECT_EQ(note->text(), CNameEditor_tollan::refusalText(c.said));
            for (const QString& character : c.said)
                EXPECT_TRUE(note->text().contains(QStringLiteral("\u201C%1\u201D").arg(character)));
            EXPECT_TRUE(note->text().contains(QStringLiteral("A-Z, a-z, 0-9, spaces")));
            // The note stands under the field.
            EXPECT_GE(note->geometry().top(), editor->mapToGlobal(QPoint(0, editor->height())).y());
        }
        nameKey(*editor, QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_FALSE(editor->isEditing());
        // What was shown is what gets stored: the plain forms go in, the refused characters are
        // gone, and the space before Clef is kept because no trimming is set.
        EXPECT_EQ(memory.stored, c.shown);
        EXPECT_TRUE(!editor->refusalNote() || editor->refusalNote()->isHidden());
    }
}

TEST_F(NameEditorTest, TheSignsANameTakesAreTheOnesThePatternTakes) {
    const QString text = CNameEditor_tollan::refusalText({QStringLiteral(":")});
    // Section 2 skips the first two lines of the message and keeps the rest, which is the list of
    // signs.
    const QString signs = text.section(QLatin1Char('\n'), 2);
    EXPECT_EQ(signs, QStringLiteral("! \" # $ % & ' ( ) * + , - . / ; < = > ? @ [ \\ ] ^ _ ` { | } ~"));
    EXPECT_FALSE(signs.contains(QLatin1Char(':')));
}

// A name the program shows is shown as stored, whatever it holds, and says nothing.
TEST_F(NameEditorTest, AStoredNameIsShownAsItIs) {
    // This name could not be typed, as it holds an accented letter and a colon. A line edit does
    // not apply its validator to text set by the program, so it can still be displayed.
    memory.stored = QStringLiteral("Café:1");
    bind();
    EXPECT_EQ(editor->text(), QStringLiteral("Café:1"));
    // Null, not merely hidden: displaying a name does not even create the note.
    EXPECT_EQ(editor->refusalNote(), nullptr);
}

TEST_F(NameEditorTest, FinishingWithoutAChangeWritesNothing) {
    bind();
    EXPECT_EQ(editor->text(), QStringLiteral("Piano"));
    NameSignalCount accepted(editor.data(), &CNameEditor_tollan::acceptEdit);
    nameFocus(*editor, QEvent::FocusIn);
    EXPECT_TRUE(editor->isEditing());
    editor->finishEditing();
    EXPECT_FALSE(editor->isEditing());
    // Finishing an unchanged name still reports acceptEdit once, but it must cost neither a write
    // nor an undo step.
    EXPECT_TRUE(memory.writes.empty());
    EXPECT_EQ(memory.undoSteps, 0);
    EXPECT_EQ(accepted.count(), 1);
}

TEST_F(NameEditorTest, ReturnWritesAChangedNameOnceWithOneUndoStep) {
    bind();
    focusForReal();
    ASSERT_TRUE(editor->hasFocus());
    ASSERT_TRUE(editor->isEditing());
    NameSignalCount accepted(editor.data(), &CNameEditor_tollan::acceptEdit);
    type(QStringLiteral("Organ "));
    // Return finishes the edit and also sends the focus to the parent. The loss of focus could
    // finish it a second time, so one write, one undo step and one signal show that the first
    // finish ended the edit for good.
    nameKey(*editor, QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_FALSE(editor->isEditing());
    ASSERT_EQ(memory.writes.size(), 1u);
    EXPECT_EQ(memory.writes[0], QStringLiteral("Organ ")); // written as typed
    EXPECT_EQ(memory.undoSteps, 1);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_FALSE(editor->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), parent);
}

TEST_F(NameEditorTest, LeavingTheFieldFinishesTheEdit) {
    bind();
    focusForReal();
    ASSERT_TRUE(editor->isEditing());
    type(QStringLiteral("Strings"));
    // No key is pressed here; taking the focus away is what ends the edit and writes the name.
    parent->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(editor->isEditing());
    ASSERT_EQ(memory.writes.size(), 1u);
    EXPECT_EQ(memory.stored, QStringLiteral("Strings"));
}

TEST_F(NameEditorTest, TrimModesChangeOnlyTheDisplay) {
    struct Case {
        CNameEditor_tollan::TrancateMode mode;
        QString stored;
        QString shown;
    };
    // A name made of spaces alone is a special case: trimming one side leaves it as it is, while
    // trimming both sides shows an empty field. The last case shows that a tab counts as a space
    // to trim.
    const Case cases[] = {
        {CNameEditor_tollan::TrancateNone, QStringLiteral("  Pad  "), QStringLiteral("  Pad  ")},
        {CNameEditor_tollan::TrancateLeftSpaces, QStringLiteral("  Pad  "), QStringLiteral("Pad  ")},
        {CNameEditor_tollan::TrancateRightSpaces, QStringLiteral("  Pad  "), QStringLiteral("  Pad")},
        {CNameEditor_tollan::TrancateBothSpaces, QStringLiteral("  Pad  "), QStringLiteral("Pad")},
        {CNameEditor_tollan::TrancateLeftSpaces, QStringLiteral("    "), QStringLiteral("    ")},
        {CNameEditor_tollan::TrancateRightSpaces, QStringLiteral("    "), QStringLiteral("    ")},
        {CNameEditor_tollan::TrancateBothSpaces, QStringLiteral("    "), QString()},
        {CNameEditor_tollan::TrancateRightSpaces, QStringLiteral("Lead\t "), QStringLiteral("Lead")},
    };
    bind();
    for (const Case& c : cases) {
        editor->setTrancateMode(c.mode);
        memory.stored = c.stored;
        // A notification with these arguments makes the field read the stored name again and show
        // it in the current mode.
        editor->process(nullptr, 0, 0);
        EXPECT_EQ(editor->text(), c.shown) << int(c.mode) << " '" << c.stored.toStdString() << "'";
        // Finishing what was shown keeps the stored name with its spaces.
        nameFocus(*editor, QEvent::FocusIn);
        // Whether the name changed is judged against what was shown, not against the stored text.
        // Otherwise entering and leaving a field that shows Pad would strip the spaces from the
        // stored name.
        editor->finishEditing();
        EXPECT_EQ(memory.stored, c.stored) << int(c.mode);
    }
    EXPECT_TRUE(memory.writes.empty());
    EXPECT_EQ(memory.undoSteps, 0);
}

TEST_F(NameEditorTest, ATypedNameIsWrittenAsItIsShown) {
    struct Case {
        CNameEditor_tollan::TrancateMode mode;
        QString typed;
        QString written;
    };
    // Trimming touches the ends alone: the two spaces inside Night  Pad survive. Spaces typed on
    // their own follow the display rule, so both sides give an empty name and the right side keeps
    // them.
    const Case cases[] = {
        {CNameEditor_tollan::TrancateNone, QStringLiteral(" Organ "), QStringLiteral(" Organ ")},
        {CNameEditor_tollan::TrancateLeftSpaces, QStringLiteral("  Organ "), QStringLiteral("Organ ")},
        {CNameEditor_tollan::TrancateRightSpaces, QStringLiteral(" Organ\t "), QStringLiteral(" Organ")},
        {CNameEditor_tollan::TrancateBothSpaces, QStringLiteral("\t Night  Pad  "), QStringLiteral("Night  Pad")},
        {CNameEditor_tollan::TrancateBothSpaces, QStringLiteral("   "), QString()},
        {CNameEditor_tollan::TrancateRightSpaces, QStringLiteral("   "), QStringLiteral("   ")},
    };
    bind();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        editor->setTrancateMode(c.mode);
        // Each case starts from the same stored name, which differs from the texts typed, so
        // exactly one write is due.
        memory.stored = QStringLiteral("Piano");
        memory.writes.clear();
        editor->process(nullptr, 0, 0);
        nameFocus(*editor, QEvent::FocusIn);
        type(c.typed);
        editor->finishEditing();
        ASSERT_EQ(memory.writes.size(), 1u);
        EXPECT_EQ(memory.writes[0], c.written);
        // The field takes over the trimmed text as well, so the display and the stored name agree
        // after the edit.
        EXPECT_EQ(editor->text(), c.written);
    }
    // A typed name that trims to the stored one writes nothing.
    editor->setTrancateMode(CNameEditor_tollan::TrancateBothSpaces);
    memory.stored = QStringLiteral("Piano");
    memory.writes.clear();
    // The cases above have already added undo steps, so the check compares with this count instead
    // of zero.
    const int steps = memory.undoSteps;
    nameFocus(*editor, QEvent::FocusIn);
    // Trimmed on both sides this is Piano again. The comparison comes after the trimming, so there
    // is nothing to write, and the field drops the extra spaces.
    type(QStringLiteral(" Piano  "));
    editor->finishEditing();
    EXPECT_TRUE(memory.writes.empty());
    EXPECT_EQ(memory.undoSteps, steps);
    EXPECT_EQ(editor->text(), QStringLiteral("Piano"));
}

TEST_F(NameEditorTest, EscapeRestoresTheStoredNameAndFocusesTheParent) {
    bind();
    focusForReal();
    ASSERT_TRUE(editor->isEditing());
    NameSignalCount aborted(editor.data(), &NS_Utilities_tollan::CCustomLineEdit::abortEdit);
    NameSignalCount accepted(editor.data(), &CNameEditor_tollan::acceptEdit);
    type(QStringLiteral("Changed"));
    // Escape acts when the key is released, so a press alone would not end the edit.
    nameKey(*editor, QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_EQ(editor->text(), QStringLiteral("Piano"));
    EXPECT_FALSE(editor->isEditing());
    EXPECT_EQ(aborted.count(), 1);
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), parent);
    // The focus has moved to the parent, which elsewhere finishes an edit. The edit must be closed
    // before that happens, or the abandoned text would be written.
    EXPECT_TRUE(memory.writes.empty());
    EXPECT_EQ(memory.undoSteps, 0);
}

TEST_F(NameEditorTest, AChangeFromTheInstrumentWhileTypingAbortsTheEdit) {
    bind();
    focusForReal();
    ASSERT_TRUE(editor->isEditing());
    NameSignalCount aborted(editor.data(), &NS_Utilities_tollan::CCustomLineEdit::abortEdit);
    type(QStringLiteral("Half-typ"));
    memory.stored = QStringLiteral("Brass");
    // The same notification that refreshes an idle field ends a running edit: the typed text is
    // dropped in favour of the new name, and abortEdit is reported once.
    editor->process(nullptr, 0, 0);
    EXPECT_EQ(editor->text(), QStringLiteral("Brass"));
    EXPECT_FALSE(editor->isEditing());
    EXPECT_EQ(aborted.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), parent);
    EXPECT_TRUE(memory.writes.empty());
}

TEST_F(NameEditorTest, OtherNotificationsLeaveTheTypedTextAlone) {
    bind();
    nameFocus(*editor, QEvent::FocusIn);
    type(QStringLiteral("Typing"));
    memory.stored = QStringLiteral("Brass");
    // The first number tells the kinds of notification apart: 0 reloads the name, while 1 leaves
    // both the text and the edit as they are.
    editor->process(nullptr, 1, 0);
    EXPECT_EQ(editor->text(), QStringLiteral("Typing"));
    EXPECT_TRUE(editor->isEditing());

    QByteArray bytes;
    {
        // The inner block ends the writing stream before the bytes are read back.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        editor->copyParameters(out, 0);
    }
    EXPECT_EQ(editor->text(), QStringLiteral("Typing"));
    QDataStream in(bytes);
    TParamInfoReader record(nullptr);
    ASSERT_TRUE(record.read(in));
    EXPECT_EQ(record.block, kNameBlock);
    EXPECT_EQ(record.parameter, kNameParameter);
    // The record carries the name from the memory, not the unfinished text in the field, so a copy
    // made during an edit takes the stored state.
    EXPECT_EQ(record.variant.toString(), QStringLiteral("Brass"));
    // Nothing is left after the first record, so the editor contributes exactly one.
    EXPECT_TRUE(in.atEnd());
    EXPECT_TRUE(memory.writes.empty());
}

TEST_F(NameEditorTest, FocusMovingToAPopupDoesNotFinish) {
    bind();
    nameFocus(*editor, QEvent::FocusIn);
    type(QStringLiteral("Menu"));
    // The menu is a child of the editor but lives on the stack. It is destroyed at the end of the
    // test, before the fixture deletes the editor, so it is not deleted twice.
    QMenu menu(editor);
    menu.addAction(QStringLiteral("Copy"));
    menu.popup(QPoint(0, 0));
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);
    // The focus goes to a popup that is still open, as with a context menu. The edit must survive
    // this, or opening the menu would write a half-typed name.
    nameFocus(*editor, QEvent::FocusOut, Qt::PopupFocusReason);
    EXPECT_TRUE(editor->isEditing());
    EXPECT_TRUE(memory.writes.empty());
    menu.close();
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    // With the popup closed, an ordinary loss of focus finishes the edit and writes the text that
    // was kept.
    nameFocus(*editor, QEvent::FocusOut, Qt::MouseFocusReason);
    EXPECT_FALSE(editor->isEditing());
    ASSERT_EQ(memory.writes.size(), 1u);
    EXPECT_EQ(memory.writes[0], QStringLiteral("Menu"));
}

TEST_F(NameEditorTest, UnboundOrOtherMemoryNeverWrites) {
    editor->setTrancateMode(CNameEditor_tollan::TrancateBothSpaces);
    NameSignalCount accepted(editor.data(), &CNameEditor_tollan::acceptEdit);
    nameFocus(*editor, QEvent::FocusIn);
    type(QStringLiteral("  search  "));
    editor->finishEditing();
    // A field without a memory still trims its text and reports acceptEdit, which is what a search
    // field needs.
    EXPECT_EQ(editor->text(), QStringLiteral("search"));
    EXPECT_EQ(accepted.count(), 1);

    // A memory that is not the model service: the field only displays.
    tollan_test::ValueMemAPI values;
    editor->setMemAPIaddress(kNameBlock, kNameParameter, kNameChannel);
    editor->memAPI = &values;
    editor->connected = true;
    // The address is valid, but this memory offers no name to read, so the notification leaves the
    // text in place.
    editor->process(nullptr, 0, 0);
    EXPECT_EQ(editor->text(), QStringLiteral("search"));
    nameFocus(*editor, QEvent::FocusIn);
    type(QStringLiteral("other"));
    editor->finishEditing();
    EXPECT_EQ(editor->text(), QStringLiteral("other"));
    EXPECT_TRUE(values.writes.empty());
    // The second memory is a local object and dies at the end of this test, before the editor
    // does, so the editor is detached from it first.
    editor->connected = false;
    editor->memAPI = nullptr;
    EXPECT_TRUE(memory.writes.empty());
    // The fixture memory was not bound in this test, so even a single read would mean the editor
    // had found it by some other way.
    EXPECT_EQ(memory.reads, 0);
}

} // namespace
