#pragma once

#include <QByteArray>
#include <QImage>
#include <atomic>
#include <cstdint>

namespace twinbane::similar_images {

// Pictures smaller than this on either side carry too little to compare; they are never
// similar to anything.
inline constexpr int kMinPictureSide = 16;

// The 64-bit perceptual hash of a picture: the picture squeezed to 32x32 grey values,
// the low-frequency 8x8 block of its two-dimensional DCT (without the first row and
// column, which only say how bright the picture is and how it is split in two), and one
// bit per coefficient: set when it lies above their median. Pictures that look alike
// (resized, recompressed, lightly edited) differ in few bits.
uint64_t PerceptualHash(const QImage& picture);

// The number of bits in which two hashes differ.
int HashDistance(uint64_t a, uint64_t b);

enum class THashOutcome {
  kHashed,      // hash holds the picture's hash
  kUnreadable,  // not a picture that can be read, or smaller than kMinPictureSide
  kStopped,     // stop became true while reading; nothing is known of the file
};

struct THashResult {
  THashOutcome outcome = THashOutcome::kUnreadable;
  uint64_t hash = 0;
};

// Reads the picture of the file whose name is given as the bytes of its path, turned as
// its orientation tag says, and hashes it. Reading gives up soon after stop becomes true.
THashResult HashPictureFile(const QByteArray& path, const std::atomic<bool>& stop);

}  // namespace twinbane::similar_images
