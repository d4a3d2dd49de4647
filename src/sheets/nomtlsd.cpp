#include "nomtlsd.h"
#include "form_text_fit.h"

#include "shell_globals.h"

#include <QApplication>
#include <QPixmap>
#include <QPointer>

NoMTLSD::NoMTLSD(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    // The form's fixed size was chosen for another platform's fonts: the
    // notice may grow to show its lines whole.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    fitFormToText(this);
    isOKed = false;
    OKpushButton->setEnabled(true);
    connect(OKpushButton, &QPushButton::clicked, this, &NoMTLSD::update);
}

void NoMTLSD::update()
{
    accept();
    isOKed = true;
}

void NoMTLSD::reject()
{
    QDialog::reject();
    isCancelled = true;
}

bool waitForNoMTLSD(QWidget *sheet, NoMTLSD **keep)
{
    QPointer<NoMTLSD> notice = new NoMTLSD(sheet);
    *keep = notice;
    notice->label_3->setPixmap(QPixmap(QStringLiteral(":/images/Icon_monky.tiff")));
    notice->show();
    notice->raise();
    notice->activateWindow();
    while (notice && !notice->isOKed && !notice->isCancelled && !QUITALL)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    *keep = nullptr;
    if (QUITALL)
        return false;
    if (notice) {
        notice->hide();
        delete notice;
    }
    sheet->raise();
    sheet->show();
    sheet->activateWindow();
    return true;
}
