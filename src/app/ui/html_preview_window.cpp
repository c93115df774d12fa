#include "app/ui/html_preview_window.h"

#include <QVBoxLayout>

#include "platform/file_ops.h"

namespace twinbane {

TPreviewBrowser::TPreviewBrowser(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
}

void TPreviewBrowser::Navigate(const QString& path) {
  if (path.isEmpty() || path == QLatin1String("about:blank")) {
    clear();
    return;
  }
  setSource(FileUrl(AbsolutePath(path)));
}

QVariant TPreviewBrowser::loadResource(int type, const QUrl& name) {
  // Only the page itself and files beside it are read; anything with a host or a
  // scheme other than a local file stays unloaded.
  if (!name.isLocalFile() && !name.isRelative()) return {};
  if (!name.host().isEmpty()) return {};
  // Read here by the file's own bytes; Qt would open a name converted from the URL.
  Q_UNUSED(type);
  const QUrl url = name.isRelative() ? source().resolved(name) : name;
  const std::optional<QByteArray> bytes = ReadFileBytes(PathOfFileUrl(url));
  return bytes ? QVariant(*bytes) : QVariant();
}

TfrmHtmlPreview::TfrmHtmlPreview(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmHtmlPreview"));
  setWindowTitle(QStringLiteral("HTML preview"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
  browser_ = new TPreviewBrowser(this);
  browser_->setObjectName(QStringLiteral("wbrHtmlPreview"));
  browser_->setAccessibleName(QStringLiteral("HTML preview"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
}

}  // namespace twinbane
