#pragma once
// What assistive technology (a screen reader on the desktop's accessibility bus) learns about
// the windows: a form is a frame named by its caption; every control is named by its caption,
// or by its hint where it has none, and described by its hint; a field inside a group box has
// the group's caption, and a control with neither caption nor hint the window's caption. A
// label is the window's status line: its caption is its name and its text, and every new
// caption is announced.

class QString;
class QWidget;

// A caption as a listener hears it: without accelerator marks and without the blanks around it.
QString SpokenCaption(const QString& caption);

// Names the control, or every control of a form, after the rule above. Captions set through
// the controls' own setters rename them.
void NameForAssistiveTechnology(QWidget* control);

// Tells assistive technology that the label's caption changed from before to after.
void AnnounceCaptionChange(QWidget* label, const QString& before, const QString& after);

// Lets forms and labels present themselves as above; the application object does it once.
void InstallAccessibleInterfaces();
