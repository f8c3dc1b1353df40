#include "addons/maineditor/mixer/MixerViews.h"

#include "addons/maineditor/mixer/MixerPartSelect.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/tree/VoiceClipboard.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/NotifierRelease.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"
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

namespace {

constexpr char kMixerViewsSelectImage[] = ":/img/mixer/nbqe_nsw_mixr_select_s.png";
constexpr char kMixerViewsWideSelectImage[] = ":/img/mixer/nbqe_nsw_mixr_select_l.png";


// The text of a parameter's current value, as the information panel and the
// labels show it; the core's answer says whether there is one.
HRESULT mixerViewsDisplayString(IMemAPI* memory, int part, CSimpleNotifier_tollan* notifier, QString& text)
{
    text.clear();
    return memory->MAPI_getDisplayStringForValue(short(part), 0, &text, nullptr, notifier->getValue(), 0,
                                                 notifier->block, notifier->parameter);
}

// The large views switch these columns between their layouts.
void mixerViewsApplyCommonColumns(const MixerLargeCommonRow& row, bool full)
{
    for (QWidget* widget : row.masterEffectSide)
        widget->setVisible(!full);
    for (QWidget* widget : row.fullWidthOnly)
        widget->setVisible(full);
}

// Bound by now: the lists read their parameter's range.
void mixerViewsFillEffectLists(const MixerLargeCommonRow& row, IMemAPI* memory, bool stretched)
{
    for (QWidget* widget : row.masterEffectSide)
        widget->setVisible(!stretched);
    for (CVPopup_tollan* popup : row.effectTypeLists)
        MainEditorIEditorExtensions_tollan::effectTypeNameList(popup, memory, 0);
}

// A strip's selection highlight: the full-width one while the strip is
// stretched, else the side one. Shows or hides it for `on`; true when that
// changed what is shown.
bool showSelectHighlight(CExpress* full, CExpress* side, bool on, bool stretched)
{
    const bool shown = !full->isHidden() || !side->isHidden();
    if (on) {
        if (shown)
            return false;
        (stretched ? full : side)->show();
    } else {
        if (!shown)
            return false;
        full->hide();
        side->hide();
    }
    return true;
}

// The shown highlight of a selected strip follows its stretch.
void stretchSelectHighlight(CExpress* full, CExpress* side, bool stretched)
{
    full->setVisible(stretched);
    side->setVisible(!stretched);
}

} // namespace

MixerViewBase_tollan::MixerViewBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : QFrame(parent), m_owner(owner), m_compareCover(new QLabel(this))
{
    m_compareCover->setObjectName(QStringLiteral("compareCover"));
    m_compareCover->hide();
}

MixerViewBase_tollan::~MixerViewBase_tollan() = default;

void MixerViewBase_tollan::setCommonRow(QFrame* row, int editFlagType)
{
    m_commonRow = row;
    m_commonButton = new CMixerPartSelect(this, row, QStringLiteral("G"), QString::fromLatin1(kMixerViewsSelectImage),
                                          row->x() + 1, row->y() + 6);
    m_commonButton->setObjectName(QStringLiteral("commonSelect"));
    m_commonButton->setEditFlagType(editFlagType);
    m_commonButton->setFocusPolicy(Qt::StrongFocus);
}

QFrame* MixerViewBase_tollan::makeCommonRow()
{
    auto* row = new QFrame(this);
    row->setObjectName(QStringLiteral("frameMultiCommon"));
    row->setGeometry(kRowLeft, kCommonRowTop, kRowWidth, kRowHeight);
    return row;
}

void MixerViewBase_tollan::setCommonHighlights(CExpress* full, CExpress* side)
{
    m_commonFull = full;
    m_commonSide = side;
}

QFrame* MixerViewBase_tollan::makeRow(int index)
{
    auto* row = new QFrame(this);
    row->setGeometry(kRowLeft, kFirstRowTop + kRowPitch * index, kRowWidth, kRowHeight);
    return row;
}

CMixerPartSelect* MixerViewBase_tollan::addSelectButton(QWidget* row, const QString& label, const QString& imageName,
                                                        int editFlagType)
{
    auto* button = new CMixerPartSelect(this, row, label, imageName, row->x() + 1, row->y() + 6);
    button->setObjectName(QStringLiteral("select"));
    button->setFocusPolicy(Qt::StrongFocus);
    if (editFlagType >= 0)
        button->setEditFlagType(editFlagType);
    m_selectButtons << button;
    // Above the mask, if it is shown already.
    if (m_multiCompare)
        raiseSelectButtons();
    return button;
}

void MixerViewBase_tollan::setMemAPI(IMemAPI* memory)
{
    m_memAPI.store(memory);
}

void MixerViewBase_tollan::setMultiCommon()
{
    if (!m_commonButton->isChecked())
        m_commonButton->setChecked(true);
    updateSelectHighlight();
}

void MixerViewBase_tollan::checkSelect(int index)
{
    QAbstractButton* button = index < 0 ? commonSelectButton() : selectButton(index);
    if (button && !button->isChecked())
        button->setChecked(true);
    updateSelectHighlight();
    update();
}

void MixerViewBase_tollan::setFocusSelect()
{
    if (m_commonButton->isChecked()) {
        m_commonButton->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (CMixerPartSelect* button : m_selectButtons) {
        if (button->isChecked()) {
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void MixerViewBase_tollan::stretch(bool on)
{
    if (m_stretched == on)
        return;
    m_stretched = on;
    applyLayout();
    update();
}

void MixerViewBase_tollan::applyLayout()
{
    if (!m_commonFull || !m_commonSide || !m_commonButton->isChecked())
        return;
    m_commonFull->setVisible(m_stretched);
    m_commonSide->setVisible(!m_stretched);
}

void MixerViewBase_tollan::updateSelectHighlight()
{
    showCommonHighlight(m_commonButton && m_commonButton->isChecked());
}

void MixerViewBase_tollan::showCommonHighlight(bool on)
{
    if (!m_commonFull || !m_commonSide)
        return;
    const bool shown = !m_commonFull->isHidden() || !m_commonSide->isHidden();
    if (on == shown)
        return;
    if (on) {
        (m_stretched ? m_commonFull : m_commonSide)->show();
    } else {
        m_commonFull->hide();
        m_commonSide->hide();
    }
    m_commonRow->repaint();
}

void MixerViewBase_tollan::voiceCompareMode(bool on)
{
    m_voiceCompare = on;
    m_compareCover->hide();
    if (on) {
        m_compareCover->setGeometry(kVoiceCompareRect);
        m_compareCover->raise();
        QPixmap fill(m_compareCover->size());
        fill.fill(voiceCompareColour());
        m_compareCover->setPixmap(fill);
        m_compareCover->show();
    }
    if (m_owner)
        m_owner->blockInput(this, on, kVoiceCompareRect);
}

void MixerViewBase_tollan::multiCompareMode(bool on)
{
    m_multiCompare = on;
    m_compareCover->hide();
    if (on) {
        m_compareCover->setGeometry(mixingCompareRect());
        m_compareCover->raise();
    }
    m_commonButton->compareMode(on);
    for (CMixerPartSelect* button : m_selectButtons)
        button->compareMode(on);
    if (on) {
        raiseSelectButtons();
        QPixmap fill(m_compareCover->size());
        fill.fill(mixingCompareColour());
        m_compareCover->setPixmap(fill);
        m_compareCover->show();
    }
    if (!m_owner)
        return;
    m_owner->blockInput(this, on, mixingCompareRect());
    if (!selectKeysDuringCompare())
        return;
    // The select buttons stay usable above the mask: rows can still be selected.
    m_owner->blockInput(m_commonButton, false, QRect());
    for (CMixerPartSelect* button : m_selectButtons)
        m_owner->blockInput(button, false, QRect());
}

void MixerViewBase_tollan::raiseSelectButtons()
{
    m_commonButton->raise();
    m_commonButton->setEnabled(true);
    for (CMixerPartSelect* button : m_selectButtons) {
        button->raise();
        button->setEnabled(true);
    }
}

CMixerPartSelect* MixerViewBase_tollan::commonSelectButton() const
{
    return m_commonButton;
}

CMixerPartSelect* MixerViewBase_tollan::selectButton(int index) const
{
    return index >= 0 && index < m_selectButtons.size() ? m_selectButtons[index] : nullptr;
}

int MixerViewBase_tollan::checkedSelect() const
{
    if (m_commonButton->isChecked())
        return -1;
    for (int i = 0; i < m_selectButtons.size(); ++i)
        if (m_selectButtons[i]->isChecked())
            return i;
    return -2;
}

// ---- strips ----------------------------------------------------------------------------

MixerPartBarBase_tollan::MixerPartBarBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : QFrame(parent), m_owner(owner)
{
}

void MixerPartBarBase_tollan::bindForm(const StripForm& form, int left, int top)
{
    m_highlightFull = form.highlightFull;
    m_highlightSide = form.highlightSide;
    m_solo = form.solo;
    m_openVoiceLibrary = form.openVoiceLibrary;
    m_labelCategory = form.labelCategory;
    m_labelVoiceName = form.labelVoiceName;
    m_voiceLibraryField = form.voiceLibraryField;
    m_highlightFull->hide();
    m_highlightSide->hide();
    move(left, top);
    m_dropCover = new QLabel(this);
    m_dropCover->setObjectName(QStringLiteral("dropCover"));
    m_dropCover->setGeometry(rect());
    m_dropCover->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dropCover->hide();
    setAcceptDrops(true);
    connect(m_solo, &QAbstractButton::clicked, this, &MixerPartBarBase_tollan::soloChanged);
    m_labelCategory->setText(QStringLiteral("--"));
    m_labelVoiceName->setText(QStringLiteral("---"));
}

VornIMemAPI_tollan* MixerPartBarBase_tollan::core() const
{
    return dynamic_cast<VornIMemAPI_tollan*>(m_memApi);
}

void MixerPartBarBase_tollan::setMemAPI(IMemAPI* memory)
{
    m_memApi = memory;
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

void MixerPartBarBase_tollan::setPart(int part)
{
    m_part = part;
    // The strip's controls and notifiers are its children: all now name this part.
    if (VornIMemAPI_tollan* vorn = core())
        vorn->MAPI_assignServerPart(this, part);
    updateEditFlag();
    // The texts of the new part at once, not at its next change.
    updateVoiceInfo();
}

void MixerPartBarBase_tollan::select(bool on)
{
    if (m_selected == on)
        return;
    m_selected = on;
    if (showSelectHighlight(m_highlightFull, m_highlightSide, on, m_stretched))
        repaint();
}

void MixerPartBarBase_tollan::stretch(bool on)
{
    m_stretched = on;
    if (m_selected)
        stretchSelectHighlight(m_highlightFull, m_highlightSide, on);
}

bool MixerPartBarBase_tollan::voiceLibraryMark() const
{
    return !m_openVoiceLibrary->isHidden();
}

void MixerPartBarBase_tollan::setVoiceLibraryMark(bool on)
{
    if (on) {
        m_openVoiceLibrary->show();
        m_openVoiceLibrary->repaint();
    } else {
        m_openVoiceLibrary->hide();
    }
}

void MixerPartBarBase_tollan::updateEditFlag()
{
    if (editFlagNotifier)
        emit editFlagChanged(m_part, editFlagNotifier->getValue() != 0);
}

QString MixerPartBarBase_tollan::categoryLabel(const QString& firstShort, const QString&) const
{
    return firstShort;
}

void MixerPartBarBase_tollan::updateCategory()
{
    VornIMemAPI_tollan* vorn = core();
    if (vorn && category1Notifier && category2Notifier) {
        const unsigned first = unsigned(category1Notifier->getValue());
        const unsigned second = unsigned(category2Notifier->getValue());
        QString firstShort;
        QString secondShort;
        vorn->MAPI_getVoiceCategoryShortName(first, &firstShort);
        vorn->MAPI_getVoiceCategoryShortName(second, &secondShort);
        m_categoryName.clear();
        m_subCategoryName.clear();
        if (!firstShort.isEmpty()) {
            m_labelCategory->setText(categoryLabel(firstShort, secondShort));
            vorn->MAPI_getVoiceCategoryName(first, &m_categoryName);
            if (!secondShort.isEmpty())
                vorn->MAPI_getVoiceCategoryName(second, &m_subCategoryName);
        } else {
            m_labelCategory->setText(secondShort.isEmpty() ? QStringLiteral("--") : secondShort);
            vorn->MAPI_getVoiceCategoryName(second, &m_categoryName);
        }
    } else {
        m_labelCategory->setText(QStringLiteral("--"));
        m_categoryName.clear();
        m_subCategoryName.clear();
    }
    updateInfoText();
}

void MixerPartBarBase_tollan::showBank(VornIMemAPI_tollan*, bool, unsigned) {}

void MixerPartBarBase_tollan::updateBank()
{
    VornIMemAPI_tollan* vorn = core();
    unsigned bank = 0;
    QString name;
    const bool found = vorn && bankMsbNotifier && bankLsbNotifier &&
                       vorn->MAPI_getVoiceBankFromMSBLSB(unsigned(bankMsbNotifier->getValue()),
                                                         unsigned(bankLsbNotifier->getValue()), &bank) == S_OK;
    if (found)
        vorn->MAPI_getVoiceBankName(bank, &name);
    m_bankName = name;
    showBank(vorn, found, bank);
    updateInfoText();
}

void MixerPartBarBase_tollan::showProgramText(const QString& text, bool)
{
    // The small strip shows the number only in the information text.
    m_programText = text;
}

void MixerPartBarBase_tollan::updateProgramNumber()
{
    if (m_memApi && programNotifier) {
        QString text;
        const bool found = mixerViewsDisplayString(m_memApi, m_part, programNotifier, text) == S_OK;
        showProgramText(text, found);
    }
    updateInfoText();
}

void MixerPartBarBase_tollan::updateVoiceName()
{
    if (m_memApi && voiceNameNotifier) {
        QString text;
        // A failed lookup keeps the name shown.
        if (mixerViewsDisplayString(m_memApi, m_part, voiceNameNotifier, text) == S_OK)
            m_labelVoiceName->setText(text);
    } else {
        m_labelVoiceName->setText(QStringLiteral("---"));
    }
    updateInfoText();
}

void MixerPartBarBase_tollan::updateVoiceInfo()
{
    updateCategory();
    updateBank();
    updateProgramNumber();
    updateVoiceName();
}

void MixerPartBarBase_tollan::updateInfoText()
{
    QString text = QStringLiteral("Part%1\n  ").arg(m_part + 1) + m_categoryName;
    if (!m_subCategoryName.isEmpty())
        text += QStringLiteral(" / ") + m_subCategoryName;
    text += QStringLiteral("\n  ") + m_bankName + QStringLiteral(" : ") + m_programText;
    text += QStringLiteral("\n  ") + m_labelVoiceName->text() + QStringLiteral("\n");
    text += QLatin1String(kCommandKeyName) + QStringLiteral("+L");
    m_infoText = text;
    if (m_owner)
        m_owner->setParamInfoText(m_voiceLibraryField, text);
    m_voiceLibraryField->repaint();
}

void MixerPartBarBase_tollan::soloChanged(bool on)
{
    if (m_owner)
        m_owner->soloChange(m_part, on);
}

bool MixerPartBarBase_tollan::acceptsVoiceData(const QByteArray& bytes, int* bank, int* number) const
{
    // Only this editor's blocks, never a whole bank, exactly one voice.
    if (!m_owner)
        return false;
    NS_MainEditor_tollan::VoiceClipboard clip;
    if (NS_MainEditor_tollan::readVoiceClipboard(bytes, clip) != NS_MainEditor_tollan::VoiceClipboardError::None)
        return false;
    if (clip.source != m_owner->voiceClipboardSource() || clip.wholeBank != 0 || clip.records.size() != 1 ||
        clip.records.front().hole)
        return false;
    if (bank)
        *bank = int(clip.records.front().bank);
    if (number)
        *number = int(clip.records.front().number);
    return true;
}

bool MixerPartBarBase_tollan::dropData(const QMimeData* data, int* bank, int* number) const
{
    const QString format = QString::fromLatin1(NS_MainEditor_tollan::kVoiceClipboardMimeType);
    return data && data->hasFormat(format) && acceptsVoiceData(data->data(format), bank, number);
}

void MixerPartBarBase_tollan::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_memApi || !dropData(event->mimeData(), nullptr, nullptr))
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept(rect());
    // An outline over the voice-name field's pixels.
    const QRect field = m_openVoiceLibrary->geometry();
    QPixmap mark(m_dropCover->size());
    mark.fill(Qt::transparent);
    {
        QPainter painter(&mark);
        painter.setPen(QColor(51, 254, 255, 255));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(field.left(), field.top(), field.width() - 1, field.height() - 1);
    }
    m_dropCover->setPixmap(mark);
    m_dropCover->raise();
    m_dropCover->show();
    m_dropCover->repaint();
}

void MixerPartBarBase_tollan::dragMoveEvent(QDragMoveEvent* event)
{
    // Accepted even when copy is already proposed: the toolkit asks again on every move.
    if (!m_memApi || !dropData(event->mimeData(), nullptr, nullptr))
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept(rect());
}

void MixerPartBarBase_tollan::dragLeaveEvent(QDragLeaveEvent*)
{
    if (m_memApi)
        m_dropCover->hide();
}

void MixerPartBarBase_tollan::dropEvent(QDropEvent* event)
{
    m_dropCover->hide();
    if (!m_memApi)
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
    if (m_owner)
        m_owner->selectVoice(part, bank, number);
}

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
    m_stretched = true;
    setupUi(this);
    bindForm({selectL, selectM, buttonSolo, openVoiceLibrary, labelCategory, labelVoiceName, labelVoiceLibrary},
             left, top);
    labelBank->setText(QStringLiteral("---"));
    connect(popupOutputSelect, &QAbstractSlider::valueChanged, this, &MixerPartLBar::outputSelectChanged);
}

void MixerPartLBar::setMemAPI(IMemAPI* memory)
{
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

void MixerPartLBar::updateVoiceType()
{
    if (!voiceTypeNotifier)
        return;
    const bool drum = voiceTypeNotifier->getValue() != 0;
    if (drum == m_drumVoice)
        return;
    m_drumVoice = drum;
    // The output select's items follow the voice type ("drum" only for drum voices).
    ++m_outputSelectReloads;
    popupOutputSelect->process(nullptr, 0, 0);
}

void MixerPartLBar::outputSelectChanged(int value)
{
    // The sends act only on the stereo outputs.
    const bool sends = m_stretched && (value == 0 || value == 25);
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
    outputSelectChanged(popupOutputSelect->value());
}

QString MixerPartLBar::categoryLabel(const QString& firstShort, const QString& secondShort) const
{
    return secondShort.isEmpty() ? firstShort : firstShort + QLatin1Char('/') + secondShort;
}

void MixerPartLBar::showBank(VornIMemAPI_tollan* vorn, bool found, unsigned bank)
{
    QString shortName;
    if (found && vorn->MAPI_getVoiceBankShortName(bank, &shortName) == S_OK)
        labelBank->setText(shortName);
    else
        labelBank->setText(QStringLiteral("---"));
}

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

MixerPartBase_tollan::~MixerPartBase_tollan()
{
    delete multiBarFilter;
    delete partBarFilter;
    delete partRadioFilter;
    delete multiRadioFilter;
}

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
    connect(multiSelect, &QAbstractButton::pressed, this, &MixerPartBase_tollan::partSelect);
    connect(multiSelect, &QAbstractButton::clicked, this, &MixerPartBase_tollan::partSelect);
    connect(form.multiLibraryField, &CLabelDisplay_tollan::clicked, multiSelect, &QAbstractButton::click);
    if (window)
        connect(form.multiLibraryField, &CLabelDisplay_tollan::clicked, window,
                &MainEditorIEditorExtensions_tollan::multiLibrary);

    // The context menus; without a window there is nothing for them to ask.
    if (window) {
        partBarFilter = new CPartBarEventFilter(window, this);
        partRadioFilter = new CMixerRadioEventFilter(window, this);
    }
    for (int part = 0; part < kParts; ++part) {
        MixerPartBarBase_tollan* strip = makeStrip(kRowLeft, kFirstRowTop + kRowPitch * part);
        strip->setPart(part);
        connect(strip, &MixerPartBarBase_tollan::editFlagChanged, this, &MixerPartBase_tollan::updateVoiceEditFlag);
        m_bars << strip;
        CMixerPartSelect* button = addSelectButton(strip, QString::asprintf("%d", part + 1),
                                                   QString::fromLatin1(kMixerViewsSelectImage),
                                                   CMixerPartSelect::kEditFlagVoice);
        connect(button, &QAbstractButton::pressed, this, &MixerPartBase_tollan::partSelect);
        connect(button, &QAbstractButton::clicked, this, &MixerPartBase_tollan::partSelect);
        connect(strip->voiceLibraryField(), &CLabelDisplay_tollan::clicked, button, &QAbstractButton::click);
        if (window)
            connect(strip->voiceLibraryField(), &CLabelDisplay_tollan::clicked, window,
                    &MainEditorIEditorExtensions_tollan::voiceLibrary);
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
            connect(area, &QAbstractButton::clicked, button, [button] { button->setFocus(); });
            m_muteAreas[std::size_t(part)][std::size_t(which)] = area;
        }
    }

    if (window) {
        multiBarFilter = new CMultiBarEventFilter(window, this);
        multiBarFilter->setStrip(form.commonRow);
        MainEditorIEditorExtensions_tollan::installEventFilterTree(form.commonRow, multiBarFilter);
        multiRadioFilter = new CMixerRadioEventFilter(window, this);
        multiSelect->installEventFilter(multiRadioFilter);
    }
    for (MixerPartBarBase_tollan* strip : m_bars)
        strip->voiceLibraryOpenMark()->hide();
}

MixerPartBarBase_tollan* MixerPartBase_tollan::bar(int part) const
{
    return part >= 0 && part < m_bars.size() ? m_bars[part] : nullptr;
}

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

void MixerPartBase_tollan::setMemAPI(IMemAPI* memory)
{
    MixerViewBase_tollan::setMemAPI(memory);
    releaseNotifiers(editFlagNotifier, multiNameNotifier, m_soloPartNotifier, m_soloSwitchNotifier);
    if (!memory) {
        for (MixerPartBarBase_tollan* bar : m_bars)
            bar->setMemAPI(nullptr);
        return;
    }
    memory->MAPI_assignServer(this, 0);
    for (int part = 0; part < m_bars.size(); ++part) {
        m_bars[part]->setMemAPI(memory);
        m_bars[part]->setPart(part);
    }
    editFlagNotifier =
        CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("00kEditFlag/kAll"), 0, SLOT(updateEditFlag()));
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
    m_multiInfoText = QStringLiteral("Multi Name\n  ") + m_form.labelMultiName->text();
    if (owner())
        owner()->setParamInfoText(m_form.multiLibraryField, m_multiInfoText);
    m_form.multiLibraryField->repaint();
}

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
    for (int part = 0; part < m_bars.size(); ++part)
        m_bars[part]->select(!common && selectButton(part)->isChecked());
}

void MixerPartBase_tollan::applyLayout()
{
    MixerViewBase_tollan::applyLayout();
    for (MixerPartBarBase_tollan* strip : m_bars)
        strip->stretch(isStretched());
}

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
    if (on) {
        m_form.openMultiLibrary->show();
        m_form.openMultiLibrary->repaint();
    } else {
        m_form.openMultiLibrary->hide();
    }
}

bool MixerPartBase_tollan::multiLibraryMark() const
{
    return !m_form.openMultiLibrary->isHidden();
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

void MixerPartBase_tollan::updateVoiceEditFlag(int part, bool flag)
{
    if (!memAPI())
        return;
    if (CMixerPartSelect* button = selectButton(part))
        button->setEditFlag(flag);
}

void MixerPartBase_tollan::updateNoteOn(int part, bool on)
{
    if (!memAPI())
        return;
    if (CMixerPartSelect* button = selectButton(part))
        button->setNoteOn(on);
}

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
    buildMultiView({frameMultiCommon, selectOP, selectS, openMultiLibrary, labelMultiName, labelMultiLibrary,
                    buttonsMute, buttonMuteAll, selectADvNET},
                   [this, owner](int left, int top) { return new MixerPartSBar(this, owner, left, top); });
}

MixerPartSBar* MixerPartS::sbar(int part) const
{
    return static_cast<MixerPartSBar*>(bar(part));
}

void MixerPartS::applyLayout()
{
    MixerPartBase_tollan::applyLayout();
    backgroundOP->setVisible(isStretched());
    backgroundS->setVisible(!isStretched());
}

// ---- the large multi mixer -------------------------------------------------------------

MixerPartL::MixerPartL(QWidget* parent, MainEditorIEditorExtensions_tollan* owner) : MixerPartBase_tollan(parent, owner)
{
    initStretched(true);
    setupUi(this);
    backgroundM->hide();
    selectM->hide();
    selectL->hide();
    buildMultiView({frameMultiCommon, selectL, selectM, openMultiLibrary, labelMultiName, labelMultiLibrary,
                    buttonsMute, buttonMuteAll, selectADvNET},
                   [this, owner](int left, int top) { return new MixerPartLBar(this, owner, left, top); });
    // The full-width row carries the master effect at the right.
    buttonMasterEffectM->hide();
    masterEffectTypeM->hide();
}

MixerPartLBar* MixerPartL::lbar(int part) const
{
    return static_cast<MixerPartLBar*>(bar(part));
}

MixerLargeCommonRow MixerPartL::commonColumns() const
{
    return {{buttonMasterEffectM, masterEffectTypeM},
            {buttonInsertionEffect, buttonChorus, chorusType, buttonReverb, reverbType, buttonMasterEffectL,
             masterEffectTypeL, sliderLevel, textLevel},
            {chorusType, masterEffectTypeL, masterEffectTypeM}};
}

void MixerPartL::setMemAPI(IMemAPI* memory)
{
    MixerPartBase_tollan::setMemAPI(memory);
    if (memory)
        mixerViewsFillEffectLists(commonColumns(), memory, isStretched());
}

void MixerPartL::applyLayout()
{
    MixerPartBase_tollan::applyLayout();
    backgroundL->setVisible(isStretched());
    backgroundM->setVisible(!isStretched());
    mixerViewsApplyCommonColumns(commonColumns(), isStretched());
}

// ---- voice mode ------------------------------------------------------------------------

MixerVoiceBase_tollan::MixerVoiceBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : MixerViewBase_tollan(parent, owner)
{
}

MixerVoiceBase_tollan::~MixerVoiceBase_tollan()
{
    delete multiBarFilter;
    delete voiceBarFilter;
    delete voiceRadioFilter;
    delete multiRadioFilter;
}

void MixerVoiceBase_tollan::buildVoiceView(const VoiceForm& form)
{
    m_form = form;
    for (CExpress* hidden : {form.commonFull, form.commonSide, form.voiceFull, form.voiceSide})
        hidden->hide();
    (isStretched() ? form.backgroundSide : form.backgroundFull)->hide();
    form.labelCategory->setText(QStringLiteral("--"));
    form.labelVoiceName->setText(QStringLiteral("---"));
    if (form.labelBank)
        form.labelBank->setText(QStringLiteral("---"));

    setCommonRow(form.commonRow, CMixerPartSelect::kEditFlagCommon);
    setCommonHighlights(form.commonFull, form.commonSide);
    CMixerPartSelect* multiSelect = commonSelectButton();
    connect(multiSelect, &QAbstractButton::pressed, this, &MixerVoiceBase_tollan::partSelect);
    connect(multiSelect, &QAbstractButton::clicked, this, &MixerVoiceBase_tollan::partSelect);
    CMixerPartSelect* voiceSelect = addSelectButton(form.voiceRow, QStringLiteral("V"),
                                                    QString::fromLatin1(kMixerViewsSelectImage),
                                                    CMixerPartSelect::kEditFlagVoice);
    connect(voiceSelect, &QAbstractButton::pressed, this, &MixerVoiceBase_tollan::partSelect);
    connect(voiceSelect, &QAbstractButton::clicked, this, &MixerVoiceBase_tollan::partSelect);
    connect(form.voiceLibraryField, &CLabelDisplay_tollan::clicked, voiceSelect, &QAbstractButton::click);
    if (MainEditorIEditorExtensions_tollan* window = owner()) {
        connect(form.voiceLibraryField, &CLabelDisplay_tollan::clicked, window,
                &MainEditorIEditorExtensions_tollan::voiceLibrary);
        voiceBarFilter = new CVoiceBarEventFilter(window, this);
        voiceBarFilter->setStrip(form.voiceRow);
        MainEditorIEditorExtensions_tollan::installEventFilterTree(form.voiceRow, voiceBarFilter);
        voiceRadioFilter = new CMixerRadioEventFilter(window, this);
        voiceSelect->installEventFilter(voiceRadioFilter);
        multiBarFilter = new CMultiBarEventFilter(window, this);
        multiBarFilter->setStrip(form.commonRow);
        MainEditorIEditorExtensions_tollan::installEventFilterTree(form.commonRow, multiBarFilter);
        multiRadioFilter = new CMixerRadioEventFilter(window, this);
        multiSelect->installEventFilter(multiRadioFilter);
    }
    form.openVoiceLibrary->hide();
}

void MixerVoiceBase_tollan::setMemAPI(IMemAPI* memory)
{
    MixerViewBase_tollan::setMemAPI(memory);
    releaseNotifiers(editFlagNotifier, voiceEditFlagNotifier, category1Notifier, category2Notifier, bankMsbNotifier,
                     bankLsbNotifier, programNotifier, voiceNameNotifier);
    if (!memory)
        return;
    memory->MAPI_assignServer(this, 0);
    const auto make = [&](const char* address, const char* slot) {
        return CSimpleNotifier_tollan::Create(*memory, this, QLatin1String(address), 0, slot);
    };
    editFlagNotifier = make("00kEditFlag/kAll", SLOT(updateEditFlag()));
    updateEditFlag();
    voiceEditFlagNotifier = make("00kEditFlag/kVoice", SLOT(updateVoiceEditFlag()));
    updateVoiceEditFlag();
    category1Notifier = make("00kVoiceCommonParam8/kVoiceCategory1Main", SLOT(updateCategory()));
    category2Notifier = make("00kVoiceCommonParam8/kVoiceCategory2Main", SLOT(updateCategory()));
    updateCategory();
    bankMsbNotifier = make("00kMultiPartVoice/kBankSelectMsb", SLOT(updateBank()));
    bankLsbNotifier = make("00kMultiPartVoice/kBankSelectLsb", SLOT(updateBank()));
    updateBank();
    programNotifier = make("00kMultiPartVoice/kProgramNumber", SLOT(updateProgramNumber()));
    updateProgramNumber();
    voiceNameNotifier = make("00kVoiceCommon/kName", SLOT(updateVoiceName()));
    if (voiceNameNotifier)
        voiceNameNotifier->setAlwaysUpdate(true);
    updateVoiceName();
}

void MixerVoiceBase_tollan::setVoicePart()
{
    checkSelect(0);
}

void MixerVoiceBase_tollan::partSelect()
{
    if (MainEditorIEditorExtensions_tollan* window = owner()) {
        if (!commonSelectButton()->isChecked())
            window->selectVoicePart(false);
        else
            window->selectMultiCommon(false);
    }
    updateSelectHighlight();
}

void MixerVoiceBase_tollan::updateSelectHighlight()
{
    MixerViewBase_tollan::updateSelectHighlight();
    const bool voice = voiceSelectButton()->isChecked();
    const bool shown = !m_form.voiceFull->isHidden() || !m_form.voiceSide->isHidden();
    if (voice == shown)
        return;
    if (voice) {
        (isStretched() ? m_form.voiceFull : m_form.voiceSide)->show();
    } else {
        m_form.voiceFull->hide();
        m_form.voiceSide->hide();
    }
    m_form.voiceRow->repaint();
}

void MixerVoiceBase_tollan::applyLayout()
{
    MixerViewBase_tollan::applyLayout();
    m_form.backgroundFull->setVisible(isStretched());
    m_form.backgroundSide->setVisible(!isStretched());
    if (voiceSelectButton()->isChecked()) {
        m_form.voiceFull->setVisible(isStretched());
        m_form.voiceSide->setVisible(!isStretched());
    }
}

void MixerVoiceBase_tollan::voiceLibraryOpen(bool on)
{
    if (on) {
        m_form.openVoiceLibrary->show();
        m_form.openVoiceLibrary->repaint();
    } else {
        m_form.openVoiceLibrary->hide();
    }
}

bool MixerVoiceBase_tollan::voiceLibraryMark() const
{
    return !m_form.openVoiceLibrary->isHidden();
}

void MixerVoiceBase_tollan::updateEditFlag()
{
    if (editFlagNotifier)
        commonSelectButton()->setEditFlag(editFlagNotifier->getValue() != 0);
}

void MixerVoiceBase_tollan::updateVoiceEditFlag()
{
    if (voiceEditFlagNotifier)
        voiceSelectButton()->setEditFlag(voiceEditFlagNotifier->getValue() != 0);
}

void MixerVoiceBase_tollan::updateNoteOn(bool on)
{
    if (memAPI())
        voiceSelectButton()->setNoteOn(on);
}

void MixerVoiceBase_tollan::noteStatusClear()
{
    if (memAPI())
        voiceSelectButton()->clearNoteStatus();
}

int MixerVoiceBase_tollan::noteCount() const
{
    return voiceSelectButton()->noteCount();
}

void MixerVoiceBase_tollan::updateCategory()
{
    auto* vorn = dynamic_cast<VornIMemAPI_tollan*>(memAPI());
    m_categoryName.clear();
    m_subCategoryName.clear();
    if (vorn && category1Notifier && category2Notifier) {
        const unsigned first = unsigned(category1Notifier->getValue());
        const unsigned second = unsigned(category2Notifier->getValue());
        QString firstShort;
        QString secondShort;
        vorn->MAPI_getVoiceCategoryShortName(first, &firstShort);
        vorn->MAPI_getVoiceCategoryShortName(second, &secondShort);
        if (!firstShort.isEmpty()) {
            m_form.labelCategory->setText(m_joinCategories && !secondShort.isEmpty()
                                              ? firstShort + QLatin1Char('/') + secondShort
                                              : firstShort);
            vorn->MAPI_getVoiceCategoryName(first, &m_categoryName);
            if (!secondShort.isEmpty())
                vorn->MAPI_getVoiceCategoryName(second, &m_subCategoryName);
        } else {
            m_form.labelCategory->setText(secondShort.isEmpty() ? QStringLiteral("--") : secondShort);
            vorn->MAPI_getVoiceCategoryName(second, &m_categoryName);
        }
    } else {
        m_form.labelCategory->setText(QStringLiteral("--"));
    }
    updateInfoText();
}

void MixerVoiceBase_tollan::updateBank()
{
    auto* vorn = dynamic_cast<VornIMemAPI_tollan*>(memAPI());
    unsigned bank = 0;
    m_bankName.clear();
    const bool found = vorn && bankMsbNotifier && bankLsbNotifier &&
                       vorn->MAPI_getVoiceBankFromMSBLSB(unsigned(bankMsbNotifier->getValue()),
                                                         unsigned(bankLsbNotifier->getValue()), &bank) == S_OK;
    if (found)
        vorn->MAPI_getVoiceBankName(bank, &m_bankName);
    if (m_form.labelBank) {
        QString shortName;
        if (found && vorn->MAPI_getVoiceBankShortName(bank, &shortName) == S_OK)
            m_form.labelBank->setText(shortName);
        else
            m_form.labelBank->setText(QStringLiteral("---"));
    }
    updateInfoText();
}

void MixerVoiceBase_tollan::updateProgramNumber()
{
    IMemAPI* memory = memAPI();
    if (memory && programNotifier) {
        QString text;
        const bool found = mixerViewsDisplayString(memory, 0, programNotifier, text) == S_OK;
        if (!m_form.labelProgramNumber) {
            m_programText = text;
        } else if (found) {
            // A failed lookup keeps the number shown.
            m_form.labelProgramNumber->setText(text);
            m_programText = text;
        }
    }
    updateInfoText();
}

void MixerVoiceBase_tollan::updateVoiceName()
{
    IMemAPI* memory = memAPI();
    if (memory && voiceNameNotifier) {
        QString text;
        // A failed lookup keeps the name shown.
        if (mixerViewsDisplayString(memory, 0, voiceNameNotifier, text) == S_OK)
            m_form.labelVoiceName->setText(text);
    } else {
        m_form.labelVoiceName->setText(QStringLiteral("---"));
    }
    updateInfoText();
}

void MixerVoiceBase_tollan::updateVoiceInfo()
{
    updateCategory();
    updateBank();
    updateProgramNumber();
    updateVoiceName();
}

void MixerVoiceBase_tollan::updateInfoText()
{
    QString text = QStringLiteral("Voice\n  ") + m_categoryName;
    if (!m_subCategoryName.isEmpty())
        text += QStringLiteral(" / ") + m_subCategoryName;
    text += QStringLiteral("\n  ") + m_bankName + QStringLiteral(" : ") + m_programText;
    text += QStringLiteral("\n  ") + m_form.labelVoiceName->text() + QStringLiteral("\n");
    text += QLatin1String(MixerPartBarBase_tollan::kCommandKeyName) + QStringLiteral("+L");
    m_infoText = text;
    if (owner())
        owner()->setParamInfoText(m_form.voiceLibraryField, text);
    m_form.voiceLibraryField->repaint();
}

MixerVoiceS::MixerVoiceS(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : MixerVoiceBase_tollan(parent, owner)
{
    setupUi(this);
    buildVoiceView({frameMultiCommon, selectMultiOP, selectMultiS, frameVoicePart, selectVoiceOP, selectVoiceS,
                    backgroundOP, backgroundS, openVoiceLibrary, labelCategory, nullptr, nullptr, labelVoiceName,
                    labelVoiceLibrary, selectADvNET});
}

MixerVoiceL::MixerVoiceL(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : MixerVoiceBase_tollan(parent, owner)
{
    initStretched(true);
    m_joinCategories = true;
    setupUi(this);
    buildVoiceView({frameMultiCommon, selectMultiL, selectMultiM, frameVoicePart, selectVoiceL, selectVoiceM,
                    backgroundL, backgroundM, openVoiceLibrary, labelCategory, labelBank, labelProgramNumber,
                    labelVoiceName, labelVoiceLibrary, selectADvNET});
}

MixerLargeCommonRow MixerVoiceL::commonColumns() const
{
    return {{buttonMasterEffectM, masterEffectTypeM},
            {buttonInsertionEffect, buttonChorus, chorusType, buttonReverb, reverbType, buttonMasterEffectL,
             masterEffectTypeL, sliderMultiLevel, textMultiLevel, dialChorusSend, dialReverbSend, dialPan,
             sliderVoiceLevel, textVoiceLevel, buttonArpeggio},
            {chorusType, masterEffectTypeL, masterEffectTypeM}};
}

void MixerVoiceL::setMemAPI(IMemAPI* memory)
{
    MixerVoiceBase_tollan::setMemAPI(memory);
    if (memory)
        mixerViewsFillEffectLists(commonColumns(), memory, isStretched());
}

void MixerVoiceL::applyLayout()
{
    MixerVoiceBase_tollan::applyLayout();
    mixerViewsApplyCommonColumns(commonColumns(), isStretched());
}

// ---- audio input -----------------------------------------------------------------------

MixerADvNETBarBase_tollan::MixerADvNETBarBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : QFrame(parent), m_owner(owner)
{
}

void MixerADvNETBarBase_tollan::bindHighlights(CExpress* full, CExpress* side, int left, int top)
{
    m_highlightFull = full;
    m_highlightSide = side;
    full->hide();
    side->hide();
    move(left, top);
}

void MixerADvNETBarBase_tollan::setPart(int part)
{
    m_part = part;
    if (auto* vorn = dynamic_cast<VornIMemAPI_tollan*>(m_memApi))
        vorn->MAPI_assignServerPart(this, part);
}

void MixerADvNETBarBase_tollan::select(bool on)
{
    if (m_selected == on)
        return;
    m_selected = on;
    if (showSelectHighlight(m_highlightFull, m_highlightSide, on, m_stretched))
        repaint();
}

void MixerADvNETBarBase_tollan::stretch(bool on)
{
    m_stretched = on;
    if (m_selected)
        stretchSelectHighlight(m_highlightFull, m_highlightSide, on);
}

MixerADvNETSBar::MixerADvNETSBar(QWidget* parent, MainEditorIEditorExtensions_tollan* owner, int left, int top)
    : MixerADvNETBarBase_tollan(parent, owner)
{
    setupUi(this);
    bindHighlights(selectOP, selectS, left, top);
}

MixerADvNETLBar::MixerADvNETLBar(QWidget* parent, MainEditorIEditorExtensions_tollan* owner, int left, int top)
    : MixerADvNETBarBase_tollan(parent, owner)
{
    m_stretched = true;
    setupUi(this);
    bindHighlights(selectL, selectM, left, top);
    connect(popupOutputSelect, &QAbstractSlider::valueChanged, this, &MixerADvNETLBar::outputSelectChanged);
}

void MixerADvNETLBar::stretch(bool on)
{
    MixerADvNETBarBase_tollan::stretch(on);
    // Beside a page the strip shows no control.
    for (QWidget* column : std::initializer_list<QWidget*>{dialPan, sliderLevel, textLevel, popupOutputSelect})
        column->setVisible(on);
    outputSelectChanged(popupOutputSelect->value());
}

void MixerADvNETLBar::outputSelectChanged(int output)
{
    // The sends act only on the stereo output.
    const bool sends = m_stretched && output == 0;
    dialChorusSend->setVisible(sends);
    dialReverbSend->setVisible(sends);
}

MixerADvNETBase_tollan::MixerADvNETBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : MixerViewBase_tollan(parent, owner)
{
}

MixerADvNETBase_tollan::~MixerADvNETBase_tollan()
{
    delete audioInputBarFilter;
    delete multiBarFilter;
    delete audioInputRadioFilter;
    delete multiRadioFilter;
}

void MixerADvNETBase_tollan::buildAudioInputView(QFrame* commonRow, CExpress* commonFull, CExpress* commonSide,
                                                 QPushButton* tab, MixerADvNETBarBase_tollan* bar)
{
    m_tab = tab;
    m_bar = bar;
    (isStretched() ? commonSide : commonFull)->hide();
    setCommonRow(commonRow, CMixerPartSelect::kEditFlagCommon);
    setCommonHighlights(commonFull, commonSide);
    CMixerPartSelect* multiSelect = commonSelectButton();
    connect(multiSelect, &QAbstractButton::pressed, this, &MixerADvNETBase_tollan::partSelect);
    connect(multiSelect, &QAbstractButton::clicked, this, &MixerADvNETBase_tollan::partSelect);
    // The strip shows audio-input part 1; setMemAPI binds it.
    bar->setPart(kAudioInputInstance);
    // No edit-flag mark and no receive light on this row.
    CMixerPartSelect* audioSelect =
        addSelectButton(bar, QStringLiteral("vNET"), QString::fromLatin1(kMixerViewsWideSelectImage), -1);
    connect(audioSelect, &QAbstractButton::pressed, this, &MixerADvNETBase_tollan::partSelect);
    connect(audioSelect, &QAbstractButton::clicked, this, &MixerADvNETBase_tollan::partSelect);
    bar->sideHighlight()->lower();
    bar->fullHighlight()->lower();
    if (MainEditorIEditorExtensions_tollan* window = owner()) {
        audioInputBarFilter = new CADvNetBarEventFilter(window, this);
        audioInputBarFilter->setStrip(bar);
        MainEditorIEditorExtensions_tollan::installEventFilterTree(bar, audioInputBarFilter);
        audioInputRadioFilter = new CMixerRadioEventFilter(window, this);
        audioSelect->installEventFilter(audioInputRadioFilter);
        multiBarFilter = new CMultiBarEventFilter(window, this);
        multiBarFilter->setStrip(commonRow);
        MainEditorIEditorExtensions_tollan::installEventFilterTree(commonRow, multiBarFilter);
        multiRadioFilter = new CMixerRadioEventFilter(window, this);
        multiSelect->installEventFilter(multiRadioFilter);
    }
}

void MixerADvNETBase_tollan::bindCommon(IMemAPI* memory)
{
    memory->MAPI_assignServer(this, 0);
}

void MixerADvNETBase_tollan::setMemAPI(IMemAPI* memory)
{
    MixerViewBase_tollan::setMemAPI(memory);
    releaseNotifier(editFlagNotifier);
    if (!memory)
        return;
    bindCommon(memory);
    m_bar->setMemAPI(memory);
    m_bar->setPart(kAudioInputInstance);
    editFlagNotifier =
        CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("FEkEditFlag/kAll"), 0, SLOT(updateEditFlag()));
    updateEditFlag();
}

void MixerADvNETBase_tollan::setPart(int index)
{
    if (index == 0)
        checkSelect(0);
}

void MixerADvNETBase_tollan::voiceMode(bool on)
{
    m_voiceMode = on;
    update();
}

void MixerADvNETBase_tollan::partSelect()
{
    if (MainEditorIEditorExtensions_tollan* window = owner()) {
        if (commonSelectButton()->isChecked())
            window->selectMultiCommon(false);
        else if (selectButton(0)->isChecked())
            window->selectADvNET(0, false);
    }
    updateSelectHighlight();
}

void MixerADvNETBase_tollan::updateSelectHighlight()
{
    MixerViewBase_tollan::updateSelectHighlight();
    m_bar->select(!commonSelectButton()->isChecked() && selectButton(0)->isChecked());
}

void MixerADvNETBase_tollan::updateEditFlag()
{
    if (editFlagNotifier)
        commonSelectButton()->setEditFlag(editFlagNotifier->getValue() != 0);
}

MixerADvNETS::MixerADvNETS(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : MixerADvNETBase_tollan(parent, owner)
{
    setupUi(this);
    backgroundOP->hide();
    buildAudioInputView(frameMultiCommon, selectOP, selectS, selectPart,
                        new MixerADvNETSBar(this, owner, kRowLeft, kFirstRowTop));
}

void MixerADvNETS::voiceMode(bool on)
{
    backgroundOP->setBackgroundPixmap(
        NS_Utilities_tollan::sharedPicture(on ? QStringLiteral(":/img/mixer/nbqe_bak_voi_advnet_mix_op.png")
                                              : QStringLiteral(":/img/mixer/nbqe_bak_advnet_mix_op.png")));
    backgroundS->setBackgroundPixmap(
        NS_Utilities_tollan::sharedPicture(on ? QStringLiteral(":/img/mixer/nbqe_bak_voi_advnet_mix_s.png")
                                              : QStringLiteral(":/img/mixer/nbqe_bak_advnet_mix_s.png")));
    MixerADvNETBase_tollan::voiceMode(on);
}

void MixerADvNETS::applyLayout()
{
    MixerADvNETBase_tollan::applyLayout();
    backgroundOP->setVisible(isStretched());
    backgroundS->setVisible(!isStretched());
    bar()->stretch(isStretched());
}

MixerADvNETL::MixerADvNETL(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : MixerADvNETBase_tollan(parent, owner)
{
    initStretched(true);
    setupUi(this);
    backgroundM->hide();
    buildAudioInputView(frameMultiCommon, selectL, selectM, selectPart,
                        new MixerADvNETLBar(this, owner, kRowLeft, kFirstRowTop));
}

MixerLargeCommonRow MixerADvNETL::commonColumns() const
{
    return {{buttonMasterEffectM, masterEffectTypeM},
            {buttonInsertionEffect, buttonChorus, chorusType, buttonReverb, reverbType, buttonMasterEffectL,
             masterEffectTypeL, sliderLevel, textLevel},
            {chorusType, masterEffectTypeL, masterEffectTypeM}};
}

void MixerADvNETL::bindCommon(IMemAPI* memory)
{
    // Only the common row: the strip is bound for its own part.
    if (auto* vorn = dynamic_cast<VornIMemAPI_tollan*>(memory))
        vorn->MAPI_assignServer(frameMultiCommon, -1, -1, -1);
}

void MixerADvNETL::setMemAPI(IMemAPI* memory)
{
    MixerADvNETBase_tollan::setMemAPI(memory);
    if (memory)
        mixerViewsFillEffectLists(commonColumns(), memory, isStretched());
}

void MixerADvNETL::voiceMode(bool on)
{
    backgroundL->setBackgroundPixmap(
        NS_Utilities_tollan::sharedPicture(on ? QStringLiteral(":/img/mixer/nbqe_bak_voi_advnet_mix_l.png")
                                              : QStringLiteral(":/img/mixer/nbqe_bak_advnet_mix_l.png")));
    backgroundM->setBackgroundPixmap(
        NS_Utilities_tollan::sharedPicture(on ? QStringLiteral(":/img/mixer/nbqe_bak_voi_advnet_mix_m.png")
                                              : QStringLiteral(":/img/mixer/nbqe_bak_advnet_mix_m.png")));
    lbar()->voiceMode(on);
    MixerADvNETBase_tollan::voiceMode(on);
}

void MixerADvNETL::applyLayout()
{
    MixerADvNETBase_tollan::applyLayout();
    backgroundL->setVisible(isStretched());
    backgroundM->setVisible(!isStretched());
    mixerViewsApplyCommonColumns(commonColumns(), isStretched());
    lbar()->stretch(isStretched());
}
