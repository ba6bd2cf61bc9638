#include "core/picture/jpeg_intake.h"

#include <dlfcn.h>

#include <cstring>

namespace lumik {
namespace {

template <typename Routine>
Routine bindRoutine(void* library, const char* name) {
    void* address = dlsym(library, name);
    Routine routine = nullptr;
    static_assert(sizeof routine == sizeof address);
    std::memcpy(&routine, &address, sizeof routine);
    return routine;
}

}  // namespace

ImgctlRoutines bindImgctl(const char* libraryName) {
    ImgctlRoutines routines;
    void* library = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return routines;
    }
    routines.jpgToDib = bindRoutine<decltype(routines.jpgToDib)>(library, "JPGtoDIB");
    routines.dibToBmp = bindRoutine<decltype(routines.dibToBmp)>(library, "DIBtoBMP");
    routines.deleteDib = bindRoutine<decltype(routines.deleteDib)>(library, "DeleteDIB");
    routines.pngToDib = bindRoutine<decltype(routines.pngToDib)>(library, "PNGtoDIB");
    routines.tifToDib = bindRoutine<decltype(routines.tifToDib)>(library, "TIFtoDIB");
    routines.dibError = bindRoutine<decltype(routines.dibError)>(library, "DIBError");
    return routines;
}

bool convertJpegToBmp(const ImgctlRoutines& routines, const std::string& destination, const std::string& source) {
    try {
        if (routines.jpgToDib == nullptr) {
            return false;
        }
        const std::uint32_t handle = routines.jpgToDib(source.c_str());
        if (handle == 0) {
            return false;  // nothing written, nothing to free
        }
        const bool written = routines.dibToBmp != nullptr && routines.dibToBmp(destination.c_str(), handle) != 0;
        if (routines.deleteDib != nullptr) {
            routines.deleteDib(handle);
        }
        return written;
    } catch (...) {
        return false;
    }
}

bool convertJpegToBmp(const std::string& destination, const std::string& source) {
    try {
        // Bound once per process at the first conversion; a missing library only disables JPEG intake.
        static const ImgctlRoutines imgctl = bindImgctl("libimgctl.so");
        return convertJpegToBmp(imgctl, destination, source);
    } catch (...) {
        return false;
    }
}

}  // namespace lumik
