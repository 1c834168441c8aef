// The queue on Windows: a missing folder, the rewrite while another program holds the queue
// file open (as the Manager does), its name and permissions, and the driver's log in any case.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/dos_error.h"
#include "platform/file_failure.h"
#include "queue/queue_lock.h"
#include "queue/transfer_log.h"
#include "tests/queue/rewrite_fixture.h"
#include "tests/support/temp_folder.h"

namespace queue {
namespace {

using namespace std::chrono_literals;

TEST(QueueLockTest, AMissingFolderIsAPathNotFound) {
  test_support::TempFolder folder;
  QueueLock missing;
  EXPECT_EQ(missing.Acquire(folder / "no\\such\\", LockKind::Shared, 0ms), LockOutcome::Failed);
  EXPECT_EQ(missing.Error(), ENOTDIR);
  EXPECT_EQ(platform::Dos_Error_From_Errno(missing.Error()), platform::DosPathNotFound);
}

TEST_F(QueueRewriteTest, RewriteReplacesTheQueueThatAnotherProgramHoldsOpen) {
  Make_Queue(4);
  platform::RecordFile manager(QueueEntry::Bytes);
  ASSERT_EQ(manager.Open(QueuePath()), 0);
  const RewriteResult result = Rewrite_Queue(Queue, Keep_If([](std::uint64_t n) { return n % 2 == 1; }));
  ASSERT_EQ(result.Error, 0) << Rewrite_Step_Name(result.Step) << ": " << platform::Describe_Last_File_Failure();
  EXPECT_EQ(Read_File(QueuePath()), Records_Bytes({1, 3}));
  EXPECT_TRUE(Queue.Is_Named_By(QueuePath())) << "open again, on the new file";
  EXPECT_FALSE(manager.Is_Named_By(QueuePath())) << "what tells the Manager to open it again";
}

// The name keeps its letters: a queue file called givro.dat stays givro.dat.
TEST_F(QueueRewriteTest, QueueFileKeepsItsOwnName) {
  const std::string lower = Folder / "givro.dat";
  test_support::Write_File(lower, Records_Bytes(Up_To(2)));
  ASSERT_EQ(Queue.Open(lower), 0);
  ASSERT_EQ(Rewrite_Queue(Queue, Keep_If([](std::uint64_t n) { return n == 1; })).Error, 0);
  EXPECT_EQ(Read_File(lower), Records_Bytes({1}));
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator(Folder.Path()))
    if (entry.path().filename() == "givro.dat") found = true;
  EXPECT_TRUE(found);
}

// A driver's log names a file by its path or its name, in whatever case: on Windows that is
// still the file offered.
TEST(TransferLogTest, LoggedPathsAndNamesMatchInAnyCase) {
  const std::vector<std::string> given = {"C:\\Files\\a.zip", "D:\\Other\\B.TXT"};
  const struct {
    const char* Rest;
    std::optional<std::size_t> File;
  } cases[] = {
      {"C:\\FILES\\A.ZIP", 0}, {"c:/files/a.zip", 0}, {"A.ZIP", 0}, {"b.txt", 1}, {"C:\\FILES\\C.ZIP", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Named_File(c.Rest, given, SerialForm::NotWritten), c.File) << c.Rest;
}

}  // namespace
}  // namespace queue

namespace queue {
namespace {

std::wstring Dacl_Text(const std::string& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(std::filesystem::path(path).wstring().c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
    return L"?";
  LPWSTR text = nullptr;
  ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text,
                                                       nullptr);
  std::wstring copy = text != nullptr ? text : L"?";
  LocalFree(text);
  LocalFree(descriptor);
  return copy;
}

// Permissions a sysop set on GIVRO.DAT by hand stay with the queue file after a rewrite.
TEST_F(QueueRewriteTest, PermissionsSetByHandStayWithTheQueue) {
  Make_Queue(3);
  PSECURITY_DESCRIPTOR wanted = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;WD)", SDDL_REVISION_1, &wanted,
                                                                   nullptr));
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  GetSecurityDescriptorDacl(wanted, &present, &dacl, &defaulted);
  ASSERT_EQ(SetNamedSecurityInfoW(std::filesystem::path(QueuePath()).wstring().data(), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                  dacl, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  LocalFree(wanted);
  // Wine keeps no ACL of its own: what it reports comes from the Linux mode, which the new
  // Everyone entry changed. Either way the file now differs from a new one.
  const std::wstring before = Dacl_Text(QueuePath());
  test_support::Write_File(Folder / "FRESH", "");
  ASSERT_NE(before, Dacl_Text(Folder / "FRESH"));
  ASSERT_EQ(Rewrite_Queue(Queue, Keep_If([](std::uint64_t n) { return n != 1; })).Error, 0);
  EXPECT_EQ(Read_File(QueuePath()), Records_Bytes({0, 2}));
  EXPECT_EQ(Dacl_Text(QueuePath()), before);
}

}  // namespace
}  // namespace queue
