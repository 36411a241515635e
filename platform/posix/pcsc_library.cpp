/*
 * Supplies the pcsc-lite library name and the hints for a failed loading, a silent service and a
 * refused access.
 */
#include "platform/pcsc_library.h"

namespace platform {

const char* const kPcscLibraryName = "libpcsclite.so.1";
const char* const kPcscLibraryHint = "Install the package libpcsclite1.";
const char* const kPcscServiceHint =
    "Install the package pcscd and start it: sudo systemctl start pcscd.socket";
// Opens with the policy's name in brackets, so it reads as the continuation of a text before it.
const char* const kPcscAccessHint =
    "(polkit). This happens in a session that polkit does not count as local (SSH, remote desktop, "
    "a "
    "service). The usual fix: a polkit rule that allows the actions "
    "org.debian.pcsc-lite.access_pcsc and org.debian.pcsc-lite.access_card for your user or "
    "group, in /etc/polkit-1/rules.d/.";

} // namespace platform
