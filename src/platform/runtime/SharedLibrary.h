#pragma once

namespace pt {

// A shared library opened by its soname the first time one of its calls is needed, instead of being linked: what
// it brings with it is then loaded only by the windows that use it, never before the first one paints. It is never
// closed, so that what it registered with other libraries (GObject types, say) stays valid.
class SharedLibrary {
public:
    // Opens the library; one that cannot be loaded is logged with what goes without it ("PDF pages cannot be
    // drawn") and is not open.
    SharedLibrary(const char* soname, const char* withoutIt);

    bool isOpen() const { return handle_ != nullptr; }
    // Sets the function to the library's symbol of that name; a symbol it lacks is logged and answers false.
    template <typename Function>
    bool resolve(const char* name, Function& function) const
    {
        function = reinterpret_cast<Function>(symbol(name));
        return function != nullptr;
    }

private:
    void* symbol(const char* name) const;

    const char* soname_;
    void* handle_ = nullptr;
};

} // namespace pt
