#include "addons/maineditor/mixer/MixerViews.h"

#include <QButtonGroup>
#include <QLabel>
#include <QMetaObject>
#include <QMutexLocker>
#include <QPushButton>

namespace {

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

MixerViewBase_tollan::MixerViewBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner, int selectCount)
    : QFrame(parent), m_owner(owner), m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    m_commonButton = mixerViewsMakeButton(this, "commonSelect", true);
    m_group->addButton(m_commonButton, -1);
    for (int i = 0; i < selectCount; ++i) {
        QPushButton* button = mixerViewsMakeButton(this, "select", true);
        m_group->addButton(button, i);
        m_selectButtons << button;
    }
    m_multiMask = mixerViewsMakeMask(this, QColor(255, 255, 255, 128));
}

MixerViewBase_tollan::~MixerViewBase_tollan() = default;

void MixerViewBase_tollan::setMemAPI(IMemAPI* memory)
{
    m_memAPI = memory;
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
    if (QAbstractButton* button = m_group->checkedButton())
        button->setFocus(Qt::OtherFocusReason);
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
    if (on) {
        m_multiMask->raise();
        raiseSelectButtons();
    }
}

void MixerViewBase_tollan::raiseSelectButtons()
{
    m_commonButton->raise();
    m_commonButton->setEnabled(true);
    for (QPushButton* button : m_selectButtons) {
        button->raise();
        button->setEnabled(true);
    }
}

QAbstractButton* MixerViewBase_tollan::commonSelectButton() const
{
    return m_commonButton;
}

QAbstractButton* MixerViewBase_tollan::selectButton(int index) const
{
    return index >= 0 && index < m_selectButtons.size() ? m_selectButtons[index] : nullptr;
}

int MixerViewBase_tollan::checkedSelect() const
{
    QAbstractButton* checked = m_group->checkedButton();
    if (!checked)
        return -2;
    return checked == m_commonButton ? -1 : int(m_selectButtons.indexOf(static_cast<QPushButton*>(checked)));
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
    : MixerViewBase_tollan(parent, owner, kParts), m_muteAll(mixerViewsMakeButton(this, "muteAll", false)),
      m_tab(mixerViewsMakeButton(this, "audioInputTab", false)),
      m_voiceLibrary(mixerViewsMakeButton(this, "voiceLibrary", false)),
      m_multiLibrary(mixerViewsMakeButton(this, "multiLibrary", false)),
      m_voiceMask(mixerViewsMakeMask(this, QColor(125, 170, 255, 128)))
{
}

void MixerPartBase_tollan::addBar(MixerPartBarBase_tollan* bar)
{
    m_bars << bar;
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
    if (part < 0 || part >= kParts)
        return;
    {
        QMutexLocker lock(&m_noteMutex);
        int& count = m_noteCounts[std::size_t(part)];
        count = on ? count + 1 : (count > 0 ? count - 1 : 0);
    }
    QMetaObject::invokeMethod(this, "update", Qt::QueuedConnection);
}

void MixerPartBase_tollan::noteStatusClear(int part)
{
    if (part < 0 || part >= kParts)
        return;
    {
        QMutexLocker lock(&m_noteMutex);
        m_noteCounts[std::size_t(part)] = 0;
    }
    update();
}

int MixerPartBase_tollan::noteCount(int part) const
{
    if (part < 0 || part >= kParts)
        return 0;
    QMutexLocker lock(&m_noteMutex);
    return m_noteCounts[std::size_t(part)];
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
    : MixerViewBase_tollan(parent, owner, 1), m_tab(mixerViewsMakeButton(this, "audioInputTab", false)),
      m_voiceLibrary(mixerViewsMakeButton(this, "voiceLibrary", false)),
      m_voiceMask(mixerViewsMakeMask(this, QColor(125, 170, 255, 128)))
{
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
    {
        QMutexLocker lock(&m_noteMutex);
        m_noteCount = on ? m_noteCount + 1 : (m_noteCount > 0 ? m_noteCount - 1 : 0);
    }
    QMetaObject::invokeMethod(this, "update", Qt::QueuedConnection);
}

void MixerVoiceBase_tollan::noteStatusClear()
{
    {
        QMutexLocker lock(&m_noteMutex);
        m_noteCount = 0;
    }
    update();
}

int MixerVoiceBase_tollan::noteCount() const
{
    QMutexLocker lock(&m_noteMutex);
    return m_noteCount;
}

void MixerVoiceBase_tollan::updateVoiceInfo()
{
    update();
}

// ---- audio input -----------------------------------------------------------------------

MixerADvNETBase_tollan::MixerADvNETBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : MixerViewBase_tollan(parent, owner, 1), m_tab(mixerViewsMakeButton(this, "partTab", false))
{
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
