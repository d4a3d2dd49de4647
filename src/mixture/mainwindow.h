#pragma once

#include <QMainWindow>

class QTextEdit;

// Tessalyn's main window: loads single-grain ages, runs the mixture samplers, opens their plots.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);

private:
    QTextEdit *textEdit;
};
