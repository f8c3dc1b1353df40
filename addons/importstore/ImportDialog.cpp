/*
 * Runs the copying of voices from an opened library file into user bank slots. Opening fills the
 * left list; a change of selection or view then makes selectChanged decide whether the Import
 * button shows, by comparing the bank types of source and target. Import takes either the selected
 * voices or a whole folder, and both ways end in importEntries, which writes voice by voice
 * through importVoice and then starts one bulk send. attached must run after construction, as it
 * creates the lists. A write can run events, so the dialog may be gone when it returns.
 */
#include "addons/importstore/ImportDialog.h"

#include "EditorSettings.h"
#include "IPrefsQuery.h"
#include "addons/importstore/ImportList.h"
#include "addons/importstore/UserBankList.h"
#include "addons/librarylist/LibraryList.h"
#include "addons/importstore/ImportStoreAddresses.h"
#include "addons/importstore/ImportStoreMessages.h"
#include "console/VornIMemAPI.h"
#include "framework/appserver/AppServer.h"
#include "framework/utilities/DocumentFramework.h"
#include "framework/utilities/Utilities.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSettings>
#include <QThread>

namespace {


QString platformFileChooser(QWidget* parent, const QString& folder, const QString& filter) {
    return NS_Utilities_tollan::chooseFileToOpen(parent, QString(), folder, filter);
}

} // namespace

Import_tollan::FileChooser Import_tollan::fileChooser = &platformFileChooser;

const char Import_tollan::kFileFilter[] =
    "NEBLA-TOLLAN Editor Files (*.q1e);;NEBLA QE Editor Files (*.q0e);;NEBLA KV & JQ Voice Editor files "
    "(*.k7e);;NEBLA KV & JQ Multi Part Editor files (*.p2e *.p4e);;NEBLA-VARDO Voice Editor files "
    "(*.k9e);;NEBLA-VARDO Multi Part Editor files (*.p3e);;NEBLA QE All (*.q0a);;NEBLA QE All Voice (*.q0v)";

Import_tollan::Import_tollan(QWidget* parent)
    : QFrame(parent),
      // Drawn per dialog: a drag from another dialog or program never matches.
      m_token(QRandomGenerator::global()->generate()) {
    // The dialog deletes itself when closed, so it must live on the heap, and a pointer kept
    // across events must be guarded.
    setAttribute(Qt::WA_DeleteOnClose);
    setupUi(this);
    setContextMenuPolicy(Qt::NoContextMenu);
    NS_Utilities_tollan::adjustFont(this);
    connect(btnFileOpen, &QAbstractButton::clicked, this, &Import_tollan::fileOpenClicked);
    connect(btnImport, &QAbstractButton::clicked, this, &Import_tollan::importClicked);
    connect(buttonBank, &QAbstractButton::toggled, this, &Import_tollan::bankClicked);
    connect(buttonCategory, &QAbstractButton::toggled, this, &Import_tollan::categoryClicked);
    auto* escape = new QAction(this);
    escape->setShortcut(QKeySequence(QStringLiteral("Escape")));
    connect(escape, &QAction::triggered, this, &QWidget::close);
    addAction(escape);
    showFileName();
}

void Import_tollan::showFileName() {
    // The file's caption is in the picture: the one with it once a file is open.
    const bool open = !m_path.isEmpty();
    lblFileName->setText(open ? bareFileName(m_path) : QString());
    lblFileName->setVisible(open);
    showBackground();
}

// isHidden tells whether a widget was itself hidden, which also holds before the dialog is on
// screen; isVisible would be false for its children then and pick the wrong picture.
void Import_tollan::showBackground() {
    // The picture of the state the dialog shows: with the file's name, with the Import button.
    const unsigned switches = (lblFileName->isHidden() ? 0u : CaptionSwitch::file) |
                              (btnImport->isHidden() ? 0u : CaptionSwitch::chosen);
    importBackground->setBackgroundPixmap(NS_Utilities_tollan::sharedPicture(captionPicture(CaptionState::page, switches)));
}

// Builds the lists outside the constructor, where the virtual vornMemAPI would not yet reach a
// derived class's override.
void Import_tollan::attached() {
    VornIMemAPI_tollan* memory = vornMemAPI();
    m_importList = new ImportList(this, memory, ImportList::kCategoryView, m_token);
    m_importList->setGeometry(79, 98, 491, 461);
    m_importList->show();
    connect(searchWord, &QLineEdit::textChanged, m_importList.data(), &ImportList::search);
    connect(m_importList.data(), &ImportList::clickCategory, this, &Import_tollan::categoryClick);
    connect(m_importList.data(), &ImportList::clickBank, this, &Import_tollan::bankClick);
    connect(m_importList.data(), &ImportList::selectChanged, this, &Import_tollan::selectChanged);

    m_userBankList = new ImportUserBankList(this, memory);
    m_userBankList->move(581, 98);
    m_userBankList->show();
    connect(m_userBankList.data(), &UserBankList::selectChanged, this, &Import_tollan::selectChanged);

    // Clicked only once both lists exist and are connected: a view change makes the import list
    // emit selectChanged, which reads both lists.
    buttonCategory->click();
    btnImport->hide();
    showBackground();
}

// setView clears the selection and ImportList::search reaches only the shown view, so the search
// word has to be applied again after a switch.
void Import_tollan::viewChanged(int view) {
    if (!m_importList) return;
    m_importList->setView(view);
    m_importList->search(searchWord->text());
    if (CLibraryList_tollan* list = m_importList->currentView()) {
        buttonBank->setFocusProxy(list);
        buttonCategory->setFocusProxy(list);
    }
}

void Import_tollan::bankClicked() {
    viewChanged(ImportList::kBankView);
}

void Import_tollan::categoryClicked() {
    viewChanged(ImportList::kCategoryView);
}

// The list's request goes through the button, so that the button's checked state and the shown
// view change together.
void Import_tollan::bankClick() {
    buttonBank->click();
}

void Import_tollan::categoryClick() {
    buttonCategory->click();
}

// Without a separator lastIndexOf gives -1 and the whole text is kept. "a/b\c.q1e" becomes
// "b\c.q1e" and then "c.q1e".
QString Import_tollan::bareFileName(const QString& path) {
    const QString afterSlash = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return afterSlash.mid(afterSlash.lastIndexOf(QLatin1Char('\\')) + 1);
}

void Import_tollan::fileOpenClicked() {
    VornIMemAPI_tollan* memory = vornMemAPI();
    if (!memory) return;
    auto* documents = dynamic_cast<NS_Utilities_tollan::TDocuSaveLoad*>(memory->MAPI_qself());
    IPrefsQuery* prefs = memory->MAPI_prefs();
    if (!documents || !prefs) return;
    // The chooser starts in the stored folder. After a choice the folder is read back from the
    // document object and saved before the file is opened, so it is remembered even if the file is
    // then refused; a cancel leaves the preference as it was.
    documents->DSL_setWorkingDirectry(prefs->value(kFolderPreference).toString());
    const QString path = fileChooser ? fileChooser(this, documents->DSL_getWorkingDirectry(), QString::fromLatin1(kFileFilter))
                                     : QString();
    if (path.isEmpty()) return;
    documents->DSL_setWorkingDirectry(path);
    prefs->setValue(kFolderPreference, documents->DSL_getWorkingDirectry());
    QSettings settings(QSettings::UserScope, QString::fromLatin1(NS_EditorSettings_tollan::kSettingsOrganisation),
                       QString::fromLatin1(NS_EditorSettings_tollan::kSettingsApplication));
    prefs->saveToSettings(settings);
    openPath(path);
}

// m_path is cleared again if the list refuses the file, so after this call a non-empty m_path
// means an open file. The preset refusal stands only when there is no import list, since openFile
// words its own failures. The wait cursor is restored before any message is shown.
void Import_tollan::openPath(const QString& path) {
    const bool onMainThread = QThread::currentThread() == qApp->thread();
    if (onMainThread) QApplication::setOverrideCursor(Qt::WaitCursor);
    searchWord->clear();
    m_path = path;
    Transfer::Ending refused{Transfer::Kind::ImportFile, Transfer::Outcome::Failed, Transfer::Reason::NotALibraryFile};
    if (!m_importList || !m_importList->openFile(path, nullptr, &refused)) m_path.clear();
    showFileName();
    if (!m_path.isEmpty() && m_importList) m_importList->update();
    if (onMainThread) QApplication::restoreOverrideCursor();
    selectChanged();
    // An empty list alone does not tell a file that could not be read: the
    // refusal names the file and why, as the Open's does (a damaged editor
    // document with the Open's reason).
    if (m_path.isEmpty()) {
        refused.target = QDir::toNativeSeparators(path);
        NS_ImportStoreMessage_tollan::showFileRefusal(this, vornMemAPI(), refused);
    }
}

// Two cases can show the button: a selected voice with a current user entry, or, in the bank view,
// a current folder on each side. Only the first voice is compared here; importVoice checks the
// others one by one during the batch.
void Import_tollan::selectChanged() {
    bool visible = false;
    if (m_importList && m_userBankList) {
        const QList<int> selected = m_importList->selectedEntries();
        const int user = m_userBankList->currentEntry();
        if (!selected.isEmpty() && user >= 0) {
            visible = canImport(selected.first(), user);
        } else if (m_importList->view() == ImportList::kBankView) {
            const int fileFirst = m_importList->firstEntryOfCurrentFolder();
            const int userFirst = m_userBankList->firstEntryOfCurrentFolder();
            if (fileFirst >= 0 && userFirst >= 0) visible = canImport(fileFirst, userFirst);
        }
    }
    btnImport->setVisible(visible);
    showBackground();
}

// Entry numbers count within the view the import list shows at the moment, so one kept across a
// view switch may name another voice. The two banks need not be the same, only of the same type.
bool Import_tollan::canImport(int fileEntry, int userEntry) const {
    VornIMemAPI_tollan* memory = vornMemAPI();
    if (!memory || !m_importList || !m_userBankList || fileEntry < 0 || userEntry < 0) return false;
    int fileBank = 0;
    int userBank = 0;
    if (!m_importList->bankAndProgramOf(fileEntry, &fileBank, nullptr)) return false;
    if (!m_userBankList->slotOf(userEntry, &userBank, nullptr)) return false;
    return memory->MAPI_getVoiceBankType(VoiceBank::Bank(fileBank)) ==
           memory->MAPI_getVoiceBankType(VoiceBank::Bank(userBank));
}

void Import_tollan::importClicked() {
    CAppServertollan::PrepareForBusyAction();
    if (!m_importList || !m_userBankList) return;
    const QList<int> selected = m_importList->selectedEntries();
    const int user = m_userBankList->currentEntry();
    if (!selected.isEmpty() && user >= 0) {
        importEntries(selected, user);
        return;
    }
    const int fileFirst = m_importList->firstEntryOfCurrentFolder();
    const int userFirst = m_userBankList->firstEntryOfCurrentFolder();
    if (fileFirst >= 0 && userFirst >= 0) importFolder(fileFirst, userFirst);
}

// userEntry only picks the target folder: writing starts at that folder's first entry, wherever in
// it userEntry lies.
bool Import_tollan::importFolder(int fileEntry, int userEntry) {
    if (!m_importList || !m_userBankList) return false;
    const QList<int> files = m_importList->folderEntriesOf(fileEntry);
    const QList<int> users = m_userBankList->folderEntriesOf(userEntry);
    if (users.isEmpty()) return false;
    return importEntries(files, users.first());
}

// Voice i goes to entry firstUserEntry + i. With five voices from entry 10 on and entry 13 in the
// next bank, entries 10 to 12 are written and the result is still true, since reaching the bank's
// end is no failure. An empty list also returns true. fileEntries is read after the dialog may be
// gone, so it must not belong to the dialog.
bool Import_tollan::importEntries(const QList<int>& fileEntries, int firstUserEntry) {
    VornIMemAPI_tollan* memory = vornMemAPI();
    if (!memory || !m_userBankList) return false;
    int firstBank = 0;
    if (!m_userBankList->slotOf(firstUserEntry, &firstBank, nullptr)) return false;
    int written = 0;
    bool failed = false;
    // Queuing a voice for the instrument and the send wait with events running:
    // a page freed meanwhile ends the batch and is not touched again.
    QPointer<Import_tollan> alive(this);
    for (int i = 0; i < fileEntries.size(); ++i) {
        const int target = firstUserEntry + i;
        int bank = 0;
        // The import never runs past the end of the first target bank.
        if (!m_userBankList->slotOf(target, &bank, nullptr) || bank != firstBank) break;
        const bool imported = importVoice(fileEntries[i], target);
        if (imported) ++written;
        if (!alive) {
            // With the dialog gone the batch counts as complete only if this voice was written and
            // was the last: at i = 1 of 3 voices, 2 < 3 makes it failed.
            failed = !imported || i + 1 < fileEntries.size();
            break;
        }
        if (!imported) {
            warnVoiceFailed(fileEntries[i], target);
            failed = true;
            break;
        }
    }
    // The voices written are queued for the instrument whether or not the
    // batch ended early; with none queued there is nothing to wait for.
    if (written > 0) memory->MAPI_synchronousBulkSendStart();
    if (!alive) return !failed;
    if (CLibraryList_tollan* list = m_userBankList->libraryList()) list->update();
    return !failed;
}

void Import_tollan::warnVoiceFailed(int fileEntry, int userEntry) {
    Transfer::Ending ending{Transfer::Kind::ImportVoice, Transfer::Outcome::Failed, Transfer::Reason::VoiceNotWritten};
    if (m_importList) m_importList->namesOf(fileEntry, nullptr, &ending.detail);
    int bank = 0;
    int number = 0;
    if (m_userBankList && m_userBankList->slotOf(userEntry, &bank, &number))
        ending.target = VornIMemAPI_tollan::storeTarget(unsigned(bank), number);
    NS_ImportStoreMessage_tollan::showEnding(this, vornMemAPI(), ending);
}

// error ends with the code of the last core call made, the read or the write; a code of zero or
// above counts as success.
bool Import_tollan::importVoice(int fileEntry, int userEntry, HRESULT* error) {
    VornIMemAPI_tollan* memory = vornMemAPI();
    if (error) *error = E_FAIL;
    std::uint32_t key = 0;
    int bank = 0;
    int number = 0;
    if (!memory || !canImport(fileEntry, userEntry) || !m_importList->keyOf(fileEntry, &key) ||
        !m_userBankList->slotOf(userEntry, &bank, &number))
        return false;
    QByteArray data;
    if (!m_importList->readVoiceData(key, &data, error)) return false;
    QString text;
    QString name;
    // Both names are copied before the write, because events running during it could refill the
    // list and change what fileEntry means.
    m_importList->namesOf(fileEntry, &text, &name);
    const QByteArray catalogue = text.toLocal8Bit();
    // Online the write may wait for the transfer flag with events running.
    QPointer<Import_tollan> alive(this);
    const HRESULT written = memory->MAPI_setBankVoiceParam(catalogue.constData(), data, VoiceBank::Bank(bank), number);
    if (error) *error = written;
    if (written < 0) return false;
    memory->MAPI_setIndParam(NS_ImportStoreAddress_tollan::kEditFlagBlock, NS_ImportStoreAddress_tollan::kEditFlagAll, 0, 1, memory->MAPI_dirtyAllFlags(nullptr),
                             IMemAPI::EPostAction_Default);
    // Slots count from 0 but are shown from 1: number 0 appears as "1".
    if (alive) m_userBankList->setEntry(userEntry, name, {QString::number(number + 1)});
    return true;
}
