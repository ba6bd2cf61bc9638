/*
 * Looks up the imgctl routines in a shared library at run time and uses them to turn a JPEG into a
 * BMP file. The binding step fills a table of function pointers in which null marks whatever could
 * not be found, so the conversion tests each pointer before calling it. A conversion decodes to a
 * numeric handle, writes the BMP from that handle and then frees it, with 0 standing for no
 * picture. The overload without a table supplies one that it keeps for the process.
 */
#include "core/picture/jpeg_intake.h"

#include <dlfcn.h>

#include <cstring>

namespace lumik {
namespace {

// A name the library does not export gives a null address, which comes out as a null routine.
template <typename Routine>
Routine bindRoutine(void* library, const char* name) {
    void* address = dlsym(library, name);
    Routine routine = nullptr;
    // dlsym returns an object pointer, and C++ does not guarantee a cast from that to a function
    // pointer, so the bits are copied; this needs both to have the same size.
    static_assert(sizeof routine == sizeof address);
    std::memcpy(&routine, &address, sizeof routine);
    return routine;
}

}  // namespace

ImgctlRoutines bindImgctl(const char* libraryName) {
    ImgctlRoutines routines;
    // RTLD_NOW makes a library with unresolved functions fail here instead of at a later call. The
    // handle is never closed, because the bound pointers lead into the library.
    void* library = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return routines;
    }
    routines.jpgToDib = bindRoutine<decltype(routines.jpgToDib)>(library, "JPGtoDIB");
    routines.dibToBmp = bindRoutine<decltype(routines.dibToBmp)>(library, "DIBtoBMP");
    routines.deleteDib = bindRoutine<decltype(routines.deleteDib)>(library, "DeleteDIB");
    routines.jpgToDibReason = bindRoutine<decltype(routines.jpgToDibReason)>(library, "JPGtoDIBReason");
    routines.pngToDib = bindRoutine<decltype(routines.pngToDib)>(library, "PNGtoDIB");
    routines.tifToDib = bindRoutine<decltype(routines.tifToDib)>(library, "TIFtoDIB");
    routines.dibError = bindRoutine<decltype(routines.dibError)>(library, "DIBError");
    routines.rawIdentify = bindRoutine<decltype(routines.rawIdentify)>(library, "RAWIdentify");
    routines.rawToDib = bindRoutine<decltype(routines.rawToDib)>(library, "RAWtoDIB");
    routines.heifToDib = bindRoutine<decltype(routines.heifToDib)>(library, "HEIFtoDIB");
    routines.photoFacts = bindRoutine<decltype(routines.photoFacts)>(library, "PhotoFacts");
    routines.dibView = bindRoutine<decltype(routines.dibView)>(library, "DIBView");
    routines.jpgRowsOpen = bindRoutine<decltype(routines.jpgRowsOpen)>(library, "JPGRowsOpen");
    routines.jpgRowsOpenScaled = bindRoutine<decltype(routines.jpgRowsOpenScaled)>(library, "JPGRowsOpenScaled");
    routines.jpgRowsNext = bindRoutine<decltype(routines.jpgRowsNext)>(library, "JPGRowsNext");
    routines.jpgRowsClose = bindRoutine<decltype(routines.jpgRowsClose)>(library, "JPGRowsClose");
    routines.jpgToDibJobs = bindRoutine<decltype(routines.jpgToDibJobs)>(library, "JPGtoDIBJobs");
    return routines;
}

bool convertJpegToBmp(const ImgctlRoutines& routines, const std::string& destination, const std::string& source,
                      std::string* reason) {
    const auto tell = [reason](const std::string& text) {
        if (reason != nullptr) {
            *reason = text;
        }
    };
    try {
        std::uint32_t handle = 0;
        if (reason != nullptr && routines.jpgToDibReason != nullptr) {
            // Zeroed so that an empty text afterwards means the decoder gave no reason, and the
            // general sentence is used.
            char text[512] = {};
            handle = routines.jpgToDibReason(source.c_str(), text, sizeof text);
            tell(handle != 0 ? "" : text[0] != '\0' ? text : "the JPEG library gave no picture");
        } else if (routines.jpgToDib != nullptr) {
            handle = routines.jpgToDib(source.c_str());
            tell(handle != 0 ? "" : "the JPEG library gave no picture and says not why");
        } else {
            tell("the JPEG library (libimgctl.so) is missing");
        }
        if (handle == 0) {
            return false;  // nothing written, nothing to free
        }
        // The result is kept until after the free, so a failed write releases the handle too.
        const bool written = routines.dibToBmp != nullptr && routines.dibToBmp(destination.c_str(), handle) != 0;
        if (routines.deleteDib != nullptr) {
            routines.deleteDib(handle);
        }
        // Replaces the empty reason that the successful decode left.
        if (!written) {
            tell("cannot write the decoded picture to " + destination);
        }
        return written;
    } catch (...) {
        return false;
    }
}

bool convertJpegToBmp(const std::string& destination, const std::string& source, std::string* reason) {
    try {
        // Bound once per process at the first conversion; a missing library only disables JPEG intake.
        static const ImgctlRoutines imgctl = bindImgctl("libimgctl.so");
        return convertJpegToBmp(imgctl, destination, source, reason);
    } catch (...) {
        return false;
    }
}

bool namesJpegFile(const std::string& path) {
    // Keeps size() - 4 from wrapping around below zero. ".jpg" alone passes, while "a.Jpg" and
    // "a.jpeg" (ending "jpeg") do not.
    if (path.size() < 4) {
        return false;
    }
    const std::string ending = path.substr(path.size() - 4);
    return ending == ".jpg" || ending == ".JPG";
}

}  // namespace lumik
