#pragma once
// The pages name the instrument maker's own bitmap fonts; none of them exists
// here, so each family is mapped to a free font that Debian ships.
#include <QString>
#include <QStringList>

namespace NS_MainEditor_tollan {

// The families the pages ask for.
QStringList editorFontFamilies();
// The free family that stands in for one of them; empty for any other name.
QString editorFontSubstitute(const QString& family);
// Registers the substitutions with Qt; harmless to repeat.
void installFontSubstitutions();

} // namespace NS_MainEditor_tollan
