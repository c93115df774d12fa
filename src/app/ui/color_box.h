#pragma once

#include <QColor>
#include <QComboBox>
#include <QPalette>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace twinbane {

// A list colour as it is stored: the low byte is red, then green, then blue. A value
// with the top bit set names a system colour by the index in its low byte; such a
// colour is looked up in the current palette whenever it is drawn, so a dark theme
// keeps the list readable.
constexpr int32_t kSystemColorBase = static_cast<int32_t>(0xFF000000u);

constexpr int32_t StoredSystemColor(int index) {
  return static_cast<int32_t>(0xFF000000u | static_cast<uint32_t>(index & 0xFF));
}
constexpr bool IsStoredSystemColor(int32_t stored) { return stored < 0; }

// The stored form of a plain colour (its alpha is dropped).
int32_t StoredColorFromRgb(const QColor& color);
// The colour a stored value shows in the given palette. An unknown system colour
// index shows black, as the system answers for one.
QColor ResolveStoredColor(int32_t stored, const QPalette& palette);
// The same as 0xRRGGBB, the form the duplicate list's model takes.
uint32_t ResolveStoredColorRgb(int32_t stored, const QPalette& palette);

// A colour drop-down: "Custom..." first, then the sixteen standard colours, the four
// extended ones and the system colours, each with its name and a swatch. Its value
// is the stored colour. A value that is none of the named colours goes to the
// "Custom..." entry, which keeps it exactly.
class TColorBox : public QComboBox {
  Q_OBJECT
  Q_PROPERTY(int storedColor READ Value WRITE SetValue USER true)
 public:
  explicit TColorBox(QWidget* parent = nullptr);

  int32_t Value() const;
  // Selects the entry of the value; ColorChosen does not fire.
  void SetValue(int32_t stored);

  // Asks for a custom colour, starting with initial; nothing when cancelled. The
  // default opens the colour dialog; tests answer in its place.
  using TColorAsker = std::function<std::optional<QColor>(const QColor& initial)>;
  void SetColorAsker(TColorAsker asker) { asker_ = std::move(asker); }

  static constexpr int kCustomIndex = 0;

 Q_SIGNALS:
  // The user chose a colour (a named entry, or a custom colour from the dialog).
  void ColorChosen(int32_t stored);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void OnActivated(int index);
  void SetItemValue(int index, int32_t stored);
  void RefreshSwatches();

  TColorAsker asker_;
  int last_index_ = 0;
};

}  // namespace twinbane
