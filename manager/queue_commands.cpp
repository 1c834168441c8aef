#include "manager/queue_commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"
#include "platform/record_blocks.h"
#include "platform/record_file.h"
#include "platform/same_path.h"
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
// stores it. Text that is not UTF-8 is taken as code page 437 bytes already. What names the
// value in a refusal.
bool User_Name_437(const std::string& typed, std::string& name, CommandStreams& streams,
                   const std::string& what = "user name") {
  name.clear();
  // Plain ASCII reads the same either way.
  const bool utf8 = platform::Is_Utf8_Text(typed);
  char32_t code = 0;
  for (std::size_t at = 0; at < typed.size();) {
    std::size_t length = 1;
    code = static_cast<unsigned char>(typed[at]);
    if (utf8) length = platform::Decode_Utf8(typed, at, code);
    if (code < 32 || code == 127) {
      Fail(streams, "the " + what + " holds a control character");
      return false;
    }
    const int byte = utf8 ? platform::Unicode_To_Cp437(code) : static_cast<int>(code);
    if (byte < 0) {
      Fail(streams, "the " + what + " holds '" + typed.substr(at, length) + "', which code page 437 has no letter for");
      return false;
    }
    name += static_cast<char>(byte);
    at += length;
  }
  if (name.size() > queue::UserNameString::Max) {
    Fail(streams, "the " + what + " is " + std::to_string(name.size()) + " characters long; the queue holds " +
                      std::to_string(queue::UserNameString::Max) + " at most");
    return false;
  }
  return true;
}

// Relative paths lie in the current folder; "." and ".." are resolved on the text, as the
// Manager's picker resolves them. Here keeps the current folder once it has been asked for.
bool Absolute_Path(const std::string& typed, std::optional<std::filesystem::path>& here, std::string& path,
                   CommandStreams& streams) {
  namespace fs = std::filesystem;
  fs::path full(typed);
  if (full.is_relative()) {
    if (!here) {
      std::error_code error;
      here = fs::current_path(error);
      if (error) {
        Fail(streams, "cannot tell the current folder: " + error.message());
        return false;
      }
    }
    full = *here / full;
  }
  path = full.lexically_normal().string();
  return true;
}

constexpr char Hex[] = "0123456789abcdef";

// Appends Text, copying the runs that need no change whole and handing each byte Special
// picks to Escape.
template <typename Special, typename Escape>
void Append_Escaped(std::string& out, std::string_view text, Special special, Escape escape) {
  std::size_t run = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (!special(byte)) continue;
    out.append(text.substr(run, at - run));
    escape(out, byte);
    run = at + 1;
  }
  out.append(text.substr(run));
}

void Append_Hex_Byte(std::string& out, unsigned char byte) {
  out += Hex[byte >> 4];
  out += Hex[byte & 15];
}

// Code page 437 as the terminal shows it, so that a name reads as it did in the Manager.
void Append_Shown_437(std::string& out, std::string_view text) {
  Append_Escaped(
      out, text, [](unsigned char byte) { return byte < 32 || byte >= 127; },
      [](std::string& to, unsigned char byte) { to += platform::Cp437_To_Utf8(byte); });
}

// A path's own bytes; only what would break a line or a column is escaped.
void Append_Plain_Path(std::string& out, std::string_view path) {
  Append_Escaped(
      out, path, [](unsigned char byte) { return byte == '\\' || byte < 32 || byte == 127; },
      [](std::string& to, unsigned char byte) {
        if (byte == '\\') {
          to += "\\\\";
        } else {
          to += "\\x";
          Append_Hex_Byte(to, byte);
        }
      });
}

std::string Plain_Path(std::string_view path) {
  std::string shown;
  Append_Plain_Path(shown, path);
  return shown;
}

void Append_Json_String(std::string& out, std::string_view utf8) {
  out += '"';
  Append_Escaped(
      out, utf8, [](unsigned char byte) { return byte == '"' || byte == '\\' || byte < 32 || byte == 127; },
      [](std::string& to, unsigned char byte) {
        if (byte == '"' || byte == '\\') {
          to += '\\';
          to += static_cast<char>(byte);
        } else {
          to += "\\u00";
          Append_Hex_Byte(to, byte);
        }
      });
  out += '"';
}

bool Well_Formed_Utf8(std::string_view text) {
  char32_t code = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 128) {
      ++at;
    } else if (const std::size_t length = platform::Decode_Utf8(text, at, code)) {
      at += length;
    } else {
      return false;
    }
  }
  return true;
}

// JSON carries text only. A path that is UTF-8 is that text; any other gets "file_bytes",
// its bytes in hex, beside the text the screens show for it (its UTF-8 characters as they
// are, every other byte as the code page 437 character), so a script can open what it read.
void Append_Json_Path(std::string& out, std::string_view path) {
  out += "\"file\": ";
  if (Well_Formed_Utf8(path)) {
    Append_Json_String(out, path);
    return;
  }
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
  Append_Json_String(out, text);
  out += ", \"file_bytes\": \"";
  for (const char c : path) Append_Hex_Byte(out, static_cast<unsigned char>(c));
  out += '"';
}

void Append_Number(std::string& out, std::uint64_t number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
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
  return platform::Is_Refused_Name(failure) ? platform::File_Failure_Reason(failure) : platform::Dos_Error_Text(error);
}

int Open_Failed(CommandStreams& streams, const std::string& folder, const std::string& path, int error) {
  if (error == platform::DosFileNotFound && !platform::File_Exists(path))
    return Fail(streams, "there is no queue file " + std::string(queue::QueueFileName) + " in " + Folder_Name(folder));
  return Fail(streams, "cannot open " + path + ": " + Why(error));
}

// Hands the output gathered so far on once it makes a block; 0 or the errno of the write.
int Pass_Output(CommandStreams& streams) {
  constexpr std::size_t OutputBlock = 64 * 1024;
  if (!streams.Send_Out || streams.Out.size() < OutputBlock) return 0;
  const int error = streams.Send_Out(streams.Out);
  streams.Out.clear();
  return error;
}

using RawEntry = std::span<const std::uint8_t, queue::QueueEntry::Bytes>;

RawEntry As_Entry(std::span<const std::uint8_t> held) { return RawEntry(held.data(), queue::QueueEntry::Bytes); }

void Append_Entry(std::string& out, std::uint64_t number, RawEntry raw, bool json) {
  const queue::QueueEntry entry = queue::Decode_Queue_Entry(raw);
  if (json) {
    out += "  {\"index\": ";
    Append_Number(out, number);
    out += ", ";
    Append_Json_Path(out, entry.FileName.View());
    out += ", \"user\": ";
    std::string user;
    Append_Shown_437(user, entry.UserName.View());
    Append_Json_String(out, user);
    out += entry.DeleteAfterSent ? ", \"delete_after_sent\": true" : ", \"delete_after_sent\": false";
    out += entry.CanUntag ? ", \"can_untag\": true}" : ", \"can_untag\": false}";
    return;
  }
  Append_Number(out, number);
  out += '\t';
  Append_Shown_437(out, entry.UserName.View());
  out += entry.DeleteAfterSent ? "\t1" : "\t0";
  out += entry.CanUntag ? "\t1\t" : "\t0\t";
  Append_Plain_Path(out, entry.FileName.View());
  out += '\n';
}

}  // namespace

int List_Queue(const std::string& folder, bool json, CommandStreams& streams) {
  const std::string path = platform::Existing_Name(folder, queue::QueueFileName);
  platform::RecordFile file(queue::QueueEntry::Bytes);
  std::uint64_t records = 0;
  {
    queue::QueueLock lock;
    if (!Lock_For_Reading(lock, folder, streams)) return CommandFailed;
    if (const int error = file.Open_For_Reading(path)) return Open_Failed(streams, folder, path, error);
    if (const int error = file.Size(records))
      return Fail(streams, "cannot read " + path + ": " + platform::Dos_Error_Text(error));
  }
  // The lock is let go before the output, which a slow reader may hold up for long: a change
  // renames a new queue file over this one and an addition goes past the records counted,
  // so the records counted stay as they are in the file open here.
  platform::RecordReader reader(file);
  int error = reader.Seek(0);
  std::string& out = streams.Out;
  if (json) out += records == 0 ? "[" : "[\n";
  std::span<const std::uint8_t> held;
  for (std::uint64_t n = 0; error == 0 && n < records; ++n) {
    if ((error = reader.Read_In_Place(held)) != 0) break;
    Append_Entry(out, n + 1, As_Entry(held), json);
    if (json) out += n + 1 < records ? ",\n" : "\n";
    if (const int writeError = Pass_Output(streams))
      return Fail(streams, "cannot write the list: " + std::string(std::strerror(writeError)));
  }
  if (error != 0) return Fail(streams, "cannot read " + path + ": " + platform::Dos_Error_Text(error));
  if (json) out += "]\n";
  return CommandDone;
}

int Add_Entries(const std::string& folder, const AddRequest& request, CommandStreams& streams) {
  std::string name;
  if (!User_Name_437(request.User, name, streams)) return CommandFailed;
  // The name form turns a-z to capitals and leaves every other letter as typed.
  for (char& c : name) c = platform::Ascii_Upper(c);

  // Every file is checked before the queue is touched: all of them are queued, or none.
  std::vector<queue::QueueBytes> entries;
  std::optional<std::filesystem::path> here;
  for (const std::string& typed : request.Files) {
    std::string path;
    if (!Absolute_Path(typed, here, path, streams)) return CommandFailed;
    struct stat st {};
    // A name with a control character is shown escaped, so that the message stays one line.
    const std::string shown = queue::Has_Control_Character(typed) ? Plain_Path(typed) : typed;
    if (stat(path.c_str(), &st) != 0) return Fail(streams, shown + ": " + std::strerror(errno) + "; nothing queued");
    if (!S_ISREG(st.st_mode)) return Fail(streams, shown + ": not a regular file; nothing queued");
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
  if (error == 0) {
    // The whole batch in one write.
    platform::RecordWriter writer(file, entries.size());
    for (std::size_t i = 0; error == 0 && i < entries.size(); ++i) error = writer.Write(entries[i]);
    if (error == 0) error = writer.Write_Out();
  }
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
  std::optional<std::filesystem::path> here;
  if (file && !Absolute_Path(*file, here, filePath, streams)) return CommandFailed;

  queue::QueueLock lock;
  if (!Lock_For_Change(lock, folder, streams)) return CommandFailed;
  const std::string path = platform::Existing_Name(folder, queue::QueueFileName);
  platform::RecordFile queueFile(queue::QueueEntry::Bytes);
  if (const int error = queueFile.Open(path)) return Open_Failed(streams, folder, path, error);

  const queue::CallerMatch caller(name, name);
  auto leaves = [&](RawEntry raw) {
    return caller.Match(queue::Queued_User_Name(raw)) &&
           (!file || platform::Same_Path(queue::Queued_File_Name(raw), filePath));
  };
  // The lock is held from here to the rename, so what this pass finds is what the rewrite
  // finds. A queue without an entry to remove is not rewritten.
  bool any = false;
  {
    std::uint64_t records = 0;
    int error = queueFile.Size(records);
    platform::RecordReader reader(queueFile);
    if (error == 0) error = reader.Seek(0);
    std::span<const std::uint8_t> held;
    for (std::uint64_t n = 0; error == 0 && !any && n < records; ++n)
      if ((error = reader.Read_In_Place(held)) == 0) any = leaves(As_Entry(held));
    if (error != 0)
      return Fail(streams, "cannot read " + path + ": " + platform::Dos_Error_Text(error) + "; nothing changed");
  }
  queue::RewriteResult result;
  if (any) {
    queue::RewriteRules rules;
    rules.Keep = [&](std::uint64_t, const queue::QueueBytes& raw) { return !leaves(raw); };
    result = queue::Rewrite_Queue(queueFile, rules);
  }
  // Up to the rename the queue file holds all its old records; from it on, the new ones.
  const bool replaced = result.Error == 0 || result.Step == queue::RewriteStep::SyncFolder ||
                        result.Step == queue::RewriteStep::CloseQueue || result.Step == queue::RewriteStep::ReopenQueue;
  if (!replaced)
    return Fail(streams, "cannot rewrite " + path + " (" + queue::Rewrite_Step_Name(result.Step) +
                             "): " + Why(result.Error) + "; nothing changed");
  if (result.Step == queue::RewriteStep::SyncFolder)
    streams.Err += "givromgr: the entries are removed, but the folder could not be synced to disk: " +
                   platform::Dos_Error_Text(result.Error) + "\n";
  streams.Out += std::to_string(result.Dropped) + "\n";
  return CommandDone;
}

int Count_Waiting_Entries(const std::string& folder, const std::string& user, const std::optional<std::string>& handle,
                          CommandStreams& streams) {
  std::string name;
  if (!User_Name_437(user, name, streams)) return CommandFailed;
  // A host without handles gives the name as the handle too.
  std::string handle437 = name;
  if (handle && !User_Name_437(*handle, handle437, streams, "handle")) return CommandFailed;
  queue::QueueLock lock;
  if (!Lock_For_Reading(lock, folder, streams)) return CommandFailed;
  const std::string path = platform::Existing_Name(folder, queue::QueueFileName);
  platform::RecordFile file(queue::QueueEntry::Bytes);
  if (const int error = file.Open_For_Reading(path)) return Open_Failed(streams, folder, path, error);
  std::uint64_t count = 0;
  if (const int error = queue::Count_Waiting(file, name, handle437, count))
    return Fail(streams, "cannot read " + path + ": " + platform::Dos_Error_Text(error));
  streams.Out += std::to_string(count) + "\n";
  return CommandDone;
}

}  // namespace manager
