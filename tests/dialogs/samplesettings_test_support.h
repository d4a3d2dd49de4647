#pragma once
// Shared pieces of the sample settings dialog tests: the constructor's
// arguments with the values the main window passes for a sample built in the
// data sheets and a scratch working directory. Tests answer the dialog's
// questions through a ScriptedPrompts.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "samplesettingsdialog.h"
#include "checked_file.h"
#include "scripted_prompts.h"
#include "shell_globals.h"

struct SampleArgs
{
    float MaxAge = 95.2f, MTL = 14.5f, SD = 1.9f;
    QString MFileName = "Rock A";
    int Anneal = -100, KinPar = 0;
    float KinValue = 2.1f, KinValueErr = 0.2f;
    int CalcInitialLength = -100;
    float InitialLength = 16.3f;
    int Projtracks = 0, Cftracks = 0, UCLEtch = 1, NHe = 0;
    float AlphaDam = 0;
    int N_VR = 0, VRConstrain = 0;
    float VRObserved = 0;
    int NFile = 1;
    bool INPUTDATA = true;
    float Tmin = 0, Tmax = 0, Temin = 0, Temax = 0, PTemin = 0, PTemax = 0;
    QString StoreDir;
    bool MyMulti = false;

    std::unique_ptr<ThermalHistorySDialog> make() const
    {
        return std::make_unique<ThermalHistorySDialog>(
            nullptr, MaxAge, MTL, SD, MFileName, Anneal, KinPar, KinValue, KinValueErr,
            CalcInitialLength, InitialLength, Projtracks, Cftracks, UCLEtch, NHe, AlphaDam, N_VR,
            VRConstrain, VRObserved, NFile, INPUTDATA, Tmin, Tmax, Temin, Temax, PTemin, PTemax,
            StoreDir, MyMulti);
    }
};

// The form's widgets, found by their names.
template <class T>
T* widget(const ThermalHistorySDialog& d, const char* name)
{
    T* w = d.findChild<T*>(name);
    if (!w) qFatal("no widget %s", name);
    return w;
}
inline QLineEdit* edit(const ThermalHistorySDialog& d, const char* n) { return widget<QLineEdit>(d, n); }
inline QCheckBox* box(const ThermalHistorySDialog& d, const char* n) { return widget<QCheckBox>(d, n); }
inline QComboBox* combo(const ThermalHistorySDialog& d, const char* n) { return widget<QComboBox>(d, n); }
inline QLabel* label(const ThermalHistorySDialog& d, const char* n) { return widget<QLabel>(d, n); }
inline QPushButton* button(const ThermalHistorySDialog& d, const char* n) { return widget<QPushButton>(d, n); }
inline QDialogButtonBox* buttons(const ThermalHistorySDialog& d, const char* n) { return widget<QDialogButtonBox>(d, n); }

// A scratch working directory that the dialog takes as the program's own.
struct ScratchWorkDir
{
    QTemporaryDir dir;
    ScratchWorkDir() { MyDir = dir.path(); }
    ~ScratchWorkDir() { MyDir.clear(); }
    QString path(const QString& name) const { return dir.path() + "/" + name; }

    void write(const QString& name, const QByteArray& text) const
    {
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    void copyFixture(const QString& fixture, const QString& name) const
    {
        QFile::remove(path(name));
        QFile::copy(QStringLiteral(TEST_DATA_DIR "/sample_settings/") + fixture, path(name));
    }
    QByteArray read(const QString& name) const
    {
        QFile f(path(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

// The two ways of leaving a data sheet that write its working file, as rows.
inline void addSheetLeavingRows()
{
    QTest::addColumn<bool>("byReturn");
    QTest::newRow("OK") << false;
    QTest::newRow("Return to previous") << true;
}

// While it lives, the disk is full for the one file at path.
struct FullDiskFor
{
    explicit FullDiskFor(const QString& path)
    {
        WriteFaults full;
        full.diskSpace = 0;
        full.pathPart = path.toStdString();
        SetWriteFaults(full);
    }
    ~FullDiskFor() { ClearWriteFaults(); }
    FullDiskFor(const FullDiskFor&) = delete;
    FullDiskFor& operator=(const FullDiskFor&) = delete;
};

inline void useProgramLocale()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}
