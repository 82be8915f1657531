#pragma once

#include "scripts/common/script.h"

namespace quillet {

// One stage of a daily pipeline is a complete script that runs to its end in
// the calling thread, can be stopped from another thread, and says whether
// it still counts as running once start() is back.
using DailyStage = Script;

}  // namespace quillet
