// Formula cells: evaluation of entries, references, errors and caching.

#include "cell.h"
#include "sheet_table.h"

#include <QTableWidget>
#include <QtTest>

class TestCell : public QObject
{
    Q_OBJECT

private:
    // A 5-column table with A1 = 5, B1 = abc, C1 empty entry, A2 = 2.5;
    // D1 holds no item.
    void fill(QTableWidget &table)
    {
        table.setRowCount(10);
        table.setColumnCount(5);
        sheet::placeFormula(&table, 0, 0, "5");
        sheet::placeFormula(&table, 0, 1, "abc");
        sheet::placeFormula(&table, 0, 2, "");
        sheet::placeFormula(&table, 1, 0, "2.5");
    }

private slots:
    void evaluates_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("leftAligned");

        // A typed number shows exactly as typed; its value is still a number.
        QTest::newRow("plain number") << "1e3" << "1e3" << false;
        QTest::newRow("leading zeros") << "007" << "007" << false;
        QTest::newRow("trailing zeros") << "1.000" << "1.000" << false;
        QTest::newRow("plain text") << "grain" << "grain" << true;
        QTest::newRow("apostrophe keeps text") << "'123" << "123" << true;
        QTest::newRow("precedence") << "=1+2*3" << "7" << false;
        QTest::newRow("parentheses") << "=(1+2)*3" << "9" << false;
        QTest::newRow("left to right") << "=8-2-1" << "5" << false;
        QTest::newRow("division") << "=7/2" << "3.5" << false;
        QTest::newRow("spaces ignored") << "= 1 + 2" << "3" << false;
        QTest::newRow("spaces join tokens") << "=1 2" << "12" << false;
        QTest::newRow("exponent") << "=1e5" << "100000" << false;
        QTest::newRow("leading point") << "=.5" << "0.5" << false;
        QTest::newRow("minus binds tight") << "=2*-3" << "-6" << false;
        QTest::newRow("minus minus") << "=2--3" << "5" << false;
        QTest::newRow("zero numerator") << "=0/4" << "0" << false;
        QTest::newRow("reference") << "=A1*2" << "10" << false;
        QTest::newRow("lower-case reference") << "=a2+1" << "3.5" << false;
        QTest::newRow("text reference alone") << "=B1" << "abc" << true;
        QTest::newRow("missing item reads 0") << "=D1+1" << "1" << false;
        QTest::newRow("outside table reads 0") << "=Z999" << "0" << false;

        QTest::newRow("bare equals") << "=" << "####" << false;
        QTest::newRow("unary plus") << "=+5" << "####" << false;
        QTest::newRow("double minus") << "=--5" << "####" << false;
        QTest::newRow("two letters") << "=AB1" << "####" << false;
        QTest::newRow("row zero") << "=A0" << "####" << false;
        QTest::newRow("row 1000") << "=A1000" << "####" << false;
        QTest::newRow("decimal comma") << "=1,5" << "####" << false;
        QTest::newRow("signed exponent") << "=1e-5" << "####" << false;
        QTest::newRow("two points") << "=1.2.3" << "####" << false;
        QTest::newRow("unclosed") << "=(1+2" << "####" << false;
        QTest::newRow("stray close") << "=1+2)" << "####" << false;
        QTest::newRow("implicit product") << "=2(3)" << "####" << false;
        QTest::newRow("divide by zero") << "=4/0" << "####" << false;
        QTest::newRow("divide by zero expr") << "=4/(2-2)" << "####" << false;
        QTest::newRow("arithmetic on text") << "=B1+1" << "####" << false;
        QTest::newRow("empty cell is text") << "=C1+1" << "####" << false;
    }

    void evaluates()
    {
        QFETCH(QString, entry);
        QFETCH(QString, shown);
        QFETCH(bool, leftAligned);

        QTableWidget table;
        fill(table);
        sheet::placeFormula(&table, 5, 4, entry);
        Cell *c = sheet::cellAt(&table, 5, 4);
        QVERIFY(c);
        QCOMPARE(c->text(), shown);
        QCOMPARE(c->formula(), entry);
        const int align = c->data(Qt::TextAlignmentRole).toInt();
        QCOMPARE(align, int((leftAligned ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter));
    }

    void textReferenceInArithmeticIsInvalid()
    {
        QTableWidget table(2, 2);
        sheet::placeFormula(&table, 0, 0, "'123");
        sheet::placeFormula(&table, 0, 1, "=A1*2");
        QCOMPARE(sheet::textAt(&table, 0, 0), QString("123"));
        QCOMPARE(sheet::textAt(&table, 0, 1), QString("####"));
    }

    void editRoleGivesEntry()
    {
        Cell c;
        c.setFormula("=1+1");
        QCOMPARE(c.data(Qt::EditRole).toString(), QString("=1+1"));
        QCOMPARE(c.data(Qt::DisplayRole).toString(), QString("2"));
    }

    void storedAlignmentIsNotReturned()
    {
        Cell c;
        c.setFormula("x");
        c.setTextAlignment(Qt::AlignCenter);
        QCOMPARE(c.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    }

    void cycleEndsInvalid()
    {
        QTableWidget table(2, 2);
        sheet::placeFormula(&table, 0, 0, "=B1");
        sheet::placeFormula(&table, 0, 1, "=A1");
        QCOMPARE(sheet::textAt(&table, 0, 0), QString("####"));
        QCOMPARE(sheet::textAt(&table, 0, 1), QString("####"));
    }

    void selfReferenceEndsInvalid()
    {
        QTableWidget table(2, 2);
        sheet::placeFormula(&table, 0, 0, "=A1+1");
        QCOMPARE(sheet::textAt(&table, 0, 0), QString("####"));
    }

    void cacheHoldsUntilDirty()
    {
        QTableWidget table(2, 2);
        sheet::placeFormula(&table, 0, 0, "1");
        sheet::placeFormula(&table, 0, 1, "=A1+1");
        QCOMPARE(sheet::textAt(&table, 0, 1), QString("2"));
        sheet::cellAt(&table, 0, 0)->setFormula("10");
        // Dependants are not marked by a change of the cell they read.
        QCOMPARE(sheet::textAt(&table, 0, 1), QString("2"));
        sheet::cellAt(&table, 0, 1)->setDirty();
        QCOMPARE(sheet::textAt(&table, 0, 1), QString("11"));
    }

    // A handler of the table's change signal reads the new entry, not the
    // value cached before the edit.
    void changeHandlerSeesTheNewEntry()
    {
        QTableWidget table(2, 2);
        sheet::placeFormula(&table, 0, 0, "1");
        QCOMPARE(sheet::textAt(&table, 0, 0), QString("1"));
        QString seen;
        connect(&table, &QTableWidget::cellChanged,
                [&](int row, int column) { seen = sheet::textAt(&table, row, column); });
        sheet::cellAt(&table, 0, 0)->setFormula("7");
        QCOMPARE(seen, QString("7"));
    }

    void displayRoleStoreKeepsCache()
    {
        QTableWidget table(1, 2);
        sheet::placeFormula(&table, 0, 0, "1");
        Cell *c = sheet::cellAt(&table, 0, 0);
        QCOMPARE(c->text(), QString("1"));
        c->setData(Qt::DisplayRole, "7");
        // Display and edit roles share one text, and the cell shows what it
        // holds at once; only the edit role marks the value dirty.
        QCOMPARE(c->formula(), QString("7"));
        QCOMPARE(c->text(), QString("7"));
        c->setDirty();
        QCOMPARE(c->text(), QString("7"));
    }

    void cloneCopiesEntryAndCache()
    {
        QTableWidget table(1, 2);
        sheet::placeFormula(&table, 0, 0, "=3*3");
        QScopedPointer<QTableWidgetItem> copy(sheet::cellAt(&table, 0, 0)->clone());
        Cell *c = dynamic_cast<Cell *>(copy.data());
        QVERIFY(c);
        QCOMPARE(c->formula(), QString("=3*3"));
        QCOMPARE(c->text(), QString("9"));
    }

    void typedItemsAreCellsThroughPrototype()
    {
        QTableWidget table(2, 2);
        table.setItemPrototype(new Cell);
        table.model()->setData(table.model()->index(0, 0), "=2*4", Qt::EditRole);
        QVERIFY(sheet::cellAt(&table, 0, 0));
        QCOMPARE(sheet::textAt(&table, 0, 0), QString("8"));
    }
};

QTEST_MAIN(TestCell)
#include "test_cell.moc"
