#pragma once

#include <QDialog>
#include <QStringList>
#include <QTimer>

class QLabel;
class QPushButton;
class QFrame;

namespace twinbane {

class TSettingsTarget;
class TZuCheckBox;

// frmTip: one tip at a time from the tips file of the current language (Text(-4) +
// ".tip" in the language folders, else English.tip). Each opening shows the tip after
// the one shown last (the setting TipNumber); the tips are read again only when the
// language's tips name differs from the one loaded (the setting CurrentTipText). The
// window's "show tips" box is the main window's setting Tip. A missing tips file, or one
// without a tip, closes the window at once.
class TfrmTip : public QDialog {
  Q_OBJECT
 public:
  TfrmTip(TSettingsTarget& settings, const QStringList& tip_folders, QWidget* parent = nullptr);

  QLabel* lblDidYouKnow = nullptr;
  QFrame* pnlTip2 = nullptr;
  QLabel* lblTip = nullptr;
  TZuCheckBox* chbTip = nullptr;
  QPushButton* btnPrevTip = nullptr;
  QPushButton* btnNextTip = nullptr;
  QPushButton* btnClose = nullptr;
  QTimer tmrInit;

  void btnNextTipClick();
  void btnPrevTipClick();
  // The tips loaded (trimmed, no empty ones).
  const QStringList& Tips() const { return tips_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void tmrInitTimer();
  void ShowTip(int number);
  // The height of the tip panel that fits the longest tip at the label's width.
  void SizeToLongestTip();

  TSettingsTarget& settings_;
  QStringList tip_folders_;
  QStringList tips_;
};

}  // namespace twinbane
