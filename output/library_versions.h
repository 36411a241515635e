#pragma once

#include <string>

// The versions of the libraries behind the windows, the QR Code and the
// photo, for a support report: "Qt 6.4.2, zint 2.12.0, libjpeg-turbo 2.1.5".
std::string OutputLibraryVersions();
