/*
 * Lists the phrases and writes the chosen number into the current part. setMemAPI fills the list;
 * setPart then reads the part's phrase into m_savedPhrase, which later choices leave alone, so
 * that the undo step and Cancel both lead back to it. m_changed tells whether a choice was written
 * since then, and closing the widget forgets the part so that the next opening reads its phrase
 * afresh.
 */
#include "addons/maineditor/tree/LibraryPhrase.h"

#include "addons/maineditor/tree/LibraryEntryText.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/utilities/Utilities.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QDataStream>
#include <QMap>
#include <QPixmap>

#include <memory>

namespace {

// Reads, writes and undo steps all address the phrase by this block, the part and the parameter
// below; they must stay the same for an undo to reach what was written.
constexpr short kPhraseAuditionBlock = 210;
constexpr short kPhraseNumberParam = 1;

} // namespace

LibraryPhrase::LibraryPhrase(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : LibrarySuperClass_tollan(parent, owner)
{
    label->setBackgroundPixmap(
        NS_Utilities_tollan::sharedPicture(QStringLiteral(":/img/library/nbqe_txt_phr_lib.png")));
    frameCategoryBankSelect->hide();
    frameRefresh->hide();
    frameFavorite->hide();
    frameAudition->hide();
    list = new CLibraryList_tollan(this, QStringLiteral("Category/Name"), 135, Qt::AlignLeft | Qt::AlignVCenter, false,
                                   -1, true, false);
    list->setGeometry(12, 31, 476, 461);
    list->addColumn(QStringLiteral("No."), 24, Qt::AlignRight | Qt::AlignVCenter);
}

void LibraryPhrase::setMemAPI(IMemAPI* memory)
{
    list->beginRefill();
    if (auto* core = dynamic_cast<VornIMemAPI_tollan*>(memory)) {
        QMap<unsigned, QString> phrases;
        core->MAPI_getPhraseList(phrases);
        for (auto it = phrases.cbegin(); it != phrases.cend(); ++it) {
            const QStringList parts = it.value().split(QLatin1Char(':'), Qt::KeepEmptyParts);
            // A text without a code has no category; the whole text is its name.
            QString category = QStringLiteral("---");
            QString name = parts.first();
            if (parts.size() > 1) {
                QString found;
                if (core->MAPI_getPhraseCategoryName(unsigned(parts.first().toInt()), &found) == S_OK)
                    category = found;
                name = parts.at(1);
            }
            // The key is only shown here. setPart and programChange work out the number from the
            // entry index, which relies on keys running 1, 2, 3 without a gap.
            list->addEntry(category, name, {QString::number(it.key())}, 0, false, false, false);
        }
    }
    list->endRefill();
    disconnectList();
    connectList();
    LibrarySuperClass_tollan::setMemAPI(memory);
}

void LibraryPhrase::setPart(int part)
{
    // A repeated call for the same part must not read the phrase again: m_savedPhrase would become
    // the user's latest choice and Cancel would lose the opening one.
    if (part == m_part)
        return;
    // Has to come before m_part and m_savedPhrase change, as the step is built from both.
    pushUndo();
    m_part = part;
    m_changed = false;
    if (m_memAPI && list) {
        m_savedPhrase = m_memAPI->MAPI_getIndParam(kPhraseAuditionBlock, kPhraseNumberParam, short(part), false, nullptr);
        // No row of the previous part stays current when this phrase has none.
        list->release();
        list->setCurrentEntry(m_savedPhrase - 1);
    }
}

void LibraryPhrase::programChange(int index)
{
    if (!m_memAPI || m_part < 0)
        return;
    // Entry 4 writes phrase 5; setPart goes the other way with m_savedPhrase - 1.
    m_memAPI->MAPI_setIndParam(kPhraseAuditionBlock, kPhraseNumberParam, short(m_part), index + 1,
                               m_memAPI->MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
    m_changed = true;
}

void LibraryPhrase::pushUndo()
{
    // No part below 0 has a phrase: a step for it would undo nothing real.
    if (m_memAPI && m_changed && m_part >= 0) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->open(QIODevice::WriteOnly);
        {
            // The inner scope ends the stream before the buffer it writes to is closed.
            QDataStream stream(buffer.get());
            const IMemAPI::TSingleBaseAddress address{kPhraseAuditionBlock, short(m_part), kPhraseNumberParam};
            TParamInfoWriter(address, m_savedPhrase, &stream, kPhraseNumberParam);
        }
        buffer->close();
        // From here on this class no longer owns the buffer; release gives up the pointer without
        // deleting it.
        m_memAPI->MAPI_pushUndoObject(buffer.release());
    }
    // Cleared even when no step was pushed, so a second call cannot record the same change twice.
    m_changed = false;
}

void LibraryPhrase::decideClose()
{
    // A keyboard choice still waiting is applied first, so its step is recorded too.
    if (list)
        list->commitShownChoice();
    pushUndo();
    LibrarySuperClass_tollan::decideClose();
}

void LibraryPhrase::cancelClose()
{
    // Written only after a change, so cancelling an untouched library sends nothing to the part.
    if (m_memAPI && m_changed && m_part >= 0)
        m_memAPI->MAPI_setIndParam(kPhraseAuditionBlock, kPhraseNumberParam, short(m_part), m_savedPhrase,
                                   m_memAPI->MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
    // The phrase of the opening moment is back: nothing is left to undo.
    m_changed = false;
    LibrarySuperClass_tollan::cancelClose();
}

void LibraryPhrase::closeEvent(QCloseEvent* event)
{
    LibrarySuperClass_tollan::closeEvent(event);
    // With -1 the next setPart gets past its early return even for the same part, and until then
    // programChange writes nothing.
    m_part = -1;
}
