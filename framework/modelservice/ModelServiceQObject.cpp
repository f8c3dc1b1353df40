#include "framework/modelservice/ModelServiceQObject.h"

#include "framework/modelservice/ModelServiceIMemAPI.h"
#include "framework/utilities/Utilities.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

namespace {

Q_LOGGING_CATEGORY(lcCompanion, "tollan.modelservice.companion")

const char kModuleName[] = "NEBLA-TOLLAN Editor";

} // namespace

ModelServiceQObject_tollan::ModelServiceQObject_tollan(ModelServiceIMemAPI_tollan* owner)
    : QObject(nullptr), m_owner(owner) {
    // Made on another thread: the object moves to the user-interface thread
    // right away, from the thread it lives in, which is the only thread that
    // may push it.
    if (!NS_Utilities_tollan::mainThreadRunning())
        moveToQAppThread(this);
    // One commit per request, later, from the event loop of the object's thread.
    connect(this, &ModelServiceQObject_tollan::updateRequest, this, &ModelServiceQObject_tollan::updateCommit,
            Qt::QueuedConnection);
}

ModelServiceQObject_tollan::~ModelServiceQObject_tollan() {
    m_owner.store(nullptr);
}

void ModelServiceQObject_tollan::moveToQAppThread(QObject* object) {
    auto* companion = qobject_cast<ModelServiceQObject_tollan*>(object);
    QCoreApplication* app = QCoreApplication::instance();
    if (!companion || !app || companion->thread() == app->thread())
        return;
    if (companion->thread() != QThread::currentThread()) {
        qCWarning(lcCompanion) << "moveToQAppThread: called off the object's thread; not moved";
        return;
    }
    companion->moveToThread(app->thread());
}

void ModelServiceQObject_tollan::updateCommit() {
    if (ModelServiceIMemAPI_tollan* owner = m_owner.load())
        owner->updateCommit();
}

QString ModelServiceQObject_tollan::DSL_moduleName() const {
    return QString::fromLatin1(kModuleName);
}

QString ModelServiceQObject_tollan::DSL_hostAppName() const {
    return QString::fromLatin1(kModuleName);
}

HRESULT ModelServiceQObject_tollan::DSL_newSession() {
    return S_OK;
}

void ModelServiceQObject_tollan::DSL_eraseCurrentDocument(int) {}

void ModelServiceQObject_tollan::DSL_updateDocumentStatus(QString&) {}

HRESULT ModelServiceQObject_tollan::DSL_saveViaStream(QDataStream&, int) {
    return S_OK;
}

HRESULT ModelServiceQObject_tollan::DSL_loadViaStream(QDataStream&, int) {
    return S_OK;
}
