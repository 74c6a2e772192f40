/*
 * Reads binfmt_misc's entries from the files in its directory and answers questions about them for
 * the binfmt command and its check. ReadBinfmtEntry parses one entry file into a BinfmtEntry,
 * decoding the hex magic and mask into raw bytes. ListBinfmtEntries reads every entry in directory
 * order. BinfmtEntryMatches applies an entry's offset, magic and mask to a file's leading bytes.
 * The remaining helpers test the mount, the global status, binfmt-support's records and the --name
 * option text.
 */
#include "producer/binfmt_entry.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "container/packed_layout.h"
#include "producer/binfmt.h"
#include "producer/stub.h"

namespace {

std::string EntryPath(const std::string& name) {
  return std::string(kBinfmtDirectory) + "/" + name;
}

std::string DecodeHex(const std::string& hex) {
  std::string bytes;
  // Two hex digits make each byte, so 'e2ff' gives 0xe2 and 0xff. A final odd digit is not read.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
  }
  return bytes;
}

// "KEY VALUE" lines; the first line is the entry's state.
void ParseEntry(std::istream& in, BinfmtEntry* entry) {
  std::string line;
  std::getline(in, line);
  // Any first line other than exactly "enabled" counts as disabled.
  entry->enabled = line == "enabled";
  while (std::getline(in, line)) {
    std::size_t blank = line.find(' ');
    std::string key = line.substr(0, blank);
    // A line with no space becomes a key with an empty value.
    std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (key == "interpreter") {
      entry->interpreter = value;
    } else if (key == "flags:") {
      entry->flags = value;
    } else if (key == "offset") {
      entry->offset = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    } else if (key == "magic") {
      entry->magic = DecodeHex(value);
    } else if (key == "mask") {
      entry->mask = DecodeHex(value);
    } else if (key == "extension") {
      // Extension entries keep the extension in `magic`, and BinfmtEntryMatches never matches
      // them.
      entry->by_extension = true;
      entry->magic = value;
    }
  }
}

}  // namespace

bool BinfmtMounted() {
  return access((std::string(kBinfmtDirectory) + "/register").c_str(), F_OK) == 0;
}

bool BinfmtEnabled() {
  std::ifstream in(EntryPath("status"));
  std::string state;
  return std::getline(in, state) && state == "enabled";
}

bool ReadBinfmtEntry(const std::string& name, BinfmtEntry* entry) {
  // These two names are control files rather than entries, so they are never parsed as entries.
  if (name == "register" || name == "status") return false;
  std::ifstream in(EntryPath(name));
  if (!in) return false;
  *entry = BinfmtEntry();
  entry->name = name;
  ParseEntry(in, entry);
  return true;
}

// binfmt_misc lists its directory newest first, the order in which the
// kernel tries the entries.
std::vector<BinfmtEntry> ListBinfmtEntries() {
  std::vector<BinfmtEntry> entries;
  DIR* directory = opendir(kBinfmtDirectory);
  if (directory == nullptr) return entries;
  while (dirent* item = readdir(directory)) {
    BinfmtEntry entry;
    if (item->d_name[0] != '.' && ReadBinfmtEntry(item->d_name, &entry)) {
      entries.push_back(entry);
    }
  }
  closedir(directory);
  return entries;
}

bool BinfmtEntryMatches(const BinfmtEntry& entry, const std::string& head) {
  if (entry.by_extension) return false;  // packed files carry no fixed extension
  // The magic must fit in the head after the offset, and the subtraction comes after the first
  // test so it cannot wrap. For example, with a head of 256, an offset of 250 and 8 magic bytes,
  // only 6 remain, so there is no match.
  if (entry.offset > head.size() || head.size() - entry.offset < entry.magic.size()) return false;
  for (std::size_t i = 0; i < entry.magic.size(); ++i) {
    unsigned char differ = static_cast<unsigned char>(head[entry.offset + i] ^ entry.magic[i]);
    // Bytes past the end of the mask are compared in full.
    if (i < entry.mask.size()) differ &= static_cast<unsigned char>(entry.mask[i]);
    if (differ != 0) return false;
  }
  return true;
}

bool IsScripackEntry(const BinfmtEntry& entry) {
  return !entry.by_extension && entry.offset == 0 && entry.mask.empty() &&
         entry.magic == kBinfmtMagic;
}

bool KnownToBinfmtSupport(const std::string& name) {
  return access((std::string(kBinfmtSupportDirectory) + "/" + name).c_str(), F_OK) == 0;
}

std::string BinfmtNameOption(const std::string& name) {
  return name == kBinfmtName ? "" : " --name " + name;
}
