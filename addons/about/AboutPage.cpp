#include "addons/about/AboutPage.h"

#include "IClientServices.h"
#include "IMemAPI.h"
#include "console/VornIMemAPI.h"
#include "framework/utilities/Utilities.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QLayout>
#include <QWidget>

namespace {

// The product owner's notices under the version line.
constexpr char kAboutCopyrightText[] = "Copyright (C) NEBLA-TOLLAN. All rights reserved.";
constexpr char kAboutPlugInText[] = "NEBLA-TOLLAN Editor add-on framework. All rights reserved.";

} // namespace

about::about(QWidget* parent) : QFrame(parent) {
    // Closing the page destroys it.
    setAttribute(Qt::WA_DeleteOnClose);
    setupUi(this);
}

about::~about() = default;

aboutIEditorExtensions::aboutIEditorExtensions(QWidget* parent, IClientServices* services)
    : about(parent), clientServices(services) {
    NS_Utilities_tollan::adjustFont(this);
    labelVersion->setText(QString::fromLatin1(kVersionText));
    labelCopyright->setText(QString::fromLatin1(kAboutCopyrightText));
    labelPlugInInfo->setText(QString::fromLatin1(kAboutPlugInText));
    auto* escape = new QAction(this);
    escape->setShortcut(QKeySequence(QStringLiteral("Escape")));
    addAction(escape);
    connect(escape, &QAction::triggered, this, &QWidget::close);
}

aboutIEditorExtensions::~aboutIEditorExtensions() {
    // Destroyed while still shown (its window went without hiding it first):
    // give back what the show took, so no action stays disabled and the menu
    // bar is not left locked. The filters go with this object by themselves.
    if (shown) {
        shown = false;
        unblock(nullptr);
    }
}

HRESULT aboutIEditorExtensions::savePrivateData(QVariant&) {
    return S_OK;
}

HRESULT aboutIEditorExtensions::loadPrivateData(const QVariant&) {
    return S_OK;
}

HRESULT aboutIEditorExtensions::attachMemAPI(IMemAPI* memory) {
    setFixedSize(size());
    if (layout()) layout()->setSizeConstraint(QLayout::SetFixedSize);
    memAPI = dynamic_cast<VornIMemAPI_tollan*>(memory);
    return S_OK;
}

HRESULT aboutIEditorExtensions::extensionCall(int) {
    return E_NOTIMPL;
}

HRESULT aboutIEditorExtensions::pageStatus(IGenericEditorPluginInterface** addOn) {
    if (addOn) *addOn = nullptr;
    return E_FAIL;
}

bool aboutIEditorExtensions::eventFilter(QObject*, QEvent* event) {
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

QWidget* aboutIEditorExtensions::mainWidget() const {
    QWidget* main = nullptr;
    if (!clientServices || clientServices->mainWidget(&main) != S_OK) return nullptr;
    return main;
}

QList<QWidget*> aboutIEditorExtensions::otherPages(QWidget* main) const {
    QList<QWidget*> pages;
    for (QObject* child : main->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget != this && dynamic_cast<IEditorExtensions_tollan*>(widget)) pages << widget;
    }
    return pages;
}

void aboutIEditorExtensions::unblock(QWidget* main) {
    if (main) {
        for (QWidget* page : otherPages(main))
            page->removeEventFilter(this);
    }
    // An action destroyed meanwhile has left a null entry behind.
    for (const QPointer<QAction>& action : disabledActions) {
        if (action) action->setEnabled(true);
    }
    disabledActions.clear();
    // Only a lock this page took is released: the lock is counted.
    if (menuBarLocked && memAPI) memAPI->MAPI_lockMenuBar(false);
    menuBarLocked = false;
}

void aboutIEditorExtensions::showEvent(QShowEvent* event) {
    about::showEvent(event);
    if (shown) return;
    shown = true;
    QWidget* main = mainWidget();
    if (!main) return;
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    for (QWidget* page : otherPages(main)) {
        page->installEventFilter(this);
        for (QAction* action : page->actions()) {
            if (action->isEnabled()) {
                action->setEnabled(false);
                disabledActions << QPointer<QAction>(action);
            }
        }
    }
    if (memAPI) {
        memAPI->MAPI_lockMenuBar(true);
        menuBarLocked = true;
    }
}

void aboutIEditorExtensions::hideEvent(QHideEvent* event) {
    about::hideEvent(event);
    if (!shown) return;
    shown = false;
    QWidget* main = mainWidget();
    unblock(main);
    if (main && QApplication::focusWidget()) main->setFocus(Qt::OtherFocusReason);
    close();
}
