// The queue from the command line: what givromgr's sub-commands do to the queue file of a
// door folder, without the full-screen Manager. Each takes the queue's lock as the Manager
// does, writes what it prints into Out and a one-line reason into Err, and returns the
// exit status: 0 done, 1 failed with nothing changed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace manager {

inline constexpr int CommandDone = 0;
inline constexpr int CommandFailed = 1;
inline constexpr int CommandUsage = 2;

struct CommandStreams {
  std::string Out;
  std::string Err;
  // Takes what Out holds whenever a listing has gathered a block of it, so a long queue is
  // streamed, not held; 0 or the errno of the write that failed. Unset, Out keeps it all.
  std::function<int(std::string_view)> Send_Out;
};

// Folder is the door folder as a prefix: "" for the current one, else ending in '/'.
int List_Queue(const std::string& folder, bool json, CommandStreams& streams);

struct AddRequest {
  std::string User;  // as typed, UTF-8
  bool DeleteAfterSent = false;
  bool CanUntag = true;
  std::vector<std::string> Files;  // as typed; relative ones lie in the current folder
};
int Add_Entries(const std::string& folder, const AddRequest& request, CommandStreams& streams);

// Every entry queued for User by the door's match rule; with File, only those for that path.
// Prints how many went.
int Remove_Entries(const std::string& folder, const std::string& user, const std::optional<std::string>& file,
                   CommandStreams& streams);

// Prints how many entries the door offers the caller User, or Handle, over their calls.
int Count_Waiting_Entries(const std::string& folder, const std::string& user, const std::optional<std::string>& handle,
                          CommandStreams& streams);

}  // namespace manager
