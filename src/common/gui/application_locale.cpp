#include "application_locale.h"

#include "file_number_locale.h"

#include <QCoreApplication>
#include <QLocale>

void UseFileNumberLocales()
{
    KeepFileNumbersLocaleFree();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Qt calls the start-up functions from the application object's constructor,
// after it set the locale from the environment and before any window exists.
Q_COREAPP_STARTUP_FUNCTION(UseFileNumberLocales)

// Referenced by the linker option that every program linking common_gui gets
// (CMakeLists.txt): without a reference the linker would leave this file out
// of a program, and the start-up function with it.
extern "C" {
extern const int application_locale_linked;
const int application_locale_linked = 1;
}
