/*
 * Moves records between a caller and a RecordFile through a block in memory, so a long pass makes
 * few system calls. The reader keeps its own position and refills the block when that position
 * falls outside the records held. The writer fills its block in order and hands it over when full
 * or on Write_Out. Calls on a closed file or with a short buffer go to RecordFile, which notes the
 * error.
 */
#include "platform/record_blocks.h"

#include <algorithm>

#include "platform/dos_error.h"
#include "platform/file_faults.h"

namespace platform {

RecordReader::RecordReader(RecordFile& file, std::size_t blockRecords)
    : File_(file), BlockRecords_(std::max<std::size_t>(blockRecords, 1)) {}

int RecordReader::Seek(std::uint64_t record) {
  if (!File_.Is_Open()) return File_.Seek(record);  // its error, noted as the file's
  if (const int fault = Check_File_Fault(FileStep::Seek, File_.Path())) return fault;
  // The block is kept, so going back to a record still held needs no new read.
  Position_ = record;
  return DosOk;
}

int RecordReader::Read(std::span<std::uint8_t> record) {
  if (!File_.Is_Open() || record.size() < File_.Record_Size()) return File_.Read(record);
  std::span<const std::uint8_t> held;
  if (const int error = Read_In_Place(held)) return error;
  std::copy(held.begin(), held.end(), record.begin());
  return DosOk;
}

int RecordReader::Read_Into_Block(std::span<const std::uint8_t>& record) {
  if (!File_.Is_Open()) return File_.Seek(Position_);  // its error, noted as the file's
  if (const int fault = Check_File_Fault(FileStep::Read, File_.Path())) return fault;
  const std::size_t size = File_.Record_Size();
  // With First_ 1024 and Held_ 1024 the block covers records 1024 to 2047, and position 2048
  // refills it. At the start Held_ is 0, so the first call reads.
  if (Position_ < First_ || Position_ >= First_ + Held_) {
    Block_.resize(BlockRecords_ * size);
    First_ = Position_;
    // A block that stops short gives its records; the first record it could not reach is
    // read again at the next call, which gives that record's own result.
    if (const int error = File_.Read_Records(First_, BlockRecords_, Block_.data(), Held_)) return error;
  }
  record = std::span<const std::uint8_t>(Block_).subspan(static_cast<std::size_t>(Position_ - First_) * size, size);
  ++Position_;
  return DosOk;
}

RecordWriter::RecordWriter(RecordFile& file, std::size_t blockRecords)
    : File_(file), BlockRecords_(std::max<std::size_t>(blockRecords, 1)), First_(file.Position()) {}

int RecordWriter::Write(std::span<const std::uint8_t> record) {
  const std::size_t size = File_.Record_Size();
  if (!File_.Is_Open() || record.size() < size) return File_.Write(record);
  if (const int fault = Check_File_Fault(FileStep::Write, File_.Path())) return fault;
  Block_.resize(BlockRecords_ * size);
  std::copy(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(size),
            Block_.begin() + static_cast<std::ptrdiff_t>(Held_ * size));
  if (++Held_ < BlockRecords_) return DosOk;
  return Write_Out();
}

int RecordWriter::Write_Out() {
  if (Held_ == 0) return DosOk;
  const std::size_t count = Held_;
  // Cleared before the write, so a failed block is not written again by a later call.
  Held_ = 0;
  if (const int error = File_.Write_Records(First_, count, Block_.data())) return error;
  First_ += count;
  return DosOk;
}

}  // namespace platform
