// Decoding what was read: the body and each section descrambled, expanded
// and verified against their checksums and hashes.
#pragma once

#include <cstdint>
#include <vector>

#include "common/verdict.h"
#include "container/rexx_code.h"
#include "container/rexx_extension.h"
#include "platform/body_buffer.h"

// Descrambles and expands the body unless it is stored plain, then verifies its
// checksum. The body's buffer may be replaced by the expansion (the old one is
// released). `*scramble_key` receives the scramble key, 0 for a plain body.
Verdict VerifyRexxCode(const RexxCodeHeader& header, BodyBuffer* body, const char* full_path,
                       uint32_t* scramble_key);

// Descrambles, expands and verifies a section as VerifyRexxCode does the
// body, with the body's scramble key, refusing with the same codes. Its bytes
// become the decoded ones once expanded, also when the checks then fail.
Verdict VerifyRexxSection(uint32_t scramble_key, RexxSection* section, const char* full_path);

// VerifyRexxSection on each section in turn, up to the first refusal.
Verdict VerifyRexxSections(uint32_t scramble_key, std::vector<RexxSection>* sections,
                           const char* full_path);
