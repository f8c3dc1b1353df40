// A voice's catalogue text as a library file of any kind lists it: the input as
// 8-bit text (the way the core's lists come from a file) through the splitting
// the import list and the benchmark use.
//
// Checked: the name and the fields are views into the text; the name holds no
// ":" and is what follows the last one (the whole text without one); the second
// field exists exactly when the text has a ":"; a code is the field's decimal
// value or 0; the display name is the name, "---" for an empty one.
#include "FuzzSupport.h"

#include "addons/importstore/CatalogueText.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>

namespace {

using tollan_fuzz::check;
namespace catalogue = NS_Catalogue_tollan;

unsigned catalogueFuzzCode(QStringView field, unsigned otherwise) {
    bool ok = false;
    const unsigned code = field.toUInt(&ok, 10);
    return ok ? code : otherwise;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size > (1 << 16)) return 0;
    const QString text = QString::fromLocal8Bit(reinterpret_cast<const char*>(bytes), qsizetype(size));
    const catalogue::Fields fields = catalogue::split(text);

    const QChar* begin = text.constData();
    const QChar* end = begin + text.size();
    check(fields.name.isEmpty() || (fields.name.data() >= begin && fields.name.data() + fields.name.size() <= end),
          "the name is no view into the text");
    check(!fields.name.contains(QLatin1Char(':')), "the name holds a colon");
    const qsizetype last = text.lastIndexOf(QLatin1Char(':'));
    check(fields.name == QStringView(text).mid(last + 1), "the name is not what follows the last colon");
    check(fields.hasSecond == (last >= 0), "the second field does not follow the colons");
    const qsizetype first = text.indexOf(QLatin1Char(':'));
    check(fields.mainCode == catalogueFuzzCode(first < 0 ? QStringView(text) : QStringView(text).left(first), 0),
          "the main code is not the first field's value");
    if (fields.hasSecond) {
        const qsizetype second = text.indexOf(QLatin1Char(':'), first + 1);
        const QStringView field = second < 0 ? QStringView(text).mid(first + 1)
                                             : QStringView(text).mid(first + 1, second - first - 1);
        check(fields.secondCode == catalogueFuzzCode(field, 0), "the second code is not the second field's value");
    } else {
        check(fields.secondCode == catalogue::kNoCategory, "a text without a colon has a second code");
    }
    const QString shown = catalogue::displayName(text);
    check(shown == (fields.name.isEmpty() ? QStringLiteral("---") : fields.name.toString()),
          "the display name is not the name");
    return 0;
}
