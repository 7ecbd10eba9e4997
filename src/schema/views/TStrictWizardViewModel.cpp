/*
 * Turns a list of SQLite table names into STRICT tables in steps, keeping the wizard's state here
 * and announcing it through property notifications and log signals. FillScope makes the scope
 * rows, Examine makes a plan for each table it can read, and FillMapping lends those plans to the
 * tree, where proposals can be edited. BuildSummary and Convert then each generate the scripts
 * from the plans as they stand. FPlans and FPlanNames run in parallel, and the tree holds raw
 * pointers to the plans, so it has to be emptied before they are replaced.
 */
#include "schema/views/TStrictWizardViewModel.h"

#include "foundation/ECustomException.h"
#include "foundation/TUpdateScope.h"
#include "maintenance/TProgressEstimate.h"
#include "schema/DesignApply.h"
#include "schema/StrictConversion.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TSQLiteTableInfo.h"
#include "schema/views/TStrictMappingModel.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "ui/Localization.h"

#include <QElapsedTimer>

namespace Tallowin {

namespace {

// Schema has passed through SchemaNameOrMain and goes to the examination together with Name;
// Qualified is quoted from the parts as given and serves for lookups in the schema model.
struct TSplitName
{
    QString Schema;
    QString Name;
    // The table as the model finds it: the schema part only where one is given.
    QString Qualified;
};

TSplitName SplitTableName(const QString &table)
{
    const TObjectName parts = SplitObjectName(table);
    return {SchemaNameOrMain(parts.Schema), parts.Name, QuoteObjectName(parts.Schema, parts.Name)};
}

QString ShadowTableStatus()
{
    return Localize(QStringLiteral("Shadow table of a virtual table - cannot be converted."));
}

QString ForeignKeyStopper()
{
    return Localize(QStringLiteral("Other tables reference this one, and foreign keys cannot be turned off while a "
                                   "transaction is open. Commit or roll it back, then convert."));
}

} // namespace

TStrictWizardViewModel::TStrictWizardViewModel(QObject *parent)
    : TViewModel(parent), FMappingModel(new TStrictMappingModel(this))
{
    SetTitle(Localize(QStringLiteral("Convert to STRICT")));
}

// The tree is a QObject child, deleted by the base class destructor after the members are gone, so
// without this call it would outlive the plans it points to.
TStrictWizardViewModel::~TStrictWizardViewModel()
{
    // The tree refers to the plans; it forgets them before they go.
    FMappingModel->SetTables({});
}

TDLSQLiteMetadata *TStrictWizardViewModel::Metadata() const
{
    return FMetadata.data();
}

// Scope rows and plans made from the previous model stay as they are until FillScope and Examine
// run again.
void TStrictWizardViewModel::SetMetadata(TDLSQLiteMetadata *value)
{
    if (FMetadata == value)
        return;
    FMetadata = value;
    NotifyPropertyChanged(QStringLiteral("Metadata"));
}

void TStrictWizardViewModel::SetTables(const QStringList &value)
{
    if (FTables == value)
        return;
    FTables = value;
    NotifyPropertyChanged(QStringLiteral("Tables"));
}

// The const_cast lets both accessors share one switch; LogLines only picks a member and changes
// nothing.
const QStringList &TStrictWizardViewModel::Log(TLog log) const
{
    return const_cast<TStrictWizardViewModel *>(this)->LogLines(log);
}

QStringList &TStrictWizardViewModel::LogLines(TLog log)
{
    switch (log) {
    case TLog::Converting:
        return FConvertingLog;
    case TLog::Finish:
        return FFinishLog;
    case TLog::Examination:
        break;
    }
    return FExaminationLog;
}

// The line is stored before the signal goes out, so a handler that reads Log already finds it
// there.
void TStrictWizardViewModel::AddLine(TLog log, const QString &line)
{
    LogLines(log).append(line);
    Q_EMIT LogLineAdded(log, line);
}

void TStrictWizardViewModel::ClearLog(TLog log)
{
    LogLines(log).clear();
    Q_EMIT LogReset(log);
}

// --- scope and pages ---

void TStrictWizardViewModel::FillScope()
{
    FScopeRows.clear();
    for (const QString &table : FTables) {
        TScopeRow row{table, QString()};
        // FindTable's result is cast, and qobject_cast gives null for null or another class. Such
        // a table keeps an empty status, so Examine still tries it and logs any error.
        const auto *info =
            FMetadata ? qobject_cast<const TSQLiteTableInfo *>(FMetadata->FindTable(SplitTableName(table).Qualified))
                      : nullptr;
        if (info && info->IsShadow())
            row.Status = ShadowTableStatus();
        FScopeRows.push_back(row);
    }
    NotifyPropertyChanged(QStringLiteral("ScopeRows"));
}

// Refusals while busy carry no message. The other two checks guard one step each: an empty scope,
// and a mapping without a convertible plan, which includes having no plans at all because none_of
// is true for an empty range. Other moves get the default TPageChange, which allows them.
TStrictWizardViewModel::TPageChange TStrictWizardViewModel::PageChanging(TPage from, TPage to) const
{
    if (FBusy)
        return {false, QString()};
    if (from == TPage::Scope && to == TPage::Examination && FScopeRows.empty())
        return {false, Localize(QStringLiteral("Select at least one table."))};
    if (from == TPage::Mapping && to == TPage::Ready &&
        std::none_of(FPlans.begin(), FPlans.end(), [](const auto &plan) { return plan->CanConvert(); }))
        return {false,
                Localize(QStringLiteral("None of the selected tables can be converted. See the reasons above."))};
    return {};
}

// Reaching Examination replaces the plans, so proposals edited in the tree before that are lost.
// The mapping is filled in the same step and is ready before its own page is shown.
void TStrictWizardViewModel::PageChanged(TPage page)
{
    switch (page) {
    case TPage::Examination:
        Examine();
        FillMapping();
        break;
    case TPage::Ready:
        BuildSummary();
        break;
    case TPage::Converting:
        Convert();
        break;
    default:
        break;
    }
}

QString TStrictWizardViewModel::CancelRequested() const
{
    return FBusy ? Localize(QStringLiteral("The conversion cannot be stopped part way. Wait for it to finish."))
                 : QString();
}

// --- state ---

void TStrictWizardViewModel::SetBusy(bool value)
{
    if (FBusy == value)
        return;
    FBusy = value;
    NotifyPropertyChanged(QStringLiteral("Busy"));
}

// Each flag is stored and announced on its own, and only when it changes. A handler for
// NextEnabled can therefore still read the old BackEnabled and CancelEnabled.
void TStrictWizardViewModel::SetButtons(bool next, bool back, bool cancel)
{
    const auto set = [this](bool &field, bool value, const char *name) {
        if (field == value)
            return;
        field = value;
        NotifyPropertyChanged(QString::fromLatin1(name));
    };
    set(FNextEnabled, next, "NextEnabled");
    set(FBackEnabled, back, "BackEnabled");
    set(FCancelEnabled, cancel, "CancelEnabled");
}

// The maximum goes first, so a new position is announced against the range it belongs to. After a
// run that ended at 3 of 3, a call with 0 and 5 announces the maximum 5, then the position 0.
void TStrictWizardViewModel::SetProgress(int position, int maximum)
{
    if (FProgressMaximum != maximum) {
        FProgressMaximum = maximum;
        NotifyPropertyChanged(QStringLiteral("ProgressMaximum"));
    }
    if (FProgressPosition != position) {
        FProgressPosition = position;
        NotifyPropertyChanged(QStringLiteral("ProgressPosition"));
    }
}

void TStrictWizardViewModel::SetTimeText(const QString &value)
{
    if (FTimeText == value)
        return;
    FTimeText = value;
    NotifyPropertyChanged(QStringLiteral("TimeText"));
}

void TStrictWizardViewModel::SetConverted(bool value)
{
    if (FConverted == value)
        return;
    FConverted = value;
    NotifyPropertyChanged(QStringLiteral("Converted"));
}

// Needs FEstimate, which Examine creates before its loop. After the second of four tables, done is
// 2 and total 4; the label shows the elapsed time alone for as long as the estimate gives no
// remaining text.
void TStrictWizardViewModel::ProgressStep(int done, int total)
{
    SetProgress(done, FProgressMaximum);
    FEstimate->SetKnownProgress(std::max(total, 1), done);
    const QString remaining = FEstimate->RemainingText();
    SetTimeText(remaining.isEmpty() ? FEstimate->ElapsedText()
                                    : FEstimate->ElapsedText() + QStringLiteral("  --  ") + remaining);
}

// A rebuild inside a transaction cannot turn foreign keys off, so renaming the table aside would
// rewrite the REFERENCES of every child to the copy that is then dropped, rows or none.
bool TStrictWizardViewModel::ReferencedInsideTransaction(const QString &qualifiedName) const
{
    // FMetadata and its database are dereferenced unchecked; Examine calls this only after it has
    // found a database.
    TDLSQLiteDatabase &database = *FMetadata->Database();
    const TDesignPragmas pragmas = ReadDesignPragmas(database, QString());
    return RebuildBreaksForeignKeys(*FMetadata, qualifiedName, pragmas.ForeignKeys);
}

// --- the examination ---

void TStrictWizardViewModel::Examine()
{
    // Busy is raised before the first log line, because the form may process pending messages when
    // a line is announced, and PageChanging must refuse a page change arriving then.
    SetBusy(true);
    SetButtons(false, false, FCancelEnabled);
    const TClosingScope done([this] {
        SetButtons(true, true, FCancelEnabled);
        SetBusy(false);
    });

    // The tree lets go of its plan pointers before the plans are destroyed.
    FMappingModel->SetTables({});
    FPlans.clear();
    FPlanNames.clear();
    ClearLog(TLog::Examination);
    SetTimeText(QString());
    const int total = int(FScopeRows.size());
    // An empty scope still gets a maximum of 1, so the range is never 0 to 0.
    SetProgress(0, std::max(total, 1));
    TClock clock = FClock;
    if (!clock) {
        // The timer is shared because the clock is a copyable std::function; the copy handed to
        // the estimate keeps the timer alive after this block ends.
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        clock = [timer] { return timer->elapsed(); };
    }
    FEstimate = std::make_unique<TProgressEstimate>(0, nullptr, clock);

    TDLSQLiteDatabase *database = FMetadata ? FMetadata->Database() : nullptr;
    for (int i = 0; i < total; ++i) {
        const TScopeRow &row = FScopeRows[size_t(i)];
        // A row that FillScope gave a status is logged with it and counted as progress, but gets
        // no plan.
        if (!row.Status.isEmpty()) {
            AddLine(TLog::Examination, QStringLiteral("%1: %2").arg(row.Table, row.Status));
            ProgressStep(i + 1, total);
            continue;
        }
        AddLine(TLog::Examination, QStringLiteral("Examining %1...").arg(row.Table));
        const TSplitName name = SplitTableName(row.Table);
        std::unique_ptr<TStrictTablePlan> plan;
        try {
            if (!database)
                throw ECustomException(QStringLiteral("Database not assigned."));
            plan = ExamineTableForStrict(*database, name.Schema, name.Name);
            // The foreign key stopper is set only on a plan that could otherwise convert, so a
            // reason found by the examination itself is kept.
            if (plan->CanConvert() && ReferencedInsideTransaction(name.Qualified))
                plan->SetStopper(ForeignKeyStopper());
        } catch (const ECustomException &error) {
            AddLine(TLog::Examination,
                    QStringLiteral("  %1 could not be examined: %2").arg(row.Table, error.Message()));
            // Neither a plan nor a name is added here, which keeps the two lists in step.
            continue;
        }
        // The reference is to the plan itself, not to the pointer, so it stays valid after the
        // move into FPlans.
        const TStrictTablePlan &kept = *plan;
        FPlans.push_back(std::move(plan));
        FPlanNames.append(row.Table);
        AddLine(TLog::Examination,
                kept.CanConvert()
                    ? QStringLiteral("  %1 row(s), and every column has a type that fits.").arg(kept.Rows())
                    : QStringLiteral("  ") + kept.Reason());
        ProgressStep(i + 1, total);
    }
    AddLine(TLog::Examination, QString());
    AddLine(TLog::Examination, QStringLiteral("Done."));
    FEstimate->Finish();
    // QString::arg fills only %1-style markers, so the %s in the localized text is replaced by
    // hand.
    SetTimeText(Localize(QStringLiteral("Total time: %s")).replace(QLatin1String("%s"), FEstimate->ElapsedText()));
}

void TStrictWizardViewModel::FillMapping()
{
    // The entries borrow the plans; growing FPlans would move only the owning pointers, not the
    // plans themselves.
    std::vector<TStrictMappingModel::TTableEntry> tables;
    for (size_t i = 0; i < FPlans.size(); ++i)
        tables.push_back({FPlanNames[qsizetype(i)], FPlans[i].get()});
    FMappingModel->SetTables(std::move(tables));
}

// --- the summary and the conversion ---

void TStrictWizardViewModel::BuildSummary()
{
    // With three plans of which one has a stopper, the summary opens with a line saying 1 table is
    // left alone, followed by the script blocks of the other two. Tables without a plan are not in
    // that count.
    FScript.clear();
    FSummary.clear();
    int leftAlone = 0;
    for (size_t i = 0; i < FPlans.size(); ++i) {
        const TStrictTablePlan &plan = *FPlans[i];
        if (!plan.CanConvert()) {
            ++leftAlone;
            continue;
        }
        QStringList sql;
        if (!FMetadata || !GetStrictConversionScript(*FMetadata, plan, sql))
            continue;
        FScript.append(QStringLiteral("-- %1").arg(FPlanNames[qsizetype(i)]));
        // A trailing CR LF is cut off, so that the list entry does not end in a line break of its
        // own.
        for (const QString &statement : sql)
            FScript.append(statement.endsWith(QLatin1String("\r\n")) ? statement.chopped(2) : statement);
        FScript.append(QString());
    }
    if (leftAlone > 0)
        FSummary.append(
            QStringLiteral("-- %1 table(s) will be left alone; see the previous page for why.").arg(leftAlone));
    FSummary += FScript;
    NotifyPropertyChanged(QStringLiteral("Summary"));
}

void TStrictWizardViewModel::Convert()
{
    SetBusy(true);
    // Cancel is disabled here too, unlike during the examination. Back stays disabled afterwards;
    // the plans are not refreshed and still describe the tables as examined.
    SetButtons(false, false, false);
    const TClosingScope done([this] {
        SetBusy(false);
        SetButtons(true, false, true);
    });
    ClearLog(TLog::Converting);
    int converted = 0;
    int failed = 0;
    TDLSQLiteDatabase *database = FMetadata ? FMetadata->Database() : nullptr;
    if (database) {
        // Destroyed in reverse: foreign_keys and legacy_alter_table, read before anything runs, go
        // back (with writable_schema off) whatever happens, before the model leaves update mode
        // and reloads once.
        const TUpdateScope<TDLSQLiteMetadata> update(*FMetadata);
        const TDesignPragmaScope restore(*database, ReadDesignPragmas(*database, QString()));
        for (size_t i = 0; i < FPlans.size(); ++i) {
            const TStrictTablePlan &plan = *FPlans[i];
            if (!plan.CanConvert())
                continue;
            AddLine(TLog::Converting, QStringLiteral("Converting %1...").arg(FPlanNames[qsizetype(i)]));
            // The try block sits inside the loop, so one table's ECustomException does not keep
            // the following tables from being converted.
            try {
                QStringList sql;
                if (!GetStrictConversionScript(*FMetadata, plan, sql)) {
                    AddLine(TLog::Converting, QStringLiteral("  no script could be generated; left alone."));
                    ++failed;
                    continue;
                }
                // The statements are joined with nothing between them, so each must bring its own
                // terminator. They are generated anew here, not taken from FScript, whose line
                // ends were trimmed.
                database->Execute(sql.join(QString()));
                AddLine(TLog::Converting, QStringLiteral("  done."));
                ++converted;
                // Set with the first success, so it stays true even if later tables fail; nothing
                // here sets it back.
                SetConverted(true);
            } catch (const ECustomException &error) {
                // The savepoint is released as well as rolled back, so the next table's script
                // does not run nested inside it.
                RollBackAndReleaseSavepoint(*database, DesignSavepointName());
                AddLine(TLog::Converting,
                        QStringLiteral("  failed, and the table was left as it was: ") + error.Message());
                ++failed;
            }
        }
    }
    // Plans with a stopper count as neither converted nor failed: of three plans with one stopped
    // and one failed, the log reports 1 converted and 1 failed. The converting log follows the
    // counts.
    FFinishLog.clear();
    FFinishLog.append(QStringLiteral("%1 table(s) converted.").arg(converted));
    if (failed > 0)
        FFinishLog.append(QStringLiteral("%1 table(s) failed and were left as they were.").arg(failed));
    FFinishLog.append(QString());
    FFinishLog += FConvertingLog;
    // One reset announces the whole list. Busy is still true at this point, since the closing
    // scope runs only on return.
    Q_EMIT LogReset(TLog::Finish);
}

} // namespace Tallowin
