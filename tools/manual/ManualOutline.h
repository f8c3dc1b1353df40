#pragma once
// The PDF outline (a viewer's bookmarks) of the manual and the links of its
// contents, added with qpdf's library: Qt's PDF writer makes neither.
#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

struct ManualOutlineEntry {
    QString title;
    int page = 0; // 0-based
    QList<ManualOutlineEntry> children;
};

// A place on a page that leads to another page when clicked.
struct ManualLink {
    int page = 0;   // 0-based, where the link is
    QRectF area;    // in PDF points from the page's lower left corner: x, y its own lower left
    int target = 0; // 0-based
};

// The document with the outline and the links added (and the viewer asked to
// show the outline); false with the reason in error. Nothing is thrown.
bool manualAddOutline(const QByteArray& pdf, const QList<ManualOutlineEntry>& entries, const QList<ManualLink>& links,
                      QByteArray& out, QString& error);
