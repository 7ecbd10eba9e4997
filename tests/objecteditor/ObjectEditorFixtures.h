// Edited classes of the object-editor tests: published properties of every kind a row can show.
#pragma once

#include "foundation/TIdentString.h"
#include "foundation/TNotifyPropertyChanged.h"
#include "objecteditor/TDirectoryNameProperty.h"
#include "objecteditor/TFileNameProperty.h"
#include "objecteditor/TObjectViewModel.h"
#include "ui/IResetable.h"
#include "ui/TColor.h"

namespace ObjectEditorFixtures {

/// Every type the row kinds and editors tell apart; not cloneable (the path and colour types are
/// not copied by the run-time helpers), so it serves the kind and editor choice only.
class TKindSample : public QObject
{
    Q_OBJECT
public:
    enum class TMode { mdFirst, mdSecond, mdThird };
    Q_ENUM(TMode)
    enum class TOption { opOne = 1, opTwo = 2, opThree = 4 };
    Q_DECLARE_FLAGS(TOptions, TOption)
    Q_FLAG(TOptions)
    enum class TLate { ltOne = 1, ltTwo = 2 };
    Q_ENUM(TLate)
    enum class TLateOption { loOne = 2, loTwo = 4 };
    Q_DECLARE_FLAGS(TLateOptions, TLateOption)
    Q_FLAG(TLateOptions)

private:
    Q_PROPERTY(bool Flag MEMBER FFlag)
    Q_PROPERTY(int Count MEMBER FCount)
    Q_PROPERTY(qint64 Big MEMBER FBig)
    Q_PROPERTY(QString Text MEMBER FText)
    Q_PROPERTY(Tallowin::TIdentString Ident MEMBER FIdent)
    Q_PROPERTY(Tallowin::TFileName File MEMBER FFile)
    Q_PROPERTY(Tallowin::TDirectoryName Folder MEMBER FFolder)
    Q_PROPERTY(Tallowin::TColor Color MEMBER FColor)
    Q_PROPERTY(TMode Mode MEMBER FMode)
    Q_PROPERTY(TOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(TLate Late MEMBER FLate)
    Q_PROPERTY(TLateOptions LateOptions READ LateOptions WRITE SetLateOptions)

public:
    Q_INVOKABLE explicit TKindSample(QObject *parent = nullptr) : QObject(parent) {}

    TOptions Options() const { return FOptions; }
    void SetOptions(TOptions value) { FOptions = value; }
    TLateOptions LateOptions() const { return FLateOptions; }
    void SetLateOptions(TLateOptions value) { FLateOptions = value; }

private:
    bool FFlag = false;
    int FCount = 0;
    qint64 FBig = 0;
    QString FText;
    Tallowin::TIdentString FIdent;
    Tallowin::TFileName FFile;
    Tallowin::TDirectoryName FFolder;
    Tallowin::TColor FColor;
    TMode FMode = TMode::mdFirst;
    TOptions FOptions;
    TLate FLate = TLate::ltOne;
    TLateOptions FLateOptions;
};

/// An observable edited class whose values copy and compare.
class TPerson : public Tallowin::TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Age READ Age WRITE SetAge)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
public:
    Q_INVOKABLE explicit TPerson(QObject *parent = nullptr) : TNotifyPropertyChanged(parent) {}

    QString Name() const { return FName; }
    void SetName(const QString &value) { Set(FName, value, QStringLiteral("Name")); }
    int Age() const { return FAge; }
    void SetAge(int value) { Set(FAge, value, QStringLiteral("Age")); }
    bool Active() const { return FActive; }
    void SetActive(bool value) { Set(FActive, value, QStringLiteral("Active")); }

protected:
    template <class T> void Set(T &field, const T &value, const QString &name)
    {
        if (field == value)
            return;
        field = value;
        NotifyPropertyChanged(name);
    }

private:
    QString FName;
    int FAge = 0;
    bool FActive = false;
};

/// A descendant that adds one property after the inherited ones.
class TEmployee : public TPerson
{
    Q_OBJECT
    Q_PROPERTY(int Salary READ Salary WRITE SetSalary)
public:
    Q_INVOKABLE explicit TEmployee(QObject *parent = nullptr) : TPerson(parent) {}

    int Salary() const { return FSalary; }
    void SetSalary(int value) { Set(FSalary, value, QStringLiteral("Salary")); }

private:
    int FSalary = 0;
};

/// A person whose editor offers Reset: the defaults are the name "Default" and age 30.
class TResetablePerson : public TPerson, public Tallowin::IResetable
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TResetablePerson(QObject *parent = nullptr) : TPerson(parent) {}

    void Reset() override
    {
        SetName(QStringLiteral("Default"));
        SetAge(30);
    }
};

/// The model of TPerson.
class TPersonViewModel : public Tallowin::TObjectViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TPersonViewModel(QObject *parent = nullptr) : TObjectViewModel(parent) {}
    const QMetaObject &SourceClassType() const override { return TPerson::staticMetaObject; }
};

} // namespace ObjectEditorFixtures
