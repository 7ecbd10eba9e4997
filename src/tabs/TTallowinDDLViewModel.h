// The view model of the DDL tab: the creation script of the object selected in the schema tree,
// or the whole schema script of its database, optionally re-rendered by the SQL formatter.
#pragma once

#include "schema/TDLSQLiteMetadata.h"
#include "tabs/TStatementFormatCache.h"
#include "ui/TViewModel.h"

#include <QPointer>

namespace Tallowin {

/// Title "DDL". The text (DDL) is recomputed by every setter of CurrentMetadata, CurrentObject and
/// ShowFormatted that changes its value, and by MetadataAfterRefresh:
///  1. no schema model: empty;
///  2. the DDL of the current object when it is a schema item (TMetadataBaseItem), else the
///     model's whole schema script;
///  3. with ShowFormatted, the SQL formatter's rendering (statement by statement, each kept
///     until it leaves the script; equal to ReformatSQL of the whole text);
///  4. through SetDDL, which announces "DDL" only when the text changed.
/// When the text does not parse, the unformatted text of step 2 is shown. The ShowFormatted setter
/// (the user's toggle) then raises the parser's error to its caller; the other setters and
/// MetadataAfterRefresh show no message. Neither the schema model nor the object is owned; both
/// are forgotten when they are destroyed. Qt Core only; main thread.
class TTallowinDDLViewModel : public TViewModel
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TDLSQLiteMetadata *CurrentMetadata READ CurrentMetadata WRITE SetCurrentMetadata)
    Q_PROPERTY(QObject *CurrentObject READ CurrentObject WRITE SetCurrentObject)
    Q_PROPERTY(QString DDL READ DDL WRITE SetDDL)
    Q_PROPERTY(bool ShowFormatted READ ShowFormatted WRITE SetShowFormatted)
public:
    Q_INVOKABLE explicit TTallowinDDLViewModel(QObject *parent = nullptr);
    ~TTallowinDDLViewModel() override;

    TDLSQLiteMetadata *CurrentMetadata() const { return FCurrentMetadata.data(); }
    void SetCurrentMetadata(TDLSQLiteMetadata *value);
    QObject *CurrentObject() const { return FCurrentObject.data(); }
    void SetCurrentObject(QObject *value);
    const QString &DDL() const { return FDDL; }
    void SetDDL(const QString &value);
    bool ShowFormatted() const { return FShowFormatted; }
    /// Throws the parser's error (ECustomException) when formatting is on and the text does not
    /// parse; the value is stored and the unformatted text shown first.
    void SetShowFormatted(bool value);

    /// The schema list's refresh event: recomputes the text.
    Q_INVOKABLE void MetadataAfterRefresh(QObject *sender);

    /// The formatter's statement cache (for tests and the benchmark).
    const TStatementFormatCache &FormatCache() const { return FFormatCache; }

private:
    /// Steps 1 and 2 of the rule above.
    QString SourceText() const;
    /// Recomputes the text; raiseErrors passes a formatting failure on after showing the
    /// unformatted text.
    void UpdateDDL(bool raiseErrors);

    QString FDDL;
    QPointer<QObject> FCurrentObject;
    QPointer<TDLSQLiteMetadata> FCurrentMetadata;
    bool FShowFormatted = false;
    TStatementFormatCache FFormatCache;
};

} // namespace Tallowin
