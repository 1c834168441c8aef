#include "manager/queue_commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"
#include "platform/record_file.h"
#include "queue/caller_match.h"
#include "queue/queue_lock.h"
#include "queue/queue_rewrite.h"
#include "queue/records.h"

namespace manager {
namespace {

using namespace std::chrono_literals;

// A script would rather wait out a door's clean-up than fail.
constexpr auto CommandLockWait = 10s;

int Fail(CommandStreams& streams, const std::string& reason) {
  streams.Err += "givromgr: " + reason + "\n";
  return CommandFailed;
}

std::string Folder_Name(const std::string& folder) { return folder.empty() ? "the current folder" : folder; }

// A user name as typed on the command line, in code page 437 as the Manager's name form
// stores it. Text that is not UTF-8 is taken as code page 437 bytes already.
bool User_Name_437(const std::string& typed, std::string& name, CommandStreams& streams) {
  name.clear();
  // Plain ASCII reads the same either way.
  const bool utf8 = platform::Is_Utf8_Text(typed);
  char32_t code = 0;
  for (std::size_t at = 0; at < typed.size();) {
    std::size_t length = 1;
    code = static_cast<unsigned char>(typed[at]);
    if (utf8) length = platform::Decode_Utf8(typed, at, code);
    if (code < 32 || code == 127) {
      Fail(streams, "the user name holds a control character");
      return false;
    }
    const int byte = utf8 ? platform::Unicode_To_Cp437(code) : static_cast<int>(code);
    if (byte < 0) {
      Fail(streams, "the user name holds '" + typed.substr(at, length) + "', which code page 437 has no letter for");
      return false;
    }
    name += static_cast<char>(byte);
    at += length;
  }
  if (name.size() > queue::UserNameString::Max) {
    Fail(streams, "the user name is " + std::to_string(name.size()) + " characters long; the queue holds " +
                      std::to_string(queue::UserNameString::Max) + " at most");
    return false;
  }
  return true;
}

// Relative paths lie in the current folder; "." and ".." are resolved on the text, as the
// Manager's picker resolves them.
bool Absolute_Path(const std::string& typed, std::string& path, CommandStreams& streams) {
  namespace fs = std::filesystem;
  fs::path full(typed);
  if (full.is_relative()) {
    std::error_code error;
    const fs::path here = fs::current_path(error);
    if (error) {
      Fail(streams, "cannot tell the current folder: " + error.message());
      return false;
    }
    full = here / full;
  }
  path = full.lexically_normal().string();
  return true;
}

// Code page 437 as the terminal shows it, so that a name reads as it did in the Manager.
std::string Shown_437(std::string_view text) {
  std::string shown;
  for (const char c : text) shown += platform::Cp437_To_Utf8(static_cast<std::uint8_t>(c));
  return shown;
}

// A path's own bytes; only what would break a line or a column is escaped.
std::string Plain_Path(std::string_view path) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string shown;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      shown += "\\\\";
    } else if (byte < 32 || byte == 127) {
      shown += "\\x";
      shown += Hex[byte >> 4];
      shown += Hex[byte & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string Json_String(std::string_view utf8) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string json = "\"";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 32 || byte == 127) {
      json += "\\u00";
      json += Hex[byte >> 4];
      json += Hex[byte & 15];
    } else {
      json += c;
    }
  }
  return json + "\"";
}

// JSON carries text only: a byte of a path that is not part of a UTF-8 character is given
// as the code page 437 character the screens show for it.
std::string Json_Path(std::string_view path) {
  std::string text;
  char32_t code = 0;
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t length = platform::Decode_Utf8(path, at, code);
    if (length == 0) {
      text += platform::Cp437_To_Utf8(static_cast<std::uint8_t>(path[at]));
      ++at;
    } else {
      text.append(path.substr(at, length));
      at += length;
    }
  }
  return Json_String(text);
}

bool Lock_For_Change(queue::QueueLock& lock, const std::string& folder, CommandStreams& streams) {
  switch (lock.Acquire(folder, queue::LockKind::Exclusive, queue::Lock_Wait(CommandLockWait))) {
    case queue::LockOutcome::Held: return true;
    case queue::LockOutcome::Busy:
      Fail(streams, "the queue in " + Folder_Name(folder) + " is in use by another program; nothing changed, try again");
      return false;
    case queue::LockOutcome::Failed: break;
  }
  Fail(streams, "cannot lock the queue: " + lock.Path() + ": " + lock.Reason() + "; nothing changed");
  return false;
}

// As the door does: a lock file that cannot be had at all does not stop a reader, since a
// rewrite by rename keeps every read whole.
bool Lock_For_Reading(queue::QueueLock& lock, const std::string& folder, CommandStreams& streams) {
  switch (lock.Acquire(folder, queue::LockKind::Shared, queue::Lock_Wait(CommandLockWait))) {
    case queue::LockOutcome::Held: return true;
    case queue::LockOutcome::Busy:
      Fail(streams, "the queue in " + Folder_Name(folder) + " is in use by another program; try again");
      return false;
    case queue::LockOutcome::Failed: break;
  }
  streams.Err += "givromgr: reading the queue unlocked: " + lock.Path() + ": " + lock.Reason() + "\n";
  return true;
}

// The DOS error's text, or the link that was not followed ("GIVRO.DAT is a link made by ...").
std::string Why(int error) {
  const platform::FileFailure& failure = platform::Last_File_Failure();
  return failure.LinkOwner >= 0 ? platform::File_Failure_Reason(failure) : platform::Dos_Error_Text(error);
}

int Open_Failed(CommandStreams& streams, const std::string& folder, const std::string& path, int error) {
  if (error == platform::DosFileNotFound && !platform::File_Exists(path))
    return Fail(streams, "there is no queue file " + std::string(queue::QueueFileName) + " in " + Folder_Name(folder));
  return Fail(streams, "cannot open " + path + ": " + Why(error));
}

// Every record of the queue file, in order.
int Read_All(platform::RecordFile& file, std::vector<queue::QueueBytes>& records) {
  std::uint64_t count = 0;
  if (const int error = file.Size(count)) return error;
  if (const int error = file.Seek(0)) return error;
  records.resize(count);
  for (queue::QueueBytes& record : records)
    if (const int error = file.Read(record)) return error;
  return 0;
}

}  // namespace

int List_Queue(const std::string& folder, bool json, CommandStreams& streams) {
  queue::QueueLock lock;
  if (!Lock_For_Reading(lock, folder, streams)) return CommandFailed;
  const std::string path = platform::Existing_Name(folder, queue::QueueFileName);
  platform::RecordFile file(queue::QueueEntry::Bytes);
  if (const int error = file.Open_For_Reading(path)) return Open_Failed(streams, folder, path, error);
  std::vector<queue::QueueBytes> records;
  if (const int error = Read_All(file, records)) return Fail(streams, "cannot read " + path + ": " + platform::Dos_Error_Text(error));

  std::string out;
  if (json) out += records.empty() ? "[" : "[\n";
  for (std::size_t n = 0; n < records.size(); ++n) {
    const queue::QueueEntry entry = queue::Decode_Queue_Entry(records[n]);
    const std::string number = std::to_string(n + 1);
    if (json) {
      out += "  {\"index\": " + number + ", \"file\": " + Json_Path(entry.FileName.View()) +
             ", \"user\": " + Json_String(Shown_437(entry.UserName.View())) +
             ", \"delete_after_sent\": " + (entry.DeleteAfterSent ? "true" : "false") +
             ", \"can_untag\": " + (entry.CanUntag ? "true" : "false") + "}";
      out += n + 1 < records.size() ? ",\n" : "\n";
    } else {
      out += number + "\t" + Shown_437(entry.UserName.View()) + "\t" + (entry.DeleteAfterSent ? "1" : "0") + "\t" +
             (entry.CanUntag ? "1" : "0") + "\t" + Plain_Path(entry.FileName.View()) + "\n";
    }
  }
  if (json) out += "]\n";
  streams.Out += out;
  return CommandDone;
}

int Add_Entries(const std::string& folder, const AddRequest& request, CommandStreams& streams) {
  std::string name;
  if (!User_Name_437(request.User, name, streams)) return CommandFailed;
  // The name form turns a-z to capitals and leaves every other letter as typed.
  for (char& c : name) c = platform::Ascii_Upper(c);

  // Every file is checked before the queue is touched: all of them are queued, or none.
  std::vector<queue::QueueBytes> entries;
  for (const std::string& typed : request.Files) {
    std::string path;
    if (!Absolute_Path(typed, path, streams)) return CommandFailed;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return Fail(streams, typed + ": " + std::strerror(errno) + "; nothing queued");
    if (!S_ISREG(st.st_mode)) return Fail(streams, typed + ": not a regular file; nothing queued");
    if (path.size() > queue::PathString::Max)
      return Fail(streams, path + ": the path is " + std::to_string(path.size()) + " bytes long; the queue holds " +
                               std::to_string(queue::PathString::Max) + " at most; nothing queued");
    // The door would never offer it: the path cannot be a line of the driver's file list.
    if (queue::Has_Control_Character(path))
      return Fail(streams, Plain_Path(path) + ": the path holds a control character; nothing queued");
    queue::QueueEntry entry{};
    entry.FileName.Assign(path);
    entry.UserName.Assign(name);
    entry.DeleteAfterSent = request.DeleteAfterSent;
    entry.CanUntag = request.CanUntag;
    entries.push_back(queue::Encode_Queue_Entry(entry));
  }

  queue::QueueLock lock;
  if (!Lock_For_Change(lock, folder, streams)) return CommandFailed;
  const std::string path = platform::Existing_Name(folder, queue::QueueFileName);
  platform::RecordFile file(queue::QueueEntry::Bytes);
  // As at the Manager's start-up, only a missing queue file is created.
  const bool created = !platform::File_Exists(path);
  if (const int error = created ? file.Create(path) : file.Open(path))
    return Fail(streams, "cannot open " + path + ": " + Why(error) + "; nothing queued");

  // Whole records only: a torn record at the end is written over, as the Manager does.
  std::uint64_t records = 0;
  int error = file.Size(records);
  if (error == 0) error = file.Seek(records);
  for (std::size_t i = 0; error == 0 && i < entries.size(); ++i) error = file.Write(entries[i]);
  if (error == 0) error = file.Flush();
  if (error != 0) {
    // Back to the records it held, so the door never reads part of a batch or of a record.
    file.Truncate(records);
    file.Close();
    if (created) platform::Delete_File(path);
    return Fail(streams, "cannot write " + path + ": " + platform::Dos_Error_Text(error) + "; nothing queued");
  }
  if (const int closeError = file.Close())
    return Fail(streams, "cannot close " + path + ": " + platform::Dos_Error_Text(closeError));
  return CommandDone;
}

int Remove_Entries(const std::string& folder, const std::string& user, const std::optional<std::string>& file,
                   CommandStreams& streams) {
  std::string name;
  if (!User_Name_437(user, name, streams)) return CommandFailed;
  std::string filePath;
  if (file && !Absolute_Path(*file, filePath, streams)) return CommandFailed;

  queue::QueueLock lock;
  if (!Lock_For_Change(lock, folder, streams)) return CommandFailed;
  const std::string path = platform::Existing_Name(folder, queue::QueueFileName);
  platform::RecordFile queueFile(queue::QueueEntry::Bytes);
  if (const int error = queueFile.Open(path)) return Open_Failed(streams, folder, path, error);
  std::vector<queue::QueueBytes> records;
  if (const int error = Read_All(queueFile, records))
    return Fail(streams, "cannot read " + path + ": " + platform::Dos_Error_Text(error) + "; nothing changed");

  const queue::CallerMatch caller(name, name);
  std::vector<queue::RecordRef> leaving;
  for (std::size_t n = 0; n < records.size(); ++n) {
    if (!caller.Match(queue::Queued_User_Name(records[n]))) continue;
    if (file && queue::Queued_File_Name(records[n]) != filePath) continue;
    leaving.push_back({n, records[n]});
  }
  queue::Removal removal;
  removal.Leaving = leaving;
  std::vector<bool> removed;
  const queue::RewriteResult result = queue::Remove_Records(queueFile, removal, removed);
  // Up to the rename the queue file holds all its old records; from it on, the new ones.
  const bool replaced = result.Error == 0 || result.Step == queue::RewriteStep::SyncFolder ||
                        result.Step == queue::RewriteStep::CloseQueue || result.Step == queue::RewriteStep::ReopenQueue;
  if (!replaced)
    return Fail(streams, "cannot rewrite " + path + " (" + queue::Rewrite_Step_Name(result.Step) +
                             "): " + Why(result.Error) + "; nothing changed");
  if (result.Step == queue::RewriteStep::SyncFolder)
    streams.Err += "givromgr: the entries are removed, but the folder could not be synced to disk: " +
                   platform::Dos_Error_Text(result.Error) + "\n";
  std::size_t count = 0;
  for (const bool gone : removed) count += gone ? 1 : 0;
  streams.Out += std::to_string(count) + "\n";
  return CommandDone;
}

int Count_Waiting_Entries(const std::string& folder, const std::string& user, CommandStreams& streams) {
  std::string name;
  if (!User_Name_437(user, name, streams)) return CommandFailed;
  queue::QueueLock lock;
  if (!Lock_For_Reading(lock, folder, streams)) return CommandFailed;
  const std::string path = platform::Existing_Name(folder, queue::QueueFileName);
  platform::RecordFile file(queue::QueueEntry::Bytes);
  if (const int error = file.Open_For_Reading(path)) return Open_Failed(streams, folder, path, error);
  std::uint64_t count = 0;
  // A command line gives one name; the door tries the caller's handle too, which a host
  // without handles makes the name again.
  if (const int error = queue::Count_Waiting(file, name, name, count))
    return Fail(streams, "cannot read " + path + ": " + platform::Dos_Error_Text(error));
  streams.Out += std::to_string(count) + "\n";
  return CommandDone;
}

}  // namespace manager
