/*
 * Keeps one status line on a terminal and prints log lines above it. A panel update stores its
 * text and redraws the whole line; a log line erases the status line, takes its place and has it
 * drawn again below. The mutex covers both the stored panels and the writing, so calls from
 * several threads do not mix their output.
 */
#include "cli/cli_reporter.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <QVector>
#include <algorithm>

namespace twinbane {

TStderrReporter::TStderrReporter(std::FILE* out, bool enabled) : out_(out), enabled_(enabled) {}

TStderrReporter::~TStderrReporter() { Finish(); }

void TStderrReporter::SetPanelText(int panel, const QString& text) {
  if (!enabled_ || panel < 0 || panel >= kStatusPanelCount) return;
  std::lock_guard<std::mutex> lock(mutex_);
  panels_[panel] = text;
  Redraw();
}

void TStderrReporter::AddLogLine(const QString& line) {
  if (!enabled_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (line_shown_) std::fputs("\r\x1b[K", out_);
  const QByteArray bytes = line.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out_);
  std::fputc('\n', out_);
  line_shown_ = false;
  Redraw();
}

void TStderrReporter::Finish() {
  if (!enabled_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // The flag makes a repeated call harmless, such as an explicit Finish followed by the
  // destructor's.
  if (line_shown_) std::fputs("\r\x1b[K", out_);
  line_shown_ = false;
  std::fflush(out_);
}

QString TStderrReporter::StatusLine(const std::array<QString, kStatusPanelCount>& panels,
                                    int width) {
  QString line;
  for (const QString& panel : panels) {
    if (panel.isEmpty()) continue;
    if (!line.isEmpty()) line += QStringLiteral(" | ");
    line += panel;
  }
  // Cut by characters, never inside a surrogate pair.
  const int limit = std::max(width, 1);
  const QVector<uint> code_points = line.toUcs4();
  if (code_points.size() > limit) {
    return QString::fromUcs4(code_points.constData(), limit);
  }
  return line;
}

void TStderrReporter::Redraw() {
  // One column stays free, 79 of 80, so the cursor does not wrap to the next row, where "\r" could
  // no longer reach the start of the line.
  const QByteArray bytes = StatusLine(panels_, Width() - 1).toUtf8();
  std::fputs("\r", out_);
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out_);
  // Clears what a longer previous line left behind; erasing after the text rather than before it
  // avoids flicker.
  std::fputs("\x1b[K", out_);
  std::fflush(out_);
  line_shown_ = true;
}

int TStderrReporter::Width() const {
  // Asked at each redraw, so a resized window is noticed; 80 stands in when the stream has no
  // terminal size.
  winsize size{};
  if (::ioctl(::fileno(out_), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace twinbane
