#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QTextBrowser>
#include <QUrl>

namespace twinbane {

// Takes the desktop's place for the file URLs the window asks it to open, for the
// recorder's lifetime: they are kept here and no program starts. The desktop hands a
// URL to a method of an object by name; a text browser's anchorClicked signal takes a
// URL and does nothing else, so it serves.
class TDesktopRecorder {
 public:
  TDesktopRecorder() {
    QObject::connect(&receiver_, &QTextBrowser::anchorClicked,
                     [this](const QUrl& url) { urls_ << url; });
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &receiver_, "anchorClicked");
  }
  ~TDesktopRecorder() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  TDesktopRecorder(const TDesktopRecorder&) = delete;
  TDesktopRecorder& operator=(const TDesktopRecorder&) = delete;

  const QList<QUrl>& urls() const { return urls_; }

 private:
  QTextBrowser receiver_;
  QList<QUrl> urls_;
};

}  // namespace twinbane
