#include "taccelerator.h"

TMarkedCaption ReadMarks(const QString& caption)
{
    TMarkedCaption read;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        QChar shown = caption[i];
        if (shown == '&' && i + 1 < caption.size()) {
            shown = caption[++i];
            if (shown != '&' && read.accelerator.isNull())
                read.accelerator = shown;
        }
        read.text += shown;
    }
    return read;
}
