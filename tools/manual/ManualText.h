#pragma once
// The chapters' texts (docs/manual/<chapter>.txt) and the program's words they
// name. A text is its title on the first line, then its introduction, then
// sections, each under a line "## <heading>"; paragraphs with blank lines
// between, lists of "- " lines. A name the program shows is marked where the
// text uses it, so that the maker can hold it against the program:
//   {menu:Edit > Store Voice...}  a menu's command, a menu's title or a context menu's entry
//   {key:Ctrl+M}                  a key the program answers to
//   {name:START}                  what a screen writes: a caption, a button's or a value's word
//   {says:Going online was chosen} a text the program shows (printed in quotes), or its beginning
// The marks print as their text; a name the program does not have stops the build.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

struct ManualName {
    enum class Kind { Menu, Key, Name, Says };
    Kind kind = Kind::Name;
    QString text;
    QString where; // "<file>:<line>"
};

struct ManualText {
    QString title;
    QString introduction;                         // rich text
    QList<std::pair<QString, QString>> sections;  // heading -> rich text
    QList<ManualName> names;                      // every name marked, in order
};

// The text of file (named in errors) read; false with the reason in error (a
// mark of a kind there is none of, or one left open).
bool readManualText(const QString& text, const QString& file, ManualText& read, QString& error);

// What the program has, as the maker saw it run: the words a text may name.
class ManualWords {
public:
    // A menu bar's menu and command ("Edit", "Store Voice..."); both are
    // known alone and as the path "Edit > Store Voice...". A submenu's path
    // goes on with " > ".
    void addMenuCommand(const QStringList& path);
    // An entry of a context menu: known alone.
    void addMenuEntry(const QString& entry);
    // A key as the program names it (QKeySequence's words).
    void addKey(const QString& key);
    // What a screen writes: a caption, a button's text, a value; a table's
    // cell adds each of its parts too (see addCell).
    void addName(const QString& name);
    // A table's cell: the whole, and each of its parts between ", ", " / ",
    // "; ", ": " and " ... ", without a part's counts in brackets ("(1-8)").
    void addCell(const QString& cell);
    // A text the program shows whole (a status text, a dialog's line).
    void addSays(const QString& text);

    bool knows(const ManualName& name) const;

    // The names not known, one a line with where each is marked; empty when all are.
    QStringList unknown(const QList<ManualName>& names) const;

    int size() const;

private:
    QSet<QString> m_menus;
    QSet<QString> m_keys;
    QSet<QString> m_names;
    QStringList m_says;
};

// A key's words as the program writes them ("Escape" -> "Esc").
QString manualKeyText(const QString& key);
