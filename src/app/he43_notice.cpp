#include "he43_notice.h"
#include "form_text_fit.h"

GetDiffHe43::GetDiffHe43(QWidget *parent) : AcknowledgedNotice(parent)
{
    setupUi(this);
    fitFormToText(this);
    useOkButton(OKpushButton);
}
