#pragma once
// The rows of a screen's control tables: for each control a user sees, its
// caption as the caption tables beside the forms give it, the parameter it is
// bound to and that parameter's range or value texts, as the information
// panel tells them.
#include <QHash>
#include <QList>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

class QWidget;

struct ControlRow {
    QPoint at;
    QString caption;
    QString parameter;
    QString range;
    bool captioned = true;
};

// Form name -> control name -> caption, and each form's title under kFormTitle.
using CaptionTables = QHash<QString, QHash<QString, QString>>;
extern const QString kFormTitle;

// Every caption table under <source>/addons; false with the reason in error.
bool readCaptionTables(const QString& source, CaptionTables& tables, QString& error);

// The controls under root a user sees, by form, each parameter once; forms in
// formsDone (described in an earlier chapter) are left out and those described
// here are added. With a prefix, the controls so named, hidden ones too (the
// knobs an effect editor stands in for edit the same parameters), captioned
// by words (object name -> what the screen writes beside it).
QList<std::pair<QString, QList<ControlRow>>> controlsOf(QWidget* root, const CaptionTables& tables,
                                                       QSet<QString>& formsDone, const QString& prefix = {},
                                                       const QHash<QString, QString>& words = {});
