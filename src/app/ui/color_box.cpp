/*
 * Packs a colour into a signed 32-bit value, turns that value back into a QColor or 0xRRGGBB, and
 * offers the known values in a combo box. Each entry keeps its stored value as item data; the
 * swatch is derived from that data and the current palette, so it can be redrawn whenever either
 * changes. A choice by the user arrives in OnActivated, which may ask for a custom colour and then
 * goes through SetValue, while SetValue alone emits nothing. Both keep last_index_ equal to the
 * entry shown, because a cancelled custom colour falls back to it.
 */
#include "app/ui/color_box.h"

#include <QColorDialog>
#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace twinbane {

namespace {

struct TNamedColor {
  const char* name;
  // Maroon, 0x000080, has only its low byte set and so means red 128, green 0, blue 0.
  uint32_t stored;  // blue, green, red from the high byte down
};

// The standard colours, then the extended ones.
constexpr TNamedColor kNamedColors[] = {
    {"Black", 0x000000}, {"Maroon", 0x000080},      {"Green", 0x008000},
    {"Olive", 0x008080}, {"Navy", 0x800000},        {"Purple", 0x800080},
    {"Teal", 0x808000},  {"Gray", 0x808080},        {"Silver", 0xC0C0C0},
    {"Red", 0x0000FF},   {"Lime", 0x00FF00},        {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},  {"Fuchsia", 0xFF00FF},     {"Aqua", 0xFFFF00},
    {"White", 0xFFFFFF}, {"Money Green", 0xC0DCC0}, {"Sky Blue", 0xF0CAA6},
    {"Cream", 0xF0FBFF}, {"Medium Gray", 0xA4A0A0},
};

struct TSystemColor {
  int index;
  const char* name;
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

// The system colours by their index, each with the palette colour that plays its
// part on this desktop.
constexpr TSystemColor kSystemColors[] = {
    {0, "Scroll Bar", QPalette::Active, QPalette::Button},
    {1, "Desktop", QPalette::Active, QPalette::Dark},
    {2, "Active Caption", QPalette::Active, QPalette::Highlight},
    {3, "Inactive Caption", QPalette::Inactive, QPalette::Highlight},
    {4, "Menu", QPalette::Active, QPalette::Window},
    {5, "Window", QPalette::Active, QPalette::Base},
    {6, "Window Frame", QPalette::Active, QPalette::Shadow},
    {7, "Menu Text", QPalette::Active, QPalette::WindowText},
    {8, "Window Text", QPalette::Active, QPalette::Text},
    {9, "Caption Text", QPalette::Active, QPalette::HighlightedText},
    {10, "Active Border", QPalette::Active, QPalette::Window},
    {11, "Inactive Border", QPalette::Inactive, QPalette::Window},
    {12, "Application Workspace", QPalette::Active, QPalette::Dark},
    {13, "Highlight", QPalette::Active, QPalette::Highlight},
    {14, "Highlight Text", QPalette::Active, QPalette::HighlightedText},
    {15, "Button Face", QPalette::Active, QPalette::Button},
    {16, "Button Shadow", QPalette::Active, QPalette::Mid},
    {17, "Gray Text", QPalette::Disabled, QPalette::Text},
    {18, "Button Text", QPalette::Active, QPalette::ButtonText},
    {19, "Inactive Caption Text", QPalette::Inactive, QPalette::HighlightedText},
    {20, "Button Highlight", QPalette::Active, QPalette::Light},
    {21, "3D Dark Shadow", QPalette::Active, QPalette::Shadow},
    {22, "3D Light", QPalette::Active, QPalette::Midlight},
    {23, "Info Text", QPalette::Active, QPalette::ToolTipText},
    {24, "Info Background", QPalette::Active, QPalette::ToolTipBase},
    {26, "Hot Light", QPalette::Active, QPalette::Link},
    {27, "Gradient Active Caption", QPalette::Active, QPalette::Highlight},
    {28, "Gradient Inactive Caption", QPalette::Inactive, QPalette::Highlight},
    {29, "Menu Highlight", QPalette::Active, QPalette::Highlight},
    {30, "Menu Bar", QPalette::Active, QPalette::Window},
};

// Searches by the index field and not by array position, because the table skips 25: position 25
// holds index 26. Returns null for an index without a row.
const TSystemColor* FindSystemColor(int index) {
  for (const TSystemColor& color : kSystemColors) {
    if (color.index == index) return &color;
  }
  return nullptr;
}

}  // namespace

// Orange with red 255, green 128 and blue 0 becomes 0x000080FF. The top byte stays zero, so the
// result is not negative and can't be mistaken for a system colour.
int32_t StoredColorFromRgb(const QColor& color) {
  const QRgb rgb = color.rgb();
  return static_cast<int32_t>(static_cast<uint32_t>(qRed(rgb)) |
                              (static_cast<uint32_t>(qGreen(rgb)) << 8) |
                              (static_cast<uint32_t>(qBlue(rgb)) << 16));
}

QColor ResolveStoredColor(int32_t stored, const QPalette& palette) {
  const auto value = static_cast<uint32_t>(stored);
  // The sign alone decides, and then just the low byte counts: 0xFF00000D is negative, 0x0D is 13,
  // and the Highlight row applies.
  if (IsStoredSystemColor(stored)) {
    const TSystemColor* system = FindSystemColor(static_cast<int>(value & 0xFF));
    if (system == nullptr) return QColor(Qt::black);
    QColor color = palette.color(system->group, system->role);
    // A palette colour may be translucent; the stored form has no alpha, so the colour is made
    // opaque.
    color.setAlpha(255);
    return color;
  }
  // The byte above blue carries no colour (it selected a palette entry where this
  // format comes from); the three colour bytes alone are shown.
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

// QRgb carries alpha in its top byte, which the mask removes. The byte order turns round on the
// way: stored 0x0000FF (red) gives 0xFF0000.
uint32_t ResolveStoredColorRgb(int32_t stored, const QPalette& palette) {
  return ResolveStoredColor(stored, palette).rgb() & 0xFFFFFFu;
}

TColorBox::TColorBox(QWidget* parent) : QComboBox(parent) {
  // The signal carries the stored value by this name; queued connections and spies
  // need to know it.
  qRegisterMetaType<int32_t>("int32_t");
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  setMaxVisibleItems(16);
  // This entry has to be added first, since kCustomIndex is 0. It starts as black until SetValue
  // puts another value there.
  addItem(QStringLiteral("Custom..."), QVariant::fromValue<int>(0));
  for (const TNamedColor& color : kNamedColors) {
    addItem(QString::fromLatin1(color.name),
            QVariant::fromValue<int>(static_cast<int32_t>(color.stored)));
  }
  for (const TSystemColor& color : kSystemColors) {
    addItem(QString::fromLatin1(color.name),
            QVariant::fromValue<int>(StoredSystemColor(color.index)));
  }
  RefreshSwatches();
  setCurrentIndex(1);  // black
  last_index_ = currentIndex();
  // activated fires for a choice by the user and not for setCurrentIndex, which keeps SetValue
  // silent. It also fires when the entry already shown is chosen again, so "Custom..." can reopen
  // the dialog.
  connect(this, qOverload<int>(&QComboBox::activated), this, &TColorBox::OnActivated);
}

int32_t TColorBox::Value() const {
  const int index = currentIndex();
  // With no entry selected the index is -1 and the value reads as 0, black.
  return index < 0 ? 0 : static_cast<int32_t>(itemData(index).toInt());
}

void TColorBox::SetValue(int32_t stored) {
  int index = kCustomIndex;
  // The search starts after "Custom..." so that a named entry wins over a custom one with the same
  // value: 0 selects "Black" even while the custom entry also holds 0. The whole value must match,
  // so a plain colour does not select a system entry that merely looks the same.
  for (int i = kCustomIndex + 1; i < count(); ++i) {
    if (static_cast<int32_t>(itemData(i).toInt()) == stored) {
      index = i;
      break;
    }
  }
  if (index == kCustomIndex) SetItemValue(kCustomIndex, stored);
  setCurrentIndex(index);
  last_index_ = index;
}

// The combo box already shows the new entry when this runs, so the previous one is known only from
// last_index_.
void TColorBox::OnActivated(int index) {
  if (index != kCustomIndex) {
    last_index_ = index;
    Q_EMIT ColorChosen(Value());
    return;
  }
  // The question starts from the colour the custom entry holds, which need not be the colour shown
  // before.
  const QColor initial = ResolveStoredColor(itemData(kCustomIndex).toInt(), palette());
  std::optional<QColor> chosen;
  if (asker_) {
    chosen = asker_(initial);
  } else {
    const QColor color = QColorDialog::getColor(initial, this);
    if (color.isValid()) chosen = color;
  }
  if (!chosen || !chosen->isValid()) {
    // Cancelled: the colour shown before stays chosen.
    setCurrentIndex(last_index_);
    return;
  }
  // SetValue may land on a named entry: a picked pure red is 0x0000FF and selects "Red", leaving
  // the custom entry's own value as it was.
  SetValue(StoredColorFromRgb(*chosen));
  Q_EMIT ColorChosen(Value());
}

void TColorBox::SetItemValue(int index, int32_t stored) {
  setItemData(index, QVariant::fromValue<int>(stored));
  RefreshSwatches();
}

void TColorBox::changeEvent(QEvent* event) {
  QComboBox::changeEvent(event);
  // System colours follow the palette, so their swatches are drawn anew with it.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
    RefreshSwatches();
}

// Draws the icon of each entry again from its item data; call it after changing that data, as
// nothing else updates the icon.
void TColorBox::RefreshSwatches() {
  const QSize size = iconSize();
  const qreal ratio = devicePixelRatioF();
  const QColor frame = palette().color(QPalette::Text);
  for (int i = 0; i < count(); ++i) {
    // The pixmap is sized in device pixels but painted in logical ones: a 16 by 16 icon at ratio 2
    // gets 32 by 32 pixels, while the coordinates below still run to 16.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(frame);
    painter.setBrush(ResolveStoredColor(itemData(i).toInt(), palette()));
    // The one-unit pen is centred on the outline, so the half-unit inset keeps the frame inside:
    // for width 16 the edges lie at 0.5 and 15.5.
    painter.drawRect(QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0));
    // The painter must let go of the pixmap before the icon takes it.
    painter.end();
    setItemIcon(i, QIcon(pixmap));
  }
}

}  // namespace twinbane
