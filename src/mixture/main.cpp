#include <QApplication>
#include <QIcon>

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
    mainWin.show();
    mainWin.setWindowIcon(QIcon(":/images/tessalyn.png"));
    return app.exec();
}
