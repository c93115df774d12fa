/*
 * Carries duplicate lists between scan records, the list object and output files for the command
 * line, with messages going to a C stream instead of dialogs. Records fill a prepared list, and a
 * list can be read back row by row into records. The output file's extension picks the writer:
 * JSON is written from the records, HTML and list files from the list itself, so the caller must
 * keep the two in step.
 */
#include "cli/cli_list_io.h"

#include <QDate>
#include <QTime>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "cli/cli_output.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/list_cells.h"
#include "list/list_file.h"
#include "platform/file_names.h"
#include "text/number_texts.h"

namespace twinbane {

namespace {

// The result keeps its dot, so "out/List.TWL" gives ".twl". A dot before the last slash belongs to
// a folder: "a.b/list" has no extension and gives an empty string.
std::string LowerExtension(const std::string& file_name) {
  const size_t slash = file_name.rfind('/');
  const size_t dot = file_name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = file_name.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// The size column as the list itself reads it; -1 when the cell holds no number
// (or one beyond 64 bits).
int64_t SizeOfCell(const QString& cell) { return ParseSize(cell, -1); }

// Names must match exactly, including case, and unknown ones add nothing: "Read-only, Hidden" sets
// two flags, an empty cell gives 0.
int32_t AttrOfCell(const QString& cell) {
  int32_t attr = 0;
  for (const QString& raw : cell.split(QLatin1Char(','))) {
    const QString name = raw.trimmed();
    if (name == QLatin1String("Read-only")) attr |= kAttrReadOnly;
    if (name == QLatin1String("Hidden")) attr |= kAttrHidden;
    if (name == QLatin1String("System")) attr |= kAttrSystem;
    if (name == QLatin1String("Archive")) attr |= kAttrArchive;
  }
  return attr;
}

}  // namespace

std::optional<TListOutputKind> ListOutputKindOf(const std::string& file_name) {
  const std::string ext = LowerExtension(file_name);
  if (ext == ".twl" || ext == ".csv") return TListOutputKind::kListFile;
  if (ext == ".html" || ext == ".htm") return TListOutputKind::kHtml;
  if (ext == ".json") return TListOutputKind::kJson;
  return std::nullopt;
}

QString OneLine(const QString& text) {
  QString one_line = text;
  // The pair goes first; otherwise its "\n" would become a blank and leave a stray "\r".
  one_line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  one_line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return one_line;
}

void PrintFailures(std::FILE* err, const TResult& result) {
  for (const TFailure& failure : result.Failures()) {
    std::fprintf(err, "twinbane-scan: %s\n",
                 PathToBytes(OneLine(FailureText(failure))).constData());
  }
  std::fflush(err);
}

// The order matters when several buttons are offered: the most cautious wins, so Cancel beats No.
// OK is the answer only when none of the four is offered.
int SafeMessageBoxAnswer(int32_t flags) {
  if (flags & mb::kCancel) return mr::kCancel;
  if (flags & mb::kNo) return mr::kNo;
  if (flags & mb::kNoToAll) return mr::kNoToAll;
  if (flags & mb::kAbort) return mr::kAbort;
  return mr::kOk;
}

int TStderrMessageBoxHost::ShowMessageBox(const QString& text, const QString&, int32_t flags,
                                          int32_t, int32_t, const QString&, const QString&,
                                          const QString&) {
  ++shown_;
  std::fprintf(err_, "twinbane-scan: %s\n", PathToBytes(OneLine(text)).constData());
  std::fflush(err_);
  return SafeMessageBoxAnswer(flags);
}

void PrepareCliList(TDupList& list, const TListOptions& options) {
  list.Options() = options;
  list.ApplyCaptions();
  list.ClearList();
}

bool FillListFromResult(TDupList& list, const std::vector<TDupFile>& records,
                        bool content_compared) {
  list.BeginListOperation(QString(), true, true);
  const bool filled = list.FillFromScan(records, content_compared);
  // Runs after a failed fill too, so the list operation begun above is always ended.
  list.EndListOperation(false);
  list.ResetSortState();
  list.UpdateStatus();
  return filled;
}

// Seven bits hold the year since 1980, hence the limit of 2107; anything outside or invalid gives
// 0. Seconds are stored halved: 2024-03-15 13:45:31 packs to 0x586F6DAF and reads back as
// 13:45:30. From 2044 on the top bit is set and the result is negative.
int32_t DayCountToDosTime(double day_count) {
  QDate date;
  QTime time;
  DayCountToDateAndTime(day_count, &date, &time);
  if (!date.isValid() || !time.isValid() || date.year() < 1980 || date.year() > 2107) return 0;
  const uint32_t packed_date =
      static_cast<uint32_t>(((date.year() - 1980) << 9) | (date.month() << 5) | date.day());
  const uint32_t packed_time =
      static_cast<uint32_t>((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
  return static_cast<int32_t>((packed_date << 16) | packed_time);
}

// Row 0 is skipped, and a row that is neither group header nor file closes a group. Groups are
// numbered from 1 in list order. An unreadable date or match cell leaves that field at its
// default, while an unreadable size becomes -1.
std::vector<TDupFile> RecordsFromList(const TDupList& list) {
  std::vector<TDupFile> records;
  int64_t groups = 0;
  for (int row = 1; row < list.RowCount(); ++row) {
    if (list.IsGroupHeaderRow(row)) {
      records.push_back(TDupFile::GroupBegin(++groups));
      continue;
    }
    if (!list.IsFileRow(row)) {
      records.push_back(TDupFile::GroupEnd());
      continue;
    }
    TDupFile file;
    file.Path = PathToStdString(list.FullPath(row));
    file.Name = PathToStdString(list.Cell(kColName, row));
    file.Size = SizeOfCell(list.Cell(kColSize, row));
    double value = 0;
    if (ParseFloatCell(list.Cell(kColDate, row), &value)) file.Time = DayCountToDosTime(value);
    if (ParseFloatCell(list.Cell(kColMatch, row), &value)) file.Match = value;
    file.Attr = AttrOfCell(list.Cell(kColAttr, row));
    records.push_back(std::move(file));
  }
  return records;
}

bool WriteListOutput(TDupList& list, const std::vector<TDupFile>& records, bool interrupted,
                     const std::string& file_name, const THtmlColors& colors, std::string* error) {
  const std::optional<TListOutputKind> kind = ListOutputKindOf(file_name);
  const QString name = PathFromBytes(file_name);
  if (!kind) {
    *error = "'" + file_name + "': unknown output file type";
    return false;
  }
  if (*kind == TListOutputKind::kJson) {
    std::FILE* out = std::fopen(file_name.c_str(), "wb");
    if (out == nullptr) {
      *error = "cannot write '" + file_name + "': " + std::strerror(errno);
      return false;
    }
    WriteJsonResult(records, interrupted, out);
    const bool failed = std::fflush(out) != 0 || std::ferror(out);
    // fclose may overwrite errno, so the reason for a failed flush is kept first.
    const int saved_errno = errno;
    // fclose stands first in the condition so that the file is closed even when writing has
    // already failed.
    if (std::fclose(out) != 0 || failed) {
      *error = "cannot write '" + file_name + "': " + std::strerror(failed ? saved_errno : errno);
      return false;
    }
    return true;
  }
  TResult written;
  if (*kind == TListOutputKind::kHtml) {
    written = ExportHtml(list, name, Text(tid::kSavingListStatus), colors);
  } else {
    TListFile list_file(list);
    written = list_file.SaveListFile(name, false);
  }
  error->clear();
  for (const TFailure& failure : written.Failures()) {
    // Failures are joined one per line; only the second and later ones get the program prefix
    // here.
    if (!error->empty()) *error += "\ntwinbane-scan: ";
    *error += PathToStdString(OneLine(FailureText(failure)));
  }
  return written.Ok();
}

}  // namespace twinbane
