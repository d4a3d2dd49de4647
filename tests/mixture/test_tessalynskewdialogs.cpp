// The post-run view of the skew parameters: it shows the sampler's rewrite
// with the measured rates and the priors the run used, "Modify for Rerun"
// writes the shown values back as the sampler reads them, the save button
// writes only where the user said, and a damaged file is reported by line.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

#include "paramdialog_test_support.h"
#include "skew_mixture.h"
#include "tessalynskewdialogs.h"

class SkewViewTest : public QObject, ParamFormFixture<TessalynSkewDialogS>
{
    Q_OBJECT

public:
    SkewViewTest() : ParamFormFixture("skewprevious.txt") {}

private:
    TessalynSkewDialogS *open() { return newForm(); }

private slots:
    void initTestCase() { useProgramLocale(); }
    void init() { beginTest(); }
    void cleanup() { endTest(); }

    void newViewShowsTheRunAndItsPriors()
    {
        writeSkewSamplerRewrite(paramFile(), {true, true, true, 100});
        TessalynSkewDialogS *v = open();
        QVERIFY(v->isVisible());
        QCOMPARE(v->windowModality(), Qt::ApplicationModal);
        QVERIFY(ok()->isEnabled());
        QVERIFY(!v->modifyButton->isEnabled());
        QCOMPARE(v->CurrentFile, QString("/data/ages.txt"));
        QVERIFY(v->PoissonButton->isChecked());
        QCOMPARE(v->MeanPoissonText->text(), QString("6"));
        QVERIFY(v->ModerateSkewCheck->isChecked());
        for (QWidget *prior : std::initializer_list<QWidget *>{v->MeanPoissonText, v->UniformButton, v->PoissonButton,
                                                               v->ModerateSkewCheck, v->HeavySkewCheck})
            QVERIFY(!prior->isEnabled());
        QCOMPARE(v->TrPropSigma->text(), QString("2.5"));
        QCOMPARE(v->TrAccept->text(), QString("0.11"));
        QCOMPARE(v->ErrorScaleMin->text(), QString("2"));
        QCOMPARE(v->AlphaAccept->text(), QString("0.22"));
        QCOMPARE(v->SigmaScaleMax->text(), QString("30"));
        QCOMPARE(v->DataPropSigma_4->text(), QString("0.88"));
        for (QLineEdit *rate : v->rateFields())
            QVERIFY(!rate->isEnabled());
    }

    void fixedScaleAndUniformPriorWriteBackTheirShortForm()
    {
        writeSkewSamplerRewrite(paramFile(), {false, false, false, 100});
        TessalynSkewDialogS *v = open();
        QVERIFY(v->UniformButton->isChecked());
        QCOMPARE(v->MeanPoissonText->text(), QString(" "));
        QVERIFY(v->HeavySkewCheck->isChecked());
        QVERIFY(v->TrPropSigma->text().isEmpty());
        QCOMPARE(v->ErrorScaleMax->text(), QString("1.5"));
        QCOMPARE(v->AlphaPropSigma->text(), QString("1.0"));
        QCOMPARE(v->AlphaAccept->text(), QString("0.0"));
        // The unused truncation field still has to hold a value.
        enter(v->Burnin, "55");
        QVERIFY(!v->modifyButton->isEnabled());
        enter(v->TrPropSigma, "3");
        QVERIFY(v->modifyButton->isEnabled());
        QTest::mouseClick(v->modifyButton, Qt::LeftButton);
        QVERIFY(ok()->isEnabled());
        const QStringList lines = fileLines(paramFile());
        QCOMPARE(lines.mid(2, 6), (QStringList{"1", "2", "20 30 50", "1.5", "1", "3 30"}));
        const SkewParams p = readBySkewSampler(paramFile());
        QCOMPARE(p.BUIN, 55);
        QCOMPARE(p.escale, 1.5);
        QCOMPARE(p.IPROP, 2);
    }

    void modifyForRerunWritesWhatTheSamplerReads()
    {
        writeSkewSamplerRewrite(paramFile(), {true, true, true, 100});
        TessalynSkewDialogS *v = open();
        enter(v->NuPropSigma, "0.9");
        QTest::mouseClick(v->modifyButton, Qt::LeftButton);
        const QStringList lines = fileLines(paramFile());
        QCOMPARE(lines.mid(2, 9),
                 (QStringList{"2", "6", "1", "2.5 0.11", "20 30 50", "-1.0", "2 5", "0.2 0.22", "1"}));
        QCOMPARE(lines.at(15), QString("0.9 0.66"));
        const SkewParams p = readBySkewSampler(paramFile());
        QCOMPARE(p.varphi, 6.0);
        QCOMPARE(p.signu, 0.9);
        QCOMPARE(p.sigma_max, 30.0);
        QCOMPARE(p.ithin, 4);
    }

    // OK keeps a weighting typed after the run, as the parameter dialog's OK
    // does: the file the next run reads gets it. A refused one is named and
    // holds the view open; untouched, the run's file stays as it was.
    void okKeepsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("typed"); // empty: nothing typed
        QTest::addColumn<bool>("closes");
        QTest::newRow("weighting typed") << "12.5" << true;
        QTest::newRow("nothing typed") << "" << true;
        QTest::newRow("weighting refused") << "-3" << false;
    }
    void okKeepsWhatWasTyped()
    {
        QFETCH(QString, typed);
        QFETCH(bool, closes);
        writeSkewSamplerRewrite(paramFile(), {true, true, true, 100});
        TessalynSkewDialogS *v = open();
        const QByteArray before = readText(paramFile());
        if (!typed.isEmpty()) {
            v->NegativeSkewText->selectAll();
            QTest::keyClicks(v->NegativeSkewText, typed);
        }
        MessageBoxCatcher boxes;
        QVERIFY(ok()->isEnabled());
        QTest::mouseClick(ok(), Qt::LeftButton);
        QCOMPARE(v->isVisible(), !closes);
        if (!closes) {
            QCOMPARE(boxes.titles(), QStringList{"Tessalyn"});
            QVERIFY2(boxes.texts().at(0).contains("Negative weighting on skewness"), qPrintable(boxes.texts().at(0)));
        } else {
            QVERIFY(boxes.titles().isEmpty());
        }
        if (typed.isEmpty() || !closes) {
            QCOMPARE(readText(paramFile()), before);
            return;
        }
        QCOMPARE(readBySkewSampler(paramFile()).ww1, typed.toDouble());
    }

    void reloadAfterALaterRunDisablesOk()
    {
        writeSkewSamplerRewrite(paramFile(), {true, true, true, 100});
        TessalynSkewDialogS *v = open();
        writeSkewSamplerRewrite(paramFile(), {false, true, false, 700});
        v->ParamsFile();
        QVERIFY(!ok()->isEnabled());
        QVERIFY(v->UniformButton->isChecked());
        QCOMPARE(v->Burnin->text(), QString("700"));
        QCOMPARE(v->eek[SkewErrorScaleSlot], QStringList{"1.5"});
    }

    void saveWritesOnlyWhereTheUserSaid()
    {
        writeSkewSamplerRewrite(paramFile(), {true, true, true, 100});
        TessalynSkewDialogS *v = open();
        const QByteArray before = readText(paramFile());
        enter(v->PostBurnin, "999");
        // A cancelled save dialog writes nothing anywhere.
        QVERIFY(!v->saveParamsTo(QString()));
        QCOMPARE(QDir(work->path("")).entryList(QDir::Files), QStringList{"skewprevious.txt"});
        const QString other = work->path("kept.txt");
        QVERIFY(v->saveParamsTo(other));
        QCOMPARE(v->SavedParamsFile, other);
        QVERIFY(ok()->isEnabled());
        QCOMPARE(readText(paramFile()), before);
        QCOMPARE(readBySkewSampler(other).MAX, 999);
    }

    // The save button writes only what the samplers' reader takes: a field
    // it refuses is named and no file is asked for or written.
    void saveNamesARefusedFieldAndWritesNothing()
    {
        writeSkewSamplerRewrite(paramFile(), {false, false, false, 100});
        TessalynSkewDialogS *v = open();
        enter(v->Thinning, "0");
        MessageBoxCatcher boxes;
        QTest::mouseClick(v->LoadPreviousButton, Qt::LeftButton);
        QCOMPARE(boxes.titles(), QStringList{"Tessalyn"});
        QVERIFY2(boxes.texts().at(0).contains("\"0\""), qPrintable(boxes.texts().at(0)));
        QVERIFY(boxes.texts().at(0).endsWith("The parameter settings were not saved."));
        QCOMPARE(QDir(work->path("")).entryList(QDir::Files), QStringList{"skewprevious.txt"});
    }

    void damagedFileIsReportedAndChangesNothing()
    {
        writeSkewSamplerRewrite(paramFile(), {true, true, true, 100});
        TessalynSkewDialogS *v = open();
        QFile::remove(paramFile());
        QVERIFY(QFile::copy(dialogFixture("skew_ends_before_chain.txt"), paramFile()));
        MessageBoxCatcher boxes;
        v->ParamsFile();
        QCOMPARE(boxes.titles(), QStringList{"Tessalyn"});
        QVERIFY(boxes.texts().at(0).contains(paramFile() + ", line 17"));
        QVERIFY(v->PoissonButton->isChecked());
        QCOMPARE(v->Burnin->text(), QString("100"));
        QVERIFY(ok()->isEnabled());

        writeText(paramFile(), "BAYESNORM\n");
        v->ParamsFile();
        QCOMPARE(boxes.titles().at(1), QString("Tessalyn file has wrong format for SKEW"));
    }

    void failedModifyIsReported()
    {
        writeSkewSamplerRewrite(paramFile(), {true, true, true, 100});
        TessalynSkewDialogS *v = open();
        MyPath = work->path("gone/");
        MessageBoxCatcher boxes;
        v->gotomodify();
        QCOMPARE(boxes.titles(), QStringList{"Tessalyn"});
        QVERIFY(boxes.texts().at(0).startsWith("Cannot write file " + MyPath + "skewprevious.txt"));
    }
};

QTEST_MAIN(SkewViewTest)
#include "test_tessalynskewdialogs.moc"
