// The sample file input dialog: its buttons and the opening of sample files
// (normal form, file list, the data sheets' working files). Finish is in
// mopenfilesdialog_update.cpp.
#include "mopenfilesdialog.h"
#include "user_prompts.h"

#include <QDir>
#include <QFile>
#include "checked_save_file.h"
#include "text_file_bytes.h"
#include "text_reading.h"
#include <QTextEdit>

#include "run_name_dialog.h"
#include "sample_file_text.h"
#include "shell_globals.h"
#include "track_mcmc_fix.h" // PredictIgnoredAtEnd
#include "working_files.h"

#include <algorithm>
#include <iterator>

MopenfilesDialog::MopenfilesDialog(QWidget *parent, QTextEdit *screenText, bool review)
    : QDialog(parent), MyParent(parent), Review(review), screenText(screenText)
{
    setupUi(this);
    Nfiles = -1;
    NHe[0] = 0;
    Hierachical = 0;
    FinishButton->setEnabled(true);
    OpenNextButton->setEnabled(true);
    connect(OpenNextButton, &QPushButton::clicked, this, &MopenfilesDialog::MDFopen);
    connect(CancelButton, &QPushButton::clicked, this, &MopenfilesDialog::reject);
    connect(FinishButton, &QPushButton::clicked, this, &MopenfilesDialog::UnsetCancel);
    connect(FinishButton, &QPushButton::clicked, this, &MopenfilesDialog::update);
}

void MopenfilesDialog::forgetEarlierOpening()
{
    std::fill(std::begin(IGNORE_ALL), std::end(IGNORE_ALL), 0);
    std::fill(std::begin(DummySample), std::end(DummySample), 0);
    ::PredictIgnoredAtEnd = 0;
    DO_NOT_PLOT_DUMMY_DATA = 0;
    nzr1R = nzr2R = -1;
    HaveDetrital = 0;
    NDummyFiles = 0;
}

void MopenfilesDialog::SetCancel()
{
    CANCELLED = true;
}

void MopenfilesDialog::UnsetCancel()
{
    CANCELLED = false;
}

void MopenfilesDialog::noupdate()
{
    Nfiles = 0;
    QDialog::reject();
}

// Cancel, Escape and the window's close button: the files opened are let
// go, and a Finish waiting on a question of its own ends with it.
void MopenfilesDialog::reject()
{
    if (finishing) cancelledWhileFinishing = true;
    noupdate();
    SetCancel();
}

bool MopenfilesDialog::MDFopen()
{
    RECENT = false;
    return MDopen();
}

bool MopenfilesDialog::MDFRecent()
{
    RECENT = true;
    return MDopen();
}

void MopenfilesDialog::get_OSLdata()
{
}

bool MopenfilesDialog::MDopen()
{
    // The session's working folder; a dialog used without the main window works in the current directory.
    MyDir = ::MyDir.isEmpty() ? QDir::currentPath() : ::MyDir;
    QStringList names;
    if (IRECENT || INPUTDATA)
        names << MyFilenames[0];
    else
        names = prompts().openFileNames(this, tr("Select one or more Corvane files to open"), QDir::currentPath(),
                                        tr("Data file (*)"));
    if (names.isEmpty()) {
        CANCELLED = true;
        return false;
    }
    if (mayWriteWorkingFiles && !mayWriteWorkingFiles()) return false;
    if (Review) {
        names = names.mid(0, 1); // a review reads exactly one sample
        // The earlier sample's and run's working files go once the user has
        // chosen the file that takes their place.
        if (!names.first().isEmpty()) deleteWorkingFiles(MyDir);
    }
    bool allTaken = true;
    for (const QString &name : names) {
        if (name.isEmpty()) {
            CANCELLED = true;
            return false;
        }
        if (Nfiles + 1 >= MAXFILES) {
            refuseFile(tr("A run holds at most %1 data files: %2 and the files chosen after it were not opened.")
                           .arg(MAXFILES)
                           .arg(name));
            allTaken = false;
            break;
        }
        if (!openSampleFile(name)) allTaken = false;
    }
    MyPath = MyDir + "/";
    if (!RECENT) showOpened();
    return allTaken;
}

void MopenfilesDialog::showOpened()
{
    raise();
    show();
    raise();
    activateWindow();
}

void MopenfilesDialog::report(const QString &message)
{
    if (!screenText) return;
    screenText->setTextColor(Qt::red);
    screenText->append(message);
    screenText->setTextColor(Qt::black);
}

// A file that is not taken is named in one message; the files taken before
// stay in the list, and the file itself is left as it was.
bool MopenfilesDialog::refuseFile(const QString &message)
{
    report(message);
    prompts().warning(this, tr("Corvane"), message);
    return false;
}

// One sample file: listed and split, in normal form, into the sheets' working
// files. The user's file is only read, never written: a file saved by another
// program (CR LF, tabs, decimal commas) is put in normal form in memory, and
// the run's reader takes such a file as it stands. A luminescence workbook
// (".xls") stands for the sample file beside it.
bool MopenfilesDialog::openSampleFile(QString name)
{
    const int workbook = name.lastIndexOf(QLatin1String(".xls"));
    if (workbook >= 0) {
        HaveOSL = true;
        OSLfileName = name;
        name.remove(workbook, 30);
        name += QLatin1String(".txt");
    }
    QByteArray raw;
    QString why;
    if (!readTextFile(name, &raw, &why)) return refuseFile(tr("Cannot read file %1:\n%2.").arg(name, why));
    const char *fault = TextBytesFault(raw.constData(), std::size_t(raw.size()), true);
    if (fault == TEXT_UTF16_FAULT || fault == TEXT_LONE_CR_FAULT)
        return refuseFile(tr("%1, line %2: %3. The file is left as it was.")
                              .arg(name)
                              .arg(TextFaultLine(raw.constData(), std::size_t(raw.size()), fault))
                              .arg(QString::fromLatin1(fault)));
    if (raw.trimmed().isEmpty()) return refuseFile(tr("%1, line 1: the file is empty, not a Corvane sample data file.").arg(name));
    const sample_text::BinaryByte binary = sample_text::firstBinaryByte(raw);
    if (binary.line > 0)
        return refuseFile(tr("%1, line %2: holds the byte 0x%3, which no text holds: this is not a Corvane sample "
                             "data file. The file is left as it was.")
                              .arg(name)
                              .arg(binary.line)
                              .arg(binary.byte, 2, 16, QLatin1Char('0')));

    const QByteArray normal = sample_text::normaliseText(raw);
    currFile = name;
    ++Nfiles;
    MyFilenames[Nfiles] = name;
    currDir = name.left(name.lastIndexOf('/'));

    const sample_text::SplitSample split = sample_text::splitSample(sample_text::splitLines(normal));
    writeWorkingFiles(split);
    keepSampleValues(split);
    if (Nfiles == 0) OpenNextButton->setText(tr("Open another file"));
    OpenNextButton->setEnabled(!Review && !RECENT);
    return true;
}

void MopenfilesDialog::writeWorkingFiles(const sample_text::SplitSample &split)
{
    const std::pair<const char *, const QByteArray *> files[] = {
        {"MCMCCOUNTS.txt", &split.counts},   {"MCMCLENGTHS.txt", &split.lengths},
        {"MCMCHE.txt", &split.helium},       {"MCMCHeZ.txt", &split.zonedHelium},
        {"MCMCVR.txt", &split.vitrinite},
    };
    for (const auto &f : files) {
        CheckedSaveFile out(MyDir + '/' + QLatin1String(f.first));
        if (!out.open(QIODevice::WriteOnly) || out.write(*f.second) != f.second->size() || !out.commit())
            refuseFile(tr("Cannot write file %1:\n%2.").arg(out.fileName(), out.errorString()));
    }
    if (workingFilesWritten) workingFilesWritten();
}

void MopenfilesDialog::keepSampleValues(const sample_text::SplitSample &split)
{
    const int i = Nfiles;
    X[i] = split.x;
    Y[i] = split.y;
    Elevation[i] = split.elevation;
    MySampleFT[i] = split.sampleFT;
    MultiComp = split.multiComp;
    // The first slot keeps -100 until the data check fills it again.
    NHe[0] = -100;
    NHe[i] = split.nHe;
    N_VR[i] = split.nVR;
    if (split.damageRead) NAlpha[i] = split.nAlpha;
    if (split.vrConstrainRead) VRconstrain[i] = split.vrConstrain;
    if (split.kineticsRead) {
        He_eject = split.heEject;
        Do = split.d0;
        Ea = split.ea;
    }
}
