// Captions as the build draws them: every form with a caption table, in every
// state its page shows, as the tables' reader says it shows them, judged on
// the drawn files. A control bound to a named address has a caption near it;
// no caption covers a control, another caption or the picture's edge; no
// caption lies over controls the state hides; and what is drawn is readable:
// at least 7 pixels, 4.5:1 against what lies behind it.
#include "CaptionDraw.h"
#include "framework/utilities/tests/ContrastRatio.h"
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

QRect controlsArea(const CaptionPage& page, const QStringList& controls)
{
    QRect area;
    for (const QString& control : controls)
        area |= page.rows.at(page.rowByName.value(control)).rect;
    return area;
}

// Each bound control the state shows is named by a caption near it, or stands
// beside a control of the same address that is; a strip's row by its column's header.
void expectEveryControlNamed(const CaptionPage& page, int state, const QList<CaptionSeen>& seen)
{
    for (int row : captionObstacles(page)) {
        if (!captionRowShown(page, state, row))
            continue;
        const CaptionRow& control = page.rows.at(captionColumnHead(page, row));
        if (control.address.isEmpty())
            continue;
        const bool named = std::any_of(seen.begin(), seen.end(), [&](const CaptionSeen& caption) {
            const QStringList& controls = page.captions.at(caption.caption).controls;
            const bool names = std::any_of(controls.begin(), controls.end(), [&](const QString& other) {
                const CaptionRow& o = page.rows.at(page.rowByName.value(other));
                return other == control.name || (o.address == control.address && gap(o.rect, control.rect) <= 12);
            });
            return names && gap(caption.box, controlsArea(page, controls)) <= kCaptionReach;
        });
        EXPECT_TRUE(named) << "no caption for " << qPrintable(control.name) << " (" << qPrintable(control.address) << ")";
    }
}

// Each caption the state shows lies inside its picture, clear of the controls
// shown and of the other captions in the same picture.
void expectCaptionsClear(const CaptionPage& page, int state, const QList<CaptionSeen>& seen)
{
    for (int c = 0; c < seen.size(); ++c) {
        const CaptionSeen& caption = seen.at(c);
        const CaptionSpec& spec = page.captions.at(caption.caption);
        // A caption that is not drawn stands for a text shown already: it takes no room.
        if (spec.labelled)
            continue;
        SCOPED_TRACE(qPrintable(caption.text));
        if (!caption.picture.isEmpty()) {
            EXPECT_TRUE(caption.pictureArea.adjusted(1, 1, -1, -1).contains(caption.box)) << "reaches the edge of its picture";
        }
        const bool inside = spec.place == QLatin1String("inside");
        if (inside) {
            EXPECT_TRUE(controlsArea(page, spec.controls).contains(caption.box)) << "leaves its own control";
        }
        for (int row : captionObstacles(page)) {
            if (!captionRowShown(page, state, row) || (inside && spec.controls.contains(page.rows.at(row).name)))
                continue;
            EXPECT_FALSE(page.rows.at(row).rect.intersects(caption.box)) << "covers " << qPrintable(page.rows.at(row).name);
        }
        for (int other = c + 1; other < seen.size(); ++other) {
            if (seen.at(other).picture != caption.picture || page.captions.at(seen.at(other).caption).labelled)
                continue;
            EXPECT_FALSE(seen.at(other).box.adjusted(-1, -1, 1, 1).intersects(caption.box))
                << "meets " << qPrintable(seen.at(other).text);
        }
    }
}

// A picture the state shows carries no caption of controls the state hides,
// where the state lets it be seen: no caption over empty space.
void expectNothingOverEmptySpace(const CaptionPage& page, int state, const QList<CaptionSeen>& seen,
                                 const QList<CaptionPlaced>& placed)
{
    const CaptionState& s = page.states.at(state);
    QSet<QString> shownPictures{s.picture};
    for (auto it = s.frames.begin(); it != s.frames.end(); ++it)
        if (captionRowShown(page, state, page.rowByName.value(it.key())))
            shownPictures.insert(it.value());
    for (const CaptionPlaced& caption : placed) {
        if (!shownPictures.contains(caption.picture))
            continue;
        const bool here = std::any_of(seen.begin(), seen.end(), [&](const CaptionSeen& c) {
            return c.caption == caption.caption;
        });
        // Seen, here or in a frame's picture over this one; or hidden under such a frame.
        EXPECT_TRUE(here || captionCover(page, state, caption.caption) >= 0)
            << "\"" << qPrintable(caption.text) << "\" in " << qPrintable(caption.picture)
            << " lies over controls the state hides";
    }
}

TEST(CaptionCheck, EveryCaptionedFormReadsInEveryState)
{
    const QList<CaptionedForm> forms = captionedForms();
    ASSERT_FALSE(forms.isEmpty()) << "no form has a caption table";
    for (const CaptionedForm& form : forms) {
        CaptionPage page;
        QString error;
        ASSERT_TRUE(captionRead(form.layout, form.table, page, error)) << qPrintable(error);
        SCOPED_TRACE(qPrintable(page.form));
        const QList<CaptionPlaced> placed = captionPlace(page);
        for (int state = 0; state < page.states.size(); ++state) {
            SCOPED_TRACE(qPrintable(page.states.at(state).name));
            const QList<CaptionSeen> seen = captionSeen(page, state);
            expectEveryControlNamed(page, state, seen);
            expectCaptionsClear(page, state, seen);
            expectNothingOverEmptySpace(page, state, seen, placed);
        }
        // Drawn: read back from the build's pictures.
        QHash<QString, QImage> pictures;
        for (const CaptionPlaced& caption : placed) {
            if (!pictures.contains(caption.picture))
                pictures.insert(caption.picture, QImage(QDir(form.images).filePath(caption.picture)));
            const QImage& image = pictures[caption.picture];
            ASSERT_FALSE(image.isNull()) << "no drawn picture " << qPrintable(caption.picture);
            EXPECT_GE(caption.font.pixelSize(), 7) << qPrintable(caption.text);
            const QRect box = caption.box.translated(-caption.pictureArea.topLeft());
            const double needed = caption.font.bold() && caption.font.pixelSize() >= 14 ? 3.0 : 4.5;
            EXPECT_GE(tollan_test::textContrast(image, box), needed)
                << qPrintable(caption.text) << " in " << qPrintable(caption.picture);
        }
    }
}

// Every control a user can work in the dialogs of the sync, import-and-store
// and About add-ons says what it is: a caption of its form's table names it,
// or its own picture carries a label (a START button, the close button's
// "x"). Rows a state of the table hides or a control of the page's code lies
// over show nothing; a value field beside a named control is that control's value.
TEST(CaptionCheck, EveryDialogControlIsNamed)
{
    static const QStringList kControls = {QStringLiteral("COnOffButton_tollan"), QStringLiteral("CRadioButton_tollan"),
                                          QStringLiteral("CVPopup_tollan"),      QStringLiteral("CNameEditor_tollan"),
                                          QStringLiteral("CPopupDial_tollan"),   QStringLiteral("CTextSlider_tollan")};
    auto readObject = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    };
    // The build's layouts of each add-on's forms: beside those its captioned forms have.
    QHash<QString, QString> layoutsOf;
    for (const CaptionedForm& form : captionedForms())
        layoutsOf.insert(QFileInfo(form.table).dir().absolutePath(), QFileInfo(form.layout).dir().absolutePath());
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
        const QDir layouts(layoutsOf.value(forms.absolutePath()));
        ASSERT_TRUE(layouts.exists()) << addon;
        for (const QString& name : forms.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            if (name.endsWith(QLatin1String(".captions.json")) || name == QLatin1String("styles.json"))
                continue;
            const QJsonObject form = readObject(forms.filePath(name));
            const QString formName = QFileInfo(name).completeBaseName();
            SCOPED_TRACE(qPrintable(name));
            const QString table = forms.filePath(formName + QStringLiteral(".captions.json"));
            CaptionPage page;
            QString error;
            if (QFileInfo::exists(table)) {
                ASSERT_TRUE(captionRead(layouts.filePath(formName + QStringLiteral(".layout.json")), table, page, error))
                    << qPrintable(error);
            } else {
                const QJsonObject layout = readObject(layouts.filePath(formName + QStringLiteral(".layout.json")));
                for (const QJsonValue& value : layout.value(QStringLiteral("rows")).toArray()) {
                    const QJsonObject o = value.toObject();
                    const QJsonArray g = o.value(QStringLiteral("geometry")).toArray();
                    page.rowByName.insert(o.value(QStringLiteral("name")).toString(), int(page.rows.size()));
                    page.rows.append({o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("class")).toString(),
                                      o.value(QStringLiteral("parent")).toString(),
                                      QRect(g.at(0).toInt(), g.at(1).toInt(), g.at(2).toInt(), g.at(3).toInt()), {}, {}, {}});
                }
            }
            QSet<QString> named;
            for (const CaptionSpec& caption : std::as_const(page.captions))
                for (const QString& control : caption.controls)
                    named.insert(control);
            QSet<QString> described; // rows of the description; the table's placed rows lie over them
            for (const QJsonValue& value : form.value(QStringLiteral("rows")).toArray())
                described.insert(value.toObject().value(QStringLiteral("name")).toString());
            QList<QRect> over;
            for (const CaptionRow& row : std::as_const(page.rows))
                if (!described.contains(row.name) && !row.rect.isEmpty())
                    over << row.rect;
            for (const QJsonValue& rowValue : form.value(QStringLiteral("rows")).toArray()) {
                const QJsonObject row = rowValue.toObject();
                const QString rowName = row.value(QStringLiteral("name")).toString();
                const int at = page.rowByName.value(rowName, -1);
                if (!kControls.contains(row.value(QStringLiteral("class")).toString()) || at < 0)
                    continue;
                bool hiddenSomewhere = false;
                for (int state = 0; state < page.states.size(); ++state)
                    hiddenSomewhere = hiddenSomewhere || !captionRowShown(page, state, at);
                if (hiddenSomewhere)
                    continue;
                const QRect rect = page.rows.at(at).rect;
                if (std::any_of(over.begin(), over.end(), [&](const QRect& o) { return o.contains(rect); }))
                    continue;
                ++checked;
                if (named.contains(rowName))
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
                                          return page.rowByName.contains(other)
                                                 && gap(page.rows.at(page.rowByName.value(other)).rect, rect) <= 8;
                                      });
                EXPECT_TRUE(value) << "no caption for " << qPrintable(rowName);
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
        const QColor plate(image.pixel(tollan_test::groundAt(image, image.rect())));
        int top = image.height();
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            int inked = 0;
            for (int x = 1; x < image.width() - 1; ++x) {
                if (tollan_test::contrastRatio(QColor(image.pixel(x, y)), plate) >= 3.0) {
                    ++inked;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
            // Letters leave gaps; a row inked across the plate is a frame line through them.
            EXPECT_LT(inked, (image.width() - 2) * 6 / 10) << title << ": row " << y << " is a line, not letters";
        }
        EXPECT_GE(tollan_test::textContrast(image, image.rect().adjusted(1, 0, -1, 0), plate), 4.5) << title;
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
                      R"({"form": "Page", "title": "Page", "states": [{"name": "a"}, {"name": "b", "picture": ":/img/b.png"}],
                          "captions": [{"controls": ["knob"], "text": "Speed", "place": "above"}]})"));
    CaptionPage page;
    QString error;
    ASSERT_TRUE(captionRead(dir.filePath(QStringLiteral("Page.layout.json")),
                            dir.filePath(QStringLiteral("Page.captions.json")), page, error))
        << qPrintable(error);
    const QList<CaptionPlaced> placed = captionPlace(page);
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
            EXPECT_GE(tollan_test::textContrast(image, box), 4.5);
            // Smoothed: some pixels lie between the ink and the background.
            QSet<QRgb> shades;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    shades.insert(image.pixel(x, y));
            EXPECT_GT(shades.size(), 4);
        }
    }
}

// A caption drawn into a frame over the page lands in the frame's
// coordinates, where the page's picture has it, and reads there.
TEST(CaptionCheck, DrawsIntoAFrameInItsCoordinates)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(QStringLiteral("O.layout.json"), R"({"form": "O", "size": [200, 100], "background": ":/img/o.png", "rows": [
        {"name": "panel", "class": "CExpress", "parent": "page", "geometry": [100, 20, 100, 80], "picture": ":/img/panel.png"},
        {"name": "send", "class": "CPopupDial_tollan", "parent": "page", "geometry": [120, 50, 23, 23]}]})"));
    ASSERT_TRUE(write(QStringLiteral("O.captions.json"), R"({"form": "O", "title": "T", "states": [
            {"name": "page", "hides": ["panel"]}, {"name": "drum", "over": "page", "frame": "panel", "picture": ":/img/panel.png"}],
          "captions": [{"controls": ["send"], "text": "Send", "place": "above"}]})"));
    CaptionPage page;
    QString error;
    ASSERT_TRUE(captionRead(dir.filePath(QStringLiteral("O.layout.json")), dir.filePath(QStringLiteral("O.captions.json")),
                            page, error))
        << qPrintable(error);
    const QList<CaptionPlaced> placed = captionPlace(page);
    const auto inPanel = std::find_if(placed.begin(), placed.end(),
                                      [](const CaptionPlaced& p) { return p.picture == QLatin1String("panel.png"); });
    ASSERT_NE(inPanel, placed.end());
    EXPECT_EQ(inPanel->pictureArea, QRect(100, 20, 100, 80));
    QImage image(100, 80, QImage::Format_RGB32);
    image.fill(QColor(0x2a, 0x2d, 0x33));
    captionDraw(image, QStringLiteral("panel.png"), placed);
    EXPECT_GE(tollan_test::textContrast(image, inPanel->box.translated(-100, -20)), 4.5);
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
