#include "addons/maineditor/mixer/MixerViews.h"

#include "addons/maineditor/mixer/MixerPartSelect.h"

#include <QLabel>
#include <QPushButton>

namespace {

constexpr char kMixerViewsSelectImage[] = ":/img/mixer/nbqe_nsw_mixr_select_s.png";
constexpr char kMixerViewsWideSelectImage[] = ":/img/mixer/nbqe_nsw_mixr_select_l.png";

QPushButton* mixerViewsMakeButton(QWidget* parent, const char* name, bool checkable)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(checkable);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// A translucent cover over a whole view.
QLabel* mixerViewsMakeMask(QWidget* parent, const QColor& colour)
{
    auto* mask = new QLabel(parent);
    mask->setAutoFillBackground(true);
    QPalette palette = mask->palette();
    palette.setColor(QPalette::Window, colour);
    mask->setPalette(palette);
    mask->hide();
    return mask;
}

} // namespace

MixerViewBase_tollan::MixerViewBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : QFrame(parent), m_owner(owner), m_commonRow(new QFrame(this))
{
    m_commonRow->setObjectName(QStringLiteral("frameMultiCommon"));
    m_commonRow->setGeometry(kRowLeft, kCommonRowTop, kRowWidth, kRowHeight);
    m_commonButton = new CMixerPartSelect(this, m_commonRow, QStringLiteral("G"),
                                          QString::fromLatin1(kMixerViewsSelectImage),
                                          m_commonRow->x() + 1, m_commonRow->y() + 6);
    m_commonButton->setObjectName(QStringLiteral("commonSelect"));
    m_commonButton->setEditFlagType(CMixerPartSelect::kEditFlagCommon);
    m_commonButton->setFocusPolicy(Qt::StrongFocus);
    m_multiMask = mixerViewsMakeMask(this, QColor(255, 255, 255, 128));
}

MixerViewBase_tollan::~MixerViewBase_tollan() = default;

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
    checkSelect(-1);
}

void MixerViewBase_tollan::checkSelect(int index)
{
    if (QAbstractButton* button = index < 0 ? commonSelectButton() : selectButton(index))
        button->setChecked(true);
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
    update();
}

void MixerViewBase_tollan::multiCompareMode(bool on)
{
    m_multiCompare = on;
    m_multiMask->setGeometry(rect());
    m_multiMask->setVisible(on);
    m_commonButton->compareMode(on);
    for (CMixerPartSelect* button : m_selectButtons)
        button->compareMode(on);
    if (on) {
        m_multiMask->raise();
        raiseSelectButtons();
    }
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

MixerPartBarBase_tollan::MixerPartBarBase_tollan(QWidget* parent, int part) : QFrame(parent), m_part(part) {}

void MixerPartBarBase_tollan::setVoiceLibraryMark(bool on)
{
    m_voiceLibraryMark = on;
    if (on)
        repaint();
}

MixerADvNETBarBase_tollan::MixerADvNETBarBase_tollan(QWidget* parent, int number) : QFrame(parent), m_number(number) {}

// ---- multi parts -----------------------------------------------------------------------

MixerPartBase_tollan::MixerPartBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : MixerViewBase_tollan(parent, owner), m_muteAll(mixerViewsMakeButton(this, "muteAll", false)),
      m_tab(mixerViewsMakeButton(this, "audioInputTab", false)),
      m_voiceLibrary(mixerViewsMakeButton(this, "voiceLibrary", false)),
      m_multiLibrary(mixerViewsMakeButton(this, "multiLibrary", false)),
      m_voiceMask(mixerViewsMakeMask(this, QColor(125, 170, 255, 128)))
{
}

void MixerPartBase_tollan::addBar(MixerPartBarBase_tollan* bar)
{
    const int part = int(m_bars.size());
    m_bars << bar;
    bar->setGeometry(kRowLeft, kFirstRowTop + kRowPitch * part, kRowWidth, kRowHeight);
    addSelectButton(bar, QString::number(part + 1), QString::fromLatin1(kMixerViewsSelectImage),
                    CMixerPartSelect::kEditFlagVoice);
}

MixerPartBarBase_tollan* MixerPartBase_tollan::bar(int part) const
{
    return part >= 0 && part < m_bars.size() ? m_bars[part] : nullptr;
}

void MixerPartBase_tollan::setPart(int part)
{
    checkSelect(part);
}

void MixerPartBase_tollan::voiceCompareMode(bool on)
{
    m_voiceCompare = on;
    m_voiceMask->setGeometry(rect());
    m_voiceMask->setVisible(on);
    if (on)
        m_voiceMask->raise();
}

void MixerPartBase_tollan::multiLibraryOpen(bool on)
{
    m_multiLibraryMark = on;
    update();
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
    update();
}

MixerPartS::MixerPartS(QWidget* parent, MainEditorIEditorExtensions_tollan* owner) : MixerPartBase_tollan(parent, owner)
{
    for (int part = 0; part < kParts; ++part)
        addBar(new MixerPartSBar(this, part));
}

MixerPartL::MixerPartL(QWidget* parent, MainEditorIEditorExtensions_tollan* owner) : MixerPartBase_tollan(parent, owner)
{
    for (int part = 0; part < kParts; ++part)
        addBar(new MixerPartLBar(this, part));
}

// ---- voice mode ------------------------------------------------------------------------

MixerVoiceBase_tollan::MixerVoiceBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : MixerViewBase_tollan(parent, owner), m_voiceRow(makeRow(0)),
      m_tab(mixerViewsMakeButton(this, "audioInputTab", false)),
      m_voiceLibrary(mixerViewsMakeButton(this, "voiceLibrary", false)),
      m_voiceMask(mixerViewsMakeMask(this, QColor(125, 170, 255, 128)))
{
    m_voiceRow->setObjectName(QStringLiteral("frameVoicePart"));
    addSelectButton(m_voiceRow, QStringLiteral("V"), QString::fromLatin1(kMixerViewsSelectImage),
                    CMixerPartSelect::kEditFlagVoice);
}

void MixerVoiceBase_tollan::setVoicePart()
{
    checkSelect(0);
}

void MixerVoiceBase_tollan::voiceCompareMode(bool on)
{
    m_voiceCompare = on;
    m_voiceMask->setGeometry(rect());
    m_voiceMask->setVisible(on);
    if (on)
        m_voiceMask->raise();
}

void MixerVoiceBase_tollan::voiceLibraryOpen(bool on)
{
    m_voiceLibraryMark = on;
    if (on)
        repaint();
}

void MixerVoiceBase_tollan::updateNoteOn(bool on)
{
    if (memAPI())
        selectButton(0)->setNoteOn(on);
}

void MixerVoiceBase_tollan::noteStatusClear()
{
    if (memAPI())
        selectButton(0)->clearNoteStatus();
}

int MixerVoiceBase_tollan::noteCount() const
{
    return selectButton(0)->noteCount();
}

void MixerVoiceBase_tollan::updateVoiceInfo()
{
    update();
}

// ---- audio input -----------------------------------------------------------------------

MixerADvNETBase_tollan::MixerADvNETBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : MixerViewBase_tollan(parent, owner), m_tab(mixerViewsMakeButton(this, "partTab", false))
{
}

void MixerADvNETBase_tollan::setBar(MixerADvNETBarBase_tollan* bar)
{
    m_bar = bar;
    bar->setGeometry(kRowLeft, kFirstRowTop, kRowWidth, kRowHeight);
    // No edit-flag mark and no receive light on this row.
    addSelectButton(bar, QStringLiteral("vNET"), QString::fromLatin1(kMixerViewsWideSelectImage), -1);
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

MixerADvNETS::MixerADvNETS(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : MixerADvNETBase_tollan(parent, owner)
{
    setBar(new MixerADvNETSBar(this, 1));
}

MixerADvNETL::MixerADvNETL(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : MixerADvNETBase_tollan(parent, owner)
{
    setBar(new MixerADvNETLBar(this, 1));
}
