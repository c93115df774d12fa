#include "pdf_view.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <poppler-qt5.h>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace twinbane::pdf_viewer {

namespace {

// The widest page picture drawn, in device pixels: a very wide panel would otherwise ask
// for an enormous picture.
constexpr int kMaxRenderWidth = 8000;

// The plug-in cannot see the program's language; its few captions follow the locale,
// the user's own choice: Russian for a Russian locale, English otherwise.
bool RussianCaptions() { return QLocale().language() == QLocale::Russian; }

QString Caption(const char* english, const char* russian) {
  return QString::fromUtf8(RussianCaptions() ? russian : english);
}

}  // namespace

std::unique_ptr<Poppler::Document> OpenDocument(const QByteArray& path) {
  if (path.isEmpty() || path.contains('\0')) return nullptr;
  // A damaged file is answered by refusing it; the library's own complaints about each
  // broken object would only fill the program's error output.
  static const bool quiet = [] {
    Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
    return true;
  }();
  (void)quiet;
  // The file is opened by its bytes, and the library reads it through this process's
  // name for the open descriptor, which is plain ASCII: no conversion of the name to
  // text can change which file is read. A pipe or a folder is refused before it blocks.
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st {};
  std::unique_ptr<Poppler::Document> document;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    document.reset(Poppler::Document::load(QStringLiteral("/proc/self/fd/%1").arg(fd)));
  }
  ::close(fd);
  if (document == nullptr || document->isLocked() || document->numPages() < 1) return nullptr;
  document->setRenderHint(Poppler::Document::Antialiasing);
  document->setRenderHint(Poppler::Document::TextAntialiasing);
  return document;
}

TPdfView::TPdfView(std::unique_ptr<Poppler::Document> document, QWidget* panel)
    : QWidget(panel), document_(std::move(document)), panel_(panel) {
  setObjectName(QStringLiteral("PdfView"));

  scroll_area_ = new QScrollArea(this);
  scroll_area_->setObjectName(QStringLiteral("PdfPageArea"));
  scroll_area_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll_area_->setAccessibleName(Caption("Page", "Страница"));
  scroll_area_->setFocusPolicy(Qt::StrongFocus);
  scroll_area_->installEventFilter(this);
  page_picture_ = new QLabel;
  page_picture_->setObjectName(QStringLiteral("PdfPagePicture"));
  page_picture_->setAlignment(Qt::AlignCenter);
  scroll_area_->setWidget(page_picture_);
  scroll_area_->setWidgetResizable(false);

  previous_button_ = new QPushButton(QIcon::fromTheme(QStringLiteral("go-previous")),
                                     Caption("Previous page", "Предыдущая страница"), this);
  previous_button_->setObjectName(QStringLiteral("btnPreviousPage"));
  next_button_ = new QPushButton(QIcon::fromTheme(QStringLiteral("go-next")),
                                 Caption("Next page", "Следующая страница"), this);
  next_button_->setObjectName(QStringLiteral("btnNextPage"));
  page_number_ = new QLabel(this);
  page_number_->setObjectName(QStringLiteral("lblPageNumber"));
  page_number_->setAlignment(Qt::AlignCenter);
  connect(previous_button_, &QPushButton::clicked, this, [this] { ShowPage(page_ - 1); });
  connect(next_button_, &QPushButton::clicked, this, [this] { ShowPage(page_ + 1); });

  auto* bar = new QHBoxLayout;
  bar->addWidget(previous_button_);
  bar->addStretch();
  bar->addWidget(page_number_);
  bar->addStretch();
  bar->addWidget(next_button_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(bar);
  layout->addWidget(scroll_area_, 1);

  // The panel is the host's: it has no layout of ours, so the view follows its size by
  // itself as well as on the host's resize call.
  panel_->installEventFilter(this);
  setGeometry(panel_->rect());
  show();
}

TPdfView::~TPdfView() {
  if (panel_ != nullptr) panel_->removeEventFilter(this);
}

int TPdfView::PageCount() const { return document_->numPages(); }

QImage TPdfView::RenderPage(int page) const {
  const std::unique_ptr<Poppler::Page> pdf_page(document_->page(page));
  if (pdf_page == nullptr) return {};
  const QSizeF points = pdf_page->pageSizeF();
  if (points.width() <= 0 || points.height() <= 0) return {};
  const qreal ratio = devicePixelRatioF();
  // The width the picture may take inside the frame, leaving room for the vertical
  // scroll bar that a page drawn at full width usually needs.
  int width = this->width() - 2 * scroll_area_->frameWidth() -
              scroll_area_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_area_);
  width = std::clamp(static_cast<int>(width * ratio), 16, kMaxRenderWidth);
  const double dpi = width * 72.0 / points.width();
  QImage image = pdf_page->renderToImage(dpi, dpi);
  image.setDevicePixelRatio(ratio);
  return image;
}

bool TPdfView::ShowFirstPage() {
  const QImage first = RenderPage(0);
  if (first.isNull()) return false;
  page_ = 0;
  rendered_width_ = width();
  page_picture_->setPixmap(QPixmap::fromImage(first));
  page_picture_->adjustSize();
  UpdateControls();
  return true;
}

void TPdfView::ShowPage(int page) {
  page = std::clamp(page, 0, PageCount() - 1);
  const QImage image = RenderPage(page);
  page_ = page;
  rendered_width_ = width();
  // A page that cannot be drawn shows empty rather than as the page before it.
  page_picture_->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
  page_picture_->adjustSize();
  scroll_area_->verticalScrollBar()->setValue(0);
  UpdateControls();
}

void TPdfView::FollowPanel() {
  if (panel_ == nullptr) return;
  if (geometry() != panel_->rect()) setGeometry(panel_->rect());
  if (width() != rendered_width_) ShowPage(page_);
}

void TPdfView::UpdateControls() {
  page_number_->setText(QStringLiteral("%1 / %2").arg(page_ + 1).arg(PageCount()));
  page_number_->setAccessibleName(
      Caption("Page %1 of %2", "Страница %1 из %2").arg(page_ + 1).arg(PageCount()));
  previous_button_->setEnabled(page_ > 0);
  next_button_->setEnabled(page_ + 1 < PageCount());
}

bool TPdfView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == panel_ && event->type() == QEvent::Resize) {
    FollowPanel();
  } else if (watched == scroll_area_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_PageDown) {
      ShowPage(page_ + 1);
      return true;
    }
    if (key->key() == Qt::Key_PageUp) {
      ShowPage(page_ - 1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace twinbane::pdf_viewer
