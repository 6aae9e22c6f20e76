#pragma once

#include <cstddef>
#include <cstdint>
#include <elf.h>
#include <vector>

namespace pt {

// The running executable's own function symbols, from its file, so that a crash report can name the functions it
// never exports (anonymous namespaces, statics, lambdas, the compiler's .cold/.isra copies). Loading maps the file
// and reads its headers only: the symbol table itself is read when a crash names its frames, so that start-up does
// not wait on copying it. Everything after loading only reads memory and writes, fit for a signal handler.
class ExecutableSymbols {
public:
    // Maps /proc/self/exe and finds its .symtab, else its .dynsym, and where the executable is loaded. A stripped
    // or unreadable file leaves no names, and frames keep their offsets from the load address, as glibc writes them.
    void load();
    // Writes "program(function+0xoff)[0xaddress]\n", as glibc writes frames, for an address in the executable's
    // code and answers true; answers false, writing nothing, for any other address. Names stay mangled: demangling
    // allocates and is not async-signal-safe.
    bool writeFrame(int fd, const void* address) const;

private:
    struct Range {
        std::uintptr_t start;
        std::uintptr_t end;
    };

    // Finds the symbol table and its names in the mapped file; every offset and size is checked against the
    // file's length first.
    bool findSymbolTable(const char* file, std::uint64_t length);
    // The function holding the address (in the file's addresses, before the load bias), or null.
    const Elf64_Sym* find(std::uintptr_t fileAddress) const;

    char program_[256] = {};
    std::uintptr_t bias_ = 0;
    std::vector<Range> code_;
    // In the mapped file, which stays mapped: a running executable's file cannot be written, and one replaced
    // meanwhile stays as it was under the mapping.
    const Elf64_Sym* symbols_ = nullptr;
    std::size_t symbolCount_ = 0;
    const char* names_ = nullptr;
    std::size_t namesLength_ = 0;
};

} // namespace pt
