#pragma once

#include <cstdint>
#include <vector>

namespace pt {

// The running executable's own function symbols, read once from its file so that a crash report can name the
// functions it never exports (anonymous namespaces, statics, lambdas, the compiler's .cold/.isra copies).
// Loading allocates and reads the file; everything after it only reads memory and writes, fit for a signal handler.
class ExecutableSymbols {
public:
    // Reads /proc/self/exe's .symtab, else its .dynsym, and where the executable is loaded. A stripped or
    // unreadable file leaves no names, and frames keep their offsets from the load address, as glibc writes them.
    void load();
    // Writes "program(function+0xoff)[0xaddress]\n", as glibc writes frames, for an address in the executable's
    // code and answers true; answers false, writing nothing, for any other address. Names stay mangled: demangling
    // allocates and is not async-signal-safe.
    bool writeFrame(int fd, const void* address) const;

    // The executable's file and its length: every offset and size read is checked against the length first.
    struct OpenFile {
        int fd;
        std::uint64_t length;
    };

private:
    struct Symbol {
        std::uintptr_t start; // in the file's addresses, before the load bias
        std::uintptr_t size;
        std::uint32_t name;   // offset into names
    };
    struct Range {
        std::uintptr_t start;
        std::uintptr_t end;
    };

    bool readSymbolTable(const OpenFile& file);
    const Symbol* find(std::uintptr_t fileAddress) const;

    char program_[256] = {};
    std::uintptr_t bias_ = 0;
    std::vector<Range> code_;
    std::vector<Symbol> symbols_;
    std::vector<char> names_;
};

} // namespace pt
