// The caption tables: what a user reads beside a form's controls, written as
// data beside the form and drawn by the image generator into the pictures
// behind them. This library is their one reader: the image generator, the form
// generator, the checks and the manual all call it.
//
// A caption table <Form>.captions.json beside the form's description <Form>.json
// (every key not named here is refused, and so is a value of another kind than
// the one named here, with the file and the key; texts are JSON strings):
//   "form"      the form's name (required).
//   "title"     what a user calls the form: the manual's heading of its controls; not drawn (required).
//   "note"      why the table is as it is, for whoever edits it next; not drawn.
//   "strips"    [{"name": "part", "form": "<Strip form>", "at": [x, y], "step": [dx, dy], "count": n}]:
//               copies of another form of the folder the page's code lays over it (a mixer's sixteen part
//               strips). Copy k's rows are rows "part<k>.<row>" inside a frame row "part<k>"; a caption of
//               the first copy's row names that column in every copy (a header over the strips, drawn once).
//   "placed"    [{"name", "class", "geometry": [x, y, w, h], "namedAddress"}]: single controls the page's
//               code places from elsewhere, in page coordinates: captions name them and keep clear of them.
//   "states"    what the page shows, one entry a state (below). Without it the page has one state: the
//               description's background, every row shown.
//   "captions"  [caption, ...] (required; below).
//
// A state: {"name": "<identifier>", "picture": ":/img/...", "hides": [<row>, ...],
//           "frames": {"<row>": ":/img/..."}, "switches": [switch, ...]}
//   "picture" is the page's background in the state (defaults to the description's "background"); "hides"
//   the rows the page hides in it, with what lies inside them; "frames" a frame row's picture in this
//   state where it differs from the one its description gives it.
// A state of a frame over another state's background (a drum voice's panel over the effect blocks):
//          {"name": "<identifier>", "over": "<state>", "frame": "<row>", "picture": ":/img/<frame's picture>",
//           "hides": [...], "switches": [...]}
//   The page shows the other state's background and the frame, with this picture, over part of it: the state
//   hides what that state's "hides" say, less the frame, and its own "hides". A caption of the page's picture
//   whose box lies on the frame is seen in the frame's picture, and drawn there.
// A switch: {"name": "<identifier>", "shows": [<row>, ...], "hides": [<row>, ...], "when": {...}, "title": "..."},
//   something the page's code turns within a state without a picture of its own, or {"oneOf": [switch, ...]}: options of which at
//   most one is on (a type list's kinds). Every combination of a state's switches is a state of its own,
//   named "<state>_<switch>[_<switch>...]" and showing "<picture>_<switch>[_<switch>...].png" (the switches
//   that are on, in the table's order), a picture the image generator draws from the state's. A switch that
//   is on shows its "shows" and hides its "hides"; a row in a "shows" is hidden while no switch that shows it
//   is on. The form generator gives the form's class the states, the switches and the function that names
//   each state's picture (captionPicture), so the page's code sets a state and never spells a file name.
//   "when" says what a user sets or sees for the switch to be on, for the manual's rows of the controls it
//   shows: {"control": "<row>", "values": [n, ...]} (that control holds one of these values; "from": n for
//   every value from n on) or {"text": "..."}.
//   "title" is the manual's heading of the form's controls while the switch is on (a drum key's page).
// A row is a row's name or a pattern in which "*" stands for a copy's number ("part*.dialPan": the pan knob
// of every strip); each names at least one row of the form. Pictures are paths of the add-on's manifest.
//
// A caption: {"controls": [<row>, ...], "text": "...",
//             "place": "above" | "below" | "left" | "right" | "title" | "inside",
//             "unit": "..." (drawn after the text), "dx", "dy": a nudge in pixels,
//             "size": the font's pixel size (7 to 24, default 9), "condensed": true for the narrow face,
//             "onPage": true: into the page's background even inside a frame with a picture of its own,
//             "labelled": true: what a user reads there shows already (a panel's own label in the
//             manifest, a label of the form's own): the caption names the control for the checks and the
//             manual, and is not drawn,
//             "shownWith": "<row>": the caption shows while that row shows, rather than while one of its
//             controls does (a title over the first of several rows shown: marks among "placed" rows
//             that the states show)}
// A caption is drawn into the picture behind its first control, the nearest frame around it with a
// picture or else the page's, in every state that shows one of its controls. "title" names a group of
// controls: bold, over the union of them (the manual tells it from a control's caption). "inside" writes
// the caption within its own control from its left edge (nudged past a lamp with "dx"). Text is DejaVu
// Sans, smoothed, light on a dark picture and dark on a light one.
#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

struct CaptionRow {
    QString name;
    QString className;
    QString parent;
    QRect rect; // page coordinates
    QString address;
    QString picture; // the picture the row shows behind its children (manifest path), empty: none of its own
    QString column; // in a strip after the first: the same row of the first strip, whose caption names it
};

// When a switch is on: a control of the form holds one of the values, or what text says.
struct CaptionWhen {
    QString control;
    QList<int> values;
    int from = -1; // or every value from this one on
    QString text;
};

struct CaptionSpec {
    QStringList controls;
    QString text;
    QString place;
    QString unit;
    int dx = 0;
    int dy = 0;
    int size = 9;
    bool condensed = false;
    bool onPage = false;
    bool labelled = false;
    QString shownWith;

    bool isTitle() const { return place == QLatin1String("title"); }
    // What is drawn: the text and its unit.
    QString shownText() const { return unit.isEmpty() ? text : text + QLatin1Char(' ') + unit; }
};

// One state of the page: a state of the table, or a combination of its switches.
struct CaptionState {
    QString name;         // "<state>" or "<state>_<switch>..."
    QString tableState;   // the table's state it belongs to
    QStringList on;       // its switches that are on, in the table's order
    QString picture;      // the page's background (manifest path); empty: the page has none
    QString frame;        // a state of a frame over the page: that frame row; empty otherwise
    QHash<QString, QString> frames; // a frame row -> the picture it shows in this state
    QSet<QString> hidden; // rows hidden here (with what lies inside them)
    QString derivedFrom;  // a combination's picture is drawn from this one; empty for a table's own
    QString title;        // the manual's heading of the form's controls in this state
};

struct CaptionPage {
    QString form;
    QString title;
    QString table; // the table's file
    QSize size;
    QList<CaptionRow> rows;
    QHash<QString, int> rowByName;
    QList<CaptionSpec> captions;
    QList<CaptionState> states;
    QStringList switches; // every switch's name, in the table's order
    QHash<QString, CaptionWhen> when; // "<table state>/<switch>" -> when it is on, where the table says
    QStringList inputs;   // the files read: the table, the layout and its strips'
};

// One caption in one picture, as the image generator draws it.
struct CaptionPlaced {
    QString picture;   // manifest path
    QRect pictureArea; // the picture on the page
    QRect box;         // the text's box on the page
    QString text;
    QFont font;
    int caption = 0;   // index in the table
};

// One caption as a user sees it while the page is in a state.
struct CaptionSeen {
    int caption = 0;       // index in the table
    QString text;          // with its unit
    QStringList controls;  // those of its controls the state shows
    bool title = false;    // a group's name, not a control's own caption
    QRect box;             // the text on the page
    QString picture;       // the picture it is drawn into (manifest path)
    QRect pictureArea;     // that picture on the page
};

// A control and the caption that names it in a state: its own, or its column's
// header in a strip; a group's title names each control of the group, marked.
struct CaptionOfControl {
    QString control; // the row's name ("part5.dialPan" in a strip)
    QString text;
    bool title = false;
    QRect box;
    QString picture;
    int caption = 0;
    QRect pictureArea; // that picture on the page
};

// ---- reading ----

// The table alone, as the form generator reads it: its keys, captions and
// states (without the rows they hide: strips need the other forms' layouts),
// with pictures checked against the manifest's paths when given. background is
// the form's own (":/img/..." or empty).
bool captionReadTable(const QString& tablePath, const QString& background, CaptionPage& page, QString& error,
                      const QSet<QString>* manifest = nullptr);

// A layout (written by the form generator; strips' layouts beside it) and its
// table, every name resolved; false with the file, the key and the reason in
// error. manifest: the add-on's picture paths, which every picture must be.
bool captionRead(const QString& layoutPath, const QString& tablePath, CaptionPage& page, QString& error,
                 const QSet<QString>* manifest = nullptr);

// ---- what a state shows ----

// False when the row, or a frame around it, is hidden in the state.
bool captionRowShown(const CaptionPage& page, int state, int row);

// The picture that tells a state from the others: the page's background, or
// for a state of a frame over the page the frame's picture.
QString captionStatePicture(const CaptionState& state);

// A combination's picture: "<picture>_<on>[_<on>...].png".
QString captionSwitchedPicture(const QString& picture, const QStringList& on);

// Each caption the state shows, in the picture it is seen in.
QList<CaptionSeen> captionSeen(const CaptionPage& page, int state);

// The frame with a picture of its own that lies over a caption in the state,
// where the caption is seen instead of in the picture behind its control; -1
// for none.
int captionCover(const CaptionPage& page, int state, int caption);

// Each control the state shows with the caption that names it.
QList<CaptionOfControl> captionControls(const CaptionPage& page, int state);

// Every caption in every picture it is drawn into: what captionSeen gives for
// any state, once a picture.
QList<CaptionPlaced> captionPlace(const CaptionPage& page);

// Pictures the image generator draws besides the manifest's: a combination's
// -> the picture it is drawn from.
QHash<QString, QString> captionDerivedPictures(const CaptionPage& page);

// ---- geometry ----

QFont captionFont(const CaptionSpec& spec);

// Where a caption's text goes on the page.
QRect captionBox(const CaptionPage& page, const CaptionSpec& spec);

// The frame row behind a control whose picture its caption goes into, or -1
// for the page's.
int captionFrameOf(const CaptionPage& page, const QString& control);

// That picture's area on the page: the frame's, or the whole page.
QRect captionPictureArea(const CaptionPage& page, const QString& control);

// The rows a caption must keep clear of: every row without rows inside it
// that is not one of the page's own backgrounds.
QList<int> captionObstacles(const CaptionPage& page);

// The row whose caption names this one: its column's head in the first strip, else itself.
int captionColumnHead(const CaptionPage& page, int row);

// ":/img/editor/x.png" -> "editor/x.png", the manifest's spelling.
QString captionManifestPath(const QString& resource);
