// Tokenising in a fresh child, so that the image is the same for the same text.
#pragma once

#include <string>

// The first argument that starts `scripack` as the tokenising child of
// TokenizeReproducibly: it reads a program on standard input and writes its
// image to standard output.
constexpr char kTokenizeChildArgument[] = "--internal-tokenize-child";

// The tokenised image of `source`, the same bytes for the same text whoever
// packs it and from wherever: made by `producer` (this scripack) started
// afresh as the tokenising child. An image the runtime would refuse is
// refused here. On failure the interpreter's report naming `name` is on
// standard error, or `error` says what else failed. `warning` is set when the
// image may differ from run to run.
bool TokenizeReproducibly(const std::string& producer, const std::string& name,
                          const std::string& source, std::string* image, std::string* warning,
                          std::string* error);

// The tokenising child's work: returns its exit status.
int RunTokenizeChild();
