#pragma once

namespace quillet {

// How far the recovery ladder may climb before the run ends.
struct RecoveryCaps {
  int failed_in_row = 3;  // recoveries in a row that did not bring the game back
  int per_hour = 6;       // recoveries of any outcome within the last hour
};

}  // namespace quillet
