// The exception every failing engine call ends in, with the engine's result codes
// as the named parameters "ErrorCode" and "ExtendedErrorCode".
#pragma once

#include "foundation/ECustomException.h"

namespace Tallowin {

/// An engine failure: message, result codes (parameters) and, when the engine reported one,
/// the position of the error in the statement. A value type owned by whoever catches it.
class ESQLiteException : public ECustomException
{
public:
    using ECustomException::ECustomException;

    /// 1-based character index of the error in the statement text; 0 when none was reported.
    int ErrorOffset() const { return FErrorOffset; }
    void SetErrorOffset(int value) { FErrorOffset = value; }
    /// Length in characters of the token at ErrorOffset.
    int ErrorLength() const { return FErrorLength; }
    void SetErrorLength(int value) { FErrorLength = value; }

    /// "ErrorCode" as a number (0 when absent).
    int ErrorCode() const { return GetParam(QStringLiteral("ErrorCode")).toInt(); }
    /// "ExtendedErrorCode" as a number, else ErrorCode.
    int ExtendedErrorCode() const;

private:
    int FErrorOffset = 0;
    int FErrorLength = 0;
};

} // namespace Tallowin
