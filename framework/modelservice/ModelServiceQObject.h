#pragma once
// The Qt side of the model service: lives on the user-interface thread, runs
// the queued commit of pending notifications, carries the signals that show
// and hide a widget's parameter information, filters the events of bound
// widgets, and answers the document hooks with an empty document. The editor
// core derives its companion from it.
#include "framework/utilities/DocumentFramework.h"

#include <QObject>
#include <QString>

#include <atomic>

class ModelServiceIMemAPI_tollan;
class TMemProxy_tollan;

// The spellings that signal signatures and casts are looked up by.
using TMemProxy = TMemProxy_tollan;
namespace NS_Utilities = NS_Utilities_tollan;

#ifdef Q_MOC_RUN
class ModelServiceQObject : public QObject, public NS_Utilities::TDocuSaveLoad {
#else
class ModelServiceQObject_tollan : public QObject, public NS_Utilities::TDocuSaveLoad {
#endif
    Q_OBJECT

public:
    // Made off the user-interface thread, the object moves itself there.
    explicit ModelServiceQObject_tollan(ModelServiceIMemAPI_tollan* owner);
    ~ModelServiceQObject_tollan() override;

    // Null once the owner let go of it.
    ModelServiceIMemAPI_tollan* owner() const { return m_owner.load(); }
    void setOwner(ModelServiceIMemAPI_tollan* owner) { m_owner.store(owner); }

    // Moves a ModelServiceQObject_tollan to the application object's thread;
    // must run on the thread the object lives in.
    static void moveToQAppThread(QObject* object);

    QString DSL_moduleName() const override;
    QString DSL_hostAppName() const override;
    HRESULT DSL_newSession() override;
    void DSL_eraseCurrentDocument(int typeIndex) override;
    void DSL_updateDocumentStatus(QString& fileName) override;
    HRESULT DSL_saveViaStream(QDataStream& stream, int typeIndex) override;
    HRESULT DSL_loadViaStream(QDataStream& stream, int typeIndex) override;

signals:
    void updateRequest();
    void showInformation(TMemProxy* proxy);
    void hideInformation(TMemProxy* proxy);

public slots:
    void updateCommit();

private:
    std::atomic<ModelServiceIMemAPI_tollan*> m_owner;
};

// The meta-object's own name.
using ModelServiceQObject = ModelServiceQObject_tollan;
