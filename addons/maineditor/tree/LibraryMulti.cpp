/*
 * Lists the multis of the named banks and loads the chosen one on acceptance. setMemAPI fills the
 * list together with a parallel list of bank and number pairs; programChange stores just an entry
 * index, and decideClose has loadChosen resolve it against those pairs. The pending choice is
 * dropped when it is loaded, when the list is refilled and when the widget closes.
 */
#include "addons/maineditor/tree/LibraryMulti.h"

#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornIMemAPI.h"
#include "framework/utilities/Utilities.h"

#include <QCloseEvent>
#include <QMap>
#include <QPixmap>
#include <QtGlobal>

LibraryMulti::LibraryMulti(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : LibrarySuperClass_tollan(parent, owner)
{
    label->setBackgroundPixmap(
        NS_Utilities_tollan::sharedPicture(QStringLiteral(":/img/library/nbqe_txt_multi_lib.png")));
    frameCategoryBankSelect->hide();
    frameRefresh->hide();
    frameFavorite->hide();
    frameAudition->hide();
    list = new CLibraryList_tollan(this, QStringLiteral("Bank/Name"), 135, Qt::AlignLeft | Qt::AlignVCenter, false,
                                   -1, true, false);
    list->setGeometry(12, 31, 476, 461);
    list->addColumn(QStringLiteral("No."), 24, Qt::AlignRight | Qt::AlignVCenter);
}

void LibraryMulti::setMemAPI(IMemAPI* memory)
{
    LibrarySuperClass_tollan::setMemAPI(memory);
    list->beginRefill();
    m_multiEntries.clear();
    m_chosen = false;
    if (auto* core = dynamic_cast<VornIMemAPI_tollan*>(memory)) {
        QMap<unsigned, QMap<unsigned, QString>> multis;
        core->MAPI_getMultiList(multis);
        for (auto bank = multis.cbegin(); bank != multis.cend(); ++bank) {
            QString bankText;
            // The whole bank is skipped. Entries and pairs still match, because both are added
            // together in the inner loop.
            if (core->MAPI_getMultiBankName(bank.key(), &bankText) != S_OK)
                continue;
            for (auto multi = bank->cbegin(); multi != bank->cend(); ++multi) {
                // Numbers count from 0 inside and are shown from 1: number 0 appears as 1.
                list->addEntry(bankText, multi.value(), {QString::number(multi.key() + 1)}, 0, false, false, false);
                m_multiEntries.append({bank.key(), multi.key()});
            }
        }
    }
    list->endRefill();
    // Disconnecting first keeps a repeated call from connecting the same signals twice, which
    // would make one click act twice.
    disconnectList();
    connectList();
}

void LibraryMulti::programChange(int index)
{
    // The index is not checked here; loadChosen does that before using it.
    m_chosen = true;
    m_chosenIndex = index;
}

void LibraryMulti::loadChosen()
{
    auto* memory = dynamic_cast<VornIMemAPI_tollan*>(m_memAPI);
    const int index = m_chosenIndex;
    // A choice is loaded once: a later OK must not load it over the user's edits.
    m_chosen = false;
    if (!memory || index < 0 || index >= m_multiEntries.size())
        return;
    const MultiEntry entry = m_multiEntries.at(index);
    // Both objects last until the function returns, so they span the change and the flush, and the
    // early return ends them too.
    NS_Utilities_tollan::TWaitCursor waiting;
    MidiSendSuspender suspended(mainEditor, false);
    const HRESULT result = memory->MAPI_multiChange(entry.bank, entry.number);
    if (result != S_OK) {
        // Nothing new was loaded: the histories still fit the multi as it is.
        qWarning("multi library: loading multi %u of bank %u failed (0x%08x); the undo history is kept",
                 entry.number + 1, entry.bank, unsigned(result));
        return;
    }
    // The recorded steps belong to the multi that has just been replaced.
    memory->MAPI_flushUndoBuffers();
}

void LibraryMulti::decideClose()
{
    // A keyboard choice still waiting is what the list shows chosen: take it first.
    if (list)
        list->commitShownChoice();
    // Tested after the commit above, because that commit may be what sets m_chosen through
    // programChange.
    if (m_memAPI && m_chosen)
        loadChosen();
    LibrarySuperClass_tollan::decideClose();
}

void LibraryMulti::externalClose()
{
    cancelClose();
}

void LibraryMulti::closeEvent(QCloseEvent* event)
{
    LibrarySuperClass_tollan::closeEvent(event);
    // Cancel leaves the choice set; without this the OK of the next opening would load it.
    m_chosen = false;
}
