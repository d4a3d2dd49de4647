#include "mainwindow.h"

#include <QTextEdit>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), textEdit(new QTextEdit(this))
{
    textEdit->setReadOnly(true);
    setCentralWidget(textEdit);
    setWindowTitle(tr("Tessalyn"));
    resize(800, 600);
}
