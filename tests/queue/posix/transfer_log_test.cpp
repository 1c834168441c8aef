#include "queue/transfer_log.h"

#include <gtest/gtest.h>

namespace {

// Names here are case-sensitive: a log naming file.zip did not send FILE.ZIP (Windows: one file).
TEST(TransferLog, NamesInAnotherCaseAreOtherFiles) {
  const std::vector<std::string> given = {"/srv/files/FILE.ZIP"};
  EXPECT_EQ(queue::Named_File("file.zip", given), std::nullopt);
  EXPECT_EQ(queue::Named_File("/srv/files/file.zip -1", given), std::nullopt);
  EXPECT_EQ(queue::Named_File("FILE.ZIP", given), 0u);
}

}  // namespace
