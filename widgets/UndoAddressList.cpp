/*
 * Keeps one notifier for each part of a ";"-separated address text and writes their current values
 * to a stream as parameter records. setText drops the old set before building the new one.
 */
#include "widgets/UndoAddressList.h"

#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/SimpleNotifier.h"

#include <QDataStream>

TUndoAddressList::TUndoAddressList(QObject* owner) : m_owner(owner) {}

TUndoAddressList::~TUndoAddressList() {
    clear();
}

void TUndoAddressList::clear() {
    // The QPointer reads null for a notifier its owner has already deleted as a child, so nothing
    // is deleted twice.
    for (const QPointer<CSimpleNotifier_tollan>& notifier : std::as_const(m_notifiers))
        delete notifier.data();
    m_notifiers.clear();
}

void TUndoAddressList::setText(const QString& text) {
    m_text = text;
    clear();
    if (text.isEmpty())
        return;
    const QStringList parts = text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    for (const QString& part : parts) {
        auto* notifier = new CSimpleNotifier_tollan(m_owner, nullptr);
        notifier->setNamedAddress(part);
        m_notifiers.append(notifier);
    }
}

void TUndoAddressList::copyRecords(QDataStream& stream) const {
    for (const QPointer<CSimpleNotifier_tollan>& guarded : m_notifiers) {
        CSimpleNotifier_tollan* notifier = guarded.data();
        // A notifier that is gone, unconnected or not ready is skipped without leaving a gap in
        // the stream.
        if (!notifier || !notifier->connected || !notifier->memAPIReady() || !notifier->memAPI)
            continue;
        TParamInfoWriter(*notifier, notifier->getValue(), &stream, -1);
    }
}
