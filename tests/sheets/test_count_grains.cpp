// The count sheet's grains are one list, whatever way they came in (typed
// key by key, pasted, set cell by cell, rows deleted): its count, mean
// composition, statistics, OK and saved file all take the same grains, a
// count that does not read is named at OK and never dropped, and a sheet
// without grains shows and saves nothing of grains that are gone.

#include "cell_keys.h"
#include "counts_test_support.h"
#include "../../src/sheets/ui_countsdialog.h"
#include "count_grains.h"
#include "countsdialog.h"
#include "fission_track_ages.h"
#include "personal_validators.h"
#include "run_state.h"
#include "scripted_prompts.h"
#include "shell_globals.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>
#include <cmath>

class TestCountGrains : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    static QPushButton *ok(CountsDialog &d) { return d.buttonBox->button(QDialogButtonBox::Ok); }

    // Keys as the user types a row: each cell's text then Tab; an empty
    // cell is passed over with Tab.
    static void typeRow(CountsDialog &d, int row, const QStringList &cells) { typeGrainRow(d, row, cells); }

    static void typeRows(CountsDialog &d, const QStringList &rows)
    {
        for (int row = 0; row < rows.size(); ++row)
            typeRow(d, row, rows[row].split(' '));
    }

    static void paste(CountsDialog &d, const QStringList &rows)
    {
        d.CountTableWidget->clearSelection();
        d.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        d.InACell1(0, 0);
        QStringList lines = rows;
        lines.replaceInStrings(" ", "\t");
        QApplication::clipboard()->setText(lines.join("\n"));
        d.Mypaste();
    }

    // Rows chosen by their row headers (a click, shift-click for the last),
    // then the Edit menu's Delete (the Delete key), which reaches del().
    static void deleteRowsByHeader(CountsDialog &d, int first, int last)
    {
        QHeaderView *header = d.CountTableWidget->verticalHeader();
        const auto centre = [header](int row) {
            return QPoint(header->width() / 2, header->sectionViewportPosition(row) + header->sectionSize(row) / 2);
        };
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre(first));
        if (last != first)
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(last));
        d.del();
    }

    // Keys as the user types rows (typeRow), the last cell left open in its
    // editor when leaveLastOpen is set: what was typed there is not yet in
    // the table.
    static void typeKeys(CountsDialog &d, const QStringList &rows, bool leaveLastOpen)
    {
        for (int row = 0; row + 1 < rows.size(); ++row)
            typeRow(d, row, rows[row].split(' '));
        QStringList last = rows.last().split(' ');
        const QString open = leaveLastOpen ? last.takeLast() : QString();
        typeRow(d, rows.size() - 1, last);
        typeIntoCurrentCell(d.CountTableWidget, open);
    }

    // The clipboard pasted with the Paste key into the chosen cell.
    static void pasteByKeys(CountsDialog &d, int row, int column, const QString &clipboard)
    {
        QTableWidget *table = d.CountTableWidget;
        QApplication::setActiveWindow(&d);
        table->setFocus();
        table->setCurrentCell(row, column);
        QApplication::clipboard()->setText(clipboard);
        QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
    }

    // A click on a column's header section, as the user sorts.
    static void clickColumnHeader(CountsDialog &d, int column)
    {
        QHeaderView *header = d.CountTableWidget->horizontalHeader();
        const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    }

    // Rows 0 .. rows - 1 as shown: Ns|Ni|Comp.
    static QStringList shownRows(const CountsDialog &d, int rows)
    {
        QStringList shown;
        for (int row = 0; row < rows; ++row)
            shown << QStringList{d.text(row, 0), d.text(row, 1), d.text(row, 2)}.join('|');
        return shown;
    }

    static QStringList headers(const CountsDialog &d)
    {
        QStringList texts;
        for (int column = 0; column < 4; ++column) {
            const QTableWidgetItem *item = d.CountTableWidget->horizontalHeaderItem(column);
            texts << (item ? item->text() : QString());
        }
        return texts;
    }

    static void setCalibration(CountsDialog &d, const QString &zeta, const QString &rhoD, const QString &nd)
    {
        d.zetalineEdit->setText(zeta);
        d.Rho_dlineEdit->setText(rhoD);
        d.NdlineEdit->setText(nd);
    }

    static void showStatistics(CountsDialog &d) { QVERIFY(QMetaObject::invokeMethod(&d, "CenAge")); }

    void writeSheetFile(const QByteArray &text) const
    {
        QFile file(dir.filePath("MCMCCOUNTS.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Laser-ablation grains ("Ns age error comp") typed by keys into the
    // given rows, converted to Ni equivalents with the sheet's box and saved
    // with OK: the Ni shown in each grain's row, the central age and the
    // saved file.
    void typeConvertAndSave(const QStringList &grains, const QVector<int> &rows, const QString &zeta,
                            const QString &nd, QStringList *ni, QString *age, QStringList *saved)
    {
        CountsDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        d.zetalineEdit->setText(zeta);
        d.NdlineEdit->setText(nd);
        chooseLaserAblation(d);
        for (int k = 0; k < grains.size(); ++k)
            typeRow(d, rows[k], grains[k].split(' '));
        QVERIFY(readsLaserAges(d));
        QCOMPARE(d.N_crystals, grains.size());
        QVERIFY(!ok(d)->isEnabled()); // OK waits for the conversion
        QVERIFY(d.ConvertAgecheckBox->isEnabled());
        QTest::mouseClick(d.ConvertAgecheckBox, Qt::LeftButton);
        QVERIFY(d.NiConverted);
        // Each grain stays as typed, its Ni equivalent beside it.
        for (int k = 0; k < rows.size(); ++k) {
            QStringList typed = grains[k].split(' ');
            if (typed.last().isEmpty())
                typed.removeLast();
            QStringList shown;
            for (int column = 0; column < typed.size(); ++column)
                shown << d.text(rows[k], column);
            QCOMPARE(shown, typed);
            *ni << d.text(rows[k], 4);
        }
        *age = d.CentralAgelineEdit->text();
        QVERIFY2(ok(d)->isEnabled(), qPrintable(d.okHint->text()));
        QTest::mouseClick(ok(d), Qt::LeftButton);
        *saved = savedLines();
    }

    QStringList savedLines() const
    {
        QFile file(dir.filePath("MCMCCOUNTS.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n');
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        MyDir = MyPath = dir.path();
    }

    void init() { freshCountSheetDirectory(dir); }

    void unreadableCountIsNamedAtOk_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("count");
        for (const int column : {0, 1})
            for (const char *count : {"2,5", "abc", "x30", "30x", "1.000", "1e400", "12.0", "5000.000", "+12"})
                QTest::newRow(qPrintable(QString("%1 %2").arg(column == 0 ? "Ns" : "Ni", count)))
                    << column << QString(count);
    }

    // A grain whose count does not read stays a grain: OK is held back
    // naming its row, column and text, and a forced save is refused; the
    // cell keeps what was typed.
    void unreadableCountIsNamedAtOk()
    {
        QFETCH(int, column);
        QFETCH(QString, count);
        CountsDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        QStringList first{"12", "30"};
        first[column] = count;
        typeRow(d, 0, first);
        typeRow(d, 1, {"8", "20"});
        typeRow(d, 2, {"5", "10"});
        QCOMPARE(d.CountTableWidget->item(0, column)->data(Qt::EditRole).toString(), count);
        QCOMPARE(d.CountTableWidget->item(0, column)->text(), count); // shown as typed
        QVERIFY(!ok(d)->isEnabled());
        const QString cell = QString("row 1, %1").arg(column == 0 ? "Ns" : "Ni");
        QVERIFY2(d.okHint->text().contains(cell) && d.okHint->text().contains(count), qPrintable(d.okHint->text()));

        ScriptedPrompts user;
        user.answerWarning();
        bool saved = true;
        QVERIFY(QMetaObject::invokeMethod(&d, "writeFile", Q_RETURN_ARG(bool, saved)));
        QVERIFY(!saved);
        QVERIFY(user.asked.value(0).text.contains(cell));
        QVERIFY(savedLines().isEmpty());
    }

    // Rows typed one column too far (Ns empty, the composition in the age
    // column) are grains to mend, not grains of the mean: the mean is the
    // one grain's composition that reads, and OK names the first such row.
    void misplacedRowsStayOutOfTheMean()
    {
        CountsDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        typeRow(d, 0, {"30", "70", "4.2"});
        typeRow(d, 1, {"", "45", "55", "4.5"});
        typeRow(d, 2, {"", "50", "60", "4.8"});
        QCOMPARE(d.label_comp->text(), QString("Average comp. 4.200+0.0000"));
        QCOMPARE(d.NoCrystals->text(), QString("No. of crystals 1"));
        QVERIFY(d.okHint->text().contains("row 2, Ns"));
        QCOMPARE(d.formula(1, 2), QString("55")); // what was typed stays
        // The age column is the sheet's: a key there is no entry, and the
        // user is told where the layout takes one.
        QCOMPARE(d.formula(1, 3), QString());
        QVERIFY2(QToolTip::text().contains("Age (Ma)"), qPrintable(QToolTip::text()));
    }

    void noGrainRowsByEveryWayIn_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("typed") << "typed";
        QTest::newRow("set cell by cell") << "set cell by cell";
        QTest::newRow("pasted") << "pasted";
    }

    // A 0 0 row (with a composition) between two grains is no grain, by every
    // way in: two crystals, their mean, two grain lines and their kinetic line.
    void noGrainRowsByEveryWayIn()
    {
        QFETCH(QString, way);
        const QStringList rows{"30 70 2.1", "0 0 9.5", "45 55 1.9"};
        CountsDialog d(nullptr, 0, false);
        d.show();
        if (way == "typed") {
            typeRows(d, rows);
        } else if (way == "pasted") {
            paste(d, rows);
        } else {
            for (int row = 0; row < rows.size(); ++row)
                for (int column = 0; column < 3; ++column)
                    d.setFormula(row, column, rows[row].split(' ')[column]);
        }
        fillHeader(d);
        QCOMPARE(d.NoCrystals->text(), QString("No. of crystals 2"));
        QCOMPARE(d.label_comp->text(), QString("Average comp. 2.000+0.1414"));
        QVERIFY2(ok(d)->isEnabled(), qPrintable(d.okHint->text()));
        QTest::mouseClick(ok(d), Qt::LeftButton);
        const QStringList lines = savedLines();
        QCOMPARE(lines.value(2).section(' ', 0, 0), QString("2"));
        QCOMPARE(lines.value(3).section(' ', 0, 1), QString("2.000000 0.141421"));
        QCOMPARE(lines.mid(7, 3), (QStringList{"30 70 2.1", "45 55 1.9", ""}));
    }

    // A grain counted with Ns > 0 and Ni = 0 is a grain of the central age
    // as in Galbraith's model (by hand: 135.76 +- 25.01 Ma, P(chi2) 0.172;
    // without it the four give 124.78 Ma, P(chi2) 0.995), and is saved.
    void grainWithoutInducedTracksCounts()
    {
        CountsDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        setCalibration(d, "350", "1200000", "5000");
        typeRows(d, {"5 8", "5 8", "7 13", "28 46", "4 0"});
        showStatistics(d);
        QCOMPARE(d.NoCrystals->text(), QString("No. of crystals 5"));
        QCOMPARE(d.CentralAgelineEdit->text(), QString::fromUtf8("135.76\u00b125.01"));
        QCOMPARE(d.Pchisqlabel->text(), QString("P(chisq) = 0.172"));
        QTest::mouseClick(ok(d), Qt::LeftButton);
        QCOMPARE(savedLines().value(11).trimmed(), QString("4 0"));
    }

    void zeroSpontaneousTracksGiveThePooledLimit_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("as counted") << QStringList{"0 12", "0 30", "0 8", "0 45", "0 20"};
        QTest::newRow("reversed") << QStringList{"0 20", "0 45", "0 8", "0 30", "0 12"};
    }

    // No grain with a spontaneous track: the age 0 with the 95 % upper limit
    // of the 115 induced tracks pooled (5.54 Ma), in any row order, in the
    // sheet and in the routine the plots and conversions share.
    void zeroSpontaneousTracksGiveThePooledLimit()
    {
        QFETCH(QStringList, rows);
        CountsDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        setCalibration(d, "350", "1200000", "5000");
        typeRows(d, rows);
        showStatistics(d);
        QCOMPARE(d.CentralAgelineEdit->text(), QString::fromUtf8("0.00\u00b15.54"));
        QVector<double> ns, ni;
        for (const QString &row : rows) {
            ns << row.section(' ', 0, 0).toDouble();
            ni << row.section(' ', 1, 1).toDouble();
        }
        ftages::CentralAgeOptions plotOptions;
        plotOptions.noInducedAsOneGrain = true;
        const ftages::CentralAge shared =
            ftages::centralAge(ns.constData(), ni.constData(), ns.size(), 5000, 350, 1200000, plotOptions);
        QCOMPARE(QString::number(shared.stdErr, 'f', 2), QString("5.54"));
        QCOMPARE(shared.age, 0.0);
    }

    // Rows deleted by their headers leave nothing: the mean and the saved
    // kinetic line are the remaining grains'; with every row gone the sheet
    // shows no age and no mean, and saves no composition.
    void deletedRowsLeaveNothingBehind()
    {
        CountsDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        paste(d, {"30 70 2.5", "45 55 1.8", "20 80 2.2", "38 62 1.8"});
        showStatistics(d);
        deleteRowsByHeader(d, 0, 0);
        QCOMPARE(d.NoCrystals->text(), QString("No. of crystals 3"));
        QCOMPARE(d.label_comp->text(), QString("Average comp. 1.933+0.2309"));
        QTest::mouseClick(ok(d), Qt::LeftButton);
        QCOMPARE(savedLines().value(3).section(' ', 0, 1), QString("1.933333 0.230940"));

        deleteRowsByHeader(d, 0, 3);
        QCOMPARE(d.NoCrystals->text(), QString("No. of crystals 0"));
        QCOMPARE(d.CentralAgelineEdit->text(), QString());
        QCOMPARE(d.PooledAgeqlabel->text(), QString());
        QCOMPARE(d.Dispersionqlabel->text(), QString());
        QCOMPARE(d.label_comp->text(), QString());
        QVERIFY(!ok(d)->isEnabled());
        QTest::mouseClick(d.NoDataradioButton, Qt::LeftButton);
        QCOMPARE(savedLines().value(2).section(' ', 0, 0), QString("0"));
        QCOMPARE(savedLines().value(3), QString("-100.000000 -100.000000"));
    }

    void decimalCommaIsReadInDecimalsTypedOrPasted_data()
    {
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("cell");
        for (const bool pasted : {false, true}) {
            const char *way = pasted ? "pasted" : "typed";
            QTest::newRow(qPrintable(QString("%1 Ni").arg(way))) << pasted << 1 << "row 2, Ni";
            QTest::newRow(qPrintable(QString("%1 Comp").arg(way))) << pasted << 2 << "row 2, Comp";
        }
    }

    // A 2,5 typed or pasted (from a spreadsheet of any locale) is read as
    // 2.5 in a composition, while a count shows it as typed or pasted (a
    // comma in tracks counted may part thousands) and refuses it.
    void decimalCommaIsReadInDecimalsTypedOrPasted()
    {
        QFETCH(bool, pasted);
        QFETCH(int, column);
        QFETCH(QString, cell);
        CountsDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        QStringList second{"8", "20", "1.8"};
        second[column] = "2,5";
        const QStringList rows{"12 30 1.9", second.join(' '), "5 10 1.5"};
        if (pasted)
            paste(d, rows);
        else
            typeRows(d, rows);
        const QString shown = column == 2 ? "2.5" : "2,5";
        QCOMPARE(d.formula(1, column), shown);
        QCOMPARE(d.CountTableWidget->item(1, column)->text(), shown);
        if (column == 2) {  // a composition of 2.5
            QVERIFY2(ok(d)->isEnabled(), qPrintable(d.okHint->text()));
            QCOMPARE(d.N_crystals, 3);
            return;
        }
        // Tracks counted are whole: an Ni of 2.5 is refused, typed or pasted
        // (only a conversion of laser-ablation ages makes fractional Ni).
        QVERIFY(!ok(d)->isEnabled());
        QVERIFY2(d.okHint->text().contains(cell) && d.okHint->text().contains(shown), qPrintable(d.okHint->text()));
    }

    // A composition that is no number (nan, inf pasted) is refused by its
    // cell; it never makes the mean nor allows negative compositions.
    void pastedNotANumberCompositionIsRefused()
    {
        CountsDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        paste(d, {"12 30 nan", "8 20 inf", "5 10 1.5"});
        QCOMPARE(d.label_comp->text(), QString("Average comp. 1.500+0.0000"));
        QVERIFY(!d.EffClcheckBox->isChecked());
        QVERIFY(!ok(d)->isEnabled());
        QVERIFY2(d.okHint->text().contains("row 1, Comp"), qPrintable(d.okHint->text()));
    }

    void zeroCalibrationRefusedInItsField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("zeta") << "Zeta";
        QTest::newRow("rho-d") << "Rho_d";
    }

    // Zeta and rho-d of 0 are refused as typed, as the other count fields
    // refuse their bounds, not first at OK.
    void zeroCalibrationRefusedInItsField()
    {
        QFETCH(QString, field);
        CountsDialog d(nullptr, 0, false);
        d.show();
        typeRows(d, {"30 70", "45 55"});
        fillHeader(d);
        QLineEdit *edit = field == "Zeta" ? d.zetalineEdit : d.Rho_dlineEdit;
        edit->clear();
        QTest::keyClicks(edit, "0");
        QCOMPARE(edit->text(), QString("0"));
        QVERIFY(!edit->hasAcceptableInput());
        QVERIFY(!ok(d)->isEnabled());
        QVERIFY2(d.okHint->text().contains(field) && d.okHint->text().contains("above 0"),
                 qPrintable(d.okHint->text()));
    }

    void everyCellKeepsItsColumn_data()
    {
        QTest::addColumn<QString>("way");    // "pasted" (Paste key at row 1, Ns) or "typed" (keys)
        QTest::addColumn<QString>("input");  // the clipboard, or rows typed (blank-separated; "_" an empty cell)
        QTest::addColumn<QString>("action"); // then: "", "sort Ns", "sort Comp", "delete row 1"
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("told");   // what the user is told of fields left out
        QTest::addColumn<QString>("held");   // what holds OK back; empty: saved
        QTest::addColumn<QStringList>("saved");
        const QString three = "5\t10\t1.3\n12\t30\n8\t20\t1.5\n";
        const QStringList threeShown{"5|10|1.3", "12|30|", "8|20|1.5"};
        const QStringList threeSaved{"5 10 1.3", "12 30", "8 20 1.5"};
        QTest::newRow("blank composition stays blank")
            << "pasted" << three << "" << threeShown << "" << "" << threeSaved;
        QTest::newRow("trailing tabs keep the count layout")
            << "pasted" << "12\t30\t1.5\t\n8\t20\t1.3\t\n" << "" << QStringList{"12|30|1.5", "8|20|1.3"} << ""
            << "" << QStringList{"12 30 1.5", "8 20 1.3"};
        QTest::newRow("empty Ni field stays empty")
            << "pasted" << "30\t\t4.2" << "" << QStringList{"30||4.2"} << "" << "row 1, Ni" << QStringList();
        QTest::newRow("comma-separated line")
            << "pasted" << "12,30,1.5\n8,20,1.3" << "" << QStringList{"12|30|1.5", "8|20|1.3"} << "" << ""
            << QStringList{"12 30 1.5", "8 20 1.3"};
        QTest::newRow("fourth and fifth fields have no column")
            << "pasted" << "12\t30\t1.5\t85.8\t29.3\n8\t20\t1.3\t82.4\t26" << ""
            << QStringList{"12|30|1.5", "8|20|1.3"} << "4 pasted value(s)" << ""
            << QStringList{"12 30 1.5", "8 20 1.3"};
        QTest::newRow("sorted by Ns")
            << "pasted" << three << "sort Ns" << QStringList{"5|10|1.3", "8|20|1.5", "12|30|"} << "" << ""
            << QStringList{"5 10 1.3", "8 20 1.5", "12 30"};
        QTest::newRow("sorted by Comp, the empty last")
            << "pasted" << three << "sort Comp" << QStringList{"5|10|1.3", "8|20|1.5", "12|30|"} << "" << ""
            << QStringList{"5 10 1.3", "8 20 1.5", "12 30"};
        QTest::newRow("typed, sorted with the last cell still open")
            << "typed" << "5 10 1.3\n12 30\n8 20 1.5" << "sort Ns" << QStringList{"5|10|1.3", "8|20|1.5", "12|30|"}
            << "" << "" << QStringList{"5 10 1.3", "8 20 1.5", "12 30"};
        QTest::newRow("first row deleted by its header")
            << "pasted" << three << "delete row 1" << QStringList{"12|30|", "8|20|1.5", "||"} << "" << ""
            << QStringList{"12 30", "8 20 1.5"};
    }

    // Pasted or typed, sorted or deleted, each value stays in its column as
    // entered: an empty field is an empty cell, a grain without a
    // composition keeps none (shown and saved), the block's width never
    // changes the layout, and a field with no column is left out with the
    // user told.
    void everyCellKeepsItsColumn()
    {
        QFETCH(QString, way);
        QFETCH(QString, input);
        QFETCH(QString, action);
        QFETCH(QStringList, shown);
        QFETCH(QString, told);
        QFETCH(QString, held);
        QFETCH(QStringList, saved);
        CountsDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        ScriptedPrompts user;
        if (!told.isEmpty())
            user.answerInformation();
        if (way == "pasted")
            pasteByKeys(d, 0, 0, input);
        else
            typeKeys(d, input.split('\n'), action.startsWith("sort"));
        if (action == "sort Ns")
            clickColumnHeader(d, 0);
        else if (action == "sort Comp")
            clickColumnHeader(d, 2);
        else if (action == "delete row 1")
            deleteRowsByHeader(d, 0, 0);
        QCOMPARE(shownRows(d, shown.size()), shown);
        QVERIFY2(!headers(d).contains("ICPMS Age (Ma)"), qPrintable(headers(d).join('|'))); // the count layout
        if (!told.isEmpty())
            QVERIFY2(user.lastMessage("information").contains(told), qPrintable(user.lastMessage("information")));
        if (!held.isEmpty()) {
            QVERIFY(!ok(d)->isEnabled());
            QVERIFY2(d.okHint->text().contains(held), qPrintable(d.okHint->text()));
            return;
        }
        QVERIFY2(ok(d)->isEnabled(), qPrintable(d.okHint->text()));
        QTest::mouseClick(ok(d), Qt::LeftButton);
        const QStringList lines = savedLines();
        QStringList grainLines = lines.mid(7, saved.size());
        for (QString &line : grainLines)
            line = line.trimmed(); // a grain without a composition ends with its empty field
        QCOMPARE(grainLines, saved);
        QVERIFY2(!lines.value(3).startsWith("-100"), qPrintable(lines.value(3))); // the compositions' mean
    }

    void countsAreWholeNumbersAtOk_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("ni");     // as entered
        QTest::addColumn<QString>("shown");  // as the cell shows it and OK names it
        QTest::newRow("typed 1.500") << "typed" << "1.500" << "1.500";
        QTest::newRow("typed 2.5") << "typed" << "2.5" << "2.5";
        QTest::newRow("pasted 1,234") << "pasted" << "1,234" << "1,234";
        QTest::newRow("typed 20.0") << "typed" << "20.0" << "20.0";
        QTest::newRow("pasted 20.0") << "pasted" << "20.0" << "20.0";
        QTest::newRow("typed abc") << "typed" << "abc" << "abc";
        QTest::newRow("typed nan") << "typed" << "nan" << "nan";
    }

    // Tracks counted are whole: a Ni with a fraction, or no number, holds OK
    // back naming the row, the column and the text, and is never saved.
    void countsAreWholeNumbersAtOk()
    {
        QFETCH(QString, way);
        QFETCH(QString, ni);
        QFETCH(QString, shown);
        CountsDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        if (way == "typed")
            typeRows(d, {"12 " + ni + " 1.5", "8 20 1.3"});
        else
            pasteByKeys(d, 0, 0, "12\t" + ni + "\t1.5\n8\t20\t1.3");
        QCOMPARE(d.text(0, 1), shown);
        QVERIFY(!ok(d)->isEnabled());
        QVERIFY2(d.okHint->text().contains("row 1, Ni") && d.okHint->text().contains(shown),
                 qPrintable(d.okHint->text()));
        ScriptedPrompts user;
        user.answerWarning();
        bool saved = true;
        QVERIFY(QMetaObject::invokeMethod(&d, "writeFile", Q_RETURN_ARG(bool, saved)));
        QVERIFY(!saved);
        QVERIFY(savedLines().isEmpty());
    }

    // Laser-ablation grains typed with an empty row between them: each
    // grain keeps its own age error (the grain without spontaneous tracks
    // takes the Ni whose upper-limit age is its error), the conversion writes
    // each grain's Ni equivalent in its own row, and the statistics and the
    // saved file are those of the same grains typed without the gap. The
    // sheet reopens what it saved, Ni equivalents with decimals and all.
    void laserAblationErrorsStayWithTheirGrains_data()
    {
        QTest::addColumn<QStringList>("grains"); // Ns, age, error, composition
        QTest::addColumn<QString>("zeta");
        QTest::addColumn<QString>("nd");
        // Given the calibration, the error dates the grain without
        // spontaneous tracks; searched, every grain's error weighs in the fit.
        QTest::newRow("calibration given, a grain without spontaneous tracks")
            << QStringList{"16 50.2 12.8 1.5", "0 0 30.5 1.6", "7 21.3 8.4 1.2"} << "350" << "5000";
        QTest::newRow("calibration searched")
            << QStringList{"16 50.2 12.8 1.5", "25 80.4 17.1 1.6", "7 21.3 8.4 1.2"} << "" << "";
        QTest::newRow("a grain without a composition")
            << QStringList{"16 50.2 12.8 1.5", "25 80.4 17.1 ", "7 21.3 8.4 1.2"} << "350" << "5000";
    }

    void laserAblationErrorsStayWithTheirGrains()
    {
        QFETCH(QStringList, grains);
        QFETCH(QString, zeta);
        QFETCH(QString, nd);
        QStringList niApart, savedApart, niTogether, savedTogether;
        QString ageApart, ageTogether;
        typeConvertAndSave(grains, {0, 2, 3}, zeta, nd, &niApart, &ageApart, &savedApart);
        typeConvertAndSave(grains, {0, 1, 2}, zeta, nd, &niTogether, &ageTogether, &savedTogether);
        if (QTest::currentTestFailed())
            return;
        if (grains[1].startsWith("0 ")) {
            const double zeroTrackNi = CountsDialog::getNifromError(30.5, 350, 1234000);
            QVERIFY(zeroTrackNi > 1.0);
            QCOMPARE(niApart.value(1), numberFieldText(std::round(zeroTrackNi * 1000.0) / 1000.0));
        }
        QCOMPARE(niApart, niTogether);
        QVERIFY(!ageApart.isEmpty());
        QCOMPARE(ageApart, ageTogether);
        QCOMPARE(savedApart, savedTogether);
        // The grain's composition is saved as given, and none where none was.
        const QString composition = grains[1].section(' ', 3, 3);
        const QString line = grains[1].section(' ', 0, 0) + " " + niApart.value(1) + " " + composition;
        QVERIFY2(savedApart.contains(line), qPrintable(savedApart.join('|')));

        CountsDialog reopened(nullptr, 0, true);
        QCOMPARE(reopened.N_crystals, 3);
        QVERIFY2(ok(reopened)->isEnabled(), qPrintable(reopened.okHint->text()));
    }

    // A laser-ablation row that does not read would be left out of the
    // conversion and then stand, its age and error read as Ni and a
    // composition, as a count grain: the ages convert once every row reads.
    void laserAblationAgesConvertOnceEveryRowReads_data()
    {
        QTest::addColumn<QString>("cell"); // the last grain's composition
        QTest::addColumn<QString>("hint");
        QTest::newRow("two points") << "1.2.3" << "To save the sheet: row 3, Comp: \"1.2.3\" is not a number";
        QTest::newRow("text") << "abc" << "To save the sheet: row 3, Comp: \"abc\" is not a number";
    }
    void laserAblationAgesConvertOnceEveryRowReads()
    {
        QFETCH(QString, cell);
        CountsDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        d.zetalineEdit->setText("350");
        d.NdlineEdit->setText("5000");
        chooseLaserAblation(d);
        typeRow(d, 0, {"16", "50.2", "12.8", "1.5"});
        typeRow(d, 2, {"7", "21.3", "8.4", cell});
        QVERIFY(readsLaserAges(d));
        QFETCH(QString, hint);
        QVERIFY2(d.okHint->text().startsWith(hint), qPrintable(d.okHint->text()));
        QVERIFY(!d.ConvertAgecheckBox->isEnabled());
        QTest::mouseClick(d.ConvertAgecheckBox, Qt::LeftButton);
        QVERIFY(!d.NiConverted);
        QCOMPARE(d.text(2, 3), cell); // the text typed stays for the user to mend

        typeRow(d, 2, {"7", "21.3", "8.4", "1.2"});
        QVERIFY(d.ConvertAgecheckBox->isEnabled());
        QTest::mouseClick(d.ConvertAgecheckBox, Qt::LeftButton);
        QVERIFY(d.NiConverted);
        QCOMPARE(d.N_crystals, 2);
        QCOMPARE(d.text(2, 3), QString("1.2"));
        QVERIFY2(ok(d)->isEnabled(), qPrintable(d.okHint->text()));
    }

    void compositionGroupsNeedEveryGrainsComposition_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QByteArray>("groups"); // the working file's composition line and groups
        QTest::addColumn<bool>("held");
        const QByteArray bounds("1.000000 -0.500000\n2\n0.5 1.0\n1.0 1.5\n");
        const QByteArray none("0.950000 0.353553\n1\n2 0 0 \n");
        QTest::newRow("typed, composition groups") << "typed" << bounds << true;
        QTest::newRow("pasted, composition groups") << "pasted" << bounds << true;
        QTest::newRow("typed, no groups") << "typed" << none << false;
        QTest::newRow("pasted, no groups") << "pasted" << none << false;
    }

    // With the grains split into composition groups, a grain added without
    // a composition can be placed in none: OK is held naming its row and
    // column, a forced save is refused, and the grain's composition lets OK
    // save it. Without groups such a grain is saved as it is.
    void compositionGroupsNeedEveryGrainsComposition()
    {
        QFETCH(QString, way);
        QFETCH(QByteArray, groups);
        QFETCH(bool, held);
        writeSheetFile("S1\n10.5 -3 1200\n2 350 1234000 5000.000000\n" + groups + "\n5 10 1.2\n6 11 0.7\n");
        CountsDialog d(nullptr, 0, true);
        d.show();
        QCOMPARE(d.N_crystals, 2);
        QVERIFY2(ok(d)->isEnabled(), qPrintable(d.okHint->text()));
        if (way == "typed")
            typeRow(d, 2, {"9", "12"});
        else
            pasteByKeys(d, 2, 0, "9\t12");
        QCOMPARE(d.text(2, 0), QString("9"));
        if (!held) {
            QVERIFY2(ok(d)->isEnabled(), qPrintable(d.okHint->text()));
            QCOMPARE(d.N_crystals, 3);
            QTest::mouseClick(ok(d), Qt::LeftButton);
            QVERIFY2(savedLines().contains("9 12 "), qPrintable(savedLines().join('|')));
            return;
        }
        QVERIFY(!ok(d)->isEnabled());
        QVERIFY2(d.okHint->text().contains("row 3, Comp"), qPrintable(d.okHint->text()));
        {
            ScriptedPrompts user;
            user.answerWarning();
            bool saved = true;
            QVERIFY(QMetaObject::invokeMethod(&d, "writeFile", Q_RETURN_ARG(bool, saved)));
            QVERIFY(!saved);
            QVERIFY2(user.asked.value(0).text.contains("row 3, Comp"), qPrintable(user.asked.value(0).text));
        }
        if (way == "typed")
            typeRow(d, 2, {"9", "12", "0.8"});
        else
            pasteByKeys(d, 2, 0, "9\t12\t0.8");
        QVERIFY2(ok(d)->isEnabled(), qPrintable(d.okHint->text()));
        QCOMPARE(d.N_crystals, 3);
        QTest::mouseClick(ok(d), Qt::LeftButton);
        QVERIFY2(savedLines().contains("9 12 0.8"), qPrintable(savedLines().join('|')));
    }

    // The grain list itself: which rows are grains, which are none.
    void grainListRows_data()
    {
        QTest::addColumn<QString>("ns");
        QTest::addColumn<QString>("ni");
        QTest::addColumn<int>("grains");
        QTest::addColumn<bool>("refused");
        QTest::newRow("empty") << "" << "" << 0 << false;
        QTest::newRow("0 0") << "0" << "0" << 0 << false;
        QTest::newRow("Ns alone") << "12" << "" << 0 << true;
        QTest::newRow("Ni alone") << "" << "12" << 0 << true;
        QTest::newRow("Ni 0") << "4" << "0" << 1 << false;
        QTest::newRow("Ns 0") << "0" << "12" << 1 << false;
        QTest::newRow("5000.000") << "12" << "5000.000" << 0 << true; // digits alone, even when whole
        QTest::newRow("thousands point") << "12" << "5.000" << 0 << true;
        QTest::newRow("Ns 2.5") << "2.5" << "12" << 0 << true;
    }

    void grainListRows()
    {
        QFETCH(QString, ns);
        QFETCH(QString, ni);
        QFETCH(int, grains);
        QFETCH(bool, refused);
        const count_grains::Grains list = count_grains::read({{ns, ni, QString()}});
        QCOMPARE(list.grains.size(), grains);
        QCOMPARE(!list.refusal.isEmpty(), refused);
        if (refused)
            QVERIFY2(list.refusal.startsWith("row 1, N"), qPrintable(list.refusal));
    }

    // Beside Ns, a laser-ablation row holds the grain's age; a grain without
    // spontaneous tracks has none, and holds there the equivalent count an
    // import gives it ((P/sP)^2, 10000 for a ratio known to 1 %).
    void laserAblationRows_data()
    {
        QTest::addColumn<QStringList>("row"); // Ns, age, error, composition
        QTest::addColumn<QString>("refusal");
        QTest::newRow("dated grain") << QStringList{"16", "50.2", "12.8", "1.5"} << QString();
        QTest::newRow("age past the Earth's") << QStringList{"16", "4601", "12.8", "1.5"}
                                              << "row 1, ICPMS Age (Ma): 4601 lies outside 0 to 4600";
        QTest::newRow("no spontaneous tracks, equivalent count")
            << QStringList{"0", "10000", "3.1", "1.2"} << QString();
        QTest::newRow("no spontaneous tracks, count past a grain's")
            << QStringList{"0", "100001", "3.1", "1.2"} << "row 1, ICPMS Age (Ma): 100001 lies outside 0 to";
    }

    void laserAblationRows()
    {
        QFETCH(QStringList, row);
        QFETCH(QString, refusal);
        const count_grains::Grains list = count_grains::read(QVector<QStringList>{row}, count_grains::laserLayout());
        QCOMPARE(list.grains.size(), refusal.isEmpty() ? 1 : 0);
        QVERIFY2(refusal.isEmpty() ? list.refusal.isEmpty() : list.refusal.startsWith(refusal),
                 qPrintable(list.refusal));
    }
};

QTEST_MAIN(TestCountGrains)
#include "test_count_grains.moc"
