// The helium and vitrinite steps of the input chain: newHeAge opens the
// (U-Th-Sm)/He sheet after the track-length sheet, newVR the vitrinite sheet
// after it; going back returns to the previous sheet, which reloads its
// working file, going forward leads on to the sample settings. Both wait for
// their sheet by processing events, so the rest of the program stays usable.
#include "mainwindow.h"

#include <QAction>
#include <QPointer>

#include "countsdialog.h"
#include "hedialog.h"
#include "hezoneddialog.h"
#include "lengthsdialog.h"
#include "mopenfilesdialog.h"
#include "polling.h"
#include "vitrinitedialog.h"

const MainWindow::EditSlots MainWindow::ZonedSheetEdit = {&MainWindow::Mpaste3, &MainWindow::Mcut3,
                                                          &MainWindow::Mcopy3, &MainWindow::Mdel3};
const MainWindow::EditSlots MainWindow::VitriniteSheetEdit = {&MainWindow::Mpaste2, &MainWindow::Mcut2,
                                                              &MainWindow::Mcopy2, &MainWindow::Mdel2};

namespace {

template <typename Sheet>
bool finished(const QPointer<Sheet> &sheet)
{
    return !sheet || sheet->OKed || sheet->CANCELLED || sheet->NODATA || sheet->ReturnToPrevious;
}

template <typename Sheet>
bool namesSample(const Sheet *sheet, QString *name)
{
    if (!sheet || sheet->CANCELLED || sheet->SampleID->text().isEmpty())
        return false;
    *name = sheet->SampleID->text();
    return true;
}

} // namespace

bool MainWindow::heliumSheetGivesTitle() const
{
    return MyHeDialog && !MyHeDialog->CANCELLED && MyHeDialog->NHe > 0;
}

void MainWindow::discardHeliumSheet()
{
    if (MyHeDialog)
        delete MyHeDialog->MyHeZonedDialog;
    delete MyHeDialog;
    MyHeDialog = nullptr;
    HEDONE = false;
}

bool MainWindow::fileInputNamesSample(QString *name, int *analyses) const
{
    const MopenfilesDialog *input = usableInput();
    if (!input)
        return false;
    *name = input->currFile;
    *analyses = input->NHe[0];
    return true;
}

void MainWindow::newHeAge()
{
    HEDONE = false;
    int analyses = 0;
    if (MyHeDialog) {
        if (RELOADHE)
            analyses = MyHeDialog->NHe;
        discardHeliumSheet();
        HEDONE = RELOADHE;
    }
    QString name;
    int inputAnalyses = 0;
    bool named = fileInputNamesSample(&name, &inputAnalyses);
    if (named)
        analyses = inputAnalyses;
    else
        named = namesSample(MyLengthsDialog, &name) || namesSample(MyCountsDialog, &name);
    if (!named) {
        discardLengthSheet();
        discardCountSheet();
    }
    curFile = name;
    if (RELOADHE && analyses == 0)
        analyses = -1;

    MyHeDialog = new HeDialog(this, 0, analyses, 0, named ? 1 : 0, RELOADHE);
    QPointer<HeDialog> sheet = MyHeDialog;
    noteTypingIn(sheet);
    routeEdit(ZonedSheetEdit);
    showInFront(sheet);
    pollUntil([&sheet] { return finished(sheet); }, QUIT_SENT);
    if (givenUp(sheet, MyHeDialog))
        return;
    sheetLeft(sheet, leaving(*sheet));
    if (sheet->CANCELLED || QUIT_SENT)
        return;

    const QString heName = sheet->SampleID->text();
    if (MyLengthsDialog && MyLengthsDialog->SampleID->text() != heName) {
        MyLengthsDialog->SampleID->setText(heName);
        if (MyCountsDialog)
            MyCountsDialog->SampleID->setText(heName);
    }
    removeEditRouting(ZonedSheetEdit);
    if (sheet->ReturnToPrevious) {
        RELOADHE = true;
        sheet->hide();
        RELOADLENGTHS = true;
        LDialog();
        return;
    }
    const MopenfilesDialog *input = MyMopenfilesDialog;
    if (input && input->Review && sheet->NHe < sheet->NHe_RELOAD)
        sheet->NHe = sheet->NHe_RELOAD;
    NHe = sheet->NHe;
    ThermalHistPAction->setEnabled(true);
    SingleTtAction->setEnabled(true);
    HEDONE = true;
    if (sheet->Hierachical)
        Hierachical = true;
    deleteInputUnlessReviewing();
    NFILES = 1;
    newVR();
}

void MainWindow::newVR()
{
    delete MyVitriniteDialog;
    MyVitriniteDialog = nullptr;
    VRDONE = false;
    N_VR = 0;
    // Every sheet that names the sample overrides the one before it.
    QString name;
    int inputAnalyses = 0;
    bool named = fileInputNamesSample(&name, &inputAnalyses) || namesSample(MyHeDialog, &name);
    named = namesSample(MyLengthsDialog, &name) || named;
    named = namesSample(MyCountsDialog, &name) || named;
    if (!named) {
        discardLengthSheet();
        discardCountSheet();
        discardHeliumSheet();
    }
    curFile = name;

    MyVitriniteDialog = new VitriniteDialog(this, named ? 1 : 0, RELOADVR);
    QPointer<VitriniteDialog> sheet = MyVitriniteDialog;
    noteTypingIn(sheet);
    routeEdit(VitriniteSheetEdit);
    showInFront(sheet);
    pollUntil([&sheet] { return finished(sheet); }, QUIT_SENT);
    if (givenUp(sheet, MyVitriniteDialog))
        return;
    sheetLeft(sheet, leaving(*sheet));
    if (sheet->CANCELLED || QUIT_SENT)
        return;

    const QString vrName = sheet->SampleID->text();
    if (MyHeDialog && MyHeDialog->SampleID->text() != vrName) {
        MyHeDialog->SampleID->setText(vrName);
        if (MyLengthsDialog)
            MyLengthsDialog->SampleID->setText(vrName);
        if (MyCountsDialog)
            MyCountsDialog->SampleID->setText(vrName);
    }
    if (sheet->ReturnToPrevious) {
        RELOADHE = RELOADVR = true;
        sheet->hide();
        removeEditRouting(VitriniteSheetEdit);
        newHeAge();
        return;
    }
    if (sheet->FilesDone >= 1) {
        logLine(Qt::magenta, tr("Created ") + QString::number(sheet->FilesDone) + tr(" VR only data files"));
        return;
    }
    VRDONE = true;
    N_VR = sheet->N_VR;
    deleteInputUnlessReviewing();
    NFILES = 1;
    removeEditRouting(VitriniteSheetEdit);
    THSDialog();
}

// No data sheet of its own: K-Ar/Ar ages are entered in the helium sheet.
void MainWindow::newArAge() {}
