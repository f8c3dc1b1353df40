#pragma once
// The captions of the picture a page shows, against the controls its code
// shows in that state: the caption table's states are the page's own.
#include "tools/imagegen/CaptionDraw.h"
#include "widgets/Express.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <string>

namespace caption_state {

// Which of the pictures (manifest paths) a page's background is; empty when none.
inline QString shownPicture(const QPixmap& background, const QStringList& pictures)
{
    const QImage shown = background.toImage().convertToFormat(QImage::Format_ARGB32);
    for (const QString& candidate : pictures) {
        if (QImage(QStringLiteral(":/img/") + candidate).convertToFormat(QImage::Format_ARGB32) == shown)
            return candidate;
    }
    return {};
}

// Which picture of its caption table the page shows; empty when none.
template <typename Page> QString shownPicture(const Page& page, const char* form)
{
    CaptionPage table;
    QString error;
    if (!captionRead(QDir(QStringLiteral(TOLLAN_FORM_LAYOUTS)).filePath(QLatin1String(form) + QStringLiteral(".layout.json")),
                     QDir(QStringLiteral(TOLLAN_FORM_CAPTIONS)).filePath(QLatin1String(form) + QStringLiteral(".captions.json")),
                     table, error))
        return {};
    return shownPicture(page.backgroundPixmap(), table.backgrounds);
}

// Faults, one a line: the page shows a picture its table does not know; a
// control bound to a named address is shown where the table hides it in that
// picture (its caption would be missing); a caption drawn into the picture
// names no control the page shows (it would lie over empty space). A column's
// title may stand over a column the page shows only in part. Where a frame of
// the table's "over" shows, its picture is the state. Page: a page widget with its background picture;
// find: the page's widget of a table row, or null (rows the page's code places from another form have no
// child of that name).
template <typename Page, typename Find> QStringList faults(const Page& page, const QString& form, Find find)
{
    CaptionPage table;
    QList<CaptionPlaced> placed;
    QString error;
    if (!captionRead(QDir(QStringLiteral(TOLLAN_FORM_LAYOUTS)).filePath(form + QStringLiteral(".layout.json")),
                     QDir(QStringLiteral(TOLLAN_FORM_CAPTIONS)).filePath(form + QStringLiteral(".captions.json")), table,
                     error)
        || !captionPlace(table, placed, error))
        return {error};
    QString picture = shownPicture(page.backgroundPixmap(), table.backgrounds);
    if (picture.isEmpty())
        return {QStringLiteral("%1 shows none of the pictures of its caption table").arg(form)};
    const QWidget& root = page;
    QStringList found;
    auto visible = [&](const QString& name) {
        const QWidget* widget = find(name);
        return widget && widget->isVisibleTo(&root);
    };
    // A frame the page shows over its background (a drum voice's panel): its
    // picture is the state, and carries the captions under it.
    const QString base = table.variantOf.value(picture, picture);
    for (const CaptionRow& frame : table.rows) {
        // Its pictures over this background (those over another may have the same pixels).
        QStringList pictures;
        for (const QString& p : frame.pictures)
            if (table.over.value(p) == base)
                pictures << p;
        if (pictures.isEmpty())
            continue;
        const QObject* object = root.findChild<QObject*>(frame.name);
        const auto* element = qobject_cast<const CExpress*>(object);
        const bool shown = element ? !element->isHidden() && element->parentWidget()
                                         && (element->parentWidget() == &root
                                             || element->parentWidget()->isVisibleTo(&root))
                                   : visible(frame.name);
        if (!shown)
            continue;
        const QString over = shownPicture(object->property("backgroundPixmap").value<QPixmap>(), pictures);
        if (over.isEmpty())
            return {QStringLiteral("%1: %2 over %3 shows none of its pictures for it").arg(form, frame.name, picture)};
        picture = over;
        break;
    }
    for (int row = 0; row < table.rows.size(); ++row) {
        const CaptionRow& r = table.rows.at(row);
        if (r.address.isEmpty() || !find(r.name))
            continue;
        if (visible(r.name) && !captionRowShown(table, row, picture))
            found << QStringLiteral("%1 in %2: %3 is shown but the table has it hidden").arg(form, picture, r.name);
    }
    for (const CaptionPlaced& caption : placed) {
        if (caption.picture != picture)
            continue;
        const QStringList& controls = table.captions.at(caption.caption).controls;
        const bool known = std::any_of(controls.begin(), controls.end(),
                                       [&](const QString& name) { return find(name) != nullptr; });
        if (known && std::none_of(controls.begin(), controls.end(), visible))
            found << QStringLiteral("%1 in %2: \"%3\" lies over hidden controls").arg(form, picture, caption.text);
    }
    return found;
}

// The same, each row's widget found by its name among the page's children: the
// one under the row's parent, since a form laid inside the page may name its own alike.
template <typename Page> QStringList faults(const Page& page, const QString& form)
{
    const QWidget& root = page;
    CaptionPage table;
    QString error;
    // A table that cannot be read is the other's fault to report.
    captionRead(QDir(QStringLiteral(TOLLAN_FORM_LAYOUTS)).filePath(form + QStringLiteral(".layout.json")),
                QDir(QStringLiteral(TOLLAN_FORM_CAPTIONS)).filePath(form + QStringLiteral(".captions.json")), table,
                error);
    return faults(page, form, [&](const QString& name) -> QWidget* {
        const QList<QWidget*> all = root.findChildren<QWidget*>(name);
        const QString parent = table.rows.value(table.rowByName.value(name, -1)).parent;
        for (QWidget* widget : all) {
            const QWidget* above = widget->parentWidget();
            if (above && (parent == QLatin1String("page") ? above == &root : above->objectName() == parent))
                return widget;
        }
        return all.isEmpty() ? nullptr : all.first();
    });
}

// The faults as one text, empty when there is none.
template <typename Page> std::string report(const Page& page, const char* form)
{
    return faults(page, QString::fromLatin1(form)).join(QLatin1Char('\n')).toStdString();
}

template <typename Page, typename Find> std::string report(const Page& page, const char* form, Find find)
{
    return faults(page, QString::fromLatin1(form), find).join(QLatin1Char('\n')).toStdString();
}

} // namespace caption_state
