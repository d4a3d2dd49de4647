// The helium and vitrinite steps of the input chain: newHeAge opens the
// (U-Th-Sm)/He sheet after the track-length sheet, newVR the vitrinite sheet
// after it; going back returns to the previous sheet, which reloads its
// working file, going forward leads on to the sample settings. Both wait for
// their sheet by processing events, so the rest of the program stays usable.
#include "mainwindow.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include "countsdialog.h"
#include "hedialog.h"
#include "hezoneddialog.h"
#include "lengthsdialog.h"
#include "mopenfilesdialog.h"
#include "polling.h"
#include "samplesettingsdialog.h"
#include "vitrinitedialog.h"
#include "shell_globals.h"
#include "sheet_table.h"
#include "working_files.h"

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

// The sheet holds the sample's name or place for the next sheet to show:
// a place typed without a name is the sample's too, else the next sheet's
// empty fields would be written over it. *name takes a name only.
template <typename Sheet>
bool namesSample(const Sheet *sheet, QString *name)
{
    if (!sheet || sheet->CANCELLED)
        return false;
    if (!sheet->SampleID->text().isEmpty()) {
        *name = sheet->SampleID->text();
        return true;
    }
    for (const QLineEdit *field : {sheet->Xlocation, sheet->Ylocation, sheet->Zlocation})
        if (!field->text().trimmed().isEmpty())
            return true;
    return false;
}

// A working file the He and VR sheets take their title from holds the
// sample's name or place (one that the sheet objects no longer hold: a
// later sheet's Return wrote it): the sheet shows it, or its empty fields
// would be written over it.
bool workingFilesGiveTitle()
{
    sheet::SheetTitle title;
    return sheet::readSheetTitle({sheet::workingFile("MCMCHE.txt"), sheet::workingFile("MCMCLENGTHS.txt"),
                                  sheet::workingFile("MCMCCOUNTS.txt")},
                                 &title);
}

// The field of an analysis that the reader's words name ("He 1e+10 with U
// 10 ...", "the ejection distance ...", "D0 ...").
QWidget *fieldNamedIn(HeDialog *sheet, const QString &refusal)
{
    const struct
    {
        const char *words;
        QWidget *field;
    } fields[] = {{"ejection", sheet->HeEjectlineEdit}, {"D0 ", sheet->DolineEdit},
                  {"Ea ", sheet->ActEnlineEdit},       {"Eb", sheet->RadDamcomboBox},
                  {"damage", sheet->RadDamcomboBox},    {": He ", sheet->HeNcclineEdit},
                  {"He content", sheet->HeNcclineEdit}, {"U ", sheet->UlineEdit},
                  {"Th ", sheet->ThlineEdit},           {"Sm ", sheet->SmlineEdit},
                  {"age", sheet->HeAgelineEdit}};
    for (const auto &f : fields)
        if (refusal.contains(QLatin1String(f.words)))
            return f.field;
    return nullptr;
}

} // namespace

// The field a refused save named is marked.
void MainWindow::markRefusedField(HeDialog *sheet, const QString &refusal)
{
    if (QWidget *field = fieldNamedIn(sheet, refusal))
        markField(field, refusal);
}

// The sheet opened on the stored analyses shows the one the refusal names
// ("He analysis 3: ..."): those before it are gone through as the user
// would with "Review next age", each kept as stored. One the sheet itself
// holds back on the way stops there, with the sheet's own words.
void MainWindow::showAnalysisNamedIn(HeDialog *sheet, const QString &refusal)
{
    const QRegularExpressionMatch named = QRegularExpression(QStringLiteral("He analysis (\\d+)")).match(refusal);
    const int analysis = named.hasMatch() ? named.captured(1).toInt() : 1;
    for (int shown = 1; shown < analysis && shown < sheet->NHe_RELOAD; ++shown) {
        const int before = sheet->NHe_current;
        if (!sheet->SavepushButton->isEnabled())
            return;
        sheet->SavepushButton->click();
        if (sheet->NHe_current == before)
            return;
    }
}

// An analysis whose contents the reader found to give no age was dated from
// them, so the age stored is no one's typing: the sheet works it out again
// ("Calculate Age") from the contents as they are corrected, rather than
// keeping the age of the refused amounts. Stored as -0, that age read back
// as "Ignore this age", which the user never ticked: it is unticked.
void MainWindow::workOutAgeOfRefusedContents(HeDialog *sheet, const QString &refusal)
{
    if (!refusal.contains(QLatin1String("gives no age")))
        return;
    if (sheet->HeIgnorecheckBox->isChecked() && sheet->HeAgelineEdit->text().toDouble() == 0.0)
        sheet->HeIgnorecheckBox->click();
    if (!sheet->AgeDown && sheet->AgecheckBox->isEnabled())
        sheet->AgecheckBox->click();
}

// A save the reader refused on a value of the He sheet leads back to it:
// the sheet opens again on the draft's working file, over the sample
// settings (which keep what they hold), with the field named marked; its OK
// takes the corrected analyses into the working file, which the settings'
// next save reads. The other sheets are named by the refusal.
void MainWindow::openSheetToCorrect(const QString &title, const QString &refusal)
{
    QPointer<ThermalHistorySDialog> settings = MyThermalHistorySDialog;
    if (!settings || !settings->isVisible())
        return;
    if (title != QLatin1String("Helium Data")) {
        openOtherSheetToCorrect(title, refusal);
        return;
    }
    discardHeliumSheet();
    RELOADHE = true;
    auto *opened = new HeDialog(this, 0, settings->NNHe, 0, 1, true);
    MyHeDialog = opened;
    QPointer<HeDialog> sheet = opened;
    const bool taken = waitForCorrection(MyHeDialog, opened, &ZonedSheetEdit, true, [this, &sheet, &refusal] {
        showAnalysisNamedIn(sheet, refusal);
        markRefusedField(sheet, refusal);
        workOutAgeOfRefusedContents(sheet, refusal);
    });
    if (!taken || !sheet)
        return;
    NHe = sheet->NODATA ? 0 : sheet->NHe;
    HEDONE = !sheet->NODATA;
    if (settings)
        settings->takeHeliumCount(NHe);
}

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
    const bool fromInput = fileInputNamesSample(&name, &inputAnalyses);
    bool named = fromInput;
    if (named)
        analyses = inputAnalyses;
    else
        named = namesSample(MyLengthsDialog, &name) || namesSample(MyCountsDialog, &name);
    if (!named) {
        discardLengthSheet();
        discardCountSheet();
    }
    curFile = name;
    // Analyses the draft took are in the working file, which the sheet counts
    // (this sheet's object may have gone with an earlier sheet's way back);
    // the sample's name alone, which every sheet's file begins with, is none.
    if (RELOADHE && analyses <= 0 && draftFileHoldsSheetValues(MyDir, QStringLiteral("MCMCHE.txt")))
        analyses = 1;
    // Back on a sheet that stored nothing and was not left with "no data"
    // (its way back taken before any analysis): it opens as a fresh sheet,
    // whose OK takes the analysis typed. A data file read in without He
    // analyses opens the sheet on "no data", as does the sheet left so.
    bool reopened = RELOADHE;
    if (RELOADHE && analyses == 0 && !fromInput)
        reopened = false;
    else if (RELOADHE && analyses == 0)
        analyses = -1;

    MyHeDialog = new HeDialog(this, 0, analyses, 0, named || workingFilesGiveTitle() ? 1 : 0, reopened);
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
    if (input && input->Review && !sheet->NODATA && sheet->NHe < sheet->NHe_RELOAD)
        sheet->NHe = sheet->NHe_RELOAD;
    NHe = sheet->NODATA ? 0 : sheet->NHe;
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

    MyVitriniteDialog = new VitriniteDialog(this, named || workingFilesGiveTitle() ? 1 : 0, RELOADVR);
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
