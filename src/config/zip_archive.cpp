// minizip reads through a table of file functions; ours serve a memory block
// with a read position. The minizip handle and the stream it reads from live
// together in State, on the heap, so that the address minizip keeps for the
// stream stays valid when a ZipArchive is moved.
//
// Entry reading does not trust the central directory: the declared size is
// capped before anything is allocated, the buffer is reserved only up to what
// the compressed bytes could possibly expand to and grows with the data that
// actually arrives, and the result must match both the declared size and the
// CRC-32 that minizip checks when the entry is closed.
#include "config/zip_archive.h"

#include <algorithm>
#include <cstring>

#include "unzip.h"

namespace {

struct MemoryStream {
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  uint64_t position = 0;
  uint64_t bytesRead = 0;  // all that minizip has read through MemRead
};

voidpf ZCALLBACK MemOpen(voidpf opaque, const void* /*filename*/, int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_WRITE) != 0) {
    return nullptr;
  }
  static_cast<MemoryStream*>(opaque)->position = 0;
  return opaque;
}

uLong ZCALLBACK MemRead(voidpf /*opaque*/, voidpf stream, void* buf, uLong size) {
  auto* s = static_cast<MemoryStream*>(stream);
  const uint64_t available = s->size - s->position;
  const uint64_t count = std::min<uint64_t>(size, available);
  if (count != 0) {
    std::memcpy(buf, s->data + s->position, static_cast<size_t>(count));
    s->position += count;
    s->bytesRead += count;
  }
  return static_cast<uLong>(count);
}

uLong ZCALLBACK MemWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK MemTell(voidpf /*opaque*/, voidpf stream) {
  return static_cast<MemoryStream*>(stream)->position;
}

long ZCALLBACK MemSeek(voidpf /*opaque*/, voidpf stream, ZPOS64_T offset, int origin) {
  auto* s = static_cast<MemoryStream*>(stream);
  uint64_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      base = 0;
      break;
    case ZLIB_FILEFUNC_SEEK_CUR:
      base = s->position;
      break;
    case ZLIB_FILEFUNC_SEEK_END:
      base = s->size;
      break;
    default:
      return -1;
  }
  // Offsets come from the archive itself; refuse anything outside the block
  // (including sums that wrap) instead of letting a later read go astray.
  if (offset > s->size || base > s->size - offset) {
    return -1;
  }
  s->position = base + offset;
  return 0;
}

int ZCALLBACK MemClose(voidpf, voidpf) { return 0; }

int ZCALLBACK MemError(voidpf, voidpf) { return 0; }

// Deflate cannot expand input by more than 1032:1; a few bytes of slack cover
// the end of the stream.
uint64_t MostBytesFrom(uint64_t compressed, unsigned long method) {
  if (method == 0) {
    return compressed;
  }
  if (compressed > UINT64_MAX / 1032) {
    return UINT64_MAX;
  }
  return compressed * 1032 + 64;
}

// Name of the current entry; false when minizip cannot read its header.
bool CurrentEntry(unzFile handle, unz_file_info64& info, std::string& name) {
  if (unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return false;
  }
  // minizip appends a terminator only when it fits, so leave room for it.
  std::vector<char> buffer(static_cast<size_t>(info.size_filename) + 1, '\0');
  if (unzGetCurrentFileInfo64(handle, &info, buffer.data(), static_cast<uLong>(buffer.size()), nullptr, 0,
                              nullptr, 0) != UNZ_OK) {
    return false;
  }
  name.assign(buffer.data(), static_cast<size_t>(info.size_filename));
  return true;
}

}  // namespace

struct ZipArchive::State {
  MemoryStream stream;
  unzFile handle = nullptr;

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    if (handle != nullptr) {
      unzClose(handle);
    }
  }
};

ZipArchive::ZipArchive() = default;
ZipArchive::~ZipArchive() = default;
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;

uint64_t ZipArchive::BytesRead() const { return m_state ? m_state->stream.bytesRead : 0; }

bool ZipArchive::Open(const uint8_t* data, size_t size) {
  m_state.reset();
  if (data == nullptr || size == 0) {
    return false;
  }

  auto state = std::make_unique<State>();
  state->stream.data = data;
  state->stream.size = size;

  zlib_filefunc64_def functions{};
  functions.zopen64_file = MemOpen;
  functions.zread_file = MemRead;
  functions.zwrite_file = MemWrite;
  functions.ztell64_file = MemTell;
  functions.zseek64_file = MemSeek;
  functions.zclose_file = MemClose;
  functions.zerror_file = MemError;
  functions.opaque = &state->stream;

  // The name is only handed back to MemOpen, which ignores it.
  state->handle = unzOpen2_64("memory", &functions);
  if (state->handle == nullptr) {
    return false;
  }
  m_state = std::move(state);
  return true;
}

bool ZipArchive::IsOpen() const { return m_state != nullptr; }

EntryReadResult ZipArchive::ReadEntry(const char* name, std::vector<uint8_t>& out) const {
  out.clear();
  if (m_state == nullptr || name == nullptr) {
    return EntryReadResult::NotFound;
  }
  unzFile handle = m_state->handle;

  // Our own scan rather than unzLocateFile: that one compares through a
  // 256-byte buffer with strcmp, so a stored name with an embedded NUL, or one
  // longer than the buffer, could match a name it is not.
  const size_t nameLength = std::strlen(name);
  unz_file_info64 info{};
  bool found = false;
  for (int rc = unzGoToFirstFile(handle); rc == UNZ_OK; rc = unzGoToNextFile(handle)) {
    std::string current;
    if (!CurrentEntry(handle, info, current)) {
      return EntryReadResult::Damaged;
    }
    if (current.size() == nameLength && std::memcmp(current.data(), name, nameLength) == 0) {
      found = true;
      break;
    }
  }
  if (!found) {
    return EntryReadResult::NotFound;
  }

  const bool encrypted = (info.flag & 1u) != 0;
  const bool knownMethod = info.compression_method == 0 || info.compression_method == Z_DEFLATED;
  // The compressed bytes must lie inside the block, so what we reserve below
  // is bounded by the block's size, not by what the directory claims.
  if (encrypted || !knownMethod || info.compressed_size > m_state->stream.size ||
      info.uncompressed_size > kMaxEntrySize ||
      info.uncompressed_size > MostBytesFrom(info.compressed_size, info.compression_method)) {
    return EntryReadResult::Damaged;
  }
  if (unzOpenCurrentFile(handle) != UNZ_OK) {
    return EntryReadResult::Damaged;
  }

  const uint64_t expected = info.uncompressed_size;
  out.reserve(static_cast<size_t>(expected));
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min<uint64_t>(expected, 64 * 1024)));
  bool complete = true;
  while (out.size() < expected) {
    const uint64_t want = std::min<uint64_t>(chunk.size(), expected - out.size());
    const int got = unzReadCurrentFile(handle, chunk.data(), static_cast<unsigned>(want));
    if (got <= 0) {
      complete = false;  // error, or the data ended early
      break;
    }
    out.insert(out.end(), chunk.begin(), chunk.begin() + got);
  }
  // The CRC is compared only once every declared byte has been read.
  const int closeResult = unzCloseCurrentFile(handle);
  if (!complete || closeResult != UNZ_OK) {
    out.clear();
    return EntryReadResult::Damaged;
  }
  return EntryReadResult::Ok;
}

std::vector<ZipEntryInfo> ZipArchive::ListEntries() const {
  std::vector<ZipEntryInfo> entries;
  if (m_state == nullptr) {
    return entries;
  }
  unzFile handle = m_state->handle;
  for (int rc = unzGoToFirstFile(handle); rc == UNZ_OK; rc = unzGoToNextFile(handle)) {
    unz_file_info64 info{};
    std::string name;
    if (!CurrentEntry(handle, info, name)) {
      break;
    }
    entries.push_back({std::move(name), info.compressed_size, info.uncompressed_size});
  }
  return entries;
}
