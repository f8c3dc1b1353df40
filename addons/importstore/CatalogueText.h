#pragma once
// A voice's catalogue text as the editor core lists it from a library file:
// fields separated by ":", the main and second category codes first
// (category = code >> 4, sub-category = code & 0x0F) and the name last.
#include <QString>
#include <QStringView>

namespace NS_Catalogue_tollan {

inline constexpr unsigned kNoCategory = 16;

struct Fields {
    QStringView name;         // the last field (the whole text without ":")
    unsigned mainCode = 0;    // the first field, 0 when it is no decimal number
    unsigned secondCode = kNoCategory;
    bool hasSecond = false;   // the text has at least two fields
};

// Splits without copying; the views point into text.
Fields split(QStringView text);

// The name a list shows: the last field, "---" when it is empty.
QString displayName(QStringView text);

} // namespace NS_Catalogue_tollan
