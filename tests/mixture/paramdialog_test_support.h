#pragma once
// Shared by the tests of the parameter dialogs and their post-run views: a
// scratch working directory that MyPath points to, the files read as lines
// and as the samplers read them, and small helpers that edit a field, leave a
// dialog and check a refused file the way the tests of every form do.
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <memory>

#include "mainwindow.h"
#include "mixture_test_support.h"
#include "normal_mixture.h"
#include "skew_mixture.h"

inline QString dialogFixture(const QString &name)
{
    return QString(TEST_DATA_DIR) + "/mixture/dialogs/" + name;
}

// The program runs with English (United States) number formats.
inline void useProgramLocale()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// A fresh working directory for one test; MyPath names it with its "/".
class WorkingDir
{
public:
    WorkingDir() : previous(MyPath) { MyPath = dir.path() + "/"; }
    ~WorkingDir() { MyPath = previous; }
    QString path(const QString &name) const { return dir.path() + "/" + name; }

private:
    QTemporaryDir dir;
    QString previous;
};

// One form under test over a fresh working directory, where paramFile() is
// the parameter file the form reads and writes.
template <class Form>
class ParamFormFixture
{
protected:
    explicit ParamFormFixture(const char *paramFileName) : paramFileName_(paramFileName) {}

    std::unique_ptr<WorkingDir> work;
    std::unique_ptr<Form> form;

    QString paramFile() const { return work->path(paramFileName_); }
    QPushButton *ok() const { return form->buttonBox->button(QDialogButtonBox::Ok); }
    Form *newForm()
    {
        form.reset(new Form);
        return form.get();
    }
    void beginTest() { work.reset(new WorkingDir); }
    void endTest()
    {
        form.reset();
        work.reset();
    }

private:
    const char *paramFileName_;
};

inline void writeText(const QString &path, const QByteArray &text)
{
    QVERIFY2(writeFileBytes(path, text), qPrintable(path));
}

inline QByteArray readText(const QString &path)
{
    return readFileBytes(path);
}

inline QStringList fileLines(const QString &path)
{
    QString text = QString::fromUtf8(readText(path));
    if (text.endsWith('\n'))
        text.chop(1);
    return text.split('\n');
}

// Replaces a field's text and selects it, as a user does who types a value
// and tabs on: the dialogs' rules run on the selection change.
inline void enter(QLineEdit *field, const QString &text)
{
    field->setText(text);
    field->selectAll();
    field->deselect();
}

// The ways of leaving a parameter dialog without OK, as rows of the column
// "how" that leaveWithoutOk takes.
inline void addLeavingRows()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Cancel button") << 0;
    QTest::newRow("Escape key") << 1;
    QTest::newRow("window close button") << 2;
}

// Leaves the dialog without OK from the event loop (how: 0 Cancel, 1 Escape,
// 2 the close button) and waits for its answer the way the main window does.
template <class Dialog>
void leaveWithoutOk(Dialog *d, int how)
{
    QTimer::singleShot(0, d, [d, how] {
        if (how == 0)
            QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        else if (how == 1)
            QTest::keyClick(d, Qt::Key_Escape);
        else
            d->close();
    });
    QElapsedTimer guard;
    guard.start();
    while (!d->IOK && !d->ICANCEL && guard.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The dialog was left without OK: hidden, cancelled, and nothing written.
template <class Dialog>
void expectLeftWithoutWriting(const Dialog *d, const QString &paramFile)
{
    QVERIFY(d->ICANCEL);
    QVERIFY(!d->IOK);
    QVERIFY(!d->isVisible());
    QVERIFY(!QFile::exists(paramFile));
}

// The only box so far is the "Tessalyn" warning that names the file and,
// within its text, where the file went wrong.
inline void expectOneLineFault(const MessageBoxCatcher &boxes, const QString &path, const QString &where)
{
    QCOMPARE(boxes.titles(), QStringList{"Tessalyn"});
    QVERIFY2(boxes.texts().at(0).contains(path), qPrintable(boxes.texts().at(0)));
    QVERIFY2(boxes.texts().at(0).contains(where), qPrintable(boxes.texts().at(0)));
}

// True while no read has stored a line slot.
template <int Slots>
bool noSlotStored(const QStringList (&eek)[Slots])
{
    for (const QStringList &slot : eek) {
        if (!slot.isEmpty())
            return false;
    }
    return true;
}

// The file as the normal sampler reads it; false when the sampler refuses it.
inline bool readByNormSampler(const QString &path, NormSettings *s)
{
    char message[600] = "";
    const int result = ReadNormParameterFile(path.toLocal8Bit().constData(), s, message, sizeof message);
    if (result != NORM_PARAMS_READ)
        qWarning("sampler refused %s: %s", qPrintable(path), message);
    return result == NORM_PARAMS_READ;
}

// The file as the skew sampler reads it: its defaults where it refuses the
// file (and says why).
inline SkewParams readBySkewSampler(const QString &path)
{
    SkewParams p;
    SkewDefaultParams(&p);
    char message[600] = "";
    if (ReadSkewParams(path.toLocal8Bit().constData(), &p, message, sizeof message) != 0)
        qWarning("sampler refused %s: %s", qPrintable(path), message);
    return p;
}

// What the skew sampler's rewrites differ in across these tests.
struct SkewRewrite {
    bool poisson;            // Poisson prior on k (mean 6), else uniform
    bool lightSkew;          // light skew with truncation scale 2.5, else heavy
    bool sampled;            // error scale sampled in 2..5, else fixed at 1.5
    int burnin;
    bool sigmaRange = true;  // sigma bounded to 3..30, else unbounded
};

// The skew sampler's own rewrite of its parameter file after a run, with the
// rates 0.11 to 0.88 beside the eight proposal scales.
inline void writeSkewSamplerRewrite(const QString &path, const SkewRewrite &w)
{
    SkewParams p;
    SkewDefaultParams(&p);
    std::strcpy(p.fn, "/data/ages.txt\n");
    p.KPROP = w.poisson ? 2 : 1;
    p.varphi = 6;
    p.IPROP = w.lightSkew ? 1 : 2;
    p.sigtr = 2.5;
    p.ww1 = 20;
    p.ww2 = 30;
    p.ww3 = 50;
    p.escale = w.sampled ? -1 : 1.5;
    p.alpha_max = 5;
    p.alpha_min = 2;
    p.sig_alpha = 0.2;
    p.SIGMA_BOUND = w.sigmaRange ? 1 : 0;
    if (w.sigmaRange) {
        p.sigma_min = 3;
        p.sigma_max = 30;
    }
    p.sigmu = 0.1;
    p.sigl = 0.2;
    p.sigpi = 0.3;
    p.signu = 0.4;
    p.sigm = 0.15;
    p.sigm1 = 0.03;
    p.BUIN = w.burnin;
    p.MAX = 200;
    p.ithin = 4;
    const SkewRates r = {0.11, 0.22, 0.33, 0.44, 0.55, 0.66, 0.77, 0.88};
    QCOMPARE(WriteSkewParams(path.toLocal8Bit().constData(), &p, &r), 0);
}
