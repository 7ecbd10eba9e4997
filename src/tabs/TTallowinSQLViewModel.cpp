/*
 * Runs the SQL scripts of an editor tab and keeps the one result set it shows up to date.
 * ExecuteText cuts the text into entries and hands each to ExecuteStatement or
 * ExecuteExtendedCommand; the last entry that yields a cursor is opened in FDataSet, the others
 * run straight on the database. A repeating task compares the database's schema version, data
 * version and change count with a stored baseline and queues DoRefresh when one differs.
 * FRefreshPending and FRefreshing keep those reloads from overlapping. Loading and saving keep the
 * file name, encoding, saved flag and caption in step.
 */
#include "tabs/TTallowinSQLViewModel.h"

#include "foundation/IAsync.h"
#include "foundation/SwallowFailure.h"
#include "foundation/TEncodingDetector.h"
#include "foundation/TServices.h"
#include "foundation/TallowinFolders.h"
#include "foundation/TextFiles.h"
#include "objecteditor/TInputQuery.h"
#include "platform/dataaccess/TParams.h"
#include "shell/TTallowinSettings.h"
#include "shell/ToolRoutines.h"
#include "sql/SQLiteParseHelpers.h"
#include "sql/SplitSQLScript.h"
#include "sql/TSQLiteParser.h"
#include "sql/TTokenizer.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLStatementInfo.h"
#include "tabs/TTallowinDataViewModel.h"
#include "ui/IMessageDialog.h"
#include "ui/IOpenDialog.h"
#include "ui/Localization.h"
#include "values/NumberParsing.h"
#include "values/SQLBlobLiterals.h"
#include "values/TFormatSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace Tallowin {

namespace {

constexpr std::uint32_t PollInterval = 100;

// One hook for the whole process, shared by the view models and built on first use. While it is
// empty, AskForText falls back to InputQuery.
TTallowinSQLViewModel::TPrompt &Prompt()
{
    static TTallowinSQLViewModel::TPrompt prompt;
    return prompt;
}

// Shared by the view models like Prompt(). Its callbacks may be unset, so test each one before
// calling it.
TTallowinSQLViewModel::TEnvironment &Environment()
{
    static TTallowinSQLViewModel::TEnvironment environment;
    return environment;
}

bool AskForText(const QString &caption, const QString &prompt, QString &value, const QString &defaultValue)
{
    if (const TTallowinSQLViewModel::TPrompt &ask = Prompt())
        return ask(caption, prompt, value, defaultValue);
    return InputQuery(caption, prompt, value, defaultValue, true, false, true);
}

bool IsExtendedLine(const QString &line)
{
    return line.trimmed().startsWith(QLatin1Char('.'));
}

// A number written the way SQL writes it ("." and no grouping), then in the user's notation.
bool TryReadReal(const QString &text, double &value)
{
    // The SQL notation comes first, so 1.5 is read as 1.5 even for a user whose decimal separator
    // is a comma; such a user's 1,5 is left to the second attempt.
    TFormatSettings sqlFormat;
    sqlFormat.DecimalSeparator = u'.';
    return TryStrToFloat(text, value, sqlFormat) || TryStrToFloat(text, value, UserFormatSettings());
}

// The cache holds lines of the form name=text. The equals sign belongs to the prefix, so :a does
// not match a line for :ab, and a value may itself contain an equals sign. An unknown name gives a
// null string, which serves as an empty default.
QString CachedText(const QStringList &cache, const QString &name)
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString &line : cache) {
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    }
    return QString();
}

// Replaces the line in place, which keeps one line per name regardless of case.
void StoreCachedText(QStringList &cache, const QString &name, const QString &text)
{
    const QString prefix = name + QLatin1Char('=');
    for (QString &line : cache) {
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            line = prefix + text;
            return;
        }
    }
    cache.append(prefix + text);
}

// Whether the file lies directly in the user's or the common "Settings" folder (the auto-saved
// untitled tabs).
bool IsSettingsFolderFile(const QString &fileName)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    for (const QString &base : {GetCommonDataFolder(), GetUserDataFolder()}) {
        // An empty base must be skipped: QDir treats an empty path as the current directory, so a
        // Settings folder there could be mistaken for ours.
        if (!base.isEmpty() && SameFileName(folder, QDir(base).filePath(QStringLiteral("Settings"))))
            return true;
    }
    return false;
}

void AddToRecentScripts(const QString &fileName)
{
    TTallowinSettings *settings = ApplicationSettings();
    if (!settings)
        return;
    // The list is a local copy, so it has to be written back after the change.
    QStringList list = settings->RecentSQLScripts();
    AddToRecentList(fileName, list);
    settings->SetRecentSQLScripts(list);
}

void ShowErrorBox(const QString &message)
{
    if (IMessageDialog *dialog = MessageDialog())
        dialog->MessageDlg(message, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, 0, std::nullopt);
}

} // namespace

// --- event adapters ---------------------------------------------------------------------------------

void TGetSQLEventSourceInfo::EventHandler(QObject *sender, QString &sql)
{
    // Slot 0 is the place of the return value, as in Qt's own metacall arrays, and is null because
    // the handler returns nothing. The address of sql is passed so that text written by the
    // receiver reaches whoever raised the event.
    void *argv[] = {nullptr, &sender, &sql};
    Dispatch(argv);
}

QVariant TGetSQLEventSourceInfo::HandlerValue()
{
    return QVariant::fromValue(TGetSQLEvent::FromMethod(this, &TGetSQLEventSourceInfo::EventHandler));
}

void TSQLErrorPositionEventSourceInfo::EventHandler(QObject *sender, const QString &executedSQL, int position,
                                                    int length)
{
    // The array holds plain void pointers, so const must be cast off here; receivers still have to
    // treat the text as read-only.
    void *argv[] = {nullptr, &sender, const_cast<QString *>(&executedSQL), &position, &length};
    Dispatch(argv);
}

QVariant TSQLErrorPositionEventSourceInfo::HandlerValue()
{
    return QVariant::fromValue(
        TSQLErrorPositionEvent::FromMethod(this, &TSQLErrorPositionEventSourceInfo::EventHandler));
}

void RegisterSQLTabEventHandlers()
{
    // Initialising a local static runs the lambda once per process, so repeated calls register
    // nothing twice.
    static const bool registered = [] {
        TActionBinding &binder = ActionBinder();
        binder.RegisterEventHandler<TGetSQLEvent, TGetSQLEventSourceInfo>();
        binder.RegisterEventHandler<TSQLErrorPositionEvent, TSQLErrorPositionEventSourceInfo>();
        return true;
    }();
    Q_UNUSED(registered);
}

// --- script routines --------------------------------------------------------------------------------

QStringList SplitScript(const QString &text)
{
    // Dot lines are cut out first, so SplitSQLScript never sees them. For a SELECT line, a .SET
    // PARAM line and another SELECT line, the result is the first stretch's statements, the dot
    // line as its own entry, then the last stretch's statements. Line ends are normalised on the
    // way, so an entry may differ from the source in whitespace; FindStatementStart allows for
    // that.
    QStringList entries;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    int first = 0;
    while (first < lines.size()) {
        // When first is itself a dot line, the stretch before it has no lines and an empty text is
        // split. ExecuteText drops any blank entries later.
        int extended = first;
        while (extended < lines.size() && !IsExtendedLine(lines[extended]))
            ++extended;
        const QString before = lines.mid(first, extended - first).join(QStringLiteral("\r\n"));
        entries.append(SplitSQLScript(before));
        // No dot line ended this stretch, so the text is used up.
        if (extended >= lines.size())
            break;
        entries.append(lines[extended]);
        first = extended + 1;
    }
    return entries;
}

bool IsSQLEntry(const QString &entry)
{
    // The first letter, underscore, star, dash, slash or dot decides; spaces, digits, brackets and
    // quotes before it are passed over. "(SELECT 1)" is decided by its S and "-- note" by its
    // dash, both as SQL, while ".SET PARAM" is decided by its dot as an extended command.
    for (const QChar ch : entry) {
        if (ch.isLetter() || ch == u'_' || ch == u'*' || ch == u'-' || ch == u'/' || ch == u'.')
            return ch != u'.';
    }
    // Nothing decisive was found, as in a lone semicolon; the entry counts as SQL.
    return true;
}

void SetParamFromText(const QString &text, TParam &param)
{
    // The order of the tests is the rule. The bare word NULL becomes a null value while 'NULL' in
    // quotes stays text, and whatever fits no earlier form is bound as text, so no input is
    // rejected.
    qint64 integer = 0;
    double real = 0;
    if (text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
        param.SetDataType(TFieldType::ftUnknown);
        param.SetValue(QVariant());
    } else if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\''))) {
        // The user's own quoting is kept: doubled quotes inside stay doubled.
        param.SetDataType(TFieldType::ftWideString);
        // Two quotes with nothing between them give an empty string. The size test keeps out a
        // single quote, which would otherwise count as both the opening and the closing one.
        param.SetValue(text.mid(1, text.size() - 2));
    } else if (text.size() >= 3 && (text[0] == u'x' || text[0] == u'X') && text[1] == u'\'' &&
               text.endsWith(QLatin1Char('\''))) {
        // At least three characters are needed, or the one quote in x' would pass as both opening
        // and closing.
        param.SetDataType(TFieldType::ftBlob);
        param.SetValue(SQLLiteralToBytes(text));
    } else if (HasLeadingZero(text)) {
        // Must come before the number tests, because a conversion would lose the zeros: 007 would
        // be bound as 7.
        param.SetDataType(TFieldType::ftWideString);
        param.SetValue(text);
    } else if (TryStrToInt64(text, integer)) {
        // Integers are tried before reals because a double holds whole numbers exactly only up to
        // 2^53: 9007199254740993 would turn into 9007199254740992.
        param.SetDataType(TFieldType::ftLargeint);
        param.SetValue(integer);
    } else if (TryReadReal(text, real)) {
        param.SetDataType(TFieldType::ftFloat);
        param.SetValue(real);
    } else {
        param.SetDataType(TFieldType::ftWideString);
        param.SetValue(text);
    }
    // Each branch has supplied a value, NULL included, so the parameter counts as bound.
    param.SetBound(true);
}

int FindStatementStart(const QString &executed, const QStringList &entries, int index)
{
    // Returns the 1-based start of entries[index] in the executed text, or 0 if it cannot be
    // placed. The earlier entries are located first and each search starts behind the previous
    // match, so when the same statement occurs twice, index 1 finds the second occurrence and not
    // the first.
    int searchFrom = 1;
    // One or two misses in a row are tolerated and the search goes on from the same place; a third
    // gives up, since the position would no longer be reliable.
    int misses = 0;
    for (int i = 0; i <= index && i < entries.size(); ++i) {
        const TWhitespaceMatch match = FindTextIgnoringWhitespace(executed, entries[i], searchFrom, 0);
        if (match.Found) {
            searchFrom = match.End + 1;
            misses = 0;
            if (i == index)
                return match.Start;
        } else if (++misses >= 3)
            return 0;
    }
    return 0;
}

QString ElapsedStatusText(bool aborted, qint64 milliseconds)
{
    const QString lead =
        aborted ? Localize(QStringLiteral("Query aborted after ")) : Localize(QStringLiteral("Query executed in "));
    return lead + QStringLiteral("%1 ms").arg(milliseconds);
}

QString RowsAffectedText(qint64 changes, qint64 total)
{
    // Only exactly 1 takes the singular; 0 uses the plural text.
    const QString format = changes == 1 ? Localize(QStringLiteral("%1 row affected, %2 total"))
                                        : Localize(QStringLiteral("%1 rows affected, %2 total"));
    return format.arg(changes).arg(total);
}

// --- TTallowinSQLViewModel -------------------------------------------------------------------------

TTallowinSQLViewModel::TTallowinSQLViewModel(QObject *parent)
    : TViewModel(parent), FDataSet(std::make_unique<TTallowinSQLQuery>()), FAsync(CreateAsync(this))
{
    SetTitle(Localize(QStringLiteral("SQL")));
    FDataSet->SetKeysetPaging(true);
    FDataSet->SetCacheBlobs(false);
    UpdateFileNameCaption();
    // The task may outlive this object, so it holds a guarded pointer that turns null on
    // destruction. Tabs that are not selected skip the check.
    QPointer<TTallowinSQLViewModel> self = this;
    FAsync->DoEvery(
        [self]() {
            if (self && self->Selected()) {
                // The poll never reports: the next tick looks again.
                RunSwallowingFailure([&] { self->CheckForChanges(); });
            }
            return true;
        },
        PollInterval);
}

TTallowinSQLViewModel::~TTallowinSQLViewModel()
{
    // The tasks must stop before the dataset goes, because both the poll and a queued DoRefresh
    // use FDataSet.
    FAsync->StopAllTasks();
    FAsync.reset();
    FDataSet.reset();
}

void TTallowinSQLViewModel::SetPrompt(TPrompt prompt)
{
    Prompt() = std::move(prompt);
}

void TTallowinSQLViewModel::SetEnvironment(TEnvironment environment)
{
    Environment() = std::move(environment);
}

void TTallowinSQLViewModel::SetSelected(bool value)
{
    TViewModel::SetSelected(value);
    ClearStatusTexts();
}

void TTallowinSQLViewModel::SetStringProperty(QString &field, const QString &value, const char *name)
{
    // Returning on an equal value sends no notification, which also ends the echo when a bound
    // control writes back what it was just told.
    if (field == value)
        return;
    field = value;
    NotifyPropertyChanged(QString::fromLatin1(name));
}

void TTallowinSQLViewModel::SetSQL(const QString &value)
{
    if (FSQL == value)
        return;
    FSQL = value;
    NotifyPropertyChanged(QStringLiteral("SQL"));
    // Any new text counts as unsaved, except blank text in a tab without a file. A caller that has
    // just loaded the text must therefore call SetSaved(true) after this, as Open does.
    FSaved = FFileName.trimmed().isEmpty() && FSQL.trimmed().isEmpty();
    NotifyPropertyChanged(QStringLiteral("Saved"));
    // An empty selection is filled with the whole script, so that ExecuteSQL, which runs
    // FSelectedSQL, has something to run.
    if (FSelectedSQL.isEmpty())
        SetSelectedSQL(FSQL);
    UpdateFileNameCaption();
}

void TTallowinSQLViewModel::SetSelectedSQL(const QString &value)
{
    SetStringProperty(FSelectedSQL, value, "SelectedSQL");
}

void TTallowinSQLViewModel::SetCurrentSQLLine(const QString &value)
{
    SetStringProperty(FCurrentSQLLine, value, "CurrentSQLLine");
}

void TTallowinSQLViewModel::TakeBaseline()
{
    // Without an open connection the previous numbers stay. The reads may throw, so the caller has
    // to contain that.
    TDLSQLiteDatabase *database = FMetadata ? FMetadata->Database() : nullptr;
    if (!database || !database->Connected())
        return;
    FLastSchemaVersion = database->GetSchemaVersion();
    FLastDataVersion = database->GetDataVersion();
    FLastChanges = database->GetTotalChanges();
}

void TTallowinSQLViewModel::SetMetadata(TDLSQLiteMetadata *value)
{
    if (FMetadata.data() == value)
        return;
    FMetadata = value;
    // Without a new baseline the next poll would compare this database with the numbers of the
    // previous one.
    if (value) {
        // A database that cannot answer keeps the old baseline; the next run reports why.
        RunSwallowingFailure([&] { TakeBaseline(); });
    }
    NotifyPropertyChanged(QStringLiteral("Metadata"));
    ClearStatusTexts();
}

void TTallowinSQLViewModel::SetShowImages(bool value)
{
    if (FShowImages == value)
        return;
    // Must be stored before the reload, because DoRefresh copies FShowImages into the dataset.
    FShowImages = value;
    FDataSet->SetCacheBlobs(value);
    if (OpenAndBrowsing()) {
        if (!RunSwallowingFailure([this] { DoRefresh(); }))
            FDataSet->Close();
    }
    NotifyPropertyChanged(QStringLiteral("ShowImages"));
}

void TTallowinSQLViewModel::SetShowRecordNumbers(bool value)
{
    if (FShowRecordNumbers == value)
        return;
    FShowRecordNumbers = value;
    // The record number setting goes into the field list that OpenQuery builds, so an open result
    // has to be reopened to show the change.
    if (OpenAndBrowsing())
        DoRefresh();
    NotifyPropertyChanged(QStringLiteral("ShowRecordNumbers"));
}

void TTallowinSQLViewModel::SetNumTimeType(StorageTypes::TNumTimeType value)
{
    if (FNumTimeType == value)
        return;
    FNumTimeType = value;
    if (OpenAndBrowsing())
        RequestRefresh();
    NotifyPropertyChanged(QStringLiteral("NumTimeType"));
}

void TTallowinSQLViewModel::SetBooleanValues(const QString &value)
{
    if (FBooleanValues == value)
        return;
    FBooleanValues = value;
    if (OpenAndBrowsing())
        RequestRefresh();
    NotifyPropertyChanged(QStringLiteral("BooleanValues"));
}

void TTallowinSQLViewModel::SetMaxBlobSize(int value)
{
    if (FMaxBlobSize == value)
        return;
    FMaxBlobSize = value;
    if (OpenAndBrowsing())
        RequestRefresh();
    NotifyPropertyChanged(QStringLiteral("MaxBlobSize"));
}

void TTallowinSQLViewModel::SetFileName(const QString &value)
{
    if (FFileName == value)
        return;
    FFileName = value;
    NotifyPropertyChanged(QStringLiteral("FileName"));
    UpdateFileNameCaption();
}

void TTallowinSQLViewModel::SetFileNameCaption(const QString &value)
{
    SetStringProperty(FFileNameCaption, value, "FileNameCaption");
}

void TTallowinSQLViewModel::SetFileNameHint(const QString &value)
{
    SetStringProperty(FFileNameHint, value, "FileNameHint");
}

void TTallowinSQLViewModel::SetSaved(bool value)
{
    if (FSaved == value)
        return;
    FSaved = value;
    NotifyPropertyChanged(QStringLiteral("Saved"));
    UpdateFileNameCaption();
}

void TTallowinSQLViewModel::SetQueryStatus(const QString &value)
{
    SetStringProperty(FQueryStatus, value, "QueryStatus");
}

void TTallowinSQLViewModel::SetRecordNumberStatus(const QString &value)
{
    SetStringProperty(FRecordNumberStatus, value, "RecordNumberStatus");
}

void TTallowinSQLViewModel::SetRowsAffectedStatus(const QString &value)
{
    SetStringProperty(FRowsAffectedStatus, value, "RowsAffectedStatus");
}

void TTallowinSQLViewModel::ClearStatusTexts()
{
    SetQueryStatus(QString());
    SetRecordNumberStatus(QString());
    SetRowsAffectedStatus(QString());
}

void TTallowinSQLViewModel::UpdateFileNameCaption()
{
    QString caption;
    QString hint;
    if (FFileName.trimmed().isEmpty())
        caption = Localize(QStringLiteral("<Untitled>"));
    else {
        caption = QFileInfo(FFileName).fileName();
        hint = FFileName;
    }
    if (!FSaved) {
        caption.prepend(QLatin1Char('*'));
        if (!hint.isEmpty())
            hint.prepend(QLatin1Char('*'));
    }
    SetFileNameCaption(caption);
    SetFileNameHint(hint);
    SetTitle(caption);
}

// --- running ---------------------------------------------------------------------------------------

void TTallowinSQLViewModel::ExecuteSQL()
{
    ExecuteText(FSelectedSQL);
}

void TTallowinSQLViewModel::ExecuteSQLCurrentLine()
{
    ExecuteText(FCurrentSQLLine);
}

void TTallowinSQLViewModel::ExecuteSQLCurrentStatement()
{
    ExecuteText(GetCurrentSQLStatement());
}

QString TTallowinSQLViewModel::GetCurrentSQLStatement()
{
    QString sql;
    // The receiver writes the statement into sql. If it stays empty, ExecuteText returns without
    // running anything.
    FOnGetCurrentSQLStatement(this, sql);
    return sql;
}

void TTallowinSQLViewModel::ExplainQueryPlan()
{
    FOnExplainQueryPlan(this);
}

void TTallowinSQLViewModel::ShowSQLResults()
{
    FOnShowSQLResults(this);
}

void TTallowinSQLViewModel::FormatSQL()
{
    // Going through SetSQL marks the script as changed, but only if the formatting altered it.
    SetSQL(ReformatSQL(FSQL));
}

void TTallowinSQLViewModel::QueryAborted(QObject *)
{
    // Only sets a flag: ExecuteText looks at it between entries, and the final status text uses it
    // to say that the query was aborted.
    FQueryAborted = true;
}

void TTallowinSQLViewModel::ExecuteText(const QString &text)
{
    // 1.
    FQueryAborted = false;
    // The flag is reset before this event, so an abort requested inside the handler is kept.
    FOnQueryStarted(this);
    // The scope guards here run in reverse order on every way out: first the status texts, then
    // EndUpdate, then this event.
    const auto stopped = qScopeGuard([this] { FOnQueryStopped(this); });
    // 2.
    TDLSQLiteMetadata *metadata = FMetadata.data();
    if (text.isEmpty() || !metadata)
        return;
    // 3.
    metadata->BeginUpdate();
    // Keeps BeginUpdate balanced even when an exception other than the two types caught below
    // leaves the function.
    const auto endUpdate = qScopeGuard([metadata] { metadata->EndUpdate(); });
    TDLSQLiteDatabase *database = metadata->Database();
    SetQueryStatus(Localize(QStringLiteral("Executing query...")));
    FStopwatch.Start();
    // The difference from the count at the end is what this run changed: from 10 to 13 gives 3
    // rows affected, 13 total.
    const qint64 startChanges = database ? database->GetTotalChanges() : 0;
    if (FDataSet->Database() != database)
        FDataSet->SetDatabase(database);
    // 8. The status texts, whatever happens below.
    const auto status = qScopeGuard([this, database, startChanges] {
        SetQueryStatus(ElapsedStatusText(FDataSet->Aborted() || FQueryAborted, FStopwatch.Total()));
        const qint64 total = database ? database->GetTotalChanges() : 0;
        SetRowsAffectedStatus(RowsAffectedText(total - startChanges, total));
    });
    // Leaving after the status guard is set up matters: it replaces the "Executing query..." text.
    if (!database)
        return;
    // 4.
    QStringList entries = SplitScript(text);
    // Goes backwards so that removing an entry does not shift those still to be visited.
    for (int i = entries.size() - 1; i >= 0; --i) {
        entries[i] = entries[i].trimmed();
        if (entries[i].isEmpty())
            entries.removeAt(i);
    }
    // 5.
    int resultIndex = -1;
    // Searching from the end finds the last statement with a cursor. For SELECT, INSERT, SELECT
    // the result index is 2; the first SELECT is executed but not shown. If none has a cursor the
    // index stays -1 and the current result is left open.
    for (int i = entries.size() - 1; i >= 0 && resultIndex < 0; --i) {
        if (IsSQLEntry(entries[i]) && database->HasSQLCursor(entries[i]))
            resultIndex = i;
    }
    // 6.
    TParams runParams;
    // Set when the user cancels a parameter prompt; the rest of the script is then skipped without
    // an error box.
    bool stop = false;
    // 7.
    for (int i = 0; i < entries.size() && !FQueryAborted && !stop; ++i) {
        try {
            // runParams lives for one run and is handed to both branches, so a .SET PARAM line
            // affects the statements after it and none before it.
            if (IsSQLEntry(entries[i]))
                ExecuteStatement(entries[i], runParams, stop, i == resultIndex);
            else
                ExecuteExtendedCommand(entries[i], runParams);
        } catch (const ESQLiteException &error) {
            ReportErrorPosition(error.Message(), error.ErrorOffset(), error.ErrorLength(), text, i, entries);
            // The time a message stays open is not query time, so the stopwatch rests meanwhile.
            FStopwatch.Pause();
            // Database messages can quote parts of the SQL, so the text is masked before it is
            // displayed.
            ShowErrorBox(MaskEncryptionKeys(error.Message()));
            FStopwatch.Resume();
            // The first error ends the script; changes made by earlier statements are not undone
            // here.
            break;
        } catch (const ESQLUserError &error) {
            FStopwatch.Pause();
            ShowErrorBox(error.Message());
            FStopwatch.Resume();
            break;
        }
    }
    // Also reached after an error, a cancelled prompt or an abort, but not when there was no text
    // or no database.
    FOnAfterExecuteSQL(this, text);
}

void TTallowinSQLViewModel::ExecuteExtendedCommand(const QString &entry, TParams &runParams)
{
    TTokenizer tokenizer;
    tokenizer.SetText(entry);
    // The forms are told apart by their token count. ".RESET PARAMS" has 3 tokens, and ".SET PARAM
    // :a = 5" has 6: the dot, SET, PARAM, :a, the equals sign and 5. One closing semicolon is not
    // counted.
    int count = tokenizer.TokenCount();
    if (count > 0 && tokenizer.Tokens(count - 1)->FTokenType == TTokenType::ttSemicolon)
        --count;
    const auto token = [&tokenizer](int index) { return tokenizer.Tokens(index); };
    const auto isWord = [&token](int index, const char *word) {
        return token(index)->FValue.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    const QString syntaxError = Localize(QStringLiteral("Extended syntax error"));
    // The count is tested first because token(0) does not exist in an empty entry.
    if (count == 0 || token(0)->FTokenType != TTokenType::ttDot)
        throw ESQLUserError(syntaxError);
    if (count == 3) {
        if (!isWord(1, "RESET") || !isWord(2, "PARAMS"))
            throw ESQLUserError(syntaxError);
        runParams.Clear();
        return;
    }
    // With the count known to be 6, the reads of tokens 1 to 5 below stay in range.
    if (count != 6 || !isWord(1, "SET") || !isWord(2, "PARAM"))
        throw ESQLUserError(syntaxError);
    TToken *name = token(3);
    TToken *value = token(5);
    // From here on a token of the wrong kind makes the command a no-op, while the count and
    // keyword checks above throw.
    if (name->FTokenType != TTokenType::ttParam || token(4)->FValue != QLatin1String("="))
        return;
    const bool isNull = value->FTokenType == TTokenType::ttUnknown && isWord(5, "NULL");
    if (value->FTokenType != TTokenType::ttNumber && value->FTokenType != TTokenType::ttLiteral && !isNull)
        return;
    // Setting the same name again overwrites the earlier value instead of adding a second
    // parameter.
    TParam *param = runParams.FindParam(name->FValue);
    if (!param)
        param = &runParams.Add(name->FValue);
    if (isNull) {
        param->SetValue(QVariant());
        param->SetBound(true);
    } else if (value->FTokenType == TTokenType::ttLiteral)
        SetParamFromText(value->FValue, *param);
    else {
        double number = 0;
        if (!TryReadReal(value->FValue, number))
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(value->FValue));
        // A bare number is bound as a real here, so 5 becomes 5.0, whereas 5 typed at the prompt
        // goes through SetParamFromText and becomes an integer.
        param->SetDataType(TFieldType::ftFloat);
        param->SetValue(number);
        param->SetBound(true);
    }
}

void TTallowinSQLViewModel::ExecuteStatement(const QString &sql, TParams &runParams, bool &stop, bool openAsResult)
{
    // ExecuteText has already given the dataset the database of the current metadata, so it is not
    // null here.
    TDLSQLiteDatabase *database = FDataSet->Database();
    // 1. and 2.
    TParams params;
    database->CreateParams(sql, params);
    for (int i = 0; i < params.Count(); ++i) {
        TParam &param = params[i];
        // Values from .SET PARAM take precedence over the prompt. They are copied, which leaves
        // runParams unchanged for the next statement.
        if (const TParam *given = runParams.FindParam(param.Name())) {
            param.SetDataType(given->DataType());
            param.SetValue(given->Value());
            param.SetBound(true);
        }
    }
    // 3.
    const std::shared_ptr<ISQLiteParser> parser = TSQLiteParser::GetParser(sql);
    // EXPLAIN statements run without asking for missing values. When no parser is available, the
    // statement is treated like any other and the user is asked.
    if (!parser || !parser->IsExplainSQL()) {
        for (int i = 0; i < params.Count(); ++i) {
            TParam &param = params[i];
            if (param.Bound())
                continue;
            // The stopwatch rests during the prompt, and the last text entered for this name is
            // offered as the default.
            FStopwatch.Pause();
            const QString cached = CachedText(FParamCache, param.Name());
            QString text = cached;
            const bool confirmed =
                AskForText(Localize(QStringLiteral("Missing parameter value")),
                           Localize(QStringLiteral("Please enter the value for ")) + param.Name() + QLatin1Char(':'),
                           text, cached);
            FStopwatch.Resume();
            if (!confirmed) {
                // A cancel leaves before the statement runs and also tells ExecuteText to end the
                // script.
                stop = true;
                return;
            }
            SetParamFromText(text, param);
            // The text is stored as typed, quotes included, so accepting it next time gives the
            // same type again.
            StoreCachedText(FParamCache, param.Name(), text);
        }
    }
    // 4.
    if (openAsResult) {
        // The old result is closed before its SQL is replaced, and its filter is dropped because
        // it may name columns the new result does not have.
        FDataSet->Close();
        FDataSet->SetFilterText(QString());
        FDataSet->SetFiltered(false);
        FDataSet->SetSQL(QStringList{sql});
        FDataSet->SetParams(params);
        OpenQuery();
    } else
        database->Execute(sql, &params);
}

void TTallowinSQLViewModel::OpenQuery()
{
    // The cast holds because the constructor creates FDataSet as a TTallowinSQLQuery. Both callers
    // close the dataset before coming here.
    RebuildDataSetFields(static_cast<TTallowinSQLQuery &>(*FDataSet), FShowRecordNumbers);
}

void TTallowinSQLViewModel::ReportErrorPosition(const QString &, int offset, int length, const QString &executed,
                                                int index, const QStringList &entries)
{
    // Offsets count from 1 within the statement; anything lower means there is no position to
    // report.
    if (!FOnSQLErrorPosition || offset < 1)
        return;
    const int start = FindStatementStart(executed, entries, index);
    // Both numbers are 1-based, hence the minus one: a statement starting at 20 with an error at
    // offset 8 gives position 27. A start of 0 means the statement was not found, and no event is
    // raised.
    if (start >= 1)
        FOnSQLErrorPosition(this, executed, start + offset - 1, length);
}

// --- keeping the result current ------------------------------------------------------------------

bool TTallowinSQLViewModel::OpenAndBrowsing() const
{
    // A dataset in an edit or insert state does not count, so a reload guarded by this test cannot
    // discard a row being edited.
    return FDataSet->Active() && FDataSet->State() == TDataSetState::dsBrowse;
}

bool TTallowinSQLViewModel::ResultIsSingleQuery()
{
    const QString text = FDataSet->SQLText().trimmed();
    if (SplitSQLScript(text).size() >= 2)
        return false;
    TDLSQLiteDatabase *database = FDataSet->Database();
    return database && database->HasSQLCursor(text);
}

namespace {

bool AutoRefreshData()
{
    TTallowinSettings *settings = ApplicationSettings();
    return settings && settings->AutoRefreshData();
}

} // namespace

void TTallowinSQLViewModel::CheckForChanges()
{
    // Unset callbacks do not block the check: the main form then counts as active and no cell
    // editor as open.
    const TEnvironment &environment = Environment();
    if (environment.MainFormActive && !environment.MainFormActive())
        return;
    // The cheap tests come first, because ResultIsSingleQuery has to split the SQL and ask the
    // database.
    if (!AutoRefreshData() || FRefreshPending || !OpenAndBrowsing() || !ResultIsSingleQuery())
        return;
    // Cannot be null here, since ResultIsSingleQuery returns true only with a database.
    TDLSQLiteDatabase *database = FDataSet->Database();
    // The values complement each other: SQLite's data version reacts to commits by other
    // connections, its total change count to this connection's own changes.
    if (database->GetSchemaVersion() == FLastSchemaVersion && database->GetDataVersion() == FLastDataVersion &&
        database->GetTotalChanges() == FLastChanges)
        return;
    // The baseline is not moved here, so the difference is found again on a later tick, once the
    // cell editor has closed.
    if (environment.CellEditorActive && environment.CellEditorActive())
        return;
    RequestRefresh();
}

void TTallowinSQLViewModel::MetadataChange(QObject *sender)
{
    if (!AutoRefreshData() || FRefreshPending || !FDataSet->Active())
        return;
    // Gives null for any other kind of sender; notices about a different database are ignored as
    // well.
    auto *metadata = qobject_cast<TDLSQLiteMetadata *>(sender);
    if (!metadata || metadata->Database() != FDataSet->Database() || !OpenAndBrowsing() || !ResultIsSingleQuery())
        return;
    CheckForChanges();
}

void TTallowinSQLViewModel::TypeMappingsChanged(QObject *)
{
    // No version check here: changed mappings do not show up in the database's counters.
    if (OpenAndBrowsing())
        RequestRefresh();
}

void TTallowinSQLViewModel::RequestRefresh()
{
    // Stays set until DoRefresh has finished, which keeps the poll from asking for the same reload
    // again.
    FRefreshPending = true;
    FAsync->DoLater(TThreadMethod(this, &TTallowinSQLViewModel::DoRefresh), TTaskOption::toIfNotQueued);
}

void TTallowinSQLViewModel::DoRefresh()
{
    const TEnvironment &environment = Environment();
    const bool formActive = !environment.RefreshFormActive || environment.RefreshFormActive();
    if (!formActive)
        return;
    // A reload that is still running, or rows still being fetched, must not be interrupted, so the
    // request is queued again.
    if (FRefreshing || FDataSet->IsLoading()) {
        RequestRefresh();
        return;
    }
    TDLSQLiteDatabase *database = FDataSet->Database();
    if (database) {
        FRefreshing = true;
        // Start from the old baseline, so a failed read leaves it in place. The new numbers are
        // read before the query is reopened: a change that arrives during the reload then still
        // differs at the next poll.
        QString schemaVersion = FLastSchemaVersion;
        QString dataVersion = FLastDataVersion;
        qint64 changes = FLastChanges;
        // The reload below reports nothing either; the baseline stays.
        RunSwallowingFailure([&] {
            schemaVersion = database->GetSchemaVersion();
            dataVersion = database->GetDataVersion();
            changes = database->GetTotalChanges();
        });
        FDataSet->DisableControls();
        // Runs even when the reload fails. Moving the baseline in that case too means a later poll
        // does not take the same change for a new one.
        const auto finish = qScopeGuard([&] {
            FRefreshing = false;
            FLastSchemaVersion = schemaVersion;
            FLastDataVersion = dataVersion;
            FLastChanges = changes;
            FDataSet->EnableControls();
            ++FRefreshCount;
        });
        // Remembered before closing, as the position is lost with the old result; -1 means there
        // is none.
        const int recNo = FDataSet->Active() ? FDataSet->RecNo() : -1;
        const bool reopened = RunSwallowingFailure([&] {
            // SQL that can no longer be prepared, for instance because its table was dropped,
            // closes the result instead of reopening it.
            if (database->IsPreparableSQL(FDataSet->SQLText()) && FDataSet->Active()) {
                FDataSet->SetKeepOrderClause(true);
                FDataSet->Close();
                // Set while the dataset is closed, so that the rows loaded by OpenQuery already
                // follow it.
                FDataSet->SetCacheBlobs(FShowImages);
                OpenQuery();
            } else
                FDataSet->Close();
        });
        if (!reopened)
            FDataSet->Close();
        // MoveBy takes a distance: going back to row 12 from row 1 moves by 11.
        if (FDataSet->Active() && recNo > 0) {
            // A row that cannot be reached again leaves the cursor on the first row.
            RunSwallowingFailure([&] { FDataSet->MoveBy(recNo - FDataSet->RecNo()); });
        }
    }
    // Cleared last, so the poll asks for nothing while the reload is under way.
    FRefreshPending = false;
}

// --- files ---------------------------------------------------------------------------------------

bool TTallowinSQLViewModel::SelectSQLScriptFile(QString &fileName, bool save)
{
    // fileName is both the suggestion and the answer; on a cancel it keeps its old value and false
    // is returned.
    const std::shared_ptr<IOpenDialog> dialog = GetRequiredService<IOpenDialog>();
    TTallowinSettings *settings = ApplicationSettings();
    dialog->SetIsSaveDialog(save);
    if (save)
        dialog->SetOptions(dialog->GetOptions() | TOpenOption::ofOverwritePrompt);
    dialog->SetDefaultExt(QStringLiteral("*.sql"));
    dialog->SetFilter(Localize(QStringLiteral("SQL files")) + QStringLiteral(" (*.sql)|*.sql|") +
                      Localize(QStringLiteral("All files")) + QStringLiteral(" (*.*)|*.*"));
    // Starts in the folder of an existing file, otherwise in the one remembered from the last
    // accepted dialog.
    if (!fileName.isEmpty() && QFileInfo::exists(fileName))
        dialog->SetInitialDir(QFileInfo(fileName).absolutePath());
    else if (settings)
        dialog->SetInitialDir(settings->GetValues(QStringLiteral("LastSQLScriptFolder")));
    dialog->SetFileName(fileName);
    if (!dialog->Execute())
        return false;
    fileName = dialog->GetFileName();
    if (settings)
        settings->SetValues(QStringLiteral("LastSQLScriptFolder"), QFileInfo(fileName).absolutePath());
    return true;
}

void TTallowinSQLViewModel::Open(const QString &fileName)
{
    QString name = fileName;
    if (name.isEmpty() && !SelectSQLScriptFile(name, false))
        return;
    // A byte-order mark in the file wins over the detected encoding, also for the next save.
    TEncoding encoding = DetectFileEncoding(name);
    {
        // The inner block closes the file before it is loaded below. Four bytes are enough for the
        // longest byte-order mark, that of UTF-32, and without a mark the detected encoding
        // stands.
        QFile file(name);
        qsizetype markLength = 0;
        TEncoding marked = encoding;
        if (file.open(QIODevice::ReadOnly) && TEncoding::FromByteOrderMark(file.read(4), marked, markLength))
            encoding = marked;
    }
    // Loaded before anything is changed, so a file that cannot be read leaves the tab as it was.
    const QString text = LoadTextFromFileWithEncoding(name, encoding);
    SetSQL(text);
    FEncoding = encoding;
    // An auto-saved script comes back as an untitled tab and stays out of the recent list.
    if (IsSettingsFolderFile(name))
        SetFileName(QString());
    else {
        SetFileName(name);
        AddToRecentScripts(name);
    }
    // Must follow SetSQL, which marks newly loaded text as unsaved.
    SetSaved(true);
    UpdateFileNameCaption();
}

bool TTallowinSQLViewModel::Save()
{
    return SaveAs(FFileName);
}

bool TTallowinSQLViewModel::SaveAs(const QString &fileName)
{
    QString name = fileName;
    // After a cancel the flag is returned unchanged, so for unsaved text CanClose gets false and
    // keeps the tab open.
    if (name.isEmpty() && !SelectSQLScriptFile(name, true))
        return FSaved;
    const QString folder = QFileInfo(name).absolutePath();
    // mkpath also succeeds when the folder already exists, so only a real failure throws.
    if (!QDir().mkpath(folder))
        throw ECustomException(Localize(QStringLiteral("Failed to create folder: ")) + folder);
    // FEncoding comes from the last Open, so a loaded script is written back in the encoding it
    // was read with.
    SaveTextToFile(FSQL, name, FEncoding);
    // Writing into a Settings folder does not rename the tab, though its text still counts as
    // saved.
    if (!IsSettingsFolderFile(name)) {
        AddToRecentScripts(name);
        SetFileName(name);
    }
    SetSaved(true);
    return FSaved;
}

bool TTallowinSQLViewModel::CanClose()
{
    if (FSaved)
        return true;
    IMessageDialog *dialog = MessageDialog();
    // With nobody to ask, closing is refused rather than losing the text.
    if (!dialog)
        return false;
    const int answer = dialog->MessageDlg(Localize(QStringLiteral("Save SQL script?")), TMsgDlgType::mtWarning,
                                          TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel, 0, std::nullopt);
    // Yes closes the tab only if the script was really saved; cancelling the file dialog keeps it
    // open.
    if (answer == static_cast<int>(TModalResult::mrYes))
        return Save();
    // No closes without saving; any other answer, such as Cancel, keeps the tab.
    return answer == static_cast<int>(TModalResult::mrNo);
}

void TTallowinSQLViewModel::DropFile(QObject *, const QString &fileName)
{
    Open(fileName);
}

} // namespace Tallowin
