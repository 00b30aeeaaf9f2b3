#include "synthesizermodule.h"

#include <dlfcn.h>

namespace winmm {

std::filesystem::path synthesizerModulePath()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return program.parent_path() / MIDITEST_SYNTH_MODULE;
}

std::unique_ptr<Synthesizer> loadSynthesizerModule(const std::filesystem::path& path)
{
    // Never closed: the synthesizer's threads and objects live as long as the process.
    // Local: the module's libraries do not join the program's symbol lookups.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        return nullptr;
    const auto entry = reinterpret_cast<SynthesizerEntry>(dlsym(module, synthesizerEntryName));
    return std::unique_ptr<Synthesizer>(entry != nullptr ? entry() : nullptr);
}

}  // namespace winmm
