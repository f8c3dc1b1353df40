#pragma once
// The captions of the state a page shows, against the controls its code shows
// in that state: the caption table's states are the page's own. The state is
// told by the pictures the page shows (its background, and the frame of a state
// over it), read back from the widgets; what each state shows and captions the
// tables' reader says.
#include "framework/utilities/Utilities.h"
#include "framework/utilities/tests/ContrastRatio.h"
#include "tools/captions/CaptionTable.h"
#include "widgets/Express.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <string>

namespace caption_state {

inline bool readTable(const QString& form, CaptionPage& table, QString& error)
{
    return captionRead(QDir(QStringLiteral(TOLLAN_FORM_LAYOUTS)).filePath(form + QStringLiteral(".layout.json")),
                       QDir(QStringLiteral(TOLLAN_FORM_CAPTIONS)).filePath(form + QStringLiteral(".captions.json")),
                       table, error);
}

// True when a widget shows the picture (a manifest path).
inline bool showsPicture(const QPixmap& shown, const QString& picture)
{
    if (picture.isEmpty() || shown.isNull())
        return false;
    const QString resource = QStringLiteral(":/img/") + picture;
    if (shown.cacheKey() == NS_Utilities_tollan::sharedPicture(resource).cacheKey())
        return true;
    return QImage(resource).convertToFormat(QImage::Format_ARGB32) == shown.toImage().convertToFormat(QImage::Format_ARGB32);
}

// True when a frame row shows on the page: a frame element counts while not
// hidden itself, under a parent the page shows.
inline bool frameShown(const QWidget& root, const QObject* object)
{
    const auto* element = qobject_cast<const CExpress*>(object);
    if (element)
        return !element->isHidden() && element->parentWidget()
               && (element->parentWidget() == &root || element->parentWidget()->isVisibleTo(&root));
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && widget->isVisibleTo(&root);
}

// True when the page shows a state's background: as its own, or on a row of
// the form that shows it (a mixer's background of one width).
template <typename Page> bool showsBackground(const Page& page, const CaptionPage& table, const CaptionState& state)
{
    // A form without a background of its own has one state.
    if (state.picture.isEmpty())
        return true;
    if constexpr (requires { page.backgroundPixmap(); }) {
        if (showsPicture(page.backgroundPixmap(), state.picture))
            return true;
    }
    const QWidget& root = page;
    for (auto it = state.frames.begin(); it != state.frames.end(); ++it) {
        const QObject* row = root.findChild<QObject*>(it.key());
        if (row && frameShown(root, row) && showsPicture(row->property("backgroundPixmap").value<QPixmap>(), state.picture))
            return true;
    }
    Q_UNUSED(table);
    return false;
}

// Which state of its table the page is in: a state of a frame over the page
// when that frame shows one of its pictures, else the state whose background
// the page shows; -1 for none, with the reason.
template <typename Page> int shownState(const Page& page, const CaptionPage& table, QString& why)
{
    const QWidget& root = page;
    int plain = -1;
    for (int state = 0; state < table.states.size() && plain < 0; ++state) {
        const CaptionState& s = table.states.at(state);
        if (s.frame.isEmpty() && showsBackground(page, table, s))
            plain = state;
    }
    if (plain < 0) {
        why = QStringLiteral("%1 shows none of the pictures of its caption table").arg(table.form);
        return -1;
    }
    for (int state = 0; state < table.states.size(); ++state) {
        const CaptionState& s = table.states.at(state);
        if (s.frame.isEmpty() || s.picture != table.states.at(plain).picture)
            continue;
        const QObject* frame = root.findChild<QObject*>(s.frame);
        if (!frame || !frameShown(root, frame))
            continue;
        const QPixmap shown = frame->property("backgroundPixmap").value<QPixmap>();
        for (int over = state; over < table.states.size(); ++over) {
            const CaptionState& o = table.states.at(over);
            if (o.frame == s.frame && o.picture == s.picture && showsPicture(shown, captionStatePicture(o)))
                return over;
        }
        why = QStringLiteral("%1: %2 over %3 shows none of its pictures for it").arg(table.form, s.frame, s.picture);
        return -1;
    }
    return plain;
}

// Which picture of its caption table the page shows behind it; empty when none.
template <typename Page> QString shownPicture(const Page& page, const char* form)
{
    CaptionPage table;
    QString error;
    if (!readTable(QString::fromLatin1(form), table, error))
        return {};
    const int state = shownState(page, table, error);
    return state < 0 ? QString() : table.states.at(state).picture;
}

// Faults, one a line: the page shows a state its table does not know; a
// control bound to a named address is shown where the table hides it in that
// state (its caption would be missing); a caption the state shows names no
// control the page shows (it would lie over empty space). Page: a page widget
// with its background picture; find: the page's widget of a table row, or null
// (rows the page's code places from elsewhere have no child of that name).
template <typename Page, typename Find> QStringList faults(const Page& page, const QString& form, Find find)
{
    CaptionPage table;
    QString error;
    if (!readTable(form, table, error))
        return {error};
    const int state = shownState(page, table, error);
    if (state < 0)
        return {error};
    const QWidget& root = page;
    const QString name = table.states.at(state).name;
    auto visible = [&](const QString& row) {
        const QWidget* widget = find(row);
        return widget && widget->isVisibleTo(&root);
    };
    QStringList found;
    for (int row = 0; row < table.rows.size(); ++row) {
        const CaptionRow& r = table.rows.at(row);
        if (!r.address.isEmpty() && visible(r.name) && !captionRowShown(table, state, row))
            found << QStringLiteral("%1 in %2: %3 is shown but the table has it hidden").arg(form, name, r.name);
    }
    for (const CaptionSeen& caption : captionSeen(table, state)) {
        // A caption that is not drawn lies over nothing.
        if (table.captions.at(caption.caption).labelled)
            continue;
        const QStringList& controls = caption.controls;
        const bool known = std::any_of(controls.begin(), controls.end(), [&](const QString& row) { return find(row) != nullptr; });
        if (known && std::none_of(controls.begin(), controls.end(), visible))
            found << QStringLiteral("%1 in %2: \"%3\" lies over hidden controls").arg(form, name, caption.text);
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
    readTable(form, table, error);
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

// The captions the page's state shows that do not read on the drawn page (at
// least 4.5:1 against what lies around them, 3:1 for a large bold title), one
// a line; also a state the table does not know. A page whose code lays widgets
// of its own over the form judges only where nothing covers them.
template <typename Page> QStringList unreadable(const Page& page, const QString& form)
{
    CaptionPage table;
    QString error;
    if (!readTable(form, table, error))
        return {error};
    const int state = shownState(page, table, error);
    if (state < 0)
        return {error};
    // What the page draws (grab paints, it changes nothing).
    const QImage drawn = const_cast<Page&>(page).grab().toImage();
    QStringList found;
    for (const CaptionSeen& caption : captionSeen(table, state)) {
        const CaptionSpec& spec = table.captions.at(caption.caption);
        if (caption.picture.isEmpty() || spec.labelled)
            continue;
        const double needed = caption.title && spec.size >= 14 ? 3.0 : 4.5;
        const double contrast = tollan_test::textContrast(drawn, caption.box);
        if (contrast < needed)
            found << QStringLiteral("%1 in %2: \"%3\" reads at %4:1 on the page")
                         .arg(form, table.states.at(state).name, caption.text)
                         .arg(contrast, 0, 'f', 1);
    }
    return found;
}

template <typename Page> std::string reportUnreadable(const Page& page, const char* form)
{
    return unreadable(page, QString::fromLatin1(form)).join(QLatin1Char('\n')).toStdString();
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

// The same for a page whose code lays strips over it (a mixer's part strips):
// strip(name, k) is the page's k-th strip of the table's strips named so (from
// 1), or null; a strip's row "part5.dialPan" is found in it, other rows as
// faults(page, form) finds them.
template <typename Page, typename Strip> std::string reportWithStrips(const Page& page, const char* form, Strip strip)
{
    const QWidget& root = page;
    static const QRegularExpression copy(QStringLiteral("^([A-Za-z]+)([0-9]+)$"));
    CaptionPage table;
    QString error;
    readTable(QString::fromLatin1(form), table, error);
    auto find = [&](const QString& name) -> QWidget* {
        // A strip's frame "part5", or a row of it "part5.dialPan".
        const QString head = name.section(QLatin1Char('.'), 0, 0);
        const QRegularExpressionMatch match = copy.match(head);
        const bool stripFrame = name == head && std::any_of(table.rows.begin(), table.rows.end(), [&](const CaptionRow& r) {
            return r.name.startsWith(head + QLatin1Char('.'));
        });
        if (match.hasMatch() && (name != head || stripFrame)) {
            QWidget* copyWidget = strip(match.captured(1), match.captured(2).toInt());
            return copyWidget && name != head ? copyWidget->findChild<QWidget*>(name.section(QLatin1Char('.'), -1))
                                              : copyWidget;
        }
        const QList<QWidget*> all = root.findChildren<QWidget*>(name);
        const QString parent = table.rows.value(table.rowByName.value(name, -1)).parent;
        for (QWidget* widget : all) {
            const QWidget* above = widget->parentWidget();
            if (above && (parent == QLatin1String("page") ? above == &root : above->objectName() == parent))
                return widget;
        }
        return nullptr;
    };
    return faults(page, QString::fromLatin1(form), find).join(QLatin1Char('\n')).toStdString();
}

} // namespace caption_state
