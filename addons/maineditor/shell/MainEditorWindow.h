#pragma once
// The main editor window, as far as the add-on object needs it: a fixed
// 1014 x 655 frame that answers the page interface and takes the edit
// commands. Its panes, attach and view state come with the window's own code.
#include "IGenericEditorPlugin.h"

#include <QFrame>

class IClientServices;
class mainEditorAddOn_tollan;

class MainEditorIEditorExtensions_tollan : public QFrame, public IEditorExtensions_tollan {
    Q_OBJECT

public:
    static constexpr int kWidth = 1014;
    static constexpr int kHeight = 655;

    // The name argument is ignored, as the original window did.
    MainEditorIEditorExtensions_tollan(bool locked, mainEditorAddOn_tollan* owner, IClientServices* services,
                                       QWidget* parent, const char* name, Qt::WindowFlags flags);
    ~MainEditorIEditorExtensions_tollan() override;

    HRESULT savePrivateData(QVariant& data) override;
    HRESULT loadPrivateData(const QVariant& data) override;
    HRESULT attachMemAPI(IMemAPI* memory) override;
    HRESULT pageStatus(IGenericEditorPluginInterface** addOn) override;

    IMemAPI* memAPI() const { return m_memAPI; }
    bool isLocked() const { return m_locked; }

public slots:
    void doCopy();
    void doPaste();
    void doMultiCompare();
    void doVoiceCompare();

private:
    IClientServices* m_hostServices;
    mainEditorAddOn_tollan* m_addOn;
    bool m_locked;
    IMemAPI* m_memAPI = nullptr;
};

namespace NS_MainEditor_tollan {

// What command 1 makes: a new main window owned by no one, for the shell to show.
MainEditorIEditorExtensions_tollan* createMainEditorWindow(mainEditorAddOn_tollan* owner, IClientServices* services);

} // namespace NS_MainEditor_tollan
