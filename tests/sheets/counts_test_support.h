#pragma once
// Shared by the count sheet tests: a complete, valid sheet header and a
// catcher for the one warning box an action is expected to raise.

#include "../../src/sheets/ui_countsdialog.h"
#include "countsdialog.h"
#include "run_state.h"
#include "cell_keys.h"
#include "scripted_prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

// Starts a test function with an empty working directory and negative
// compositions refused, as a new session has them.
inline void freshCountSheetDirectory(const QTemporaryDir &dir)
{
    Marrick = 0;
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
}

// Header fields that make OK acceptable once the sheet has grains.
inline void fillHeader(CountsDialog &d)
{
    d.SampleID->setText("S1");
    d.Xlocation->setText("10.5");
    d.Ylocation->setText("-3");
    d.Zlocation->setText("1200");
    d.zetalineEdit->setText("350");
    d.Rho_dlineEdit->setText("1234000");
    d.NdlineEdit->setText("5000");
}


// The laser-ablation layout chosen as the user does, with the keyboard in
// the box above the table (the sheet is new: nothing is asked).
inline void chooseLaserAblation(CountsDialog &d)
{
    QApplication::setActiveWindow(&d);
    d.LayoutcomboBox->setFocus();
    if (d.LayoutcomboBox->currentIndex() == 0)
        QTest::keyClick(d.LayoutcomboBox, Qt::Key_Down);
}

// The table reads laser-ablation ages: its headers say so.
inline bool readsLaserAges(const CountsDialog &d)
{
    const QTableWidgetItem *item = d.CountTableWidget->horizontalHeaderItem(1);
    return item && item->text() == QStringLiteral("ICPMS Age (Ma)");
}

// Keys as the user types a row from its first cell: each cell's text then
// Tab; an empty cell is passed over with Tab.
inline void typeGrainRow(CountsDialog &d, int row, const QStringList &cells)
{
    QTableWidget *table = d.CountTableWidget;
    QApplication::setActiveWindow(&d); // keys go where the user's focus is
    table->setFocus();
    table->setCurrentCell(row, 0);
    for (const QString &text : cells) {
        typeIntoCurrentCell(table, text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}
