#pragma once

// Names of the texts the program shows. The numbers are the keys of the language
// files (data/*.lng) and never change; code refers to a text by its name here and
// reads it with Text(). Each name is followed by its English text.

namespace twinbane::tid {

// ---- Language file header entries ----
constexpr int kLanguageTip = -4;         // Tip= (tips file of the language)
constexpr int kLanguageVersion = -3;     // Version=
constexpr int kLanguageAuthor = -2;      // Author=
constexpr int kLanguageHelpSubDir = -1;  // HelpSubDir= (help folder of the language)
constexpr int kLanguageName = 0;         // Name= (shown in the Language menu)

// ---- Scan from the window ----
constexpr int kExitButton = 72;     // "Exit"
constexpr int kScanButton = 77;     // "Scan"
constexpr int kStopButton = 78;     // "Stop"
constexpr int kPauseButton = 123;   // "Pause"
constexpr int kResumeButton = 124;  // "Resume"
constexpr int kScanFinished = 128;  // "Scan finished"
constexpr int kScanComplete = 130;  // "Scan complete"

// ---- Shared by several parts ----
constexpr int kPluralEnding = 115;   // "s" (appended to a counted word)
constexpr int kErrorCaption = 358;   // "Error"
constexpr int kInternalError = 359;  // "An internal error occurred"

// ---- Size units ----
constexpr int kUnitKilobytes = 67;   // "KB"
constexpr int kUnitBytes = 158;      // "bytes"
constexpr int kUnitMegabytes = 159;  // "MB"
constexpr int kUnitGigabytes = 160;  // "GB"

// ---- Scan ----
constexpr int kGroupsFound = 114;            // "Groups found: %s"
constexpr int kScanInterrupted = 126;        // "The scan was interrupted"
constexpr int kFilesFound = 134;             // "Files found: %s"
constexpr int kFilesCollected = 157;         // "%s files collected"
constexpr int kSortingStep = 163;            // "Sorting"
constexpr int kGroupingStep = 164;           // "Grouping"
constexpr int kCollectingFiles = 165;        // "Collecting files"
constexpr int kCollectionFinished = 166;     // "File collection finished"
constexpr int kComparingNames = 168;         // "Comparing names"
constexpr int kComparingDates = 169;         // "Comparing dates and times"
constexpr int kComparingSizes = 170;         // "Comparing sizes"
constexpr int kComparingContents = 171;      // "Comparing contents"
constexpr int kBuildingResult = 172;         // "Building the result"
constexpr int kMinutesLeft = 185;            // "about %s minute%s left"
constexpr int kLessThanAMinuteLeft = 206;    // "less than a minute left"
constexpr int kCheckingScanFolders = 363;    // "Checking the folders to scan"
constexpr int kCollectingListFiles = 364;    // "Collecting the files of the list"
constexpr int kComparingTypes = 380;         // "Comparing file types"
constexpr int kComparingSimilarNames = 385;  // "Comparing similar names"
constexpr int kPerSecond = 387;              // "s" (after a speed: bytes per second)
constexpr int kComparingWithPlugin = 407;    // "Comparing with the %s plug-in"
constexpr int kHashCacheRefused = 584;       // "The file digests kept in %s were not used..."

// ---- Plug-ins and their dialogs ----
constexpr int kYes = 93;                   // "Yes"
constexpr int kNo = 94;                    // "No"
constexpr int kPluginsCaption = 396;       // "Plug-ins"
constexpr int kScanPluginsLabel = 397;     // "Checked comparer plug-ins take part in every scan:"
constexpr int kPluginInformation = 398;    // "Information"
constexpr int kPluginTitle = 399;          // "Title"
constexpr int kPluginAuthor = 400;         // "Author"
constexpr int kPluginVersion = 401;        // "Version"
constexpr int kPluginType = 402;           // "Type"
constexpr int kPluginComparer = 403;       // "Comparer"
constexpr int kPluginViewer = 404;         // "Viewer"
constexpr int kPluginFileName = 405;       // "File name"
constexpr int kPluginDescription = 406;    // "Description"
constexpr int kPluginSettings = 408;       // "Settings"
constexpr int kPluginCompatible = 409;     // "Twinbane compatible"
constexpr int kViewerPluginsLabel = 519;   // "Checked viewer plug-ins may show files in the viewer:"
constexpr int kPluginExtensions = 522;     // "Extensions"

// ---- Activity log ----
constexpr int kLogNotWritten = 113;        // "The activity log file could not be written."
constexpr int kLogFilesInGroups = 116;     // "Files in groups: %s"
constexpr int kLogTotalSize = 117;         // "Total size: %s"
constexpr int kLogElapsedTime = 118;       // "Elapsed time: %s"
constexpr int kNoDuplicatesFound = 120;    // "No duplicates found"
constexpr int kLogProgramClosed = 121;     // "Twinbane closed"
constexpr int kLogProgramStarted = 122;    // "Twinbane started"
constexpr int kLogScanStarted = 125;       // "Scan started"
constexpr int kLogBuildingList = 129;      // "Building the list"
constexpr int kLogEndOfScan = 132;         // "End of scan"
constexpr int kLogCleared = 138;           // "Log cleared"
constexpr int kLogGroupsFound = 180;       // "Found %s group%s of duplicates"
constexpr int kFilesRemovedSummary = 283;  // "Removed %s file%s (%s bytes, %s)"
constexpr int kLogAverageSpeed = 304;      // "Average comparison speed:"
constexpr int kLogPreparingScan = 353;     // "Preparing the scan"

// ---- Duplicate list ----
constexpr int kSortingList = 155;           // "Sorting the list"
constexpr int kGroupCount = 181;            // "%s group%s of duplicates"
constexpr int kTotalInFiles = 182;          // "Total %s bytes (%s) in %s files"
constexpr int kDuplicateFileGroup = 189;    // "Duplicate file group" (group header shown)
constexpr int kClearingList = 369;          // "Clearing the list"
constexpr int kElapsed = 371;               // "Elapsed time"
constexpr int kCheckedInFiles = 455;        // "checked %s bytes (%s) in %s files"
constexpr int kNothingCheckedStatus = 456;  // "no files checked"
constexpr int kColumnCheck = 486;           // "Check" (first column caption)
constexpr int kColumnFolder = 487;          // "Folder"
constexpr int kColumnName = 488;            // "Name"
constexpr int kColumnSize = 489;            // "Size"
constexpr int kColumnType = 490;            // "Type"
constexpr int kColumnDate = 491;            // "Date"
constexpr int kColumnMatch = 492;           // "Match"
constexpr int kColumnAttributes = 493;      // "Attributes"

// ---- List files and export ----
constexpr int kListFileDamaged = 184;    // "The list file %s could not be read completely..."
constexpr int kLoadingListStatus = 192;  // "Loading the list" (status panel)
constexpr int kSavingListStatus = 193;   // "Saving the list" (status panel, page title)
constexpr int kFileNotWritten = 204;     // "The file %s could not be written."
constexpr int kNotAListFile = 255;       // "This file type cannot be opened as a list"
constexpr int kLoadingList = 361;        // "Loading the list" (list operation)
constexpr int kSavingList = 362;         // "Saving the list" (list operation)

// ---- Find, filter and exclude ----
constexpr int kTextNotFound = 133;           // "The text "%s" was not found."
constexpr int kClearListCaption = 245;       // "Clear list"
constexpr int kConfirmClearList = 246;       // "Remove all entries from the list? ..."
constexpr int kFilteringFolders = 365;       // "Filtering folders"
constexpr int kFilteringFiles = 366;         // "Filtering files"
constexpr int kRemovingMissingFiles = 368;   // "Removing missing files"
constexpr int kSearchingFor = 421;           // "Searching for "%s""
constexpr int kExcludeChecked = 480;         // "Exclude checked files"
constexpr int kConfirmExcludeChecked = 481;  // "Remove all checked files from the list? ..."
constexpr int kNothingExcluded = 538;        // "No files were removed from the list."
constexpr int kFilesExcluded = 539;          // "%s files were removed from the list."

// ---- File operations ----
constexpr int kConfirmTrashFile = 119;          // "Move the file %s to the trash?"
constexpr int kConfirmDeleteFile = 131;         // "Delete the file %s permanently?"
constexpr int kConfirmRemovalCaption = 136;     // "Confirm removal"
constexpr int kItemReadOnly = 137;              // "This item is read-only."
constexpr int kRenameButton = 285;              // "Rename"
constexpr int kConfirmTrashEmptyFolder = 320;   // "Move the empty folder %s to the trash?"
constexpr int kConfirmDeleteEmptyFolder = 321;  // "Delete the empty folder %s permanently?"
constexpr int kFolderNotEmpty = 322;            // "The folder %s is not empty"
constexpr int kFolderContains = 323;            // "It contains"
constexpr int kConfirmTrashFolder = 324;    // "Move the folder %s and these files to the trash?"
constexpr int kConfirmDeleteFolder = 325;   // "Delete the folder %s and these files permanently?"
constexpr int kRemovingCheckedFiles = 370;  // "Removing checked files"
constexpr int kChooseCopyFolder = 416;      // "Choose the folder to copy the file to"
constexpr int kChooseMoveFolder = 417;      // "Choose the folder to move the file to"
constexpr int kCopyFileCaption = 432;       // "Copy file"
constexpr int kCopyFailed = 433;            // "The file %s could not be copied."
constexpr int kMoveFileCaption = 434;       // "Move file"
constexpr int kMoveFailed = 436;            // "The file %s could not be moved."
constexpr int kDeleteCheckedCaption = 446;  // "Delete checked files"
constexpr int kNothingRemoved = 448;        // "No files were removed."
constexpr int kProcessingCheckMarks = 449;  // "Processing check marks"
constexpr int kWholeGroupChecked = 450;     // "All files of a group are checked"
constexpr int kUncheckOneOfGroup = 451;     // "Uncheck at least one file of that group..."
constexpr int kConfirmDeleteChecked = 454;  // "Remove all checked files?"
constexpr int kFileExists = 457;            // "The file %s already exists"
constexpr int kConfirmOverwrite = 458;      // "Do you want to overwrite it?"
constexpr int kFileReadOnly = 459;          // "The file %s is read-only"
constexpr int kFileAlreadyInFolder = 460;   // "The file %s is already in this folder"
constexpr int kFileMissing = 463;           // "The file %s no longer exists"
constexpr int kSaveAsButton = 472;          // "Save as"
constexpr int kCopyCheckedCaption = 474;    // "Copy checked files"
constexpr int kChooseCopyCheckedFolder = 475;  // "Choose the folder to copy the checked files to"
constexpr int kMoveCheckedCaption = 476;       // "Move checked files"
constexpr int kChooseMoveCheckedFolder = 477;  // "Choose the folder to move the checked files to"
constexpr int kCurrentFileChecked = 497;       // "The current file is checked. Uncheck it first..."
constexpr int kReplaceWithLinksCaption = 498;  // "Replace with links"
constexpr int kConfirmReplaceWithLinks = 499;  // "Replace the checked files of this group with..."
constexpr int kReplacingWithLinks = 500;       // "Replacing files with links"
constexpr int kNothingReplaced = 501;          // "No files were replaced."
constexpr int kFilesReplaced = 502;            // "%s files were replaced with links."
constexpr int kOpenWithNameNotText = 544;  // "The name of this file cannot be handed..."
constexpr int kOpenWithNotStarted = 545;   // "\"%s\" could not be started."
constexpr int kSameFileThroughLink = 541;      // "The file %s and the current file are one..."

// ---- Autoselect and check marks ----
constexpr int kAutoselectCaption = 278;      // "Autoselect"
constexpr int kCheckAFolder = 282;           // "Check at least one folder whose copies..."
constexpr int kAutoselectCheckedNone = 284;  // "No files were checked."
constexpr int kCheckingFiles = 445;          // "Checking files"
constexpr int kCheckACondition = 508;        // "Check at least one condition."
constexpr int kAutoselectChecked = 509;      // "%s files were checked."
constexpr int kGroupTooLarge = 526;          // "This group has more than 500 files..."
constexpr int kNoFirstFilesUnchecked = 536;  // "No first files were unchecked."
constexpr int kFirstFilesUnchecked = 537;    // "The first file was unchecked in %s groups."

// ---- Settings ----
constexpr int kAllFilesType = 183;                // "All files" (file dialog filter)
constexpr int kLoadSettingsTitle = 270;           // "Load settings"
constexpr int kSaveSettingsTitle = 271;           // "Save settings"
constexpr int kSettingsFileType = 272;            // "Twinbane settings" (file dialog filter)
constexpr int kSettingsFileNotRead = 273;         // "The settings file could not be read."
constexpr int kSettingsFileNotWritten = 274;      // "The settings file could not be written."
constexpr int kSettingsNotLoaded = 430;           // "The settings could not be read completely..."
constexpr int kSettingsNotSaved = 431;            // "The settings could not be saved completely."
constexpr int kConfirmSaveDefaults = 510;         // "Save all current settings as your user..."
constexpr int kConfirmRestoreUserDefaults = 511;  // "Restore all settings to your user defaults?"
constexpr int kConfirmRestoreProgramDefaults = 512;  // "Restore all settings to the program..."
constexpr int kUnsavedSettingsLost = 513;      // "Any settings you have not saved will be lost"
constexpr int kSettingsSavedAsDefaults = 514;  // "The settings were saved as user defaults."
constexpr int kSettingsRestored = 515;         // "The settings were restored."
constexpr int kSettingsFileDamaged = 540;      // "The settings file was damaged. ... saved as %s."

// ---- Path lists and their dialogs ----
constexpr int kExcludeFolderQuestion = 95;     // "Remove all files in this folder from the..."
constexpr int kExcludeFolderFuture = 96;       // "Also exclude this folder from future scans"
constexpr int kExcludeFolderCaption = 105;     // "Exclude folder"
constexpr int kAddExcludedFolder = 139;        // "Exclude folder"
constexpr int kAddExcludedFolderLabel = 140;   // "Folder to exclude from scans:"
constexpr int kEditExcludedFolder = 141;       // "Edit excluded folder"
constexpr int kEditExcludedFolderLabel = 142;  // "Folder to exclude from scans:"
constexpr int kAddExcludedFile = 143;          // "Exclude files"
constexpr int kAddExcludedFileLabel = 144;     // "File name mask to exclude (wildcards..."
constexpr int kEditExcludedFile = 145;         // "Edit excluded file mask"
constexpr int kEditExcludedFileLabel = 146;    // "File name mask to exclude (wildcards..."
constexpr int kAddIncludedFolder = 147;        // "Add folder"
constexpr int kAddIncludedFolderLabel = 148;   // "Folder to scan:"
constexpr int kEditIncludedFolder = 149;       // "Edit folder"
constexpr int kEditIncludedFolderLabel = 150;  // "Folder to scan:"
constexpr int kEditIncludedFile = 151;         // "Edit file mask"
constexpr int kEditIncludedFileLabel = 152;    // "File name mask to include (wildcards..."
constexpr int kAddIncludedFile = 153;          // "Add file mask"
constexpr int kAddIncludedFileLabel = 154;     // "File name mask to include (wildcards..."
constexpr int kExcludeTypeQuestion = 241;      // "Remove all files of this type from the..."
constexpr int kExcludeTypeFuture = 242;        // "Also exclude this file type from future scans"
constexpr int kExcludeTypeCaption = 243;       // "Exclude file type"
constexpr int kPathMaskCaption = 355;          // "Path mask"
constexpr int kPathMaskLabel = 356;            // "Path mask (* any name, ** any path, ? one..."

// ---- Drives ----
constexpr int kDriveFloppy = 313;     // "Floppy drive"
constexpr int kDriveRemovable = 314;  // "Removable drive"
constexpr int kDriveCdRom = 315;      // "CD/DVD drive"
constexpr int kDriveNetwork = 316;    // "Network drive"
constexpr int kDriveVirtual = 317;    // "Virtual mount"
constexpr int kDriveRamDisk = 318;    // "RAM disk"
constexpr int kDriveLocal = 319;      // "Local disk"

// ---- Main window ----
constexpr int kStopScanCaption = 288;  // "Stop scan"
constexpr int kConfirmStopScan = 289;  // "A scan is running. Stop it?"
constexpr int kBreakClearsList = 291;  // "Stopping now leaves the list incomplete, so it will..."
constexpr int kBreakAnyway = 292;      // "Stop anyway?"

// ---- File associations ----
constexpr int kLoadIntoProgram = 340;  // "Load into Twinbane" (settings files)
constexpr int kOpenWithProgram = 341;  // "Open with Twinbane" (list files)

// ---- Languages ----
constexpr int kAttrReadOnly = 55;       // "Read-only" (then hidden 56, system 57, archive 58)
constexpr int kLanguagesCaption = 523;  // "Help and tips language" (before ": " and the name)

// ---- Help menu, update check, about box ----
constexpr int kHelpMenuCaption = 80;          // "Help" (the Help menu)
constexpr int kUpdateCheckCaption = 297;      // "Update check"
constexpr int kVersionDownloadFailed = 298;   // "The version information could not be..."
constexpr int kCheckForUpdatesAnyTime = 300;  // "You can check for updates at any time..."
constexpr int kYourVersion = 301;             // "Your version: %s"
constexpr int kLatestVersionUsed = 302;       // "You are using the latest version."
constexpr int kNewVersionAvailable = 303;     // "Version %s is available for download."
constexpr int kTipClose = 444;                // "Close" (tips window, document viewer)
constexpr int kAboutLicence = 555;            // "Free software under the GNU General..."
constexpr int kUseHashCache = 557;            // "Remember file contents between scans"
constexpr int kUseHashCacheHint = 558;

// ---- File viewer ----
constexpr int kViewerCaption = 253;       // "Viewer"
constexpr int kGifAnimated = 418;         // "animated"
constexpr int kGifSingleFrame = 419;      // "single frame"
constexpr int kViewerPluginStatus = 521;  // "Plug-in" (before ": " and the plug-in's name)
constexpr int kViewerDock = 556;          // "Dock into the main window"

// ---- Acting only on what was scanned: reasons, outcomes, the checked-files question ----
constexpr int kReasonMissing = 559;  // "it no longer exists"
constexpr int kReasonChanged = 560;  // "its size or time changed since the scan"
constexpr int kReasonReplaced = 561;  // "another file took its name since the scan"
constexpr int kReasonLinkInPath = 562;  // "a folder of its path is a symbolic link"
constexpr int kReasonNotRegular = 563;  // "it is no longer a regular file"
constexpr int kReasonLastCopy = 564;  // "no verified copy of its group would remain"
constexpr int kReasonDiffers = 565;  // "its contents differ from every copy that is kept"
constexpr int kReasonSameFile = 566;  // "the copy to keep is this very file"
constexpr int kReasonOtherFileSystem = 567;  // "the files are on different file systems"
constexpr int kReasonTargetExists = 568;  // "the target already exists"
constexpr int kReasonReadOnly = 569;  // "it is read-only"
constexpr int kReasonDeclined = 570;  // "not confirmed"
constexpr int kReasonNotAbsolute = 571;  // "its folder is not an absolute path"
constexpr int kReasonStopped = 572;  // "the command was stopped first"
constexpr int kOutcomeSummary = 573;  // "Done: %s, skipped: %s, failed: %s. Freed: %s by..."
constexpr int kOutcomeDone = 574;  // "done"
constexpr int kOutcomeSkipped = 575;  // "skipped"
constexpr int kOutcomeFailed = 576;  // "failed"
constexpr int kOutcomeCaption = 577;  // "Outcome"
constexpr int kCopyToClipboard = 578;  // "Copy"
constexpr int kConfirmDeleteCheckedCount = 579;  // "Remove %s checked file%s (%s bytes, %s)?"
constexpr int kReallyFreed = 580;  // "Space really freed: %s bytes (%s); files with o..."
constexpr int kCheckedGoToTrash = 581;  // "The files will be moved to the trash."
constexpr int kCheckedDeletedForGood = 582;  // "The files will be deleted permanently."
constexpr int kCheckedDiffer = 583;  // "%s checked file%s differ from every copy of the..."

}  // namespace twinbane::tid
