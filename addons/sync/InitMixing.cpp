/*
 * Collects which sections and parts to reset and hands them to the editor core in one call from
 * accept(). restoreState() only stores the remembered choice; attached() applies it, because the
 * template list must be filled first, so restoreState() has to come before attached().
 * m_preselected marks a selection the page made from the edited part, and saveState() then keeps
 * the user's earlier choice. Every change of a tick or template runs buttonChanged(), which drops
 * that mark and decides whether Start is shown.
 */
#include "addons/sync/InitMixing.h"

#include "addons/sync/SyncDelays.h"
#include "addons/sync/SyncEditorState.h"
#include "console/VornIMemAPI.h"
#include "framework/utilities/Utilities.h"

#include <QApplication>
#include <QThread>

InitMixing::InitMixing(QWidget* parent) : QFrame(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setupUi(this);
    setContextMenuPolicy(Qt::NoContextMenu);
    NS_Utilities_tollan::adjustFont(this);
    // Everything starts ticked, which is what shows when there is neither a remembered state nor
    // an edited part to go by.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(btnMaster), static_cast<QAbstractButton*>(btnVNET)})
        button->setChecked(true);
    btnsPart->setAllButtonOn(true);

    connect(btnClear, &QAbstractButton::clicked, this, &InitMixing::clearClicked);
    connect(btnAll, &QAbstractButton::clicked, this, &InitMixing::allClicked);
    connect(btnMaster, &QAbstractButton::toggled, this, &InitMixing::buttonChanged);
    connect(btnVNET, &QAbstractButton::toggled, this, &InitMixing::buttonChanged);
    connect(btnsPart, &CPluralButtons_tollan::onOffChanged, this, &InitMixing::buttonChanged);
    connect(lstTemplate, &QAbstractSlider::valueChanged, this, &InitMixing::changedInitializeTemplate);
    connect(closeButton, &QAbstractButton::clicked, this, &QWidget::close);
    connect(btnStart, &QAbstractButton::clicked, this, &InitMixing::accept);
    new DialogKeys_tollan(this, frameEnter, SyncDelays_tollan::current().glowTickMs, [this] { close(); },
                          [this] { accept(); });
}

void InitMixing::restoreState(const InitMixingState_tollan& state) {
    m_remembered = state;
    m_restored = true;
}

// The template and output positions are taken from the page in either case; only the ticks can
// come from the remembered state.
InitMixingState_tollan InitMixing::saveState() const {
    InitMixingState_tollan state;
    state.templatePosition = lstTemplate->value();
    state.outputPosition = outputTemplate->value();
    if (m_preselected && m_restored) {
        // Only the edited part was shown: what the user chose last stays.
        state.master = m_remembered.master;
        state.parts = m_remembered.parts;
        state.networkPart = m_remembered.networkPart;
        return state;
    }
    state.master = btnMaster->isChecked();
    state.networkPart = btnVNET->isChecked();
    const QList<bool>& parts = btnsPart->onOffStates();
    for (int i = 0; i < kPartCount; ++i) state.parts[size_t(i)] = i < parts.size() && parts.at(i);
    return state;
}

// A null parts pointer makes all 16 parts follow master: (true, nullptr, true) ticks everything,
// (false, nullptr, false) clears it.
void InitMixing::setSelection(bool master, const bool* parts, bool networkPart) {
    btnMaster->setChecked(master);
    btnVNET->setChecked(networkPart);
    for (int i = 0; i < kPartCount; ++i) btnsPart->setOn(parts ? parts[i] : master, i);
}

void InitMixing::attached() {
    VornIMemAPI_tollan* memory = vornMemAPI();
    QMap<unsigned, QString> coreTemplates;
    if (memory) memory->MAPI_getInitializeList(coreTemplates);
    QString labels = lstTemplate->labels();
    // Counts the labels already in the list, so the core's templates are numbered after them. With
    // two labels and core ids 4 and 9, position 2 maps to 4 and position 3 to 9;
    // kFirstCoreTemplate relies on there being two.
    int position = int(labels.split(QLatin1Char(';')).size());
    m_templates.clear();
    for (auto it = coreTemplates.cbegin(); it != coreTemplates.cend(); ++it) {
        labels += QLatin1Char(';') + it.value();
        m_templates.insert(position++, it.key());
    }
    // Set before the remembered position, which may point at one of the labels just added.
    lstTemplate->setLabels(labels);
    if (m_restored) {
        lstTemplate->setValue(m_remembered.templatePosition);
        outputTemplate->setValue(m_remembered.outputPosition);
    }
    if (memory) {
        if (memory->MAPI_getIndParam(NS_SyncEditorState_tollan::kBlock, NS_SyncEditorState_tollan::kSelectTab, 0, false, nullptr) != 0) {
            btnVNET->setChecked(true);
        } else if (memory->MAPI_getIndParam(NS_SyncEditorState_tollan::kBlock, NS_SyncEditorState_tollan::kSelectPartBar, 0, false, nullptr) == 1) {
            const int part = memory->MAPI_getIndParam(NS_SyncEditorState_tollan::kBlock, NS_SyncEditorState_tollan::kSelectPart, 0, false, nullptr);
            // Everything off first, so that the edited part ends up as the only one ticked.
            setSelection(false, nullptr, false);
            btnsPart->setOn(true, part);
            // Set after the ticks, because their signals run buttonChanged(), which clears the
            // flag.
            m_preselected = true;
        }
    }
    if (!m_preselected && m_restored)
        setSelection(m_remembered.master, m_remembered.parts.data(), m_remembered.networkPart);
    // The signals above may have cleared the flag; it says where the shown
    // selection came from.
    const bool preselected = m_preselected;
    // Called by hand, since valueChanged does not fire when the position stays the same.
    changedInitializeTemplate();
    m_preselected = preselected;
}

// The ticks are hidden but not changed while a core template is chosen, so they come back as they
// were with "Normal" or "GM".
void InitMixing::changedInitializeTemplate() {
    const bool selectable = !coreTemplateChosen();
    for (QWidget* widget : {static_cast<QWidget*>(btnClear), static_cast<QWidget*>(btnAll),
                            static_cast<QWidget*>(btnsPart), static_cast<QWidget*>(btnMaster),
                            static_cast<QWidget*>(btnVNET)})
        widget->setVisible(selectable);
    buttonChanged();
}

void InitMixing::buttonChanged() {
    bool allowed = coreTemplateChosen() || btnMaster->isChecked() || btnVNET->isChecked();
    for (bool on : btnsPart->onOffStates()) allowed = allowed || on;
    btnStart->setVisible(allowed);
    frameEnter->setVisible(allowed);
    // From here the selection counts as the user's own, so saveState() stores the ticks as shown.
    // A change of template gets here too.
    m_preselected = false;
}

void InitMixing::allClicked() {
    setSelection(true, nullptr, true);
    // Cleared here as well, in case every tick was already on and no signal fired.
    m_preselected = false;
}

void InitMixing::clearClicked() {
    setSelection(false, nullptr, false);
    m_preselected = false;
}

void InitMixing::accept() {
    // The key handler calls accept() directly, so a hidden Start has to be checked here.
    if (btnStart->isHidden()) return;
    if (QThread::currentThread() != thread()) return;
    // Position 0 is "Normal", 1 is "GM", and from 2 on come the core's templates.
    const bool gm = lstTemplate->value() == 1;
    const bool coreTemplate = coreTemplateChosen();
    bool audioInputs[2] = {false, coreTemplate || btnVNET->isChecked()};
    bool parts[kPartCount] = {};
    const QList<bool>& states = btnsPart->onOffStates();
    // Unless there are exactly 16 buttons and 16 states, the array stays all false rather than
    // being filled in part.
    if (btnsPart->buttonCount() == kPartCount && states.size() == kPartCount)
        for (int i = 0; i < kPartCount; ++i) parts[i] = coreTemplate || states.at(i);
    VornIMemAPI_tollan* memory = vornMemAPI();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (memory) {
        // Switched on again below; the wait cursor likewise has to be taken back once for each
        // time it is set.
        memory->MAPI_setUpdatesEnabled(false);
        const int templateId = coreTemplate ? int(m_templates.value(lstTemplate->value())) : 0;
        memory->MAPI_mixInit(false, gm, btnMaster->isChecked(), parts, audioInputs, outputTemplate->value() == 1,
                             coreTemplate, templateId);
        memory->MAPI_setUpdatesEnabled(true);
    }
    QApplication::restoreOverrideCursor();
    // Comes last, because closing deletes the page.
    close();
}
