// The instrument object's library files, favourites and store commands.
#include "console/VornIMemAPI.h"

#include "console/EmbeddedContent.h"
#include "console/VornAssistant.h"
#include "contents/files/File.h"

#include <QRegularExpression>

namespace {
constexpr char kStorageFavoriteTail[] = "/contents/current/favorite.fvt";
}

QString VornIMemAPI_tollan::favoriteFilePath() const {
    return m_contentRoot + QLatin1String(Vorn_EmbeddedContent::UserTemplateFolder) +
           QLatin1String(kStorageFavoriteTail);
}

int VornIMemAPI_tollan::getFavoriteData(std::vector<UINT8>& bytes) const {
    // Through the content library's files, so that its in-memory files are seen.
    VornAssistant_tollan::readFavoritesFile(favoriteFilePath(), bytes);
    return 1;
}

int VornIMemAPI_tollan::setFavoriteData(std::vector<UINT8> const& bytes) {
    QByteArray const path = favoriteFilePath().toLocal8Bit();
    if (bytes.empty())
        ContSrv_tollan::File::remove(path.constData());
    else
        ContSrv_tollan::File::setFile(path.constData(), bytes.data(), static_cast<UINT32>(bytes.size()));
    if (VornAssistant_tollan* assistant = vornAssistant()) assistant->reloadAllConfiguration();
    return 1;
}

int VornIMemAPI_tollan::getFileType(const QString& fileName) {
    static const QRegularExpression kinds[] = {
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("..*\\.(Q0E|q0e)"))),
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("..*\\.(Q1E|q1e)"))),
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("..*\\.(Q0A|Q0V|q0a|q0v)"))),
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("..*\\.(K7E|k7e)"))),
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("..*\\.(J4E|j4e|J2E|j2e)"))),
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("..*\\.(K9E|k9e)"))),
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("..*\\.(J3E|j3e)"))),
    };
    for (int i = 0; i < 7; ++i)
        if (kinds[i].match(fileName).hasMatch()) return i + 1;
    return 0;
}
