#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "text/cyrillic_codepages.h"
#include "text/mht_reader.h"

class QComboBox;
class QLabel;
class QMovie;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QTextEdit;
class QTimer;
class QToolButton;

namespace KSyntaxHighlighting {
class SyntaxHighlighter;
}

namespace twinbane {

class TViewerPluginHost;
class TZuCheckBox;

// What the viewer asks of the window whose list it previews.
class TViewerHost {
 public:
  virtual ~TViewerHost() = default;
  // The blank-separated extensions shown as plain text.
  virtual QString PlainTextExts() const = 0;
  // The largest file shown, when the size limit is on.
  virtual std::optional<int64_t> MaxSize() const = 0;
  // Whether the list's current row holds a file.
  virtual bool CurrentRowHoldsFile() const = 0;
  // The main window and then its list take the focus (when they can).
  virtual void ReturnFocus() = 0;
  // The viewer option goes off (the viewer's own button and Escape).
  virtual void DisablePreview() = 0;
  // The viewer plug-ins, the last kind of file the viewer tries; may be null.
  virtual TViewerPluginHost* Plugins() = 0;
  // The panel of the main window the viewer docks into.
  virtual QWidget* DockPanel() = 0;
  // The viewer was docked or undocked: its file is shown again.
  virtual void DockedChanged() = 0;
};

// The size a picture of `picture` pixels is shown at in a control of `control` pixels,
// and the share of its natural size that is, in percent: w = min(W, control width,
// round(control height / H × W)), h = min(H, round(w / W × H), control height),
// p = round((w / W + h / H) × 100 / 2), rounding half to even. An empty picture or
// control shows nothing (0 × 0, 0 %).
struct TShownPicture {
  int width = 0;
  int height = 0;
  int percent = 0;
};
TShownPicture FitPicture(QSize picture, QSize control);
// "W x H :: w x h :: p%".
QString PictureStatus(QSize picture, QSize control);

// The picture control imgPictureViewer and the animator gfaGIF: the picture (or the
// movie's current frame) at its natural size in the middle while it fits, otherwise
// shrunk proportionally to fit. Mouse clicks go on to the window.
class TPictureView : public QWidget {
  Q_OBJECT
 public:
  explicit TPictureView(QWidget* parent = nullptr);
  void SetImage(const QImage& image);
  // Shows the movie's frames; the view does not own it.
  void SetMovie(QMovie* movie);
  void Clear();
  // The natural size of the picture or the movie's frames.
  QSize PictureSize() const;
  // Where the picture is drawn inside the view.
  QRect ShownRect() const;
  // The picture is shrunk to fit (it reaches the edge of the view in one direction).
  bool Stretched() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
  QPointer<QMovie> movie_;
};

// The browser wbrBrowser. It shows a local HTML file or a saved web page (MHT) from the
// parts of its own file; it fetches nothing from the network, follows no links out of
// the page and runs no scripts.
class TViewerBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  explicit TViewerBrowser(QWidget* parent = nullptr);
  // False when the file cannot be read.
  bool ShowHtmlFile(const QString& path);
  bool ShowMhtFile(const QString& path);
  void Blank();
  // The file shown.
  QString Address() const { return address_; }
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  void AnchorClicked(const QUrl& link);
  QString address_;
  bool mht_ = false;
  QString mht_root_;
  // The parts of the saved page by their location (as written and resolved against
  // the page's own location) and by "cid:" and their content id.
  QHash<QString, QByteArray> mht_parts_;
};

// The file viewer frmViewer: previews the file of the list's current row. It floats
// above the main window or is docked into the main window's pnlViewerDock.
class TfrmViewer : public QWidget {
  Q_OBJECT
 public:
  // The pages of pgcViewer, in their order.
  enum TPage : int {
    kMessagePage = 0,  // tbsMessage
    kImagePage,        // tbsImage
    kPlainTextPage,    // tbsPlainText
    kGifPage,          // tbsGIFImage
    kBrowserPage,      // tbsBrowser
    kRtfPage,          // tbsRTF
    kMediaPage,        // tbsMedia (never shown)
    kPluginPage,       // tbsPlugin
  };

  // main_window: the window it stays on top of (its parent).
  TfrmViewer(QWidget* main_window, TViewerHost* host);
  ~TfrmViewer() override;

  // Shows the file and answers whether some page could show it: a picture, plain
  // text, an animated GIF, an HTML or MHT page, an RTF document or a viewer plug-in,
  // tried in that order. A missing file, one over the size limit or one nobody can
  // show answers false.
  bool ShowFile(const QString& file_name);
  // Rebuilds the status line from the active page.
  void UpdateViewerStatus();
  TPage ActivePage() const;
  QString StatusText() const;
  // The plain text as loaded, before any code page conversion, and the code page the
  // text was found or chosen to be in.
  QByteArray RawText() const { return raw_text_; }
  QString CodePageName() const { return code_page_name_; }
  // The name of the syntax definition the plain text is highlighted with; empty
  // without highlighting.
  QString HighlighterName() const { return highlighter_name_; }

  // Shown (floating or docked) or not.
  bool Showing() const;
  // Shows the viewer as it is placed (floating on top, or in the dock panel) without
  // taking the focus from the main window.
  void ShowViewer();
  // Closes it; a plug-in that shows the file is told first.
  void CloseViewer();

  // Docked into the main window's panel or floating. Docking keeps the floating
  // bounds; a closed viewer keeps its place and shows there again.
  bool Docked() const { return docked_; }
  void SetDocked(bool docked);
  // The floating position and size, also while docked.
  QRect FloatingBounds() const;
  void SetFloatingBounds(const QRect& bounds);
  // The minimum height grows to 250 once the main window has started.
  void RaiseMinimumHeight();

  // The plain-text page's options (kept with the settings).
  bool WordWrap() const;
  void SetWordWrap(bool on);
  bool AutoCharTable() const;
  void SetAutoCharTable(bool on);
  int CharTableIndex() const;
  void SetCharTableIndex(int index);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void SetPage(TPage page);
  bool ShowImage(const QString& path, const QString& ext);
  bool ShowPlainTextFile(const QString& path, const QString& ext);
  bool ShowGif(const QString& path, const QString& ext);
  bool ShowBrowser(const QString& path, const QString& ext);
  bool ShowRtf(const QString& path, const QString& ext);
  bool ShowWithPlugin(const QString& path);
  // Puts text into the editor, highlighted by the current definition when it is not
  // too long to highlight at once.
  void SetEditorText(const QString& text);
  void ChooseHighlighter(const QString& ext);
  void ShowConverted(bool auto_detect, TCodePage chosen);
  void WordWrapClick();
  void AutoCharTableClick();
  void CharTableSelected(int index);
  void DeactivationTimer();
  void ResizeSteps();
  void StopPluginView();
  void PluginPanelResized();
  void KeepFloatingBounds();
  // Puts the viewer where it belongs: in the dock panel while docked and shown,
  // otherwise a floating window (hidden while docked and closed).
  void Place(bool show);

  TViewerHost* host_ = nullptr;
  QWidget* main_window_ = nullptr;
  QStackedWidget* pgcViewer = nullptr;
  QLabel* lblMessage = nullptr;
  TPictureView* imgPictureViewer = nullptr;
  QPlainTextEdit* memPlainText = nullptr;
  TZuCheckBox* chbWordWrap = nullptr;
  TZuCheckBox* chbAutoCharTable = nullptr;
  QComboBox* cbxCharTable = nullptr;
  TPictureView* gfaGIF = nullptr;
  TViewerBrowser* wbrBrowser = nullptr;
  QTextEdit* redRTF = nullptr;
  QWidget* pnlPlugin = nullptr;
  QPushButton* btnDisablePreview = nullptr;
  QToolButton* btnDock = nullptr;
  QStatusBar* stbDescription = nullptr;
  QLabel* status_label_ = nullptr;
  QTimer* deactivation_timer_ = nullptr;
  KSyntaxHighlighting::SyntaxHighlighter* highlighter_ = nullptr;
  std::unique_ptr<QMovie> movie_;

  QByteArray raw_text_;
  QString code_page_name_ = QStringLiteral("WIN");
  bool unicode_text_ = false;
  bool highlight_text_ = false;
  QString highlighter_name_;
  bool docked_ = false;
  QRect floating_bounds_;
};

}  // namespace twinbane
