#pragma once
// The MCMC run settings file "MCMC_run.txt" in the working directory: three
// text lines that carry the sampler settings from one dialog, or one run, to
// the next.
//
//   line 1  burn-in post-burn-in thinning resample-policy reject-complex
//           (single blanks; a tab counts as a blank)
//   line 2  eight proposal steps and scales, each followed by "|"
//   line 3  the acceptance rates in the sampler's move order, each followed
//           by "|" (the sampler writes ten, the dialogs eight)
//
// The file may hold several groups of three lines; the last one stands. The
// reader checks the whole file before anyone uses it, so a short or broken
// file never leaves a dialog half filled.

#include <QString>
#include <QStringList>

class QWidget;

constexpr int kMcmcChainFields = 5; // fields of line 1 that the dialogs take
constexpr int kMcmcStepFields = 8;  // fields of line 2
constexpr int kMcmcRateFields = 8;  // fields of line 3 that the dialogs show

// One group of the file, split as the dialogs read it. Each list holds at
// least the number of fields above; extra fields are kept but not used.
struct McmcSettingsGroup
{
    QStringList chain; // line 1 split at single blanks, empty parts kept
    QStringList steps; // line 2 split at "|", blanks removed from every field
    QStringList rates; // line 3 split at "|", blanks kept
};

struct McmcSettingsRead
{
    enum Status { CannotOpen, Malformed, Read };
    Status status = CannotOpen;
    QString problem;         // device error (CannotOpen) or "<path>, line <n>: what is wrong" (Malformed)
    McmcSettingsGroup group; // the last group, when status is Read
};

// dir + "/MCMC_run.txt".
QString mcmcSettingsPath(const QString &dir);

// Reads and checks the whole file at path.
McmcSettingsRead readMcmcSettingsFile(const QString &path);

// Writes the dialogs' form of the file: line 1 the chain fields joined by
// single blanks, lines 2 and 3 every field followed by "|". The old file is
// replaced only once the new one is complete. On failure returns false with
// the device's error text in *error.
bool writeMcmcSettingsFile(const QString &path, const QStringList &chain, const QStringList &steps,
                           const QStringList &rates, QString *error);

// The acceptance rates of the file in dir are read-outs of the runs made on
// the data set before: a new data set's dialogs show none (each rate 0) and
// keep the settings. A missing file, or one without measured rates, stays as
// it is. False, with the device's error or the reader's problem in *error,
// when a file that holds rates cannot be read or rewritten.
bool forgetMeasuredRates(const QString &dir, QString *error);

// The dialogs' way in and out: the file in dir is read into *group (false
// once the matching warning has been shown over parent), or written with
// a warning over parent when that fails (false).
bool readMcmcSettingsOrWarn(QWidget *parent, const QString &dir, McmcSettingsGroup *group);
bool writeMcmcSettingsOrWarn(QWidget *parent, const QString &dir, const QStringList &chain, const QStringList &steps,
                             const QStringList &rates);

// The warning boxes of the settings dialogs, titled "Corvane", over parent.
void warnCannotOpenSettings(QWidget *parent, const QString &path, const QString &deviceError);
void warnCannotReadSettings(QWidget *parent, const QString &problem); // problem names file and line
void warnCannotWriteSettings(QWidget *parent, const QString &path, const QString &deviceError);
