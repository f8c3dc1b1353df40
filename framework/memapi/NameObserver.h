#pragma once
// Binds a name stored in a group of parameters (four characters to a
// parameter, the first in the most significant byte) to a line edit: the
// edit shows the stored name and writes what the user enters back.
#include "framework/memapi/MemProxy.h"

#include <QObject>
#include <QString>

#include <atomic>

class TNameObserver_tollan : public QObject, public TMemProxy_tollan {
    Q_OBJECT

public:
    // The name group's parameters: firstCharacter / 4 to lastCharacter / 4
    // (4 for a long name of 16 characters, 1 for a short one of 4).
    TNameObserver_tollan(QObject* parent, QString namedAddress, int firstCharacter, int lastCharacter);
    ~TNameObserver_tollan() override;

    // An observer for the edit (null without one), following its edits.
    static TNameObserver_tollan* CreateAndConnect(QObject* edit, const QString& namedAddress, bool longName);

    void connectMemAPI() override;
    void disconnectMemAPI() override;

    int firstParameter() const { return m_first; }
    int lastParameter() const { return m_last; }
    // Places past the name are written as blanks (true) or zero bytes.
    bool padWithBlanks() const { return m_pad; }
    void setPadWithBlanks(bool pad) { m_pad = pad; }

public slots:
    void process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    void setLongName(QString name) { setName(false, name); }
    void setShortName(QString name) { setName(true, name); }
    void setShortNameFromParent();
    void setLongNameFromParent();
    void setName(bool shortName, QString name);
    QString getName() const { return m_name; }
    void reloadValues() { process(nullptr, 0, 0); }

signals:
    void nameChange(bool shortName, const QString& name);
    void nameChange(const QString& name);

private:
    // The parameters the name is read from and written to, from the
    // observer's own parameter on.
    template <typename Call>
    void forEachKey(Call call) const;
    void scheduleEmission();
    void emitChanges();
    void reloadName();
    void setNameFromParent(bool shortName);

    UINT8 m_first;
    UINT8 m_last;
    std::atomic<SINT32> m_pendingEmissions{0};
    QString m_name;
    bool m_pad = true;
};
