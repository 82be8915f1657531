#include "config/about_contacts.h"

namespace quillet {

const AboutContacts& about_contacts() {
  static const AboutContacts built_in{QUILLET_COMMUNITY_GROUP, QUILLET_ORIGIN_LINE,
                                      QUILLET_FEEDBACK_EMAIL};
  return built_in;
}

}  // namespace quillet
