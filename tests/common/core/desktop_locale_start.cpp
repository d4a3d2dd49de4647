// The Qt-free test programs start in the locale the programs give their
// engines: the desktop's, as an application object takes it from the
// environment, with the numbers' locale put back to the decimal point. Under
// C.UTF-8 nothing changes; the decimal-comma runs of these programs
// (CMakeLists.txt) set a German desktop's locale.
#include <clocale>

#include "file_number_locale.h"

namespace {

const bool desktopLocaleTaken = [] {
    std::setlocale(LC_ALL, "");
    KeepFileNumbersLocaleFree();
    return true;
}();

} // namespace
