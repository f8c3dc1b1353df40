/*
 * Ties the rows of the multi mixers to the device memory and the editor window. A strip shows one
 * part's category, bank, program and voice name; a view stacks kParts strips under a common row
 * and owns the select buttons and mute click areas beside them. Data comes in through notifiers,
 * whose slots fill a label and a cached text, and updateInfoText joins the cached texts into the
 * strip's information text. User actions such as solo, row selection and a dropped voice go out
 * through owner() and do nothing there without a window. Derived constructors must call setupUi
 * before bindForm or buildMultiView, because those two store and connect the widgets that setupUi
 * creates.
 */
#include "addons/maineditor/mixer/MixerViews.h"

#include "addons/maineditor/mixer/MixerPartSelect.h"
#include "addons/maineditor/mixer/MixerViewHelpers.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/tree/VoiceClipboard.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/NotifierRelease.h"
#include "framework/memapi/SimpleNotifier.h"
#include "widgets/ButtonRow.h"
#include "widgets/VPopup.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>

using namespace mixer_views;

// ---- part strips -----------------------------------------------------------------------

MixerPartBarBase_tollan::MixerPartBarBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : MixerStripBase_tollan(parent, owner)
{
}

// Runs from the constructors of both strip sizes once their widgets exist. The base works only
// through the pointers stored here, so its slots serve either form.
void MixerPartBarBase_tollan::bindForm(const StripForm& form, int left, int top)
{
    bindHighlights(form.highlightFull, form.highlightSide, left, top);
    m_solo = form.solo;
    m_openVoiceLibrary = form.openVoiceLibrary;
    m_labelCategory = form.labelCategory;
    m_labelVoiceName = form.labelVoiceName;
    m_voiceLibraryField = form.voiceLibraryField;
    // The cover spans the whole strip and carries the drop outline. It lets mouse events through,
    // so the controls beneath it stay usable even while it is shown.
    m_dropCover = new QLabel(this);
    m_dropCover->setObjectName(QStringLiteral("dropCover"));
    m_dropCover->setGeometry(rect());
    m_dropCover->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dropCover->hide();
    setAcceptDrops(true);
    // The clicked signal comes from a user's click or click(), not from setChecked(), so a switch
    // set from memory by the view's soloChanged sends nothing back to the window.
    connect(m_solo, &QAbstractButton::clicked, this, &MixerPartBarBase_tollan::soloChanged);
    m_labelCategory->setText(QStringLiteral("--"));
    m_labelVoiceName->setText(QStringLiteral("---"));
}

// Binds the strip to a memory, or unbinds it with null. The old notifiers are released first, as
// they belong to the previous memory. After each group is created its update slot is called
// directly, so the strip shows the current value without waiting for a change. With null the
// method returns before those calls, and the labels keep their last texts.
void MixerPartBarBase_tollan::setMemAPI(IMemAPI* memory)
{
    MixerStripBase_tollan::setMemAPI(memory);
    releaseNotifiers(editFlagNotifier, category1Notifier, category2Notifier, bankMsbNotifier, bankLsbNotifier,
                     programNotifier, voiceNameNotifier);
    if (!memory)
        return;
    editFlagNotifier = CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("FEkEditFlag/kVoice"), m_part,
                                                      SLOT(updateEditFlag()));
    updateEditFlag();
    category1Notifier = CSimpleNotifier_tollan::Create(
        *memory, this, QStringLiteral("FEkVoiceCommonParam8/kVoiceCategory1Main"), m_part, SLOT(updateCategory()));
    category2Notifier = CSimpleNotifier_tollan::Create(
        *memory, this, QStringLiteral("FEkVoiceCommonParam8/kVoiceCategory2Main"), m_part, SLOT(updateCategory()));
    // Called once both category notifiers exist, since the label is built from the pair. The bank
    // below waits for its MSB and LSB notifiers in the same way.
    updateCategory();
    bankMsbNotifier = CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("FEkMultiPartVoice/kBankSelectMsb"),
                                                     m_part, SLOT(updateBank()));
    bankLsbNotifier = CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("FEkMultiPartVoice/kBankSelectLsb"),
                                                     m_part, SLOT(updateBank()));
    updateBank();
    programNotifier = CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("FEkMultiPartVoice/kProgramNumber"),
                                                     m_part, SLOT(updateProgramNumber()));
    updateProgramNumber();
    voiceNameNotifier = CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("FEkVoiceCommon/kName"), m_part,
                                                       SLOT(updateVoiceName()));
    if (voiceNameNotifier)
        voiceNameNotifier->setAlwaysUpdate(true);
    updateVoiceName();
}

// The base stores the new part first, because the edit-flag signal and the information text both
// use m_part.
void MixerPartBarBase_tollan::setPart(int part)
{
    MixerStripBase_tollan::setPart(part);
    updateEditFlag();
    // The texts of the new part at once, not at its next change.
    updateVoiceInfo();
}

bool MixerPartBarBase_tollan::voiceLibraryMark() const
{
    return mixer_views::mixerViewsLibraryMarkShown(m_openVoiceLibrary);
}

void MixerPartBarBase_tollan::setVoiceLibraryMark(bool on)
{
    mixer_views::mixerViewsShowLibraryMark(m_openVoiceLibrary, on);
}

// The strip has no pointer to its select button, so it reports the flag with its part number and
// the view marks the button. Without a notifier nothing is emitted and the mark stays as it was.
void MixerPartBarBase_tollan::updateEditFlag()
{
    if (editFlagNotifier)
        emit editFlagChanged(m_part, editFlagNotifier->getValue() != 0);
}

// Decides how much of the category the strip's label shows. This default drops the second
// category; MixerPartLBar overrides it to show both.
QString MixerPartBarBase_tollan::categoryLabel(const QString& firstShort, const QString&) const
{
    return firstShort;
}

// One slot for both category notifiers, so a change to either rebuilds everything. The short label
// goes on the strip, while the two names are kept for the information text.
void MixerPartBarBase_tollan::updateCategory()
{
    const mixer_views::MixerViewsCategory category = mixer_views::mixerViewsCategory(
        core(), category1Notifier, category2Notifier,
        [this](const QString& first, const QString& second) { return categoryLabel(first, second); });
    m_labelCategory->setText(category.label);
    m_categoryName = category.name;
    m_subCategoryName = category.subName;
    updateInfoText();
}

// Does nothing here, as the common strip code has no bank label. MixerPartLBar overrides it.
void MixerPartBarBase_tollan::showBank(VornIMemAPI_tollan*, bool, unsigned) {}

// Looks up the bank from the MSB and LSB values together, then its name. When the lookup fails the
// name stays empty, so an earlier bank's name does not linger in the information text.
void MixerPartBarBase_tollan::updateBank()
{
    VornIMemAPI_tollan* vorn = core();
    unsigned bank = 0;
    QString name;
    // The order of the conditions matters: the pointers are tested before getValue() and the
    // lookup use them. A true result therefore also tells showBank that vorn is not null.
    const bool found = vorn && bankMsbNotifier && bankLsbNotifier &&
                       vorn->MAPI_getVoiceBankFromMSBLSB(unsigned(bankMsbNotifier->getValue()),
                                                         unsigned(bankLsbNotifier->getValue()), &bank) == S_OK;
    if (found)
        vorn->MAPI_getVoiceBankName(bank, &name);
    m_bankName = name;
    showBank(vorn, found, bank);
    updateInfoText();
}

// Takes the text whatever the lookup's result was. MixerPartLBar overrides this to keep the last
// number after a failure.
void MixerPartBarBase_tollan::showProgramText(const QString& text, bool)
{
    // The small strip shows the number only in the information text.
    m_programText = text;
}

// Without a memory or notifier the last program text stays, but the information text is still
// rebuilt.
void MixerPartBarBase_tollan::updateProgramNumber()
{
    if (memAPI() && programNotifier) {
        QString text;
        const bool found = mixerViewsDisplayString(memAPI(), m_part, programNotifier, text) == S_OK;
        showProgramText(text, found);
    }
    updateInfoText();
}

// Has three outcomes: a successful lookup shows the new name, a failed one leaves the label alone,
// and a missing memory or notifier shows "---". The information text reads the label afterwards,
// so the two agree.
void MixerPartBarBase_tollan::updateVoiceName()
{
    if (memAPI() && voiceNameNotifier) {
        QString text;
        // A failed lookup keeps the name shown.
        if (mixerViewsDisplayString(memAPI(), m_part, voiceNameNotifier, text) == S_OK)
            mixer_views::mixerViewsShowName(m_labelVoiceName, text);
    } else {
        mixer_views::mixerViewsShowName(m_labelVoiceName, QStringLiteral("---"));
    }
    updateInfoText();
}

// Each of the four calls ends by rebuilding the information text, so after the last one it holds
// all the new values whatever their order. MixerPartLBar extends this with the voice type.
void MixerPartBarBase_tollan::updateVoiceInfo()
{
    updateCategory();
    updateBank();
    updateProgramNumber();
    updateVoiceName();
}

void MixerPartBarBase_tollan::updateInfoText()
{
    // The part number is shown from 1, so m_part 0 gives "Part1". The arg() call acts on the
    // literal alone, before any name is appended, so a percent sign in a name is not taken for a
    // placeholder.
    QString text = QStringLiteral("Part%1\n  ").arg(m_part + 1) + m_categoryName;
    if (!m_subCategoryName.isEmpty())
        text += QStringLiteral(" / ") + m_subCategoryName;
    text += QStringLiteral("\n  ") + m_bankName + QStringLiteral(" : ") + m_programText;
    text += QStringLiteral("\n  ") + m_labelVoiceName->text() + QStringLiteral("\n");
    text += QLatin1String(kCommandKeyName) + QStringLiteral("+L");
    m_infoText = text;
    if (owner())
        owner()->setParamInfoText(m_voiceLibraryField, text);
    // Each of a strip's texts comes with its own report, a whole session's at once
    // on an Open: the field is drawn once, in the next paint.
    m_voiceLibraryField->update();
}

void MixerPartBarBase_tollan::soloChanged(bool on)
{
    if (owner())
        owner()->soloChange(m_part, on);
}

// Decides whether a block of bytes may be dropped on this strip. The outputs are written only on
// success and may be null, which lets the drag handlers use it as a plain test.
bool MixerPartBarBase_tollan::acceptsVoiceData(const QByteArray& bytes, int* bank, int* number) const
{
    // Only this editor's blocks, never a whole bank, exactly one voice.
    if (!owner())
        return false;
    NS_MainEditor_tollan::VoiceClipboard clip;
    if (NS_MainEditor_tollan::readVoiceClipboard(bytes, clip) != NS_MainEditor_tollan::VoiceClipboardError::None)
        return false;
    // The record count is tested before front() is read, so an empty block is refused without
    // touching a record.
    if (clip.source != owner()->voiceClipboardSource() || clip.wholeBank != 0 || clip.records.size() != 1 ||
        clip.records.front().hole)
        return false;
    if (bank)
        *bank = int(clip.records.front().bank);
    if (number)
        *number = int(clip.records.front().number);
    return true;
}

// A missing data object or a different format is turned away before the bytes are fetched and
// parsed.
bool MixerPartBarBase_tollan::dropData(const QMimeData* data, int* bank, int* number) const
{
    const QString format = QString::fromLatin1(NS_MainEditor_tollan::kVoiceClipboardMimeType);
    return data && data->hasFormat(format) && acceptsVoiceData(data->data(format), bank, number);
}

// Takes the drag only with a memory bound and one acceptable voice in the data; otherwise the
// event is left unaccepted and no outline appears.
void MixerPartBarBase_tollan::dragEnterEvent(QDragEnterEvent* event)
{
    if (!memAPI() || !dropData(event->mimeData(), nullptr, nullptr))
        return;
    // The action is forced to copy, whatever the source proposed, so that a drag offered as a move
    // does not ask the source to remove its voice.
    event->setDropAction(Qt::CopyAction);
    event->accept(rect());
    // An outline over the voice-name field's pixels.
    const QRect field = m_openVoiceLibrary->geometry();
    QPixmap mark(m_dropCover->size());
    mark.fill(Qt::transparent);
    {
        // The painter lives in its own block because it must finish with the pixmap before the
        // label takes it.
        QPainter painter(&mark);
        painter.setPen(QColor(51, 254, 255, 255));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than the width and height given. A field 100
        // wide at left 10 is drawn with width 99 and covers columns 10 to 109, exactly the field.
        painter.drawRect(field.left(), field.top(), field.width() - 1, field.height() - 1);
    }
    m_dropCover->setPixmap(mark);
    // Raised above its siblings, since a control stacked later would otherwise hide the outline.
    m_dropCover->raise();
    m_dropCover->show();
    // Painted at once instead of at the next pass of the event loop, so the mark appears as the
    // drag enters.
    m_dropCover->repaint();
}

// Repeats the whole test made on entry, so a memory unbound during the drag makes the handler
// return without accepting.
void MixerPartBarBase_tollan::dragMoveEvent(QDragMoveEvent* event)
{
    // Accepted even when copy is already proposed: the toolkit asks again on every move.
    if (!memAPI() || !dropData(event->mimeData(), nullptr, nullptr))
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept(rect());
}

void MixerPartBarBase_tollan::dragLeaveEvent(QDragLeaveEvent*)
{
    if (memAPI())
        m_dropCover->hide();
}

// Qt sends no leave event after a drop, so the cover is hidden here, ahead of the checks that may
// return early. Bank and number are read anew from the dropped data, as the enter and move
// handlers keep nothing.
void MixerPartBarBase_tollan::dropEvent(QDropEvent* event)
{
    m_dropCover->hide();
    if (!memAPI())
        return;
    int bank = 0;
    int number = 0;
    if (!dropData(event->mimeData(), &bank, &number))
        return;
    dropVoice(m_part, bank, number);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MixerPartBarBase_tollan::dropVoice(int part, int bank, int number)
{
    if (owner())
        owner()->selectVoice(part, bank, number);
}

// The widgets fill StripForm by position, so their order must follow its fields: full-width
// highlight, side highlight, solo, library mark, category, voice name, voice library field.
MixerPartSBar::MixerPartSBar(QWidget* parent, MainEditorIEditorExtensions_tollan* owner, int left, int top)
    : MixerPartBarBase_tollan(parent, owner)
{
    setupUi(this);
    bindForm({selectOP, selectS, buttonSolo, openVoiceLibrary, labelCategory, labelVoiceName, labelVoiceLibrary},
             left, top);
}

MixerPartLBar::MixerPartLBar(QWidget* parent, MainEditorIEditorExtensions_tollan* owner, int left, int top)
    : MixerPartBarBase_tollan(parent, owner)
{
    // The large strip begins stretched. The flag is set before anything is bound, and
    // outputSelectChanged reads it to decide whether the sends may show.
    m_highlight.stretched = true;
    setupUi(this);
    bindForm({selectL, selectM, buttonSolo, openVoiceLibrary, labelCategory, labelVoiceName, labelVoiceLibrary},
             left, top);
    labelBank->setText(QStringLiteral("---"));
    connect(popupOutputSelect, &QAbstractSlider::valueChanged, this, &MixerPartLBar::outputSelectChanged);
}

void MixerPartLBar::setMemAPI(IMemAPI* memory)
{
    // The cast gives null both for a null memory and for a memory of another kind; the library
    // field's assignment is skipped in either case.
    if (auto* vorn = dynamic_cast<VornIMemAPI_tollan*>(memory))
        vorn->MAPI_assignServer(labelVoiceLibrary, -1, -1, -1);
    MixerPartBarBase_tollan::setMemAPI(memory);
    releaseNotifier(voiceTypeNotifier);
    if (!memory)
        return;
    voiceTypeNotifier = CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("FEkVoiceCommon/kType"), m_part,
                                                       SLOT(updateVoiceType()));
    updateVoiceType();
}

// The base call reaches the overridden updateVoiceInfo, so the voice type follows the new part
// too. The sends are then worked out again from the output select's present value.
void MixerPartLBar::setPart(int part)
{
    MixerPartBarBase_tollan::setPart(part);
    outputSelectChanged(popupOutputSelect->value());
}

void MixerPartLBar::updateVoiceInfo()
{
    MixerPartBarBase_tollan::updateVoiceInfo();
    updateVoiceType();
}

// Any nonzero type counts as a drum voice, and only a switch between drum and non-drum reloads the
// output select. Going from 0 to 1 reloads it; going from 1 to 2 does not.
void MixerPartLBar::updateVoiceType()
{
    if (!voiceTypeNotifier)
        return;
    const bool drum = voiceTypeNotifier->getValue() != 0;
    if (drum == m_drumVoice)
        return;
    // Stored before the reload, so that code asking for the voice type during process() already
    // finds the new one.
    m_drumVoice = drum;
    // The output select's items follow the voice type ("drum" only for drum voices).
    ++m_outputSelectReloads;
    popupOutputSelect->process(nullptr, 0, 0);
}

// The sends need both a wide strip and output value 0 or 25. Value 1 hides them at any width, and
// value 25 hides them in the narrow layout.
void MixerPartLBar::outputSelectChanged(int value)
{
    // The sends act only on the stereo outputs.
    const bool sends = m_highlight.stretched && (value == 0 || value == 25);
    dialChorusSend->setVisible(sends);
    dialReverbSend->setVisible(sends);
}

void MixerPartLBar::stretch(bool on)
{
    // Applied again even when unchanged: the view re-lays a strip on demand.
    MixerPartBarBase_tollan::stretch(on);
    for (QWidget* column : std::initializer_list<QWidget*>{dialPan, sliderLevel, textLevel, rcvChannel,
                                                           popupOutputSelect, buttonArpeggio})
        column->setVisible(on);
    // The two sends are missing from the list above because width alone does not decide them. They
    // are settled last, after the base has handled the new width.
    outputSelectChanged(popupOutputSelect->value());
}

// Joins the two categories with a slash: "A" and "B" give "A/B", while "A" with an empty second
// gives just "A", without a trailing slash.
QString MixerPartLBar::categoryLabel(const QString& firstShort, const QString& secondShort) const
{
    return secondShort.isEmpty() ? firstShort : firstShort + QLatin1Char('/') + secondShort;
}

// vorn may be null when found is false, so found must be tested first. The label falls back to
// "---" if either the bank or its short name cannot be had.
void MixerPartLBar::showBank(VornIMemAPI_tollan* vorn, bool found, unsigned bank)
{
    QString shortName;
    if (found && vorn->MAPI_getVoiceBankShortName(bank, &shortName) == S_OK)
        labelBank->setText(shortName);
    else
        labelBank->setText(QStringLiteral("---"));
}

// Label and cached text change together or not at all, so the strip and its information text show
// the same number.
void MixerPartLBar::showProgramText(const QString& text, bool found)
{
    // A failed lookup keeps the number shown.
    if (!found)
        return;
    labelProgramNumber->setText(text);
    m_programText = text;
}

// ---- multi parts -----------------------------------------------------------------------

MixerPartBase_tollan::MixerPartBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : MixerViewBase_tollan(parent, owner)
{
}

// The filters are deleted here, while the strips and buttons they watch still exist as children of
// the view. Qt takes a deleted filter off the objects it was installed on.
MixerPartBase_tollan::~MixerPartBase_tollan()
{
    delete multiBarFilter;
    delete partBarFilter;
    delete partRadioFilter;
    delete multiRadioFilter;
}

// Builds the view for both mixer sizes; makeStrip supplies the strip class that fits. The order
// counts: the common row comes first, then strips with their select buttons, then the mute areas,
// which are placed from the buttons' positions.
void MixerPartBase_tollan::buildMultiView(const MultiForm& form,
                                          const std::function<MixerPartBarBase_tollan*(int, int)>& makeStrip)
{
    m_form = form;
    m_muteAll = form.muteAll;
    m_tab = form.tab;
    form.openMultiLibrary->hide();
    form.labelMultiName->setText(QStringLiteral("---"));
    MainEditorIEditorExtensions_tollan* window = owner();

    setCommonRow(form.commonRow, CMixerPartSelect::kEditFlagCommon);
    setCommonHighlights(form.highlightFull, form.highlightSide);
    CMixerPartSelect* multiSelect = commonSelectButton();
    // Both signals are needed: click() emits pressed before the checked state changes and clicked
    // after it, and partSelect reads that state. One click can therefore run partSelect twice, so
    // it must bear repetition.
    connect(multiSelect, &QAbstractButton::pressed, this, &MixerPartBase_tollan::partSelect);
    connect(multiSelect, &QAbstractButton::clicked, this, &MixerPartBase_tollan::partSelect);
    // Qt runs slots in the order they were connected, so the row is selected before the window is
    // asked for its library. The part rows below keep the same order.
    connect(form.multiLibraryField, &CLabelDisplay_tollan::clicked, multiSelect, &QAbstractButton::click);
    if (window)
        connect(form.multiLibraryField, &CLabelDisplay_tollan::clicked, window,
                &MainEditorIEditorExtensions_tollan::multiLibrary);

    // The context menus; without a window there is nothing for them to ask.
    if (window) {
        // One pair of filters serves all part rows. They are tested again in the loop, since a
        // view without a window has none.
        partBarFilter = new CPartBarEventFilter(window, this);
        partRadioFilter = new CMixerRadioEventFilter(window, this);
    }
    for (int part = 0; part < kParts; ++part) {
        MixerPartBarBase_tollan* strip = makeStrip(kRowLeft, kFirstRowTop + kRowPitch * part);
        strip->setPart(part);
        connect(strip, &MixerPartBarBase_tollan::editFlagChanged, this, &MixerPartBase_tollan::updateVoiceEditFlag);
        m_bars << strip;
        // Strips and select buttons are added in step, so the same index finds both for a part.
        // The text counts from 1, so part 0 reads "1".
        CMixerPartSelect* button = addSelectButton(strip, QString::asprintf("%d", part + 1),
                                                   QString::fromLatin1(kMixerViewsSelectImage),
                                                   CMixerPartSelect::kEditFlagVoice);
        connect(button, &QAbstractButton::pressed, this, &MixerPartBase_tollan::partSelect);
        connect(button, &QAbstractButton::clicked, this, &MixerPartBase_tollan::partSelect);
        connect(strip->voiceLibraryField(), &CLabelDisplay_tollan::clicked, button, &QAbstractButton::click);
        if (window)
            connect(strip->voiceLibraryField(), &CLabelDisplay_tollan::clicked, window,
                    &MainEditorIEditorExtensions_tollan::voiceLibrary);
        // The widget lowered last ends up at the bottom, so the full highlight lies beneath the
        // side highlight and both lie beneath the strip's controls.
        strip->sideHighlight()->lower();
        strip->fullHighlight()->lower();
        if (partBarFilter)
            MainEditorIEditorExtensions_tollan::installEventFilterTree(strip, partBarFilter);
        if (partRadioFilter)
            button->installEventFilter(partRadioFilter);
    }

    // Clicks in the mute column beside a switch select the part, as its select button does.
    CPluralButtons_tollan* mutes = form.mutes;
    mutes->raise();
    const int switchHeight = 15;
    const int gap = 8 - 6; // the switch's start below the select button's top
    for (int part = 0; part < kParts; ++part) {
        CMixerPartSelect* button = selectButton(part);
        const int top = button->y();
        // Two areas leave the switch itself free. With a gap of 2, a button at top 100 and height
        // 25 gives one area over rows 100 and 101, the switch has 102 to 116, and the second area
        // starts at 117 with height 8.
        const QRect areas[2] = {QRect(mutes->x(), top, mutes->width(), gap),
                                QRect(mutes->x(), top + switchHeight + gap, mutes->width(),
                                      button->height() - switchHeight - gap)};
        for (int which = 0; which < 2; ++which) {
            auto* area = new COnOffButton_tollan(this, nullptr);
            area->setObjectName(QStringLiteral("muteClickArea"));
            area->setCheckable(false);
            area->setFlat(true);
            area->setFocusPolicy(Qt::NoFocus);
            area->setOnStateTrigger(COnOffButton_tollan::buttonPush);
            area->setGeometry(areas[which]);
            connect(area, &QAbstractButton::clicked, button, &QAbstractButton::click);
            // The area takes no focus itself and hands it to the select button after the click.
            // Naming the button as context ends the connection when the button is deleted.
            connect(area, &QAbstractButton::clicked, button, [button] { button->setFocus(); });
            m_muteAreas[std::size_t(part)][std::size_t(which)] = area;
        }
    }

    if (window) {
        multiBarFilter = new CMultiBarEventFilter(window, this);
        // The filter gets its strip before it is installed, so it sees no event without one.
        multiBarFilter->setStrip(form.commonRow);
        MainEditorIEditorExtensions_tollan::installEventFilterTree(form.commonRow, multiBarFilter);
        multiRadioFilter = new CMixerRadioEventFilter(window, this);
        multiSelect->installEventFilter(multiRadioFilter);
    }
    for (MixerPartBarBase_tollan* strip : m_bars)
        strip->voiceLibraryOpenMark()->hide();

    // Tab: mute all before the rows, each row's mute switch before its strip.
    TabLayout tabs{{}, form.mutes, form.muteAll, form.tab};
    for (MixerPartBarBase_tollan* strip : m_bars)
        tabs.rows.push_back(strip);
    setTabLayout(std::move(tabs));
}

// Gives null for a part out of range, so callers can test the result instead of the index.
MixerPartBarBase_tollan* MixerPartBase_tollan::bar(int part) const
{
    return part >= 0 && part < m_bars.size() ? m_bars[part] : nullptr;
}

// Index 0 is the area above the mute switch and 1 the area below it.
QPushButton* MixerPartBase_tollan::muteClickArea(int part, int which) const
{
    if (part < 0 || part >= kParts || which < 0 || which > 1)
        return nullptr;
    return m_muteAreas[std::size_t(part)][std::size_t(which)];
}

QString MixerPartBase_tollan::soloInfoText(int part) const
{
    return part >= 0 && part < kParts ? m_soloInfoTexts[std::size_t(part)] : QString();
}

// Binds the view and its strips to a memory, or unbinds them all with null. The view's own
// notifiers watch values of the whole multi, while those for each part belong to the strips.
void MixerPartBase_tollan::bindMemAPI(IMemAPI* memory)
{
    releaseNotifiers(editFlagNotifier, multiNameNotifier, m_soloPartNotifier, m_soloSwitchNotifier);
    if (!memory) {
        for (MixerPartBarBase_tollan* bar : m_bars)
            bar->setMemAPI(nullptr);
        return;
    }
    memory->MAPI_assignServer(this, 0);
    for (int part = 0; part < m_bars.size(); ++part) {
        m_bars[part]->setMemAPI(memory);
        // Setting the part again after the notifiers exist sends out the edit flag and refreshes
        // all texts for the right row.
        m_bars[part]->setPart(part);
    }
    // The common row's mark is the multi's own edit flag, which a confirmed
    // Store Mixing clears; the flag of everything stays up for what is not stored.
    editFlagNotifier =
        CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("00kEditFlag/kMulti"), 0, SLOT(updateEditFlag()));
    updateEditFlag();
    multiNameNotifier = CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("00kMultiCommonName/kName"), 0,
                                                       SLOT(updateMultiName()));
    if (multiNameNotifier)
        multiNameNotifier->setAlwaysUpdate(true);
    updateMultiName();
    m_soloPartNotifier = CSimpleNotifier_tollan::Create(
        *memory, this, QStringLiteral("00kPartSoloParam8/kCurrentSelectPart"), 0, SLOT(soloChanged()));
    m_soloSwitchNotifier = CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("00kPartSoloParam8/kSoloSwitch"),
                                                          0, SLOT(soloChanged()));
}

void MixerPartBase_tollan::updateEditFlag()
{
    if (editFlagNotifier)
        commonSelectButton()->setEditFlag(editFlagNotifier->getValue() != 0);
}

void MixerPartBase_tollan::updateMultiName()
{
    // The label pointer comes from buildMultiView; before that there is nothing to show.
    if (!m_form.labelMultiName)
        return;
    IMemAPI* memory = memAPI();
    if (memory && multiNameNotifier) {
        QString text;
        // A failed lookup keeps the name shown.
        if (mixerViewsDisplayString(memory, 0, multiNameNotifier, text) == S_OK)
            m_form.labelMultiName->setText(text);
    } else {
        m_form.labelMultiName->setText(QStringLiteral("---"));
    }
    // Built from the label and not from the lookup, so it also holds the kept name or "---".
    m_multiInfoText = QStringLiteral("Multi Name\n  ") + m_form.labelMultiName->text();
    if (owner())
        owner()->setParamInfoText(m_form.multiLibraryField, m_multiInfoText);
    m_form.multiLibraryField->update();
}

// Memory holds one soloed part and one on/off switch, and this turns the pair into a state for
// every strip. With the switch on and part value 2, the third strip goes on and any other goes
// off; with the switch off, all go off.
void MixerPartBase_tollan::soloChanged()
{
    if (!m_soloPartNotifier || !m_soloSwitchNotifier)
        return;
    const int soloed = m_soloPartNotifier->getValue();
    const bool soloOn = m_soloSwitchNotifier->getValue() != 0;
    for (int part = 0; part < m_bars.size(); ++part) {
        const bool on = soloOn && soloed == part;
        COnOffButton_tollan* solo = m_bars[part]->soloButton();
        if (solo->isChecked() != on) {
            solo->setChecked(on);
            // The switch draws from its cached picture.
            solo->updateErasePixmap();
            solo->update();
        }
        // Rebuilt even when the switch did not change, so after the first report every part has
        // its text.
        const QString text = QString::asprintf("Part%d\nSolo Switch\n  %s", part + 1, on ? "on" : "off");
        m_soloInfoTexts[std::size_t(part)] = text;
        if (owner())
            owner()->setParamInfoText(solo, text);
    }
}

void MixerPartBase_tollan::setPart(int part)
{
    if (part < 0 || part >= kParts)
        return;
    checkSelect(part);
}

void MixerPartBase_tollan::updateSelectHighlight()
{
    MixerViewBase_tollan::updateSelectHighlight();
    const bool common = commonSelectButton() && commonSelectButton()->isChecked();
    // A checked common row suppresses every part highlight, even if a part's button is still
    // checked.
    for (int part = 0; part < m_bars.size(); ++part)
        m_bars[part]->select(!common && selectButton(part)->isChecked());
}

void MixerPartBase_tollan::applyLayout()
{
    MixerViewBase_tollan::applyLayout();
    for (MixerPartBarBase_tollan* strip : m_bars)
        strip->stretch(isStretched());
}

// Works from the checked states and not from the sender, so one slot serves every select button,
// with the common row taking precedence. The highlight is refreshed even without a window.
void MixerPartBase_tollan::partSelect()
{
    MainEditorIEditorExtensions_tollan* window = owner();
    if (window) {
        if (!commonSelectButton()->isChecked()) {
            for (int part = 0; part < m_bars.size(); ++part)
                if (selectButton(part)->isChecked())
                    window->selectMultiPart(part, false, false);
        } else {
            window->selectMultiCommon(false);
        }
    }
    updateSelectHighlight();
}

void MixerPartBase_tollan::multiLibraryOpen(bool on)
{
    mixer_views::mixerViewsShowLibraryMark(m_form.openMultiLibrary, on);
}

bool MixerPartBase_tollan::multiLibraryMark() const
{
    return mixer_views::mixerViewsLibraryMarkShown(m_form.openMultiLibrary);
}

void MixerPartBase_tollan::voiceLibraryOpen(int part, bool on)
{
    if (MixerPartBarBase_tollan* strip = bar(part))
        strip->setVoiceLibraryMark(on);
}

bool MixerPartBase_tollan::voiceLibraryMark(int part) const
{
    MixerPartBarBase_tollan* strip = bar(part);
    return strip && strip->voiceLibraryMark();
}

// Receives the strips' editFlagChanged signals and marks the matching select button.
void MixerPartBase_tollan::updateVoiceEditFlag(int part, bool flag)
{
    if (!memAPI())
        return;
    if (CMixerPartSelect* button = selectButton(part))
        button->setEditFlag(flag);
}

// The button counts notes under its own lock and passes timer and repaint work to the
// user-interface thread. On, on, off leaves a count of 1 and the light lit; one more off brings 0
// and starts the 100 ms delay.
void MixerPartBase_tollan::updateNoteOn(int part, bool on)
{
    if (!memAPI())
        return;
    if (CMixerPartSelect* button = selectButton(part))
        button->setNoteOn(on);
}

// A note-off that arrives after the clear leaves the count at 0, not below it. A delay already
// running still ends normally and repaints the button.
void MixerPartBase_tollan::noteStatusClear(int part)
{
    if (!memAPI())
        return;
    if (CMixerPartSelect* button = selectButton(part))
        button->clearNoteStatus();
}

int MixerPartBase_tollan::noteCount(int part) const
{
    CMixerPartSelect* button = selectButton(part);
    return button ? button->noteCount() : 0;
}

void MixerPartBase_tollan::updateVoiceInfo()
{
    for (MixerPartBarBase_tollan* strip : m_bars)
        strip->updateVoiceInfo();
    update();
}

// ---- the small multi mixer -------------------------------------------------------------

MixerPartS::MixerPartS(QWidget* parent, MainEditorIEditorExtensions_tollan* owner) : MixerPartBase_tollan(parent, owner)
{
    setupUi(this);
    backgroundOP->hide();
    selectOP->hide();
    setLayoutBackgrounds(backgroundOP, backgroundS);
    // The lambda makes only MixerPartSBar strips, and sbar() relies on that for its cast.
    buildMultiView({frameMultiCommon, selectOP, selectS, openMultiLibrary, labelMultiName, labelMultiLibrary,
                    buttonsMute, buttonMuteAll, selectADvNET},
                   [this, owner](int left, int top) { return new MixerPartSBar(this, owner, left, top); });
}

MixerPartSBar* MixerPartS::sbar(int part) const
{
    // A static cast is enough because the constructor fills the bars with this one type; a null
    // from bar() stays null.
    return static_cast<MixerPartSBar*>(bar(part));
}

// ---- the large multi mixer -------------------------------------------------------------

MixerPartL::MixerPartL(QWidget* parent, MainEditorIEditorExtensions_tollan* owner) : MixerPartBase_tollan(parent, owner)
{
    // Set before the widgets are built, in step with the large strips, which also begin stretched;
    // the narrow background and both highlights are therefore hidden below.
    initStretched(true);
    setupUi(this);
    backgroundM->hide();
    selectM->hide();
    selectL->hide();
    setLayoutBackgrounds(backgroundL, backgroundM);
    // Handed over before buildMultiView, which sets up the common row.
    setLargeCommonRow(mixerViewsLargeCommonRow(*this, {sliderLevel, textLevel}));
    buildMultiView({frameMultiCommon, selectL, selectM, openMultiLibrary, labelMultiName, labelMultiLibrary,
                    buttonsMute, buttonMuteAll, selectADvNET},
                   [this, owner](int left, int top) { return new MixerPartLBar(this, owner, left, top); });
    // The full-width row carries the master effect at the right.
    buttonMasterEffectM->hide();
    masterEffectTypeM->hide();
}

MixerPartLBar* MixerPartL::lbar(int part) const
{
    // The cast holds because this view's makeStrip creates only MixerPartLBar; an index out of
    // range gives null.
    return static_cast<MixerPartLBar*>(bar(part));
}
