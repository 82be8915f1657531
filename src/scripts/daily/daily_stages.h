#pragma once

#include <memory>

#include "scripts/daily/daily_combination_script.h"

namespace quillet {

// The real scripts as the pipeline's stages, each built from the pipeline's
// options: two escorts with the password, the alliance trial, the survival
// adventure in its country, the fragment sweep with its force flag and
// record, the arena in advanced mode with the captured arena settings.
DailyStageFactories default_daily_stages();

// A pipeline on the real stages and the real daily-group screen.
std::shared_ptr<DailyCombinationScript> make_daily_combination(DailyCombinationOptions options,
                                                               Runtime runtime);

}  // namespace quillet
