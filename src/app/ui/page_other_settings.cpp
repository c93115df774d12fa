/*
 * Builds the page of general options, list colours, viewer options and file associations, and
 * links the controls that depend on each other. The constructor calls one Build method per group,
 * which creates the controls and stores them in members, and only then connects the signals and
 * brings the viewer controls up to date. Commands that change settings all pass through
 * RunSettingsCommand, which supplies the store, the target and the message boxes. The Clicked
 * handlers read the check boxes afresh each time; the only extra state they use is
 * viewer_plugins_present_.
 */
#include "app/ui/page_other_settings.h"

#include "app/ui/accessible_names.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/color_box.h"
#include "app/ui/main_window.h"
#include "app/ui/own_controls.h"
#include "platform/registry_store.h"
#include "settings/associations.h"
#include "settings/recent_files.h"
#include "settings/settings_store.h"
#include "text/message_box.h"
#include "text/number_texts.h"

namespace twinbane {

namespace {

// Creates a check box with its start state. While the page is built no handlers are connected yet,
// so setting the state here starts none of them. Without a hint the tool tip stays empty, and Qt
// then shows that of the parent, which BuildFileTypesGroup makes use of.
TZuCheckBox* NewCheckBox(const char* name, const char* caption, bool checked, QWidget* parent,
                         const char* hint = nullptr) {
  auto* box = new TZuCheckBox(QString::fromUtf8(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(checked);
  if (hint != nullptr) box->setToolTip(QString::fromUtf8(hint));
  return box;
}

QPushButton* NewButton(const char* name, const char* caption, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

QGroupBox* NewGroup(const char* name, const char* caption, QWidget* parent) {
  auto* group = new QGroupBox(QString::fromUtf8(caption), parent);
  group->setObjectName(QString::fromLatin1(name));
  return group;
}

// A number edit holds right-aligned digits; wide enough for the largest value.
void SizeNumberEdit(QLineEdit* edit, const QString& widest) {
  edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Two font heights are added for the frame and margins: with a text of 80 pixels and a height of
  // 16 the limit is 112. Pass the text just as the edit shows it, with any separators. This is an
  // upper limit only; the layout may still make the edit narrower.
  edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(widest) +
                        2 * edit->fontMetrics().height());
}

// Ties a colour setting to the object names of its box and label and to the caption shown.
struct TColorRow {
  TSetting id;
  const char* box;
  const char* label;
  const char* caption;
};

// The order matters: the row index also selects the start colour in kInitialColors and the place
// in color_boxes_. A new row needs a colour at the same position and room in that array.
constexpr TColorRow kColorRows[] = {
    {TSetting::ColorSelection, "clbSelection", "lblClSelection", "selection"},
    {TSetting::ColorSorted, "clbSorted", "lblClSorted", "sorted"},
    {TSetting::ColorBackground, "clbBackground", "lblClBackground", "background"},
    {TSetting::ColorCaption, "clbCaption", "lblClCaption", "caption"},
    {TSetting::ColorText, "clbText", "lblClText", "text"},
    {TSetting::ColorTextLess100, "clbTextLess100", "lblClTextLess100", "textless100"},
    {TSetting::ColorNotFound, "clbNotFound", "lblClNotFound", "not  found"},
};

// Returns the index of the row for a setting, such as 1 for ColorSorted, or -1 for a setting that
// is not a list colour. Callers must test for -1 before using it as an index.
int ColorRowOf(TSetting id) {
  for (int i = 0; i < static_cast<int>(std::size(kColorRows)); ++i) {
    if (kColorRows[i].id == id) return i;
  }
  return -1;
}

// The colours the boxes show before any settings are loaded: the program defaults,
// the text in the system's window text colour.
constexpr int32_t kInitialColors[] = {
    16772055, 16316664, StoredSystemColor(5), StoredSystemColor(15), StoredSystemColor(8),
    16711680, 8421504};

}  // namespace

TPageOtherSettings::TPageOtherSettings(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tbsOtherSettings"));
  // ListColorChosen carries a TSetting; the registration lets Qt copy that type by name at run
  // time, as queued connections need.
  qRegisterMetaType<TSetting>();

  // One column: the page scrolls down, and is never wider than its widest line, so
  // it fits beside the navigator on a small screen.
  auto* layout = new QVBoxLayout(this);
  // The calls fill the member pointers that the connections below use, so they must come first.
  // Their order is the order on the page.
  layout->addWidget(BuildGeneralGroup());
  layout->addWidget(BuildSettingsGroup());
  layout->addWidget(BuildPriorityGroup());
  layout->addWidget(BuildStatisticsGroup());
  layout->addWidget(BuildListGroup());
  layout->addWidget(BuildColorsGroup());
  layout->addWidget(BuildFileTypesGroup());
  // Takes up the spare height, so that the groups keep their natural size at the top.
  layout->addStretch(1);

  // These connections must stand before the call of EnableViewerClicked below, which relies on the
  // Click signals to reach the other handlers.
  connect(chbEnableViewer, &TZuCheckBox::Click, this, &TPageOtherSettings::EnableViewerClicked);
  connect(chbViewerMaxSize, &TZuCheckBox::Click, this, &TPageOtherSettings::ViewerMaxSizeClicked);
  connect(chbUseViewerPlugins, &TZuCheckBox::Click, this,
          &TPageOtherSettings::UseViewerPluginsClicked);
  connect(chbStatisticsFinish, &TZuCheckBox::Click, this,
          &TPageOtherSettings::StatisticsFinishClicked);
  connect(chbListFinish, &TZuCheckBox::Click, this, &TPageOtherSettings::ListFinishClicked);

  connect(btnSaveUserSettings, &QPushButton::clicked, this, [this] {
    RunSettingsCommand([](TRegistryStore& store, TSettingsTarget& target, TMessageBoxHost& boxes) {
      SaveUserDefaultsCommand(store, target, boxes);
    });
  });
  connect(btnRestoreUserSettings, &QPushButton::clicked, this, [this] {
    RunSettingsCommand([](TRegistryStore& store, TSettingsTarget& target, TMessageBoxHost& boxes) {
      RestoreUserDefaultsCommand(store, target, boxes);
    });
  });
  // Needs no store: the program defaults come from the code, not from saved values.
  connect(btnRestoreSettings, &QPushButton::clicked, this, [this] {
    RunSettingsCommand([](TRegistryStore&, TSettingsTarget& target, TMessageBoxHost& boxes) {
      RestoreProgramDefaultsCommand(target, boxes);
    });
  });
  // Neither the store nor the message boxes are used, so the colours change without a question
  // from here.
  connect(btnLoadDefaultColors, &QPushButton::clicked, this, [this] {
    RunSettingsCommand([](TRegistryStore&, TSettingsTarget& target, TMessageBoxHost&) {
      ApplyDefaultColors(target);
    });
  });
  // The entries stay in memory; only the count is dropped, so the menu shows none and
  // the next save writes none.
  connect(btnCleanMRU, &QPushButton::clicked, this, [this] {
    RunSettingsCommand([](TRegistryStore&, TSettingsTarget& target, TMessageBoxHost&) {
      target.RecentFiles().count = 0;
    });
  });
  // Last step for a chosen colour: the box reports it, BuildColorsGroup's handler adds the setting
  // id, and here the value is stored and then shown. ShowColors must follow SetInt, or the old
  // colour would be drawn.
  connect(this, &TPageOtherSettings::ListColorChosen, this, [this](TSetting id, int32_t stored) {
    RunSettingsCommand([id, stored](TRegistryStore&, TSettingsTarget& target, TMessageBoxHost&) {
      target.SetInt(id, stored);
      target.ShowColors();
    });
  });
  connect(btnUseViewerPlugins, &QPushButton::clicked, this,
          &TPageOtherSettings::ViewerPluginsClicked);
  // The check boxes are read at the moment of the click, not when the connection is made.
  connect(btnRestoreAssociations, &QPushButton::clicked, this,
          [this] { RestoreAssociations(chbDupFileList->isChecked(), chbTWSettings->isChecked()); });

  // Sets the first enabled states by the same path as a click.
  EnableViewerClicked();
  // The size edit has no label of its own: the check box before it and the unit after
  // it name it.
  NameAfter(edtViewerMaxSize, chbViewerMaxSize, lblViewerMaxSize);
}

QWidget* TPageOtherSettings::BuildGeneralGroup() {
  grbOtherSettings = NewGroup("grbOtherSettings", "General", this);
  chbAutosave =
      NewCheckBox("chbAutosave", "Save the list automatically", true, grbOtherSettings,
                  "Save the list when Twinbane closes and open it again at the next start");
  chbTip = NewCheckBox("chbTip", "Show tips at start-up", true, grbOtherSettings);
  chbAutoCheckUpdates =
      NewCheckBox("chbAutoCheckUpdates", "Check for updates at start-up", true, grbOtherSettings,
                  "Ask the web site at start-up whether a newer version exists");
  chbUseHashCache =
      NewCheckBox("chbUseHashCache", "Remember file contents between scans", true, grbOtherSettings,
                  "Keep a digest of every file compared by content, so that the next scan need not "
                  "read unchanged files again");
  chbResolveShortcuts =
      NewCheckBox("chbResolveShortcuts", "resolve shortcuts on drag'n'drop", true, grbOtherSettings,
                  "A dropped symbolic link adds the file or folder it points to");
  chbCheckMRU =
      NewCheckBox("chbCheckMRU", "check mru list on menu show", false, grbOtherSettings,
                  "Disable recent files that no longer exist whenever the File menu opens");
  btnCleanMRU = NewButton("btnCleanMRU", "clean MRU", grbOtherSettings);

  auto* layout = new QVBoxLayout(grbOtherSettings);
  layout->addWidget(chbAutosave);
  layout->addWidget(chbTip);
  layout->addWidget(chbAutoCheckUpdates);
  layout->addWidget(chbUseHashCache);
  layout->addWidget(chbResolveShortcuts);
  layout->addWidget(chbCheckMRU);
  // The stretch after the button keeps it at its natural width; placed directly in the vertical
  // layout, it would span the whole group. The other button rows do the same.
  auto* mru = new QHBoxLayout;
  mru->addWidget(btnCleanMRU);
  mru->addStretch(1);
  layout->addLayout(mru);
  return grbOtherSettings;
}

QWidget* TPageOtherSettings::BuildSettingsGroup() {
  grbSaveSettings = NewGroup("grbSaveSettings", "Settings", this);
  chbSaveSettings = NewCheckBox("chbSaveSettings", "Save settings on exit", true, grbSaveSettings,
                                "Save all settings when Twinbane closes");
  btnSaveUserSettings =
      NewButton("btnSaveUserSettings", "save All Settings as user Defaults", grbSaveSettings);
  btnRestoreUserSettings =
      NewButton("btnRestoreUserSettings", "Restore All Settings to user Defaults", grbSaveSettings);
  btnRestoreSettings =
      NewButton("btnRestoreSettings", "Restore All Settings to program Defaults", grbSaveSettings);
  auto* layout = new QVBoxLayout(grbSaveSettings);
  layout->addWidget(chbSaveSettings);
  layout->addWidget(btnSaveUserSettings);
  layout->addWidget(btnRestoreUserSettings);
  layout->addWidget(btnRestoreSettings);
  return grbSaveSettings;
}

QWidget* TPageOtherSettings::BuildPriorityGroup() {
  grbPriority = NewGroup("grbPriority", "Scan priority:", this);
  // Set on the group, so it also appears over the combo box, which has no tool tip of its own.
  grbPriority->setToolTip(
      QStringLiteral("Priority of the scan. Priorities above Normal need administrator rights"));
  cbxPriority = new QComboBox(grbPriority);
  cbxPriority->setObjectName(QStringLiteral("cbxPriority"));
  for (const char* entry : {"Real-time", "Highest", "Higher", "Normal", "Lower", "Lowest", "Idle"})
    cbxPriority->addItem(QString::fromLatin1(entry));
  // Counted from zero, index 3 is "Normal"; the entries 0 to 2 are the ones above it. An entry
  // inserted before it would shift this choice, and any other use of the index.
  cbxPriority->setCurrentIndex(3);
  auto* layout = new QHBoxLayout(grbPriority);
  layout->addWidget(cbxPriority);
  layout->addStretch(1);
  return grbPriority;
}

QWidget* TPageOtherSettings::BuildStatisticsGroup() {
  grbShowStatistics = NewGroup("grbShowStatistics", "scan start/finish", this);
  chbStatisticsStart =
      NewCheckBox("chbStatisticsStart", "When a scan starts", true, grbShowStatistics);
  // This box and chbListFinish influence each other through their handlers. The start values are
  // set directly, without passing through that rule, so they have to agree with it.
  chbStatisticsFinish =
      NewCheckBox("chbStatisticsFinish", "When a scan finishes", false, grbShowStatistics);
  chbListFinish =
      NewCheckBox("chbListFinish", "Show the list when a scan finishes", true, grbShowStatistics);
  auto* layout = new QVBoxLayout(grbShowStatistics);
  layout->addWidget(chbStatisticsStart);
  layout->addWidget(chbStatisticsFinish);
  layout->addWidget(chbListFinish);
  return grbShowStatistics;
}

QWidget* TPageOtherSettings::BuildListGroup() {
  grbList = NewGroup("grbList", "List", this);
  chbTruncate32000 = NewCheckBox("chbTruncate32000", "Limit the list to 32000 lines", false,
                                 grbList, "Keep at most 32000 lines of scan results in the list");
  chbSimplifySizes = NewCheckBox("chbSimplifySizes", "Simplify file sizes in list", false, grbList,
                                 "Show sizes in KB, MB and GB instead of bytes");
  chbListCheckFiles = NewCheckBox("chbListCheckFiles", "Check file existence", true, grbList,
                                  "Show files that no longer exist in the missing-file color");
  chbShowIcons = NewCheckBox("chbShowIcons", "Show icons", true, grbList,
                             "Show the file type icon next to each name");
  chbDeleteAfterCopy = NewCheckBox("chbDeleteAfterCopy",
                                   "remove file from list after copying to folder", true, grbList);
  // The master switch for the viewer controls below; EnableViewerClicked greys them when it is
  // off.
  chbEnableViewer = NewCheckBox("chbEnableViewer", "Enable the viewer", true, grbList,
                                "Show a preview of the current file of the list");

  lblPlainTextExts = new QLabel(QStringLiteral("Plain text extensions:"), grbList);
  lblPlainTextExts->setObjectName(QStringLiteral("lblPlainTextExts"));
  edtPlainTextExts = new QLineEdit(DefaultPlainTextExts(), grbList);
  edtPlainTextExts->setObjectName(QStringLiteral("edtPlainTextExts"));
  const QString exts_hint = QStringLiteral("Extensions shown as plain text, separated by blanks");
  lblPlainTextExts->setToolTip(exts_hint);
  edtPlainTextExts->setToolTip(exts_hint);
  // Links the label to the edit, for shortcut keys and for screen readers.
  lblPlainTextExts->setBuddy(edtPlainTextExts);

  const QString max_size_hint = QStringLiteral("Files larger than this are not previewed");
  chbViewerMaxSize = NewCheckBox("chbViewerMaxSize", "Preview only files up to", false, grbList);
  chbViewerMaxSize->setToolTip(max_size_hint);
  // A number edit in its byte form; the value goes in through SetBytes rather than as text.
  edtViewerMaxSize = new TNumberEdit(TNumberKind::kBytes, grbList);
  edtViewerMaxSize->setObjectName(QStringLiteral("edtViewerMaxSize"));
  // 1048576 is 1024 times 1024 bytes. It has no effect on the enabled state: the edit stays grey
  // while the check box before it is off.
  edtViewerMaxSize->SetBytes(1048576);
  edtViewerMaxSize->setToolTip(max_size_hint);
  // Sized for the largest signed 32-bit value, in the form FormatSize gives it.
  SizeNumberEdit(edtViewerMaxSize, FormatSize(2147483647));
  lblViewerMaxSize = new QLabel(QStringLiteral("bytes"), grbList);
  lblViewerMaxSize->setObjectName(QStringLiteral("lblViewerMaxSize"));

  // Checked by default, but greyed until SetViewerPluginsPresent reports plug-ins; the mark is
  // kept meanwhile.
  chbUseViewerPlugins =
      NewCheckBox("chbUseViewerPlugins", "Use plug-ins", true, grbList,
                  "Let the checked viewer plug-ins show the file types they support");
  btnUseViewerPlugins = NewButton("btnUseViewerPlugins", "Customize...", grbList);
  btnUseViewerPlugins->setToolTip(QStringLiteral("Choose and configure the plug-ins"));

  auto* layout = new QVBoxLayout(grbList);
  layout->addWidget(chbTruncate32000);
  layout->addWidget(chbSimplifySizes);
  layout->addWidget(chbListCheckFiles);
  layout->addWidget(chbShowIcons);
  layout->addWidget(chbDeleteAfterCopy);
  layout->addWidget(chbEnableViewer);
  auto* exts = new QHBoxLayout;
  exts->addWidget(lblPlainTextExts);
  exts->addWidget(edtPlainTextExts, 1);
  layout->addLayout(exts);
  auto* max_size = new QHBoxLayout;
  max_size->addWidget(chbViewerMaxSize);
  max_size->addWidget(edtViewerMaxSize);
  max_size->addWidget(lblViewerMaxSize);
  max_size->addStretch(1);
  layout->addLayout(max_size);
  auto* plugins = new QHBoxLayout;
  plugins->addWidget(chbUseViewerPlugins);
  plugins->addWidget(btnUseViewerPlugins);
  plugins->addStretch(1);
  layout->addLayout(plugins);
  return grbList;
}

QWidget* TPageOtherSettings::BuildColorsGroup() {
  grbListColors = NewGroup("grbListColors", "colors of the duplicate file list", this);
  auto* form = new QFormLayout;
  // Makes one label and box per table row, so a colour is added in the tables and not here.
  for (int i = 0; i < static_cast<int>(std::size(kColorRows)); ++i) {
    const TColorRow& row = kColorRows[i];
    auto* label = new QLabel(QString::fromUtf8(row.caption), grbListColors);
    label->setObjectName(QString::fromLatin1(row.label));
    auto* box = new TColorBox(grbListColors);
    box->setObjectName(QString::fromLatin1(row.box));
    // Uses the same index in both tables: row 1, clbSorted, starts with 16316664.
    box->SetValue(kInitialColors[i]);
    label->setBuddy(box);
    form->addRow(label, box);
    // Filed under the row index, which is how ColorBox finds it again.
    color_boxes_[i] = box;
    // The handler keeps this copy of the id, so each box reports its own setting. The box itself
    // knows nothing of settings and passes on only the stored colour.
    const TSetting id = row.id;
    connect(box, &TColorBox::ColorChosen, this,
            [this, id](int32_t stored) { Q_EMIT ListColorChosen(id, stored); });
  }
  btnLoadDefaultColors = NewButton("btnLoadDefaultColors", "load default colors", grbListColors);
  auto* layout = new QVBoxLayout(grbListColors);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnLoadDefaultColors);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  return grbListColors;
}

QWidget* TPageOtherSettings::BuildFileTypesGroup() {
  grbFileTypes = NewGroup("grbFileTypes", "File types", this);
  // A plain widget without frame or title. It holds the two type boxes together so that they share
  // one tool tip: neither has its own, so Qt shows this one.
  grbTypes = new QWidget(grbFileTypes);
  grbTypes->setObjectName(QStringLiteral("grbTypes"));
  grbTypes->setToolTip(QStringLiteral("Checked file types are opened with Twinbane"));
  chbDupFileList = NewCheckBox("chbDupFileList", "Duplicate lists (*.twl)", true, grbTypes);
  chbTWSettings = NewCheckBox("chbTWSettings", "Settings files (*.tws)", true, grbTypes);
  auto* types = new QVBoxLayout(grbTypes);
  // Without margins the two boxes line up with the check box below them.
  types->setContentsMargins(0, 0, 0, 0);
  types->addWidget(chbDupFileList);
  types->addWidget(chbTWSettings);
  chbRestoreAssociations =
      NewCheckBox("chbRestoreAssociations", "restore file associations at twinbane start-up", true,
                  grbFileTypes);
  btnRestoreAssociations =
      NewButton("btnRestoreAssociations", "set file associations now", grbFileTypes);
  auto* layout = new QVBoxLayout(grbFileTypes);
  layout->addWidget(grbTypes);
  layout->addWidget(chbRestoreAssociations);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnRestoreAssociations);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  return grbFileTypes;
}

// Returns null for a setting that is not a list colour, so the caller has to check. The box
// remains owned by the page.
TColorBox* TPageOtherSettings::ColorBox(TSetting id) const {
  const int row = ColorRowOf(id);
  return row < 0 ? nullptr : color_boxes_[row];
}

// Copies the three check boxes into a plain structure, so that the rule functions can work on it
// without knowing the page. Later changes to the copy reach the page only if a handler writes them
// back.
TStatisticsOptions TPageOtherSettings::StatisticsOptions() const {
  TStatisticsOptions options;
  options.StatisticsStart = chbStatisticsStart->isChecked();
  options.StatisticsFinish = chbStatisticsFinish->isChecked();
  options.ListFinish = chbListFinish->isChecked();
  return options;
}

// Stores the flag first, as EnableViewerClicked and the handler it sets off both read it.
void TPageOtherSettings::SetViewerPluginsPresent(bool present) {
  viewer_plugins_present_ = present;
  EnableViewerClicked();
}

// Applies the master switch. The size edit and the Customize button are not set directly: they
// also depend on their own check boxes, so ViewerMaxSizeClicked and UseViewerPluginsClicked decide
// about them. This handler changes no check mark in the end.
void TPageOtherSettings::EnableViewerClicked() {
  const bool on = chbEnableViewer->isChecked();
  lblPlainTextExts->setEnabled(on);
  edtPlainTextExts->setEnabled(on);
  chbViewerMaxSize->setEnabled(on);
  lblViewerMaxSize->setEnabled(on);
  // Must come before the toggling below, since UseViewerPluginsClicked asks whether this box is
  // enabled.
  chbUseViewerPlugins->setEnabled(on && viewer_plugins_present_);
  // Toggled twice, each is left as it was and its own handler brings the controls
  // that depend on it up to date.
  for (TZuCheckBox* box : {chbViewerMaxSize, chbUseViewerPlugins}) {
    // With the viewer off and the size limit checked, the box goes to unchecked and back to
    // checked. The second step runs ViewerMaxSizeClicked, which finds the viewer off and greys the
    // edit. A single step would reverse the user's choice.
    box->SetChecked(!box->isChecked());
    box->SetChecked(!box->isChecked());
  }
}

void TPageOtherSettings::ViewerMaxSizeClicked() {
  const bool on = chbViewerMaxSize->isChecked();
  // Needs both check boxes: a limit that is checked while the viewer is off leaves the edit grey.
  edtViewerMaxSize->setEnabled(on && chbEnableViewer->isChecked());
  // The focus moves only to an edit that can take input and is on screen. During construction the
  // page is not visible yet, so the first call leaves the focus alone.
  if (on && edtViewerMaxSize->isEnabled() && edtViewerMaxSize->isVisible())
    edtViewerMaxSize->setFocus();
}

void TPageOtherSettings::UseViewerPluginsClicked() {
  // Plug-ins must be in use, their check box enabled and some plug-in present. isEnabled brings in
  // the viewer switch: with the viewer off the box is grey, and so is the button, even if the box
  // is checked.
  btnUseViewerPlugins->setEnabled(chbUseViewerPlugins->isChecked() &&
                                  chbUseViewerPlugins->isEnabled() && viewer_plugins_present_);
}

// Applies the rule between the two finish options after a click on chbStatisticsFinish. The
// namespace prefix on the call is essential: inside the class the bare name means this method, not
// the free function. The function works on the copy, and only ListFinish is written back.
void TPageOtherSettings::StatisticsFinishClicked() {
  TStatisticsOptions options = StatisticsOptions();
  ::twinbane::StatisticsFinishClicked(options);
  chbListFinish->SetChecked(options.ListFinish);
}

// The counterpart for chbListFinish, which writes back only StatisticsFinish. SetChecked on the
// other box can run that box's handler in turn, so the two rules must agree on a final state, or
// the boxes would keep changing each other.
void TPageOtherSettings::ListFinishClicked() {
  TStatisticsOptions options = StatisticsOptions();
  ::twinbane::ListFinishClicked(options);
  chbStatisticsFinish->SetChecked(options.StatisticsFinish);
}

// Sets the objects the commands work on in place of those of the main window. Only the pointers
// are kept, so the objects must stay alive as long as commands can run. All three are needed: with
// one of them null, RunSettingsCommand ignores the other two.
void TPageOtherSettings::SetSettingsContext(TRegistryStore* store, TSettingsTarget* target,
                                            TMessageBoxHost* boxes) {
  store_ = store;
  target_ = target;
  boxes_ = boxes;
}

// Runs a command with the given context if it is complete, and otherwise with the main window,
// which is a settings target itself and provides the store and the boxes. If the page is in some
// other window and has no context, nothing happens and nothing is reported.
void TPageOtherSettings::RunSettingsCommand(
    const std::function<void(TRegistryStore&, TSettingsTarget&, TMessageBoxHost&)>& command) {
  if (store_ != nullptr && target_ != nullptr && boxes_ != nullptr) {
    command(*store_, *target_, *boxes_);
  } else if (auto* main = qobject_cast<TfrmTwinbaneMain*>(window())) {
    // The window is looked up when the command runs, because the page may get its final parent
    // only after it is built.
    command(main->Store(), *main, main->Boxes());
  }
}

}  // namespace twinbane
