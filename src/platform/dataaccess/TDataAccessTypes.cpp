/*
 * Implements the helpers the dataset classes share: a test for states that accept field writes,
 * the text name of a state, and an assertion that throws instead of ending the program.
 */
#include "platform/dataaccess/TDataAccessTypes.h"

namespace Tallowin {

bool IsWriteState(TDataSetState state)
{
    switch (state) {
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
    case TDataSetState::dsSetKey:
    case TDataSetState::dsCalcFields:
    case TDataSetState::dsFilter:
    case TDataSetState::dsNewValue:
    case TDataSetState::dsInternalCalc:
        return true;
    default:
        return false;
    }
}

QString DataSetStateName(TDataSetState state)
{
    // Indexed by the number of the state, so the order must follow the enumeration: dsBrowse is 1
    // and gives the second entry.
    static const char *const names[] = {"dsInactive",   "dsBrowse",       "dsEdit",     "dsInsert",   "dsSetKey",
                                        "dsCalcFields", "dsFilter",       "dsNewValue", "dsOldValue", "dsCurValue",
                                        "dsBlockRead",  "dsInternalCalc", "dsOpening"};
    return QString::fromLatin1(names[static_cast<int>(state)]);
}

void DataAccessAssert(bool condition, const char *what)
{
    if (!condition)
        throw EAssertionFailed(QStringLiteral("Assertion failed: %1").arg(QString::fromLatin1(what)));
}

} // namespace Tallowin
