#pragma once
// Event handlers run here: an exception that escapes one is shown in the standard error report
// and the program goes on.

#include <QString>

#include <exception>
#include <functional>

// Runs an event handler; an exception that escapes it is shown by ShowException.
void RaiseEvent(const std::function<void()>& handler);

// The standard error report: a message box titled with the application title, an error icon,
// an OK button and the message, with a full stop appended when its last character sorts
// after ".".
void ShowException(const std::exception& error);
QString ErrorReportText(const QString& message);
