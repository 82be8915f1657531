// The platform's own protection of secrets for the current user: a round
// trip, and what a damaged or foreign text opens to.
#include <gtest/gtest.h>

#include "config/secret_store.h"
#include "system_fixture.h"
#include "utils/base64.h"

namespace quillet {
namespace {

class UserSecretStoreTest : public ::testing::Test {
 protected:
  system_testing::ProfileFolder profile;
  // The key file's place elsewhere; the data-protection API needs none.
  system_testing::ScopedEnvironment config_home{"XDG_CONFIG_HOME", profile.utf8()};
  std::unique_ptr<SecretStore> store = make_user_secret_store();
};

TEST_F(UserSecretStoreTest, ProtectsAndOpensASecret) {
  std::string error;
  const auto stored = store->protect("密码 p@ss \"word\"", error);
  ASSERT_TRUE(stored) << error;
  EXPECT_EQ(stored->find("p@ss"), std::string::npos);
  const SecretStore::Opened opened = store->open(*stored);
  EXPECT_EQ(opened.kind, SecretStore::Opened::Kind::kSecret) << opened.error;
  EXPECT_EQ(opened.secret, "密码 p@ss \"word\"");
  EXPECT_EQ(store->unprotect(*stored), "密码 p@ss \"word\"");
}

TEST_F(UserSecretStoreTest, ADamagedBlobIsUnopenableAndClearTextIsNotProtected) {
  std::string error;
  const auto stored = store->protect("secret", error);
  ASSERT_TRUE(stored) << error;
  std::string bytes = from_base64(*stored).value();
  bytes.back() ^= 0x5A;  // the tail: the signature, or the sealed text it covers
  const SecretStore::Opened damaged = store->open(to_base64(bytes));
  EXPECT_EQ(damaged.kind, SecretStore::Opened::Kind::kUnopenable);
  EXPECT_FALSE(damaged.error.empty());
  EXPECT_EQ(store->unprotect(to_base64(bytes)), std::nullopt);

  for (const std::string& clear : {std::string("hunter2"), std::string("不是 Base64!"),
                                   to_base64(std::string(kLeastProtectedBytes - 1, 'x'))}) {
    EXPECT_EQ(store->open(clear).kind, SecretStore::Opened::Kind::kNotProtected) << clear;
  }
}

TEST(Base64Test, RoundTripsAndRefusesWhatIsNotBase64) {
  for (const std::string& bytes :
       {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
        std::string("\0\xff\x10\x80", 4), std::string(257, '\x7f')}) {
    EXPECT_EQ(from_base64(to_base64(bytes)).value_or("<none>"), bytes.empty() ? "<none>" : bytes);
  }
  EXPECT_EQ(to_base64("foobar"), "Zm9vYmFy");
  EXPECT_EQ(to_base64("fo"), "Zm8=");
  EXPECT_EQ(from_base64("Zm8"), "fo");
  for (const char* bad : {"Zm8=Zm8=", "Z", "Zm9v!", "Zm 9v", "===="})
    EXPECT_EQ(from_base64(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace quillet
