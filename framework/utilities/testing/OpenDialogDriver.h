#pragma once
// Types a name into a modal open-file dialog while a command runs: a poll of
// the event loop notes and closes each message box, gives the dialog the name
// and presses its Open once, and cancels a dialog still up after that.
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace open_dialog_testing {

struct TypedRun {
    QStringList boxes; // the texts of the message boxes put up meanwhile
    bool dialogSeen = false;
    bool stayedOpen = false; // still up after its Open (then cancelled)
    QString filterShown;     // the name filter it showed
};

// `objectName` picks the dialog (empty: any file dialog); an empty `typed`
// cancels it instead of pressing Open.
template <class Command>
TypedRun typeIntoOpenDialog(const QString& typed, const QString& objectName, Command&& command) {
    TypedRun run;
    bool pressed = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            run.boxes << box->text().simplified();
            box->reject();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog || (!objectName.isEmpty() && dialog->objectName() != objectName)) return;
        run.dialogSeen = true;
        if (pressed) {
            run.stayedOpen = true;
            dialog->reject();
            return;
        }
        pressed = true;
        run.filterShown = dialog->selectedNameFilter();
        if (typed.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(typed);
        // Its own accept, as the Open button does; from the event loop, so the
        // poll goes on meanwhile and closes a box the accept puts up.
        QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });
    });
    poll.start();
    command();
    poll.stop();
    return run;
}

} // namespace open_dialog_testing
