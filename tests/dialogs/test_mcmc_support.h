#pragma once
// Shared by the MCMC dialog tests: a scratch working directory, the globals
// the dialogs read reset to the program's start values, a catcher that
// answers the dialogs' message boxes and keeps what they said, and the
// form's fields read back line by line as the settings file orders them.

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "mcmc_form_fields.h"
#include "scripted_prompts.h"
#include "run_state.h"
#include "shell_globals.h"
#include "track.h"
#include "track_mcmc_fix.h"
#include "track_mcmc_summary.h"

inline void resetMcmcGlobals()
{
    GaussianProposalStore = 0;
    RejectComplexStore = 1;
    ForwardRun = 0;
    HaveAr = 0;
    Gradient = 0;
    ElevationDiff = 1.0f;
    for (int &count : NForwardSkip)
        count = 0;
}

// The fixture of the dialog test classes: every test function starts with
// the globals reset, an empty scratch working directory and a fresh box
// catcher, and ends with both gone.
class McmcDialogTestBase : public QObject
{
protected:
    QTemporaryDir *dir_ = nullptr;
    MessageBoxCatcher *boxes_ = nullptr;

    QString settingsPath() const { return dir_->filePath("MCMC_run.txt"); }

    // False when the scratch directory could not be made.
    bool startScratch()
    {
        resetMcmcGlobals();
        dir_ = new QTemporaryDir;
        boxes_ = new MessageBoxCatcher;
        return dir_->isValid();
    }

    void endScratch()
    {
        delete boxes_;
        delete dir_;
        boxes_ = nullptr;
        dir_ = nullptr;
    }
};

inline void writeTextFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(content);
}

inline QByteArray readTextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline QByteArray fixture(const char *name)
{
    return readTextFile(QStringLiteral(TEST_DATA_DIR "/mcmc_settings/") + QLatin1String(name));
}

// The sampler's own file at the end of a chain with one sample: 2000 + 5000
// iterations thinned by 10, resample policy, complex models kept; offset and
// birth-offset steps of offsetStep, rates of temperature 0.25, time 0.3,
// offset 0 (0.0000), an FT move that was possible but never proposed (0.000)
// and no vitrinite data (0.0000). False when the writer fails.
inline bool writeSamplersSettingsFile(const QString &path, float offsetStep)
{
    const float scales[8] = {25.0f, 30.0f, offsetStep, -45.0f, offsetStep, 0.5f, 1.0f, 1.0f};
    const float rates[10] = {0.25f, 0.3f, 0.0f, 0.1f, 0.12f, 0.0f, 0.4f, 0.0f, 0.0f, 0.0f};
    const int proposed[10] = {100, 100, 1, 50, 50, 0, 20, 1, 1, 1};
    return WriteRunSettingsFile(qPrintable(path), 2000, 5000, 10, 1, 0, scales, rates, proposed) == 0;
}

inline QStringList chainTexts(const McmcFormWidgets &d)
{
    return {d.BurninlineEdit->text(), d.PostBurninlineEdit->text(), d.ThinninglineEdit->text()};
}

inline QStringList stepTexts(const McmcFormWidgets &d)
{
    return {d.TimesigmalineEdit->text(), d.TempsigmalineEdit->text(), d.OffsetsigmalineEdit->text(),
            d.TSCALElineEdit->text(),    d.OFFSCALElineEdit->text(),  d.FTsigmalineEdit->text(),
            d.HesigmalineEdit->text(),   d.VRsigmalineEdit->text()};
}

// The rates under their labels: temperature, time, offset, death, birth, FT, He, VR.
inline QStringList rateTexts(const McmcFormWidgets &d)
{
    return {d.TempsigmalineEdit_2->text(), d.TimesigmalineEdit_2->text(), d.OffsetsigmalineEdit_2->text(),
            d.DeathlineEdit->text(),       d.BirthlineEdit->text(),       d.FTsigmalineEdit_1->text(),
            d.HesigmalineEdit_1->text(),   d.VRsigmalineEdit_1->text()};
}

inline QPushButton *okButton(const McmcFormWidgets &d)
{
    return d.buttonBox->button(QDialogButtonBox::Ok);
}

inline QPushButton *cancelButton(const McmcFormWidgets &d)
{
    return d.buttonBox->button(QDialogButtonBox::Cancel);
}

// The two ways a user turns a dialog down, as rows of the column "escape".
inline void addCancelAndEscapeRows()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Escape") << true;
}

template <class Dialog>
void cancelOrEscape(Dialog &d, bool escape)
{
    if (escape)
        QTest::keyClick(&d, Qt::Key_Escape);
    else
        cancelButton(d)->click();
}
