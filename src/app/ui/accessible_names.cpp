/*
 * Keeps accessible names in step with captions that change with the language. NameAfter stores
 * guarded pointers to the captioned widgets as dynamic properties of the control, and
 * RefreshAccessibleNames reads the current captions through them again. No separate table is kept,
 * so a link goes away with its control.
 */
#include "app/ui/accessible_names.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace twinbane {

namespace {

constexpr char kNameSourceProperty[] = "twinbaneAccessibleNameSource";
constexpr char kNameUnitProperty[] = "twinbaneAccessibleNameUnit";

QString CaptionOf(const QWidget* source) {
  if (const auto* group = qobject_cast<const QGroupBox*>(source)) return group->title();
  if (const auto* button = qobject_cast<const QAbstractButton*>(source)) return button->text();
  if (const auto* label = qobject_cast<const QLabel*>(source)) return label->text();
  return source->windowTitle();
}

void NameFromSource(QWidget* control) {
  const auto source = control->property(kNameSourceProperty).value<QPointer<QWidget>>();
  // The pointer turns null when the source widget is destroyed; the control then keeps its last
  // name.
  if (source.isNull()) return;
  QString name = NameFromCaption(CaptionOf(source));
  const auto unit = control->property(kNameUnitProperty).value<QPointer<QWidget>>();
  // "Size at least:" with the unit "bytes" gives "Size at least (bytes)".
  if (!unit.isNull())
    name += QStringLiteral(" (") + NameFromCaption(CaptionOf(unit)) + QLatin1Char(')');
  if (!name.isEmpty() && control->accessibleName() != name) control->setAccessibleName(name);
}

}  // namespace

QString NameFromCaption(QString caption) {
  caption.remove(QLatin1Char('&'));
  caption = caption.trimmed();
  if (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
  // Trimmed a second time for a space before the colon: "&Size :" becomes "Size".
  return caption.trimmed();
}

void NameAfter(QWidget* control, QWidget* source, QWidget* unit) {
  control->setProperty(kNameSourceProperty, QVariant::fromValue(QPointer<QWidget>(source)));
  control->setProperty(kNameUnitProperty, QVariant::fromValue(QPointer<QWidget>(unit)));
  NameFromSource(control);
}

void RefreshAccessibleNames(QWidget* root) {
  for (QWidget* control : root->findChildren<QWidget*>()) {
    if (control->property(kNameSourceProperty).isValid()) NameFromSource(control);
  }
  // findChildren searches all levels below root but leaves out root itself.
  if (root->property(kNameSourceProperty).isValid()) NameFromSource(root);
}

}  // namespace twinbane
