// dsz: the protocol driver the door runs. It takes the driver's command line, reads the
// file lists and sends the files with ZMODEM on the caller's line (this program's standard
// input and output, or the handle a Windows host gave): with its own sender, or with
// lrzsz's sz when DSZ_SZ names it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "queue/transfer_log.h"
#include "tools/dsz/caller_line.h"
#include "tools/dsz/command_line.h"
#include "tools/dsz/file_list.h"
#include "tools/dsz/file_reader.h"
#include "tools/dsz/reports.h"
#include "tools/dsz/sz_send.h"
#include "tools/dsz/zmodem_session.h"

#ifndef GIVRO_VERSION
#define GIVRO_VERSION "unknown"
#endif

namespace {

// The DSZLOG file and the sysop's messages file, as descriptors; -1 for one not kept.
class FileReports final : public dsz::SessionReports {
 public:
  FileReports(int logFd, int messagesFd) : LogFd_(logFd), MessagesFd_(messagesFd) {}
  ~FileReports() override {
    if (LogFd_ >= 0) close(LogFd_);
    if (MessagesFd_ >= 0) close(MessagesFd_);
  }
  FileReports(const FileReports&) = delete;
  FileReports& operator=(const FileReports&) = delete;

  void Log(const queue::TransferLogLine& line) override {
    if (LogFd_ >= 0 && !dsz::Append_Log_Line(LogFd_, line) && LogError_ == 0) LogError_ = errno != 0 ? errno : EIO;
  }
  void Message(const std::string& text) override {
    if (MessagesFd_ < 0) return;
    const std::string line = text + "\n";
    [[maybe_unused]] const ssize_t ignored = write(MessagesFd_, line.data(), line.size());
  }
  int Log_Error() const { return LogError_; }

 private:
  int LogFd_;
  int MessagesFd_;
  int LogError_ = 0;
};

int Send(const std::vector<std::string>& files, const dsz::CommandLine& commandLine) {
  const std::uint32_t speed = commandLine.Speed;
  const std::string logPath = dsz::Setting(queue::TransferLogVariable);
  int logFd = -1;
  if (!logPath.empty() && !dsz::Open_Transfer_Log(logPath, logFd)) return dsz::ExitUsage;
  FileReports reports(logFd, dsz::Open_Sysop_Messages("the transfer's messages"));

  dsz::SessionSettings settings;
  settings.Protocol.EscapeControls = dsz::Setting("DSZ_ESCAPE") == "1";
  settings.Protocol.LineSpeed = speed;
  settings.Telnet = dsz::Setting("DSZ_TELNET") == "1";
  settings.Speed = speed;
  std::string why;
  std::unique_ptr<dsz::Line> line = dsz::Open_Caller_Line(commandLine.Handle, why);
  if (!line) {
    dsz::Report(why + "; nothing was sent");
    return dsz::ExitUsage;
  }
  dsz::FileReader reader(files);
  const dsz::SessionOutcome outcome = dsz::Run_Session(*line, reader, files, settings, reports);
  line.reset();
  if (reports.Log_Error() != 0)
    dsz::Report("cannot write to the DSZLOG file " + logPath + " (" + std::strerror(reports.Log_Error()) + ")");
  // Every line is written by now: the host's signal ends dsz as it would have at once.
  if (outcome.Stopped != dsz::HostStop::None) return dsz::End_Stopped();
  if (outcome.LineLost) return dsz::ExitLineLost;
  return outcome.End == zmodem::End::Finished && outcome.AllDelivered ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const dsz::CommandLine commandLine = dsz::Parse_Command_Line(dsz::Command_Words(argc, argv));
  if (!commandLine.Ok) {
    dsz::Report(commandLine.Error, dsz::UsageText);
    return dsz::ExitUsage;
  }
  if (commandLine.Asked == dsz::Request::Help) {
    std::fputs(dsz::UsageText, stdout);
    return 0;
  }
  if (commandLine.Asked == dsz::Request::Version) {
    std::printf("dsz %s\n", GIVRO_VERSION);
    return 0;
  }

  std::vector<std::string> files;
  for (const dsz::SendItem& item : commandLine.Items) {
    if (!item.IsList) {
      files.push_back(item.Name);
      continue;
    }
    dsz::FileList list = dsz::Read_File_List(item.Name);
    if (!list.Ok) {
      dsz::Report(list.Error);
      return dsz::ExitUsage;
    }
    files.insert(files.end(), list.Files.begin(), list.Files.end());
  }
  // The caller untagged everything: there is nothing to send and nothing went wrong.
  if (files.empty()) return 0;

  const std::string sz = dsz::Setting("DSZ_SZ");
  if (!sz.empty()) return dsz::Send_With_Sz(sz, files, commandLine.Speed);
  return Send(files, commandLine);
}
