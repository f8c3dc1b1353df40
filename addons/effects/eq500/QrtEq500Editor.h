#pragma once
// The EQ's page widget: builds its model, core and panel.
#include "addons/effects/page/QrtEditor.h"

class QrtEq500Editor : public QrtEditor {
public:
    QrtEq500Editor(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {},
                   int blockKind = 0);
    ~QrtEq500Editor() override;
};
