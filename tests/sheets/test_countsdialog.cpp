// The count sheet window: construction, cell entry, header sort, paste,
// header rules of the OK button, and leaving the sheet.

#include "counts_test_support.h"
#include "../../src/sheets/ui_countsdialog.h"
#include "cell.h"
#include "countsdialog.h"
#include "countsdialog_globals.h"
#include "form_text_check.h"
#include "run_state.h"
#include "scripted_prompts.h"
#include "shell_globals.h"
#include "shown_fields.h"
#include "user_typing.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>

class TestCountsDialog : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    // What the table view does when the user types into a cell.
    void type(CountsDialog &d, int row, int column, const QString &entry)
    {
        QAbstractItemModel *model = d.CountTableWidget->model();
        model->setData(model->index(row, column), entry, Qt::EditRole);
    }

    QPushButton *ok(CountsDialog &d) { return d.buttonBox->button(QDialogButtonBox::Ok); }

    // Five grains: Ns, Ni and composition, mean 2.0, spread sqrt(0.05).
    static QStringList fiveGrains()
    {
        return {"30 70 2.1", "45 55 1.9", "20 80 2.3", "38 62 2", "52 48 1.7"};
    }

    void pasteRows(CountsDialog &d, int firstRow, const QStringList &rows)
    {
        d.CountTableWidget->clearSelection();
        d.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(firstRow, 0, firstRow, 0), true);
        d.InACell1(firstRow, 0);
        QStringList lines = rows;
        lines.replaceInStrings(" ", "\t");
        QApplication::clipboard()->setText(lines.join("\n"));
        d.Mypaste();
    }

    // The central age shown by a new sheet with these grains typed in.
    QString typedSheetAge(const QStringList &grains)
    {
        CountsDialog fresh(nullptr, 0, false);
        for (int row = 0; row < grains.size(); ++row)
            for (int column = 0; column < 3; ++column)
                type(fresh, row, column, grains[row].split(' ')[column]);
        fillHeader(fresh);
        QMetaObject::invokeMethod(&fresh, "CenAge");
        return fresh.CentralAgelineEdit->text();
    }

    void importRows(CountsDialog &d, const QStringList &rows)
    {
        const QString file = dir.filePath("five grains");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(("S1\nexported by HeFTy\nZeta calibration Traditional\nignored\n350.0 x 1234000 5000\n"
                   "Ns Ni Dpar\n" + rows.join("\n") + "\n").toUtf8());
        out.close();
        QVERIFY(d.importCountFile(file));
    }

    // The sheet holding the five grains, come in the named way.
    void enterGrains(CountsDialog &d, const QString &way)
    {
        const QStringList grains = fiveGrains();
        if (way == "typed") {
            for (int row = 0; row < grains.size(); ++row) {
                const QStringList f = grains[row].split(' ');
                for (int column = 0; column < 3; ++column)
                    type(d, row, column, f[column]);
            }
        } else if (way == "pasted") {
            pasteRows(d, 0, grains);
        } else if (way == "pasted in two blocks") {
            pasteRows(d, 0, grains.mid(0, 2));
            pasteRows(d, 2, grains.mid(2));
        } else if (way == "imported") {
            importRows(d, grains);
        }
    }

    void addSixthGrain(CountsDialog &d, const QString &ageOfFive)
    {
        type(d, 5, 0, "25");
        QVERIFY2(d.CentralAgelineEdit->text().isEmpty(), qPrintable(d.CentralAgelineEdit->text()));
        type(d, 5, 1, "25");
        QVERIFY(!d.CentralAgelineEdit->text().isEmpty());
        QVERIFY(d.CentralAgelineEdit->text() != ageOfFive);
    }

    static QString workingFileLine(const QString &path, int line)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll()).split('\n').value(line - 1);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The plots the sheet opens read their hand-off file from MyPath.
        MyDir = MyPath = dir.path();
    }

    void init() { freshCountSheetDirectory(dir); }

    void constructionDefaults()
    {
        FileOpened = 1;
        PlotAgevAge = 1;
        CountsDialog d(nullptr, 0, false);
        QCOMPARE(FileOpened, 0);
        QCOMPARE(PlotAgevAge, 0);
        QCOMPARE(d.windowTitle(), QString("Track Count Data"));
        QCOMPARE(d.CountTableWidget->rowCount(), 100);
        QCOMPARE(d.CountTableWidget->columnCount(), 5);
        // The layout is the user's choice; a new sheet reads counts.
        QCOMPARE(d.CountTableWidget->horizontalHeaderItem(1)->text(), QString("Ni"));
        QCOMPARE(d.LayoutcomboBox->currentText(), QString("External detector"));
        QVERIFY(!d.CountTableWidget->isSortingEnabled());
        QVERIFY(!ok(d)->isEnabled());
        QVERIFY(d.buttonBox->button(QDialogButtonBox::Cancel)->isEnabled());
        QVERIFY(!d.CentralAgeradioButton->isCheckable());
        QVERIFY(!d.ConvertAgecheckBox->isEnabled());
        QVERIFY(d.LogcheckBox->isChecked());
        QVERIFY(d.label_10->isHidden());
        QVERIFY(d.RadialcheckBox->isHidden());
        QCOMPARE(d.KinAv, -100.0);
        QCOMPARE(d.KinSD, -100.0);
        QCOMPARE(d.N_crystals, 0);
        QCOMPARE(d.KinPar, -1);
        QCOMPARE(d.Ncompositions, 1);
        QVERIFY(d.autoRecalculate());
    }

    void validators_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("state");
        QTest::newRow("zeta in range") << "zetalineEdit" << "350" << int(QValidator::Acceptable);
        QTest::newRow("zeta above top") << "zetalineEdit" << "10001" << int(QValidator::Intermediate);
        QTest::newRow("Nd zero") << "NdlineEdit" << "0" << int(QValidator::Intermediate);
        QTest::newRow("Nd with decimals") << "NdlineEdit" << "5.1234" << int(QValidator::Intermediate);
        QTest::newRow("rho_d large") << "Rho_dlineEdit" << "100000000" << int(QValidator::Acceptable);
        QTest::newRow("Z negative") << "Zlocation" << "-300" << int(QValidator::Acceptable);
    }

    void validators()
    {
        QFETCH(QString, field);
        QFETCH(QString, input);
        QFETCH(int, state);
        CountsDialog d(nullptr, 0, false);
        auto *edit = d.findChild<QLineEdit *>(field);
        QVERIFY(edit && edit->validator());
        int pos = input.size();
        QCOMPARE(int(edit->validator()->validate(input, pos)), state);
    }

    // Grain k is the k-th row holding counts, wherever it stands; an Ns
    // typed without its Ni is a grain still to mend, not a grain.
    void typedCountsFollowRows()
    {
        CountsDialog d(nullptr, 0, false);
        type(d, 7, 0, "12");
        QCOMPARE(d.N_crystals, 0);
        QVERIFY(d.grainRefusal.startsWith("row 8, Ni"));
        type(d, 7, 1, "30");
        QCOMPARE(d.N_crystals, 1);
        QCOMPARE(d.Ns[0], 12.0);
        QCOMPARE(d.GrainRow[0], 7);
        CountsDialog e(nullptr, 0, false);
        for (int row = 0; row < 3; ++row) {
            type(e, row, 0, QString::number(row + 5));
            type(e, row, 1, "20");
        }
        QCOMPARE(e.N_crystals, 3);
        QCOMPARE(e.NoCrystals->text(), QString("No. of crystals 3"));
    }

    void typedEntriesByColumn()
    {
        CountsDialog d(nullptr, 0, false);
        d.CountTableWidget->setRowCount(3);
        d.RowCount = 3;
        d.ColumnCount = 5;
        type(d, 1, 0, "4");
        type(d, 0, 1, "30");
        type(d, 0, 0, "=B2*2");
        // A formula typed into the count column is replaced by its value.
        type(d, 1, 1, "21");
        QCOMPARE(d.Ni[1], 21.0);
        type(d, 0, 0, "=B2*2");
        QCOMPARE(d.formula(0, 0), QString("42"));
        QCOMPARE(d.Ns[0], 42.0);
        type(d, 0, 2, "-1.5");
        QCOMPARE(d.KinComp[0], -1.5); // a composition is what was typed, sign and all
        QVERIFY(d.Composition);
        // Beside typed compositions the fourth column is the grain's age: a
        // value typed there is no laser-ablation layout.
        type(d, 1, 3, "-7");
        QVERIFY(!d.ICPMSManual);
        QCOMPARE(d.KinComp[0], -1.5);
    }

    // In the laser-ablation layout the user chose (Ns, age, error), the
    // compositions take the fourth column, and the headers name what each
    // column holds.
    void typedLaserAblationLayout()
    {
        CountsDialog d(nullptr, 0, false);
        d.show();
        chooseLaserAblation(d);
        type(d, 0, 0, "4");
        type(d, 0, 1, "21");
        type(d, 0, 3, "-7");
        QCOMPARE(d.KinComp[0], -7.0);
        QStringList headers;
        for (int column = 0; column < 4; ++column)
            headers << d.CountTableWidget->horizontalHeaderItem(column)->text();
        QCOMPARE(headers, (QStringList{"Ns", "ICPMS Age (Ma)", "Age Error (Ma)", "Comp"}));
        // Column 2 no longer reaches the compositions: it holds the age's error.
        type(d, 0, 2, "3");
        QCOMPARE(d.KinComp[0], -7.0);
        QCOMPARE(d.NiErr[0], 3.0);
    }

    // A sheet already filled (pasted or read) takes a typed count as a
    // typed sheet does: one way of entry, whatever filled the sheet.
    void entriesOnAFilledSheetAreTyped()
    {
        CountsDialog d(nullptr, 0, false);
        d.CountsIn = true;
        type(d, 0, 0, "9");
        type(d, 0, 1, "20");
        QCOMPARE(d.N_crystals, 1);
        QCOMPARE(d.Ns[0], 9.0);
    }

    void pasteTwoGrains()
    {
        CountsDialog d(nullptr, 0, false);
        d.CountTableWidget->setCurrentCell(0, 0);
        d.InACell1(0, 0);
        d.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        QApplication::clipboard()->setText("12\t30\t1.5\r\n8\t20\t1.7\r\n");
        d.Mypaste();
        QCOMPARE(d.N_crystals, 2);
        QCOMPARE(d.RowCount, 2);
        QCOMPARE(d.formula(0, 2), QString("1.5"));
        QCOMPARE(d.formula(1, 1), QString("20"));
        QCOMPARE(d.Ns[1], 8.0);
        QVERIFY(qAbs(d.KinAv - 1.6) < 1e-12);
        QVERIFY(qAbs(d.KinSD - 0.141421) < 1e-6);
        QCOMPARE(d.label_comp->text(), QString("Average comp. 1.600+0.1414"));
        QVERIFY(d.CountsIn);
        QVERIFY(d.Composition);
        QVERIFY(!d.NoDataradioButton->isChecked());
    }

    void pasteSpacesAndMissingCompositions()
    {
        CountsDialog d(nullptr, 0, false);
        d.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        QApplication::clipboard()->setText("5 10 2\n6 11\n7 12 4");
        d.Mypaste();
        QCOMPARE(d.N_crystals, 3);
        // The row without a composition keeps none; the mean is of those pasted.
        QCOMPARE(d.formula(1, 2), QString());
        QCOMPARE(d.KinAv, 3.0);
    }

    // A pasted Ni of 0 is a grain without induced tracks: the layout stays
    // the user's choice, never one a pasted value picks.
    void pasteZeroNiKeepsTheCountLayout()
    {
        CountsDialog d(nullptr, 0, false);
        d.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        QApplication::clipboard()->setText("5\t0\t1.2");
        d.Mypaste();
        QVERIFY(!d.ICPMSIN);
        QCOMPARE(d.N_crystals, 1);
        QCOMPARE(d.Ni[0], 0.0);
        QCOMPARE(d.formula(0, 2), QString("1.2"));
        QVERIFY(d.CountTableWidget->horizontalHeaderItem(1)->text() != QString("ICPMS Age (Ma)"));
    }

    void compositionsGiveOneMean_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("typed") << "typed";
        QTest::newRow("pasted") << "pasted";
        QTest::newRow("pasted in two blocks") << "pasted in two blocks";
        QTest::newRow("imported") << "imported";
    }

    // However the grains' compositions come in, the sheet, its working file
    // and so the sample settings take their mean and spread.
    void compositionsGiveOneMean()
    {
        QFETCH(QString, way);
        CountsDialog d(nullptr, 0, false);
        d.show();
        enterGrains(d, way);
        fillHeader(d);
        QCOMPARE(d.N_crystals, 5);
        QVERIFY(qAbs(d.KinAv - 2.0) < 1e-12);
        QVERIFY(qAbs(d.KinSD - std::sqrt(0.05)) < 1e-12);
        QCOMPARE(d.label_comp->text(), QString("Average comp. 2.000+0.2236"));
        QVERIFY(ok(d)->isEnabled());
        ok(d)->click();
        QVERIFY(d.OKed);
        // The mean and spread; an import adds the kind it named.
        QCOMPARE(workingFileLine(dir.filePath("MCMCCOUNTS.txt"), 4).section(' ', 0, 1), QString("2.000000 0.223607"));
        QCOMPARE(workingFileLine(dir.filePath("MCMCCOUNTS.txt"), 8), QString("30 70 2.1"));
    }

    void editedCompositionsGiveTheirMean_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("label");
        // Clearing 2.3 leaves 2.1, 1.9, 2 and 1.7; typing 2.8 for it gives
        // 2.1, 1.9, 2.8, 2 and 1.7.
        QTest::newRow("typed, cleared") << "typed" << "" << "Average comp. 1.925+0.1708";
        QTest::newRow("typed, changed") << "typed" << "2.8" << "Average comp. 2.100+0.4183";
        QTest::newRow("pasted, cleared") << "pasted" << "" << "Average comp. 1.925+0.1708";
        QTest::newRow("pasted, changed") << "pasted" << "2.8" << "Average comp. 2.100+0.4183";
        QTest::newRow("imported, changed") << "imported" << "2.8" << "Average comp. 2.100+0.4183";
        QTest::newRow("imported, cleared") << "imported" << "" << "Average comp. 1.925+0.1708";
    }

    // The sample's mean composition follows its grains' composition cells:
    // a cleared one no longer counts.
    void editedCompositionsGiveTheirMean()
    {
        QFETCH(QString, way);
        QFETCH(QString, entry);
        QFETCH(QString, label);
        CountsDialog d(nullptr, 0, false);
        d.show();
        enterGrains(d, way);
        QCOMPARE(d.label_comp->text(), QString("Average comp. 2.000+0.2236"));
        type(d, 2, 2, entry);
        QCOMPARE(d.label_comp->text(), label);
        // The whole text shows, the spread too, in every font set.
        QCoreApplication::processEvents();
        QVERIFY2(d.label_comp->width() >= d.label_comp->sizeHint().width(),
                 qPrintable(QString("%1 wide for %2").arg(d.label_comp->width()).arg(d.label_comp->sizeHint().width())));
        const QStringList cut = formcheck::cutTexts(&d) + formcheck::textOverSiblings(d.label_comp);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        const double mean = entry.isEmpty() ? 1.925 : 2.1;
        QVERIFY2(qAbs(d.KinAv - mean) < 1e-12, qPrintable(QString::number(d.KinAv, 'g', 17)));
    }

    void laserCompositionsGiveTheirMean_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("label");
        QTest::newRow("as typed") << "2.3" << "Average comp. 2.100+0.2000";
        QTest::newRow("changed") << "2.9" << "Average comp. 2.300+0.5292";
        QTest::newRow("cleared") << "" << "Average comp. 2.000+0.1414";
    }

    // Typed beside laser-ablation ages, the compositions stand in the column
    // after the ages' errors: the sample's mean is theirs, not the errors'.
    void laserCompositionsGiveTheirMean()
    {
        QFETCH(QString, entry);
        QFETCH(QString, label);
        CountsDialog d(nullptr, 0, false);
        d.show();
        chooseLaserAblation(d);
        // Ns, laser-ablation age (Ma), its error, composition.
        const QStringList grains = {"5 12.5 0.8 2.1", "1 30 2 1.9", "3 20 1.5 2.3"};
        for (int row = 0; row < grains.size(); ++row) {
            const QStringList f = grains[row].split(' ');
            type(d, row, 3, f[3]);
            for (int column = 0; column < 3; ++column)
                type(d, row, column, f[column]);
        }
        QVERIFY(readsLaserAges(d));
        type(d, 2, 3, entry);
        QCOMPARE(d.label_comp->text(), label);
        const double mean = entry.isEmpty() ? 2.0 : (2.1 + 1.9 + entry.toDouble()) / 3.0;
        QVERIFY2(qAbs(d.KinAv - mean) < 1e-12, qPrintable(QString::number(d.KinAv, 'g', 17)));
    }

    void clearedCompositionsLeaveNone_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("typed") << "typed";
        QTest::newRow("pasted") << "pasted";
        QTest::newRow("imported") << "imported";
    }

    // With every composition cleared the sample has none, as a sheet never
    // given one: no mean on the sheet, none in the working file.
    void clearedCompositionsLeaveNone()
    {
        QFETCH(QString, way);
        QString neverGiven;
        {
            CountsDialog bare(nullptr, 0, false);
            bare.show();
            const QStringList grains = fiveGrains();
            for (int row = 0; row < grains.size(); ++row)
                for (int column = 0; column < 2; ++column)
                    type(bare, row, column, grains[row].split(' ')[column]);
            fillHeader(bare);
            QMetaObject::invokeMethod(&bare, "MytextChanged");
            ok(bare)->click();
            QVERIFY(bare.OKed);
            neverGiven = workingFileLine(dir.filePath("MCMCCOUNTS.txt"), 4);
        }
        CountsDialog d(nullptr, 0, false);
        d.show();
        enterGrains(d, way);
        QCOMPARE(d.label_comp->text(), QString("Average comp. 2.000+0.2236"));
        for (int row = 0; row < 5; ++row)
            type(d, row, 2, "");
        QCOMPARE(d.label_comp->text(), QString());
        QVERIFY(!d.Composition);
        QCOMPARE(d.KinAv, -100.0);
        QCOMPARE(d.KinSD, -100.0);
        fillHeader(d);
        QMetaObject::invokeMethod(&d, "MytextChanged");
        ok(d)->click();
        QVERIFY(d.OKed);
        QCOMPARE(workingFileLine(dir.filePath("MCMCCOUNTS.txt"), 4), neverGiven);
        QCOMPARE(workingFileLine(dir.filePath("MCMCCOUNTS.txt"), 8).split(' ', Qt::SkipEmptyParts),
                 (QStringList{"30", "70"}));
        // A composition typed again is the sample's only one.
        CountsDialog again(nullptr, 0, false);
        enterGrains(again, way);
        for (int row = 0; row < 5; ++row)
            type(again, row, 2, "");
        type(again, 1, 2, "1.4");
        QCOMPARE(again.label_comp->text(), QString("Average comp. 1.400+0.0000"));
    }

    void editedCountsReachTheGrains_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("typed") << "typed";
        QTest::newRow("pasted") << "pasted";
        QTest::newRow("imported") << "imported";
        QTest::newRow("reopened") << "reopened";
    }

    // An edit of a grain's counts is that grain's counts, however the sheet
    // was filled: its statistics and its working file follow, as they would
    // for a sheet typed with the new counts from the start.
    void editedCountsReachTheGrains()
    {
        QFETCH(QString, way);
        QString expectedAge;
        {
            CountsDialog typed(nullptr, 0, false);
            const QStringList grains = fiveGrains().replaceInStrings("20 80 2.3", "41 39 2.3");
            for (int row = 0; row < grains.size(); ++row)
                for (int column = 0; column < 3; ++column)
                    type(typed, row, column, grains[row].split(' ')[column]);
            fillHeader(typed);
            QVERIFY(QMetaObject::invokeMethod(&typed, "CenAge"));
            expectedAge = typed.CentralAgelineEdit->text();
        }
        std::unique_ptr<CountsDialog> d(new CountsDialog(nullptr, 0, false));
        d->show();
        enterGrains(*d, way == "reopened" ? QString("typed") : way);
        fillHeader(*d);
        QVERIFY(QMetaObject::invokeMethod(d.get(), "CenAge"));
        QVERIFY(d->CentralAgelineEdit->text() != expectedAge);
        if (way == "reopened") {
            ok(*d)->click();
            QVERIFY(d->OKed);
            d.reset(new CountsDialog(nullptr, 0, true));
            d->show();
            QCOMPARE(d->N_crystals, 5);
        }
        type(*d, 2, 0, "41");
        type(*d, 2, 1, "39");
        QCOMPARE(d->N_crystals, 5);
        QCOMPARE(d->Ns[2], 41.0);
        QCOMPARE(d->Ni[2], 39.0);
        QCOMPARE(d->CentralAgelineEdit->text(), expectedAge);
        fillHeader(*d);
        QMetaObject::invokeMethod(d.get(), "MytextChanged");
        QVERIFY(ok(*d)->isEnabled());
        ok(*d)->click();
        QVERIFY(d->OKed);
        QCOMPARE(workingFileLine(dir.filePath("MCMCCOUNTS.txt"), 7), expectedAge);
        QCOMPARE(workingFileLine(dir.filePath("MCMCCOUNTS.txt"), 10), QString("41 39 2.3"));
        // A sixth grain half typed below the others has no age yet: the age
        // shown goes until its Ni comes, and is then that of the six grains.
        if (way == "typed" || way == "pasted")
            addSixthGrain(*d, expectedAge);
    }

    void deletedGrainLeavesTheSheet_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("deletedRow");
        for (const char *way : {"typed", "pasted", "imported"})
            for (const int row : {0, 2, 5}) // the first, a middle and the last (typed) grain
                QTest::newRow(qPrintable(QString("%1, row %2").arg(way).arg(row))) << way << row;
    }

    // A grain's row deleted from a filled sheet with a grain typed below it:
    // the central age is that of a new sheet holding the remaining grains.
    void deletedGrainLeavesTheSheet()
    {
        QFETCH(QString, way);
        QFETCH(int, deletedRow);
        QStringList remaining = fiveGrains() << "25 25 2";
        remaining.removeAt(deletedRow);
        const QString expectedAge = typedSheetAge(remaining);
        CountsDialog d(nullptr, 0, false);
        d.show();
        enterGrains(d, way);
        fillHeader(d);
        QVERIFY(QMetaObject::invokeMethod(&d, "CenAge"));
        for (int column = 0; column < 3; ++column)
            type(d, 5, column, QString("25 25 2").split(' ')[column]);
        QCOMPARE(d.N_crystals, 6);
        d.CountTableWidget->clearSelection();
        d.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(deletedRow, 0, deletedRow, 4), true);
        d.del();
        QCOMPARE(d.N_crystals, 5);
        QVERIFY(QMetaObject::invokeMethod(&d, "CenAge"));
        QCOMPARE(d.CentralAgelineEdit->text(), expectedAge);
    }

    void rowAmongGrainsThatIsNoGrain_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("thirdRow");
        QTest::newRow("pasted, blank line") << "pasted" << "";
        QTest::newRow("pasted, grain without tracks") << "pasted" << "0 0 2";
        QTest::newRow("imported, grain without tracks") << "imported" << "0 0 2";
    }

    // A row among the grains that is no grain: the grains are the others, in
    // order, before and after a grain is typed below them and one is deleted.
    void rowAmongGrainsThatIsNoGrain()
    {
        QFETCH(QString, way);
        QFETCH(QString, thirdRow);
        const QStringList six = fiveGrains() << "25 25 2";
        const QString ageOfFive = typedSheetAge(fiveGrains());
        CountsDialog d(nullptr, 0, false);
        d.show();
        QStringList rows = fiveGrains();
        rows.insert(2, thirdRow);
        if (way == "pasted")
            pasteRows(d, 0, rows);
        else
            importRows(d, rows);
        fillHeader(d);
        QVERIFY(QMetaObject::invokeMethod(&d, "CenAge"));
        QCOMPARE(d.CentralAgelineEdit->text(), ageOfFive);
        for (int column = 0; column < 3; ++column)
            type(d, 6, column, QString("25 25 2").split(' ')[column]);
        QVERIFY(QMetaObject::invokeMethod(&d, "CenAge"));
        QCOMPARE(d.N_crystals, 6);
        QCOMPARE(d.CentralAgelineEdit->text(), typedSheetAge(six));
        d.CountTableWidget->clearSelection();
        d.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 4), true);
        d.del();
        QVERIFY(QMetaObject::invokeMethod(&d, "CenAge"));
        QCOMPARE(d.CentralAgelineEdit->text(), typedSheetAge(six.mid(1)));
    }

    // A paste's grain without a composition keeps none, wherever it stands;
    // a blank line among the grains stays blank.
    void pastedBlankLineTakesNoComposition()
    {
        CountsDialog d(nullptr, 0, false);
        d.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        QApplication::clipboard()->setText("12\t30\t1.5\n\n8\t20\t1.7\n20\t40");
        d.Mypaste();
        QStringList comp;
        for (int row = 0; row < 4; ++row)
            comp << d.formula(row, 2);
        QCOMPARE(comp, (QStringList{"1.5", "", "1.7", ""}));
        QCOMPARE(d.N_crystals, 3);
    }

    void noGrainRowIsNoGrainAnywhere_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("typed") << "typed";
        QTest::newRow("pasted") << "pasted";
        QTest::newRow("imported") << "imported";
    }

    // A 0 0 row among five grains is no grain: not counted, not in the mean
    // composition, not saved; a grain typed below the rows then keeps its
    // own composition.
    void noGrainRowIsNoGrainAnywhere()
    {
        QFETCH(QString, way);
        CountsDialog d(nullptr, 0, false);
        d.show();
        QStringList rows = fiveGrains();
        rows.insert(2, "0 0 2");
        if (way == "pasted") {
            pasteRows(d, 0, rows);
        } else if (way == "imported") {
            importRows(d, rows);
        } else {
            for (int row = 0; row < rows.size(); ++row)
                for (int column = 0; column < 3; ++column)
                    type(d, row, column, rows[row].split(' ')[column]);
        }
        fillHeader(d);
        QVERIFY(QMetaObject::invokeMethod(&d, "CenAge"));
        QCOMPARE(d.NoCrystals->text(), QString("No. of crystals 5"));
        QCOMPARE(d.label_comp->text(), QString("Average comp. 2.000+0.2236"));
        bool saved = false;
        QVERIFY(QMetaObject::invokeMethod(&d, "writeFile", Q_RETURN_ARG(bool, saved)));
        QVERIFY(saved);
        const QString file = dir.filePath("MCMCCOUNTS.txt");
        QCOMPARE(workingFileLine(file, 3).section(' ', 0, 0), QString("5"));
        QCOMPARE(workingFileLine(file, 4).section(' ', 0, 1), QString("2.000000 0.223607"));
        QStringList grainLines;
        for (int line = 8; line < 14; ++line)
            grainLines << workingFileLine(file, line);
        QCOMPARE(grainLines, fiveGrains() << QString());

        for (int column = 0; column < 3; ++column)
            type(d, 6, column, QString("25 25 2").split(' ')[column]);
        QCOMPARE(d.label_comp->text(), QString("Average comp. 2.000+0.2000"));
    }

    void importedKindIsReadBack_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("compositionLine");
        QTest::newRow("TrackKey Cl") << "grains.GRA" << 3 << "1.600000 0.141421 3";
        QTest::newRow("HeFTy Dpar") << "S1age" << 0 << "1.600000 0.100000 0";
    }

    // The kind an import named travels in the working file and comes back
    // with the sheet; a file without it reads as before.
    void importedKindIsReadBack()
    {
        QFETCH(QString, file);
        QFETCH(int, kind);
        CountsDialog d(nullptr, 0, false);
        QVERIFY(d.importCountFile(QStringLiteral(TEST_DATA_DIR "/sheets/") + file));
        QCOMPARE(d.KinPar, kind);
        bool saved = false;
        QVERIFY(QMetaObject::invokeMethod(&d, "writeFile", Q_RETURN_ARG(bool, saved)));
        QVERIFY(saved);
        const QString path = dir.filePath("MCMCCOUNTS.txt");
        QTEST(workingFileLine(path, 4), "compositionLine");
        CountsDialog back(nullptr, 0, true);
        QCOMPARE(back.KinPar, kind);
        QCOMPARE(back.N_crystals, d.N_crystals);
    }

    void pasteEmptyClipboardChangesNothing()
    {
        CountsDialog d(nullptr, 0, false);
        QApplication::clipboard()->setText(QString());
        d.Mypaste();
        QCOMPARE(d.N_crystals, 0);
        QVERIFY(!d.CountsIn);
    }

    void pasteBeyondCapacityStopsAtLastGrain()
    {
        CountsDialog d(nullptr, 0, false);
        QStringList lines;
        for (int i = 0; i < 600; ++i)
            lines << QString("%1\t%2").arg(i + 1).arg(i + 2);
        d.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        QApplication::clipboard()->setText(lines.join('\n'));
        ScriptedPrompts user;
        user.answerInformation(); // the grains past the last are left out, and the user told
        d.Mypaste();
        QVERIFY2(user.lastMessage("information").contains("200 pasted value(s)"),
                 qPrintable(user.lastMessage("information")));
        QCOMPARE(d.N_crystals, 500);
        QCOMPARE(d.Ns[499], 500.0);
        QCOMPARE(d.formula(500, 0), QString());
    }

    void sortByHeader()
    {
        CountsDialog d(nullptr, 0, false);
        d.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        QApplication::clipboard()->setText("12\t30\t1.5\n8\t20\t1.7\n20\t40\t1.1");
        d.Mypaste();
        d.my_sectionClicked(0);
        QStringList rows;
        for (int r = 0; r < 3; ++r)
            rows << d.formula(r, 0) + " " + d.formula(r, 1) + " " + d.formula(r, 2);
        QCOMPARE(rows, (QStringList{"8 20 1.7", "12 30 1.5", "20 40 1.1"}));
        QCOMPARE(d.SortLabel->text(), QString("Sorted by Ns"));
        QCOMPARE(d.SortLabel->palette().color(QPalette::WindowText), QColor(Qt::red));
        QCOMPARE(d.Ni[0], 20.0);
        d.my_sectionClicked(0);
        QCOMPARE(d.formula(0, 0), QString("20"));
        QCOMPARE(d.formula(0, 2), QString("1.1"));
        QCOMPARE(d.Ns[2], 8.0);
    }

    // A sort moves compositions, it never changes one: a negative composition
    // keeps its sign, typed or pasted, whether or not negative ones are
    // allowed (with them every click sorts ascending).
    void sortCompositionKeepsSign_data()
    {
        QTest::addColumn<int>("marrick");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QStringList>("second"); // the column after the second click
        const QStringList ascending{"-0.3", "0.1", "0.5"}, descending{"0.5", "0.1", "-0.3"};
        QTest::newRow("allowed, pasted") << 1 << "pasted" << ascending;
        QTest::newRow("allowed, typed") << 1 << "typed" << ascending;
        QTest::newRow("not allowed, pasted") << 0 << "pasted" << descending;
        QTest::newRow("not allowed, typed") << 0 << "typed" << descending;
    }

    void sortCompositionKeepsSign()
    {
        QFETCH(int, marrick);
        QFETCH(QString, way);
        QFETCH(QStringList, second);
        Marrick = marrick;
        CountsDialog d(nullptr, 0, false);
        const QStringList rows{"1 2 0.5", "3 4 -0.3", "5 6 0.1"};
        if (way == "pasted") {
            pasteRows(d, 0, rows);
        } else {
            for (int row = 0; row < rows.size(); ++row)
                for (int column = 0; column < 3; ++column)
                    type(d, row, column, rows[row].split(' ')[column]);
        }
        const auto compositions = [&d] { return QStringList{d.formula(0, 2), d.formula(1, 2), d.formula(2, 2)}; };
        d.my_sectionClicked(2);
        QCOMPARE(compositions(), (QStringList{"-0.3", "0.1", "0.5"}));
        QCOMPARE(d.formula(0, 0), QString("3"));
        d.my_sectionClicked(2);
        QCOMPARE(compositions(), second);
        QVERIFY(d.SortedByComp);
        QCOMPARE(d.formula(1, 0), QString("5"));
    }

    void sortOnEmptyColumnChangesNothing()
    {
        CountsDialog d(nullptr, 0, false);
        d.my_sectionClicked(4);
        QVERIFY(!d.SortAscend);
        QVERIFY(d.SortLabel->text().isEmpty());
    }

    void okButtonRule_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("all set") << "" << "" << true;
        QTest::newRow("Nd zero") << "NdlineEdit" << "0" << false;
        QTest::newRow("X empty") << "Xlocation" << "" << false;
        QTest::newRow("name empty") << "SampleID" << "" << false;
        QTest::newRow("zeta empty") << "zetalineEdit" << "" << false;
    }

    void okButtonRule()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, enabled);
        CountsDialog d(nullptr, 0, false);
        type(d, 0, 0, "12");
        type(d, 0, 1, "30"); // a grain is both its counts
        fillHeader(d);
        if (!field.isEmpty())
            d.findChild<QLineEdit *>(field)->setText(value);
        QMetaObject::invokeMethod(&d, "MytextChanged");
        QCOMPARE(ok(d)->isEnabled(), enabled);
    }

    // A grey OK names the calibration field that holds it back, and what the
    // field takes; once mended, the hint goes.
    void greyOkNamesTheField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("said");
        QTest::newRow("Nd 0") << "NdlineEdit" << "0" << "Nd \"0\" is below 1";
        QTest::newRow("Nd 0.5") << "NdlineEdit" << "0.5" << "Nd \"0.5\" is not a whole number";
        QTest::newRow("zeta empty") << "zetalineEdit" << "" << "enter Zeta";
        QTest::newRow("rho-d empty") << "Rho_dlineEdit" << "" << "enter Rho_d";
    }

    void greyOkNamesTheField()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, said);
        CountsDialog d(nullptr, 0, false);
        type(d, 0, 0, "12");
        type(d, 0, 1, "30"); // a grain is both its counts
        fillHeader(d);
        const QString before = d.findChild<QLineEdit *>(field)->text();
        d.findChild<QLineEdit *>(field)->setText(value);
        QMetaObject::invokeMethod(&d, "MytextChanged");
        QVERIFY(!ok(d)->isEnabled());
        QVERIFY2(d.okHint->text().contains(said), qPrintable(d.okHint->text()));
        QVERIFY(ok(d)->toolTip().contains(said));
        d.findChild<QLineEdit *>(field)->setText(before);
        QMetaObject::invokeMethod(&d, "MytextChanged");
        QVERIFY(ok(d)->isEnabled());
        QVERIFY(d.okHint->text().isEmpty());
        QVERIFY(ok(d)->toolTip().isEmpty());
    }

    void okFollowsEveryOrderOfEntry_data()
    {
        QTest::addColumn<bool>("headerFirst");
        QTest::addColumn<QString>("lastField");
        QTest::newRow("counts, then the header") << false << "";
        QTest::newRow("the header, then the counts") << true << "";
        QTest::newRow("the header but Z, the counts, then Z") << true << "Zlocation";
        QTest::newRow("the header but Nd, the counts, then Nd") << true << "NdlineEdit";
    }

    // Whatever the order the user fills the sheet in, OK is enabled once the
    // last field is filled, without leaving that field first.
    void okFollowsEveryOrderOfEntry()
    {
        QFETCH(bool, headerFirst);
        QFETCH(QString, lastField);
        CountsDialog d(nullptr, 0, false);
        auto enterHeader = [&] {
            fillHeader(d);
            if (!lastField.isEmpty())
                d.findChild<QLineEdit *>(lastField)->clear();
            // What leaving each field with its value does.
            QMetaObject::invokeMethod(&d, "MytextChanged");
            QMetaObject::invokeMethod(&d, "textChanged");
        };
        if (headerFirst)
            enterHeader();
        type(d, 0, 0, "12");
        type(d, 0, 1, "30");
        if (!headerFirst)
            enterHeader();
        if (!lastField.isEmpty()) {
            QVERIFY(!ok(d)->isEnabled());
            QTest::keyClicks(d.findChild<QLineEdit *>(lastField), "5000");
        }
        QVERIFY(ok(d)->isEnabled());
        QVERIFY(d.okHint->text().isEmpty());
    }

    void okHintNamesWhatIsMissing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("counts");
        QTest::addColumn<QString>("hint");
        QTest::newRow("no counts") << "" << "" << false
                                   << "To save the sheet: enter the grains' counts, or choose \"No Count Data\".";
        QTest::newRow("Z empty") << "Zlocation" << "" << true << "To save the sheet: enter Z.";
        QTest::newRow("name empty") << "SampleID" << "" << true
                                    << "To save the sheet: enter the sample name (\"Sample :\").";
        QTest::newRow("zeta empty") << "zetalineEdit" << "" << true << "To save the sheet: enter Zeta.";
        QTest::newRow("Nd zero") << "NdlineEdit" << "0" << true
                                 << "To save the sheet: Nd \"0\" is below 1.";
    }

    // Where OK stays grey, the sheet says which field keeps it so.
    void okHintNamesWhatIsMissing()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, counts);
        QFETCH(QString, hint);
        CountsDialog d(nullptr, 0, false);
        if (counts) {
            type(d, 0, 0, "12");
            type(d, 0, 1, "30"); // a grain is both its counts
        }
        fillHeader(d);
        if (!field.isEmpty())
            d.findChild<QLineEdit *>(field)->setText(value);
        QVERIFY(!ok(d)->isEnabled());
        QCOMPARE(d.okHint->text(), hint);
        QCOMPARE(ok(d)->toolTip(), hint);
    }

    // What the user types in a calibration field or Z stays as typed, past a
    // bound or with a comma too, and OK stays grey naming the field, the text
    // and the bound: no digit is dropped and a shorter number saved.
    void typedHeaderStaysAndGreysOk_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("hint");
        QTest::newRow("rho-d a digit past") << "Rho_dlineEdit" << "100000001" << "Rho_d \"100000001\" is above 100000000";
        QTest::newRow("Nd a digit past") << "NdlineEdit" << "10000001" << "Nd \"10000001\" is above 10000000";
        QTest::newRow("zeta a hundredth past") << "zetalineEdit" << "10000.01" << "Zeta \"10000.01\" is above 10000";
        QTest::newRow("Z a tenth past") << "Zlocation" << "50000.1" << "Z \"50000.1\" is above 50000";
        QTest::newRow("Nd with a thousands comma")
            << "NdlineEdit" << "5,000" << "Nd \"5,000\" is not a whole number: a count takes digits only (5000)";
        QTest::newRow("Nd with a thousands point")
            << "NdlineEdit" << "5.000" << "Nd \"5.000\" is not a whole number: a count takes digits only (5000)";
        QTest::newRow("zeta with two commas") << "zetalineEdit" << "3,50,5" << "Zeta \"3,50,5\" is not a number";
        QTest::newRow("rho-d with a decimal comma past its bound")
            << "Rho_dlineEdit" << "100000000,5" << "Rho_d \"100000000,5\" is above 100000000";
    }

    void typedHeaderStaysAndGreysOk()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, hint);
        CountsDialog d(nullptr, 0, false);
        d.show();
        type(d, 0, 0, "12");
        type(d, 0, 1, "30");
        fillHeader(d);
        auto *edit = d.findChild<QLineEdit *>(field);
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(edit->text(), typed);
        QVERIFY(!ok(d)->isEnabled());
        QCOMPARE(d.okHint->text(), "To save the sheet: " + hint + ".");
        QVERIFY(!QFile::exists(dir.filePath("MCMCCOUNTS.txt")) || QFile::remove(dir.filePath("MCMCCOUNTS.txt")));
        ok(d)->click();
        QVERIFY(!QFile::exists(dir.filePath("MCMCCOUNTS.txt")));
    }

    // A calibration is saved as typed, every digit and every trailing zero
    // (a decimal comma as the point the file holds).
    void calibrationSavedAsTyped_data()
    {
        QTest::addColumn<QString>("zeta");
        QTest::addColumn<QString>("rhoD");
        QTest::addColumn<QString>("nd");
        QTest::addColumn<QString>("line");
        QTest::newRow("usual") << "350" << "1234000" << "5000" << "1 350 1234000 5000";
        QTest::newRow("every digit") << "350.12345" << "1234567.891" << "10000000"
                                     << "1 350.12345 1234567.891 10000000";
        // A decimal comma reads as in the cells beside the fields.
        QTest::newRow("decimal commas") << "350,5" << "1234000,5" << "5000" << "1 350.5 1234000.5 5000";
        QTest::newRow("trailing zeros") << "251.700" << "998750.0" << "05000" << "1 251.700 998750.0 05000";
        QTest::newRow("exponent") << "3.5e2" << "1e6" << "5000" << "1 3.5e2 1e6 5000";
    }

    void calibrationSavedAsTyped()
    {
        QFETCH(QString, zeta);
        QFETCH(QString, rhoD);
        QFETCH(QString, nd);
        QFETCH(QString, line);
        CountsDialog d(nullptr, 0, false);
        d.show();
        type(d, 0, 0, "12");
        type(d, 0, 1, "30");
        fillHeader(d);
        d.zetalineEdit->setText(zeta);
        d.Rho_dlineEdit->setText(rhoD);
        d.NdlineEdit->setText(nd);
        QVERIFY2(ok(d)->isEnabled(), qPrintable(d.okHint->text()));
        ok(d)->click();
        QCOMPARE(workingFileLine(dir.filePath("MCMCCOUNTS.txt"), 3), line);
    }

    void aSheetComesBackAsItWasLeft_data() { addSeedRows(6); }

    // Seeded header, calibration and grain values typed, OK, and the sheet
    // read back from its working file as a reopened sample does: every
    // field and cell shows what was left.
    void aSheetComesBackAsItWasLeft()
    {
        QFETCH(quint32, seed);
        std::mt19937 random(seed);
        ShownFields left;
        {
            CountsDialog d(nullptr, 0, false);
            d.show();
            QApplication::setActiveWindow(&d);
            QVERIFY(QTest::qWaitForWindowActive(&d));
            const int grains = 2 + static_cast<int>(seed % 4);
            for (int r = 0; r < grains; ++r)
                typeGrainRow(d, r, {typedNumber(random, 1, 90, 0), typedNumber(random, 1, 90, 0),
                                    typedNumber(random, 1, 3, 1 + (seed + r) % 2)});
            retype(d.SampleID, QString("Rock %1").arg(seed));
            const QStringList place = typedPlace(random);
            retype(d.Xlocation, place[0]);
            retype(d.Ylocation, place[1]);
            retype(d.Zlocation, place[2]);
            retype(d.zetalineEdit, typedNumber(random, 200, 400, 1 + seed % 3));
            retype(d.Rho_dlineEdit, typedNumber(random, 1e5, 2e6, seed % 3));
            retype(d.NdlineEdit, typedNumber(random, 1000, 9000, 0));
            QMetaObject::invokeMethod(&d, "MytextChanged");
            QVERIFY(QMetaObject::invokeMethod(&d, "CenAge"));
            QVERIFY2(ok(d)->isEnabled(), qPrintable(d.okHint->text()));
            left = shownFields(&d);
            ok(d)->click();
            QVERIFY(d.OKed);
        }
        CountsDialog back(nullptr, 0, true);
        QCOMPARE(shownDifferences(left, shownFields(&back)), QString());
    }

    // A sheet left by "No Count Data" comes back with its calibration and
    // place as typed, and with the fields left empty empty (the file holds
    // 0 for an empty calibration, an empty field for an empty place); the
    // other sheets' files take the same place line.
    void noCountDataComesBackAsItWasLeft_data()
    {
        QTest::addColumn<QString>("zeta");
        QTest::addColumn<QString>("rhoD");
        QTest::addColumn<QString>("nd");
        QTest::addColumn<QStringList>("place");
        QTest::addColumn<QString>("placeLine");
        const QStringList typed{"12.50", "300", "1200.0"};
        QTest::newRow("typed with their zeros") << "251.700" << "998750" << "05000" << typed << "12.50 300 1200.0";
        QTest::newRow("left empty") << "" << "" << "" << typed << "12.50 300 1200.0";
        QTest::newRow("rho-d alone") << "" << "1.5e6" << "" << typed << "12.50 300 1200.0";
        QTest::newRow("X left empty") << "251.700" << "998750" << "05000" << QStringList{"", "300", "1200.0"}
                                      << " 300 1200.0";
        QTest::newRow("Z left empty") << "" << "" << "" << QStringList{"12.50", "300", ""} << "12.50 300 ";
        QTest::newRow("place left empty") << "" << "1.5e6" << "" << QStringList{"", "", ""} << "  ";
    }

    void noCountDataComesBackAsItWasLeft()
    {
        QFETCH(QString, zeta);
        QFETCH(QString, rhoD);
        QFETCH(QString, nd);
        QFETCH(QStringList, place);
        QFETCH(QString, placeLine);
        ShownFields left;
        {
            CountsDialog d(nullptr, 0, false);
            d.show();
            QApplication::setActiveWindow(&d);
            QVERIFY(QTest::qWaitForWindowActive(&d));
            retype(d.SampleID, "Rock");
            retype(d.Xlocation, place[0]);
            retype(d.Ylocation, place[1]);
            retype(d.Zlocation, place[2]);
            for (const auto &field : {qMakePair(d.zetalineEdit, zeta), qMakePair(d.Rho_dlineEdit, rhoD),
                                      qMakePair(d.NdlineEdit, nd)})
                retype(field.first, field.second);
            d.NoDataradioButton->click();
            QVERIFY(d.NODATA);
            left = shownFields(&d);
        }
        for (const char *file : {"MCMCCOUNTS.txt", "MCMCLENGTHS.txt", "MCMCHE.txt", "MCMCVR.txt"})
            QCOMPARE(workingFileLine(dir.filePath(file), 2), placeLine);
        CountsDialog back(nullptr, 0, true);
        QCOMPARE(shownDifferences(left, shownFields(&back)), QString());
    }

    void cancelAndEscape()
    {
        CountsDialog d(nullptr, 0, false);
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(d.isVisible()); // Escape does not close the sheet
        d.buttonBox->button(QDialogButtonBox::Cancel)->click();
        QVERIFY(d.CANCELLED);
        QVERIFY(!d.OKed);
        QVERIFY(!d.isVisible());
    }

    void frameCloseCountsAsCancel()
    {
        CountsDialog d(nullptr, 0, false);
        d.show();
        d.close();
        QVERIFY(d.CANCELLED);
        QVERIFY(!d.OKed);
    }

    void pasteBelowLastGrainRowIsBounded()
    {
        CountsDialog d(nullptr, 0, false);
        d.CountTableWidget->setRowCount(700);
        d.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(650, 0, 650, 0), true);
        QApplication::clipboard()->setText("1\t2");
        ScriptedPrompts user;
        user.answerInformation();
        d.Mypaste();
        QVERIFY(d.N_crystals <= CountsDialog::MaxGrains);
        QCOMPARE(d.formula(650, 0), QString());
    }

    void okWritesWorkingFile()
    {
        CountsDialog d(nullptr, 0, false);
        d.show();
        type(d, 0, 0, "12");
        type(d, 0, 1, "30");
        fillHeader(d);
        QMetaObject::invokeMethod(&d, "MytextChanged");
        QVERIFY(ok(d)->isEnabled());
        ok(d)->click();
        QVERIFY(d.OKed);
        QVERIFY(!d.CANCELLED);
        QVERIFY(!d.isVisible());
        QVERIFY(QFile::exists(dir.filePath("MCMCCOUNTS.txt")));
    }

    void noDataWritesEmptySample()
    {
        CountsDialog d(nullptr, 0, false);
        fillHeader(d);
        d.show();
        d.NoDataradioButton->click();
        QVERIFY(d.NODATA);
        QCOMPARE(d.N_crystals, 0);
        QVERIFY(!d.isVisible());
        QFile f(dir.filePath("MCMCCOUNTS.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
        QCOMPARE(lines.value(2), QString("0 350 1234000 5000"));
    }

    void copyKeyCopiesTableSelection()
    {
        CountsDialog d(nullptr, 0, false);
        d.CountsIn = true;
        d.setFormula(0, 0, "7");
        d.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        QApplication::clipboard()->setText("old");
        QFocusEvent focus(QEvent::FocusIn);
        d.eventFilter(d.CountTableWidget, &focus);
        QVERIFY(d.InTableWidget);
        QTest::keyPress(&d, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("old"));
        QTest::keyRelease(&d, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("7"));
    }

    void centralAgeFieldFocusNeedsCounts()
    {
        CountsDialog d(nullptr, 0, false);
        fillHeader(d);
        QFocusEvent focus(QEvent::FocusIn);
        d.eventFilter(d.CentralAgelineEdit, &focus);
        QVERIFY(!d.AgeDone);
        d.CountsIn = true;
        d.eventFilter(d.CentralAgelineEdit, &focus);
        QVERIFY(d.AgeDone);
        QVERIFY(d.CentralAgeradioButton->isChecked());
    }

    void titleFromOtherSheet()
    {
        {
            QFile f(dir.filePath("MCMCLENGTHS.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\nignored\n");
            QFile h(dir.filePath("MCMCHE.txt"));
            QVERIFY(h.open(QIODevice::WriteOnly));
            h.write("HeSample\n1\t2  3\nrest\n");
        }
        CountsDialog d(nullptr, 1, false);
        QCOMPARE(d.SampleID->text(), QString("HeSample"));
        QCOMPARE(d.RunName, QString("HeSample"));
        QCOMPARE(d.Xlocation->text(), QString("1"));
        QCOMPARE(d.Zlocation->text(), QString("3"));
    }

    void plotBoxesExcludeEachOther()
    {
        CountsDialog d(nullptr, 0, false);
        d.AgeCompcheckBox->setChecked(true);
        d.AgeCompcheckBox_2->setChecked(true);
        QVERIFY(!d.AgeCompcheckBox->isChecked());
        QCOMPARE(PlotAgevAge, 1);
        QVERIFY(d.AgevAgeCheck);
    }

    // Typed counts without compositions, their ages computed and plotted age
    // against age: no age becomes a grain's composition, on the sheet or in
    // the saved file.
    void ageAgainstAgeSavesNoCompositions()
    {
        CountsDialog d(nullptr, 0, false);
        d.show();
        const int counts[4][2] = {{12, 30}, {40, 20}, {5, 25}, {22, 22}};
        for (int row = 0; row < 4; ++row) {
            type(d, row, 0, QString::number(counts[row][0]));
            type(d, row, 1, QString::number(counts[row][1]));
        }
        fillHeader(d);
        QVERIFY(QMetaObject::invokeMethod(&d, "CenAge"));
        QVERIFY(!d.Composition);
        QVERIFY(!d.formula(0, 3).isEmpty()); // the ages are on the sheet
        d.AgeComp();
        for (int row = 0; row < 4; ++row)
            QVERIFY2(d.formula(row, 2).isEmpty(), qPrintable(d.formula(row, 2)));
        QVERIFY(QMetaObject::invokeMethod(&d, "writeFile"));
        QFile saved(dir.filePath("MCMCCOUNTS.txt"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(saved.readAll()).split('\n', Qt::SkipEmptyParts);
        for (int k = lines.size() - 4; k < lines.size(); ++k)
            QVERIFY2(lines.at(k).split(' ', Qt::SkipEmptyParts).size() == 2, qPrintable(lines.at(k))); // Ns, Ni
    }
};

QTEST_MAIN(TestCountsDialog)
#include "test_countsdialog.moc"
