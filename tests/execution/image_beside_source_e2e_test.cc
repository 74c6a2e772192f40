// The runtime hands the interpreter the image stored beside a source only when
// the image was made from that very source and this interpreter runs it;
// otherwise the source runs alone, as if no image were there.
#include <gtest/gtest.h>

#include "container/code_hash.h"
#include "execution/image_identification.h"
#include "tests/execution/image_variants.h"
#include "tests/execution/regina_tokeniser.h"
#include "tests/support/packed_image.h"

namespace {

constexpr char kSource[] = "say 'the source ran:' sourceline(1)\nreturn 1\n";
// Another program's image: when the runtime runs it, the output shows.
constexpr char kOtherSource[] = "say 'the image ran'\nreturn 2\n";

RexxCodeHash Hash(const std::string& text) {
  return HashRexxCode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(ImageBesideSourceTest, RunsTheImageOnlyWhenMadeFromThisSourceAndRunnableHere) {
  TempDir dir;
  const std::string other_image = TokeniseProgram(dir, kOtherSource);
  const std::string source_runs = "the source ran: say 'the source ran:' sourceline(1)\n";
  struct Case {
    const char* name;
    std::vector<SectionCode> sections;
    std::string out;
    int exit_code;
  };
  const Case cases[] = {
      // The hash is what ties an image to its source: here it claims this one.
      {"image recording this source's hash",
       {{kSectionImage, kCodeFormTokenized, "", other_image, Hash(kSource)}},
       "the image ran\n", 2},
      {"image made from another source",
       {{kSectionImage, kCodeFormTokenized, "", other_image, Hash(kOtherSource)}},
       source_runs, 1},
      {"image of another word size and byte order",
       {{kSectionImage, kCodeFormTokenized, "",
         WithIdentification(other_image, 4, ImageByteOrder::kBigEndian, kInterpreterImageFormat),
         Hash(kSource)}},
       source_runs, 1},
      {"image of another format",
       {{kSectionImage, kCodeFormTokenized, "",
         WithIdentification(other_image, 8, ImageByteOrder::kLittleEndian,
                            kInterpreterImageFormat + 1),
         Hash(kSource)}},
       source_runs, 1},
      {"image too short to identify",
       {{kSectionImage, kCodeFormTokenized, "", other_image.substr(0, 20), Hash(kSource)}},
       source_runs, 1},
      {"a routine section only",
       {{kSectionRoutine, kCodeFormSource, "helper", "return 3", {}}}, source_runs, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint32_t key : {0u, 0x5EEDu}) {
      SCOPED_TRACE(key);
      WriteFile(dir.File("tool"), SerializePackedImage(MakeMarkedImage(
                                      kSource, key, kCodeFormSource, true, c.sections)));
      ProcessResult run = RunProcess({{SCRIPACK_RUN_PATH, dir.File("tool")}});
      EXPECT_EQ(run.out, c.out);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.exit_code, c.exit_code);
    }
  }
}

}  // namespace
