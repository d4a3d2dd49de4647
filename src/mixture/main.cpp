#include <QApplication>
#include <QIcon>
#include <QLocale>

#include "mainwindow.h"
#include "window_placement.h"

int main(int argc, char *argv[])
{
    // Numbers in every file are read and written with a decimal point.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    // Every window opens wholly on the screen it opens on.
    placement::keepWindowsOnScreen(&app);
    MainWindow mainWin;
    mainWin.show();
    mainWin.setWindowIcon(QIcon(":/images/tessalyn.png"));
    return app.exec();
}
