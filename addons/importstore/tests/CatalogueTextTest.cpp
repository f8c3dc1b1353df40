/*
 * Checks in one table how a catalogue text splits at its colons into a name and up to two codes,
 * and that displayName shows --- where the name is empty.
 */
#include "addons/importstore/CatalogueText.h"

#include <gtest/gtest.h>

namespace cat = NS_Catalogue_tollan;

TEST(CatalogueText, FieldsSplitAsTheCoreListsThem) {
    struct Case {
        const char* text;
        const char* name;
        unsigned main;
        unsigned second;
        bool hasSecond;
        const char* display;
    };
    // The name is what follows the last colon, so "12:Second" has the codes 12 and 0. Without a
    // colon the whole text is the name, the second code is 16 and hasSecond is false. Negative,
    // oversized or non-numeric codes give 0.
    const Case cases[] = {
        {"35:67:Grand Piano", "Grand Piano", 35, 67, true, "Grand Piano"},
        {"35:35:Same", "Same", 35, 35, true, "Same"},
        {"Bare Name", "Bare Name", 0, 16, false, "Bare Name"},
        {"42", "42", 42, 16, false, "42"},
        {"256:260:None", "None", 256, 260, true, "None"},
        {"12:Second", "Second", 12, 0, true, "Second"},
        {"x:y:z:Last", "Last", 0, 0, true, "Last"},
        {"1:2:", "", 1, 2, true, "---"},
        {"", "", 0, 16, false, "---"},
        {"::", "", 0, 0, true, "---"},
        {"-3:99999999999:N", "N", 0, 0, true, "N"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const cat::Fields fields = cat::split(text);
        EXPECT_EQ(fields.name.toString(), QString::fromLatin1(c.name)) << c.text;
        EXPECT_EQ(fields.mainCode, c.main) << c.text;
        EXPECT_EQ(fields.secondCode, c.second) << c.text;
        EXPECT_EQ(fields.hasSecond, c.hasSecond) << c.text;
        EXPECT_EQ(cat::displayName(text), QString::fromLatin1(c.display)) << c.text;
    }
}
