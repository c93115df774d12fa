#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/dup_file.h"
#include "list/dup_list.h"
#include "list/html_export.h"
#include "text/message_box.h"

namespace twinbane {

// The forms a result can be written in, chosen by the file's extension.
enum class TListOutputKind { kListFile, kHtml, kJson };

// ".twl" and ".csv" (list files), ".html" and ".htm" (the page), ".json"; case does
// not matter. Nothing for any other extension.
std::optional<TListOutputKind> ListOutputKindOf(const std::string& file_name);

// A text on one line: its line breaks become blanks.
QString OneLine(const QString& text);

// Prints every failure of a result to err, one line each, prefixed with
// "twinbane-scan: ".
void PrintFailures(std::FILE* err, const TResult& result);

// Answers the questions of list operations without a user, for the operations
// that are handed it: the text goes to stderr prefixed with "twinbane-scan: ",
// and the answer is the one that changes nothing (Cancel, else No, else Abort,
// else OK).
class TStderrMessageBoxHost : public TMessageBoxHost {
 public:
  explicit TStderrMessageBoxHost(std::FILE* err) : err_(err) {}
  TStderrMessageBoxHost(const TStderrMessageBoxHost&) = delete;
  TStderrMessageBoxHost& operator=(const TStderrMessageBoxHost&) = delete;

  int ShowMessageBox(const QString& text, const QString& caption, int32_t flags,
                     int32_t focus_button, int32_t cancel_button, const QString& button1,
                     const QString& button2, const QString& button3) override;
  int shown() const { return shown_; }

 private:
  std::FILE* err_;
  int shown_ = 0;
};

// The answer that changes nothing for a box with these button flags.
int SafeMessageBoxAnswer(int32_t flags);

// Prepares a list as the main window holds it before a scan result or a list file
// comes in: captions in the current language, the caption row and one empty row.
// The list's default host never breaks an operation off.
void PrepareCliList(TDupList& list, const TListOptions& options);

// Turns a scan result into rows, as the main window does when a scan ends.
bool FillListFromResult(TDupList& list, const std::vector<TDupFile>& records,
                        bool content_compared);

// The groups of the list as result records: a "GroupBegin" (numbered from 1) per
// group header, a record per file row (size, time, match and attributes read back
// from the cells), a "GroupEnd" per separator.
std::vector<TDupFile> RecordsFromList(const TDupList& list);

// A packed DOS date and time of a day count; 0 when the date lies outside the
// years 1980..2107 the packed form can hold.
int32_t DayCountToDosTime(double day_count);

// Writes the result to file_name in the form its extension names: a list file
// through the list's own writer, the HTML page, or the JSON document. records and
// interrupted are used for JSON only. False when it could not be written, with a
// message in error (the list writers' failure texts, each on one line).
bool WriteListOutput(TDupList& list, const std::vector<TDupFile>& records, bool interrupted,
                     const std::string& file_name, const THtmlColors& colors, std::string* error);

}  // namespace twinbane
