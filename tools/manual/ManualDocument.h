#pragma once
// The manual as a document: a title page with the table of contents (each
// entry a link to its chapter), then one chapter after another, each from a
// page of its own: its title, its introduction and the picture of its screen on
// one page, the tables of its controls, then its sections, each a heading kept
// on one page with its text and picture, and its tables. Laid out with Qt's
// rich text, painted page by page into Qt's PDF writer: every picture at its
// own size (a pixel of it a pixel at 96 dpi), stored without loss and placed on
// whole pixels; a chapter with a picture wider than a portrait page on
// landscape pages; a page number at each foot; a table a page break would cut
// through a row goes on on the next page under its heading again, and never
// leaves fewer than three of its rows on a page; a heading stays on the page of
// what follows it. A PDF outline of groups and chapters is added.
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

struct ManualTable {
    QString heading;
    QStringList columns;
    QList<QStringList> rows;
    // The chapter that prints the same table: this one only points there.
    QString sameAs;
};

// Lines under a heading of their own (what a dialog says), after the tables.
struct ManualList {
    QString heading;
    QStringList items; // plain text
};

// A part of a chapter after its introduction: a heading, text (rich text), a
// picture and tables, each of them optional.
struct ManualSection {
    QString heading;
    QString text;
    QImage picture;
    QList<ManualTable> tables;
    ManualList list;
};

struct ManualChapter {
    QString group; // the outline's and the contents' heading over it
    QString title;
    QString introduction; // rich text
    QImage picture; // none for a chapter of text
    QList<ManualTable> tables;
    ManualList list;
    QList<ManualSection> sections;
    QString closing; // rich text at its end
};

class ManualDocument {
public:
    ManualDocument(QString title, QString introduction);

    void add(ManualChapter chapter);

    // The PDF's bytes; false with the reason in error (a picture larger than a
    // page, an introduction that leaves its picture no room on the chapter's
    // first page, a table row taller than a page, the writer's failure).
    bool write(QByteArray& pdf, QString& error) const;

private:
    QString m_title;
    QString m_introduction;
    QList<ManualChapter> m_chapters;
};
