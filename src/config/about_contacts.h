#pragma once

#include <string>

namespace quillet {

// What the about panel's cards name: the community group, where the program
// comes from, and the address feedback goes to.
struct AboutContacts {
  std::string group_number;
  std::string origin;
  std::string feedback_email;
};

// The contacts named at build time (QUILLET_COMMUNITY_GROUP, QUILLET_ORIGIN_LINE,
// QUILLET_FEEDBACK_EMAIL).
const AboutContacts& about_contacts();

}  // namespace quillet
