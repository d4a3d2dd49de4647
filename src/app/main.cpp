#include <QApplication>

#include "mainwindow.h"
#include "window_placement.h"

int main(int argc, char *argv[])
{
    // The application object puts the locale of numbers back to the decimal
    // point right after it took the desktop's (application_locale.h).
    QApplication app(argc, argv);
    // Every window opens wholly on the screen it opens on.
    placement::keepWindowsOnScreen(&app);
    MainWindow mainWin;
    // After the constructor restored the saved geometry: the window opens where
    // it was left, but always at this size.
    mainWin.resize(800, 600);
    mainWin.show();
    return app.exec();
}
