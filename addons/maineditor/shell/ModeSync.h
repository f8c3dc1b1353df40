#pragma once
// The mode and online panel of the main editor window.
#include <QFrame>

class IMemAPI;
class MainEditorIEditorExtensions_tollan;

class ModeSync : public QFrame {
    Q_OBJECT

public:
    ModeSync(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    ~ModeSync() override;

    void setMemAPI(IMemAPI* memory);

public slots:
    void compareMode(bool on);

private:
    MainEditorIEditorExtensions_tollan* m_owner;
    IMemAPI* m_memAPI = nullptr;
};
