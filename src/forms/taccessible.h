#pragma once
// What assistive technology (a screen reader on the desktop's accessibility bus) learns about
// the windows: a form is a frame named by its caption; every control is named by its caption,
// or by its hint where it has none, and described by its hint; a field inside a group box has
// the group's caption, and a control with neither caption nor hint the window's caption. A
// label that the program names its window's status line (TLabel's StatusLine) presents its
// caption as its name and its text, and every new caption is announced. A choice button is a
// combo box named by its title, with its value as its text; every new value is announced.

class QObject;
class QString;
class QWidget;

// A control that assistive technology names after the rule above.
class TNamedControl {
protected:
    ~TNamedControl() = default;
};

// A caption as a listener hears it: without accelerator marks and without the blanks around it.
QString SpokenCaption(const QString& caption);

// Names the control, or every control of a form, after the rule above. Captions set through
// the controls' own setters rename them.
void NameForAssistiveTechnology(QWidget* control);

// Tells assistive technology that a status line's caption changed from before to after; a
// label that is no status line announces nothing.
void AnnounceCaptionChange(QWidget* label, const QString& before, const QString& after);

// Tells assistive technology that a control's read-only text changed from before to after.
void AnnounceTextChange(QWidget* control, const QString& before, const QString& after);

// Lets forms, status lines and choice buttons present themselves as above; the application object does it once.
void InstallAccessibleInterfaces();
