#include "addons/maineditor/tree/LibraryPopups.h"

#include "addons/maineditor/shell/MainEditorWindow.h"

LibrarySuperClass_tollan::LibrarySuperClass_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : QFrame(parent), m_owner(owner), m_cover(new QFrame(this))
{
    m_cover->hide();
}

LibrarySuperClass_tollan::~LibrarySuperClass_tollan() = default;

void LibrarySuperClass_tollan::setMemAPI(IMemAPI* memory)
{
    m_memAPI = memory;
}

void LibrarySuperClass_tollan::aboutToShowMenu(const QPoint&) {}

void LibrarySuperClass_tollan::cancel()
{
    closePopup(false);
}

void LibrarySuperClass_tollan::externalClose()
{
    closePopup(true);
}

void LibrarySuperClass_tollan::allOpen()
{
    m_allOpen = true;
}

void LibrarySuperClass_tollan::allClose()
{
    m_allOpen = false;
}

void LibrarySuperClass_tollan::closePopup(bool accepted)
{
    m_closed = true;
    m_closedAccepted = accepted;
    if (m_owner) {
        m_cover->setGeometry(rect());
        m_cover->raise();
        m_cover->show();
        m_owner->screenSlide(false, MainEditorIEditorExtensions_tollan::LibraryArea);
    } else {
        close();
    }
}

LibraryProgram::LibraryProgram(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : LibrarySuperClass_tollan(parent, owner)
{
}

void LibraryProgram::setViewMode(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    m_viewMode = mode;
    updateListView();
}

void LibraryProgram::updateListView()
{
    update();
}

LibraryVoice_tollan::LibraryVoice_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : LibraryProgram(parent, owner)
{
}

void LibraryVoice_tollan::setPart(int part, bool)
{
    m_part = part;
}

void LibraryVoice_tollan::voiceChange(int bank, int number)
{
    m_bank = bank;
    m_number = number;
}

bool LibraryVoice_tollan::canCopy() const
{
    return false;
}

bool LibraryVoice_tollan::canPaste() const
{
    return false;
}

bool LibraryVoice_tollan::isUserEntryAt(const QPoint&) const
{
    return false;
}

void LibraryVoice_tollan::doCopy() {}

void LibraryVoice_tollan::doPaste() {}

void LibraryVoice_tollan::doRename() {}

void LibraryVoice_tollan::doClearAllFavorites() {}

LibraryArpeggio::LibraryArpeggio(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : LibraryProgram(parent, owner)
{
}

void LibraryArpeggio::setPartSF(int part, int arpeggioButton)
{
    m_part = part;
    m_button = arpeggioButton;
}

LibraryWave::LibraryWave(QWidget* parent, MainEditorIEditorExtensions_tollan* owner) : LibraryProgram(parent, owner) {}

void LibraryWave::setPartElement(int part, int element)
{
    m_part = part;
    m_element = element;
}

LibraryPhrase::LibraryPhrase(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : LibrarySuperClass_tollan(parent, owner)
{
}

void LibraryPhrase::setPart(int part)
{
    m_part = part;
}

LibraryMulti::LibraryMulti(QWidget* parent, MainEditorIEditorExtensions_tollan* owner) : LibraryProgram(parent, owner)
{
}

void LibraryMulti::externalClose()
{
    closePopup(false);
}
