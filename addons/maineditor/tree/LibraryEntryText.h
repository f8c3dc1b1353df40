#pragma once
// The text of a library entry as the editor core gives it: a decimal category
// code, a colon and the name ("81:Up Oct"). Some texts have more colons; the
// name is always the last part.
#include <QString>
#include <QStringList>

#include <cstdint>

namespace NS_LibraryText_tollan {

struct CodedName {
    bool hasCode = false;
    // The first part read as an unsigned decimal number (0 when it is not one).
    uint32_t code = 0;
    // The last part; "---" when that part is empty.
    QString name;
};

inline CodedName splitCodedName(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    CodedName result;
    result.name = parts.last().isEmpty() ? QStringLiteral("---") : parts.last();
    if (parts.size() > 1) {
        result.hasCode = true;
        result.code = parts.first().toUInt();
    }
    return result;
}

} // namespace NS_LibraryText_tollan
