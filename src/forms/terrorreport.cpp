/*
 * Runs event handlers behind a catch for standard exceptions and shows the message in a modal box,
 * so the caller resumes once it is closed.
 */
#include "terrorreport.h"

#include <QApplication>
#include <QMessageBox>

void RaiseEvent(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error);
    }
}

QString ErrorReportText(const QString& message)
{
    // "Disk full" gains a stop; "Done!" does not, as "!" sorts before ".".
    if (!message.isEmpty() && message.back() > QChar('.'))
        return message + '.';
    return message;
}

void ShowException(const std::exception& error)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    ErrorReportText(QString::fromUtf8(error.what())), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}
