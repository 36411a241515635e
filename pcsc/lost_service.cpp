#include "pcsc/lost_service.h"

// pcsc-lite 1.9.9 answers every call on a context made before its service
// stopped with E_NO_SERVICE, also once the service runs again, and a context
// that could not be made while it was away (handle 0) with E_INVALID_HANDLE.
// Windows answers E_SERVICE_STOPPED, E_NO_SERVICE or ERROR_INVALID_HANDLE,
// and ERROR_BROKEN_PIPE when the service ends during a call.
bool IsLostService(scard::Result code) {
    return code == scard::E_NO_SERVICE || code == scard::E_SERVICE_STOPPED ||
           code == scard::E_INVALID_HANDLE || code == scard::WIN_ERROR_INVALID_HANDLE ||
           code == scard::WIN_ERROR_BROKEN_PIPE;
}
