#pragma once
// The hardware utility page: the instrument's own system settings, every
// control bound to the instrument model; Store makes the instrument keep them
// and the page closes when the editor goes off line.
#include "ui_utility.h"

#include <QFrame>
#include <QPointer>

class CSimpleNotifier_tollan;
class VornIMemAPI_tollan;

class Utility_tollan : public QFrame, public Ui::utility {
    Q_OBJECT

public:
    // The editor's online state while on line.
    static constexpr int kOnline = 2;

    explicit Utility_tollan(QWidget* parent);

    virtual VornIMemAPI_tollan* vornMemAPI() const = 0;
    void attached();
    void pageClosing() {}

    // The master tune (tenths of a cent around 1024) as the label shows it.
    static QString tuneText(int value);

public slots:
    void accept();
    void updateTune();
    void onlineChanged(int state);

private:
    // User-interface thread only.
    QPointer<CSimpleNotifier_tollan> m_onlineNotifier;
};
