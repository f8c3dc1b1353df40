#pragma once
// The main editor window, as far as the add-on object needs it: a fixed
// 1014 x 655 frame that answers the page interface and takes the edit
// commands. Its panes, attach and view state come with the window's own code.
#include "IGenericEditorPlugin.h"

#include <QFrame>
#include <QHash>
#include <QRect>
#include <QString>

class IClientServices;
class TMemProxy_tollan;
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

    // Key input of a widget and its descendants inside area (the widget's
    // coordinates) is eaten while blocked; an invalid area means all of it.
    void blockInput(QWidget* widget, bool block, QRect area = QRect());
    static void installEventFilterTree(QWidget* widget, QObject* filter);

    // Nesting repaint suspension: only the outermost resume repaints.
    void suspendUpdates();
    void resumeUpdates();

    // 0 after the last mixing compare toggle, 1 after the last voice compare
    // toggle, 2 before any; page covers take their colour from it.
    int lastCompareKind() const { return m_lastCompareKind; }
    bool mixingCompareOn() const { return m_mixingCompareOn; }
    bool voiceCompareOn() const { return m_voiceCompareOn; }

    // Fixed information texts of widgets, shown by the information panel.
    void setParamInfoText(TMemProxy_tollan* proxy, const QString& text);
    void removeParamInfoText(TMemProxy_tollan* proxy);

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void doCopy();
    void doPaste();
    void doMultiCompare();
    void doVoiceCompare();

private:
    friend struct MainEditorWindowTestAccess;

    IClientServices* m_hostServices;
    mainEditorAddOn_tollan* m_addOn;
    bool m_locked;
    IMemAPI* m_memAPI = nullptr;
    int m_updateSuspendDepth = 0;
    int m_lastCompareKind = 2;
    bool m_mixingCompareOn = false;
    bool m_voiceCompareOn = false;
    QHash<TMemProxy_tollan*, QString> m_paramInfoTexts;
};

namespace NS_MainEditor_tollan {

// What command 1 makes: a new main window owned by no one, for the shell to show.
MainEditorIEditorExtensions_tollan* createMainEditorWindow(mainEditorAddOn_tollan* owner, IClientServices* services);

} // namespace NS_MainEditor_tollan
