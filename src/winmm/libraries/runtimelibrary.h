#pragma once
// A shared library that the service loads when it first needs it rather than with the
// program: by the name the dynamic loader knows it by (its SONAME), into a scope of its own so
// that no other library's symbols are looked up among its, with every function bound at once
// so that none is looked up later on a real-time thread. Why one does not load, or lacks a
// function, goes to the debug log.

#include <optional>

namespace winmm {

class RuntimeLibrary {
public:
    // Nothing when the library does not load.
    static std::optional<RuntimeLibrary> open(const char* soname);

    // Points function at the library's function of that name; false when it has none.
    template <typename Function>
    bool bind(const char* name, Function*& function) const
    {
        function = reinterpret_cast<Function*>(symbol(name));
        return function != nullptr;
    }

private:
    RuntimeLibrary(void* handle, const char* soname) : handle_(handle), soname_(soname) {}
    void* symbol(const char* name) const;

    void* handle_;  // never closed: the library's constructors have run
    const char* soname_;
};

}  // namespace winmm
