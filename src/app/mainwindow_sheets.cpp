// The input chain of the data sheets: count sheet, length sheet, then the
// helium and vitrinite sheets and the sample settings. Each launcher shows
// its sheet, waits (processing events) until the user leaves it, and goes
// forward to the next launcher, back to the previous one, or stops; the whole
// chain runs inside the first launcher's call. The Edit menu reaches the
// sheet on screen.
#include "mainwindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTableWidget>

#include "countsdialog.h"
#include "countsdialog_globals.h"
#include "hedialog.h"
#include "lengthsdialog.h"
#include "checked_save_file.h"
#include "mopenfilesdialog.h"
#include "user_prompts.h"
#include "working_files.h"
#include "myagecompplot.h"
#include "polling.h"
#include "samplesettingsdialog.h"
#include "shell_globals.h"
#include "vitrinitedialog.h"
#include "zovez_p.h"

const MainWindow::EditSlots MainWindow::CountSheetEdit = {&MainWindow::Mpaste, &MainWindow::Mcut,
                                                          &MainWindow::Mcopy, &MainWindow::Mdel};
const MainWindow::EditSlots MainWindow::LengthSheetEdit = {&MainWindow::Mpaste1, &MainWindow::Mcut1,
                                                           &MainWindow::Mcopy1, &MainWindow::Mdel1};

// Each Edit choice reaches the sheet once: a routing that exists is not made again.
void MainWindow::routeEdit(const EditSlots &edit)
{
    connect(pasteAction, &QAction::triggered, this, edit.paste, Qt::UniqueConnection);
    connect(cutAction, &QAction::triggered, this, edit.cut, Qt::UniqueConnection);
    connect(copyAction, &QAction::triggered, this, edit.copy, Qt::UniqueConnection);
    connect(deleteAction, &QAction::triggered, this, edit.del, Qt::UniqueConnection);
}

void MainWindow::removeEditRouting(const EditSlots &edit)
{
    disconnect(pasteAction, &QAction::triggered, this, edit.paste);
    disconnect(cutAction, &QAction::triggered, this, edit.cut);
    disconnect(copyAction, &QAction::triggered, this, edit.copy);
    disconnect(deleteAction, &QAction::triggered, this, edit.del);
}

void MainWindow::removeAllEditRouting()
{
    for (QAction *edit : {pasteAction, cutAction, copyAction, deleteAction})
        disconnect(edit, &QAction::triggered, nullptr, nullptr);
}

void MainWindow::discardCountSheet()
{
    delete MyCountsDialog;
    MyCountsDialog = nullptr;
    FTAGEDONE = false;
}

void MainWindow::discardLengthSheet()
{
    delete MyLengthsDialog;
    MyLengthsDialog = nullptr;
    LENGTHSDONE = false;
}

// A file-input dialog left from an earlier opening no longer belongs to the
// sample being entered, nor do the runs made on its data; one under review
// does.
void MainWindow::deleteInputUnlessReviewing()
{
    closeInputsLeftBehind();
    if (MyMopenfilesDialog && MyMopenfilesDialog->Review) return;
    dismantleInput();
}

// A new sample: nothing of what the sheets held stays, nor of a review: the
// file reviewed last (finished or left with Cancel) stays loaded until the
// new sample's first sheet is done, but no longer gives the sheets or the
// sample settings its name, analyses, kinetic value or constraints. A sample
// under way is given up first, once the user agrees to lose what was typed.
void MainWindow::newFTAge()
{
    if (!agreesToGiveUpSample(tr("Build New Corvane data file"), tr("Building a new data file"),
                              tr("build a new one"))) {
        resumeDraftWithNoWindow();
        return;
    }
    THERMALDONE = INDTHERMALDONE = false;
    // A review left before (cancelled on a sheet) is over: its sheets, the
    // analyses they stored and the count of them belong to the reviewed file,
    // not to the sample built now.
    RELOADCOUNTS = RELOADLENGTHS = RELOADHE = RELOADVR = false;
    REVIEW = false;
    if (MyMopenfilesDialog && MyMopenfilesDialog->Review) {
        MyMopenfilesDialog->Review = false;
        // The title named the reviewed file; the new sample has none yet.
        showFileInTitle(QString());
    }
    closeInputsLeftBehind();
    giveUpSampleWindows();
    removeSampleWorkingFiles();
    forgetCountImport();
    if (offerKeptDraft()) return;
    CDialog();
}

// A draft an earlier session left when it was stopped (killed, a crash, a
// power cut) is offered before a new sample starts: taken up, its sheets
// open on it as "keep editing" opens them; given up, its files go; kept for
// later, it stays where it is. True when the answer leaves no new sample to
// start here (taken up, or the question cancelled).
bool MainWindow::offerKeptDraft()
{
    while (!keptDrafts.isEmpty()) {
        const QString folder = keptDrafts.first();
        const QStringList sheets = draftSheetsNotSaved(folder, readSavedDraftNote(folder));
        if (sheets.isEmpty()) {
            keptDrafts.removeFirst();
            continue;
        }
        const auto answer = prompts().question(
            this, tr("Build New Corvane data file"),
            tr("A sample being built in an earlier session was never saved: %1, kept in %2.\n\n"
               "Yes takes it up again; Discard gives it up (its files are deleted); No keeps it for later and "
               "builds a new sample.")
                .arg(sheets.join(QStringLiteral(", ")), folder),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Cancel) return true;
        if (answer == QMessageBox::No) return false;
        keptDrafts.removeFirst();
        if (answer == QMessageBox::Yes) return takeUpDraftFrom(folder);
        removeFiles(folder, draftFileNames() << savedDraftNoteName());
        QDir().rmdir(folder); // only when nothing else is left in it
    }
    return false;
}

// The earlier draft's files become this session's working files, each
// written whole before the earlier copy goes; its sheets open on them. What
// the earlier session had saved or read in of them stays so: only what was
// typed there is unsaved here.
bool MainWindow::takeUpDraftFrom(const QString &folder)
{
    const DraftDigests saved = readSavedDraftNote(folder);
    for (const QString &name : draftFilesHoldingValues(folder)) {
        QFile in(folder + '/' + name);
        CheckedSaveFile out(MyDir + '/' + name);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0
            || !out.commit()) {
            showWarning(tr("The sample of the earlier session cannot be taken up: %1 cannot be copied to %2 "
                           "(%3). It stays in %1.")
                            .arg(in.fileName(), out.fileName(), in.errorString() + ' ' + out.errorString()));
            removeSampleWorkingFiles();
            keptDrafts.prepend(folder);
            return true;
        }
    }
    keepDraftSnapshot(saved);
    removeFiles(folder, draftFileNames() << savedDraftNoteName());
    QDir().rmdir(folder);
    // No file keeps the values typed there: they stay unsaved until a save.
    draftUntypedSinceSnapshot = false;
    RELOADCOUNTS = RELOADLENGTHS = RELOADHE = RELOADVR = true;
    CDialog();
    return true;
}

// "Keep editing" while no window of the draft is on screen (a later sheet or
// the settings were left, the values the sheets took kept): the sheets open
// again in their usual order on the draft's working files, each showing what
// its OK took, and lead on to the sample settings as before.
void MainWindow::resumeDraftWithNoWindow()
{
    if (sampleUnderWay() || sampleValuesTakenNotSaved().isEmpty())
        return;
    RELOADCOUNTS = RELOADLENGTHS = RELOADHE = RELOADVR = true;
    CDialog();
}

void MainWindow::CDialog()
{
    discardCountSheet();
    int titleDone = 0;
    if (MyLengthsDialog && !MyLengthsDialog->CANCELLED && MyLengthsDialog->NLengths >= 0) {
        // Back from the length sheet: the title comes from its working file.
        titleDone = 1;
        removeEditRouting(LengthSheetEdit);
    } else if (heliumSheetGivesTitle()) {
        titleDone = 1;
    } else if (MyLengthsDialog || MyHeDialog) {
        discardLengthSheet();
        discardHeliumSheet();
    }
    MyCountsDialog = new CountsDialog(this, titleDone, RELOADCOUNTS);
    QPointer<CountsDialog> sheet = MyCountsDialog;
    noteTypingIn(sheet);
    routeEdit(CountSheetEdit);
    showInFront(sheet);
    bool leftForPlot = false;
    pollUntil(
        [&] {
            if (!sheet) return true;
            followCompositionPlot(sheet, leftForPlot);
            return sheet->OKed || sheet->CANCELLED || sheet->NODATA;
        },
        QUIT_SENT);
    RELOADCOUNTS = false;
    if (givenUp(sheet, MyCountsDialog)) return;
    sheetLeft(sheet, leaving(*sheet));
    if (sheet->NODATA) {
        sheet->KinAv = 0;
        sheet->KinSD = 0;
    }
    if (sheet->CANCELLED || QUIT_SENT) return;

    FTAGEDONE = true;
    deleteInputUnlessReviewing();
    closeCountSheetPlots();
    if (sheet->Ncompositions > 1 && !sheet->AgevAgeCheck) sheet->MyMultiComp = true;
    removeEditRouting(CountSheetEdit);
    removeAllEditRouting();
    newFTLen();
    NFILES = 1;
}

void MainWindow::followCompositionPlot(CountsDialog *sheet, bool &leftForPlot)
{
    if (!sheet->isActiveWindow() && sheet->DoneCompPlot) {
        leftForPlot = true;
        // Time spent on the plot may have moved the groups.
        if (sheet->agecompplot && sheet->agecompplot->isActiveWindow()) sheet->CompChanged = true;
    }
    if (sheet->isActiveWindow() && leftForPlot) {
        showInFront(sheet);
        takePlotGroups(sheet);
        leftForPlot = false;
    }
}

// The sheet's label, its grouping and its radial plot follow the plot's
// groups, and the table shows which group holds each grain.
void MainWindow::takePlotGroups(CountsDialog *sheet)
{
    const MyAgeCompPlot *plot = sheet->agecompplot ? sheet->agecompplot->ageCompPlot() : nullptr;
    if (!plot) return;
    const int groups = plot->Ncomponents;
    sheet->CompBins = sheet->Composition;
    sheet->ComponentsLabel->setText(
        (sheet->Composition ? QStringLiteral("Compositional groups  : ") : QStringLiteral("Age groups  : ")) +
        QString::number(groups));
    if (sheet->radialplot && sheet->CompChanged) {
        const QRect geometry = sheet->radialplot->geometry();
        sheet->Radial();
        if (sheet->radialplot) sheet->radialplot->setGeometry(geometry);
    }
    if (groups > 0) sheet->tintPlotGroups(*plot);
}

void MainWindow::closeCountSheetPlots()
{
    for (ZOVEZ_P **plot : {&MyCountsDialog->radialplot, &MyCountsDialog->agecompplot}) {
        if (!*plot) continue;
        (*plot)->hide();
        delete *plot;
        *plot = nullptr;
    }
}

void MainWindow::newFTLen()
{
    LDialog();
}

void MainWindow::LDialog()
{
    const bool multiComp = (MyMopenfilesDialog && MyMopenfilesDialog->MultiComp) ||
                           (MyLengthsDialog && MyLengthsDialog->MyMultiComp);
    const bool compCounts = MyCountsDialog && MyCountsDialog->MyMultiComp;
    float countsKinAv = MyCountsDialog ? static_cast<float>(MyCountsDialog->KinAv) : -1.0f;
    discardLengthSheet();

    int titleDone = 1;
    const bool fromCounts = MyCountsDialog && !MyCountsDialog->CANCELLED && MyCountsDialog->N_crystals >= 0;
    if (!fromCounts && heliumSheetGivesTitle()) {
        countsKinAv = -1.0f;
    } else if (!fromCounts && (MyCountsDialog || MyHeDialog)) {
        discardCountSheet();
        discardHeliumSheet();
        titleDone = 0;
    }
    MyLengthsDialog = new LengthsDialog(this, titleDone, RELOADLENGTHS, multiComp, compCounts, countsKinAv);
    QPointer<LengthsDialog> sheet = MyLengthsDialog;
    noteTypingIn(sheet);
    if (fromCounts) sheet->SortedByComp = MyCountsDialog->SortedByComp;
    routeEdit(LengthSheetEdit);
    showInFront(sheet);

    // The sheet comes to the front again when the user comes back to it from
    // its composition plot.
    bool leftForPlot = false;
    pollUntil(
        [&] {
            if (!sheet) return true;
            if (!sheet->isActiveWindow() && sheet->DoneCompPlot) leftForPlot = true;
            if (sheet->isActiveWindow() && leftForPlot) {
                showInFront(sheet);
                if (sheet->Composition) sheet->CompBins = true;
                leftForPlot = false;
            }
            return sheet->OKed || sheet->CANCELLED || sheet->NODATA || sheet->ReturnToPrevious;
        },
        QUIT_SENT);
    if (givenUp(sheet, MyLengthsDialog)) return;
    sheetLeft(sheet, leaving(*sheet));
    if (sheet->NODATA) {
        sheet->NLengths = 0;
        sheet->MTL = sheet->SD = 0;
    }
    if (sheet->CANCELLED || QUIT_SENT) return;
    if (MyCountsDialog && MyCountsDialog->SampleID->text() != sheet->SampleID->text())
        MyCountsDialog->SampleID->setText(sheet->SampleID->text());

    if (sheet->ReturnToPrevious) {
        RELOADCOUNTS = true;
        sheet->hide();
        RELOADLENGTHS = true;
        CDialog();
        return;
    }
    LENGTHSDONE = true;
    deleteInputUnlessReviewing();
    NFILES = 1;
    removeEditRouting(LengthSheetEdit);
    newHeAge();
}

// ---- A refused save leads back to the count, length or vitrinite sheet ----

namespace {

// The row a refusal names ("grain 3: Ns ...", "track 12: length ..."), from
// 0; -1 when it names none.
int rowNamedIn(const QString &refusal, const char *noun)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^%1 (\\d+): ").arg(QLatin1String(noun))).match(refusal);
    return m.hasMatch() ? m.captured(1).toInt() - 1 : -1;
}

// The column of the words the reader used for the field, -1 when none.
int columnNamedIn(const QString &refusal, const QList<QPair<QString, int>> &columns)
{
    const QString what = refusal.section(QLatin1String(": "), 1);
    for (const auto &c : columns)
        if (what.startsWith(c.first))
            return c.second;
    return -1;
}

// The cell is brought into sight, made current and tinted, the reader's
// words its tip; its value stays as it is (the tint is no entry: the
// table's handlers do not hear it).
void markCell(QTableWidget *table, int row, int column, const QString &refusal)
{
    if (row < 0 || row >= table->rowCount() || column < 0 || column >= table->columnCount())
        return;
    table->setFocus();
    table->setCurrentCell(row, column);
    QTableWidgetItem *item = table->item(row, column);
    if (!item)
        return;
    const QSignalBlocker quiet(table);
    item->setBackground(QColor(255, 190, 190));
    item->setToolTip(refusal);
    table->scrollToItem(item);
}

} // namespace

// The field a refused save named is marked, with the reader's words as its
// tip, until the user changes it.
void MainWindow::markField(QWidget *field, const QString &refusal)
{
    field->setStyleSheet(QStringLiteral("border: 2px solid red"));
    field->setToolTip(refusal);
    field->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(field)) {
        edit->selectAll();
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] { edit->setStyleSheet(QString()); });
    }
}

// A save the reader refused on a value of the count, length or vitrinite
// sheet leads back to it as to the He sheet: the sheet opens again on the
// draft's working file over the sample settings, the grain or track named
// in sight with its field marked; its OK takes the correction into the
// working file, which the settings' next save reads.
void MainWindow::openOtherSheetToCorrect(const QString &title, const QString &refusal)
{
    if (title == QLatin1String("Track Count Data")) {
        discardCountSheet();
        auto *sheet = new CountsDialog(this, 1, true);
        MyCountsDialog = sheet;
        const int row = rowNamedIn(refusal, "grain");
        if (row >= 0)
            markCell(sheet->CountTableWidget, row,
                     columnNamedIn(refusal, {{"Ns", 0}, {"Ni", 1}, {"composition", sheet->compositionColumn}}),
                     refusal);
        else if (refusal.startsWith(QLatin1String("Nd ")))
            markField(sheet->NdlineEdit, refusal);
        else if (refusal.startsWith(QLatin1String("rho-d")))
            markField(sheet->Rho_dlineEdit, refusal);
        else if (refusal.startsWith(QLatin1String("zeta")))
            markField(sheet->zetalineEdit, refusal);
        // The count sheet has no way back (its reloaded flag says where it came from).
        waitForCorrection(MyCountsDialog, sheet, &CountSheetEdit, false);
    } else if (title == QLatin1String("Track Length Data")) {
        const bool multiComp = MyLengthsDialog && MyLengthsDialog->MyMultiComp;
        const bool compCounts = MyCountsDialog && MyCountsDialog->MyMultiComp;
        const float kinAv = MyCountsDialog ? static_cast<float>(MyCountsDialog->KinAv) : -1.0f;
        discardLengthSheet();
        auto *sheet = new LengthsDialog(this, 1, true, multiComp, compCounts, kinAv);
        MyLengthsDialog = sheet;
        markCell(sheet->LengthTableWidget, rowNamedIn(refusal, "track"),
                 columnNamedIn(refusal, {{"length", 0}, {"c-axis", 1}, {"composition", 2}}), refusal);
        waitForCorrection(MyLengthsDialog, sheet, &LengthSheetEdit, true);
    } else if (title == QLatin1String("VR Data")) {
        delete MyVitriniteDialog;
        auto *sheet = new VitriniteDialog(this, 1, true);
        MyVitriniteDialog = sheet;
        waitForCorrection(MyVitriniteDialog, sheet, &VitriniteSheetEdit, true);
    }
}

// The sheet opened to correct a refused value waits over the settings,
// `shown` run once it is in front; OK (or its way back) takes the
// correction, Cancel leaves the working file as it was; either way the
// settings come to the front again. True when the sheet's answer is to be
// taken (neither cancelled nor given up, nor the program quitting).
template <typename Sheet>
bool MainWindow::waitForCorrection(Sheet *&slot, Sheet *opened, const EditSlots *edit, bool wayBack,
                                   const std::function<void()> &shown)
{
    QPointer<ThermalHistorySDialog> settings = MyThermalHistorySDialog;
    QPointer<Sheet> sheet = opened;
    noteTypingIn(sheet);
    routeEdit(*edit);
    showInFront(sheet);
    if (shown)
        shown();
    pollUntil(
        [&sheet, wayBack] {
            return !sheet || sheet->OKed || sheet->CANCELLED || sheet->NODATA || (wayBack && sheet->ReturnToPrevious);
        },
        QUIT_SENT);
    removeEditRouting(*edit);
    if (givenUp(sheet, slot))
        return false;
    sheetLeft(sheet, leaving(*sheet));
    sheet->hide();
    if (settings && !QUIT_SENT)
        showInFront(settings);
    return !QUIT_SENT && !sheet->CANCELLED;
}

template bool MainWindow::waitForCorrection<HeDialog>(HeDialog *&, HeDialog *, const EditSlots *, bool,
                                                      const std::function<void()> &);
