// Where the image generator writes the words an image carries (a button's
// label, a panel's title, its tabs, a meter's numbers): each with its font,
// colour, and the rectangle and alignment it is drawn in. The generator draws
// what this says, so whoever checks what a picture shows (the manual) knows the
// words of each cell and where they lie without reading pixels.
#pragma once

#include "tools/manifest/ImageManifest.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;

struct ImageLabel {
    QString text;
    QFont font;
    QColor colour;
    QRect rect;    // image coordinates
    int flags = 0; // alignment for QPainter::drawText(rect, flags, text)
    int tab = -1;  // a panel's tab's label: the tab's index
};

// The largest legible font for labels that fit their cell (see the .cpp).
QFont imageLabelFont(const QRect& cell, const QStringList& texts);

// A text written in a cell as the generator writes every label: centred, or in
// a low cell with its letters centred between clear rows.
ImageLabel imageLabelIn(const QRect& cell, const QString& text, const QColor& colour, const QFont& font);
// The same in the font that fits the text alone.
ImageLabel imageLabelIn(const QRect& cell, const QString& text, const QColor& colour);

// Every text the generator writes into cell (frame, column) of the image, in
// the order it writes them; an empty label writes nothing and is left out.
QList<ImageLabel> imageLabels(const ImageManifestEntry& entry, const QRect& cell, int frame, int column);

// A switch's cell is lit (drawn in its colour) in this frame and column.
bool imageLabelLit(const ImageManifestEntry& entry, int frame, int column);

void imageLabelDraw(QPainter& painter, const ImageLabel& label);
