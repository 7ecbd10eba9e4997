// The hook through which the statement model turns SQL text back into nodes: the setters that
// take text (expression text, trigger body, indexed-column expression) parse through it.
#pragma once

#include <QString>

#include <memory>

namespace Tallowin {

class TSQLStmtList;

/// Parses SQL text into statement nodes. The grammar parser registers the process-wide
/// implementation at start-up (SetSQLFragmentParser); until then no text parses and the
/// setters keep it as raw text, which renders back unchanged. Implementations must be safe
/// to call from any thread, each call parsing on its own.
class ISQLFragmentParser
{
public:
    virtual ~ISQLFragmentParser() = default;

    /// Parses the whole text. True when it parsed without error; the statements found are then
    /// appended to statements in order and belong to the list. False leaves the list unchanged.
    virtual bool ParseStatements(const QString &sql, TSQLStmtList &statements) const = 0;
};

/// The registered parser, or null when none is registered. Safe to call from any thread.
std::shared_ptr<const ISQLFragmentParser> SQLFragmentParser();
/// Replaces the registered parser (null unregisters it).
void SetSQLFragmentParser(std::shared_ptr<const ISQLFragmentParser> parser);

} // namespace Tallowin
