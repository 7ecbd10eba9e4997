// A published property of a test class in one line: getter, and a setter that compares, stores
// and announces the change by name (the class is a TNotifyPropertyChanged).
#pragma once

#define TALLOWIN_TEST_PROPERTY(Type, Name)                                                                             \
    Type Name() const                                                                                                  \
    {                                                                                                                  \
        return F##Name;                                                                                                \
    }                                                                                                                  \
    void Set##Name(Type value)                                                                                         \
    {                                                                                                                  \
        if (F##Name == value)                                                                                          \
            return;                                                                                                    \
        F##Name = value;                                                                                               \
        NotifyPropertyChanged(QStringLiteral(#Name));                                                                  \
    }
