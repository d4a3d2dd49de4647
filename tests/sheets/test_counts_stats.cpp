// The count sheet's age statistics and laser-ablation conversion, checked
// against the published formulas written out here independently: the
// random-effects central age and dispersion (Galbraith & Laslett 1993, solved
// to convergence), the chi-square probability for five degrees of freedom in
// closed form, and the 95 % upper limit of a zero count from the Beta(1, Ni)
// distribution.

#include "counts_test_support.h"
#include "../../src/sheets/ui_countresample.h"
#include "../../src/sheets/ui_countsdialog.h"
#include "cell.h"
#include "countresample.h"
#include "countsdialog_globals.h"
#include "personal_validators.h"
#include "run_state.h"
#include "scripted_prompts.h"
#include "shell_globals.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <random>
#include <vector>

namespace {

const double AgeFactor = 6446.414182111201;

struct Counts
{
    std::vector<double> ns, ni;
};

struct Expected
{
    double centralAge, error, dispersion, pChi2;
};

double ratioConstant(double zeta, double rhoD)
{
    return 7.75625e-11 * zeta * rhoD;
}

// Galbraith & Laslett (1993), by the fixed-point equations of the maximum
// likelihood estimates (Galbraith 2005, ch. 5) iterated until they settle.
Expected randomEffectsCentralAge(const Counts &c, double zeta, double rhoD, double nd)
{
    const size_t n = c.ns.size();
    double sumNs = 0, sumNi = 0;
    for (size_t j = 0; j < n; ++j) {
        sumNs += c.ns[j];
        sumNi += c.ni[j];
    }
    double eta = sumNs / (sumNs + sumNi), sigma2 = 0.25, sumW = 0;
    for (int pass = 0; pass < 5000; ++pass) {
        std::vector<double> w(n);
        sumW = 0;
        double sumWy = 0;
        for (size_t j = 0; j < n; ++j) {
            const double m = c.ns[j] + c.ni[j];
            w[j] = m / (eta * (1 - eta) + (m - 1) * eta * eta * (1 - eta) * (1 - eta) * sigma2);
            sumW += w[j];
            sumWy += w[j] * c.ns[j] / m;
        }
        eta = sumWy / sumW;
        double s = 0;
        for (size_t j = 0; j < n; ++j)
            s += std::pow(w[j] * (c.ns[j] / (c.ns[j] + c.ni[j]) - eta), 2);
        sigma2 *= s / sumW;
    }
    Expected e{};
    e.centralAge = AgeFactor * std::log(1 + ratioConstant(zeta, rhoD) * eta / (1 - eta));
    e.error = e.centralAge * std::sqrt(1 / (sumW * std::pow(eta * (1 - eta), 2)) + 1 / nd);
    e.dispersion = 100 * std::sqrt(sigma2);
    double chi2 = 0;
    for (size_t j = 0; j < n; ++j)
        chi2 += std::pow(c.ns[j] * sumNi - c.ni[j] * sumNs, 2) / (c.ns[j] + c.ni[j]);
    chi2 /= sumNs * sumNi;
    // Upper tail of chi-square with 5 degrees of freedom: Q(5/2, x) in closed form.
    const double x = chi2 / 2;
    e.pChi2 = std::erfc(std::sqrt(x)) + 2 / std::sqrt(M_PI) * std::exp(-x) * std::sqrt(x) * (1 + 2 * x / 3);
    return e;
}

// Age at the upper 95 % limit of a grain with no spontaneous track: the
// Beta(1, Ni) quantile 1 - 0.05^(1/Ni) as the fraction Ns/(Ns + Ni).
double zeroCountUpperAge(double ni, double zeta, double rhoD)
{
    const double theta = 1 - std::pow(0.05, 1 / ni);
    return AgeFactor * std::log(1 + ratioConstant(zeta, rhoD) * theta / (1 - theta));
}

} // namespace

class TestCountsStats : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    // Pastes rows of "Ns Ni [comp]" at the top of a new sheet with the
    // calibration given.
    void fill(CountsDialog &d, const QStringList &rows, const QString &zeta = "340",
              const QString &rhoD = "1300000", const QString &nd = "4000")
    {
        d.zetalineEdit->setText(zeta);
        d.Rho_dlineEdit->setText(rhoD);
        d.NdlineEdit->setText(nd);
        d.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        QApplication::clipboard()->setText(rows.join("\n"));
        d.Mypaste();
    }

    static QStringList rowsOf(const Counts &c)
    {
        QStringList rows;
        for (size_t j = 0; j < c.ns.size(); ++j)
            rows << QString("%1\t%2").arg(c.ns[j]).arg(c.ni[j]);
        return rows;
    }

    static void calculate(CountsDialog &d) { QVERIFY(QMetaObject::invokeMethod(&d, "CenAge")); }
    static void convert(CountsDialog &d) { QVERIFY(QMetaObject::invokeMethod(&d, "GetNi")); }

    // A resampling dialog answered with the given fields, as OK leaves it.
    static CountResample *answeredResample(CountsDialog &d, const QMap<QString, QString> &fields)
    {
        auto *dialog = new CountResample(&d);
        for (auto it = fields.begin(); it != fields.end(); ++it)
            dialog->findChild<QLineEdit *>(it.key())->setText(it.value());
        dialog->update();
        d.myCountResample = dialog;
        d.ResampleSeed = 4242;
        return dialog;
    }

    static double sumOf(const double *v, int n)
    {
        double s = 0;
        for (int i = 0; i < n; ++i)
            s += v[i];
        return s;
    }

    static QString centralText(double age, double error)
    {
        return QString::number(age, 'f', 2) + QString::fromUtf8("\u00b1") + QString::number(error, 'f', 2);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        MyDir = dir.path();
    }

    void init() { freshCountSheetDirectory(dir); }

    void centralAgeAgreesWithTheModel_data()
    {
        QTest::addColumn<QVector<double>>("ns");
        QTest::addColumn<QVector<double>>("ni");
        QTest::newRow("consistent counts") << QVector<double>{12, 7, 25, 3, 18, 9}
                                           << QVector<double>{40, 22, 70, 15, 51, 33};
        QTest::newRow("over-dispersed counts") << QVector<double>{5, 40, 12, 60, 8, 25}
                                               << QVector<double>{50, 40, 60, 30, 80, 45};
    }

    void centralAgeAgreesWithTheModel()
    {
        QFETCH(QVector<double>, ns);
        QFETCH(QVector<double>, ni);
        const Counts counts{std::vector<double>(ns.begin(), ns.end()), std::vector<double>(ni.begin(), ni.end())};
        const Expected want = randomEffectsCentralAge(counts, 340, 1.3e6, 4000);
        CountsDialog d(nullptr, 0, false);
        fill(d, rowsOf(counts));
        calculate(d);
        QCOMPARE(d.N_crystals, 6);
        QVERIFY2(std::fabs(d.central_age - want.centralAge) < 0.01, qPrintable(QString::number(d.central_age)));
        QVERIFY2(std::fabs(d.std_err - want.error) < 0.01, qPrintable(QString::number(d.std_err)));
        QVERIFY2(std::fabs(d.Dispersion - want.dispersion) < 0.001, qPrintable(QString::number(d.Dispersion)));
        QVERIFY2(std::fabs(d.Pchi - want.pChi2) < 0.001, qPrintable(QString::number(d.Pchi)));
        QCOMPARE(d.CentralAgelineEdit->text(), centralText(d.central_age, d.std_err));
        // Single-grain ages in the table, and the pooled age of the summed counts.
        const double b = ratioConstant(340, 1.3e6);
        QCOMPARE(d.formula(2, 3), QString::number(AgeFactor * std::log(1 + b * ns[2] / ni[2]), 'f', 2));
        double sumNs = 0, sumNi = 0;
        for (int j = 0; j < 6; ++j) {
            sumNs += ns[j];
            sumNi += ni[j];
        }
        QVERIFY(std::fabs(d.pooledAge - AgeFactor * std::log(1 + b * sumNs / sumNi)) < 0.01);
        QVERIFY(d.RadialcheckBox->isEnabled());
        QCOMPARE(d.AgeCompcheckBox->text(), QString("Age v Age (no composition)"));
        QVERIFY(d.StatisticsNotice->text().isEmpty());
    }

    // Counts that agree with one age: Galbraith's iteration approaches zero
    // dispersion by about 2 % a pass, and the exact maximum of the
    // random-effects likelihood lies at zero dispersion as well, at
    // 71.70 +- 6.05 Ma. The sheet, its notice and its working file give these
    // settled numbers (twenty passes left 71.43 +- 6.50 Ma and 7.202 %).
    void nearlyUndispersedCountsSettleAtZeroDispersion()
    {
        CountsDialog d(nullptr, 0, false);
        fill(d, {"60\t125", "54\t138", "16\t35", "52\t128", "6\t46", "25\t45"}, "350", "1000000", "2000");
        calculate(d);
        QCOMPARE(d.CentralAgelineEdit->text(), QString::fromUtf8("71.70\u00b16.05"));
        QCOMPARE(d.Dispersionqlabel->text(), QString("Dispersion = 0.000 % "));
        QVERIFY(d.StatisticsNotice->text().isEmpty());
        bool saved = false;
        QVERIFY(QMetaObject::invokeMethod(&d, "writeFile", Q_RETURN_ARG(bool, saved)));
        QVERIFY(saved);
        QFile file(dir.filePath("MCMCCOUNTS.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString content = QString::fromLatin1(file.readAll());
        QVERIFY2(content.contains("\n6 71.698"), qPrintable(content));
    }

    // Edit > Delete on a row: the grain leaves the counts, the statistics
    // follow at once, and the grains below keep their compositions.
    void deletedCountsLeaveTheStatistics_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("pasted") << false;
        QTest::newRow("typed") << true;
    }

    void deletedCountsLeaveTheStatistics()
    {
        QFETCH(bool, typed);
        CountsDialog d(nullptr, 0, false);
        const QStringList rows{"10\t20\t1.5", "30\t40\t2.5", "14\t26\t3.5"};
        if (typed) {
            fill(d, {});
            QAbstractItemModel *model = d.CountTableWidget->model();
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    model->setData(model->index(row, column), rows[row].split('\t')[column], Qt::EditRole);
        } else {
            fill(d, rows);
        }
        calculate(d);
        QCOMPARE(d.N_crystals, 3);
        d.CountTableWidget->clearSelection();
        d.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 2), true);
        d.del();
        QCOMPARE(d.N_crystals, 2);
        const double b = ratioConstant(340, 1.3e6);
        QVERIFY2(std::fabs(d.pooledAge - AgeFactor * std::log(1 + b * 24.0 / 46.0)) < 0.01,
                 qPrintable(QString::number(d.pooledAge)));
        QCOMPARE(d.Ns[1], 14.0);
        QCOMPARE(d.KinComp[1], 3.5);
        // The last grain's row moved up: its age stands beside its counts.
        QCOMPARE(d.formula(1, 0), QString("14"));
        QCOMPARE(d.formula(1, 3), QString::number(AgeFactor * std::log(1 + b * 14.0 / 26.0), 'f', 2));
        QVERIFY(d.formula(2, 0).isEmpty() && d.formula(2, 3).isEmpty());
        QVERIFY(d.PooledAgeqlabel->text().startsWith(
            "pooled age = " + QString::number(AgeFactor * std::log(1 + b * 24.0 / 46.0), 'f', 2)));
    }

    // One grain has no chi-square test and no dispersion: the labels show
    // none, as the notice beside them says, whatever they showed before.
    void oneGrainIsItsOwnAge()
    {
        CountsDialog d(nullptr, 0, false);
        d.Dispersionqlabel->setText("Dispersion = 12.000 % ");
        fill(d, {"10\t20"});
        calculate(d);
        const double age = AgeFactor * std::log(1 + 0.5 * ratioConstant(340, 1.3e6));
        QVERIFY(std::fabs(d.central_age - age) < 1e-3);
        QVERIFY(std::fabs(d.std_err - age * std::sqrt(1 / 10.0 + 1 / 20.0 + 1 / 4000.0)) < 1e-3);
        QCOMPARE(d.Pchisqlabel->text(), QString::fromUtf8("P(chisq) = \u2014"));
        QVERIFY(d.Pchisqlabel->palette().color(QPalette::WindowText) != QColor(Qt::red));
        QCOMPARE(d.Dispersionqlabel->text(), QString::fromUtf8("Dispersion = \u2014"));
        QCOMPARE(d.StatisticsNotice->text(), QString("One grain: its own age; no dispersion or P(chisq)."));
    }

    void noSpontaneousTracksGivesTheUpperLimit()
    {
        CountsDialog d(nullptr, 0, false);
        fill(d, {"0\t20", "0\t35"});
        calculate(d);
        QCOMPARE(d.central_age, 0.0f);
        // The limit of the induced tracks of both grains pooled, in any order.
        QVERIFY(std::fabs(d.std_err - zeroCountUpperAge(55, 340, 1.3e6)) < 1e-3);
        QCOMPARE(d.Pchi, 1.0f);
        QVERIFY(std::fabs(d.SingleGrainAgeError[1] - zeroCountUpperAge(35, 340, 1.3e6)) < 1e-6);
        QVERIFY(d.StatisticsNotice->text().contains("upper-limit"));
        QCOMPARE(d.Pchisqlabel->text(), QString::fromUtf8("P(chisq) = \u2014"));
        QCOMPARE(d.Dispersionqlabel->text(), QString::fromUtf8("Dispersion = \u2014"));
    }

    // Grains without induced tracks (Ni = 0) have no age: the ratio Ns/Ni
    // has no upper bound. The sheet shows no age of 0 +- 0 and no "nan";
    // among grains that have induced tracks such a grain has no age cells
    // and counts in the central age as in Galbraith's model.
    void grainsWithoutInducedTracksShowNoAge_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("central");
        QTest::addColumn<QString>("notice");
        QTest::newRow("one grain") << QStringList{"5\t0"} << "" << "No induced tracks";
        QTest::newRow("two grains") << QStringList{"5\t0", "7\t0"} << "" << "No induced tracks";
        QTest::newRow("one among others") << QStringList{"5\t0", "10\t20", "12\t22"} << "an age" << "";
    }

    void grainsWithoutInducedTracksShowNoAge()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, central);
        QFETCH(QString, notice);
        CountsDialog d(nullptr, 0, false);
        fill(d, rows);
        calculate(d);
        QCOMPARE(d.N_crystals, rows.size());
        QStringList shown{d.CentralAgelineEdit->text(), d.Pchisqlabel->text(), d.Dispersionqlabel->text(),
                          d.PooledAgeqlabel->text(), d.StatisticsNotice->text()};
        for (int row = 0; row < rows.size(); ++row)
            shown << d.formula(row, 3) << d.formula(row, 4);
        for (const QString &text : shown)
            QVERIFY2(!text.contains("nan", Qt::CaseInsensitive) && !text.contains("inf", Qt::CaseInsensitive),
                     qPrintable(shown.join(" | ")));
        QVERIFY2(d.formula(0, 3).isEmpty() && d.formula(0, 4).isEmpty(), qPrintable(shown.join(" | ")));
        if (central.isEmpty()) {
            QVERIFY2(d.CentralAgelineEdit->text().isEmpty(), qPrintable(shown.join(" | ")));
            QCOMPARE(d.PooledAgeqlabel->text(), QString::fromUtf8("pooled age = \u2014"));
        } else {
            QVERIFY2(d.central_age > 0 && d.CentralAgelineEdit->text() == centralText(d.central_age, d.std_err),
                     qPrintable(shown.join(" | ")));
        }
        const QString said = d.StatisticsNotice->text();
        QVERIFY2(notice.isEmpty() ? said.isEmpty() : said.startsWith(notice), qPrintable(said));
    }

    void zeroCalibrationIsExplained()
    {
        CountsDialog d(nullptr, 0, false);
        fill(d, {"10\t20", "12\t25"}, "0");
        calculate(d);
        QCOMPARE(d.central_age, 0.0f);
        QVERIFY(!std::isnan(d.std_err) && !std::isnan(d.Pchi));
        QVERIFY(d.StatisticsNotice->text().startsWith("Zeta and rho_d"));
    }

    // Tracks counted are whole: an Ni of 0.01 pasted among counts is refused
    // by its row (only converted laser-ablation ages hold such equivalents),
    // as is an Ni past the most tracks a grain holds; neither is dropped.
    void niBoundsAreReadOrNamed()
    {
        CountsDialog d(nullptr, 0, false);
        fill(d, {"4\t0.01", "5\t100000", "6\t30"});
        d.ReturnToPrevious = true;
        calculate(d);
        QCOMPARE(d.N_crystals, 1);
        QCOMPARE(d.Ni[0], 30.0);
        QCOMPARE(d.Ns[0], 6.0);
        QVERIFY2(d.grainRefusal.startsWith("row 1, Ni: 0.01"), qPrintable(d.grainRefusal));
    }

    void groupCallLeavesTheSheetAlone()
    {
        CountsDialog d(nullptr, 0, false);
        fill(d, {"10\t20", "12\t25", "30\t44"});
        calculate(d);
        const double firstAge = d.SingleGrainAge[0];
        const QString cell = d.formula(0, 3);
        const double groupNs[] = {30}, groupNi[] = {44};
        float err = 0, p = 0;
        const float age = d.GetCentral_age(groupNs, groupNi, -1, 4000, 340, 1.3e6f, &err, &p);
        QVERIFY(std::fabs(age - AgeFactor * std::log(1 + ratioConstant(340, 1.3e6) * 30 / 44)) < 1e-3);
        QCOMPARE(d.SingleGrainAge[0], firstAge);
        QCOMPARE(d.formula(0, 3), cell);
    }

    // The composition box names what its plot draws, and shows its whole text.
    void compositionBoxSaysWhatItPlots_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("box");
        QTest::newRow("compositions") << QStringList{"10\t20\t1.5", "12\t25\t0.4"} << "Age v composition";
        QTest::newRow("none") << QStringList{"10\t20", "12\t25"} << "Age v Age (no composition)";
    }
    void compositionBoxSaysWhatItPlots()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, box);
        CountsDialog d(nullptr, 0, false);
        d.show();
        fill(d, rows);
        calculate(d);
        QCoreApplication::processEvents();
        QCOMPARE(d.AgeCompcheckBox->text(), box);
        QVERIFY(d.AgeCompcheckBox->isVisible());
        QVERIFY2(d.AgeCompcheckBox->width() >= d.AgeCompcheckBox->sizeHint().width(),
                 qPrintable(QString("%1 < %2").arg(d.AgeCompcheckBox->width()).arg(d.AgeCompcheckBox->sizeHint().width())));
    }

    void compositionRangeOfTheSheet()
    {
        CountsDialog d(nullptr, 0, false);
        fill(d, {"10\t20\t1.5", "12\t25\t0.4", "30\t44\t2.25"});
        calculate(d);
        QCOMPARE(d.KinCompMin, 0.4);
        QCOMPARE(d.KinCompMax, 2.25);
        QCOMPARE(d.AgeCompcheckBox->text(), QString("Age v composition"));
    }

    // ---- Laser-ablation ages ------------------------------------------------------------

    void calibratedConversionGivesTheAgesBack()
    {
        CountsDialog d(nullptr, 0, false);
        // Laser-ablation grains: Ns, age, error, in rows 0 to 2, in the
        // laser-ablation layout.
        d.compositionColumn = 3;
        fill(d, {"10\t55\t6", "15\t80\t6", "20\t120\t6"}, "340", "1300000", "4000");
        const double ages[] = {55.0, 80.0, 120.0};
        convert(d);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(std::fabs(d.agecalc[i] - ages[i]) < 1e-6, qPrintable(QString::number(d.agecalc[i])));
        QCOMPARE(d.zetalineEdit->text(), QString("340"));
        QVERIFY(d.NiConverted);
        QCOMPARE(d.formula(1, 4), numberFieldText(d.Ni[1]));
        QCOMPARE(d.formula(1, 1), QString("80")); // the grain stays as typed
        // A second press changes nothing.
        const QString before = d.formula(2, 4);
        d.Ni[2] = -5;
        convert(d);
        QCOMPARE(d.formula(2, 4), before);
    }

    void missingCalibrationIsSearchedRepeatably()
    {
        auto run = [this](QString *zetaShown, QString *ndShown) {
            CountsDialog d(nullptr, 0, false);
            d.compositionColumn = 3; // the laser-ablation layout
            // Ns, age and error (12 % of the age) of four grains.
            fill(d, {"8\t40\t4.8", "11\t65\t7.8", "14\t90\t10.8", "17\t30\t3.6"}, "", "1300000", "");
            QCOMPARE(d.N_crystals, 4);
            convert(d);
            *zetaShown = d.zetalineEdit->text();
            *ndShown = d.NdlineEdit->text();
            QCOMPARE(d.Rho_dlineEdit->text().toDouble(), 1300000.0); // kept, rewritten as 1.3e+06
        };
        QString zeta1, nd1, zeta2, nd2;
        run(&zeta1, &nd1);
        run(&zeta2, &nd2);
        QVERIFY(zeta1.contains('.') && zeta1.section('.', 1).size() == 2);
        QVERIFY2(!nd1.contains('.') && nd1.toInt() >= 1000 && nd1.toInt() <= 10000, qPrintable(nd1));
        QCOMPARE(zeta1, zeta2);
        QCOMPARE(nd1, nd2);
    }

    // A grain without spontaneous tracks gets the Ni whose upper-limit age is
    // its entered error.
    void zeroCountNiMatchesTheError_data()
    {
        QTest::addColumn<double>("error");
        QTest::newRow("5 Ma") << 5.0;
        QTest::newRow("40 Ma") << 40.0;
    }

    void zeroCountNiMatchesTheError()
    {
        QFETCH(double, error);
        CountsDialog d(nullptr, 0, false);
        const double ni = d.getNifromError(error, 340, 1.3e6);
        QVERIFY(ni > 1);
        // Ni within 0.01 of the root: the ages at Ni +- 0.01 bracket the error.
        QVERIFY(zeroCountUpperAge(ni + 0.02, 340, 1.3e6) <= error);
        QVERIFY(zeroCountUpperAge(ni - 0.02, 340, 1.3e6) >= error);
    }

    void impossibleErrorsHaveNoRoot()
    {
        CountsDialog d(nullptr, 0, false);
        QCOMPARE(d.getNifromError(0.0, 340, 1.3e6), -1000000.0);
        QCOMPARE(d.getNifromError(-3.0, 340, 1.3e6), -1000000.0);
        QCOMPARE(d.getNifromError(1e5, 340, 1.3e6), -1000000.0);
    }

    // ---- Count resampling -----------------------------------------------------------------

    void resampledCountsGiveTheAge()
    {
        CountsDialog d(nullptr, 0, false);
        answeredResample(d, {{"AgelineEdit", "100"}, {"ErrorlineEdit", "6"}, {"NclineEdit", "25"},
                             {"SumNslineEdit", "600"}, {"SumNilineEdit", "1200"}, {"NdlineEdit", "5000"}});
        d.SampleNsNi();
        QCOMPARE(d.N_crystals, 25);
        QCOMPARE(d.RowCount, 25);
        for (int j = 0; j < 25; ++j) {
            QCOMPARE(d.Ns[j], std::round(d.Ns[j])); // whole spontaneous counts
            QCOMPARE(d.formula(j, 0).toDouble(), d.Ns[j]);
        }
        QCOMPARE(d.zetalineEdit->text(), QString("340.00")); // no zeta given: 340
        // rho_d from the age equation with the ratio 0.5.
        const double rhoD = (std::exp(1.55125e-4 * 100) - 1) * 2000000 / 340 / 0.5 / 1.55125e-4;
        QVERIFY(std::fabs(d.rho_d - rhoD) < 1e-6 * rhoD);
        QCOMPARE(d.NdlineEdit->text(), QString("5000"));
        QCOMPARE(d.zetalineEdit->styleSheet(), QString("background-color: Lightgray"));
        QVERIFY2(std::fabs(d.central_age - 100) < 10, qPrintable(QString::number(d.central_age)));
        QVERIFY(std::fabs(sumOf(d.Ns, 25) + sumOf(d.Ni, 25) - 1800) <= 25 * 0.5); // Ns rounded per grain
    }

    // A sheet reloaded from its file has only its grains' rows, and reads its
    // grains from the table: the drawn grains replace them all the same.
    void resamplingAReloadedSheetDrawsEveryGrain()
    {
        CountsDialog d(nullptr, 0, false);
        // No calibration typed: the drawing's fills the fields.
        fill(d, {"10\t20", "12\t30", "20\t10", "15\t15", "8\t40", "9\t41", "11\t33"}, "", "", "");
        d.CountTableWidget->setRowCount(8);
        d.ReturnToPrevious = true;
        answeredResample(d, {{"AgelineEdit", "100"}, {"ErrorlineEdit", "6"}, {"NclineEdit", "20"},
                             {"SumNslineEdit", "600"}, {"SumNilineEdit", "1200"}, {"NdlineEdit", "5000"}});
        d.SampleNsNi();
        QCOMPARE(d.N_crystals, 20);
        for (int j = 0; j < 20; ++j)
            QCOMPARE(d.formula(j, 0).toDouble(), d.Ns[j]);
        QVERIFY2(std::fabs(d.central_age - 100) < 10, qPrintable(QString::number(d.central_age)));

        // Fewer grains than the sheet had: the rows past them are emptied.
        answeredResample(d, {{"AgelineEdit", "100"}, {"ErrorlineEdit", "6"}, {"NclineEdit", "4"},
                             {"SumNslineEdit", "600"}, {"SumNilineEdit", "1200"}, {"NdlineEdit", "5000"}});
        d.SampleNsNi();
        QCOMPARE(d.N_crystals, 4);
        QVERIFY(d.formula(4, 0).isEmpty() && d.formula(19, 1).isEmpty());
    }

    // The drawn grains replace a typed sheet's grains whole: every cell is
    // what the same draw gives on an empty sheet, none keeps a typed count.
    void resamplingReplacesTypedGrainsWhole()
    {
        const QMap<QString, QString> asked{{"AgelineEdit", "100"},    {"ErrorlineEdit", "6"},
                                           {"NclineEdit", "12"},      {"SumNslineEdit", "600"},
                                           {"SumNilineEdit", "1200"}, {"NdlineEdit", "5000"}};
        CountsDialog empty(nullptr, 0, false);
        answeredResample(empty, asked);
        empty.SampleNsNi();
        CountsDialog typed(nullptr, 0, false);
        fill(typed, {"10\t20", "12\t30", "20\t10", "15\t15"}, "", "", "");
        answeredResample(typed, asked);
        typed.SampleNsNi();
        QCOMPARE(typed.N_crystals, 12);
        for (int row = 0; row < 12; ++row)
            for (int column = 0; column < 2; ++column)
                QCOMPARE(typed.formula(row, column), empty.formula(row, column));
    }

    void resamplingDefaults()
    {
        CountsDialog d(nullptr, 0, false);
        // No grain count, only the ratio: 20 grains, Sum(Ni) 1000 and Sum(Ns) 1000 x ratio.
        answeredResample(d, {{"AgelineEdit", "50"}, {"ErrorlineEdit", "4"}, {"rhosrhoilineEdit", "0.25"},
                             {"zetalineEdit", "350"}, {"dzetalineEdit", "7"}, {"rhodlineEdit", "1200000"}});
        d.SampleNsNi();
        QCOMPARE(d.N_crystals, 20);
        QVERIFY(std::fabs(sumOf(d.Ns, 20) + sumOf(d.Ni, 20) - 1250) < 2 * 1250 / 1000.0 + 2);
        QCOMPARE(d.rho_d, 1200000.0f);
        QVERIFY(d.Nd >= 1); // derived from the error
    }

    // The calibration typed on the sheet is the one the drawn grains give
    // their age with: the resampling takes it where the form leaves a value
    // out, refuses a form value other than it, and fills only the sheet's
    // empty fields, with the form's value as typed or the one it derived
    // (a derived Nd a whole number, as the field takes it). Before, the
    // drawing wrote its own zeta, rho-d and Nd over the typed ones, zeta
    // rounded to two decimals, and a derived Nd with decimals the field
    // refuses.
    void resamplingFillsOnlyEmptyFields_data()
    {
        QTest::addColumn<QStringList>("sheet");   // zeta, rho-d, Nd typed on the sheet
        QTest::addColumn<QStringList>("form");    // field=value in the form
        QTest::addColumn<QString>("refusal");     // empty: drawn
        QTest::addColumn<QStringList>("shown");   // the sheet's fields after; "*": what the drawing derived
        // The count ratio that gives 100 Ma with a calibration.
        const auto ratio = [](double zeta, double rhoD) {
            return QString::number((std::exp(100 / AgeFactor) - 1) / ratioConstant(zeta, rhoD), 'f', 5);
        };
        const QStringList asked{"AgelineEdit=100", "ErrorlineEdit=6", "NclineEdit=12"};
        const QStringList typed{"341.5", "1234567", "4321"};
        QTest::newRow("the sheet's calibration, none in the form")
            << typed << asked + QStringList{"rhosrhoilineEdit=" + ratio(341.5, 1234567)} << QString() << typed;
        QTest::newRow("the sheet's calibration, the same in the form")
            << typed
            << asked + QStringList{"rhosrhoilineEdit=" + ratio(341.5, 1234567), "zetalineEdit=341.5",
                                   "rhodlineEdit=1234567", "NdlineEdit=4321"}
            << QString() << typed;
        QTest::newRow("zeta typed with a decimal comma, the rest empty")
            << QStringList{"341,5", "", ""} << asked + QStringList{"SumNslineEdit=600", "SumNilineEdit=1200", "NdlineEdit=5000"}
            << QString() << QStringList{"341,5", "*", "5000"};
        QTest::newRow("nothing typed on the sheet, the form's calibration")
            << QStringList{"", "", ""}
            << asked + QStringList{"rhosrhoilineEdit=" + ratio(350.125, 1234567), "zetalineEdit=350.125",
                                   "dzetalineEdit=5", "rhodlineEdit=1234567", "NdlineEdit=5000"}
            << QString() << QStringList{"350.125", "1234567", "5000"};
        QTest::newRow("nothing typed anywhere")
            << QStringList{"", "", ""} << asked + QStringList{"SumNslineEdit=600", "SumNilineEdit=1200"} << QString()
            << QStringList{"340.00", "*", "*"};
        QTest::newRow("the form's zeta other than the sheet's")
            << QStringList{"341.5", "", ""} << asked + QStringList{"SumNslineEdit=600", "SumNilineEdit=1200", "zetalineEdit=350"}
            << "Zeta 350 is not the 341.5 typed on the count sheet" << QStringList{"341.5", "", ""};
        QTest::newRow("the form's Nd other than the sheet's")
            << QStringList{"", "", "4000"} << asked + QStringList{"SumNslineEdit=600", "SumNilineEdit=1200", "NdlineEdit=5000"}
            << "Nd 5000 is not the 4000 typed on the count sheet" << QStringList{"", "", "4000"};
        QTest::newRow("the sheet's zeta refused by its field")
            << QStringList{"12000", "", ""} << asked + QStringList{"SumNslineEdit=600", "SumNilineEdit=1200"}
            << "The count sheet's Zeta \"12000\" is above 10000" << QStringList{"12000", "", ""};
    }

    void resamplingFillsOnlyEmptyFields()
    {
        QFETCH(QStringList, sheet);
        QFETCH(QStringList, form);
        QFETCH(QString, refusal);
        QFETCH(QStringList, shown);
        CountsDialog d(nullptr, 0, false);
        QLineEdit *const fields[] = {d.zetalineEdit, d.Rho_dlineEdit, d.NdlineEdit};
        for (int k = 0; k < 3; ++k)
            fields[k]->setText(sheet[k]);
        QMap<QString, QString> entries;
        for (const QString &entry : form)
            entries[entry.section('=', 0, 0)] = entry.section('=', 1);
        answeredResample(d, entries);
        ScriptedPrompts user;
        if (!refusal.isEmpty())
            user.answerWarning();
        d.SampleNsNi();
        if (!refusal.isEmpty())
            QVERIFY2(user.lastMessage("warning").contains(refusal), qPrintable(user.lastMessage("warning")));
        for (int k = 0; k < 3; ++k) {
            if (shown[k] == "*")
                QVERIFY2(fields[k]->hasAcceptableInput(), qPrintable(fields[k]->objectName() + " " + fields[k]->text()));
            else
                QCOMPARE(fields[k]->text(), shown[k]);
        }
        QCOMPARE(d.N_crystals, refusal.isEmpty() ? 12 : 0);
        if (!refusal.isEmpty())
            return;
        // The sheet's age is that of the grains drawn under the calibration
        // it shows, and that age is the one asked for.
        Counts drawn;
        for (int j = 0; j < 12; ++j) {
            drawn.ns.push_back(d.formula(j, 0).toDouble());
            drawn.ni.push_back(d.formula(j, 1).toDouble());
        }
        const auto value = [](const QLineEdit *field) { return QString(field->text()).replace(',', '.').toDouble(); };
        const Expected want =
            randomEffectsCentralAge(drawn, value(d.zetalineEdit), value(d.Rho_dlineEdit), value(d.NdlineEdit));
        QVERIFY2(std::fabs(d.central_age - want.centralAge) < 0.01,
                 qPrintable(QString("%1 shown, %2 from the fields").arg(d.central_age).arg(want.centralAge)));
        QVERIFY2(std::fabs(want.centralAge - 100) < 10, qPrintable(QString::number(want.centralAge)));
    }

    // The grains drawn give the age asked under the calibration the sheet
    // shows, within the error asked (their central age by the model above,
    // from the cells and fields as saved), or OK is refused naming the age
    // and error that calibration gives with the totals asked, by the age
    // equation here. Before, a typed rho-d was kept and the grains saved
    // gave 95 Ma for the 50 +- 5 asked, without a word; and the form refused
    // the decimal comma the sheet's fields read.
    void resamplingMeetsTheAgeAsked_data()
    {
        QTest::addColumn<QStringList>("sheet"); // zeta, rho-d, Nd typed on the sheet
        QTest::addColumn<QStringList>("form");  // field=value typed into the form
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("named");     // empty: drawn; else what the refusal says
        const auto given = [](double zeta, double rhoD, double nd, double ns, double ni) {
            const double age = AgeFactor * std::log(1 + ratioConstant(zeta, rhoD) * ns / ni);
            const double error = age * std::sqrt(1 / ns + 1 / ni + 1 / nd);
            return QString::fromUtf8("give %1 \u00b1 %2 Ma, not the").arg(age, 0, 'f', 2).arg(error, 0, 'f', 2);
        };
        const QStringList typed{"350", "1234000", "5000"};
        const QStringList asked{"AgelineEdit=50", "ErrorlineEdit=5", "NclineEdit=20", "SumNslineEdit=400",
                                "SumNilineEdit=800"};
        // Totals whose ratio gives 50 Ma with the typed calibration, and the
        // error they give with its Nd.
        const double ni = 1000, ns = std::round(ni * (std::exp(50 / AgeFactor) - 1) / ratioConstant(350, 1234000));
        const double error = 50 * std::sqrt(1 / ns + 1 / ni + 1 / 5000.0);
        const QStringList met{"AgelineEdit=50", "ErrorlineEdit=" + QString::number(error, 'f', 1), "NclineEdit=20",
                              "SumNslineEdit=" + QString::number(ns), "SumNilineEdit=1000"};
        QTest::newRow("typed calibration far from the age asked") << typed << asked << "C" << given(350, 1234000, 5000, 400, 800);
        QTest::newRow("the same on a German desktop") << typed << asked << "de_DE" << given(350, 1234000, 5000, 400, 800);
        QTest::newRow("a published age its calibration and counts miss")
            << QStringList{"340", "1300000", "4000"}
            << QStringList{"AgelineEdit=70", "ErrorlineEdit=6", "NclineEdit=25", "SumNslineEdit=350", "SumNilineEdit=1000"}
            << "C" << given(340, 1300000, 4000, 350, 1000);
        QTest::newRow("typed calibration that gives the age asked") << typed << met << "C" << QString();
        QTest::newRow("decimal commas on the sheet and in the form, German desktop")
            << QStringList{"350,0", "1234000", "5000"}
            << QStringList{met[0], QString(met[1]).replace('.', ','), met[2], met[3], met[4], "zetalineEdit=350,0",
                           "ResamplelineEdit=0,5"}
            << "de_DE" << QString();
        QTest::newRow("no calibration typed: rho-d and Nd derived") << QStringList{"", "", ""} << asked << "C" << QString();
        QTest::newRow("zeta typed, rho-d derived: the error Nd gives")
            << QStringList{"350", "", ""} << asked + QStringList{"NdlineEdit=5000"} << "C"
            << QString::fromUtf8("give 50.00 \u00b1 %1 Ma, not the")
                   .arg(50 * std::sqrt(1 / 400.0 + 1 / 800.0 + 1 / 5000.0), 0, 'f', 2);
        QTest::newRow("the form's rho-d against the sheet's")
            << typed << asked + QStringList{"rhodlineEdit=1300000"} << "C"
            << "Rho_d 1300000 is not the 1234000 typed on the count sheet";
    }

    void resamplingMeetsTheAgeAsked()
    {
        QFETCH(QStringList, sheet);
        QFETCH(QStringList, form);
        QFETCH(QString, locale);
        QFETCH(QString, named);
        struct DefaultLocale
        {
            QLocale before;
            explicit DefaultLocale(const QString &name) { QLocale::setDefault(QLocale(name)); }
            ~DefaultLocale() { QLocale::setDefault(before); }
        } desktop(locale);
        CountsDialog d(nullptr, 0, false);
        fill(d, {"10\t20"}, sheet[0], sheet[1], sheet[2]);
        d.ResampleSeed = 4242;
        ScriptedPrompts user;
        bool refused = false;
        user.answerDialogBy([&](QDialog *dialog) {
            auto *resampling = static_cast<CountResample *>(dialog);
            for (const QString &entry : form) {
                QLineEdit *field = resampling->findChild<QLineEdit *>(entry.section('=', 0, 0));
                field->selectAll();
                QTest::keyClicks(field, entry.section('=', 1));
            }
            QPushButton *ok = resampling->buttonBox->button(QDialogButtonBox::Ok);
            QVERIFY2(ok->isEnabled(), qPrintable(ok->toolTip())); // each value is one the sheet's fields take
            ok->click();
            refused = resampling->isVisible();
            if (refused)
                resampling->buttonBox->button(QDialogButtonBox::Cancel)->click();
        });
        if (!named.isEmpty())
            user.answerWarning();
        d.ResampleAgeCountsData();
        const auto value = [](const QString &text) { return QString(text).replace(',', '.').toDouble(); };
        const auto asked = [&](const QString &name) {
            for (const QString &entry : form)
                if (entry.section('=', 0, 0) == name)
                    return value(entry.section('=', 1));
            return 0.0;
        };
        if (!named.isEmpty()) {
            QVERIFY(refused);
            QVERIFY2(user.lastMessage().contains(named), qPrintable(user.lastMessage()));
            QCOMPARE(d.N_crystals, 1);
            QCOMPARE(d.formula(0, 0), QString("10"));
            return;
        }
        QVERIFY2(!refused, qPrintable(user.lastMessage()));
        QCOMPARE(d.N_crystals, int(asked("NclineEdit")));
        Counts saved;
        for (int j = 0; j < d.N_crystals; ++j) {
            saved.ns.push_back(value(d.formula(j, 0)));
            saved.ni.push_back(value(d.formula(j, 1)));
        }
        const Expected got = randomEffectsCentralAge(saved, value(d.zetalineEdit->text()),
                                                     value(d.Rho_dlineEdit->text()), value(d.NdlineEdit->text()));
        QVERIFY2(std::fabs(got.centralAge - asked("AgelineEdit")) <= asked("ErrorlineEdit"),
                 qPrintable(QString("%1 +- %2 Ma drawn").arg(got.centralAge).arg(got.error)));
        QVERIFY(std::fabs(d.central_age - got.centralAge) < 0.01);
        for (int k = 0; k < 3; ++k)
            if (!sheet[k].isEmpty())
                QCOMPARE(QList<QLineEdit *>({d.zetalineEdit, d.Rho_dlineEdit, d.NdlineEdit})[k]->text(), sheet[k]);
    }

    void impossibleResamplingChangesNothing_data()
    {
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("grains");
        QTest::addColumn<bool>("warned");
        QTest::newRow("no error") << "100" << "" << "10" << false;
        QTest::newRow("more grains than the sheet holds") << "100" << "5" << "501" << true;
        QTest::newRow("error too large for any Nd") << "100" << "150" << "10" << true;
    }

    void impossibleResamplingChangesNothing()
    {
        QFETCH(QString, age);
        QFETCH(QString, error);
        QFETCH(QString, grains);
        QFETCH(bool, warned);
        CountsDialog d(nullptr, 0, false);
        fill(d, {"10\t20"}, "340", "1300000", ""); // Nd left for the drawing to derive
        ScriptedPrompts user;
        if (warned)
            user.answerWarning();
        answeredResample(d, {{"AgelineEdit", age}, {"ErrorlineEdit", error}, {"NclineEdit", grains},
                             {"SumNslineEdit", "500"}, {"SumNilineEdit", "1000"}});
        d.SampleNsNi();
        QCOMPARE(d.N_crystals, 1);
        QCOMPARE(d.formula(0, 0), QString("10"));
        QCOMPARE(d.zetalineEdit->text(), QString("340"));
    }

    // OK on values no grains can be drawn from names why and leads to the
    // field: the form stays open with every value typed, and OK after the
    // field is mended draws the grains.
    void refusedResamplingKeepsTheForm_data()
    {
        QTest::addColumn<QStringList>("typed"); // field=value
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("marked");
        QTest::addColumn<QStringList>("mended");
        QTest::addColumn<int>("grains");
        QTest::newRow("no totals")
            << QStringList{"AgelineEdit=100", "ErrorlineEdit=6", "NclineEdit=20", "zetalineEdit=340",
                           "dzetalineEdit=5", "rhodlineEdit=1300000", "NdlineEdit=5000"}
            << "Give the totals Sum(Ns) and Sum(Ni)" << "SumNslineEdit"
            << QStringList{"SumNslineEdit=428", "SumNilineEdit=940"} << 20;
        QTest::newRow("Sum(Ni) missing")
            << QStringList{"AgelineEdit=100", "ErrorlineEdit=6", "NclineEdit=20", "SumNslineEdit=600",
                           "NdlineEdit=5000"}
            << "Give the totals Sum(Ns) and Sum(Ni)" << "SumNilineEdit" << QStringList{"SumNilineEdit=577"} << 20;
        QTest::newRow("more grains than the sheet holds")
            << QStringList{"AgelineEdit=100", "ErrorlineEdit=6", "NclineEdit=501", "SumNslineEdit=600",
                           "SumNilineEdit=577", "NdlineEdit=5000"}
            << "At most 500 grains" << "NclineEdit" << QStringList{"NclineEdit=25"} << 25;
        QTest::newRow("an error no Nd can give")
            << QStringList{"AgelineEdit=100", "ErrorlineEdit=150", "NclineEdit=10", "SumNslineEdit=500",
                           "SumNilineEdit=1000"}
            << "No Nd gives an error of 150 Ma" << "NdlineEdit"
            << QStringList{"NdlineEdit=5000", "ErrorlineEdit=5.7"} << 10;
        QTest::newRow("fewer tracks than grains")
            << QStringList{"AgelineEdit=100", "ErrorlineEdit=12", "NclineEdit=400", "SumNslineEdit=100",
                           "SumNilineEdit=200", "NdlineEdit=5000"}
            << "fewer tracks than grains" << "NclineEdit" << QStringList{"NclineEdit=30"} << 30;
        // Found by the walk below (seed 5): the sheet refused the grains it drew.
        QTest::newRow("more tracks than a grain holds")
            << QStringList{"AgelineEdit=600", "ErrorlineEdit=100", "NclineEdit=5", "rhosrhoilineEdit=5000"}
            << "more than the 100000 a grain holds" << "rhosrhoilineEdit" << QStringList{"rhosrhoilineEdit=50"} << 5;
    }

    void refusedResamplingKeepsTheForm()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, marked);
        QFETCH(QStringList, mended);
        QFETCH(int, grains);
        CountsDialog d(nullptr, 0, false);
        d.ResampleSeed = 4242;
        fill(d, {"10\t20"}, "", "", "");
        const auto typeInto = [](QDialog *form, const QStringList &entries) {
            for (const QString &entry : entries) {
                QLineEdit *field = form->findChild<QLineEdit *>(entry.section('=', 0, 0));
                field->selectAll();
                QTest::keyClicks(field, entry.section('=', 1));
            }
        };
        ScriptedPrompts user;
        user.answerDialogBy([&](QDialog *form) {
            typeInto(form, typed);
            QPushButton *ok = static_cast<CountResample *>(form)->buttonBox->button(QDialogButtonBox::Ok);
            QVERIFY(ok->isEnabled());
            ok->click();
            QVERIFY2(user.lastMessage().contains(refusal), qPrintable(user.lastMessage()));
            QVERIFY2(form->isVisible(), "the refused form closed");
            for (const QString &entry : typed)
                QCOMPARE(form->findChild<QLineEdit *>(entry.section('=', 0, 0))->text(), entry.section('=', 1));
            QLineEdit *field = form->findChild<QLineEdit *>(marked);
            QCOMPARE(field->selectedText(), field->text());
            QCOMPARE(static_cast<CountResample *>(form)->markedField(), field);
            QVERIFY(ok->toolTip().contains(refusal));
            QCOMPARE(d.formula(0, 0), QString("10")); // nothing drawn yet
            typeInto(form, mended);
            QVERIFY(ok->toolTip().isEmpty()); // the mark goes as the field is mended
            QVERIFY(!static_cast<CountResample *>(form)->markedField());
            QVERIFY(field->styleSheet().isEmpty());
            ok->click();
        });
        user.answerWarning();
        d.ResampleAgeCountsData();
        QVERIFY(d.AgeDone);
        QCOMPARE(d.myCountResample->iclok, 1);
        QVERIFY(!d.myCountResample->isVisible());
        QCOMPARE(d.N_crystals, grains);
        QCOMPARE(user.count("warning"), 1);
    }

    // A seeded walk over the resampling form: keys typed into its fields
    // (values each field takes) and OK, over a sheet with its calibration
    // typed, with none, or with zeta alone (a decimal comma). After every OK
    // the form either stays open, having said why, with every field as the
    // walk typed it, or has closed and the sheet holds the grains asked for;
    // no typed value is ever lost or changed. Grains drawn give the age asked
    // within the error asked (their central age by the model above); a
    // refusal naming an age names the one the calibration gives with the
    // totals asked, by the age equation here.
    void resamplingFormWalk_data()
    {
        QTest::addColumn<unsigned>("seed");
        for (unsigned seed = 1; seed <= 30; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }

    void resamplingFormWalk()
    {
        QFETCH(unsigned, seed);
        std::mt19937 random(seed);
        const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
        const QStringList fields = {"AgelineEdit",  "ErrorlineEdit", "NclineEdit",    "SumNslineEdit",
                                    "SumNilineEdit", "rhosrhoilineEdit", "zetalineEdit", "dzetalineEdit",
                                    "rhodlineEdit",  "NdlineEdit"};
        const QStringList values = {"", "0", "5", "20", "100", "501", "600", "1200", "5000"};
        // An age and its error to resample, as the user gives first: the
        // OKs then meet what the totals, grains and Nd allow.
        const QStringList ages = {"5", "20", "100", "600", "35,5"};
        const QList<QStringList> calibrations = {{"340", "1300000", "4000"}, {"", "", ""}, {"350,5", "", ""}};
        const QStringList sheetCalibration = calibrations.at(int(seed % 3));
        CountsDialog d(nullptr, 0, false);
        d.ResampleSeed = 4242;
        fill(d, {"10\t20"}, sheetCalibration[0], sheetCalibration[1], sheetCalibration[2]);
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        QMap<QString, QString> typed; // the oracle: what the walk typed, field by field
        const auto number = [](const QString &text) { return QString(text).replace(',', '.').toDouble(); };
        const auto asked = [&](const QString &name) { return number(typed.value(name)); };
        // The age the totals asked give: with a rho-d known, that of their
        // ratio under the calibration; without, rho-d is derived from the age asked.
        const auto countsAge = [&] {
            const double zeta = asked("zetalineEdit") >= 0.1 ? asked("zetalineEdit")
                                : !sheetCalibration[0].isEmpty() ? number(sheetCalibration[0])
                                                                 : 340;
            const double rhoD = asked("rhodlineEdit") >= 1e-4 ? asked("rhodlineEdit") : number(sheetCalibration[1]);
            const double ns = asked("SumNslineEdit"), ni = asked("SumNilineEdit");
            const double rho = asked("rhosrhoilineEdit") > 0 ? asked("rhosrhoilineEdit") : ni > 0 ? ns / ni : 0;
            if (rhoD <= 0)
                return asked("AgelineEdit");
            return AgeFactor * std::log(1 + ratioConstant(zeta, rhoD) * rho);
        };
        int refusals = 0;
        bool closed = false;
        user.answerDialogBy([&](QDialog *dialog) {
            auto *form = static_cast<CountResample *>(dialog);
            QPushButton *ok = form->buttonBox->button(QDialogButtonBox::Ok);
            for (int step = 0; step < 40 && !closed; ++step) {
                if (step < 2 || pick(3) != 0) {
                    const QString name = step < 2 ? fields.at(step) : fields.at(pick(fields.size()));
                    const bool age = name == "AgelineEdit" || name == "ErrorlineEdit";
                    const QString value = age ? ages.at(pick(ages.size())) : values.at(pick(values.size()));
                    QLineEdit *field = form->findChild<QLineEdit *>(name);
                    field->selectAll();
                    QTest::keyClick(field, Qt::Key_Backspace);
                    QTest::keyClicks(field, value);
                    typed[name] = value;
                    QVERIFY(ok->isEnabled()); // every value of the walk is one the field takes
                    continue;
                }
                const int warnedBefore = user.count("warning");
                ok->click();
                closed = !form->isVisible();
                if (closed) {
                    QCOMPARE(form->iclok, 1);
                    QCOMPARE(user.count("warning"), warnedBefore);
                } else {
                    ++refusals;
                    QCOMPARE(user.count("warning"), warnedBefore + 1);
                    QVERIFY(form->markedField());
                    QVERIFY(!ok->toolTip().isEmpty());
                    const QString said = user.lastMessage();
                    const QRegularExpressionMatch named =
                        QRegularExpression(QString::fromUtf8("^Corvane\\|Zeta .* give ([0-9.]+) (\u00b1 [0-9.]+ )?Ma, not the")).match(said);
                    if (named.hasMatch()) {
                        QVERIFY2(std::fabs(named.captured(1).toDouble() - countsAge()) < 0.006,
                                 qPrintable(QString("%1 (%2 by the age equation)").arg(said).arg(countsAge())));
                        // The user asks for what the calibration gives, as
                        // the refusal says.
                        const QString age = named.captured(1), error = named.captured(2).mid(2).trimmed();
                        if (age.toDouble() <= 10000 && error.toDouble() >= 0.01) {
                            for (const auto &[name, value] :
                                 {std::make_pair(QString("AgelineEdit"), age), std::make_pair(QString("ErrorlineEdit"), error)}) {
                                QLineEdit *field = form->findChild<QLineEdit *>(name);
                                field->selectAll();
                                QTest::keyClicks(field, value);
                                typed[name] = value;
                            }
                        }
                    } else if (pick(2) == 0) {
                        // Or empties the field the refusal marks, for the
                        // sheet's value, the default or what is derived.
                        QLineEdit *marked = form->markedField();
                        marked->selectAll();
                        QTest::keyClick(marked, Qt::Key_Backspace);
                        typed[marked->objectName()] = QString();
                    }
                }
                for (const QString &name : fields)
                    QCOMPARE(form->findChild<QLineEdit *>(name)->text(), typed.value(name));
            }
            if (!closed)
                form->buttonBox->button(QDialogButtonBox::Cancel)->click();
        });
        d.ResampleAgeCountsData();
        QVERIFY(d.AgeDone);
        QCOMPARE(user.count("warning"), refusals);
        const bool drawn = closed; // every walk gives an age and an error above 0
        const int grains = typed.value("NclineEdit").toInt();
        QCOMPARE(d.N_crystals, drawn ? (grains < 1 ? 20 : grains) : 1);
        if (!drawn) {
            QCOMPARE(d.formula(0, 0), QString("10"));
            return;
        }
        Counts saved;
        for (int j = 0; j < d.N_crystals; ++j) {
            saved.ns.push_back(number(d.formula(j, 0)));
            saved.ni.push_back(number(d.formula(j, 1)));
        }
        const Expected got = randomEffectsCentralAge(saved, number(d.zetalineEdit->text()),
                                                     number(d.Rho_dlineEdit->text()), number(d.NdlineEdit->text()));
        QVERIFY2(std::fabs(got.centralAge - asked("AgelineEdit")) <= asked("ErrorlineEdit"),
                 qPrintable(QString("%1 +- %2 Ma drawn for %3 +- %4")
                                .arg(got.centralAge)
                                .arg(got.error)
                                .arg(asked("AgelineEdit"))
                                .arg(asked("ErrorlineEdit"))));
    }

    // Leaving the dialog without OK ends the sheet's wait and changes no count.
    void leavingTheResamplingDialog_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("window frame") << 2;
    }

    void leavingTheResamplingDialog()
    {
        QFETCH(int, how);
        CountsDialog d(nullptr, 0, false);
        fill(d, {"10\t20"});
        QTimer::singleShot(0, &d, [&d, how] {
            CountResample *dialog = d.myCountResample;
            if (how == 0)
                dialog->buttonBox->button(QDialogButtonBox::Cancel)->click();
            else if (how == 1)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->close();
        });
        d.ResampleAgeCountsData();
        QVERIFY(d.AgeDone);
        QCOMPARE(d.myCountResample->iclok, 2);
        QCOMPARE(d.formula(0, 0), QString("10"));
    }
};

QTEST_MAIN(TestCountsStats)
#include "test_counts_stats.moc"
