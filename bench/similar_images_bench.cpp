// The "Similar images" comparer on 5,000 pictures: hashing every picture once (what the
// first comparisons of a scan cost) and comparing pairs whose hashes are known (what
// every further comparison costs), timed apart. The pictures are made once and kept in
// the build folder, so later runs time the plug-in and not the making.
#include <benchmark/benchmark.h>
#include <twinbane/twinbane_plugin.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibrary>
#include <QPainter>
#include <QSaveFile>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kPictures = 5000;
// Every fifth picture is a variant of the one before it (smaller, or saved again at a
// low quality), so the comparisons find matches as a real collection would.
constexpr int kVariantEvery = 5;
constexpr int kOpeners = 200;
const QString kCorpusStamp = QStringLiteral("complete-%1").arg(kPictures);

void NeedApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "twinbane-bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

QImage MakePicture(unsigned seed) {
  std::mt19937 random(seed);
  auto any = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  auto colour = [&] { return QColor(any(0, 255), any(0, 255), any(0, 255)); };
  QImage picture(512, 384, QImage::Format_RGB32);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient background(any(0, 512), any(0, 384), any(0, 512), any(0, 384));
  background.setColorAt(0, colour());
  background.setColorAt(1, colour());
  painter.fillRect(picture.rect(), background);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 8; ++i) {
    painter.setBrush(colour());
    const QRect shape(any(-40, 470), any(-40, 340), any(30, 250), any(30, 190));
    if (any(0, 1) == 0) {
      painter.drawEllipse(shape);
    } else {
      painter.drawRect(shape);
    }
  }
  return picture;
}

QString PicturePath(const QDir& folder, int i) {
  return folder.filePath(QStringLiteral("picture%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
}

// The folder of the pictures, made on first use; empty when it cannot be made.
QString Corpus() {
  static const QString folder = [] {
    QDir dir(QStringLiteral(TWINBANE_BENCH_DATA_DIR "/similar_images"));
    if (dir.exists(kCorpusStamp)) return dir.path();
    if (!dir.mkpath(QStringLiteral("."))) return QString();
    QImage previous;
    for (int i = 0; i < kPictures; ++i) {
      QImage picture;
      int quality = 85;
      if (i % kVariantEvery == kVariantEvery - 1) {
        picture = i % 2 == 0
                      ? previous.scaled(256, 192, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      : previous;
        quality = 20;
      } else {
        picture = MakePicture(static_cast<unsigned>(i) + 1);
      }
      QSaveFile file(PicturePath(dir, i));
      if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "JPG", quality) ||
          !file.commit()) {
        return QString();
      }
      previous = picture;
    }
    QFile stamp(dir.filePath(kCorpusStamp));
    if (!stamp.open(QIODevice::WriteOnly)) return QString();
    return dir.path();
  }();
  return folder;
}

struct TPlugin {
  TwinbanePluginCompareFunc compare = nullptr;
  TwinbanePrepareFunc prepare = nullptr;
  std::string error;
};

const TPlugin& Plugin() {
  static const TPlugin plugin = [] {
    TPlugin p;
    QLibrary library(QStringLiteral(TWINBANE_BENCH_PLUGINS_DIR "/SimilarImages/similar_images.so"));
    if (!library.load()) {
      p.error = library.errorString().toStdString();
      return p;
    }
    p.compare = reinterpret_cast<TwinbanePluginCompareFunc>(library.resolve("PluginCompare"));
    p.prepare = reinterpret_cast<TwinbanePrepareFunc>(library.resolve("Prepare"));
    if (p.compare == nullptr || p.prepare == nullptr) p.error = "exports missing";
    return p;
  }();
  return plugin;
}

// The pictures' paths as the program passes them; empty after an error on the state.
std::vector<QByteArray> Pictures(benchmark::State& state) {
  NeedApplication();
  if (!Plugin().error.empty()) {
    state.SkipWithError(("the plug-in did not load: " + Plugin().error).c_str());
    return {};
  }
  const QString folder = Corpus();
  if (folder.isEmpty()) {
    state.SkipWithError("the pictures could not be made");
    return {};
  }
  std::vector<QByteArray> paths;
  for (int i = 0; i < kPictures; ++i)
    paths.push_back(QFile::encodeName(PicturePath(QDir(folder), i)));
  return paths;
}

// Hashes every picture once: comparing a file with itself reads it, and answers true
// only when it was read as a picture.
bool HashAll(const std::vector<QByteArray>& paths, benchmark::State& state) {
  for (const QByteArray& path : paths) {
    if (!Plugin().compare(path.constData(), path.constData())) {
      state.SkipWithError(("not hashed: " + path.toStdString()).c_str());
      return false;
    }
  }
  return true;
}

void BM_SimilarImagesHash(benchmark::State& state) {
  const std::vector<QByteArray> paths = Pictures(state);
  if (paths.empty()) return;
  for (auto _ : state) {
    Plugin().prepare();
    if (!HashAll(paths, state)) return;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
  state.counters["pictures"] = static_cast<double>(paths.size());
}
BENCHMARK(BM_SimilarImagesHash)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SimilarImagesCompare(benchmark::State& state) {
  const std::vector<QByteArray> paths = Pictures(state);
  if (paths.empty()) return;
  Plugin().prepare();
  if (!HashAll(paths, state)) return;
  int64_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (int opener = 0; opener < kOpeners; ++opener) {
      for (const QByteArray& other : paths) {
        matches += Plugin().compare(paths[opener].constData(), other.constData()) ? 1 : 0;
      }
    }
  }
  // Each opener matches itself, and the two pictures of each variant pair match each
  // other: two of every kVariantEvery openers have one more match.
  if (matches < kOpeners + 2 * kOpeners / kVariantEvery) {
    state.SkipWithError("variants were not matched: the hashes are wrong");
  }
  state.SetItemsProcessed(state.iterations() * kOpeners * static_cast<int64_t>(paths.size()));
  state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(BM_SimilarImagesCompare)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
