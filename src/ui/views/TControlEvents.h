// Accessors of the event properties the control wrappers publish (OnClick, OnChange, ...), and
// the marker of input controls.
#pragma once

#include "foundation/TEvent.h"

class QWidget;

/// Declares the getter, setter and field of a published event property Name of type Type; the
/// Q_PROPERTY line stays in the class, where moc reads it.
#define TALLOWIN_EVENT_PROPERTY(Type, Name)                                                                            \
public:                                                                                                                \
    Type Name() const                                                                                                  \
    {                                                                                                                  \
        return F##Name;                                                                                                \
    }                                                                                                                  \
    void Set##Name(const Type &value)                                                                                  \
    {                                                                                                                  \
        F##Name = value;                                                                                               \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type F##Name;                                                                                                      \
                                                                                                                       \
public:

namespace Tallowin {

/// True for a control the user types or clicks into: a class that declares
/// Q_CLASSINFO("InputControl", "true") (the wrappers, the data grid, the code memo), a radio
/// button only while checked.
bool IsInputControl(const QWidget *control);

} // namespace Tallowin
