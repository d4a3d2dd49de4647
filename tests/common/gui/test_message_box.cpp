// A question naming many files stays inside the screen: the box shows the
// text's first and last lines (the question itself is at the end), says how
// many it leaves out, and keeps the whole text in its scrolling details; a
// short text is shown whole.
#include <QtTest>

#include <QGuiApplication>
#include <QScreen>
#include <memory>

#include "user_prompts.h"

class MessageBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void aBoxFitsTheScreenAndKeepsEveryLine_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("one file") << 1 << false;
        QTest::newRow("four files") << 4 << false;
        QTest::newRow("a saved set and its plots") << 40 << true;
        QTest::newRow("hundreds of files") << 400 << true;
    }

    void aBoxFitsTheScreenAndKeepsEveryLine()
    {
        QFETCH(int, files);
        QFETCH(bool, shortened);
        QStringList lines{"These files exist and will be replaced:"};
        for (int k = 1; k <= files; ++k)
            lines << QString("  /home/user/ridge/outputs/run_%1_MaxLikePredvObs.pdf").arg(k);
        lines << "" << "Replace them?";
        const QString text = lines.join('\n');
        std::unique_ptr<QMessageBox> box(
            messageBoxFor(QMessageBox::Question, nullptr, "Corvane", text, QMessageBox::Yes | QMessageBox::No));
        QCOMPARE(box->detailedText().isEmpty(), !shortened);
        if (shortened) {
            QCOMPARE(box->detailedText(), text);
            QVERIFY(box->text().contains("more lines"));
        } else {
            QCOMPARE(box->text(), text);
        }
        QVERIFY(box->text().startsWith(lines.first()));
        QVERIFY(box->text().endsWith("Replace them?"));
        box->show();
        QVERIFY2(box->frameGeometry().height() <= 700, qPrintable(QString::number(box->frameGeometry().height())));
    }

    // Enter answers a question with the button that keeps what the user
    // has, unless the question names its own: before, a question to
    // replace the sheet's grains or tracks fell to Yes.
    void enterKeepsWhatTheUserHas_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("named");
        QTest::addColumn<int>("enter");
        using B = QMessageBox;
        QTest::newRow("replace: Yes or Cancel") << int(B::Yes | B::Cancel) << int(B::NoButton) << int(B::Cancel);
        QTest::newRow("Yes or No") << int(B::Yes | B::No) << int(B::NoButton) << int(B::No);
        QTest::newRow("Yes, No or Cancel") << int(B::Yes | B::No | B::Cancel) << int(B::NoButton) << int(B::Cancel);
        QTest::newRow("Discard or Cancel") << int(B::Discard | B::Cancel) << int(B::NoButton) << int(B::Cancel);
        QTest::newRow("Retry or Abort") << int(B::Retry | B::Abort) << int(B::NoButton) << int(B::Abort);
        QTest::newRow("a notice's Ok") << int(B::Ok) << int(B::NoButton) << int(B::Ok);
        QTest::newRow("the question's own") << int(B::Yes | B::No) << int(B::Yes) << int(B::Yes);
    }

    void enterKeepsWhatTheUserHas()
    {
        QFETCH(int, buttons);
        QFETCH(int, named);
        QFETCH(int, enter);
        QCOMPARE(int(defaultAnswer(UserPrompts::Buttons(buttons), UserPrompts::Button(named))), enter);
    }
};

QTEST_MAIN(MessageBoxTest)
#include "test_message_box.moc"
