// The count sheet's layout, external-detector counts or laser-ablation ages,
// is the user's choice in the box above the table: keys and pastes fill the
// columns of the layout chosen and never choose another one. A pasted block
// of the other layout is offered that layout or refused, and a layout left
// holding values it cannot read holds OK naming them.

#include "cell_keys.h"
#include "counts_test_support.h"
#include "../../src/sheets/ui_countsdialog.h"
#include "countsdialog.h"
#include "run_state.h"
#include "scripted_prompts.h"
#include "shell_globals.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

class TestCountLayout : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    static QPushButton *ok(CountsDialog &d) { return d.buttonBox->button(QDialogButtonBox::Ok); }

    // The box that chooses the layout, as the user finds it above the table.
    static QComboBox *layoutBox(CountsDialog &d) { return d.findChild<QComboBox *>("LayoutcomboBox"); }

    static QStringList headers(const CountsDialog &d)
    {
        QStringList texts;
        for (int column = 0; column < 4; ++column) {
            const QTableWidgetItem *item = d.CountTableWidget->horizontalHeaderItem(column);
            texts << (item ? item->text() : QString());
        }
        return texts;
    }

    static QStringList countHeaders() { return {"Ns", "Ni", "Comp", "Age (Ma)"}; }
    static QStringList laserHeaders() { return {"Ns", "ICPMS Age (Ma)", "Age Error (Ma)", "Comp"}; }

    // Rows as shown, cells 0 to 3 joined by |.
    static QStringList shownRows(const CountsDialog &d, int rows)
    {
        QStringList shown;
        for (int row = 0; row < rows; ++row)
            shown << QStringList{d.text(row, 0), d.text(row, 1), d.text(row, 2), d.text(row, 3)}.join('|');
        return shown;
    }

    // Keys as the user types: "\t" is Tab, "\n" Return, anything else text
    // typed into the cell the keyboard is on.
    static void typeKeys(CountsDialog &d, int row, int column, const QStringList &keys)
    {
        QTableWidget *table = d.CountTableWidget;
        QApplication::setActiveWindow(&d);
        table->setFocus();
        table->setCurrentCell(row, column);
        for (const QString &key : keys) {
            if (key == "\t")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            else if (key == "\n")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else
                typeIntoCurrentCell(table, key);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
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

    // The layout chosen with the keyboard in its box (Down or Up on it).
    static void chooseLayout(CountsDialog &d, const QString &name)
    {
        QComboBox *box = layoutBox(d);
        QVERIFY2(box, "no layout box above the table");
        QApplication::setActiveWindow(&d);
        box->setFocus();
        const int wanted = box->findText(name, Qt::MatchStartsWith);
        QVERIFY2(wanted >= 0, qPrintable(name));
        const int steps = wanted - box->currentIndex();
        for (int step = 0; step < std::abs(steps); ++step)
            QTest::keyClick(box, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    }

    QStringList savedLines() const
    {
        QFile file(dir.filePath("MCMCCOUNTS.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n');
    }

    // OK as the user presses it; the grain lines of the file it saved.
    QStringList pressOk(CountsDialog &d, int grains)
    {
        if (!ok(d)->isEnabled())
            return {"OK held: " + d.okHint->text()};
        QTest::mouseClick(ok(d), Qt::LeftButton);
        QStringList lines = savedLines().mid(7, grains);
        for (QString &line : lines)
            line = line.trimmed();
        return lines;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        MyDir = MyPath = dir.path();
    }

    void init() { freshCountSheetDirectory(dir); }

    void typedKeysKeepTheLayout_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("then"); // "", "clear D1" (the cell emptied with Delete)
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("saved");
        const QStringList tabThroughComp{"12", "\t", "30", "\t", "\t", "8", "\n"};
        QTest::newRow("Tab through an empty Comp, 8 in the age column")
            << tabThroughComp << "" << QStringList{"12|30||"} << QStringList{"12 30"};
        QTest::newRow("the same, the cell then cleared")
            << tabThroughComp << "clear D1" << QStringList{"12|30||"} << QStringList{"12 30"};
        QTest::newRow("a composition typed, then 8 past it")
            << QStringList{"12", "\t", "30", "\t", "1.5", "\t", "8", "\n"} << "" << QStringList{"12|30|1.5|"}
            << QStringList{"12 30 1.5"};
    }

    // Keys fill the external-detector columns of a new sheet: a key in the
    // age column (the sheet's own) neither lands there nor turns the sheet
    // into a laser-ablation sheet, and OK saves the counts as typed.
    void typedKeysKeepTheLayout()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, then);
        CountsDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        typeKeys(d, 0, 0, keys);
        if (then == "clear D1") {
            d.CountTableWidget->setCurrentCell(0, 3);
            QTest::keyClick(d.CountTableWidget, Qt::Key_Delete);
        }
        QCOMPARE(headers(d), countHeaders());
        QFETCH(QStringList, shown);
        QCOMPARE(shownRows(d, shown.size()), shown);
        // The key in the age column told the user where counts go.
        QVERIFY2(QToolTip::text().contains("Age (Ma)"), qPrintable(QToolTip::text()));
        QVERIFY(!d.ConvertAgecheckBox->isEnabled());
        QFETCH(QStringList, saved);
        QCOMPARE(pressOk(d, saved.size()), saved);
    }

    void pastedLaserBlock_data()
    {
        QTest::addColumn<QString>("before");  // grains pasted first at row 1, or none
        QTest::addColumn<QString>("answer");  // to the offer of the laser-ablation layout: "yes", "no", "" none asked
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("told");     // the refusal, when one is told
        const QString block = "20\t80\t8\t1.5\n14\t60.5\t6\t1.7\n";
        QTest::newRow("new sheet, laser ablation chosen")
            << "" << "yes" << laserHeaders() << QStringList{"20|80|8|1.5", "14|60.5|6|1.7"} << "";
        QTest::newRow("new sheet, offer declined: nothing pasted")
            << "" << "no" << countHeaders() << QStringList{"|||", "|||"} << "";
        QTest::newRow("sheet holding counts: refused, naming why")
            << "12\t30\t1.5" << "" << countHeaders() << QStringList{"12|30|1.5|", "|||"}
            << "four values a line";
    }

    // A block of laser-ablation lines (Ns, age, error, composition) pasted
    // into the external-detector layout is never placed as counts (the
    // ages as Ni, the errors as compositions, the compositions left out).
    void pastedLaserBlock()
    {
        QFETCH(QString, before);
        QFETCH(QString, answer);
        QFETCH(QString, told);
        CountsDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        if (!before.isEmpty())
            pasteByKeys(d, 0, 0, before);
        ScriptedPrompts user;
        if (answer == "yes")
            user.answerQuestion(QMessageBox::Yes);
        else if (answer == "no")
            user.answerQuestion(QMessageBox::No);
        if (!told.isEmpty())
            user.answerInformation();
        pasteByKeys(d, before.isEmpty() ? 0 : 1, 0, "20\t80\t8\t1.5\n14\t60.5\t6\t1.7\n");
        if (!answer.isEmpty())
            QVERIFY2(user.lastMessage("question").contains("laser"), qPrintable(user.lastMessage("question")));
        if (!told.isEmpty())
            QVERIFY2(user.lastMessage("information").contains(told), qPrintable(user.lastMessage("information")));
        QFETCH(QStringList, headers);
        QCOMPARE(this->headers(d), headers);
        QFETCH(QStringList, shown);
        QCOMPARE(shownRows(d, shown.size()), shown);
        QVERIFY(layoutBox(d));
        QCOMPARE(layoutBox(d)->currentText().startsWith("Laser"), answer == "yes");
        if (answer != "yes")
            return;
        // The ages are converted before OK saves them, as Ni equivalents.
        QVERIFY(!ok(d)->isEnabled());
        QVERIFY2(d.okHint->text().contains("convert"), qPrintable(d.okHint->text()));
        QTest::mouseClick(d.ConvertAgecheckBox, Qt::LeftButton);
        QVERIFY(d.NiConverted);
        // Converted, the sheet still says what its grains are and shows
        // them as pasted, each Ni equivalent beside its grain.
        QCOMPARE(layoutBox(d)->currentText(), QString("Laser ablation"));
        QVERIFY(d.ConvertAgecheckBox->isChecked());
        QCOMPARE(this->headers(d), laserHeaders());
        QCOMPARE(shownRows(d, shown.size()), shown);
        QCOMPARE(d.CountTableWidget->horizontalHeaderItem(4)->text(), QString("Ni_eq"));
        const QString niEq = d.text(0, 4);
        const QStringList saved = pressOk(d, 2);
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved[0], "20 " + niEq + " 1.5");
    }

    void pastedBlockUnderItsHeader_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("answer"); // to the offer of the laser-ablation layout: "yes", or "" none asked
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("counts with an Area column: no laser offer")
            << "Ns\tNi\tArea\tDpar\n12\t30\t0.0005\t1.5\n8\t20\t0.0004\t1.7\n" << "" << countHeaders()
            << QStringList{"12|30|1.5|", "8|20|1.7|"};
        QTest::newRow("counts with Ni before Ns")
            << "Ni\tNs\tArea\n30\t12\t0.0005\n" << "" << countHeaders() << QStringList{"12|30||"};
        QTest::newRow("laser ablation named by its age: offered")
            << "Ns\tAge (Ma)\tError\tDpar\n20\t80\t8\t1.5\n" << "yes" << laserHeaders()
            << QStringList{"20|80|8|1.5"};
    }

    // A block pasted under its header follows the header: counts are read
    // by their names (an Area column passed over) and never offered the
    // laser-ablation layout; a header naming an age is.
    void pastedBlockUnderItsHeader()
    {
        QFETCH(QString, block);
        QFETCH(QString, answer);
        CountsDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        ScriptedPrompts user;
        if (answer == "yes")
            user.answerQuestion(QMessageBox::Yes);
        pasteByKeys(d, 0, 0, block);
        QFETCH(QStringList, headers);
        QCOMPARE(this->headers(d), headers);
        QFETCH(QStringList, shown);
        QCOMPARE(shownRows(d, shown.size()), shown);
        QCOMPARE(d.N_crystals, shown.size());
    }

    void layoutFollowsTheBox_data()
    {
        QTest::addColumn<QString>("typed");    // a row typed first (blank-separated), or none
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("answer");   // to "read the values anew?": "yes", "no", "" none asked
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QString>("held");     // what then holds OK, or empty
        QTest::newRow("empty sheet, laser ablation") << "" << "Laser" << "" << laserHeaders() << "";
        QTest::newRow("empty sheet, back to external detector") << "" << "External" << "" << countHeaders() << "";
        QTest::newRow("counts typed, laser ablation declined")
            << "12 30 1.5" << "Laser" << "no" << countHeaders() << "";
        QTest::newRow("counts typed, read as laser ablation")
            << "12 30 1.5" << "Laser" << "yes" << laserHeaders() << "convert the laser-ablation ages";
    }

    // The box above the table chooses the layout and the headers follow it;
    // values already in the table are read anew only when the user says so.
    void layoutFollowsTheBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, choice);
        QFETCH(QString, answer);
        CountsDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        if (choice == "External")
            chooseLayout(d, "Laser");
        if (!typed.isEmpty()) {
            QStringList keys;
            for (const QString &cell : typed.split(' '))
                keys << cell << "\t";
            typeKeys(d, 0, 0, keys);
        }
        ScriptedPrompts user;
        if (!answer.isEmpty())
            user.answerQuestion(answer == "yes" ? QMessageBox::Yes : QMessageBox::No);
        chooseLayout(d, choice);
        QFETCH(QStringList, headers);
        QCOMPARE(this->headers(d), headers);
        QCOMPARE(layoutBox(d)->currentText().startsWith("Laser"), headers == laserHeaders());
        if (!typed.isEmpty())
            QCOMPARE(shownRows(d, 1), QStringList{typed.split(' ').join('|') + "|"});
        QFETCH(QString, held);
        if (held.isEmpty())
            return;
        QVERIFY(!ok(d)->isEnabled());
        QVERIFY2(d.okHint->text().contains(held), qPrintable(d.okHint->text()));
    }

    void valuesTheLayoutCannotRead_data()
    {
        QTest::addColumn<QString>("typed");  // laser-ablation rows typed (blank-separated)
        QTest::addColumn<QString>("held");   // what holds OK once external detector is chosen
        QTest::newRow("an age with decimals as Ni") << "20 80.5 8 1.5" << "row 1, Ni: 80.5";
        QTest::newRow("a composition where the ages stand") << "20 80 8 1.5" << "row 1, Age (Ma): 1.5";
    }

    // Laser-ablation rows left in the external-detector layout: the values
    // it cannot read hold OK, named, and the sheet writes nothing over them.
    void valuesTheLayoutCannotRead()
    {
        QFETCH(QString, typed);
        QFETCH(QString, held);
        CountsDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        chooseLayout(d, "Laser");
        QStringList keys;
        for (const QString &cell : typed.split(' '))
            keys << cell << "\t";
        typeKeys(d, 0, 0, keys);
        QCOMPARE(headers(d), laserHeaders());
        ScriptedPrompts user;
        user.answerQuestion(QMessageBox::Yes);
        chooseLayout(d, "External");
        QCOMPARE(headers(d), countHeaders());
        QVERIFY(!ok(d)->isEnabled());
        QVERIFY2(d.okHint->text().contains(held), qPrintable(d.okHint->text()));
        // The central age asked for writes no age over what the user typed.
        d.CentralAgelineEdit->setFocus();
        QMetaObject::invokeMethod(&d, "CenAge");
        QCOMPARE(shownRows(d, 1), QStringList{typed.split(' ').join('|')});
    }

    // Laser-ablation ages not yet converted have no statistics: the central
    // age is not worked out from them as counts, and nothing is written
    // over their compositions.
    void unconvertedAgesGiveNoStatistics()
    {
        CountsDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        chooseLayout(d, "Laser");
        typeKeys(d, 0, 0, {"20", "\t", "80", "\t", "8", "\t", "1.5", "\n"});
        typeKeys(d, 1, 0, {"14", "\t", "60", "\t", "6", "\t", "1.7", "\n"});
        QApplication::setActiveWindow(&d);
        d.CentralAgelineEdit->setFocus();
        QMetaObject::invokeMethod(&d, "CenAge");
        QCOMPARE(d.CentralAgelineEdit->text(), QString());
        QCOMPARE(headers(d), laserHeaders());
        QCOMPARE(shownRows(d, 2), (QStringList{"20|80|8|1.5", "14|60|6|1.7"}));
    }
};

QTEST_MAIN(TestCountLayout)
#include "test_count_layout.moc"
