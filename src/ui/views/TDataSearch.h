// Find in data: a text searched for in the cells of a grid's dataset, forward or backward, in
// chosen fields or all, with case, whole-word and regular-expression options; a hit makes its
// record current and focuses its column.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace Tallowin {

class TDataSet;
class TField;
class TQeltDBGrid;

/// The options kept between searches. The histories are lists of lines; the fields text names
/// fields separated by commas (names may be quoted as SQL identifiers).
struct TSearchOptions
{
    bool gbSearchBackwards = false;
    bool gbSearchCaseSensitive = false;
    bool gbSearchFromCursor = false;
    bool gbSearchWholeWords = false;
    bool gbSearchRegex = false;
    QString gsSearchText;
    QString gsSearchTextHistory;
    QString gsFieldsText;
    QString gsFieldsTextHistory;
};

/// The application's data search: holds the options and the last search's dataset, grid and hit
/// field (none owned; forgotten when that dataset closes). A QObject owned by its parent (the
/// main view model); main thread.
class TDataSearch : public QObject
{
    Q_OBJECT

public:
    explicit TDataSearch(QObject *parent = nullptr);
    ~TDataSearch() override;

    TSearchOptions SearchOptions;

    /// Asks for the text and options, then searches with the dialog's choices.
    void ShowSearchDialog(TDataSet *dataSet, TQeltDBGrid *grid, TField *field);
    /// Search forward or backward with the stored options, continuing after the last hit when
    /// dataSet, grid and field are the last search's and field was its hit.
    void SearchNext(TDataSet *dataSet, TQeltDBGrid *grid, TField *field);
    void SearchPrev(TDataSet *dataSet, TQeltDBGrid *grid, TField *field);
    /// Bound through the action binder to each searched dataset's "BeforeClose": removes that
    /// binding, and forgets the dataset, grid and field when the dataset is the last one searched.
    Q_INVOKABLE void DataSetBeforeClose(QObject *dataSet);

    TDataSet *LastDataSet() const { return FLastDataSet; }
    TQeltDBGrid *LastGrid() const;
    TField *LastField() const { return FLastField; }

    /// The names of a fields text: split at commas, surrounding quotes removed, blanks dropped.
    static QStringList FieldsTextNames(const QString &fieldsText);
    /// The names joined by ", ", each quoted as an SQL identifier when it needs it.
    static QString NamesToFieldsText(const QStringList &names);
    /// Whether text holds searchText under the options (regular expression, case, whole words).
    static bool TextMatches(const QString &text, const QString &searchText, bool caseSensitive, bool wholeWords,
                            bool regex);

private:
    bool Continues(TDataSet *dataSet, TQeltDBGrid *grid, TField *field) const;
    void Search(TDataSet *dataSet, TQeltDBGrid *grid, bool fromCursor, bool backwards, const QString &fieldsText,
                TField *field);

    TDataSet *FLastDataSet = nullptr; // not owned
    QPointer<QObject> FLastGrid;      // a TQeltDBGrid, not owned
    TField *FLastField = nullptr;     // not owned
};

} // namespace Tallowin
