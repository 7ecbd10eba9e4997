// The fixed tabs of the main window as they stand until each tab's own view model lands: view
// models of the tabs' class names and titles, with empty registered views.
#pragma once

#include "maintenance/TTallowinDbPropertiesViewModel.h"
#include "ui/TViewModel.h"

namespace Tallowin {

/// Stands in for the schema report tab.
class TTallowinSchemaViewModel : public TViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTallowinSchemaViewModel(QObject *parent = nullptr);
};

/// Stands in for the Data tab while no class is registered for it (the tabs register
/// TTallowinDataViewModel at start-up; see FixedTabClass).
class TTallowinDataTabStandIn : public TViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTallowinDataTabStandIn(QObject *parent = nullptr);
};

/// Stands in for the DDL tab while no class is registered for it (the tabs register
/// TTallowinDDLViewModel at start-up; see FixedTabClass).
class TTallowinDDLTabStandIn : public TViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTallowinDDLTabStandIn(QObject *parent = nullptr);
};

/// Stands in for the designer tab; counts the change-script refreshes the settings ask for.
class TTallowinDesignViewModel : public TViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTallowinDesignViewModel(QObject *parent = nullptr);

    /// Regenerates the designers' change scripts (here: counts the request).
    Q_INVOKABLE void RefreshChangeScript() { ++FRefreshCount; }
    int RefreshCount() const { return FRefreshCount; }

private:
    int FRefreshCount = 0;
};

/// Stands in for the query-builder tab.
class TTallowinQueryBuilderViewModel : public TViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTallowinQueryBuilderViewModel(QObject *parent = nullptr);
};

/// Stands in for the ER diagram tab.
class TTallowinERDiagramViewModel : public TViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTallowinERDiagramViewModel(QObject *parent = nullptr);
};

/// Stands in for a SQL tab while no class is registered for it (the tabs register
/// TTallowinSQLViewModel at start-up; see FixedTabClass). Its texts are what the main view model
/// copies when it is selected; the shell reads every SQL tab through these property names.
class TTallowinSQLTabStandIn : public TViewModel
{
    Q_OBJECT
    Q_PROPERTY(QString SQL READ SQL WRITE SetSQL)
    Q_PROPERTY(QString SelectedSQL READ SelectedSQL WRITE SetSelectedSQL)
    Q_PROPERTY(QString CurrentSQLLine READ CurrentSQLLine WRITE SetCurrentSQLLine)
public:
    Q_INVOKABLE explicit TTallowinSQLTabStandIn(QObject *parent = nullptr);

    const QString &SQL() const { return FSQL; }
    void SetSQL(const QString &value) { FSQL = value; }
    const QString &SelectedSQL() const { return FSelectedSQL; }
    void SetSelectedSQL(const QString &value) { FSelectedSQL = value; }
    const QString &CurrentSQLLine() const { return FCurrentSQLLine; }
    void SetCurrentSQLLine(const QString &value) { FCurrentSQLLine = value; }

private:
    QString FSQL;
    QString FSelectedSQL;
    QString FCurrentSQLLine;
};

/// Stands in for the Scripting tab.
class TTallowinScriptingViewModel : public TViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTallowinScriptingViewModel(QObject *parent = nullptr);
};

/// The view-model class the main view model creates for the fixed tab of that stand-in: the
/// class registered for it, else the stand-in itself.
const QMetaObject &FixedTabClass(const QMetaObject &standIn);
/// Makes classRef the fixed tab's class in place of standIn (the tabs whose view models live
/// above the shell). Start-up, before the main view model; main thread.
void RegisterFixedTabClass(const QMetaObject &standIn, const QMetaObject &classRef);

/// Whether tab is a SQL tab: the stand-in or the class registered in its place.
bool IsSQLTab(const QObject *tab);

/// Registers the empty views of the tabs whose own view is not registered yet. Start-up, once,
/// after the window views.
void RegisterPlaceholderTabViews();

} // namespace Tallowin
