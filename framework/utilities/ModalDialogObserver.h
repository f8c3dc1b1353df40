#pragma once
// Tells whether a modal dialog of the editor is open and cancels it on
// request, so the shell never disconnects under a running dialog.
#include <QObject>

class TModalDialogObserver : public QObject {
    Q_OBJECT

public:
    explicit TModalDialogObserver(QObject* parent);

    // True on the user-interface thread while a modal widget is active;
    // false on any other thread.
    bool moreProcessingNeeded() const;

public slots:
    // Closes the active modal widget as if cancelled, once control is back in
    // the event loop; returns at once. Does nothing off the user-interface thread.
    void cancelAllDialogs();
};
