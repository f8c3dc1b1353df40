/*
 * Runs a page whose Close button, Escape key and loss of the on-line state all end in close(),
 * which also frees it. The constructor wires the controls, attached() starts the watch on the
 * on-line state, and accept() stores the settings before closing.
 */
#include "addons/sync/Utility.h"

#include "console/VornIMemAPI.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"

#include <QAction>
#include <QKeySequence>
#include <QPointer>

#include <cmath>

Utility_tollan::Utility_tollan(QWidget* parent) : QFrame(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setupUi(this);
    NS_Utilities_tollan::adjustFont(this);
    auto* escape = new QAction(this);
    escape->setShortcut(QKeySequence(QStringLiteral("Escape")));
    addAction(escape);
    connect(escape, &QAction::triggered, this, &QWidget::close);
    connect(btnClose, &QAbstractButton::clicked, this, &QWidget::close);
    connect(btnStore, &QAbstractButton::clicked, this, &Utility_tollan::accept);
    connect(tune, &QAbstractSlider::valueChanged, this, &Utility_tollan::updateTune);
    // The connection reports changes only, so the label gets its first text here.
    updateTune();
}

QString Utility_tollan::tuneText(int value) {
    // The slider counts tenths of a cent: 1024 gives 440.0Hz, and 1034, one cent up, gives
    // 440.3Hz.
    const double frequency = 440.0 * std::pow(2.0, (value - 1024) / 10.0 / 1200.0);
    return QString::asprintf("%.1fHz", frequency);
}

void Utility_tollan::updateTune() { labelTuneFreq->setText(tuneText(tune->value())); }

void Utility_tollan::attached() {
    // The leading 1 in the slot text is what Qt's SLOT() macro puts there.
    if (VornIMemAPI_tollan* memory = vornMemAPI())
        m_onlineNotifier = CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("00kEditorState/kOnline"), 0,
                                                          "1onlineChanged( int )");
}

void Utility_tollan::onlineChanged(int state) {
    if (state != kOnline) close();
}

void Utility_tollan::accept() {
    if (VornIMemAPI_tollan* memory = vornMemAPI()) {
        // The store waits for the instrument with events running: the editor
        // leaving the on-line state meanwhile closes and frees the page.
        QPointer<Utility_tollan> alive(this);
        memory->MAPI_storeSystem();
        if (!alive) return;
    }
    close();
}
