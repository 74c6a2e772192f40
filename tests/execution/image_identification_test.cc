// The identification check against the linked interpreter itself: it accepts
// the images the interpreter runs and refuses those it silently runs nothing
// of, and it never reads past a body's end.
#include <gtest/gtest.h>

#include <vector>

#include "execution/image_identification.h"
#include "interpreter/rexx_binding.h"
#include "tests/execution/image_variants.h"
#include "tests/execution/regina_tokeniser.h"

namespace {

constexpr char kProgram[] = "return 3\n";

ImageComparison Check(const std::string& image) {
  // A buffer of exactly the body's length, so that a read past it is caught
  // by the sanitized build.
  std::vector<uint8_t> body(image.begin(), image.end());
  return CompareImageWithInterpreter(body.data(), static_cast<uint32_t>(body.size()));
}

// Whether the linked interpreter runs `image` and gets its result, 3.
bool InterpreterRuns(std::string image) {
  RXSTRING argument, instore[2], result;
  char empty[] = "", result_buffer[256];
  MAKERXSTRING(argument, empty, 0);
  MAKERXSTRING(instore[0], nullptr, 0);
  MAKERXSTRING(instore[1], image.data(), image.size());
  MAKERXSTRING(result, result_buffer, sizeof result_buffer);
  SHORT return_code = 0;
  APIRET rc = InvokeRexxStart(1, &argument, "image", instore, nullptr, RXCOMMAND, nullptr,
                              &return_code, &result);
  return rc == 0 && result.strptr != nullptr &&
         std::string(result.strptr, result.strlength) == "3";
}

class ImageIdentificationTest : public ::testing::Test {
 protected:
  void SetUp() override { image_ = TokeniseProgram(dir_, kProgram); }

  TempDir dir_;
  std::string image_;
};

TEST_F(ImageIdentificationTest, ReadsTheLinkedInterpretersOwnImage) {
  std::vector<uint8_t> body(image_.begin(), image_.end());
  ImageIdentification image = IdentifyImage(body.data(), static_cast<uint32_t>(body.size()));
  EXPECT_EQ(image.kind, ImageKind::kIdentified);
  EXPECT_EQ(image.word_size, 8u);
  EXPECT_EQ(image.byte_order, ImageByteOrder::kLittleEndian);
  EXPECT_EQ(image.format, kInterpreterImageFormat);
  EXPECT_EQ(image.total_size, image_.size());
  EXPECT_EQ(image.version.compare(0, 12, "REXX-Regina_"), 0) << image.version;

  ImageComparison comparison = Check(image_);
  EXPECT_TRUE(comparison.runs_here);
  EXPECT_EQ(comparison.text,
            "image: 64-bit little-endian, format 10; " + InterpreterExpects());
}

TEST_F(ImageIdentificationTest, AgreesWithTheInterpreterOnWhatRuns) {
  // The interpreter ignores the version string and the architecture block
  // beyond its four words.
  std::string other_version = image_, block_tail = image_;
  other_version.replace(kImageVersionOffset, 12, "REXX-Other_9");
  block_tail[kImageArchitectureOffset + kImageArchitectureSize - 1] = 0x7F;
  for (const std::string& image : {image_, other_version, block_tail}) {
    EXPECT_TRUE(Check(image).runs_here);
    EXPECT_TRUE(InterpreterRuns(image));
  }
  for (const ImageVariant& variant : RejectedImages(image_)) {
    SCOPED_TRACE(variant.name);
    ImageComparison comparison = Check(variant.image);
    EXPECT_FALSE(comparison.runs_here);
    EXPECT_EQ(comparison.text, "image: " + variant.held + "; " + InterpreterExpects());
    EXPECT_FALSE(InterpreterRuns(variant.image));
  }
}

TEST_F(ImageIdentificationTest, ABodyCutShortIsRefusedAtEveryLength) {
  const uint32_t identification = kImageTotalSizeOffset + 2 * 8;
  for (uint32_t length = 0; length < image_.size(); ++length) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> body(image_.begin(), image_.begin() + length);
    ImageIdentification image = IdentifyImage(body.data(), length);
    EXPECT_EQ(image.kind, length < identification ? ImageKind::kTooShort : ImageKind::kIdentified);
    EXPECT_FALSE(CompareImageWithInterpreter(body.data(), length).runs_here);
  }
}

}  // namespace
