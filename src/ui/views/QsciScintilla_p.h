// QScintilla's headers use the signals and slots keywords, which this project turns off.
#pragma once

#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qsciscintilla.h>
#undef signals
#undef slots
