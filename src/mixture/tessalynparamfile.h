#pragma once
// What the four parameter dialogs share about the samplers' parameter files:
// the widgets both forms have and the rules that tie them together, reading
// a file line by line with line numbers (so a damaged file can be named where
// it goes wrong) and the groups both layouts have, collecting the field texts
// of a whole file before any widget changes, the number format the dialogs
// write, and the write of a finished file that never leaves a half-written
// one behind.

#include <QByteArray>
#include <QDir>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <initializer_list>

#include "ok_hint.h"

class QDialogButtonBox;
class QPushButton;
class QWidget;

// The widgets that the normal and the skew forms both have, under their form
// names. The forms' generated classes stay inside the library, so each
// dialog keeps these pointers itself.
struct SharedParamFields {
    QPushButton *LoadPreviousButton = nullptr;
    QLineEdit *ErrorScaleMin = nullptr;
    QLineEdit *ErrorScaleMax = nullptr;
    QLineEdit *SigmaScaleMin = nullptr;
    QLineEdit *SigmaScaleMax = nullptr;
    QLineEdit *MuPropSigma = nullptr;
    QLineEdit *LambdaPropSigma = nullptr;
    QLineEdit *PiPropSigma = nullptr;
    QLineEdit *MuAccept = nullptr;
    QLineEdit *LambdaAccept = nullptr;
    QLineEdit *PiAccept = nullptr;
    QLineEdit *DataPropSigma_1 = nullptr;
    QLineEdit *DataPropSigma_3 = nullptr;
    QLineEdit *DataPropSigma_2 = nullptr;
    QLineEdit *DataPropSigma_4 = nullptr;
    QLineEdit *AlphaPropSigma = nullptr;
    QLineEdit *AlphaAccept = nullptr;
    QLineEdit *Burnin = nullptr;
    QLineEdit *PostBurnin = nullptr;
    QLineEdit *Thinning = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // Copies these widgets' pointers from a generated form.
    template <class Form>
    void bind(const Form &form)
    {
        LoadPreviousButton = form.LoadPreviousButton;
        ErrorScaleMin = form.ErrorScaleMin;
        ErrorScaleMax = form.ErrorScaleMax;
        SigmaScaleMin = form.SigmaScaleMin;
        SigmaScaleMax = form.SigmaScaleMax;
        MuPropSigma = form.MuPropSigma;
        LambdaPropSigma = form.LambdaPropSigma;
        PiPropSigma = form.PiPropSigma;
        MuAccept = form.MuAccept;
        LambdaAccept = form.LambdaAccept;
        PiAccept = form.PiAccept;
        DataPropSigma_1 = form.DataPropSigma_1;
        DataPropSigma_3 = form.DataPropSigma_3;
        DataPropSigma_2 = form.DataPropSigma_2;
        DataPropSigma_4 = form.DataPropSigma_4;
        AlphaPropSigma = form.AlphaPropSigma;
        AlphaAccept = form.AlphaAccept;
        Burnin = form.Burnin;
        PostBurnin = form.PostBurnin;
        Thinning = form.Thinning;
        buttonBox = form.buttonBox;
    }
};

// A text field read as the dialogs write it: a 32-bit float, or a decimal
// integer; text that does not parse counts as 0.
float paramFloat(const QString &text);
int paramInt(const QString &text);
// The field's value in "%g" style with 6 significant digits, after the
// conversion to single precision (0.15 gives 0.15, 1e-8 gives 1e-08).
QString paramNumber(const QLineEdit *field);
// A line of two numbers: a proposal scale and its acceptance rate.
QString paramPairLine(const QLineEdit *scale, const QLineEdit *rate);

// The error-scale group: the single fixed factor when the two bounds hold the
// same number, else "-1.0", the bounds as typed and the proposal line.
// *sampled tells which form was written.
QString errorScaleLines(const QLineEdit *lower, const QLineEdit *upper, const QLineEdit *proposal,
                        const QLineEdit *rate, bool *sampled);
// The sigma-range group: "0" and "0" when the bounds hold the same number,
// else "1" and the two bounds as typed.
QString sigmaRangeLines(const QLineEdit *lower, const QLineEdit *upper);
// A sigma range whose bounds differ bounds the components' standard
// deviations, which the samplers take only above 0. False, having told the
// user why, for a range they would refuse; equal bounds (no range) pass.
bool sigmaRangeAcceptedAtOk(QWidget *dialog, const QLineEdit *lower, const QLineEdit *upper);
// The chain line: burn-in, post-burn-in and thinning as integers.
QString chainLine(const QLineEdit *burnin, const QLineEdit *postBurnin, const QLineEdit *thinning);
// The data-file line: the path on one line, whatever it holds.
QString dataFileLine(const QString &path);

// The acceptance-rate fields show the rates as the samplers write them ("%g",
// 6 significant digits), up to 11 characters ("0.000123457", "1.23457e-05").
// Each field gets a least width that shows the widest such text whole with
// its own font, so that no rate is cut, whatever the platform's fonts.
void sizeRateFields(const QList<QLineEdit *> &fields);

// The number fields of the parameter forms shared by both, with the names
// their labels show.
QList<NamedField> sharedNamedFields(const SharedParamFields &fields);
// Why the parameters cannot be written: the first field whose text its
// validator refuses, named, with the text and the bound; then an error scale
// whose bounds do not fit (Max below Min) or that is to be sampled with a
// proposal scale that would never move it. Empty when all is acceptable.
QString paramFieldsRefusal(const QList<NamedField> &fields, const SharedParamFields &shared);
// A form writes its settings only when every field takes its text: otherwise
// the first refusal is named and true returned, so the caller writes nothing
// that the samplers' reader would refuse.
bool refuseToWriteRefusedFields(QWidget *form, const QList<NamedField> &fields, const SharedParamFields &shared);
// OK of a post-run view: what the user typed there and has not written yet
// goes to the parameter file the next run reads, as the parameter dialogs'
// OK writes theirs (`write` writes it; false when it could not, the user
// told). A refused field is named and nothing written. True when the view
// may close; untouched, the file stays as the run left it.
bool keepTypedAtOk(QWidget *view, const QList<NamedField> &fields, const SharedParamFields &shared,
                   const std::function<bool()> &write);
// The error-scale part of that: empty when the bounds and proposal fit.
QString errorScaleRefusal(const SharedParamFields &shared);
void setAllEnabled(const QList<QLineEdit *> &fields, bool enabled);
// Disables button unless every field is acceptable, never enabling it; its
// hint says which field holds it back.
void disableUnlessAcceptable(QPushButton *button, const QList<NamedField> &fields, const SharedParamFields &shared);
// Keeps button disabled whenever an edit leaves one of the fields
// unacceptable, also when the edit changes no selection (backspacing a
// field empty), so the button never offers to write such input.
void disableOnUnacceptableEdit(QPushButton *button, const QList<NamedField> &fields, const SharedParamFields *shared);

// The error-scale rule of every parameter form: the coupled fields are
// unlocked; when the two bounds differ (the scale is to be sampled), the
// scale's proposal is selected and unlocked and the coupled fields are locked
// instead. True when the bounds differ.
bool followErrorScaleBounds(const QLineEdit *lower, const QLineEdit *upper, QLineEdit *proposal,
                            const QList<QLineEdit *> &coupled);

// The rules every parameter form runs: while the user types a lower
// error-scale bound it is proposed as the upper one (ChangeEMax), which fixes
// the scale, unless the user typed the upper bound; selecting text moves no
// field's text. The upper bound decides whether the scale is sampled
// (SetAlpha), the scale's proposal unlocks the coupled fields (AlphaSet), and
// these, the coupled fields and the chain fields run refresh, which re-judges
// the input.
template <class Dialog>
void connectFieldRules(Dialog *dialog, void (Dialog::*refresh)(), const QList<QLineEdit *> &coupled)
{
    QObject::connect(dialog->ErrorScaleMin, &QLineEdit::textEdited, dialog, &Dialog::ChangeEMax);
    QObject::connect(dialog->ErrorScaleMin, &QLineEdit::selectionChanged, dialog, refresh);
    QObject::connect(dialog->ErrorScaleMax, &QLineEdit::selectionChanged, dialog, refresh);
    QObject::connect(dialog->ErrorScaleMax, &QLineEdit::selectionChanged, dialog, &Dialog::SetAlpha);
    QObject::connect(dialog->ErrorScaleMax, &QLineEdit::textEdited, dialog, &Dialog::SetAlpha);
    for (QLineEdit *field : coupled + QList<QLineEdit *>{dialog->Burnin, dialog->PostBurnin, dialog->Thinning})
        QObject::connect(field, &QLineEdit::selectionChanged, dialog, refresh);
    QObject::connect(dialog->AlphaPropSigma, &QLineEdit::selectionChanged, dialog, &Dialog::AlphaSet);
    QObject::connect(dialog->AlphaPropSigma, &QLineEdit::selectionChanged, dialog, refresh);
    // OK follows every keystroke in the error-scale fields, whose pair and
    // proposal it judges together.
    for (QLineEdit *field : {dialog->ErrorScaleMin, dialog->ErrorScaleMax, dialog->AlphaPropSigma})
        QObject::connect(field, &QLineEdit::textChanged, dialog, refresh);
}

// How reading a parameter file ended.
enum class ParamLoad { Loaded, OpenFailed, WrongHeader, Malformed };

// The lines of a parameter file after its header. Every take names the
// line it would read, so a file that ends early or has a short line is
// reported at that line.
class ParamFileLines
{
public:
    // Reads the file and checks that its first line is exactly header.
    ParamLoad open(const QString &path, const QString &header, QString *reason);
    // The next line, split at every single blank (empty fields kept). False
    // when the file has ended or the line has fewer than minFields fields;
    // failure() then says where and what.
    bool take(const QString &what, int minFields, QStringList *fields, QString *whole = nullptr);
    // False when a line other than a blank one follows the last expected one.
    bool onlyBlankLinesLeft();
    QString failure() const { return failure_; }
    // The line number of the line the last take read.
    int lastLine() const { return next_; }

private:
    QStringList lines_;  // every line of the file, line ends removed
    int next_ = 1;       // index into lines_ of the next line to take (0 is the header)
    QString failure_;
};

// Field texts gathered while a file is read; they reach the widgets only
// once the whole file has proved readable.
class FieldTexts
{
public:
    FieldTexts() = default;
    // A set of texts given at once, as a form's defaults are.
    FieldTexts(std::initializer_list<QPair<QLineEdit *, const char *>> texts);
    void set(QLineEdit *field, const QString &text) { texts_.append({field, text, 0, QString()}); }
    // A text a file gives at its line, for the field the messages call name.
    void set(QLineEdit *field, const QString &text, int line, const QString &name)
    {
        texts_.append({field, text, line, name});
    }
    // Puts every text in place without notifying the enabling rules, which
    // the dialogs run themselves afterwards.
    void apply() const;
    // The first text a file gave that its field does not take in full (its
    // validator's judgement; a field without one shows an acceptance rate,
    // a number from 0 to 1): "line 14: the thinning "0" is refused: ...".
    // Empty when the field takes every one.
    QString firstRefusal() const;

private:
    struct Entry {
        QLineEdit *field;
        QString text;
        int line;      // 0 for a text no file gave
        QString name;
    };
    QVector<Entry> texts_;
};

// Why field would not take text in full ("a whole number from 1 to 10000 is
// expected"), or empty when it takes it: the field's validator judges; a
// field without one holds an acceptance rate, a number from 0 to 1.
QString fieldRefusal(const QLineEdit *field, const QString &text);

// Where a read keeps the lines of a parameter file: count line slots, each
// marked once the read reaches it.
struct ParamSlots {
    QStringList *lines;
    bool *visited;
    int count;
};

// One read of a parameter file, held apart from the widgets until the whole
// file has proved readable.
template <int Slots>
struct ParamFileImage {
    QStringList lines[Slots];
    bool visited[Slots] = {};
    FieldTexts texts;
    bool errorScaleNegative = false;
    QString dataFile;  // the data-file line as it stands

    ParamSlots slotStore() { return {lines, visited, Slots}; }
    // Keeps the slots the read reached; the others keep their contents.
    void storeSlots(QStringList (&eek)[Slots]) const
    {
        for (int i = 0; i < Slots; i++) {
            if (visited[i])
                eek[i] = lines[i];
        }
    }
};

// A proposal line: what the messages call it, and the scale and acceptance
// rate fields it fills.
struct ProposalRow {
    const char *what;
    QLineEdit *scale;
    QLineEdit *rate;
};

// Reads the groups that the normal and the skew layouts share, each into its
// line slot and its fields' texts. Every step is false once the file fails;
// verdict() then tells the caller why.
class ParamSlotReader
{
public:
    ParamSlotReader(ParamSlots store, FieldTexts *texts) : store_(store), texts_(texts) {}

    ParamLoad open(const QString &path, const QString &header, QString *reason)
    {
        return in_.open(path, header, reason);
    }
    // The next line into slot index.
    bool slot(int index, const QString &what, int minFields, QString *whole = nullptr);
    // The next line, which has no slot of its own.
    bool continuation(const QString &what, int minFields, QStringList *fields, QString *whole = nullptr)
    {
        return in_.take(what, minFields, fields, whole);
    }
    // A continuation line of two fields into two widgets, which the
    // messages call firstName and secondName.
    bool pair(const QString &what, QLineEdit *first, const QString &firstName, QLineEdit *second,
              const QString &secondName);
    // Gives field the text the line last read holds for it.
    void fill(QLineEdit *field, const QString &text, const QString &name)
    {
        texts_->set(field, text, in_.lastLine(), name);
    }
    // The error-scale line into slot index: a fixed factor fills both bounds
    // (the proposal shows fixedProposalText); a negative one is followed by
    // the range and the proposal line. *negative tells which.
    bool errorScale(int index, QLineEdit *lower, QLineEdit *upper, QLineEdit *proposal, QLineEdit *rate,
                    const QString &fixedProposalText, bool *negative);
    // The sigma flag into slot flagIndex: a nonzero flag is followed by the
    // range; after a zero flag the next line goes into slot flagIndex + 1.
    bool sigmaRange(int flagIndex, QLineEdit *lower, QLineEdit *upper);
    // The proposal lines into consecutive slots from firstIndex.
    bool proposals(int firstIndex, std::initializer_list<ProposalRow> rows);
    // The chain line into slot index, the last line of a file.
    bool chain(int index, QLineEdit *burnin, QLineEdit *postBurnin, QLineEdit *thinning);
    // Loaded when read is true and every field takes the text the file gave
    // it, else Malformed with *reason naming the line (and the field).
    ParamLoad verdict(bool read, QString *reason) const;

private:
    ParamFileLines in_;
    ParamSlots store_;
    FieldTexts *texts_;
};

// What a parameter dialog tells its caller once it is left.
struct ParamDialogAnswer {
    QDir CurrentDirectory;    // set by the main window; not read by the dialogs
    QString CurrentFile;      // data file, written as line 2
    QString SavedParamsFile;  // the parameter file the run uses
    bool ICANCEL = false;     // the dialog was left without OK (Cancel, Escape, close button)
    bool IALPHA = false;      // the data-error scale is to be sampled
    bool IOK = false;         // the dialog was left with OK and the file written
    QString ratesDataFile;    // data file of the run whose acceptance rates the fields show

    // The dialog opened for dataFile: it is written as line 2 from now on,
    // and acceptance rates measured on another data file's run are not shown.
    void openFor(const QString &dataFile, const QList<QLineEdit *> &rates);
    // Writes text to target as OK does; on success records the answer
    // (sampled: whether the written error scale is sampled) and returns true.
    // On failure the user has been told and nothing changes.
    bool writeOnOk(QWidget *dialog, const QString &target, const QByteArray &text, bool sampled);
};

// Shows the warning that suits a failed read: openFormat ("... %1:\n%2.")
// for a file that cannot be opened, the wrong-header box, or the line fault.
struct ParamLoadMessages {
    QString openFormat;
    QString wrongHeaderTitle;
    QString wrongHeaderFormat;
};
void reportParamLoadFailure(QWidget *parent, ParamLoad result, const QString &path, const QString &reason,
                            const ParamLoadMessages &messages);

// Writes content to path as a whole (the old file stays until the new one is
// complete). On failure shows "Cannot write file %1:\n%2." titled
// "Tessalyn" and returns false.
bool saveParamFile(QWidget *parent, const QString &path, const QByteArray &content);
