/*
 * Previews one file at a time on a page of a stacked widget, either in a floating tool window or
 * docked into a panel of the host. ShowFile clears what the last file left, then offers the new
 * one to a chain of loaders (picture, plain text, GIF, web page, RTF, plug-in) until one accepts
 * it; a loader that returns false passes the file on. The active page then decides the status
 * line, which is worked out again after a resize or a change of code page. Place moves the window
 * between its two homes, while a timer and the mouse handlers give the keyboard focus back to the
 * host.
 */
#include "app/ui/viewer_window.h"

#include <sys/stat.h>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTextCodec>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#ifdef TWINBANE_HAVE_KSYNTAX
#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/SyntaxHighlighter>
#include <KSyntaxHighlighting/Theme>
#endif

#include "app/ui/accessible_names.h"
#include "app/ui/own_controls.h"
#include "app/ui/rtf_document.h"
#include "app/ui/viewer_plugin_host.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/file_names.h"
#include "platform/file_ops.h"
#include "text/extension_list.h"

namespace twinbane {

namespace {

// The part of a file's name after its last "." (empty without one).
QString SuffixOf(const QString& path) {
  const QString name = NameOf(path);
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  // "a.tar.gz" gives "gz", ".profile" gives "profile" and "name." gives an empty string.
  return dot < 0 ? QString() : name.mid(dot + 1);
}

// Stopping or resizing the plug-in that shows the current file, when one does; a
// plug-in that fails at it is left alone.
void CallShowingPlugin(TViewerPluginHost* plugins, void (TViewerPluginHost::*call)()) {
  // An empty plug-in name means that no plug-in holds the file, so nothing is called.
  if (plugins == nullptr || plugins->CurrentPluginName().isEmpty()) return;
  try {
    (plugins->*call)();
  } catch (...) {
  }
}

// Text longer than this is shown without highlighting: the highlighter works through
// the whole text at once, which would hold the window for long.
constexpr qint64 kHighlightLimit = 2 * 1024 * 1024;

// The picture extensions the viewer shows as pictures (each taken with its dot).
constexpr const char* kImageExtensions[] = {
    "bmp", "ico", "wmf",  "emf", "jfif", "jpg", "jpe", "jpeg", "rle", "dib", "win", "vst", "vda",
    "tga", "icb", "tiff", "tif", "fax",  "eps", "pcx", "pcc",  "scr", "rpf", "rla", "sgi", "rgba",
    "rgb", "bw",  "psd",  "pdd", "ppm",  "pgm", "pbm", "cel",  "pic", "pcd", "cut", "psp", "png"};

// The position in this list is cast to TCodePage and back, so the order must match that enum.
const char* const kCodePageEntries[] = {"WIN", "KOI", "ISO", "DOS"};

// Floating: a tool window on top of the main window, with a system menu and a
// maximize box.
constexpr Qt::WindowFlags kFloatingFlags = Qt::Tool | Qt::WindowTitleHint |
                                           Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                                           Qt::WindowCloseButtonHint;

// In the default rounding mode ties go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

#ifdef TWINBANE_HAVE_KSYNTAX
// The syntax definitions, read once on first use and kept for the whole run.
KSyntaxHighlighting::Repository& SyntaxRepository() {
  // Allocated once and not deleted, so the reference stays valid even while static objects are
  // destroyed at exit.
  static KSyntaxHighlighting::Repository* repository = new KSyntaxHighlighting::Repository();
  return *repository;
}
#endif

}  // namespace

// ---- pictures ------------------------------------------------------------------------

TShownPicture FitPicture(QSize picture, QSize control) {
  const int big_w = picture.width();
  const int big_h = picture.height();
  const int cw = control.width();
  const int ch = control.height();
  // An empty picture or a control without room would lead to a division by zero below.
  if (big_w <= 0 || big_h <= 0 || cw <= 0 || ch <= 0) return {};
  TShownPicture shown;
  // The picture is only ever made smaller. For 1600x1200 in a 400x400 control the width is the
  // least of 1600, 400 and 533, so 400; the height is then the least of 1200, 300 and 400, so 300.
  shown.width = std::min({big_w, cw, RoundHalfEven(static_cast<double>(ch) / big_h * big_w)});
  shown.height =
      std::min({big_h, RoundHalfEven(static_cast<double>(shown.width) / big_w * big_h), ch});
  // The mean of both scales, since rounding can set them apart. 1000x16 in 100x100 is shown as
  // 100x2: 10 % across and 12.5 % down give 11.
  shown.percent = RoundHalfEven(
      (static_cast<double>(shown.width) / big_w + static_cast<double>(shown.height) / big_h) * 100 /
      2);
  return shown;
}

QString PictureStatus(QSize picture, QSize control) {
  const TShownPicture shown = FitPicture(picture, control);
  // 1600x1200 in a 400x400 control reads "1600x1200 :: 400x300 :: 25%".
  return QStringLiteral("%1x%2 :: %3x%4 :: %5%")
      .arg(picture.width())
      .arg(picture.height())
      .arg(shown.width)
      .arg(shown.height)
      .arg(shown.percent);
}

TPictureView::TPictureView(QWidget* parent) : QWidget(parent) {
  // The layout ignores the view's size hint, so the page sets the size of the view and a large
  // picture cannot push the window wider.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  // Clicks on the picture are clicks on the viewer.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The view holds either an image or a movie; setting one drops the other, and the other methods
// take the movie first.
void TPictureView::SetImage(const QImage& image) {
  movie_ = nullptr;
  image_ = image;
  update();
}

// The movie is borrowed, not owned; TfrmViewer keeps it in movie_. Each new frame asks for a
// repaint.
void TPictureView::SetMovie(QMovie* movie) {
  image_ = QImage();
  movie_ = movie;
  if (movie != nullptr) connect(movie, &QMovie::frameChanged, this, [this] { update(); });
  update();
}

void TPictureView::Clear() {
  image_ = QImage();
  movie_ = nullptr;
  update();
}

QSize TPictureView::PictureSize() const {
  if (movie_ != nullptr) return movie_->currentImage().size();
  return image_.size();
}

// Both branches come to the same test: one side reaching the view's is enough. A 200x100 picture
// in a 200x300 view counts as stretched, although fitting then leaves its size alone.
bool TPictureView::Stretched() const {
  const QSize picture = PictureSize();
  if (picture.isEmpty()) return false;
  if (movie_ != nullptr) {
    // A movie narrower and lower than the view keeps its size.
    return !(picture.width() < width() && picture.height() < height());
  }
  return picture.width() >= width() || picture.height() >= height();
}

QRect TPictureView::ShownRect() const {
  const QSize picture = PictureSize();
  if (picture.isEmpty() || width() <= 0 || height() <= 0) return {};
  QSize shown = picture;
  if (Stretched()) {
    const int big_w = picture.width();
    const int big_h = picture.height();
    if (movie_ != nullptr) {
      // Here the height is worked out from the view's width, not from the rounded shown width. A
      // 400x200 movie in a 100x100 view gets the width 100 and the height 200 * 100 / 400 = 50.
      shown = QSize(std::min({big_w, width(), RoundHalfEven(double(height()) / big_h * big_w)}),
                    std::min({big_h, RoundHalfEven(double(big_h) * width() / big_w), height()}));
    } else {
      const TShownPicture fit = FitPicture(picture, size());
      shown = QSize(fit.width, fit.height);
    }
  }
  // What is left over is split evenly: a 100x50 picture in a 100x100 view starts 25 pixels down.
  return QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void TPictureView::paintEvent(QPaintEvent*) {
  const QImage frame = movie_ != nullptr ? movie_->currentImage() : image_;
  // After Clear there is no frame, and only the widget's background stays.
  if (frame.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(ShownRect(), frame);
}

// ---- browser -------------------------------------------------------------------------

TViewerBrowser::TViewerBrowser(QWidget* parent) : QTextBrowser(parent) {
  // Links never take the viewer away from the file; only anchors inside it scroll.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  // With the opening of links switched off a click is still reported, and AnchorClicked decides
  // what it does.
  connect(this, &QTextBrowser::anchorClicked, this, &TViewerBrowser::AnchorClicked);
}

// Resets everything loadResource consults, so a new page cannot pick up parts or relative paths of
// the last one.
void TViewerBrowser::Blank() {
  mht_ = false;
  mht_root_.clear();
  mht_parts_.clear();
  address_.clear();
  clear();
  document()->setBaseUrl(QUrl());
}

bool TViewerBrowser::ShowHtmlFile(const QString& path) {
  const std::optional<QByteArray> bytes = ReadFileBytes(path);
  if (!bytes) return false;
  // Blanked only after the read succeeded; a file that cannot be read leaves the browser as it
  // was.
  Blank();
  address_ = path;
  // Pages that name no character set are taken as UTF-8, the system's own.
  QTextCodec* codec = QTextCodec::codecForHtml(*bytes, QTextCodec::codecForName("UTF-8"));
  // The address and the base must be set before setHtml, because the document may ask loadResource
  // for its pictures from then on.
  document()->setBaseUrl(FileUrl(path));
  setHtml(codec->toUnicode(*bytes));
  return true;
}

bool TViewerBrowser::ShowMhtFile(const QString& path) {
  const std::optional<QByteArray> bytes = ReadFileBytes(path, kMhtMaxInput);
  if (!bytes) return false;
  const TMhtDocument page = ReadMht(*bytes);
  // An archive without an HTML part is refused before anything shown is touched.
  if (!page.has_html) return false;
  Blank();
  address_ = path;
  // Set before setHtml, so that requests for the page's resources go to the parts and not to the
  // disk.
  mht_ = true;
  mht_root_ = page.root_location;
  const QUrl root(page.root_location);
  for (auto it = page.resources.cbegin(); it != page.resources.cend(); ++it) {
    // Each part is stored under its own key and, when the page has a root location, also under the
    // address resolved against it. A part "img/a.png" is thus found by its short and its full
    // name.
    mht_parts_.insert(it.key(), it.value().bytes);
    if (!page.root_location.isEmpty()) {
      mht_parts_.insert(root.resolved(QUrl(it.key())).toString(), it.value().bytes);
    }
  }
  setHtml(page.html);
  return true;
}

QVariant TViewerBrowser::loadResource(int type, const QUrl& name) {
  if (mht_) {
    // A saved page shows only what its own file holds.
    auto found = mht_parts_.constFind(name.toString());
    // The name may be relative while the part is stored under its full address, so the lookup is
    // repeated with the resolved form.
    if (found == mht_parts_.cend() && !mht_root_.isEmpty()) {
      found = mht_parts_.constFind(QUrl(mht_root_).resolved(name).toString());
    }
    if (found != mht_parts_.cend()) return *found;
    // Returning here keeps a part that is not in the archive from being looked for on the disk.
    return {};
  }
  QUrl url = name;
  // A picture "img/a.png" in a page is looked for in the folder img beside the page's file.
  if (url.isRelative()) url = FileUrl(address_).resolved(url);
  // Local files only: nothing with a host or another scheme is ever fetched. The file
  // is read here, by its own bytes, as Qt would read it by a converted name.
  if (!url.isLocalFile() || !url.host().isEmpty()) return {};
  Q_UNUSED(type);
  const std::optional<QByteArray> bytes = ReadFileBytes(PathOfFileUrl(url));
  // The bytes are returned undecoded whatever type was asked for; a file that cannot be read gives
  // an invalid value.
  return bytes ? QVariant(*bytes) : QVariant();
}

void TViewerBrowser::AnchorClicked(const QUrl& link) {
  // "#top" has no path and stays on the page, while "other.html#top" has one and is ignored. A
  // full address counts only when it names the very file shown.
  const bool same_page = link.isRelative()
                             ? link.path().isEmpty()
                             : (link.isLocalFile() && PathOfFileUrl(link) == address_);
  if (same_page && link.hasFragment()) scrollToAnchor(link.fragment());
}

// ---- the window ----------------------------------------------------------------------

TfrmViewer::TfrmViewer(QWidget* main_window, TViewerHost* host)
    : QWidget(main_window, kFloatingFlags), host_(host), main_window_(main_window) {
  setObjectName(QStringLiteral("frmViewer"));
  setWindowTitle(QStringLiteral("Viewer"));
  // The main window keeps the focus while the viewer follows its list.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setMinimumSize(200, 150);
  // SetPage below and the event handlers use the controls without checking them, so they are built
  // first.
  BuildControls();
  deactivation_timer_ = new QTimer(this);
  // The timer repeats, so DeactivationTimer looks again every 100 ms until it can hand the focus
  // back.
  deactivation_timer_->setInterval(100);
  connect(deactivation_timer_, &QTimer::timeout, this, &TfrmViewer::DeactivationTimer);
  if (main_window != nullptr) {
    const QRect main = main_window->geometry();
    // Near the main window's top right corner: with the main window at 100,50 and 1000 wide, the
    // viewer starts at 870,80 and ends 30 pixels short of the right edge.
    floating_bounds_ = QRect(main.x() + main.width() - 230, main.y() + 30, 200, 150);
    setGeometry(floating_bounds_);
  }
  SetPage(kMessagePage);
}

TfrmViewer::~TfrmViewer() {
  // The frames belong to the movie; the view lets go of it first.
  gfaGIF->Clear();
}

void TfrmViewer::BuildControls() {
  pgcViewer = Named(new QStackedWidget(this), "pgcViewer");

  auto* tbsMessage = Named(new QWidget(pgcViewer), "tbsMessage");
  lblMessage =
      Named(new QLabel(QStringLiteral("No preview for this file..."), tbsMessage), "lblMessage");
  lblMessage->setAlignment(Qt::AlignCenter);
  lblMessage->setWordWrap(true);
  lblMessage->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* message_layout = new QVBoxLayout(tbsMessage);
  message_layout->addWidget(lblMessage);

  auto* tbsImage = Named(new QWidget(pgcViewer), "tbsImage");
  imgPictureViewer = Named(new TPictureView(tbsImage), "imgPictureViewer");
  auto* image_layout = new QVBoxLayout(tbsImage);
  image_layout->setContentsMargins(0, 0, 0, 0);
  image_layout->addWidget(imgPictureViewer);

  auto* tbsPlainText = Named(new QWidget(pgcViewer), "tbsPlainText");
  memPlainText = Named(new QPlainTextEdit(tbsPlainText), "memPlainText");
  memPlainText->setReadOnly(true);
  memPlainText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  memPlainText->setLineWrapMode(QPlainTextEdit::NoWrap);
  chbWordWrap = Named(new TZuCheckBox(QStringLiteral("Word wrap"), tbsPlainText), "chbWordWrap");
  chbAutoCharTable = Named(new TZuCheckBox(QStringLiteral("Detect the code page"), tbsPlainText),
                           "chbAutoCharTable");
  chbAutoCharTable->setToolTip(
      QStringLiteral("Detect the Cyrillic code page of the text automatically"));
  cbxCharTable = Named(new QComboBox(tbsPlainText), "cbxCharTable");
  for (const char* entry : kCodePageEntries) cbxCharTable->addItem(QString::fromLatin1(entry));
  cbxCharTable->setToolTip(QStringLiteral("Code page of the text"));
  // The filter sees the list take the focus or a click, and stops the timer that would take the
  // focus away.
  cbxCharTable->installEventFilter(this);
  auto* text_options = new QHBoxLayout;
  text_options->setContentsMargins(4, 2, 4, 0);
  text_options->addWidget(chbWordWrap);
  text_options->addWidget(chbAutoCharTable);
  text_options->addWidget(cbxCharTable);
  text_options->addStretch(1);
  auto* text_layout = new QVBoxLayout(tbsPlainText);
  text_layout->setContentsMargins(0, 0, 0, 0);
  text_layout->addWidget(memPlainText, 1);
  text_layout->addLayout(text_options);
  // Detection is on from the start, the list waits for it to be switched off.
  chbAutoCharTable->SetChecked(true);
  cbxCharTable->setEnabled(false);
#ifdef TWINBANE_HAVE_KSYNTAX
  // Owned by the window and attached to no document yet; SetEditorText attaches it when a text is
  // to be highlighted.
  highlighter_ = new KSyntaxHighlighting::SyntaxHighlighter(this);
#endif
  // Connected after the starting state was set, so building the page cannot run these slots.
  connect(chbWordWrap, &TZuCheckBox::Click, this, &TfrmViewer::WordWrapClick);
  connect(chbAutoCharTable, &TZuCheckBox::Click, this, &TfrmViewer::AutoCharTableClick);
  // activated reports a choice by the user only; setting the index from code does not convert the
  // text again.
  connect(cbxCharTable, QOverload<int>::of(&QComboBox::activated), this,
          &TfrmViewer::CharTableSelected);

  auto* tbsGIFImage = Named(new QWidget(pgcViewer), "tbsGIFImage");
  gfaGIF = Named(new TPictureView(tbsGIFImage), "gfaGIF");
  auto* gif_layout = new QVBoxLayout(tbsGIFImage);
  gif_layout->setContentsMargins(0, 0, 0, 0);
  gif_layout->addWidget(gfaGIF);

  auto* tbsBrowser = Named(new QWidget(pgcViewer), "tbsBrowser");
  wbrBrowser = Named(new TViewerBrowser(tbsBrowser), "wbrBrowser");
  connect(wbrBrowser, &QTextBrowser::sourceChanged, this, [this] { UpdateViewerStatus(); });
  auto* browser_layout = new QVBoxLayout(tbsBrowser);
  browser_layout->setContentsMargins(0, 0, 0, 0);
  browser_layout->addWidget(wbrBrowser);

  auto* tbsRTF = Named(new QWidget(pgcViewer), "tbsRTF");
  redRTF = Named(new QTextEdit(tbsRTF), "redRTF");
  redRTF->setReadOnly(true);
  redRTF->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  redRTF->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* rtf_layout = new QVBoxLayout(tbsRTF);
  rtf_layout->setContentsMargins(0, 0, 0, 0);
  rtf_layout->addWidget(redRTF);

  auto* tbsMedia = Named(new QWidget(pgcViewer), "tbsMedia");

  auto* tbsPlugin = Named(new QWidget(pgcViewer), "tbsPlugin");
  pnlPlugin = Named(new QWidget(tbsPlugin), "pnlPlugin");
  auto* plugin_layout = new QVBoxLayout(tbsPlugin);
  plugin_layout->setContentsMargins(0, 0, 0, 0);
  plugin_layout->addWidget(pnlPlugin);

  // The order must be that of TPage: SetPage uses the enum value as the index, and ActivePage
  // casts the index back.
  for (QWidget* page :
       {tbsMessage, tbsImage, tbsPlainText, tbsGIFImage, tbsBrowser, tbsRTF, tbsMedia, tbsPlugin}) {
    pgcViewer->addWidget(page);
  }

  btnDisablePreview =
      Named(new QPushButton(QStringLiteral("Disable preview"), this), "btnDisablePreview");
  btnDisablePreview->setAutoDefault(false);
  connect(btnDisablePreview, &QPushButton::clicked, this, [this] {
    host_->DisablePreview();
    CloseViewer();
  });
  btnDock = Named(new QToolButton(this), "btnDock");
  btnDock->setText(QStringLiteral("Dock into the main window"));
  btnDock->setToolTip(btnDock->text());
  btnDock->setCheckable(true);
  btnDock->setToolButtonStyle(Qt::ToolButtonIconOnly);
  btnDock->setIcon(QIcon::fromTheme(QStringLiteral("view-split-left-right"),
                                    style()->standardIcon(QStyle::SP_TitleBarNormalButton)));
  // The click has already toggled the checkable button. The new state is taken from docked_
  // instead, and SetDocked then sets the button to match.
  connect(btnDock, &QToolButton::clicked, this, [this] { SetDocked(!docked_); });
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(4, 2, 4, 0);
  buttons->addWidget(btnDisablePreview);
  buttons->addStretch(1);
  buttons->addWidget(btnDock);

  stbDescription = Named(new QStatusBar(this), "stbDescription");
  stbDescription->setSizeGripEnabled(false);
  status_label_ = new QLabel(stbDescription);
  status_label_->setTextInteractionFlags(Qt::NoTextInteraction);
  stbDescription->addWidget(status_label_, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(pgcViewer, 1);
  layout->addLayout(buttons);
  layout->addWidget(stbDescription);

  for (QWidget* content : std::initializer_list<QWidget*>{imgPictureViewer, memPlainText, gfaGIF,
                                                          wbrBrowser, redRTF, pnlPlugin}) {
    NameAfter(content, this);
  }
  NameAfter(cbxCharTable, chbAutoCharTable);
}

void TfrmViewer::SetPage(TPage page) {
  pgcViewer->setCurrentIndex(page);
  // The page takes the room of the page area now, not at the next layout pass, so the
  // status line measures the picture control as it is shown.
  QWidget* shown = pgcViewer->currentWidget();
  shown->setGeometry(pgcViewer->contentsRect());
  if (shown->layout() != nullptr) shown->layout()->activate();
}

TfrmViewer::TPage TfrmViewer::ActivePage() const {
  return static_cast<TPage>(pgcViewer->currentIndex());
}

QString TfrmViewer::StatusText() const { return status_label_->text(); }

bool TfrmViewer::ShowFile(const QString& file_name) {
  // The plug-in that showed the last file lets go of it before anything else shows.
  StopPluginView();
  SetPage(kMessagePage);
  // The early returns below skip UpdateViewerStatus, so the message page's status text is set here
  // already.
  status_label_->setText(lblMessage->text());
  stbDescription->setToolTip(lblMessage->text());
  movie_.reset();
  gfaGIF->Clear();
  imgPictureViewer->Clear();
  wbrBrowser->Blank();
  redRTF->clear();
  SetEditorText(QString());
  // Repainted at once, because loading the next file can keep the event loop waiting while the old
  // content still stands on screen.
  if (isVisible()) repaint();
  // The code page controls convert raw_text_ again on a later click, so it must not keep the last
  // file's bytes.
  raw_text_ = QByteArray(23, ' ');

  struct stat st;
  // A missing file or a directory leaves the message page up. stat follows links, so a link to a
  // directory is refused too.
  if (::stat(NativePath(file_name).constData(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if (const std::optional<int64_t> limit = host_->MaxSize()) {
    // The limit itself is still allowed: with 1000 a file of 1000 bytes is shown and one of 1001
    // is not. Without a limit, size does not matter.
    if (st.st_size > *limit) return false;
  }
  const QString ext = SuffixOf(file_name);
  // The first loader that succeeds ends the chain. A picture that fails to decode is still offered
  // to the later ones, for example as plain text when its extension is in that list too.
  const bool shown = ShowImage(file_name, ext) || ShowPlainTextFile(file_name, ext) ||
                     ShowGif(file_name, ext) || ShowBrowser(file_name, ext) ||
                     ShowRtf(file_name, ext) || ShowWithPlugin(file_name);
  UpdateViewerStatus();
  return shown;
}

bool TfrmViewer::ShowImage(const QString& path, const QString& ext) {
  const QString lower = ext.toLower();
  const bool listed = std::any_of(std::begin(kImageExtensions), std::end(kImageExtensions),
                                  [&lower](const char* e) { return lower == QLatin1String(e); });
  if (!listed) return false;
  // Read from the file opened by its own bytes; the extension, all Qt would have
  // taken from the name, names the format to try first.
  QFile file;
  if (!OpenFile(file, path, QIODevice::ReadOnly)) return false;
  QImageReader reader(&file, lower.toLatin1());
  // Turns the picture as its metadata asks, so the size in the status line is that of the turned
  // picture.
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  if (image.isNull()) return false;
  imgPictureViewer->SetImage(image);
  SetPage(kImagePage);
  return true;
}

bool TfrmViewer::ShowPlainTextFile(const QString& path, const QString& ext) {
  if (!ExtensionInList(ext, host_->PlainTextExts())) return false;
  const std::optional<QByteArray> read = ReadFileBytes(path);
  if (!read) return false;
  const QByteArray& bytes = *read;
  // The definition must be chosen before ShowConverted, which passes the text to SetEditorText,
  // where the highlighter is attached.
  ChooseHighlighter(ext);
  // The file's own bytes are kept, so each change of code page converts from them and not from
  // text already converted.
  raw_text_ = bytes;
  // Exactly 2097152 bytes are still highlighted; the size is that of the file, not of the
  // converted text.
  highlight_text_ = bytes.size() <= kHighlightLimit;
  ShowConverted(chbAutoCharTable->isChecked(), static_cast<TCodePage>(CharTableIndex()));
  SetPage(kPlainTextPage);
  return true;
}

bool TfrmViewer::ShowGif(const QString& path, const QString& ext) {
  if (!ExtensionInList(ext, QStringLiteral("gif"))) return false;
  auto movie = std::make_unique<QMovie>();
  // The movie reads its frames as it plays: the file, opened by its own bytes,
  // lives as long as the movie.
  auto* file = new QFile;
  // As a child of the movie the file is deleted with it, on the failing returns below too, and
  // only after QMovie's own destructor has run.
  file->setParent(movie.get());
  if (!OpenFile(*file, path, QIODevice::ReadOnly)) return false;
  movie->setFormat("gif");
  movie->setDevice(file);
  // The first frame is decoded here, both to prove that the file can be shown and to give
  // PictureSize a size for the status line.
  if (!movie->isValid() || !movie->jumpToFrame(0) || movie->currentImage().isNull()) {
    return false;
  }
  // Handed over only after the checks, so movie_ stays empty when the file is refused.
  movie_ = std::move(movie);
  gfaGIF->SetMovie(movie_.get());
  movie_->start();
  SetPage(kGifPage);
  return true;
}

bool TfrmViewer::ShowBrowser(const QString& path, const QString& ext) {
  if (!ExtensionInList(ext, QStringLiteral("htm html mht"))) return false;
  const bool mht = ExtensionInList(ext, QStringLiteral("mht"));
  // Only "mht" goes through the archive reader; "htm" and "html" are read as plain pages.
  if (!(mht ? wbrBrowser->ShowMhtFile(path) : wbrBrowser->ShowHtmlFile(path))) return false;
  SetPage(kBrowserPage);
  return true;
}

bool TfrmViewer::ShowRtf(const QString& path, const QString& ext) {
  if (!ExtensionInList(ext, QStringLiteral("rtf"))) return false;
  if (!LoadRtfFileInto(path, redRTF->document())) return false;
  SetPage(kRtfPage);
  return true;
}

bool TfrmViewer::ShowWithPlugin(const QString& path) {
  TViewerPluginHost* plugins = host_->Plugins();
  if (plugins == nullptr) return false;
  // The plug-in draws into the panel of the page it gets.
  SetPage(kPluginPage);
  bool shown = false;
  // An exception from the plug-in counts as a refusal.
  try {
    shown = plugins->ViewFile(path, pnlPlugin);
  } catch (...) {
    shown = false;
  }
  // Otherwise the empty panel would stay up, and later resizes and closes would look for a plug-in
  // to call.
  if (!shown) SetPage(kMessagePage);
  return shown;
}

void TfrmViewer::SetEditorText(const QString& text) {
  QString lines = text;
  // Pairs are replaced first: "a\r\nb" becomes two lines, while the other order would put an empty
  // line between them.
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
#ifdef TWINBANE_HAVE_KSYNTAX
  // Detached before the text changes, so a text over the limit or without a definition is not
  // worked through by the highlighter.
  highlighter_->setDocument(nullptr);
  memPlainText->setPlainText(lines);
  if (highlight_text_ && highlighter_->definition().isValid() && !lines.isEmpty()) {
    highlighter_->setDocument(memPlainText->document());
  }
#else
  memPlainText->setPlainText(lines);
#endif
}

void TfrmViewer::ChooseHighlighter(const QString& ext) {
  highlighter_name_.clear();
#ifdef TWINBANE_HAVE_KSYNTAX
  KSyntaxHighlighting::Repository& repository = SyntaxRepository();
  QString pattern_ext = ext.toLower();
  if (pattern_ext.startsWith(QLatin1Char('.'))) pattern_ext.remove(0, 1);
  // The lookup goes by file name, so one is made up from the extension: "CPP" becomes "file.cpp".
  KSyntaxHighlighting::Definition definition =
      repository.definitionForFileName(QStringLiteral("file.") + pattern_ext);
  if (!definition.isValid() && !pattern_ext.isEmpty()) {
    // A backup copy ("~pas") is highlighted as its original, and the other way round.
    const QString retry = pattern_ext.startsWith(QLatin1Char('~'))
                              ? pattern_ext.mid(1)
                              : QStringLiteral("~") + pattern_ext;
    definition = repository.definitionForFileName(QStringLiteral("file.") + retry);
  }
  // Without a document, the new definition does not set off a highlighting of the text still in
  // the editor.
  highlighter_->setDocument(nullptr);
  highlighter_->setDefinition(definition);
  highlighter_->setTheme(repository.themeForPalette(palette()));
  if (definition.isValid()) highlighter_name_ = definition.name();
#else
  (void)ext;
#endif
}

void TfrmViewer::ShowConverted(bool auto_detect, TCodePage chosen) {
  const TShownText shown = ShowPlainText(raw_text_, auto_detect, chosen);
  unicode_text_ = shown.unicode;
  code_page_name_ = shown.code_page_name;
  // The list shows the code page that detection found. Unicode text has no entry there, so the
  // list keeps its selection.
  if (auto_detect && !shown.unicode) {
    const QSignalBlocker quiet(cbxCharTable);
    cbxCharTable->setCurrentIndex(static_cast<int>(shown.source));
  }
  SetEditorText(shown.text);
}

void TfrmViewer::WordWrapClick() {
  memPlainText->setLineWrapMode(chbWordWrap->isChecked() ? QPlainTextEdit::WidgetWidth
                                                         : QPlainTextEdit::NoWrap);
}

void TfrmViewer::AutoCharTableClick() {
  const bool detect = chbAutoCharTable->isChecked();
  // The list can be used only while detection is off.
  cbxCharTable->setEnabled(!detect);
  {
    const QSignalBlocker quiet(cbxCharTable);
    cbxCharTable->setCurrentIndex(static_cast<int>(TCodePage::kWin));
  }
  // The text as loaded, then, with detection on, in the code page found.
  ShowConverted(detect, TCodePage::kWin);
  UpdateViewerStatus();
}

void TfrmViewer::CharTableSelected(int index) {
  // Guards the cast below; an index outside the known code pages changes nothing.
  if (index < 0 || index >= kCodePageCount) return;
  ShowConverted(false, static_cast<TCodePage>(index));
  UpdateViewerStatus();
  // The list still has the focus after a choice; the timer waits until it loses it and then calls
  // ReturnFocus.
  deactivation_timer_->start();
}

void TfrmViewer::UpdateViewerStatus() {
  QString text;
  switch (ActivePage()) {
    case kMessagePage:
      text = lblMessage->text();
      break;
    case kImagePage:
      // Depends on the current size of the view, so ResizeSteps calls this method again after each
      // resize.
      text = PictureStatus(imgPictureViewer->PictureSize(), imgPictureViewer->size());
      break;
    case kGifPage:
      // A frame count of 0, which QMovie gives when the format cannot tell, is reported as
      // animated.
      text = PictureStatus(gfaGIF->PictureSize(), gfaGIF->size()) + QStringLiteral(" :: ") +
             Text(movie_ != nullptr && movie_->frameCount() == 1 ? tid::kGifSingleFrame
                                                                 : tid::kGifAnimated);
      break;
    case kPlainTextPage:
      // Unicode text has no code page to choose.
      text = chbAutoCharTable->isChecked() || unicode_text_ ? code_page_name_
                                                            : cbxCharTable->currentText().toUpper();
      break;
    case kRtfPage:
      text = QStringLiteral("RTF");
      break;
    case kBrowserPage:
      // A page "index.html" shows "HTML".
      text = SuffixOf(wbrBrowser->Address()).toUpper().trimmed();
      break;
    case kPluginPage: {
      TViewerPluginHost* plugins = host_->Plugins();
      const QString name = plugins != nullptr ? plugins->CurrentPluginName() : QString();
      if (!name.isEmpty()) text = Text(tid::kViewerPluginStatus) + QStringLiteral(": ") + name;
      break;
    }
    case kMediaPage:
      break;
  }
  status_label_->setText(text);
  stbDescription->setToolTip(text);
}

// ---- showing, closing, docking -------------------------------------------------------

bool TfrmViewer::Showing() const {
  // isHidden tells of the viewer's own state, so a viewer in a dock whose window is hidden still
  // counts as showing. Docked also needs it to be a child widget by now, not a window.
  if (docked_) return !isHidden() && !isWindow();
  return !isHidden();
}

void TfrmViewer::ShowViewer() {
  Place(true);
  if (!docked_) raise();
}

void TfrmViewer::CloseViewer() {
  if (!Showing()) return;
  if (docked_) {
    // Docked, the viewer is hidden and not closed, so closeEvent does not run and the plug-in has
    // to be stopped here.
    StopPluginView();
    // The focus in the viewer goes back to the list rather than nowhere.
    const bool had_focus = isAncestorOf(QApplication::focusWidget());
    Place(false);
    if (had_focus) host_->ReturnFocus();
  } else {
    close();
  }
}

void TfrmViewer::Place(bool show) {
  QWidget* dock = host_->DockPanel();
  if (docked_ && show && dock != nullptr) {
    if (parentWidget() != dock) {
      // Changing the parent hides a widget, which is why show() follows even if the viewer was
      // visible before.
      setParent(dock, Qt::Widget);
      if (dock->layout() != nullptr) dock->layout()->addWidget(this);
    }
    QWidget::show();
    return;
  }
  // This also runs when a docked viewer is closed: it leaves the dock's layout and waits as a
  // hidden floating window with its old bounds.
  if (!isWindow()) {
    if (dock != nullptr && dock->layout() != nullptr) dock->layout()->removeWidget(this);
    setParent(main_window_, kFloatingFlags);
    setGeometry(floating_bounds_);
  }
  // A viewer that should be docked but has no dock panel ends up hidden, not floating.
  if (show && !docked_) {
    QWidget::show();
  } else {
    hide();
  }
}

void TfrmViewer::SetDocked(bool docked) {
  if (docked == docked_) return;
  // Read before docked_ changes, because Showing answers by that flag.
  const bool showing = Showing();
  docked_ = docked;
  // setChecked does not emit clicked, so the button's handler is not entered again.
  btnDock->setChecked(docked);
  Place(showing);
  ResizeSteps();
  host_->DockedChanged();
}

QRect TfrmViewer::FloatingBounds() const { return floating_bounds_; }

void TfrmViewer::KeepFloatingBounds() {
  // Only where the floating window really is on screen; the bounds given by the
  // settings stand until then.
  if (isWindow() && isVisible()) floating_bounds_ = geometry();
}

void TfrmViewer::SetFloatingBounds(const QRect& bounds) {
  floating_bounds_ = bounds;
  // While docked the bounds are only remembered; Place applies them when the viewer floats again.
  if (!docked_ && isWindow()) setGeometry(bounds);
}

// Raises the least height from the constructor's 150 to 250; the width stays at 200.
void TfrmViewer::RaiseMinimumHeight() { setMinimumSize(200, 250); }

bool TfrmViewer::WordWrap() const { return chbWordWrap->isChecked(); }
void TfrmViewer::SetWordWrap(bool on) { chbWordWrap->SetChecked(on); }
bool TfrmViewer::AutoCharTable() const { return chbAutoCharTable->isChecked(); }
void TfrmViewer::SetAutoCharTable(bool on) { chbAutoCharTable->SetChecked(on); }
// A list without a selection reports -1, which is taken as the first code page so that the cast in
// ShowPlainTextFile gets a valid index.
int TfrmViewer::CharTableIndex() const { return std::max(0, cbxCharTable->currentIndex()); }
void TfrmViewer::SetCharTableIndex(int index) {
  if (index >= 0 && index < cbxCharTable->count()) cbxCharTable->setCurrentIndex(index);
}

void TfrmViewer::StopPluginView() {
  if (ActivePage() == kPluginPage)
    CallShowingPlugin(host_->Plugins(), &TViewerPluginHost::StopView);
}

// What depends on the viewer's size or place is brought up to date here: the two picture views,
// the plug-in's panel and the status line.
void TfrmViewer::ResizeSteps() {
  imgPictureViewer->update();
  gfaGIF->update();
  PluginPanelResized();
  UpdateViewerStatus();
}

void TfrmViewer::PluginPanelResized() {
  if (ActivePage() == kPluginPage) CallShowingPlugin(host_->Plugins(), &TViewerPluginHost::Resize);
}

void TfrmViewer::DeactivationTimer() {
  // While the user works in the list the timer keeps running and tries again at its next tick.
  if (QApplication::focusWidget() == cbxCharTable) return;
  deactivation_timer_->stop();
  host_->ReturnFocus();
}

// ---- events --------------------------------------------------------------------------

void TfrmViewer::keyPressEvent(QKeyEvent* event) {
  // Escape does all that the button does: it switches the preview off in the host and closes the
  // viewer. With a modifier held the key is passed on.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    btnDisablePreview->click();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TfrmViewer::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  UpdateViewerStatus();
  if (isWindow()) raise();
  // Shown while the list's row holds no file (the window manager, a restore): it
  // closes again once the showing is done.
  if (!host_->CurrentRowHoldsFile()) {
    // The row is checked again when the call runs, since the list may have moved to a file in the
    // meantime.
    QTimer::singleShot(0, this, [this] {
      if (!host_->CurrentRowHoldsFile()) CloseViewer();
    });
  }
}

void TfrmViewer::closeEvent(QCloseEvent* event) {
  StopPluginView();
  // A tick after closing would still call ReturnFocus and move the focus for no visible reason.
  deactivation_timer_->stop();
  QWidget::closeEvent(event);
}

void TfrmViewer::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  KeepFloatingBounds();
}

void TfrmViewer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  KeepFloatingBounds();
  ResizeSteps();
}

void TfrmViewer::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The same event comes when the window loses activation; only becoming the active window counts.
  if (event->type() == QEvent::ActivationChange && isWindow() && isActiveWindow()) {
    ResizeSteps();
    // An activated viewer gives the focus back at the next tick, unless the code page list has
    // taken it by then.
    deactivation_timer_->start();
  }
}

void TfrmViewer::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  // The message label and the picture views let the mouse through, so clicks on them arrive here
  // too.
  host_->ReturnFocus();
}

void TfrmViewer::mouseDoubleClickEvent(QMouseEvent* event) {
  QWidget::mouseDoubleClickEvent(event);
  host_->ReturnFocus();
}

bool TfrmViewer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cbxCharTable &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)) {
    // The list keeps the focus while the user works with it.
    deactivation_timer_->stop();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace twinbane
