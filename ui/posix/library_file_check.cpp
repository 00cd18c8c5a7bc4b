/*
 * Checks, before the dynamic loader maps it, that an ELF shared object's header, program header
 * table and loadable segments all lie within the file's size. SharedObjectIsComplete opens the
 * file and reads its magic number. A file shorter than the magic number counts as incomplete; an
 * ELF file goes to ElfFitsInFile; anything else passes. ElfFitsInFile reads the ident bytes to
 * choose the 32- or 64-bit layout and the byte order, then reads the header, the program header
 * table, and the offset and file size of each PT_LOAD entry. A failed read there makes the file
 * incomplete. RefuseDamagedLibrary exits when the check fails.
 */
#include "ui/posix/library_file_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Offsets and sizes of the ELF records read here, for 32- and 64-bit files.
constexpr size_t kIdentSize = 16;
constexpr uint8_t kClass32 = 1;
constexpr uint8_t kClass64 = 2;
constexpr uint8_t kLittleEndian = 1;
constexpr uint8_t kBigEndian = 2;
constexpr uint32_t kLoadableSegment = 1;  // PT_LOAD

// Byte offsets from the ELF standard: where e_phoff, e_phentsize and e_phnum sit in the file
// header, and where p_offset and p_filesz sit within one program header entry.
struct ElfLayout {
  size_t headerSize;
  size_t programHeaderOffsetAt, programHeaderEntrySizeAt, programHeaderCountAt;
  size_t fieldSize;  // of offsets and sizes: 4 or 8 bytes
  size_t minimumEntrySize;
  size_t segmentOffsetAt, segmentFileSizeAt;
};
// 32-bit: a 52-byte header, 32-byte entries, and p_filesz at 16. 64-bit: a 64-byte header, 56-byte
// entries, p_offset at 8 (after the 4-byte p_flags) and p_filesz at 32.
constexpr ElfLayout kLayout32{52, 28, 42, 44, 4, 32, 4, 16};
constexpr ElfLayout kLayout64{64, 32, 54, 56, 8, 56, 8, 32};

// Reads an unsigned number of `width` bytes in the file's byte order.
uint64_t ReadNumber(const uint8_t* at, size_t width, bool bigEndian) {
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) {
    // For example, bytes 34 12 read with width 2 give 0x1234 in little endian and 0x3412 in big
    // endian.
    const uint8_t byte = bigEndian ? at[i] : at[width - 1 - i];
    value = (value << 8) | byte;
  }
  return value;
}

bool ReadAt(int fd, uint64_t offset, size_t length, std::vector<uint8_t>* bytes) {
  bytes->assign(length, 0);
  size_t done = 0;
  while (done < length) {
    const ssize_t n =
        pread(fd, bytes->data() + done, length - done, static_cast<off_t>(offset + done));
    // End of file (0) or an error before all bytes are read makes the read fail; short reads just
    // loop.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Whether everything the loader maps lies within `fileSize` bytes.
bool ElfFitsInFile(int fd, uint64_t fileSize) {
  std::vector<uint8_t> ident;
  if (fileSize < kIdentSize || !ReadAt(fd, 0, kIdentSize, &ident)) return false;
  // Bytes 4 and 5 of the ident are EI_CLASS and EI_DATA.
  const uint8_t elfClass = ident[4];
  const uint8_t byteOrder = ident[5];
  if ((elfClass != kClass32 && elfClass != kClass64) ||
      (byteOrder != kLittleEndian && byteOrder != kBigEndian)) {
    return false;
  }
  const ElfLayout& layout = elfClass == kClass32 ? kLayout32 : kLayout64;
  const bool big = byteOrder == kBigEndian;
  std::vector<uint8_t> header;
  if (fileSize < layout.headerSize || !ReadAt(fd, 0, layout.headerSize, &header)) return false;
  const uint64_t tableOffset =
      ReadNumber(&header[layout.programHeaderOffsetAt], layout.fieldSize, big);
  // e_phentsize and e_phnum are 2-byte fields in both classes, so their product fits easily in 64
  // bits.
  const uint64_t entrySize = ReadNumber(&header[layout.programHeaderEntrySizeAt], 2, big);
  const uint64_t count = ReadNumber(&header[layout.programHeaderCountAt], 2, big);
  // With no program headers there is nothing to map, so the file passes.
  if (count == 0) return true;
  // Sizes are compared by subtraction so that no sum can wrap around.
  if (entrySize < layout.minimumEntrySize || tableOffset > fileSize ||
      count * entrySize > fileSize - tableOffset) {
    return false;
  }
  std::vector<uint8_t> table;
  // The cast is within range because the table size was just shown to be at most the file size.
  if (!ReadAt(fd, tableOffset, static_cast<size_t>(count * entrySize), &table)) return false;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* entry = &table[static_cast<size_t>(i * entrySize)];
    // p_type is the first 4 bytes of an entry in both classes; only loadable segments are checked.
    if (ReadNumber(entry, 4, big) != kLoadableSegment) continue;
    const uint64_t offset = ReadNumber(entry + layout.segmentOffsetAt, layout.fieldSize, big);
    const uint64_t length = ReadNumber(entry + layout.segmentFileSizeAt, layout.fieldSize, big);
    // For example, in a 4096-byte file, offset 4000 with length 200 fails because 200 > 96.
    if (offset > fileSize || length > fileSize - offset) return false;
  }
  return true;
}

}  // namespace

bool SharedObjectIsComplete(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that cannot be opened is left for the loader, which reports its own reason.
  if (fd < 0) return true;
  struct stat info {};
  bool complete = true;
  // If fstat fails or the path is not a regular file, the file counts as complete.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    const auto size = static_cast<uint64_t>(info.st_size);
    char magic[4] = {};
    const bool elf = size >= sizeof magic && pread(fd, magic, sizeof magic, 0) == sizeof magic &&
                     std::memcmp(magic,
                                 "\x7F"
                                 "ELF",
                                 sizeof magic) == 0;
    // Fewer bytes than a magic number is no library of any format: a write
    // that stopped at once.
    if (size < sizeof magic) {
      complete = false;
    } else if (elf) {
      complete = ElfFitsInFile(fd, size);
    }
  }
  close(fd);
  return complete;
}

void RefuseDamagedLibrary(const std::string& path) {
  if (SharedObjectIsComplete(path)) return;
  std::fprintf(stderr,
               "tovi-chat: the DirectUI library %s is damaged (cut short); delete it and start "
               "again to have it written anew\n",
               path.c_str());
  // Exit code 2 matches the other DirectUI loading failures.
  std::exit(2);
}
