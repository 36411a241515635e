// The tests' own winscard.dll: Windows' PC/SC interface, every call handed to
// the Linux helper koraven-winscard-bridge, which makes it with pcsc-lite.

#include "tests/support/winscard_bridge/dll/link.h"

#include <windows.h>
#include <winscard.h>

const SCARD_IO_REQUEST g_rgSCardT0Pci = {SCARD_PROTOCOL_T0, sizeof(SCARD_IO_REQUEST)};
const SCARD_IO_REQUEST g_rgSCardT1Pci = {SCARD_PROTOCOL_T1, sizeof(SCARD_IO_REQUEST)};
const SCARD_IO_REQUEST g_rgSCardRawPci = {SCARD_PROTOCOL_RAW, sizeof(SCARD_IO_REQUEST)};

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        link::Attach();
        break;
    case DLL_THREAD_DETACH:
        link::ThreadEnds();
        break;
    case DLL_PROCESS_DETACH:
        // At the process's end the system closes every socket itself.
        if (reserved == nullptr) {
            link::Detach();
        }
        break;
    default:
        break;
    }
    return TRUE;
}
