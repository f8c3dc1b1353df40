// The bundle the build lays out: the shell finds it from its own library's
// path, whatever the working directory, the generated images are there in
// their sizes, and its libraries leave the loader no look-up of their own
// functions.
#include "framework/utilities/Utilities.h"
#include "host/shell/CompIMPServices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <elf.h>
#include <unistd.h>

#include <cstring>

#ifndef TOLLAN_TEST_BUNDLE_DIR
#error "the build names the bundle folder for this test"
#endif

namespace {

QString bundleLayoutResources() {
    return QFileInfo(QStringLiteral(TOLLAN_TEST_BUNDLE_DIR "/Resources")).canonicalFilePath();
}

QString bundleLayoutShellResources() {
    const QString identifier = QString::fromLatin1(NS_ShellServices_tollan::kEditorBundleIdentifier);
    return QFileInfo(NS_Utilities_tollan::moduleLocation(&identifier)).canonicalFilePath();
}

TEST(BundleLayoutTest, ShellFindsTheLaidOutBundleFromItsOwnPath) {
    const QString expected = bundleLayoutResources();
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(bundleLayoutShellResources(), expected);
    EXPECT_TRUE(QFileInfo(expected + QStringLiteral("/Plugins")).isDir());

    // Another working directory changes nothing.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const QString moved = bundleLayoutShellResources();
    ASSERT_TRUE(QDir::setCurrent(before));
    EXPECT_EQ(moved, expected);
}

TEST(BundleLayoutTest, GeneratedImagesHaveTheirSizes) {
    const struct {
        const char* file;
        QSize size;
    } rows[] = {{"nbqe_startup.png", QSize(1014, 679)}, {"nbqe_bak_menu_bar.png", QSize(1014, 24)}};
    const QDir resources(bundleLayoutResources());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const QImage image(resources.filePath(QString::fromLatin1(row.file)));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), row.size);
        // Artwork, not an empty canvas: more than one colour.
        const QImage plain = image.convertToFormat(QImage::Format_RGB32);
        bool varied = false;
        for (int y = 0; y < plain.height() && !varied; ++y)
            for (int x = 0; x < plain.width() && !varied; ++x)
                varied = plain.pixel(x, y) != plain.pixel(0, 0);
        EXPECT_TRUE(varied);
    }
}

// The dynamic relocations of a 64-bit x86 library that name a function the
// library defines itself: what the loader would look up at every start for a
// call or a vtable entry the linker could have bound. Empty when there is none;
// a file that is no such library gives one entry saying why.
QStringList bundleLayoutOwnFunctionLookups(const QString& path) {
    // Mapped, not read: only the headers and the dynamic tables are touched.
    QFile file(path);
    uchar* mapped = file.open(QIODevice::ReadOnly) ? file.map(0, file.size()) : nullptr;
    if (!mapped) return {QStringLiteral("cannot be read")};
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file.size());
    const auto fits = [&bytes](std::uint64_t offset, std::uint64_t size) {
        return offset <= std::uint64_t(bytes.size()) && size <= std::uint64_t(bytes.size()) - offset;
    };
    Elf64_Ehdr header;
    if (!fits(0, sizeof header)) return {QStringLiteral("too short")};
    std::memcpy(&header, bytes.constData(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_machine != EM_X86_64 || header.e_shentsize != sizeof(Elf64_Shdr) ||
        !fits(header.e_shoff, std::uint64_t(header.e_shnum) * sizeof(Elf64_Shdr)))
        return {QStringLiteral("no 64-bit x86 library")};
    const auto section = [&](std::size_t index) {
        Elf64_Shdr found;
        std::memcpy(&found, bytes.constData() + header.e_shoff + index * sizeof found, sizeof found);
        return found;
    };
    QStringList lookups;
    for (std::size_t r = 0; r < header.e_shnum; ++r) {
        const Elf64_Shdr relocations = section(r);
        if (relocations.sh_type != SHT_RELA || relocations.sh_link >= header.e_shnum) continue;
        const Elf64_Shdr symbols = section(relocations.sh_link);
        if (symbols.sh_type != SHT_DYNSYM || symbols.sh_link >= header.e_shnum) continue;
        const Elf64_Shdr names = section(symbols.sh_link);
        if (!fits(relocations.sh_offset, relocations.sh_size) || !fits(symbols.sh_offset, symbols.sh_size) ||
            !fits(names.sh_offset, names.sh_size))
            return {QStringLiteral("a section lies past the end")};
        for (std::uint64_t at = 0; at + sizeof(Elf64_Rela) <= relocations.sh_size; at += sizeof(Elf64_Rela)) {
            Elf64_Rela relocation;
            std::memcpy(&relocation, bytes.constData() + relocations.sh_offset + at, sizeof relocation);
            const auto type = ELF64_R_TYPE(relocation.r_info);
            const std::uint64_t index = ELF64_R_SYM(relocation.r_info);
            if (index == 0 || (type != R_X86_64_JUMP_SLOT && type != R_X86_64_GLOB_DAT && type != R_X86_64_64))
                continue;
            if ((index + 1) * sizeof(Elf64_Sym) > symbols.sh_size) return {QStringLiteral("a symbol past its table")};
            Elf64_Sym symbol;
            std::memcpy(&symbol, bytes.constData() + symbols.sh_offset + index * sizeof symbol, sizeof symbol);
            if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF) continue;
            const char* name = symbol.st_name < names.sh_size ? bytes.constData() + names.sh_offset + symbol.st_name
                                                               : "";
            lookups << QString::fromLatin1(name, qsizetype(strnlen(name, names.sh_size - symbol.st_name)));
        }
    }
    return lookups;
}

// Vtable entries are resolved at load, and the shell is opened with every
// symbol resolved at once: a library's own functions are bound when it is linked.
TEST(BundleLayoutTest, LibrariesLeaveTheLoaderNoLookUpOfTheirOwnFunctions) {
    const QDir bundle(QFileInfo(QStringLiteral(TOLLAN_TEST_BUNDLE_DIR)).canonicalFilePath());
    QStringList libraries;
    for (const QString& folder : {QStringLiteral("lib"), QStringLiteral("Resources/Plugins")})
        for (const QFileInfo& library :
             QDir(bundle.filePath(folder)).entryInfoList({QStringLiteral("*.so")}, QDir::Files))
            libraries << library.filePath();
    // The shell itself is always there: this program links it.
    ASSERT_TRUE(libraries.contains(bundle.filePath(QStringLiteral("lib/libtollan_genericeditor.so"))));
    for (const QString& library : libraries) {
        SCOPED_TRACE(library.toStdString());
        const QStringList lookups = bundleLayoutOwnFunctionLookups(library);
        EXPECT_TRUE(lookups.isEmpty()) << lookups.size() << " look-ups, the first: "
                                       << lookups.value(0).toStdString();
    }
}

} // namespace
