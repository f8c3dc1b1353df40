/*
 * Finds the first, second and last ":" of a catalogue text to cut out its two codes and its name,
 * which displayName then copies.
 */
#include "addons/importstore/CatalogueText.h"

namespace NS_Catalogue_tollan {

namespace {

unsigned codeOf(QStringView field) {
    bool ok = false;
    const unsigned code = field.toUInt(&ok, 10);
    return ok ? code : 0;
}

} // namespace

Fields split(QStringView text) {
    Fields fields;
    const qsizetype first = text.indexOf(QLatin1Char(':'));
    if (first < 0) {
        fields.name = text;
        fields.mainCode = codeOf(text);
        return fields;
    }
    fields.mainCode = codeOf(text.left(first));
    fields.hasSecond = true;
    const qsizetype second = text.indexOf(QLatin1Char(':'), first + 1);
    // In a text of two fields the last one serves twice: "37:Pad" gives main code 37, second code
    // 0 and the name "Pad".
    fields.secondCode = codeOf(second < 0 ? text.mid(first + 1) : text.mid(first + 1, second - first - 1));
    fields.name = text.mid(text.lastIndexOf(QLatin1Char(':')) + 1);
    return fields;
}

QString displayName(QStringView text) {
    const QStringView name = split(text).name;
    return name.isEmpty() ? QStringLiteral("---") : name.toString();
}

} // namespace NS_Catalogue_tollan
