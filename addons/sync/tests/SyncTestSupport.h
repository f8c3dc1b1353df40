#pragma once
// What the add-on's tests share: one editor core per test program whose
// blocking-related calls are logged, and a plain dialog to put in the page
// template.
#include "addons/common/tests/PageHostFixture.h"

#include "console/VornIMemAPI.h"

#include <QFrame>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <QPixmap>

#include <cstdlib>
#include <string>
#include <vector>

namespace sync_test {

// Two pictures with the same pixels (a null one matches nothing).
inline bool samePixels(const QPixmap& first, const QPixmap& second) {
    return !first.isNull() && first.toImage().convertToFormat(QImage::Format_ARGB32) ==
                                  second.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The box of a background picture's title: the pixels that differ from the
// panel's own colour, inside its one-pixel border. Null when there is none.
inline QRect titleInk(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    if (image.width() < 8 || image.height() < 8) return {};
    const QRgb panel = image.pixel(image.width() / 2, image.height() - 3);
    // The title is the topmost band of ink: captions drawn further down, past
    // a few blank rows, are not part of it.
    QRect ink;
    int blankRows = 0;
    for (int y = 2; y < image.height() - 2; ++y) {
        bool rowInked = false;
        for (int x = 2; x < image.width() - 2; ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(panel)) + std::abs(qGreen(p) - qGreen(panel)) +
                    std::abs(qBlue(p) - qBlue(panel)) > 90) {
                ink = ink.united(QRect(x, y, 1, 1));
                rowInked = true;
            }
        }
        blankRows = rowInked ? 0 : blankRows + 1;
        if (!ink.isNull() && blankRows >= 3) break;
    }
    return ink;
}

// The visible children of `surface` (at any depth) whose area meets `box`,
// given in the surface's coordinates; a frame as large as the surface is its
// background, whose picture is compared as shown.
inline QStringList childrenOver(QWidget* surface, const QRect& box) {
    QStringList over;
    for (QWidget* child : surface->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(surface)) continue;
        const QRect area(child->mapTo(surface, QPoint(0, 0)), child->size());
        if (area == surface->rect()) continue;
        if (area.intersects(box)) over << child->objectName();
    }
    return over;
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
