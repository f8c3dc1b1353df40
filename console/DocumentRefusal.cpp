#include "console/DocumentRefusal.h"

#include "console/EditorProjectFile.h"

namespace Vorn_Document {

Transfer::Ending refusal(Transfer::Kind kind, const QString& file, const Fault& fault, const QString& systemWords) {
    using Transfer::Reason;
    Transfer::Ending ending{kind, Transfer::Outcome::Failed, Reason::DocumentNotTaken};
    ending.target = file;
    ending.bytesAnnounced = qint64(fault.announced);
    ending.bytesPresent = qint64(fault.present);
    char const* part = CEditorProjectFile::entryName(ContSrv_tollan::_ContType(fault.type));
    ending.detail = part ? QString::fromLatin1(part)
                         : fault.type == UINT32(ContSrv_tollan::ContType_Voice) ? QStringLiteral("Voice")
                                                                                : QString::number(fault.type);
    switch (fault.kind) {
    case Fault::Kind::None: break;
    case Fault::Kind::Empty: ending.reason = Reason::FileEmpty; break;
    case Fault::Kind::TooLarge: ending.reason = Reason::FileTooLarge; break;
    case Fault::Kind::NotADocument: ending.reason = Reason::NotADocument; break;
    case Fault::Kind::CutShort: ending.reason = Reason::FileCutShort; break;
    case Fault::Kind::TooLong: ending.reason = Reason::FileTooLong; break;
    case Fault::Kind::Damaged: ending.reason = Reason::DocumentDamaged; break;
    case Fault::Kind::PartMissing: ending.reason = Reason::PartMissing; break;
    case Fault::Kind::PartMisfit: ending.reason = Reason::PartMisfit; break;
    case Fault::Kind::Unreadable:
        ending.reason = Reason::FileUnreadable;
        ending.detail = systemWords;
        break;
    case Fault::Kind::ReadShort: ending.reason = Reason::FileReadShort; break;
    }
    return ending;
}

} // namespace Vorn_Document
