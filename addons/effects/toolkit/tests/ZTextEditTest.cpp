/*
 * Checks the text analysers by themselves, then the text field in front of a fake in-place editor.
 * A test sends presses, keys or draw calls to the field; the fake back end writes what reaches it
 * into one shared string log, while values the field reports land in a separate value log.
 * Accepted text comes back through the analyser and is divided by the display range, so most
 * expected values read as a plain number over 127. The back end copies its ability to edit when it
 * is built, so that choice has to be made before the field is created.
 */
#include "addons/effects/toolkit/ZTextEdit.h"
#include "addons/effects/toolkit/ZTextAnalyzer.h"
#include "addons/effects/toolkit/ZTextEditImp.h"

#include "addons/effects/toolkit/ZEditorWrapper.h"
#include "addons/effects/toolkit/ZGuiEditor.h"
#include "addons/effects/toolkit/tests/GestureTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using gesture_test::CanvasRig;
using gesture_test::EventRig;
using gesture_test::ValueLog;
using Lines = std::vector<std::string>;

// The suffix is case sensitive here: "2 m" loses its space and gives 2 * 0.001 = 0.002, while "2M"
// gives two million. A suffix needs a number in front of it and must come last, so "k" and "1k5"
// are refused.
TEST(ZTextAnalyzerReal, ChecksAndConvertsNumbersWithScaleSuffixes) {
    struct Case {
        const char* input;
        bool valid;
        const char* cleaned;
        float value;
    } cases[] = {
        {"1.5k", true, "1.5k", 1500.0f}, {"2 m", true, "2m", 0.002f},
        {"-3", true, "-3", -3.0f},       {"+4.25", true, "+4.25", 4.25f},
        {"2M", true, "2M", 2000000.0f},  {"5n", true, "5n", 0.000005f}, // a millionth, not a billionth
        {"1..2", true, "1..2", 1.0f}, // the conversion stops at the second point
        {".5", true, ".5", 0.5f},        {"k", false, "k", 0.0f},
        {"1k5", false, "1k5", 0.0f},     {"1e3", false, "1e3", 0.0f},
        {"", false, "", 0.0f},           {"   ", false, "", 0.0f},
        {"12x", false, "12x", 0.0f},
    };
    ZTextAnalyzerReal analyzer;
    for (const Case& c : cases) {
        // isValid rewrites the text it is given, so each input is copied from its literal into a
        // writable buffer first.
        char text[256];
        std::snprintf(text, sizeof text, "%s", c.input);
        // This call has to come first: the comparison of the cleaned text and the conversion below
        // both read the buffer as isValid left it.
        EXPECT_EQ(analyzer.isValid(text), c.valid) << '"' << c.input << '"';
        EXPECT_STREQ(text, c.cleaned) << '"' << c.input << '"';
        // Refused rows skip the conversion, so the 0.0f in their value column is never compared.
        if (c.valid) {
            EXPECT_FLOAT_EQ(analyzer.toValue(text), c.value) << '"' << c.input << '"';
        }
    }
}

// A note number is (octave + 2) * 12 plus the semitone: "c#3" gives 5 * 12 + 1 = 61 and "a#-1"
// gives 1 * 12 + 10 = 22. "G#8" would be 10 * 12 + 8 = 128 and is refused. Upper-casing happens
// before the suffix is read, so "2m" means two million here but two thousandths to the real
// analyser. A refused text is left upper-cased too, as "1k" shows.
TEST(ZTextAnalyzerMidi, AcceptsNoteNamesInAnyCaseAndUpperCasesNumbers) {
    struct Case {
        const char* input;
        bool valid;
        const char* cleaned;
        float value;
    } cases[] = {
        {"c#3", true, "C#3", 61.0f}, {"G8", true, "G8", 127.0f},    {"C-2", true, "C-2", 0.0f},
        {"c 3", true, "C3", 60.0f},  {"a#-1", true, "A#-1", 22.0f}, {"2m", true, "2M", 2000000.0f},
        {"64", true, "64", 64.0f},   {"1k", false, "1K", 0.0f},     {"H3", false, "H3", 0.0f},
        {"G#8", false, "G#8", 0.0f}, // past note 127
    };
    ZTextAnalyzerMidi analyzer;
    for (const Case& c : cases) {
        char text[256];
        std::snprintf(text, sizeof text, "%s", c.input);
        EXPECT_EQ(analyzer.isValid(text), c.valid) << '"' << c.input << '"';
        EXPECT_STREQ(text, c.cleaned) << '"' << c.input << '"';
        if (c.valid) {
            EXPECT_FLOAT_EQ(analyzer.toValue(text), c.value) << '"' << c.input << '"';
        }
    }
}

TEST(ZTextAnalyzerMidi, NoteNamesCoverTheWholeRange) {
    // The longest names, such as "C#-2", need four characters and a terminator.
    char name[8];
    ASSERT_TRUE(ZTextAnalyzerMidi::noteName(0, name));
    EXPECT_STREQ(name, "C-2");
    ASSERT_TRUE(ZTextAnalyzerMidi::noteName(60, name));
    EXPECT_STREQ(name, "C3");
    ASSERT_TRUE(ZTextAnalyzerMidi::noteName(127, name));
    EXPECT_STREQ(name, "G8");
    // Numbers on either side of 0..127 are answered with false, so a caller has to check the
    // result before it uses the name.
    EXPECT_FALSE(ZTextAnalyzerMidi::noteName(128, name));
    EXPECT_FALSE(ZTextAnalyzerMidi::noteName(-1, name));
    // The round trip proves that all 128 names differ and that noteIndex reads back exactly what
    // noteName writes, including the sharps and the negative octaves.
    for (SINT32 n = 0; n < 128; ++n) {
        ZTextAnalyzerMidi::noteName(n, name);
        EXPECT_EQ(ZTextAnalyzerMidi::noteIndex(name), n) << name;
    }
}

// An in-place editor whose answers a test sets: `canEdit` false behaves like
// a platform without one.
class FakeTextEditImp : public ZTextEditImp {
public:
    // The log is held by reference and has to outlive the fake.
    explicit FakeTextEditImp(std::vector<std::string>& log) : m_log(log) {}

    void setEditText(const char* text) override { m_log.push_back(std::string("setEditText ") + text); }
    // strncpy adds no terminator when the typed text has `length` or more characters, so one is
    // written by hand at text[length]. The caller's buffer therefore needs length + 1 bytes.
    void getEditText(char* text, SINT32 length) override {
        std::strncpy(text, typed.c_str(), static_cast<std::size_t>(length));
        text[length] = 0;
    }
    bool beginEdit(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) override {
        m_log.push_back("beginEdit");
        // A refused start leaves `editing` false, so the field goes on treating the back end as
        // idle.
        editing = canEdit;
        return canEdit;
    }
    // The answer is the same for accept and cancel, so the field cannot tell from it whether to
    // take the text; it has to go by its own `accept` argument. Editing is over either way, which
    // lets a later double click start again.
    bool endEdit(bool accept) override {
        m_log.push_back(std::string("endEdit ") + (accept ? "accept" : "cancel"));
        editing = false;
        return canEdit;
    }
    bool isEditing() const override { return editing; }
    void drawEnabled(ZCanvas&, UINT32) override { m_log.push_back("drawEnabled"); }
    void drawDisabled(ZCanvas&, UINT32) override { m_log.push_back("drawDisabled"); }
    bool editMouseDown(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) override { return note("mouseDown"); }
    bool editMouseMoved(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) override {
        return note("mouseMoved");
    }
    bool editMouseUp(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) override { return note("mouseUp"); }
    bool editKeyDown(ZEvent&, SINT32, SINT32, SINT32 code, UINT32) override {
        return note("keyDown " + std::to_string(code));
    }
    bool editKeyRepeat(ZEvent&, SINT32, SINT32, SINT32, UINT32) override { return note("keyRepeat"); }
    bool editKeyUp(ZEvent&, SINT32, SINT32, SINT32, UINT32) override { return note("keyUp"); }
    void editIdle(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) override { m_log.push_back("idle"); }

    bool canEdit = true;
    bool editing = false;
    std::string typed;

private:
    // The entry is written before the answer is given, so an event the back end refuses still
    // shows in the log.
    bool note(const std::string& what) {
        m_log.push_back(what);
        return canEdit;
    }
    std::vector<std::string>& m_log;
};

// Only createTextEditImp does any work; the other overrides answer with false, null or nothing
// because the base class demands them.
class TextEditWrapper : public ZEditorWrapper {
public:
    explicit TextEditWrapper(std::vector<std::string>& log) : m_log(log) {}
    bool effectRequest(SINT32, void*) override { return false; }
    bool getEffectProperty(SINT32, void*) override { return false; }
    void changeParameter(SINT32, float) override {}
    void sizeChanged(SINT32, SINT32) override {}
    void hostRequest(SINT32, void*) override {}
    ZBitmapImp* createBitmapImp(SINT32) override { return nullptr; }
    ZMatrixMenuImp* createMatrixMenuImp() override { return nullptr; }
    ZTextEditImp* createTextEditImp() override {
        made = new FakeTextEditImp(m_log);
        // The flag is copied once, so changing the wrapper's canEdit later does not affect a back
        // end that already exists.
        made->canEdit = canEdit;
        return made;
    }

    bool canEdit = true;
    // Lets a test reach the back end to set `typed`. The wrapper never deletes it, and a second
    // field's back end replaces the pointer.
    FakeTextEditImp* made = nullptr;

private:
    std::vector<std::string>& m_log;
};

// Rounds to a whole number, so a value such as 50/127 that comes back as 49.99999 still reads
// "50". The buffer must hold 256 bytes.
void wholeNumber(float plain, char* text) {
    std::snprintf(text, 256, "%.0f", static_cast<double>(plain));
}

class ZTextEditTest : public ::testing::Test {
protected:
    // The wrapper's flag is set before create, as the back end copies it while it is being built.
    // With a display range of 0..127, a normalised n/127 stands for the plain number n.
    std::unique_ptr<ZTextEdit> make(SINT32 flags, bool canEdit = true) {
        wrapper.canEdit = canEdit;
        std::unique_ptr<ZTextEdit> field(ZTextEdit::create(&editor, ZRect{10, 10, 50, 22}, 3, flags));
        field->addListener(&values);
        gesture_test::setDisplayRange(*field, 0.0f, 127.0f);
        field->setFormatter(wholeNumber);
        return field;
    }
    // Calls popupPress directly, at a point inside the field's rectangle, so the tests do not
    // depend on how a double click is routed there.
    bool doubleClick(ZTextEdit& field) {
        return field.popupPress(rig.event, ZPoint{20, 15}, kButtonLeft | kButtonDoubleClick, 0, 100);
    }

    // Declared first so that it is destroyed last: the wrapper and the back ends it makes hold
    // references to it. The fields are locals of the test bodies and go before the editor and the
    // listener.
    std::vector<std::string> log;
    TextEditWrapper wrapper{log};
    ZGuiEditor editor{&wrapper};
    ValueLog values;
    EventRig rig;
};

// Up means a smaller y: from 15 to 5 is ten pixels, so 50 becomes 60. With shift a pixel counts a
// fifth, and the same move gives 50 + 2 = 52. That it is 52 and not 62 shows the second drag
// starts from the 50 given to setValue, not from the 60 the first drag reported.
TEST_F(ZTextEditTest, DraggingTenPixelsUpMovesTenDisplayUnitsAndTwoWithShift) {
    auto field = make(kEditInPlace | kEditDrag);
    field->setValue(50.0f / 127);
    const ZPoint start{20, 15};
    // Puts the simulated cursor at the press point, which gives the position check after the move
    // something to compare with.
    rig.imp.mouse = start;
    EXPECT_TRUE(field->mouseDown(rig.event, start, kButtonLeft, 0, 0));
    EXPECT_TRUE(field->mouseMoved(rig.event, ZPoint{20, 5}, kButtonLeft, 0, 0));
    EXPECT_FLOAT_EQ(values.last(), 60.0f / 127);
    EXPECT_EQ(rig.imp.mouse, start); // the hidden cursor stays at the press point
    EXPECT_FALSE(field->mouseUp(rig.event, start, 0, 0, 0));
    // The exact list also proves that hide and show come in pairs: one of each for the whole drag.
    EXPECT_EQ(rig.imp.cursorLog, (Lines{"hide", "show"}));

    values.values.clear();
    field->mouseDown(rig.event, start, kButtonLeft, kModifierShift, 0);
    field->mouseMoved(rig.event, ZPoint{20, 5}, kButtonLeft, kModifierShift, 0);
    EXPECT_FLOAT_EQ(values.last(), 52.0f / 127);
}

// Ten pixels up from 125 would be 135 and is held at 127. The next move is measured from the press
// point at y 15, not from the last point at y 5, so y 16 is one pixel down and gives 126. If the
// overshoot of 8 were kept, the value would still be stuck at the top.
TEST_F(ZTextEditTest, DragPastTheTopReversesAtOnce) {
    auto field = make(kEditDrag);
    field->setValue(125.0f / 127);
    const ZPoint start{20, 15};
    rig.imp.mouse = start;
    field->mouseDown(rig.event, start, kButtonLeft, 0, 0);
    field->mouseMoved(rig.event, ZPoint{20, 5}, kButtonLeft, 0, 0);
    EXPECT_FLOAT_EQ(values.last(), 1.0f);
    // The reported value is stored by hand so that the next move counts from 127.
    field->setValue(1.0f);
    field->mouseMoved(rig.event, ZPoint{20, 16}, kButtonLeft, 0, 0);
    EXPECT_FLOAT_EQ(values.last(), 126.0f / 127);
}

// A double click is refused on both routes, popupPress and mouseDown, instead of falling through
// to a drag. The single report at the end comes from the one-pixel move, so the presses themselves
// report nothing.
TEST_F(ZTextEditTest, WithoutAnEditingBackEndFlagsThreeIgnoreDoubleClicksAndStillDrag) {
    auto field = make(kEditInPlace | kEditDrag, false);
    EXPECT_FALSE(doubleClick(*field));
    EXPECT_FALSE(field->mouseDown(rig.event, ZPoint{20, 15}, kButtonLeft | kButtonDoubleClick, 0, 0));
    EXPECT_TRUE(field->mouseDown(rig.event, ZPoint{20, 15}, kButtonLeft, 0, 0));
    field->mouseMoved(rig.event, ZPoint{20, 14}, kButtonLeft, 0, 0);
    EXPECT_EQ(values.values.size(), 1u);
}

// With the in-place flag alone, keys are passed on and the back end's refusal is handed back to
// the caller. The exact log also shows that the plain press did not reach the back end, which is
// not editing. The 16 is the code of kKeyUp as the fake logs it.
TEST_F(ZTextEditTest, FlagsOneAreInertToDraggingAndKeysGoToTheBackEnd) {
    auto field = make(kEditInPlace, false);
    field->setValue(0.5f);
    EXPECT_FALSE(field->mouseDown(rig.event, ZPoint{20, 15}, kButtonLeft, 0, 0));
    EXPECT_FALSE(field->keyDown(rig.event, 0, 0, kKeyUp, 0));
    EXPECT_FALSE(field->keyRepeat(rig.event, 0, 0, kKeyUp, 0));
    EXPECT_TRUE(values.values.empty()); // the keyboard does not step it
    EXPECT_EQ(log, (Lines{"keyDown 16", "keyRepeat"}));

    // With the drag flag alone the key steps the value instead. The count of one relies on the
    // shared value log still being empty after the first field.
    auto stepping = make(kEditDrag);
    stepping->setValue(0.5f);
    EXPECT_TRUE(stepping->keyDown(rig.event, 0, 0, kKeyUp, 0)); // the control's own stepping
    EXPECT_EQ(values.values.size(), 1u);
}

TEST_F(ZTextEditTest, FlagsZeroMakeTheFieldInactive) {
    auto field = make(0);
    EXPECT_FALSE(field->isActive());
    // Setting the flags updates the active state as well; no separate call is needed.
    field->setEditFlags(kEditDrag);
    EXPECT_TRUE(field->isActive());
}

// The length leaves out the terminator: with 10, ten characters are copied and text[10] becomes
// zero, so a caller needs length + 1 bytes.
TEST_F(ZTextEditTest, GetTextTerminatesAtTheGivenLength) {
    auto field = make(kEditDrag);
    field->setText("abcdefghijklmnopqrst");
    char text[16];
    // The filler makes a missing terminator visible, since text[10] would still be 'x'.
    std::memset(text, 'x', sizeof text);
    field->getText(text, 10);
    // Both strings are built with an explicit count of 11 so that the terminator itself is
    // compared.
    EXPECT_EQ(std::string(text, 11), std::string("abcdefghij\0", 11));

    // The field keeps at most 255 characters and drops the rest without an error.
    const std::string tooLong(300, 'z');
    field->setText(tooLong.c_str());
    EXPECT_EQ(std::string(field->text()), std::string(255, 'z'));
}

// The formatted value is handed over before the edit begins, so the editor opens showing "50". On
// accept, "6 4" is cleaned to "64" and reported as 64/127.
TEST_F(ZTextEditTest, DoubleClickEditsInPlaceAndAcceptedTextBecomesTheValue) {
    auto field = make(kEditInPlace | kEditDrag);
    field->setValue(50.0f / 127);
    // Cleared first, so the dirty state checked below can only come from the start of the edit.
    field->setDirty(false);
    EXPECT_TRUE(doubleClick(*field));
    EXPECT_TRUE(field->isDirty());
    EXPECT_EQ(log, (Lines{"setEditText 50", "beginEdit"}));

    // While editing the back-end takes the mouse.
    EXPECT_TRUE(field->mouseDown(rig.event, ZPoint{20, 15}, kButtonLeft, 0, 0));
    EXPECT_EQ(log.back(), "mouseDown");

    wrapper.made->typed = "6 4";
    EXPECT_TRUE(field->popupEnd(true));
    EXPECT_EQ(log.back(), "endEdit accept");
    // Exactly one report: the press during the edit went to the back end and did not start a drag.
    // The assertion also stops the test before last() is asked of an empty log.
    ASSERT_EQ(values.values.size(), 1u);
    EXPECT_FLOAT_EQ(values.last(), 64.0f / 127);
}

// Covers the two ways out without a change: "lots" is accepted by the user but refused by the
// analyser, while "12" would be a valid number but the edit is cancelled.
TEST_F(ZTextEditTest, RefusedOrCancelledTextChangesNothing) {
    auto field = make(kEditInPlace | kEditDrag);
    doubleClick(*field);
    wrapper.made->typed = "lots";
    field->popupEnd(true);
    doubleClick(*field);
    wrapper.made->typed = "12";
    field->popupEnd(false);
    EXPECT_TRUE(values.values.empty());
}

TEST_F(ZTextEditTest, NoteAnalyserTurnsNamesIntoNoteNumbers) {
    auto field = make(kEditInPlace | kEditDrag);
    field->setAnalyzer(new ZTextAnalyzerMidi);
    doubleClick(*field);
    // "c3" is cleaned to "C3", read as note 60 and reported as 60/127.
    wrapper.made->typed = "c3";
    field->popupEnd(true);
    EXPECT_FLOAT_EQ(values.last(), 60.0f / 127);
}

// The callback wins over the formatter installed by make, which would have given plain "127".
TEST_F(ZTextEditTest, TextCallbackFormatsTheEditText) {
    auto field = make(kEditInPlace | kEditDrag);
    field->setTextCallback(
        [](float plain, char* text) { std::snprintf(text, 256, "note %.0f", static_cast<double>(plain)); });
    field->setValue(1.0f);
    doubleClick(*field);
    EXPECT_EQ(log.front(), "setEditText note 127");
    char text[8];
    // "note 5" is cut to four characters plus a terminator, so the length again leaves the
    // terminator out.
    field->plainValueToText(5.0f, text, 4);
    EXPECT_STREQ(text, "note");
}

// The back end gets the idle call with no edit running, and even though the field has only the
// drag flag.
TEST_F(ZTextEditTest, IdleReachesTheBackEndFirst) {
    auto field = make(kEditDrag);
    field->idle(rig.event, ZPoint{}, 0, 0, 0);
    EXPECT_EQ(log, (Lines{"idle"}));
}

// Outside an edit, draw formats the current value again, so the text "stale" set by hand is
// replaced by "127". During an edit the field puts no text on the canvas and leaves the drawing to
// the back end, choosing drawEnabled or drawDisabled by its own enabled state.
TEST_F(ZTextEditTest, DrawingRefreshesTheTextUnlessTheBackEndIsEditing) {
    CanvasRig canvasRig;
    wrapper.canEdit = true;
    std::unique_ptr<ZDrawTextEdit> field(ZDrawTextEdit::create(
        &editor, ZRect{10, 10, 50, 22}, 3, ZColour{1, 2, 3}, kAlignRight, 0, 0, kEditInPlace | kEditDrag));
    gesture_test::setDisplayRange(*field, 0.0f, 127.0f);
    field->setFormatter(wholeNumber);
    field->setValue(1.0f);
    field->setText("stale");
    field->draw(canvasRig.canvas, 0);
    EXPECT_EQ(canvasRig.entries("text"), (Lines{"text '127' (10,10,50,22) 4"}));

    // Without this the text entry of the first draw would still be found below.
    canvasRig.log.clear();
    EXPECT_TRUE(field->popupPress(rig.event, ZPoint{20, 15}, kButtonLeft | kButtonDoubleClick, 0, 0));
    field->draw(canvasRig.canvas, 0);
    EXPECT_TRUE(canvasRig.entries("text").empty());
    EXPECT_EQ(log.back(), "drawEnabled");
    field->setEnabled(false);
    field->draw(canvasRig.canvas, 0);
    EXPECT_EQ(log.back(), "drawDisabled");
}

// The text rectangle is relative to the field: (2,3) on a field at (10,10) puts the corner at
// (12,13), and a glyph of 5 by 7 ends at (17,20). '0' is the first character of the set, so it is
// taken from (0,0) in the bitmap.
TEST_F(ZTextEditTest, FontFieldDrawsGlyphsInItsTextRectangle) {
    CanvasRig canvasRig;
    std::unique_ptr<ZFontTextEdit> field(
        ZFontTextEdit::create(&editor, ZRect{10, 10, 50, 22}, 3, canvasRig.bitmap(4), "0123456789", 5, 7,
                              kAlignLeft | kAlignTop, ZPoint{0, 0}, kEditDrag));
    gesture_test::setDisplayRange(*field, 0.0f, 127.0f);
    field->setFormatter(wholeNumber);
    field->setValue(0.0f);
    ZRect textRect;
    field->getTextRect(textRect);
    EXPECT_EQ(textRect, (ZRect{10, 10, 50, 22})); // all zero: the drawing rectangle
    field->setTextRect(ZRect{2, 3, 30, 12});
    field->draw(canvasRig.canvas, 0);
    EXPECT_EQ(canvasRig.entries("bitmap"), (Lines{"bitmap 4 (12,13,17,20) (0,0)"}));
}

// With a null editor there is no back end, and the calls that would need one have to answer false.
// The final idle call has no result to check; it only has to return.
TEST(ZTextEdit, WorksWithoutAnyBackEnd) {
    ZTextEdit field(nullptr, ZRect{0, 0, 20, 10}, 0);
    EventRig rig;
    EXPECT_EQ(field.getImp(), nullptr);
    EXPECT_EQ(field.getEditFlags(), kEditInPlace | kEditDrag);
    EXPECT_FALSE(field.popupPress(rig.event, ZPoint{}, kButtonLeft | kButtonDoubleClick, 0, 0));
    EXPECT_FALSE(field.popupEnd(true));
    EXPECT_FALSE(field.keyDown(rig.event, 0, 0, kKeyUp, 0));
    field.idle(rig.event, ZPoint{}, 0, 0, 0);
}

} // namespace
