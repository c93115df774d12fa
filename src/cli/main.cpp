#include <QCoreApplication>
#include <cstdio>
#include <cstring>

// The command-line scanner. The options and the scan itself grow here.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("twinbane-scan %s\n", TWINBANE_VERSION);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("Usage: twinbane-scan [OPTIONS] PATH...\n");
      return 0;
    }
  }
  std::fprintf(stderr, "Usage: twinbane-scan [OPTIONS] PATH...\n");
  return 2;
}
