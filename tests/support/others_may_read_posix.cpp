/*
 * Sets the whole mode by kind; a path that stat cannot read stays unchanged.
 */
#include "tests/support/others_may_read.h"

#include <sys/stat.h>

void LetOthersRead(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        ::chmod(path.c_str(), S_ISDIR(status.st_mode) ? 0755 : 0644);
    }
}
