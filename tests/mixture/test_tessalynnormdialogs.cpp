// The post-run view of the normal parameters: it shows the sampler's rewrite
// with the measured rates, "Modify for Rerun" writes the shown values back as
// the sampler reads them, the save button writes elsewhere and leaves the
// run's file alone, and a damaged file is reported by line.
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cstring>
#include <memory>

#include "normal_mixture.h"
#include "paramdialog_test_support.h"
#include "tessalynnormdialogs.h"

namespace {

struct Rewrite {
    bool sampled;
    int burnin;
    double muRate;
};

// The normal sampler's own rewrite after a completed run.
void samplerRewrite(const QString &path, const Rewrite &r)
{
    NormSettings s;
    NormDefaultSettings(&s);
    std::strcpy(s.fn, "/data/ages.txt\n");
    s.escale = r.sampled ? -1.0 : 1.25;
    s.alpha_min = 0.5;
    s.alpha_max = 3.0;
    s.sig_alpha = 0.07;
    s.sigma_bound = 0;
    s.sigmu = 0.1;
    s.sigl = 0.2;
    s.sigpi = 0.3;
    s.sigm = 0.15;
    s.sigm1 = 0.03;
    s.buin = r.burnin;
    s.post = 1000;
    s.thin = 1;
    const double rates[6] = {0.27, r.muRate, 0.33, 0.21, 0.45, 0.6};
    QCOMPARE(WriteNormParameterFile(path.toLocal8Bit().constData(), &s, rates), 0);
}

} // namespace

class NormViewTest : public QObject, ParamFormFixture<TessalynNormDialogS>
{
    Q_OBJECT

public:
    NormViewTest() : ParamFormFixture("normprevious.txt") {}

private:
    TessalynNormDialogS *open()
    {
        TessalynNormDialogS *v = newForm();
        v->show();
        return v;
    }

private slots:
    void initTestCase() { useProgramLocale(); }
    void init() { beginTest(); }
    void cleanup() { endTest(); }

    void newViewShowsTheRunsRates()
    {
        samplerRewrite(paramFile(), {true, 300, 0.52});
        TessalynNormDialogS *v = open();
        QVERIFY(ok()->isEnabled());
        QVERIFY(!v->modifyButton->isEnabled());
        QVERIFY(!v->modified);
        QCOMPARE(v->CurrentFile, QString("/data/ages.txt"));
        QCOMPARE(v->ErrorScaleMin->text(), QString("0.5"));
        QCOMPARE(v->ErrorScaleMax->text(), QString("3"));
        QCOMPARE(v->AlphaPropSigma->text(), QString("0.07"));
        QCOMPARE(v->AlphaAccept->text(), QString("0.27"));
        QCOMPARE(v->MuAccept->text(), QString("0.52"));
        QCOMPARE(v->SigmaScaleMin->text(), QString("0"));
        QCOMPARE(v->Burnin->text(), QString("300"));
        for (QLineEdit *rate : v->rateFields())
            QVERIFY(!rate->isEnabled());
    }

    void reloadAfterALaterRunDisablesOk()
    {
        samplerRewrite(paramFile(), {false, 300, 0.52});
        TessalynNormDialogS *v = open();
        QCOMPARE(v->AlphaPropSigma->text(), QString("0.0"));
        samplerRewrite(paramFile(), {true, 900, 0.11});
        v->ParamsFile();
        QVERIFY(!ok()->isEnabled());
        QCOMPARE(v->Burnin->text(), QString("900"));
        QCOMPARE(v->MuAccept->text(), QString("0.11"));
        QCOMPARE(v->eek[1], QStringList{"-1"});
    }

    void modifyForRerunWritesWhatTheSamplerReads()
    {
        samplerRewrite(paramFile(), {true, 300, 0.52});
        TessalynNormDialogS *v = open();
        enter(v->Burnin, "1234");
        QVERIFY(v->modifyButton->isEnabled());
        QTest::mouseClick(v->modifyButton, Qt::LeftButton);
        QVERIFY(v->modified);
        QVERIFY(ok()->isEnabled());
        QCOMPARE(v->SavedParamsFile, paramFile());

        const QStringList lines = fileLines(paramFile());
        QCOMPARE(lines.mid(2, 3), (QStringList{"-1.0", "0.5 3", "0.07 0.27"}));
        QCOMPARE(lines.at(7), QString("0.1 0.52"));  // the run's rate goes back unchanged
        NormSettings s;
        QVERIFY(readByNormSampler(paramFile(), &s));
        QCOMPARE(s.buin, 1234);
        QCOMPARE(s.alpha_max, 3.0);
        QCOMPARE(s.sig_alpha, 0.07);
        QCOMPARE(QString(s.fn), QString("/data/ages.txt\n"));
    }

    // OK keeps what was typed after the run, as the parameter dialog's OK
    // does; untouched, the run's file stays as the sampler wrote it.
    void okKeepsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("typed"); // burn-in; empty: nothing typed
        QTest::newRow("burn-in typed") << "1234";
        QTest::newRow("nothing typed") << "";
    }
    void okKeepsWhatWasTyped()
    {
        QFETCH(QString, typed);
        samplerRewrite(paramFile(), {true, 300, 0.52});
        TessalynNormDialogS *v = open();
        v->show();
        const QByteArray before = readText(paramFile());
        if (!typed.isEmpty()) {
            v->Burnin->selectAll();
            QTest::keyClicks(v->Burnin, typed);
        }
        QTest::mouseClick(ok(), Qt::LeftButton);
        QVERIFY(!v->isVisible());
        if (typed.isEmpty()) {
            QCOMPARE(readText(paramFile()), before);
            return;
        }
        NormSettings s;
        QVERIFY(readByNormSampler(paramFile(), &s));
        QCOMPARE(s.buin, typed.toInt());
    }

    void modifyStaysOffWhileAFieldIsNotAcceptable_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("input");
        QTest::newRow("thinning 0") << "Thinning" << "0";
        QTest::newRow("empty proposal") << "PiPropSigma" << "";
        QTest::newRow("proposal above 1") << "LambdaPropSigma" << "2";
        QTest::newRow("error scale 0") << "ErrorScaleMin" << "0";
    }
    void modifyStaysOffWhileAFieldIsNotAcceptable()
    {
        QFETCH(QString, field);
        QFETCH(QString, input);
        samplerRewrite(paramFile(), {false, 300, 0.52});
        TessalynNormDialogS *v = open();
        enter(v->Burnin, "10");
        QVERIFY(v->modifyButton->isEnabled());
        enter(v->findChild<QLineEdit *>(field), input);
        QVERIFY(!v->modifyButton->isEnabled());
    }

    void saveWritesElsewhereAndLeavesTheRunsFile()
    {
        samplerRewrite(paramFile(), {true, 300, 0.52});
        TessalynNormDialogS *v = open();
        const QByteArray before = readText(paramFile());
        enter(v->PostBurnin, "4321");
        QVERIFY(!v->saveParamsTo(QString()));  // the save dialog cancelled
        QVERIFY(v->SavedParamsFile.isEmpty());
        const QString other = work->path("mine.txt");
        QVERIFY(v->saveParamsTo(other));
        QCOMPARE(v->SavedParamsFile, other);
        QVERIFY(!v->modified);
        QCOMPARE(readText(paramFile()), before);
        QCOMPARE(fileLines(other).last(), QString("300 4321 1"));
        QCOMPARE(QDir(work->path("")).entryList(QDir::Files).size(), 2);
    }

    // The save button writes only what the samplers' reader takes: a field
    // it refuses is named and no file is asked for or written.
    void saveNamesARefusedFieldAndWritesNothing()
    {
        samplerRewrite(paramFile(), {false, 300, 0.52});
        TessalynNormDialogS *v = open();
        enter(v->Thinning, "0");
        MessageBoxCatcher boxes;
        QTest::mouseClick(v->LoadPreviousButton, Qt::LeftButton);
        QCOMPARE(boxes.titles(), QStringList{"Tessalyn"});
        QVERIFY2(boxes.texts().at(0).contains("\"0\""), qPrintable(boxes.texts().at(0)));
        QVERIFY(boxes.texts().at(0).endsWith("The parameter settings were not saved."));
        QCOMPARE(QDir(work->path("")).entryList(QDir::Files), QStringList{"normprevious.txt"});
    }

    void damagedFileIsReportedAndChangesNothing()
    {
        samplerRewrite(paramFile(), {false, 300, 0.52});
        TessalynNormDialogS *v = open();
        QFile::remove(paramFile());
        QVERIFY(QFile::copy(dialogFixture("norm_short_pair.txt"), paramFile()));
        MessageBoxCatcher boxes;
        v->ParamsFile();
        QCOMPARE(boxes.titles(), QStringList{"Tessalyn"});
        QVERIFY(boxes.texts().at(0).contains(paramFile() + ", line 6"));
        QCOMPARE(v->MuAccept->text(), QString("0.52"));
        QVERIFY(ok()->isEnabled());

        QFile::remove(paramFile());
        v->ParamsFile();
        QVERIFY(boxes.texts().at(1).startsWith("Cannot Open Previous Run file " + paramFile()));
    }

    void failedModifyIsReported()
    {
        samplerRewrite(paramFile(), {false, 300, 0.52});
        TessalynNormDialogS *v = open();
        MyPath = work->path("gone/");
        MessageBoxCatcher boxes;
        v->gotomodify();
        QCOMPARE(boxes.titles(), QStringList{"Tessalyn"});
        QVERIFY(boxes.texts().at(0).startsWith("Cannot write file " + MyPath + "normprevious.txt"));
        QVERIFY(!v->modified);
    }
};

QTEST_MAIN(NormViewTest)
#include "test_tessalynnormdialogs.moc"
