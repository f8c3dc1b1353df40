// Captions as the build draws them: every form with a caption table, in every
// picture its page shows (each state's background), read back from the drawn
// files. A control bound to a named address has a caption near it; no caption
// covers a control, another caption or the picture's edge; and what is drawn is
// readable: at least 7 pixels, 4.5:1 against what lies behind it.
#include "CaptionDraw.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// How far a caption's box may lie from the controls it names.
constexpr int kCaptionReach = 24;

struct CaptionedForm {
    QString layout;
    QString table;
    QString images;
};

QList<CaptionedForm> captionedForms()
{
    QList<CaptionedForm> forms;
    const QDir index(QStringLiteral(TOLLAN_CAPTION_INDEX));
    for (const QString& name : index.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(index.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject list = QJsonDocument::fromJson(file.readAll()).object();
        for (const QJsonValue& pair : list.value(QStringLiteral("forms")).toArray())
            forms.append({pair.toArray().at(0).toString(), pair.toArray().at(1).toString(),
                          list.value(QStringLiteral("images")).toString()});
    }
    return forms;
}

int gap(const QRect& a, const QRect& b)
{
    const int dx = std::max({0, b.left() - a.right() - 1, a.left() - b.right() - 1});
    const int dy = std::max({0, b.top() - a.bottom() - 1, a.top() - b.bottom() - 1});
    return std::max(dx, dy);
}

// The contrast of the drawn text: the pixel of the box farthest in luminance
// from the colour most of the box's border shows.
double drawnContrast(const QImage& image, const QRect& box)
{
    QHash<QRgb, int> border;
    const QRect frame = box.adjusted(-1, -1, 1, 1).intersected(image.rect());
    for (int x = frame.left(); x <= frame.right(); ++x) {
        ++border[image.pixel(x, frame.top())];
        ++border[image.pixel(x, frame.bottom())];
    }
    QRgb behind = 0;
    int most = -1;
    for (auto it = border.begin(); it != border.end(); ++it) {
        if (it.value() > most) {
            most = it.value();
            behind = it.key();
        }
    }
    double best = 1.0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (image.rect().contains(x, y))
                best = std::max(best, captionContrast(QColor(image.pixel(x, y)), QColor(behind)));
        }
    }
    return best;
}

TEST(CaptionCheck, EveryCaptionedFormReadsInEveryPicture)
{
    const QList<CaptionedForm> forms = captionedForms();
    ASSERT_FALSE(forms.isEmpty()) << "no form has a caption table";
    for (const CaptionedForm& form : forms) {
        CaptionPage page;
        QList<CaptionPlaced> placed;
        QString error;
        ASSERT_TRUE(captionRead(form.layout, form.table, page, error)) << qPrintable(error);
        ASSERT_TRUE(captionPlace(page, placed, error)) << qPrintable(error);
        SCOPED_TRACE(qPrintable(page.form));
        const QList<int> obstacles = captionObstacles(page);

        QList<QRect> boxes;
        for (const CaptionSpec& spec : page.captions)
            boxes << captionBox(page, spec);
        // Each state of the page: the background it shows, the rows shown with
        // it, the captions drawn into it. A page without a background of its
        // own (its captions go into frames' pictures) is one state.
        // A frame's picture over part of the page is a state of its own.
        QStringList states = page.backgrounds.isEmpty() ? QStringList{QString()} : page.backgrounds;
        QStringList overPictures = page.over.keys();
        std::sort(overPictures.begin(), overPictures.end());
        states += overPictures;
        // A frame with a picture of its own that shows in none of them hides
        // captions in a state the table does not know.
        for (int row = 0; row < page.rows.size(); ++row) {
            const QStringList& pictures = page.rows.at(row).pictures;
            if (pictures.isEmpty() || std::any_of(pictures.begin(), pictures.end(), [&](const QString& p) {
                    return page.backgrounds.contains(p);
                }) || !captionRowShown(page, row, QString()))
                continue;
            EXPECT_TRUE(std::any_of(states.begin(), states.end(),
                                    [&](const QString& state) { return captionRowShown(page, row, state); }))
                << qPrintable(page.rows.at(row).name) << " shows its picture in no state of the table";
        }
        for (const QString& state : states) {
            SCOPED_TRACE(qPrintable(state));
            // The picture a caption of the page's picture is seen in: a frame's
            // over it when one lies on its box (none when that frame's is not
            // drawn with it), else the page's.
            auto seenIn = [&](int c, QRect* area = nullptr) {
                const QList<int> covers = captionCovers(page, c, state);
                if (area)
                    *area = covers.isEmpty() ? QRect(QPoint(0, 0), page.size) : page.rows.at(covers.first()).rect;
                if (covers.isEmpty())
                    return page.over.value(state, state);
                return covers.size() == 1 && page.rows.at(covers.first()).pictures.contains(state) ? state : QString();
            };
            auto drawnHere = [&](int c) {
                const CaptionSpec& spec = page.captions.at(c);
                QStringList pictures = page.backgrounds;
                if (!spec.onPage)
                    captionPictureArea(page, spec.controls.first(), &pictures);
                if (pictures != page.backgrounds)
                    return captionRowShown(page, page.rowByName.value(spec.controls.first()), state);
                // A page without a picture of its own: its captions stand for labels of another's.
                if (state.isEmpty())
                    return spec.only.isEmpty();
                const QString seen = seenIn(c);
                return !seen.isEmpty() && std::any_of(placed.begin(), placed.end(), [&](const CaptionPlaced& p) {
                    return p.caption == c && p.picture == seen;
                });
            };
            auto picturesOf = [&](int c) {
                const CaptionSpec& spec = page.captions.at(c);
                QStringList pictures = page.backgrounds;
                if (!spec.onPage)
                    captionPictureArea(page, spec.controls.first(), &pictures);
                return pictures;
            };
            auto sharePicture = [&](int c, int other) {
                const QStringList mine = picturesOf(c);
                for (const QString& picture : picturesOf(other))
                    if (mine.contains(picture))
                        return true;
                return false;
            };
            QList<int> shown;
            for (int row : obstacles) {
                if (captionRowShown(page, row, state))
                    shown << row;
            }
            // Each bound control: named by a caption near it, or beside a
            // control of the same address that is.
            for (int row : shown) {
                // A strip's row is named by its column's header.
                const CaptionRow& control = page.rows.at(captionColumnHead(page, row));
                if (control.address.isEmpty())
                    continue;
                bool named = false;
                for (int c = 0; c < page.captions.size() && !named; ++c) {
                    if (!drawnHere(c))
                        continue;
                    for (const QString& other : page.captions.at(c).controls) {
                        const CaptionRow& o = page.rows.at(page.rowByName.value(other));
                        if (other == control.name
                            || (o.address == control.address && gap(o.rect, control.rect) <= 12)) {
                            QRect area;
                            for (const QString& member : page.captions.at(c).controls)
                                area |= page.rows.at(page.rowByName.value(member)).rect;
                            named = gap(boxes.at(c), area) <= kCaptionReach;
                            break;
                        }
                    }
                }
                EXPECT_TRUE(named) << "no caption for " << qPrintable(control.name) << " ("
                                   << qPrintable(control.address) << ")";
            }
            // Clear of the controls shown, of each other and of the picture's edge.
            for (int c = 0; c < page.captions.size(); ++c) {
                if (!drawnHere(c))
                    continue;
                const CaptionSpec& spec = page.captions.at(c);
                const QRect box = boxes.at(c);
                EXPECT_GE(spec.size, 7) << qPrintable(spec.text);
                // Over a control the page shows in this state, not over the space a hidden one leaves.
                EXPECT_TRUE(std::any_of(spec.controls.begin(), spec.controls.end(), [&](const QString& member) {
                    return captionRowShown(page, page.rowByName.value(member), state);
                })) << qPrintable(spec.text) << " names only controls hidden here";
                QRect area = spec.onPage ? QRect(QPoint(0, 0), page.size)
                                         : captionPictureArea(page, spec.controls.first());
                if (area == QRect(QPoint(0, 0), page.size))
                    seenIn(c, &area);
                EXPECT_TRUE(area.adjusted(1, 1, -1, -1).contains(box))
                    << qPrintable(spec.text) << " reaches the edge of its picture";
                const bool inside = spec.place == QLatin1String("inside");
                if (inside) {
                    QRect own;
                    for (const QString& member : spec.controls)
                        own |= page.rows.at(page.rowByName.value(member)).rect;
                    EXPECT_TRUE(own.contains(box)) << qPrintable(spec.text) << " leaves its own control";
                }
                for (int row : shown) {
                    if (inside && spec.controls.contains(page.rows.at(row).name))
                        continue;
                    EXPECT_FALSE(page.rows.at(row).rect.intersects(box))
                        << qPrintable(spec.text) << " covers " << qPrintable(page.rows.at(row).name);
                }
                for (int other = c + 1; other < page.captions.size(); ++other) {
                    // Captions in pictures never shown together cannot meet.
                    if (drawnHere(other) && sharePicture(c, other)) {
                        EXPECT_FALSE(boxes.at(other).adjusted(-1, -1, 1, 1).intersects(box))
                            << qPrintable(spec.text) << " meets " << qPrintable(page.captions.at(other).text);
                    }
                }
            }
        }

        // Drawn: read back from the build's pictures.
        for (const CaptionPlaced& caption : placed) {
            const QImage image(QDir(form.images).filePath(caption.picture));
            ASSERT_FALSE(image.isNull()) << "no drawn picture " << qPrintable(caption.picture);
            const QRect box = caption.box.translated(-caption.pictureArea.topLeft());
            const double needed = caption.font.bold() && caption.font.pixelSize() >= 14 ? 3.0 : 4.5;
            EXPECT_GE(drawnContrast(image, box), needed)
                << qPrintable(caption.text) << " in " << qPrintable(caption.picture);
        }
    }
}

// Every control a user can work in the dialogs of the sync, import-and-store
// and About add-ons says what it is: a caption of its form's table names it,
// or its own picture carries a label (a START button, the close button's
// "x"). Rows the table keeps hidden or a control of the page's code lies over
// show nothing; a value field beside a named control is that control's value.
TEST(CaptionCheck, EveryDialogControlIsNamed)
{
    static const QStringList kControls = {QStringLiteral("COnOffButton_tollan"), QStringLiteral("CRadioButton_tollan"),
                                          QStringLiteral("CVPopup_tollan"),      QStringLiteral("CNameEditor_tollan"),
                                          QStringLiteral("CPopupDial_tollan"),   QStringLiteral("CTextSlider_tollan")};
    auto readObject = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    };
    int checked = 0;
    for (const char* addon : {"sync", "importstore", "about"}) {
        const QDir dir(QStringLiteral(TOLLAN_SOURCE_DIR "/addons/") + QLatin1String(addon));
        QSet<QString> labelled; // ":/img/..." of pictures that carry a label
        for (const QJsonValue& image : readObject(dir.filePath(QStringLiteral("images/manifest.json")))
                                           .value(QStringLiteral("images"))
                                           .toArray()) {
            if (!image.toObject().value(QStringLiteral("labels")).toArray().isEmpty())
                labelled.insert(QStringLiteral(":/img/") + image.toObject().value(QStringLiteral("path")).toString());
        }
        const QDir forms(dir.filePath(QStringLiteral("forms")));
        for (const QString& name : forms.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            if (name.endsWith(QLatin1String(".captions.json")) || name == QLatin1String("styles.json"))
                continue;
            const QJsonObject form = readObject(forms.filePath(name));
            const QJsonObject table =
                readObject(forms.filePath(form.value(QStringLiteral("form")).toString() + QStringLiteral(".captions.json")));
            SCOPED_TRACE(qPrintable(name));
            QSet<QString> named;
            for (const QJsonValue& caption : table.value(QStringLiteral("captions")).toArray())
                for (const QJsonValue& control : caption.toObject().value(QStringLiteral("controls")).toArray())
                    named.insert(control.toString());
            QSet<QString> hidden;
            for (const QJsonValue& row : table.value(QStringLiteral("hidden")).toArray())
                hidden.insert(row.toString());
            const QJsonObject hiddenIn = table.value(QStringLiteral("hiddenIn")).toObject();
            for (auto it = hiddenIn.begin(); it != hiddenIn.end(); ++it)
                for (const QJsonValue& row : it.value().toArray())
                    hidden.insert(row.toString());
            QList<QRect> over; // what the page's code lays over the form
            for (const QJsonValue& value : table.value(QStringLiteral("placed")).toArray()) {
                const QJsonArray g = value.toObject().value(QStringLiteral("geometry")).toArray();
                over << QRect(g.at(0).toInt(), g.at(1).toInt(), g.at(2).toInt(), g.at(3).toInt());
            }
            // Rows in page coordinates, through their parents.
            QHash<QString, QJsonObject> rows;
            for (const QJsonValue& value : form.value(QStringLiteral("rows")).toArray())
                rows.insert(value.toObject().value(QStringLiteral("name")).toString(), value.toObject());
            auto pageRect = [&](const QString& row) {
                QRect rect;
                for (QString at = row; rows.contains(at); at = rows.value(at).value(QStringLiteral("parent")).toString()) {
                    const QJsonArray g = rows.value(at).value(QStringLiteral("geometry")).toArray();
                    rect = rect.isNull() ? QRect(g.at(0).toInt(), g.at(1).toInt(), g.at(2).toInt(), g.at(3).toInt())
                                         : rect.translated(g.at(0).toInt(), g.at(1).toInt());
                }
                return rect;
            };
            auto isHidden = [&](const QString& row) {
                for (QString at = row; rows.contains(at); at = rows.value(at).value(QStringLiteral("parent")).toString())
                    if (hidden.contains(at))
                        return true;
                return false;
            };
            for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
                const QJsonObject& row = it.value();
                if (!kControls.contains(row.value(QStringLiteral("class")).toString()) || isHidden(it.key()))
                    continue;
                const QRect rect = pageRect(it.key());
                if (std::any_of(over.begin(), over.end(), [&](const QRect& o) { return o.contains(rect); }))
                    continue;
                ++checked;
                if (named.contains(it.key()))
                    continue;
                QString picture;
                for (const QJsonValue& setting : row.value(QStringLiteral("settings")).toArray())
                    if (setting.toArray().at(0).toString() == QLatin1String("combinedImage"))
                        picture = setting.toArray().at(1).toString();
                if (labelled.contains(picture))
                    continue;
                // A value field right beside a named control shows that control's value.
                const bool value = row.value(QStringLiteral("class")).toString() == QLatin1String("CTextSlider_tollan")
                                   && std::any_of(named.begin(), named.end(), [&](const QString& other) {
                                          return rows.contains(other) && gap(pageRect(other), rect) <= 8;
                                      });
                EXPECT_TRUE(value) << "no caption for " << qPrintable(it.key());
            }
        }
    }
    EXPECT_GT(checked, 50);
}

// The library pop-ups' titles fill their 7-pixel plates: light text on the
// plate's own colour, no frame drawn over the letters.
TEST(CaptionCheck, LibraryTitlesRead)
{
    // The main editor's pictures: the folder that holds the library plates.
    QDir images;
    for (const CaptionedForm& form : captionedForms())
        if (QDir(form.images).exists(QStringLiteral("library/nbqe_txt_voice_lib.png")))
            images = QDir(form.images);
    ASSERT_TRUE(images.exists(QStringLiteral("library/nbqe_txt_voice_lib.png")));
    for (const char* title : {"library/nbqe_txt_voice_lib.png", "library/nbqe_txt_multi_lib.png",
                              "library/nbqe_txt_arp_lib.png", "library/nbqe_txt_wave_lib.png",
                              "library/nbqe_txt_phr_lib.png"}) {
        const QImage image(images.filePath(QString::fromLatin1(title)));
        ASSERT_FALSE(image.isNull()) << title;
        // The plate: the colour most pixels show; the ink: every pixel far from it.
        QHash<QRgb, int> count;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++count[image.pixel(x, y)];
        QRgb plate = 0;
        for (auto it = count.begin(); it != count.end(); ++it)
            if (it.value() > count.value(plate))
                plate = it.key();
        double best = 1.0;
        int top = image.height();
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            int inked = 0;
            for (int x = 1; x < image.width() - 1; ++x) {
                const double contrast = captionContrast(QColor(image.pixel(x, y)), QColor(plate));
                best = std::max(best, contrast);
                if (contrast >= 3.0) {
                    ++inked;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
            // Letters leave gaps; a row inked across the plate is a frame line through them.
            EXPECT_LT(inked, (image.width() - 2) * 6 / 10) << title << ": row " << y << " is a line, not letters";
        }
        EXPECT_GE(best, 4.5) << title;
        EXPECT_GE(bottom - top + 1, 5) << title << ": the letters are squeezed";
    }
}

// The caption drawn into a picture lands where the layout puts it, and a
// picture no caption names stays as it was.
TEST(CaptionCheck, DrawsOnlyIntoItsPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(QStringLiteral("Page.layout.json"),
                      R"({"form": "Page", "size": [200, 100], "background": ":/img/a.png", "rows": [
                         {"name": "knob", "class": "CPopupDial_tollan", "parent": "page", "geometry": [80, 50, 23, 23],
                          "namedAddress": "Block/kLfoSpeed"}]})"));
    ASSERT_TRUE(write(QStringLiteral("Page.captions.json"),
                      R"({"form": "Page", "backgrounds": [":/img/b.png"],
                          "captions": [{"controls": ["knob"], "text": "Speed", "place": "above"}]})"));
    CaptionPage page;
    QList<CaptionPlaced> placed;
    QString error;
    ASSERT_TRUE(captionRead(dir.filePath(QStringLiteral("Page.layout.json")),
                            dir.filePath(QStringLiteral("Page.captions.json")), page, error))
        << qPrintable(error);
    ASSERT_TRUE(captionPlace(page, placed, error)) << qPrintable(error);
    ASSERT_EQ(placed.size(), 2); // the page's picture and its other state's
    const QRect box = placed.first().box;
    EXPECT_LT(box.bottom(), 50);
    EXPECT_GT(box.bottom(), 50 - 6);
    EXPECT_GE(box.height(), 7);
    for (const QString& picture : {QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")}) {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(QColor(0x2a, 0x2e, 0x34));
        captionDraw(image, picture, placed);
        int inked = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 200; ++x) {
                if (image.pixel(x, y) != QColor(0x2a, 0x2e, 0x34).rgb()) {
                    ++inked;
                    EXPECT_TRUE(box.contains(x, y)) << x << "," << y;
                }
            }
        }
        EXPECT_EQ(inked > 0, picture != QLatin1String("c.png")) << qPrintable(picture);
        if (picture == QLatin1String("a.png")) {
            EXPECT_GE(drawnContrast(image, box), 4.5);
            // Smoothed: some pixels lie between the ink and the background.
            QSet<QRgb> shades;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    shades.insert(image.pixel(x, y));
            EXPECT_GT(shades.size(), 4);
        }
    }
}

// Strips the page's code lays over it: each copy's rows sit at its offset, a
// header over the first copy names the column in every copy, and the page's
// own background row is no obstacle.
TEST(CaptionCheck, StripsRepeatAndShareTheirHeaders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(QStringLiteral("Mix.layout.json"),
                      R"({"form": "Mix", "size": [300, 200], "rows": [
                         {"name": "back", "class": "CExpress", "parent": "page", "geometry": [0, 0, 300, 200],
                          "picture": ":/img/mix.png"}]})"));
    ASSERT_TRUE(write(QStringLiteral("Bar.layout.json"),
                      R"({"form": "Bar", "size": [280, 27], "rows": [
                         {"name": "pan", "class": "CPopupDial_tollan", "parent": "page", "geometry": [100, 2, 23, 23],
                          "namedAddress": "FEkMultiPartParam8/kPan"}]})"));
    ASSERT_TRUE(write(QStringLiteral("Mix.captions.json"),
                      R"({"form": "Mix", "backgrounds": [":/img/mix.png"],
                          "strips": [{"name": "part", "form": "Bar", "at": [2, 40], "step": [0, 27], "count": 3}],
                          "captions": [{"controls": ["part1.pan"], "text": "Pan", "place": "above"}]})"));
    CaptionPage page;
    QList<CaptionPlaced> placed;
    QString error;
    ASSERT_TRUE(captionRead(dir.filePath(QStringLiteral("Mix.layout.json")),
                            dir.filePath(QStringLiteral("Mix.captions.json")), page, error))
        << qPrintable(error);
    ASSERT_TRUE(captionPlace(page, placed, error)) << qPrintable(error);
    const struct {
        const char* row;
        QRect rect;
        const char* head;
    } cases[] = {{"part1.pan", QRect(102, 42, 23, 23), "part1.pan"},
                 {"part2.pan", QRect(102, 69, 23, 23), "part1.pan"},
                 {"part3.pan", QRect(102, 96, 23, 23), "part1.pan"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(page.rowByName.contains(QString::fromLatin1(c.row))) << c.row;
        const int row = page.rowByName.value(QString::fromLatin1(c.row));
        EXPECT_EQ(page.rows.at(row).rect, c.rect) << c.row;
        EXPECT_EQ(page.rows.at(captionColumnHead(page, row)).name, QString::fromLatin1(c.head)) << c.row;
    }
    // One header, drawn once into the page's picture, above the first strip.
    ASSERT_EQ(placed.size(), 1);
    EXPECT_EQ(placed.first().picture, QStringLiteral("mix.png"));
    EXPECT_LT(placed.first().box.bottom(), 42);
    const QList<int> obstacles = captionObstacles(page);
    EXPECT_FALSE(obstacles.contains(page.rowByName.value(QStringLiteral("back"))));
    EXPECT_TRUE(obstacles.contains(page.rowByName.value(QStringLiteral("part2.pan"))));
}

// Switches a page turns without a picture of its own: a picture for each
// combination, named by the switches that are on, each with the captions of
// the controls it shows and none over a control it hides.
TEST(CaptionCheck, StatesDrawOnlyWhatTheyShow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(QStringLiteral("S.layout.json"),
                      R"({"form": "S", "size": [200, 100], "background": ":/img/s.png", "rows": [
                         {"name": "delay", "class": "CPopupDial_tollan", "parent": "page", "geometry": [20, 50, 23, 23]},
                         {"name": "tempo", "class": "CVPopup_tollan", "parent": "page", "geometry": [80, 50, 60, 17]},
                         {"name": "send", "class": "CPopupDial_tollan", "parent": "page", "geometry": [160, 50, 23, 23]},
                         {"name": "coarse", "class": "CPopupDial_tollan", "parent": "page", "geometry": [20, 10, 23, 23]}]})"));
    ASSERT_TRUE(write(QStringLiteral("S.captions.json"),
                      R"({"form": "S", "states": {":/img/s.png": [
                            {"name": "tempo", "shows": ["tempo"], "hides": ["delay"]}, {"name": "sends", "shows": ["send", "tempo"]}]},
                          "captions": [{"controls": ["delay"], "text": "Delay", "place": "above"},
                                       {"controls": ["tempo"], "text": "Tempo", "place": "above"},
                                       {"controls": ["send"], "text": "Send", "place": "above"},
                                       {"controls": ["coarse"], "text": "Coarse", "place": "right"}]})"));
    CaptionPage page;
    QList<CaptionPlaced> placed;
    QString error;
    ASSERT_TRUE(captionRead(dir.filePath(QStringLiteral("S.layout.json")), dir.filePath(QStringLiteral("S.captions.json")),
                            page, error))
        << qPrintable(error);
    ASSERT_TRUE(captionPlace(page, placed, error)) << qPrintable(error);
    EXPECT_EQ(page.backgrounds, (QStringList{QStringLiteral("s.png"), QStringLiteral("s_tempo.png"),
                                             QStringLiteral("s_sends.png"), QStringLiteral("s_tempo_sends.png")}));
    const struct {
        const char* picture;
        const char* captions;
    } cases[] = {{"s.png", "Delay Coarse"},
                 {"s_tempo.png", "Tempo Coarse"},
                 // A row two switches show shows while either is on.
                 {"s_sends.png", "Delay Tempo Send Coarse"},
                 {"s_tempo_sends.png", "Tempo Send Coarse"}};
    for (const auto& c : cases) {
        QStringList texts;
        for (const CaptionPlaced& caption : placed)
            if (caption.picture == QLatin1String(c.picture))
                texts << caption.text;
        EXPECT_EQ(texts.join(QLatin1Char(' ')), QString::fromLatin1(c.captions)) << c.picture;
        EXPECT_EQ(page.variantOf.value(QString::fromLatin1(c.picture), QStringLiteral("s.png")), QStringLiteral("s.png"));
    }
    EXPECT_EQ(captionStatePicture(QStringLiteral(":/img/editor/a.png"), {QStringLiteral("x"), QStringLiteral("y")}),
              QStringLiteral(":/img/editor/a_x_y.png"));

    // A switch of several options, at most one on: a picture for none and one for each.
    ASSERT_TRUE(write(QStringLiteral("U.captions.json"),
                      R"({"form": "S", "hiddenIn": {":/img/s.png": ["tempo"]},
                          "states": {":/img/s.png": [{"oneOf": [{"name": "a", "shows": ["tempo"]}, {"name": "b", "hides": ["coarse"]}]}]},
                          "captions": [{"controls": ["tempo"], "text": "Tempo", "place": "above"},
                                       {"controls": ["coarse"], "text": "Coarse", "place": "right"}]})"));
    ASSERT_TRUE(captionRead(dir.filePath(QStringLiteral("S.layout.json")), dir.filePath(QStringLiteral("U.captions.json")),
                            page, error))
        << qPrintable(error);
    ASSERT_TRUE(captionPlace(page, placed, error)) << qPrintable(error);
    EXPECT_EQ(page.backgrounds, (QStringList{QStringLiteral("s.png"), QStringLiteral("s_a.png"), QStringLiteral("s_b.png")}));
    const struct {
        const char* picture;
        const char* captions;
    } options[] = {{"s.png", "Coarse"}, {"s_a.png", "Tempo Coarse"}, {"s_b.png", ""}};
    for (const auto& c : options) {
        QStringList texts;
        for (const CaptionPlaced& caption : placed)
            if (caption.picture == QLatin1String(c.picture))
                texts << caption.text;
        EXPECT_EQ(texts.join(QLatin1Char(' ')), QString::fromLatin1(c.captions)) << c.picture;
    }

    // A switch over a row the form lacks is refused.
    ASSERT_TRUE(write(QStringLiteral("T.captions.json"),
                      R"({"form": "S", "states": {":/img/s.png": [{"name": "x", "shows": ["gone"]}]}, "captions": []})"));
    EXPECT_FALSE(captionRead(dir.filePath(QStringLiteral("S.layout.json")), dir.filePath(QStringLiteral("T.captions.json")),
                             page, error));
    EXPECT_TRUE(error.contains(QStringLiteral("gone"))) << qPrintable(error);
}

// A frame the page shows over part of its background in a state of its own (a
// drum voice's panel): a caption of the page's picture under it is drawn into
// the frame's picture too, where it is seen in that state; one beside it is
// not; the frame is no control to keep clear of.
TEST(CaptionCheck, FramesOverThePageCarryTheCaptionsUnderThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(QStringLiteral("O.layout.json"),
                      R"({"form": "O", "size": [200, 100], "background": ":/img/o.png", "rows": [
                         {"name": "panel", "class": "CExpress", "parent": "page", "geometry": [100, 20, 100, 80],
                          "picture": ":/img/panel.png"},
                         {"name": "send", "class": "CPopupDial_tollan", "parent": "page", "geometry": [120, 50, 23, 23]},
                         {"name": "pan", "class": "CPopupDial_tollan", "parent": "page", "geometry": [20, 50, 23, 23]},
                         {"name": "depth", "class": "CPopupDial_tollan", "parent": "page", "geometry": [160, 50, 23, 23]}]})"));
    ASSERT_TRUE(write(QStringLiteral("O.captions.json"),
                      R"({"form": "O", "hiddenIn": {":/img/o.png": ["panel", "depth"], ":/img/panel.png": ["pan"]},
                          "over": {":/img/panel.png": ":/img/o.png"},
                          "captions": [{"controls": ["send"], "text": "Send", "place": "above"},
                                       {"controls": ["pan"], "text": "Pan", "place": "above"},
                                       {"controls": ["depth"], "text": "Depth", "place": "above"}]})"));
    CaptionPage page;
    QList<CaptionPlaced> placed;
    QString error;
    ASSERT_TRUE(captionRead(dir.filePath(QStringLiteral("O.layout.json")), dir.filePath(QStringLiteral("O.captions.json")),
                            page, error))
        << qPrintable(error);
    ASSERT_TRUE(captionPlace(page, placed, error)) << qPrintable(error);
    // The panel's state hides what the page's picture hides, less the panel, and what it hides itself.
    EXPECT_EQ(page.hiddenIn.value(QStringLiteral("panel.png")), (QStringList{QStringLiteral("depth"), QStringLiteral("pan")}));
    const struct {
        const char* picture;
        const char* captions;
    } cases[] = {{"o.png", "Send Pan"}, {"panel.png", "Send"}};
    for (const auto& c : cases) {
        QStringList texts;
        for (const CaptionPlaced& caption : placed)
            if (caption.picture == QLatin1String(c.picture))
                texts << caption.text;
        EXPECT_EQ(texts.join(QLatin1Char(' ')), QString::fromLatin1(c.captions)) << c.picture;
    }
    const int send = 0;
    const int panel = page.rowByName.value(QStringLiteral("panel"));
    EXPECT_TRUE(captionCovers(page, send, QStringLiteral("o.png")).isEmpty());
    EXPECT_EQ(captionCovers(page, send, QStringLiteral("panel.png")), QList<int>{panel});
    EXPECT_TRUE(captionCovers(page, 1, QStringLiteral("panel.png")).isEmpty()); // Pan lies beside the panel
    EXPECT_FALSE(captionObstacles(page).contains(panel));

    // Drawn in the panel's coordinates, where the page's picture has it.
    auto placedIn = [&](const char* picture) {
        return *std::find_if(placed.begin(), placed.end(), [&](const CaptionPlaced& p) {
            return p.caption == send && p.picture == QLatin1String(picture);
        });
    };
    EXPECT_EQ(placedIn("panel.png").pictureArea, QRect(100, 20, 100, 80));
    QImage image(100, 80, QImage::Format_RGB32);
    image.fill(QColor(0x2a, 0x2d, 0x33));
    captionDraw(image, QStringLiteral("panel.png"), placed);
    const QRect box = placedIn("panel.png").box.translated(-100, -20);
    EXPECT_GE(drawnContrast(image, box), 4.5);

    // The frame's picture may have states of its own: pictures of the frame over the same background.
    ASSERT_TRUE(write(QStringLiteral("Q.captions.json"),
                      R"({"form": "O", "hiddenIn": {":/img/o.png": ["panel", "depth"]},
                          "over": {":/img/panel.png": ":/img/o.png"},
                          "states": {":/img/panel.png": [{"name": "deep", "shows": ["depth"]}]},
                          "captions": [{"controls": ["send"], "text": "Send", "place": "above"},
                                       {"controls": ["depth"], "text": "Depth", "place": "above"}]})"));
    ASSERT_TRUE(captionRead(dir.filePath(QStringLiteral("O.layout.json")), dir.filePath(QStringLiteral("Q.captions.json")),
                            page, error))
        << qPrintable(error);
    ASSERT_TRUE(captionPlace(page, placed, error)) << qPrintable(error);
    EXPECT_EQ(page.backgrounds, QStringList{QStringLiteral("o.png")});
    EXPECT_EQ(page.over.value(QStringLiteral("panel_deep.png")), QStringLiteral("o.png"));
    EXPECT_EQ(page.variantOf.value(QStringLiteral("panel_deep.png")), QStringLiteral("panel.png"));
    EXPECT_TRUE(page.rows.at(panel).pictures.contains(QStringLiteral("panel_deep.png")));
    const struct {
        const char* picture;
        const char* captions;
    } states[] = {{"o.png", "Send"}, {"panel.png", "Send"}, {"panel_deep.png", "Send Depth"}};
    for (const auto& c : states) {
        QStringList texts;
        for (const CaptionPlaced& caption : placed)
            if (caption.picture == QLatin1String(c.picture))
                texts << caption.text;
        EXPECT_EQ(texts.join(QLatin1Char(' ')), QString::fromLatin1(c.captions)) << c.picture;
    }

    // A frame's picture over no background of the page is refused.
    ASSERT_TRUE(write(QStringLiteral("P.captions.json"),
                      R"({"form": "O", "over": {":/img/panel.png": ":/img/gone.png"}, "captions": []})"));
    EXPECT_FALSE(captionRead(dir.filePath(QStringLiteral("O.layout.json")), dir.filePath(QStringLiteral("P.captions.json")),
                             page, error));
    EXPECT_TRUE(error.contains(QStringLiteral("gone.png"))) << qPrintable(error);
}

// A table naming a row the form lacks is refused, so a renamed control cannot
// silently lose its caption.
TEST(CaptionCheck, RefusesAnUnknownRow)
{
    QTemporaryDir dir;
    QFile layout(dir.filePath(QStringLiteral("P.layout.json")));
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    layout.write(R"({"form": "P", "size": [50, 50], "rows": []})");
    layout.close();
    QFile table(dir.filePath(QStringLiteral("P.captions.json")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write(R"({"form": "P", "captions": [{"controls": ["gone"], "text": "Gone"}]})");
    table.close();
    CaptionPage page;
    QString error;
    EXPECT_FALSE(captionRead(layout.fileName(), table.fileName(), page, error));
    EXPECT_TRUE(error.contains(QStringLiteral("gone"))) << qPrintable(error);
}

// Controls the page's code places from another form: a caption may name them,
// goes beside them, and a box over one of them does not fit.
TEST(CaptionCheck, PlacedRowsAreNamedAndKeptClearOf)
{
    QTemporaryDir dir;
    QFile layout(dir.filePath(QStringLiteral("P.layout.json")));
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    layout.write(R"({"form": "P", "size": [200, 100], "background": ":/img/p.png", "rows": []})");
    layout.close();
    QFile table(dir.filePath(QStringLiteral("P.captions.json")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write(R"({"form": "P", "placed": [
                     {"name": "rowKnob", "class": "CPopupDial_tollan", "geometry": [80, 50, 23, 23], "namedAddress": "B/kPan"},
                     {"name": "rowText", "class": "CTextSlider_tollan", "geometry": [110, 30, 40, 10]}],
                   "captions": [{"controls": ["rowKnob"], "text": "Pan", "place": "above"}]})");
    table.close();
    CaptionPage page;
    QList<CaptionPlaced> placed;
    QString error;
    ASSERT_TRUE(captionRead(layout.fileName(), table.fileName(), page, error)) << qPrintable(error);
    ASSERT_TRUE(page.rowByName.contains(QStringLiteral("rowKnob")));
    EXPECT_EQ(page.rows.at(page.rowByName.value(QStringLiteral("rowKnob"))).address, QStringLiteral("B/kPan"));
    ASSERT_TRUE(captionPlace(page, placed, error)) << qPrintable(error);
    ASSERT_EQ(placed.size(), 1);
    EXPECT_LT(placed.first().box.bottom(), 50);
    EXPECT_TRUE(captionFits(page, placed.first().box, QStringLiteral("rowKnob"), {}));
    EXPECT_FALSE(captionFits(page, QRect(105, 28, 30, 9), QStringLiteral("rowKnob"), {}));

    // A placed row must not take a name the form already has.
    QFile twice(dir.filePath(QStringLiteral("Q.captions.json")));
    ASSERT_TRUE(twice.open(QIODevice::WriteOnly));
    twice.write(R"({"form": "P", "placed": [{"name": "a", "geometry": [0, 0, 5, 5]}, {"name": "a", "geometry": [9, 9, 5, 5]}],
                    "captions": []})");
    twice.close();
    CaptionPage other;
    EXPECT_FALSE(captionRead(layout.fileName(), twice.fileName(), other, error));
}

// The rule that gives a caption its first text, for a few names of the
// parameter tables.
TEST(CaptionDraft, ShortensParameterNames)
{
    const struct {
        const char* name;
        const char* caption;
    } cases[] = {
        {"FEkVoiceCommonParam8/kLfoSpeed", "Speed"},
        {"FEkVoiceCommonParam8/kLfoFadeInTime", "Fade In"},
        {"FEkVoiceCommonParam8/kControllerSet3Depth", "Depth"},
        {"kElementFilterCutoffVelocitySensitivity", "Filter Cutoff Vel Sens"},
        {"kEqLowFrequency", "EQ Low Freq"},
        {"kPortamentoSwitch", "Porta Sw"},
        {"kReceiveMidiChannel", "Receive MIDI Channel"},
        {"kVolume", "Volume"},
        {"kAegAttackTime", "Attack"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(captionDraft(QString::fromLatin1(c.name)), QString::fromLatin1(c.caption)) << c.name;
}

} // namespace
