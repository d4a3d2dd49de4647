// The dialogs' numeric validators: Qt's verdict, except that text the user is
// still typing is refused as soon as its value lies above the upper bound.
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

        const auto A = QValidator::Acceptable, I = QValidator::Intermediate, X = QValidator::Invalid;
        QTest::newRow("fifth digit past top") << 0.001 << 1000.0 << 3 << "10000" << X;
        QTest::newRow("top itself") << 0.001 << 1000.0 << 3 << "1000" << A;
        QTest::newRow("inside with all decimals") << 0.001 << 1000.0 << 3 << "999.999" << A;
        QTest::newRow("too many decimals") << 0.001 << 1000.0 << 3 << "1.0001" << X;
        QTest::newRow("above top, base intermediate") << 0.0 << 100.0 << 2 << "150" << X;
        QTest::newRow("just above top") << 0.0 << 100.0 << 2 << "100.5" << X;
        QTest::newRow("exponent above top") << 0.0 << 100.0 << 2 << "2e3" << X;
        QTest::newRow("below bottom stays intermediate") << 10.0 << 100.0 << 2 << "5" << I;
        QTest::newRow("empty is intermediate") << 0.0 << 100.0 << 2 << "" << I;
        QTest::newRow("lone minus with bottom below zero") << -5.0 << 100.0 << 2 << "-" << I;
        QTest::newRow("lone point") << 0.0 << 100.0 << 2 << "." << I;
        QTest::newRow("empty refused when top is negative") << -100.0 << -1.0 << 2 << "" << X;
        QTest::newRow("lone minus refused when top is negative") << -100.0 << -1.0 << 2 << "-" << X;
        QTest::newRow("negative inside a negative range") << -100.0 << -1.0 << 2 << "-50" << A;
        QTest::newRow("letters") << 0.0 << 100.0 << 2 << "abc" << X;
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

    void intVerdicts_data()
    {
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("top");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QValidator::State>("expected");

        const auto A = QValidator::Acceptable, I = QValidator::Intermediate, X = QValidator::Invalid;
        QTest::newRow("typing past top") << 1 << 20 << "25" << X;
        QTest::newRow("top itself") << 1 << 20 << "20" << A;
        QTest::newRow("zero below bottom is left to the base") << 1 << 20 << "0" << I;
        QTest::newRow("first digit of a larger number") << 10 << 20 << "2" << I;
        QTest::newRow("empty") << 1 << 20 << "" << I;
        QTest::newRow("group separator reads as no number") << -2000 << 100 << "1,500" << I;
        QTest::newRow("empty refused when top is negative") << -20 << -1 << "" << X;
        QTest::newRow("negative inside a negative range") << -20 << -1 << "-7" << A;
        QTest::newRow("huge number") << 0 << 10000000 << "123456789012345678901234" << X;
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

    // Attached to a line edit, the refused keystroke never reaches the field,
    // and only acceptable text counts as acceptable input.
    void lineEditRefusesTheKeystrokePastTop()
    {
        QLineEdit edit;
        auto *validator = new QPersonalIntValidator(1, 20, &edit);
        validator->setLocale(QLocale::c());
        edit.setValidator(validator);
        QCOMPARE(validator->parent(), &edit);

        QTest::keyClicks(&edit, "25");
        QCOMPARE(edit.text(), QString("2"));
        QVERIFY(edit.hasAcceptableInput());
        QTest::keyClicks(&edit, "0");
        QCOMPARE(edit.text(), QString("20"));
        edit.clear();
        QVERIFY(!edit.hasAcceptableInput());
    }

    void doubleLineEditKeepsTopButNotMore()
    {
        QLineEdit edit;
        auto *validator = new QPersonalDoubleValidator(0.001, 1000.0, 3, &edit);
        validator->setLocale(QLocale::c());
        edit.setValidator(validator);
        QTest::keyClicks(&edit, "10000");
        QCOMPARE(edit.text(), QString("1000"));
        QVERIFY(edit.hasAcceptableInput());
    }
};

QTEST_MAIN(PersonalValidatorsTest)
#include "test_personal_validators.moc"
