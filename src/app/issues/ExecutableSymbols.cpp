/*
 * Resolves addresses in the running executable to the names of its functions for crash reports.
 * load records the program's name and, from the dynamic loader, its load bias and executable
 * segments. It then maps the executable's own file and keeps the mapping when findSymbolTable
 * finds a usable symbol table with its string table, unmapping it otherwise. writeFrame tests an
 * address against the code ranges and converts it to a file address with the bias, then uses find
 * to scan the table for the innermost function enclosing it, and writes the frame through
 * signal-safe writes only.
 */
#include "app/issues/ExecutableSymbols.h"

#include "app/issues/SignalSafeWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pt {

namespace {

// A section header of the mapped file, copied out: the table need not be aligned.
Elf64_Shdr sectionAt(const char* file, std::uint64_t offset)
{
    Elf64_Shdr section;
    std::memcpy(&section, file + offset, sizeof section);
    return section;
}

bool fits(std::uint64_t offset, std::uint64_t size, std::uint64_t length)
{
    // Checks offset + size <= length without adding them, so that huge values from a damaged
    // header cannot wrap round: offset 10 with size 2^64-1 in a 100-byte file fails on 2^64-1 <=
    // 90.
    return offset <= length && size <= length - offset;
}

void writeHexPart(int fd, const char* before, std::uintptr_t value)
{
    signalSafe::write(fd, before);
    signalSafe::writeHex(fd, value);
}

} // namespace

void ExecutableSymbols::load()
{
    // Copied into the fixed buffer now, since the handler cannot allocate; the Buffer is bounded
    // by program_'s size.
    signalSafe::Buffer(program_, sizeof program_).append(program_invocation_name);
    // The main program comes first, its name empty.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* self = static_cast<ExecutableSymbols*>(data);
            // Subtracting dlpi_addr from a runtime address gives the address in the form that the
            // file's headers and symbols use.
            self->bias_ = info->dlpi_addr;
            for (int index = 0; index < info->dlpi_phnum; ++index) {
                const ElfW(Phdr)& header = info->dlpi_phdr[index];
                // Only loaded, executable segments count as code, and their bounds stay in file
                // addresses.
                if (header.p_type == PT_LOAD && (header.p_flags & PF_X))
                    self->code_.push_back({header.p_vaddr, header.p_vaddr + header.p_memsz});
            }
            // Returning nonzero stops the iteration after this first object, so no shared library
            // is recorded.
            return 1;
        },
        this);
    const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat status = {};
    void* mapped = MAP_FAILED;
    // An empty or non-regular file leaves mapped as MAP_FAILED; the descriptor can be closed
    // straight away because the mapping keeps the file open.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        mapped = ::mmap(nullptr, std::size_t(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED)
        return;
    // On success the mapping is kept for the life of the process, because the pointers into it are
    // read at crash time; on failure it is given back.
    if (!findSymbolTable(static_cast<const char*>(mapped), std::uint64_t(status.st_size)))
        ::munmap(mapped, std::size_t(status.st_size));
}

bool ExecutableSymbols::findSymbolTable(const char* file, std::uint64_t length)
{
    Elf64_Ehdr elf = {};
    if (length < sizeof elf)
        return false;
    std::memcpy(&elf, file, sizeof elf);
    // Reading goes further only for a 64-bit ELF whose section-header size matches Elf64_Shdr and
    // whose first section header lies inside the file.
    if (std::memcmp(elf.e_ident, ELFMAG, SELFMAG) != 0 || elf.e_ident[EI_CLASS] != ELFCLASS64 ||
        elf.e_shentsize != sizeof(Elf64_Shdr) || elf.e_shoff == 0 || !fits(elf.e_shoff, sizeof(Elf64_Shdr), length))
        return false;
    // With more sections than the header can count, the first section's size holds the number.
    const std::uint64_t count = elf.e_shnum != 0 ? elf.e_shnum : sectionAt(file, elf.e_shoff).sh_size;
    // Capping count keeps count * sizeof(Elf64_Shdr) from overflowing before the table's extent is
    // checked.
    if (count > UINT32_MAX || !fits(elf.e_shoff, count * sizeof(Elf64_Shdr), length))
        return false;
    // .symtab is preferred; .dynsym is searched only after no usable SHT_SYMTAB section has turned
    // up.
    for (const Elf64_Word type : {Elf64_Word(SHT_SYMTAB), Elf64_Word(SHT_DYNSYM)}) {
        for (std::uint64_t index = 0; index < count; ++index) {
            const Elf64_Shdr section = sectionAt(file, elf.e_shoff + index * sizeof(Elf64_Shdr));
            // sh_link names the string-table section, and it must be in range before that
            // section's header is read.
            if (section.sh_type != type || section.sh_entsize != sizeof(Elf64_Sym) || section.sh_link >= count)
                continue;
            const Elf64_Shdr names = sectionAt(file, elf.e_shoff + section.sh_link * sizeof(Elf64_Shdr));
            if (section.sh_offset % alignof(Elf64_Sym) != 0 || !fits(section.sh_offset, section.sh_size, length) ||
                names.sh_type != SHT_STRTAB || names.sh_size == 0 || !fits(names.sh_offset, names.sh_size, length))
                break;
            symbols_ = reinterpret_cast<const Elf64_Sym*>(file + section.sh_offset);
            // When the size is not a whole multiple of Elf64_Sym, the trailing bytes are left
            // unread.
            symbolCount_ = section.sh_size / sizeof(Elf64_Sym);
            names_ = file + names.sh_offset;
            namesLength_ = names.sh_size;
            return true;
        }
    }
    return false;
}

const Elf64_Sym* ExecutableSymbols::find(std::uintptr_t fileAddress) const
{
    // The nearest function that starts at or before the address and holds it; read in file order, unsorted.
    const Elf64_Sym* found = nullptr;
    for (std::size_t index = 0; index < symbolCount_; ++index) {
        const Elf64_Sym& symbol = symbols_[index];
        const unsigned type = ELF64_ST_TYPE(symbol.st_info);
        // Only functions defined in this file count, and only those whose name offset lies inside
        // the string table, so the name can be read later.
        if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol.st_shndx == SHN_UNDEF || symbol.st_name >= namesLength_)
            continue;
        // The subtraction comes after the lower-bound check so that st_value + st_size is never
        // formed and cannot overflow; a zero-size symbol holds no address.
        if (fileAddress < symbol.st_value || fileAddress - symbol.st_value >= symbol.st_size)
            continue;
        // Among overlapping matches the one that starts latest wins, as the innermost; on a tie
        // the first in table order is kept.
        if (!found || symbol.st_value > found->st_value)
            found = &symbol;
    }
    return found;
}

bool ExecutableSymbols::writeFrame(int fd, const void* address) const
{
    const auto value = reinterpret_cast<std::uintptr_t>(address);
    // Unsigned wrap-round turns an address below the bias into a huge value, which falls outside
    // every code range.
    const std::uintptr_t fileAddress = value - bias_;
    const bool inCode = std::any_of(code_.begin(), code_.end(), [fileAddress](const Range& range) {
        return fileAddress >= range.start && fileAddress < range.end;
    });
    if (!inCode)
        return false;
    // A frame's address is where its call returns to, which for a call that never returns lies past its function.
    const Elf64_Sym* symbol = find(fileAddress - 1);
    signalSafe::write(fd, program_);
    signalSafe::write(fd, "(");
    // A name runs to the table's end at most.
    if (symbol) {
        const char* name = names_ + symbol->st_name;
        signalSafe::write(fd, name, strnlen(name, namesLength_ - symbol->st_name));
    }
    // A file address of 0x1234 in a function starting at 0x1200 writes "+0x34"; with no symbol
    // found, it writes "+0x1234".
    writeHexPart(fd, "+0x", fileAddress - (symbol ? symbol->st_value : 0));
    writeHexPart(fd, ")[0x", value);
    signalSafe::write(fd, "]\n");
    return true;
}

} // namespace pt
