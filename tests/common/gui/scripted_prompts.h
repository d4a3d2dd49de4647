#pragma once
// A prompt answerer for window tests. The test queues the answers the user
// would give, in order; each question takes the next answer, and is recorded
// (kind, title, text or label, proposed directory or name, filter) so the test
// can check what the window asked. A question with no answer queued, or of
// another kind than the next answer, fails the running test and is cancelled.
// While it lives it is the program's answerer.

#include <QAbstractButton>
#include <QDebug>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <QTest>

#include <deque>
#include <functional>

#include "user_prompts.h"

struct AskedQuestion
{
    QString kind;    // "openFile", "openFiles", "saveFile", "directory", "warning", "information",
                     // "question", "about", "int", "double", "text", "item", "print", "font", "dialog"
    QString title;   // caption or window title
    QString text;    // message or label; for a dialog its labels' and message boxes' texts, one a line
    QString dir;     // proposed directory or file name; for a dialog its class
    QString filter;  // file filter; for message boxes the buttons offered, as a number
    // For message boxes the button Enter gives, as the program's boxes
    // decide it.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

class ScriptedPrompts : public UserPrompts
{
public:
    ScriptedPrompts() { setPrompts(this); }
    ~ScriptedPrompts() override
    {
        setPrompts(nullptr);
        if (!answers.empty() && checkAllUsed)
            QTest::qFail(qPrintable(QString("%1 queued answer(s) never asked for, the first for a %2")
                                        .arg(answers.size())
                                        .arg(answers.front().kind)),
                         __FILE__, __LINE__);
    }
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    // File choosers (open, save, directory): an empty path cancels.
    ScriptedPrompts& answerOpenFile(const QString& path) { return queue("openFile", path); }
    ScriptedPrompts& answerOpenFiles(const QStringList& paths)
    {
        Answer a{"openFiles", {}, QMessageBox::NoButton, true, paths, {}};
        answers.push_back(a);
        return *this;
    }
    ScriptedPrompts& answerSaveFile(const QString& path) { return queue("saveFile", path); }
    ScriptedPrompts& answerDirectory(const QString& path) { return queue("directory", path); }
    // Message boxes, by kind; the button pressed.
    ScriptedPrompts& answerWarning(Button b = QMessageBox::Ok) { return queue("warning", {}, b); }
    ScriptedPrompts& answerInformation(Button b = QMessageBox::Ok) { return queue("information", {}, b); }
    ScriptedPrompts& answerQuestion(Button b) { return queue("question", {}, b); }
    ScriptedPrompts& answerAbout() { return queue("about"); }
    // Input prompts: accepted with the value, or cancelled.
    ScriptedPrompts& answerInt(int v, bool ok = true) { return queue("int", QString::number(v), {}, ok); }
    ScriptedPrompts& answerDouble(double v, bool ok = true)
    {
        return queue("double", QString::number(v, 'g', 17), {}, ok);
    }
    ScriptedPrompts& answerText(const QString& v, bool ok = true) { return queue("text", v, {}, ok); }
    ScriptedPrompts& answerItem(const QString& v, bool ok = true) { return queue("item", v, {}, ok); }
    ScriptedPrompts& answerPrint(bool print) { return queue("print", {}, {}, print); }
    // The font dialog: the font chosen (its QFont::toString()), or cancelled.
    ScriptedPrompts& answerFont(const QFont& font, bool ok = true) { return queue("font", font.toString(), {}, ok); }
    // A polled dialog of the program's own: what the user does, in order.
    // Each step clicks the dialog's button of that text ("OK", "Cancel", a
    // radio button's text), or is "Escape" or "close" (the frame's button).
    ScriptedPrompts& answerDialog(const QStringList& steps)
    {
        Answer a{"dialog", {}, QMessageBox::NoButton, true, steps, {}};
        answers.push_back(a);
        return *this;
    }

    // A polled dialog that the user fills in before answering: `work` types
    // into its fields and presses its button, as the user would.
    ScriptedPrompts& answerDialogBy(std::function<void(QDialog*)> work)
    {
        Answer a{"dialog", {}, QMessageBox::NoButton, true, {}, std::move(work)};
        answers.push_back(a);
        return *this;
    }

    // Message boxes that the test does not script are answered with their
    // default (or first) button and recorded, instead of failing the test.
    bool acceptUnscriptedMessages = false;
    // Fails the test at destruction when queued answers were never used.
    bool checkAllUsed = true;

    QList<AskedQuestion> asked;
    // The texts of the buttons of the last question that gave its own.
    QStringList buttonTexts;
    // The keyboard letters of those buttons (the letter after '&', lower
    // case; empty for a text without one), sorted.
    QStringList buttonMnemonics() const
    {
        QStringList letters;
        for (const QString& text : buttonTexts) {
            const int amp = text.indexOf('&');
            letters << (amp >= 0 ? text.mid(amp + 1, 1).toLower() : QString());
        }
        letters.sort();
        return letters;
    }

    // The recorded questions of one kind, as "title|text".
    QStringList messages(const QString& kind = "warning") const
    {
        QStringList out;
        for (const AskedQuestion& q : asked)
            if (q.kind == kind)
                out << q.title + "|" + q.text;
        return out;
    }
    // "title|text" of the last message box of one kind; empty when none came.
    QString lastMessage(const QString& kind = "warning") const
    {
        const AskedQuestion* q = last(kind);
        return q ? q->title + "|" + q->text : QString();
    }
    const AskedQuestion* last(const QString& kind) const
    {
        for (int i = asked.size() - 1; i >= 0; --i)
            if (asked[i].kind == kind)
                return &asked[i];
        return nullptr;
    }
    int count(const QString& kind) const
    {
        int n = 0;
        for (const AskedQuestion& q : asked)
            n += q.kind == kind;
        return n;
    }
    bool allAnswered() const { return answers.empty(); }

    QString openFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) override
    {
        return take({"openFile", caption, {}, dir, filter}).value;
    }
    QStringList openFileNames(QWidget*, const QString& caption, const QString& dir,
                              const QString& filter) override
    {
        return take({"openFiles", caption, {}, dir, filter}).paths;
    }
    QString saveFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) override
    {
        return take({"saveFile", caption, {}, dir, filter}).value;
    }
    QString existingDirectory(QWidget*, const QString& caption, const QString& dir) override
    {
        return take({"directory", caption, {}, dir, {}}).value;
    }
    Button warning(QWidget*, const QString& title, const QString& text, Buttons buttons, Button def) override
    {
        return message("warning", title, text, buttons, def);
    }
    Button information(QWidget*, const QString& title, const QString& text, Buttons buttons,
                       Button def) override
    {
        return message("information", title, text, buttons, def);
    }
    Button question(QWidget*, const QString& title, const QString& text, Buttons buttons, Button def) override
    {
        return message("question", title, text, buttons, def);
    }
    // Answered as question(); the buttons' texts are kept in buttonTexts.
    Button questionWithButtonTexts(QWidget*, const QString& title, const QString& text, Buttons buttons,
                                   Button def, const QMap<Button, QString>& texts) override
    {
        buttonTexts = texts.values();
        return message("question", title, text, buttons, def);
    }
    void about(QWidget*, const QString& title, const QString& text) override
    {
        message("about", title, text, QMessageBox::Ok, QMessageBox::Ok);
    }
    int getInt(QWidget*, const QString& title, const QString& label, int value, int, int, int, bool* ok) override
    {
        const Answer a = take({"int", title, label, QString::number(value), {}});
        if (ok)
            *ok = a.ok;
        return a.ok ? a.value.toInt() : value;
    }
    double getDouble(QWidget*, const QString& title, const QString& label, double value, double, double, int,
                     bool* ok) override
    {
        const Answer a = take({"double", title, label, QString::number(value), {}});
        if (ok)
            *ok = a.ok;
        return a.ok ? a.value.toDouble() : value;
    }
    QString getText(QWidget*, const QString& title, const QString& label, const QString& text, bool* ok) override
    {
        const Answer a = take({"text", title, label, text, {}});
        if (ok)
            *ok = a.ok;
        return a.ok ? a.value : QString();
    }
    QString getItem(QWidget*, const QString& title, const QString& label, const QStringList& items, int current,
                    bool, bool* ok) override
    {
        const Answer a = take({"item", title, label, items.value(current), items.join("\n")});
        if (ok)
            *ok = a.ok;
        return a.ok ? a.value : QString();
    }
    bool choosePrinter(QWidget*, QPrinter* printer) override
    {
        const bool print = take({"print", printer ? printer->docName() : QString(), {}, {}, {}}).ok;
        return print;
    }

    QFont chooseFont(QWidget*, const QFont& initial, bool* ok) override
    {
        const Answer a = take({"font", {}, {}, initial.toString(), {}});
        if (ok)
            *ok = a.ok;
        QFont chosen;
        return a.ok && chosen.fromString(a.value) ? chosen : initial;
    }

    // The dialog is shown as the program shows it and worked as the user would;
    // a dialog that the steps leave unanswered fails the test. Unscripted, it
    // takes OK when messages are accepted unscripted.
    bool awaitDialog(QDialog* dialog, const std::function<bool()>& answered,
                     const std::function<bool()>& stopping) override
    {
        const AskedQuestion q{"dialog", dialog->windowTitle(), dialogTexts(dialog),
                              dialog->metaObject()->className(), {}};
        QStringList steps{"OK"};
        std::function<void(QDialog*)> work;
        if (!acceptUnscriptedMessages || (!answers.empty() && answers.front().kind == "dialog")) {
            const Answer a = take(q);
            if (a.kind != "dialog" || !a.ok)
                return false;
            steps = a.paths;
            work = a.work;
        } else {
            checkTitle(q);
            asked << q;
        }
        dialog->show();
        if (work)
            work(dialog);
        for (const QString& step : steps) {
            if (step == "Escape")
                QTest::keyClick(dialog, Qt::Key_Escape);
            else if (step == "close")
                dialog->close();
            else if (QAbstractButton* button = buttonNamed(dialog, step))
                button->click();
            else
                QTest::qFail(qPrintable(QString("no button \"%1\" in the dialog %2").arg(step, q.dir)),
                             __FILE__, __LINE__);
        }
        if (stopping())
            return false;
        if (!answered())
            QTest::qFail(qPrintable(QString("the dialog %1 took no answer from %2").arg(q.dir, steps.join(", "))),
                         __FILE__, __LINE__);
        return answered();
    }

private:
    static QString dialogTexts(QDialog* dialog)
    {
        QStringList texts;
        for (QObject* child : dialog->findChildren<QObject*>()) {
            if (auto* label = qobject_cast<QLabel*>(child)) {
                if (!label->text().isEmpty())
                    texts << label->text();
            }
            else if (auto* edit = qobject_cast<QPlainTextEdit*>(child))
                texts << edit->toPlainText();
        }
        return texts.join('\n');
    }
    static QAbstractButton* buttonNamed(QDialog* dialog, const QString& text)
    {
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            if (button->isVisible() && button->text().remove('&') == text)
                return button;
        return nullptr;
    }

    struct Answer
    {
        QString kind;
        QString value;
        Button button = QMessageBox::NoButton;
        bool ok = false;
        QStringList paths;
        std::function<void(QDialog*)> work; // a dialog's answer given by the test's own hand
    };
    std::deque<Answer> answers;

    ScriptedPrompts& queue(const QString& kind, const QString& value = {}, Button b = QMessageBox::NoButton,
                           bool ok = true)
    {
        Answer a{kind, value, b, ok, {}, {}};
        answers.push_back(a);
        return *this;
    }

    // Every question says under its title what it is (the print and font
    // dialogs have the platform's own): an empty title or a designer's
    // default for a new form fails the test.
    static void checkTitle(const AskedQuestion& q)
    {
        if (q.kind == "print" || q.kind == "font")
            return;
        if (QStringList{"", "Dialog", "Form", "MainWindow"}.contains(q.title.trimmed()))
            QTest::qFail(qPrintable(QString("the %1 \"%2\" has the title \"%3\", which says nothing of what it is")
                                        .arg(q.kind, (q.text.isEmpty() ? q.dir : q.text).left(100), q.title)),
                         __FILE__, __LINE__);
    }

    Answer take(const AskedQuestion& q)
    {
        checkTitle(q);
        asked << q;
        if (answers.empty() || answers.front().kind != q.kind) {
            const QString next = answers.empty() ? QString("none") : answers.front().kind;
            QTest::qFail(qPrintable(QString("unexpected %1 \"%2\": %3 (next answer queued: %4)")
                                        .arg(q.kind, q.title, q.text.isEmpty() ? q.dir : q.text, next)),
                         __FILE__, __LINE__);
            return Answer{q.kind, {}, QMessageBox::NoButton, false, {}, {}};  // cancel
        }
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }

    Button message(const QString& kind, const QString& title, const QString& text, Buttons buttons, Button def)
    {
        const AskedQuestion q{kind, title, text, {}, QString::number(int(buttons)), defaultAnswer(buttons, def)};
        if (acceptUnscriptedMessages && (answers.empty() || answers.front().kind != kind)) {
            checkTitle(q);
            asked << q;
            return q.defaultButton;
        }
        const Answer a = take(q);
        if (a.button != QMessageBox::NoButton)
            return a.button;
        return q.defaultButton;
    }
};

// Answers every message box with its default button and keeps what each said;
// any other question fails the test.
class MessageBoxCatcher : public ScriptedPrompts
{
public:
    MessageBoxCatcher() { acceptUnscriptedMessages = true; }
    QList<AskedQuestion> boxes() const
    {
        QList<AskedQuestion> said;
        for (const AskedQuestion& q : asked)
            if (q.kind == "warning" || q.kind == "information" || q.kind == "question")
                said << q;
        return said;
    }
    QStringList titles() const
    {
        QStringList out;
        for (const AskedQuestion& q : boxes())
            out << q.title;
        return out;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const AskedQuestion& q : boxes())
            out << q.text;
        return out;
    }
};
