#pragma once

// Files of every kind the viewer shows, written by the tests themselves.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

namespace twinbane {

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  return file.write(bytes) == bytes.size();
}

inline QImage FilledImage(int width, int height, QColor color) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

inline QByteArray PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A GIF of frames of width × height pixels; each frame is one colour index (0..3) of the
// palette black, red, green, blue. The picture data is written so that it needs no
// compression: a clear code before every pixel keeps the code table empty.
inline QByteArray GifBytes(int width, int height, const std::vector<int>& frame_colors) {
  QByteArray gif("GIF89a");
  auto put16 = [&gif](int v) {
    gif.append(static_cast<char>(v & 0xFF));
    gif.append(static_cast<char>((v >> 8) & 0xFF));
  };
  put16(width);
  put16(height);
  gif.append(static_cast<char>(0x91));  // a global table of 4 colours
  gif.append('\0');
  gif.append('\0');
  const uint8_t palette[] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  gif.append(reinterpret_cast<const char*>(palette), sizeof palette);
  if (frame_colors.size() > 1) {
    gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
  }
  for (int color : frame_colors) {
    gif.append("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);  // 1/10 s per frame
    gif.append('\x2C');
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    gif.append('\0');
    gif.append('\x02');  // code size 2: clear 4, end 5, codes of 3 bits
    QByteArray data;
    uint32_t bits = 0;
    int bit_count = 0;
    auto code = [&](int c) {
      bits |= static_cast<uint32_t>(c) << bit_count;
      bit_count += 3;
      while (bit_count >= 8) {
        data.append(static_cast<char>(bits & 0xFF));
        bits >>= 8;
        bit_count -= 8;
      }
    };
    for (int i = 0; i < width * height; ++i) {
      code(4);
      code(color);
    }
    code(5);
    if (bit_count > 0) data.append(static_cast<char>(bits & 0xFF));
    for (int at = 0; at < data.size(); at += 255) {
      const QByteArray block = data.mid(at, 255);
      gif.append(static_cast<char>(block.size()));
      gif.append(block);
    }
    gif.append('\0');
  }
  gif.append('\x3B');
  return gif;
}

// Whether the picture holds a pixel of about this colour.
inline bool HasColor(const QImage& picture, QColor color) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - color.red()) < 24 && std::abs(c.green() - color.green()) < 24 &&
          std::abs(c.blue() - color.blue()) < 24) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace twinbane
