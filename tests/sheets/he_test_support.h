#pragma once

#include <cmath>
#include <algorithm>
// Shared by the helium sheet tests: the sheet's fields as a user fills them
// (leaving a field changes its selection, which runs the sheet's
// bookkeeping), and answers to the dialogs the sheet waits for, queued
// before the click that opens them so that they run inside the sheet's wait.

// Each test includes the three generated forms (ui_hedialog.h,
// ui_heg2015dialog.h, ui_hezoneddialog.h) by their source path first.
#include "hedialog.h"
#include "heg2015dialog.h"
#include "hezoneddialog.h"
#include "run_state.h"
#include "shell_globals.h"
#include "shown_fields.h"

#include <QLineEdit>
#include <QPair>
#include <QPushButton>
#include <QStringList>
#include <functional>
#include <memory>

// One analysis of seeded values, each field with the text a user types into
// it, in the order the user fills the sheet: name, place, He, U, Th, Sm,
// age, error, length, width and thickness. With `partial` the Sm, width and
// thickness are left empty, as a user with no Sm measured or a grain
// measured along one axis leaves them.
inline QList<QPair<QLineEdit *, QString>> seededAnalysis(HeDialog &d, std::mt19937 &random, quint32 seed,
                                                         bool partial = false)
{
    const QStringList place = typedPlace(random);
    const auto unlessPartial = [&](double lo, double hi, int decimals) {
        return partial ? QString() : typedNumber(random, lo, hi, decimals);
    };
    QList<QPair<QLineEdit *, QString>> fields{{d.SampleID, QString("Rock %1").arg(seed)},
                                              {d.Xlocation, place[0]},
                                              {d.Ylocation, place[1]},
                                              {d.Zlocation, place[2]}};
    fields << qMakePair(d.HeNcclineEdit, typedNumber(random, 0.5, 9, 1 + seed % 3));
    fields << qMakePair(d.UlineEdit, typedNumber(random, 5, 90, 1 + seed % 2));
    fields << qMakePair(d.ThlineEdit, typedNumber(random, 5, 90, 2));
    fields << qMakePair(d.SmlineEdit, unlessPartial(5, 90, 1));
    fields << qMakePair(d.HeAgelineEdit, typedNumber(random, 20, 200, 1 + seed % 2));
    fields << qMakePair(d.HeAgeErrorlineEdit, typedNumber(random, 1, 9, 2));
    fields << qMakePair(d.HeLengthlineEdit, typedNumber(random, 30, 90, 1));
    fields << qMakePair(d.HeWidthlineEdit, unlessPartial(30, 90, 1));
    fields << qMakePair(d.HeThicknesslineEdit, unlessPartial(30, 90, 1));
    return fields;
}

// The globals a helium sheet writes, as a new session has them.
inline void resetHeliumGlobals()
{
    QUITALL = 0;
    Arbel = 0;
}

inline void touch(QLineEdit *field)
{
    field->selectAll();
    field->deselect();
}

inline QPushButton *ok(const HeDialog &d)
{
    return d.buttonBox->button(QDialogButtonBox::Ok);
}

inline void fillHeader(HeDialog &d, const QString &name = "Rock He")
{
    d.SampleID->setText(name);
    d.Xlocation->setText("100");
    d.Ylocation->setText("200");
    d.Zlocation->setText("1500");
    touch(d.SampleID);
}

// One analysis as typed: the fields in the order of the working file's
// data line (He, U, Th, Sm, age, error, length, width, thickness); an empty
// text leaves the field empty.
inline void type(HeDialog &d, const QStringList &values)
{
    QLineEdit *fields[9] = {d.HeNcclineEdit, d.UlineEdit, d.ThlineEdit, d.SmlineEdit, d.HeAgelineEdit,
                            d.HeAgeErrorlineEdit, d.HeLengthlineEdit, d.HeWidthlineEdit, d.HeThicknesslineEdit};
    for (int i = 0; i < 9; ++i) {
        fields[i]->setText(values.value(i));
        touch(fields[i]);
    }
}

inline std::unique_ptr<HeDialog> freshSheet()
{
    return std::make_unique<HeDialog>(nullptr, 0, 0, 0, 0, false);
}

// Runs `answer` on the sheet's newest child dialog once the sheet waits for it.
inline void whenWaiting(HeDialog &d, std::function<void(HeDialog &)> answer)
{
    QMetaObject::invokeMethod(&d, [&d, answer] { answer(d); }, Qt::QueuedConnection);
}

inline void acceptG2015(HeDialog &d)
{
    d.MyHeG2015Dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
}

inline void cancelG2015(HeDialog &d)
{
    d.MyHeG2015Dialog->buttonBox->button(QDialogButtonBox::Cancel)->click();
}

// Picks a damage model in the list as the user does.
inline void chooseDamageModel(HeDialog &d, int entry)
{
    d.RadDamcomboBox->setCurrentIndex(entry);
    emit d.RadDamcomboBox->activated(entry);
}

// An age worked out by the sheet shows the age within 0.01 %, or to the
// field's six decimals for an age under 10 ka: the field keeps the digits
// a saved age needs.
inline bool showsAgeWithin(const QString &shown, double age)
{
    bool ok = false;
    const double value = shown.toDouble(&ok);
    return ok && std::fabs(value - age) <= std::max(1e-4 * std::fabs(age), 5e-7);
}
