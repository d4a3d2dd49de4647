// The count sheet's hand-off of its grains to the radial and composition
// plots through "Radial.txt": the two layouts of the file, the windows built
// from it, the groups coming back from the composition plot, and the file
// never outliving the operation.

#include "counts_test_support.h"
#include "countsdialog_globals.h"
#include "myagecompplot.h"
#include "myplotradial.h"
#include "shell_globals.h"
#include "zovez_p.h"

#include <QClipboard>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <vector>
#include <qwt_plot_curve.h>

class CountsPlotsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    enum { White = -1, Kept = -2 };

    void fill(CountsDialog &d, const QStringList &rows)
    {
        d.zetalineEdit->setText("340");
        d.Rho_dlineEdit->setText("1300000");
        d.NdlineEdit->setText("4000");
        d.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        QApplication::clipboard()->setText(rows.join("\n"));
        d.Mypaste();
        QVERIFY(QMetaObject::invokeMethod(&d, "CenAge"));
    }

    // Thirty grains of ages between about 40 and 140 Ma.
    static QStringList thirtyGrains()
    {
        QStringList rows;
        for (int i = 0; i < 30; ++i)
            rows << QString("%1\t%2").arg(10 + (i * 7) % 40).arg(20 + (i * 11) % 35);
        return rows;
    }

    QString handOff() const { return dir.path() + "/Radial.txt"; }

    // A count sheet reopened from its working file holding `text`.
    void writeSheetFile(const QString &text)
    {
        QFile file(dir.path() + "/MCMCCOUNTS.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();
    }

private slots:
    void init()
    {
        freshCountSheetDirectory(dir);
        MyDir = MyPath = dir.path();
        QUITALL = 0;
        PlotAgevAge = 0;
    }

    void radialPlotOfThirtyGrains()
    {
        CountsDialog d(nullptr, 0, false);
        fill(d, thirtyGrains());
        QCOMPARE(d.N_crystals, 30);
        d.Radial();
        QVERIFY(d.radialplot);
        QVERIFY(d.DoneRadial);
        QVERIFY(!d.CompChanged);
        QVERIFY(!QFile::exists(handOff()));
        QVERIFY(d.radialplot->size().expandedTo(QSize(600, 500)) == d.radialplot->size()); // at least as asked
        MyplotRadial *plot = d.radialplot->radialPlot();
        QVERIFY(plot);
        QCOMPARE(plot->NGrains, 30);
        QCOMPARE(log_radial, 1); // the sheet starts with the log box ticked
        QCOMPARE(float(plot->meanagelog), d.central_age);
        QCOMPARE(plot->title().text(), d.SampleID->text());
        for (int i = 0; i < 30; ++i)
            QVERIFY(std::fabs(plot->agelog[i] - d.SingleGrainAge[i]) < 1e-4 * d.SingleGrainAge[i]);

        // A second plot hides the first, which stays a child of the sheet.
        ZOVEZ_P *first = d.radialplot;
        d.LogcheckBox->setChecked(false);
        d.Radial();
        QVERIFY(first->isHidden());
        QCOMPARE(first->parent(), &d);
        QCOMPARE(log_radial, 0);
    }

    void radialLayout_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("groups");
        QTest::addColumn<QStringList>("expected"); // lines with grain records replaced by "*"
        QTest::newRow("empty sheet, one group")
            << QStringList{} << 1 << QStringList{"1", "1", "0 0", "0", "0 0", "340 1.3e+06 4000 0"};
        QTest::newRow("no groups still writes one")
            << QStringList{"10\t20", "12\t30"} << 0 << QStringList{"1", "1", "0 0", "2", "*", "*", "c", "z"};
        // Ages of about 110, 88 and 427 Ma in groups [0, 200) and [200, 1000):
        // each group takes the grains whose age lies in it, wherever they stand.
        QTest::newRow("two groups in row order")
            << QStringList{"10\t20", "12\t30", "20\t10"} << 2
            << QStringList{"1", "2", "0 200 ", "2", "#0", "#1", "=0,1 1 2", "200 1000 ", "1", "#2", "=2 2 1", "z"};
        QTest::newRow("two groups out of row order")
            << QStringList{"20\t10", "10\t20", "12\t30"} << 2
            << QStringList{"1", "2", "0 200 ", "2", "#1", "#2", "=1,2 1 2", "200 1000 ", "1", "#0", "=0 2 1", "z"};
    }

    void radialLayout()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, groups);
        QFETCH(QStringList, expected);
        CountsDialog d(nullptr, 0, false);
        d.zeta = 340;
        d.rho_d = 1.3e6f;
        d.Nd = 4000;
        if (!rows.isEmpty())
            fill(d, rows);
        d.Ncompositions = groups;
        if (groups == 2) {
            const double bounds[] = {0, 200, 1000};
            for (int g = 0; g < 2; ++g) {
                d.compL[g] = bounds[g];
                d.compU[g] = bounds[g + 1];
                d.NArraySize[g] = 2 - g;
                d.ScenAge[g] = 40.0 * (g + 1);
                d.Schi[g] = 0.5 / (g + 1);
            }
        }
        const QStringList lines = d.radialHandOffText().split('\n');
        QCOMPARE(lines.last(), QString()); // every line ends in a line feed
        QCOMPARE(lines.size() - 1, expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            if (expected[i].startsWith('=')) { // the central age of those rows, not the stale stored one
                std::vector<double> ns, ni;
                for (const QString &row : expected[i].mid(1).section(' ', 0, 0).split(',')) {
                    ns.push_back(d.Ns[row.toInt()]);
                    ni.push_back(d.Ni[row.toInt()]);
                }
                float err, p;
                const float age = d.GetCentral_age(ns.data(), ni.data(), -int(ns.size()), d.Nd, d.zeta, d.rho_d,
                                                   &err, &p);
                QCOMPARE(lines[i], QString("%1 %2 %3").arg(age, 0, 'g', 6).arg(p, 0, 'g', 6)
                                       .arg(expected[i].section(' ', 1)));
            } else if (expected[i].startsWith('#')) { // the record of that row
                const int row = expected[i].mid(1).toInt();
                QCOMPARE(lines[i].split(' ').value(0), QString::number(d.SingleGrainAge[row], 'g', 6));
                QCOMPARE(lines[i].split(' ').size(), 5);
            } else if (expected[i] == "*") {
                QCOMPARE(lines[i].split(' ').size(), 5);
                QVERIFY(!lines[i].endsWith(' '));
            } else if (expected[i] == "c") {
                QCOMPARE(lines[i], QString("%1 %2").arg(d.central_age, 0, 'g', 6).arg(d.Pchi, 0, 'g', 6));
            } else if (expected[i] == "z") {
                QCOMPARE(lines[i], QString("340 1.3e+06 4000 %1").arg(d.central_age, 0, 'g', 6));
            } else {
                QCOMPARE(lines[i], expected[i]);
            }
        }
    }

    // Grains whose compositions lie outside every group (the sheet flags
    // them out of range) are still plotted, as one group, with their arc.
    void grainsOutsideEveryGroupAreStillPlotted()
    {
        writeSheetFile("S\n1 2 3\n2 350 50000.0 5000.000000\n1.000000 -0.500000\n2\n0.5 1.0\n1.0 1.5\n\n"
                       "5 10 3.0\n6 11 4.0\n");
        CountsDialog d(nullptr, 0, true);
        QCOMPARE(d.N_crystals, 2);
        QVERIFY(!d.label_10->isHidden());
        d.Radial();
        MyplotRadial *plot = d.radialplot->radialPlot();
        QVERIFY(plot);
        QCOMPARE(plot->NGrains, 2);
        QCOMPARE(plot->Ncomponents, 1);
        for (int i = 0; i < 2; ++i)
            QVERIFY(std::fabs(plot->agelog[i] - d.SingleGrainAge[i]) < 1e-4 * d.SingleGrainAge[i]);
        QVERIFY(plot->d_radialscale1);
        QVERIFY(plot->d_dot[0]);
        QCOMPARE(plot->d_dot[0]->dataSize(), size_t(2));
    }

    // A reloaded sheet with composition bins [1.0, 1.5) and [2.0, 2.5): a
    // grain outside both (flagged out of range) is left out, and every grain
    // inside a bin is plotted in it, at its own age, with the bin's central
    // age taken from its grains.
    void everyGrainInsideAGroupIsPlottedInIt_data()
    {
        QTest::addColumn<QList<double>>("compositions"); // one grain each, in file order
        QTest::addColumn<QList<double>>("lower");        // expected members of [1.0, 1.5)
        QTest::addColumn<QList<double>>("upper");        // expected members of [2.0, 2.5)
        QTest::newRow("between the groups") << QList<double>{1.2, 1.7, 2.2, 2.4} << QList<double>{1.2}
                                            << QList<double>{2.2, 2.4};
        QTest::newRow("below the first group") << QList<double>{2.2, 0.5, 1.3, 1.2} << QList<double>{1.2, 1.3}
                                               << QList<double>{2.2};
        QTest::newRow("above the last group") << QList<double>{3.0, 1.2, 2.3, 2.2} << QList<double>{1.2}
                                              << QList<double>{2.2, 2.3};
    }

    void everyGrainInsideAGroupIsPlottedInIt()
    {
        QFETCH(QList<double>, compositions);
        QFETCH(QList<double>, lower);
        QFETCH(QList<double>, upper);
        QString text = QString("S\n1 2 3\n%1 350 50000.0 5000.000000\n1.800000 -0.500000\n2\n1.0 1.5\n2.0 2.5\n\n")
                           .arg(compositions.size());
        for (int k = 0; k < compositions.size(); ++k)
            text += QString("%1 %2 %3\n").arg(10 + 4 * k).arg(20 + 3 * k).arg(compositions[k]);
        writeSheetFile(text);
        CountsDialog d(nullptr, 0, true);
        QCOMPARE(d.N_crystals, compositions.size());
        QVERIFY(!d.label_10->isHidden()); // one grain is out of range
        auto rowOf = [&](double comp) {
            for (int i = 0; i < d.N_crystals; ++i)
                if (qFuzzyCompare(d.KinComp[i], comp))
                    return i;
            return -1;
        };
        const QList<double> expected[2] = {lower, upper};
        // The sheet's groups: sizes and central ages from their own grains.
        for (int g = 0; g < 2; ++g) {
            QCOMPARE(d.NArraySize[g], expected[g].size());
            std::vector<double> ns, ni;
            for (double c : expected[g]) {
                ns.push_back(d.Ns[rowOf(c)]);
                ni.push_back(d.Ni[rowOf(c)]);
            }
            float err, p;
            const float age = d.GetCentral_age(ns.data(), ni.data(), -int(ns.size()), d.Nd, d.zeta, d.rho_d, &err, &p);
            QVERIFY(age > 0);
            QCOMPARE(float(d.ScenAge[g]), age);
        }

        d.Radial();
        MyplotRadial *plot = d.radialplot->radialPlot();
        QVERIFY(plot);
        QCOMPARE(plot->Ncomponents, 2);
        QCOMPARE(plot->NGrains, lower.size() + upper.size());
        for (int g = 0; g < 2; ++g) {
            QVERIFY(plot->d_dot[g]);
            QCOMPARE(int(plot->d_dot[g]->dataSize()), expected[g].size());
            QCOMPARE(float(plot->cenAgelog[g]), float(d.ScenAge[g]));
            // Each point is a grain of the group, read with its own age.
            QList<double> plotted;
            for (int j = 0; j < expected[g].size(); ++j) {
                const QPointF point = plot->d_dot[g]->sample(size_t(j));
                int i = 0;
                while (i < plot->NGrains && !(plot->error[i] == point.x() && plot->age[i] == point.y()))
                    ++i;
                QVERIFY(i < plot->NGrains);
                const int row = rowOf(plot->comp[i]);
                QVERIFY(row >= 0);
                QVERIFY(std::fabs(plot->agelog[i] - d.SingleGrainAge[row]) < 1e-4 * d.SingleGrainAge[row]);
                plotted << d.KinComp[row];
            }
            std::sort(plotted.begin(), plotted.end());
            QCOMPARE(plotted, expected[g]);
        }
    }

    // A reloaded sheet's composition plot redraws its groups from the grains
    // it holds (three bins, the middle one empty, become two groups): the
    // sheet then holds and shows the plot's groups.
    void reloadedGroupsAreThePlotsGroups()
    {
        writeSheetFile("S\n1 2 3\n2 350 50000.0 5000.000000\n1.700000 -0.500000\n3\n1.0 1.5\n1.5 2.0\n2.0 2.5\n\n"
                       "10 20 1.2\n18 26 2.2\n");
        CountsDialog d(nullptr, 0, true);
        QCOMPARE(d.Ncompositions, 3);
        d.AgeComp();
        MyAgeCompPlot *plot = d.agecompplot->ageCompPlot();
        QVERIFY(plot);
        QCOMPARE(plot->Ncomponents, 2);
        QCOMPARE(d.Ncompositions, 2);
        QCOMPARE(d.ComponentsLabel->text(), QString("Compositional groups : 2"));
        QCOMPARE(d.compU[0], plot->compU[0]);
    }

    void compositionLayoutChoosesGrainsByValue()
    {
        CountsDialog d(nullptr, 0, false);
        fill(d, {"10\t20\t1.0", "12\t30\t2.0", "20\t10\t1.5", "15\t15\t3.0"});
        QVERIFY(d.Composition);
        d.Ncompositions = 2;
        d.compL[0] = 1.0;
        d.compU[0] = 2.0;
        d.compL[1] = 2.0;
        d.compU[1] = 3.0;
        d.NArraySize[0] = 2;
        d.NArraySize[1] = 1;
        const QStringList lines = d.compositionHandOffText().split('\n');
        // 2.0 belongs to the second group; 3.0 at the last upper bound to none.
        QCOMPARE(lines.mid(0, 3), (QStringList{"1", "2", "1 2"}));
        QCOMPARE(lines[3], QString("2"));
        QCOMPARE(lines[4].split(' ')[2], QString("1"));
        QCOMPARE(lines[5].split(' ')[2], QString("1.5"));
        const double ns[] = {10, 20}, ni[] = {20, 10};
        float err, p;
        const float group = d.GetCentral_age(ns, ni, -2, 4000, 340, 1.3e6, &err, &p);
        QCOMPARE(lines[6], QString("%1 %2").arg(group, 0, 'g', 6).arg(p, 0, 'g', 6));
        QCOMPARE(lines[7], QString("340 1.3e+06 4000 %1").arg(group, 0, 'g', 6));
        QCOMPARE(lines.mid(8, 2), (QStringList{"2 3", "1"}));
        QCOMPARE(lines[10].split(' ')[2], QString("2"));
        QCOMPARE(d.ScenAge[0], double(group));
    }

    void ageCompositionPlotGivesItsGroupsBack()
    {
        CountsDialog d(nullptr, 0, false);
        fill(d, {"10\t20\t1.0", "12\t30\t2.0", "20\t10\t1.5", "15\t15\t3.0", "8\t40\t2.5"});
        d.AgeComp();
        QVERIFY(d.agecompplot);
        QVERIFY(d.DoneCompPlot);
        QVERIFY(!QFile::exists(handOff()));
        MyAgeCompPlot *plot = d.agecompplot->ageCompPlot();
        QVERIFY(plot);
        QCOMPARE(plot->ArraySize, 5);
        // Sorted by composition for the plot.
        for (int i = 1; i < 5; ++i)
            QVERIFY(d.KinComp[i - 1] <= d.KinComp[i]);
        QCOMPARE(d.ComponentsLabel->text(), QString("Compositional groups : 1"));
        QVERIFY(d.RadialcheckBox->isCheckable());

        // Groups picked on the plot reach the sheet's next radial plot.
        d.agecompplot->selectedComp(QRectF(QPointF(2.2, 0), QPointF(3.5, 1)));
        QCOMPARE(plot->Ncomponents, 2);
        d.Radial();
        QCOMPARE(d.Ncompositions, 2);
        QCOMPARE(d.NArraySize[0], 3);
        QCOMPARE(d.NArraySize[1], 2);
        MyplotRadial *radial = d.radialplot->radialPlot();
        QCOMPARE(radial->Ncomponents, 2);
        QCOMPARE(radial->NGrains, 5);
        // Each group's grains are drawn in it: the groups are by composition.
        QVERIFY(radial->d_dot[0] && radial->d_dot[1]);
        QCOMPARE(radial->d_dot[0]->dataSize(), size_t(3));
        QCOMPARE(radial->d_dot[1]->dataSize(), size_t(2));
        QCOMPARE(radial->comp[3], d.KinComp[3]);
    }

    // The cell of each grain that the plot groups by (composition, or age
    // when the plot groups by age alone) takes its group's colour; the
    // other of the two cells turns white, and a grain in no group keeps its
    // cell as it was. Codes: a group number, White, or Kept.
    void tintedCellsFollowThePlotsGroups_data()
    {
        QTest::addColumn<bool>("ageOnly");
        QTest::addColumn<QVector<double>>("cuts");
        QTest::addColumn<QVector<int>>("compared");
        QTest::addColumn<QVector<int>>("other");
        const QVector<int> allWhite{White, White, White, White};
        // Rows by composition 1.0, 1.5, 2.0, 3.0; ages about 110, 420, 88, 215 Ma.
        QTest::newRow("two composition groups") << false << QVector<double>{0, 1.6, 5} << QVector<int>{0, 0, 1, 1}
                                                << allWhite;
        QTest::newRow("three age groups") << true << QVector<double>{0, 150, 300, 1e6} << QVector<int>{0, 2, 0, 1}
                                          << allWhite;
        QTest::newRow("one group whitens") << false << QVector<double>{0, 5} << allWhite << allWhite;
        QTest::newRow("grains outside one group")
            << false << QVector<double>{0, 1.6} << QVector<int>{White, White, Kept, Kept} << allWhite;
        QTest::newRow("grain outside two groups")
            << false << QVector<double>{0, 1.6, 2.5} << QVector<int>{0, 0, 1, Kept} << allWhite;
    }

    void tintedCellsFollowThePlotsGroups()
    {
        QFETCH(bool, ageOnly);
        QFETCH(QVector<double>, cuts);
        QFETCH(QVector<int>, compared);
        QFETCH(QVector<int>, other);
        CountsDialog d(nullptr, 0, false);
        fill(d, {"10\t20\t1.0", "12\t30\t2.0", "20\t10\t1.5", "15\t15\t3.0"});
        d.AgeComp();
        MyAgeCompPlot *plot = d.agecompplot->ageCompPlot();
        plot->AgeOnly = ageOnly;
        plot->Ncomponents = cuts.size() - 1;
        for (int g = 0; g + 1 < cuts.size(); ++g) {
            plot->compL[g] = cuts[g];
            plot->compU[g] = cuts[g + 1];
        }
        const QColor before(Qt::red);
        for (int row = 0; row < 4; ++row)
            for (int column : {2, 3})
                d.CountTableWidget->item(row, column)->setBackground(before);
        d.tintPlotGroups(*plot);

        auto expected = [&](int code) {
            if (code == Kept) return before;
            if (code == White) return QColor(Qt::white);
            return QColor(plot->MyColours.value(code)).lighter(120);
        };
        const int comparedColumn = ageOnly ? 3 : 2, otherColumn = ageOnly ? 2 : 3;
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(d.CountTableWidget->item(row, comparedColumn)->background().color(), expected(compared[row]));
            QCOMPARE(d.CountTableWidget->item(row, otherColumn)->background().color(), expected(other[row]));
        }
    }

    void ageGroupsAreDealtByTheirSizes()
    {
        CountsDialog d(nullptr, 0, false);
        fill(d, {"10\t20", "12\t30", "20\t10", "15\t15", "8\t40"});
        d.AgeComp();
        QVERIFY(d.AgevAgeCheck);
        QCOMPARE(d.ComponentsLabel->text(), QString("Age groups : 1"));
        MyAgeCompPlot *plot = d.agecompplot->ageCompPlot();
        QVERIFY(plot->AgeOnly);
        // Youngest and oldest ages bound the sheet's range after the sort.
        QCOMPARE(d.KinCompMin, d.SingleGrainAge[0]);
        QCOMPARE(d.KinCompMax, d.SingleGrainAge[4]);
        // Two age groups of 2 and 3 grains, dealt in age order.
        d.Ncompositions = 2;
        d.compL[0] = 0;
        d.compU[0] = (d.SingleGrainAge[1] + d.SingleGrainAge[2]) / 2;
        d.compL[1] = d.compU[0];
        d.compU[1] = 1000;
        d.NArraySize[0] = 2;
        d.NArraySize[1] = 3;
        d.AgeComp();
        plot = d.agecompplot->ageCompPlot();
        QCOMPARE(d.Ncompositions, 2);
        QCOMPARE(plot->d_dot[0]->dataSize(), size_t(2));
        QCOMPARE(plot->d_dot[1]->dataSize(), size_t(3));
        QVERIFY(d.CompChanged);
        const double ns[] = {d.Ns[0], d.Ns[1]}, ni[] = {d.Ni[0], d.Ni[1]};
        float err, p;
        const float age = d.agecompplot->GetCentral_age(const_cast<double *>(ns), const_cast<double *>(ni), 2, 4000,
                                                        340, 1.3e6, &err, &p);
        QCOMPARE(float(d.ScenAge[0]), age);
    }

    QStringList workingFileLines() const
    {
        QFile file(dir.path() + "/MCMCCOUNTS.txt");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n');
    }

    // Five grains of compositions 1, 3, 5, 8 and 10; a rectangle dragged from
    // 4.5 to 8.5 on their age-composition plot makes three groups. OK keeps
    // them as the sample's composition bounds, and the sheet opened again on
    // its working file has the same three groups of 2, 2 and 1 grains.
    void compositionGroupsOfThePlotSurviveOk()
    {
        CountsDialog d(nullptr, 0, false);
        fill(d, {"10\t20\t1", "12\t30\t3", "20\t10\t5", "15\t15\t8", "8\t40\t10"});
        fillHeader(d);
        d.AgeComp();
        MyAgeCompPlot *plot = d.agecompplot->ageCompPlot();
        d.agecompplot->selectedComp(QRectF(QPointF(4.5, 0), QPointF(8.5, 1)));
        QCOMPARE(plot->Ncomponents, 3);
        QVERIFY(QMetaObject::invokeMethod(&d, "writeFile"));
        QCOMPARE(d.Ncompositions, 3);

        const QStringList lines = workingFileLines();
        const QStringList summary = lines.value(3).split(' ');
        QCOMPARE(summary.value(0), QString("5.400000"));
        QVERIFY2(summary.value(1).startsWith('-'), qPrintable(lines.value(3)));
        QCOMPARE(lines.value(4), QString("3"));
        for (int g = 0; g < 3; ++g)
            QCOMPARE(lines.value(5 + g), QString::asprintf("%f %f", plot->compL[g], plot->compU[g]));

        CountsDialog reopened(nullptr, 0, true);
        QCOMPARE(reopened.Ncompositions, 3);
        QVERIFY(reopened.CompBins);
        const int sizes[] = {2, 2, 1};
        for (int g = 0; g < 3; ++g)
            QCOMPARE(reopened.NArraySize[g], sizes[g]);
    }

    // Age groups drawn on the plot of grains without compositions: OK keeps
    // each group's grains and central age, counted up to and including the
    // group as the sample file's age groups are; opened again, the sheet has
    // the groups' own sizes.
    void ageGroupsOfThePlotSurviveOk()
    {
        CountsDialog d(nullptr, 0, false);
        fill(d, {"10\t20", "12\t30", "20\t10", "15\t15", "8\t40"});
        fillHeader(d);
        d.AgeComp();
        MyAgeCompPlot *plot = d.agecompplot->ageCompPlot();
        QVERIFY(plot->AgeOnly);
        const double between = (d.SingleGrainAge[2] + d.SingleGrainAge[3]) / 2;
        d.agecompplot->selectedComp(QRectF(QPointF(between, 0), QPointF(1e6, 1)));
        QCOMPARE(plot->Ncomponents, 2);
        QVERIFY(QMetaObject::invokeMethod(&d, "writeFile"));

        const QStringList lines = workingFileLines();
        QVERIFY2(lines.value(3).startsWith("-100."), qPrintable(lines.value(3))); // no compositions
        QCOMPARE(lines.value(4), QString("2"));
        const QStringList triples = lines.value(5).split(' ', Qt::SkipEmptyParts);
        QCOMPARE(triples.size(), 6);
        QCOMPARE(triples[0], QString("3"));
        QCOMPARE(triples[3], QString("5"));
        QCOMPARE(triples[1], QString::asprintf("%f", plot->cenAge[0]));

        CountsDialog reopened(nullptr, 0, true);
        QCOMPARE(reopened.Ncompositions, 2);
        QCOMPARE(reopened.NArraySize[0], 3);
        QCOMPARE(reopened.NArraySize[1], 2);
    }

    void emptySheetHasNoGroups()
    {
        CountsDialog d(nullptr, 0, false);
        d.AgeComp();
        QCOMPARE(d.Ncompositions, 0);
        QVERIFY(!d.DoneCompPlot);
        QCOMPARE(d.ComponentsLabel->text(), QString("Age groups : 0"));
        QCOMPARE(d.compositionHandOffText(), QString("1\n0\n"));
    }

    void unwritableHandOffIsReported()
    {
        CountsDialog d(nullptr, 0, false);
        fill(d, {"10\t20", "12\t30"});
        MyDir = dir.path() + "/missing";
        ScriptedPrompts prompts;
        prompts.answerWarning();
        d.Radial();
        QVERIFY(!d.radialplot);
        QVERIFY(prompts.lastMessage().startsWith("Corvane|Cannot write file " + MyDir + "/Radial.txt:\n"));
    }
};

QTEST_MAIN(CountsPlotsTest)
#include "test_counts_plots.moc"
