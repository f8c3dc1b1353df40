// Captions of a form, drawn into the pictures behind its controls: from the
// form's layout (tollan_formgen writes it: rows with geometry in page
// coordinates, named addresses, pictures) and its caption table.
//
// A caption table <Form>.captions.json beside the form's description:
//   {"form": "<Form>", "captions": [
//      {"controls": [<row name>, ...], "text": "...", "place": "above" | "below" | "left" | "right" | "title" | "inside",
//       "unit": "..." (optional, drawn after the text)}, ...]}
// Optional keys (plain rows need none of them):
//   table "title": what a user calls the form (the manual's heading of its controls); not drawn.
//   table "backgrounds": [":/img/..."] further pictures the page shows behind its rows in other states
//     (voice mode, a drum voice); every caption on the page goes into each of them too.
//   table "pictures": {"<row>": [":/img/...", ...]} pictures the page's code gives a frame row; captions
//     of the controls inside that frame go into them, in the frame's coordinates.
//   table "hiddenIn": {":/img/...": [<row>, ...]} rows (with what lies inside them) the page hides while it
//     shows that background: the check neither asks captions of them nor keeps captions clear of them there.
//   table "over": {":/img/<frame picture>": ":/img/<page background>"} a frame row's picture the page's code
//     shows over part of that background in a state of its own (a drum voice's panel over the effect blocks):
//     that state hides what the background hides, less the frame, and what hiddenIn says of the picture; a
//     caption of the page's picture whose box lies on the frame goes into the frame's picture too.
//   table "states": {":/img/...": [{"name": "<suffix>", "shows": [<row>, ...], "hides": [<row>, ...]}, ...]}
//     switches the page's code turns while it shows that background, each showing some rows and hiding
//     others without a picture of its own: every combination gets one, "<picture>_<name>[_<name>...].png"
//     with the names of the switches that are on in the table's order, which the page's code chooses.
//     A switch that is on shows its "shows" and hides its "hides"; a row in "shows" is hidden while no
//     switch that shows it is on. {"oneOf": [<switch>, ...]} is a switch of several options, at most one
//     of them on (a type list's kinds). A frame's picture named in "over" may have states too: theirs are
//     pictures of the frame over the same background.
//   table "hidden": [<row>, ...] rows (with what lies inside them) the page keeps hidden in every state its
//     captions are for (a guard shown only during a transfer, a keyboard shown only for a drum voice).
//   table "strips": [{"name": "part", "form": "<Strip form>", "at": [x, y], "step": [dx, dy], "count": n}]
//     copies of another form the page's code lays over it (a mixer's sixteen part strips): copy k's rows
//     are rows "part<k>.<row>" inside a frame row "part<k>", read from the strip's layout beside the
//     page's. A caption of the first copy's row names that column in every copy (a header over the
//     strips, drawn once into the page's picture).
//   table "placed": [{"name": ..., "geometry": [x, y, w, h], "namedAddress": ...}] controls the page's code
//     places from another form (rows of a repeated sub-form), in page coordinates: captions name them and
//     keep clear of them like the form's own rows.
//   caption "only": [":/img/..."] the caption goes only into these of its pictures (a control shown in
//     one state only).
//   caption "onPage": true: into the page's background even inside a frame with a picture of its own
//     (a strip of button frames is no place for text).
//   caption "dx", "dy": a nudge in pixels; "size": the font's pixel size (default 9, at least 7);
//     "condensed": true for the narrow face.
// A caption goes only into the pictures in which one of its controls shows.
// A title is bold, over the union of its controls. "inside" writes the caption within its own control,
// from its left edge (nudged past a lamp with "dx"): a switch whose picture is a lamp at one end and
// whose area is its label's. Text is DejaVu Sans, smoothed, light on a dark
// picture and dark on a light one.
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QImage;

struct CaptionRow {
    QString name;
    QString className;
    QString parent;
    QRect rect; // page coordinates
    QString address;
    QStringList pictures; // manifest paths this frame row shows behind its children
    QString column; // in a strip after the first: the same row of the first strip, whose caption names it
};

struct CaptionSpec {
    QStringList controls;
    QString text;
    QString place;
    QString unit;
    QStringList only;
    int dx = 0;
    int dy = 0;
    int size = 9;
    bool condensed = false;
    bool onPage = false;
};

struct CaptionPage {
    QString form;
    QSize size;
    QStringList backgrounds; // the page's pictures (manifest paths): the form's own, then the states'
    QList<CaptionRow> rows;
    QHash<QString, int> rowByName;
    QList<CaptionSpec> captions;
    QHash<QString, QStringList> hiddenIn; // page background -> rows hidden while it shows
    QStringList hidden;                    // rows hidden in every state the page is captioned for
    QHash<QString, QString> variantOf;     // a state's picture -> the background or frame picture it is drawn from
    QHash<QString, QString> over;          // a frame's picture shown over the page -> the background under it
};

// One caption in one picture.
struct CaptionPlaced {
    QString picture; // manifest path
    QRect pictureArea; // the picture on the page
    QRect box; // the text's box on the page
    QString text;
    QFont font;
    int caption = 0; // index in the table
};

// Reads a layout and its caption table; false with the reason in error.
bool captionRead(const QString& layoutPath, const QString& captionsPath, CaptionPage& page, QString& error);

// Every caption in every picture it goes into; false when a caption names an
// unknown row or does not fit its rules.
bool captionPlace(const CaptionPage& page, QList<CaptionPlaced>& placed, QString& error);

// Where a caption's text goes on the page.
QRect captionBox(const CaptionPage& page, const CaptionSpec& spec);

// The picture area behind a control on the page (a frame's, or the page's) and
// the pictures drawn there.
QRect captionPictureArea(const CaptionPage& page, const QString& control, QStringList* pictures = nullptr);

// False when the row, or a frame around it, is hidden while the page shows
// the background picture.
bool captionRowShown(const CaptionPage& page, int row, const QString& picture);

// The rows with a picture of their own that lie over the page's background at a
// caption's box while the page shows state (none of them around its controls): a
// caption of the page's picture is seen there only if drawn into theirs.
QList<int> captionCovers(const CaptionPage& page, int caption, const QString& state);

// The name of the picture a page shows for a background and the switches of
// its "states" that are on, in the table's order.
QString captionStatePicture(const QString& background, const QStringList& on);

// The row whose caption names this one: its column's head in the first strip, else itself.
int captionColumnHead(const CaptionPage& page, int row);

// The rows a caption must keep clear of: every row without rows inside it
// that is not one of the page's own backgrounds.
QList<int> captionObstacles(const CaptionPage& page);

// Draws the captions meant for picture (a manifest path) into its image.
void captionDraw(QImage& image, const QString& picture, const QList<CaptionPlaced>& placed);

// The colour a caption is drawn in over the given background.
QColor captionInk(const QColor& background, bool title);

// A caption's first text from a parameter's name ("kLfoFadeInTime" -> "Fade In"),
// in the context of the other names of the same block: words the table's
// hand then changes where the result does not fit.
QString captionDraft(const QString& parameterName);

// WCAG contrast ratio of two colours.
double captionContrast(const QColor& a, const QColor& b);

// True when a caption's box lies inside the picture behind its control, clear
// of every control and of the boxes taken.
bool captionFits(const CaptionPage& page, const QRect& box, const QString& control, const QList<QRect>& taken);

// Prints the caption table with a first caption for every group of controls
// bound to a named address that has none yet: its text by captionDraft, in the
// first place and size that fits.
bool captionPrintDraft(const QString& layoutPath, const QString& captionsPath);
