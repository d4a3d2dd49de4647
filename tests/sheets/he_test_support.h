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

#include <QPushButton>
#include <QStringList>
#include <functional>
#include <memory>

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
