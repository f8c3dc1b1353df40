#pragma once
// The reverbs' page widgets: an effect page that builds the family's model,
// core and panel from one reverb's tables.
#include "addons/effects/page/QrtEditor.h"
#include "addons/effects/reverb/QrtReverbTables.h"

class ZQRT_ReverbEditor;

class QrtReverbEditor : public QrtEditor {
public:
    QrtReverbEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, const QrtReverbTables& tables);
    ~QrtReverbEditor() override;

    ZQRT_ReverbEditor* reverbPanel() const;
    const QrtReverbTables& tables() const { return m_tables; }

private:
    const QrtReverbTables& m_tables;
};

class QrtReverbHallEditor : public QrtReverbEditor {
public:
    QrtReverbHallEditor(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {},
                        int blockKind = 0);
};

class QrtReverbRoomEditor : public QrtReverbEditor {
public:
    QrtReverbRoomEditor(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {},
                        int blockKind = 0);
};
