/*
 * Passes library calls to the dynamic loader; RTLD_NOW makes an unresolved function fail the
 * opening, not a later call.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace platform {

void* OpenLibrary(const std::string& file) {
    return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* LibrarySymbol(void* library, const char* name) {
    return dlsym(library, name);
}

void CloseLibrary(void* library) {
    dlclose(library);
}

} // namespace platform
