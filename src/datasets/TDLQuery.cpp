#include "datasets/TDLQuery.h"

#include "datasets/TDLDataLink.h"
#include "foundation/ECustomException.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "sql/TSQLiteParser.h"
#include "sql/TSelectStmt.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLiteSQLHandle.h"

#include <limits>

namespace Tallowin {

TDLQuery::TDLQuery(QObject *parent) : TDLSQLDataSet(parent), FDataLink(std::make_unique<TDLDataLink>(this)) {}

TDLQuery::~TDLQuery()
{
    // The link goes first so that closing the query raises nothing at the master.
    FDataLink->SetDataSource(nullptr);
}

QString TDLQuery::SQLText() const
{
    return FSQL.join(QStringLiteral("\r\n"));
}

void TDLQuery::SetSQL(const QStringList &value)
{
    Close();
    FSQL = value;
    const QString text = SQLText();
    if (Database() && Database()->IsSelectSQL(text))
        CreateParamsFrom(text);
    DataEvent(TDataEvent::dePropertyChange, 0);
    SetSQLStr(text);
}

void TDLQuery::CreateParamsFrom(const QString &sql)
{
    if (Database())
        Database()->CreateParams(sql, FParams);
}

void TDLQuery::EnsureParams()
{
    if (FParams.Count() == 0)
        CreateParamsFrom(SQLText());
}

TParams &TDLQuery::Params()
{
    EnsureParams();
    return FParams;
}

void TDLQuery::SetParams(const TParams &value)
{
    EnsureParams();
    FParams.AssignValues(value);
}

int TDLQuery::ParamCount()
{
    EnsureParams();
    if (FParams.Count() > std::numeric_limits<quint16>::max())
        throw ECustomException(QStringLiteral("Range check error"));
    return FParams.Count();
}

TParam &TDLQuery::ParamByName(const QString &name)
{
    EnsureParams();
    return FParams.ParamByName(name);
}

TDataSource *TDLQuery::DataSource() const
{
    return FDataLink ? FDataLink->DataSource() : nullptr;
}

void TDLQuery::SetDataSource(TDataSource *value)
{
    if (value && IsLinkedTo(value))
        throw ECustomException(QStringLiteral("Circular reference"));
    FDataLink->SetDataSource(value);
    FCanAddWhereClause.reset();
}

void TDLQuery::FillParamsFromMaster(bool raiseUnknown)
{
    TDataSource *source = DataSource();
    TDataSet *master = source ? source->DataSet() : nullptr;
    if (!master || !master->Active())
        return;
    for (int i = 0; i < FParams.Count(); ++i) {
        TParam &param = FParams[i];
        if (param.Bound())
            continue;
        QString name = param.Name();
        if (name.startsWith(QLatin1Char(':')))
            name.remove(0, 1);
        TField *field = raiseUnknown ? master->FieldByName(name) : master->FindField(name);
        if (!field)
            continue;
        param.SetValue(field->AsVariant());
        param.SetBound(false);
    }
}

void TDLQuery::CheckParams(const QString &statement)
{
    const QString trimmed = statement.trimmed();
    const bool explain = trimmed.startsWith(QLatin1String("explain"), Qt::CaseInsensitive) &&
                         (trimmed.size() == 7 || trimmed.at(7).isSpace());
    if (explain || TSQLiteParser::GetParser(statement)->IsExplainSQL())
        return;
    if (DataSource() && DataSource()->DataSet()) {
        FillParamsFromMaster(true);
        return;
    }
    for (int i = 0; i < FParams.Count(); ++i) {
        if (!FParams[i].Bound())
            throw ECustomException(QStringLiteral("Required param not set: ") + FParams[i].Name());
    }
}

void TDLQuery::BindStatementParams(TSQLiteSQLHandle *handle)
{
    if (FParams.Count() == 0)
        CreateParamsFrom(handle->CurrentStatement());
    CheckParams(handle->CurrentStatement());
    if (Database())
        Database()->BindParams(handle, &FParams);
}

const TParams *TDLQuery::GetPagerParams()
{
    EnsureParams();
    return FParams.Count() > 0 ? &FParams : nullptr;
}

void TDLQuery::InternalOpen()
{
    // A detail query follows its master from the first open on; the check for parameters
    // without a value stays with ExecSQL.
    EnsureParams();
    FillParamsFromMaster(false);
    TDLSQLDataSet::InternalOpen();
}

// --- Server filter ---------------------------------------------------------------------------------

namespace {

/// The text trimmed, then every ";" at its end removed, trimming again after each.
QString WithoutTrailingSemicolons(const QString &sql)
{
    QString text = sql.trimmed();
    while (text.endsWith(QLatin1Char(';'))) {
        text.chop(1);
        text = text.trimmed();
    }
    return text;
}

const QString WhereProbe = QStringLiteral("\r\n") + QStringLiteral(" WHERE 1=1");

/// Whether the statement with the probe WHERE is one SELECT of a single core that took the probe
/// as its WHERE. A compound SELECT is refused: the WHERE would filter only its last part. So is a
/// text whose end swallows the probe, such as an unterminated comment.
bool TakesWhereClause(const QString &probe)
{
    const std::shared_ptr<ISQLiteParser> parser = TSQLiteParser::GetParser(probe);
    if (!parser->GetSuccessful() || parser->GetSQLList().Count() != 1)
        return false;
    const auto *select = dynamic_cast<const TSelectStmt *>(parser->GetMainStmt());
    return select && select->CompoundSelectCores().IsEmpty() && select->SelectCore() && select->SelectCore()->Where();
}

} // namespace

void TDLQuery::SetSQLStr(const QString &value)
{
    TDLSQLDataSet::SetSQLStr(value);
    FCanAddWhereClause.reset();
    ForgetServerFilterCondition();
}

bool TDLQuery::CanAddWhereClause() const
{
    if (FCanAddWhereClause)
        return *FCanAddWhereClause;
    // Not remembered: the answer may change once the connection is there.
    TDLSQLiteDatabase *database = Database();
    if (!database || !database->Connected())
        return false;
    const QString sql = SQLText().trimmed();
    const qsizetype semicolon = sql.indexOf(QLatin1Char(';'));
    bool canAdd = semicolon < 0 || semicolon == sql.size() - 1;
    if (canAdd) {
        // Tried without the semicolon: the engine compiles only the first statement of a text,
        // so "...;" followed by the probe would always compile.
        const QString probe = WithoutTrailingSemicolons(sql) + WhereProbe;
        canAdd = TakesWhereClause(probe) && database->IsPreparableSQL(probe);
    }
    FCanAddWhereClause = canAdd;
    return canAdd;
}

bool TDLQuery::GetServerFilter() const
{
    // Only a WHERE clause the statement really carries: any other filter is left to the base,
    // which evaluates it in memory, so that a filter is never dropped altogether.
    return Filtered() && !Filter().isEmpty() && CanAddWhereClause() && !ServerFilterCondition().isEmpty();
}

void TDLQuery::SetActive(bool value)
{
    if (value == Active())
        return;
    if (value) {
        // The base setter: the query rewriting its own statement is no change of its SQL, and
        // what was learned of the SQL stays.
        const QString sql = SQLText();
        TDLSQLDataSet::SetSQLStr(sql);
        if (Filtered() && !Filter().isEmpty()) {
            if (Database())
                CheckDatabase();
            if (CanAddWhereClause())
                UpdateServerFilterCondition(sql);
            if (GetServerFilter())
                TDLSQLDataSet::SetSQLStr(WithoutTrailingSemicolons(sql) + QStringLiteral("\r\n") +
                                         QStringLiteral(" WHERE ") + ServerFilterCondition());
        }
    }
    TDLSQLDataSet::SetActive(value);
}

void TDLQuery::ExecSQL()
{
    ExecuteScript();
}

void TDLQuery::ReopenForMaster()
{
    const TControlsDisabled controlsDisabled(*this);
    TDataSource *source = DataSource();
    if (source && source->DataSet() && source->DataSet()->Active() &&
        source->DataSet()->State() != TDataSetState::dsSetKey) {
        Close();
        Open();
    }
}

} // namespace Tallowin
