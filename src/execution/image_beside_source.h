// Choosing the tokenised image stored beside a source body. Given both, the
// interpreter runs the image, which spares it parsing the source, and keeps
// the source for sourceline() and for the clause text of traces and error
// reports.
#pragma once

#include <vector>

#include "container/rexx_code.h"
#include "container/rexx_extension.h"

enum class ImageBeside {
  kNone,         // the body is no source, or no section is an image
  kOtherSource,  // the image was made from another text: it would run without
                 // its source lines matching
  kRefused,      // the linked interpreter would not run it (another word
                 // size, byte order or format)
  kRuns,         // handed to the interpreter with the source
};

// Judges the image sections beside a source body; `*image` is set to the one
// that runs, and to null otherwise, when the source runs alone. The sections
// must have been verified.
ImageBeside FindImageBesideSource(const RexxCodeHeader& header,
                                  const std::vector<RexxSection>& sections,
                                  const RexxSection** image);
