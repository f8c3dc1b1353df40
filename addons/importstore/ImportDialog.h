#pragma once
// The Import dialog: copies voices out of a library file into the editor's
// user banks. The left list shows the file's voices, the right one the user
// banks; Import or a drag copies the chosen voices from a start slot on, and
// while the instrument is online the batch goes to it at the end.
#include "addons/importstore/ImportList.h"
#include "addons/importstore/UserBankList.h"
#include "IUnknown.h"
#include "ui_import.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>

class VornIMemAPI_tollan;

class Import_tollan : public QFrame, public Ui::import {
    Q_OBJECT

public:
    // Asks for the file to open: parent, starting folder, name filter; an empty
    // answer is a cancel. Tests put their own in place of the platform dialog.
    using FileChooser = QString (*)(QWidget* parent, const QString& folder, const QString& filter);
    static FileChooser fileChooser;
    static const char kFileFilter[];
    static constexpr int kFolderPreference = 537;

    explicit Import_tollan(QWidget* parent);

    virtual VornIMemAPI_tollan* vornMemAPI() const { return nullptr; }
    void attached();

    bool canImport(int fileEntry, int userEntry) const;
    // A failure's result code goes to error when given (E_FAIL where the
    // core was not asked).
    bool importVoice(int fileEntry, int userEntry, HRESULT* error = nullptr);
    // A failing voice ends the batch: what was written before it is still
    // sent, and a warning names it.
    bool importEntries(const QList<int>& fileEntries, int firstUserEntry);
    bool importFolder(int fileEntry, int userEntry);

    // The drags this dialog's lists accept carry this token.
    std::uint32_t dragToken() const { return m_token; }
    ImportList* importList() const { return m_importList; }
    ImportUserBankList* userBankList() const { return m_userBankList; }
    const QString& filePath() const { return m_path; }

    // The bare file name "lblFileName" shows: after the last "/", then after
    // the last backslash.
    static QString bareFileName(const QString& path);
    // Opens a file as the file button does, with the path already chosen.
    void openPath(const QString& path);

public slots:
    void fileOpenClicked();
    void importClicked();
    void bankClicked();
    void categoryClicked();
    void bankClick();
    void categoryClick();
    void selectChanged();

private:
    // The open file's name, and its caption, once a file is open.
    void showFileName();
    void showBackground();
    void viewChanged(int view);
    void warnVoiceFailed(int fileEntry, int userEntry);

    // All on the user-interface thread.
    QString m_path;
    QPointer<ImportList> m_importList;
    QPointer<ImportUserBankList> m_userBankList;
    std::uint32_t m_token;
};
