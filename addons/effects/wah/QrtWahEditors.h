#pragma once
// The wahs' page widgets: an effect page that builds the family's model, core
// and panel from one wah's tables.
#include "addons/effects/page/QrtEditor.h"
#include "addons/effects/wah/QrtWahTables.h"

class ZQRT_WahEditor;

class QrtWahEditor : public QrtEditor {
public:
    QrtWahEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, const QrtWahTables& tables);
    ~QrtWahEditor() override;

    // Eight LED frames: raw 0..7 light one each, 8 and above the top one.
    float meterLevel(int raw) override;

    ZQRT_WahEditor* wahPanel() const;
    const QrtWahTables& tables() const { return m_tables; }

private:
    const QrtWahTables& m_tables;
};

class QrtWahTouchEditor : public QrtWahEditor {
public:
    QrtWahTouchEditor(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {},
                      int blockKind = 0)
        : QrtWahEditor(parent, name, flags, kQrtWahTouchTables) {
        (void)blockKind;
    }
};

class QrtWahAutoEditor : public QrtWahEditor {
public:
    QrtWahAutoEditor(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {},
                     int blockKind = 0)
        : QrtWahEditor(parent, name, flags, kQrtWahAutoTables) {
        (void)blockKind;
    }
};

class QrtWahPedalEditor : public QrtWahEditor {
public:
    QrtWahPedalEditor(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {},
                      int blockKind = 0)
        : QrtWahEditor(parent, name, flags, kQrtWahPedalTables) {
        (void)blockKind;
    }
};
