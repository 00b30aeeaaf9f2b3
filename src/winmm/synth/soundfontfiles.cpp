/*
 * Gives FluidSynth the file callbacks through which it reads soundfonts. A plain file is read as
 * it lies on disk; a view is the file's first keptBytes bytes, with the RIFF size replaced,
 * followed by preset data from memory. ViewBeingLoaded sets the view for its thread, and openFile
 * takes it up when the name matches. The open handle shares ownership of the view, so it can still
 * be read after ViewBeingLoaded is gone.
 */
#include "soundfontfiles.h"

#include "loadedlibraries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace winmm {
namespace {

// The view a synthesizer on this thread is loading.
thread_local std::shared_ptr<const PresetView> viewBeingLoaded;

// A file FluidSynth has open: a view, or a file read as it is.
struct OpenFile {
    int descriptor = -1;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
    std::shared_ptr<const PresetView> view;  // null for a file read as it is
};

// Reads all of count or fails: a short read goes on where it stopped, and the end of the file
// before count is reached gives false.
bool readFully(int descriptor, unsigned char* into, std::uint64_t count, std::uint64_t offset)
{
    while (count > 0) {
        const ssize_t got = ::pread(descriptor, into, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        count -= static_cast<std::uint64_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

void* openFile(const char* name)
{
    auto file = std::make_unique<OpenFile>();
    if (viewBeingLoaded && viewBeingLoaded->file == name)
        file->view = viewBeingLoaded;
    file->descriptor = ::open(name, O_RDONLY | O_CLOEXEC);
    if (file->descriptor < 0)
        return nullptr;
    struct stat status {};
    // A file now shorter than the part the view keeps of it has changed since the view was made
    // and is refused.
    if (::fstat(file->descriptor, &status) != 0 ||
        (file->view && static_cast<std::uint64_t>(status.st_size) < file->view->keptBytes)) {
        ::close(file->descriptor);
        return nullptr;
    }
    file->size = file->view ? file->view->size() : static_cast<std::uint64_t>(status.st_size);
    // FluidSynth holds the handle from here until closeFile takes it back.
    return file.release();
}

int readFile(void* buffer, fluid_long_long_t count, void* handle)
{
    auto& file = *static_cast<OpenFile*>(handle);
    // position never exceeds size, so the subtraction cannot wrap. A request past the end fails
    // whole, with nothing read.
    if (count < 0 || static_cast<std::uint64_t>(count) > file.size - file.position)
        return FLUID_FAILED;
    auto* into = static_cast<unsigned char*>(buffer);
    std::uint64_t left = static_cast<std::uint64_t>(count);
    const std::uint64_t kept = file.view ? file.view->keptBytes : file.size;
    if (file.position < kept) {
        // A read may cross the seam: with 1000 bytes kept, 30 bytes from position 990 are 10 from
        // the file and 20 from the start of presetData.
        const std::uint64_t fromFile = std::min(left, kept - file.position);
        if (!readFully(file.descriptor, into, fromFile, file.position))
            return FLUID_FAILED;
        if (file.view) {  // the RIFF header's size, bytes 4 to 7
            // Only the overlap of this read with bytes 4 to 7 is replaced, so a read that starts
            // at 6 changes just its first two bytes.
            for (std::uint64_t at = std::max<std::uint64_t>(file.position, 4);
                 at < std::min<std::uint64_t>(file.position + fromFile, 8); ++at)
                into[at - file.position] = file.view->riffSize[at - 4];
        }
        into += fromFile;
        left -= fromFile;
        file.position += fromFile;
    }
    // Reached only for a view: a plain file keeps its whole size, which leaves nothing over.
    if (left > 0) {
        std::copy_n(file.view->presetData.begin() + static_cast<std::ptrdiff_t>(file.position - kept), left, into);
        file.position += left;
    }
    return FLUID_OK;
}

int seekFile(void* handle, fluid_long_long_t offset, int origin)
{
    auto& file = *static_cast<OpenFile*>(handle);
    fluid_long_long_t base = 0;
    if (origin == SEEK_CUR)
        base = static_cast<fluid_long_long_t>(file.position);
    else if (origin == SEEK_END)
        base = static_cast<fluid_long_long_t>(file.size);
    else if (origin != SEEK_SET)
        return FLUID_FAILED;
    const fluid_long_long_t position = base + offset;
    // The end itself is a valid position, though nothing can be read there.
    if (position < 0 || static_cast<std::uint64_t>(position) > file.size)
        return FLUID_FAILED;
    file.position = static_cast<std::uint64_t>(position);
    return FLUID_OK;
}

fluid_long_long_t tellFile(void* handle)
{
    return static_cast<fluid_long_long_t>(static_cast<OpenFile*>(handle)->position);
}

int closeFile(void* handle)
{
    // Frees the handle even when closing the descriptor fails.
    const std::unique_ptr<OpenFile> file(static_cast<OpenFile*>(handle));
    return ::close(file->descriptor) == 0 ? FLUID_OK : FLUID_FAILED;
}

}  // namespace

fluid_sfloader_t* newSoundfontLoader(const FluidLibrary& fluid, fluid_settings_t* settings)
{
    fluid_sfloader_t* loader = fluid.new_fluid_defsfloader(settings);
    if (loader != nullptr &&
        fluid.fluid_sfloader_set_callbacks(loader, openFile, readFile, seekFile, tellFile, closeFile) != FLUID_OK) {
        // Without the callbacks the loader could not open views, so it is given up.
        fluid.delete_fluid_sfloader(loader);
        return nullptr;
    }
    return loader;
}

// The view belongs to the thread, so make and destroy this on the thread that loads, one at a
// time: a second one would replace the first and leave none at its end.
ViewBeingLoaded::ViewBeingLoaded(PresetView view)
{
    viewBeingLoaded = std::make_shared<const PresetView>(std::move(view));
}

ViewBeingLoaded::~ViewBeingLoaded()
{
    viewBeingLoaded.reset();
}

}  // namespace winmm
