// Passes over many records of a file of records, a block of records per system call. Each
// record still goes through the fault seam as a step of its own, in the order and with the
// result that reading or writing it alone through RecordFile gives, so a fault armed for the
// n-th record fires at the n-th record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/file_faults.h"
#include "platform/record_file.h"

namespace platform {

inline constexpr std::size_t BlockRecords = 1024;

// Reads ahead in blocks. A record a block read could not reach is read again on its own, so
// an error or a short read lands on the record it belongs to. Records another program
// changes behind a block already read are not seen: hold the file's lock for the pass.
class RecordReader {
 public:
  explicit RecordReader(RecordFile& file, std::size_t blockRecords = BlockRecords);

  // As RecordFile's Seek and Read; the file's own position does not move.
  int Seek(std::uint64_t record);
  int Read(std::span<std::uint8_t> record);
  // As Read, but Record is left looking at the bytes in the block, valid until the next call.
  // Inline for the records a block already holds: a long pass makes one call per record.
  int Read_In_Place(std::span<const std::uint8_t>& record) {
    if (!File_.Is_Open() || Position_ < First_ || Position_ >= First_ + Held_) return Read_Into_Block(record);
    if (const int fault = Check_File_Fault(FileStep::Read, File_.Path())) return fault;
    const std::size_t size = File_.Record_Size();
    record = std::span<const std::uint8_t>(Block_).subspan(static_cast<std::size_t>(Position_ - First_) * size, size);
    ++Position_;
    return 0;
  }

 private:
  int Read_Into_Block(std::span<const std::uint8_t>& record);

  RecordFile& File_;
  std::size_t BlockRecords_;
  std::vector<std::uint8_t> Block_;
  std::uint64_t First_ = 0;  // the record at the start of Block_
  std::size_t Held_ = 0;     // whole records in Block_
  std::uint64_t Position_ = 0;
};

// Gathers the records written into blocks, written at the file's position when full and by
// Write_Out. A failing block write reports at the Write or Write_Out that started it; the
// records in it are dropped, so the caller is expected to give up on the file.
class RecordWriter {
 public:
  explicit RecordWriter(RecordFile& file, std::size_t blockRecords = BlockRecords);

  // As RecordFile's Write, at the position after the last record written.
  int Write(std::span<const std::uint8_t> record);
  // Writes what is gathered; call it before flushing or closing the file.
  int Write_Out();

 private:
  RecordFile& File_;
  std::size_t BlockRecords_;
  std::vector<std::uint8_t> Block_;
  std::uint64_t First_;
  std::size_t Held_ = 0;
};

}  // namespace platform
