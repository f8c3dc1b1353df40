#pragma once
// The phasers' page widgets: an effect page that builds the family's model,
// core and panel from one phaser's tables.
#include "addons/effects/page/QrtEditor.h"
#include "addons/effects/phaser/QrtPhaserTables.h"

class ZQRT_PhaserEditor;

class QrtPhaserEditor : public QrtEditor {
public:
    QrtPhaserEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, const QrtPhaserTables& tables);
    ~QrtPhaserEditor() override;

    ZQRT_PhaserEditor* phaserPanel() const;
    const QrtPhaserTables& tables() const { return m_tables; }

private:
    const QrtPhaserTables& m_tables;
};

class QrtPhaserStereoEditor : public QrtPhaserEditor {
public:
    QrtPhaserStereoEditor(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {},
                          int blockKind = 0);
};

class QrtPhaserMonoEditor : public QrtPhaserEditor {
public:
    QrtPhaserMonoEditor(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {},
                        int blockKind = 0);
};
