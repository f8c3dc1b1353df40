#pragma once
// The words a screen shows, each where it is drawn and how: the texts widgets
// paint themselves (a button's letter, a label's name, a list's value) and the
// labels the pictures they paint carry (a switch's "OFFLINE", a panel's title,
// as the image generator wrote them). The manual takes a control's own words
// from here, and records how each was drawn, so that its test can draw it again
// and find it on the picture's pixels.
#include "tools/manifest/ImageManifest.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QPixmap;
class QWidget;

struct ShownText {
    QString text;
    QFont font;
    QColor colour;
    // Drawn at a baseline point (a widget's text) or in a rectangle with an
    // alignment (a picture's label, a caption): QPainter::drawText's two forms.
    bool inRect = false;
    QPointF baseline;
    QRect rect;
    int flags = 0;
    bool antialiased = true;
    bool textOption = false; // drawn in its rectangle with a text option of its alignment, never wrapped
    QRect ink;       // where its letters lie
    // Who drew it: a widget ("text"), the image generator into a picture
    // ("label"), the caption drawer beside a control ("caption").
    QString kind = QStringLiteral("text");
    QString picture; // the picture whose label or caption it is (":/img/..."); empty for a widget's own text
    QRect inPicture; // a label's rectangle in that picture
    // A picture file of the build it is read from (a state the manual does not
    // picture), in whose coordinates it is given; empty: the manual's picture.
    QString file;

    ShownText moved(const QPoint& by) const;
    // The label as its picture's file holds it.
    ShownText inFile(const QString& path) const;
    // How to draw it again, for the manual's test: the text, the font as the
    // font database matches it, and the form of drawText.
    QJsonObject json() const;
};

// The add-ons' pictures, known by their pixels: which one a widget paints and
// the labels its cells carry.
class ShownPictures {
public:
    // The manifests under the source tree's add-ons; derived: a picture drawn
    // from another one (a state's background) -> that one.
    bool read(const QString& sourceDir, const QHash<QString, QString>& derived, QString& error);

    // What a pixmap or image shows (key: its cache key, image: its pixels,
    // asked for once a key): a picture of the add-ons, whole or one cell of it.
    struct Known {
        QString path;
        int entry = -1;
        QRect cell;    // the cell it is, in the picture; null: the whole picture
        QImage pixels; // while pictures are told apart: the pixels that tell it
    };
    // The manifest's entry of what a pixmap of size shows, or null.
    const ImageManifestEntry* entryOf(const QSize& size, const std::function<QImage()>& image, qint64 key, Known* known);

    // Paths (":/img/...") of the pictures read, and the files that said so.
    const QStringList& inputs() const { return m_inputs; }

private:
    QList<ImageManifestEntry> m_entries;
    // Resource path -> entry, and by size the pictures and cells not yet hashed.
    QHash<QString, int> m_entryOf;
    QHash<quint64, QList<std::pair<QString, QRect>>> m_unhashed; // (width << 32 | height) -> path and cell
    QSet<quint64> m_sizes;                                       // every picture's and cell's size
    QHash<quint64, Known> m_byHash;
    QHash<qint64, Known> m_byKey;
    QStringList m_inputs;
};

// Every text that painting widget (with what lies inside it) draws, in its
// coordinates, in the order drawn; within region only, where one is given.
QList<ShownText> shownTexts(QWidget* widget, ShownPictures& pictures, const QRegion& region = {});

// Where the letters of a text drawn in a rectangle with an alignment lie.
QRect shownInk(const QFont& font, const QRect& rect, int flags, const QString& text);

// The font as the test builds it again: a family the font database knows
// (the one matched for a substituted name), sizes and styles.
QJsonObject shownFontJson(const QFont& font);
