// Names, lists and display strings of the instrument's IMemAPI object: the
// editor's own value texts in front of the model's, the fixed name tables, the
// bank numbering, the names and lists of content, and the display characters.
#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "console/VornNameTables.h"
#include "console/VornQObject.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "instrument/assistant/Assistant.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace {

// QString::fromUtf16 without a length reads up to the terminating zero, so a text with an embedded
// zero would be cut there. Characters above U+FFFF, such as U+1D162, arrive from the literal as
// two code units and stay two QChars in the result.
QString u16(const char16_t* text) {
    return QString::fromUtf16(text);
}

// One object for the suite: the tests write the values they read first.
class VornNames : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The companion's threads are stopped before the
    // model is touched, and then the multi and the voices of parts 0 to 15 are initialised, so
    // rows that write nothing themselves start from known values.
    static void SetUpTestSuite() {
        object = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
        if (object->companion()) object->companion()->stopThreads();
        // This has to be a reference: the initialisation below must reach the model that the
        // object itself reads, not a copy of it.
        auto& core = object->vornAssistant()->cmaAssistant()->coreModel;
        core.multi()->initialize(false);
        for (UINT32 p = 0; p < 16; ++p)
            core.voice(p)->initialize(0);
    }
    // The object is reference counted, so it is given back with Release and not deleted. Clearing
    // the pointer keeps a later use from reaching a released object.
    static void TearDownTestSuite() {
        object->Release();
        object = nullptr;
    }
    // Writes a value and reads it back, so a write that was refused or clamped shows up here and
    // not as a puzzling text later. The getter hands the value back as its return value, and that
    // is what is compared. A failing ASSERT leaves only this function; the calling test goes on.
    static void set(short block, short parameter, short part, int value) {
        ASSERT_EQ(object->MAPI_setIndParam(block, parameter, part, value, 0, IMemAPI::EPostAction_Default),
                  S_OK)
            << block << "/" << parameter << "/" << part;
        SINT32 result = 0;
        ASSERT_EQ(object->MAPI_getIndParam(block, parameter, part, false, &result), value)
            << block << "/" << parameter << "/" << part;
    }
    // The model service's own answer for the address.
    static HRESULT modelText(short block, short parameter, short part, int value, QString& text) {
        // The qualified name switches off virtual dispatch. A plain call would land in the
        // editor's override, and each comparison with the model would then compare a text with
        // itself. Mind the argument order: the part comes first, block and parameter last, unlike
        // in set().
        return object->ModelServiceIMemAPI_tollan::MAPI_getDisplayStringForValue(part, 0, &text, nullptr,
                                                                                 value, 0, block, parameter);
    }
    // Shared by all tests of the suite, and values written by one test are still there in the
    // next. A test that depends on a parameter must therefore write it itself and must not count
    // on the order in which the tests run.
    static inline VornIMemAPI_tollan* object = nullptr;
};

// Keeps the object in voice mode for a scope.
class VoiceModeScope {
public:
    // The destructor sets the flag to false and does not restore an earlier value, so scopes must
    // not be nested: the inner one would end voice mode for the outer one too. An ASSERT that
    // leaves the test early still resets the flag, which matters because the object is shared.
    explicit VoiceModeScope(VornIMemAPI_tollan& object) : object_(object) { object_.setVoiceModeFlag(true); }
    ~VoiceModeScope() { object_.setVoiceModeFlag(false); }
    // A copy would clear the flag when it is destroyed, while the original scope is still open.
    VoiceModeScope(const VoiceModeScope&) = delete;
    VoiceModeScope& operator=(const VoiceModeScope&) = delete;

private:
    VornIMemAPI_tollan& object_;
};

// ---- display strings ------------------------------------------------------------------------

struct Write {
    // Same order as the parameters of set(): block, parameter, part, value.
    short block;
    short parameter;
    short part;
    int value;
};

// One call and what it must answer. The writes are applied first, because many texts depend on a
// second parameter: the name of an insertion destination, for instance, depends on the effect type
// stored at 61/3 or 62/3.
struct DisplayCase {
    const char* name;
    std::vector<Write> writes;
    short block;
    short parameter;
    short part;
    int value;
    // With E_FAIL the caller's text must stay as it was, and the text member is not looked at.
    HRESULT result;
    // Empty: the model service's own answer, unchanged.
    std::optional<QString> text;
};

// Checks the layering of the two sources. An address or value with a rule gets the editor's text,
// and one without falls through to the model. Out of range is not handled alike everywhere: tune
// 2048 falls through to the model with S_OK, while category 17 and insertion type 54 answer
// E_FAIL.
TEST_F(VornNames, EveryValueTextFollowsTheEditorsRulesOrTheModel) {
    // Tune is (value - 1024) / 10 with a sign, so 1023 gives -0.1 and 2047 gives +102.3.
    // Controller destinations count from 1: 1 to 16 are A's parameters and 17 to 32 are B's, so 17
    // is B's parameter 1. LFO box destinations count from 0, so 16 is B's parameter 1 and 15 is
    // A's parameter 16. The rows run in order on one object: destination 5 is read under type 1
    // and again under type 8, which shows that the name follows the current type.
    const std::vector<DisplayCase> cases = {
        // Master tune: tenths of a cent around 1024.
        {"tune centre", {}, 2, 1, 0, 1024, S_OK, QString("+0.0")},
        {"tune one below", {}, 2, 1, 0, 1023, S_OK, QString("-0.1")},
        {"tune bottom", {}, 2, 1, 0, 0, S_OK, QString("-102.4")},
        {"tune top", {}, 2, 1, 0, 2047, S_OK, QString("+102.3")},
        {"tune above the range", {}, 2, 1, 0, 2048, S_OK, std::nullopt},
        {"tune below the range", {}, 2, 1, 0, -1, S_OK, std::nullopt},
        // Controller sources with the controller number assigned to them.
        {"foot switch 64", {{1, 16, 0, 64}}, 59, 36, 3, 4, S_OK, QString("FootSw(064)")},
        {"foot switch off", {{1, 16, 0, 0}}, 59, 36, 3, 4, S_OK, QString("FootSw(off)")},
        {"assign 1", {{1, 17, 0, 5}}, 59, 39, 3, 7, S_OK, QString("Assign1(05)")},
        {"ribbon, set 3", {{1, 15, 0, 1}}, 59, 42, 3, 5, S_OK, QString("Ribbon(01)")},
        {"foot controller, set 6", {{1, 20, 0, 11}}, 59, 51, 3, 3, S_OK, QString("FootCtrl(11)")},
        {"source below the named ones", {}, 59, 36, 3, 2, S_OK, std::nullopt},
        {"source above the named ones", {}, 59, 36, 3, 12, S_OK, std::nullopt},
        // Controller destinations name the insertion effects' parameters.
        {"destination of B, type 0", {{62, 3, 3, 0}}, 59, 37, 3, 17, S_OK, QString("InsB --- (prm 1)")},
        {"destination of A, type 1", {{61, 3, 3, 1}}, 59, 40, 3, 5, S_OK, QString("InsA LPF Cutoff")},
        {"same destination, A now type 8", {{61, 3, 3, 8}}, 59, 40, 3, 5, S_OK, QString("InsA --- (prm 5)")},
        {"last destination of B", {{62, 3, 3, 51}}, 59, 52, 3, 32, S_OK, QString("InsB Damper")},
        {"destination 0", {}, 59, 37, 3, 0, S_OK, std::nullopt},
        {"destination past B", {}, 59, 37, 3, 33, S_OK, std::nullopt},
        // LFO box destinations count from 0.
        {"LFO box 0", {{61, 3, 3, 8}, {62, 3, 3, 12}}, 59, 65, 3, 0, S_OK, QString("InsA Time")},
        {"LFO box 16", {{61, 3, 3, 8}, {62, 3, 3, 12}}, 59, 67, 3, 16, S_OK, QString("InsB LFO Speed")},
        {"LFO box 15", {{61, 3, 3, 8}}, 59, 69, 3, 15, S_OK, QString("InsA --- (prm 16)")},
        {"LFO box 31", {{62, 3, 3, 51}}, 59, 65, 3, 31, S_OK, QString("InsB Damper")},
        {"LFO box past B", {}, 59, 65, 3, 32, S_OK, std::nullopt},
        // Voice categories and subcategories.
        {"category 16", {}, 59, 1, 3, 16, S_OK, QString("No Assign")},
        {"second category 0", {}, 59, 3, 3, 0, S_OK, QString("Acoustic Piano")},
        {"category 17", {}, 59, 1, 3, 17, E_FAIL, std::nullopt},
        {"subcategory 5 of bass", {{59, 1, 3, 4}}, 59, 2, 3, 5, S_OK, QString("")},
        {"subcategory 0 of bass", {{59, 1, 3, 4}}, 59, 2, 3, 0, S_OK, QString("Acoustic")},
        {"subcategory 6", {{59, 1, 3, 4}}, 59, 2, 3, 6, E_FAIL, std::nullopt},
        {"second subcategory of drums", {{59, 3, 3, 12}}, 59, 4, 3, 3, S_OK, QString("Arpeggio")},
        // Effect types: the model's type names, within the leaf's range only.
        {"last insertion type", {}, 61, 3, 3, 53, S_OK, QString("Early Reflection")},
        {"insertion type past the last", {}, 61, 3, 3, 54, E_FAIL, std::nullopt},
        {"negative insertion type", {}, 62, 3, 3, -1, E_FAIL, std::nullopt},
        {"master effect type past the last", {}, 44, 3, 0, 9, E_FAIL, std::nullopt},
        // Texts with the instrument's symbols.
        {"synchro quantize", {}, 51, 2, 0, 6, S_OK, u16(u"\u2669\u00B3320")},
        {"quantize", {}, 53, 14, 3, 1, S_OK, u16(u"\U0001D162  60")},
        {"LFO phase", {}, 59, 54, 3, 0, S_OK, u16(u"0\u00B0")},
        {"insertion connection", {}, 60, 1, 3, 1, S_OK, u16(u"ins A \u2192 B")},
        {"element LFO phase offset", {}, 68, 133, 3, 1, S_OK, u16(u"90\u00B0")},
        {"insertion A type 32", {{61, 3, 3, 32}}, 61, 6, 3, 0, S_OK, u16(u"-\u221EdB")},
        {"insertion B type 32", {{62, 3, 3, 32}}, 62, 7, 3, 0, S_OK, u16(u"-\u221EdB")},
        {"insertion A type 34", {{61, 3, 3, 34}}, 61, 13, 3, 0, S_OK, u16(u"-\u221EdB")},
        {"master effect type 2", {{44, 3, 0, 2}}, 44, 6, 0, 0, S_OK, u16(u"-\u221EdB")},
        {"master effect type 3", {{44, 3, 0, 3}}, 44, 17, 0, 0, S_OK, u16(u"-\u221EdB")},
        {"a note name stays", {}, 47, 6, 3, 1, S_OK, QString("C#-2")},
        {"another insertion parameter stays", {{61, 3, 3, 0}}, 61, 4, 3, 6, S_OK, QString("Trem&Rotary")},
        // Output select.
        {"L&R of value 0", {}, 47, 24, 3, 0, S_OK, QString("L&R")},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The writes must come before both calls below, since the model's own answer may depend on
        // the same parameters.
        for (const Write& w : c.writes)
            set(w.block, w.parameter, w.part, w.value);
        // For a row without a text the model is asked at run time, and its return code replaces
        // the expected one. The table thus requires both layers to agree without repeating the
        // model's texts here.
        QString expected;
        HRESULT expectedResult = c.result;
        if (c.text)
            expected = *c.text;
        else if (c.result == S_OK)
            expectedResult = modelText(c.block, c.parameter, c.part, c.value, expected);
        // A visible starting text tells a string left alone from one that was cleared; an empty
        // start could not show the difference.
        QString text = QStringLiteral("unchanged");
        EXPECT_EQ(object->MAPI_getDisplayStringForValue(c.part, 0, &text, nullptr, c.value, 0, c.block,
                                                        c.parameter),
                  expectedResult);
        // On failure the text must still be the starting one, so a caller may keep showing what it
        // had.
        if (c.result == S_OK)
            EXPECT_EQ(text, expected);
        else
            EXPECT_EQ(text, QStringLiteral("unchanged"));
    }
}

// Without this test a row could pass because the model already gave the wanted text, and the rule
// behind it could go missing unnoticed. The addresses cover a computed text (tune), a text with an
// assigned number (foot switch) and converted symbols (quantize, connection, level).
TEST_F(VornNames, TheModelsTextsChangedByTheRulesAreNotTheModelsOwn) {
    // Guards the table above: where a rule replaces or converts, the model says otherwise.
    struct Own {
        short block, parameter, part;
        int value;
    };
    set(1, 16, 0, 64);
    set(61, 3, 3, 32);
    // The foot switch number and the type of insertion A are written just above because the table
    // test leaves both at 0 when it has run before. Under another type, parameter 6 of insertion A
    // need not be the level that shows the infinity sign.
    for (const Own& o :
         {Own{2, 1, 0, 1024}, Own{59, 36, 3, 4}, Own{51, 2, 0, 6}, Own{60, 1, 3, 1}, Own{61, 6, 3, 0}}) {
        QString model;
        ASSERT_EQ(modelText(o.block, o.parameter, o.part, o.value, model), S_OK);
        QString text;
        ASSERT_EQ(object->MAPI_getDisplayStringForValue(o.part, 0, &text, nullptr, o.value, 0, o.block,
                                                        o.parameter),
                  S_OK);
        EXPECT_NE(text, model) << o.block << "/" << o.parameter;
    }
}

TEST_F(VornNames, WithoutATextNothingIsAnswered) {
    // The three addresses stand for different routes: a text computed by the editor, an effect
    // type name and the output select. The values are all in range, so the missing string is the
    // only reason for the E_FAIL.
    EXPECT_EQ(object->MAPI_getDisplayStringForValue(0, 0, nullptr, nullptr, 1024, 0, 2, 1), E_FAIL);
    EXPECT_EQ(object->MAPI_getDisplayStringForValue(3, 0, nullptr, nullptr, 0, 0, 61, 3), E_FAIL);
    EXPECT_EQ(object->MAPI_getDisplayStringForValue(3, 0, nullptr, nullptr, 0, 0, 47, 24), E_FAIL);
}

// Calls the helper directly, so the marked case can be checked without setting up a drum part. The
// helper changes the string in place.
TEST_F(VornNames, TheOutputSelectOfADrumPartIsMarked) {
    struct Case {
        SINT32 value;
        const char* text;
        const char* expected;
    };
    // The mark is added only if the value is above 0 and the text is exactly "L&R": value 1 gives
    // "L&R(dr)", while 0 and -1 leave it alone. "asL&R" and "L&R " with its trailing blank show
    // that neither a partial nor a trimmed match counts.
    for (const Case& c : {Case{0, "L&R", "L&R"}, Case{1, "L&R", "L&R(dr)"}, Case{7, "L&R", "L&R(dr)"},
                          Case{1, "asL&R", "asL&R"}, Case{2, "L&R ", "L&R "}, Case{-1, "L&R", "L&R"}}) {
        QString text = QString::fromLatin1(c.text);
        Vorn_Names::adjustOutputSelectText(c.value, text);
        EXPECT_EQ(text, QString::fromLatin1(c.expected)) << c.value << " " << c.text;
    }
}

// The return value is the category itself and not an HRESULT. Here the address comes in the order
// block, parameter, part, unlike in the display string call.
TEST_F(VornNames, EffectTypesGiveTheirCategories) {
    struct Case {
        short block, parameter, part, type, category;
    };
    // The block decides which type table applies. An address that holds no effect type answers 0,
    // but so does insertion type 0, so a 0 alone does not tell a caller that the address was
    // wrong.
    for (const Case& c :
         {Case{61, 3, 3, 12, 3}, Case{62, 3, 3, 4, 2}, Case{61, 3, 0, 0, 0}, Case{44, 3, 0, 2, 2},
          Case{39, 3, 0, 9, 1}, Case{41, 3, 0, 22, 6}, Case{41, 3, 0, 11, 3},
          // Addresses that are no effect type.
          Case{47, 24, 0, 2, 0}, Case{61, 4, 3, 12, 0}, Case{2, 1, 0, 5, 0}})
        EXPECT_EQ(object->MAPI_getCategoryFromType(c.block, c.parameter, c.part, c.type), c.category)
            << c.block << "/" << c.parameter << "/" << c.part << " type " << c.type;
}

// ---- display characters ---------------------------------------------------------------------

// The instrument's symbols as the Unicode characters they stand for, not the
// letters of another font's code page ("\u00D6 120" for a sixteenth note).
TEST_F(VornNames, DisplayCharactersBecomeTheSymbolsTheyStandFor) {
    // The shown side is 32 bits wide because the note symbols from U+1D15D on do not fit one
    // UTF-16 unit. For those, one character in the text becomes two QChars.
    struct Case {
        char16_t code;
        char32_t shown;
    };
    const Case cases[] = {{0x21, 0x1D15D}, // whole note
                          {0x22, 0x1D15E}, // half note
                          {0x23, 0x2669},  // quarter note
                          {0x24, 0x266A},  // eighth note
                          {0x25, 0x266C},  // sixteenth notes
                          {0x26, 0x1D162}, // thirty-second note
                          {0x27, 0x00B3},  // triplet
                          {0x40, 0x221E},  // infinity
                          {0x5C, 0x2192},  // arrow
                          {0x7E, 0x00B0},  // degree
                          // Without a row: unchanged, those above 0xFF too (they have no 8-bit code).
                          {0x00, 0x00},
                          {0x20, 0x20},
                          {0x30, 0x30},
                          {0x3A, 0x3A},
                          {0x3C, 0x3C},
                          {0x3E, 0x3E},
                          {0x41, 0x41},
                          {0x7F, 0x7F},
                          {0x80, 0x80},
                          {0xC9, 0xC9},
                          {0xFF, 0xFF},
                          {0x100, 0x100},
                          {0x20AC, 0x20AC},
                          {0xFB01, 0xFB01}};
    for (const Case& c : cases) {
        // The text is built from a single QChar, so code 0 makes a string of length one and not an
        // empty one. The expected string is likewise built with an explicit length of 1, as
        // c.shown has no terminator behind it.
        QString text(QChar(c.code));
        VornIMemAPI_tollan::convertDisplayCharacters(text);
        EXPECT_EQ(text, QString::fromUcs4(&c.shown, 1)) << std::hex << unsigned(c.code);
    }
    // The texts the rules convert, as the instrument shows them.
    struct Text {
        const char16_t* raw;
        const char16_t* shown;
    };
    // Codes and plain characters are mixed here, so the conversion has to work character by
    // character. In "$'160" the code 0x24 becomes U+266A and 0x27 becomes U+00B3, while the digits
    // have no row and stay. "D<W12" holds no code at all and comes back as it was.
    for (const Text& t : {Text{u"% 120", u"\u266C 120"}, Text{u"$'160", u"\u266A\u00B3160"},
                          Text{u"90~", u"90\u00B0"}, Text{u"ins A \\ B", u"ins A \u2192 B"},
                          Text{u"-@dB", u"-\u221EdB"}, Text{u"D<W12", u"D<W12"}}) {
        QString text = u16(t.raw);
        VornIMemAPI_tollan::convertDisplayCharacters(text);
        EXPECT_EQ(text, u16(t.shown));
    }
    // An empty text has no character to convert and must come back empty.
    QString empty;
    VornIMemAPI_tollan::convertDisplayCharacters(empty);
    EXPECT_TRUE(empty.isEmpty());
}

// Compares each pair of rows once. With two rows for the same code, the symbol shown would depend
// on which row is found first.
TEST_F(VornNames, TheDisplayCharacterTableHasDistinctCodesBelow0x80) {
    for (std::size_t i = 0; i < Vorn_Names::kDisplayCharacterSum; ++i) {
        EXPECT_LT(Vorn_Names::displayCharacters[i].code, 0x80);
        for (std::size_t j = i + 1; j < Vorn_Names::kDisplayCharacterSum; ++j)
            EXPECT_NE(Vorn_Names::displayCharacters[i].code, Vorn_Names::displayCharacters[j].code);
    }
}

// ---- fixed names ----------------------------------------------------------------------------

TEST_F(VornNames, FixedNamesAnswerInRangeAndFailOutside) {
    using Call = std::function<HRESULT(QString*)>;
    // The std::function hides the different signatures, so calls with one index and calls with
    // two, such as the subcategory name, fit in one table.
    struct Case {
        const char* name;
        Call call;
        HRESULT result;
        const char* text; // null: the text stays
    };
    // Calling through a const reference also makes the compiler check that these name methods are
    // const.
    const VornIMemAPI_tollan& o = *object;
    // Most tables are probed at their last valid index and the one after it, for example voice
    // bank 15 and 16. Phrases count from 1, so 0 fails as well as 286. Failure is not uniform: the
    // long voice category and subcategory names return E_FAIL but still write "No Assign", while
    // the others leave the text alone. An empty name with S_OK, as for subcategory 4/5, is a valid
    // answer.
    const std::vector<Case> cases = {
        {"bank 0", [&](QString* t) { return o.MAPI_getVoiceBankName(0, t); }, S_OK, "Normal Preset 1"},
        {"bank 11", [&](QString* t) { return o.MAPI_getVoiceBankName(11, t); }, S_OK, "Normal GM"},
        {"bank 15", [&](QString* t) { return o.MAPI_getVoiceBankName(15, t); }, S_OK, "Mixing"},
        {"bank 16", [&](QString* t) { return o.MAPI_getVoiceBankName(16, t); }, E_FAIL, nullptr},
        {"bank short 8", [&](QString* t) { return o.MAPI_getVoiceBankShortName(8, t); }, S_OK, "US1"},
        {"bank short 13", [&](QString* t) { return o.MAPI_getVoiceBankShortName(13, t); }, S_OK, "PD"},
        {"bank short 16", [&](QString* t) { return o.MAPI_getVoiceBankShortName(16, t); }, E_FAIL, nullptr},
        {"category 0", [&](QString* t) { return o.MAPI_getVoiceCategoryName(0, t); }, S_OK, "Acoustic Piano"},
        {"category 11", [&](QString* t) { return o.MAPI_getVoiceCategoryName(11, t); }, S_OK,
         "Chromatic Percussion"},
        {"category 16", [&](QString* t) { return o.MAPI_getVoiceCategoryName(16, t); }, S_OK, "No Assign"},
        {"category 17", [&](QString* t) { return o.MAPI_getVoiceCategoryName(17, t); }, E_FAIL, "No Assign"},
        {"category short 7", [&](QString* t) { return o.MAPI_getVoiceCategoryShortName(7, t); }, S_OK, "SW"},
        {"category short 16", [&](QString* t) { return o.MAPI_getVoiceCategoryShortName(16, t); }, S_OK, ""},
        {"category short 17", [&](QString* t) { return o.MAPI_getVoiceCategoryShortName(17, t); }, E_FAIL,
         nullptr},
        {"subcategory 4/5", [&](QString* t) { return o.MAPI_getVoiceSubCategoryName(4, 5, t); }, S_OK, ""},
        {"subcategory 3/2", [&](QString* t) { return o.MAPI_getVoiceSubCategoryName(3, 2, t); }, S_OK,
         "Electric Distortion"},
        {"subcategory 16/0", [&](QString* t) { return o.MAPI_getVoiceSubCategoryName(16, 0, t); }, S_OK,
         "No Assign"},
        {"subcategory 15/4", [&](QString* t) { return o.MAPI_getVoiceSubCategoryName(15, 4, t); }, S_OK,
         "Arpeggio"},
        {"subcategory 17/0", [&](QString* t) { return o.MAPI_getVoiceSubCategoryName(17, 0, t); }, E_FAIL,
         "No Assign"},
        {"subcategory 0/6", [&](QString* t) { return o.MAPI_getVoiceSubCategoryName(0, 6, t); }, E_FAIL,
         "No Assign"},
        {"wave bank 1", [&](QString* t) { return o.MAPI_getWaveBankName(1, t); }, S_OK, "User Wave"},
        {"wave bank 2", [&](QString* t) { return o.MAPI_getWaveBankName(2, t); }, E_FAIL, nullptr},
        {"wave category 0", [&](QString* t) { return o.MAPI_getWaveCategoryName(0, t); }, S_OK, "--"},
        {"wave category 17", [&](QString* t) { return o.MAPI_getWaveCategoryName(17, t); }, S_OK, "Dr"},
        {"wave category 18", [&](QString* t) { return o.MAPI_getWaveCategoryName(18, t); }, E_FAIL, nullptr},
        {"arpeggio bank 0", [&](QString* t) { return o.MAPI_getArpeggioBankName(0, t); }, S_OK, "Preset"},
        {"arpeggio bank 1", [&](QString* t) { return o.MAPI_getArpeggioBankName(1, t); }, S_OK, "User"},
        {"arpeggio bank 2", [&](QString* t) { return o.MAPI_getArpeggioBankName(2, t); }, E_FAIL, nullptr},
        {"arpeggio category 13", [&](QString* t) { return o.MAPI_getArpeggioCategoryName(13, t); }, S_OK,
         "Seq"},
        {"arpeggio category 17", [&](QString* t) { return o.MAPI_getArpeggioCategoryName(17, t); }, S_OK,
         "NoAsg"},
        {"arpeggio category 18", [&](QString* t) { return o.MAPI_getArpeggioCategoryName(18, t); }, E_FAIL,
         nullptr},
        {"arpeggio subcategory 1", [&](QString* t) { return o.MAPI_getArpeggioSubCategoryName(1, t); }, S_OK,
         "R&B"},
        {"arpeggio subcategory 15", [&](QString* t) { return o.MAPI_getArpeggioSubCategoryName(15, t); },
         S_OK, "NoAsg"},
        {"arpeggio subcategory 16", [&](QString* t) { return o.MAPI_getArpeggioSubCategoryName(16, t); },
         E_FAIL, nullptr},
        {"multi bank 2", [&](QString* t) { return o.MAPI_getMultiBankName(2, t); }, S_OK, "Preset 3"},
        {"multi bank 3", [&](QString* t) { return o.MAPI_getMultiBankName(3, t); }, E_FAIL, nullptr},
        {"phrase category 23", [&](QString* t) { return o.MAPI_getPhraseCategoryName(23, t); }, S_OK, "Cd"},
        {"phrase category 24", [&](QString* t) { return o.MAPI_getPhraseCategoryName(24, t); }, E_FAIL,
         nullptr},
        {"phrase 0", [&](QString* t) { return o.MAPI_getPhraseName(0, t); }, E_FAIL, nullptr},
        {"phrase 1", [&](QString* t) { return o.MAPI_getPhraseName(1, t); }, S_OK, "01:Balld1"},
        {"phrase 58", [&](QString* t) { return o.MAPI_getPhraseName(58, t); }, S_OK, "05:Steel1"},
        {"phrase 153", [&](QString* t) { return o.MAPI_getPhraseName(153, t); }, S_OK, "11:D or A"},
        {"phrase 223", [&](QString* t) { return o.MAPI_getPhraseName(223, t); }, S_OK, "16:Harp"},
        {"phrase 270", [&](QString* t) { return o.MAPI_getPhraseName(270, t); }, S_OK, "22:Whstle"},
        {"phrase 285", [&](QString* t) { return o.MAPI_getPhraseName(285, t); }, S_OK, "23:sus4"},
        {"phrase 286", [&](QString* t) { return o.MAPI_getPhraseName(286, t); }, E_FAIL, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = QStringLiteral("unchanged");
        EXPECT_EQ(c.call(&text), c.result);
        EXPECT_EQ(text, c.text ? QString::fromLatin1(c.text) : QStringLiteral("unchanged"));
        // Repeated for each row, so a null string is refused even where the index itself is valid.
        EXPECT_EQ(c.call(nullptr), E_FAIL);
    }
}

TEST_F(VornNames, ThePhraseListHoldsEveryPhraseUnderItsCategory) {
    QMap<unsigned, QString> phrases;
    // The key lies outside 1 to 285, so if the method only added to the map, both the size and the
    // last key would give it away.
    phrases[999] = QStringLiteral("stale");
    ASSERT_EQ(object->MAPI_getPhraseList(phrases), S_OK);
    // Stops the test before the lookups below: operator[] on a non-const QMap inserts a missing
    // key and would hide a gap.
    ASSERT_EQ(phrases.size(), 285);
    EXPECT_EQ(phrases.firstKey(), 1u);
    EXPECT_EQ(phrases.lastKey(), 285u);
    EXPECT_EQ(phrases[11], QStringLiteral("02:Acoust"));
    EXPECT_EQ(phrases[285], QStringLiteral("23:sus4"));
    // Categories 1 to 23 in ascending runs, every name at most six characters.
    int previous = 1;
    // QMap iterates in key order, so this walks the phrases by number, and a category that drops
    // below the previous one means a phrase sits in the wrong run.
    for (auto it = phrases.cbegin(); it != phrases.cend(); ++it) {
        const QString& name = it.value();
        ASSERT_GE(name.size(), 4) << it.key();
        EXPECT_EQ(name.at(2), QChar(':')) << it.key();
        // The text has the form "02:Acoust": two digits for the category, a colon at index 2, then
        // the name. The least size of 4 checked above makes sure that at least one character of
        // name follows the colon.
        const int category = name.left(2).toInt();
        EXPECT_GE(category, previous) << it.key();
        EXPECT_LE(category, 23) << it.key();
        EXPECT_LE(name.size() - 3, 6) << it.key();
        previous = category;
        QString single;
        // The single lookup must agree with the list for the same number, as a caller may use
        // either.
        ASSERT_EQ(object->MAPI_getPhraseName(it.key(), &single), S_OK);
        EXPECT_EQ(single, name);
    }
    EXPECT_EQ(previous, 23);
}

// ---- voice banks ----------------------------------------------------------------------------

TEST_F(VornNames, BankSelectPairsNameTheVoiceBanks) {
    struct Case {
        unsigned msb, lsb;
        HRESULT result;
        unsigned bank;
    };
    // MSB 63 with LSB 0 to 10 gives banks 0 to 10; the five remaining banks have pairs of their
    // own, such as 63/32 for bank 13. 63 + 256 would become 63 if it were cut to eight bits, so
    // this row requires the whole number to be compared.
    for (const Case& c :
         {Case{63, 0, S_OK, 0}, Case{63, 10, S_OK, 10}, Case{63, 11, E_FAIL, 0}, Case{0, 0, S_OK, 11},
          Case{127, 0, S_OK, 12}, Case{63, 32, S_OK, 13}, Case{63, 40, S_OK, 14}, Case{63, 60, S_OK, 15},
          Case{127, 1, E_FAIL, 0}, Case{0, 63, E_FAIL, 0}, Case{63 + 256, 0, E_FAIL, 0}}) {
        // 77 is no bank number, so a failed call that still wrote a bank would be noticed.
        unsigned bank = 77;
        EXPECT_EQ(object->MAPI_getVoiceBankFromMSBLSB(c.msb, c.lsb, &bank), c.result)
            << c.msb << "/" << c.lsb;
        EXPECT_EQ(bank, c.result == S_OK ? c.bank : 77u) << c.msb << "/" << c.lsb;
    }
    EXPECT_EQ(object->MAPI_getVoiceBankFromMSBLSB(0, 0, nullptr), E_FAIL);

    // Round trip over the 16 banks: the pair given for a bank must lead back to that bank. This
    // also proves that no two banks share a pair.
    for (unsigned bank = 0; bank < 16; ++bank) {
        unsigned msb = 999, lsb = 999;
        ASSERT_EQ(object->MAPI_getVoiceMSBLSBFromBank(bank, &msb, &lsb), S_OK) << bank;
        unsigned back = 99;
        EXPECT_EQ(object->MAPI_getVoiceBankFromMSBLSB(msb, lsb, &back), S_OK) << bank;
        EXPECT_EQ(back, bank);
    }
    unsigned msb = 999, lsb = 999;
    // Both outputs must keep their 999 after the failure. One missing output pointer is enough to
    // refuse the call, as the last line of this test shows with a valid bank.
    EXPECT_EQ(object->MAPI_getVoiceMSBLSBFromBank(16, &msb, &lsb), E_FAIL);
    EXPECT_EQ(msb, 999u);
    EXPECT_EQ(lsb, 999u);
    EXPECT_EQ(object->MAPI_getVoiceMSBLSBFromBank(12, &msb, &lsb), S_OK);
    EXPECT_EQ(msb, 127u);
    EXPECT_EQ(lsb, 0u);
    EXPECT_EQ(object->MAPI_getVoiceMSBLSBFromBank(0, nullptr, &lsb), E_FAIL);
}

TEST_F(VornNames, DrumBanksAndStorableBanks) {
    // The range runs past both ends on purpose: -1, 16 and 17 must answer type 0 and not storable.
    // Banks 12 to 14 are of type 1, but of these only 14 can be stored, so neither answer can be
    // derived from the other.
    for (int bank = -1; bank <= 17; ++bank) {
        const auto b = static_cast<VoiceBank::Bank>(bank);
        EXPECT_EQ(object->MAPI_getVoiceBankType(b), bank >= 12 && bank <= 14 ? 1 : 0) << bank;
        const bool storable = bank == 8 || bank == 9 || bank == 10 || bank == 14 || bank == 15;
        EXPECT_EQ(object->MAPI_canStoreVoiceBank(b), storable) << bank;
    }
}

// ---- content names and lists ----------------------------------------------------------------

TEST_F(VornNames, AVoiceIsNamedByItsBankAndProgram) {
    QMap<unsigned, QMap<unsigned, QString>> voices;
    ASSERT_EQ(object->MAPI_getVoiceList(voices), S_OK);
    for (unsigned bank : {0u, 7u, 11u, 12u, 13u, 15u}) {
        for (unsigned program : {0u, 5u}) {
            // Not each bank has a program 5; bank 12 holds a single voice. Such pairs are skipped,
            // since there is no list entry to compare with.
            if (!voices[bank].contains(program)) continue;
            QString name;
            ASSERT_EQ(object->MAPI_getVoiceName(bank, program, &name), S_OK) << bank << "/" << program;
            EXPECT_EQ(name, voices[bank][program]) << bank << "/" << program;
        }
    }
    // The same program in two banks must give different names, which proves that the bank takes
    // part in the lookup.
    QString first, other;
    ASSERT_EQ(object->MAPI_getVoiceName(0u, 0u, &first), S_OK);
    ASSERT_EQ(object->MAPI_getVoiceName(1u, 0u, &other), S_OK);
    EXPECT_NE(first, other);
    QString name = QStringLiteral("unchanged");
    EXPECT_EQ(object->MAPI_getVoiceName(16u, 0u, &name), E_FAIL);
    EXPECT_EQ(name, QStringLiteral("unchanged"));
    EXPECT_EQ(object->MAPI_getVoiceName(0u, 0u, nullptr), E_FAIL);
}

TEST_F(VornNames, APartsVoiceNameIsItsCommonName) {
    // The overload without a bank takes a part number and returns the name stored at 58/1 for that
    // part, so the test writes it for part 6 first. Part 16 is one past the last and fails.
    ASSERT_EQ(object->MAPI_setStringParam(58, 1, 6, QStringLiteral("Part Six")), S_OK);
    QString name;
    EXPECT_EQ(object->MAPI_getVoiceName(6u, &name), S_OK);
    EXPECT_EQ(name.trimmed(), QStringLiteral("Part Six"));
    name = QStringLiteral("unchanged");
    EXPECT_EQ(object->MAPI_getVoiceName(16u, &name), E_FAIL);
    EXPECT_EQ(name, QStringLiteral("unchanged"));
    EXPECT_EQ(object->MAPI_getVoiceName(6u, nullptr), E_FAIL);
}

TEST_F(VornNames, ArpeggioAndWaveNamesComeFromTheContent) {
    QMap<unsigned, QString> arpeggios;
    ASSERT_EQ(object->MAPI_getArpeggioList(arpeggios), S_OK);
    ASSERT_FALSE(arpeggios.isEmpty());
    // firstKey() needs a map that is not empty, which is why the check above is an ASSERT.
    const unsigned number = arpeggios.firstKey();
    QString name;
    ASSERT_EQ(object->MAPI_getArpeggioName(number, &name), S_OK);
    EXPECT_EQ(name, arpeggios[number]);
    EXPECT_FALSE(name.isEmpty());
    // An arpeggio number without content is no error: the call answers S_OK and the placeholder
    // "---". Only the missing string makes it fail.
    EXPECT_EQ(object->MAPI_getArpeggioName(8192, &name), S_OK);
    EXPECT_EQ(name, QStringLiteral("---"));
    EXPECT_EQ(object->MAPI_getArpeggioName(1, nullptr), E_FAIL);

    QMap<unsigned, QMap<unsigned, QString>> waves;
    ASSERT_EQ(object->MAPI_getWaveList(waves), S_OK);
    ASSERT_FALSE(waves[0].isEmpty());
    const unsigned wave = waves[0].lastKey();
    ASSERT_EQ(object->MAPI_getWaveName(0, wave, &name), S_OK);
    EXPECT_EQ(name, waves[0][wave]);
    EXPECT_FALSE(name.isEmpty());
    // An existing wave bank with no wave at the number gives S_OK and an empty name, replacing the
    // old text. A bank that does not exist, 2, fails and leaves the text alone.
    EXPECT_EQ(object->MAPI_getWaveName(1, 0, &name), S_OK);
    EXPECT_EQ(name, QString());
    name = QStringLiteral("unchanged");
    EXPECT_EQ(object->MAPI_getWaveName(2, 0, &name), E_FAIL);
    EXPECT_EQ(name, QStringLiteral("unchanged"));
}

TEST_F(VornNames, TheVoiceListLeavesTheMixingVoicesOutInVoiceMode) {
    QMap<unsigned, QMap<unsigned, QString>> multiMode;
    // Bank 99 does not exist, so its entry can only disappear if the method clears the map before
    // filling it.
    multiMode[99][0] = QStringLiteral("stale");
    ASSERT_EQ(object->MAPI_getVoiceList(multiMode), S_OK);
    EXPECT_EQ(multiMode.size(), 16);
    EXPECT_FALSE(multiMode.contains(99));
    EXPECT_EQ(multiMode[15].size(), 16);
    EXPECT_EQ(multiMode[0].size(), 128);
    EXPECT_EQ(multiMode[12].size(), 1);
    EXPECT_EQ(multiMode[14].size(), 32);

    QMap<UINT32, QString> raw;
    object->vornAssistant()->getVoiceList(raw);
    // The assistant's raw list is keyed by MSB * 65536 + LSB * 256 + program. Bank 13 has the pair
    // 63/32, so its program 5 is found under 4136965. Bank 11 has the pair 0/0, which leaves the
    // program alone as the key. Raw names are trimmed because the method returns them trimmed.
    EXPECT_EQ(multiMode[13][5], raw.value(63u * 65536 + 32 * 256 + 5).trimmed());
    EXPECT_EQ(multiMode[11][127], raw.value(127u).trimmed());

    QMap<unsigned, QMap<unsigned, QString>> voiceMode;
    {
        // Only the list call needs voice mode. The flag is reset at the end of this block, before
        // the comparison.
        VoiceModeScope scope(*object);
        ASSERT_EQ(object->MAPI_getVoiceList(voiceMode), S_OK);
    }
    EXPECT_FALSE(voiceMode.contains(15));
    // With bank 15 taken out of the first list, the two must be equal, so the mode may change
    // nothing but the mixing voices.
    multiMode.remove(15);
    EXPECT_EQ(voiceMode, multiMode);
}

TEST_F(VornNames, WavesAndMultisAreSplitIntoTheirBanks) {
    struct Case {
        UINT32 number;
        Vorn_Names::BankNumber wave;
        Vorn_Names::BankNumber multi;
    };
    // Waves are split at 8192, so 8191 stays in bank 0 and 8192 becomes number 0 of bank 1. Multis
    // have two banks of 128, and everything from 256 on goes to bank 2 without an upper limit: 400
    // becomes 400 - 256 = 144, and 8191 becomes 7935.
    for (const Case& c :
         {Case{0, {0, 0}, {0, 0}}, Case{127, {0, 127}, {0, 127}}, Case{128, {0, 128}, {1, 0}},
          Case{255, {0, 255}, {1, 127}}, Case{256, {0, 256}, {2, 0}}, Case{400, {0, 400}, {2, 144}},
          Case{8191, {0, 8191}, {2, 7935}}, Case{8192, {1, 0}, {2, 7936}}, Case{8193, {1, 1}, {2, 7937}}}) {
        const Vorn_Names::BankNumber wave = Vorn_Names::waveBankNumber(c.number);
        EXPECT_EQ(wave.bank, c.wave.bank) << c.number;
        EXPECT_EQ(wave.number, c.wave.number) << c.number;
        const Vorn_Names::BankNumber multi = Vorn_Names::multiBankNumber(c.number);
        EXPECT_EQ(multi.bank, c.multi.bank) << c.number;
        EXPECT_EQ(multi.number, c.multi.number) << c.number;
    }

    QMap<int, QString> rawMultis;
    object->vornAssistant()->getMultiList(rawMultis);
    // These two keys lie on either side of the border between multi banks 1 and 2. They are
    // asserted first because operator[] would insert a missing key and raise the size compared
    // below.
    ASSERT_TRUE(rawMultis.contains(255));
    ASSERT_TRUE(rawMultis.contains(256));
    QMap<unsigned, QMap<unsigned, QString>> multis;
    multis[7][7] = QStringLiteral("stale");
    ASSERT_EQ(object->MAPI_getMultiList(multis), S_OK);
    EXPECT_EQ(multis.keys(), (QList<unsigned>{0, 1, 2}));
    EXPECT_EQ(multis[1][127], rawMultis[255].trimmed());
    EXPECT_EQ(multis[2][0], rawMultis[256].trimmed());
    EXPECT_EQ(multis[0][0], rawMultis[0].trimmed());
    // The names on both sides of the border must differ, or a split shifted by one could pass the
    // two comparisons above.
    EXPECT_NE(multis[1][127], multis[2][0]);
    EXPECT_EQ(multis[0].size() + multis[1].size() + multis[2].size(), rawMultis.size());

    QMap<int, QString> rawWaves;
    object->vornAssistant()->getWaveList(rawWaves);
    QMap<unsigned, QMap<unsigned, QString>> waves;
    ASSERT_EQ(object->MAPI_getWaveList(waves), S_OK);
    // The entries are counted before the loop below, whose operator[] would add any missing wave
    // to the map. Equal totals mean that no wave was lost and no two fell onto the same bank and
    // number.
    qsizetype count = 0;
    for (auto it = waves.cbegin(); it != waves.cend(); ++it)
        count += it.value().size();
    EXPECT_EQ(count, rawWaves.size());
    for (auto it = rawWaves.cbegin(); it != rawWaves.cend(); ++it) {
        const Vorn_Names::BankNumber wave = Vorn_Names::waveBankNumber(UINT32(it.key()));
        EXPECT_EQ(waves[wave.bank][wave.number], it.value().trimmed()) << it.key();
    }

    QMap<int, QString> rawArpeggios;
    object->vornAssistant()->getArpeggioList(rawArpeggios);
    QMap<unsigned, QString> arpeggios;
    ASSERT_EQ(object->MAPI_getArpeggioList(arpeggios), S_OK);
    EXPECT_EQ(arpeggios.size(), rawArpeggios.size());
}

// ---- without the instrument assistant -------------------------------------------------------

TEST(VornNamesWithoutAssistant, ContentNamesFailAndListsComeBackEmpty) {
    auto* object = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
    if (object->companion()) object->companion()->stopThreads();
    object->setAssistant(nullptr);

    QString name = QStringLiteral("unchanged");
    // Names that come from the content fail without an assistant and leave the text alone. The
    // lists behave differently: they answer S_OK with an empty map.
    EXPECT_EQ(object->MAPI_getVoiceName(0u, 0u, &name), E_FAIL);
    EXPECT_EQ(object->MAPI_getArpeggioName(1, &name), E_FAIL);
    EXPECT_EQ(object->MAPI_getWaveName(0, 1, &name), E_FAIL);
    EXPECT_EQ(name, QStringLiteral("unchanged"));

    QMap<unsigned, QMap<unsigned, QString>> nested;
    nested[1][1] = QStringLiteral("stale");
    EXPECT_EQ(object->MAPI_getVoiceList(nested), S_OK);
    EXPECT_TRUE(nested.isEmpty());
    // The stale entry is put back before each list call, since the previous call has already
    // emptied the map.
    nested[1][1] = QStringLiteral("stale");
    EXPECT_EQ(object->MAPI_getWaveList(nested), S_OK);
    EXPECT_TRUE(nested.isEmpty());
    nested[1][1] = QStringLiteral("stale");
    EXPECT_EQ(object->MAPI_getMultiList(nested), S_OK);
    EXPECT_TRUE(nested.isEmpty());
    QMap<unsigned, QString> flat;
    flat[1] = QStringLiteral("stale");
    EXPECT_EQ(object->MAPI_getArpeggioList(flat), S_OK);
    EXPECT_TRUE(flat.isEmpty());
    // Insertion type 12 has category 3 when the assistant is present; without it the answer falls
    // back to 0.
    EXPECT_EQ(object->MAPI_getCategoryFromType(61, 3, 0, 12), 0);

    // The fixed names need no content.
    EXPECT_EQ(object->MAPI_getPhraseList(flat), S_OK);
    // The 285 phrases come from the fixed table, so the list is complete even here.
    EXPECT_EQ(flat.size(), 285);
    EXPECT_EQ(object->MAPI_getVoiceBankName(14, &name), S_OK);
    EXPECT_EQ(name, QStringLiteral("Drum User"));
    // Master tune is computed from the value alone: 1034 - 1024 = 10 tenths, shown as "+1.0".
    EXPECT_EQ(object->MAPI_getDisplayStringForValue(0, 0, &name, nullptr, 1034, 0, 2, 1), S_OK);
    EXPECT_EQ(name, QStringLiteral("+1.0"));
    // The checks above are all EXPECTs, which carry on after a failure, so the object is released
    // even when one of them fails.
    object->Release();
}

} // namespace
