// The seams of SQL code completion that the layers share: the name-list events the main view
// model answers, the window the completion fills (a widget registered at start-up), and the
// shared completion object as the shell reaches it by property name.
#pragma once

#include "foundation/TEvent.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;

namespace Tallowin {

class TFont;

/// Fills a list with names (Sender, Values).
class TStringsEvent : public TEvent<TStringsEvent, void, QStringList &>
{
public:
    using TEvent::TEvent;
};

/// Fills a list with the column names of a (quoted, possibly schema-qualified) table or view
/// (Sender, TableName, FieldNames).
class TGetFieldNamesEvent : public TEvent<TGetFieldNamesEvent, void, const QString &, QStringList &>
{
public:
    using TEvent::TEvent;
};

/// One entry of the completion list: the pretty text shown (kind word, "\column{}", the name
/// between "\style{+B}" and "\style{-B}") and the text put into the editor.
struct TCompletionItem
{
    QString Display;
    QString Insert;
};

/// What an editor hands the completion when it is invoked: its lines, the caret (0-based line,
/// 0-based column in characters) and the partial word before the caret.
struct TCompletionRequest
{
    QStringList Lines;
    int CaretLine = 0;
    int CaretColumn = 0;
    QString CurrentInput;
};

/// The completion list's window beside the caret of the registered editors. The completion owns
/// it; main thread.
class ICompletionProposalWindow
{
public:
    /// Answers the items for an invocation; false shows nothing.
    using TExecuteHandler = std::function<bool(const TCompletionRequest &request, QList<TCompletionItem> &items)>;

    virtual ~ICompletionProposalWindow() = default;

    virtual void SetExecuteHandler(TExecuteHandler handler) = 0;
    /// Registers an editor (a QsciScintilla); an editor that is destroyed unregisters itself.
    virtual void AddEditor(QObject *editor) = 0;
    /// Unregisters an editor; false when it was not registered.
    virtual bool RemoveEditor(QObject *editor) = 0;
    /// Whether the timer opens the list by itself after a pause in typing.
    virtual void SetAutoInvoke(bool value) = 0;
    /// The pause in milliseconds.
    virtual void SetTimerInterval(int value) = 0;
    virtual void SetFont(const TFont &font) = 0;
    /// Takes the colours of the list from the active skin, else from the palette.
    virtual void ApplyColors() = 0;
};

/// Creates the window of the shared completion; installed by the widget layer at start-up.
using TCompletionWindowFactory = std::function<std::unique_ptr<ICompletionProposalWindow>()>;

void SetCompletionWindowFactory(TCompletionWindowFactory factory);
/// The installed factory (empty without widgets).
const TCompletionWindowFactory &CompletionWindowFactory();

/// The shared completion object with the published properties Enabled, AutoInvoke,
/// TimerInterval, Font and the ten name events; null until the document tabs register it.
using TCompletionProposalProvider = std::function<QObject *()>;

void SetCompletionProposalProvider(TCompletionProposalProvider provider);
/// The shared completion object (created on first use by the provider), or null.
QObject *SharedCompletionProposal();

} // namespace Tallowin
