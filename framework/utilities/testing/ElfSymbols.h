#pragma once
// The names a built module defines, read from its ELF symbol tables in the test
// process itself (what nm --defined-only lists, nm -D for the dynamic table):
// a test process starts no program of its own. Every read is bounded by the
// file's size and every name by its string table; a file that is not a 64-bit
// ELF file of this machine's byte order, or whose tables do not fit, gives an
// error instead.
#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace elf_symbols {

class ElfFile {
public:
    explicit ElfFile(const std::string& path) : m_in(path, std::ios::binary) {
        if (m_in) {
            m_in.seekg(0, std::ios::end);
            const std::streamoff size = m_in.tellg();
            m_size = size > 0 ? std::uint64_t(size) : 0;
        }
    }

    // Exactly length bytes at offset, none past the end.
    bool read(std::uint64_t offset, void* into, std::uint64_t length) {
        if (!m_in || offset > m_size || length > m_size - offset) return false;
        m_in.clear();
        m_in.seekg(std::streamoff(offset));
        m_in.read(static_cast<char*>(into), std::streamsize(length));
        return m_in.gcount() == std::streamsize(length);
    }

private:
    std::ifstream m_in;
    std::uint64_t m_size = 0;
};

// The defined symbols of the file's dynamic table (what it exports) or of its
// full table, without the section and file entries nm leaves out too; empty,
// with the reason in error, when the file cannot be read so.
inline std::vector<std::string> definedSymbols(const std::string& path, bool dynamic, std::string& error) {
    ElfFile file(path);
    Elf64_Ehdr header{};
    if (!file.read(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_shentsize != sizeof(Elf64_Shdr)) {
        error = path + ": not a 64-bit little-endian ELF file";
        return {};
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!file.read(header.e_shoff, sections.data(), std::uint64_t(sections.size()) * sizeof(Elf64_Shdr))) {
        error = path + ": its section headers lie outside it";
        return {};
    }
    const std::uint32_t wanted = dynamic ? SHT_DYNSYM : SHT_SYMTAB;
    std::vector<std::string> names;
    for (const Elf64_Shdr& table : sections) {
        if (table.sh_type != wanted) continue;
        if (table.sh_entsize != sizeof(Elf64_Sym) || table.sh_link >= sections.size()) {
            error = path + ": a symbol table of another shape";
            return {};
        }
        const Elf64_Shdr& strings = sections[table.sh_link];
        std::vector<Elf64_Sym> symbols(table.sh_size / sizeof(Elf64_Sym));
        std::vector<char> text(strings.sh_size);
        if (strings.sh_type != SHT_STRTAB ||
            !file.read(table.sh_offset, symbols.data(), std::uint64_t(symbols.size()) * sizeof(Elf64_Sym)) ||
            !file.read(strings.sh_offset, text.data(), text.size())) {
            error = path + ": a symbol or string table lies outside it";
            return {};
        }
        for (const Elf64_Sym& symbol : symbols) {
            const unsigned type = ELF64_ST_TYPE(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || type == STT_SECTION || type == STT_FILE) continue;
            if (symbol.st_name >= text.size()) {
                error = path + ": a symbol's name lies outside its string table";
                return {};
            }
            const char* name = text.data() + symbol.st_name;
            const std::size_t length = strnlen(name, text.size() - symbol.st_name);
            if (length == text.size() - symbol.st_name) {
                error = path + ": a symbol's name runs past its string table";
                return {};
            }
            if (length > 0) names.emplace_back(name, length);
        }
    }
    return names;
}

} // namespace elf_symbols
