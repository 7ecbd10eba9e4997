// The pick dialog of the detach command: which attached database, chosen from a list.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"
#include "objecteditor/TObjectEditorContext.h"
#include "objecteditor/TObjectViewModel.h"

#include <QString>
#include <QStringList>

namespace Tallowin {

/// The object the dialog edits: the chosen alias. Main thread.
class TSelectAttachedDatabase : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString Alias READ Alias WRITE SetAlias)
public:
    Q_INVOKABLE explicit TSelectAttachedDatabase(QObject *parent = nullptr) : TNotifyPropertyChanged(parent) {}

    const QString &Alias() const { return FAlias; }
    /// Stores a different alias and notifies "Alias".
    void SetAlias(const QString &value);

private:
    QString FAlias;
};

/// The model: no Apply button, the title "Select Attached Database" and one drop-down list
/// "Alias" that offers only its items.
class TSelectAttachedDatabaseViewModel : public TObjectViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSelectAttachedDatabaseViewModel(QObject *parent = nullptr);

    const QMetaObject &SourceClassType() const override { return TSelectAttachedDatabase::staticMetaObject; }
};

/// The context of one choice: the aliases offered. No validation, no defaults.
class TSelectAttachedDatabaseContext : public TObjectEditorContext
{
public:
    /// The names offered, in order (owned).
    QStringList &Aliases() { return FAliases; }
    const QStringList &Aliases() const { return FAliases; }
    void SetAliases(const QStringList &value) { FAliases = value; }

    /// For TSelectAttachedDatabase its model, whose "Alias" list offers Aliases whenever it
    /// asks for its items; null for any other class.
    std::unique_ptr<TObjectViewModel> CreateViewModel(const QMetaObject &sourceClass) override;

private:
    QStringList FAliases;
};

/// Registers TSelectAttachedDatabaseViewModel with the model registry. Idempotent; start-up.
void RegisterSelectAttachedDatabaseViewModel();

} // namespace Tallowin
