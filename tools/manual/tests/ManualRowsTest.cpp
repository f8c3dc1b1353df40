// The tables of controls say what the pictures show: every word a row gives as
// the screen's is drawn where the maker says, in its picture as the document
// holds it (pdfimages takes it out without loss), or in the build's picture of
// the state that shows the control. Each is drawn again here as it was drawn
// there (a widget's text at its baseline, a caption or a picture's label in its
// box) and found on the pixels: a caption the picture does not show fails.
#include "framework/utilities/testing/OutsideCheck.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

QRect rectOf(const QJsonValue& value) {
    const QJsonArray a = value.toArray();
    return a.size() == 4 ? QRect(a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt(), a.at(3).toInt()) : QRect();
}

QFont fontOf(const QJsonObject& json) {
    QFont font(json.value(QStringLiteral("family")).toString());
    if (json.contains(QStringLiteral("pixelSize")))
        font.setPixelSize(json.value(QStringLiteral("pixelSize")).toInt());
    else
        font.setPointSizeF(json.value(QStringLiteral("pointSize")).toDouble());
    font.setWeight(QFont::Weight(json.value(QStringLiteral("weight")).toInt()));
    font.setItalic(json.value(QStringLiteral("italic")).toBool());
    font.setStretch(json.value(QStringLiteral("stretch")).toInt());
    font.setHintingPreference(QFont::HintingPreference(json.value(QStringLiteral("hinting")).toInt()));
    font.setStyleStrategy(QFont::StyleStrategy(json.value(QStringLiteral("strategy")).toInt()));
    if (json.contains(QStringLiteral("letterSpacing")))
        font.setLetterSpacing(QFont::AbsoluteSpacing, json.value(QStringLiteral("letterSpacing")).toDouble());
    return font;
}

// How far apart two colours are: their largest difference of a channel.
int distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

// What a word drawn again finds on a picture's pixels.
struct Found {
    bool drawn = false;   // the picture shows it there
    int inked = 0;        // pixels the word covers
    int wrong = 0;        // pixels the picture and the word disagree on
    int contrast = 0;     // between its ink and what lies behind it
    QString why;
};

// Draws the text as the JSON says it was drawn and compares it with the
// picture: where the text covers a pixel fully the picture shows its ink, and
// where it covers none, within a pixel of its letters, the picture shows what
// lies behind it; a pixel the text covers in part may be either.
Found findDrawn(const QImage& picture, const QJsonObject& text) {
    Found found;
    const QString words = text.value(QStringLiteral("text")).toString();
    const QFont font = fontOf(text.value(QStringLiteral("font")).toObject());
    const bool inRect = text.contains(QStringLiteral("rect"));
    const QRect rect = rectOf(text.value(QStringLiteral("rect")));
    const QJsonArray at = text.value(QStringLiteral("baseline")).toArray();
    const QPointF baseline(at.at(0).toDouble(), at.at(1).toDouble());
    const QRect ink = rectOf(text.value(QStringLiteral("ink")));
    const QRect window = ink.adjusted(-3, -3, 3, 3) & picture.rect();
    if (window.isEmpty()) {
        found.why = QStringLiteral("lies outside its picture");
        return found;
    }
    QImage mask(window.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::TextAntialiasing, text.value(QStringLiteral("antialiased")).toBool(true));
        painter.translate(-window.topLeft());
        painter.setFont(font);
        painter.setPen(Qt::white);
        if (inRect && text.value(QStringLiteral("option")).toBool()) {
            QTextOption option(Qt::Alignment(text.value(QStringLiteral("flags")).toInt()));
            option.setWrapMode(QTextOption::NoWrap);
            painter.drawText(QRectF(rect), words, option);
        } else if (inRect) {
            painter.drawText(rect, text.value(QStringLiteral("flags")).toInt(), words);
        } else {
            painter.drawText(baseline, words);
        }
    }
    // The letters' own box, a pixel round it: what is compared.
    QRect letters;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (qAlpha(mask.pixel(x, y)) > 0) letters |= QRect(x, y, 1, 1);
    if (letters.isEmpty()) {
        found.why = QStringLiteral("draws no ink");
        return found;
    }
    letters = letters.adjusted(-1, -1, 1, 1) & mask.rect();
    // What lies behind: the commonest colour where the text covers nothing;
    // the ink: the commonest where it covers all.
    QHash<QRgb, int> behind, full;
    for (int y = letters.top(); y <= letters.bottom(); ++y)
        for (int x = letters.left(); x <= letters.right(); ++x) {
            const int cover = qAlpha(mask.pixel(x, y));
            const QRgb pixel = picture.pixel(window.left() + x, window.top() + y) | 0xff000000u;
            if (cover == 0) ++behind[pixel];
            if (cover == 255) ++full[pixel];
        }
    const auto commonest = [](const QHash<QRgb, int>& counts) {
        QRgb best = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most || (it.value() == most && it.key() < best)) {
                best = it.key();
                most = it.value();
            }
        return best;
    };
    if (behind.isEmpty()) {
        found.why = QStringLiteral("covers its whole box");
        return found;
    }
    const QRgb ground = commonest(behind);
    QRgb inkColour = commonest(full);
    if (full.isEmpty()) {
        // Thin letters: the pixel most unlike the ground where the text covers most.
        int most = -1;
        for (int y = letters.top(); y <= letters.bottom(); ++y)
            for (int x = letters.left(); x <= letters.right(); ++x) {
                const int cover = qAlpha(mask.pixel(x, y));
                if (cover > most) {
                    most = cover;
                    inkColour = picture.pixel(window.left() + x, window.top() + y);
                }
            }
    }
    found.contrast = distance(ground, inkColour);
    if (found.contrast < 40) {
        found.why = QStringLiteral("no ink stands out from what lies behind (contrast %1)").arg(found.contrast);
        return found;
    }
    // Each pixel's share of ink: how far its colour lies from the ground towards the ink.
    const double r = qRed(inkColour) - qRed(ground), g = qGreen(inkColour) - qGreen(ground),
                 b = qBlue(inkColour) - qBlue(ground);
    const double length = r * r + g * g + b * b;
    const auto share = [&](int x, int y) {
        const QRgb pixel = picture.pixel(window.left() + x, window.top() + y);
        return ((qRed(pixel) - qRed(ground)) * r + (qGreen(pixel) - qGreen(ground)) * g + (qBlue(pixel) - qBlue(ground)) * b) /
               length;
    };
    // The pixel round the letters may be a frame's line drawn close to them
    // (a button's edge): a row or column of it inked nearly all along is a line, not a letter.
    const auto line = [&](int x0, int y0, int dx, int dy, int count) {
        int inked = 0;
        for (int k = 0; k < count; ++k) inked += share(x0 + k * dx, y0 + k * dy) > 0.5 ? 1 : 0;
        return inked * 5 >= count * 4;
    };
    const bool topLine = line(letters.left(), letters.top(), 1, 0, letters.width());
    const bool bottomLine = line(letters.left(), letters.bottom(), 1, 0, letters.width());
    const bool leftLine = line(letters.left(), letters.top(), 0, 1, letters.height());
    const bool rightLine = line(letters.right(), letters.top(), 0, 1, letters.height());
    for (int y = letters.top(); y <= letters.bottom(); ++y)
        for (int x = letters.left(); x <= letters.right(); ++x) {
            const double cover = qAlpha(mask.pixel(x, y)) / 255.0;
            if (cover > 0) ++found.inked;
            if ((y == letters.top() && topLine) || (y == letters.bottom() && bottomLine) ||
                (x == letters.left() && leftLine) || (x == letters.right() && rightLine))
                continue;
            // Drawn again the same way, a pixel the text covers fully is its ink and one
            // it leaves is the ground; one it covers in part lies between, as far as
            // smoothing and the ink's blending bend it.
            const double inShare = share(x, y);
            if ((cover >= 0.99 && inShare < 0.75) || (cover == 0 && inShare > 0.25) || std::abs(inShare - cover) > 0.5)
                ++found.wrong;
        }
    found.drawn = found.wrong == 0;
    if (!found.drawn) found.why = QStringLiteral("%1 of its pixels differ").arg(found.wrong);
    return found;
}

namespace {

// A picture's hash as the maker gives it: SHA-1 of its red, green and blue bytes, row by row.
QByteArray pictureHash(const QImage& picture) {
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB888);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < pixels.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(pixels.constScanLine(y)), qsizetype(pixels.width()) * 3));
    return hash.result().toHex();
}

QJsonObject evidence() {
    static const QJsonObject json = [] {
        QFile file(QStringLiteral(TOLLAN_MANUAL_EVIDENCE));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }();
    return json;
}

// The document's pictures as pdfimages took them out, by hash.
const QHash<QByteArray, QImage>& documentPictures() {
    static const QHash<QByteArray, QImage> pictures = [] {
        QHash<QByteArray, QImage> byHash;
        // Beside the list of them.
        const QDir folder(QString::fromStdString(
            (outside_check::madeBefore("manual-words.html").parent_path() / "manual-images").string()));
        for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
            const QImage image = QImage(folder.filePath(name)).convertToFormat(QImage::Format_RGB32);
            byHash.insert(pictureHash(image), image);
        }
        return byHash;
    }();
    return pictures;
}

const QImage* fileImage(const QString& path) {
    static QHash<QString, QImage> files;
    if (!files.contains(path)) files.insert(path, QImage(path).convertToFormat(QImage::Format_ARGB32));
    const QImage& image = files[path];
    return image.isNull() ? nullptr : &image;
}

// A row's words that must be drawn: the words of its caption, numbers of a
// run ("1-16") covered by its ends or the numbers between.
QStringList wordsOf(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}#+.'&]+"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList words;
    for (auto match = word.globalMatch(text); match.hasNext();) words.append(match.next().captured(0));
    return words;
}

bool coveredBy(const QString& word, const QStringList& drawn, const QStringList& texts) {
    if (drawn.contains(word)) return true;
    bool number = false;
    const int n = word.toInt(&number);
    if (!number) return false;
    // A number of a run drawn as its ends ("Master EQ 1-5": 3).
    static const QRegularExpression run(QStringLiteral("(\\d+)-(\\d+)"));
    for (const QString& each : texts)
        for (auto match = run.globalMatch(each); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            if (n >= m.captured(1).toInt() && n <= m.captured(2).toInt()) return true;
        }
    return false;
}

} // namespace

TEST(ManualRows, TheCheckTellsAWordFromAnother) {
    // A letter drawn as a button's label is, and is not another letter drawn in its place.
    QImage picture(60, 30, QImage::Format_RGB32);
    picture.fill(QColor(48, 52, 58));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    {
        QPainter painter(&picture);
        painter.setFont(font);
        painter.setPen(QColor(200, 204, 210));
        painter.drawText(QRect(10, 5, 40, 20), Qt::AlignCenter, QStringLiteral("G"));
    }
    const auto as = [&](const QString& words, const QRect& rect) {
        const QRect ink = QFontMetrics(font).boundingRect(rect, Qt::AlignCenter, words);
        return QJsonObject{{QStringLiteral("text"), words},
                           {QStringLiteral("font"), QJsonObject{{QStringLiteral("family"), QStringLiteral("DejaVu Sans")},
                                                                {QStringLiteral("pixelSize"), 11},
                                                                {QStringLiteral("weight"), int(QFont::Bold)},
                                                                {QStringLiteral("italic"), false},
                                                                {QStringLiteral("stretch"), font.stretch()},
                                                                {QStringLiteral("hinting"), int(font.hintingPreference())},
                                                                {QStringLiteral("strategy"), int(font.styleStrategy())}}},
                           {QStringLiteral("rect"), QJsonArray{rect.x(), rect.y(), rect.width(), rect.height()}},
                           {QStringLiteral("flags"), int(Qt::AlignCenter)},
                           {QStringLiteral("ink"), QJsonArray{ink.x(), ink.y(), ink.width(), ink.height()}}};
    };
    EXPECT_TRUE(findDrawn(picture, as(QStringLiteral("G"), QRect(10, 5, 40, 20))).drawn);
    EXPECT_FALSE(findDrawn(picture, as(QStringLiteral("C"), QRect(10, 5, 40, 20))).drawn);
    EXPECT_FALSE(findDrawn(picture, as(QStringLiteral("O"), QRect(10, 5, 40, 20))).drawn);
    // The right word in another place is not there.
    EXPECT_FALSE(findDrawn(picture, as(QStringLiteral("G"), QRect(14, 5, 40, 20))).drawn);
    // Nor on an empty picture.
    QImage empty(60, 30, QImage::Format_RGB32);
    empty.fill(QColor(48, 52, 58));
    EXPECT_FALSE(findDrawn(empty, as(QStringLiteral("G"), QRect(10, 5, 40, 20))).drawn);
}

TEST(ManualRows, EveryCaptionIsDrawnWhereItsRowSays) {
    const QJsonObject json = evidence();
    ASSERT_FALSE(json.isEmpty()) << TOLLAN_MANUAL_EVIDENCE;
    const QHash<QByteArray, QImage>& pictures = documentPictures();
    const QJsonObject listed = json.value(QStringLiteral("pictures")).toObject();
    // Every picture the rows stand under is in the document.
    for (auto it = listed.begin(); it != listed.end(); ++it)
        EXPECT_TRUE(pictures.contains(it.key().toLatin1())) << "picture " << it.key().toStdString() << " is not in the document";
    int read = 0;
    int rows = 0;
    for (const QJsonValue& value : json.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject row = value.toObject();
        if (row.value(QStringLiteral("unpictured")).toBool()) continue;
        ++rows;
        const QString shown = row.value(QStringLiteral("shown")).toString();
        const std::string where = (row.value(QStringLiteral("table")).toString() + QStringLiteral(": ") +
                                   row.value(QStringLiteral("caption")).toString() + QStringLiteral(" | ") +
                                   row.value(QStringLiteral("parameter")).toString())
                                      .toStdString();
        SCOPED_TRACE(where);
        QStringList drawnWords;
        QStringList drawnTexts;
        bool all = true;
        for (const QJsonValue& each : row.value(QStringLiteral("drawn")).toArray()) {
            const QJsonObject text = each.toObject();
            const QImage* picture = nullptr;
            if (text.contains(QStringLiteral("file"))) {
                picture = fileImage(text.value(QStringLiteral("file")).toString());
            } else {
                const auto found = pictures.constFind(row.value(QStringLiteral("picture")).toString().toLatin1());
                if (found != pictures.constEnd()) picture = &*found;
            }
            if (picture == nullptr) {
                ADD_FAILURE() << "\"" << text.value(QStringLiteral("text")).toString().toStdString() << "\": no picture to read";
                all = false;
                continue;
            }
            const Found found = findDrawn(*picture, text);
            EXPECT_TRUE(found.drawn) << "\"" << text.value(QStringLiteral("text")).toString().toStdString()
                                     << "\" is not drawn where the row says: " << found.why.toStdString();
            all = all && found.drawn;
            // A widget's or a picture's words lie on or beside the control the row is of; a
            // caption stands where its table puts it, which the caption check holds.
            if (!text.contains(QStringLiteral("file")) && row.contains(QStringLiteral("place")) &&
                text.value(QStringLiteral("kind")).toString() != QLatin1String("caption")) {
                const QRect place = rectOf(row.value(QStringLiteral("place")));
                const QRect ink = rectOf(text.value(QStringLiteral("ink")));
                const int gap = std::max({0, ink.left() - place.right(), place.left() - ink.right(), ink.top() - place.bottom(),
                                          place.top() - ink.bottom()});
                EXPECT_LE(gap, 24) << "\"" << text.value(QStringLiteral("text")).toString().toStdString()
                                   << "\" lies " << gap << " pixels from its control";
            }
            drawnWords += wordsOf(text.value(QStringLiteral("text")).toString());
            drawnTexts += text.value(QStringLiteral("text")).toString();
        }
        // The row's words are the drawn ones, every one of them.
        for (const QString& word : wordsOf(shown))
            EXPECT_TRUE(coveredBy(word, drawnWords, drawnTexts)) << "\"" << word.toStdString() << "\" of \"" << shown.toStdString()
                                                     << "\" is drawn nowhere the row says";
        if (!shown.isEmpty() && all && !row.value(QStringLiteral("drawn")).toArray().isEmpty()) ++read;
    }
    std::printf("manual: the picture check read %d of %d rows\n", read, rows);
    RecordProperty("rowsRead", read);
    EXPECT_GT(read, 500);
}

namespace {

// The rows of the record, by the table and picture they stand under.
QHash<QString, QList<QJsonObject>> rowsByTable() {
    QHash<QString, QList<QJsonObject>> tables;
    for (const QJsonValue& value : evidence().value(QStringLiteral("rows")).toArray()) {
        const QJsonObject row = value.toObject();
        tables[row.value(QStringLiteral("table")).toString() + u'\n' + row.value(QStringLiteral("picture")).toString()].append(row);
    }
    return tables;
}

} // namespace

TEST(ManualRows, EveryParameterACurveEditsHasARowOfItsOwn) {
    // A curve's row leaves each parameter to its own row: in the same table,
    // in the state that shows it where the picture does not.
    int curves = 0;
    const QHash<QString, QList<QJsonObject>> tables = rowsByTable();
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        QSet<QString> parameters;
        for (const QJsonObject& row : it.value()) parameters.insert(row.value(QStringLiteral("parameter")).toString());
        for (const QJsonObject& row : it.value()) {
            if (row.value(QStringLiteral("range")).toString() != QLatin1String("each as in its own row")) continue;
            ++curves;
            const QString parameter = row.value(QStringLiteral("parameter")).toString();
            const qsizetype slash = parameter.lastIndexOf(QStringLiteral(" / "));
            const QString path = slash < 0 ? QString() : parameter.left(slash + 3);
            for (const QString& member : parameter.mid(slash < 0 ? 0 : slash + 3).split(QStringLiteral(", ")))
                EXPECT_TRUE(parameters.contains(path + member))
                    << it.key().section(u'\n', 0, 0).toStdString() << ": " << (path + member).toStdString() << " of "
                    << row.value(QStringLiteral("caption")).toString().toStdString() << " has no row";
        }
    }
    EXPECT_GE(curves, 10);
}

TEST(ManualRows, TablesSayWhatTheScreensShow) {
    const QJsonArray rows = evidence().value(QStringLiteral("rows")).toArray();
    ASSERT_FALSE(rows.isEmpty());
    const auto find = [&](const QString& table, const QString& caption, const QString& parameter = {}) {
        return std::any_of(rows.begin(), rows.end(), [&](const QJsonValue& value) {
            const QJsonObject row = value.toObject();
            return row.value(QStringLiteral("table")).toString() == table &&
                   row.value(QStringLiteral("caption")).toString().startsWith(caption) &&
                   row.value(QStringLiteral("parameter")).toString().startsWith(parameter);
        });
    };
    // A drum voice's tree: the pages it has, no LFO and no element numbers.
    const QString tree = QStringLiteral("Controls: Part tree");
    EXPECT_TRUE(find(tree, QStringLiteral("General, Arpeggiator, Receive/Control Set, Effect"), QStringLiteral("buttons: show that page")));
    EXPECT_TRUE(find(tree, QStringLiteral("Oscillator/Pitch")));
    EXPECT_TRUE(find(tree, QStringLiteral("LFO/EQ")));
    // Every quick setup's switches, each of them named by its line.
    for (int setup = 1; setup <= 3; ++setup)
        for (const char* column : {"Local control", "MIDI sync", "Clock out", "Arp MIDI out"})
            EXPECT_TRUE(find(QStringLiteral("Controls: Hardware utility"),
                             QStringLiteral("%1 (Quick setup %2)").arg(QString::fromLatin1(column)).arg(setup),
                             QStringLiteral("Global - QuickSetups /")))
                << column << " " << setup;
    // A drum key's EQ page is no element's LFO and EQ.
    EXPECT_TRUE(find(QStringLiteral("Controls: Drum key EQ"), QStringLiteral("EQ Type"), QStringLiteral("Part n - Drum Key n / EQ Type")));
    EXPECT_FALSE(find(QStringLiteral("Controls: Element LFO and EQ"), QString(), QStringLiteral("Part n - Drum Key n /")));
    // The drum voice's insertion blocks: B's lists and the connection too.
    EXPECT_TRUE(find(QStringLiteral("Controls: Insertion effects"), QStringLiteral("Category"), QStringLiteral("Part n - Common - Effect B /")));
    EXPECT_TRUE(find(QStringLiteral("Controls: Insertion effects"), QStringLiteral("CONNECT")));
    // The drum key's sends and output, with the state that shows them.
    EXPECT_TRUE(find(QStringLiteral("Controls: Oscillator and pitch"), QStringLiteral("Chorus Send [shown while"),
                     QStringLiteral("Part n - Drum Key n / Key Chorus Send Level")));
    EXPECT_TRUE(find(QStringLiteral("Controls: Oscillator and pitch"), QStringLiteral("Output [shown while"),
                     QStringLiteral("Part n - Drum Key n / Output Select")));
    // The control sets' element switches and the LFO's destination boxes' switches and ratios.
    EXPECT_TRUE(find(QStringLiteral("Controls: Receive and control sets"), QStringLiteral("Element Switch [shown while"),
                     QStringLiteral("Part n - Element n / Controller Set1 Element Sw")));
    EXPECT_TRUE(find(QStringLiteral("Controls: Common LFO"), QStringLiteral("Element Switch / Depth Ratio [shown with"),
                     QStringLiteral("Part n - Element n / LFO Set3 Element Sw")));
    // No row points to rows that do not exist, and none is a caption the screen does not write.
    for (const QJsonValue& value : rows) {
        const QString caption = value.toObject().value(QStringLiteral("caption")).toString();
        EXPECT_FALSE(caption.contains(QStringLiteral("ON/OFF"))) << caption.toStdString();
        const bool selects = value.toObject().value(QStringLiteral("parameter")).toString().contains(QStringLiteral("selects"));
        EXPECT_FALSE(selects && (caption == QLatin1String("C") || caption == QLatin1String("AD") || caption == QLatin1String("AUDIO IN")))
            << caption.toStdString();
        // Every value a row lists for buttons of each value is the buttons' words.
        const QString range = value.toObject().value(QStringLiteral("range")).toString();
        EXPECT_FALSE(range.contains(QStringLiteral("tone1")) || range.contains(QStringLiteral("shelv"))) << range.toStdString();
    }
}

TEST(ManualRows, EveryPrintedRowIsOneTheCheckReads) {
    // The tables of controls as the document lays them out: each row's first
    // line begins with its caption, or with a caption the record has for that
    // table; no row reaches the document beside the record (and so beside the check).
    QFile file(QString::fromStdString(outside_check::madeBefore("manual-layout.txt").string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString layout = QString::fromUtf8(file.readAll());
    layout.replace(QChar(0xFB01), QStringLiteral("fi")).replace(QChar(0xFB02), QStringLiteral("fl"))
        .replace(QChar(0xFB00), QStringLiteral("ff")).replace(QChar(0xFB03), QStringLiteral("ffi"));
    QHash<QString, QStringList> captions;                          // heading -> the record's captions
    QHash<QString, QList<std::pair<QString, QString>>> recordRows; // heading -> caption, parameter
    for (const QJsonValue& value : evidence().value(QStringLiteral("rows")).toArray()) {
        const QJsonObject row = value.toObject();
        const QString table = row.value(QStringLiteral("table")).toString();
        captions[table].append(row.value(QStringLiteral("caption")).toString().simplified());
        recordRows[table].append({row.value(QStringLiteral("caption")).toString().simplified(),
                                  row.value(QStringLiteral("parameter")).toString().simplified()});
    }
    static const QRegularExpression heading(QStringLiteral("^(Controls: .*|Parameters of the effect)$"));
    static const QRegularExpression cells(QStringLiteral("\\s{2,}"));
    QString table;
    int printed = 0;
    for (const QString& line : layout.split(u'\n')) {
        const QString text = line.trimmed();
        if (text.isEmpty() || line.startsWith(u' ')) continue;
        if (heading.match(text).hasMatch()) {
            table = text;
            continue;
        }
        // A table ends where a line of one cell (a heading, a paragraph) begins.
        const QStringList parts = text.split(cells);
        if (table.isEmpty() || text.startsWith(QStringLiteral("Caption "))) continue;
        if (parts.size() < 2) {
            if (!captions.value(table).isEmpty() &&
                std::none_of(captions.value(table).cbegin(), captions.value(table).cend(),
                             [&](const QString& caption) { return caption.contains(text.simplified()); }))
                table.clear();
            continue;
        }
        const QString start = text.simplified();
        const QStringList& known = captions.value(table);
        // A row begins with its caption, or the part of it its cell's first line
        // holds, then its parameter; a wrapped caption's later lines begin lines of their own.
        const QList<std::pair<QString, QString>>& both = recordRows.value(table);
        const bool recorded = std::any_of(both.cbegin(), both.cend(), [&](const std::pair<QString, QString>& row) {
                                  // Where the parameter begins (a caption may say the same words first).
                                  for (qsizetype at = start.indexOf(row.second.left(12), 1); at > 0;
                                       at = start.indexOf(row.second.left(12), at + 1)) {
                                      const QString fragment = start.left(at).trimmed();
                                      if (!fragment.isEmpty() && row.first.startsWith(fragment)) return true;
                                  }
                                  return false;
                              }) ||
                              std::any_of(known.cbegin(), known.cend(), [&](const QString& caption) {
                                  return !caption.startsWith(parts.first().simplified()) && caption.contains(parts.first().simplified());
                              });
        EXPECT_TRUE(recorded) << table.toStdString() << ": " << start.toStdString();
        ++printed;
    }
    EXPECT_GT(printed, 1000);
}
