#include "mainwindow_launch.h"

#include <QTextEdit>

#include "mainwindow.h"
#include "results_summstats.h"
#include "results_window.h"

Tessalyn_P *openResultsWindow(MainWindow *parent, const QString &title, bool norm, const QString &fileName,
                              int plotCode, int single, int burn, int monitor)
{
    auto *window = new Tessalyn_P(parent, norm, fileName, plotCode, single, burn, monitor);
    window->setWindowTitle(title);
    window->resize(600, 500);
    window->show();
    window->activateWindow();
    window->raise();
    return window;
}

void destroyResultsWindow(Tessalyn_P *window)
{
    delete window;
}

void writeSummaryStatistics(MainWindow *parent, const QString &fileName, int norm, int single, int monitor)
{
    // Building it writes the summary; nothing is kept.
    const Tessalyn_SummStats summary(parent->textEdit, fileName, norm, single, monitor);
    (void)summary;
}
