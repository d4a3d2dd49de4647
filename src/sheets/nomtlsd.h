#pragma once
// The notice that a binned length distribution came without a usable MTL and
// SD: the lengths are then drawn once from the bins. Shown without modality;
// the operation that shows it waits for isOKed (or isCancelled: closing it by
// its frame or Escape) while processing events.

#if __has_include("ui_nomtlsd.h")
#include "ui_nomtlsd.h"
#endif

#include <QDialog>

class NoMTLSD : public QDialog, public Ui::NoMTLSD
{
    Q_OBJECT

public:
    explicit NoMTLSD(QWidget *parent);

    bool isOKed = false;
    bool isCancelled = false;

public slots:
    void update();

protected:
    void reject() override;
};

// Shows the notice as a child of `sheet` and waits until it is answered or
// the program quits. True when it was acknowledged (OK, or closed: the draw
// goes on either way); false when the program is quitting.
bool waitForNoMTLSD(QWidget *sheet, NoMTLSD **keep);
