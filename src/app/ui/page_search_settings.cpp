#include "app/ui/page_search_settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

#include "app/ui/accessible_names.h"
#include "app/ui/own_controls.h"
#include "app/ui/same_type_dialog.h"

namespace twinbane {

namespace {

TZuCheckBox* NewBox(const char* name, const char* caption) {
  auto* box = new TZuCheckBox(QString::fromUtf8(caption));
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

QLabel* NewLabel(const char* name, const char* caption) {
  auto* label = new QLabel(QString::fromUtf8(caption));
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QGroupBox* NewGroup(const char* name, const char* caption) {
  auto* group = new QGroupBox(QString::fromUtf8(caption));
  group->setObjectName(QString::fromLatin1(name));
  return group;
}

// A three-state attribute box: checked, the attribute must be set; unchecked, it must
// be clear; grey (the start), either.
QCheckBox* NewAttributeBox(const char* name, const char* caption) {
  auto* box = new QCheckBox(QString::fromUtf8(caption));
  box->setObjectName(QString::fromLatin1(name));
  box->setTristate(true);
  box->setCheckState(Qt::PartiallyChecked);
  return box;
}

TNumberEdit* NewNumberEdit(const char* name, TNumberKind kind) {
  auto* edit = new TNumberEdit(kind);
  edit->setObjectName(QString::fromLatin1(name));
  // Room for the largest number the edit accepts, whatever the font.
  const QString widest =
      kind == TNumberKind::kPercent ? QStringLiteral("100.000") : QStringLiteral("2,147,483,647");
  edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(widest) +
                        edit->fontMetrics().averageCharWidth() * 2);
  edit->setMaximumWidth(edit->minimumWidth() * 3 / 2);
  return edit;
}

// A line of controls that starts under the caption of the check box above it.
QHBoxLayout* IndentedRow(const QWidget* box) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  const QStyle* style = box->style();
  row->addSpacing(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                  style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box));
  return row;
}

// A check box followed by another control on the same line: the layout gives the
// caption its full width in every language.
QHBoxLayout* Row(QWidget* first, QWidget* second) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(first);
  row->addWidget(second);
  row->addStretch(1);
  return row;
}

// The focus goes to a control only where the user could put it there.
void FocusIfPossible(QWidget* widget) {
  if (widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus) {
    widget->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace

TPageSearchSettings::TPageSearchSettings(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tbsSearchSettings"));

  auto* same = NewGroup("grbSame", "Requirements for duplicate matches");
  BuildSameGroup(same);

  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  left->addWidget(same);
  left->addStretch(1);
  layout->addLayout(left, 1);
  layout->addWidget(BuildRightColumn(), 1);

  same_type_dialog_ = new TfrmSameType(this);

  connect(same_name_, &TZuCheckBox::Click, this, [this] { SameNameRule(true); });
  connect(similar_name_, &TZuCheckBox::Click, this, [this] { SimilarNameRule(true); });
  connect(same_type_, &TZuCheckBox::Click, this, [this] { SameTypeRule(); });
  connect(use_scan_plugins_, &TZuCheckBox::Click, this, [this] { UseScanPluginsRule(); });
  for (TZuCheckBox* box : {same_content_, same_size_, quick_compare_}) {
    connect(box, &TZuCheckBox::Click, this, [this] { ContentRule(); });
  }
  connect(more_, &TZuCheckBox::Click, this, [this] { SizeBoundRule(more_, more_edit_, true); });
  connect(less_, &TZuCheckBox::Click, this, [this] { SizeBoundRule(less_, less_edit_, true); });
  connect(differ_, &TZuCheckBox::Click, this, [this] { DifferRule(true); });
  // Entering the size difference means wanting it.
  connect(differ_edit_, &TNumberEdit::Entered, this, [this] { differ_->SetChecked(true); });
  connect(similar_slider_, &QSlider::valueChanged, this,
          [this](int value) { similar_value_->setText(QString::number(value)); });
  connect(same_type_button_, &QPushButton::clicked, this, [this] { same_type_dialog_->exec(); });
  connect(scan_plugins_button_, &QPushButton::clicked, this,
          &TPageSearchSettings::ScanPluginsDialogRequested);

  // Plug-ins come from the loader; until it finds a comparer, there is nothing to use.
  use_scan_plugins_->setEnabled(false);
  RefreshDependentControls();
  UpdateControlStates();
}

void TPageSearchSettings::BuildSameGroup(QWidget* group) {
  same_name_ = NewBox("chbSameName", "Same name");
  ignore_ext_ = NewBox("chbIgnoreExt", "ignore extension");
  same_time_ = NewBox("chbSameTime", "Same date and time");
  same_size_ = NewBox("chbSameSize", "Same size");
  same_type_ = NewBox("chbSameType", "same type");
  same_type_button_ = new QPushButton(QStringLiteral("customize"));
  same_type_button_->setObjectName(QStringLiteral("btnSameType"));
  similar_name_ = NewBox("chbSimilarName", "similar name");
  similar_ignore_ext_ = NewBox("chbSimilarNameIgnoreExt", "ignore extension");
  ignore_exact_names_ = NewBox("chbIgnoreExactNames", "ignore exact names");
  use_scan_plugins_ = NewBox("chbUseScanPlugins", "use plugins");
  scan_plugins_button_ = new QPushButton(QStringLiteral("customize"));
  scan_plugins_button_->setObjectName(QStringLiteral("btnUseScanPlugins"));
  same_content_ = NewBox("chbSameContent", "Same content");
  quick_compare_ = NewBox("chbQuickCompare", "quick comparison");

  // The similarity threshold: the slider between its end labels, its value above it.
  similar_panel_ = new QWidget;
  similar_panel_->setObjectName(QStringLiteral("pnlSimilarName"));
  similar_slider_ = new QSlider(Qt::Horizontal);
  similar_slider_->setObjectName(QStringLiteral("sldSimilarName"));
  similar_slider_->setRange(0, 100);
  similar_slider_->setSingleStep(1);
  similar_slider_->setPageStep(10);
  similar_slider_->setTickPosition(QSlider::TicksBelow);
  similar_slider_->setTickInterval(10);
  NameAfter(similar_slider_, similar_name_);
  similar_min_ = NewLabel("lblSimilarNameMin", "0");
  similar_max_ = NewLabel("lblSimilarNameMax", "100");
  similar_slider_->setValue(20);
  similar_value_ = NewLabel("lblSimilarNameValue", "20");
  similar_value_->setAlignment(Qt::AlignCenter);
  auto* panel = new QGridLayout(similar_panel_);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->addWidget(similar_value_, 0, 1);
  panel->addWidget(similar_min_, 1, 0);
  panel->addWidget(similar_slider_, 1, 1);
  panel->addWidget(similar_max_, 1, 2);
  panel->setColumnStretch(1, 1);

  auto* layout = new QVBoxLayout(group);
  layout->addWidget(same_name_);
  auto* ignore_ext_row = IndentedRow(same_name_);
  ignore_ext_row->addWidget(ignore_ext_);
  layout->addLayout(ignore_ext_row);
  layout->addWidget(same_time_);
  layout->addWidget(same_size_);
  layout->addLayout(Row(same_type_, same_type_button_));
  layout->addWidget(similar_name_);
  auto* similar_rows = new QVBoxLayout;
  similar_rows->setContentsMargins(0, 0, 0, 0);
  similar_rows->addWidget(similar_ignore_ext_);
  similar_rows->addWidget(ignore_exact_names_);
  similar_rows->addWidget(similar_panel_);
  auto* similar_indent = IndentedRow(similar_name_);
  similar_indent->addLayout(similar_rows, 1);
  layout->addLayout(similar_indent);
  layout->addLayout(Row(use_scan_plugins_, scan_plugins_button_));
  layout->addWidget(same_content_);
  auto* quick_row = IndentedRow(same_content_);
  quick_row->addWidget(quick_compare_);
  layout->addLayout(quick_row);
  layout->addStretch(1);
}

QWidget* TPageSearchSettings::BuildRightColumn() {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);

  // "Compare files...": two entries in two columns.
  compare_ = NewGroup("rdgCompare", "Compare files...");
  compare_buttons_ = new QButtonGroup(compare_);
  auto* compare_row = new QHBoxLayout(compare_);
  const char* compare_captions[] = {"from the beginning", "from the end"};
  for (int i = 0; i < 2; ++i) {
    auto* button = new QRadioButton(QString::fromUtf8(compare_captions[i]));
    button->setObjectName(QStringLiteral("rdgCompareItem%1").arg(i));
    compare_buttons_->addButton(button, i);
    compare_row->addWidget(button, 1);
  }
  compare_buttons_->button(0)->setChecked(true);
  layout->addWidget(compare_);

  auto* match_group = NewGroup("grbMatch", "Consider files as same...");
  match1_ = NewLabel("lblMatch1", "if they");
  match_ = NewNumberEdit("edtMatch", TNumberKind::kPercent);
  match2_ = NewLabel("lblMatch2", "% match");
  match1_->setBuddy(match_);
  auto* match_row = new QHBoxLayout(match_group);
  match_row->addWidget(match1_);
  match_row->addWidget(match_);
  match_row->addWidget(match2_);
  match_row->addStretch(1);
  layout->addWidget(match_group);

  auto* find_group = NewGroup("grbFindFiles", "Find files which size...");
  more_ = NewBox("chbMore", "is no less than");
  more_edit_ = NewNumberEdit("edtMore", TNumberKind::kBytes);
  less_ = NewBox("chbLess", "is no more than");
  less_edit_ = NewNumberEdit("edtLess", TNumberKind::kBytes);
  differ_ = NewBox("chbDiffer", "differs no more than by");
  differ_edit_ = NewNumberEdit("edtDiffer", TNumberKind::kBytes);
  differ_label_ = NewLabel("lblDiffer", "bytes");
  // The edits are named after the captions before them, in the current language.
  NameAfter(match_, match_group);
  NameAfter(more_edit_, more_);
  NameAfter(less_edit_, less_);
  NameAfter(differ_edit_, differ_);
  auto* skip_zero = NewBox("chbSkipZeroLens", "Skip zero-length files");
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  auto* find_grid = new QGridLayout(find_group);
  find_grid->addWidget(more_, 0, 0);
  find_grid->addWidget(more_edit_, 0, 1);
  find_grid->addWidget(NewLabel("lblMore", "bytes"), 0, 2);
  find_grid->addWidget(less_, 1, 0);
  find_grid->addWidget(less_edit_, 1, 1);
  find_grid->addWidget(NewLabel("lblLess", "bytes"), 1, 2);
  find_grid->addWidget(line, 2, 0, 1, 4);
  find_grid->addWidget(differ_, 3, 0);
  find_grid->addWidget(differ_edit_, 3, 1);
  find_grid->addWidget(differ_label_, 3, 2);
  find_grid->addWidget(skip_zero, 4, 0, 1, 4);
  find_grid->setColumnStretch(3, 1);
  layout->addWidget(find_group);

  auto* shortcuts = NewGroup("grbShortcuts", "shortcuts");
  auto* shortcuts_layout = new QVBoxLayout(shortcuts);
  shortcuts_layout->addWidget(
      NewBox("chbResolveShortcutsWhenScan", "resolve shortcuts during scan"));
  layout->addWidget(shortcuts);

  // The attribute filters of files and of folders side by side.
  struct TAttribute {
    const char* file_name;
    const char* folder_name;
    const char* caption;
  };
  const TAttribute attributes[] = {{"chbAttrReadOnly", "chbFolderReadOnly", "Read-only"},
                                   {"chbAttrHidden", "chbFolderHidden", "Hidden"},
                                   {"chbAttrSystem", "chbFolderSystem", "System"},
                                   {"chbAttrArchive", "chbFolderArchive", "Archive"}};
  auto* file_attrs = NewGroup("grbFileAttrs", "Find files with attributes...");
  auto* folder_attrs = NewGroup("grbFolderAttrs", "Search folders with attributes...");
  auto* file_layout = new QVBoxLayout(file_attrs);
  auto* folder_layout = new QVBoxLayout(folder_attrs);
  for (const TAttribute& a : attributes) {
    file_layout->addWidget(NewAttributeBox(a.file_name, a.caption));
    folder_layout->addWidget(NewAttributeBox(a.folder_name, a.caption));
  }
  auto* attrs_row = new QHBoxLayout;
  attrs_row->addWidget(file_attrs, 1);
  attrs_row->addWidget(folder_attrs, 1);
  layout->addLayout(attrs_row);
  layout->addStretch(1);
  return column;
}

void TPageSearchSettings::UpdateControlStates() {
  quick_compare_->setEnabled(same_content_->isChecked());
}

void TPageSearchSettings::RefreshDependentControls() {
  SameNameRule(false);
  SimilarNameRule(false);
  SameTypeRule();
  UseScanPluginsRule();
  ContentRule();
  SizeBoundRule(more_, more_edit_, false);
  SizeBoundRule(less_, less_edit_, false);
}

void TPageSearchSettings::SetScanPluginsAvailable(bool available) {
  use_scan_plugins_->setEnabled(available);
  UseScanPluginsRule();
}

int TPageSearchSettings::CompareIndex() const { return compare_buttons_->checkedId(); }

void TPageSearchSettings::SetCompareIndex(int index) {
  if (QAbstractButton* button = compare_buttons_->button(index)) button->setChecked(true);
}

void TPageSearchSettings::SameNameRule(bool react) {
  const bool on = same_name_->isChecked();
  ignore_ext_->setEnabled(on);
  // "Same name" and "similar name" exclude each other.
  if (react && on) similar_name_->SetChecked(false);
}

void TPageSearchSettings::SimilarNameRule(bool react) {
  const bool on = similar_name_->isChecked();
  if (react && on) same_name_->SetChecked(false);
  for (QWidget* w :
       std::initializer_list<QWidget*>{similar_ignore_ext_, ignore_exact_names_, similar_slider_,
                                       similar_min_, similar_max_, similar_value_}) {
    w->setEnabled(on);
  }
}

void TPageSearchSettings::SameTypeRule() { same_type_button_->setEnabled(same_type_->isChecked()); }

void TPageSearchSettings::UseScanPluginsRule() {
  // The box's own enabled state (set by the plug-in loader), not that of its parents.
  const bool available = !use_scan_plugins_->testAttribute(Qt::WA_ForceDisabled);
  scan_plugins_button_->setEnabled(use_scan_plugins_->isChecked() && available);
}

void TPageSearchSettings::ContentRule() {
  const bool content = same_content_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{match1_, match2_, match_, compare_}) {
    w->setEnabled(content);
  }
  // Files of one size cannot differ in size; without content comparison a difference
  // in size has nothing to allow.
  if (same_size_->isChecked() || !content) {
    differ_->setEnabled(false);
    differ_edit_->setEnabled(false);
    differ_label_->setEnabled(false);
  } else {
    differ_->setEnabled(true);
    DifferRule(false);
  }
}

void TPageSearchSettings::SizeBoundRule(TZuCheckBox* box, TNumberEdit* edit, bool react) {
  edit->setEnabled(box->isChecked());
  if (react && box->isChecked()) FocusIfPossible(edit);
}

void TPageSearchSettings::DifferRule(bool react) {
  // The edit follows the check mark only while the box itself can be used; when
  // "Same size" or no content comparison rules the difference out, it stays off.
  const bool on = differ_->isChecked() && !differ_->testAttribute(Qt::WA_ForceDisabled);
  differ_edit_->setEnabled(on);
  differ_label_->setEnabled(on);
  if (react && on) FocusIfPossible(differ_edit_);
}

}  // namespace twinbane
