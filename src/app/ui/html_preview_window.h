#pragma once

#include <QDialog>
#include <QTextBrowser>
#include <QUrl>

namespace twinbane {

// The browser of the preview: it shows local pages only. Links are not followed and
// nothing is fetched from elsewhere, so an exported list that names a remote image
// or page cannot make the program reach out; a text browser runs no scripts.
class TPreviewBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  explicit TPreviewBrowser(QWidget* parent = nullptr);
  // Shows the page in a local file; "about:blank" (or an empty text) blanks it.
  void Navigate(const QString& path);
  QVariant loadResource(int type, const QUrl& name) override;
};

// frmHtmlPreview: the exported list shown in a modal window of its own.
class TfrmHtmlPreview : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmHtmlPreview(QWidget* parent = nullptr);
  TPreviewBrowser* Browser() const { return browser_; }

 private:
  TPreviewBrowser* browser_ = nullptr;  // wbrHtmlPreview
};

}  // namespace twinbane
