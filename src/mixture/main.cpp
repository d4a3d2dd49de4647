#include <QApplication>
#include <QIcon>
#include <QLocale>

#include "mainwindow.h"

int main(int argc, char *argv[])
{
    // Numbers in every file are read and written with a decimal point.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    MainWindow mainWin;
    mainWin.show();
    mainWin.setWindowIcon(QIcon(":/images/tessalyn.png"));
    return app.exec();
}
