// What the Manager keeps from start-up to Quit: the open queue file, the names of its files
// and the configuration in memory, with the start-up that fills them and the write of the
// configuration that Quit runs.
#pragma once

#include <string>

#include "platform/record_file.h"
#include "queue/queue_lock.h"
#include "queue/records.h"

namespace manager {

// The new configuration is written into GIVROCFG.<process id>.TMP first and then renamed
// over the config file, so a write that fails leaves the old one whole, and a second
// Manager quitting in the same folder does not write into our file. When that name is taken,
// a random tag after the stem makes another.
std::string Config_Temp_File_Name();
std::string Config_Temp_File_Stem();

struct ManagerStateRecord {
  // Open for reading and writing from start-up to Quit.
  platform::RecordFile QueueFile{queue::QueueEntry::Bytes};
  // Names in the current folder: an existing file in another letter case is taken as it is.
  std::string QueueFileName;
  std::string ConfigFileName;
  // Open only from its creation at start-up, when the old one could not be read, to Quit.
  platform::RecordFile ConfigFile{queue::ConfigRecord::Bytes};
  // All zero until the config file's record is read; what Quit writes back.
  queue::ConfigRecord Config;
};

ManagerStateRecord& Manager();

// The Manager's own start-up: the desktop, its files, the menu tree. A queue file that
// cannot be opened or created, or a config file that can be neither read nor created,
// shows its error box and ends the program with exit code 1.
void Start_Manager();

// Opens the queue file again, as start-up does, when its name now leads to another file
// than the one held open: the door rewrites the queue by renaming a new file over it, and
// a record written into the old one would be lost with it.
void Reopen_Queue_File_If_Replaced();

// Takes the queue's lock for a change (Exclusive) or for reading a list (Shared), waiting a
// few seconds at most; when it cannot, shows the error box that says so and returns false.
bool Lock_Queue(queue::QueueLock& lock, queue::LockKind kind);

// Writes the configuration as the config file's one record: into a new file renamed over
// the old one, or, when the folder does not let us add a file, straight into the config
// file. Every step is a fatal stop when it fails, and the new file leaves no temporary file
// behind. A config file that may not be written is not replaced: an error box says so
// and the result is false.
bool Write_Config_File();

// Closes the files and clears the state; for tests.
void Reset_Manager();

}  // namespace manager
