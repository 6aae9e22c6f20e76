#include "app/issues/ExecutableSymbols.h"

#include "app/issues/SignalSafeWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pt {

namespace {

bool readAt(const ExecutableSymbols::OpenFile& file, std::uint64_t offset, std::uint64_t size, void* into)
{
    if (offset > file.length || size > file.length - offset)
        return false;
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t count = ::pread(file.fd, bytes, size, off_t(offset));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        bytes += count;
        offset += std::uint64_t(count);
        size -= std::uint64_t(count);
    }
    return true;
}

template <typename T>
bool readArray(const ExecutableSymbols::OpenFile& file, std::uint64_t offset, std::uint64_t size, std::vector<T>& into)
{
    if (size % sizeof(T) != 0 || size > file.length)
        return false;
    into.resize(size / sizeof(T));
    return readAt(file, offset, size, into.data());
}

// The section of this type with the symbols, and the string table it names.
bool readSymbols(const ExecutableSymbols::OpenFile& file, const std::vector<Elf64_Shdr>& sections, Elf64_Word type,
                 std::vector<Elf64_Sym>& symbols, std::vector<char>& strings)
{
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_type != type || section.sh_entsize != sizeof(Elf64_Sym) || section.sh_link >= sections.size())
            continue;
        const Elf64_Shdr& table = sections[section.sh_link];
        return table.sh_type == SHT_STRTAB && readArray(file, section.sh_offset, section.sh_size, symbols) &&
               readArray(file, table.sh_offset, table.sh_size, strings) && !strings.empty();
    }
    return false;
}

void writeHexPart(int fd, const char* before, std::uintptr_t value)
{
    signalSafe::write(fd, before);
    signalSafe::writeHex(fd, value);
}

} // namespace

void ExecutableSymbols::load()
{
    signalSafe::Buffer(program_, sizeof program_).append(program_invocation_name);
    // The main program comes first, its name empty.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* self = static_cast<ExecutableSymbols*>(data);
            self->bias_ = info->dlpi_addr;
            for (int index = 0; index < info->dlpi_phnum; ++index) {
                const ElfW(Phdr)& header = info->dlpi_phdr[index];
                if (header.p_type == PT_LOAD && (header.p_flags & PF_X))
                    self->code_.push_back({header.p_vaddr, header.p_vaddr + header.p_memsz});
            }
            return 1;
        },
        this);
    const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        !readSymbolTable({fd, std::uint64_t(status.st_size)})) {
        symbols_.clear();
        names_.clear();
    }
    ::close(fd);
}

bool ExecutableSymbols::readSymbolTable(const OpenFile& file)
{
    Elf64_Ehdr elf = {};
    if (!readAt(file, 0, sizeof elf, &elf) || std::memcmp(elf.e_ident, ELFMAG, SELFMAG) != 0 ||
        elf.e_ident[EI_CLASS] != ELFCLASS64 || elf.e_shentsize != sizeof(Elf64_Shdr) || elf.e_shoff == 0)
        return false;
    // With more sections than the header can count, the first section's size holds the number.
    Elf64_Shdr first = {};
    if (!readAt(file, elf.e_shoff, sizeof first, &first))
        return false;
    const std::uint64_t count = elf.e_shnum != 0 ? elf.e_shnum : first.sh_size;
    std::vector<Elf64_Shdr> sections;
    if (count > UINT32_MAX || !readArray(file, elf.e_shoff, count * sizeof(Elf64_Shdr), sections))
        return false;

    std::vector<Elf64_Sym> symbols;
    std::vector<char> strings;
    if (!readSymbols(file, sections, SHT_SYMTAB, symbols, strings) &&
        !readSymbols(file, sections, SHT_DYNSYM, symbols, strings))
        return false;
    // A name runs to the table's end at most.
    strings.back() = '\0';
    for (const Elf64_Sym& symbol : symbols) {
        const unsigned type = ELF64_ST_TYPE(symbol.st_info);
        if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol.st_shndx == SHN_UNDEF || symbol.st_size == 0 ||
            symbol.st_name >= strings.size() || names_.size() > UINT32_MAX)
            continue;
        const char* name = strings.data() + symbol.st_name;
        symbols_.push_back({symbol.st_value, symbol.st_size, std::uint32_t(names_.size())});
        names_.insert(names_.end(), name, name + std::strlen(name) + 1);
    }
    std::sort(symbols_.begin(), symbols_.end(),
              [](const Symbol& left, const Symbol& right) { return left.start < right.start; });
    symbols_.shrink_to_fit();
    names_.shrink_to_fit();
    return true;
}

const ExecutableSymbols::Symbol* ExecutableSymbols::find(std::uintptr_t fileAddress) const
{
    const auto after =
        std::upper_bound(symbols_.begin(), symbols_.end(), fileAddress,
                         [](std::uintptr_t address, const Symbol& symbol) { return address < symbol.start; });
    if (after == symbols_.begin())
        return nullptr;
    const Symbol& symbol = *(after - 1);
    return fileAddress - symbol.start < symbol.size ? &symbol : nullptr;
}

bool ExecutableSymbols::writeFrame(int fd, const void* address) const
{
    const auto value = reinterpret_cast<std::uintptr_t>(address);
    const std::uintptr_t fileAddress = value - bias_;
    const bool inCode = std::any_of(code_.begin(), code_.end(), [fileAddress](const Range& range) {
        return fileAddress >= range.start && fileAddress < range.end;
    });
    if (!inCode)
        return false;
    // A frame's address is where its call returns to, which for a call that never returns lies past its function.
    const Symbol* symbol = find(fileAddress - 1);
    signalSafe::write(fd, program_);
    signalSafe::write(fd, "(");
    if (symbol)
        signalSafe::write(fd, names_.data() + symbol->name);
    writeHexPart(fd, "+0x", fileAddress - (symbol ? symbol->start : 0));
    writeHexPart(fd, ")[0x", value);
    signalSafe::write(fd, "]\n");
    return true;
}

} // namespace pt
