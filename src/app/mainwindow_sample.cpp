// The sample under way in the data sheets. The launchers wait for their
// sheets while the menus stay usable, so an action that starts another
// sample or reads other data into the sheets' working files (Build New,
// Open, Review) may come while a sample is being built. It asks first when
// that would throw away values the user typed: into a window of the sample
// on screen, or into a sheet whose OK took them into its working file when
// no data file keeps them yet. Then it gives the sample up: no launcher's
// wait goes on with a sheet of it, and none goes on to the next sheet.
#include "mainwindow.h"

#include <QDialog>
#include <QFile>

#include "countsdialog.h"
#include "hedialog.h"
#include "lengthsdialog.h"
#include "samplesettingsdialog.h"
#include "shell_globals.h"
#include "unsaved_input.h"
#include "vitrinitedialog.h"

// The windows of the sample: its sheets and its sample settings.
QList<QWidget *> MainWindow::sampleWindows() const
{
    QList<QWidget *> windows;
    for (QWidget *w : {static_cast<QWidget *>(MyCountsDialog), static_cast<QWidget *>(MyLengthsDialog),
                       static_cast<QWidget *>(MyHeDialog), static_cast<QWidget *>(MyVitriniteDialog),
                       static_cast<QWidget *>(MyThermalHistorySDialog)})
        if (w)
            windows << w;
    return windows;
}

// A sample is being built while one of its windows is on screen.
bool MainWindow::sampleUnderWay() const
{
    for (const QWidget *w : sampleWindows())
        if (w->isVisible())
            return true;
    return false;
}

// The windows of the sample, and those opened from them (a zoned grain's
// sheet, the G2015 parameters), that hold input typed and not saved.
QList<QWidget *> MainWindow::sampleWindowsHoldingInput() const
{
    const QList<QWidget *> sample = sampleWindows();
    QList<QWidget *> holding;
    for (QWidget *w : unsaved_input::windowsHoldingUnsavedInput())
        for (const QWidget *p = w; p; p = p->parentWidget())
            if (sample.contains(const_cast<QWidget *>(p))) {
                holding << w;
                break;
            }
    return holding;
}

// The sheets of the sample being built whose typed values their OK (or the
// way back) took into the working files, while no data file keeps them.
QStringList MainWindow::sampleValuesTakenNotSaved() const
{
    if (!sampleUnderWay() || (settingsOfSample && settingsOfSample->SAVEed))
        return {};
    return typedSheetsOfSample;
}

bool MainWindow::agreesToGiveUpSample(const QString &title, const QString &doing, const QString &goOn)
{
    const QList<QWidget *> holding = sampleWindowsHoldingInput();
    if (unsaved_input::agreesToDrop(this, title, holding, sampleValuesTakenNotSaved(), doing, goOn))
        return true;
    if (holding.isEmpty())
        bringSampleToFront();
    return false;
}

// The window of the sample on screen comes to the front, with the windows
// opened from it over it.
void MainWindow::bringSampleToFront()
{
    for (QWidget *w : sampleWindows()) {
        if (!w->isVisible())
            continue;
        w->raise();
        w->activateWindow();
        for (QWidget *child : w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isWindow() && child->isVisible()) {
                child->raise();
                child->activateWindow();
            }
        return;
    }
}

// A sample starts: nothing typed into it yet, and nothing saved of it.
void MainWindow::startSampleRecord()
{
    typedSheetsOfSample.clear();
    settingsOfSample = nullptr;
}

void MainWindow::noteTypingIn(QWidget *sheet)
{
    const QString title = sheet->windowTitle();
    unsaved_input::onInput(sheet, [this, title] {
        if (!typedSheetsOfSample.contains(title))
            typedSheetsOfSample << title;
    });
}

// A sheet left with its "no data" choice gives the sample none of its values.
void MainWindow::forgetTypingIn(QWidget *sheet)
{
    typedSheetsOfSample.removeAll(sheet->windowTitle());
}

// Every window of the sample goes. Sample settings that are not on screen
// (a sample finished before), or that have saved the sample, stay (hidden):
// the prior launcher takes the saved sample from them, and the next sample's
// settings replace them.
void MainWindow::giveUpSampleWindows()
{
    removeAllEditRouting();
    QWidget *const sheets[] = {MyCountsDialog, MyLengthsDialog, MyHeDialog, MyVitriniteDialog};
    MyCountsDialog = nullptr;
    MyLengthsDialog = nullptr;
    MyHeDialog = nullptr;
    MyVitriniteDialog = nullptr;
    FTAGEDONE = LENGTHSDONE = HEDONE = VRDONE = false;
    for (QWidget *sheet : sheets)
        if (sheet)
            giveUp(sheet);
    if (ThermalHistorySDialog *settings = MyThermalHistorySDialog; settings && settings->isVisible()) {
        if (settings->SAVEed) {
            unsaved_input::markSaved(settings);
            settings->hide();
        } else {
            MyThermalHistorySDialog = nullptr;
            giveUp(settings);
        }
    }
    startSampleRecord();
}

// A window no launcher waits on goes at once. One on screen is waited on,
// by its launcher and maybe by a slot of its own that waits on a window
// opened from it (a zoned grain's sheet): each of those windows, and then
// the window itself, is left as with Cancel, so that every wait ends; its
// launcher deletes it once its wait is over, when none of its own code runs
// any more.
void MainWindow::giveUp(QWidget *window)
{
    if (!window->isVisible()) {
        delete window;
        return;
    }
    for (QWidget *child : window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isWindow() && child->isVisible())
            giveUp(child);
    unsaved_input::markSaved(window);
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
    else
        window->hide();
}

void MainWindow::removeSampleWorkingFiles()
{
    for (const char *name :
         {"MCMCLENGTHS.txt", "MCMCCOUNTS.txt", "MCMCVR.txt", "MCMCHE.txt", "MCMCHESTORE.txt", "MCMCHeZ.txt"}) {
        const QString path = MyDir + '/' + QLatin1String(name);
        if (QFile::exists(path))
            QFile::remove(path);
    }
}
