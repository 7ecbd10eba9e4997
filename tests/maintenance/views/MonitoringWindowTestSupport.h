// What the analyzer and open statements window tests share beside the engine tests' helpers: a
// service of the registry the test sets.
#pragma once

#include "maintenance/AnalyzerTestSupport.h"
#include "support/UseTestService.h"
