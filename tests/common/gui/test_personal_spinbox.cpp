// The spin box of both programs' forms: what was typed stays as typed, also
// when Qt's spin box would put its last value back (leaving the box, Enter,
// the window losing focus, the box hidden and shown, its range set again);
// the number it holds is the one typed, or the last one it could take while
// the text is refused, and the refusal names the text and the bound.
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

#include "personal_spinbox.h"
#include "user_typing.h"

namespace {

using Happening = std::function<void(QPersonalSpinBox *)>;

// A window holding the box (1 to 14, at 5) and a field to leave it for.
struct Form
{
    QWidget window;
    QPersonalSpinBox *box = new QPersonalSpinBox;
    QLineEdit *other = new QLineEdit;

    Form()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        box->setRange(1, 14);
        box->setValue(5);
        window.show();
        QApplication::setActiveWindow(&window);
        box->setFocus();
    }

    void type(const QString &text) { retype(box, text); }

    QString shown() const { return box->findChild<QLineEdit *>()->text(); }
};

} // namespace

Q_DECLARE_METATYPE(Happening)

class PersonalSpinBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A desktop with a decimal comma and a dot between thousands.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void typedTextStaysAndIsJudged_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Happening>("then");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("refusal");

        const QList<QPair<QString, Happening>> happenings = {
            {"left for another field", [](QPersonalSpinBox *box) { box->window()->findChild<QLineEdit *>("other")->setFocus(); }},
            {"Enter", [](QPersonalSpinBox *box) { QTest::keyClick(box, Qt::Key_Return); }},
            {"window loses focus", [](QPersonalSpinBox *) { QApplication::setActiveWindow(nullptr); }},
            {"hidden and shown", [](QPersonalSpinBox *box) { box->hide(); box->show(); }},
            {"range set again", [](QPersonalSpinBox *box) { box->setRange(1, 14); }},
        };
        struct Typed
        {
            const char *text;
            int value;
            const char *refusal;
        };
        const Typed texts[] = {
            {"15", 0, "Zones \"15\" is above 14"},
            {"140", 0, "Zones \"140\" is above 14"},
            {"0", 0, "Zones \"0\" is below 1"},
            {"2,5", 0, "Zones \"2,5\" is not a whole number: a count takes digits only"},
            {"1.000", 0, "Zones \"1.000\" is not a whole number: a count takes digits only (1000)"},
            {"1e30", 0, "Zones \"1e30\" is not a whole number: a count takes digits only"},
            {"", 0, "Zones is empty"},
            {"1", 1, ""},
            {"07", 7, ""},
            {"12", 12, ""},
        };
        for (const auto &happening : happenings)
            for (const Typed &t : texts)
                QTest::newRow(qPrintable(QString("\"%1\", %2").arg(t.text, happening.first)))
                    << QString(t.text) << happening.second << t.value << QString(t.refusal);
    }

    void typedTextStaysAndIsJudged()
    {
        QFETCH(QString, typed);
        QFETCH(Happening, then);
        Form form;
        form.other->setObjectName("other");
        form.type(typed);
        QCOMPARE(form.shown(), typed);
        then(form.box);
        QCOMPARE(form.shown(), typed);
        QTEST(form.box->refusal("Zones"), "refusal");
        // While the text is refused, OK takes nothing from the box.
        if (form.box->refusal("Zones").isEmpty())
            QTEST(form.box->value(), "value");
    }

    // The arrows and the arrow keys step from the number the box holds and
    // show the number stepped to.
    void stepReplacesTheText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stepped");
        QTest::newRow("from a number past the top") << "15" << "14";
        QTest::newRow("from a number past the bottom") << "0" << "2";
        QTest::newRow("from a comma") << "2,5" << "3";
        QTest::newRow("from a number taken") << "07" << "8";
    }

    void stepReplacesTheText()
    {
        QFETCH(QString, typed);
        Form form;
        form.type(typed);
        QTest::keyClick(form.box, Qt::Key_Up);
        QTEST(form.shown(), "stepped");
        QCOMPARE(form.box->value(), form.shown().toInt());
        QCOMPARE(form.box->refusal("Zones"), QString());
    }

    // A number the program puts in is shown in digits alone, whatever the
    // desktop's language.
    void valueSetIsShownInDigits()
    {
        Form form;
        QCOMPARE(form.shown(), QString("5"));
        form.box->setRange(1, 100000);
        form.box->setValue(12000);
        QCOMPARE(form.shown(), QString("12000"));
        form.type("13000");
        QCOMPARE(form.box->value(), 13000);
    }
};

QTEST_MAIN(PersonalSpinBoxTest)
#include "test_personal_spinbox.moc"
