#pragma once
// Shared fixtures of the list's tests: fixed fonts, a parent for the list and
// the standard three-folder filling.
#include "addons/librarylist/LibraryList.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <memory>

namespace LibraryListTest {

// The list's font families drawn with one free face, so pictures are stable.
inline void installListFonts()
{
    for (const char* family : {"NEBLA QE font 10", "NEBLA QE font 7 Bold", "NEBLA QE font 7 Reg"}) {
        const QString name = QString::fromLatin1(family);
        if (!QFont::substitutes(name).contains(QStringLiteral("DejaVu Sans")))
            QFont::insertSubstitution(name, QStringLiteral("DejaVu Sans"));
    }
}

struct ListOptions {
    bool multiSelect = true;
    int sortColumn = -1;
    bool commitImmediately = true;
    int width = 300;
    int height = 461;
};

// A parent (so rendering draws no window background) and its list.
struct ListHolder {
    std::unique_ptr<QWidget> parent;
    CLibraryList_tollan* list = nullptr;

    explicit ListHolder(const ListOptions& options = {})
    {
        installListFonts();
        parent = std::make_unique<QWidget>();
        parent->resize(options.width + 20, options.height + 20);
        list = new CLibraryList_tollan(parent.get(), QStringLiteral("Name"), 135,
                                       Qt::AlignLeft | Qt::AlignVCenter, options.multiSelect,
                                       options.sortColumn, true, options.commitImmediately);
        list->setGeometry(0, 0, options.width, options.height);
        list->addColumn(QStringLiteral("Type"), 60, Qt::AlignLeft | Qt::AlignVCenter);
        list->addColumn(QStringLiteral("No"), 30, Qt::AlignRight | Qt::AlignVCenter);
        // Shown (offscreen), so that resizes reach the list at once.
        parent->show();
    }

    // Folder "Piano" (entries 0, 1, 2; group 0, 0, 1) open, "Empty" with no
    // member, "Organ" (entries 3, 4; group 1) closed: rows 0 Piano, 1..3 its
    // entries, 4 Organ.
    void fillStandard()
    {
        list->beginRefill();
        list->addEntry(QStringLiteral("Piano"), QStringLiteral("Grand"), {QStringLiteral("Ac"), QStringLiteral("1")}, 0, false, true, true);
        list->addEntry(QStringLiteral("Piano"), QStringLiteral("Upright"), {QStringLiteral("Ac"), QStringLiteral("2")}, 0, false, false, true);
        list->addEntry(QStringLiteral("Piano"), QStringLiteral("Electric"), {QStringLiteral("El"), QStringLiteral("3")}, 1, false, false, true);
        list->addFolder(QStringLiteral("Empty"), false);
        list->addEntry(QStringLiteral("Organ"), QStringLiteral("Pipe"), {QStringLiteral("Ch"), QStringLiteral("4")}, 1, false, true, true);
        list->addEntry(QStringLiteral("Organ"), QStringLiteral("Tone"), {QStringLiteral("El"), QStringLiteral("5")}, 1, false, false, true);
        list->endRefill();
        // Opens Piano; then nothing is selected or committed.
        list->setCurrentEntry(0);
        list->release();
    }

    QImage render() const
    {
        QImage image(list->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        list->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QImage result = image.convertToFormat(QImage::Format_ARGB32);
        if (qEnvironmentVariableIsSet("LIBRARYLIST_SAVE"))
            result.save(qEnvironmentVariable("LIBRARYLIST_SAVE"));
        return result;
    }
};

} // namespace LibraryListTest
