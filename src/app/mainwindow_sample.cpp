// The sample under way in the data sheets is one draft: what each sheet's OK
// (or its way back) took into the working files, the sheets and dialogs
// still open, and the sample settings. It is kept until the sample settings
// save the sample file, or until the user gives it up after a question that
// names what it holds: no window of it need be on screen for that, since a
// sheet or the settings left with Cancel or their close button leave the
// values the earlier sheets took. The launchers wait for their sheets while
// the menus stay usable, so an action that starts another sample or reads
// other data into the sheets' working files (Build New, Open, Review, a
// previous run) may come while a sample is being built; it asks first, then
// gives the draft up: no launcher's wait goes on with a sheet of it, and
// none goes on to the next sheet.
#include "mainwindow.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QRadioButton>

#include "countsdialog.h"
#include "hedialog.h"
#include "lengthsdialog.h"
#include "samplesettingsdialog.h"
#include "shell_globals.h"
#include "unsaved_input.h"
#include "vitrinitedialog.h"
#include "working_files.h"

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

// The sheets whose values the draft's working files hold while no saved
// file keeps them: each working file is compared with what it held when the
// sample was last saved (or its data file read in), whatever way the values
// came there (OK, a way back, "Add another age") and whether or not any
// window of the sample is still on screen. This decides, for every way out
// of a window, of the flow and of the program, what the question names.
QStringList MainWindow::sampleValuesTakenNotSaved() const
{
    return draftSheetsNotSaved(MyDir, savedDraft);
}

void MainWindow::takeDraftSnapshot()
{
    draftUntypedSinceSnapshot = true;
    keepDraftSnapshot(digestDraftFiles(MyDir));
}

void MainWindow::keepDraftSnapshot(const DraftDigests &saved)
{
    savedDraft = saved;
    // Without the note a later start offers the whole draft again: more
    // than was typed, never less.
    writeSavedDraftNote(MyDir, savedDraft);
}

// The draft holds something a question must name before it goes: a window
// of it on screen, or values its sheets took that no file keeps.
bool MainWindow::draftHeld() const
{
    return sampleUnderWay() || !sampleValuesTakenNotSaved().isEmpty();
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

namespace {

// The close button of a sheet's frame asks before it throws away what the
// user typed there (Cancel, pressed on purpose, does not). The program's own
// closing at a quit the user agreed to has nothing left to ask about: the
// input was forgotten then.
class SheetCloseQuestion : public QObject
{
public:
    explicit SheetCloseQuestion(QWidget *sheet) : QObject(sheet), sheet(sheet) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != sheet || event->type() != QEvent::Close || !sheet->isVisible())
            return false;
        QList<QWidget *> holding;
        for (QWidget *w : unsaved_input::windowsHoldingUnsavedInput())
            for (const QWidget *p = w; p; p = p->parentWidget())
                if (p == sheet) {
                    holding << w;
                    break;
                }
        if (holding.isEmpty()
            || unsaved_input::agreesToDrop(sheet, sheet->windowTitle(), holding, {},
                                           MainWindow::tr("Closing \"%1\"").arg(sheet->windowTitle()),
                                           MainWindow::tr("close it")))
            return false;
        event->ignore();
        return true;
    }

private:
    QWidget *sheet;
};

} // namespace

namespace {
const char *const SheetLeftProperty = "corvaneSheetLeft";
}

// Typing into a sheet (or a dialog opened from it) is noted; the values
// become the draft's once the sheet's OK or its way back takes them.
// A sheet opened again on its "no data" choice shows it ticked; what the
// user types there undoes the choice, so that the sheet's OK saves it.
void MainWindow::noteTypingIn(QWidget *sheet)
{
    const QString title = sheet->windowTitle();
    sheet->setProperty(SheetLeftProperty, false);
    QPointer<QWidget> typedInto = sheet;
    unsaved_input::onInput(sheet, [this, title, typedInto] {
        // The program's own handling of a sheet's values after its OK
        // (sorting, projecting) is no typing.
        if (typedInto && !typedInto->property(SheetLeftProperty).toBool())
            draftUntypedSinceSnapshot = false;
        if (!typedSheetsOfSample.contains(title))
            typedSheetsOfSample << title;
        if (typedInto)
            undoNoDataChoice(typedInto);
    });
    sheet->installEventFilter(new SheetCloseQuestion(sheet));
}

void MainWindow::undoNoDataChoice(QWidget *sheet)
{
    auto *noData = sheet->findChild<QRadioButton *>(QStringLiteral("NoDataradioButton"));
    if (!noData || !noData->isChecked())
        return;
    noData->setAutoExclusive(false);
    noData->setChecked(false);
    noData->setAutoExclusive(true);
}

// A sheet left: what it took is in its working file, where the draft's
// comparison with the saved sample finds it. While nothing was typed since
// the sample was saved or its file read in (a review led through its
// sheets), the sheets wrote back only that file's values, in their own
// form: those files are the comparison point from now on.
void MainWindow::sheetLeft(QWidget *sheet, SheetLeaving)
{
    typedSheetsOfSample.removeAll(sheet->windowTitle());
    sheet->setProperty(SheetLeftProperty, true);
    if (draftUntypedSinceSnapshot)
        takeDraftSnapshot();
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

// The sample settings' Cancel, Escape or close button would leave the draft
// with no window of it on screen: while it holds anything unsaved (values
// the sheets took, values typed into the settings) the user is asked, and
// the settings stay open unless the user gives the draft up. Settings given
// up with their sample, that saved it, or closed by an agreed quit close.
bool MainWindow::settingsMayClose(ThermalHistorySDialog *settings)
{
    if (QUIT_SENT || settings != MyThermalHistorySDialog)
        return true;
    if (sampleWindowsHoldingInput().isEmpty() && sampleValuesTakenNotSaved().isEmpty())
        return true;
    if (!agreesToGiveUpSample(settings->windowTitle(), tr("Closing the sample settings"),
                              tr("give the sample up")))
        return false;
    if (settings->SAVEed) {
        // The sample file keeps the rest: only what was typed since goes.
        unsaved_input::markSaved(settings);
        return true;
    }
    MyThermalHistorySDialog = nullptr; // it closes itself; its launcher deletes it
    giveUpSampleWindows();
    removeSampleWorkingFiles();
    return true;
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
    keepDraftSnapshot(DraftDigests());
    draftUntypedSinceSnapshot = false;
}
