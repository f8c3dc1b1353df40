#pragma once
// The PDF outline (a viewer's bookmarks) of the manual, added with qpdf's
// library: Qt's PDF writer makes none.
#include <QByteArray>
#include <QList>
#include <QString>

struct ManualOutlineEntry {
    QString title;
    int page = 0; // 0-based
    QList<ManualOutlineEntry> children;
};

// The document with the outline added (and the viewer asked to show it);
// false with the reason in error. Nothing is thrown.
bool manualAddOutline(const QByteArray& pdf, const QList<ManualOutlineEntry>& entries, QByteArray& out,
                      QString& error);
