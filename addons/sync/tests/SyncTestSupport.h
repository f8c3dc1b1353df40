#pragma once
// What the add-on's tests share: one editor core per test program whose
// blocking-related calls are logged, and a plain dialog to put in the page
// template.
#include "addons/common/tests/PageHostFixture.h"

#include "console/VornIMemAPI.h"

#include <QFrame>
#include <QImage>
#include <QPixmap>

#include <string>
#include <vector>

namespace sync_test {

// Two pictures with the same pixels (a null one matches nothing).
inline bool samePixels(const QPixmap& first, const QPixmap& second) {
    return !first.isNull() && first.toImage().convertToFormat(QImage::Format_ARGB32) ==
                                  second.toImage().convertToFormat(QImage::Format_ARGB32);
}

class LoggingCore : public VornIMemAPI_tollan {
public:
    LoggingCore() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}

    void MAPI_lockMenuBar(bool lock) override {
        calls.push_back(lock ? "lockMenuBar 1" : "lockMenuBar 0");
        VornIMemAPI_tollan::MAPI_lockMenuBar(lock);
    }
    void MAPI_stopRecieveNoteOn(bool stop) override {
        calls.push_back(stop ? "stopNotes 1" : "stopNotes 0");
        VornIMemAPI_tollan::MAPI_stopRecieveNoteOn(stop);
    }
    HRESULT MAPI_cancelCompare() override {
        calls.push_back("cancelCompare");
        return S_OK;
    }
    HRESULT MAPI_cancelLibrary() override {
        calls.push_back("cancelLibrary");
        return S_OK;
    }
    HRESULT MAPI_assignServer(QObject* object, int part, int firstOffset, int secondOffset) const override {
        assigned.push_back(object);
        return VornIMemAPI_tollan::MAPI_assignServer(object, part, firstOffset, secondOffset);
    }

    std::vector<std::string> calls;
    mutable std::vector<QObject*> assigned;
};

// The smallest dialog the page template takes: counts its two hooks.
class PlainDialog : public QFrame {
public:
    explicit PlainDialog(QWidget* parent) : QFrame(parent) {
        setAttribute(Qt::WA_DeleteOnClose);
        resize(300, 200);
    }
    virtual VornIMemAPI_tollan* vornMemAPI() const = 0;
    void attached() { attachedMemory = vornMemAPI(); ++attachedCalls; }
    void pageClosing() { ++closingCalls; }

    VornIMemAPI_tollan* attachedMemory = nullptr;
    int attachedCalls = 0;
    int closingCalls = 0;
};

} // namespace sync_test
