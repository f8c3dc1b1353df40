/*
 * Puts the embedded file tables into the content server's virtual files under one editor's root,
 * and takes them out again. The three public operations first build the root prefix and stop with
 * false when the root is empty. Registration then walks a table with that prefix, while removal
 * appends a wildcard to it.
 */
#include "console/EmbeddedContent.h"

#include "contents/files/File.h"

#include <QByteArray>
#include <QString>

#include <string>

namespace Vorn_EmbeddedContent {

namespace {

using RegisterFunction = bool (*)(char const*, UINT8 const*, UINT32);

// The root followed by "/", reused as the head of every path of a table.
bool embeddedRootPrefix(QString const& contentRoot, std::string& prefix) {
    if (contentRoot.isEmpty()) return false;
    QByteArray const root = contentRoot.toLocal8Bit();
    prefix.assign(root.constData(), static_cast<std::size_t>(root.size()));
    prefix += '/';
    return true;
}

void embeddedRegisterTable(std::string& path, TEmbeddedContentRecord const* table, UINT32 count,
                           RegisterFunction registerFile) {
    std::size_t const head = path.size();
    for (UINT32 i = 0; i < count; ++i) {
        // Cuts the string back to the prefix, so that each record's path follows the root and not
        // the path before it. One buffer serves the whole table.
        path.resize(head);
        path += table[i].path;
        registerFile(path.c_str(), table[i].data, table[i].size);
    }
    // Gives the caller its bare prefix back, which registerEmbeddedContents needs for its second
    // table.
    path.resize(head);
}

} // namespace

QByteArray virtualPath(QString const& contentRoot, TEmbeddedContentRecord const& record) {
    return contentRoot.toLocal8Bit() + '/' + QByteArray(record.path);
}

bool registerEmbeddedContents(QString const& contentRoot) {
    std::string path;
    if (!embeddedRootPrefix(contentRoot, path)) return false;
    embeddedRegisterTable(path, factoryContents, factoryContentsCount, &ContSrv_tollan::File::setFixedFile);
    embeddedRegisterTable(path, userTemplateContents, userTemplateContentsCount, &ContSrv_tollan::File::setFile);
    return true;
}

bool rewriteUserTemplates(QString const& contentRoot) {
    std::string path;
    if (!embeddedRootPrefix(contentRoot, path)) return false;
    // The folder without its leading "/", right after the root's own "/".
    std::string const pattern = path + (UserTemplateFolder + 1) + "/*";
    ContSrv_tollan::File::remove(pattern.c_str());
    embeddedRegisterTable(path, userTemplateContents, userTemplateContentsCount, &ContSrv_tollan::File::setFile);
    return true;
}

bool removeEmbeddedContents(QString const& contentRoot) {
    std::string path;
    if (!embeddedRootPrefix(contentRoot, path)) return false;
    // "root/*": the "/" keeps "/NEBLA-TOLLAN1" from reaching "/NEBLA-TOLLAN10".
    path += '*';
    ContSrv_tollan::File::remove(path.c_str());
    return true;
}

} // namespace Vorn_EmbeddedContent
