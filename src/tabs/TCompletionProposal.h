// SQL code completion: from the statement text before the caret it decides which kinds of items
// may follow and fills the list with keywords, commands, type names and the current database's
// names, which it asks for through its events.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"
#include "tabs/TCompletionRules.h"
#include "ui/ICompletionProposalWindow.h"
#include "ui/TFont.h"

#include <QPointer>

#include <memory>

Q_MOC_INCLUDE("ui/TFont.h")

namespace Tallowin {

/// The completion shared by every SQL editor (`CompletionProposal`). Each invocation recomputes
/// the context and the list from scratch; nothing is cached. Its window, when the widget layer
/// installed one, is owned. Main thread.
class TCompletionProposal : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool AutoInvoke READ AutoInvoke WRITE SetAutoInvoke)
    Q_PROPERTY(int TimerInterval READ TimerInterval WRITE SetTimerInterval)
    Q_PROPERTY(Tallowin::TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(Tallowin::TStringsEvent OnGetDatabases READ OnGetDatabases WRITE SetOnGetDatabases)
    Q_PROPERTY(Tallowin::TStringsEvent OnGetSavepoints READ OnGetSavepoints WRITE SetOnGetSavepoints)
    Q_PROPERTY(Tallowin::TStringsEvent OnGetCollations READ OnGetCollations WRITE SetOnGetCollations)
    Q_PROPERTY(Tallowin::TStringsEvent OnGetFunctions READ OnGetFunctions WRITE SetOnGetFunctions)
    Q_PROPERTY(Tallowin::TStringsEvent OnGetPragmas READ OnGetPragmas WRITE SetOnGetPragmas)
    Q_PROPERTY(Tallowin::TStringsEvent OnGetTableNames READ OnGetTableNames WRITE SetOnGetTableNames)
    Q_PROPERTY(Tallowin::TStringsEvent OnGetViewNames READ OnGetViewNames WRITE SetOnGetViewNames)
    Q_PROPERTY(Tallowin::TStringsEvent OnGetIndexNames READ OnGetIndexNames WRITE SetOnGetIndexNames)
    Q_PROPERTY(Tallowin::TStringsEvent OnGetTriggerNames READ OnGetTriggerNames WRITE SetOnGetTriggerNames)
    Q_PROPERTY(Tallowin::TGetFieldNamesEvent OnGetFieldNames READ OnGetFieldNames WRITE SetOnGetFieldNames)
public:
    /// Creates the window through the installed factory (none without widgets); Enabled on.
    explicit TCompletionProposal(QObject *parent = nullptr);
    ~TCompletionProposal() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool AutoInvoke() const { return FAutoInvoke; }
    void SetAutoInvoke(bool value);
    int TimerInterval() const { return FTimerInterval; }
    void SetTimerInterval(int value);
    TFont *Font() const { return FFont; }
    /// Copies the font.
    void SetFont(TFont *value);

    const TStringsEvent &OnGetDatabases() const { return FOnGetDatabases; }
    void SetOnGetDatabases(const TStringsEvent &value) { FOnGetDatabases = value; }
    const TStringsEvent &OnGetSavepoints() const { return FOnGetSavepoints; }
    void SetOnGetSavepoints(const TStringsEvent &value) { FOnGetSavepoints = value; }
    const TStringsEvent &OnGetCollations() const { return FOnGetCollations; }
    void SetOnGetCollations(const TStringsEvent &value) { FOnGetCollations = value; }
    const TStringsEvent &OnGetFunctions() const { return FOnGetFunctions; }
    void SetOnGetFunctions(const TStringsEvent &value) { FOnGetFunctions = value; }
    const TStringsEvent &OnGetPragmas() const { return FOnGetPragmas; }
    void SetOnGetPragmas(const TStringsEvent &value) { FOnGetPragmas = value; }
    const TStringsEvent &OnGetTableNames() const { return FOnGetTableNames; }
    void SetOnGetTableNames(const TStringsEvent &value) { FOnGetTableNames = value; }
    const TStringsEvent &OnGetViewNames() const { return FOnGetViewNames; }
    void SetOnGetViewNames(const TStringsEvent &value) { FOnGetViewNames = value; }
    const TStringsEvent &OnGetIndexNames() const { return FOnGetIndexNames; }
    void SetOnGetIndexNames(const TStringsEvent &value) { FOnGetIndexNames = value; }
    const TStringsEvent &OnGetTriggerNames() const { return FOnGetTriggerNames; }
    void SetOnGetTriggerNames(const TStringsEvent &value) { FOnGetTriggerNames = value; }
    const TGetFieldNamesEvent &OnGetFieldNames() const { return FOnGetFieldNames; }
    void SetOnGetFieldNames(const TGetFieldNamesEvent &value) { FOnGetFieldNames = value; }

    /// The invocation: the items for the editor's lines, caret and partial word, in list order.
    /// False (and no items) while Enabled is off. Any exception leaves the list empty.
    bool CompletionProposalExecute(const TCompletionRequest &request, QList<TCompletionItem> &items);

    /// Registers an editor with the window (nothing without one).
    void AddEditor(QObject *editor);
    /// Unregisters an editor; false when it was not registered or there is no window.
    bool RemoveEditor(QObject *editor);

    /// The window, or null without widgets.
    ICompletionProposalWindow *Window() const { return FWindow.get(); }

    /// The statement under the caret split at the caret, reduced as the SQL view reduces it.
    static void ReduceToStatement(const QString &before, const QString &after, QString &statementBefore,
                                  QString &statementAfter);

private:
    void AnalyzeContext(const TCompletionRequest &request);
    QStringList FillCompletionList();
    void AddItem(QStringList &lines, int group, const QString &kind, const QString &name,
                 const QString &insert = QString()) const;
    void AddNamed(QStringList &lines, const TStringsEvent &event, int group, const QString &kind) const;
    void AddFunctions(QStringList &lines) const;
    void AddPragmas(QStringList &lines) const;
    void AddObjectNames(QStringList &lines, const TStringsEvent &event) const;
    void AddFieldNames(QStringList &lines);
    TSQLTokenType FirstToken() const;

    bool FEnabled = true;
    bool FAutoInvoke = true;
    int FTimerInterval = 1000;
    TFont *FFont = nullptr; // child
    std::unique_ptr<ICompletionProposalWindow> FWindow;

    TStringsEvent FOnGetDatabases;
    TStringsEvent FOnGetSavepoints;
    TStringsEvent FOnGetCollations;
    TStringsEvent FOnGetFunctions;
    TStringsEvent FOnGetPragmas;
    TStringsEvent FOnGetTableNames;
    TStringsEvent FOnGetViewNames;
    TStringsEvent FOnGetIndexNames;
    TStringsEvent FOnGetTriggerNames;
    TGetFieldNamesEvent FOnGetFieldNames;

    // The state of one invocation.
    QString FSQLBefore;
    QString FSQLAfter;
    TSQLTokenItemArray FTokensBefore;
    QString FCurrentInput;
    TSQLTokenTypes FAllowed;
};

/// The shared instance, created on first use; destroyed when the application is about to quit.
TCompletionProposal *CompletionProposal();

/// Makes the shared instance the one the shell reaches by name. Start-up.
void RegisterCompletionProposal();

} // namespace Tallowin
