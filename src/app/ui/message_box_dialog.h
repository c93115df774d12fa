#pragma once

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "text/message_box.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QSoundEffect;

namespace twinbane {

// The program's own message box: one dialog, created once and reused for every
// message, warning, error and question. A call shows the text with an icon chosen by
// the flags (mb::), any of fourteen buttons, plays a sound and returns the result
// number (mr::) of the button that ended it; closing the window returns mr::kCancel.
class TfrmMessageBox : public QDialog {
  Q_OBJECT
 public:
  // The pictures, in the order of the icon list.
  enum TIcon : int { kIconWarning = 0, kIconError = 1, kIconInformation = 2, kIconQuestion = 3 };
  static constexpr int kButtonCount = 14;

  explicit TfrmMessageBox(QWidget* parent = nullptr);

  // Shows the box modally and returns the result number. focus_button and
  // cancel_button are button identifiers (the button's mb:: "show" bit), 0 for none;
  // button1..button3 are the captions of the three free buttons.
  int ShowMessageBox(const QString& text, const QString& caption, int32_t flags,
                     int32_t focus_button, int32_t cancel_button, const QString& button1,
                     const QString& button2, const QString& button3);

  // The button with this identifier (mb::kOk ... mb::kButton3), nullptr for any other
  // value. Its objectName is its control name (btnOk, btnYes, ...).
  QPushButton* Button(int32_t id) const;
  // The icon the current (or last) call shows.
  TIcon Icon() const { return icon_; }
  // Whether the button is a cancel button in the current call (Escape may press it).
  bool IsCancelButton(int32_t id) const { return (cancel_buttons_ & id) != 0; }
  // The message as shown: wrapped into lines and preceded by the blank lines that
  // centre it beside the icon.
  QStringList ShownLines() const { return shown_lines_; }
  int BlankLinesBefore() const { return blank_lines_; }

  // A size of the dialog's design in pixels, scaled to the dialog's font (the design
  // was made for a font 13 pixels high; larger fonts get proportionally more room).
  int Px(int pixels) const;

  // What plays a sound file (its full path). By default a QSoundEffect; a test puts
  // its own recorder here.
  void SetSoundPlayer(std::function<void(const QString& path)> player) {
    sound_player_ = std::move(player);
  }
  // "error.wav", "warning.wav" or "information.wav" for a call's flags.
  static QString SoundFileName(int32_t flags);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 public Q_SLOTS:
  // Closing the window without a button.
  void reject() override;

 private:
  struct TButtonSlot {
    int32_t id;
    int result;
    const char* name;
    const char* caption;
  };
  static const std::array<TButtonSlot, kButtonCount>& Slots();

  void Prepare(const QString& text, const QString& caption, int32_t flags, int32_t focus_button,
               int32_t cancel_button, const QString& button1, const QString& button2,
               const QString& button3);
  void ArrangeSizes(const QString& text);
  void PlaySound(int32_t flags);
  void PlayWithEffect(const QString& path);

  std::array<QPushButton*, kButtonCount> buttons_{};
  QLabel* icon_label_ = nullptr;
  QLabel* message_ = nullptr;
  QHBoxLayout* text_area_ = nullptr;
  QHBoxLayout* button_row_ = nullptr;
  TIcon icon_ = kIconQuestion;
  int32_t cancel_buttons_ = 0;
  QPushButton* focus_button_ = nullptr;  // to be focused when the box shows
  QStringList shown_lines_;
  int blank_lines_ = 0;
  std::function<void(const QString&)> sound_player_;
  QHash<QString, QSoundEffect*> effects_;
};

// The message box host of the windows: every box, folder question and rename question
// of the program, modal to parent. The dialogs it uses are made once, here, as
// children of parent (found by their names frmMessageBox and frmRename).
std::unique_ptr<TMessageBoxHost> CreateWindowMessageBoxHost(QWidget* parent);

}  // namespace twinbane
