/*
 * Keeps the arpeggiator page in step with the parameter memory through five notifiers. A change of
 * the arpeggio index leads to selectArpSf(), which aims the rate controls and the type notifier at
 * the chosen slot and then has arpSfTypeChanged() rebuild the name texts. The online, tempo source
 * and MIDI sync values meet in updateTempo(), whose result widgetShowHide() turns into visible
 * widgets and a background picture. Copy and paste work on the slot in currentSf and read its
 * values from the same notifier and dials, so these must already point at that slot.
 */
#include "addons/maineditor/partcommon/PartCommonArpeggiator.h"

#include "addons/maineditor/partcommon/ArpeggioSlotRecord.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/NotifierRelease.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
#include "include/IMemAPI.h"
#include "widgets/Express.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDataStream>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPolygon>
#include <QTimerEvent>

namespace {

// Above this a type counts from the first user arpeggio.
constexpr int kPartCommonArpeggiatorPresetLast = 8191;
// Any other kOnline value makes updateTempo() treat the tempo as internal, whatever the sync
// settings say.
constexpr int kPartCommonArpeggiatorOnline = 2;

// Slots count from 0 in the code but from 1 in the parameter names, so sf 2 with a stem ending in
// "Sf" gives an address ending in "Sf3".
QString partCommonArpeggiatorSlotAddress(const char* stem, int sf) {
    return QString::fromLatin1(stem) + QString::number(sf + 1);
}

} // namespace

PartCommonArpeggiator::PartCommonArpeggiator(MainEditorIEditorExtensions_tollan* owner)
    : CPartEditor_tollan(owner) {
    setKeepOnReplace(true);
    setupUi(this);
    openArpLibrary->hide();
    labelTempoExternal->hide();
    tabPixmap = NS_Utilities_tollan::sharedPicture(QStringLiteral(":/img/editor/nbqe_bak_arp_tab.png"));
    // The label is a child of the page, so Qt deletes it with the page. It stays unseen until
    // flashSfTab() shows it.
    highlightLabel = new QLabel(this);
    copyEventFilter = new CEditCopyableEventFilter(owner);

    connect(labelArpLibrary, &CLabelDisplay_tollan::clicked, this, &PartCommonArpeggiator::showArpLibrary);
    // A click on a tab does not select the slot in this handler. currentSf changes in
    // selectArpSf(), which the notifier on kIndex calls.
    for (CRadioButton_tollan* tab : {btnArp1, btnArp2, btnArp3, btnArp4, btnArp5})
        connect(tab, &QAbstractButton::clicked, this, &PartCommonArpeggiator::arpSfPressed);
}

PartCommonArpeggiator::~PartCommonArpeggiator() {
    // The window holds the info text under this label as its key, so the entry is removed while
    // the label still exists. The owner can be null here and is tested first.
    if (MainEditorIEditorExtensions_tollan* window = owner()) window->removeParamInfoText(labelArpLibrary);
    delete copyEventFilter;
    copyEventFilter = nullptr;
}

void PartCommonArpeggiator::setMemAPI(IMemAPI* memory) {
    CPartEditor_tollan::setMemAPI(memory);
    // The old notifiers are released before the null test, so setting a null memory still drops
    // them and then creates no new ones.
    releaseNotifiers(sfTypeNotifier, arpIndexNotifier, onlineNotifier, tempoSourceNotifier, midiSyncNotifier);
    if (!memory) return;
    // This notifier starts on slot 1. selectArpSf() later moves the same object to another slot's
    // address instead of creating one for each slot.
    sfTypeNotifier = CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("FEkArpeggioPartParam16/kAssignTypeSf1"),
                                                    part(), SLOT(arpSfTypeChanged(int)));
    arpIndexNotifier = CSimpleNotifier_tollan::Create(
        *memory, this, QStringLiteral("00kArpeggioCommonParam8/kIndex"), part(), SLOT(selectArpSf(int)));
    onlineNotifier =
        CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("00kEditorState/kOnline"), 0, SLOT(updateTempo()));
    tempoSourceNotifier = CSimpleNotifier_tollan::Create(
        *memory, this, QStringLiteral("00kEditorState/kTempoInternalExternal"), 0, SLOT(updateTempo()));
    midiSyncNotifier = CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("00kSystemSeqParam8/kMidiSync"), 0,
                                                      SLOT(updateTempo()));
    // This has to follow the creation of the online, tempo source and sync notifiers, because
    // updateTempo() returns at once if one of them is null.
    updateTempo();
    btnArp1->click();
    // Qt does not stack the same filter twice on one object, so a second call with another memory
    // leaves one filter on each tab.
    for (CRadioButton_tollan* tab : {btnArp1, btnArp2, btnArp3, btnArp4, btnArp5})
        tab->installEventFilter(copyEventFilter);
}

void PartCommonArpeggiator::setPart(int part) {
    CPartEditor_tollan::setPart(part);
    widgetShowHide();
    // The info text contains the part number, so it is rebuilt even when the new part's slot has
    // the same type number as the old one. The base call comes first so that part() is up to date
    // by then.
    if (sfTypeNotifier) arpSfTypeChanged(sfTypeNotifier->getValue());
}

void PartCommonArpeggiator::refresh() {
    if (sfTypeNotifier) arpSfTypeChanged(sfTypeNotifier->getValue());
}

QStringList PartCommonArpeggiator::copyExcludeList() {
    return {QStringLiteral("FEkVoiceCommon/kName")};
}

QStringList PartCommonArpeggiator::pasteExcludeList() {
    return {QStringLiteral("FEkMultiPartParam8/kArpTypeToVoiceSwitch")};
}

void PartCommonArpeggiator::updateMode() {
    CEditor::updateMode();
    widgetShowHide();
}

void PartCommonArpeggiator::updateVoiceType() {
    CPartEditor_tollan::updateVoiceType();
    widgetShowHide();
}

void PartCommonArpeggiator::widgetShowHide() {
    CEditorUpdateLock lock(this);
    const bool multi = !voiceMode();
    // The casts give the braced list a single element type, without which the range loop would not
    // compile.
    for (QWidget* widget : {static_cast<QWidget*>(onoffArpToVoiceSw), static_cast<QWidget*>(onoffArpCommonSw),
                            static_cast<QWidget*>(listSyncQuantizeValue), static_cast<QWidget*>(labelVoiceName)})
        widget->setVisible(multi);
    // The knob and its text share their place in the display with the "Ext." label: externalTempo
    // shows either the first two or the label, never both.
    dialTempo->setVisible(!externalTempo);
    textTempo->setVisible(!externalTempo);
    labelTempoExternal->setVisible(externalTempo);
    // The captions are in the picture: one for each set of controls the state shows.
    setBackgroundPixmap(NS_Utilities_tollan::sharedPicture(captionPicture(
        multi ? CaptionState::multi : CaptionState::voice, externalTempo ? CaptionSwitch::external : 0u)));
}

void PartCommonArpeggiator::updateTempo() {
    // All three values are needed for the decision, so nothing is changed until the last of the
    // notifiers exists.
    if (!onlineNotifier || !tempoSourceNotifier || !midiSyncNotifier) return;
    externalTempo = false;
    if (onlineNotifier->getValue() == kPartCommonArpeggiatorOnline) {
        const int sync = midiSyncNotifier->getValue();
        // A sync value of 1 means external at once, while 2 leaves the choice to the tempo source.
        // With kOnline at 2, sync 2 and source 1 give external, sync 2 and source 0 give internal,
        // and sync 0 gives internal whatever the source is.
        externalTempo = sync == 1 || (sync == 2 && tempoSourceNotifier->getValue() == 1);
    }
    widgetShowHide();
}

void PartCommonArpeggiator::selectArpSf(int sf) {
    // An index outside 0 to 4 would cut a strip beyond the tab picture and build the address of a
    // slot that does not exist, so the old selection stays.
    if (sf < 0 || sf >= kSlotCount) return;
    currentSf = sf;
    // The picture holds one strip for each selected tab, stacked from top to bottom. At a height
    // of 100 each strip is 20 high, and slot 2 takes rows 40 to 59.
    const int h = tabPixmap.height() / kSlotCount;
    selectArpBackground->setBackgroundPixmap(tabPixmap.copy(0, h * sf, tabPixmap.width(), h));
    const QString velocity = partCommonArpeggiatorSlotAddress("FEkArpeggioPartParam8/kAssignVelocityRateOffsetSf", sf);
    const QString gate = partCommonArpeggiatorSlotAddress("FEkArpeggioPartParam8/kAssignGateTimeRateOffsetSf", sf);
    // Each dial and its text field get the same address, so both show and edit one parameter.
    dialVeloRate->setNamedAddress(velocity);
    textVeloRate->setNamedAddress(velocity);
    dialGateTime->setNamedAddress(gate);
    textGateTime->setNamedAddress(gate);
    if (sfTypeNotifier)
        sfTypeNotifier->setNamedAddress(partCommonArpeggiatorSlotAddress("FEkArpeggioPartParam16/kAssignTypeSf", sf));
    // The cast gives null for a null memory or another implementation, and the part assignment is
    // then skipped. It comes after the new address is set, so that it applies to the notifier as
    // now aimed.
    if (auto* core = dynamic_cast<VornIMemAPI_tollan*>(memAPI())) {
        core->MAPI_assignServerPart(sfBackground, part());
        if (sfTypeNotifier) core->MAPI_assignServerPart(sfTypeNotifier, part());
    }
    // The texts are refreshed from the new address by hand, so the page does not depend on a
    // change signal. currentSf is already set, as the info text needs it.
    if (sfTypeNotifier) arpSfTypeChanged(sfTypeNotifier->getValue());
}

void PartCommonArpeggiator::showArpLibrary() {
    if (MainEditorIEditorExtensions_tollan* window = owner()) window->arpeggioLibrary(currentSf);
}

void PartCommonArpeggiator::arpSfPressed() {
    if (MainEditorIEditorExtensions_tollan* window = owner()) window->setPageCopyTarget();
}

// Builds the texts from the type number and the lookups alone, without touching widgets, so it can
// run with any source of names. The caller must rule out negative types, as the number is
// converted to unsigned for the name lookup.
PartCommonArpeggiator::SlotTexts PartCommonArpeggiator::slotTexts(int type, const NameSource& names) {
    SlotTexts texts;
    const unsigned bank = type <= kPartCommonArpeggiatorPresetLast ? 0u : 1u;
    // Preset numbers are shown as they are, while user numbers start again at 1: type 8191 is
    // number 8191 of bank 0, and type 8192 is number 1 of bank 1.
    const int number = type <= kPartCommonArpeggiatorPresetLast ? type : type - kPartCommonArpeggiatorPresetLast;
    // An unset std::function is tested before the call, because calling an empty one throws.
    if (!names.bank || !names.bank(bank, &texts.bank)) texts.bank = QStringLiteral("---");
    // Type 0 is "Off" and needs no name lookup, but it keeps the bank text found above.
    if (type == 0) {
        texts.name = QStringLiteral("Off");
        texts.category = QStringLiteral("---");
        texts.subCategory = QStringLiteral("---");
        texts.number = QStringLiteral("-");
        return texts;
    }
    QString source;
    if (names.name && names.name(unsigned(type), &source)) {
        // A name may carry a decimal code in front of a colon. "130:Rock" gives the name "Rock"
        // and the code 130, which splits into category 8 (130 / 16) and subcategory 2 (130 % 16).
        const QStringList fields = source.split(QLatin1Char(':'));
        texts.name = fields.last().isEmpty() ? QStringLiteral("---") : fields.last();
        if (fields.size() > 1) {
            bool read = false;
            unsigned code = fields.first().toUInt(&read, 10);
            // A prefix that is not a number counts as code 0, so category 0 and subcategory 0 are
            // looked up.
            if (!read) code = 0;
            if (names.category && !names.category(code / 16, &texts.category)) texts.category.clear();
            if (names.subCategory && !names.subCategory(code % 16, &texts.subCategory)) texts.subCategory.clear();
        } else {
            // Without a colon the whole string is the name and there is no code to look up.
            texts.category = QStringLiteral("---");
            texts.subCategory = QStringLiteral("---");
        }
    }
    // The number is set even if the name lookup failed. Name, category and subcategory are then
    // left empty.
    texts.number = QString::number(number);
    return texts;
}

void PartCommonArpeggiator::arpSfTypeChanged(int type) {
    if (type < 0) return;
    NameSource names;
    if (auto* core = dynamic_cast<VornIMemAPI_tollan*>(memAPI())) {
        // The lambdas hold a plain pointer to the memory interface. That is enough because they
        // are used only by the slotTexts() call below and end with this method. Without that
        // interface they stay unset and the fallback texts appear.
        names.bank = [core](unsigned index, QString* text) { return core->MAPI_getArpeggioBankName(index, text) == S_OK; };
        names.name = [core](unsigned index, QString* text) { return core->MAPI_getArpeggioName(index, text) == S_OK; };
        names.category = [core](unsigned index, QString* text) {
            return core->MAPI_getArpeggioCategoryName(index, text) == S_OK;
        };
        names.subCategory = [core](unsigned index, QString* text) {
            return core->MAPI_getArpeggioSubCategoryName(index, text) == S_OK;
        };
    }
    const SlotTexts texts = slotTexts(type, names);
    const QString& bankText = texts.bank;
    const QString& category = texts.category;
    const QString& subCategory = texts.subCategory;
    const QString& numberText = texts.number;
    const QString& name = texts.name;
    labelBank->setText(bankText);
    labelCategory->setText(category);
    labelSubCategory->setText(subCategory);
    labelNumber->setText(numberText);
    labelName->setText(name);

    // For slot index 1 of part index 2 the first line is "Part3 - ARP2" in multi mode and "ARP2"
    // in voice mode. Indented lines with the category, the bank and number, and the name follow.
    const QString first = voiceMode() ? QString::asprintf("ARP%d", currentSf + 1)
                                      : QString::asprintf("Part%d - ARP%d", part() + 1, currentSf + 1);
    const QString info = first + QLatin1Char('\n') + QStringLiteral("  ") + category + QLatin1Char('\n') +
                         QStringLiteral("  ") + bankText + QStringLiteral(" : ") + numberText + QLatin1Char('\n') +
                         QStringLiteral("  ") + name + QLatin1Char('\n');
    if (MainEditorIEditorExtensions_tollan* window = owner()) window->setParamInfoText(labelArpLibrary, info);
    labelArpLibrary->update();
}

void PartCommonArpeggiator::flashSfTab() {
    const QSize size = btnArp1->size();
    QPixmap outline(size);
    outline.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label, since a
        // pixmap should not be shared while it is being painted on.
        QPainter painter(&outline);
        painter.setPen(QColor(0x33, 0xfe, 0xff));
        painter.setBrush(Qt::NoBrush);
        // The last pixel is at width - 1 and height - 1. The lower left corner sits at x 9, which
        // gives the outline a slanted left edge.
        painter.drawPolygon(QPolygon({QPoint(0, 0), QPoint(size.width() - 1, 0),
                                      QPoint(size.width() - 1, size.height() - 1), QPoint(9, size.height() - 1)}));
    }
    if (highlightLabel) {
        // Five tabs have four steps between their left edges. With a background 440 wide and a tab
        // 100 wide the step is 85, so slot 2 lies 170 to the right of the first tab.
        const int step = (selectArpBackground->width() - btnArp1->width()) / 4;
        highlightLabel->setGeometry(selectArpBackground->x() + step * currentSf, selectArpBackground->y(),
                                    size.width(), size.height());
        highlightLabel->setPixmap(outline);
        highlightLabel->show();
        highlightLabel->raise();
        // repaint() draws at once instead of waiting for the event loop, so the highlight is drawn
        // before the copy or paste goes on.
        highlightLabel->repaint();
    }
    if (MainEditorIEditorExtensions_tollan* window = owner())
        NS_Utilities_tollan::flushScreen(window->hostWindowRef());
    // The new timer starts before the old one ends, so the two never share an id.
    const int previous = highlightTimer;
    highlightTimer = startTimer(kHighlightMs);
    if (previous != 0) killTimer(previous);
}

void PartCommonArpeggiator::timerEvent(QTimerEvent* event) {
    // Events of an earlier timer are ignored, so a second flash within the 500 ms gets its full
    // time.
    if (event->timerId() != highlightTimer || highlightTimer == 0) return;
    // Qt timers of this kind repeat until killed, so this makes the highlight a single shot.
    killTimer(highlightTimer);
    highlightTimer = 0;
    if (highlightLabel) highlightLabel->hide();
}

QByteArray PartCommonArpeggiator::pasteUndoRecord() const {
    QByteArray bytes;
    if (!sfTypeNotifier) return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    // The order is type, velocity rate, gate time rate. The type comes from the notifier because
    // no dial on this page edits it. Without a notifier the record stays empty.
    TParamInfoWriter(*sfTypeNotifier, sfTypeNotifier->getValue(), &stream, -1);
    TParamInfoWriter(*dialVeloRate, dialVeloRate->value(), &stream, -1);
    TParamInfoWriter(*dialGateTime, dialGateTime->value(), &stream, -1);
    return bytes;
}

bool PartCommonArpeggiator::canCopy() {
    return true;
}

bool PartCommonArpeggiator::canPaste() {
    // Only a record this page can read counts, so Paste is never offered for
    // data it would refuse by length.
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    const QString type = NS_PartCommon_tollan::arpeggioSlotMimeType();
    return data && data->hasFormat(type) &&
           data->data(type).size() == NS_PartCommon_tollan::kArpeggioSlotRecordSize;
}

void PartCommonArpeggiator::copy() {
    if (!canCopy() || !sfTypeNotifier) return;
    flashSfTab();
    NS_PartCommon_tollan::ArpeggioSlotRecord record;
    record.type = sfTypeNotifier->getValue();
    record.velocityRateOffset = dialVeloRate->value();
    record.gateTimeRateOffset = dialGateTime->value();
    auto* data = new QMimeData;
    data->setData(NS_PartCommon_tollan::arpeggioSlotMimeType(), NS_PartCommon_tollan::writeArpeggioSlotRecord(record));
    // The clipboard takes ownership of the mime data, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    // The menu is updated last, so a canPaste() asked from here on finds the new record.
    if (MainEditorIEditorExtensions_tollan* window = owner()) window->updateMenuEnable(false);
}

void PartCommonArpeggiator::paste() {
    IMemAPI* memory = memAPI();
    // The clipboard can change between offering Paste and choosing it, so the test is made again
    // here.
    if (!canPaste() || !sfTypeNotifier || !memory) return;
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    const std::optional<NS_PartCommon_tollan::ArpeggioSlotRecord> record =
        NS_PartCommon_tollan::readArpeggioSlotRecord(data->data(NS_PartCommon_tollan::arpeggioSlotMimeType()));
    if (!record) return;
    // A type the parameter cannot hold is refused before anything is changed.
    const CSimpleNotifier_tollan& type = *sfTypeNotifier;
    const int minimum = memory->MAPI_getIndParamMin(type.block, type.parameter, type.channel, nullptr);
    const int maximum = memory->MAPI_getIndParamMax(type.block, type.parameter, type.channel, nullptr);
    if (record->type < minimum || record->type > maximum) return;
    flashSfTab();

    auto* buffer = new QBuffer;
    // The undo record must be taken before the three setValue() calls, as it reads the current
    // values. Taken later, it would hold the pasted ones and undo would restore nothing.
    buffer->setData(pasteUndoRecord());
    memory->MAPI_pushUndoObject(buffer);

    sfTypeNotifier->setValue(record->type);
    dialVeloRate->setValue(record->velocityRateOffset);
    dialGateTime->setValue(record->gateTimeRateOffset);
}
