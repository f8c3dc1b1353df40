#pragma once
// The further parameters a widget copies together with its own (its
// "undoNamedAddressList"): one notifier per named address of the text,
// each a child of the widget, so that binding the page binds them too.
#include <QList>
#include <QPointer>
#include <QString>

class CSimpleNotifier_tollan;
class QDataStream;
class QObject;

class TUndoAddressList {
public:
    explicit TUndoAddressList(QObject* owner);
    // Deletes the notifiers that still exist.
    ~TUndoAddressList();

    TUndoAddressList(const TUndoAddressList&) = delete;
    TUndoAddressList& operator=(const TUndoAddressList&) = delete;

    const QString& text() const { return m_text; }
    // Replaces the notifiers by one per ";"-separated part of text (empty
    // parts included); none for an empty text.
    void setText(const QString& text);
    const QList<QPointer<CSimpleNotifier_tollan>>& notifiers() const { return m_notifiers; }

    // Appends a record for every notifier that still exists, is connected
    // and ready, with its current value.
    void copyRecords(QDataStream& stream) const;

private:
    void clear();

    QObject* m_owner;
    QString m_text;
    QList<QPointer<CSimpleNotifier_tollan>> m_notifiers;
};
