/*
 * Shows one element's wave and ties the controls of a shared form to that element. setMemAPI makes
 * the two wave notifiers and rewrites the addresses, then setPart binds the row and fills in the
 * wave text. Later changes of either notifier come back through updateWave.
 */
#include "addons/maineditor/element/ElementAllParam.h"

#include "addons/maineditor/element/ElementOscillatorPitch.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/MemProxy.h"
#include "framework/memapi/NotifierRelease.h"
#include "framework/memapi/SimpleNotifier.h"
#include "include/IMemAPI.h"
#include "widgets/Express.h"

ElementAllParam::ElementAllParam(QWidget* parent, MainEditorIEditorExtensions_tollan* owner, int element)
    : QFrame(parent, Qt::WindowFlags()), owner(owner), elementNumber(element) {
    setupUi(this);
    openWaveLibraryElement->hide();
    connect(labelWaveLibrary, &CLabelDisplay_tollan::clicked, this, &ElementAllParam::showWaveLibrary);
}

// This body runs before Qt deletes the child widgets, so the label is still a valid key for
// removing its text from the window.
ElementAllParam::~ElementAllParam() {
    if (owner) owner->removeParamInfoText(labelWaveLibrary);
}

void ElementAllParam::setMemAPI(IMemAPI* memory) {
    releaseNotifiers(waveSelectNotifier, waveNumberNotifier);
    memAPI = memory;
    if (!memory) return;
    // Both notifiers must exist before the address rewrite below: it walks the row's children and
    // would miss any made later.
    waveSelectNotifier = CSimpleNotifier_tollan::Create(
        *memory, this, QStringLiteral("FCkVoiceElementParam8/kWaveSelect"), -1, SLOT(updateWave()));
    waveNumberNotifier = CSimpleNotifier_tollan::Create(
        *memory, this, QStringLiteral("FCkVoiceElementParam16/kWaveNumber"), -1, SLOT(updateWave()));
    rewriteElementAddresses(this);
    // The first binding waits for the page's part; a later one keeps it.
    if (partAssigned) setPart(partNumber);
}

// For element 2, "FCkVoiceElementParam8/kWaveSelect" becomes
// "FE02kVoiceElementParam8/kWaveSelect". The result no longer starts with "FC", so a second pass
// leaves it alone. A bare "FC" is left unchanged.
void ElementAllParam::rewriteElementAddresses(QObject* object) {
    if (auto* proxy = dynamic_cast<TMemProxy_tollan*>(object)) {
        const QString address = proxy->namedAddress();
        if (address.size() > 2 && address.startsWith(QLatin1String("FC")))
            proxy->setNamedAddress(QStringLiteral("FE%1").arg(elementNumber, 2, 10, QLatin1Char('0')) +
                                   address.mid(2));
    }
    const QObjectList children = object->children();
    for (QObject* child : children)
        rewriteElementAddresses(child);
}

// A call without memory is dropped, not remembered: partNumber and partAssigned change only once
// memory is set. The wave is read last, after the row has been bound to the new part.
void ElementAllParam::setPart(int part) {
    if (!memAPI) return;
    partNumber = part;
    partAssigned = true;
    if (auto* core = dynamic_cast<VornIMemAPI_tollan*>(memAPI))
        core->MAPI_assignServerPartElement(this, part, elementNumber);
    updateWave();
}

void ElementAllParam::showMarker(bool on) {
    if (on) {
        openWaveLibraryElement->show();
        // repaint() draws at once, so the marker appears even if the caller stays busy before
        // returning to the event loop.
        openWaveLibraryElement->repaint();
    } else {
        openWaveLibraryElement->hide();
    }
}

void ElementAllParam::showWaveLibrary() {
    if (owner) owner->waveLibrary(elementNumber);
}

void ElementAllParam::updateWave() {
    if (!memAPI || !waveSelectNotifier || !waveNumberNotifier) return;
    const unsigned bank = unsigned(waveSelectNotifier->getValue());
    const unsigned number = unsigned(waveNumberNotifier->getValue());
    const auto* memory = dynamic_cast<const VornIMemAPI_tollan*>(memAPI);
    QString bankName;
    QString fullName;
    if (memory) {
        // A failed lookup clears its name, so no partial result reaches the label. Without the
        // core interface both names stay empty and the text is still built.
        if (FAILED(memory->MAPI_getWaveBankName(bank, &bankName))) bankName.clear();
        if (FAILED(memory->MAPI_getWaveName(bank, number, &fullName))) fullName.clear();
    }
    const ElementWaveNameParts parts = elementSplitWaveName(fullName);
    const QString category = elementWaveCategoryText(parts, memory);
    labelWaveName->setText(parts.name);
    // Part and element are counted from 0 inside and from 1 in the text: part 0, element 2 reads
    // "Part1 - Element3".
    m_waveInfoText = QStringLiteral("Part%1 - Element%2\n").arg(partNumber + 1).arg(elementNumber + 1);
    m_waveInfoText += QStringLiteral("  ") + category + QLatin1Char('\n');
    m_waveInfoText +=
        QStringLiteral("  ") + bankName + QStringLiteral(" : ") + QString::number(number) + QLatin1Char('\n');
    m_waveInfoText += QStringLiteral("  ") + parts.name + QLatin1Char('\n');
    if (owner) owner->setParamInfoText(labelWaveLibrary, m_waveInfoText);
    labelWaveLibrary->update();
}
