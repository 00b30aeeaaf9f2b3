/*
 * Gives assistive technology names, roles and readable text for the program's windows and
 * controls. Naming visits the controls marked with TNamedControl and stores the first non-empty
 * text among caption, hint and window title as the accessible name. A factory registered with Qt
 * builds the interfaces for forms, status lines and choice buttons; the last two read their text
 * from the widget on demand. Changes of that text are reported separately by the setters, which
 * pass both the old and the new text.
 */
#include "taccessible.h"

#include "taccelerator.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// TNamedControl is a second base beside the Qt class and unrelated to QWidget, so it takes a cast
// at run time to find it.
bool isNamedControl(const QWidget* widget)
{
    return dynamic_cast<const TNamedControl*>(widget) != nullptr;
}

// The program names a label its window's status line by the label's StatusLine property.
bool isStatusLine(const QObject* label)
{
    // A label without the property yields an invalid QVariant, which reads as false.
    return label->property("StatusLine").toBool();
}

// A button answers with its own text even when that is empty, so a button without text inside a
// group box goes on to its hint, not to the group's title. For other controls only the direct
// parent counts as the group.
QString captionOf(const QWidget* control)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(control))
        return box->title();
    if (const auto* box = qobject_cast<const QGroupBox*>(control->parentWidget()))
        return box->title();
    return {};
}

// The caption, else the hint, else (a window's only view, say) the window's caption.
void nameControl(QWidget* control)
{
    QString name = SpokenCaption(captionOf(control));
    if (name.isEmpty())
        name = control->toolTip().simplified();
    if (name.isEmpty())
        name = control->window()->windowTitle().simplified();
    if (name != control->accessibleName())
        control->setAccessibleName(name);
}

// A control seen as one line of read-only text: a status line, whose caption is its name and
// its text, or a choice button, named by its title, whose value is its text.
class ReadOnlyTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    ReadOnlyTextAccessible(QWidget* control, QAccessible::Role role) : QAccessibleWidget(control, role) {}

    QString text(QAccessible::Text kind) const override
    {
        // An accessible name that was set wins, and the caption stands in for a missing one. That
        // keeps a choice button's title apart from its value.
        if ((kind == QAccessible::Name && widget()->accessibleName().isEmpty()) || kind == QAccessible::Value)
            return caption();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: with two bases the text interface lies at another address than the
        // object, and a void pointer cannot be adjusted afterwards.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Nothing in it can be selected and it has no caret.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void scrollToSubstring(int, int) override {}

    QString text(int startOffset, int endOffset) const override
    {
        // The end offset is exclusive: for "Ready", offsets 1 and 3 give "ea".
        return caption().mid(startOffset, endOffset - startOffset);
    }

    int characterCount() const override { return static_cast<int>(caption().size()); }

    // The caption is drawn on one line from the top left corner of the label's contents.
    QRect characterRect(int offset) const override
    {
        const QString text = caption();
        // The offset just past the last character is out of range too, and gets an empty
        // rectangle.
        if (offset < 0 || offset >= text.size())
            return {};
        const QFontMetrics metrics = widget()->fontMetrics();
        const QRect contents = widget()->contentsRect();
        const QPoint topLeft(contents.left() + metrics.horizontalAdvance(text.left(offset)), contents.top());
        return {widget()->mapToGlobal(topLeft), QSize(metrics.horizontalAdvance(text.at(offset)), metrics.height())};
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        // Searches the same screen rectangles that characterRect answers, so both directions
        // agree; -1 means that no character lies under the point.
        for (int offset = 0; offset < characterCount(); ++offset) {
            if (characterRect(offset).contains(point))
                return offset;
        }
        return -1;
    }

    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    QString caption() const
    {
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget()))
            return button->text();
        return static_cast<const QLabel*>(widget())->text();
    }
};

// A choice button also drops its list down when asked.
class ChoiceButtonAccessible : public ReadOnlyTextAccessible {
public:
    explicit ChoiceButtonAccessible(QPushButton* button) : ReadOnlyTextAccessible(button, QAccessible::ComboBox) {}

    QStringList actionNames() const override
    {
        return QStringList(showMenuAction()) << ReadOnlyTextAccessible::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == showMenuAction())
            static_cast<QPushButton*>(widget())->showMenu();
        else
            ReadOnlyTextAccessible::doAction(action);
    }
};

// Qt asks with the object's class name first and then with those of its base classes, so null here
// lets the search go on. The static casts rely on the name that was matched.
QAccessibleInterface* interfaceFor(const QString& className, QObject* object)
{
    if (className == QLatin1String("TForm"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (className == QLatin1String("TLabel") && isStatusLine(object))
        return new ReadOnlyTextAccessible(static_cast<QLabel*>(object), QAccessible::StatusBar);
    if (className == QLatin1String("TChoiceButton"))
        return new ChoiceButtonAccessible(static_cast<QPushButton*>(object));
    return nullptr;
}

}  // namespace

QString SpokenCaption(const QString& caption)
{
    // Runs of blanks inside the caption shrink to one as well: "&Save   as" is heard as "Save as".
    return ReadMarks(caption).text.simplified();
}

void NameForAssistiveTechnology(QWidget* control)
{
    if (isNamedControl(control))
        nameControl(control);
    // The search goes down through every level, because a deeply nested control may still take its
    // name from the window's title.
    for (QWidget* inside : control->findChildren<QWidget*>()) {
        if (isNamedControl(inside))
            nameControl(inside);
    }
}

void AnnounceCaptionChange(QWidget* label, const QString& before, const QString& after)
{
    if (isStatusLine(label))
        AnnounceTextChange(label, before, after);
}

void AnnounceTextChange(QWidget* control, const QString& before, const QString& after)
{
    if (!QAccessible::isActive() || before == after)
        return;
    // The whole text is replaced, so both events start at offset 0, removal first: "Idle" to
    // "Busy" takes out four characters and then puts in four.
    QAccessibleTextRemoveEvent removed(control, 0, before);
    QAccessible::updateAccessibility(&removed);
    QAccessibleTextInsertEvent inserted(control, 0, after);
    QAccessible::updateAccessibility(&inserted);
}

void InstallAccessibleInterfaces()
{
    QAccessible::installFactory(interfaceFor);
}
