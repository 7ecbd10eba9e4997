// Helpers of the STRICT wizard's view-model tests: a wizard over a schema model of a real file,
// driven page by page as the form drives it.
#pragma once

#include "schema/StrictConversion.h"
#include "schema/StrictConversionTestSupport.h"
#include "schema/TableEditorTestSupport.h"
#include "schema/views/TStrictMappingModel.h"
#include "schema/views/TStrictWizardViewModel.h"

namespace Tallowin::Test {

using TPage = TStrictWizardViewModel::TPage;
using TLog = TStrictWizardViewModel::TLog;

/// A wizard with the model of a file built from setup and the tables given.
struct TWizardFixture : TStrictFixture
{
    TWizardFixture(const QString &setup, const QStringList &tables) : TStrictFixture(setup)
    {
        Wizard.SetMetadata(&Model);
        Wizard.SetTables(tables);
        Wizard.FillScope();
    }

    /// The examination, as arriving at its page runs it.
    void Examine() { Wizard.PageChanged(TPage::Examination); }

    /// The index of a column row of the mapping tree.
    QModelIndex ColumnIndex(int table, int row, int column) const
    {
        TStrictMappingModel &tree = *Wizard.MappingModel();
        return tree.index(row, column, tree.index(table, 0));
    }

    /// A row of the mapping tree as its cells' texts joined by " | ".
    QString RowText(const QModelIndex &first) const
    {
        QStringList cells;
        for (int column = 0; column < TStrictMappingModel::ColumnCount; ++column)
            cells << first.siblingAtColumn(column).data().toString();
        return cells.join(QStringLiteral(" | "));
    }

    TStrictWizardViewModel Wizard;
};

} // namespace Tallowin::Test
