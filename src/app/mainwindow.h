#pragma once

#include <QMainWindow>

class QTextEdit;

// Corvane's main window: the hub from which sheets, dialogs, runs and plots open.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);

private:
    QTextEdit *textEdit;
};
