/*
 * Looks up the active modal widget and cancels it through a zero-delay timer, so the caller
 * returns before the dialog closes. Both methods go through one helper, which answers null when
 * there is no widget application to ask.
 */
#include "framework/utilities/ModalDialogObserver.h"

#include "framework/utilities/Utilities.h"

#include <QApplication>
#include <QDialog>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

namespace {

Q_LOGGING_CATEGORY(lcModalObserver, "tollan.utilities.modal")

QWidget* activeModalWidgetHere()
{
    // Tested before the query, since widgets may be touched only on the main thread and a plain
    // QCoreApplication has none.
    if (!NS_Utilities_tollan::mainThreadRunning()
        || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QApplication::activeModalWidget();
}

} // namespace

TModalDialogObserver::TModalDialogObserver(QObject* parent)
    : QObject(parent)
{
}

bool TModalDialogObserver::moreProcessingNeeded() const
{
    return activeModalWidgetHere() != nullptr;
}

void TModalDialogObserver::cancelAllDialogs()
{
    QWidget* modal = activeModalWidgetHere();
    if (!modal)
        return;
    // The widget is the timer's context: should it be gone before the event
    // loop runs, nothing is called.
    QTimer::singleShot(0, modal, [modal] {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
            return;
        }
        // The name is looked up first, so a modal widget that is not a QDialog is called only if
        // it declares reject() as a slot or invokable method.
        if (modal->metaObject()->indexOfMethod("reject()") >= 0)
            QMetaObject::invokeMethod(modal, "reject");
        else
            qCWarning(lcModalObserver) << "cancelAllDialogs: modal widget" << modal
                                       << "has no reject()";
    });
}
