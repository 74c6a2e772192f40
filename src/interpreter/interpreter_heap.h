// Where the interpreter's copy of a tokenised image lands.
#pragma once

#include <cstddef>

// Given a tokenised image, the interpreter copies nearly all of it into one
// block of its own before it runs. Taken as a fresh mapping, that block costs
// a page fault for every 4 KiB it fills, which for a large image costs more
// than all the rest of the start. Given the length of an image at least the
// huge-page threshold long, this has the C library take large blocks from its
// heap for the rest of the run and leaves a room that size at the heap's top
// under a huge-page hint, so the copy fills a few huge pages. Smaller images
// change nothing; neither does a kernel that ignores the hint.
void PrepareHeapForImage(std::size_t image_length);
