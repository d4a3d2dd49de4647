// Reading the settings of an existing sample data file into the dialog, and
// the save that follows OK for such a file: overwrite, or save under a new
// name and put that name into the run's file list.

#include <QApplication>
#include "user_prompts.h"
#include "text_file_bytes.h"
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include "checked_save_file.h"
#include <QTextStream>
#include <cmath>

#include "mfilesavedialog.h"
#include "run_file_list_io.h"
#include "run_state.h"
#include "samplesettingsdialog.h"
#include "ok_hint.h"
#include "ui_samplesettingsdialog.h"
#include "samplesettingstext.h"
#include "shell_globals.h"

namespace {

using samplesettings::field;
using samplesettings::fieldsOf;

// Lines of a text file; past the end every line reads as empty.
class LineReader
{
public:
    explicit LineReader(QTextStream& in) : in(in) {}
    QString next() { return in.atEnd() ? QString() : in.readLine(); }
    QStringList nextFields() { return fieldsOf(next()); }

private:
    QTextStream& in;
};

// A number's text as the file holds it, without its sign: the file's sign
// says how a value is used (a fixed present day, a box without
// predepositional history), the field holds the size.
QString magnitudeText(const QString& text)
{
    return text.startsWith('-') || text.startsWith('+') ? text.mid(1) : text;
}

}  // namespace

bool ThermalHistorySDialog::ParamsFilePrevious(QString MFileName)
{
    QFile file(MFileName);
    QString why;
    if (!openTextFileForReading(&file, &why, QIODevice::Text)) {
        prompts().warning(this, "Corvane", tr("Cannot Open Previous Run file %1:\n%2.").arg(file.fileName(), why));
        return false;
    }
    QTextStream in(&file);
    LineReader r(in);
    isConstrained = false;
    PisConstrained = false;
    presentDayAsRange = false;
    presentDayReadUnsigned = false;

    r.next();
    r.next();
    Ntime = field(r.nextFields(), 0).toInt();

    annealmodel = field(r.nextFields(), 0).toInt();
    const int annealIndex = samplesettings::annealIndexOfCode(annealmodel);
    if (annealIndex >= 0) ui->AnnealcomboBox->setCurrentIndex(annealIndex);

    const QStringList kin = r.nextFields();
    kinpar = field(kin, 0);
    // The numbers stay as the file writes them: a save of the untouched
    // settings writes them back unchanged.
    kinetic_par = field(kin, 1);
    kinetic_par_err = field(kin, 2);
    // A "-" before the code announces composition bins: the code itself still
    // names the parameter, and the bin lines are passed over.
    const bool binned = kinpar.startsWith('-');
    const QString code = binned ? kinpar.mid(1) : kinpar;
    bool isCode = false;
    const int k = code.toInt(&isCode);
    if (isCode && code.size() == 1 && k >= 0 && k <= 5) checkOnlyKineticBox(k);
    ui->KinParlineEdit->setText(kinetic_par);
    ui->KinParErrlineEdit->setText(kinetic_par_err);
    if (binned) {
        multi = true;
        ui->NComp_label->setText(QStringLiteral("Multi-comp"));
        const int bins = std::min(std::abs(field(r.nextFields(), 0).toInt()), 20);
        for (int i = 0; i < bins; ++i) r.next();
    }

    const QStringList len = r.nextFields();
    // Ketcham et al. (1999) keeps the file's flag: the run works the initial
    // length out, or takes the one given, as the flag says. Ketcham et al.
    // (2007) works it out; the fixed-length models take the length given and
    // show the box clear, as they do when chosen (showFixedModelSettings).
    setinitiallength = field(len, 0).toInt();
    if (annealmodel == 105) setinitiallength = 1;
    initiallength = field(len, 1).toFloat();
    ui->ResampleLengthcheckBox->setChecked(initiallength < 0);
    initiallength = std::fabs(initiallength);
    ui->CalcInitialLengthcheckBox->setChecked(setinitiallength == 1);
    ui->InitialLengthlineEdit->setText(magnitudeText(field(len, 1)));

    SProjtracks = field(r.nextFields(), 0).toInt();
    showProjection(SProjtracks);
    SCftracks = field(r.nextFields(), 0).toInt();
    ui->CfLengthscheckBox->setChecked(SCftracks == 1);
    SUCL = field(r.nextFields(), 0).toInt();
    showEtchant(SUCL == 1 ? 1 : 0);
    forgetSetAside();
    showFixedModelSettings(annealIndex >= 0 ? annealIndex : ui->AnnealcomboBox->currentIndex());

    if (Ntime > 0) {
        const QStringList c = r.nextFields();
        if (c.size() == 4) {
            // A negative time: no predepositional history before the box.
            ui->PreDepcheckBox->setChecked(!c[0].startsWith('-'));
            ui->TimeMinlineEdit->setText(magnitudeText(c[0]));
            ui->TimeMaxlineEdit->setText(magnitudeText(c[1]));
            ui->TempMinlineEdit->setText(c[2]);
            ui->TempMaxlineEdit->setText(magnitudeText(c[3]));
            isConstrained = true;
            ui->ConstraincheckBox->setChecked(true);
            // With a box before it the present day is always fixed.
            if (Ntime == 2) showPresentDay(r.nextFields(), true);
        } else {
            showPresentDay(c, c.size() >= 2 && c[1].startsWith('-'));
            isConstrained = false;
            for (QLineEdit* e : {ui->TimeMinlineEdit, ui->TimeMaxlineEdit, ui->TempMinlineEdit, ui->TempMaxlineEdit})
                e->clear();
            ui->ConstraincheckBox->setChecked(false);
        }
    }

    if (NNHe > 0) {
        if (Arbel) NAlphaDam = 8;
        ui->RadDamcomboBox->setCurrentIndex(std::abs(NAlphaDam) <= 8 ? std::abs(NAlphaDam) : 0);
    }
    showVitrinite();
    if (!LOCALINPUTDATA) holdBack(okButton(), QString());
    return true;
}

// The settings of a sample file, in the fields as the file writes them; the
// value field takes the kind the file names.
bool ThermalHistorySDialog::readSampleFile(const QString& path)
{
    if (!ParamsFilePrevious(path)) return false;
    ui->SavepushButton->setEnabled(true);
    const int code = kinpar.startsWith('-') ? kinpar.mid(1).toInt() : kinpar.toInt();
    setKineticValidator(kinpar.isEmpty() ? -1 : code);
    kineticKindGiven = true;
    kineticFromFile = true;
    return true;
}

bool ThermalHistorySDialog::showReviewedFile(const QString& path)
{
    if (!readSampleFile(path)) return false;
    kineticTextShown = ui->KinParlineEdit->text();
    // What the file holds stays as read: a field or pair the sample cannot
    // take is named, and the file is not saved until the user mends it.
    const QString refused = refusedField();
    if (!refused.isEmpty()) {
        ui->SavepushButton->setEnabled(false);
        holdBack(okButton(), refused);
    }
    return true;
}

// The present-day line "mean range" as the engine reads it: a negative range
// (or a box line before it) fixes the temperature for the whole run.
void ThermalHistorySDialog::showPresentDay(const QStringList& meanAndRange, bool fixesIt)
{
    ui->PTempMinlineEdit->setText(field(meanAndRange, 0));
    ui->PTempMaxlineEdit->setText(magnitudeText(field(meanAndRange, 1)));
    PTempFixed = fixesIt;
    presentDayAsRange = !fixesIt;
    presentDayReadUnsigned = !field(meanAndRange, 1).startsWith('-');
    ui->PresTemplabel->setText(fixesIt ? QStringLiteral("fixed") : QStringLiteral("range"));
    ui->PTempConstraincheckBox->setChecked(true);
    PisConstrained = true;
}

void ThermalHistorySDialog::Modified()
{
    if (!CHANGED) return;
    delete MyMFileSaveDialog;  // an earlier, answered prompt
    MyMFileSaveDialog = new MFileSaveDialog(this, MyFile);
    QPointer<MFileSaveDialog> prompt = MyMFileSaveDialog;
    prompt->setResult(-1);
    while (prompt && prompt->result() < 0 && !QUITALL)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (QUITALL || !prompt) return;

    if (prompt->Save) {
        MYSAVE = false;
        MyfileName = MyFile;
        MYSAVE = saveAs();
        if (MYSAVE) SAVEset();
    } else if (prompt->SaveAs) {
        MYSAVE = true;
        MYSAVE = saveAs();
        if (MYSAVE) {
            SAVEset();
            rewriteFileList();
        }
    }
}

// Puts the new name in place of the old one in "TRACKMCMCFILES.txt"; the list
// is replaced only by a complete new copy.
bool ThermalHistorySDialog::rewriteFileList()
{
    if (!QFile::exists(runFileListPath(WorkDir))) return false;
    QString problem;
    if (renameInRunFileList(WorkDir, MyFile, MyfileName, &problem)) return true;
    prompts().warning(this, "Corvane", problem);
    return false;
}
