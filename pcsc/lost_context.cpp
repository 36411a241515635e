#include "pcsc/lost_context.h"

// pcsc-lite answers a context that outlived its service with E_NO_SERVICE,
// also after the service has started again, and one that could not be
// re-established while the service was away (handle 0) with
// E_INVALID_HANDLE.
bool IsLostContext(scard::Result code) {
    return code == scard::WIN_ERROR_INVALID_HANDLE || code == scard::WIN_ERROR_BROKEN_PIPE ||
           code == scard::E_SERVICE_STOPPED || code == scard::E_NO_SERVICE ||
           code == scard::E_INVALID_HANDLE;
}
