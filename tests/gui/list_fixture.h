#pragma once

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <vector>

#include "engine/dup_file.h"
#include "list/dup_list.h"
#include "platform/file_attrs.h"

namespace twinbane {

// Fills a list with groups of real files written below root: each group is a list of
// relative paths ("a/x.txt"); every file of a group gets the same content, so the
// list says what is on disk. The files' rows carry their modification times, or the
// packed time times[g] for every file of group g when times are given. Returns the full
// paths in list order.
inline QStringList FillListWithFiles(TDupList& list, const QString& root,
                                     const std::vector<QStringList>& groups,
                                     const std::vector<int32_t>& times = {}) {
  QStringList paths;
  std::vector<TDupFile> records{TDupFile::GroupEnd()};
  int number = 0;
  for (const QStringList& group : groups) {
    records.push_back(TDupFile::GroupBegin(++number));
    const QByteArray content = QByteArray("content of group ") + QByteArray::number(number);
    for (const QString& relative : group) {
      const QString path = QDir(root).filePath(relative);
      QDir().mkpath(QFileInfo(path).absolutePath());
      QFile file(path);
      if (file.open(QIODevice::WriteOnly)) file.write(content);
      file.close();
      TDupFile record;
      record.Path = path.toStdString();
      record.Name = QFileInfo(path).fileName().toStdString();
      record.Size = content.size();
      record.Match = 100;
      record.Time = static_cast<size_t>(number - 1) < times.size()
                        ? times[static_cast<size_t>(number - 1)]
                        : PackDosTime(QFileInfo(path).lastModified().toSecsSinceEpoch());
      records.push_back(record);
      paths << path;
    }
    records.push_back(TDupFile::GroupEnd());
  }
  records.push_back(TDupFile::GroupEnd());
  list.SetTypeNameSource([](const QString&) { return QStringLiteral("Some type"); });
  list.FillFromScan(records, true);
  list.UpdateStatus();
  return paths;
}

// The list row of a full path; -1 when it is not listed.
inline int RowOfPath(const TDupList& list, const QString& path) {
  for (int row = 1; row < list.RowCount(); ++row) {
    if (list.IsFileRow(row) && list.FullPath(row) == path) return row;
  }
  return -1;
}

}  // namespace twinbane
