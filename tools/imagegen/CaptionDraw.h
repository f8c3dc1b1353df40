// Captions drawn into the pictures behind a form's controls, as the caption
// tables say (tools/captions/CaptionTable.h reads them and places each
// caption), and the first drafts of a table.
#pragma once

#include "tools/captions/CaptionTable.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

class QImage;

// Draws the captions meant for picture (a manifest path) into its image.
void captionDraw(QImage& image, const QString& picture, const QList<CaptionPlaced>& placed);

// The colour a caption is drawn in over the given background.
QColor captionInk(const QColor& background, bool title);

// A caption's first text from a parameter's name ("kLfoFadeInTime" -> "Fade In"),
// in the context of the other names of the same block: words the table's
// hand then changes where the result does not fit.
QString captionDraft(const QString& parameterName);

// True when a caption's box lies inside the picture behind its control, clear
// of every control and of the boxes taken.
bool captionFits(const CaptionPage& page, const QRect& box, const QString& control, const QList<QRect>& taken);

// Prints the caption table with a first caption for every group of controls
// bound to a named address that has none yet: its text by captionDraft, in the
// first place and size that fits.
bool captionPrintDraft(const QString& layoutPath, const QString& captionsPath);
