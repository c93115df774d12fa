/*
 * Puts language texts onto the program's windows, driven by a table that ties a text number to a
 * window name, a control name and a way of showing it. ApplyLanguageTexts walks the table by text
 * number, finds windows and controls by object name, builds the wording with TargetText and sets
 * it in the way the target's kind asks for. Joining navigator hints and marking menu access keys
 * are separate passes over texts already shown, so they belong after ApplyLanguageTexts. A name in
 * the table that matches no object is skipped without a message.
 */
#include "app/ui/language_mapping.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>

#include "i18n/access_keys.h"

namespace twinbane {
namespace {

using K = TLanguageTargetKind;

// Text number, window, control, kind, entry or navigator item, prefix, suffix, upper case.
// Grouped by window and page.
const TLanguageTarget kTargets[] = {
    // frmTwinbaneMain, main window
    {1, "frmTwinbaneMain", "", K::kNavigatorCaption, 0, "", "", false},
    {3, "frmTwinbaneMain", "", K::kNavigatorCaption, 1, "", "", false},
    {15, "frmTwinbaneMain", "", K::kNavigatorCaption, 2, "", "", false},
    {20, "frmTwinbaneMain", "", K::kNavigatorCaption, 3, "", "", false},
    {59, "frmTwinbaneMain", "", K::kNavigatorCaption, 5, "", "", false},
    {64, "frmTwinbaneMain", "", K::kNavigatorCaption, 6, "", "", false},
    {156, "frmTwinbaneMain", "", K::kNavigatorHint, 0, "", "", false},
    {173, "frmTwinbaneMain", "", K::kNavigatorHint, 1, "", "", false},
    {174, "frmTwinbaneMain", "", K::kNavigatorHint, 2, "", "", false},
    {175, "frmTwinbaneMain", "", K::kNavigatorHint, 3, "", "", false},
    {176, "frmTwinbaneMain", "", K::kNavigatorHint, 4, "", "", false},
    {177, "frmTwinbaneMain", "", K::kNavigatorCaption, 4, "", "", false},
    {194, "frmTwinbaneMain", "", K::kNavigatorHint, 5, "", "", false},
    {207, "frmTwinbaneMain", "", K::kNavigatorCaption, 7, "", "", false},
    {208, "frmTwinbaneMain", "", K::kNavigatorHint, 6, "", "", false},
    {209, "frmTwinbaneMain", "", K::kNavigatorHint, 7, "", "", false},
    {427, "frmTwinbaneMain", "pnlNavBottom", K::kHint, 0, "", "", false},
    {427, "frmTwinbaneMain", "pnlNavTop", K::kHint, 0, "", "", false},
    {72, "frmTwinbaneMain", "btnExit", K::kCaption, 0, "", "", false},
    {77, "frmTwinbaneMain", "btnScan", K::kCaption, 0, "", "", false},
    {290, "frmTwinbaneMain", "btnBreak", K::kCaption, 0, "", "", false},
    {1, "frmTwinbaneMain", "mniScanDrives", K::kCaption, 0, "", "", false},
    {3, "frmTwinbaneMain", "mniFilesFolders", K::kCaption, 0, "", "", false},
    {15, "frmTwinbaneMain", "mniExclusions", K::kCaption, 0, "", "", false},
    {20, "frmTwinbaneMain", "mniSearchSettings", K::kCaption, 0, "", "", false},
    {59, "frmTwinbaneMain", "mniRemoval", K::kCaption, 0, "", "", false},
    {64, "frmTwinbaneMain", "mniStatistics", K::kCaption, 0, "", "", false},
    {71, "frmTwinbaneMain", "mniFile", K::kCaption, 0, "", "", false},
    {72, "frmTwinbaneMain", "mniExit", K::kCaption, 0, "", "", false},
    {73, "frmTwinbaneMain", "mniEdit", K::kCaption, 0, "", "", false},
    {74, "frmTwinbaneMain", "mniFindMain", K::kCaption, 0, "", "...", false},
    {75, "frmTwinbaneMain", "mniFindNextMain", K::kCaption, 0, "", "", false},
    {76, "frmTwinbaneMain", "mniAction", K::kCaption, 0, "", "", false},
    {77, "frmTwinbaneMain", "mniScan", K::kCaption, 0, "", "", false},
    {78, "frmTwinbaneMain", "mniStop", K::kCaption, 0, "", "", false},
    {79, "frmTwinbaneMain", "mniLanguage", K::kCaption, 0, "", "", false},
    {80, "frmTwinbaneMain", "mniHelpMenu", K::kCaption, 0, "", "", false},
    {81, "frmTwinbaneMain", "mniHelp", K::kCaption, 0, "", "", false},
    {82, "frmTwinbaneMain", "mniAbout", K::kCaption, 0, "", "...", false},
    {135, "frmTwinbaneMain", "mniLoadListMain", K::kCaption, 0, "", "...", false},
    {161, "frmTwinbaneMain", "mniSaveListMain", K::kCaption, 0, "", "...", false},
    {177, "frmTwinbaneMain", "mniOtherSettings", K::kCaption, 0, "", "", false},
    {191, "frmTwinbaneMain", "mniHistory", K::kCaption, 0, "", "...", false},
    {207, "frmTwinbaneMain", "mniList", K::kCaption, 0, "", "", false},
    {237, "frmTwinbaneMain", "mniLicense", K::kCaption, 0, "", "...", false},
    {251, "frmTwinbaneMain", "mniHomePage", K::kCaption, 0, "", "", false},
    {252, "frmTwinbaneMain", "mniDownload", K::kCaption, 0, "", "", false},
    {258, "frmTwinbaneMain", "mniHtmlPreview", K::kCaption, 0, "", "...", false},
    {260, "frmTwinbaneMain", "mniPrint", K::kCaption, 0, "", "...", false},
    {270, "frmTwinbaneMain", "mniLoadSettings", K::kCaption, 0, "", "...", false},
    {271, "frmTwinbaneMain", "mniSaveSettings", K::kCaption, 0, "", "...", false},
    {287, "frmTwinbaneMain", "mniWindow", K::kCaption, 0, "", "", false},
    {293, "frmTwinbaneMain", "mniPrintPreview", K::kCaption, 0, "", "...", false},
    {299, "frmTwinbaneMain", "mniCheckUpdates", K::kCaption, 0, "", "", false},
    {330, "frmTwinbaneMain", "mniPrevWindow", K::kCaption, 0, "", "", false},
    {331, "frmTwinbaneMain", "mniNextWindow", K::kCaption, 0, "", "", false},
    {332, "frmTwinbaneMain", "mniFeedback", K::kCaption, 0, "", "", false},
    {333, "frmTwinbaneMain", "mniBugReport", K::kCaption, 0, "", "", false},
    {334, "frmTwinbaneMain", "mniInformationRequest", K::kCaption, 0, "", "", false},
    {354, "frmTwinbaneMain", "mniMoreLanguages", K::kCaption, 0, "", "", false},
    {360, "frmTwinbaneMain", "mniSaveSettingsOnExit", K::kCaption, 0, "", "", false},
    {410, "frmTwinbaneMain", "mniBugs", K::kCaption, 0, "", "...", false},
    {411, "frmTwinbaneMain", "mniMorePlugins", K::kCaption, 0, "", "", false},
    {439, "frmTwinbaneMain", "mniTip", K::kCaption, 0, "", "...", false},
    {18, "frmTwinbaneMain", "mniDFListCheckAll", K::kCaption, 0, "", "", false},
    {70, "frmTwinbaneMain", "mniDFListToggleAll", K::kCaption, 0, "", "", false},
    {74, "frmTwinbaneMain", "mniFind", K::kCaption, 0, "", "...", false},
    {75, "frmTwinbaneMain", "mniFindNext", K::kCaption, 0, "", "", false},
    {83, "frmTwinbaneMain", "mniRun", K::kCaption, 0, "", "", false},
    {84, "frmTwinbaneMain", "mniDelete", K::kCaption, 0, "", "", false},
    {85, "frmTwinbaneMain", "mniProperties", K::kCaption, 0, "", "", false},
    {86, "frmTwinbaneMain", "mniReveal", K::kCaption, 0, "", "", false},
    {87, "frmTwinbaneMain", "mniExcludeFromCurrentList", K::kCaption, 0, "", "...", false},
    {178, "frmTwinbaneMain", "mniDFListUnCheckAll", K::kCaption, 0, "", "", false},
    {205, "frmTwinbaneMain", "mniRemoveMissing", K::kCaption, 0, "", "", false},
    {207, "frmTwinbaneMain", "mniListCap", K::kCaption, 0, ":: ", " ::", true},
    {235, "frmTwinbaneMain", "mniPermDelete", K::kCaption, 0, "", "", false},
    {244, "frmTwinbaneMain", "mniExcludeFilesFromCurrentList", K::kCaption, 0, "", "...", false},
    {245, "frmTwinbaneMain", "mniClearList", K::kCaption, 0, "", "...", false},
    {250, "frmTwinbaneMain", "mniOpenWith", K::kCaption, 0, "", "...", false},
    {253, "frmTwinbaneMain", "mniViewer", K::kCaption, 0, "", "", false},
    {267, "frmTwinbaneMain", "mniFilterFolders", K::kCaption, 0, "", "", false},
    {268, "frmTwinbaneMain", "mniFilterFiles", K::kCaption, 0, "", "", false},
    {269, "frmTwinbaneMain", "mniRemoveCurrentGroup", K::kCaption, 0, "", "", false},
    {278, "frmTwinbaneMain", "mniAutoselect", K::kCaption, 0, "", "...", false},
    {285, "frmTwinbaneMain", "mniRename", K::kCaption, 0, "", "...", false},
    {352, "frmTwinbaneMain", "mniRescanList", K::kCaption, 0, "", "", false},
    {414, "frmTwinbaneMain", "mniCopyToFolder", K::kCaption, 0, "", "...", false},
    {415, "frmTwinbaneMain", "mniMoveToFolder", K::kCaption, 0, "", "...", false},
    {447, "frmTwinbaneMain", "mniDeleteSelected", K::kCaption, 0, "", "", false},
    {452, "frmTwinbaneMain", "mniCurrentFileCap", K::kCaption, 0, ":: ", " ::", true},
    {453, "frmTwinbaneMain", "mniSelectedFilesCap", K::kCaption, 0, ":: ", " ::", true},
    {478, "frmTwinbaneMain", "mniCopySelectedToFolder", K::kCaption, 0, "", "...", false},
    {479, "frmTwinbaneMain", "mniMoveSelectedToFolder", K::kCaption, 0, "", "...", false},
    {482, "frmTwinbaneMain", "mniExcludeSelected", K::kCaption, 0, "", "", false},
    {496, "frmTwinbaneMain", "mniReplaceWShortcuts", K::kCaption, 0, "", "", false},
    {534, "frmTwinbaneMain", "mniUncheckFirst", K::kCaption, 0, "", "", false},
    {535, "frmTwinbaneMain", "mniUncheckFirstSelected", K::kCaption, 0, "", "", false},
    {18, "frmTwinbaneMain", "mniCheckAll", K::kCaption, 0, "", "", false},
    {70, "frmTwinbaneMain", "mniToggleAll", K::kCaption, 0, "", "", false},
    {178, "frmTwinbaneMain", "mniUncheckAll", K::kCaption, 0, "", "", false},
    {179, "frmTwinbaneMain", "mniSort", K::kCaption, 0, "", "", false},
    {373, "frmTwinbaneMain", "mniRemoveMissingPaths", K::kCaption, 0, "", "", false},
    {2, "frmTwinbaneMain", "grbScanDrives", K::kCaption, 0, "", "", false},
    {2, "frmTwinbaneMain", "clbDrives", K::kHint, 0, "", "", false},
    {261, "frmTwinbaneMain", "chbShowFdd", K::kCaption, 0, "", "", false},
    {262, "frmTwinbaneMain", "chbShowRemovable", K::kCaption, 0, "", "", false},
    {263, "frmTwinbaneMain", "chbShowCDRom", K::kCaption, 0, "", "", false},
    {264, "frmTwinbaneMain", "chbShowRemote", K::kCaption, 0, "", "", false},
    {265, "frmTwinbaneMain", "chbShowVirtual", K::kCaption, 0, "", "", false},
    {266, "frmTwinbaneMain", "chbShowRam", K::kCaption, 0, "", "", false},
    {312, "frmTwinbaneMain", "btnRefreshDrives", K::kCaption, 0, "", "", false},
    {349, "frmTwinbaneMain", "chbNoRNDrivesUpdate", K::kCaption, 0, "", "", false},
    {4, "frmTwinbaneMain", "grbIncludedFiles", K::kCaption, 0, "", "", false},
    {5, "frmTwinbaneMain", "btnAddIncludedFile", K::kCaption, 0, "", "...", false},
    {5, "frmTwinbaneMain", "btnAddIncludedFolder", K::kCaption, 0, "", "...", false},
    {6, "frmTwinbaneMain", "btnEditIncludedFile", K::kCaption, 0, "", "...", false},
    {6, "frmTwinbaneMain", "btnEditIncludedFolder", K::kCaption, 0, "", "...", false},
    {7, "frmTwinbaneMain", "btnRemoveIncludedFile", K::kCaption, 0, "", "", false},
    {7, "frmTwinbaneMain", "btnRemoveIncludedFolder", K::kCaption, 0, "", "", false},
    {8, "frmTwinbaneMain", "rdbAllIncludedFiles", K::kCaption, 0, "", "", false},
    {9, "frmTwinbaneMain", "rdbIncludedFilesNamed", K::kCaption, 0, "", "...", false},
    {10, "frmTwinbaneMain", "grbIncludedFolders", K::kCaption, 0, "", "", false},
    {11, "frmTwinbaneMain", "rdbAllIncludedFolders", K::kCaption, 0, "", "", false},
    {12, "frmTwinbaneMain", "rdbIncludedAlsoFoldersNamed", K::kCaption, 0, "", "...", false},
    {13, "frmTwinbaneMain", "rdbIncludedOnlyFoldersNamed", K::kCaption, 0, "", "...", false},
    {14, "frmTwinbaneMain", "chbIncludedFoldersUnchecked", K::kCaption, 0, "", "", false},
    {210, "frmTwinbaneMain", "rdbAllIncludedFiles", K::kHint, 0, "", "", false},
    {211, "frmTwinbaneMain", "rdbIncludedFilesNamed", K::kHint, 0, "", "", false},
    {212, "frmTwinbaneMain", "rdbAllIncludedFolders", K::kHint, 0, "", "", false},
    {213, "frmTwinbaneMain", "rdbIncludedAlsoFoldersNamed", K::kHint, 0, "", "", false},
    {214, "frmTwinbaneMain", "rdbIncludedOnlyFoldersNamed", K::kHint, 0, "", "", false},
    {215, "frmTwinbaneMain", "chbIncludedFoldersUnchecked", K::kHint, 0, "", "", false},
    {238, "frmTwinbaneMain", "clbIncludedFiles", K::kHint, 0, "", "", false},
    {240, "frmTwinbaneMain", "clbIncludedFolders", K::kHint, 0, "", "", false},
    {5, "frmTwinbaneMain", "btnAddExcludedFolder", K::kCaption, 0, "", "...", false},
    {5, "frmTwinbaneMain", "btnAddExcludedFile", K::kCaption, 0, "", "...", false},
    {6, "frmTwinbaneMain", "btnEditExcludedFile", K::kCaption, 0, "", "...", false},
    {6, "frmTwinbaneMain", "btnEditExcludedFolder", K::kCaption, 0, "", "...", false},
    {7, "frmTwinbaneMain", "btnRemoveExcludedFile", K::kCaption, 0, "", "", false},
    {7, "frmTwinbaneMain", "btnRemoveExcludedFolder", K::kCaption, 0, "", "", false},
    {16, "frmTwinbaneMain", "grbExcludedFiles", K::kCaption, 0, "", "", false},
    {17, "frmTwinbaneMain", "chbExcludeFiles", K::kCaption, 0, "", ":", false},
    {19, "frmTwinbaneMain", "grbExcludedFolders", K::kCaption, 0, "", "", false},
    {216, "frmTwinbaneMain", "chbExcludeFiles", K::kHint, 0, "", "", false},
    {217, "frmTwinbaneMain", "clbExcludedFolders", K::kHint, 0, "", "", false},
    {238, "frmTwinbaneMain", "clbExcludedFiles", K::kHint, 0, "", "", false},
    {240, "frmTwinbaneMain", "clbExcludedFolders", K::kHint, 0, "", "", false},
    {21, "frmTwinbaneMain", "grbSame", K::kCaption, 0, "", "", false},
    {22, "frmTwinbaneMain", "chbSameTime", K::kCaption, 0, "", "", false},
    {23, "frmTwinbaneMain", "chbSameName", K::kCaption, 0, "", "", false},
    {24, "frmTwinbaneMain", "chbSameSize", K::kCaption, 0, "", "", false},
    {25, "frmTwinbaneMain", "chbSameContent", K::kCaption, 0, "", "", false},
    {26, "frmTwinbaneMain", "rdgCompare", K::kCaption, 0, "", "...", false},
    {27, "frmTwinbaneMain", "rdgCompare", K::kListEntry, 0, "", "", false},
    {28, "frmTwinbaneMain", "rdgCompare", K::kListEntry, 1, "", "", false},
    {29, "frmTwinbaneMain", "grbMatch", K::kCaption, 0, "", "...", false},
    {30, "frmTwinbaneMain", "lblMatch1", K::kCaption, 0, "", "", false},
    {31, "frmTwinbaneMain", "lblMatch2", K::kCaption, 0, "% ", "", false},
    {32, "frmTwinbaneMain", "grbFindFiles", K::kCaption, 0, "", "...", false},
    {33, "frmTwinbaneMain", "chbMore", K::kCaption, 0, "", "", false},
    {34, "frmTwinbaneMain", "chbLess", K::kCaption, 0, "", "", false},
    {35, "frmTwinbaneMain", "chbDiffer", K::kCaption, 0, "", "", false},
    {36, "frmTwinbaneMain", "chbSkipZeroLens", K::kCaption, 0, "", "", false},
    {37, "frmTwinbaneMain", "lblMore", K::kCaption, 0, "", "", false},
    {37, "frmTwinbaneMain", "lblLess", K::kCaption, 0, "", "", false},
    {37, "frmTwinbaneMain", "lblDiffer", K::kCaption, 0, "", "", false},
    {38, "frmTwinbaneMain", "chbQuickCompare", K::kCaption, 0, "", "", false},
    {53, "frmTwinbaneMain", "grbFileAttrs", K::kCaption, 0, "", "...", false},
    {54, "frmTwinbaneMain", "grbFolderAttrs", K::kCaption, 0, "", "...", false},
    {55, "frmTwinbaneMain", "chbAttrReadOnly", K::kCaption, 0, "", "", false},
    {55, "frmTwinbaneMain", "chbFolderReadOnly", K::kCaption, 0, "", "", false},
    {56, "frmTwinbaneMain", "chbAttrHidden", K::kCaption, 0, "", "", false},
    {56, "frmTwinbaneMain", "chbFolderHidden", K::kCaption, 0, "", "", false},
    {57, "frmTwinbaneMain", "chbAttrSystem", K::kCaption, 0, "", "", false},
    {57, "frmTwinbaneMain", "chbFolderSystem", K::kCaption, 0, "", "", false},
    {58, "frmTwinbaneMain", "chbAttrArchive", K::kCaption, 0, "", "", false},
    {58, "frmTwinbaneMain", "chbFolderArchive", K::kCaption, 0, "", "", false},
    {218, "frmTwinbaneMain", "chbSameTime", K::kHint, 0, "", "", false},
    {219, "frmTwinbaneMain", "chbSameName", K::kHint, 0, "", "", false},
    {220, "frmTwinbaneMain", "chbSameSize", K::kHint, 0, "", "", false},
    {221, "frmTwinbaneMain", "chbSameContent", K::kHint, 0, "", "", false},
    {222, "frmTwinbaneMain", "chbQuickCompare", K::kHint, 0, "", "", false},
    {223, "frmTwinbaneMain", "chbDiffer", K::kHint, 0, "", "", false},
    {223, "frmTwinbaneMain", "edtDiffer", K::kHint, 0, "", "", false},
    {224, "frmTwinbaneMain", "chbSkipZeroLens", K::kHint, 0, "", "", false},
    {225, "frmTwinbaneMain", "rdgCompare", K::kHint, 0, "", "", false},
    {226, "frmTwinbaneMain", "grbMatch", K::kHint, 0, "", "", false},
    {227, "frmTwinbaneMain", "chbMore", K::kHint, 0, "", "", false},
    {227, "frmTwinbaneMain", "edtMore", K::kHint, 0, "", "", false},
    {228, "frmTwinbaneMain", "chbLess", K::kHint, 0, "", "", false},
    {228, "frmTwinbaneMain", "edtLess", K::kHint, 0, "", "", false},
    {229, "frmTwinbaneMain", "grbFileAttrs", K::kHint, 0, "", "", false},
    {230, "frmTwinbaneMain", "grbFolderAttrs", K::kHint, 0, "", "", false},
    {374, "frmTwinbaneMain", "chbSameType", K::kCaption, 0, "", "", false},
    {375, "frmTwinbaneMain", "chbSameType", K::kHint, 0, "", "", false},
    {376, "frmTwinbaneMain", "btnSameType", K::kCaption, 0, "", "...", false},
    {376, "frmTwinbaneMain", "btnUseScanPlugins", K::kCaption, 0, "", "...", false},
    {377, "frmTwinbaneMain", "btnSameType", K::kHint, 0, "", "", false},
    {381, "frmTwinbaneMain", "chbIgnoreExt", K::kCaption, 0, "", "", false},
    {381, "frmTwinbaneMain", "chbSimilarNameIgnoreExt", K::kCaption, 0, "", "", false},
    {382, "frmTwinbaneMain", "chbIgnoreExt", K::kHint, 0, "", "", false},
    {382, "frmTwinbaneMain", "chbSimilarNameIgnoreExt", K::kHint, 0, "", "", false},
    {383, "frmTwinbaneMain", "chbSimilarName", K::kCaption, 0, "", "", false},
    {384, "frmTwinbaneMain", "chbSimilarName", K::kHint, 0, "", "", false},
    {386, "frmTwinbaneMain", "pnlSimilarName", K::kHint, 0, "", "", false},
    {390, "frmTwinbaneMain", "chbResolveShortcutsWhenScan", K::kCaption, 0, "", "", false},
    {391, "frmTwinbaneMain", "chbResolveShortcutsWhenScan", K::kHint, 0, "", "", false},
    {392, "frmTwinbaneMain", "grbShortcuts", K::kCaption, 0, "", "", false},
    {393, "frmTwinbaneMain", "chbUseScanPlugins", K::kCaption, 0, "", "", false},
    {394, "frmTwinbaneMain", "chbUseScanPlugins", K::kHint, 0, "", "", false},
    {395, "frmTwinbaneMain", "btnUseScanPlugins", K::kHint, 0, "", "", false},
    {412, "frmTwinbaneMain", "chbIgnoreExactNames", K::kCaption, 0, "", "", false},
    {413, "frmTwinbaneMain", "chbIgnoreExactNames", K::kHint, 0, "", "", false},
    {37, "frmTwinbaneMain", "lblViewerMaxSize", K::kCaption, 0, "", "", false},
    {40, "frmTwinbaneMain", "btnRestoreSettings", K::kCaption, 0, "", "", false},
    {41, "frmTwinbaneMain", "chbSaveSettings", K::kCaption, 0, "", "", false},
    {42, "frmTwinbaneMain", "grbPriority", K::kCaption, 0, "", ":", false},
    {43, "frmTwinbaneMain", "cbxPriority", K::kListEntry, 0, "", "", false},
    {44, "frmTwinbaneMain", "cbxPriority", K::kListEntry, 1, "", "", false},
    {45, "frmTwinbaneMain", "cbxPriority", K::kListEntry, 2, "", "", false},
    {46, "frmTwinbaneMain", "cbxPriority", K::kListEntry, 3, "", "", false},
    {47, "frmTwinbaneMain", "cbxPriority", K::kListEntry, 4, "", "", false},
    {48, "frmTwinbaneMain", "cbxPriority", K::kListEntry, 5, "", "", false},
    {49, "frmTwinbaneMain", "cbxPriority", K::kListEntry, 6, "", "", false},
    {50, "frmTwinbaneMain", "chbListFinish", K::kCaption, 0, "", "", false},
    {51, "frmTwinbaneMain", "chbStatisticsStart", K::kCaption, 0, "", "", false},
    {52, "frmTwinbaneMain", "chbStatisticsFinish", K::kCaption, 0, "", "", false},
    {195, "frmTwinbaneMain", "grbListColors", K::kCaption, 0, "", "", false},
    {196, "frmTwinbaneMain", "lblClSelection", K::kCaption, 0, "", ":", false},
    {197, "frmTwinbaneMain", "lblClSorted", K::kCaption, 0, "", ":", false},
    {198, "frmTwinbaneMain", "lblClBackground", K::kCaption, 0, "", ":", false},
    {199, "frmTwinbaneMain", "lblClCaption", K::kCaption, 0, "", ":", false},
    {200, "frmTwinbaneMain", "lblClText", K::kCaption, 0, "", ":", false},
    {201, "frmTwinbaneMain", "lblClTextLess100", K::kCaption, 0, "", ":", false},
    {202, "frmTwinbaneMain", "btnLoadDefaultColors", K::kCaption, 0, "", "", false},
    {203, "frmTwinbaneMain", "chbTruncate32000", K::kCaption, 0, "", "", false},
    {231, "frmTwinbaneMain", "grbPriority", K::kHint, 0, "", "", false},
    {233, "frmTwinbaneMain", "chbTruncate32000", K::kHint, 0, "", "", false},
    {234, "frmTwinbaneMain", "chbSaveSettings", K::kHint, 0, "", "", false},
    {239, "frmTwinbaneMain", "grbOtherSettings", K::kCaption, 0, "", "", false},
    {254, "frmTwinbaneMain", "chbEnableViewer", K::kCaption, 0, "", "", false},
    {276, "frmTwinbaneMain", "chbAutosave", K::kCaption, 0, "", "", false},
    {277, "frmTwinbaneMain", "chbAutosave", K::kHint, 0, "", "", false},
    {294, "frmTwinbaneMain", "lblClNotFound", K::kCaption, 0, "", ":", false},
    {295, "frmTwinbaneMain", "btnCleanMRU", K::kCaption, 0, "", "", false},
    {296, "frmTwinbaneMain", "chbAutoCheckUpdates", K::kCaption, 0, "", "", false},
    {328, "frmTwinbaneMain", "chbEnableViewer", K::kHint, 0, "", "", false},
    {329, "frmTwinbaneMain", "chbAutoCheckUpdates", K::kHint, 0, "", "", false},
    {557, "frmTwinbaneMain", "chbUseHashCache", K::kCaption, 0, "", "", false},
    {558, "frmTwinbaneMain", "chbUseHashCache", K::kHint, 0, "", "", false},
    {335, "frmTwinbaneMain", "grbFileTypes", K::kCaption, 0, "", "", false},
    {336, "frmTwinbaneMain", "chbDupFileList", K::kCaption, 0, "", "", false},
    {337, "frmTwinbaneMain", "chbTWSettings", K::kCaption, 0, "", "", false},
    {338, "frmTwinbaneMain", "chbRestoreAssociations", K::kCaption, 0, "", "", false},
    {339, "frmTwinbaneMain", "btnRestoreAssociations", K::kCaption, 0, "", "", false},
    {342, "frmTwinbaneMain", "grbTypes", K::kHint, 0, "", "", false},
    {343, "frmTwinbaneMain", "btnRestoreUserSettings", K::kCaption, 0, "", "", false},
    {344, "frmTwinbaneMain", "btnSaveUserSettings", K::kCaption, 0, "", "", false},
    {345, "frmTwinbaneMain", "grbSaveSettings", K::kCaption, 0, "", "", false},
    {347, "frmTwinbaneMain", "chbCheckMRU", K::kCaption, 0, "", "", false},
    {348, "frmTwinbaneMain", "chbCheckMRU", K::kHint, 0, "", "", false},
    {350, "frmTwinbaneMain", "lblPlainTextExts", K::kCaption, 0, "", ":", false},
    {351, "frmTwinbaneMain", "lblPlainTextExts", K::kHint, 0, "", "", false},
    {351, "frmTwinbaneMain", "edtPlainTextExts", K::kHint, 0, "", "", false},
    {376, "frmTwinbaneMain", "btnUseViewerPlugins", K::kCaption, 0, "", "...", false},
    {388, "frmTwinbaneMain", "chbResolveShortcuts", K::kCaption, 0, "", "", false},
    {389, "frmTwinbaneMain", "chbResolveShortcuts", K::kHint, 0, "", "", false},
    {393, "frmTwinbaneMain", "chbUseViewerPlugins", K::kCaption, 0, "", "", false},
    {395, "frmTwinbaneMain", "btnUseViewerPlugins", K::kHint, 0, "", "", false},
    {428, "frmTwinbaneMain", "chbViewerMaxSize", K::kCaption, 0, "", "", false},
    {429, "frmTwinbaneMain", "chbViewerMaxSize", K::kHint, 0, "", "", false},
    {429, "frmTwinbaneMain", "edtViewerMaxSize", K::kHint, 0, "", "", false},
    {437, "frmTwinbaneMain", "chbDeleteAfterCopy", K::kCaption, 0, "", "", false},
    {438, "frmTwinbaneMain", "grbShowStatistics", K::kCaption, 0, "", "", false},
    {441, "frmTwinbaneMain", "chbTip", K::kCaption, 0, "", "", false},
    {470, "frmTwinbaneMain", "chbSimplifySizes", K::kCaption, 0, "", "", false},
    {471, "frmTwinbaneMain", "chbSimplifySizes", K::kHint, 0, "", "", false},
    {520, "frmTwinbaneMain", "chbUseViewerPlugins", K::kHint, 0, "", "", false},
    {527, "frmTwinbaneMain", "grbList", K::kCaption, 0, "", "", false},
    {528, "frmTwinbaneMain", "chbListCheckFiles", K::kCaption, 0, "", "", false},
    {529, "frmTwinbaneMain", "chbListCheckFiles", K::kHint, 0, "", "", false},
    {530, "frmTwinbaneMain", "chbShowIcons", K::kCaption, 0, "", "", false},
    {531, "frmTwinbaneMain", "chbShowIcons", K::kHint, 0, "", "", false},
    {60, "frmTwinbaneMain", "rdgRemoval", K::kCaption, 0, "", "...", false},
    {61, "frmTwinbaneMain", "rdgRemoval", K::kListEntry, 0, "", "", false},
    {62, "frmTwinbaneMain", "rdgRemoval", K::kListEntry, 1, "", "", false},
    {63, "frmTwinbaneMain", "chbConfirmRemoval", K::kCaption, 0, "", "", false},
    {236, "frmTwinbaneMain", "chbConfirmRemovalRO", K::kCaption, 0, "", "", false},
    {305, "frmTwinbaneMain", "grbRemoval", K::kCaption, 0, "", "", false},
    {306, "frmTwinbaneMain", "chbConfirmFoldersRemoval", K::kCaption, 0, "", "", false},
    {307, "frmTwinbaneMain", "chbConfirmContainingFiles", K::kCaption, 0, "", "", false},
    {308, "frmTwinbaneMain", "chbDeleteFolders", K::kCaption, 0, "", "", false},
    {309, "frmTwinbaneMain", "chbDeleteFoldersWHSFiles", K::kCaption, 0, "", "", false},
    {310, "frmTwinbaneMain", "grbFolderRemoval", K::kCaption, 0, "", "", false},
    {326, "frmTwinbaneMain", "chbDeleteFolders", K::kHint, 0, "", "", false},
    {327, "frmTwinbaneMain", "chbDeleteFoldersWHSFiles", K::kHint, 0, "", "", false},
    {367, "frmTwinbaneMain", "chbRemoveMissingFilesBeforeDeleteSelected", K::kCaption, 0, "", "",
     false},
    {446, "frmTwinbaneMain", "grbDeleteSelected", K::kCaption, 0, "", "", false},
    {67, "frmTwinbaneMain", "lblAppend", K::kCaption, 0, "", "", false},
    {68, "frmTwinbaneMain", "btnClearLog", K::kCaption, 0, "", "", false},
    {69, "frmTwinbaneMain", "btnViewLog", K::kCaption, 0, "", "", false},
    {473, "frmTwinbaneMain", "lblMaxLogSize", K::kCaption, 0, "", "", false},
    {84, "frmTwinbaneMain", "tlbDelete", K::kCaption, 0, "", "", false},
    {87, "frmTwinbaneMain", "tlbExcludeFolder", K::kHint, 0, "", "", false},
    {89, "frmTwinbaneMain", "tlbExcludeFolder", K::kCaption, 0, "", "...", false},
    {244, "frmTwinbaneMain", "tlbExcludeExt", K::kHint, 0, "", "", false},
    {253, "frmTwinbaneMain", "tlbViewer", K::kCaption, 0, "", "", false},
    {256, "frmTwinbaneMain", "lblInfoMessage", K::kCaption, 0, "", "...", false},
    {278, "frmTwinbaneMain", "tlbAutoselect", K::kCaption, 0, "", "...", false},
    {447, "frmTwinbaneMain", "tlbDeleteSelected", K::kCaption, 0, "", "", false},
    {462, "frmTwinbaneMain", "tlbExcludeExt", K::kCaption, 0, "", "...", false},
    // frmAutoselect, autoselect dialog
    {5, "frmAutoselect", "btnAdd", K::kCaption, 0, "", "...", false},
    {6, "frmAutoselect", "btnEdit", K::kCaption, 0, "", "...", false},
    {7, "frmAutoselect", "btnRemove", K::kCaption, 0, "", "...", false},
    {37, "frmAutoselect", "lblGreaterThan", K::kCaption, 0, "", "", false},
    {37, "frmAutoselect", "lblLessThan", K::kCaption, 0, "", "", false},
    {90, "frmAutoselect", "btnOk", K::kCaption, 0, "", "", false},
    {91, "frmAutoselect", "btnCancel", K::kCaption, 0, "", "", false},
    {278, "frmAutoselect", "", K::kWindowCaption, 0, "", "", false},
    {279, "frmAutoselect", "grbPathsToExist", K::kCaption, 0, "", ":", false},
    {280, "frmAutoselect", "grbPathsToSelect", K::kCaption, 0, "", ":", false},
    {357, "frmAutoselect", "clbPathsToExist", K::kHint, 0, "", "", false},
    {503, "frmAutoselect", "tbsByName", K::kCaption, 0, "", "", false},
    {504, "frmAutoselect", "tbsBySize", K::kCaption, 0, "", "", false},
    {505, "frmAutoselect", "tbsByDate", K::kCaption, 0, "", "", false},
    {506, "frmAutoselect", "chbGreaterThan", K::kCaption, 0, "", ":", false},
    {507, "frmAutoselect", "chbLessThan", K::kCaption, 0, "", ":", false},
    {516, "frmAutoselect", "chbAfter", K::kCaption, 0, "", ":", false},
    {517, "frmAutoselect", "chbBefore", K::kCaption, 0, "", ":", false},
    // frmFind, find dialog
    {90, "frmFind", "btnOk", K::kCaption, 0, "", "", false},
    {91, "frmFind", "btnCancel", K::kCaption, 0, "", "", false},
    {97, "frmFind", "lblFind", K::kCaption, 0, "", ":", false},
    {98, "frmFind", "grbOptions", K::kCaption, 0, "", "", false},
    {99, "frmFind", "rdgDirection", K::kCaption, 0, "", "", false},
    {100, "frmFind", "chbCase", K::kCaption, 0, "", "", false},
    {101, "frmFind", "chbIgnoreSpaces", K::kCaption, 0, "", "", false},
    {102, "frmFind", "rdgDirection", K::kListEntry, 0, "", "", false},
    {103, "frmFind", "rdgDirection", K::kListEntry, 1, "", "", false},
    {104, "frmFind", "", K::kWindowCaption, 0, "", "", false},
    {190, "frmFind", "chbWholeWords", K::kCaption, 0, "", "", false},
    {422, "frmFind", "chbIgnoreMissingFiles", K::kCaption, 0, "", "", false},
    {423, "frmFind", "chbIgnoreMissingFiles", K::kHint, 0, "", "", false},
    // frmExclude, exclusion dialog
    {93, "frmExclude", "btnYes", K::kCaption, 0, "", "", false},
    {94, "frmExclude", "btnNo", K::kCaption, 0, "", "", false},
    {346, "frmExclude", "btnUp", K::kHint, 0, "", "", false},
    {495, "frmExclude", "btnMask", K::kHint, 0, "", "", false},
    {532, "frmExclude", "chbSubfolders", K::kCaption, 0, "", "", false},
    // frmEditList, list entry dialog
    {90, "frmEditList", "btnOk", K::kCaption, 0, "", "", false},
    {91, "frmEditList", "btnCancel", K::kCaption, 0, "", "", false},
    {92, "frmEditList", "btnBrowse", K::kCaption, 0, "", "...", false},
    {532, "frmEditList", "chbSubfolders", K::kCaption, 0, "", "", false},
    // frmOpenWith, the chooser of a program for a file
    {90, "frmOpenWith", "btnOk", K::kCaption, 0, "", "", false},
    {91, "frmOpenWith", "btnCancel", K::kCaption, 0, "", "", false},
    {542, "frmOpenWith", "lblCommand", K::kCaption, 0, "", ":", false},
    {543, "frmOpenWith", "edtCommand", K::kHint, 0, "", "", false},
    // frmProperties, the program's own properties of a file
    {444, "frmProperties", "btnClose", K::kCaption, 0, "", "", false},
    {546, "frmProperties", "lblPath", K::kCaption, 0, "", ":", false},
    {547, "frmProperties", "lblSize", K::kCaption, 0, "", ":", false},
    {548, "frmProperties", "lblModified", K::kCaption, 0, "", ":", false},
    {549, "frmProperties", "lblAccessed", K::kCaption, 0, "", ":", false},
    {550, "frmProperties", "lblChanged", K::kCaption, 0, "", ":", false},
    {551, "frmProperties", "lblPermissions", K::kCaption, 0, "", ":", false},
    {552, "frmProperties", "lblOwner", K::kCaption, 0, "", ":", false},
    {553, "frmProperties", "lblType", K::kCaption, 0, "", ":", false},
    {554, "frmProperties", "edtChanged", K::kHint, 0, "", "", false},
    // frmRename, rename dialog
    {90, "frmRename", "btnOk", K::kCaption, 0, "", "", false},
    {91, "frmRename", "btnCancel", K::kCaption, 0, "", "", false},
    {286, "frmRename", "", K::kWindowCaption, 0, "", "", false},
    // frmSameType, same-type dialog
    {90, "frmSameType", "btnOk", K::kCaption, 0, "", "", false},
    {91, "frmSameType", "btnCancel", K::kCaption, 0, "", "", false},
    {378, "frmSameType", "", K::kWindowCaption, 0, "", "", false},
    {379, "frmSameType", "lblSameType", K::kCaption, 0, "", "", false},
    // frmScanPlugins, comparer plug-in dialog
    {90, "frmScanPlugins", "btnOk", K::kCaption, 0, "", "", false},
    {91, "frmScanPlugins", "btnCancel", K::kCaption, 0, "", "", false},
    {396, "frmScanPlugins", "", K::kWindowCaption, 0, "", "", false},
    {397, "frmScanPlugins", "lblScanPlugins", K::kCaption, 0, "", "", false},
    {398, "frmScanPlugins", "grbInfo", K::kCaption, 0, "", "", false},
    {408, "frmScanPlugins", "btnSettings", K::kCaption, 0, "", "...", false},
    // frmViewerPlugins, viewer plug-in dialog
    {90, "frmViewerPlugins", "btnOk", K::kCaption, 0, "", "", false},
    {91, "frmViewerPlugins", "btnCancel", K::kCaption, 0, "", "", false},
    {396, "frmViewerPlugins", "", K::kWindowCaption, 0, "", "", false},
    {398, "frmViewerPlugins", "grbInfo", K::kCaption, 0, "", "", false},
    {408, "frmViewerPlugins", "btnSettings", K::kCaption, 0, "", "...", false},
    {519, "frmViewerPlugins", "lblViewerPlugins", K::kCaption, 0, "", "", false},
    // frmViewer, viewer
    {253, "frmViewer", "", K::kWindowCaption, 0, "", "", false},
    {275, "frmViewer", "btnDisablePreview", K::kCaption, 0, "", "", false},
    {311, "frmViewer", "lblMessage", K::kCaption, 0, "", "...", false},
    {420, "frmViewer", "chbWordWrap", K::kCaption, 0, "", "", false},
    {424, "frmViewer", "chbAutoCharTable", K::kCaption, 0, "", "", false},
    {425, "frmViewer", "chbAutoCharTable", K::kHint, 0, "", "", false},
    {426, "frmViewer", "cbxCharTable", K::kHint, 0, "", "", false},
    {556, "frmViewer", "btnDock", K::kCaption, 0, "", "", false},
    {556, "frmViewer", "btnDock", K::kHint, 0, "", "", false},
    // frmMessageBox, message box
    {81, "frmMessageBox", "btnHelp", K::kCaption, 0, "", "", false},
    {90, "frmMessageBox", "btnOk", K::kCaption, 0, "", "", false},
    {91, "frmMessageBox", "btnCancel", K::kCaption, 0, "", "", false},
    {93, "frmMessageBox", "btnYes", K::kCaption, 0, "", "", false},
    {94, "frmMessageBox", "btnNo", K::kCaption, 0, "", "", false},
    {464, "frmMessageBox", "btnAll", K::kCaption, 0, "", "", false},
    {465, "frmMessageBox", "btnYesToAll", K::kCaption, 0, "", "", false},
    {466, "frmMessageBox", "btnNoToAll", K::kCaption, 0, "", "", false},
    {467, "frmMessageBox", "btnRetry", K::kCaption, 0, "", "", false},
    {468, "frmMessageBox", "btnIgnore", K::kCaption, 0, "", "", false},
    {469, "frmMessageBox", "btnAbort", K::kCaption, 0, "", "", false},
    // frmProgress, progress window
    {290, "frmProgress", "btnBreak", K::kCaption, 0, "", "", false},
    {518, "frmProgress", "", K::kWindowCaption, 0, "", "...", false},
    // frmTip, tips window
    {439, "frmTip", "", K::kWindowCaption, 0, "", "", false},
    {440, "frmTip", "lblDidYouKnow", K::kCaption, 0, "", "...", false},
    {441, "frmTip", "chbTip", K::kCaption, 0, "", "", false},
    {442, "frmTip", "btnNextTip", K::kCaption, 0, "", " >>", false},
    {443, "frmTip", "btnPrevTip", K::kCaption, 0, "<< ", "", false},
    {444, "frmTip", "btnClose", K::kCaption, 0, "", "", false},
    // frmLanguages, help and tips language dialog
    {90, "frmLanguages", "btnOk", K::kCaption, 0, "", "", false},
    {524, "frmLanguages", "gbxHelp", K::kCaption, 0, "", "", false},
    {525, "frmLanguages", "gbxTips", K::kCaption, 0, "", "", false},
    // frmHtmlPreview, HTML preview
    {258, "frmHtmlPreview", "", K::kWindowCaption, 0, "", "", false},
    // frmLicense, text viewer window
    {248, "frmLicense", "tbsLicenseEng", K::kCaption, 0, "", "", false},
    {249, "frmLicense", "tbsLicenseRus", K::kCaption, 0, "", "", false},
    // frmAbout, about box
    {82, "frmAbout", "", K::kWindowCaption, 0, "", " Twinbane", false},
    {90, "frmAbout", "btnOk", K::kCaption, 0, "", "", false},
    {533, "frmAbout", "lblAllRightsReserved", K::kCaption, 0, "", "", false},

};

}  // namespace

// Hands out the table sorted by text number, built on the first call and shared from then on. The
// order decides which text stays when a control is listed twice for the same property:
// clbExcludedFolders gets hint 217 and then hint 240, so 240 is what the user sees, wherever the
// two rows stand in the table. The sort is stable, so rows with the same number, such as the two
// for text 1, keep their table order.
const std::vector<TLanguageTarget>& LanguageTargets() {
  static const std::vector<TLanguageTarget> targets = [] {
    // kTargets is const and grouped by window for the reader, so the sorting works on a copy.
    std::vector<TLanguageTarget> sorted(std::begin(kTargets), std::end(kTargets));
    // A control that takes two texts (a hint given twice) ends with the later one.
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const TLanguageTarget& a, const TLanguageTarget& b) { return a.text < b.text; });
    return sorted;
  }();
  return targets;
}

// Turns a raw language text into the wording for one target, so that one text can serve several
// places. Text 207 is used unchanged for mniList, while mniListCap has the prefix ":: ", the
// suffix " ::" and the upper flag, so "List" becomes ":: LIST ::" there. An empty text still gets
// its decoration: with the suffix "..." the dots alone are shown.
QString TargetText(const TLanguageTarget& target, const QString& text) {
  // Hints leave here early. They take no prefix, suffix or upper case, even if their row had them,
  // but lose the white space at both ends, line breaks included. Breaks inside the hint stay,
  // which HintDescription depends on.
  if (target.kind == K::kHint || target.kind == K::kNavigatorHint) return text.trimmed();
  // The parts are joined without a space of their own, so the table writes the spaces into them:
  // "<< " before text 443 and " >>" after text 442. The upper flag changes the text alone, not the
  // parts around it.
  return QString::fromUtf8(target.prefix) + (target.upper ? text.toUpper() : text) +
         QString::fromUtf8(target.suffix);
}

namespace {

// A window inside a window (a dialog owned by the main window) has controls of its own
// names; a pop-up menu, though a window to Qt, belongs to the window that shows it.
bool IsOtherWindow(QObject* child) {
  // Child objects that are no widgets, such as actions and layouts, give a null pointer here and
  // count as part of the window, so the search goes on through them.
  auto* widget = qobject_cast<QWidget*>(child);
  return widget && widget->isWindow() && !qobject_cast<QMenu*>(widget);
}

// Collects the objects called name below parent, depth first, a match before its own descendants.
// QObject::findChildren would not do here, because it also descends into dialogs owned by the
// window. The table has a btnBreak in both frmTwinbaneMain and frmProgress, and a chbTip in both
// the main window and frmTip, so a search of the main window must not pick up the one in a dialog
// parented to it. parent itself is not tested.
void CollectTargets(QObject* parent, const QString& name, QList<QObject*>& found) {
  for (QObject* child : parent->children()) {
    // Skipping the child leaves out its whole subtree. Such a window gets its texts through its
    // own rows, after FindWindows has found it.
    if (IsOtherWindow(child)) continue;
    if (child->objectName() == name) found.append(child);
    // The search goes on below a match as well, so objects that share a name are all found, even
    // one inside the other.
    CollectTargets(child, name, found);
  }
}

// Finds the list widget that serves as the window's navigator. Other objects may bear the same
// name, so the first one that really is a QListWidget is taken. The result is null for a window
// without one, and callers have to test for that. Nothing is remembered between calls, so a
// navigator that was made anew is found without further steps.
QListWidget* Navigator(QWidget* window) {
  for (QObject* object : FindTargets(window, QString::fromLatin1(kNavigatorName))) {
    if (auto* navigator = qobject_cast<QListWidget*>(object)) return navigator;
  }
  return nullptr;
}

// Sets the visible caption through the setter of the object's own class, found by trying one cast
// after another. QMenu, QGroupBox, QAbstractButton and QLabel are widgets too, so the plain
// QWidget branch has to stay last or it would catch them. The new caption replaces the old one
// whole, including an access key mark that MarkAccessKeys put there, so the keys have to be
// assigned again afterwards. A widget of another class that is no tab page keeps what it shows.
void SetCaption(QObject* target, const QString& caption) {
  if (auto* action = qobject_cast<QAction*>(target)) {
    action->setText(caption);
  } else if (auto* menu = qobject_cast<QMenu*>(target)) {
    // The title of a menu is also the text of its menuAction, so this renames the entry in the
    // menu bar or parent menu that opens it.
    menu->setTitle(caption);
  } else if (auto* box = qobject_cast<QGroupBox*>(target)) {
    // A radio group such as rdgDirection in the find dialog comes here for its heading; the
    // buttons inside it have rows of their own and are reached through SetListEntry.
    box->setTitle(caption);
  } else if (auto* button = qobject_cast<QAbstractButton*>(target)) {
    button->setText(caption);
  } else if (auto* label = qobject_cast<QLabel*>(target)) {
    label->setText(caption);
  } else if (auto* widget = qobject_cast<QWidget*>(target)) {
    // A page of a tab control: its caption is the tab's.
    for (QWidget* up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
      // QTabWidget keeps its pages in an inner stacked widget, so the page's direct parent is not
      // the tab widget and the climb has to go on past it. It stops short of the enclosing window.
      if (auto* tabs = qobject_cast<QTabWidget*>(up)) {
        const int index = tabs->indexOf(widget);
        // indexOf gives -1 when the widget lies somewhere inside a page rather than being one. No
        // tab is renamed then, and the climb ends at this nearest tab widget either way.
        if (index >= 0) tabs->setTabText(index, caption);
        return;
      }
    }
  }
}

// Shows a hint as a tool tip. An object that is neither an action nor a widget is left alone. An
// empty hint removes the tool tip from a widget, whereas an action without one falls back to its
// own text, as Qt defines it.
void SetHint(QObject* target, const QString& hint) {
  if (auto* action = qobject_cast<QAction*>(target)) {
    action->setToolTip(hint);
  } else if (auto* widget = qobject_cast<QWidget*>(target)) {
    widget->setToolTip(hint);
    // A tool tip comes up under the mouse pointer, so the same words are also given to screen
    // readers as the control's description.
    widget->setAccessibleDescription(hint);
  }
}

// Replaces the text of one entry, counted from 0, in a combo box, a list or a group of radio
// buttons. It renames entries that are already there and adds none: cbxPriority takes texts 43 to
// 49 as entries 0 to 6, so it has to hold seven items by then. An entry past the end is ignored.
// entry must not be negative, as the radio button branch checks the upper end alone.
void SetListEntry(QObject* target, int entry, const QString& text) {
  if (auto* combo = qobject_cast<QComboBox*>(target)) {
    // setItemText leaves the current index and the item's data as they are, so new wording does
    // not alter what the user has chosen.
    if (entry < combo->count()) combo->setItemText(entry, text);
  } else if (auto* list = qobject_cast<QListWidget*>(target)) {
    // item gives null for a row out of range, which makes the pointer test the bounds check.
    if (QListWidgetItem* item = list->item(entry)) item->setText(text);
  } else {
    // A radio group: its buttons in the order they were made.
    const QList<QRadioButton*> buttons = target->findChildren<QRadioButton*>();
    // The order comes from the code that builds the group. In the find dialog text 102 is entry 0
    // and reaches rdbForward, text 103 is entry 1 and reaches rdbBackward; making the two buttons
    // in the other order would swap their captions without any error. A target without radio
    // buttons gives an empty list, and nothing happens.
    if (entry < buttons.size()) buttons[entry]->setText(text);
  }
}

// Renames a navigator item and leaves its hint as it was. JoinNavigatorHints copies the caption
// into the hint, so it has to run after this or the hint would carry the old wording. A row the
// navigator does not have is ignored.
void SetNavigatorCaption(QListWidget* navigator, int item, const QString& caption) {
  if (QListWidgetItem* entry = navigator->item(item)) entry->setText(caption);
}

// Puts one finished text on one window. The first three kinds concern the window or its navigator
// and return from the switch; their rows have an empty control name, which would find nothing in
// the loop below. The other three kinds leave the switch and share the search by control name. The
// switch has no default, so a compiler that checks enum switches can point at a kind added later
// without a case here.
void PutOnWindow(QWidget* window, const TLanguageTarget& target, const QString& shown) {
  switch (target.kind) {
    case K::kWindowCaption:
      window->setWindowTitle(shown);
      return;
    case K::kNavigatorCaption:
      if (QListWidget* navigator = Navigator(window)) {
        // index is the row in the navigator and does not follow the text numbers: text 177 goes to
        // row 4 and text 59 to row 5. Moving a row in the navigator means changing the table with
        // it.
        SetNavigatorCaption(navigator, target.index, shown);
      }
      return;
    case K::kNavigatorHint:
      if (QListWidget* navigator = Navigator(window))
        SetNavigatorHint(navigator, target.index, shown);
      return;
    case K::kCaption:
    case K::kHint:
    case K::kListEntry:
      break;
  }
  // Names need not be unique within a window, and the controls found all get the text. One text
  // may also have several rows, as text 37 has for lblMore, lblLess and lblDiffer. When the window
  // lacks the control, the list is empty and the row has no effect.
  for (QObject* control : FindTargets(window, QString::fromLatin1(target.control))) {
    if (target.kind == K::kCaption) {
      SetCaption(control, shown);
    } else if (target.kind == K::kHint) {
      SetHint(control, shown);
    } else {
      SetListEntry(control, target.index, shown);
    }
  }
}

// The part of a navigator hint after its first line break.
QString HintDescription(const QString& hint) {
  // For "Drives\nChoose drives" the break is at index 6 and the result starts at 7, giving "Choose
  // drives". Further breaks stay in the result. A hint of one line has no description and gives an
  // empty string.
  const int line_break = hint.indexOf(QLatin1Char('\n'));
  return line_break < 0 ? QString() : hint.mid(line_break + 1);
}

// Passes the captions of one menu or menu bar to AssignAccessKeys together, since a key has to be
// told apart from those of its neighbours there. The three lists run in step by index, so a
// separator still takes a place, with an empty caption; leaving it out would put the later
// captions on the wrong actions. The captions must be final by then, because setting one anew
// drops its mark.
void MarkAccessKeys(const QList<QAction*>& actions) {
  QStringList captions;
  for (QAction* action : actions)
    captions.append(action->isSeparator() ? QString() : action->text());
  // The answer has to hold as many captions as were passed in, because the loop below indexes it
  // by action.
  const QStringList marked = twinbane::AssignAccessKeys(captions);
  for (int i = 0; i < actions.size(); ++i) {
    // Unchanged captions are not written back. For a separator the comparison is with the empty
    // string passed in, so a text it may carry as a section heading stays, as long as its caption
    // comes back empty.
    if (marked[i] != captions[i]) actions[i]->setText(marked[i]);
  }
}

}  // namespace

// The lookup by name that PutOnWindow and Navigator go through. window itself is not among the
// results, and a window nested inside it is passed over with all it contains. No match gives an
// empty list.
QList<QObject*> FindTargets(QObject* window, const QString& name) {
  QList<QObject*> found;
  // An empty name is refused because it would equal the objectName of unnamed objects, and a
  // caption would land on all of them.
  if (window && !name.isEmpty()) CollectTargets(window, name, found);
  return found;
}

// Finds the widgets called name among the roots and anywhere below them. Unlike CollectTargets it
// descends into nested windows, so a dialog owned by the main window is found when just the main
// window is passed. Nothing checks that a match is a window; the name decides. Null roots are
// allowed.
QList<QWidget*> FindWindows(const QList<QWidget*>& roots, const QString& name) {
  QList<QWidget*> found;
  for (QWidget* root : roots) {
    if (!root) continue;
    // findChildren leaves out the object it is called on, so the root is compared here.
    if (root->objectName() == name && !found.contains(root)) found.append(root);
    for (QWidget* inner : root->findChildren<QWidget*>(name)) {
      // Roots may overlap: when both the main window and a dialog it owns are passed, the dialog
      // turns up twice but is listed once.
      if (!found.contains(inner)) found.append(inner);
    }
  }
  return found;
}

// Sets the table's texts on the windows reachable from roots; text maps a text number to its
// wording. Windows made later keep the wording they were built with until a call that can reach
// them. It can be called again for another language, as captions and hints are written over, not
// added to. That also puts back navigator hints without the caption line, so JoinNavigatorHints
// has to follow if the line is wanted. text must hold a callable, since an empty std::function
// throws when called.
void ApplyLanguageTexts(const QList<QWidget*>& roots, const std::function<QString(int)>& text) {
  // The windows of each name are looked up once.
  QHash<QString, QList<QWidget*>> windows;
  // Sorted by number, the rows jump from window to window, with text 90 alone going to eleven
  // dialogs, so remembering just the last window would save little.
  for (const TLanguageTarget& target : LanguageTargets()) {
    const QString window_name = QString::fromLatin1(target.window);
    auto it = windows.find(window_name);
    // A name that finds no window is stored with an empty list, so it is not searched for again
    // either. The hash lives for this call, so the next call sees windows made or destroyed in
    // between.
    if (it == windows.end()) it = windows.insert(window_name, FindWindows(roots, window_name));
    // Leaving here means that text is not asked for wording that no window would show.
    if (it->isEmpty()) continue;
    const QString shown = TargetText(target, text(target.text));
    for (QWidget* window : *it) PutOnWindow(window, target, shown);
  }
}

// Keeps the hint of a navigator item in three forms: trimmed but otherwise as given under
// kNavigatorHintRole, with plain line feeds as the tool tip, and without its first line as the
// description for screen readers. The three are replaced together, so they do not drift apart. A
// row that does not exist is ignored.
void SetNavigatorHint(QListWidget* navigator, int item, const QString& hint) {
  QListWidgetItem* entry = navigator->item(item);
  if (!entry) return;
  const QString trimmed = hint.trimmed();
  // The stored form keeps its CR LF breaks. JoinNavigatorHints reads it back and builds on it.
  entry->setData(kNavigatorHintRole, trimmed);
  QString shown = trimmed;
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  entry->setToolTip(shown);
  // After JoinNavigatorHints the first line is the caption, which is already the item's own text,
  // so the description starts behind it and does not say it twice.
  entry->setData(Qt::AccessibleDescriptionRole, HintDescription(shown));
}

// Puts the caption of each navigator item in front of its hint as a line of its own. Caption
// "Drives" and hint "Choose drives" give a tool tip of two lines, and the description becomes
// "Choose drives", where the one-line hint had none. Run it once after each ApplyLanguageTexts:
// the joined text is stored as the hint, so a second run in a row would put "Drives" in front
// again and show it twice.
void JoinNavigatorHints(QListWidget* navigator) {
  for (int i = 0; i < navigator->count(); ++i) {
    QListWidgetItem* entry = navigator->item(i);
    // The caption is read from the item, so it has to be in the new language by now. With an empty
    // hint the trailing break is trimmed off again in SetNavigatorHint, and the caption alone
    // remains, without a description.
    SetNavigatorHint(
        navigator, i,
        entry->text() + QStringLiteral("\r\n") + entry->data(kNavigatorHintRole).toString());
  }
}

// Covers the entries directly in this menu; those of a submenu need a call with the submenu. A
// null menu is ignored.
void AssignMenuAccessKeys(QMenu* menu) {
  if (menu) MarkAccessKeys(menu->actions());
}

// Marks the bar's own captions and then those of each menu that hangs from it. The bar and its
// menus go through separate calls, so a key used in one menu does not keep it from being used in
// another. Submenus inside those menus are left to AssignMenuAccessKeys.
void AssignMenuBarAccessKeys(QMenuBar* bar) {
  if (!bar) return;
  const QList<QAction*> top = bar->actions();
  MarkAccessKeys(top);
  for (QAction* action : top) {
    // A bar entry that is a plain command has no menu and is passed by; its caption was marked
    // with the bar.
    if (QMenu* menu = action->menu()) MarkAccessKeys(menu->actions());
  }
}

}  // namespace twinbane
