/*
 * Shows the About page and blocks the rest of the shell while it is visible. The constructor
 * builds the form, then replaces its fonts, texts and line colours; attachMemAPI later freezes the
 * size and keeps the memory API if it is the editor's own. Showing the page starts the blocker on
 * the main widget, and hiding it releases the blocker and closes the page, which destroys it. The
 * main widget is asked for anew at each show and hide rather than stored.
 */
#include "addons/about/AboutPage.h"

#include "IClientServices.h"
#include "IMemAPI.h"
#include "console/VornIMemAPI.h"
#include "framework/utilities/Utilities.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QKeySequence>
#include <QLayout>
#include <QWidget>

namespace {

// The product owner's notices under the version line.
constexpr char kAboutCopyrightText[] = "Copyright (C) NEBLA-TOLLAN. All rights reserved.";
constexpr char kAboutPlugInText[] = "NEBLA-TOLLAN Editor add-on framework. All rights reserved.";
// The form's grey (102, 102, 102) reads at under 3:1 on the dark page; this
// one at 4.5:1 and more on the smoothed 7-pixel strokes.
const QColor kAboutLineInk(176, 180, 186);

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
    for (CExpress* line : {labelVersion, labelCopyright, labelPlugInInfo})
        line->setForegroundColor(kAboutLineInk);
    // Escape is an action of the page itself, which its own blocker leaves enabled; a second About
    // page shown on top does disable it.
    auto* escape = new QAction(this);
    escape->setShortcut(QKeySequence(QStringLiteral("Escape")));
    addAction(escape);
    connect(escape, &QAction::triggered, this, &QWidget::close);
}

// Destroyed while still shown (its window went without hiding it first): the
// blocker gives back what the show took.
aboutIEditorExtensions::~aboutIEditorExtensions() = default;

HRESULT aboutIEditorExtensions::savePrivateData(QVariant&) {
    return S_OK;
}

HRESULT aboutIEditorExtensions::loadPrivateData(const QVariant&) {
    return S_OK;
}

HRESULT aboutIEditorExtensions::attachMemAPI(IMemAPI* memory) {
    // Freezes whatever size the page has now, so any resizing has to come before the attach.
    setFixedSize(size());
    if (layout()) layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Another implementation of the interface gives null here and still answers S_OK; the page
    // then blocks without locking the menu bar.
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
    return PageBlocker_tollan::swallows(event);
}

QWidget* aboutIEditorExtensions::mainWidget() const {
    QWidget* main = nullptr;
    if (!clientServices || clientServices->mainWidget(&main) != S_OK) return nullptr;
    return main;
}

void aboutIEditorExtensions::showEvent(QShowEvent* event) {
    about::showEvent(event);
    // The shown flag is set before the main widget is looked up, so a page that found nothing to
    // block still passes end() on hiding and is closed.
    if (!blocker.begin()) return;
    QWidget* main = mainWidget();
    if (!main) return;
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    blocker.takeFrom(main, memAPI);
    blocker.lockMenuBar();
}

void aboutIEditorExtensions::hideEvent(QHideEvent* event) {
    about::hideEvent(event);
    if (!blocker.end()) return;
    QWidget* main = mainWidget();
    blocker.release();
    // Focus goes back to the main widget only if some widget of the application has it now.
    if (main && QApplication::focusWidget()) main->setFocus(Qt::OtherFocusReason);
    // A page hidden by other means than close() is closed here too, so it is destroyed and does
    // not linger unseen.
    close();
}
