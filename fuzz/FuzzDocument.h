#pragma once
// A document of the document framework for the document target and its seeds:
// scripted dialogs, and a document of records that its reader puts straight into
// the document, so a file that fails half-way leaves half a document unless the
// framework puts the old one back.
//   type 0 (".ftd"): a header variant "NEBLA;1.0;Tollan;FuzzDocument;", a count,
//                    the records;
//   type 1 (".ftr"): the records up to the end of the file.
// A record is a name (QString), bytes (QByteArray) and a value (qint32).
#include "FuzzSupport.h"

#include "framework/utilities/DocumentFramework.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtEndian>

#include <vector>

namespace tollan_fuzz {

inline const QString kDocumentHeader = QStringLiteral("NEBLA;1.0;Tollan;FuzzDocument;");
inline const QString kDocumentKind = QStringLiteral("FuzzDocument");
inline const QString kNativeFilter = QStringLiteral("Fuzz Documents (*.ftd)");
inline const QString kOtherFilter = QStringLiteral("Fuzz Records (*.ftr)");

struct DocumentRecord {
    QString name;
    QByteArray bytes;
    qint32 value = 0;
    bool operator==(DocumentRecord const&) const = default;
};

// Answers from fields; a dialog the scene did not expect is a finding.
class ScriptedDialogs final : public NS_Utilities_tollan::TDocuDialogs {
public:
    QString openFile;
    QString saveFile;
    QString filter;
    Answer saveChanges = No;
    int questions = 0;

    QString openFileName(const QString&, const QString&, const QString&, QString* selected) override {
        if (openFile.isEmpty()) fail("a document asked for a file to open");
        if (selected) *selected = filter;
        return openFile;
    }
    QString saveFileName(const QString&, const QString&, const QString&, QString* selected) override {
        if (saveFile.isEmpty()) fail("a document asked where to save");
        if (selected) *selected = filter;
        return saveFile;
    }
    Answer askSaveChanges(QWidget*, const QString&, const QString&) override {
        ++questions;
        return saveChanges;
    }
    Answer askOverwrite(QWidget*, const QString&, const QString&) override { return Yes; }
    void critical(QWidget*, const QString&, const QString& text) override { (void)text.size(); }
    void warning(QWidget*, const QString&, const QString& text) override { (void)text.size(); }
};

class RecordDocument final : public NS_Utilities_tollan::TDocuSaveLoad {
public:
    RecordDocument() {
        DSL_registerExtension(QStringLiteral(".ftd"), QStringLiteral("Fuzz Documents"));
        DSL_registerExtension(QStringLiteral(".ftr"), QStringLiteral("Fuzz Records"));
    }

    QString DSL_moduleName() const override { return QStringLiteral("Fuzz"); }
    HRESULT DSL_newSession() override { return S_OK; }
    QString DSL_hostAppName() const override { return QStringLiteral("Fuzz Host"); }
    QString DSL_documentKind() const override { return kDocumentKind; }

    HRESULT DSL_saveViaStream(QDataStream& stream, int typeIndex) override {
        if (typeIndex == 0) stream << QVariant(kDocumentHeader) << static_cast<quint32>(records.size());
        for (DocumentRecord const& r : records) stream << r.name << r.bytes << r.value;
        return stream.status() == QDataStream::Ok ? S_OK : E_FAIL;
    }
    HRESULT DSL_loadViaStream(QDataStream& stream, int typeIndex) override {
        ++loads;
        if (typeIndex == 0) {
            if (!readHeader(stream)) return E_FAIL;
            quint32 count = 0;
            stream >> count;
            for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) readRecord(stream);
        } else {
            while (!stream.atEnd() && stream.status() == QDataStream::Ok) readRecord(stream);
        }
        return stream.status() == QDataStream::Ok ? S_OK : E_FAIL;
    }
    int DSL_loadTest(QDataStream& stream, int typeIndex) override {
        return typeIndex == 0 && !readHeader(stream) ? 1 : 0;
    }
    void DSL_eraseCurrentDocument(int) override { records.clear(); }
    void DSL_updateDocumentStatus(QString& fileName) override {
        ++statusUpdates;
        setDocumentName(fileName);
        setDocumentNamed(true);
        setDocumentDirty(false);
    }

    void reset(std::vector<DocumentRecord> content, bool dirty, bool named) {
        records = std::move(content);
        setDocumentDirty(dirty);
        setDocumentNamed(named);
        setDocumentName(named ? QStringLiteral("/nowhere/before.ftd") : QString());
        loads = 0;
        statusUpdates = 0;
    }

    std::vector<DocumentRecord> records;
    int loads = 0;
    int statusUpdates = 0;

private:
    // Straight into the document: a record cut short stays, half read.
    void readRecord(QDataStream& stream) {
        records.emplace_back();
        DocumentRecord& r = records.back();
        stream >> r.name >> r.bytes >> r.value;
    }
    // Only a text header is read as a variant: any other kind could make the
    // stream build objects from outside counts.
    bool readHeader(QDataStream& stream) {
        QIODevice* device = stream.device();
        uchar type[4];
        if (!device || device->peek(reinterpret_cast<char*>(type), 4) != 4) {
            stream.setStatus(QDataStream::ReadPastEnd);
            return false;
        }
        if (qFromBigEndian<quint32>(type) != QMetaType::QString) {
            stream.setStatus(QDataStream::ReadCorruptData);
            return false;
        }
        QVariant header;
        stream >> header;
        return stream.status() == QDataStream::Ok && DSL_checkFileFormat(kDocumentKind, header) &&
               DSL_checkFileFormat(1.0f, header);
    }
};

} // namespace tollan_fuzz
