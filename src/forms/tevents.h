#pragma once
// The shapes of the events that forms and controls raise, and the small types they carry.

#include "terrorreport.h"

#include <QFlags>
#include <QObject>

#include <cstdint>

// Every event handler receives the object that raised the event first.
using TObject = QObject;

// A 16-bit virtual key code, as key events hand it to their handlers.
using WORD = std::uint16_t;

// The modifier keys held while a key event happened.
enum TShiftFlag : unsigned { ssShift = 0x1, ssAlt = 0x2, ssCtrl = 0x4 };
Q_DECLARE_FLAGS(TShiftState, TShiftFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

// What happens to a form after its close event: nothing, hidden, destroyed or minimised.
enum TCloseAction { caNone, caHide, caFree, caMinimize };

// A control that takes part in the focus moves of its form: the form raises its exit event
// when the focus leaves it and its enter event when the focus comes into it.
class TFocusEvents {
public:
    virtual void DoEnter() = 0;
    virtual void DoExit() = 0;

protected:
    ~TFocusEvents() = default;
};

// The focus events of a control that declares the signals OnEnter and OnExit: the form's
// focus moves raise them.
template <class Control>
class TFocusEventsOf : public TFocusEvents {
public:
    void DoEnter() override
    {
        RaiseEvent([control = self()] { emit control->OnEnter(control); });
    }
    void DoExit() override
    {
        RaiseEvent([control = self()] { emit control->OnExit(control); });
    }

protected:
    ~TFocusEventsOf() = default;

private:
    Control* self() { return static_cast<Control*>(this); }
};
