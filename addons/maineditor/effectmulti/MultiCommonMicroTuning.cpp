/*
 * Shows one tuning table at a time through the same name field and key sliders. A change of the
 * table number goes to setMicroTuningNumber(), which updates the button's info text and points the
 * frame's controls at that table. The init button first records what the page shows as an undo
 * object, then has the memory reset the table.
 */
#include "addons/maineditor/effectmulti/MultiCommonMicroTuning.h"

#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/ParamInfo.h"
#include "include/IMemAPI.h"

#include <QBuffer>
#include <QDataStream>

namespace {

const QString& microTuningInfoPrefix() {
    static const QString prefix = QStringLiteral("Initialize Micro Tuning No.");
    return prefix;
}

} // namespace

MultiCommonMicroTuning::MultiCommonMicroTuning(MainEditorIEditorExtensions_tollan* owner) : CEditor(owner) {
    setKeepOnReplace(true);
    setupUi(this);
}

MultiCommonMicroTuning::~MultiCommonMicroTuning() {
    // Runs while the button still exists, as the form's widgets go later, in the base destructor.
    if (MainEditorIEditorExtensions_tollan* window = owner()) window->removeParamInfoText(btnMicrotuningInit);
}

std::array<CTextSlider_tollan*, MultiCommonMicroTuning::kKeyCount> MultiCommonMicroTuning::keySliders() const {
    return {textC, textCs, textD, textDs, textE, textF, textFs, textG, textGs, textA, textAs, textB};
}

void MultiCommonMicroTuning::setMemAPI(IMemAPI* memory) {
    CEditor::setMemAPI(memory);
    // Once only: a second memory must not initialise or record twice per click.
    connect(btnMicrotuningInit, &QAbstractButton::clicked, this, &MultiCommonMicroTuning::initializeMicroTuning,
            Qt::UniqueConnection);
    connect(listMicroTuningNumber, &QAbstractSlider::valueChanged, this,
            &MultiCommonMicroTuning::setMicroTuningNumber, Qt::UniqueConnection);
    // valueChanged is sent only on a change, so the table already chosen has to be applied by
    // hand.
    setMicroTuningNumber(listMicroTuningNumber->value());
}

void MultiCommonMicroTuning::setMicroTuningNumber(int value) {
    if (MainEditorIEditorExtensions_tollan* window = owner()) {
        window->removeParamInfoText(btnMicrotuningInit);
        window->setParamInfoText(btnMicrotuningInit,
                                 microTuningInfoPrefix() + QString::asprintf("%d", listMicroTuningNumber->value() + 1));
    }
    if (auto* core = dynamic_cast<VornIMemAPI_tollan*>(memAPI())) core->MAPI_assignServerBlock(frameNumberAssign, value);
}

// For n = 2 the keys go to block 28 as parameters 1 to 12 and the name to block 20. The values are
// read from the page's widgets, so n has to be the table the page is showing.
QByteArray MultiCommonMicroTuning::tableRecord(int n) const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    const auto keys = keySliders();
    for (int k = 0; k < kKeyCount; ++k) {
        const IMemAPI::TSingleBaseAddress address{short(kKeyBlockBase + n), 0, short(k + 1)};
        TParamInfoWriter(address, keys[std::size_t(k)]->value(), &out, short(k + 1));
    }
    const IMemAPI::TSingleBaseAddress name{short(kNameBlockBase + n), 0, kNameParameter};
    TParamInfoWriter(name, QVariant(editMicroTuningName->text()), &out, kNameParameter);
    return bytes;
}

void MultiCommonMicroTuning::initializeMicroTuning() {
    IMemAPI* memory = memAPI();
    if (!memory) return;
    const int n = listMicroTuningNumber->value();
    // The memory takes the buffer and deletes it.
    auto* buffer = new QBuffer;
    // Recorded before the reset below, because afterwards the old values could no longer be read
    // from the page.
    buffer->setData(tableRecord(n));
    memory->MAPI_pushUndoObject(buffer);
    if (auto* core = dynamic_cast<VornIMemAPI_tollan*>(memory)) core->MAPI_initializeMicroTuning(n);
}
