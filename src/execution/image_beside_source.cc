/*
 * Picks, among the verified sections, the tokenised image made from this very source body that the
 * linked interpreter runs, and otherwise reports why none was picked.
 */
#include "execution/image_beside_source.h"

#include "execution/image_identification.h"

ImageBeside FindImageBesideSource(const RexxCodeHeader& header,
                                  const std::vector<RexxSection>& sections,
                                  const RexxSection** image) {
  *image = nullptr;
  if (header.CodeForm != kCodeFormSource) return ImageBeside::kNone;
  // The body has been verified against this hash, so it is the source's own.
  RexxCodeHash source_hash = DecodeRexxCodeExtension(header).hash;
  ImageBeside verdict = ImageBeside::kNone;
  for (const RexxSection& section : sections) {
    if (section.entry.kind != kSectionImage) continue;
    if (section.entry.origin_hash != source_hash) {
      // A section from another text sets kOtherSource only while nothing else is known; a matching
      // image refused later overrides it.
      if (verdict == ImageBeside::kNone) verdict = ImageBeside::kOtherSource;
      continue;
    }
    if (!CompareImageWithInterpreter(section.bytes.get(), section.length).runs_here) {
      verdict = ImageBeside::kRefused;
      continue;
    }
    *image = &section;
    // The first matching image that runs wins.
    return ImageBeside::kRuns;
  }
  return verdict;
}
