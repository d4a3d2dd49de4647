#pragma once
// What the four parameter dialogs share about the samplers' parameter files:
// reading a file line by line with line numbers (so a damaged file can be
// named where it goes wrong), collecting the field texts of a whole file
// before any widget changes, the number format the dialogs write, and the
// write of a finished file that never leaves a half-written one behind.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class QLineEdit;
class QWidget;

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
// The chain line: burn-in, post-burn-in and thinning as integers.
QString chainLine(const QLineEdit *burnin, const QLineEdit *postBurnin, const QLineEdit *thinning);
// The data-file line: the path on one line, whatever it holds.
QString dataFileLine(const QString &path);

// True when every field holds input that its validator accepts in full.
bool allAcceptable(const QList<QLineEdit *> &fields);
void setAllEnabled(const QList<QLineEdit *> &fields, bool enabled);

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
    void set(QLineEdit *field, const QString &text) { texts_.append(qMakePair(field, text)); }
    // Puts every text in place without notifying the enabling rules, which
    // the dialogs run themselves afterwards.
    void apply() const;

private:
    QVector<QPair<QLineEdit *, QString>> texts_;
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
