// Finish of the sample file input dialog: the run is assembled from the
// opened files and its data checked once through the engine's set-up.
//
// A file that the set-up refuses is named with the reader's "file, line N"
// message and left out of the run; the check then runs again over the other
// files, so that one bad file never costs the others. Closing the project
// dialog without OK, or the data check failing for a reason that is no
// file's, leaves the input dialog open with its files, for the user to go
// on with "Open another file" or "Finish".
#include "mopenfilesdialog.h"
#include "text_file_bytes.h"
#include "user_prompts.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include "checked_save_file.h"
#include <QStyle>
#include <QTextEdit>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "detrital_dialogs.h"
#include "polling.h"
#include "he43_notice.h"
#include "project_dialog.h"
#include "run_name_dialog.h"
#include "set_up_fix.h"
#include "shell_globals.h"
#include "track_mcmc_fix.h" // PredictIgnoredAtEnd


// A wait of Finish for an answer; false when the program is closing, the
// dialog was discarded meanwhile (its files then give way to another
// opening), or the user cancelled it (Cancel, Escape, its close button):
// its Finish ends there, with the window it waited on, rather than go on
// over the files the cancel let go.
template <typename Done>
bool MopenfilesDialog::waitUntil(Done done)
{
    const bool answered = pollUntil([&] { return discarded || cancelledWhileFinishing || done(); }, QUITALL);
    if (cancelledWhileFinishing && !discarded) hideWhatFinishWaitsOn();
    return answered && !discarded && !cancelledWhileFinishing;
}

void MopenfilesDialog::hideWhatFinishWaitsOn()
{
    for (QWidget *waitingOn : std::initializer_list<QWidget *>{MyProjectDialog, myGetDiffHe43, MyRunNameDialog})
        if (waitingOn) waitingOn->hide();
}

void MopenfilesDialog::discard()
{
    if (!finishing) {
        delete this;
        return;
    }
    discarded = true;
    CANCELLED = true;
    hideWhatFinishWaitsOn();
    hide();
}

void MopenfilesDialog::update()
{
    if (CANCELLED || (mayFinish && !mayFinish())) return;
    if (finishing == 0) cancelledWhileFinishing = false;
    ++finishing;
    finish();
    if (--finishing == 0 && discarded) deleteLater();
}

void MopenfilesDialog::finish()
{
    if (Nfiles < 0) {
        prompts().warning(this, tr("Corvane"), tr("No data file has been opened yet: choose one with \"Open file\"."));
        return;
    }
    Nfiles = Nfiles + 1;
    if (!assembleAndCheck()) {
        if (QUITALL || CANCELLED) return;
        // Back to the index of the last file, so that opening and Finish go on.
        Nfiles = Nfiles - 1;
        showOpened();
        return;
    }
    QString profileNote;
    if (!markDetritalSample(&profileNote)) {
        Nfiles = Nfiles - 1;
        showOpened();
        return;
    }
    writeSummary();
    if (!profileNote.isEmpty()) report(profileNote);
    if (screenText) {
        screenText->moveCursor(QTextCursor::End);
        screenText->ensureCursorVisible();
    }
    makeRunNameDialog();
    OKed = true;
    if (HaveOSL) get_OSLdata();
    accept();
}

// Orders the samples by decreasing elevation with an exchange sort; samples
// of equal elevation are not exchanged with each other directly. The run
// takes a detrital sample only as its last file, so the first one opened goes
// there and stays out of the ordering: its river usually lies above the base
// of the profile that spans its catchment.
void MopenfilesDialog::sort_array()
{
    int profile = Nfiles;
    for (int i = 0; i < Nfiles; ++i) {
        if (!isDetritalSample(MyFilenames[i])) continue;
        std::rotate(MyFilenames + i, MyFilenames + i + 1, MyFilenames + Nfiles);
        std::rotate(Elevation + i, Elevation + i + 1, Elevation + Nfiles);
        profile = Nfiles - 1;
        break;
    }
    for (int i = 0; i < Nfiles; ++i) std::printf("ElevF %d %d %f\n", Nfiles, i, Elevation[i]);
    for (int i = 0; i < profile; ++i) {
        for (int j = i + 1; j < profile; ++j) {
            std::printf("Elev %d %d %d %f %f \n", Nfiles, i, j, Elevation[i], Elevation[j]);
            if (Elevation[j] > Elevation[i]) {
                std::swap(Elevation[i], Elevation[j]);
                std::swap(MyFilenames[i], MyFilenames[j]);
            }
        }
    }
}

bool MopenfilesDialog::assembleAndCheck()
{
    if (Nfiles > 1 && !IPREVIOUS) sort_array();
    const bool he43 = writeFileList();
    if (!IPREVIOUS) {
        if (Nfiles > 1 && !chooseSamples()) return false;
        // A single sample is always used, whatever an earlier run left.
        if (Nfiles == 1) ignored[0] = 0;
    }
    if (he43 && !showHe43Notice()) return false;
    for (;;) {
        takeIgnoreFlags();
        setReferenceSamples();
        if (nzr2 >= Nfiles && !IPREVIOUS) {
            prompts().warning(this, tr("Corvane"),
                              tr("Every sample is ignored for the inversion: at least one must be used."));
            return false;
        }
        const bool checked = runDataCheck();
        if (discarded) return false; // the set-up's question was left for another opening
        if (checked) return true;
        if (PlaceholderProfileAsked >= 0) return endAfterPlaceholderProfile();
        if (!leaveOutRefusedFile(SetupRefusedFile)) return false;
        writeFileList();
    }
}

// The run's file list, one path per line. Returns whether a sample has a
// 4He/3He companion file, whose kinetics the data check will calculate.
bool MopenfilesDialog::writeFileList()
{
    MyPath = MyDir + "/TRACKMCMCFILES.txt";
    QByteArray list;
    bool he43 = false;
    for (int i = 0; i < Nfiles; ++i) {
        const QByteArray path = MyFilenames[i].toLocal8Bit();
        list += path + '\n';
        QByteArray companion(path.size() + 3, '\0');
        if (companionFileName(path.constData(), "43", companion.data(), companion.size()) == 0 &&
            QFile::exists(QString::fromLocal8Bit(companion.constData())))
            he43 = true;
    }
    CheckedSaveFile out(MyPath);
    const bool written = out.open(QIODevice::WriteOnly) && out.write(list) == list.size() && out.commit();
    MyPath = MyDir + "/";
    return written && he43;
}

// The project dialog: the user chooses the samples used for the inversion.
// Cancel, Escape or the window's close button end the choice without OK. A
// choice the run cannot take is refused with its reason, and the dialog
// comes back with it for the user to mend.
bool MopenfilesDialog::chooseSamples()
{
    delete MyProjectDialog;
    MyProjectDialog = new ProjectDialog(this, Nfiles, MyFilenames);
    QPointer<ProjectDialog> project = MyProjectDialog;
    for (;;) {
        showInFront(project);
        if (!waitUntil([&project] { return !project || project->OKed || !project->isVisible(); })) return false;
        if (!project) return false;
        project->hide();
        if (!project->OKed) return false;
        const QString refusal = refusedChoice(*project);
        if (refusal.isEmpty()) break;
        prompts().warning(this, tr("Samples for the inversion"), refusal);
        project->OKed = false;
    }
    PredictIgnoredAtEnd = project->PredictIgnoredAtEnd;
    for (int k = 0; k < Nfiles; ++k) ignored[k] = project->index[k];
    return true;
}

// Why the run cannot take the samples chosen for the inversion; empty when it
// can. A detrital sample (always the last file) takes its catchment's thermal
// history from the vertical profile, which one sample alone cannot give.
QString MopenfilesDialog::refusedChoice(const ProjectDialog &project) const
{
    if (project.no_files_used <= 0)
        return tr("Every sample is marked \"Ignore for Inversion\": at least one must be used for the inversion.");
    const QString last = MyFilenames[Nfiles - 1];
    if (project.no_files_used == 1 && isDetritalSample(last))
        return tr("Only one sample is marked \"Use for Inversion\", but %1 holds detrital data: its catchment's "
                  "thermal history comes from the vertical profile, so the run needs at least two samples used, the "
                  "detrital sample and a sample of the profile. Move them to \"Use for Inversion\".")
            .arg(last.mid(last.lastIndexOf('/') + 1));
    return QString();
}

// The project dialog's choice as the run state's flags. A detrital sample
// among the files is left out of the profile after the data check has found
// it (markDetritalSample), not from what an earlier run held.
void MopenfilesDialog::takeIgnoreFlags()
{
    if (IPREVIOUS) return;
    if (Nfiles > 1) IGNORE_ALL[Nfiles] = PredictIgnoredAtEnd;
    for (int k = 0; k < Nfiles; ++k) DummySample[k] = IGNORE_ALL[k] = ignored[k];
}

// The reference samples are the first and the last sample used.
void MopenfilesDialog::setReferenceSamples()
{
    const auto used = [this](int k) { return IPREVIOUS ? DummySample[k] == 0 : IGNORE_ALL[k] == 0; };
    int first = -1, last = -1;
    for (int k = 0; k < Nfiles; ++k) {
        if (!used(k)) continue;
        if (first < 0) first = k;
        last = k;
    }
    if (Nfiles == 1 && !IPREVIOUS) {
        first = last = 0;
    } else if (first < 0) {
        first = IPREVIOUS ? -1 : Nfiles;
        last = IPREVIOUS ? -1 : 0;
    }
    nzr2 = first;
    nzr1 = last;
    nzr1R = nzr1;
    nzr2R = nzr2;
    MyPath = MyDir + "/";
}

bool MopenfilesDialog::showHe43Notice()
{
    if (isActiveWindow() || isVisible()) hide();
    myGetDiffHe43 = new GetDiffHe43(this);
    myGetDiffHe43->label_3->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(171, 171));
    QPointer<GetDiffHe43> notice = myGetDiffHe43;
    showInFront(notice);
    if (!waitUntil([&notice] { return !notice || notice->isOKed; })) return false;
    delete notice;
    myGetDiffHe43 = nullptr;
    return true;
}

bool MopenfilesDialog::runDataCheck()
{
    if (MemorySet == 1) {
        freeAllSetupMemory();
        MemorySet = 0;
    }
    QByteArray directory = MyPath.toLocal8Bit();
    // The check finds whether the files need negative compositions; the
    // user's own choice to allow them ("Allow negative compositions") stays.
    const int allowedBefore = Marrick;
    MaxAge = setup(Nfiles, &TimeMaxTt, &Hierachical, directory.size(), directory.data());
    if (allowedBefore != 0)
        Marrick = allowedBefore;
    return MaxAge >= 0;
}

// The refused file k leaves the run with one message; the others stay. False
// when no file is left or the check stopped for no file's fault.
bool MopenfilesDialog::leaveOutRefusedFile(int k)
{
    const QString reason = QString::fromLocal8Bit(SetupMessage);
    if (k < 0 || k >= Nfiles) {
        refuseFile(reason);
        return false;
    }
    const QString name = MyFilenames[k];
    for (int i = k; i + 1 < Nfiles; ++i) {
        MyFilenames[i] = MyFilenames[i + 1];
        Elevation[i] = Elevation[i + 1];
        X[i] = X[i + 1];
        Y[i] = Y[i + 1];
        ignored[i] = ignored[i + 1];
    }
    --Nfiles;
    MyFilenames[Nfiles].clear();
    const QString outcome = Nfiles > 0 ? tr("%1 is left out of the run; the other files stay.").arg(name)
                                       : tr("%1 is left out of the run, which has no other file.").arg(name);
    refuseFile(reason + "\n\n" + outcome);
    return Nfiles > 0;
}

// A detrital sample opened alone: the set-up asked for a placeholder
// profile. When it was written the program ends through the main window's
// normal close; a cancelled question returns to the main window.
bool MopenfilesDialog::endAfterPlaceholderProfile()
{
    const QString message = QString::fromLocal8Bit(SetupMessage);
    if (PlaceholderProfileWritten) {
        QStringList written;
        for (const std::string &path : PlaceholderProfileFiles()) written << QString::fromLocal8Bit(path.c_str());
        const QString named = message + "\n\n" + tr("Written:\n  %1").arg(written.join("\n  "));
        report(named);
        prompts().information(this, tr("Corvane"),
                              named + "\n\n" + tr("Corvane now quits: open the placeholder files together with the "
                                                  "detrital sample."));
        if (MyParent) MyParent->window()->close();
        else QUITALL = 1;
        return false;
    }
    if (PlaceholderProfileAsked >= 2) refuseFile(message); // a file could not be written
    else report(tr("No placeholder files were written."));
    noupdate();
    SetCancel();
    return false;
}

// The detrital sample, always the last, stays out of the profile's
// likelihood and is not predicted for plotting. The detrital model carries
// the profile's predictions to the catchment's elevations through the
// history that varies between the two reference samples: used samples that
// span no height would give the whole catchment one history. The profile's
// own ends then define it (its placeholder top and base samples, as a run
// set up outside the window takes them), which `note` tells the user. False,
// with the file named, when the profile itself spans no height.
bool MopenfilesDialog::markDetritalSample(QString *note)
{
    if (!HaveDetrital) return true;
    IGNORE_ALL[Nfiles - 1] = 1;
    int first = Nfiles, last = 0;
    for (int i = Nfiles - 1; i >= 0; --i)
        if (IGNORE_ALL[i] == 0) first = i;
    for (int i = 0; i < Nfiles; ++i)
        if (IGNORE_ALL[i] == 0) last = i;
    if (!spansElevation(first, last)) {
        const int top = 0, base = Nfiles - 2;
        if (!spansElevation(top, base)) {
            refuseFile(tr("%1 holds detrital data, but the profile samples opened with it span no elevation: "
                          "every elevation of its catchment would get the same thermal history. Open it with "
                          "samples at the top and the base of its catchment (opened alone, it gets placeholder "
                          "samples written for them).")
                           .arg(MyFilenames[Nfiles - 1]));
            return false;
        }
        *note = tr("The samples used for the inversion span no elevation: the detrital profile's reference samples "
                   "are its top and base, %1 (%2 m) and %3 (%4 m).")
                    .arg(MyFilenames[top].mid(MyFilenames[top].lastIndexOf('/') + 1))
                    .arg(double(Depth[top]), 0, 'f', 0)
                    .arg(MyFilenames[base].mid(MyFilenames[base].lastIndexOf('/') + 1))
                    .arg(double(Depth[base]), 0, 'f', 0);
        first = top;
        last = base;
    }
    nzr2 = first;
    nzr1 = last;
    nzr1R = nzr1;
    nzr2R = nzr2;
    PredictIgnoredAtEnd = 0;
    IGNORE_ALL[Nfiles] = 0;
    // The prior dialog shows the profile's span and gradients before the run
    // derives them again: they must already leave the river out.
    DeriveProfileReferences(Nfiles);
    return true;
}

// Samples `upper` and `lower` of the run are two samples at different heights.
bool MopenfilesDialog::spansElevation(int upper, int lower) const
{
    return upper >= 0 && upper < lower && lower < Nfiles && Depth[upper] != Depth[lower];
}

void MopenfilesDialog::makeRunNameDialog()
{
    delete MyRunNameDialog;
    if (Review) {
        QString title = MyFilenames[0].mid(MyFilenames[0].lastIndexOf('/') + 1);
        const int dot = title.lastIndexOf('.');
        if (dot >= 0) title.remove(dot, 30);
        MyRunNameDialog = new RunNameDialog(this, Nfiles, MyFilenames, MyParent);
        MyRunNameDialog->RunName = title + QLatin1String("_Corvane");
        return;
    }
    if (IPREVIOUS) MyFilenames[Nfiles] = ReRunNameFile;
    MyRunNameDialog = new RunNameDialog(this, IPREVIOUS ? -Nfiles : Nfiles, MyFilenames, MyParent);
    showInFront(MyRunNameDialog);
}

// ---- The summary of each sample ---------------------------------------------------

namespace {

// One block of "CentralAges.txt", line by line; fields are separated by
// blanks or tabs.
class SummaryReader
{
public:
    explicit SummaryReader(QTextStream &in) : in(in) {}
    QStringList next() { return in.readLine().simplified().split(' ', Qt::SkipEmptyParts); }

private:
    QTextStream &in;
};

float number(const QStringList &f, int i)
{
    return f.value(i).toFloat();
}

int integer(const QStringList &f, int i)
{
    return f.value(i).toInt();
}

QString twoDecimals(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

void MopenfilesDialog::writeSummary()
{
    QFile file(MyDir + "/CentralAges.txt");
    QString why;
    if (!openTextFileForReading(&file, &why, QIODevice::Text)) return;
    QTextStream in(&file);
    SummaryReader block(in);
    const auto say = [this](Qt::GlobalColor colour, const QString &text) {
        if (!screenText) return;
        screenText->setTextColor(colour);
        screenText->append(text);
    };
    for (int i = 0; i < Nfiles; ++i) {
        const QStringList a = block.next();
        MyCentralAge[i] = number(a, 0);
        MyMTL[i] = number(a, 1);
        MySD[i] = number(a, 2);
        const QStringList b = block.next();
        MyAnneal[i] = integer(b, 0);
        MyKinPar[i] = integer(b, 1);
        MyKinValue[i] = number(b, 2);
        MyKinValueErr[i] = number(b, 3);
        MySampleFT[i] = number(b, 3) > 0 ? 1 : 0;
        const QStringList c = block.next();
        MyCalcInitialLength[i] = MyAnneal[i] == 105 ? 1 : integer(c, 0);
        MyInitialLength[i] = number(c, 1);
        Projtracks[i] = integer(c, 2);
        Cftracks[i] = integer(c, 3);
        UCLEtch[i] = integer(c, 4);
        const QStringList d = block.next();
        const int strat = integer(d, 0), presentDay = integer(d, 1);
        QStringList e, f;
        if (strat != 0) e = block.next();
        if (presentDay > 0 || (presentDay == 0 && strat == 0)) f = block.next();
        MyPredep[i] = strat != 0 ? 1 : 0;
        TimeMin[i] = strat != 0 ? number(e, 0) : -1;
        TimeMax[i] = strat != 0 ? number(e, 1) : 0;
        TempMin[i] = strat != 0 ? number(e, 2) : -1;
        TempMax[i] = strat != 0 ? number(e, 3) : 0;
        PTempMin[i] = f.isEmpty() ? -1 : number(f, 0);
        PTempMax[i] = f.isEmpty() ? 0 : number(f, 1);
        const QStringList g = block.next();
        NHe[i] = integer(g, 0);
        NAlpha[i] = integer(g, 1);
        NAr[i] = integer(g, 2);
        N_VR[i] = integer(g, 3);
        VRconstrain[i] = integer(g, 4);
        VROBS[i] = number(g, 5);

        say(Qt::green, tr("-------- File %1 --------------").arg(i + 1));
        say(Qt::black, MyFilenames[i]);
        // Apatite or zircon fission-track data alike.
        if (HaveFT || HaveFTZr)
            say(Qt::blue, tr("FT central age %1 MTL %2 SD %3")
                              .arg(twoDecimals(MyCentralAge[i]), twoDecimals(MyMTL[i]), twoDecimals(MySD[i])));
        else
            say(Qt::blue, tr("No fission track data"));
        if (Projtracks[i] > 0 && MyMTL[i] > 0) say(Qt::blue, tr("Using projected track lengths"));
        if (strat != 0)
            say(Qt::blue, tr("Stratigraphic constraints : Age %1 ± %2 Temperature %3 ± %4")
                              .arg(twoDecimals(TimeMin[i]), twoDecimals(TimeMax[i]), twoDecimals(TempMin[i]),
                                   twoDecimals(TempMax[i])));
        // A sample without constraint lines still carries the line, holding
        // no temperature of the file's: only a present-day line constrains.
        if (presentDay > 0)
            say(Qt::blue, tr("Present Temp constrained : %1 ± %2")
                              .arg(twoDecimals(std::fabs(PTempMin[i])), twoDecimals(std::fabs(PTempMax[i]))));
        else
            say(Nfiles > NumberFixPresTemp ? Qt::red : Qt::blue, tr("Present Day Temp not constrained "));
        const QString heSteps = integer(g, 6) > 0 ? tr("(%1 steps)").arg(MNHensteps[i]) : QString();
        const QString arSteps = NAr[i] > 0 ? tr("(%1 steps)").arg(labsteps[i]) : QString();
        if (!He43MDD)
            say(Qt::blue, tr("No. of data : He/Ar=%1 : He 4/3=%2%3 : Ar 40/39=%4%5 : VR=%6")
                              .arg(g.value(0), g.value(6), heSteps, g.value(2), arSteps, g.value(3)));
        else
            say(Qt::blue, tr("No. of data : He/Ar=%1 : He 4/3 MDD =%2%3 : Ar 40/39=%4%5 : VR=%6")
                              .arg(g.value(0), g.value(2), arSteps, g.value(6), heSteps, g.value(3)));
        if (HaveProfile[i] > 0) say(Qt::red, tr("This sample has %1 age profile data").arg(Nprofile[i]));
        if (Detrital[i] > 0) {
            say(Qt::red, tr("This sample has detrital data"));
            const QString likelihood[] = {tr("Using  all data (profile + detrital) for likelihood"),
                                          tr("Using only detrital data for likelihood"),
                                          tr("Using only profile data for likelihood")};
            if (DetritalOnlyLike >= 0 && DetritalOnlyLike <= 2) say(Qt::red, likelihood[DetritalOnlyLike]);
            say(Qt::red, DoHyp ? tr("*** Resampling of Topography is on ***")
                               : tr(" : Resampling of Topography is off"));
        }
    }
    if (NumberFixPresTemp > 0 && NumberFixPresTemp < Nfiles) {
        const QString bar(28, '!');
        say(Qt::red, bar);
        say(Qt::red, tr("Check Present day temperature constraints in data files"));
        say(Qt::red, tr("Only %1 of %2 data have constraints").arg(NumberFixPresTemp).arg(Nfiles));
        say(Qt::red, bar);
    } else {
        say(Qt::green, QString(22, '-'));
    }
    if (screenText) screenText->setTextColor(Qt::black);
}
