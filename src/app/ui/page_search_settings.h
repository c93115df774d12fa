#pragma once

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

namespace twinbane {

class TfrmSameType;
class TNumberEdit;
class TZuCheckBox;

// What makes two files duplicates: names, times, sizes, types, content and attributes.
// The check boxes enable the controls that depend on them; the rules run on every
// change of a check mark, by the user or by the program.
class TPageSearchSettings : public QWidget {
  Q_OBJECT
 public:
  explicit TPageSearchSettings(QWidget* parent = nullptr);

  // Called every 100 ms: enables and shows the page's controls by the options.
  void UpdateControlStates();

  // Brings every enabled state in line with the check marks, without changing a check
  // mark or the focus (the end of every load of settings).
  void RefreshDependentControls();

  // The comparer plug-in loader: "use plugins" can be chosen only when there are
  // comparer plug-ins.
  void SetScanPluginsAvailable(bool available);

  // The entry of "Compare files...": 0 from the beginning, 1 from the end.
  int CompareIndex() const;
  void SetCompareIndex(int index);

  // The same-type dialog, made once with the page; it keeps its lines between uses.
  TfrmSameType* SameTypeDialog() const { return same_type_dialog_; }

 Q_SIGNALS:
  // "customize" next to "use plugins": the comparer plug-in dialog is to be shown.
  void ScanPluginsDialogRequested();

 private:
  void BuildSameGroup(QWidget* group);
  QWidget* BuildRightColumn();

  // The rules, one per check box; react: the check mark has just changed (uncheck the
  // excluded option, move the focus), rather than a refresh of the enabled states.
  void SameNameRule(bool react);
  void SimilarNameRule(bool react);
  void SameTypeRule();
  void UseScanPluginsRule();
  void ContentRule();
  void SizeBoundRule(TZuCheckBox* box, TNumberEdit* edit, bool react);
  void DifferRule(bool react);

  TZuCheckBox* same_name_ = nullptr;
  TZuCheckBox* ignore_ext_ = nullptr;
  TZuCheckBox* same_time_ = nullptr;
  TZuCheckBox* same_size_ = nullptr;
  TZuCheckBox* same_type_ = nullptr;
  QPushButton* same_type_button_ = nullptr;
  TZuCheckBox* similar_name_ = nullptr;
  TZuCheckBox* similar_ignore_ext_ = nullptr;
  TZuCheckBox* ignore_exact_names_ = nullptr;
  QWidget* similar_panel_ = nullptr;
  QSlider* similar_slider_ = nullptr;
  QLabel* similar_min_ = nullptr;
  QLabel* similar_max_ = nullptr;
  QLabel* similar_value_ = nullptr;
  TZuCheckBox* use_scan_plugins_ = nullptr;
  QPushButton* scan_plugins_button_ = nullptr;
  TZuCheckBox* same_content_ = nullptr;
  TZuCheckBox* quick_compare_ = nullptr;

  QGroupBox* compare_ = nullptr;
  QButtonGroup* compare_buttons_ = nullptr;

  QLabel* match1_ = nullptr;
  TNumberEdit* match_ = nullptr;
  QLabel* match2_ = nullptr;

  TZuCheckBox* more_ = nullptr;
  TNumberEdit* more_edit_ = nullptr;
  TZuCheckBox* less_ = nullptr;
  TNumberEdit* less_edit_ = nullptr;
  TZuCheckBox* differ_ = nullptr;
  TNumberEdit* differ_edit_ = nullptr;
  QLabel* differ_label_ = nullptr;

  TfrmSameType* same_type_dialog_ = nullptr;
};

}  // namespace twinbane
