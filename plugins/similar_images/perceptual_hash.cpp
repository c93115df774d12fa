#include "perceptual_hash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>

namespace twinbane::similar_images {

namespace {

constexpr int kGreySide = 32;
constexpr int kBlock = 8;
// Pictures are decoded at about this size when the format can do it cheaply (JPEG scales
// while decoding), so a photo of many megapixels costs little more than a thumbnail.
constexpr int kDecodeSide = 128;

// cos((2x + 1) u pi / 64) for the frequencies u = 1..8 used by the hash.
const std::array<std::array<double, kGreySide>, kBlock>& CosineTable() {
  static const auto table = [] {
    std::array<std::array<double, kGreySide>, kBlock> t{};
    for (int u = 0; u < kBlock; ++u) {
      for (int x = 0; x < kGreySide; ++x) {
        t[u][x] = std::cos((2 * x + 1) * (u + 1) * std::numbers::pi / (2 * kGreySide));
      }
    }
    return t;
  }();
  return table;
}

// A file whose reads fail as soon as the scan is being stopped, so that decoding a large
// picture ends early instead of holding the stop up.
class TStoppableFile : public QFile {
 public:
  explicit TStoppableFile(const std::atomic<bool>& stop) : stop_(stop) {}

 protected:
  qint64 readData(char* data, qint64 max_size) override {
    if (stop_.load(std::memory_order_relaxed)) return -1;
    return QFile::readData(data, max_size);
  }

 private:
  const std::atomic<bool>& stop_;
};

// Opens a regular file for reading without turning its name into text (names are bytes
// and need not be UTF-8). Anything else (a folder, a pipe that would block) is refused.
int OpenRegularFile(const QByteArray& path) {
  if (path.isEmpty() || path.contains('\0')) return -1;
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

QByteArray FormatHint(const QByteArray& path) {
  const int slash = path.lastIndexOf('/');
  const int dot = path.lastIndexOf('.');
  if (dot <= slash + 1) return {};
  return path.mid(dot + 1).toLower();
}

// Reads the picture turned upright, decoded small when the format can do that cheaply;
// a null picture when it cannot be read or is smaller than kMinPictureSide.
QImage ReadPicture(QIODevice& file, const QByteArray& format, bool by_content) {
  QImageReader reader(&file, format);
  reader.setDecideFormatFromContent(by_content);
  reader.setAutoTransform(true);
  const QSize stored = reader.size();
  if (stored.isValid() && (stored.width() < kMinPictureSide || stored.height() < kMinPictureSide)) {
    return {};
  }
  if (stored.isValid() && stored.width() > 2 * kDecodeSide && stored.height() > 2 * kDecodeSide &&
      reader.supportsOption(QImageIOHandler::ScaledSize)) {
    // A square is fine: the hash squeezes the picture to a square anyway, and squeezing
    // commutes with the quarter turns of the orientation tag.
    reader.setScaledSize(QSize(kDecodeSide, kDecodeSide));
  }
  QImage picture = reader.read();
  if (picture.isNull()) return {};
  if (!stored.isValid() &&
      (picture.width() < kMinPictureSide || picture.height() < kMinPictureSide)) {
    return {};
  }
  return picture;
}

}  // namespace

uint64_t PerceptualHash(const QImage& picture) {
  const QImage small =
      picture.scaled(kGreySide, kGreySide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
          .convertToFormat(QImage::Format_ARGB32);
  // Grey values, with transparent parts shown on white as a viewer would show them.
  std::array<std::array<double, kGreySide>, kGreySide> grey{};
  for (int y = 0; y < kGreySide; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(small.constScanLine(y));
    for (int x = 0; x < kGreySide; ++x) {
      const QRgb p = line[x];
      const double luma = 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
      const double alpha = qAlpha(p) / 255.0;
      grey[y][x] = luma * alpha + 255.0 * (1.0 - alpha);
    }
  }
  // The separable DCT, only for the frequencies that make the hash: rows first.
  const auto& cosine = CosineTable();
  std::array<std::array<double, kBlock>, kGreySide> rows{};
  for (int y = 0; y < kGreySide; ++y) {
    for (int u = 0; u < kBlock; ++u) {
      double sum = 0;
      for (int x = 0; x < kGreySide; ++x) sum += grey[y][x] * cosine[u][x];
      rows[y][u] = sum;
    }
  }
  std::array<double, kBlock * kBlock> block{};
  for (int v = 0; v < kBlock; ++v) {
    for (int u = 0; u < kBlock; ++u) {
      double sum = 0;
      for (int y = 0; y < kGreySide; ++y) sum += rows[y][u] * cosine[v][y];
      block[v * kBlock + u] = sum;
    }
  }
  auto sorted = block;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const double median = sorted[sorted.size() / 2];
  uint64_t hash = 0;
  for (size_t i = 0; i < block.size(); ++i) {
    if (block[i] > median) hash |= uint64_t{1} << i;
  }
  return hash;
}

int HashDistance(uint64_t a, uint64_t b) { return std::popcount(a ^ b); }

THashResult HashPictureFile(const QByteArray& path, const std::atomic<bool>& stop) {
  THashResult unreadable;
  THashResult stopped{THashOutcome::kStopped, 0};
  if (stop.load(std::memory_order_relaxed)) return stopped;
  const int fd = OpenRegularFile(path);
  if (fd < 0) return unreadable;
  TStoppableFile file(stop);
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return unreadable;
  }
  // The contents say what the picture is (a PNG saved as ".jpg" is common); the name's
  // extension helps only with formats that carry no mark of their own.
  QImage picture = ReadPicture(file, QByteArray(), true);
  if (picture.isNull() && !stop.load(std::memory_order_relaxed) && file.seek(0)) {
    const QByteArray hint = FormatHint(path);
    if (!hint.isEmpty()) picture = ReadPicture(file, hint, false);
  }
  if (stop.load(std::memory_order_relaxed)) return stopped;
  if (picture.isNull()) return unreadable;
  return {THashOutcome::kHashed, PerceptualHash(picture)};
}

}  // namespace twinbane::similar_images
