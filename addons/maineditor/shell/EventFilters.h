#pragma once
// Context-menu filters of the main editor window.
#include <QObject>

class MainEditorIEditorExtensions_tollan;

// The window's own filter: it watches the window's surface and lets every event through.
class CMixerOtherEventFilter : public QObject {
    Q_OBJECT

public:
    CMixerOtherEventFilter(MainEditorIEditorExtensions_tollan* owner, QObject* parent = nullptr);
    ~CMixerOtherEventFilter() override;

    MainEditorIEditorExtensions_tollan* owner() const { return m_owner; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainEditorIEditorExtensions_tollan* m_owner;
};
