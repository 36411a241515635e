/*
 * Implements run-time library loading with dlopen, dlsym and dlclose; RTLD_NOW makes unresolved
 * symbols fail Open.
 */
#include "pcsc/dynamic_library.h"

#include <dlfcn.h>

void* DynamicLibrary::Open(const std::string& fileName) {
    return dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* DynamicLibrary::Symbol(void* handle, const char* name) {
    return dlsym(handle, name);
}

void DynamicLibrary::Close(void* handle) {
    dlclose(handle);
}
