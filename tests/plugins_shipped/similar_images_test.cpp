// The "Similar images" comparer, loaded as a module and called through its exports, on
// pictures made by the tests: variants of one picture match, different pictures do not.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <optional>
#include <random>
#include <thread>

#include "gui/gui_app.h"
#include "plugin_library.h"
#include "support/temp_home.h"

namespace twinbane::testing {
namespace {

// The exports take this path and add the plug-in's own name to it, so settings handed over as
// kKeyPath are kept under kOwnKey. The two must stay in step: SetMaxDistance writes to kOwnKey and
// then loads with kKeyPath.
constexpr char kKeyPath[] = "Software\\Twinbane\\Plugins";
constexpr char kOwnKey[] = "Software\\Twinbane\\Plugins\\Similar images";

// A picture of a few random shapes on a gradient, different for every seed, wider than
// high so that a quarter turn shows.
QImage MakePicture(unsigned seed, QSize size = QSize(240, 160)) {
  // The seed makes a picture repeatable within one build. Another compiler or standard library may
  // draw other pictures, since C++ fixes neither the distribution's algorithm nor the order in
  // which the arguments of one call are evaluated.
  std::mt19937 random(seed);
  auto any = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  auto colour = [&] { return QColor(any(0, 255), any(0, 255), any(0, 255)); };
  QImage picture(size, QImage::Format_RGB32);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient background(any(0, size.width()), any(0, size.height()), any(0, size.width()),
                             any(0, size.height()));
  background.setColorAt(0, colour());
  background.setColorAt(1, colour());
  painter.fillRect(picture.rect(), background);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 6; ++i) {
    painter.setBrush(colour());
    const QRect shape(any(-20, size.width() - 20), any(-20, size.height() - 20),
                      any(20, size.width() / 2), any(20, size.height() / 2));
    if (any(0, 1) == 0) {
      painter.drawEllipse(shape);
    } else {
      painter.drawRect(shape);
    }
  }
  return picture;
}

// Grey noise, or stripes, for pictures of another kind than shapes.
QImage MakeNoise(unsigned seed) {
  std::mt19937 random(seed);
  QImage picture(200, 200, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const int v = static_cast<int>(random() % 256);
      picture.setPixel(x, y, qRgb(v, v, v));
    }
  }
  return picture;
}

// The period is the width of one stripe, not of a dark and light pair: 25 gives eight stripes on
// 200 pixels, while 7 gives 29, the last cut to 4 pixels. With vertical set the colour depends on
// x, otherwise on y.
QImage MakeStripes(int period, bool vertical) {
  QImage picture(200, 200, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const int along = vertical ? x : y;
      picture.setPixel(x, y, (along / period) % 2 == 0 ? qRgb(20, 20, 20) : qRgb(230, 230, 230));
    }
  }
  return picture;
}

// The format argument decides the encoding, whatever name the file gets later. Quality -1 leaves
// the choice to Qt's writer. A failed save is recorded as a test failure but does not stop the
// caller.
QByteArray Encode(const QImage& picture, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(picture.save(&buffer, format, quality));
  return bytes;
}

// A JPEG with an Exif segment whose orientation tag says how to turn the stored pixels
// for showing (1 upright, 3 half turn, 6 quarter turn clockwise, 8 counter-clockwise).
QByteArray JpegWithOrientation(const QImage& stored, uint16_t orientation) {
  QByteArray jpeg = Encode(stored, "JPG", 90);
  // The length is given because the literal holds zero bytes, at which the constructor without a
  // length would stop.
  QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);  // big-endian, first directory at 8
  auto put16 = [&](uint16_t v) {
    char b[2];
    qToBigEndian(v, b);
    tiff.append(b, 2);
  };
  auto put32 = [&](uint32_t v) {
    char b[4];
    qToBigEndian(v, b);
    tiff.append(b, 4);
  };
  put16(1);       // one entry
  put16(0x0112);  // Orientation
  put16(3);       // SHORT
  put32(1);       // one value
  put16(orientation);
  put16(0);  // the value's padding
  put32(0);  // no next directory
  QByteArray segment("Exif\0\0", 6);
  segment += tiff;
  QByteArray app1("\xFF\xE1", 2);
  char length[2];
  // The length counts its own two bytes but not the marker: 6 for the Exif header and 26 of TIFF
  // data (8 + 2 + 12 + 4) make 32, so 34 is written.
  qToBigEndian<uint16_t>(static_cast<uint16_t>(segment.size() + 2), length);
  app1.append(length, 2);
  app1 += segment;
  jpeg.insert(2, app1);  // right after the start-of-image marker
  return jpeg;
}

// Gives each test the loaded module, a host with empty settings and a folder for its pictures.
// Destroying a QLibrary does not unload the module, so state inside it can outlast a test; SetUp
// therefore hands over the new host's table, since the last host is gone, and resets settings and
// hashes.
class SimilarImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    ASSERT_TRUE(library_.Loaded()) << library_.Error().toStdString();
    host_init_ = library_.Get<TwinbaneHostInitFunc>("TwinbaneHostInit");
    compare_ = library_.Get<TwinbanePluginCompareFunc>("PluginCompare");
    prepare_ = library_.Get<TwinbanePrepareFunc>("Prepare");
    terminate_ = library_.Get<TwinbaneTerminateFunc>("Terminate");
    load_ = library_.Get<TwinbaneLoadSettingsFunc>("LoadSettings");
    save_ = library_.Get<TwinbaneSaveSettingsFunc>("SaveSettings");
    defaults_ = library_.Get<TwinbaneLoadDefaultSettingsFunc>("LoadDefaultSettings");
    properties_ = library_.Get<TwinbaneShowPluginPropertiesFunc>("ShowPluginProperties");
    // Get records a missing export without stopping, so all of them are reported together; this
    // check then ends the setup before a null pointer is called.
    ASSERT_FALSE(HasFailure());
    // The host table goes first, because the settings exports read and write through it. Defaults
    // and a new scan follow, so a test starts with a distance of 10 and no kept hashes.
    host_init_(host_.Table());
    defaults_();
    prepare_();
  }

  QString Put(const QString& name, const QByteArray& bytes) {
    return WriteFile(dir_.filePath(name), bytes);
  }
  QString PutPicture(const QString& name, const QImage& picture, const char* format = "PNG") {
    return Put(name, Encode(picture, format));
  }

  // As a scan asks: on a thread of its own.
  bool Compare(const QString& a, const QString& b) {
    return Compare(QFile::encodeName(a), QFile::encodeName(b));
  }
  bool Compare(const QByteArray& first, const QByteArray& second) {
    bool answer = false;
    // Each call gets a new thread, so hashes kept between calls cannot depend on thread-local
    // storage. The join comes before the answer is read, which keeps that read free of a race.
    std::thread scan([&] { answer = compare_(first.constData(), second.constData()); });
    scan.join();
    return answer;
  }

  void SetMaxDistance(int value) {
    // The distance reaches the module as a stored setting, so it must be in the host's store
    // before load_ reads it.
    host_.Values()[{kOwnKey, "MaxDistance"}] = value;
    load_(kKeyPath);
  }

  TempHome home_;
  QTemporaryDir dir_;
  // One host may exist at a time: its callbacks find the values through a static pointer that the
  // constructor sets and the destructor clears.
  TMemoryHost host_;
  TPluginLibrary library_{QStringLiteral("SimilarImages"), QStringLiteral("similar_images.so")};
  TwinbaneHostInitFunc host_init_ = nullptr;
  TwinbanePluginCompareFunc compare_ = nullptr;
  TwinbanePrepareFunc prepare_ = nullptr;
  TwinbaneTerminateFunc terminate_ = nullptr;
  TwinbaneLoadSettingsFunc load_ = nullptr;
  TwinbaneSaveSettingsFunc save_ = nullptr;
  TwinbaneLoadDefaultSettingsFunc defaults_ = nullptr;
  TwinbaneShowPluginPropertiesFunc properties_ = nullptr;
};

TEST_F(SimilarImagesTest, VariantsOfOnePictureMatchIt) {
  for (unsigned seed : {11u, 12u, 13u}) {
    const QImage original = MakePicture(seed);
    QImage marked = original;
    {
      QPainter painter(&marked);
      painter.fillRect(QRect(8, 8, 12, 12), Qt::black);
    }
    const QString base = PutPicture(QStringLiteral("base%1.png").arg(seed), original);
    struct TVariant {
      const char* name;
      QByteArray bytes;
    };
    // Each turned picture is stored against the turn its tag asks for: rotate(-90) makes 240 x 160
    // into 160 x 240, turned counter-clockwise, and tag 6 turns it back. png_named.jpg holds PNG
    // data, so the contents must decide how it is read, not the name.
    const TVariant variants[] = {
        {"smaller.png",
         Encode(original.scaled(120, 80, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), "PNG")},
        {"larger.png",
         Encode(original.scaled(720, 480, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), "PNG")},
        {"low_quality.jpg", Encode(original, "JPG", 15)},
        {"png_named.jpg", Encode(original, "PNG")},
        {"targa.tga", Encode(original, "TGA")},
        {"marked.png", Encode(marked, "PNG")},
        {"half_turn.jpg", JpegWithOrientation(original.transformed(QTransform().rotate(180)), 3)},
        {"turned_right.jpg",
         JpegWithOrientation(original.transformed(QTransform().rotate(-90)), 6)},
        {"turned_left.jpg", JpegWithOrientation(original.transformed(QTransform().rotate(90)), 8)},
    };
    for (const TVariant& variant : variants) {
      // The seed in the name keeps the paths of the three rounds apart. A reused path would be
      // answered from the hash kept for the earlier file, as no new scan is started between them.
      const QString path =
          Put(QString::number(seed) + QLatin1Char('_') + variant.name, variant.bytes);
      EXPECT_TRUE(Compare(base, path)) << seed << " " << variant.name;
      EXPECT_TRUE(Compare(path, base)) << seed << " " << variant.name;
    }
    // The orientation tag is what makes the turned pictures match: the same pixels
    // without it are a different picture.
    const QString untagged = PutPicture(QStringLiteral("untagged%1.jpg").arg(seed),
                                        original.transformed(QTransform().rotate(-90)), "JPG");
    EXPECT_FALSE(Compare(base, untagged)) << seed;
  }
}

TEST_F(SimilarImagesTest, DifferentPicturesNeverMatch) {
  QStringList paths;
  for (unsigned seed = 100; seed < 120; ++seed) {
    paths << PutPicture(QStringLiteral("shapes%1.png").arg(seed), MakePicture(seed));
  }
  for (unsigned seed = 1; seed <= 3; ++seed) {
    paths << PutPicture(QStringLiteral("noise%1.png").arg(seed), MakeNoise(seed));
  }
  paths << PutPicture(QStringLiteral("stripes_h.png"), MakeStripes(25, false));
  paths << PutPicture(QStringLiteral("stripes_v.png"), MakeStripes(25, true));
  paths << PutPicture(QStringLiteral("stripes_fine.png"), MakeStripes(7, true));
  for (int i = 0; i < paths.size(); ++i) {
    // Matching itself proves that a file could be read; without this a decoding failure would pass
    // as a difference below.
    EXPECT_TRUE(Compare(paths[i], paths[i])) << paths[i].toStdString();
    for (int j = i + 1; j < paths.size(); ++j) {
      EXPECT_FALSE(Compare(paths[i], paths[j]))
          << paths[i].toStdString() << " " << paths[j].toStdString();
    }
  }
}

TEST_F(SimilarImagesTest, UnreadableAndTinyFilesMatchNothing) {
  const QImage picture = MakePicture(7);
  const QByteArray png = Encode(picture, "PNG");
  const QString good = Put(QStringLiteral("good.png"), png);
  // None of these may match even itself. The first 60 bytes of a PNG hold its signature and header
  // chunk (8 + 25 bytes) but not the whole picture, and tiny.png and thin.png have a side under 16
  // pixels.
  const QString bad[] = {
      Put(QStringLiteral("text.png"), "not a picture at all\n"),
      Put(QStringLiteral("empty.jpg"), QByteArray()),
      Put(QStringLiteral("cut.png"), png.left(60)),
      PutPicture(QStringLiteral("tiny.png"), picture.scaled(15, 15)),
      PutPicture(QStringLiteral("thin.png"), picture.scaled(240, 10)),
      dir_.filePath(QStringLiteral("missing.png")),
      dir_.path(),
  };
  for (const QString& path : bad) {
    EXPECT_FALSE(Compare(path, path)) << path.toStdString();
    EXPECT_FALSE(Compare(path, good)) << path.toStdString();
    EXPECT_FALSE(Compare(good, path)) << path.toStdString();
  }
  // A picture of the least size counts.
  const QString small = PutPicture(QStringLiteral("small.png"), picture.scaled(16, 16));
  EXPECT_TRUE(Compare(small, small));
}

TEST_F(SimilarImagesTest, NamesAreReadAsBytes) {
  const QByteArray png = Encode(MakePicture(51), "PNG");
  const QString plain = Put(QStringLiteral("plain.png"), png);
  // Latin-1 "café": the é is one byte that is no UTF-8.
  const QByteArray latin1 =
      WriteFileNamedByBytes(QFile::encodeName(dir_.path()) + "/caf\xE9.png", png);
  // The name stays a byte array to the end, because decoding it to a QString could lose the odd
  // byte. The plain path is encoded by hand, as both arguments must suit the same overload.
  EXPECT_TRUE(Compare(QFile::encodeName(plain), latin1));
  EXPECT_TRUE(Compare(latin1, latin1));
}

TEST_F(SimilarImagesTest, HashesAreKeptForOneScanAndPrepareForgetsThem) {
  const QByteArray first = Encode(MakePicture(21), "PNG");
  const QByteArray second = Encode(MakePicture(22), "PNG");
  const QString a = Put(QStringLiteral("a.png"), first);
  const QString b = Put(QStringLiteral("b.png"), second);
  const QString broken = Put(QStringLiteral("broken.png"), "garbage");
  EXPECT_FALSE(Compare(a, b));
  EXPECT_FALSE(Compare(a, broken));

  // Replaced during the scan: the answers stay those of the files as first read, the
  // failure included.
  Put(QStringLiteral("b.png"), first);
  // All three files now hold the same bytes, so reading them afresh would answer yes; a no below
  // can come only from what was kept.
  Put(QStringLiteral("broken.png"), first);
  EXPECT_FALSE(Compare(a, b));
  EXPECT_FALSE(Compare(a, broken));

  // The next scan reads them again.
  prepare_();
  EXPECT_TRUE(Compare(a, b));
  EXPECT_TRUE(Compare(a, broken));
}

TEST_F(SimilarImagesTest, TerminateStopsAnswersUntilTheNextScan) {
  const QString a = PutPicture(QStringLiteral("a.png"), MakePicture(31));
  const QString b = PutPicture(QStringLiteral("b.jpg"), MakePicture(31), "JPG");
  ASSERT_TRUE(Compare(a, b));
  prepare_();
  // The stop may come from the scanning thread itself.
  std::thread stopper([this] { terminate_(); });
  stopper.join();
  EXPECT_FALSE(Compare(a, b));
  EXPECT_FALSE(Compare(a, a));
  prepare_();
  EXPECT_TRUE(Compare(a, b));
}

TEST_F(SimilarImagesTest, TheAllowedDistanceDecides) {
  const QImage original = MakePicture(41);
  QImage marked = original;
  {
    QPainter painter(&marked);
    painter.fillRect(QRect(150, 20, 40, 40), Qt::white);
  }
  const QString a = PutPicture(QStringLiteral("a.png"), original);
  const QString b = PutPicture(QStringLiteral("b.png"), marked);
  // The answer turns from no to yes at one distance between 1 and 32 and stays yes.
  std::vector<bool> answers;
  for (int distance = 0; distance <= 32; ++distance) {
    SetMaxDistance(distance);
    answers.push_back(Compare(a, b));
  }
  EXPECT_FALSE(answers.front());
  EXPECT_TRUE(answers.back());
  // False sorts before true, so a sorted list has no yes followed by a no. With a no at the front
  // and a yes at the back there is exactly one turning point.
  EXPECT_TRUE(std::is_sorted(answers.begin(), answers.end()));
  // The same picture matches itself even when no bit may differ.
  SetMaxDistance(0);
  EXPECT_TRUE(Compare(a, a));
}

TEST_F(SimilarImagesTest, SettingsRoundTripThroughTheHost) {
  struct TCase {
    std::optional<TMemoryHost::TValue> stored;
    int32_t saved;
  };
  const TCase cases[] = {
      {std::nullopt, 10},  // nothing stored: the default
      {int32_t{3}, 3},    {int32_t{0}, 0},
      {int32_t{32}, 32},  {int32_t{99}, 32},       // beyond the range: its end
      {int32_t{-5}, 0},   {std::string("7"), 10},  // another type: the default
  };
  for (const TCase& c : cases) {
    host_.Values().clear();
    if (c.stored) host_.Values()[{kOwnKey, "MaxDistance"}] = *c.stored;
    // Defaults come before loading, so a value that is absent or of another type leaves 10 in
    // force. The host's ReadInteger refuses a string, so "7" is not converted.
    defaults_();
    load_(kKeyPath);
    // Saved under another path than it was loaded from, so the stored input cannot be mistaken for
    // the result: 99 stays under the old key while 32 appears under the new one.
    save_("Exported\\Plugins");
    const auto saved = host_.Values().find({"Exported\\Plugins\\Similar images", "MaxDistance"});
    ASSERT_NE(saved, host_.Values().end());
    EXPECT_EQ(std::get<int32_t>(saved->second), c.saved);
  }
  // Defaults replace what was loaded.
  SetMaxDistance(4);
  defaults_();
  save_(kKeyPath);
  EXPECT_EQ(std::get<int32_t>(host_.Values()[{kOwnKey, "MaxDistance"}]), 10);
}

TEST_F(SimilarImagesTest, TheSettingsDialogChangesTheDistance) {
  struct TCase {
    QLocale::Language language;
    bool confirm;
    int32_t saved;
    const char* title;
  };
  const TCase cases[] = {
      {QLocale::English, true, 4, "Similar images"},
      {QLocale::English, false, 12, "Similar images"},
      {QLocale::Russian, true, 4, "Похожие изображения"},
  };
  const QLocale old_locale;
  for (const TCase& c : cases) {
    QLocale::setDefault(QLocale(c.language));
    SetMaxDistance(12);
    QString title;
    int shown = -1;
    bool answered = false;
    // The call to properties_ blocks while the dialog is open, so the answer must be queued before
    // it; the dialog's own event loop then runs it. The captured variables are still alive at that
    // point.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      title = dialog->windowTitle();
      auto* spin = dialog->findChild<QSpinBox*>(QStringLiteral("speMaxDistance"));
      if (spin != nullptr) {
        shown = spin->value();
        // Set to 4 in the cancelled case too, where the saved 12 shows that the edit was dropped.
        spin->setValue(4);
      }
      auto* button = dialog->findChild<QPushButton*>(c.confirm ? QStringLiteral("btnOk")
                                                               : QStringLiteral("btnCancel"));
      if (button != nullptr) {
        QTest::mouseClick(button, Qt::LeftButton);
        answered = true;
      }
    });
    // Should the dialog not close, this closes it, so the test fails instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        dialog->reject();
    });
    guard.start(20000);
    properties_();
    guard.stop();
    EXPECT_TRUE(answered);
    EXPECT_EQ(shown, 12);
    EXPECT_EQ(title, QString::fromUtf8(c.title));
    save_(kKeyPath);
    EXPECT_EQ(std::get<int32_t>(host_.Values()[{kOwnKey, "MaxDistance"}]), c.saved);
  }
  QLocale::setDefault(old_locale);
}

}  // namespace
}  // namespace twinbane::testing
