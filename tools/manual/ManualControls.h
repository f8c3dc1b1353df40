#pragma once
// The rows of a screen's control tables: for each control a user sees, the
// caption the screen writes beside it, as the caption tables' one reader
// (tools/captions) says for the state the control's form shows, the parameter
// the control is bound to and that parameter's range or value texts, as the
// information panel tells them.
#include "tools/captions/CaptionTable.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>

class QWidget;

struct ControlRow {
    QPoint at;
    QString caption;
    QString parameter;
    QString range;
    bool captioned = true;
    bool several = false; // a curve's or twin slider's: every parameter its points are bound to
    QStringList members;  // those parameters, each with its path
    QString address;      // block/parameter/channel of a control of one parameter
};

// The rows of one form in the state it shows ("Further controls" of no form: form empty).
struct ControlTable {
    QString form;
    QString title; // the caption table's title of the form
    QString state; // the state of its table the form shows
    QList<ControlRow> rows;
};

// The caption tables of the build's captioned forms, each read through the tables' reader.
class ManualCaptions {
public:
    // Every layout and table the build's lists (<build>/captions/*.json) pair;
    // false with the reason in error.
    bool read(const QString& build, QString& error);

    const CaptionPage* page(const QString& form) const;

    // What was read: the lists, the tables and the layouts.
    const QStringList& inputs() const { return m_inputs; }

private:
    QHash<QString, CaptionPage> m_pages;
    QStringList m_inputs;
};

// The state of its caption table that a form shows: told by the pictures it
// shows (its background, a frame's over it); -1 with the reason in why.
int shownCaptionState(const CaptionPage& page, const QWidget* form, QString& why);

// Which controls of a screen a table lists.
struct ControlScope {
    // With a prefix: the controls so named, hidden ones too (the knobs an
    // effect editor stands in for edit the same parameters), captioned by words
    // (object name -> what the screen writes beside it).
    QString prefix;
    QHash<QString, QString> words;
    // Only what lies inside this widget (a panel of a larger form), when set.
    QWidget* only = nullptr;
    // What lies inside these is described in another table.
    QList<QWidget*> leaveOut;
};

// The controls under root a user sees, by form, each parameter once (a curve
// drawn for comparison with the page's own, its handles hidden, is no control
// there); a form in a state described in an earlier chapter (statesDone:
// "<form>/<state>") is left out and those described here are added. A form that
// shows a state its table does not know ends the program, naming both.
QList<ControlTable> controlsOf(QWidget* root, const ManualCaptions& captions, QSet<QString>& statesDone,
                               const ControlScope& scope = {});
