// The image manifests: every picture an add-on shows under ":/img/", drawn at
// build time from <add-on>/images/manifest.json. This library is their one
// reader: the image generator draws what it reads, the form generator checks
// the pictures its forms name against it.
//
// A manifest (a key not named here is refused, and so is a value of another
// kind, or a key that the image's style does not draw, with the file and the key):
//   "comment"  what the manifest holds, for whoever edits it next; not drawn.
//   "images"   [image, ...] (required), each path once.
// An image:
//   "path"        the picture's path under ":/img/" (required): relative, without "..".
//   "size"        [width, height] (required): the whole picture in pixels.
//   "frames"      a whole number (default 1): cells stacked top to bottom; they divide the height.
//   "categories"  a whole number (default 1): cells side by side; they divide the width.
//   "style"       "panel" (default), "knob", "lamp", "meter", "text", "strip", "level" or "switch".
//   "colour"      a colour ("#rrggbb" or a colour's name; default "#808890"); "offColour" a
//                 switch's unlit cells and a panel's unlit tabs, "tabColour" a lit tab.
//   "labels"      [text, ...] (panel, text, strip, switch, meter): frame f carries labels[f], frames
//                 past the list the last one; a meter's scale numbers.
//   "litFrames"   [frame, ...] (switch, lamp): the frames drawn lit (default: a switch's every second
//                 frame, a lamp's all but the first when it has more than one).
//   "litColumns"  [column, ...] (switch): the columns drawn lit in every frame.
//   "offColour"   (switch, panel) and "tabColour" (panel): see "colour".
//   "labelArea"   [left, top, width, height] inside a cell (panel): where the label goes (default the cell).
//   "knobArea"    [left, top, width, height] inside a cell (knob): the square the knob fills (default the cell).
//   "arc"         (knob) where the value arc starts: "start" (default), "centre" (a bipolar knob) or
//                 "none" (a pointer only).
//   "tabs"        [{"area": [left, top, width, height] (required), "label": text, "lit": true | false}, ...]
//                 (panel): a tab bar drawn under tab buttons without a picture of their own; a tab
//                 reaching past the cell is cut at its edge.
//   "keys"        {"at": [x, y], "range": [low note, high note], "octave": width, "white": [w, h],
//                  "black": [w, h]} (each required; panel): a keyboard drawn as the keyboard widget
//                 lays it out.
//   "sizeFrom"    where the size comes from (given, or derived from the widget that shows it); not drawn.
//   "comment"     why the image is as it is; not drawn.
#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

struct ImageManifestTab {
    QRect area; // in the cell
    QString label;
    bool lit = false;
};

struct ImageManifestEntry {
    QString path;
    int width = 0;
    int height = 0;
    int frames = 1;
    int categories = 1;
    QString style = QStringLiteral("panel");
    QColor colour{0x80, 0x88, 0x90};
    QColor offColour{48, 52, 58};
    QColor tabColour{0xe1, 0x66, 0x00};
    QStringList labels;
    QList<int> litFrames; // empty: a switch's every second frame, a lamp's all but the first
    QList<int> litColumns;
    QRect labelArea; // null: the whole cell
    QRect knobArea;  // null: the whole cell
    QString arc = QStringLiteral("start");
    QList<ImageManifestTab> tabs;
    // A keyboard: none while keyHigh < keyLow.
    QPoint keysAt;
    int keyLow = 0;
    int keyHigh = -1;
    int octaveWidth = 0;
    QSize whiteKey;
    QSize blackKey;
};

struct ImageManifest {
    QString file;
    QList<ImageManifestEntry> images;

    // Every image's path, as the caption tables and forms name them (without ":/img/").
    QSet<QString> paths() const;
};

// The manifest in path; false with the file, the key and the reason in error.
bool imageManifestRead(const QString& path, ImageManifest& manifest, QString& error);
