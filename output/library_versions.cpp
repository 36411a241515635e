/*
 * Joins the Qt and zint versions, asked of the libraries at run time, with the libjpeg-turbo
 * version fixed at compile time.
 */
#include "output/library_versions.h"

#include <QtGlobal>

#include <cstdio>
#include <jpeglib.h>
#include <zint.h>

namespace {

// "2.12.0" from a number packed as major * scale² + minor * scale + patch.
std::string DottedVersion(long packed, long scale) {
    // At scale 1000, 2001005 gives 2, then 2001 % 1000 = 1, then 5: "2.1.5".
    return std::to_string(packed / (scale * scale)) + "." + std::to_string(packed / scale % scale) +
           "." + std::to_string(packed % scale);
}

} // namespace

std::string OutputLibraryVersions() {
    return std::string("Qt ") + qVersion() + ", zint " + DottedVersion(ZBarcode_Version(), 100) +
           ", libjpeg-turbo " + DottedVersion(LIBJPEG_TURBO_VERSION_NUMBER, 1000);
}
