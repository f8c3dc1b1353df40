#include "addons/maineditor/shell/FontSubstitution.h"

#include <QFont>

namespace {

struct EditorFontRow {
    const char* family;
    const char* substitute;
};

// The condensed face comes with Debian's fonts-dejavu-extra, the others with
// fonts-dejavu-core. The canvas draws "7 Mono" aliased at 7 pixels, where the
// monospaced face's digits run into one another; DejaVu Sans's digits are of
// one width too and keep a clear column between them.
constexpr EditorFontRow kEditorFonts[] = {
    {"NEBLA QE font 7 Bold", "DejaVu Sans"},
    {"NEBLA QE font 7 Mono", "DejaVu Sans"},
    {"NEBLA QE font 7 Reg", "DejaVu Sans"},
    {"NEBLA QE font 8", "DejaVu Sans"},
    {"NEBLA QE font 10", "DejaVu Sans"},
    {"NEBLA QE font Rogan 8", "DejaVu Sans Condensed"},
};

// The instrument's note symbols (the musical symbols outside the BMP) are in
// none of the DejaVu faces: fonts-symbola draws them, after the face above.
constexpr const char* kEditorSymbolFont = "Symbola";

} // namespace

namespace NS_MainEditor_tollan {

QStringList editorFontFamilies()
{
    QStringList families;
    for (const EditorFontRow& row : kEditorFonts)
        families << QString::fromLatin1(row.family);
    return families;
}

QString editorFontSubstitute(const QString& family)
{
    for (const EditorFontRow& row : kEditorFonts) {
        if (family == QLatin1String(row.family))
            return QString::fromLatin1(row.substitute);
    }
    return {};
}

void installFontSubstitutions()
{
    for (const EditorFontRow& row : kEditorFonts) {
        const QString family = QString::fromLatin1(row.family);
        // insertSubstitution appends; a second call must not add a name twice.
        for (const QString& substitute : {QString::fromLatin1(row.substitute), QString::fromLatin1(kEditorSymbolFont)}) {
            if (!QFont::substitutes(family).contains(substitute, Qt::CaseInsensitive))
                QFont::insertSubstitution(family, substitute);
        }
    }
}

} // namespace NS_MainEditor_tollan
