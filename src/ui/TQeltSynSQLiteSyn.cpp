#include "ui/TQeltSynSQLiteSyn.h"

#include "ui/SQLDialectWords_p.h"

#include <memory>

namespace Tallowin {

TFunctionList::TFunctionList(QObject *parent) : TStringList(parent) {}

void TFunctionList::AddSubscriber(TQeltSynSQLiteSyn *highlighter)
{
    FSubscribers.push_back(highlighter);
}

void TFunctionList::RemoveSubscriber(TQeltSynSQLiteSyn *highlighter)
{
    auto at = std::find(FSubscribers.begin(), FSubscribers.end(), highlighter);
    if (at != FSubscribers.end())
        FSubscribers.erase(at);
}

void TFunctionList::DoChanged()
{
    TStringList::DoChanged();
    PushToSubscribers();
}

void TFunctionList::PushToSubscribers()
{
    // A copy: a subscriber's rebuild may repaint editors, which must not disturb the walk.
    const std::vector<TQeltSynSQLiteSyn *> subscribers = FSubscribers;
    for (TQeltSynSQLiteSyn *highlighter : subscribers)
        highlighter->SetFunctionNames(Strings());
}

QStringList DefaultSQLiteFunctionNames()
{
    QStringList names = SQLiteFunctionWords().split(u',');
    names << QStringLiteral("binary") << QStringLiteral("nocase") << QStringLiteral("rtrim");
    return names;
}

namespace {

// Lives until static destruction; the highlighters watch it through a guarded pointer, so one
// destroyed after it does not unsubscribe from a list that is gone.
struct TFunctionListHolder
{
    TFunctionListHolder() { List->SetStrings(DefaultSQLiteFunctionNames()); }
    std::unique_ptr<TFunctionList> List = std::make_unique<TFunctionList>();
};

} // namespace

TFunctionList *SQLiteFunctionList()
{
    static TFunctionListHolder holder;
    return holder.List.get();
}

TQeltSynSQLiteSyn::TQeltSynSQLiteSyn(QObject *parent) : TQeltSynSQLSyn(parent), FList(SQLiteFunctionList())
{
    SetSQLDialect(TSQLDialect::sqlSQLite);
    if (FList) {
        FList->AddSubscriber(this);
        SetFunctionNames(FList->Strings());
    }
}

TQeltSynSQLiteSyn::~TQeltSynSQLiteSyn()
{
    if (FList)
        FList->RemoveSubscriber(this);
}

} // namespace Tallowin
