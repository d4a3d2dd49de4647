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
using samplesettings::fixed;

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

    r.next();
    r.next();
    Ntime = field(r.nextFields(), 0).toInt();

    annealmodel = field(r.nextFields(), 0).toInt();
    const int annealIndex = samplesettings::annealIndexOfCode(annealmodel);
    if (annealIndex >= 0) ui->AnnealcomboBox->setCurrentIndex(annealIndex);

    const QStringList kin = r.nextFields();
    kinpar = field(kin, 0);
    kinetic_par = fixed(field(kin, 1).toDouble(), 4);
    kinetic_par_err = fixed(field(kin, 2).toDouble(), 5);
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
    setinitiallength = field(len, 0).toInt();
    if (annealmodel != 102) setinitiallength = 1;
    initiallength = field(len, 1).toFloat();
    ui->ResampleLengthcheckBox->setChecked(initiallength < 0);
    initiallength = std::fabs(initiallength);
    ui->CalcInitialLengthcheckBox->setChecked(setinitiallength == 1);
    ui->InitialLengthlineEdit->setText(fixed(initiallength, 2));

    SProjtracks = field(r.nextFields(), 0).toInt();
    showProjection(SProjtracks);
    SCftracks = field(r.nextFields(), 0).toInt();
    ui->CfLengthscheckBox->setChecked(SCftracks == 1);
    SUCL = field(r.nextFields(), 0).toInt();
    showEtchant(SUCL == 1 ? 1 : 0);

    if (Ntime > 0) {
        const QStringList c = r.nextFields();
        if (c.size() == 4) {
            ui->TimeMinlineEdit->setText(fixed(c[0].toDouble(), 2));
            ui->TimeMaxlineEdit->setText(fixed(std::fabs(c[1].toDouble()), 2));
            ui->TempMinlineEdit->setText(fixed(c[2].toDouble(), 2));
            ui->TempMaxlineEdit->setText(fixed(std::fabs(c[3].toDouble()), 2));
            isConstrained = true;
            ui->ConstraincheckBox->setChecked(true);
            if (Ntime == 2) {
                const QStringList p = r.nextFields();
                if (field(p, 1).toDouble() <= 0) {
                    ui->PTempMinlineEdit->setText(fixed(field(p, 0).toDouble(), 2));
                    ui->PTempMaxlineEdit->setText(fixed(-field(p, 1).toDouble(), 2));
                    PTempFixed = true;
                    ui->PresTemplabel->setText(QStringLiteral("fixed"));
                    ui->PTempConstraincheckBox->setChecked(true);
                    PisConstrained = true;
                }
            }
        } else {
            ui->PTempMinlineEdit->setText(fixed(field(c, 0).toDouble(), 2));
            ui->PTempMaxlineEdit->setText(fixed(field(c, 1).toDouble(), 2));
            PTempFixed = false;
            ui->PresTemplabel->setText(QStringLiteral("range"));
            ui->PTempConstraincheckBox->setChecked(true);
            PisConstrained = true;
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
