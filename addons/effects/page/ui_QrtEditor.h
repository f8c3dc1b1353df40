#pragma once
// The effect page's form: no child widgets, only the page's name, size and title.
#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

namespace Ui {

class QrtEditor {
public:
    void setupUi(QWidget* page) {
        if (page->objectName().isEmpty()) page->setObjectName(QStringLiteral("QrtEditor"));
        page->resize(QSize(346, 184).expandedTo(page->minimumSizeHint()));
        retranslateUi(page);
        QMetaObject::connectSlotsByName(page);
    }

    void retranslateUi(QWidget* page) {
        page->setWindowTitle(QCoreApplication::translate("QrtEditor", "qrt_editor"));
    }
};

} // namespace Ui
