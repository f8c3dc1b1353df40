#pragma once
// One document command on its way: made by the add-on when the command is
// accepted, it holds the memory API's lock until its action starts 50 ms
// later, runs New, Open, Save or Save As through the editor core's document
// framework, stores the working folder and the preferences, and deletes
// itself.
#include "EditorSettings.h"
#include "IUnknown.h"

#include <QObject>
#include <QPointer>

class IMemAPI;
class QWidget;
class VornIMemAPI_tollan;
namespace NS_Utilities_tollan {
class TDocuSaveLoad;
}

class SaveLoadHelper : public QObject {
    Q_OBJECT

public:
    enum Action { ActionNew = 1, ActionOpen = 2, ActionSave = 3, ActionSaveAs = 4 };

    // How long after the command the action starts.
    static constexpr int kDelayMs = 50;
    // The preference that holds the documents' working folder.
    static constexpr int kWorkingFolderPreference = 537;
    // Where the editor keeps its settings; the shell opens the same store.
    static constexpr const char* kSettingsOrganisation = NS_EditorSettings_tollan::kSettingsOrganisation;
    static constexpr const char* kSettingsApplication = NS_EditorSettings_tollan::kSettingsApplication;

    SaveLoadHelper(IMemAPI* memory, QWidget* parentWidget, int action);
    ~SaveLoadHelper() override;

    SaveLoadHelper(const SaveLoadHelper&) = delete;
    SaveLoadHelper& operator=(const SaveLoadHelper&) = delete;

public slots:
    void performAction();

private:
    // The box of a failure no one told of, under the program's name.
    void showFailure(QWidget* parent, NS_Utilities_tollan::TDocuSaveLoad& documents, HRESULT code, bool loaded);

    VornIMemAPI_tollan* memAPI = nullptr;
    QPointer<QWidget> parent;
    int action = 0;
    // The memory API's lock taken at the command and not yet given back.
    bool lockHeld = false;
};
