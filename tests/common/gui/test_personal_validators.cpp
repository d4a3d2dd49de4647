// The numeric validators of both programs' number fields: a field keeps
// every keystroke typed; text it cannot take is Intermediate, never dropped,
// and the refusal says why with the bound.
#include <QLineEdit>
#include <QLocale>
#include <QtTest>

#include "personal_validators.h"

Q_DECLARE_METATYPE(QValidator::State)

class PersonalValidatorsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A locale with a decimal comma must not change how typed values are read.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void doubleVerdicts_data()
    {
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("top");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QValidator::State>("expected");

        const auto A = QValidator::Acceptable, I = QValidator::Intermediate;
        QTest::newRow("fifth digit past top") << 0.001 << 1000.0 << 3 << "10000" << I;
        QTest::newRow("top itself") << 0.001 << 1000.0 << 3 << "1000" << A;
        QTest::newRow("inside with all decimals") << 0.001 << 1000.0 << 3 << "999.999" << A;
        QTest::newRow("too many decimals") << 0.001 << 1000.0 << 3 << "1.0001" << I;
        QTest::newRow("trailing zeros are no decimals") << 0.001 << 1000.0 << 3 << "1.50000" << A;
        QTest::newRow("exponent counted in the decimals") << 0.0 << 1000.0 << 4 << "1e-6" << I;
        QTest::newRow("smallest with enough decimals") << 0.0 << 1000.0 << 6 << "1e-6" << A;
        QTest::newRow("above top") << 0.0 << 100.0 << 2 << "150" << I;
        QTest::newRow("just above top") << 0.0 << 100.0 << 2 << "100.5" << I;
        QTest::newRow("exponent above top") << 0.0 << 100.0 << 2 << "2e3" << I;
        QTest::newRow("past any double") << 0.0 << 100.0 << 2 << "1e400" << I;
        QTest::newRow("below bottom") << 10.0 << 100.0 << 2 << "5" << I;
        QTest::newRow("empty") << 0.0 << 100.0 << 2 << "" << I;
        QTest::newRow("lone minus") << -5.0 << 100.0 << 2 << "-" << I;
        QTest::newRow("lone point") << 0.0 << 100.0 << 2 << "." << I;
        QTest::newRow("empty with a negative top") << -100.0 << -1.0 << 2 << "" << I;
        QTest::newRow("negative inside a negative range") << -100.0 << -1.0 << 2 << "-50" << A;
        QTest::newRow("decimal comma") << 0.0 << 100.0 << 2 << "50,5" << I;
        QTest::newRow("letters") << 0.0 << 100.0 << 2 << "abc" << I;
        QTest::newRow("a space") << 0.0 << 100.0 << 2 << "5 0" << I;
    }

    void doubleVerdicts()
    {
        QFETCH(double, bottom);
        QFETCH(double, top);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QFETCH(QValidator::State, expected);

        QPersonalDoubleValidator validator(bottom, top, decimals, nullptr);
        validator.setLocale(QLocale::c());
        int pos = text.size();
        QCOMPARE(validator.validate(text, pos), expected);
    }

    // A field that reads a decimal comma as the cells beside it do (a
    // sheet's calibration) takes text whose commas read as points make a
    // number, shows it as typed and gives its value; anything else it
    // refuses as the other fields do.
    void decimalCommaReadWhereTheFieldReadsOne_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal"); // empty: taken
        QTest::addColumn<double>("value");
        QTest::newRow("decimal comma") << "350,5" << "" << 350.5;
        QTest::newRow("decimal point") << "350.125" << "" << 350.125;
        QTest::newRow("comma past the bound") << "10000,5" << "Zeta \"10000,5\" is above 10000" << 0.0;
        QTest::newRow("two commas") << "3,50,5" << "Zeta \"3,50,5\" is not a number" << 0.0;
        QTest::newRow("comma beside a point") << "1,350.5" << "Zeta \"1,350.5\" is not a number" << 0.0;
        QTest::newRow("too many decimals after the comma")
            << "1,1234567" << "Zeta \"1,1234567\" has more than 5 decimals" << 0.0;
    }

    void decimalCommaReadWhereTheFieldReadsOne()
    {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        QFETCH(double, value);
        QLineEdit field;
        auto *validator = new QPersonalDoubleValidator(0.0, 10000.0, 5, &field);
        validator->setDecimalCommaRead(true);
        field.setValidator(validator);
        field.setText(text);
        QCOMPARE(field.text(), text);
        QCOMPARE(numberFieldRefusal(&field, "Zeta"), refusal);
        QCOMPARE(field.hasAcceptableInput(), refusal.isEmpty());
        if (refusal.isEmpty())
            QCOMPARE(numberFieldValue(&field), value);
        // Without the rule the field names the point to type.
        validator->setDecimalCommaRead(false);
        if (text.contains(','))
            QVERIFY(!field.hasAcceptableInput());
    }

    void intVerdicts_data()
    {
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("top");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QValidator::State>("expected");

        const auto A = QValidator::Acceptable, I = QValidator::Intermediate;
        QTest::newRow("typing past top") << 1 << 20 << "25" << I;
        QTest::newRow("top itself") << 1 << 20 << "20" << A;
        QTest::newRow("zero below bottom") << 1 << 20 << "0" << I;
        QTest::newRow("first digit of a larger number") << 10 << 20 << "2" << I;
        QTest::newRow("empty") << 1 << 20 << "" << I;
        QTest::newRow("thousands comma") << -2000 << 100000 << "1,500" << I;
        QTest::newRow("thousands point") << 1 << 10000000 << "5.000" << I;
        QTest::newRow("exponent") << 1 << 10000000 << "5e3" << I;
        QTest::newRow("negative inside a negative range") << -20 << -1 << "-7" << A;
        QTest::newRow("huge number") << 0 << 10000000 << "123456789012345678901234" << I;
    }

    void intVerdicts()
    {
        QFETCH(int, bottom);
        QFETCH(int, top);
        QFETCH(QString, text);
        QFETCH(QValidator::State, expected);

        QPersonalIntValidator validator(bottom, top, nullptr);
        validator.setLocale(QLocale::c());
        int pos = text.size();
        QCOMPARE(validator.validate(text, pos), expected);
    }

    // Attached to a line edit, every keystroke reaches the field, and
    // leaving it changes nothing; only acceptable text counts as acceptable.
    void lineEditKeepsEveryKeystroke_data()
    {
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("count past top") << true << "25" << false;
        QTest::newRow("count at top") << true << "20" << true;
        QTest::newRow("count with a thousands comma") << true << "5,000" << false;
        QTest::newRow("count with a thousands point") << true << "5.000" << false;
        QTest::newRow("number past top") << false << "10000" << false;
        QTest::newRow("number with more decimals") << false << "0.00001" << false;
        QTest::newRow("decimal comma") << false << "50,5" << false;
        QTest::newRow("number at top") << false << "1000" << true;
    }

    void lineEditKeepsEveryKeystroke()
    {
        QFETCH(bool, whole);
        QFETCH(QString, typed);
        QFETCH(bool, acceptable);
        QLineEdit edit;
        if (whole)
            edit.setValidator(new QPersonalIntValidator(1, 20, &edit));
        else
            edit.setValidator(new QPersonalDoubleValidator(0.001, 1000.0, 3, &edit));
        QCOMPARE(edit.validator()->parent(), &edit);
        edit.show();
        edit.setFocus();
        QTest::keyClicks(&edit, typed);
        QCOMPARE(edit.text(), typed);
        QCOMPARE(edit.hasAcceptableInput(), acceptable);
        QTest::keyClick(&edit, Qt::Key_Return);
        edit.clearFocus();
        QCOMPARE(edit.text(), typed);
    }

    // What OK says of a field it cannot take: the field, the text as typed,
    // and the bound with the digits that tell them apart.
    void refusalNamesFieldTextAndBound_data()
    {
        QTest::addColumn<bool>("whole");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("top");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::newRow("above") << false << 0.0 << 1e8 << "100000001" << "F \"100000001\" is above 100000000";
        QTest::newRow("above by a hundredth") << false << 0.0 << 1e4 << "10000.01" << "F \"10000.01\" is above 10000";
        QTest::newRow("below") << false << 1e-6 << 1e3 << "1e-7" << "F \"1e-7\" is below 1e-06";
        QTest::newRow("count above") << true << 1.0 << 1e7 << "10000001" << "F \"10000001\" is above 10000000";
        QTest::newRow("count below") << true << 1.0 << 1e7 << "0" << "F \"0\" is below 1";
        QTest::newRow("decimal comma")
            << false << 0.0 << 1e3 << "50,5" << "F \"50,5\" has a decimal comma: type a decimal point (50.5)";
        QTest::newRow("count with a comma")
            << true << 1.0 << 1e7 << "5,000" << "F \"5,000\" is not a whole number: a count takes digits only (5000)";
        QTest::newRow("count with a point")
            << true << 1.0 << 1e7 << "5.000" << "F \"5.000\" is not a whole number: a count takes digits only (5000)";
        QTest::newRow("count in thousands by commas") << true << 1.0 << 1e7 << "1,000,000"
                                                      << "F \"1,000,000\" is not a whole number: a count takes digits only (1000000)";
        QTest::newRow("count in thousands by points")
            << true << 1.0 << 1e7 << "12.345" << "F \"12.345\" is not a whole number: a count takes digits only (12345)";
        // Digits run together from text that is no count in thousands would
        // be ten or more times the number meant: nothing is proposed.
        QTest::newRow("count with a decimal comma")
            << true << 1.0 << 1e7 << "2,5" << "F \"2,5\" is not a whole number: a count takes digits only";
        QTest::newRow("count with a decimal comma, tens")
            << true << 1.0 << 1e7 << "50,5" << "F \"50,5\" is not a whole number: a count takes digits only";
        QTest::newRow("count with a decimal point")
            << true << 1.0 << 1e7 << "5000.5" << "F \"5000.5\" is not a whole number: a count takes digits only";
        QTest::newRow("count with groups of two")
            << true << 1.0 << 1e7 << "5,00" << "F \"5,00\" is not a whole number: a count takes digits only";
        QTest::newRow("count with mixed separators") << true << 1.0 << 1e7 << "1,000.000" << "F \"1,000.000\" is not a number";
        QTest::newRow("count with a comma and letters") << true << 1.0 << 1e7 << "12,x" << "F \"12,x\" is not a number";
        QTest::newRow("number with a comma and letters") << false << 0.0 << 1e3 << "12,x" << "F \"12,x\" is not a number";
        QTest::newRow("number with two commas") << false << 0.0 << 1e3 << "1,5,3" << "F \"1,5,3\" is not a number";
        QTest::newRow("decimals") << false << 0.0 << 1e3 << "0.00001" << "F \"0.00001\" has more than 4 decimals";
        QTest::newRow("past any double") << false << 0.0 << 1e3 << "1e400" << "F \"1e400\" is above 1000";
        QTest::newRow("empty") << false << 0.0 << 1e3 << "" << "F is empty";
        QTest::newRow("no number") << false << 0.0 << 1e3 << "12a" << "F \"12a\" is not a number";
        QTest::newRow("inside") << false << 0.0 << 1e3 << "12.5" << "";
    }

    void refusalNamesFieldTextAndBound()
    {
        QFETCH(bool, whole);
        QFETCH(double, bottom);
        QFETCH(double, top);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        QLineEdit edit;
        if (whole)
            edit.setValidator(new QPersonalIntValidator(int(bottom), int(top), &edit));
        else
            edit.setValidator(new QPersonalDoubleValidator(bottom, top, 4, &edit));
        edit.setText(typed);
        QCOMPARE(numberFieldRefusal(&edit, "F"), said);
    }

    // A value the program puts in a field reads back as itself, and a whole
    // number as digits a count field takes.
    void programTextReadsBack_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("count") << 10000000.0 << "10000000";
        QTest::newRow("fraction") << 350.12345 << "350.12345";
        QTest::newRow("tiny") << 1e-6 << "1e-06";
        QTest::newRow("huge") << 1e30 << "1e+30";
    }

    void programTextReadsBack()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(numberFieldText(value), text);
    }

    // A value a file or a search brings is shown as its field takes it: to
    // the field's decimals where that keeps it to single precision, else
    // not at all (the reader refuses it). Before, a file's zeta of six
    // decimals filled a five-decimal field that then refused it.
    void broughtValueFitsItsField_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals"); // -1: a count field up to 10000000
        QTest::addColumn<QString>("shown"); // empty: the field cannot take it
        QTest::newRow("as it stands") << 350.5 << 5 << "350.5";
        QTest::newRow("six decimals, five taken") << 350.123456 << 5 << "350.12346";
        QTest::newRow("a density of six decimals") << 1234000.123456 << 5 << "1234000.12346";
        QTest::newRow("rounded away") << 0.000001234 << 5 << "";
        QTest::newRow("above the top") << 2e8 << 5 << "";
        QTest::newRow("a count") << 5000.0 << -1 << "5000";
        QTest::newRow("a count with a fraction") << 5000.5 << -1 << "";
    }

    void broughtValueFitsItsField()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, shown);
        QLineEdit edit;
        if (decimals < 0)
            edit.setValidator(new QPersonalIntValidator(1, 10000000, &edit));
        else
            edit.setValidator(new QPersonalDoubleValidator(0, 100000000, decimals, &edit));
        const QString text = broughtFieldText(&edit, value);
        QCOMPARE(text, shown);
        edit.setText(text);
        QVERIFY(text.isEmpty() || edit.hasAcceptableInput());
    }
};

QTEST_MAIN(PersonalValidatorsTest)
#include "test_personal_validators.moc"
