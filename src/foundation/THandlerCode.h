// The code part of a handler's identity, so that one handler can be added once and removed again.
#pragma once

#include <QByteArray>

namespace Tallowin {

/// The code of a member-function handler: the bytes of the member-function pointer. Together with
/// the object the handler belongs to it identifies the handler, as a method reference's code and
/// data do. Function objects are given a code text of the caller's choosing instead.
template <class T, class TFunction> QByteArray HandlerCode(TFunction T::*method)
{
    return QByteArray(reinterpret_cast<const char *>(&method), sizeof(method));
}

} // namespace Tallowin
