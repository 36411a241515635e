#include "tests/support/library_file.h"

#include <dlfcn.h>
#include <link.h>

std::string LibraryFileOf(void* library) {
    link_map* map = nullptr;
    return ::dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr ? map->l_name : "";
}
