// The instrument's symbols in value texts: each display-set code reads as the
// symbol it stands for, and every display string of every parameter is drawn
// in the editor's fonts with a real glyph for each of its characters.
#include "addons/maineditor/shell/FontSubstitution.h"
#include "console/VornIMemAPI.h"
#include "console/VornNameTables.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QSet>
#include <QString>
#include <QTextLayout>

#include <map>

namespace {

// The face that draws the character in the font, or empty when it falls on a
// missing glyph in every face the font falls back to.
QString displaySymbolFace(const QFont& font, char32_t character)
{
    const QString text = QString::fromUcs4(&character, 1);
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs.first().glyphIndexes().size() != 1 || runs.first().glyphIndexes().first() == 0)
        return {};
    const QRawFont raw = runs.first().rawFont();
    return raw.supportsCharacter(character) ? raw.familyName() : QString();
}

// The fonts value texts and captions are drawn in.
QList<QFont> displaySymbolFonts()
{
    QList<QFont> fonts;
    for (const QString& family : NS_MainEditor_tollan::editorFontFamilies()) {
        QFont font(family);
        font.setPixelSize(8);
        fonts << font;
    }
    return fonts;
}

} // namespace

// The table of special codes: each one is the symbol it stands for, and each
// symbol has a glyph in every editor font (or the face that backs it).
TEST(DisplaySymbols, EachSpecialCodeIsItsSymbolAndHasAGlyph)
{
    NS_MainEditor_tollan::installFontSubstitutions();
    struct Row {
        char16_t code;
        char32_t symbol;
        const char* name;
    };
    const Row rows[] = {{u'!', 0x1D15D, "whole note"},    {u'"', 0x1D15E, "half note"},
                        {u'#', 0x2669, "quarter note"},   {u'$', 0x266A, "eighth note"},
                        {u'%', 0x266C, "sixteenth notes"}, {u'&', 0x1D162, "thirty-second note"},
                        {u'\'', 0x00B3, "triplet"},       {u'@', 0x221E, "infinity"},
                        {u'\\', 0x2192, "arrow"},         {u'~', 0x00B0, "degree"}};
    ASSERT_EQ(std::size(rows), Vorn_Names::kDisplayCharacterSum);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Vorn_Names::displayCharacter(row.code), row.symbol);
        for (const QFont& font : displaySymbolFonts())
            EXPECT_FALSE(displaySymbolFace(font, row.symbol).isEmpty()) << qPrintable(font.family());
    }
}

// Every value text of every parameter (the effect blocks in each of their
// types) has a glyph for each character in the editor's fonts, and none shows
// a display-set code in place of its symbol.
TEST(DisplaySymbols, EveryDisplayStringOfEveryParameterHasItsGlyphs)
{
    NS_MainEditor_tollan::installFontSubstitutions();
    auto* core = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
    if (core->companion())
        core->companion()->stopThreads();
    std::map<char32_t, QString> characters; // each character, with a text it was seen in
    int texts = 0;
    QStringList unconverted;
    auto readBlock = [&](short block, short part) {
        for (short parameter = 0; parameter < 256; ++parameter) {
            SINT32 result = E_FAIL;
            const int low = core->MAPI_getIndParamMin(block, parameter, part, &result);
            if (result != S_OK)
                continue;
            const int high = core->MAPI_getIndParamMax(block, parameter, part, &result);
            // Long ranges (names, addresses) in at most 512 steps.
            const int step = std::max(1, (high - low) / 512);
            for (int value = low; value <= high; value += step) {
                QString text;
                if (core->MAPI_getDisplayStringForValue(part, 0, &text, nullptr, value, 0, block, parameter) != S_OK)
                    continue;
                ++texts;
                for (const char32_t character : text.toUcs4())
                    characters.emplace(character, text);
            }
        }
    };
    // The element blocks (63 to 135) share one table: the first and the last.
    constexpr short kFirstElement = 63;
    constexpr short kLastElement = 135;
    for (short part : {short(0), short(3)}) {
        for (short block = 0; block < 256; ++block) {
            if (block <= kFirstElement || block >= kLastElement)
                readBlock(block, part);
        }
    }
    // The effect blocks' texts follow their type (parameter 3).
    for (const short block : {short(44), short(61), short(62)}) {
        const short part = block == 44 ? 0 : 3;
        SINT32 result = E_FAIL;
        const int last = core->MAPI_getIndParamMax(block, 3, part, &result);
        ASSERT_EQ(result, S_OK) << block;
        for (int type = 0; type <= last; ++type) {
            ASSERT_EQ(core->MAPI_setIndParam(block, 3, part, type, 0, IMemAPI::EPostAction_Default), S_OK);
            readBlock(block, part);
            // The converted parameters of the types with symbols.
            for (const short parameter : {short(6), short(7), short(9), short(13), short(17)}) {
                QString text;
                if (core->MAPI_getDisplayStringForValue(part, 0, &text, nullptr, 0, 0, block, parameter) == S_OK
                    && text.contains(QLatin1Char('@')))
                    unconverted << text;
            }
        }
    }
    core->Release();
    EXPECT_GT(texts, 10000);
    EXPECT_TRUE(unconverted.isEmpty()) << qPrintable(unconverted.join(QStringLiteral(", ")));
    // The symbols the instrument's texts carry are among them.
    for (const char32_t symbol : {char32_t(0x266C), char32_t(0x1D162), char32_t(0x00B3), char32_t(0x221E), char32_t(0x2192), char32_t(0x00B0)})
        EXPECT_EQ(characters.count(symbol), 1u) << std::hex << unsigned(symbol);
    for (const QFont& font : displaySymbolFonts()) {
        for (const auto& [character, text] : characters) {
            if (character < 0x20)
                continue;
            EXPECT_FALSE(displaySymbolFace(font, character).isEmpty())
                << qPrintable(font.family()) << ": U+" << std::hex << unsigned(character) << " in \""
                << qPrintable(text) << "\"";
        }
    }
}
