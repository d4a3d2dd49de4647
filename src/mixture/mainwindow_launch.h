#pragma once
// The main window's only contact with the results window and the summary
// statistics: create, destroy, write. Kept apart so the launchers do not
// depend on how the results window is built.

#include <QString>

class MainWindow;
class Tessalyn_P;

// Creates the results window (Tessalyn_P) for a plot code with the main window as
// parent, titled, sized 600 x 500, shown, activated and raised.
Tessalyn_P *openResultsWindow(MainWindow *parent, const QString &title, bool norm, const QString &fileName,
                              int plotCode, int single, int burn, int monitor);
void destroyResultsWindow(Tessalyn_P *window);
// Writes a model's summary statistics into the main window's log.
void writeSummaryStatistics(MainWindow *parent, const QString &fileName, int norm, int single, int monitor);
