#pragma once
// The manual as a document: a title page with the table of contents, then one
// chapter after another, each from a page of its own: its title, its
// introduction, a picture of its screen and the tables of its controls. Laid
// out with Qt's rich text, painted page by page into Qt's PDF writer (pictures
// stored without loss, a chapter whose picture a portrait page would shrink
// below legibility on landscape pages, a page number at each foot), with a PDF
// outline of groups and chapters.
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

struct ManualTable {
    QString heading;
    QStringList columns;
    QList<QStringList> rows;
};

struct ManualChapter {
    QString group; // the outline's and the contents' heading over it
    QString title;
    QString introduction; // rich text
    QImage picture; // none for a chapter of text
    QList<ManualTable> tables;
    QString closing; // rich text after the tables
};

class ManualDocument {
public:
    // The smallest scale a picture is shown at: a 9 px caption stays 7 px high at 96 dpi.
    static constexpr double kSmallestPictureScale = 7.0 / 9.0;

    ManualDocument(QString title, QString introduction);

    void add(ManualChapter chapter);

    // The PDF's bytes; false with the reason in error (a picture that no page
    // shows legibly, a table row taller than a page, the writer's failure). A row a
    // page break would split begins the next page.
    bool write(QByteArray& pdf, QString& error) const;

private:
    QString m_title;
    QString m_introduction;
    QList<ManualChapter> m_chapters;
};
