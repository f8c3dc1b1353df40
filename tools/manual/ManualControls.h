#pragma once
// The rows of a screen's control tables: for each control a user sees, the
// caption the screen writes beside it, as the caption tables' one reader
// (tools/captions) says for the state the control's form shows, the parameter
// the control is bound to and that parameter's range or value texts, as the
// information panel tells them.
#include "tools/captions/CaptionTable.h"
#include "tools/manual/ManualShown.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

struct ControlRow {
    QPoint at;
    QString caption; // as printed: the words the screen shows, then the note
    QString shown;   // the words the screen shows for the control, as the caption gives them
    QString note;    // what the row says beside them: a state that shows the control, what a control without words shows
    QString parameter;
    QString range;
    bool captioned = true;
    bool several = false; // a curve's or twin slider's: every parameter its points are bound to
    QStringList members;  // those parameters, each with its path
    QString address;      // block/parameter/channel of a control of one parameter
    // Where the words are drawn (root coordinates of the screen listed), and the control's place.
    QList<ShownText> drawn;
    QRect place;
    // Words read from the picture a form shows in another state (a control
    // that state alone shows): that picture's file, the words in its coordinates.
    QString statePicture;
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
    // Every layout and table the build's lists (<build>/captions/*.json) pair,
    // and the add-ons' picture manifests under source; false with the reason in error.
    bool read(const QString& build, const QString& source, QString& error);

    const CaptionPage* page(const QString& form) const;
    // The folder the build draws a form's pictures into.
    QString imagesOf(const QString& form) const { return m_images.value(form); }
    // The file of the build a picture (":/img/...") is drawn into; empty when none holds it.
    QString fileOf(const QString& picture) const;

    // The add-ons' pictures, for the words the widgets paint.
    ShownPictures& pictures() const { return m_pictures; }

    // What was read: the lists, the tables and the layouts, the manifests.
    QStringList inputs() const { return m_inputs + m_pictures.inputs(); }

private:
    QHash<QString, CaptionPage> m_pages;
    QHash<QString, QString> m_images;
    QStringList m_inputs;
    mutable ShownPictures m_pictures;
};

// The state of its caption table that a form shows: told by the pictures it
// shows (its background, a frame's over it); -1 with the reason in why.
int shownCaptionState(const CaptionPage& page, const QWidget* form, QString& why);

// Where a caption of a form's table is drawn while the form (its widget) shows
// a state, in root's coordinates; none for a caption not drawn there.
std::optional<ShownText> captionDrawnIn(const CaptionPage& page, int state, int caption, QWidget* form, QWidget* root);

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

// What the manual's test reads of the tables of controls: each row as printed,
// the picture it stands under, and where in that picture (or in the file of a
// state's picture) the words it gives as the screen's are drawn, and how, so
// that the test can draw them again and find them on the picture's pixels.
class ManualEvidence {
public:
    // A picture was taken of root, its corner at origin (root coordinates).
    void shot(const QImage& picture, QWidget* root, const QPoint& origin);
    // A picture cut from another at corner.
    void cut(const QImage& from, const QImage& picture, const QPoint& corner);
    // The picture the rows that follow stand under: a chapter's or a section's.
    void pictured(const QImage& picture);
    // The rows of a table under that picture, in root's coordinates.
    void rows(const QString& heading, const QList<ControlRow>& rows, QWidget* root);
    // Rows no picture shows (a menu's commands): printed as given.
    void unpictured(const QString& heading, const QList<QStringList>& rows);
    bool write(const QString& path, QString& error) const;

    // The hash a picture is known by: SHA-1 of its pixels' red, green and blue bytes, row by row.
    static QByteArray pictureHash(const QImage& picture);

private:
    struct Shot {
        QPointer<QWidget> root;
        QPoint origin;
    };
    QHash<qint64, Shot> m_shots;
    std::optional<Shot> m_current;
    QByteArray m_currentHash;
    QJsonObject m_pictures;
    QJsonArray m_rows;
};

// The one record of the run.
ManualEvidence& manualEvidence();
