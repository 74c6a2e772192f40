// binfmt_misc entries as the kernel shows them under /proc/sys/fs/binfmt_misc,
// and the entries binfmt-support manages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr char kBinfmtDirectory[] = "/proc/sys/fs/binfmt_misc";
// binfmt-support's record of the formats it manages, one file per name.
constexpr char kBinfmtSupportDirectory[] = "/var/lib/binfmts";

struct BinfmtEntry {
  std::string name;
  bool enabled = false;
  std::string interpreter;
  std::string flags;
  bool by_extension = false;  // matched by file name, not by contents
  uint32_t offset = 0;
  std::string magic;          // bytes, or the extension
  std::string mask;           // bytes; empty: every bit counts
};

bool BinfmtMounted();

// Whether binfmt_misc as a whole is switched on (its `status` file).
bool BinfmtEnabled();

// Entry `name`; false when there is none.
bool ReadBinfmtEntry(const std::string& name, BinfmtEntry* entry);

// Every entry, the one the kernel tries first (the latest registered) first.
std::vector<BinfmtEntry> ListBinfmtEntries();

// Whether the kernel would hand a file beginning with `head` to the entry's
// interpreter, were the entry enabled.
bool BinfmtEntryMatches(const BinfmtEntry& entry, const std::string& head);

// Whether the entry is one scripack writes: its magic is the stub's lead.
bool IsScripackEntry(const BinfmtEntry& entry);

bool KnownToBinfmtSupport(const std::string& name);

// " --name NAME" for scripack commands about entry `name`; empty for the
// default name.
std::string BinfmtNameOption(const std::string& name);
