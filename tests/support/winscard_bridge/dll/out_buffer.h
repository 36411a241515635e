#pragma once

#include <winscard.h>

#include <cstddef>
#include <cstring>

// Windows' rules for an output of variable length: a null buffer asks its
// length; a length of SCARD_AUTOALLOCATE has the buffer receive a pointer to
// memory of the library's own, which SCardFreeMemory frees; a buffer too small
// gets SCARD_E_INSUFFICIENT_BUFFER and the length needed. Lengths count
// elements (characters of the W or A kind, or bytes). A null length asks for
// nothing.
template <typename T> LONG PutOut(const T* data, std::size_t count, void* buffer, DWORD* length) {
    if (length == nullptr) {
        return SCARD_S_SUCCESS;
    }
    const std::size_t bytes = count * sizeof(T);
    if (*length == SCARD_AUTOALLOCATE) {
        if (buffer == nullptr) {
            return SCARD_E_INVALID_PARAMETER;
        }
        void* memory = HeapAlloc(GetProcessHeap(), 0, bytes == 0 ? 1 : bytes);
        if (memory == nullptr) {
            return SCARD_E_NO_MEMORY;
        }
        if (bytes != 0) {
            std::memcpy(memory, data, bytes);
        }
        *static_cast<void**>(buffer) = memory;
    } else if (buffer != nullptr) {
        if (*length < count) {
            *length = static_cast<DWORD>(count);
            return SCARD_E_INSUFFICIENT_BUFFER;
        }
        if (bytes != 0) {
            std::memcpy(buffer, data, bytes);
        }
    }
    *length = static_cast<DWORD>(count);
    return SCARD_S_SUCCESS;
}

// Frees what PutOut allocated.
inline void FreeOut(const void* memory) {
    HeapFree(GetProcessHeap(), 0, const_cast<void*>(memory));
}
