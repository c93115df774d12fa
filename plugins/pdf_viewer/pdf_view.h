#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;

namespace Poppler {
class Document;
}

namespace twinbane::pdf_viewer {

// Opens a PDF file for showing, given the bytes of its path (names need not be UTF-8).
// Nothing for a file that cannot be read, is no PDF, is damaged beyond repair, has no
// pages, or is locked by a password.
std::unique_ptr<Poppler::Document> OpenDocument(const QByteArray& path);

// One page of a PDF file shown at the width of the panel, with buttons and the Page Up /
// Page Down keys to turn pages, and "page n / m" between the buttons. It fills the
// panel it is made in and follows its size.
class TPdfView : public QWidget {
  Q_OBJECT

 public:
  TPdfView(std::unique_ptr<Poppler::Document> document, QWidget* panel);
  ~TPdfView() override;

  // Renders the first page; false when it cannot be drawn.
  bool ShowFirstPage();
  // Follows the panel's size: takes its whole area and draws the page at the new width.
  void FollowPanel();

  int CurrentPage() const { return page_; }
  int PageCount() const;
  void ShowPage(int page);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The page drawn at the scroll area's width, at the screen's density.
  QImage RenderPage(int page) const;
  void UpdateControls();

  std::unique_ptr<Poppler::Document> document_;
  QWidget* panel_;
  QScrollArea* scroll_area_;
  QLabel* page_picture_;
  QPushButton* previous_button_;
  QPushButton* next_button_;
  QLabel* page_number_;
  int page_ = 0;
  int rendered_width_ = -1;
};

}  // namespace twinbane::pdf_viewer
