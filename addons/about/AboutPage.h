#pragma once
// The About page: the editor's name and version over a background picture,
// with a close button. While shown it blocks the shell's other pages (their
// keys and actions) and locks the menu bar.
#include "IGenericEditorPlugin.h"
#include "ui_about.h"
#include "addons/common/PageBlocker.h"

#include <QFrame>

class IClientServices;
class VornIMemAPI_tollan;

class about : public QFrame, public Ui::about {
    Q_OBJECT

public:
    explicit about(QWidget* parent = nullptr);
    ~about() override;
};

class aboutIEditorExtensions : public about, public IEditorExtensions_tollan {
    Q_OBJECT

public:
    // Shown on the version line as it stands, never translated.
    static constexpr char kVersionText[] = "NEBLA-TOLLAN Editor Ver.1.3.0";

    aboutIEditorExtensions(QWidget* parent, IClientServices* services);
    ~aboutIEditorExtensions() override;

    HRESULT savePrivateData(QVariant& data) override;
    HRESULT loadPrivateData(const QVariant& data) override;
    HRESULT attachMemAPI(IMemAPI* memory) override;
    HRESULT extensionCall(int code) override;
    HRESULT pageStatus(IGenericEditorPluginInterface** addOn) override;

    // Eats the key events of the pages it blocks.
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool isBlocking() const { return blocker.isBlocking(); }
    VornIMemAPI_tollan* memoryAPI() const { return memAPI; }
    int disabledActionCount() const { return blocker.disabledActionCount(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* mainWidget() const;

    IClientServices* clientServices = nullptr;
    VornIMemAPI_tollan* memAPI = nullptr;
    // The shown flag and what the show took; gives it back if the page is
    // destroyed while shown.
    PageBlocker_tollan blocker{this, PageBlocker_tollan::NoteOn::Keep};
};
