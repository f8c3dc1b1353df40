/*
 * Turns a chapter's plain text into rich text while collecting the names marked in it, and holds
 * those names against a vocabulary gathered from the program. readManualText walks the lines once
 * and passes introduction, list and paragraph lines through renderLine, which escapes the text and
 * appends a ManualName for each mark. ManualWords is filled through its add methods first, and
 * then unknown reports the marks that knows does not find. Both sides go through the same
 * normalising of spaces, ampersands and key spellings, so a change to it must reach the adding and
 * the looking up alike.
 */
#include "tools/manual/ManualText.h"

#include <QKeySequence>
#include <QRegularExpression>

#include <algorithm>

namespace {

struct MarkKind {
    const char* word;
    ManualName::Kind kind;
};
// The words are looked up here by text, so the order is free. A new kind also needs the error text
// in renderLine, the switch in knows and the array in unknown.
constexpr MarkKind kMarks[] = {
    {"menu", ManualName::Kind::Menu},
    {"key", ManualName::Kind::Key},
    {"name", ManualName::Kind::Name},
    {"says", ManualName::Kind::Says},
};

// A line's text as rich text with its marks printed as their words; the names
// marked go to names. False with the reason in error.
bool renderLine(const QString& line, const QString& where, QList<ManualName>& names, QString& html, QString& error) {
    // html starts afresh for each line, while names is appended to and so grows over the whole
    // chapter.
    html.clear();
    qsizetype at = 0;
    while (at < line.size()) {
        const qsizetype open = line.indexOf(u'{', at);
        const qsizetype strayClose = line.indexOf(u'}', at);
        // A "}" ahead of the next "{" belongs to no mark, since the search resumes just behind the
        // last mark's own "}".
        if (strayClose >= 0 && (open < 0 || strayClose < open)) {
            error = QStringLiteral("%1: a \"}\" closes no mark").arg(where);
            return false;
        }
        if (open < 0) {
            html += line.mid(at).toHtmlEscaped();
            break;
        }
        html += line.mid(at, open - at).toHtmlEscaped();
        const qsizetype close = line.indexOf(u'}', open);
        // The first colon ends the kind, so later ones stay in the text: {says:Note: saved} gives
        // the kind "says" and the text "Note: saved".
        const qsizetype colon = line.indexOf(u':', open);
        const qsizetype nested = line.indexOf(u'{', open + 1);
        if (close < 0 || (nested >= 0 && nested < close)) {
            error = QStringLiteral("%1: a mark is left open: %2").arg(where, line.mid(open, 40));
            return false;
        }
        if (colon < 0 || colon > close) {
            error = QStringLiteral("%1: a mark without its kind: %2").arg(where, line.mid(open, close - open + 1));
            return false;
        }
        const QString kindWord = line.mid(open + 1, colon - open - 1);
        const QString text = line.mid(colon + 1, close - colon - 1).simplified();
        const auto* kind = std::find_if(std::begin(kMarks), std::end(kMarks),
                                        [&](const MarkKind& mark) { return kindWord == QLatin1String(mark.word); });
        if (kind == std::end(kMarks)) {
            error = QStringLiteral("%1: no mark of the kind \"%2\" (menu, key, name, says)").arg(where, kindWord);
            return false;
        }
        // An empty text must not get through: knows compares a says mark by its beginning, and an
        // empty beginning would match every text.
        if (text.isEmpty()) {
            error = QStringLiteral("%1: an empty mark {%2:}").arg(where, kindWord);
            return false;
        }
        // The name keeps its unescaped text, because it is compared with the program's words;
        // escaping is for the html alone.
        names.append({kind->kind, text, where});
        html += kind->kind == ManualName::Kind::Says ? QStringLiteral("\u201C%1\u201D").arg(text.toHtmlEscaped())
                                                     : text.toHtmlEscaped();
        at = close + 1;
    }
    return true;
}

QString menuWords(const QString& text) {
    return QString(text).remove(u'&').simplified();
}

} // namespace

bool readManualText(const QString& text, const QString& file, ManualText& read, QString& error) {
    const QStringList lines = text.split(u'\n');
    // A failed read leaves what was gathered up to the error in read, so its content counts only
    // when true is returned.
    read = ManualText{};
    read.title = lines.value(0).trimmed();
    if (read.title.isEmpty()) {
        error = QStringLiteral("%1: no title on the first line").arg(file);
        return false;
    }
    if (read.title.contains(u'{')) {
        error = QStringLiteral("%1: a title names nothing marked").arg(file);
        return false;
    }
    // Points to the text being filled: the introduction until the first heading, then the latest
    // section's body.
    QString* html = &read.introduction;
    QString paragraph;
    bool inList = false;
    auto flush = [&] {
        if (!paragraph.isEmpty()) *html += QStringLiteral("<p>") + paragraph.trimmed() + QStringLiteral("</p>");
        paragraph.clear();
    };
    auto endList = [&] {
        if (inList) *html += QStringLiteral("</ul>");
        inList = false;
    };
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        const QString where = QStringLiteral("%1:%2").arg(file).arg(i + 1);
        if (line.startsWith(QStringLiteral("## "))) {
            // The open paragraph and list must be written out before html moves on, or they would
            // land in the new section.
            flush();
            endList();
            const QString heading = line.mid(3).trimmed();
            if (heading.contains(u'{')) {
                error = QStringLiteral("%1: a heading names nothing marked").arg(where);
                return false;
            }
            read.sections.append({heading, QString()});
            // Appending may move the list's elements, so the pointer is taken again after each
            // append.
            html = &read.sections.last().second;
            continue;
        }
        QString rendered;
        if (line.startsWith(QStringLiteral("- "))) {
            flush();
            if (!renderLine(line.mid(2), where, read.names, rendered, error)) return false;
            if (!inList) *html += QStringLiteral("<ul>");
            inList = true;
            *html += QStringLiteral("<li>") + rendered + QStringLiteral("</li>");
            continue;
        }
        if (inList && (line.isEmpty() || !lines[i].startsWith(u' '))) endList();
        if (line.isEmpty()) {
            flush();
            continue;
        }
        if (!renderLine(line, where, read.names, rendered, error)) return false;
        // The space keeps the words of wrapped lines apart; flush trims the last one. A mark
        // cannot run over a line's end, as each line is rendered by itself.
        paragraph += rendered + u' ';
    }
    flush();
    endList();
    return true;
}

// Parses the portable spelling and writes the platform's own, so different spellings of one key
// meet in one text. What parses to an empty sequence comes back as given, with its spaces
// simplified.
QString manualKeyText(const QString& key) {
    const QKeySequence sequence = QKeySequence::fromString(key.simplified(), QKeySequence::PortableText);
    const QString text = sequence.toString(QKeySequence::NativeText);
    return sequence.isEmpty() ? key.simplified() : text;
}

void ManualWords::addMenuCommand(const QStringList& path) {
    QStringList words;
    for (const QString& part : path) words.append(menuWords(part));
    for (const QString& word : words) m_menus.insert(word);
    // Adds every run of two or more neighbouring words: Edit, Voice, Store gives "Edit > Voice",
    // "Edit > Voice > Store" and "Voice > Store", so a text may begin or stop partway along the
    // path.
    for (qsizetype from = 0; from < words.size(); ++from)
        for (qsizetype to = from + 2; to <= words.size(); ++to)
            m_menus.insert(words.mid(from, to - from).join(QStringLiteral(" > ")));
}

void ManualWords::addMenuEntry(const QString& entry) {
    m_menus.insert(menuWords(entry));
}

void ManualWords::addKey(const QString& key) {
    if (!key.trimmed().isEmpty()) m_keys.insert(manualKeyText(key));
}

void ManualWords::addName(const QString& name) {
    const QString words = name.simplified();
    if (!words.isEmpty()) m_names.insert(words);
}

// Splits twice, first into parts and then at ": ", and adds each piece with and without its
// closing bracket. "Voice: Normal (1-8), Drum" yields the whole cell, "Voice: Normal (1-8)",
// "Voice: Normal", "Voice", "Normal (1-8)", "Normal" and "Drum". Pieces left empty are dropped by
// addName.
void ManualWords::addCell(const QString& cell) {
    static const QRegularExpression between(QStringLiteral(", | / |; | \\.\\.\\. |\\n"));
    static const QRegularExpression counted(QStringLiteral("\\s*\\([^)]*\\)$"));
    addName(cell);
    for (const QString& part : cell.split(between, Qt::SkipEmptyParts)) {
        QStringList words{part};
        words += part.split(QStringLiteral(": "), Qt::SkipEmptyParts);
        for (const QString& word : std::as_const(words)) {
            addName(word);
            addName(QString(word).remove(counted));
        }
    }
}

void ManualWords::addSays(const QString& text) {
    const QString words = text.simplified();
    if (!words.isEmpty() && !m_says.contains(words)) m_says.append(words);
}

bool ManualWords::knows(const ManualName& name) const {
    switch (name.kind) {
    case ManualName::Kind::Menu:
        return m_menus.contains(menuWords(name.text));
    case ManualName::Kind::Key:
        return m_keys.contains(manualKeyText(name.text));
    case ManualName::Kind::Name:
        // A name may also be a whole shown text, but unlike a says mark it must match from end to
        // end.
        return m_names.contains(name.text.simplified()) || m_says.contains(name.text.simplified());
    case ManualName::Kind::Says: {
        const QString text = name.text.simplified();
        return std::any_of(m_says.cbegin(), m_says.cend(), [&](const QString& said) { return said.startsWith(text); });
    }
    }
    return false;
}

QStringList ManualWords::unknown(const QList<ManualName>& names) const {
    // Indexed by the enum's value, so the order must follow ManualName::Kind.
    static const char* const kinds[] = {"menu", "key", "name", "says"};
    QStringList missing;
    for (const ManualName& name : names)
        if (!knows(name))
            missing.append(QStringLiteral("%1: {%2:%3}").arg(name.where, QString::fromLatin1(kinds[int(name.kind)]), name.text));
    return missing;
}

// Counts stored entries, not calls: a first menu path of two different words adds three, the two
// words and their joined path.
int ManualWords::size() const {
    return int(m_menus.size() + m_keys.size() + m_names.size() + m_says.size());
}
