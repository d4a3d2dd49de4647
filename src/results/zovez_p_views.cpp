// Slots of the drawing window and the view switches of the composition
// plots. Each of them works on members of its plot's class; they
// are connected now so the tool bar is complete, and do nothing until those
// classes join the program.

#include "zovez_p.h"

#include <QIcon>
#include <QRectF>
#include <QToolButton>

#include "syntheticdialog.h"
#include "zovez_p_shell.h"

// The drawing window's synthetic-data switch. Switched on, it asks for the
// errors to add to the synthetic data; the answer is taken when the user
// gives it (a cancelled dialog keeps the switch on and the settings as they
// were).
void ZOVEZ_P::myGensyn()
{
    if (Gensyn) {
        Gensyn = false;
        btnSynthetic->setText("No synthetic datafile");
        btnSynthetic->setIcon(QIcon(":/images/new.png"));
        return;
    }
    Gensyn = true;
    btnSynthetic->setText("Yes synthetic datafile");
    btnSynthetic->setIcon(QIcon(":/images/paste.png"));
    delete mySynDataOptionsDialog;
    auto* dialog = new SynDataOptionsDialog(this);
    mySynDataOptionsDialog = dialog;
    connect(dialog, &SynDataOptionsDialog::answered, this, [this, dialog] {
        if (dialog->OKed && !QUITALL)
            takeSyntheticErrorSettings(*dialog);
        if (mySynDataOptionsDialog == dialog)
            mySynDataOptionsDialog = nullptr;
        dialog->deleteLater();
    });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
