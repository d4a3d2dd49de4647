// "Corvane run and plot options": the dialog opens modeless; its answer
// takes effect when the user gives it, while every other window stays usable.
#include "mainwindow.h"
#include "user_prompts.h"

#include <QTextEdit>

#include "options_file.h"
#include "plotoptionsdialog.h"
#include "shell_globals.h"
#include "track_mcmc_fix.h" // Gradient

namespace {

struct OptionValues
{
    int graphics, binary, tempScale, timeScale, plotScale, windowsOpen, plotSingle, gradient;
};

OptionValues currentOptionValues()
{
    return {GraphicsFormat, BinaryOutput, PlotTscale, Plottimescale, PlotPlotscale, WindowsOpen, PlotSingleTt, Gradient};
}

} // namespace

void MainWindow::PlotOptions()
{
    const OptionValues before = currentOptionValues();
    auto *dialog = new PlotOptionsDialog(this, PlotTscale, PlotPlotscale, BinaryOutput, GraphicsFormat,
                                         Plottimescale, WindowsOpen, PlotSingleTt, Gradient);
    MyPlotOptionsDialog = dialog;
    connect(dialog, &PlotOptionsDialog::answered, this, [this, dialog, before] {
        if (dialog->OKed && !QUIT_SENT) {
            PlotTscale = dialog->TempScale;
            PlotPlotscale = dialog->PlotScale;
            BinaryOutput = dialog->Binary;
            GraphicsFormat = dialog->Graphics;
            Plottimescale = dialog->Timescale;
            WindowsOpen = dialog->WindowsOpen;
            PlotSingleTt = dialog->PlotSingle;
            Gradient = dialog->MyGradient;
            QString error;
            if (!writeOptionsFile(optionsFileName(), &error))
                prompts().warning(this, tr("Corvane"),
                                  tr("Cannot write file %1:\n%2.").arg(optionsFileName(), error));
            const OptionValues after = currentOptionValues();
            textEdit->moveCursor(QTextCursor::End);
            textEdit->setTextColor(Qt::green);
            const auto report = [this](bool changed, bool on, const QString &whenOn, const QString &whenOff) {
                if (changed) textEdit->append(on ? whenOn : whenOff);
            };
            report(after.graphics != before.graphics, after.graphics != 0, tr("Changed to SVG for plot output"),
                   tr("Changed to pdf for plot output"));
            report(after.binary != before.binary, after.binary != 0, tr("Changed to Binary output"),
                   tr("Changed to Text output"));
            report(after.tempScale != before.tempScale, after.tempScale < 0,
                   tr("Changed to Increasing Temperature Scale"), tr("Changed to Decreasing Temperature Scale"));
            report(after.timeScale != before.timeScale, after.timeScale < 0, tr("Changed to Increasing time Scale"),
                   tr("Changed to Decreasing time Scale"));
            report(after.plotScale != before.plotScale, after.plotScale != 0,
                   tr("Changed to Plot scales do not used excluded data"), tr("Changed to Plot scales use all data"));
            report(after.windowsOpen != before.windowsOpen, after.windowsOpen != 0,
                   tr("Changed to keep multiple graphics window open"),
                   tr("Changed to keep one graphics window open"));
            NPLOTSMAX = WindowsOpen ? 40 : 1;
            report(after.plotSingle != before.plotSingle, after.plotSingle != 0,
                   tr("Changed to allow plotting of single thermal histories"),
                   tr("Changed to not allow plotting of single thermal histories"));
            report(after.gradient != before.gradient, after.gradient != 0,
                   tr("Using temperature gradient for profiles"), tr("Using temperature offset for profiles"));
            textEdit->moveCursor(QTextCursor::End);
            textEdit->ensureCursorVisible();
        }
        if (MyPlotOptionsDialog == dialog) MyPlotOptionsDialog = nullptr;
        dialog->deleteLater();
    });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
