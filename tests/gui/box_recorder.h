#pragma once

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace twinbane {

// Answers every modal box of the window by closing it (as its close button would) and
// keeps what it said: its caption, then the text of each label, one per line.
class TBoxRecorder {
 public:
  TBoxRecorder() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      QString said = modal->windowTitle() + QLatin1Char('\n');
      for (QLabel* label : modal->findChildren<QLabel*>())
        said += label->text() + QLatin1Char('\n');
      texts_ << said;
      if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      } else {
        modal->close();
      }
    });
    timer_.start();
  }
  const QStringList& Texts() const { return texts_; }

 private:
  QTimer timer_;
  QStringList texts_;
};

}  // namespace twinbane
