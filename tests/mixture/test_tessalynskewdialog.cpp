// The skew-mixture parameter dialog: its defaults, the OK button that follows
// the validators, the priors and ranges it writes as the skew sampler reads
// them, the sampler's rewrite loaded back with its rates, leaving without OK,
// and damaged files reported by line without losing anything.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <cstring>
#include <memory>

#include "paramdialog_test_support.h"
#include "skew_mixture.h"
#include "tessalynskewdialog.h"

namespace {

SkewParams readBySampler(const QString &path)
{
    SkewParams p;
    SkewDefaultParams(&p);
    char message[600] = "";
    const int result = ReadSkewParams(path.toLocal8Bit().constData(), &p, message, sizeof message);
    if (result != 0)
        qWarning("sampler refused %s: %s", qPrintable(path), message);
    return p;
}

// The skew sampler's own rewrite of a run with a Poisson prior, light skew
// and a sampled error scale.
void samplerRewrite(const QString &path)
{
    SkewParams p;
    SkewDefaultParams(&p);
    std::strcpy(p.fn, "/data/ages.txt\n");
    p.KPROP = 2;
    p.varphi = 6;
    p.IPROP = 1;
    p.sigtr = 2.5;
    p.ww1 = 20;
    p.ww2 = 30;
    p.ww3 = 50;
    p.escale = -1;
    p.alpha_max = 5;
    p.alpha_min = 2;
    p.sig_alpha = 0.2;
    p.SIGMA_BOUND = 0;
    p.sigmu = 0.1;
    p.sigl = 0.2;
    p.sigpi = 0.3;
    p.signu = 0.4;
    p.sigm = 0.15;
    p.sigm1 = 0.03;
    p.BUIN = 100;
    p.MAX = 200;
    p.ithin = 4;
    const SkewRates r = {0.11, 0.22, 0.33, 0.44, 0.55, 0.66, 0.77, 0.88};
    QCOMPARE(WriteSkewParams(path.toLocal8Bit().constData(), &p, &r), 0);
}

} // namespace

class SkewDialogTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkingDir> work;
    std::unique_ptr<TessalynSkewDialog> dialog;

    QString paramFile() const { return work->path("skewprevious.txt"); }
    QPushButton *ok() const { return dialog->buttonBox->button(QDialogButtonBox::Ok); }
    TessalynSkewDialog *open()
    {
        dialog.reset(new TessalynSkewDialog);
        dialog->CurrentFile = "/data/ages.txt";
        return dialog.get();
    }

private slots:
    void initTestCase() { useProgramLocale(); }
    void init() { work.reset(new WorkingDir); }
    void cleanup()
    {
        dialog.reset();
        work.reset();
    }

    void withoutFileOkWritesTheDefaults()
    {
        TessalynSkewDialog *d = open();
        QVERIFY(d->isVisible());
        QVERIFY(d->isModal());
        QVERIFY(ok()->isEnabled());
        QVERIFY(d->UniformButton->isChecked());
        QVERIFY(d->ModerateSkewCheck->isChecked());
        QVERIFY(!d->MeanPoissonText->isEnabled());
        for (QLineEdit *rate : d->rateFields())
            QVERIFY(!rate->isEnabled());
        QTest::mouseClick(ok(), Qt::LeftButton);
        QVERIFY(d->IOK);
        QVERIFY(!d->ICANCEL);
        QCOMPARE(d->SavedParamsFile, paramFile());
        const QStringList expected = {"BAYESSKEW", "/data/ages.txt", "1",      "1",      "4.5 0",  "33.33 33.33 33.33",
                                      "1",         "0",              "0",      "0.1 0",  "0.2 0",  "0.3 0",
                                      "0.1 0",     "0.15 0",         "0.03 0", "5000 10000 1"};
        QCOMPARE(fileLines(paramFile()), expected);
        QCOMPARE(readBySampler(paramFile()).IPROP, 1);
    }

    void okFollowsEveryValidatedField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("okEnabled");
        QTest::newRow("weight above 100") << "NegativeSkewText" << "100.5" << false;
        QTest::newRow("weight 0") << "PositiveSkewText" << "0" << true;
        QTest::newRow("empty symmetrical weight") << "SymmetricalText" << "" << false;
        QTest::newRow("skew proposal up to 100") << "NuPropSigma" << "100" << true;
        QTest::newRow("stage 1 proposal above 1") << "DataPropSigma_1" << "1.5" << false;
        QTest::newRow("empty truncation proposal") << "TrPropSigma" << "" << false;
        QTest::newRow("error scale max may be 0") << "ErrorScaleMax" << "0" << true;
        QTest::newRow("error scale min may not") << "ErrorScaleMin" << "0" << false;
        QTest::newRow("thinning 0") << "Thinning" << "0" << false;
        QTest::newRow("burn-in above 10 million") << "Burnin" << "20000000" << false;
        QTest::newRow("sigma bound negative") << "SigmaScaleMin" << "-1" << false;
        // The Poisson mean takes no part in the OK rule.
        QTest::newRow("empty Poisson mean") << "MeanPoissonText" << "" << true;
    }
    void okFollowsEveryValidatedField()
    {
        QFETCH(QString, field);
        QFETCH(QString, input);
        QFETCH(bool, okEnabled);
        TessalynSkewDialog *d = open();
        enter(d->findChild<QLineEdit *>(field), input);
        QCOMPARE(ok()->isEnabled(), okEnabled);
    }

    void okWritesWhatTheSamplerReads()
    {
        TessalynSkewDialog *d = open();
        QTest::mouseClick(d->PoissonButton, Qt::LeftButton);
        QVERIFY(d->MeanPoissonText->isEnabled());
        enter(d->MeanPoissonText, "7");
        d->TrPropSigma->setText("2.5");
        d->NegativeSkewText->setText("10");
        d->SymmetricalText->setText("20");
        d->PositiveSkewText->setText("70");
        d->ErrorScaleMin->setText("5");
        d->ErrorScaleMax->setText("2");
        d->AlphaPropSigma->setText("0.25");
        d->SigmaScaleMin->setText("1.5");
        d->SigmaScaleMax->setText("50");
        d->NuPropSigma->setText("0.45");
        enter(d->Thinning, "3");
        QTest::mouseClick(ok(), Qt::LeftButton);
        QVERIFY(d->IOK);
        QVERIFY(d->IALPHA);
        const QStringList lines = fileLines(paramFile());
        QCOMPARE(lines.mid(2, 8), (QStringList{"2", "7", "1", "2.5 0", "10 20 70", "-1.0", "5 2", "0.25 0"}));

        const SkewParams p = readBySampler(paramFile());
        QCOMPARE(p.KPROP, 2);
        QCOMPARE(p.varphi, 7.0);
        QCOMPARE(p.IPROP, 1);
        QCOMPARE(p.sigtr, 2.5);
        QVERIFY(p.escale < 0);
        QCOMPARE(p.sig_alpha, 0.25);
        QCOMPARE(p.SIGMA_BOUND, 1);
        QCOMPARE(p.sigma_min, 1.5);
        QCOMPARE(p.sigma_max, 50.0);
        QCOMPARE(p.signu, 0.45);
        QCOMPARE(p.ithin, 3);
        QCOMPARE(p.BUIN, 5000);
    }

    void priorChoicesReachTheFile_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("priorLines");
        QTest::newRow("both skew boxes unchecked") << 0 << QStringList{"1", "2", "33.33 33.33 33.33"};
        QTest::newRow("heavy skew") << 1 << QStringList{"1", "2", "33.33 33.33 33.33"};
        QTest::newRow("Poisson with an empty mean") << 2 << QStringList{"2", "0", "1", "4.5 0"};
    }
    void priorChoicesReachTheFile()
    {
        QFETCH(int, choice);
        QFETCH(QStringList, priorLines);
        TessalynSkewDialog *d = open();
        if (choice == 0) {
            QTest::mouseClick(d->ModerateSkewCheck, Qt::LeftButton);
        } else if (choice == 1) {
            QTest::mouseClick(d->HeavySkewCheck, Qt::LeftButton);
            QVERIFY(!d->ModerateSkewCheck->isChecked());
        } else {
            QTest::mouseClick(d->PoissonButton, Qt::LeftButton);
        }
        QTest::mouseClick(ok(), Qt::LeftButton);
        QCOMPARE(fileLines(paramFile()).mid(2, priorLines.size()), priorLines);
    }

    void samplerRewriteShowsRatesAndOkWritesThemBack()
    {
        samplerRewrite(paramFile());
        TessalynSkewDialog *d = open();
        QVERIFY(d->PoissonButton->isChecked());
        QCOMPARE(d->MeanPoissonText->text(), QString("6"));
        QVERIFY(!d->MeanPoissonText->isEnabled());
        QVERIFY(d->ModerateSkewCheck->isChecked());
        QCOMPARE(d->TrAccept->text(), QString("0.11"));
        QCOMPARE(d->ErrorScaleMin->text(), QString("2"));
        QCOMPARE(d->ErrorScaleMax->text(), QString("5"));
        QCOMPARE(d->AlphaAccept->text(), QString("0.22"));
        QCOMPARE(d->NuAccept->text(), QString("0.66"));
        QCOMPARE(d->NegativeSkewText->text(), QString("20"));
        QCOMPARE(d->Thinning->text(), QString("4"));
        QCOMPARE(d->eek[SkewErrorScaleSlot], QStringList{"-1"});

        QTest::mouseClick(ok(), Qt::LeftButton);
        const QStringList lines = fileLines(paramFile());
        QCOMPARE(lines.at(5), QString("2.5 0.11"));
        QCOMPARE(lines.mid(7, 3), (QStringList{"-1.0", "2 5", "0.2 0.22"}));
        QCOMPARE(lines.at(15), QString("0.4 0.66"));
        const SkewParams p = readBySampler(paramFile());
        QCOMPARE(p.varphi, 6.0);
        QCOMPARE(p.MAX, 200);
    }

    void uniformFileBlanksThePoissonMean()
    {
        writeText(paramFile(), "BAYESSKEW\n/a\n1\n2\n1 2 3\n1.5\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.1 0\n0.15 0\n0.03 0\n9 9 9\n");
        TessalynSkewDialog *d = open();
        QVERIFY(d->UniformButton->isChecked());
        QVERIFY(d->HeavySkewCheck->isChecked());
        QVERIFY(!d->ModerateSkewCheck->isChecked());
        QCOMPARE(d->MeanPoissonText->text(), QString(" "));
        QCOMPARE(d->ErrorScaleMax->text(), QString("1.5"));
        QCOMPARE(d->AlphaPropSigma->text(), QString("0.0"));
    }

    void differentTextsLockTheCoupledFields()
    {
        TessalynSkewDialog *d = open();
        d->ErrorScaleMin->setText("1");
        enter(d->ErrorScaleMax, "1.0");
        QVERIFY(d->IALPHA);
        for (QLineEdit *field : d->coupledFields())
            QVERIFY(!field->isEnabled());
        enter(d->AlphaPropSigma, "0.3");
        for (QLineEdit *field : d->coupledFields())
            QVERIFY(field->isEnabled());
        QTest::mouseClick(ok(), Qt::LeftButton);
        QVERIFY(!d->IALPHA);
        QCOMPARE(fileLines(paramFile()).at(6), QString("1"));
    }

    void leavingWithoutOkCancelsAndWritesNothing_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel button") << 0;
        QTest::newRow("Escape key") << 1;
        QTest::newRow("window close button") << 2;
    }
    void leavingWithoutOkCancelsAndWritesNothing()
    {
        QFETCH(int, how);
        TessalynSkewDialog *d = open();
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
        QVERIFY(d->ICANCEL);
        QVERIFY(!d->isVisible());
        QVERIFY(!QFile::exists(paramFile()));
    }

    void damagedFileIsNamedByLineAndChangesNothing_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("where");
        QTest::newRow("weights line with two values") << "skew_short_weights.txt" << "line 6: the skew weights line";
        QTest::newRow("Poisson prior without mean") << "skew_poisson_no_mean.txt" << "line 4: the file ends before the Poisson mean";
        QTest::newRow("no chain line") << "skew_ends_before_chain.txt" << "line 17: the file ends before the chain line";
        QTest::newRow("text after the chain line") << "skew_extra_text.txt" << "line 16: unexpected text";
    }
    void damagedFileIsNamedByLineAndChangesNothing()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, where);
        QVERIFY(QFile::copy(dialogFixture(fixture), paramFile()));
        const QByteArray before = readText(paramFile());
        MessageBoxCatcher boxes;
        TessalynSkewDialog *d = open();
        QCOMPARE(boxes.titles, QStringList{"Tessalyn"});
        QVERIFY2(boxes.texts.at(0).contains(paramFile()), qPrintable(boxes.texts.at(0)));
        QVERIFY2(boxes.texts.at(0).contains(where), qPrintable(boxes.texts.at(0)));
        QCOMPARE(d->TrPropSigma->text(), QString("4.5"));
        QVERIFY(d->UniformButton->isChecked());
        enter(d->Burnin, "42");
        d->loadParamsFrom(dialogFixture(fixture));
        QCOMPARE(boxes.texts.size(), 2);
        QCOMPARE(d->Burnin->text(), QString("42"));
        for (const QStringList &slot : d->eek)
            QVERIFY(slot.isEmpty());
        QCOMPARE(readText(paramFile()), before);
    }

    void foreignHeaderIsRefused()
    {
        QVERIFY(QFile::copy(dialogFixture("norm_crlf_sampled.txt"), paramFile()));
        MessageBoxCatcher boxes;
        TessalynSkewDialog *d = open();
        QCOMPARE(boxes.titles, QStringList{"Tessalyn file has wrong format for SKEW"});
        QCOMPARE(boxes.texts.at(0), QString("Will not open file %1: as a previous run parameter file").arg(paramFile()));
        QCOMPARE(d->Burnin->text(), QString("5000"));
    }

    void loadButtonSetsTheErrorScaleFlagBothWays()
    {
        samplerRewrite(work->path("sampled.txt"));
        TessalynSkewDialog *d = open();
        d->loadParamsFrom(work->path("sampled.txt"));
        QVERIFY(d->IALPHA);
        writeText(work->path("fixed.txt"), "BAYESSKEW\n/a\n1\n2\n1 2 3\n1.5\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.1 0\n0.15 0\n0.03 0\n9 9 9\n");
        d->loadParamsFrom(work->path("fixed.txt"));
        QVERIFY(!d->IALPHA);
        QVERIFY(!QFile::exists(paramFile()));
    }
};

QTEST_MAIN(SkewDialogTest)
#include "test_tessalynskewdialog.moc"
