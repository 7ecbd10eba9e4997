/*
 * Scans a dataset's records for a cell whose text matches and leaves the cursor on the hit. The
 * dialog, SearchNext and SearchPrev all end in Search, which takes its text and matching options
 * from SearchOptions, so these must be stored before the call. Search also records the dataset,
 * grid and hit field; Continues compares a later call with that record to decide whether the scan
 * resumes behind the hit or starts again at an end of the data. The dataset and field are plain
 * pointers, so Search binds DataSetBeforeClose to the dataset to drop them when it closes.
 */
#include "ui/views/TDataSearch.h"

#include "datasets/TDLRecData.h"
#include "foundation/TUpdateScope.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "sql/SQLQuoting.h"
#include "ui/IMessageDialog.h"
#include "ui/TActionBinding.h"
#include "ui/TEventSourceInfos.h"
#include "ui/views/TQeltDBGrid.h"
#include "ui/views/TQeltOperationProgress.h"
#include "ui/views/TfrmDataSearchDialog.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace Tallowin {

namespace {

bool IsWordChar(QChar c)
{
    // An underscore is no word character here, so "id" counts as a whole word inside "user_id".
    return c.isLetterOrNumber();
}

// Has, Add and Remove must be given the same pair of strings. The second names the handler, so
// renaming DataSetBeforeClose means changing it here too; the compiler does not check it.
const QString BeforeCloseEventName = QStringLiteral("BeforeClose");
const QString BeforeCloseMethodName = QStringLiteral("DataSetBeforeClose");

} // namespace

TDataSearch::TDataSearch(QObject *parent) : QObject(parent)
{
    // The dataset event's adapter (registered at start-up; a repeated call changes nothing).
    RegisterWindowEventHandlers();
}

// The binder drops this object's bindings when it is destroyed.
TDataSearch::~TDataSearch() = default;

TQeltDBGrid *TDataSearch::LastGrid() const
{
    // The cast holds because Search is the one place that stores a grid, and it stores a
    // TQeltDBGrid. The QPointer turns null once the grid is destroyed.
    return static_cast<TQeltDBGrid *>(FLastGrid.data());
}

QStringList TDataSearch::FieldsTextNames(const QString &fieldsText)
{
    QStringList names;
    for (QString name : fieldsText.split(u',')) {
        name = name.trimmed();
        // The length test keeps a lone quote character, which is both front and back, from being
        // taken for a quoted pair.
        if (name.size() >= 2 &&
            ((name.front() == u'"' && name.back() == u'"') || (name.front() == u'[' && name.back() == u']') ||
             (name.front() == u'`' && name.back() == u'`'))) {
            const QChar quote = name.front();
            name = name.mid(1, name.size() - 2);
            // A doubled quote inside the name stands for one: "Order ""No""" yields Order "No".
            // Names in brackets are taken as they stand.
            if (quote == u'"')
                name.replace(QStringLiteral("\"\""), QStringLiteral("\""));
            else if (quote == u'`')
                name.replace(QStringLiteral("``"), QStringLiteral("`"));
        }
        // A text of nothing but commas and blanks therefore gives an empty list, which Search
        // reads as all fields.
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QString TDataSearch::NamesToFieldsText(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names) {
        // A comma inside a name would split it, so such a name is always quoted.
        quoted.append(name.contains(u',') ? QuoteIdentifier(name) : QuoteIdentifierIfNeeded(name));
    }
    return quoted.join(QStringLiteral(", "));
}

bool TDataSearch::TextMatches(const QString &text, const QString &searchText, bool caseSensitive, bool wholeWords,
                              bool regex)
{
    // Without this test indexOf would report an empty text as found at position 0 of every cell.
    if (searchText.isEmpty())
        return false;
    if (regex) {
        // The engine's default options (so case-sensitive); an invalid pattern never matches.
        const QRegularExpression pattern(searchText);
        // The pattern may match anywhere in the text, and caseSensitive and wholeWords play no
        // part in this branch.
        return pattern.isValid() && pattern.match(text).hasMatch();
    }
    const Qt::CaseSensitivity sensitivity = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    qsizetype from = 0;
    while ((from = text.indexOf(searchText, from, sensitivity)) >= 0) {
        const qsizetype end = from + searchText.size();
        // Both neighbours of the occurrence must be a text edge or a non-word character. Searching
        // "cat" in "cats cat", the hit at 0 fails because of the "s" at 3; the one at 5 ends with
        // the text and passes.
        if (!wholeWords ||
            ((from == 0 || !IsWordChar(text.at(from - 1))) && (end >= text.size() || !IsWordChar(text.at(end)))))
            return true;
        // One step on, not past the whole occurrence, so overlapping occurrences are tried too.
        ++from;
    }
    return false;
}

bool TDataSearch::Continues(TDataSet *dataSet, TQeltDBGrid *grid, TField *field) const
{
    // The field must be non-null, so the cleared state never counts as a hit to resume. A null
    // grid may match, which lets a search without a grid continue.
    return dataSet && dataSet == FLastDataSet && grid == LastGrid() && field && field == FLastField;
}

void TDataSearch::SearchNext(TDataSet *dataSet, TQeltDBGrid *grid, TField *field)
{
    // The direction is fixed by the method; gbSearchBackwards is not consulted.
    Search(dataSet, grid, Continues(dataSet, grid, field), false, SearchOptions.gsFieldsText, field);
}

void TDataSearch::SearchPrev(TDataSet *dataSet, TQeltDBGrid *grid, TField *field)
{
    Search(dataSet, grid, Continues(dataSet, grid, field), true, SearchOptions.gsFieldsText, field);
}

void TDataSearch::ShowSearchDialog(TDataSet *dataSet, TQeltDBGrid *grid, TField *field)
{
    if (!dataSet)
        return;
    auto dialog = std::make_unique<TfrmDataSearchDialog>();
    dialog->SetSearchBackwards(SearchOptions.gbSearchBackwards);
    dialog->SetSearchCaseSensitive(SearchOptions.gbSearchCaseSensitive);
    dialog->SetSearchWholeWords(SearchOptions.gbSearchWholeWords);
    dialog->SetSearchRegularExpression(SearchOptions.gbSearchRegex);
    dialog->SetSearchTextHistory(SearchOptions.gsSearchTextHistory);
    dialog->SetSearchText(SearchOptions.gsSearchText);
    // Preset from whether this call would resume the last hit, not from the stored
    // gbSearchFromCursor.
    dialog->SetSearchFromCursor(Continues(dataSet, grid, field));
    dialog->SelectedFields() = FieldsTextNames(SearchOptions.gsFieldsText);
    for (const auto &each : dataSet->Fields()) {
        if (!each->Visible() || IsRecNoField(each.get()))
            continue;
        dialog->AvailableFields().append(each->FieldName());
        dialog->DisplayNames().append(each->DisplayName());
    }
    dialog->SetFieldsTextHistory(SearchOptions.gsFieldsTextHistory);
    dialog->SetFieldsText(SearchOptions.gsFieldsText);
    // Leaving the dialog any other way keeps SearchOptions and the last search's state as they
    // were.
    if (dialog->ShowModal() != int(TModalResult::mrOk))
        return;
    SearchOptions.gbSearchBackwards = dialog->SearchBackwards();
    SearchOptions.gbSearchCaseSensitive = dialog->SearchCaseSensitive();
    SearchOptions.gbSearchFromCursor = dialog->SearchFromCursor();
    SearchOptions.gbSearchWholeWords = dialog->SearchWholeWords();
    SearchOptions.gbSearchRegex = dialog->SearchRegularExpression();
    SearchOptions.gsSearchText = dialog->SearchText();
    SearchOptions.gsSearchTextHistory = dialog->SearchTextHistory();
    SearchOptions.gsFieldsText = dialog->FieldsText();
    SearchOptions.gsFieldsTextHistory = dialog->FieldsTextHistory();
    if (!SearchOptions.gsSearchText.isEmpty())
        Search(dataSet, grid, dialog->SearchFromCursor(), dialog->SearchBackwards(), dialog->FieldsText(), field);
}

void TDataSearch::Search(TDataSet *dataSet, TQeltDBGrid *grid, bool fromCursor, bool backwards,
                         const QString &fieldsText, TField *field)
{
    if (!dataSet || !dataSet->Active())
        return;
    // 1.
    QStringList names = FieldsTextNames(fieldsText);
    if (names.isEmpty()) {
        for (const auto &each : dataSet->Fields())
            names.append(each->FieldName());
    }
    // The fields are reversed along with the records, so a backward search meets the cells in
    // exactly the opposite order.
    if (backwards)
        std::reverse(names.begin(), names.end());
    // 2.
    if (FLastDataSet != dataSet)
        FLastField = nullptr;
    FLastDataSet = dataSet;
    FLastGrid = grid;
    TActionBinding &binder = ActionBinder();
    // One binding per dataset, however often it is searched. Datasets searched earlier keep theirs
    // until they close.
    if (!binder.Has(dataSet, BeforeCloseEventName, this, BeforeCloseMethodName))
        binder.Add(dataSet, BeforeCloseEventName, this, BeforeCloseMethodName);
    // 3.
    TQeltOperationProgress *progress = grid ? grid->OperationProgress() : nullptr;
    bool found = false;
    bool stopped = false;
    {
        // The scopes in this block unwind in reverse order: the progress ends, the cursor goes
        // back if needed, and controlsDisabled is released last. The message box further down
        // opens after all of that.
        const TControlsDisabled controlsDisabled(*dataSet);
        const TBookmark bookmark = dataSet->GetBookmark();
        // Without a hit (or after Stop) the cursor returns to where the search began.
        const TClosingScope back([&] {
            if (!found && dataSet->BookmarkValid(bookmark))
                dataSet->GotoBookmark(bookmark);
        });
        if (progress)
            progress->BeginOperation();
        const TClosingScope endOperation([progress] {
            if (progress)
                progress->EndOperation();
        });
        if (!fromCursor) {
            if (backwards)
                dataSet->Last();
            else
                dataSet->First();
        }
        // 4.
        const QString searchText = SearchOptions.gsSearchText;
        bool startingRecord = true;
        qint64 visited = 0;
        while (!dataSet->IsEmpty()) {
            // When resuming, the first record's cells up to and including field are passed over.
            // With fields A, B, C and the last hit in B, a forward search begins at C and a
            // backward one, visiting C, B, A, begins at A. If field is not among the names, the
            // whole first record is passed over.
            bool skipping = startingRecord && fromCursor && field;
            for (const QString &name : std::as_const(names)) {
                TField *candidate = dataSet->FieldByName(name);
                if (skipping) {
                    if (candidate == field)
                        skipping = false;
                    continue;
                }
                if (TextMatches(candidate->AsString(), searchText, SearchOptions.gbSearchCaseSensitive,
                                SearchOptions.gbSearchWholeWords, SearchOptions.gbSearchRegex)) {
                    found = true;
                    FLastField = candidate;
                    break;
                }
            }
            if (found)
                break;
            startingRecord = false;
            if (progress) {
                progress->Report(QStringLiteral("Searching... %1 records").arg(++visited));
                if (progress->Cancelled()) {
                    stopped = true;
                    break;
                }
            }
            // The edge is tested only after a move, so the starting record is examined even when
            // it is the only one.
            if (backwards) {
                dataSet->Prior();
                if (dataSet->Bof())
                    break;
            } else {
                dataSet->Next();
                if (dataSet->Eof())
                    break;
            }
        }
    }
    // 5. and 6.
    if (found) {
        if (grid)
            grid->SetSelectedField(FLastField);
        return;
    }
    // A cancelled search has not seen every record, so it must not report the text as absent.
    if (stopped)
        return;
    if (IMessageDialog *dialog = MessageDialog())
        dialog->MessageDlg(QStringLiteral("Text not found"), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, 0, std::nullopt);
}

void TDataSearch::DataSetBeforeClose(QObject *dataSet)
{
    // Removing the binding while its event runs is safe: the binder's dispatch holds what it calls.
    ActionBinder().Remove(dataSet, BeforeCloseEventName, this, BeforeCloseMethodName);
    // After searching dataset A and then B, closing A removes A's binding but must leave the
    // state, which now belongs to B.
    if (dataSet != FLastDataSet)
        return;
    FLastDataSet = nullptr;
    FLastGrid = nullptr;
    FLastField = nullptr;
}

} // namespace Tallowin
